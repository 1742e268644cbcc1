#pragma once

#include "database/RecordVersion.h"

#include <QList>
#include <QString>
#include <QWidget>

class DataGrid;
class QAction;
class QCheckBox;
class QGroupBox;
class QTableView;
class QToolBar;
class MenuTickModel;
namespace rights {
struct RoleRights;
}

// 角色管理: the roles of csys_role with their ten right flags (edited in the
// role grid and the check boxes, written when a role row is posted) and the
// menu-code list role_jxc (ticked in the menu grid, written by 保存).
class Tfrm_csys_role : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_csys_role(QWidget *owner = nullptr);

    QToolBar *ToolBar1 = nullptr;
    DataGrid *DBGrid1 = nullptr;       // roles
    QTableView *DBGridEh1 = nullptr;   // menu rows with their ticks
    QGroupBox *GroupBox_flags = nullptr; // 操作设置
    QList<QCheckBox *> flagBoxes;      // chk_bit_add ... chk_bit_sheji
    QAction *Action_add = nullptr;
    QAction *Action_del = nullptr;
    QAction *Action_save = nullptr;
    QAction *Action_all = nullptr;
    QAction *Action_qing = nullptr;
    QAction *Action_close = nullptr;

    void Action_showExecute();
    void Action_addExecute();
    void Action_saveExecute();
    void Action_delExecute();
    void Action_allExecute() { setAllTicks(true); }
    void Action_qingExecute() { setAllTicks(false); }
    // A click on a role cell: that role becomes the current role and its menu list is ticked.
    void DBGrid1CellClick();

    QString currentRoleId() const { return m_roleId; }
    // The menu codes ticked in the menu grid, as stored: ";code" per row.
    QString tickedList() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void tickFromList(const QString &list);
    void setAllTicks(bool on);
    void syncFlagBoxes();
    void postRole();
    void writeRole(int row);
    // False (after saying why) when the operator may not change or delete
    // the role: his own, or one with rights he has not. The system role may.
    bool mayChange(const rights::RoleRights &mine, const QString &roleId, bool deleting);
    // After a refusal: the row shows what is stored again.
    void refuseRow(int row);
    // True when the role row holds its stored name and flags.
    bool unchanged(int row) const;

    // A write refused as stale: the roles as stored, the role shown before
    // again with its stored ticks.
    void showStored();

    MenuTickModel *m_menuModel = nullptr;
    // The versions of the roles listed: a row stored, its ticks and 删除
    // claim the role at the version read with the list.
    db::RowVersions m_versions{QStringLiteral("csys_role")};
    QString m_roleId;
    bool m_shown = false;
    bool m_syncing = false;
};
