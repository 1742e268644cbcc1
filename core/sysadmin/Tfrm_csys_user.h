#pragma once

#include "database/RecordVersion.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

// 操作员设置: the operators of csys_user (read-only list; changes through the
// edit dialog).
class Tfrm_csys_user : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_csys_user(QWidget *owner = nullptr);

    QToolBar *ToolBar1 = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QAction *Action_add = nullptr;
    QAction *Action_del = nullptr;
    QAction *Action_save = nullptr;
    QAction *Action_close = nullptr;

    void Action_activeExecute();
    void Action_addExecute();
    void Action_saveExecute();
    void Action_delExecute();

    // The operator being edited: autoid as text, empty for a new operator.
    QString currentUserId;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void openEditDialog();
    bool m_shown = false;
    // The versions of the operators listed: 删除 claims its row.
    db::RowVersions m_versions{QStringLiteral("csys_user")};
};

// 操作员编辑: one operator; reads the operator id from the list window.
class Tfrm_csys_user_edit : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_csys_user_edit(Tfrm_csys_user *list);

    QLineEdit *Edit_usercode = nullptr;
    QLineEdit *Edit_username = nullptr;
    QLineEdit *Edit_password = nullptr;
    QComboBox *combox_wd = nullptr;
    QComboBox *combox_role = nullptr;
    QRadioButton *rb_bit_en = nullptr;
    QRadioButton *rb_bit_noen = nullptr;
    QPushButton *BitBtn_ok = nullptr;     // 保存
    QPushButton *BitBtn_cancel = nullptr; // 取消
    QAction *Action_ok = nullptr;
    QAction *Action_cancel = nullptr;

    void Action_showExecute();
    void Action_okExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The boxes take csys_user's sizes; with `check`, false after refusing a longer text.
    bool limitTexts(bool check);
    Tfrm_csys_user *m_list;
    bool m_shown = false;
    // The version of the operator shown, read before it: 保存 claims it.
    db::RowVersions m_version{QStringLiteral("csys_user")};
};

// 修改密码: the logged-in operator changes his own password.
class Tfrm_csys_up_pass : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_csys_up_pass(QWidget *owner = nullptr);

    QLabel *lb_username = nullptr;
    QLineEdit *edit_pass = nullptr;
    QLineEdit *Edit_passnew = nullptr;
    QLineEdit *Edit_passok = nullptr;
    QPushButton *BitBtn_ok = nullptr;
    QPushButton *BitBtn_cancel = nullptr;
    QAction *Action_ok = nullptr;
    QAction *Action_canel = nullptr;

    void Action_okExecute();

protected:
    void showEvent(QShowEvent *e) override;
};
