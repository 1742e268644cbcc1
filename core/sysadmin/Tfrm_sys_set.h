#pragma once

#include "database/RecordVersion.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QToolBar;

// 系统设置: the three flags of the one-row table sys_set. The flags are read
// when the main window is first shown, so a change applies at the next start.
class Tfrm_sys_set : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_sys_set(QWidget *owner = nullptr);

    QToolBar *ToolBar1 = nullptr;
    QCheckBox *chk_bit_server_dt = nullptr; // 使用服务器日期
    QCheckBox *chk_bit_autopz = nullptr;    // 是否自动生成凭证
    QCheckBox *chk_rep_jd = nullptr;        // 按正负数显示财务数据
    QAction *Action_refresh = nullptr;
    QAction *Action_ok = nullptr;
    QAction *Action_close = nullptr;

    void Action_activeExecute();
    void Action_okExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
    // The settings row's version, read before it: 确定 claims it.
    db::RowVersions m_version{QStringLiteral("sys_set")};
};
