// Stock valuation: for every cost method the books add up after every
// posting and unposting, and the figures are the ones worked out by hand.
#include "AccountFixture.h"
#include "support/Movements.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <tuple>

using namespace accttest;

namespace {

// The cost methods, in the order of the expected figures below.
const char *const kMethods[] = {"先进先出法", "个别指定法", "移动加权法", "月均加权法"};
constexpr int kMethodCount = 4;

enum class Op { Receive, Opening, Ship, PurchaseReturn, SalesReturn, Transfer, Count, Unapprove, Approve };

constexpr double kUnchecked = -1e300;
using Figures = std::array<double, kMethodCount>;   // first-in-first-out, specific, moving, monthly

Figures all(double v) { return {v, v, v, v}; }
Figures by(double fifo, double specific, double moving, double monthly) { return {fifo, specific, moving, monthly}; }

struct Step
{
    Op op = Op::Receive;
    double qty = 0;
    double amount = 0;         // receipts, opening stock, stock-taking surplus: the line's amount
    QString rq = QStringLiteral("2026-03-10 09:00:00");
    int ref = -1;              // unapprove / approve / a sales return's shipment: the step it names
    QString pihao;
    int ckid = 1, ckidM = 2;
    QList<double> lines;       // a shipment of several lines of the goods (quantities)
    Figures charged = all(kUnchecked);   // what this step's draws were charged
    Figures value = all(kUnchecked);     // the goods' stock value after the step
    std::array<bool, kMethodCount> refused{};   // the approval is refused under these methods

    Step &on(const QString &date) { rq = date; return *this; }
    Step &at(double lineAmount) { amount = lineAmount; return *this; }
    Step &refusedUnder(int method) { refused[method] = true; return *this; }
    Step &charges(const Figures &f) { charged = f; return *this; }
    Step &leaves(const Figures &f) { value = f; return *this; }
    Step &batch(const QString &p) { pihao = p; return *this; }
    Step &from(int a, int b) { ckid = a; ckidM = b; return *this; }
};

Step receive(double qty, double amount) { Step s; s.op = Op::Receive; s.qty = qty; s.amount = amount; return s; }
Step opening(double qty, double amount) { Step s; s.op = Op::Opening; s.qty = qty; s.amount = amount; s.rq = "2026-01-01 08:00:00"; return s; }
Step ship(double qty) { Step s; s.op = Op::Ship; s.qty = qty; return s; }
Step shipLines(const QList<double> &qtys) { Step s; s.op = Op::Ship; s.lines = qtys; return s; }
Step purchaseReturn(double qty) { Step s; s.op = Op::PurchaseReturn; s.qty = qty; return s; }
Step salesReturn(double qty, int shipment) { Step s; s.op = Op::SalesReturn; s.qty = qty; s.ref = shipment; return s; }
Step transfer(double qty, int from, int to) { Step s; s.op = Op::Transfer; s.qty = qty; s.ckid = from; s.ckidM = to; return s; }
Step count(double difference, double amount) { Step s; s.op = Op::Count; s.qty = difference; s.amount = amount; return s; }
Step unapprove(int step) { Step s; s.op = Op::Unapprove; s.ref = step; return s; }
Step approveAgain(int step) { Step s; s.op = Op::Approve; s.ref = step; return s; }
// The opening-stock line of that step changed (its warehouse with from()).
Step reopen(int step, double qty, double amount) { Step s = opening(qty, amount); s.ref = step; return s; }

struct Scenario
{
    const char *name;
    QList<Step> steps;
};

// Every figure worked out by hand. Where a draw takes part of a batch under
// first-in-first-out, the batch keeps the rounded share of its value
// (value × what is left / what it held) and the draw is charged the rest.
QList<Scenario> scenarios()
{
    return {
        {"moving average of two prices",
         {receive(10, 100), receive(10, 200),
          ship(15).charges(by(200, 200, 225, 225)).leaves(by(100, 100, 75, 75)),
          ship(5).charges(by(100, 100, 75, 75)).leaves(all(0))}},
        {"1000 at 0.17 and 800 at 0.23 shipped in two",
         {receive(1000, 170), receive(800, 184),
          ship(900).charges(by(153, 153, 177, 177)).leaves(by(201, 201, 177, 177)),
          ship(900).charges(by(201, 201, 177, 177)).leaves(all(0))}},
        {"3 units for 10.00 shipped one by one",
         {receive(3, 10).leaves(all(10)), ship(1).charges(all(3.33)).leaves(all(6.67)), ship(1), ship(1).leaves(all(0))}},
        {"1000 units for 333.33", {receive(1000, 333.33).leaves(all(333.33)), ship(1000).charges(all(333.33)).leaves(all(0))}},
        {"100000 units for 12345.67",
         {receive(100000, 12345.67).leaves(all(12345.67)), ship(40000).charges(all(4938.27)).leaves(all(7407.40)),
          ship(60000).charges(all(7407.40)).leaves(all(0))}},
        {"opening stock at its amount",
         {opening(1000, 333.33).leaves(all(333.33)), opening(3, 10).leaves(all(343.33)), ship(1003).charges(all(343.33)).leaves(all(0))}},
        {"purchase return",
         {receive(10, 100), receive(10, 200), purchaseReturn(5).charges(by(50, 50, 75, 75)).leaves(by(250, 250, 225, 225)),
          ship(15).charges(by(250, 250, 225, 225)).leaves(all(0))}},
        {"sales return at what its shipment was charged",
         {receive(10, 100), receive(10, 200), ship(15).charges(by(200, 200, 225, 225)),
          salesReturn(5, 2).leaves(by(166.67, 166.67, 150, 150)), unapprove(3).leaves(by(100, 100, 75, 75)),
          ship(5).charges(by(100, 100, 75, 75)).leaves(all(0))}},
        {"transfer at the value it leaves with",
         {receive(10, 100), receive(10, 200), transfer(15, 1, 2).charges(by(200, 200, 225, 225)).leaves(by(300, 300, 300, 300)),
          ship(5).from(2, 2).charges(by(50, 50, 75, 75)).leaves(by(250, 250, 225, 225)),
          ship(5).charges(by(100, 100, 75, 75)).leaves(by(150, 150, 150, 150))}},
        {"stock-taking surplus at its amount",
         {receive(10, 100), count(2, 24).leaves(all(124)), ship(12).charges(all(124)).leaves(all(0))}},
        {"stock-taking deficit",
         {receive(10, 100), receive(10, 200), count(-5, 0).charges(by(50, 50, 75, 75)).leaves(by(250, 250, 225, 225)),
          unapprove(2).leaves(all(300))}},
        {"shipments unapproved newest last, then the receipts",
         {receive(10, 100), receive(10, 200), ship(5).charges(by(50, 50, 75, 75)), ship(5).charges(by(50, 50, 75, 75)),
          unapprove(2).leaves(by(250, 250, 225, 225)), unapprove(3).leaves(all(300)), unapprove(1).leaves(all(100)),
          unapprove(0).leaves(all(0))}},
        {"unapproved and approved again in another order",
         {receive(10, 100), ship(3).charges(all(30)), ship(4).charges(all(40)), unapprove(1).leaves(all(60)),
          ship(3).charges(all(30)).leaves(all(30)), approveAgain(1).charges(all(30)).leaves(all(0))}},
        {"the named batch for specific identification",
         {receive(10, 100).batch("P1"), receive(10, 200).batch("P2"),
          ship(5).batch("P2").charges(by(50, 100, 75, 75)).leaves(by(250, 200, 225, 225)),
          ship(15).charges(by(250, 200, 225, 225)).leaves(all(0))}},
        {"receipt after a draw in the same month",
         {receive(10, 100), ship(5).charges(all(50)), receive(10, 200),
          ship(5).charges(by(50, 50, 83.33, 75)).leaves(by(200, 200, 166.67, 150)),
          ship(10).charges(by(200, 200, 166.67, 150)).leaves(all(0))}},
        {"receipt after a draw, next draw in the next month",
         {receive(10, 100).on("2026-03-02 09:00:00"), ship(5).on("2026-03-05 09:00:00").charges(all(50)),
          receive(10, 200).on("2026-03-20 09:00:00"),
          ship(5).on("2026-04-03 09:00:00").charges(by(50, 50, 83.33, 75)).leaves(by(200, 200, 166.67, 150)),
          ship(10).on("2026-04-04 09:00:00").charges(by(200, 200, 166.67, 150)).leaves(all(0))}},
        {"transfers there and back, unapproved",
         {receive(10, 100), transfer(4, 1, 2).charges(all(40)).leaves(all(100)), transfer(2, 2, 1).charges(all(20)).leaves(all(100)),
          unapprove(2).leaves(all(100)), unapprove(1).leaves(all(100)), ship(10).charges(all(100)).leaves(all(0))}},
        {"opening stock and a receipt, shipped and unapproved",
         {opening(5, 50), receive(5, 60), ship(7).charges(by(74, 74, 77, 77)).leaves(by(36, 36, 33, 33)), unapprove(2).leaves(all(110)),
          ship(10).charges(all(110)).leaves(all(0))}},
        {"sales return without a source at the average cost",
         {receive(10, 100), ship(10).charges(all(100)), salesReturn(2, -1).leaves(all(20)), ship(2).charges(all(20)).leaves(all(0))}},
        {"partial draws, the first unapproved after the last",
         {receive(3, 10), ship(1).charges(all(3.33)), ship(2).charges(all(6.67)).leaves(all(0)), unapprove(1).leaves(all(3.33)),
          ship(1).charges(all(3.33)).leaves(all(0))}},
        {"stock-taking surplus without a price at the average cost",
         {receive(10, 100), count(5, 0).leaves(all(150)), ship(15).charges(all(150)).leaves(all(0))}},
        {"two lines of the goods in one shipment",
         {receive(10, 100), receive(10, 200), shipLines({5, 10}).charges(by(200, 200, 225, 225)).leaves(by(100, 100, 75, 75))}},
        {"receipt unapproved after the average moved value into it",
         {receive(10, 100), receive(10, 200), ship(5).charges(by(50, 50, 75, 75)), unapprove(2).leaves(all(300)),
          unapprove(1).leaves(all(100)), ship(10).charges(all(100)).leaves(all(0))}},
        {"a half cent is charged up: 2 for 3.33, ship 1",
         {receive(2, 3.33), ship(1).charges(all(1.67)).leaves(all(1.66)), ship(1).charges(all(1.66)).leaves(all(0))}},
        {"surplus without a price at the exact average: 3 for 1.00, +1000",
         {receive(3, 1), count(1000, 0).leaves(all(334.33)), ship(1003).charges(all(334.33)).leaves(all(0))}},
        // A sales return without a source comes in at the goods' average,
        // 0.00 for stock worth nothing; at its line's amount only when
        // nothing ever came in. With no stock, the average is that of what
        // came in: 100.00 for 1 + 0.00 for 3 + 0.00 for 1, 20.00 a unit.
        {"sales returns without a source: the line's amount only when nothing came in",
         {salesReturn(1, -1).at(100).on("2026-02-10 09:00:00").leaves(all(100)),
          ship(1).on("2026-02-11 09:00:00").charges(all(100)).leaves(all(0)), receive(3, 0).leaves(all(0)),
          salesReturn(1, -1).at(100).leaves(all(0)), ship(4).charges(all(0)).leaves(all(0)),
          salesReturn(5, -1).at(100).on("2026-04-10 09:00:00").leaves(all(100))}},
        // No stock: 1000 at 1.00 ÷ 3 (not at the four-decimal 0.3333), then
        // a return of 3 at (1.00 + 333.33) ÷ 1003 = 0.33333 a unit.
        {"no stock: a surplus without a price and a return at the exact average of what came in",
         {receive(3, 1), ship(3).charges(all(1)).leaves(all(0)), count(1000, 0).leaves(all(333.33)),
          ship(1000).charges(all(333.33)).leaves(all(0)), salesReturn(3, -1).at(100).leaves(all(1))}},
        // What came in, 6.00 for 5, not the average the last stock had
        // (first-in-first-out: 0.33 + 5.00 for 3, 1.7767).
        {"no stock: the average of what came in, not of the last stock",
         {receive(3, 1), ship(2).charges(all(0.67)), receive(2, 5), ship(3).charges(by(5.33, 5.33, 5.33, 3.60)).leaves(all(0)),
          count(1, 0).leaves(all(1.20))}},
        // 月均加权法: 0.07 for 1008 in the month; 500 are charged 0.03, 510
        // 0.04, so the 10 take 0.01 and 498 are left worth 0.03: the open
        // batches hold it, none below nothing (the 490 left of the first at
        // 0.04 would leave the newest at -0.01).
        {"cents of a month's average over small batches: none below nothing",
         {receive(1000, 0.03), ship(500).charges(all(0.02)).leaves(all(0.01)), receive(6, 0.03), receive(2, 0.01),
          ship(10).charges(by(0, 0, 0, 0.01)).leaves(by(0.05, 0.05, 0.05, 0.03))}},
        // A draw dated before the stock that covers it: within its month
        // every method takes it; 月均加权法 refuses one dated in an earlier
        // month (January has no stock; it would be charged 0.00).
        {"a draw dated a month before its stock",
         {receive(2, 20).on("2026-02-05 09:00:00"), ship(1).on("2026-02-01 09:00:00").charges(all(10)).leaves(all(10)),
          ship(1).on("2026-01-20 09:00:00").refusedUnder(3).charges(by(10, 10, 10, 0)).leaves(by(0, 0, 0, 10))}},
        // January's 3 would leave February's 9 with 7 (月均加权法 refuses);
        // first-in-first-out takes 1 at 10.00 and 2 of March's 5 (40.00), the
        // moving average 110.00 ÷ 6 × 3.
        {"a draw that leaves a later month short",
         {receive(10, 100).on("2026-01-05 09:00:00"), ship(9).on("2026-02-05 09:00:00").charges(all(90)).leaves(all(10)),
          receive(5, 100).on("2026-03-05 09:00:00").leaves(all(110)),
          ship(3).on("2026-01-20 09:00:00").refusedUnder(3).charges(by(50, 50, 55, 0)).leaves(by(60, 60, 55, 110))}},
        // 1 at 1.00 and 1 at 1.02, 0.9999 shipped: the average methods
        // charge 1.01 and the row keeps 1.0001 worth 1.01; the sliver left
        // of the first batch is worth 0.00, not -0.01.
        {"a sliver of a batch left by an average draw: none below nothing",
         {receive(1, 1), receive(1, 1.02), ship(0.9999).charges(by(1, 1, 1.01, 1.01)).leaves(by(1.02, 1.02, 1.01, 1.01)),
          ship(1.0001).charges(by(1.02, 1.02, 1.01, 1.01)).leaves(all(0))}},
        // A transfer's receiving batch keeps its source's age (5 January)
        // but counts in February; the January shipment takes it by age while
        // January's receipt covers it. Taking that receipt away would leave
        // January's shipment without stock of its month (and warehouse 1
        // with nothing worth 50.00): refused under 月均加权法, and under
        // 移动加权法 for the shipment charged an average including it.
        {"a receipt that covers its month's draws stays",
         {receive(1, 50).from(2, 2).on("2026-01-05 09:00:00"), receive(1, 10).on("2026-01-20 09:00:00"),
          transfer(1, 2, 1).on("2026-02-10 09:00:00").charges(all(50)).leaves(all(60)),
          ship(1).on("2026-01-25 09:00:00").charges(by(50, 50, 30, 10)).leaves(by(10, 10, 30, 50)),
          unapprove(1).refusedUnder(2).refusedUnder(3).leaves(by(0, 0, 30, 50))}},
        // The same with opening stock moved to the other warehouse.
        {"an opening line that covers its month's draws stays",
         {opening(1, 50).from(2, 2).on("2026-01-01 07:00:00"), opening(1, 10),
          transfer(1, 2, 1).on("2026-02-10 09:00:00").charges(all(50)).leaves(all(60)),
          ship(1).on("2026-01-25 09:00:00").charges(by(50, 50, 30, 10)).leaves(by(10, 10, 30, 50)),
          reopen(1, 1, 10).from(2, 2).refusedUnder(2).refusedUnder(3).leaves(by(10, 10, 30, 50))}},
        {"70 draws of 0.1 after 2 at 4.63 and 5 at 3.04", {}},
    };
}

qint64 cents(double v) { return qRound64(v * 100); }

// A line of goods `code` at an amount (at 30.00 a unit when none), from
// warehouse ckid (to ckidM, for a transfer).
Line goods_line(const QString &code, double qty, double amount, int ckid, int ckidM = 2)
{
    Line l;
    l.code = code;
    l.qty = qty;
    l.amount = amount;
    l.price = amount == 0 ? 30 : 0;
    l.ckid = ckid;
    l.ckidM = ckidM;
    return l;
}

// The documents named by letter approved, or unapproved after a '-' (until a
// '+'), in the order of `order`; letters without a document are passed over.
template<typename BaseOf>
void approve_in_order(db::Connection &c, const QString &order, const QHash<QChar, QString> &numbers, BaseOf baseOf)
{
    QChar sign = '+';
    for (const QChar ch : order) {
        if (ch == '-' || ch == '+')
            sign = ch;
        else if (numbers.contains(ch))
            c.call(baseOf(ch) + (sign == '-' ? "_zhu_en_f" : "_zhu_en"), {numbers[ch], 1, "1999-01-01 00:00:00", 0});
    }
}

QString base_of(Op op)
{
    switch (op) {
    case Op::Receive: return QStringLiteral("jxc_cg_rk");
    case Op::Ship: return QStringLiteral("jxc_xs_ck");
    case Op::PurchaseReturn: return QStringLiteral("jxc_cg_th");
    case Op::SalesReturn: return QStringLiteral("jxc_xs_th");
    case Op::Transfer: return QStringLiteral("jxc_kc_db");
    case Op::Count: return QStringLiteral("jxc_kc_pd");
    default: return {};
    }
}

} // namespace

class TestStockValuation : public QObject
{
    Q_OBJECT

private slots:
    void booksAddUpForEveryMethod_data() { testdb::add_server_rows(); }
    void booksAddUpForEveryMethod();
    void averageInStaysWhileItsDrawStands_data();
    void averageInStaysWhileItsDrawStands();
    void monthlyAverageChargesTheWholeMonth_data() { testdb::add_server_rows(); }
    void monthlyAverageChargesTheWholeMonth();
    void transfersBothWaysKeepOneStateInAnyOrder_data() { testdb::add_server_rows(); }
    void transfersBothWaysKeepOneStateInAnyOrder();
    void transfersBackChargedAtTheExactAverages_data();
    void transfersBackChargedAtTheExactAverages();
    void transfersThatEmptyBothRowsEndInOneState_data() { testdb::add_server_rows(); }
    void transfersThatEmptyBothRowsEndInOneState();
    void aRowThatOnlySendsPassesWhatIsLeftOn_data() { testdb::add_server_rows(); }
    void aRowThatOnlySendsPassesWhatIsLeftOn();
    void sameDocumentsInAnyOrderForEveryMethod_data() { testdb::add_server_rows(); }
    void sameDocumentsInAnyOrderForEveryMethod();
};

namespace {

struct Run
{
    db::Connection &c;
    QString code;
    int hid = 0;
    QStringList docs;     // per step: the document it made (or named)
    QStringList bases;
    QString where;

    QString fail(const QString &what) const { return QStringLiteral("%1: %2").arg(where, what); }

    // The books of the goods, by the test's own statements.
    void checkBooks()
    {
        // What came in: receipts and opening stock at their lines' amounts,
        // the rest (sales returns, surpluses, transfers in) at what their
        // batches were given; what went out at what the draws were charged.
        const double received = c.scalar("select coalesce(sum(M.h_je), 0) from jxc_cg_rk_mx M join jxc_cg_rk_zhu Z on Z.dh = M.dh "
                                         "where Z.bit_en = 1 and M.hid = ?", {hid}).toDouble();
        const double opened = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_csh where hid = ? and h_sl > 0", {hid}).toDouble();
        const double otherIn = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun where hid = ? and dh not in (select dh from jxc_cg_rk_zhu) "
                                        "and dh not in (select dh from jxc_kucun_csh)", {hid}).toDouble();
        const double charged = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_qu where hid = ?", {hid}).toDouble();
        const double value = c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ?", {hid}).toDouble();
        QVERIFY2(cents(value) == cents(received + opened + otherIn - charged),
                 qPrintable(fail(QStringLiteral("stock value %1, in %2 + %3 + %4, charged %5").arg(value).arg(received).arg(opened).arg(otherIn).arg(charged))));
        QCOMPARE(cents(c.scalar("select kc_je from zl_hp where autoid = ?", {hid}).toDouble()), cents(value));
        QVERIFY2(std::abs(c.scalar("select kc_sl from zl_hp where autoid = ?", {hid}).toDouble()
                          - c.scalar("select coalesce(sum(h_sl - h_sl_c), 0) from jxc_kucun where hid = ?", {hid}).toDouble()) < 1e-6,
                 qPrintable(fail("goods quantity")));
        // Each stock row: its totals are its batches, and what came into the
        // row less what was drawn from it.
        QSqlQuery q = c.exec(QStringLiteral(
                                 "select S.ckid, S.kc_sl, S.kc_je, "
                                 "(select coalesce(sum(h_sl - h_sl_c), 0) from jxc_kucun B where B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid), "
                                 "(select coalesce(sum(h_je - h_je_c), 0) from jxc_kucun B where B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid), "
                                 "(select coalesce(sum(h_je), 0) from jxc_kucun B where B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid), "
                                 "(select coalesce(sum(h_je), 0) from jxc_kucun_qu D where D.hid = S.hid and D.ckid = S.ckid and D.hkid = S.hkid) "
                                 "from jxc_kucun_hz S where S.hid = %1")
                                 .arg(hid));
        while (q.next()) {
            const QString row = QStringLiteral("warehouse %1").arg(q.value(0).toInt());
            QVERIFY2(std::abs(q.value(1).toDouble() - q.value(3).toDouble()) < 1e-6, qPrintable(fail(row + " quantity")));
            QVERIFY2(cents(q.value(2).toDouble()) == cents(q.value(4).toDouble()),
                     qPrintable(fail(row + QStringLiteral(" totals %1, batches %2").arg(q.value(2).toDouble()).arg(q.value(4).toDouble()))));
            QVERIFY2(cents(q.value(2).toDouble()) == cents(q.value(5).toDouble() - q.value(6).toDouble()),
                     qPrintable(fail(row + " in less charged")));
        }
        q.finish();
        // The movements the reports read are the goods' batches and draws,
        // each dated, placed and labelled by the document that moved it.
        const QStringList expected = rowsOf(QStringLiteral("select rq, dh, picino, ckid, hkid, sl_r, je_r, sl_c, je_c, wid, uid, h_memo "
                                                           "from (") + testdb::movements_from_batches() + QStringLiteral(") M where M.hid = ?"),
                                            {hid});
        const QStringList stored = rowsOf(QStringLiteral("select rq, dh, picino, ckid, hkid, sl_r, je_r, sl_c, je_c, wid, uid, zhaiyao "
                                                         "from jxc_kucun_ls where hid = ?"),
                                          {hid});
        QVERIFY2(stored == expected, qPrintable(fail(QStringLiteral("movements\n  stored   %1\n  expected %2")
                                                         .arg(stored.join(QStringLiteral("\n           ")),
                                                              expected.join(QStringLiteral("\n           "))))));
        // A used-up batch is worth nothing; none is worth less than nothing.
        QVERIFY2(!c.hasRows("select 1 from jxc_kucun where hid = ? and ((h_sl - h_sl_c < 0.0000001 and abs(h_je - h_je_c) > 0.001) "
                            "or h_je - h_je_c < -0.001 or h_sl_c < -0.0000001)",
                            {hid}),
                 qPrintable(fail("batch values")));
    }

    // Rows as text (numbers to four decimals), sorted.
    QStringList rowsOf(const QString &sql, const QVariantList &binds)
    {
        QStringList rows;
        QSqlQuery q = c.exec(sql, binds);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                bool number = false;
                const double d = v.toString().toDouble(&number);
                row << (v.isNull() ? QStringLiteral("-") : number && i >= 3 ? QString::number(d, 'f', 4) : v.toString());
            }
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }

    double stockValue() { return c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ?", {hid}).toDouble(); }
    double chargedTo(const QString &dh) { return c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_qu where dh = ?", {dh}).toDouble(); }

    void step(const Step &s, int index)
    {
        QString dh, base;
        switch (s.op) {
        case Op::Opening: {
            if (s.refused[methodIndex]) {
                refusedAt(index, [&] {
                    c.call("jxc_kucun_csh_save", {docs.at(s.ref), s.rq, hid, s.ckid, 1, 1, s.qty, 0, s.amount, s.pihao, "", "", 1, 1, "CS", "1", 0, s.qty});
                });
                QCOMPARE(c.scalar("select ckid from jxc_kucun_csh where dh = ?", {docs.at(s.ref)}).toInt(), steps.at(s.ref).ckid);
                dh = docs.at(s.ref);
                break;
            }
            dh = c.call("jxc_kucun_csh_save", {s.ref >= 0 ? docs.at(s.ref) : QString(), s.rq, hid, s.ckid, 1, 1, s.qty, 0, s.amount, s.pihao, "", "", 1, 1, "CS", "1", 0, s.qty})
                     .value(0)
                     .toString();
            break;
        }
        case Op::Unapprove:
        case Op::Approve:
            dh = docs.at(s.ref);
            base = bases.at(s.ref);
            if (s.refused[methodIndex]) {
                refusedAt(index, [&] { c.call(base + (s.op == Op::Unapprove ? "_zhu_en_f" : "_zhu_en"), {dh, 1, "1999-01-01 00:00:00", 0}); });
                QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(base), {dh}).toInt(), s.op == Op::Unapprove ? 1 : 0);
                break;
            }
            c.call(base + (s.op == Op::Unapprove ? "_zhu_en_f" : "_zhu_en"), {dh, 1, "1999-01-01 00:00:00", 0});
            break;
        default: {
            base = base_of(s.op);
            QList<Line> lines;
            for (double qty : s.lines.isEmpty() ? QList<double>{s.qty} : s.lines) {
                Line l;
                l.code = code;
                l.qty = qty;
                l.amount = s.amount;
                l.price = s.op == Op::Receive || s.op == Op::Count ? 0 : 30;
                l.ckid = s.ckid;
                l.ckidM = s.ckidM;
                l.pihao = s.pihao;
                if (s.op == Op::SalesReturn && s.ref >= 0)
                    l.oldDh = docs.at(s.ref);
                if (s.op == Op::Count)
                    l.bookQty = 100;
                lines << l;
            }
            dh = make_document(c, base, lines, s.rq);
            if (s.refused[methodIndex]) {
                try {
                    approve(c, base, dh);
                    QFAIL(qPrintable(QStringLiteral("%1 step %2 (%3) approved").arg(code).arg(index).arg(dh)));
                } catch (const db::ProcedureError &e) {
                    // It names the goods and says what to do.
                    QVERIFY2(e.text().contains(code) && e.text().contains(QStringLiteral("请")), qPrintable(e.text()));
                }
                QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(base), {dh}).toInt(), 0);
            } else {
                approve(c, base, dh);
            }
        }
        }
        docs << dh;
        bases << base;
        where = QStringLiteral("%1 step %2 (%3)").arg(code).arg(index).arg(dh);
        checkBooks();
        if (QTest::currentTestFailed())
            return;
        const int m = methodIndex;
        if (s.charged[m] != kUnchecked)
            QVERIFY2(cents(chargedTo(dh)) == cents(s.charged[m]),
                     qPrintable(fail(QStringLiteral("charged %1, expected %2").arg(chargedTo(dh)).arg(s.charged[m]))));
        if (s.value[m] != kUnchecked)
            QVERIFY2(cents(stockValue()) == cents(s.value[m]),
                     qPrintable(fail(QStringLiteral("stock value %1, expected %2").arg(stockValue()).arg(s.value[m]))));
    }

    // A refused call says what to do and stores nothing of itself.
    template<typename F>
    void refusedAt(int index, F call)
    {
        try {
            call();
            QFAIL(qPrintable(QStringLiteral("%1 step %2 taken").arg(code).arg(index)));
        } catch (const db::ProcedureError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("请")), qPrintable(e.text()));
        }
    }

    int methodIndex = 0;
    QList<Step> steps;
};

} // namespace

void TestStockValuation::booksAddUpForEveryMethod()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    QList<Scenario> list = scenarios();
    // 2 at 4.63 and 5 at 3.04 (24.46), then 70 shipments of 0.1: every
    // method charges 24.46 in all, and nothing is left.
    Scenario &draws = list.last();
    draws.steps << receive(2, 9.26) << receive(5, 15.20);
    for (int i = 0; i < 70; ++i)
        draws.steps << ship(0.1);
    draws.steps.last().leaves(all(0));
    QVERIFY(list.size() >= 20);

    int n = 0;
    for (const Scenario &sc : std::as_const(list)) {
        ++n;
        for (int m = 0; m < kMethodCount; ++m) {
            const QString code = QStringLiteral("V%1-%2").arg(n).arg(m);
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, ?, 0)",
                      {code, QString::fromUtf8(sc.name), QString::fromUtf8(kMethods[m])});
            Run run{c, code, set.goods(code)};
            run.methodIndex = m;
            run.steps = sc.steps;
            for (int i = 0; i < sc.steps.size(); ++i) {
                run.step(sc.steps.at(i), i);
                if (QTest::currentTestFailed()) {
                    qWarning("%s, %s", sc.name, kMethods[m]);
                    return;
                }
            }
            if (sc.steps.size() > 70)
                QCOMPARE(cents(c.scalar("select sum(h_je) from jxc_kucun_qu where hid = ?", {run.hid}).toDouble()), cents(24.46));
        }
    }
}

// Whatever brought a unit worth 100.00 in beside 2 worth 1.00 each stays
// approved while a shipment charged the average of the three stands
// ((2.00 + 100.00) ÷ 3 = 34.00): under 移动加权法 one posted after it, under
// 月均加权法 one dated in a later month. Taken away, the last unit would be
// worth 2.00 - 34.00 = -32.00.
void TestStockValuation::averageInStaysWhileItsDrawStands_data()
{
    testdb::add_server_column();
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("method");
    // oneUnit: the stock comes in, is drawn and is taken away in one unit of
    // work, whose movements are written only at its commit.
    QTest::addColumn<bool>("oneUnit");
    for (const testdb::Server &server : testdb::servers())
        for (const char *kind : {"receipt", "surplus", "transfer in", "sales return", "opening stock"})
            for (const char *method : {"移动加权法", "月均加权法"})
                for (bool oneUnit : {false, true})
                    QTest::addRow("%s-%s-%s%s", qPrintable(server.label), kind, method, oneUnit ? "-one unit" : "")
                        << server << QString::fromUtf8(kind) << QString::fromUtf8(method) << oneUnit;
}

void TestStockValuation::averageInStaysWhileItsDrawStands()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, kind);
    QFETCH(QString, method);
    QFETCH(bool, oneUnit);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values ('A1', 'A1', ?, 0)", {method});
    const int hid = set.goods("A1");
    const auto line = [](double qty, double amount, int ckid = 1) {
        Line l;
        l.code = "A1";
        l.qty = qty;
        l.amount = amount;
        l.price = 0;
        l.ckid = ckid;
        return l;
    };
    const auto post = [&](const QString &base, const Line &l, const QString &rq) {
        const QString dh = make_document(c, base, {l}, rq);
        approve(c, base, dh);
        return dh;
    };
    // Two units worth 1.00 each: the older stock, drawn first.
    if (kind == "opening stock")
        c.call("jxc_kucun_csh_save", {"", "2026-01-01 08:00:00", hid, 1, 1, 1, 2, 1, 2, "", "", "", 1, 1, "CS", "1", 1, 2});
    else
        post("jxc_cg_rk", line(2, 2), "2026-03-01 09:00:00");
    std::optional<db::Transaction> unit;
    if (oneUnit)
        unit.emplace(c);
    // The unit worth 100.00 comes into warehouse 1.
    QString in, base = "jxc_cg_rk";
    if (kind == "receipt") {
        in = post(base, line(1, 100), "2026-03-02 09:00:00");
    } else if (kind == "surplus") {
        base = "jxc_kc_pd";
        Line l = line(1, 100);
        l.bookQty = 2;
        in = post(base, l, "2026-03-02 09:00:00");
    } else if (kind == "transfer in") {
        post("jxc_cg_rk", line(1, 100, 2), "2026-03-01 10:00:00");
        base = "jxc_kc_db";
        Line l = line(1, 0, 2);
        l.ckidM = 1;
        in = post(base, l, "2026-03-02 09:00:00");
    } else if (kind == "sales return") {
        post("jxc_cg_rk", line(1, 100, 2), "2026-03-01 10:00:00");
        Line out = line(1, 0, 2);
        out.price = 150;
        const QString shipped = post("jxc_xs_ck", out, "2026-03-01 11:00:00");
        base = "jxc_xs_th";
        Line back = line(1, 0);
        back.price = 150;
        back.oldDh = shipped;
        in = post(base, back, "2026-03-02 09:00:00");
    } else {
        base.clear();
        in = c.call("jxc_kucun_csh_save", {"", "2026-01-01 08:00:00", hid, 1, 1, 1, 1, 100, 100, "", "", "", 1, 1, "CS", "1", 100, 1})
                 .value(0)
                 .toString();
    }
    const auto value = [&] { return c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = 1", {hid}).toDouble(); };
    QCOMPARE(cents(value()), cents(102));
    Line out = line(1, 0);
    out.price = 150;
    const QString ship = post("jxc_xs_ck", out, method == "月均加权法" ? "2026-04-03 09:00:00" : "2026-03-03 09:00:00");
    QCOMPARE(cents(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {ship}).toDouble()), cents(34));

    const auto takeAway = [&] {
        if (base.isEmpty())   // opening stock (never deleted, never zero) is changed to 1 unit worth 1.00
            c.call("jxc_kucun_csh_save", {in, "2026-01-01 08:00:00", hid, 1, 1, 1, 1, 1, 1, "", "", "", 1, 1, "CS", "1", 1, 1});
        else
            c.call(base + "_zhu_en_f", {in, 1, ""});
    };
    try {
        takeAway();
        QFAIL("taken away under a draw that was charged its average");
    } catch (const db::ProcedureError &e) {
        QCOMPARE(e.text(), QStringLiteral("本数据已计入单据%1出库的加权平均成本，请反审核该单据后才能操作。").arg(ship));
    }
    if (oneUnit) {
        unit.reset();   // a refused unit is not stored
        QCOMPARE(cents(value()), cents(2));
        QCOMPARE(c.scalar("select count(*) from jxc_kucun_qu where dh = ?", {ship}).toInt(), 0);
        verify_ledger(c);
        return;
    }
    QCOMPARE(cents(value()), cents(68));
    verify_ledger(c);
    // Once the shipment is unapproved it goes, and the two units are worth what they came in with.
    c.call("jxc_xs_ck_zhu_en_f", {ship, 1, ""});
    takeAway();
    const double left = base.isEmpty() ? 3 : 2;   // the changed opening line stays with its unit
    QCOMPARE(cents(value()), cents(left));
    QCOMPARE(c.scalar("select coalesce(sum(kc_sl), 0) from jxc_kucun_hz where hid = ? and ckid = 1", {hid}).toDouble(), left);
    verify_ledger(c);
}

// 月均加权法 charges every draw of a month at the month's average, however
// the postings of the month come: what came in later in the month charges
// the earlier draws again, and so does an unapproval; a closed month stays.
void TestStockValuation::monthlyAverageChargesTheWholeMonth()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const auto goods = [&](const QString &code) {
        c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, '月均加权法', 0)", {code, code});
        return set.goods(code);
    };
    const auto post = [&](const QString &base, const QString &code, double qty, double amount, const QString &rq) {
        Line l;
        l.code = code;
        l.qty = qty;
        l.amount = amount;
        l.price = amount == 0 ? 150 : 0;
        const QString dh = make_document(c, base, {l}, rq);
        approve(c, base, dh);
        return dh;
    };
    const auto charged = [&](const QString &dh) { return cents(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {dh}).toDouble()); };
    const auto value = [&](int hid) { return cents(c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ?", {hid}).toDouble()); };

    // (100.00 + 10.00) ÷ 20 = 5.50 a unit for all three shipments.
    const int m1 = goods("M1");
    post("jxc_cg_rk", "M1", 10, 100, "2026-03-01 09:00:00");
    const QString s9 = post("jxc_xs_ck", "M1", 9, 0, "2026-03-02 09:00:00");
    QCOMPARE(charged(s9), cents(90));
    post("jxc_cg_rk", "M1", 10, 10, "2026-03-03 09:00:00");
    const QString s10 = post("jxc_xs_ck", "M1", 10, 0, "2026-03-04 09:00:00");
    const QString s1 = post("jxc_xs_ck", "M1", 1, 0, "2026-03-05 09:00:00");
    QCOMPARE(charged(s9), cents(49.5));
    QCOMPARE(charged(s10), cents(55));
    QCOMPARE(charged(s1), cents(5.5));
    QCOMPARE(value(m1), 0);
    verify_ledger(c);

    // A receipt of the month unapproved: its shipment is charged again at
    // the average without it, 1.00, instead of leaving the unit at -32.00.
    const int m2 = goods("M2");
    post("jxc_cg_rk", "M2", 2, 2, "2026-03-01 09:00:00");
    const QString dear = post("jxc_cg_rk", "M2", 1, 100, "2026-03-02 09:00:00");
    const QString ship = post("jxc_xs_ck", "M2", 1, 0, "2026-03-03 09:00:00");
    QCOMPARE(charged(ship), cents(34));
    c.call("jxc_cg_rk_zhu_en_f", {dear, 1, ""});
    QCOMPARE(charged(ship), cents(1));
    QCOMPARE(value(m2), cents(1));
    c.call("jxc_cg_rk_zhu_en", {dear, 1, "", 0});
    QCOMPARE(charged(ship), cents(34));
    QCOMPARE(value(m2), cents(68));
    verify_ledger(c);

    // The first draw of a row, dated in a month before a batch already
    // received: that month's average leaves the later batch out, 10.00 a unit.
    const int m4 = goods("M4");
    post("jxc_cg_rk", "M4", 10, 100, "2026-03-01 09:00:00");
    post("jxc_cg_rk", "M4", 10, 300, "2026-04-01 09:00:00");
    const QString early = post("jxc_xs_ck", "M4", 5, 0, "2026-03-20 09:00:00");
    QCOMPARE(charged(early), cents(50));
    QCOMPARE(value(m4), cents(350));
    verify_ledger(c);

    // A goods turned to 月均加权法 within the month: its draw of the month,
    // charged first-in-first-out (20.00), is charged at the month's average
    // with the next one, (20.00 + 40.00) ÷ 4 = 15.00 a unit.
    const int m5 = goods("M5");
    c.execute("update zl_hp set h_cbname = '先进先出法' where autoid = ?", {m5});
    post("jxc_cg_rk", "M5", 2, 20, "2026-03-01 09:00:00");
    post("jxc_cg_rk", "M5", 2, 40, "2026-03-02 09:00:00");
    const QString first = post("jxc_xs_ck", "M5", 2, 0, "2026-03-03 09:00:00");
    QCOMPARE(charged(first), cents(20));
    c.execute("update zl_hp set h_cbname = '月均加权法' where autoid = ?", {m5});
    const QString next = post("jxc_xs_ck", "M5", 1, 0, "2026-03-04 09:00:00");
    QCOMPARE(charged(first), cents(30));
    QCOMPARE(charged(next), cents(15));
    QCOMPARE(value(m5), cents(15));
    verify_ledger(c);

    // Transfers both ways in a month: each warehouse's average takes in
    // what came from the other at the other's charge, charged again in turn
    // until neither changes. 10 for 100.00 in warehouse 1, 10 for 300.00 in
    // warehouse 2, 5 moved each way: x = (100 + y) ÷ 15 × 5 and
    // y = (300 + x) ÷ 15 × 5 give 75.00 and 125.00 (the second transfer at
    // its approval: (300 + 50) ÷ 15 × 5 = 116.67, the first then 72.22, ...).
    const int m6 = goods("M6");
    post("jxc_cg_rk", "M6", 10, 100, "2026-03-01 09:00:00");
    Line in2;
    in2.code = "M6";
    in2.qty = 10;
    in2.amount = 300;
    in2.price = 0;
    in2.ckid = 2;
    approve(c, "jxc_cg_rk", make_document(c, "jxc_cg_rk", {in2}, "2026-03-01 10:00:00"));
    const auto move = [&](int from, int to, const QString &rq) {
        Line l;
        l.code = "M6";
        l.qty = 5;
        l.amount = 0;
        l.price = 0;
        l.ckid = from;
        l.ckidM = to;
        const QString dh = make_document(c, "jxc_kc_db", {l}, rq);
        approve(c, "jxc_kc_db", dh);
        return dh;
    };
    const QString there = move(1, 2, "2026-03-05 09:00:00");
    QCOMPARE(charged(there), cents(50));
    const QString back = move(2, 1, "2026-03-06 09:00:00");
    QCOMPARE(charged(there), cents(75));
    QCOMPARE(charged(back), cents(125));
    const auto valueIn = [&](int ckid) {
        return cents(c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = ?", {m6, ckid}).toDouble());
    };
    QCOMPARE(valueIn(1), cents(150));   // 100 + 125 - 75: 10 units at 15.00
    QCOMPARE(valueIn(2), cents(250));   // 300 + 75 - 125: 10 units at 25.00
    QCOMPARE(value(m6), cents(400));
    verify_ledger(c);
    // Unapproved, the first is charged its warehouse's own average again.
    c.call("jxc_kc_db_zhu_en_f", {back, 1, ""});
    QCOMPARE(charged(there), cents(50));
    QCOMPARE(valueIn(1), cents(50));
    QCOMPARE(valueIn(2), cents(350));
    verify_ledger(c);

    // A closed month's draws stay as they were charged.
    const int m3 = goods("M3");
    post("jxc_cg_rk", "M3", 10, 100, "2026-03-01 09:00:00");
    const QString march = post("jxc_xs_ck", "M3", 5, 0, "2026-03-05 09:00:00");
    c.execute("update csys_qijian set bit_en = 0");
    c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 4, 1)");
    post("jxc_cg_rk", "M3", 10, 200, "2026-04-01 09:00:00");
    const QString april = post("jxc_xs_ck", "M3", 5, 0, "2026-04-02 09:00:00");
    QCOMPARE(charged(march), cents(50));
    QCOMPARE(charged(april), cents(83.33));   // (50.00 + 200.00) ÷ 15 × 5
    QCOMPARE(value(m3), cents(166.67));
    verify_ledger(c);
}

// 月均加权法, transfers both ways within a month: the two warehouses'
// averages take each other's charges in, and rounding can give more than
// one pair of charges that keeps both averages. Whichever transfer is
// approved first (or the second unapproved and approved again), the same state is
// kept. The figures: random stock in both warehouses, a shipment from each
// and the two transfers, all in March.
void TestStockValuation::transfersBothWaysKeepOneStateInAnyOrder()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    std::mt19937 rng(20261214u);
    const auto pick = [&](int n) { return int(rng() % quint32(n)); };
    for (int n = 0; n < 12; ++n) {
        const double qA = 2 + pick(20), qB = 2 + pick(20);
        const double vA = double(1 + pick(90000)) / 100.0, vB = double(1 + pick(90000)) / 100.0;
        const double sA = 1 + pick(int(qA) - 1), sB = 1 + pick(int(qB) - 1);
        const double dA = 1 + pick(int(qA - sA)), dB = 1 + pick(int(qB - sB));
        QStringList states;
        for (int order = 0; order < 3; ++order) {
            const QString code = QStringLiteral("W%1-%2").arg(n).arg(order);
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, '月均加权法', 0)", {code, code});
            const int hid = set.goods(code);
            const auto post = [&](const QString &base, const Line &l, const QString &rq) {
                const QString dh = make_document(c, base, {l}, rq);
                approve(c, base, dh);
                return dh;
            };
            post("jxc_cg_rk", goods_line(code, qA, vA, 1), "2026-03-01 09:00:00");
            post("jxc_cg_rk", goods_line(code, qB, vB, 2), "2026-03-01 10:00:00");
            const QString shipA = post("jxc_xs_ck", goods_line(code, sA, 0, 1), "2026-03-03 09:00:00");
            const QString shipB = post("jxc_xs_ck", goods_line(code, sB, 0, 2), "2026-03-04 09:00:00");
            const QString there = make_document(c, "jxc_kc_db", {goods_line(code, dA, 0, 1, 2)}, "2026-03-05 09:00:00");
            const QString back = make_document(c, "jxc_kc_db", {goods_line(code, dB, 0, 2, 1)}, "2026-03-06 09:00:00");
            const QString first = order == 1 ? back : there, second = order == 1 ? there : back;
            approve(c, "jxc_kc_db", first);
            approve(c, "jxc_kc_db", second);
            if (order == 2) {
                c.call("jxc_kc_db_zhu_en_f", {back, 1, ""});
                approve(c, "jxc_kc_db", back);
            }
            const auto charged = [&](const QString &dh) { return c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {dh}).toDouble(); };
            const auto valueIn = [&](int ckid) {
                return c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = ?", {hid, ckid}).toDouble();
            };
            states << QStringLiteral("%1 / %2, shipped %3 / %4, warehouses %5 / %6")
                          .arg(charged(there), 0, 'f', 2).arg(charged(back), 0, 'f', 2).arg(charged(shipA), 0, 'f', 2)
                          .arg(charged(shipB), 0, 'f', 2).arg(valueIn(1), 0, 'f', 2).arg(valueIn(2), 0, 'f', 2);
            // The state kept satisfies both months' averages: each warehouse's
            // draws take the running shares of what it held and received
            // (within a cent where rounding makes two charges trade a cent
            // for ever and the last charges stand).
            for (const auto &[ckid, q, v, s, d, in, out, ship] :
                 {std::tuple{1, qA, vA, sA, dA, back, there, shipA}, std::tuple{2, qB, vB, sB, dB, there, back, shipB}}) {
                const double pool = v + charged(in), poolQty = q + (ckid == 1 ? dB : dA);
                // pool × part ÷ poolQty to the cent, half up, on whole numbers (the quantities are whole).
                const auto share = [&](double part) {
                    const qint64 num = cents(pool) * qRound64(part), den = qRound64(poolQty);
                    return double((2 * num + den) / (2 * den)) / 100.0;
                };
                QVERIFY2(std::abs(cents(charged(ship)) - cents(share(s))) <= 1, qPrintable(QStringLiteral("%1: %2").arg(code, states.last())));
                QVERIFY2(std::abs(cents(charged(out)) - cents(share(s + d) - share(s))) <= 1,
                         qPrintable(QStringLiteral("%1: %2").arg(code, states.last())));
            }
        }
        QVERIFY2(states.at(0) == states.at(1) && states.at(0) == states.at(2),
                 qPrintable(QStringLiteral("set %1:\n  %2").arg(n).arg(states.join(QStringLiteral("\n  ")))));
    }
    verify_ledger(c);
}

// 月均加权法, a month in which warehouse 1 sends 1,000 to warehouse 2 and
// gets 250 back: 1,000 in for 10.00, t1 1,000 from 1 to 2, 0.3 in for 0.03,
// 2 in for 0.29, t2 250 from 2 to 1, on successive days. The averages
// depend on each other: warehouse 1's pool is v1 = 10.32 + t2 and warehouse
// 2's v2 = t1, with t1 = v1 × 1000 ÷ 1252.3 and t2 = v2 × 250 ÷ 1000,
// unrounded: v1 = 10.32 × 1252.3 ÷ 1002.3 = 12.894080, t1 = 10.296318
// (10.30), t2 = 2.574080 (2.57). Warehouse 1 keeps 252.3 worth 10.32 +
// 2.57 - 10.30 = 2.59, warehouse 2 750 worth 10.30 - 2.57 = 7.73. Whatever
// the order of approval, and after documents are unapproved and approved
// again (rounding step by step from either end would keep 10.30 / 2.58 or
// 10.29 / 2.57 depending on it).
void TestStockValuation::transfersBackChargedAtTheExactAverages_data()
{
    testdb::add_server_column();
    QTest::addColumn<QString>("order");   // documents by letter: a 1,000 in, b t1, c 0.3 in, d 2 in, e t2; -x: x unapproved
    for (const testdb::Server &server : testdb::servers())
        for (const char *order : {"abcde", "acdbe", "adcbe", "abcde-c-d+d+c", "acdbe-e+e", "abdce-d-c+c+d-e+e"})
            QTest::addRow("%s-%s", qPrintable(server.label), order) << server << QString::fromLatin1(order);
}

void TestStockValuation::transfersBackChargedAtTheExactAverages()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, order);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values ('X1', 'X1', '月均加权法', 0)");
    const int hid = set.goods("X1");
    const auto line = [](double qty, double amount, int ckid, int ckidM) { return goods_line(QStringLiteral("X1"), qty, amount, ckid, ckidM); };
    struct Doc { QString base; Line line; QString day; };
    const QHash<QChar, Doc> docs{{'a', {"jxc_cg_rk", line(1000, 10, 1, 2), "01"}}, {'b', {"jxc_kc_db", line(1000, 0, 1, 2), "02"}},
                                 {'c', {"jxc_cg_rk", line(0.3, 0.03, 1, 2), "03"}}, {'d', {"jxc_cg_rk", line(2, 0.29, 1, 2), "04"}},
                                 {'e', {"jxc_kc_db", line(250, 0, 2, 1), "05"}}};
    QHash<QChar, QString> numbers;
    for (auto it = docs.cbegin(); it != docs.cend(); ++it)
        numbers[it.key()] = make_document(c, it->base, {it->line}, QStringLiteral("2026-03-%1 09:00:00").arg(it->day));
    approve_in_order(c, order, numbers, [&](QChar ch) { return docs[ch].base; });
    const auto charged = [&](QChar ch) { return cents(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {numbers[ch]}).toDouble()); };
    const auto valueIn = [&](int ckid) {
        return cents(c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = ?", {hid, ckid}).toDouble());
    };
    QCOMPARE(charged('b'), cents(10.30));
    QCOMPARE(charged('e'), cents(2.57));
    QCOMPARE(valueIn(1), cents(2.59));
    QCOMPARE(valueIn(2), cents(7.73));
    // The receiving batches came in at their transfers' charges.
    QCOMPARE(cents(c.scalar("select sum(h_je) from jxc_kucun where dh = ?", {numbers['b']}).toDouble()), cents(10.30));
    QCOMPARE(cents(c.scalar("select sum(h_je) from jxc_kucun where dh = ?", {numbers['e']}).toDouble()), cents(2.57));
    verify_ledger(c);
}

// Cents, half away from zero, of a value worked out in long double.
qint64 rounded(long double v)
{
    return qint64(v < 0 ? -std::floor(-v * 100 + 0.5L) : std::floor(v * 100 + 0.5L));
}

// 月均加权法, two warehouses whose last draws of the month are transfers to
// each other and which the month empties: A (1) qA in for vA, ships sA
// (dated before), sends x to B (the 5th); B (2) qB in for vB, ships sB, sends
// y to A (the 6th). The exact pools solve VA = vA + VB·y/QB and VB = vB +
// VA·x/QA (QA = qA + y, QB = qB + x). Each transfer is charged its exact
// share (the last draw's: all of the pool less the share before it); the
// shipment takes what is left, so every warehouse ends at 0.00; with no
// shipment from B, B's transfer takes all B holds. Once a charge could go
// round from one warehouse to the other for ever, a cent at a time.
void TestStockValuation::transfersThatEmptyBothRowsEndInOneState()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    std::mt19937 rng(20261215u);
    const auto pick = [&](int n) { return int(rng() % quint32(n)); };
    for (int n = 0; n < 10; ++n) {
        const int qA = 1 + pick(9), qB = 1 + pick(9);
        const int x = 1 + pick(qA);
        const int y = n % 4 == 3 ? qB + x : 1 + pick(qB + x);   // every fourth set: B ships nothing
        const int sA = qA - x + y, sB = qB + x - y;
        const qint64 vA = 1 + pick(900000), vB = 1 + pick(900000);   // cents
        // The hand-worked charges, in cents.
        const long double QA = qA + y, QB = qB + x;
        const long double VA = (vA / 100.0L + vB / 100.0L * y / QB) / (1 - x * (long double)y / (QA * QB));
        const long double VB = vB / 100.0L + VA * x / QA;
        const qint64 t = rounded(VA) - rounded(VA * sA / QA);
        const qint64 w = sB == 0 ? vB + t : rounded(VB) - rounded(VB * sB / QB);
        const QString expected = QStringLiteral("x %1, y %2, A ships %3, B ships %4").arg(t).arg(w).arg(vA + w - t).arg(sB == 0 ? 0 : vB + t - w);
        QStringList states;
        for (const QString &order : {QStringLiteral("abtwsu"), QStringLiteral("bawtus"), QStringLiteral("abtwsu-s+s")}) {
            if (order.startsWith(QStringLiteral("baw")) && y > qB)
                continue;   // B cannot send y before A's transfer comes in
            const QString code = QStringLiteral("E%1-%2").arg(n).arg(states.size());
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, '月均加权法', 0)", {code, code});
            const int hid = set.goods(code);
            struct Doc { QString base; Line line; QString day; };
            QHash<QChar, Doc> docs{{'a', {"jxc_cg_rk", goods_line(code, qA, vA / 100.0, 1), "01"}},
                                   {'b', {"jxc_cg_rk", goods_line(code, qB, vB / 100.0, 2), "01"}},
                                   {'s', {"jxc_xs_ck", goods_line(code, sA, 0, 1), "03"}},
                                   {'t', {"jxc_kc_db", goods_line(code, x, 0, 1, 2), "05"}},
                                   {'w', {"jxc_kc_db", goods_line(code, y, 0, 2, 1), "06"}}};
            if (sB > 0)
                docs.insert('u', {"jxc_xs_ck", goods_line(code, sB, 0, 2), "04"});
            QHash<QChar, QString> numbers;
            for (auto it = docs.cbegin(); it != docs.cend(); ++it)
                numbers[it.key()] = make_document(c, it->base, {it->line}, QStringLiteral("2026-03-%1 09:00:00").arg(it->day));
            approve_in_order(c, order, numbers, [&](QChar ch) { return docs[ch].base; });
            const auto charged = [&](QChar ch) {
                return numbers.contains(ch) ? cents(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {numbers[ch]}).toDouble()) : 0;
            };
            states << QStringLiteral("x %1, y %2, A ships %3, B ships %4").arg(charged('t')).arg(charged('w')).arg(charged('s')).arg(charged('u'));
            const QString where = QStringLiteral("set %1 (%2 in A for %3, %4 in B for %5, x %6, y %7), %8").arg(n).arg(qA).arg(vA).arg(qB).arg(vB).arg(x).arg(y).arg(order);
            QVERIFY2(states.last() == expected, qPrintable(QStringLiteral("%1:\n  got      %2\n  expected %3").arg(where, states.last(), expected)));
            // Both warehouses emptied: nothing left in their rows or batches.
            QVERIFY2(!c.hasRows("select 1 from jxc_kucun_hz where hid = ? and abs(kc_je) > 0.001", {hid}), qPrintable(where));
            QVERIFY2(!c.hasRows("select 1 from jxc_kucun where hid = ? and abs(h_je - h_je_c) > 0.001", {hid}), qPrintable(where));
        }
    }
    verify_ledger(c);
}

// A row of the circle that only sends: A (1) 10 in for vA sends 4 to C
// (the 2nd), 9 to C (the 4th) and, last, 9 to B (the 5th); B (2) sends those
// 9 back to A (the 6th); C (3) 5 in for vC sends 3 to A (the 3rd) and ships
// 6 (the 4th) and 9 (the 8th). What rounding leaves of A's pool goes to its
// last transfer to C, whose shipments take it (B sends it straight back).
// Exact pools: VB = VA·9/22, VC = vC + VA·13/22, VA = vA + VB + VC·3/18,
// so VA = (vA + vC/6)·132/65; A's transfers 4/22 and 9/22 of VA, less what
// rounding left, C's 3/18 of VC; C's shipments share what C holds.
void TestStockValuation::aRowThatOnlySendsPassesWhatIsLeftOn()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("insert into zl_ck(name, wid, bit_en) values ('三号仓', 1, 1)");
    const int C = set.id("select autoid from zl_ck where name = '三号仓'");
    std::mt19937 rng(20261216u);
    for (int n = 0; n < 6; ++n) {
        const qint64 vA = 1 + rng() % 900000, vC = 1 + rng() % 900000;   // cents
        const long double VA = (vA / 100.0L + vC / 600.0L) * 132 / 65, VC = vC / 100.0L + VA * 13 / 22;
        const qint64 t1 = rounded(VA * 4 / 22), t3 = rounded(VA) - rounded(VA * 13 / 22), t4 = t3, t2 = rounded(VC * 3 / 18);
        const qint64 t5 = vA + t2 + t4 - t1 - t3, heldC = vC + t1 + t5;
        const qint64 u = (2 * heldC * 9 + 18) / (2 * 18) - t2, v = heldC - t2 - u;
        const QString expected = QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(t1).arg(t2).arg(t3).arg(t4).arg(t5).arg(u).arg(v);
        QStringList states;
        for (const QString &order : {QStringLiteral("ab1234u5v"), QStringLiteral("ba1234u5v"), QStringLiteral("ab12u345v-u+u")}) {
            const QString code = QStringLiteral("R%1-%2").arg(n).arg(states.size());
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, '月均加权法', 0)", {code, code});
            const int hid = set.goods(code);
            struct Doc { QString base; Line line; QString when; };
            const QHash<QChar, Doc> docs{{'a', {"jxc_cg_rk", goods_line(code, 10, vA / 100.0, 1), "01 09:00"}},
                                         {'b', {"jxc_cg_rk", goods_line(code, 5, vC / 100.0, C), "01 10:00"}},
                                         {'1', {"jxc_kc_db", goods_line(code, 4, 0, 1, C), "02 09:00"}},
                                         {'2', {"jxc_kc_db", goods_line(code, 3, 0, C, 1), "03 09:00"}},
                                         {'u', {"jxc_xs_ck", goods_line(code, 6, 0, C), "04 09:00"}},
                                         {'5', {"jxc_kc_db", goods_line(code, 9, 0, 1, C), "04 12:00"}},
                                         {'3', {"jxc_kc_db", goods_line(code, 9, 0, 1, 2), "05 09:00"}},
                                         {'4', {"jxc_kc_db", goods_line(code, 9, 0, 2, 1), "06 09:00"}},
                                         {'v', {"jxc_xs_ck", goods_line(code, 9, 0, C), "08 09:00"}}};
            QHash<QChar, QString> numbers;
            for (auto it = docs.cbegin(); it != docs.cend(); ++it)
                numbers[it.key()] = make_document(c, it->base, {it->line}, QStringLiteral("2026-03-%1:00").arg(it->when));
            approve_in_order(c, order, numbers, [&](QChar ch) { return docs[ch].base; });
            QStringList state;
            for (const QChar ch : QStringLiteral("12345uv"))
                state << QString::number(cents(c.scalar("select sum(h_je) from jxc_kucun_qu where dh = ?", {numbers[ch]}).toDouble()));
            states << state.join(QLatin1Char(' '));
            const QString where = QStringLiteral("set %1 (A %2, C %3), %4").arg(n).arg(vA).arg(vC).arg(order);
            QVERIFY2(states.last() == expected, qPrintable(QStringLiteral("%1:\n  got      %2\n  expected %3").arg(where, states.last(), expected)));
            QVERIFY2(!c.hasRows("select 1 from jxc_kucun_hz where hid = ? and abs(kc_je) > 0.001", {hid}), qPrintable(where));
            QVERIFY2(!c.hasRows("select 1 from jxc_kucun where hid = ? and abs(h_je - h_je_c) > 0.001", {hid}), qPrintable(where));
        }
    }
    verify_ledger(c);
}

// The same documents approved in several orders give the same charges and
// leave the same batches, for every method: receipts of two warehouses in
// any order, then shipments and transfers both ways; under 月均加权法 in
// any order at all (within the stock each moment has), some unapproved and
// approved again.
void TestStockValuation::sameDocumentsInAnyOrderForEveryMethod()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    struct Doc { char name; QString base; double qty, amount; int ckid, ckidM; int day; };
    const QList<Doc> docs{{'a', "jxc_cg_rk", 7, 162.19, 1, 2, 2},  {'b', "jxc_cg_rk", 5, 95.05, 1, 2, 3}, {'c', "jxc_cg_rk", 4, 44.44, 2, 1, 4},
                          {'s', "jxc_xs_ck", 6, 0, 1, 2, 10},      {'t', "jxc_xs_ck", 3, 0, 1, 2, 11}, {'u', "jxc_kc_db", 2, 0, 1, 2, 12},
                          {'v', "jxc_kc_db", 3, 0, 2, 1, 13},      {'w', "jxc_xs_ck", 1, 0, 2, 1, 14}};
    const QStringList receiptsFirst{"abcstuvw", "cbastuvw", "bcastuvw"};
    const QStringList anyOrder{"abcstuvw", "cabuvtsw", "cvbasuwt", "abcstuvw-s+s-v+v"};
    // In any order, the batches a draw takes are those there at the moment
    // (oldest first): only the charges and the rows' values are compared.
    QList<std::pair<int, QStringList>> runs;
    for (int m = 0; m < kMethodCount; ++m)
        runs.append({m, receiptsFirst});
    runs.append({3, anyOrder});
    for (const auto &[m, orders] : runs) {
        const bool batches = orders == receiptsFirst;
        QStringList states;
        for (int o = 0; o < orders.size(); ++o) {
            const QString code = QStringLiteral("O%1-%2%3").arg(m).arg(o).arg(batches ? "" : "-any");
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, ?, 0)", {code, code, QString::fromUtf8(kMethods[m])});
            const int hid = set.goods(code);
            QHash<QChar, QString> numbers;
            QHash<QChar, QString> bases;
            for (const Doc &d : docs) {
                numbers[d.name] = make_document(c, d.base, {goods_line(code, d.qty, d.amount, d.ckid, d.ckidM)},
                                                QStringLiteral("2026-03-%1 09:00:00").arg(d.day, 2, 10, QLatin1Char('0')));
                bases[d.name] = d.base;
            }
            approve_in_order(c, orders.at(o), numbers, [&](QChar ch) { return bases[ch]; });
            QStringList state;
            for (const Doc &d : docs) {
                state << QStringLiteral("%1 %2").arg(d.name).arg(
                    c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_qu where dh = ?", {numbers[d.name]}).toDouble(), 0, 'f', 2);
                if (batches)
                    state.last() += QStringLiteral(" / %1").arg(
                        c.scalar("select coalesce(sum(h_je - h_je_c), 0) from jxc_kucun where dh = ?", {numbers[d.name]}).toDouble(), 0, 'f', 2);
            }
            for (int ckid : {1, 2})
                state << QStringLiteral("warehouse %1: %2").arg(ckid).arg(
                    c.scalar("select coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = ?", {hid, ckid}).toDouble(), 0, 'f', 2);
            states << state.join(QStringLiteral(", "));
        }
        for (int o = 1; o < states.size(); ++o)
            QVERIFY2(states.at(o) == states.at(0), qPrintable(QStringLiteral("%1, %2 / %3:\n  %4\n  %5")
                                                                  .arg(QString::fromUtf8(kMethods[m]), orders.at(0), orders.at(o), states.at(0), states.at(o))));
    }
    verify_ledger(c);
}

QTEST_GUILESS_MAIN(TestStockValuation)
#include "tst_stock_valuation.moc"
