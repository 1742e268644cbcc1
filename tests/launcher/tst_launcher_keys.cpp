// The launcher by keys: it opens in its place, each of its commands shows a
// key no other command or box of the window shows and Alt+key presses it,
// Alt+M (shown by 将本窗口最小化[M]) hides the window into the notification
// area, and the notification menu's items answer their own keys.
#include "launcher/TForm1.h"
#include "platform/FocusWay.h"
#include "platform/MessageService.h"
#include "platform/SelectOnEntry.h"
#include "support/CommandKeys.h"
#include "support/FocusExpect.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// One temporary tree serves the whole run, so autostart entries and messages left by one test are
// still there in the next, while each test makes its own form.
class TestLauncherKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_oldCwd;

    // The launcher hook reports success and the link hook does nothing, so pressing a command's
    // key starts no program. activateWindow only asks for the focus; callers wait until the window
    // is active before sending keys.
    std::unique_ptr<TForm1> shownForm()
    {
        auto w = std::make_unique<TForm1>();
        w->launcher = [](const QString &, const QString &) { return true; };
        w->urlOpener = [](const QUrl &) {};
        w->show();
        w->activateWindow();
        return w;
    }

private slots:
    void initTestCase()
    {
        const QString install = m_tmp.filePath(QStringLiteral("install"));
        const QString work = m_tmp.filePath(QStringLiteral("work"));
        QDir().mkpath(install);
        QDir().mkpath(work);
        qputenv("ZQ_INSTALL_DIR", install.toLocal8Bit());
        qputenv("ZQ_AUTOSTART_DIR", m_tmp.filePath(QStringLiteral("autostart")).toLocal8Bit());
        qputenv("ZQ_MESSAGE_LOG", m_tmp.filePath(QStringLiteral("messages.log")).toLocal8Bit());
        qputenv("ZQ_MESSAGE_ANSWERS", "");
        msg::reset_scripted_answers();
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(work);
        TForm1::trayAvailable = [] { return true; };
        // As the program's start-up does.
        select_on_entry::install();
        focus_way::install();
    }

    // The temporary tree is a member and is deleted after this runs, so the work folder is left
    // first.
    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void everyCommandByItsKey()
    {
        auto w = shownForm();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QStringList faults;
        // A null expected widget skips the check; otherwise the focus gets up to two seconds to
        // arrive. A miss is added to faults instead of ending the test, so the key walk still
        // runs.
        if (QWidget *expected = focusexpect::expectedOpening(w.get());
            expected && !QTest::qWaitFor([expected] { return QApplication::focusWidget() == expected; }, 2000))
            faults << QStringLiteral("opens in ") + focusexpect::nameOf(QApplication::focusWidget())
                    + QStringLiteral(", not in ") + focusexpect::nameOf(expected);
        QStringList ran = commandkeys::walkKeys(w.get(), QStringLiteral("launcher"), faults);
        // Cuts a caption at its bracket, so 网络设置(W) becomes 网络设置; without a bracket indexOf gives
        // -1 and left keeps the whole text.
        for (QString &c : ran)
            c = c.left(c.indexOf(QLatin1Char('(')));
        QCOMPARE(ran, (QStringList { QStringLiteral("Pellgrane"), QStringLiteral("网络设置"), QStringLiteral("ZantrelQ7"),
                          QStringLiteral("关闭系统") }));

        QMenu *popup = w->popupMenu();
        const QStringList items = commandkeys::walkMenu(popup, [popup] { popup->popup(QPoint(100, 100)); },
            QStringLiteral("notification menu"), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Keeps a walk that found no items, and so had no faults to report, from passing.
        QVERIFY(items.size() >= 3);
    }

    void altMHidesTheWindow()
    {
        auto w = shownForm();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *link = w->findChild<QLabel *>(QStringLiteral("Label_min"));
        QVERIFY(link);
        QCOMPARE(commandkeys::shownKey(link->text()), QLatin1Char('M'));
        // Sent to the widget with the focus, as a real key press would be, or to the window when
        // nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestLauncherKeys)
#include "tst_launcher_keys.moc"
