// The books of the demonstration business: for every goods what came in less
// what was charged is the stock value, and the sales profit report shows the
// sales less the cost the procedures charged.
#include "AccountFixture.h"
#include "tools/zqsetup/DemoData.h"

#include <QSqlQuery>
#include <QtTest>

#include <map>

using namespace accttest;

class TestDemoBooks : public QObject
{
    Q_OBJECT

private slots:
    void booksAddUpAndProfitIsSalesLessCost_data() { testdb::add_server_rows(); }
    void booksAddUpAndProfitIsSalesLessCost();
};

namespace {

qint64 cents(double v) { return qRound64(v * 100); }

struct Figures
{
    double sales = 0, cost = 0, profit = 0;
};

} // namespace

void TestDemoBooks::booksAddUpAndProfitIsSalesLessCost()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqdemo"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    zqsetup::DemoSize size;
    size.goods = 60;
    size.months = 2;
    size.documentsPerMonth = 90;
    zqsetup::fill_demo_data(c, size);
    // Goods of every method were moved.
    QCOMPARE(c.scalar("select count(distinct H.h_cbname) from jxc_kucun_qu Q join zl_hp H on H.autoid = Q.hid").toInt(), 3);
    QVERIFY(c.hasRows("select 1 from jxc_kucun_qu where yw_kind = ?", {QStringLiteral("调拨")}));
    verify_ledger(c);

    // Every goods kept in stock: receipts and opening stock at their lines'
    // amounts, the other batches (returns, surpluses, transfers in) at what
    // they were given, less every draw's charge, is the stock value.
    const QString books = QStringLiteral(
        "select H.h_code, H.kc_je, "
        "coalesce((select sum(M.h_je) from jxc_cg_rk_mx M join jxc_cg_rk_zhu Z on Z.dh = M.dh where Z.bit_en = 1 and M.hid = H.autoid), 0) "
        "+ coalesce((select sum(O.h_je) from jxc_kucun_csh O where O.hid = H.autoid and O.h_sl > 0), 0) "
        "+ coalesce((select sum(B.h_je) from jxc_kucun B where B.hid = H.autoid and B.dh not in (select dh from jxc_cg_rk_zhu) "
        "and B.dh not in (select dh from jxc_kucun_csh)), 0) "
        "- coalesce((select sum(Q.h_je) from jxc_kucun_qu Q where Q.hid = H.autoid), 0), "
        "coalesce((select sum(S.kc_je) from jxc_kucun_hz S where S.hid = H.autoid), 0) "
        "from zl_hp H where H.bit_sell <> 1 order by H.h_code");
    QSqlQuery q = c.exec(books);
    int goods = 0;
    while (q.next()) {
        ++goods;
        const QString code = q.value(0).toString();
        QVERIFY2(cents(q.value(1).toDouble()) == cents(q.value(2).toDouble()),
                 qPrintable(QStringLiteral("%1: stock value %2, in less charged %3").arg(code).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())));
        QVERIFY2(cents(q.value(1).toDouble()) == cents(q.value(3).toDouble()), qPrintable(code));
    }
    q.finish();
    QVERIFY(goods > 50);

    // The profit report by goods (sales and returns, as the window runs it
    // with no condition) against the shipments' amounts and their draws'
    // charges, less the returns' amounts and what their batches came in at.
    std::map<QString, Figures> report;
    QString sql, th, group;
    c.forEachRow("select sqlstr, sqlstr_th, groupstr from jxc_xs_lrrep_set where rep = ?", {QStringLiteral("货品汇总表")}, [&](const QSqlQuery &r) {
        sql = r.value(0).toString();
        th = r.value(1).toString();
        group = r.value(2).toString();
    });
    QVERIFY(!sql.isEmpty() && !th.isEmpty());
    q = c.exec(sql + group + QStringLiteral(" union all ") + th + group);
    while (q.next()) {
        Figures &f = report[q.value(0).toString()];
        f.sales += q.value(3).toDouble();
        f.cost += q.value(4).toDouble();
        f.profit += q.value(5).toDouble();
    }
    q.finish();
    std::map<QString, Figures> books2;
    q = c.exec(QStringLiteral(
        "select H.h_code, "
        "coalesce((select sum(M.h_je) from jxc_xs_ck_mx M join jxc_xs_ck_zhu Z on Z.dh = M.dh where Z.bit_en = 1 and M.hid = H.autoid), 0) "
        "- coalesce((select sum(M.h_je) from jxc_xs_th_mx M join jxc_xs_th_zhu Z on Z.dh = M.dh where Z.bit_en = 1 and M.hid = H.autoid), 0), "
        "coalesce((select sum(Q.h_je) from jxc_kucun_qu Q join jxc_xs_ck_zhu Z on Z.dh = Q.dh where Z.bit_en = 1 and Q.hid = H.autoid), 0) "
        "- coalesce((select sum(B.h_je) from jxc_kucun B join jxc_xs_th_zhu Z on Z.dh = B.dh where Z.bit_en = 1 and B.hid = H.autoid), 0) "
        "from zl_hp H order by H.h_code"));
    while (q.next()) {
        if (q.value(1).toDouble() != 0 || q.value(2).toDouble() != 0)
            books2[q.value(0).toString()] = {q.value(1).toDouble(), q.value(2).toDouble(), 0};
    }
    q.finish();
    QVERIFY(books2.size() > 20);
    QCOMPARE(report.size(), books2.size());
    for (const auto &[code, b] : books2) {
        QVERIFY2(report.count(code), qPrintable(code));
        const Figures &r = report.at(code);
        const QString what = QStringLiteral("%1: report %2 / %3 / %4, books %5 / %6").arg(code).arg(r.sales).arg(r.cost).arg(r.profit).arg(b.sales).arg(b.cost);
        QVERIFY2(cents(r.sales) == cents(b.sales), qPrintable(what));
        QVERIFY2(cents(r.cost) == cents(b.cost), qPrintable(what));
        QVERIFY2(cents(r.profit) == cents(b.sales - b.cost), qPrintable(what));
    }
}

QTEST_GUILESS_MAIN(TestDemoBooks)
#include "tst_demo_books.moc"
