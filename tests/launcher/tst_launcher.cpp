/*
 * Drives the launcher window through its buttons, labels, check box and notification menu, and
 * checks the effects from outside: what was started, which lines reached the message log, which
 * autostart entries exist and whether the window shows. Before a test runs, init points the
 * environment at a new temporary tree and makes its work folder current, so a form has to be made
 * after that. Most tests take their form from makeForm, whose hooks write into m_started instead
 * of starting anything; one test keeps the real starter and runs a shell script.
 */
#include "launcher/TForm1.h"
#include "platform/Autostart.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

class TestLauncher : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Programs are expected under m_install and autostart values under the current folder m_cwd;
    // as the two differ, a mix-up shows in the compared paths.
    QString m_install, m_autostart, m_cwd, m_log, m_oldCwd;
    QStringList m_started;

    QStringList messages() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The launcher hook returns true, so the form takes the start as done. Both hooks capture the
    // test object, which outlives the forms held as locals.
    std::unique_ptr<TForm1> makeForm()
    {
        auto w = std::make_unique<TForm1>();
        w->launcher = [this](const QString &program, const QString &dir) {
            m_started << program + QLatin1Char('|') + dir;
            return true;
        };
        w->urlOpener = [this](const QUrl &u) { m_started << u.toString(); };
        return w;
    }

    void touchProgram(const QString &name, const QByteArray &body = "#!/bin/sh\n")
    {
        QFile f(QDir(m_install).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so a program made
    // for one row is gone in the next.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_install = m_tmp->filePath(QStringLiteral("install"));
        m_autostart = m_tmp->filePath(QStringLiteral("autostart"));
        m_cwd = m_tmp->filePath(QStringLiteral("work"));
        m_log = m_tmp->filePath(QStringLiteral("messages.log"));
        QDir().mkpath(m_install);
        QDir().mkpath(m_cwd);
        qputenv("ZQ_INSTALL_DIR", m_install.toLocal8Bit());
        qputenv("ZQ_AUTOSTART_DIR", m_autostart.toLocal8Bit());
        qputenv("ZQ_MESSAGE_LOG", m_log.toLocal8Bit());
        qputenv("ZQ_MESSAGE_ANSWERS", "");
        msg::reset_scripted_answers();
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_cwd);
        m_started.clear();
        // The hook is static and outlives a form; without this, the false set by
        // withoutNotificationAreaMinimisesNormally would reach later tests.
        TForm1::trayAvailable = [] { return true; };
    }

    void cleanup()
    {
        // Leaves the work folder before its tree is deleted, since some systems refuse to remove a
        // current folder.
        QDir::setCurrent(m_oldCwd);
        m_tmp.reset();
    }

    void buttonsStartProgramsOrReportMissing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::newRow("Pellgrane") << "SpeedButton1" << "Pellgrane";
        QTest::newRow("network utility") << "SpeedButton2" << "cliconfg";
        QTest::newRow("ZantrelQ7") << "SpeedButton3" << "ZantrelQ7";
    }

    // Clicks the same button twice: first with an empty install folder, which must log an error
    // and start nothing, then with the program in place.
    void buttonsStartProgramsOrReportMissing()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        auto w = makeForm();
        w->show();
        auto *b = w->findChild<QToolButton *>(button);
        QVERIFY(b);

        b->click();
        QVERIFY(m_started.isEmpty());
        // A log line has five fields split by tabs; for the first row the fourth reads 找不到执行程序
        // Pellgrane 。 and the last is ok.
        QCOMPARE(messages(), QStringList{QStringLiteral("tst_launcher\tZantrel系列软件\terror\t找不到执行程序 ") + program
                                         + QStringLiteral(" 。\tok")});

        touchProgram(program);
        b->click();
        const QString folder = m_install + QLatin1Char('/');
        // With /t/install as the install folder, the first row records
        // /t/install/Pellgrane|/t/install/, the folder keeping its trailing slash.
        QCOMPARE(m_started, QStringList{folder + program + QLatin1Char('|') + folder});
        QCOMPARE(messages().size(), 1);
    }

    void startsRealProgramWithoutWaiting()
    {
        const QString marker = m_tmp->filePath(QStringLiteral("started"));
        // The script writes its working folder to the marker, which shows that it ran and where;
        // the single quotes keep blanks in the path from splitting it.
        touchProgram(QStringLiteral("ZantrelQ7"), "#!/bin/sh\npwd > '" + marker.toLocal8Bit() + "'\n");
        TForm1 w; // the real starter
        w.show();
        w.popupMenu()->findChild<QAction *>(QStringLiteral("N_zantrel"))->trigger();
        // The shell creates the marker before pwd writes to it, so existence alone could be seen
        // too early and the size counts as well.
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), QDir(m_install).canonicalPath());
    }

    void showingRegistersServerEntriesOnce()
    {
        autostart::write(QStringLiteral("kzvserver"), QStringLiteral("/elsewhere/kzvserver"));
        auto w = makeForm();
        w->show();
        QCOMPARE(autostart::value(QStringLiteral("scktsrvr")), m_cwd + QStringLiteral("/scktsrvr"));
        // an existing entry pointing elsewhere is left alone
        QCOMPARE(autostart::value(QStringLiteral("kzvserver")), QStringLiteral("/elsewhere/kzvserver"));
        QVERIFY(!autostart::exists(QStringLiteral("Tesmora")));
        QVERIFY(!w->findChild<QCheckBox *>(QStringLiteral("CheckBox_windows"))->isChecked());
    }

    // At the root the folder is already a separator, so joining must give /scktsrvr and not
    // //scktsrvr.
    void currentFolderHasOneSeparator()
    {
        QDir::setCurrent(QStringLiteral("/"));
        QCOMPARE(TForm1::currentFolder(), QStringLiteral("/"));
        auto w = makeForm();
        w->show();
        QCOMPARE(autostart::value(QStringLiteral("scktsrvr")), QStringLiteral("/scktsrvr"));
    }

    void checkBoxWritesAndRemovesOwnEntry()
    {
        auto w = makeForm();
        w->show();
        auto *box = w->findChild<QCheckBox *>(QStringLiteral("CheckBox_windows"));
        // A check box reacts only over its indicator and text, so the click goes 8 pixels from the
        // left edge; the centre can miss when the widget is wider than its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QCOMPARE(autostart::value(QStringLiteral("Tesmora")), m_cwd + QStringLiteral("/Tesmora"));
        QFile entry(autostart::entryPath(QStringLiteral("Tesmora")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
        QVERIFY(text.contains(QLatin1String("\nType=Application\n")));
        QVERIFY(text.contains(QStringLiteral("\nTryExec=") + m_cwd + QStringLiteral("/Tesmora\n")));

        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(!autostart::exists(QStringLiteral("Tesmora")));
    }

    // Unlike a kzvserver entry that points elsewhere, the launcher's own entry is corrected to the
    // current folder when the window shows, and its presence ticks the box.
    void existingOwnEntryTicksAndIsRewritten()
    {
        autostart::write(QStringLiteral("Tesmora"), QStringLiteral("/old/place/Tesmora"));
        auto w = makeForm();
        w->show();
        QVERIFY(w->findChild<QCheckBox *>(QStringLiteral("CheckBox_windows"))->isChecked());
        QCOMPARE(autostart::value(QStringLiteral("Tesmora")), m_cwd + QStringLiteral("/Tesmora"));
    }

    void execQuotingRoundTrips_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/opt/zq/Tesmora";
        QTest::newRow("blank") << "/home/a b/Tesmora";
        // These characters need care in the Exec line of a desktop entry: quotes, backticks,
        // dollar and backslash are escaped, and a percent sign starts a field code.
        QTest::newRow("specials") << "/tmp/$x \"q\" `c` \\ 100%/Tesmora";
        QTest::newRow("cjk") << "/home/用户/程序/Tesmora";
    }

    // Writes and reads back through the same module, so it proves that the two agree, not how the
    // stored line looks.
    void execQuotingRoundTrips()
    {
        QFETCH(QString, path);
        QVERIFY(autostart::write(QStringLiteral("Tesmora"), path));
        QCOMPARE(autostart::value(QStringLiteral("Tesmora")), path);
    }

    void hidingKeepsTrayIconAndRestoreRepeatsRegistration()
    {
        auto w = makeForm();
        w->show();
        QVERIFY(w->trayIcon()->isVisible());
        QCOMPARE(w->trayIcon()->toolTip(), QStringLiteral("Zantrel主控程序"));
        auto *minLabel = w->findChild<QLabel *>(QStringLiteral("Label_min"));
        QTest::mouseClick(minLabel, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(w->trayIcon()->isVisible());

        // a click on the icon does not bring a hidden window back
        emit w->trayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!w->isVisible());

        // With the entry deleted while the window is hidden, only a repeated registration on
        // restore can satisfy the check below.
        QFile::remove(autostart::entryPath(QStringLiteral("scktsrvr")));
        w->popupMenu()->findChild<QAction *>(QStringLiteral("N_restore"))->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(autostart::exists(QStringLiteral("scktsrvr")));

        w->popupMenu()->findChild<QAction *>(QStringLiteral("N_minimize"))->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(w->trayIcon()->isVisible());
    }

    void withoutNotificationAreaMinimisesNormally()
    {
        // Set before the form is made, because the window flags are checked straight after
        // construction.
        TForm1::trayAvailable = [] { return false; };
        auto w = makeForm();
        QVERIFY(!w->windowFlags().testFlag(Qt::Tool)); // a taskbar button to come back by
        w->show();
        QTest::mouseClick(w->findChild<QLabel *>(QStringLiteral("Label_min")), Qt::LeftButton);
        // Qt counts a minimised window as visible, so this check tells minimising from hiding.
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        w->popupMenu()->findChild<QAction *>(QStringLiteral("N_restore"))->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
    }

    void popupMenuOffersThePrograms()
    {
        auto w = makeForm();
        QStringList shown;
        // Hidden actions are skipped and separators become a dash, so the comparison covers order
        // and grouping as well as captions.
        for (QAction *a : w->popupMenu()->actions())
            if (a->isVisible())
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(shown, (QStringList{QStringLiteral("Pellgrane(&A)"), QStringLiteral("网络设置(&W)"), QStringLiteral("-"),
                                     QStringLiteral("ZantrelQ7(&B)"), QStringLiteral("-"), QStringLiteral("恢复窗口(&H)"),
                                     QStringLiteral("最小化窗口"), QStringLiteral("-"), QStringLiteral("关闭系统(&X)")}));
        QCOMPARE(w->trayIcon()->contextMenu(), w->popupMenu());
    }

    void closeSystemEndsTheProgram()
    {
        auto w = makeForm();
        w->show();
        QSignalSpy spy(w.get(), &TForm1::systemClosed);
        w->findChild<QToolButton *>(QStringLiteral("SpeedButton5"))->click();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->trayIcon()->isVisible());

        // In the program's event loop: hiding keeps it running, 关闭系统 from
        // the icon's menu ends it (the guard's exit code would show a hang).
        QApplication::setQuitOnLastWindowClosed(false);
        auto running = makeForm();
        running->show();
        bool hiddenAndRunning = false;
        // The zero timer fires only once exec is running. The inner one leaves the loop 50 ms in
        // which hiding could end it, then records the state and closes through the menu. Capturing
        // locals by reference works because exec blocks this function meanwhile.
        QTimer::singleShot(0, running.get(), [&] {
            QTest::mouseClick(running->findChild<QLabel *>(QStringLiteral("Label_min")), Qt::LeftButton);
            QTimer::singleShot(50, running.get(), [&] {
                hiddenAndRunning = !running->isVisible() && running->trayIcon()->isVisible();
                running->popupMenu()->findChild<QAction *>(QStringLiteral("N_close"))->trigger();
            });
        });
        QTimer guard;
        guard.setSingleShot(true);
        // If closing does not end the loop, exec returns 2 after ten seconds and the comparison
        // with 0 fails instead of hanging.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(hiddenAndRunning);
        QVERIFY(!running->trayIcon()->isVisible());
    }

    void webLabelOpensVendorPage()
    {
        auto w = makeForm();
        w->show();
        QTest::mouseClick(w->findChild<QLabel *>(QStringLiteral("Label_email")), Qt::LeftButton);
        QCOMPARE(m_started, QStringList{TForm1::webAddress()});
    }

    void screenshot()
    {
        auto w = makeForm();
        w->show();
        // The picture is saved only when the variable names a folder; the size is checked either
        // way.
        const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(w->grab().save(QDir(dir).filePath(QStringLiteral("Tesmora.png"))));
        QCOMPARE(w->size(), QSize(634, 459));
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
