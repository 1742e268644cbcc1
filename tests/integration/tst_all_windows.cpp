// Every window of the trading program opened as a user opens it: the
// demonstration installation, all subsystems registered as the program's
// main registers them, logged in as admin. Each enabled menu item (and the
// hidden windows reached by handler) is clicked; its window must open without
// an error or warning box, open only once when clicked again, close, and
// open again. Document windows also run their add and query commands; the
// dialogs those open are captured and closed. With ZQ_SCREENSHOT_DIR set,
// every window (and every dialog) is saved there as a PNG. With
// ZQ_ALL_WINDOWS_ENGINE=postgres (ctest: tst_all_windows_pg) the installation
// is made on the PostgreSQL test server of ZQ_TEST_PG_SERVER.
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/MenuTable.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "platform/MessageService.h"
#include "support/DemoSession.h"
#include "support/MenuWindows.h"
#include "support/TestDb.h"
#include "common/ConfigIni.h"
#include "database/Engine.h"
#include "tools/zqsetup/Setup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A box from the message log.
struct Box
{
    QString caption, icon, text;
    QString line() const { return icon + QLatin1Char('|') + caption + QLatin1Char('|') + text; }
};

// Information boxes a window shows on purpose when opened or when its
// commands run on the demonstration data: (window class, text) pairs.
// Error and warning boxes are never expected.
const QList<QPair<QString, QString>> kExpectedBoxes = {
};

// Sets the first date of a window's conditions back so its query meets
// the demonstration documents of the past years.
void widen_dates(QWidget *w)
{
    for (auto *d : w->findChildren<QDateEdit *>(QStringLiteral("dtp_begrq")))
        d->setDate(QDate(2000, 1, 1));
}

// The row counts of a window's grids, for the log.
QString grid_rows(QWidget *w)
{
    QStringList out;
    for (auto *v : w->findChildren<QAbstractItemView *>())
        if (v->isVisible() && v->model() && qobject_cast<QTableView *>(v))
            out << QString::number(v->model()->rowCount());
    return out.join(QLatin1Char('/'));
}

// Closes every modal dialog a command opens (saving its picture first) so
// no exec() waits for a person; remembers what it closed.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(const QString &shotPrefix) : m_prefix(shotPrefix)
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    QStringList closed;
    bool openFirst = false; // a query list opens its first row

private:
    void poll()
    {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (m_busy)
            return;
        m_busy = true;
        QString name = QString::fromLatin1(m->metaObject()->className()) + QLatin1Char(':') + m->objectName();
        // A query list runs its query over all the years of the data first.
        QPointer<QWidget> guard(m);
        if (auto *b = m->findChild<QToolButton *>(QStringLiteral("tb_select")); b && b->isVisible() && b->isEnabled()) {
            widen_dates(m);
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(50);
            if (guard)
                name += QStringLiteral(" rows ") + grid_rows(m);
            // And, asked to, opens its first document (a double click).
            auto *grid = guard ? m->findChild<QTableView *>(QStringLiteral("DBGridEh1")) : nullptr;
            if (openFirst && grid && grid->model() && grid->model()->rowCount() > 0) {
                const QModelIndex first = grid->model()->index(0, 0);
                grid->setCurrentIndex(first);
                const QPoint at = grid->visualRect(first).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::qWait(50);
                name += guard && guard->isVisible() ? QStringLiteral(" (still open)") : QStringLiteral(" opened row 1");
                if (guard && !guard->isVisible()) {
                    closed << name;
                    m_busy = false;
                    return;
                }
            }
        }
        m_busy = false;
        if (!guard)
            return;
        closed << name;
        const QByteArray dir = qgetenv("ZQ_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            m->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + m_prefix + QLatin1Char('-')
                           + QString::number(closed.size()) + QStringLiteral(".png"));
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    }
    QString m_prefix;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace

class TestAllWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp{QDir::tempPath() + QStringLiteral("/zqall-XXXXXX")};
    demosession::MessageLog m_log;
    QString m_pgDatabase; // the account set's database on the test server

    // The boxes shown since the last call.
    QList<Box> newBoxes()
    {
        QList<Box> out;
        for (const QStringList &p : m_log.newLines())
            out << Box{p[1], p[2], p[3]};
        return out;
    }
    // Fails on any box that is not an expected information box of `cls`.
    bool checkBoxes(const QString &cls, const QString &step)
    {
        QStringList bad;
        for (const Box &b : newBoxes()) {
            qInfo("%s %s box: %s", qPrintable(cls), qPrintable(step), qPrintable(b.line()));
            const bool expected = b.icon == QLatin1String("information")
                && kExpectedBoxes.contains(qMakePair(cls, b.text));
            if (!expected)
                bad << b.line();
        }
        if (!bad.isEmpty())
            qWarning("%s %s: %s", qPrintable(cls), qPrintable(step), qPrintable(bad.join(QStringLiteral(" || "))));
        return bad.isEmpty();
    }
    // The window in its frame (the main window when it has none).
    static void shot(QWidget *w, const QString &name)
    {
        if (w && w->parentWidget() && qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            w = w->parentWidget();
        const QByteArray dir = qgetenv("ZQ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    static int framesOf(QWidget *form)
    {
        int n = 0;
        for (QMdiSubWindow *s : frm_main->mdiArea()->subWindowList())
            if (s->widget() == form)
                ++n;
        return n;
    }
    // What a click on the item (or the handler) does.
    static void click(const QString &item) { menuwindows::open(item); }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        m_log.path = m_tmp.filePath(QStringLiteral("messages.log"));
        demosession::log_messages(m_log.path);
        zqsetup::InstallOptions o = demosession::demo_options();
        // ZQ_ALL_WINDOWS_ENGINE=postgres runs the same on the test server.
        if (qgetenv("ZQ_ALL_WINDOWS_ENGINE") == "postgres") {
            if (!qEnvironmentVariableIsSet("ZQ_TEST_PG_SERVER"))
                QSKIP("no PostgreSQL test server (ZQ_TEST_PG_SERVER)");
            o.server = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
            o.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
            o.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
            o.dbName = testdb::unique_name(QStringLiteral("zqallwin"));
            m_pgDatabase = o.dbName;
        }
        demosession::install(m_tmp.filePath(QStringLiteral("install")), o);
        demosession::log_in();
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(false);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(50);
        QVERIFY2(checkBoxes(QString(), QStringLiteral("login")), "boxes at login");
    }

    void cleanupTestCase()
    {
        demosession::finish();
        if (!m_pgDatabase.isEmpty()) {
            // The server keeps its databases: drop the account set and the system database.
            try {
                const QString dir = m_tmp.filePath(QStringLiteral("install"));
                const ConfigIni c = ConfigIni::read(dir);
                auto engine = db::make_engine(db::ConnectionParams{c.server, c.user, c.password(), QString()}, dir);
                for (const QString &d : {m_pgDatabase, zqsetup::system_database()})
                    if (engine->databaseExists(d))
                        engine->dropDatabase(d);
            } catch (const db::DbError &e) {
                qWarning("not dropped: %s", qPrintable(e.text()));
            }
        }
        demosession::forget_environment();
    }

    void cleanup()
    {
        // Whatever a failed row left open goes before the next one.
        FormRegistry::instance().closeAll();
        QTest::qWait(20);
        newBoxes();
    }

    // Every window class of the menu is registered, so its item is enabled.
    void everyMenuWindowIsAvailable()
    {
        QStringList missing;
        for (const MenuItem &i : menu_items()) {
            if (!*i.formClass || !i.visible)
                continue;
            QAction *a = frm_main->menuAction(QLatin1String(i.name));
            QVERIFY(a);
            if (!a->isEnabled())
                missing << QLatin1String(i.name) + QLatin1Char('/') + QLatin1String(i.formClass);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // The menu's own commands that stay inside the program: the about box,
    // printer set-up (its dialog, or the no-printer box on a machine
    // without one) and help (the help file is not installed). 新增帐套 and
    // 退出 end the program, the web item starts a browser: not run here.
    void menuCommandsRun_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("allowed"); // icon|text of boxes allowed
        QTest::newRow("m_920303 about") << QStringLiteral("m_920303") << QStringList();
        QTest::newRow("m_910106 printer") << QStringLiteral("m_910106")
                                          << QStringList{ QStringLiteral("error|没有找到打印机，请检查打印机是否已安装或联机！"),
                                                 QStringLiteral("error|无法打印：打印服务没有运行"),
                                                 QStringLiteral("error|打印服务没有运行或无法连接") };
        QTest::newRow("m_920301 help") << QStringLiteral("m_920301") << QStringList{QStringLiteral("information|")};
    }
    void menuCommandsRun()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, allowed);
        QAction *a = frm_main->menuAction(item);
        QVERIFY(a && a->isEnabled() && a->isVisible());
        newBoxes();
        ModalCloser closer(item);
        a->trigger();
        QTest::qWait(100);
        for (const Box &b : newBoxes()) {
            qInfo("%s box: %s", qPrintable(item), qPrintable(b.line()));
            bool ok = false;
            for (const QString &p : allowed)
                ok = ok || QString(b.icon + QLatin1Char('|') + b.text).startsWith(p);
            QVERIFY2(ok, qPrintable(b.line()));
        }
        qInfo("%s: dialogs %s", qPrintable(item), qPrintable(closer.closed.join(QLatin1Char(' '))));
        if (item == QLatin1String("m_920303"))
            QCOMPARE(closer.closed.size(), 1);
        if (auto *d = frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")))
            d->reject();
    }

    void everyWindowOpens_data() { menuwindows::add_rows(); }

    // Opens the window, clicks again (still one window), shoots it, runs its
    // add and query commands, closes it and opens it a second time.
    void everyWindowOpens()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QVERIFY2(form_registered(cls), qPrintable(cls + QStringLiteral(" not registered")));
        newBoxes();

        ModalCloser closer(cls);
        click(item);
        QTest::qWait(50);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open; dialogs: ") + closer.closed.join(QLatin1Char(' '))));
        QVERIFY2(checkBoxes(cls, QStringLiteral("open")), "error or warning box on opening");
        QVERIFY2(closer.closed.isEmpty(), qPrintable(closer.closed.join(QLatin1Char(' '))));
        QVERIFY(w->isVisible());
        shot(w, cls);
        // A window larger than the area of a 1366x768 screen is not a fault
        // as such (the area scrolls), but is worth knowing.
        if (QMdiSubWindow *sub = FormRegistry::instance().subWindowOf(cls)) {
            const QRect area = frm_main->mdiArea()->viewport()->rect();
            if (!area.contains(sub->geometry()))
                qInfo("%s: frame %dx%d at %d,%d exceeds the area %dx%d", qPrintable(cls), sub->width(),
                      sub->height(), sub->x(), sub->y(), area.width(), area.height());
        }

        // A second click brings the same window forward.
        click(item);
        QTest::qWait(20);
        QCOMPARE(form_variable(cls), w.data());
        QCOMPARE(framesOf(w), 1);
        QVERIFY2(checkBoxes(cls, QStringLiteral("second click")), "box on the second click");

        // Its add and query commands, where it has them.
        for (const char *command : {"tb_add", "tb_select"}) {
            if (!w)
                break;
            auto *b = w->findChild<QToolButton *>(QLatin1String(command));
            if (!b || !b->isVisible() || !b->isEnabled())
                continue;
            const int before = closer.closed.size();
            const bool query = QLatin1String(command) == QLatin1String("tb_select");
            if (query)
                widen_dates(w);
            closer.openFirst = query;
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(80);
            if (w)
                shot(w, cls + QLatin1Char('-') + QLatin1String(command));
            QVERIFY2(checkBoxes(cls, QLatin1String(command)),
                     qPrintable(QStringLiteral("box after ") + QLatin1String(command)));
            qInfo("%s %s: dialogs %s; rows %s", qPrintable(cls), command,
                  qPrintable(closer.closed.mid(before).join(QLatin1Char(' '))), w ? qPrintable(grid_rows(w)) : "");
        }
        QVERIFY2(w, "the window went away during its commands");

        // Close: destroyed, or only minimised for the windows that keep.
        w->close();
        QTest::qWait(20);
        // A save question after 新增 is the window's own business; nothing else.
        for (const Box &b : newBoxes()) {
            qInfo("%s close box: %s", qPrintable(cls), qPrintable(b.line()));
            QVERIFY2(b.icon == QLatin1String("question"), qPrintable(b.line()));
        }
        QWidget *after = form_variable(cls);
        QVERIFY(!after || after->isMinimized() || !after->isVisible()
                || (after->parentWidget() && after->parentWidget()->isMinimized()));

        // And open once more.
        click(item);
        QTest::qWait(50);
        QWidget *again = form_variable(cls);
        QVERIFY2(again, "did not open a second time");
        QCOMPARE(framesOf(again), 1);
        QVERIFY2(checkBoxes(cls, QStringLiteral("reopen")), "box on reopening");
        again->close();
        QTest::qWait(20);
        newBoxes();
    }
};

QTEST_MAIN(TestAllWindows)
#include "tst_all_windows.moc"
