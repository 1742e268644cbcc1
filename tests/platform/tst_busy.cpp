// A statement that waits on another connection's lock shows itself: after
// about a second the busy cursor and the status text, and the window keeps
// being repainted; both go when the command is over. On both engines.
#include "database/Connection.h"
#include "database/WaitHook.h"
#include "platform/BusyIndicator.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A window that counts its paints.
class CountingWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TstBusy : public QObject
{
    Q_OBJECT

private slots:
    void waitOnLockShowsItself_data() { testdb::add_server_rows(); }
    void waitOnLockShowsItself();
};

void TstBusy::waitOnLockShowsItself()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    c.runScript(QStringLiteral("create table t (id integer primary key, v integer)"));
    c.execute(QStringLiteral("insert into t (id, v) values (?, ?)"), {1, 0});

    // Another workstation holds the row (and on the embedded engine the
    // write lock) until the test has seen the busy state, at most a minute.
    std::mutex m;
    std::condition_variable cv;
    bool locked = false, seen = false;
    std::thread other([&] {
        auto o = scratch.connect();
        db::Transaction t(*o);
        o->execute(QStringLiteral("update t set v = v + 10 where id = ?"), {1});
        std::unique_lock lock(m);
        locked = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return seen; });
        lock.unlock();
        t.commit();
    });
    {
        std::unique_lock lock(m);
        QVERIFY(cv.wait_for(lock, std::chrono::seconds(60), [&] { return locked; }));
    }

    CountingWindow w;
    auto *button = new QPushButton(QStringLiteral("保存"), &w);
    button->setObjectName(QStringLiteral("save"));
    new QVBoxLayout(&w);
    w.layout()->addWidget(button);
    w.resize(400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);

    // What the operator would see while the command waits: the indicator's
    // own hook, and a look at the window each time it is called.
    QString statusText;
    bool waitCursor = false;
    bool labelOnScreen = false;
    int paintsWhenShown = -1, paintsAfter = -1;
    db::set_wait_hook([&] {
        busy::tick();
        if (!busy::isShown())
            return;
        if (paintsWhenShown < 0) {
            auto *label = w.findChild<QLabel *>(QStringLiteral("busy_status"));
            statusText = label && label->isVisible() ? label->text() : QString();
            // What the window holds for the screen where the label is: the
            // label as it paints itself (a child shown while the event loop
            // waits is not painted with its window).
            if (label) {
                const QImage held = w.screen()->grabWindow(w.winId()).copy(label->geometry()).toImage();
                labelOnScreen = !held.isNull()
                    && held.convertToFormat(QImage::Format_RGB32) == label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            paintsWhenShown = w.paints;
            return;
        }
        if (paintsAfter < 0 && w.paints > paintsWhenShown) {
            // Repainted again while still waiting: let the other one go.
            paintsAfter = w.paints;
            std::lock_guard lock(m);
            seen = true;
            cv.notify_all();
        }
    });
    int rows = -1;
    connect(button, &QPushButton::clicked, this,
        [&] { rows = c.execute(QStringLiteral("update t set v = v + 1 where id = ?"), {1}); });
    QTest::mouseClick(button, Qt::LeftButton);
    {
        // Released in any case, so that a failure cannot hang the test.
        std::lock_guard lock(m);
        seen = true;
        cv.notify_all();
    }
    other.join();
    db::set_wait_hook({});

    QCOMPARE(rows, 1);
    QCOMPARE(statusText, busy::kText);
    QVERIFY2(labelOnScreen, "the status text was not painted into the window");
    QVERIFY(waitCursor);
    QVERIFY2(paintsAfter > paintsWhenShown, "the window was not repainted while the statement waited");
    QCOMPARE(c.scalar(QStringLiteral("select v from t where id = 1")).toInt(), 11);
    // The event loop runs again: the cursor and the text go.
    QTRY_VERIFY(!busy::isShown());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!w.findChild<QLabel *>(QStringLiteral("busy_status")));
}

QTEST_MAIN(TstBusy)
#include "tst_busy.moc"
