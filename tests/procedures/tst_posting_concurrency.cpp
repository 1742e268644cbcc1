// Several workstations posting at once over a few hot goods: every kind of
// stock document, multi-line and in random line order, approved and
// unapproved, each command one unit of work as the windows run it. Nothing
// may fail (a deadlock or serialization failure is retried by the unit of
// work, and counted), numbers stay unique, and afterwards the stock totals,
// the batches and a replay of the approved documents agree.
// Each workstation is a process of its own (this program started again with
// --posting-worker), with its own connection to the same database.
#include "AccountFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <QtTest>

using namespace accttest;

namespace {

const char kWorkerFlag[] = "--posting-worker";
const QStringList kHotGoods{QStringLiteral("G1"), QStringLiteral("G3"), QStringLiteral("G4"), QStringLiteral("G5"), QStringLiteral("G6")};

// Runs one command as the window does: the whole of it in one unit of work
// (retried by the layer on a deadlock or serialization failure).
void run_command(db::Connection &c, const std::function<void()> &work)
{
#ifdef ZQ_OLD_UNIT_OF_WORK
    db::Transaction t(c);
    work();
    t.commit();
#else
    c.runUnit(work);
#endif
}

int retries(db::Connection &c)
{
#ifdef ZQ_OLD_UNIT_OF_WORK
    Q_UNUSED(c);
    return 0;
#else
    return c.unitRetries();
#endif
}

// One workstation: `commands` random commands. Prints a line per command:
// "N <base> <number>" (saved and approved), "U <base> <number>"
// (unapproved), "S" (refused: short of stock), "K" (unapproval refused: the
// stock it made is drawn, or in the average a standing draw was charged),
// "F <text>" (failed), and at the end "RETRIES n".
int run_worker(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int w = QString::fromLocal8Bit(argv[2]).toInt();
    const int commands = QString::fromLocal8Bit(argv[3]).toInt();
    QRandomGenerator rng(quint32(1000 + w));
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
        QList<QPair<QString, QString>> approved;   // (base, number) of this workstation's approved documents
        const QString rq = QStringLiteral("2026-02-01 10:%1:00").arg(w, 2, 10, QLatin1Char('0'));
        auto randomLines = [&](int minLines, int maxLines, int maxQty, bool spread) {
            QList<Line> lines;
            const int n = minLines + int(rng.bounded(maxLines - minLines + 1));
            for (int i = 0; i < n; ++i) {
                Line l;
                l.code = kHotGoods.at(int(rng.bounded(qsizetype(kHotGoods.size()))));
                l.qty = 1 + int(rng.bounded(maxQty));
                l.price = 5 + int(rng.bounded(10));
                l.ckid = spread ? 1 + (i % 2) : 1 + int(rng.bounded(2));
                l.hkid = 1 + int(rng.bounded(2));
                l.ckidM = l.ckid == 1 ? 2 : 1;
                l.hkidM = l.hkid;
                lines << l;
            }
            // Lines in random order: the procedures must not depend on it.
            for (int i = int(lines.size()) - 1; i > 0; --i)
                lines.swapItemsAt(i, int(rng.bounded(i + 1)));
            return lines;
        };
        for (int i = 0; i < commands; ++i) {
            const int r = int(rng.bounded(100));
            QString base;
            QList<Line> lines;
            if (r < 28) {
                base = QStringLiteral("jxc_cg_rk");
                lines = randomLines(2, 5, 6, false);
            } else if (r < 58) {
                base = QStringLiteral("jxc_xs_ck");
                lines = randomLines(2, 4, 3, true);   // two warehouses in one shipment
            } else if (r < 66) {
                base = QStringLiteral("jxc_cg_th");
                lines = randomLines(1, 3, 2, false);
            } else if (r < 74) {
                base = QStringLiteral("jxc_xs_th");
                lines = randomLines(1, 3, 2, false);
            } else if (r < 86) {
                base = QStringLiteral("jxc_kc_db");
                lines = randomLines(1, 3, 2, false);
            }
            try {
                if (!base.isEmpty()) {
                    QString dh;
                    run_command(c, [&] {
                        dh = c.call(base + "_zhu_dh", {1, rq, 1, 1, ""}).value(0).toString();
                        c.execute(QStringLiteral("delete from %1_mx where dh = ?").arg(base), {dh});
                        for (const Line &l : lines)
                            c.call(base + "_save", save_args(c, base, dh, l, rq, QString()));
                        c.call(base + "_zhu_en", {dh, 1, rq, 0});
                    });
                    approved.append({base, dh});
                    out << "N " << base << ' ' << dh << '\n';
                } else if (!approved.isEmpty()) {
                    const int k = int(rng.bounded(qsizetype(approved.size())));
                    const auto doc = approved.at(k);
                    run_command(c, [&] { c.call(doc.first + "_zhu_en_f", {doc.second, 1, rq}); });
                    approved.removeAt(k);
                    out << "U " << doc.first << ' ' << doc.second << '\n';
                } else {
                    out << "S\n";
                }
            } catch (const db::ProcedureError &e) {
                if (e.text().contains(QStringLiteral("库存数量不够")))
                    out << "S\n";
                else if (e.text().contains(QStringLiteral("已经被销售")) || e.text().contains(QStringLiteral("已经出库"))
                         || e.text().contains(QStringLiteral("加权平均成本")))
                    out << "K\n";
                else
                    out << "F " << e.text().simplified() << '\n';
            } catch (const db::DbError &e) {
                out << "F " << e.text().simplified() << '\n';
            }
            out.flush();
        }
        out << "RETRIES " << retries(c) << '\n';
    } catch (const db::DbError &e) {
        out << "F " << e.text().simplified() << '\n';
    }
    out.flush();
    return 0;
}

// Stock per goods/warehouse/attribute as the approved documents say it,
// computed from their lines (not from the ledger): opening stock, receipts
// and sales returns in, shipments and purchase returns out, transfers from
// one row to another.
QMap<QString, double> replayed_stock(db::Connection &c)
{
    QMap<QString, double> stock;
    auto add = [&](const QString &sql, double sign) {
        QSqlQuery q = c.exec(sql);
        while (q.next()) {
            const QString key = QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
            stock[key] += sign * q.value(3).toDouble();
        }
        q.finish();
    };
    const QString tracked = QStringLiteral(" and M.hid in (select autoid from zl_hp where coalesce(bit_sell, 0) <> 1)");
    add(QStringLiteral("select hid, ckid, hkid, h_sl from jxc_kucun_csh M where 1 = 1") + tracked, 1);
    const QList<QPair<QString, double>> kinds{{"jxc_cg_rk", 1}, {"jxc_xs_th", 1}, {"jxc_xs_ck", -1}, {"jxc_cg_th", -1}, {"jxc_kc_db", -1}};
    for (const auto &[base, sign] : kinds)
        add(QStringLiteral("select M.hid, M.ckid, M.hkid, M.h_sl from %1_mx M join %1_zhu H on H.dh = M.dh where H.bit_en = 1").arg(base) + tracked,
            sign);
    add(QStringLiteral("select M.hid, M.ckid_m, M.hkid_m, M.h_sl from jxc_kc_db_mx M join jxc_kc_db_zhu H on H.dh = M.dh where H.bit_en = 1")
            + tracked,
        1);
    return stock;
}

// Sessions of the server waiting for a lock. The server's activity view is a
// snapshot kept for the transaction: cleared before every look.
int lock_waits(db::Connection &c)
{
    c.scalar("select pg_stat_clear_snapshot()");
    return c.scalar("select count(*) from pg_stat_activity where wait_event_type = 'Lock'").toInt();
}

} // namespace

class TestPostingConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void mixedPostingOnHotGoods_data() { testdb::add_server_rows(); }
    void mixedPostingOnHotGoods();
    void crossingTransfersDoNotDeadlock_data() { testdb::add_server_rows(); }
    void crossingTransfersDoNotDeadlock();
    void waitingPostingSeesWhatTheOneBeforeCommitted_data() { testdb::add_server_rows(); }
    void waitingPostingSeesWhatTheOneBeforeCommitted();
    void savedLinesHoldTheirGoodsOnlyAtTheCommit_data() { testdb::add_server_rows(); }
    void savedLinesHoldTheirGoodsOnlyAtTheCommit();
    void receiptPostedByTheGoodsSettingsItLocked_data() { testdb::add_server_rows(); }
    void receiptPostedByTheGoodsSettingsItLocked();
    void monthlyAverageGoodsLockedLast_data() { testdb::add_server_rows(); }
    void monthlyAverageGoodsLockedLast();
};

void TestPostingConcurrency::mixedPostingOnHotGoods()
{
    QFETCH(testdb::Server, server);
    const int workers = 8;
    const int commands = server.label == QLatin1String("postgres") ? 300 : 200;
    AccountSet set(server);
    db::Connection &c = set.conn();
    for (const char *code : {"G5", "G6"})
        c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, '先进先出法', 0)",
                  QVariantList{QString::fromLatin1(code), QString(QStringLiteral("货品") + QString::fromLatin1(code))});
    for (const QString &code : kHotGoods) {
        for (int ckid : {1, 2}) {
            for (int hkid : {1, 2})
                opening_stock(c, code, 40, 5 + ckid, ckid, hkid);
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZQ_WORKER_SERVER"), server.params.server);
    env.insert(QStringLiteral("ZQ_WORKER_USER"), server.params.user);
    env.insert(QStringLiteral("ZQ_WORKER_PASSWORD"), server.params.password);
    env.insert(QStringLiteral("ZQ_WORKER_DATABASE"), set.scratch.name());
    env.insert(QStringLiteral("ZQ_WORKER_INSTALL"), server.installDir);
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> processes;
    for (int w = 0; w < workers; ++w) {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWorkerFlag), QString::number(w), QString::number(commands)});
        processes << p;
    }
    int posted = 0, unapproved = 0, short_ = 0, kept = 0, retried = 0;
    QStringList numbers, failures;
    for (QProcess *p : processes) {
        QVERIFY(p->waitForFinished(540000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("N "))) {
                numbers << line.section(QLatin1Char(' '), 2);
                ++posted;
            } else if (line.startsWith(QLatin1String("U "))) {
                ++unapproved;
            } else if (line == QLatin1String("S")) {
                ++short_;
            } else if (line == QLatin1String("K")) {
                ++kept;
            } else if (line.startsWith(QLatin1String("RETRIES "))) {
                retried += line.mid(8).toInt();
            } else {
                failures << line;
            }
        }
        delete p;
    }
    qInfo("%d commands in %lld ms: %d posted, %d unapproved, %d short of stock, %d unapprovals refused, %d units retried, %lld failed",
          workers * commands, clock.elapsed(), posted, unapproved, short_, kept, retried, qint64(failures.size()));
    failures.removeDuplicates();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(QLatin1String("; "))));
    QCOMPARE(posted + unapproved + short_ + kept, workers * commands);
    QVERIFY(posted > workers * commands / 2);

    // Numbers: unique across the workstations and in the tables.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    for (const char *base : {"jxc_cg_rk", "jxc_xs_ck", "jxc_cg_th", "jxc_xs_th", "jxc_kc_db"})
        QVERIFY(!c.hasRows(QStringLiteral("select dh from %1_zhu group by dh having count(*) > 1").arg(QLatin1String(base))));

    // Stock: never below zero; totals == batches (verify_ledger) == replay.
    QVERIFY(!c.hasRows("select 1 from jxc_kucun_hz where kc_sl < -0.000001"));
    QVERIFY(!c.hasRows("select 1 from zl_hp where kc_sl < -0.000001"));
    verify_ledger(c);
    const QMap<QString, double> replay = replayed_stock(c);
    QMap<QString, double> ledger;
    {
        QSqlQuery q = c.exec("select hid, ckid, hkid, kc_sl from jxc_kucun_hz");
        while (q.next())
            ledger[QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())] = q.value(3).toDouble();
        q.finish();
    }
    QStringList keys = replay.keys() + ledger.keys();
    keys.removeDuplicates();
    for (const QString &k : keys)
        QVERIFY2(qAbs(replay.value(k) - ledger.value(k)) < 1e-6,
                 qPrintable(QStringLiteral("%1: replay %2, ledger %3").arg(k).arg(replay.value(k)).arg(ledger.value(k))));
    // Draws and batches belong to approved documents only.
    QVERIFY(!c.hasRows("select 1 from jxc_kucun_qu Q where not exists (select 1 from jxc_xs_ck_zhu H where H.dh = Q.dh and H.bit_en = 1) "
                       "and not exists (select 1 from jxc_cg_th_zhu H where H.dh = Q.dh and H.bit_en = 1) "
                       "and not exists (select 1 from jxc_kc_db_zhu H where H.dh = Q.dh and H.bit_en = 1)"));
    QVERIFY(!c.hasRows("select 1 from jxc_kucun B where not exists (select 1 from jxc_cg_rk_zhu H where H.dh = B.dh and H.bit_en = 1) "
                       "and not exists (select 1 from jxc_xs_th_zhu H where H.dh = B.dh and H.bit_en = 1) "
                       "and not exists (select 1 from jxc_kc_db_zhu H where H.dh = B.dh and H.bit_en = 1) "
                       "and not exists (select 1 from jxc_kucun_csh H where H.dh = B.dh)"));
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

// A shipment that waits for a receipt of the same goods still being approved
// on another workstation goes on with the stock that receipt made: its check
// of the stock and the batches it draws both see the receipt.
void TestPostingConcurrency::waitingPostingSeesWhatTheOneBeforeCommitted()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 2, 5, 1, 1);
    Line in;
    in.qty = 10;
    in.price = 7;
    const QString receipt = make_document(c, "jxc_cg_rk", {in});
    Line out;
    out.qty = 8;
    out.price = 12;
    const QString shipment = make_document(c, "jxc_xs_ck", {out});

    db::Transaction receiving(c);
    approve(c, "jxc_cg_rk", receipt);   // holds the goods row until the commit
    QString error;
    QAtomicInt started;
    QThread *other = QThread::create([&] {
        try {
            auto c2 = set.scratch.connect();
            started = 1;
            approve(*c2, "jxc_xs_ck", shipment);
        } catch (const db::DbError &e) {
            error = e.text();
        }
    });
    other->start();
    QTRY_VERIFY_WITH_TIMEOUT(started.loadAcquire(), 30000);
    if (server.label == QLatin1String("postgres")) {
        // The shipment is waiting for the goods row: seen in the server's own view.
        QTRY_COMPARE_WITH_TIMEOUT(lock_waits(c), 1, 30000);
    }
    receiving.commit();
    other->wait();
    delete other;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two at 5 from the opening stock, then six of the receipt's ten at 7.
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {shipment}).toDouble(), 52.0);
    QCOMPARE(stock(c, "G1"), 4.0);
    verify_ledger(c);
}

// On the server a unit of work that saves lines holds no lock on their goods
// rows until it commits (so an approval later in the unit waits for those
// rows holding nothing on them), and the reference is still checked then.
void TestPostingConcurrency::savedLinesHoldTheirGoodsOnlyAtTheCommit()
{
    QFETCH(testdb::Server, server);
    if (server.label != QLatin1String("postgres"))
        QSKIP("the embedded engine lets one connection write at a time");
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int hid = set.goods("G2");   // used nowhere yet
    auto other = set.scratch.connect();
    other->execute("set lock_timeout = '3s'");

    QString dh;
    {
        db::Transaction unit(c);
        dh = c.call("jxc_cg_rk_zhu_dh", {1, "2026-01-10 09:00:00", 1, 1, ""}).value(0).toString();
        Line l;
        l.code = "G2";
        c.call("jxc_cg_rk_save", save_args(c, "jxc_cg_rk", dh, l, "2026-01-10 09:00:00", QString()));
        // Another workstation deletes the goods meanwhile: nothing holds it.
        QCOMPARE(other->execute("delete from zl_hp where autoid = ?", {hid}), 1);
        bool refused = false;
        try {
            unit.commit();
        } catch (const db::DbError &) {
            refused = true;
        }
        QVERIFY2(refused, "a line naming a deleted goods was committed");
    }
    QVERIFY(!other->hasRows("select 1 from jxc_cg_rk_zhu where dh = ?", {dh}));
    QVERIFY(!other->hasRows("select 1 from jxc_cg_rk_mx where hid = ?", {hid}));
    QVERIFY(!c.hasRows("select 1 from zl_hp where autoid = ?", {hid}));   // the connection goes on working
}

// On the server a purchase receipt reads its goods without a lock and locks
// them only for its totals, after its batches are in. A goods whose stock
// keeping another workstation changes in between (here: kept in stock from
// now on) is posted by the settings the receipt finds under the lock: the
// unit of work runs again, and the goods gets its batch.
void TestPostingConcurrency::receiptPostedByTheGoodsSettingsItLocked()
{
    QFETCH(testdb::Server, server);
    if (server.label != QLatin1String("postgres"))
        QSKIP("the embedded engine lets one connection write at a time");
    AccountSet set(server);
    db::Connection &c = set.conn();
    Line l;
    l.code = "G2";   // not kept in stock yet
    l.qty = 3;
    l.price = 7;
    const QString receipt = make_document(c, "jxc_cg_rk", {l});

    db::Transaction editing(c);
    c.execute("update zl_hp set bit_sell = 0 where h_code = 'G2'");
    QString error;
    QThread *other = QThread::create([&] {
        try {
            auto c2 = set.scratch.connect();
            c2->runUnit([&] { approve(*c2, "jxc_cg_rk", receipt); });
        } catch (const db::DbError &e) {
            error = e.text();
        }
    });
    other->start();
    // The receipt waits for the goods row (its batch written already).
    QTRY_COMPARE_WITH_TIMEOUT(lock_waits(c), 1, 30000);
    editing.commit();
    other->wait();
    delete other;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stock(c, "G2"), 3.0);
    QCOMPARE(c.scalar("select sum(h_je) from jxc_kucun where dh = ?", {receipt}).toDouble(), 21.0);
    QCOMPARE(c.scalar("select count(*) from jxc_kucun_ls where dh = ?", {receipt}).toInt(), 1);
    verify_ledger(c);
}

// A posting holds a goods by 月均加权法 while it charges the goods' month
// again, so it takes that row after its other goods: waiting for another
// goods of its document, it holds nothing of the monthly-average one, and
// the other counters go on posting it.
void TestPostingConcurrency::monthlyAverageGoodsLockedLast()
{
    QFETCH(testdb::Server, server);
    if (server.label != QLatin1String("postgres"))
        QSKIP("the embedded engine lets one connection write at a time");
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("update zl_hp set h_cbname = '月均加权法' where h_code = 'G1'");
    c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values ('G5', '货品G5', '先进先出法', 0)");
    const int monthlyId = set.goods("G1"), otherId = set.goods("G5");
    QVERIFY(monthlyId < otherId);   // first by the ids alone
    opening_stock(c, "G1", 10, 5);
    opening_stock(c, "G5", 10, 5);
    Line monthly;
    monthly.code = "G1";
    Line other;
    other.code = "G5";
    const QString shipment = make_document(c, "jxc_xs_ck", {monthly, other});

    db::Transaction holding(c);
    c.scalar("select autoid from zl_hp where autoid = ? for update", {otherId});   // the other goods, held by another workstation
    QString error;
    QThread *approving = QThread::create([&] {
        try {
            auto c2 = set.scratch.connect();
            c2->runUnit([&] { approve(*c2, "jxc_xs_ck", shipment); });
        } catch (const db::DbError &e) {
            error = e.text();
        }
    });
    approving->start();
    QTRY_COMPARE_WITH_TIMEOUT(lock_waits(c), 1, 30000);
    // Meanwhile a third workstation takes the monthly-average goods at once.
    auto third = set.scratch.connect();
    third->execute("set lock_timeout = '2s'");
    bool taken = false;
    try {
        db::Transaction t(*third);
        taken = third->scalar("select count(*) from (select autoid from zl_hp where autoid = ? for no key update) L", {monthlyId}).toInt() == 1;
        t.commit();
    } catch (const db::DbError &) {
        // held by the waiting posting
    }
    holding.commit();
    approving->wait();
    delete approving;
    QVERIFY2(taken, "the posting held the monthly-average goods while it waited for another goods");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stock(c, "G1"), 9.0);
    QCOMPARE(stock(c, "G5"), 9.0);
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
