#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog 系统登录: choose an account set, give the operator code
// and password. A completed login fills the login context, writes the
// status bar of the main window and the log row "系统登录".
class Tfrm_denglu : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_denglu(QWidget *parent = nullptr);
    ~Tfrm_denglu() override;

    QComboBox *combox_dbname = nullptr;
    QLineEdit *Edit_usercode = nullptr;
    QLineEdit *Edit_password = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消
    QAction *Action_ok = nullptr;
    QAction *Action_canel = nullptr;

    void FormShow();
    void Action_okExecute();
    void Action_canelExecute();
    // Reconnects DM->adoc_main to login_db_name; false when the program is
    // to end (no server in config.ini). Throws db::DbError after its message.
    bool connect_login_db();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void login();
    bool m_shown = false;
};

extern Tfrm_denglu *frm_denglu;
