// Goods by 月均加权法 posted from several workstations: a month that postings
// changed is charged once, later (after the commit when the session marked
// it alone; on a busy server by the next report, the next sales return, or
// after the period moved on), and the books then are what one workstation
// posting the same documents gets.
#include "AccountFixture.h"

#include "database/procedures/StockLedger.h"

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

QTEST_GUILESS_MAIN(TestMonthlyMarks)
#include "tst_monthly_marks.moc"
