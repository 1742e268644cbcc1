#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The administrator login: accepts only the database login and password
// stored in config.ini, read again at every attempt.
class TFrm_system_Denglu : public QDialog
{
    Q_OBJECT
public:
    TFrm_system_Denglu(const QString &installDir, QWidget *parent = nullptr);

    QLineEdit *edit_user = nullptr;
    QLineEdit *edit_pass = nullptr;
    QPushButton *BitBtn_ok = nullptr;
    QPushButton *BitBtn_cancel = nullptr;
    QPushButton *BitBtn_server = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void okClick();
    QString m_installDir;
};
