/*
 * Asks for a user and a password and accepts only when both equal what ConfigIni reads from the
 * installation folder. An event filter on the two edits turns Enter into a move to the next
 * control, so that a half-filled form is not submitted. A failed attempt leaves the dialog open
 * with the focus sent to the field to correct, and the server settings can be opened from here
 * before trying again.
 */
#include "admin/TFrm_system_Denglu.h"

#include "admin/AdminGlobals.h"
#include "platform/FocusPlaces.h"
#include "admin/ServerDialogs.h"
#include "common/ConfigIni.h"
#include "common/PasswordCipher.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_system_Denglu::TFrm_system_Denglu(const QString &installDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_installDir(installDir)
{
    setObjectName(QStringLiteral("TFrm_system_Denglu"));
    setWindowTitle(QStringLiteral("Zantrel系列软件 —登录"));
    auto *outer = new QVBoxLayout(this);
    auto *banner = new QLabel(QStringLiteral("Zantrel系列软件  系统设置"), this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(56);
    banner->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #1f4e9c,stop:1 #5a86c8);"
                                         "color:white;font-size:18px;font-weight:bold;"));
    outer->addWidget(banner);
    auto *form = new QFormLayout;
    edit_user = new QLineEdit(this);
    edit_user->setObjectName(QStringLiteral("edit_user"));
    edit_pass = new QLineEdit(this);
    edit_pass->setObjectName(QStringLiteral("edit_pass"));
    edit_pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("数据库用户："), edit_user);
    form->addRow(QStringLiteral("数据库密码："), edit_pass);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BitBtn_server = new QPushButton(QStringLiteral("联机设置"), this);
    BitBtn_server->setObjectName(QStringLiteral("BitBtn_server"));
    // Otherwise this button would become the default while focused and take Enter away from the
    // confirm button.
    BitBtn_server->setAutoDefault(false);
    buttons->addWidget(BitBtn_server);
    buttons->addStretch();
    BitBtn_ok = new QPushButton(QStringLiteral("确定"), this);
    BitBtn_ok->setObjectName(QStringLiteral("BitBtn_ok"));
    BitBtn_ok->setDefault(true);
    BitBtn_cancel = new QPushButton(QStringLiteral("取消"), this);
    BitBtn_cancel->setObjectName(QStringLiteral("BitBtn_cancel"));
    BitBtn_cancel->setAutoDefault(false);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    outer->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    edit_user->installEventFilter(this);
    edit_pass->installEventFilter(this);
    connect(BitBtn_ok, &QPushButton::clicked, this, &TFrm_system_Denglu::okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn_server, &QPushButton::clicked, this, [this] {
        Tfrm_server_set dlg(m_installDir, this);
        dlg.exec();
    });
}

void TFrm_system_Denglu::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    edit_user->setFocus();
}

bool TFrm_system_Denglu::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == edit_user) {
                edit_pass->setFocus();
                // Passed on, the same Enter would also press the dialog's default button. Starting
                // in the user field it takes three presses: to the password, to the confirm
                // button, then okClick.
                return true;
            }
            if (o == edit_pass) {
                BitBtn_ok->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrm_system_Denglu::keyPressEvent(QKeyEvent *e)
{
    // Without a close box, Esc does not dismiss the login either.
    if (e->key() == Qt::Key_Escape)
        return;
    // The other keys still need the base class, which lets Enter click the default button.
    QDialog::keyPressEvent(e);
}

void TFrm_system_Denglu::okClick()
{
    if (edit_user->text().isEmpty()) {
        msg::show(this, admin::caption(), QStringLiteral("操作员不能为空！"), msg::Icon::Information);
        focus_places::atFault(edit_user);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConfigIni c = ConfigIni::read(m_installDir);
    QString stored;
    // After a failed decipher the stored text stays empty; this flag keeps an empty password entry
    // from matching it.
    bool readable = true;
    try {
        stored = c.password();
    } catch (const CipherError &) {
        readable = false;
    }
    // CipherError is caught above so that this line is still reached. Override cursors stack, and
    // the wait cursor would otherwise stay on behind the message.
    QApplication::restoreOverrideCursor();
    // Both comparisons are exact, upper and lower case included.
    if (readable && edit_user->text() == c.user && edit_pass->text() == stored) {
        accept();
        return;
    }
    // A wrong user, a wrong password and a stored password that cannot be deciphered all end here
    // with the same message.
    msg::show(this, admin::caption(), QStringLiteral("用户或密码错误"), msg::Icon::Information);
    focus_places::atFault(edit_pass);
}
