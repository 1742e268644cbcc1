#pragma once

#include "database/Connection.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The two server dialogs share their controls: the server box
// ComboBox_server, edit_user, edit_pass and the buttons BitBtn1 (确定)
// and BitBtn2 (关闭). Each keeps its test connection until it is freed.
class ServerDialogBase : public QDialog
{
    Q_OBJECT
public:
    ServerDialogBase(const QString &installDir, QWidget *parent);

    QComboBox *ComboBox_server = nullptr;
    QLineEdit *edit_user = nullptr;
    QLineEdit *edit_pass = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    // Empty server or user: the message, false.
    bool checkBoxes();
    // Connects the dialog's own connection to the server's default database.
    bool testConnection(QString *error);
    // The message for a config.ini that cannot be written, the reason given.
    QString cannotWriteText(const QString &reason) const;
    bool eventFilter(QObject *o, QEvent *e) override;
    virtual void BitBtn1Click() = 0;
    virtual void BitBtn2Click() = 0;

    QString m_installDir;
    db::Connection m_test;
};

// First-run dialog: creates config.ini when it is missing.
class TFrm_system_denglu_server : public ServerDialogBase
{
    Q_OBJECT
public:
    // exec() result of "关闭": the program ends.
    static constexpr int EndProgram = 2;

    TFrm_system_denglu_server(const QString &installDir, QWidget *parent = nullptr);

protected:
    void BitBtn1Click() override;
    void BitBtn2Click() override;
};

// Server settings: rewrites config.ini, but only with values that connect.
class Tfrm_server_set : public ServerDialogBase
{
    Q_OBJECT
public:
    Tfrm_server_set(const QString &installDir, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
    void BitBtn1Click() override;
    void BitBtn2Click() override;
};
