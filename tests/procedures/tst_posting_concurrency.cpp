// Several workstations numbering, saving and approving shipments of the same
// goods at once: numbers stay unique and the stock never goes below zero.
#include "AccountFixture.h"

#include <QAtomicInt>
#include <QThread>
#include <QtTest>

using namespace accttest;

class TestPostingConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void concurrentShipments_data() { testdb::add_server_rows(); }
    void concurrentShipments();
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

    QAtomicInt approved, refused, failures;
    QMutex numbersLock;
    QStringList numbers;
    QList<QThread *> threads;
    for (int w = 0; w < workers; ++w) {
        threads << QThread::create([&, w] {
            try {
                auto c = set.scratch.connect();
                for (int i = 0; i < perWorker; ++i) {
                    Line l;
                    l.qty = 1;
                    l.price = 9;
                    QString dh;
                    for (int attempt = 0; attempt < 20 && dh.isEmpty(); ++attempt) {
                        try {
                            dh = make_document(*c, "jxc_xs_ck", {l}, QStringLiteral("2026-02-01 10:%1:00").arg(w, 2, 10, QLatin1Char('0')));
                        } catch (const db::DbError &) {
                            QThread::msleep(5);   // busy or serialisation failure: try again
                        }
                    }
                    if (dh.isEmpty()) {
                        failures.ref();
                        continue;
                    }
                    {
                        QMutexLocker lock(&numbersLock);
                        numbers << dh;
                    }
                    try {
                        approve(*c, "jxc_xs_ck", dh);
                        approved.ref();
                    } catch (const db::ProcedureError &) {
                        refused.ref();
                    } catch (const db::DbError &) {
                        refused.ref();
                    }
                }
            } catch (const db::DbError &e) {
                qWarning("%s", qPrintable(e.text()));
                failures.ref();
            }
        });
    }
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    db::Connection &c = set.conn();
    QCOMPARE(failures.loadRelaxed(), 0);
    QCOMPARE(numbers.size(), workers * perWorker);
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    QCOMPARE(approved.loadRelaxed() + refused.loadRelaxed(), workers * perWorker);
    QCOMPARE(double(approved.loadRelaxed()), stockQty);   // every approval that fitted went through
    QCOMPARE(c.scalar("select count(*) from jxc_xs_ck_zhu where bit_en = 1").toInt(), approved.loadRelaxed());
    QCOMPARE(stock(c, "G1"), 0.0);
    QVERIFY(!c.hasRows("select 1 from jxc_kucun_hz where kc_sl < -0.000001"));
    verify_ledger(c);
}

QTEST_GUILESS_MAIN(TestPostingConcurrency)
#include "tst_posting_concurrency.moc"
