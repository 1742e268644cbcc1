#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Operator, permission, data-clearing and carry-forward dialogs. They work
// on the data module's second connection ADOC_SYS; the main window keeps
// the actions that open them disabled and bound to nothing, so the program
// as built never shows them. Every refusal of the database ends the action
// with the driver's text in the standard error box.

class TFrm_CaoZuoy_WH : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_CaoZuoy_WH(QWidget *parent = nullptr);
    QListWidget *ListBox1 = nullptr;
    void refresh();

private:
    void newClick();
    void delClick();
    void resetClick();
};

class Tfrm_newcaozuoyuan : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_newcaozuoyuan(QWidget *parent = nullptr);
    QLineEdit *Edit_name = nullptr;
    QLineEdit *Edit_pass = nullptr;
    QLineEdit *Edit_pass2 = nullptr;
    QPushButton *BitBtn_ok = nullptr;

private:
    void okClick();
};

class TFrm_PasswordDlg1 : public QDialog
{
    Q_OBJECT
public:
    TFrm_PasswordDlg1(const QString &operatorName, QWidget *parent = nullptr);
    QLineEdit *Edit_old = nullptr;
    QLineEdit *Edit_new = nullptr;
    QLineEdit *Edit_new2 = nullptr;
    QPushButton *BitBtn_ok = nullptr;

private:
    void okClick();
    QString m_operator;
};

class TFrm_QuanXian : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_QuanXian(QWidget *parent = nullptr);
    QTableWidget *DBGrid1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    void buildTree();
    void showOperator(int row);
    void selectAll();
    void saveRights();

private:
    QString codeOf(const QString &functionName, bool *found) const;
    QStringList m_names;
};

class TFrm_Shuju_QingchuYewuShuju : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Shuju_QingchuYewuShuju(QWidget *parent = nullptr);
    QPushButton *Button_start = nullptr;

private:
    void startClick();
};

class TFrm_shuju_password : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_shuju_password(QWidget *parent = nullptr);
    QLineEdit *Edit_pass = nullptr;
    QPushButton *BitBtn_ok = nullptr;

private:
    void okClick();
};

class TFrm_system_jiezhuan_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_system_jiezhuan_dialog(QWidget *parent = nullptr);
    QPushButton *Button_jiezhuan = nullptr;
};

// The stored password of an operator of ADOC_SYS's work_caozuo_sm (empty
// without a row); throws db::DbError.
QString stored_operator_password(const QString &name);
