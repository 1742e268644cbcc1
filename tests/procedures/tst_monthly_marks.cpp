// Goods by 月均加权法 posted from several workstations: a month that postings
// changed is charged once, later (after the commit when the session marked
// it alone; on a busy server by the next report, the next sales return, or
// after the period moved on), and the books then are what one workstation
// posting the same documents gets.
#include "AccountFixture.h"

#include "database/procedures/StockLedger.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace accttest;

namespace {

// A goods G5 by 月均加权法 with 10 in stock at 5.00 at the start of January.
struct MonthlySet
{
    explicit MonthlySet(const testdb::Server &server) : set(server)
    {
        set.conn().execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values ('G5', '货品G5', '月均加权法', 0)");
        opening_stock(set.conn(), "G5", 10, 5);
        other = set.scratch.connect();
    }
    db::Connection &first() { return set.conn(); }
    db::Connection &second() { return *other; }
    int pending() { return set.conn().scalar("select count(*) from jxc_kucun_yj where rq is not null").toInt(); }
    double charged(const QString &dh) { return set.conn().scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {dh}).toDouble(); }
    double movedOut(const QString &dh)
    {
        return set.conn().scalar("select sum(je_c) from jxc_kucun_ls where dh = ? and qid is not null", {dh}).toDouble();
    }

    AccountSet set;
    std::unique_ptr<db::Connection> other;
};

QString post(db::Connection &c, const QString &base, double qty, double price, const QString &day, const QString &oldDh = {})
{
    Line l;
    l.code = QStringLiteral("G5");
    l.qty = qty;
    l.price = price;
    l.oldDh = oldDh;
    const QString dh = make_document(c, base, {l}, QStringLiteral("2026-01-%1 09:00:00").arg(day));
    approve(c, base, dh);
    return dh;
}

// Two workstations in turn: a receipt, two shipments and a receipt in
// January. The month's average is (50 + 70 + 90) ÷ 30 = 7.00: the shipments
// of 3 and 5 are worth 21.00 and 35.00 once the month is charged.
struct Turns
{
    QString ship3, ship5;
};

Turns post_in_turns(MonthlySet &m)
{
    Turns t;
    post(m.first(), "jxc_cg_rk", 10, 7, "10");
    t.ship3 = post(m.second(), "jxc_xs_ck", 3, 12, "11");
    t.ship5 = post(m.first(), "jxc_xs_ck", 5, 12, "12");
    post(m.second(), "jxc_cg_rk", 10, 9, "13");
    return t;
}

bool on_server(const testdb::Server &server)
{
    return server.label == QLatin1String("postgres");
}

// One command of a shop's day on G5 (two warehouses, two attributes): a
// document saved and approved as one unit of work, or the unapproval of the
// document an earlier command made. `source`: the earlier command whose
// document a return names.
struct Command
{
    QString base;
    QList<Line> lines;
    QString day;
    int undo = -1;
    int source = -1;
};

// A fixed list, the same for every run of a seed.
QList<Command> shop_commands(quint32 seed, int count)
{
    QRandomGenerator rng(seed);
    QList<Command> list;
    QList<int> receipts, shipments, made;
    for (int i = 0; i < count; ++i) {
        Command cmd;
        cmd.day = QStringLiteral("%1").arg(3 + int(rng.bounded(26)), 2, 10, QLatin1Char('0'));
        const int r = int(rng.bounded(100));
        const auto pick = [&](const QList<int> &from) { return from.isEmpty() ? -1 : from.at(int(rng.bounded(qsizetype(from.size())))); };
        if (r < 25) {
            cmd.base = QStringLiteral("jxc_cg_rk");
        } else if (r < 50) {
            cmd.base = QStringLiteral("jxc_xs_ck");
        } else if (r < 56) {
            cmd.base = QStringLiteral("jxc_cg_th");
            cmd.source = pick(receipts);
        } else if (r < 62) {
            cmd.base = QStringLiteral("jxc_xs_th");
            cmd.source = pick(shipments);
        } else if (r < 68) {
            cmd.base = QStringLiteral("jxc_xs_th");   // without a source
        } else if (r < 86) {
            cmd.base = QStringLiteral("jxc_kc_db");
        } else {
            cmd.undo = pick(made);
            if (cmd.undo < 0)
                cmd.base = QStringLiteral("jxc_cg_rk");
        }
        if (!cmd.base.isEmpty()) {
            const int lines = 1 + int(rng.bounded(2));
            for (int n = 0; n < lines; ++n) {
                Line l;
                l.code = QStringLiteral("G5");
                l.ckid = 1 + int(rng.bounded(2));
                l.hkid = l.hkidM = 1 + int(rng.bounded(2));
                l.ckidM = l.ckid == 1 ? 2 : 1;
                l.qty = 1 + int(rng.bounded(cmd.base == QLatin1String("jxc_cg_rk") ? 8 : 3));
                // Prices with odd cents, so that shares round.
                l.price = (500 + int(rng.bounded(700))) / 100.0;
                if (cmd.source >= 0)
                    l.qty = 1;
                cmd.lines << l;
            }
            if (cmd.base == QLatin1String("jxc_cg_rk"))
                receipts << i;
            else if (cmd.base == QLatin1String("jxc_xs_ck"))
                shipments << i;
            made << i;
        }
        list << cmd;
    }
    return list;
}

// Runs the commands in turn, command i on connection i % count; returns
// what each did ("N" approved, "U" unapproved, "R <text>" refused) and the
// number of each command's document (empty when it made none).
QStringList run_commands(const QList<Command> &list, const QList<db::Connection *> &connections, QStringList &numbers)
{
    QStringList done;
    numbers = QStringList(list.size());
    for (int i = 0; i < list.size(); ++i) {
        const Command &cmd = list.at(i);
        db::Connection &c = *connections.at(i % connections.size());
        const QString rq = QStringLiteral("2026-01-%1 09:00:00").arg(cmd.day);
        try {
            if (cmd.undo >= 0) {
                const QString dh = numbers.at(cmd.undo);
                if (dh.isEmpty() || done.at(cmd.undo) != QLatin1String("N")) {
                    done << QStringLiteral("R none");
                    continue;
                }
                c.runUnit([&] { c.call(list.at(cmd.undo).base + "_zhu_en_f", {dh, 1, rq}); });
                done[cmd.undo] = QStringLiteral("N undone");
                done << QStringLiteral("U");
                continue;
            }
            QList<Line> lines = cmd.lines;
            if (cmd.source >= 0) {
                for (Line &l : lines)
                    l.oldDh = numbers.at(cmd.source);
            }
            QString dh;
            c.runUnit([&] {
                dh = c.call(cmd.base + "_zhu_dh", {1, rq, 1, 1, ""}).value(0).toString();
                c.execute(QStringLiteral("delete from %1_mx where dh = ?").arg(cmd.base), {dh});
                for (const Line &l : std::as_const(lines))
                    c.call(cmd.base + "_save", save_args(c, cmd.base, dh, l, rq, QString()));
                c.call(cmd.base + "_zhu_en", {dh, 1, rq, 0});
            });
            numbers[i] = dh;
            done << QStringLiteral("N");
        } catch (const db::DbError &e) {
            done << QStringLiteral("R ") + e.text().simplified();
        }
    }
    return done;
}

// The books of G5 as text, documents named by the command that made them:
// every batch, every draw, every stock row and the goods' value.
QStringList g5_books(db::Connection &c, const QStringList &numbers)
{
    const auto named = [&](QString text) {
        for (int i = 0; i < numbers.size(); ++i) {
            if (!numbers.at(i).isEmpty())
                text.replace(numbers.at(i), QStringLiteral("#%1").arg(i));
        }
        return text;
    };
    QStringList out;
    const auto dump = [&](const char *what, const QString &sql) {
        QSqlQuery q = c.exec(sql);
        while (q.next()) {
            QStringList row{QString::fromLatin1(what)};
            for (int i = 0; i < q.record().count(); ++i)
                row << named(q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        q.finish();
    };
    const QString g5 = QStringLiteral("(select autoid from zl_hp where h_code = 'G5')");
    dump("batch", QStringLiteral("select picino, ckid, hkid, round(cast(h_sl as numeric), 4), round(cast(h_sl_c as numeric), 4), "
                                 "round(cast(h_je as numeric), 2), round(cast(h_je_c as numeric), 2) from jxc_kucun where hid = %1")
                      .arg(g5));
    dump("draw", QStringLiteral("select dh, picino, ckid, hkid, round(cast(h_sl as numeric), 4), round(cast(h_je as numeric), 2) "
                                "from jxc_kucun_qu where hid = %1")
                     .arg(g5));
    dump("row", QStringLiteral("select ckid, hkid, round(cast(kc_sl as numeric), 4), round(cast(kc_je as numeric), 2) from jxc_kucun_hz "
                               "where hid = %1")
                    .arg(g5));
    dump("goods", QStringLiteral("select round(cast(kc_sl as numeric), 4), round(cast(kc_je as numeric), 2) from zl_hp where autoid = %1").arg(g5));
    out.sort();
    return out;
}

} // namespace

class TestMonthlyMarks : public QObject
{
    Q_OBJECT
private slots:
    void chargedOnceWithTheSameBooks_data() { testdb::add_server_rows(); }
    void chargedOnceWithTheSameBooks();
    void salesReturnMeetsTheChargedMonth_data() { testdb::add_server_rows(); }
    void salesReturnMeetsTheChargedMonth();
    void monthChargedAfterThePeriodMovedOn_data() { testdb::add_server_rows(); }
    void monthChargedAfterThePeriodMovedOn();
    void oneWorkstationLeavesNothingMarked_data() { testdb::add_server_rows(); }
    void oneWorkstationLeavesNothingMarked();
    void olderSetGetsTheMarks_data() { testdb::add_server_rows(); }
    void olderSetGetsTheMarks();
    void shopGivesTheBooksOfOneWorkstation_data() { testdb::add_server_rows(); }
    void shopGivesTheBooksOfOneWorkstation();
};

// On the server the second workstation's receipt leaves the month marked
// (another workstation marked the goods moments before): the shipments keep
// what they met until a report charges the month. The embedded engine
// charges it at each commit. Either way the month ends at its average.
void TestMonthlyMarks::chargedOnceWithTheSameBooks()
{
    QFETCH(testdb::Server, server);
    MonthlySet m(server);
    const Turns t = post_in_turns(m);
    if (on_server(server)) {
        QVERIFY(m.pending() > 0);
        // What they met: 6.00 a piece before the second receipt.
        QCOMPARE(m.charged(t.ship3), 18.0);
        QCOMPARE(m.charged(t.ship5), 30.0);
        verify_ledger(m.first());   // the books add up meanwhile
    }
    accountdb::settle_monthly(m.first());   // as a report does first
    QCOMPARE(m.pending(), 0);
    QCOMPARE(m.charged(t.ship3), 21.0);
    QCOMPARE(m.charged(t.ship5), 35.0);
    QCOMPARE(m.movedOut(t.ship3), 21.0);
    QCOMPARE(m.movedOut(t.ship5), 35.0);
    // 30 − 8 = 22 left at 7.00.
    QCOMPARE(m.first().scalar("select kc_je from jxc_kucun_hz where hid = (select autoid from zl_hp where h_code = 'G5')").toDouble(), 154.0);
    QCOMPARE(m.first().scalar("select kc_je from zl_hp where h_code = 'G5'").toDouble(), 154.0);
    verify_ledger(m.first());
}

// A sales return comes in at its share of what its shipment is charged
// once the month is charged, so of 21.00, not of the 18.00 the shipment met;
// one without a source at the goods' average once the month is charged,
// 7.00 (not the 162 ÷ 22 that the stored draws leave).
void TestMonthlyMarks::salesReturnMeetsTheChargedMonth()
{
    QFETCH(testdb::Server, server);
    MonthlySet m(server);
    const Turns t = post_in_turns(m);
    const QString back = post(m.first(), "jxc_xs_th", 1, 12, "14", t.ship3);
    QCOMPARE(m.first().scalar("select sum(h_je) from jxc_kucun where dh = ?", {back}).toDouble(), 7.0);
    const QString unnamed = post(m.second(), "jxc_xs_th", 2, 12, "15");
    QCOMPARE(m.first().scalar("select sum(h_je) from jxc_kucun where dh = ?", {unnamed}).toDouble(), 14.0);
    verify_ledger(m.first());
    accountdb::settle_monthly(m.first());
    // The returns came in during the month: (210 + 7 + 14) ÷ 33 = 7.00 still.
    QCOMPARE(m.charged(t.ship3), 21.0);
    QCOMPARE(m.charged(t.ship5), 35.0);
    verify_ledger(m.first());
}

// A month left marked is charged though the accounting period has moved on
// to February since (its months are closed to postings, not to its charge).
void TestMonthlyMarks::monthChargedAfterThePeriodMovedOn()
{
    QFETCH(testdb::Server, server);
    MonthlySet m(server);
    const Turns t = post_in_turns(m);
    m.first().execute("update csys_qijian set bit_en = 0");
    m.first().execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 2, 1)");
    accountdb::settle_monthly(m.first());
    QCOMPARE(m.pending(), 0);
    QCOMPARE(m.charged(t.ship3), 21.0);
    QCOMPARE(m.charged(t.ship5), 35.0);
    verify_ledger(m.first());
}

// One workstation alone: every commit leaves the month charged, so what is
// stored is final at once (receipts, shipments, a transfer and an
// unapproval, in the order a clerk might post them).
void TestMonthlyMarks::oneWorkstationLeavesNothingMarked()
{
    QFETCH(testdb::Server, server);
    MonthlySet m(server);
    db::Connection &c = m.first();
    post(c, "jxc_cg_rk", 10, 7, "10");
    const QString ship3 = post(c, "jxc_xs_ck", 3, 12, "11");
    QCOMPARE(m.pending(), 0);
    const QString ship5 = post(c, "jxc_xs_ck", 5, 12, "12");
    const QString in = post(c, "jxc_cg_rk", 10, 9, "13");
    QCOMPARE(m.pending(), 0);
    QCOMPARE(m.charged(ship3), 21.0);
    QCOMPARE(m.charged(ship5), 35.0);
    c.call("jxc_cg_rk_zhu_en_f", {in, 1, ""});
    QCOMPARE(m.pending(), 0);
    // Without the last receipt: (50 + 70) ÷ 20 = 6.00.
    QCOMPARE(m.charged(ship3), 18.0);
    QCOMPARE(m.charged(ship5), 30.0);
    verify_ledger(c);
}

// A set made before the marks: they are made on opening, and postings work.
void TestMonthlyMarks::olderSetGetsTheMarks()
{
    QFETCH(testdb::Server, server);
    MonthlySet m(server);
    db::Connection &c = m.first();
    c.execute("drop table jxc_kucun_yj");
    accountdb::upgrade_monthly_marks(c);
    accountdb::upgrade_monthly_marks(c);   // a second opening finds it
    const QString ship = post(c, "jxc_xs_ck", 4, 12, "11");
    post(c, "jxc_cg_rk", 10, 8, "12");
    // (50 + 80) ÷ 20 = 6.50.
    QCOMPARE(m.charged(ship), 26.0);
    QCOMPARE(m.pending(), 0);
}

// Four workstations post a shop's day on G5 in turns (on the server each
// finds the goods busy and marks its months), then the month is charged;
// one workstation posts the same commands in the same order on a set made
// the same way. Every command is taken or refused alike, and every batch,
// draw and stock row and the goods' value are the same to the cent.
void TestMonthlyMarks::shopGivesTheBooksOfOneWorkstation()
{
    QFETCH(testdb::Server, server);
    const int count = 160;
    const QList<Command> list = shop_commands(20261215u, count);
    const auto prepare = [](MonthlySet &m) {
        for (int ckid : {1, 2}) {
            for (int hkid : {1, 2})
                opening_stock(m.first(), "G5", 20, 7.13 + ckid + hkid / 10.0, ckid, hkid);
        }
    };
    MonthlySet shop(server);
    prepare(shop);
    std::vector<std::unique_ptr<db::Connection>> more;
    QList<db::Connection *> counters{&shop.first(), &shop.second()};
    for (int i = 0; i < 2; ++i) {
        more.push_back(shop.set.scratch.connect());
        counters << more.back().get();
    }
    QStringList shopNumbers;
    QStringList shopDone = run_commands(list, counters, shopNumbers);
    if (on_server(server))
        QVERIFY(shop.pending() > 0);   // the busy path was taken
    accountdb::settle_monthly(shop.first());
    QCOMPARE(shop.pending(), 0);
    verify_ledger(shop.first());
    const QStringList shopBooks = g5_books(shop.first(), shopNumbers);

    MonthlySet alone(server);
    prepare(alone);
    QStringList aloneNumbers;
    QStringList aloneDone = run_commands(list, {&alone.first()}, aloneNumbers);
    QCOMPARE(alone.pending(), 0);
    accountdb::settle_monthly(alone.first());
    verify_ledger(alone.first());
    const QStringList aloneBooks = g5_books(alone.first(), aloneNumbers);

    // Refusals name documents by number: by command here.
    const auto named = [](QStringList done, const QStringList &numbers) {
        for (QString &d : done) {
            for (int i = 0; i < numbers.size(); ++i) {
                if (!numbers.at(i).isEmpty())
                    d.replace(numbers.at(i), QStringLiteral("#%1").arg(i));
            }
        }
        return done;
    };
    shopDone = named(shopDone, shopNumbers);
    aloneDone = named(aloneDone, aloneNumbers);
    QStringList differ;
    for (int i = 0; i < count; ++i) {
        if (shopDone.at(i) != aloneDone.at(i))
            differ << QStringLiteral("#%1: %2 / %3").arg(i).arg(shopDone.at(i), aloneDone.at(i));
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 8).join(QLatin1Char('\n'))));
    QVERIFY(shopDone.count(QStringLiteral("N")) > count / 3);
    QVERIFY(shopDone.count(QStringLiteral("U")) > 5);
    QVERIFY(std::any_of(shopDone.cbegin(), shopDone.cend(), [](const QString &d) { return d.startsWith(QLatin1String("R ")); }));
    QStringList onlyShop, onlyAlone;
    for (const QString &row : shopBooks) {
        if (!aloneBooks.contains(row))
            onlyShop << row;
    }
    for (const QString &row : aloneBooks) {
        if (!shopBooks.contains(row))
            onlyAlone << row;
    }
    QVERIFY2(onlyShop.isEmpty() && onlyAlone.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 rows differ; four workstations:\n  %3\none:\n  %4")
                            .arg(onlyShop.size())
                            .arg(shopBooks.size())
                            .arg(onlyShop.mid(0, 12).join(QStringLiteral("\n  ")), onlyAlone.mid(0, 12).join(QStringLiteral("\n  ")))));
}

QTEST_GUILESS_MAIN(TestMonthlyMarks)
#include "tst_monthly_marks.moc"
