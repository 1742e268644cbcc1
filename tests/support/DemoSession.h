#pragma once
// The demonstration installation logged into as admin, for the tests that
// walk the trading program's menu windows: each made its own copy of these
// steps, and a copy that drifts (another user, another screen size) changes
// what every window of the walk is checked against.
//
//   demosession::log_messages(log);        // boxes logged, default buttons taken
//   demosession::install(dir, demosession::demo_options());
//   demosession::log_in();                 // the login dialog, as a clerk uses it
//   if (QTest::currentTestFailed()) return;
//   demosession::show_main(true);
//   ...
//   demosession::finish();                 // in cleanupTestCase
//   demosession::forget_environment();
//
// The steps check with QVERIFY, which leaves only the step: the caller looks
// at QTest::currentTestFailed() before going on.

#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "platform/MessageService.h"
#include "tools/zqsetup/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <functional>

namespace demosession {

// Every message box is written to `log` and takes its default button, so
// no box waits for a person and each test can read what was said.
inline void log_messages(const QString &log)
{
    qputenv("ZQ_MESSAGE_LOG", log.toLocal8Bit());
    qputenv("ZQ_MESSAGE_ANSWERS", ",");
    msg::reset_scripted_answers();
}

// The lines of the message log written since the last call, each split
// into its tab-separated fields (program, caption, icon, text, answer); lines with
// fewer fields are left out.
class MessageLog
{
public:
    QString path;

    QList<QStringList> newLines()
    {
        QList<QStringList> out;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        f.seek(m_pos);
        const QByteArray data = f.readAll();
        m_pos += data.size();
        for (const QString &l : QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList p = l.split(QLatin1Char('\t'));
            if (p.size() >= 4)
                out << p;
        }
        return out;
    }

private:
    qint64 m_pos = 0;
};

// A fresh installation from the build's dist folder (demonstration data included).
inline zqsetup::InstallOptions demo_options()
{
    zqsetup::InstallOptions o;
    o.distDir = QStringLiteral(ZQ_DIST_DIR);
    o.recreate = true;
    return o;
}

// Installs as the administration program does and makes it the programs' installation.
inline void install(const QString &dir, const zqsetup::InstallOptions &o)
{
    zqsetup::install_through_administration(dir, o);
    qputenv("ZQ_INSTALL_DIR", dir.toUtf8());
}

// Types `text` into the box that has the focus (the box is handed over for
// the tests that send keys to it).
using Typing = std::function<void(QWidget *box, const QString &text)>;

// Logs into the demonstration account set as admin with password 123.
// Without `type` the boxes are filled directly; with it, the user code box
// is clicked and typed into, Tab moves on to the password, and that is
// typed, as a clerk does. `shown` sees the dialog once it is on screen.
inline void log_in(const Typing &type = {}, const std::function<void(Tfrm_denglu *)> &shown = {})
{
    QVERIFY(start_application().offerLogin());
    Tfrm_denglu dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (shown) {
        shown(&dlg);
        if (QTest::currentTestFailed())
            return;
    }
    dlg.combox_dbname->setCurrentIndex(dlg.combox_dbname->findText(QStringLiteral("演示帐套")));
    if (type) {
        QTest::mouseClick(dlg.Edit_usercode, Qt::LeftButton);
        type(dlg.Edit_usercode, QStringLiteral("admin"));
        QTest::keyClick(dlg.Edit_usercode, Qt::Key_Tab);
        QTRY_VERIFY(dlg.Edit_password->hasFocus());
        type(dlg.Edit_password, QStringLiteral("123"));
    } else {
        dlg.Edit_usercode->setText(QStringLiteral("admin"));
        dlg.Edit_password->setText(QStringLiteral("123"));
    }
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// The main window on a common small office screen (the offscreen screen
// itself is smaller); `activate` also waits until it is the active window,
// which the walks that type need for their keys to arrive.
inline void show_main(bool activate)
{
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
    frm_main->setGeometry(0, 0, 1366, 768);
    if (!activate)
        return;
    QApplication::setActiveWindow(frm_main);
    QVERIFY(QTest::qWaitForWindowActive(frm_main));
}

// Closes the windows and logs out.
inline void finish()
{
    if (frm_main)
        FormRegistry::instance().closeAll();
    finish_application();
    clear_login_context();
}

inline void forget_environment()
{
    qunsetenv("ZQ_INSTALL_DIR");
    qunsetenv("ZQ_MESSAGE_LOG");
    qunsetenv("ZQ_MESSAGE_ANSWERS");
}

// The common start of a walk in `dir`: messages logged to its
// messages.log (read through `log`), the demonstration set installed in its
// install folder, logged in, the main window shown and active.
inline void start(const QString &dir, MessageLog &log)
{
    log.path = dir + QStringLiteral("/messages.log");
    log_messages(log.path);
    install(dir + QStringLiteral("/install"), demo_options());
    log_in();
    if (QTest::currentTestFailed())
        return;
    show_main(true);
}

// The end of a walk: windows closed, logged out, the environment as before.
inline void stop()
{
    finish();
    forget_environment();
}

// Between rows: whatever a row left open goes, deleted now so that the
// next row does not meet its widgets.
inline void close_windows()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace demosession
