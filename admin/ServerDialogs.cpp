/*
 * Asks for server, user and password, proves them by opening a real connection, and only then
 * writes them to config.ini. The base class builds the controls, checks for empty boxes and runs
 * the test; the two derived dialogs decide what the buttons do. Both keep the order check, test,
 * write, and a failure at any step returns with the dialog still open and the boxes as typed. The
 * first-run dialog ends itself after a successful write, while the settings dialog loads the
 * stored values when shown and stays open after saving.
 */
#include "admin/ServerDialogs.h"

#include "admin/AdminGlobals.h"
#include "platform/FocusPlaces.h"
#include "common/ConfigIni.h"
#include "common/PasswordCipher.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

ServerDialogBase::ServerDialogBase(const QString &installDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_installDir(installDir)
{
    setWindowTitle(QStringLiteral("服务器设置"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ComboBox_server = new QComboBox(this);
    ComboBox_server->setObjectName(QStringLiteral("ComboBox_server"));
    ComboBox_server->setEditable(true);
    ComboBox_server->setMinimumWidth(220);
    ComboBox_server->installEventFilter(this);
    edit_user = new QLineEdit(this);
    edit_user->setObjectName(QStringLiteral("edit_user"));
    edit_user->installEventFilter(this);
    edit_pass = new QLineEdit(this);
    edit_pass->setObjectName(QStringLiteral("edit_pass"));
    edit_pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("请填入服务器："), ComboBox_server);
    form->addRow(QStringLiteral("数据库用户："), edit_user);
    form->addRow(QStringLiteral("数据库密码："), edit_pass);
    outer->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    // The lambdas call the virtual handlers at click time, when the derived object is complete, so
    // this one pair of connects serves both dialogs.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool ServerDialogBase::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the server box moves on to the user box, and from there to
    // the password box; Enter in the password box presses 确定 (the default
    // button).
    if ((o == ComboBox_server || o == edit_user) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (o == ComboBox_server ? static_cast<QWidget *>(edit_user) : edit_pass)->setFocus(Qt::TabFocusReason);
            // Returning true swallows the key. Passed on, it would reach the dialog, which presses
            // its default button 确定 while the boxes below are still unfilled.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The password is not checked here: an empty one goes on to the connection test, and the server
// decides.
bool ServerDialogBase::checkBoxes()
{
    if (ComboBox_server->currentText().isEmpty()) {
        msg::show(this, admin::app_title(), QStringLiteral("服务器名不能为空"), msg::Icon::None);
        focus_places::atFault(ComboBox_server);
        return false;
    }
    if (edit_user->text().isEmpty()) {
        msg::show(this, admin::app_title(), QStringLiteral("数据库用户不能为空"), msg::Icon::None);
        focus_places::atFault(edit_user);
        return false;
    }
    return true;
}

// Both values go into one arg() call, which replaces %1 and %2 in a single pass. With two chained
// calls, a folder named "a%2b" would have its own "%2" replaced by the reason.
QString ServerDialogBase::cannotWriteText(const QString &reason) const
{
    // The system's reason is English: it comes last, after what to do.
    return QStringLiteral("无法保存配置文件“%1”：请检查安装文件夹是否有写入权限、磁盘是否已满，然后再试。（%2）")
        .arg(QDir::toNativeSeparators(ConfigIni::path(m_installDir)), reason);
}

// Returns false only for db::DbError. The driver's text is handed out through error, which may be
// null; both dialogs pass null and show their own message instead.
bool ServerDialogBase::testConnection(QString *error)
{
    db::ConnectionParams p;
    p.server = ComboBox_server->currentText();
    p.user = edit_user->text();
    p.password = edit_pass->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so the one set above needs exactly one restore. The guard
    // does it on both returns and also when another exception passes through.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        m_test.open(p, m_installDir);
    } catch (const db::DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

TFrm_system_denglu_server::TFrm_system_denglu_server(const QString &installDir, QWidget *parent)
    : ServerDialogBase(installDir, parent)
{
    setObjectName(QStringLiteral("TFrm_system_denglu_server"));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFrm_system_denglu_server::BitBtn1Click()
{
    // This dialog only creates the file; an existing one is left untouched.
    if (QFile::exists(ConfigIni::path(m_installDir)))
        return;
    if (!checkBoxes())
        return;
    // The file is written only with values that connect: a file written
    // before a failed test would make every later 确定 do nothing (the file
    // exists), and the dialog would take no setting at all.
    if (!testConnection(nullptr)) {
        msg::show(this, admin::app_title(), QStringLiteral("服务器，数据库名或密码等不对，请重新设置。"), msg::Icon::None);
        focus_places::atFault(edit_pass);
        return;
    }
    ConfigIni c;
    c.server = ComboBox_server->currentText();
    c.user = edit_user->text();
    c.setPassword(edit_pass->text());
    QString writeError;
    // A failed write leaves the dialog open, so the operator can free the disk or folder and press
    // 确定 again.
    if (!c.write(m_installDir, &writeError)) {
        msg::standard_error(this, cannotWriteText(writeError));
        return;
    }
    msg::show(this, admin::app_title(), QStringLiteral("设置成功。"), msg::Icon::None);
    msg::show(this, admin::app_title(), QStringLiteral("配置文件已创建，请重新登录创建帐套"), msg::Icon::None);
    accept();
}

// EndProgram (2) differs from QDialog's Rejected (0) and Accepted (1). The start-up can so tell
// 关闭, which ends the program, from Esc or the title bar's close button, after which it goes on
// without a connection.
void TFrm_system_denglu_server::BitBtn2Click()
{
    done(EndProgram);
}

Tfrm_server_set::Tfrm_server_set(const QString &installDir, QWidget *parent)
    : ServerDialogBase(installDir, parent)
{
    setObjectName(QStringLiteral("Tfrm_server_set"));
    // This preset lasts until showEvent() puts the stored server in its place.
    ComboBox_server->setEditText(QStringLiteral("127.0.0.1"));
}

// Reads config.ini again on showing, so values typed earlier but not saved give way to the stored
// ones.
void Tfrm_server_set::showEvent(QShowEvent *e)
{
    const ConfigIni c = ConfigIni::read(m_installDir);
    ComboBox_server->setEditText(c.server);
    edit_user->setText(c.user);
    QString plain;
    try {
        plain = c.password();
    } catch (const CipherError &) {
        plain.clear(); // a damaged value: the operator types the password again
    }
    edit_pass->setText(plain);
    ServerDialogBase::showEvent(e);
}

// Works only on the dialog's own test connection and the file. The data module's open connection
// is not touched, so it keeps the values it was opened with.
void Tfrm_server_set::BitBtn1Click()
{
    if (!checkBoxes())
        return;
    if (!testConnection(nullptr)) {
        msg::show(this, admin::app_title(), QStringLiteral("服务器，数据库名或密码等不对，请重新设置。"), msg::Icon::None);
        focus_places::atFault(edit_pass);
        return;
    }
    ConfigIni c;
    c.server = ComboBox_server->currentText();
    c.user = edit_user->text();
    c.setPassword(edit_pass->text());
    QString writeError;
    if (!c.write(m_installDir, &writeError)) {
        msg::standard_error(this, cannotWriteText(writeError));
        return;
    }
    msg::show(this, admin::app_title(), QStringLiteral("设置成功。如无法登陆，请检查数据库密码是否正确"), msg::Icon::None);
}

void Tfrm_server_set::BitBtn2Click()
{
    close();
}
