// Several workstations numbering, saving and approving shipments of the same
// goods at once: numbers stay unique and the stock never goes below zero.
// Each workstation is a process of its own (this program started again with
// --posting-worker), with its own connection to the same database.
#include "AccountFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QThread>
#include <QtTest>

using namespace accttest;

namespace {

const char kWorkerFlag[] = "--posting-worker";

// One workstation: perWorker shipments of one unit each, each numbered and
// saved as one unit of work, then approved. Prints a line per event:
// "N <number>", "A" (approved), "R <text>" (refused), "F <text>" (failed),
// "NEG" (saw stock below zero).
int run_worker(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int w = QString::fromLocal8Bit(argv[2]).toInt();
    const int perWorker = QString::fromLocal8Bit(argv[3]).toInt();
    QTextStream out(stdout);
    try {
        accountdb::register_account_procedures();
        db::ConnectionParams p;
        p.server = qEnvironmentVariable("ZQ_WORKER_SERVER");
        p.user = qEnvironmentVariable("ZQ_WORKER_USER");
        p.password = qEnvironmentVariable("ZQ_WORKER_PASSWORD");
        p.database = qEnvironmentVariable("ZQ_WORKER_DATABASE");
        db::Connection c;
        c.open(p, qEnvironmentVariable("ZQ_WORKER_INSTALL"));
        for (int i = 0; i < perWorker; ++i) {
            Line l;
            l.qty = 1;
            l.price = 9;
            QString dh;
            for (int attempt = 0; attempt < 20 && dh.isEmpty(); ++attempt) {
                try {
                    dh = make_document(c, "jxc_xs_ck", {l}, QStringLiteral("2026-02-01 10:%1:00").arg(w, 2, 10, QLatin1Char('0')));
                } catch (const db::DbError &) {
                    QThread::msleep(5);   // busy or serialisation failure: try again
                }
            }
            if (dh.isEmpty()) {
                out << "F numbering\n";
                continue;
            }
            out << "N " << dh << '\n';
            try {
                approve(c, "jxc_xs_ck", dh);
                out << "A\n";
            } catch (const db::DbError &e) {
                out << "R " << e.text().simplified() << '\n';
            }
            if (c.hasRows("select 1 from jxc_kucun_hz where kc_sl < -0.000001 union all "
                          "select 1 from jxc_kucun where h_sl_c > h_sl + 0.000001"))
                out << "NEG\n";
            out.flush();
        }
    } catch (const db::DbError &e) {
        out << "F " << e.text().simplified() << '\n';
    }
    out.flush();
    return 0;
}

} // namespace

class TestPostingConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void concurrentShipments_data() { testdb::add_server_rows(); }
    void concurrentShipments();
    void crossingTransfersDoNotDeadlock_data() { testdb::add_server_rows(); }
    void crossingTransfersDoNotDeadlock();
};

void TestPostingConcurrency::concurrentShipments()
{
    QFETCH(testdb::Server, server);
    const int workers = 8;
    const int perWorker = server.label == QLatin1String("postgres") ? 100 : 25;
    const double stockQty = workers * perWorker * 0.6;   // room for about 60% of them
    AccountSet set(server);
    opening_stock(set.conn(), "G1", stockQty / 2, 5, 1, 1, "2026-01-01 08:00:00");
    opening_stock(set.conn(), "G1", stockQty / 2, 6, 1, 1, "2026-01-02 08:00:00");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZQ_WORKER_SERVER"), server.params.server);
    env.insert(QStringLiteral("ZQ_WORKER_USER"), server.params.user);
    env.insert(QStringLiteral("ZQ_WORKER_PASSWORD"), server.params.password);
    env.insert(QStringLiteral("ZQ_WORKER_DATABASE"), set.scratch.name());
    env.insert(QStringLiteral("ZQ_WORKER_INSTALL"), server.installDir);
    QList<QProcess *> processes;
    for (int w = 0; w < workers; ++w) {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kWorkerFlag), QString::number(w), QString::number(perWorker)});
        processes << p;
    }
    int approved = 0, refused = 0, negative = 0;
    QStringList numbers, failures;
    for (QProcess *p : processes) {
        QVERIFY(p->waitForFinished(540000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("N ")))
                numbers << line.mid(2);
            else if (line == QLatin1String("A"))
                ++approved;
            else if (line.startsWith(QLatin1String("R ")) && line.contains(QStringLiteral("库存数量不够")))
                ++refused;   // the stock check of the approval itself
            else if (line == QLatin1String("NEG"))
                ++negative;
            else
                failures << line;
        }
        delete p;
    }
    db::Connection &c = set.conn();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    QCOMPARE(negative, 0);
    QCOMPARE(numbers.size(), workers * perWorker);
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    QVERIFY(std::all_of(numbers.begin(), numbers.end(), [](const QString &n) { return n.startsWith(QLatin1String("XC20260201")); }));
    QCOMPARE(approved + refused, workers * perWorker);
    QCOMPARE(double(approved), stockQty);   // every approval that fitted went through
    QCOMPARE(c.scalar("select count(*) from jxc_xs_ck_zhu where bit_en = 1").toInt(), approved);
    QCOMPARE(stock(c, "G1"), 0.0);
    QVERIFY(!c.hasRows("select 1 from jxc_kucun_hz where kc_sl < -0.000001"));
    verify_ledger(c);
}

// Two workstations moving the same goods between two warehouses in opposite
// directions: each approval and unapproval touches both stock rows, and none
// of them may fail for the other's locks.
void TestPostingConcurrency::crossingTransfersDoNotDeadlock()
{
    QFETCH(testdb::Server, server);
    const int rounds = 40;
    AccountSet set(server);
    opening_stock(set.conn(), "G1", 100, 5, 1, 1);
    opening_stock(set.conn(), "G1", 100, 5, 2, 1);
    QMutex errorsLock;
    QStringList errors;
    QList<QThread *> threads;
    for (int w = 0; w < 2; ++w) {
        threads << QThread::create([&, w] {
            try {
                auto c = set.scratch.connect();
                Line l;
                l.ckid = w == 0 ? 1 : 2;
                l.ckidM = w == 0 ? 2 : 1;
                for (int i = 0; i < rounds; ++i) {
                    const QString dh = make_document(*c, "jxc_kc_db", {l});
                    approve(*c, "jxc_kc_db", dh);
                    if (i % 2)
                        c->call("jxc_kc_db_zhu_en_f", {dh, 1, ""});
                }
            } catch (const db::DbError &e) {
                QMutexLocker lock(&errorsLock);
                errors << e.text();
            }
        });
    }
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1String("; "))));
    db::Connection &c = set.conn();
    QCOMPARE(c.scalar("select count(*) from jxc_kc_db_zhu where bit_en = 1").toInt(), rounds);
    QCOMPARE(stock(c, "G1", 1) + stock(c, "G1", 2), 200.0);
    verify_ledger(c);
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], kWorkerFlag) == 0)
        return run_worker(argc, argv);
    QCoreApplication app(argc, argv);
    TestPostingConcurrency test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_posting_concurrency.moc"
