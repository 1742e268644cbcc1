// Settlement and cash-document procedures on every test server: open
// amounts of the settled documents, account balances, refusals.
#include "procedures/AccountFixture.h"

#include "database/procedures/SettlementProcedures.h"

#include <QtTest>

using namespace accttest;

namespace {

const QString kRq = QStringLiteral("2026-01-20 10:00:00");

struct Side
{
    QString base, view, forward, backward;
    double accountSign;   // money in (+1) or out (-1) when settled in cash
};

Side side(const QString &name)
{
    if (name == QLatin1String("payable"))
        return {"jxc_cg_yy", "vjxc_cg_rkth_zhu", "jxc_cg_rk", "jxc_cg_th", -1};
    return {"jxc_xs_ss", "vjxc_xs_ckth_zhu", "jxc_xs_ck", "jxc_xs_th", +1};
}

QString new_settlement(db::Connection &c, const Side &s, const QList<std::tuple<QString, double, double>> &lines, int bitYf = 0,
                       int zhid = 1, int kid = 1)
{
    db::Transaction t(c);
    const QString dh = c.call(s.base + "_zhu_dh", {kid, kRq, 1, 1, ""}).value(0).toString();
    c.execute(QStringLiteral("delete from %1_mx where dh = ?").arg(s.base), {dh});
    for (const auto &[yw, zk, fk] : lines)
        c.call(s.base + "_save", {dh, yw, zk, fk, 1, 1, "m", kRq, "202601", kid, "fp", "zy", zhid, 1, bitYf, "x"});
    t.commit();
    return dh;
}

struct Open
{
    double ss, ws;
};

Open open_of(db::Connection &c, const Side &s, const QString &dh)
{
    QSqlQuery q = c.exec(QStringLiteral("select ss_je, ws_je from %1 where dh = ?").arg(s.view), {dh});
    q.next();
    Open o{q.value(0).toDouble(), q.value(1).toDouble()};
    q.finish();
    return o;
}

double header_ws(db::Connection &c, const QString &table, const QString &dh)
{
    return c.scalar(QStringLiteral("select ws_je from %1_zhu where dh = ?").arg(table), {dh}).toDouble();
}

double balance(db::Connection &c, int zhid = 1)
{
    return c.scalar("select je from zl_zhanghu where autoid = ?", {zhid}).toDouble();
}

// An approved prepayment (payable) or advance receipt (receivable) of partner 1,
// written as the settlement offsets read it.
void add_prepayment(db::Connection &c, const QString &sideName, double je)
{
    static int n = 0;
    const QString table = sideName == QLatin1String("payable") ? QStringLiteral("jxc_cg_yf_zhu") : QStringLiteral("jxc_xs_ys_zhu");
    c.execute(QStringLiteral("insert into %1(dh, rq, kid, je, bit_en) values (?, ?, 1, ?, 1)").arg(table),
              {QStringLiteral("PRE%1").arg(++n), kRq, je});
}

// Every amount the set holds as text with its stored decimals, to compare
// before and after to the cent and beyond.
QString balances_text(db::Connection &c)
{
    QString out;
    for (const char *sql : {"select autoid, je from zl_zhanghu order by autoid",
                            "select dh, ss_je, dhzk_je, ws_je from jxc_cg_rk_zhu order by dh",
                            "select dh, ss_je, dhzk_je, ws_je from jxc_xs_ck_zhu order by dh",
                            "select dh, ss_je, ws_je from vjxc_cg_rkth_zhu order by dh",
                            "select dh, ss_je, ws_je from vjxc_xs_ckth_zhu order by dh"}) {
        QSqlQuery q = c.exec(QString::fromLatin1(sql));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out += QString::number(q.value(i).toDouble(), 'g', 17) + QLatin1Char('|');
        q.finish();
        out += QLatin1Char('\n');
    }
    return out;
}

QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::DbError &e) {
        return e.text();
    }
    return QString();
}

} // namespace

class TestSettlementProcedures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { accountdb::register_settlement_procedures(); }
    void settlementMovesOpenAmountsAndRestores_data();
    void settlementMovesOpenAmountsAndRestores();
    void settlementRefusals_data();
    void settlementRefusals();
    void cashSettlementIsUndoneThroughItsSettlement_data() { settlementMovesOpenAmountsAndRestores_data(); }
    void cashSettlementIsUndoneThroughItsSettlement();
    void prepaymentsMoveTheAccount_data() { testdb::add_server_rows(); }
    void prepaymentsMoveTheAccount();
    void bankTransferIncomeAndExpense_data() { testdb::add_server_rows(); }
    void bankTransferIncomeAndExpense();
    void amountsAreStoredToTheCent_data() { testdb::add_server_rows(); }
    void amountsAreStoredToTheCent();
    void thousandApprovalCyclesLeaveBalancesExact_data() { testdb::add_server_rows(); }
    void thousandApprovalCyclesLeaveBalancesExact();
    void overSettlementAndOverOffsetAreRefused_data() { settlementMovesOpenAmountsAndRestores_data(); }
    void overSettlementAndOverOffsetAreRefused();
    void usedPrepaymentsStayApproved_data() { settlementMovesOpenAmountsAndRestores_data(); }
    void usedPrepaymentsStayApproved();
    void poolNeverGoesBelowNothing_data() { settlementMovesOpenAmountsAndRestores_data(); }
    void poolNeverGoesBelowNothing();
    void closedPeriodsRefuseWrites_data() { testdb::add_server_rows(); }
    void closedPeriodsRefuseWrites();
};

void TestSettlementProcedures::settlementMovesOpenAmountsAndRestores_data()
{
    testdb::add_server_column();
    QTest::addColumn<QString>("sideName");
    for (const testdb::Server &s : testdb::servers())
        for (const char *n : {"payable", "receivable"})
            QTest::addRow("%s-%s", qPrintable(s.label), n) << s << QString::fromLatin1(n);
}

// Two documents and a return settled in cash: the view and the headers show
// what is settled and open, the account moves, and unapproval puts all back.
void TestSettlementProcedures::settlementMovesOpenAmountsAndRestores()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 50, 5);
    Line l;
    l.qty = 10;
    const QString d1 = make_document(c, s.forward, {l}, "2026-01-10 09:00:00");
    l.qty = 5;
    const QString d2 = make_document(c, s.forward, {l}, "2026-01-11 09:00:00");
    l.qty = 2;
    const QString r1 = make_document(c, s.backward, {l}, "2026-01-12 09:00:00");
    for (const QString &dh : {d1, d2, r1})
        approve(c, dh == r1 ? s.backward : s.forward, dh);
    QCOMPARE(open_of(c, s, d1).ws, 100.0);
    QCOMPARE(open_of(c, s, r1).ws, -20.0);

    const QString yy = new_settlement(c, s, {{d1, 0, 100}, {d2, 5, 30}, {r1, 0, -20}});
    QCOMPARE(c.scalar(QStringLiteral("select je from %1_zhu where dh = ?").arg(s.base), {yy}).toDouble(), 110.0);
    QCOMPARE(open_of(c, s, d2).ss, 0.0);   // not approved: nothing settled yet

    c.call(s.base + "_zhu_en", {yy, 1, kRq, 0});
    QCOMPARE(open_of(c, s, d1).ss, 100.0);
    QCOMPARE(open_of(c, s, d1).ws, 0.0);
    QCOMPARE(open_of(c, s, d2).ss, 35.0);
    QCOMPARE(open_of(c, s, d2).ws, 15.0);
    QCOMPARE(open_of(c, s, r1).ws, 0.0);
    QCOMPARE(header_ws(c, s.forward, d1), 0.0);
    QCOMPARE(header_ws(c, s.forward, d2), 15.0);
    QCOMPARE(header_ws(c, s.backward, r1), 0.0);
    QCOMPARE(balance(c), s.accountSign * 110);

    // The settled document cannot be unapproved while the settlement names it.
    QVERIFY(!refusal([&] { c.call(s.forward + "_zhu_en_f", {d1, 1, kRq}); }).isEmpty());
    QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(s.forward), {d1}).toInt(), 1);
    // Approved: no change, no delete, no second approval.
    QVERIFY(!refusal([&] { c.call(s.base + "_save", {yy, d2, 0, 1, 1, 1, "", kRq, "202601", 1, "", "", 1, 1, 0, "x"}); }).isEmpty());
    QCOMPARE(refusal([&] { c.call(s.base + "_zhu_del", {yy}); }), QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
    QVERIFY(!refusal([&] { c.call(s.base + "_zhu_en", {yy, 1, kRq, 0}); }).isEmpty());

    c.call(s.base + "_zhu_en_f", {yy, 1, kRq});
    for (const QString &dh : {d1, d2})
        QCOMPARE(open_of(c, s, dh).ss, 0.0);
    QCOMPARE(open_of(c, s, d2).ws, 50.0);
    QCOMPARE(open_of(c, s, r1).ws, -20.0);
    QCOMPARE(header_ws(c, s.forward, d2), 50.0);
    QCOMPARE(header_ws(c, s.backward, r1), 20.0);
    QCOMPARE(balance(c), 0.0);

    // Still referenced by the (unapproved) settlement lines.
    QVERIFY(!refusal([&] { c.call(s.forward + "_zhu_en_f", {d1, 1, kRq}); }).isEmpty());
    c.call(s.base + "_zhu_del", {yy});
    QVERIFY(!c.hasRows(QStringLiteral("select 1 from %1_mx where dh = ?").arg(s.base), {yy}));
    c.call(s.forward + "_zhu_en_f", {d1, 1, kRq});   // now free
}

// A document settled in cash names its settlement, so it cannot be unapproved
// while that exists: the settlement is unapproved and deleted first (as the
// refusal asks), which gives back the money and the settled amount.
void TestSettlementProcedures::cashSettlementIsUndoneThroughItsSettlement()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 50, 5);
    Line l;
    l.qty = 10;
    const QString d1 = make_document(c, s.forward, {l}, "2026-01-10 09:00:00");
    c.call(s.forward + "_zhu_xk", {d1, kRq, "202601", 1, 1, 1, 1, 1, 1, 1, "0", "100", "100", "0"});
    QCOMPARE(header_ws(c, s.forward, d1), 0.0);
    QCOMPARE(balance(c), s.accountSign * 100);

    QVERIFY(!refusal([&] { c.call(s.forward + "_zhu_en_f", {d1, 1, kRq}); }).isEmpty());
    const QString yy
        = c.scalar(QStringLiteral("select dh from %1_mx where yw_dh = ? and bit_xk = 1").arg(s.base), {d1}).toString();
    QVERIFY(!yy.isEmpty());
    c.call(s.base + "_zhu_en_f", {yy, 1, kRq});
    QCOMPARE(header_ws(c, s.forward, d1), 100.0);
    QCOMPARE(balance(c), 0.0);
    c.call(s.base + "_zhu_del", {yy});
    c.call(s.forward + "_zhu_en_f", {d1, 1, kRq});
    QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(s.forward), {d1}).toInt(), 0);
}

void TestSettlementProcedures::settlementRefusals_data()
{
    settlementMovesOpenAmountsAndRestores_data();
}

// What the procedures refuse, each leaving the data as it was.
void TestSettlementProcedures::settlementRefusals()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 50, 5);
    const QString d1 = make_document(c, s.forward, {Line{}}, "2026-01-10 09:00:00");
    const QString notApproved = make_document(c, s.forward, {Line{}}, "2026-01-10 09:00:00");
    approve(c, s.forward, d1);
    const QString partner = sideName == QLatin1String("payable") ? QStringLiteral("zl_qy_gys") : QStringLiteral("zl_qy_kehu");
    c.execute(QStringLiteral("insert into %1(qyid, k_code, k_name, wid) values (1, 'OTHER', '其他单位', 1)").arg(partner));
    const int other = c.scalar(QStringLiteral("select autoid from %1 where k_code = 'OTHER'").arg(partner)).toInt();

    // Unknown document, another partner's document: the whole save is refused.
    QCOMPARE(refusal([&] { new_settlement(c, s, {{d1, 0, 1}, {"NOPE", 0, 1}}); }), QStringLiteral("引用单号为空或不正确,请重新选择"));
    QVERIFY(!refusal([&] { new_settlement(c, s, {{d1, 0, 1}}, 0, 1, other); }).isEmpty());
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_zhu").arg(s.base)).toInt(), 0);

    // An unapproved business document is not even named; a cash settlement needs an account.
    QCOMPARE(refusal([&] { new_settlement(c, s, {{notApproved, 0, 10}}); }), QStringLiteral("引用单据%1尚未审核，不能冲款。").arg(notApproved));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_zhu").arg(s.base)).toInt(), 0);
    const QString b = new_settlement(c, s, {{d1, 0, 10}}, 0, 0);
    QCOMPARE(refusal([&] { c.call(s.base + "_zhu_en", {b, 1, kRq, 0}); }), QStringLiteral("账户名称为空或不正确,请重新选择"));
    QCOMPARE(open_of(c, s, d1).ss, 0.0);
    // An offset against prepayments needs none and moves no account.
    add_prepayment(c, sideName, 10);
    const QString o = new_settlement(c, s, {{d1, 0, 10}}, 1, 0);
    c.call(s.base + "_zhu_en", {o, 1, kRq, 0});
    QCOMPARE(open_of(c, s, d1).ss, 10.0);
    QCOMPARE(balance(c), 0.0);
    QVERIFY(!refusal([&] { c.call(s.base + "_zhu_en", {"", 1, kRq, 0}); }).isEmpty());

    // Accounting period: a January settlement stays approved once February is open.
    c.execute("update csys_qijian set bit_en = 0");
    c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 2, 1)");
    QCOMPARE(refusal([&] { c.call(s.base + "_zhu_en_f", {o, 1, kRq}); }), QStringLiteral("本数据小于当前会计期间，无法反审核。"));
    QCOMPARE(open_of(c, s, d1).ss, 10.0);
    // Closed.
    c.execute(QStringLiteral("update %1_zhu set bit_jz = 1 where dh = ?").arg(s.base), {b});
    QCOMPARE(refusal([&] { c.call(s.base + "_zhu_del", {b}); }), QStringLiteral("本数据已经结帐，如要操作请进行反结帐。"));
}

void TestSettlementProcedures::prepaymentsMoveTheAccount()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    for (const auto &[base, sign] : {std::pair{QStringLiteral("jxc_cg_yf"), -1.0}, std::pair{QStringLiteral("jxc_xs_ys"), 1.0}}) {
        db::Transaction t(c);
        const QString dh = c.call(base + "_zhu_dh", {1, kRq, 1, 1, base == "jxc_cg_yf" ? "CY" : "XS"}).value(0).toString();
        c.call(base + "_save", {dh, kRq, "202601", 1, "预付 'x'", "80", 1, 1});
        c.call(base + "_save", {dh, "", "202601", 1, "预付 'x'", 100.0, 1, 1});   // saved again: replaces, keeps the date
        t.commit();
        QVERIFY(dh.startsWith(base == "jxc_cg_yf" ? "CY" : "XS"));
        QCOMPARE(c.scalar(QStringLiteral("select rq from %1_zhu where dh = ?").arg(base), {dh}).toString(), kRq);
        QCOMPARE(c.scalar(QStringLiteral("select zhaiyao from %1_zhu where dh = ?").arg(base), {dh}).toString(), QStringLiteral("预付 'x'"));
        c.call(base + "_zhu_en", {dh, 1, kRq});
        QCOMPARE(balance(c), sign * 100);
        QCOMPARE(refusal([&] { c.call(base + "_zhu_del", {dh}); }), QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
        c.call(base + "_zhu_en_f", {dh, 1, "2026-01-20"});
        QCOMPARE(balance(c), 0.0);
        c.call(base + "_zhu_del", {dh});
        QVERIFY(!c.hasRows(QStringLiteral("select 1 from %1_zhu").arg(base)));
    }
    // Approving an unsaved one (empty number) is refused.
    QVERIFY(!refusal([&] { c.call("jxc_cg_yf_zhu_en", {"", 1, kRq}); }).isEmpty());
}

void TestSettlementProcedures::bankTransferIncomeAndExpense()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int bank = set.addBank();

    // Transfer: cash to bank; the same account on both sides is refused.
    QString bk;
    {
        db::Transaction t(c);
        bk = c.call("a_bank_zhu_dh", {"0", kRq, 1, 1, "BK"}).value(0).toString();
        c.call("a_bank_save", {bk, kRq, "fp", "存现", 250.0, bank, 1, 1, 1});
        t.commit();
    }
    QCOMPARE(refusal([&] { c.call("a_bank_save", {bk, kRq, "", "", 1.0, 1, 1, 1, 1}); }), QStringLiteral("转出帐号和转入账户不能相同"));
    c.call("a_bank_zhu_en", {bk, 1, kRq});
    QCOMPARE(balance(c, 1), -250.0);
    QCOMPARE(balance(c, bank), 250.0);

    // Income into the bank (two categories), expense out of cash.
    const int income = set.category("1001");
    const int expense = set.category("1002");
    QString qt, fy;
    {
        db::Transaction t(c);
        qt = c.call("A_qtsr_zhu_dh", {"0", kRq, 1, 1, "QT"}).value(0).toString();
        c.call("a_qtsr_save", {qt, income, 40.0, 1, 1, "a", "fp", "zy", bank, 1, "其他收入"});
        c.call("a_qtsr_save", {qt, income, 60.0, 1, 1, "b", "fp", "zy", bank, 1, "其他收入"});
        fy = c.call("A_fykz_zhu_dh", {"1", kRq, 1, 1, "FY"}).value(0).toString();
        c.call("a_fykz_save", {fy, expense, 30.0, 1, 1, "c", 1, "fp", "zy", 1, 1, "费用开支"});
        t.commit();
    }
    QVERIFY(qt.startsWith("QT") && fy.startsWith("FY"));
    QCOMPARE(c.scalar("select je from a_qtsr_zhu where dh = ?", {qt}).toDouble(), 100.0);
    if (c.qdb().record("a_fykz_zhu").contains("kid"))
        QCOMPARE(c.scalar("select kid from a_fykz_zhu where dh = ?", {fy}).toInt(), 1);
    c.call("a_qtsr_zhu_en", {qt, 1, kRq});
    c.call("a_fykz_zhu_en", {fy, 1, kRq});
    QCOMPARE(balance(c, bank), 350.0);
    QCOMPARE(balance(c, 1), -280.0);
    QVERIFY(!refusal([&] { c.call("a_qtsr_save", {qt, income, 1.0, 1, 1, "", "", "", bank, 1, ""}); }).isEmpty());

    // Unapproval gives everything back; a voucher blocks it.
    c.execute("insert into cpz_zhu(dh, yw_dh) values ('PZ1', ?)", {fy});
    QVERIFY(!refusal([&] { c.call("a_fykz_zhu_en_f", {fy, 1, kRq}); }).isEmpty());
    c.execute("delete from cpz_zhu");
    for (const auto &[p, dh] : {std::pair{"a_bank_zhu", bk}, std::pair{"a_qtsr_zhu", qt}, std::pair{"a_fykz_zhu", fy}})
        c.call(QString::fromLatin1(p) + "_en_f", {dh, 1, kRq});
    QCOMPARE(balance(c, 1), 0.0);
    QCOMPARE(balance(c, bank), 0.0);
    c.call("a_qtsr_zhu_del", {qt});
    QVERIFY(!c.hasRows("select 1 from a_qtsr_mx"));
}

// Amounts keep cents on both engines: sums of 0.1 and 0.2 are 0.3, a typed
// amount with a third decimal is refused (never rounded), a computed one is
// rounded half away from zero on the decimal value, and what a window
// compares with 0 is exactly 0.
void TestSettlementProcedures::amountsAreStoredToTheCent()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int bank = set.addBank();
    const QString bk = c.call("a_bank_zhu_dh", {"0", kRq, 1, 1, "BK"}).value(0).toString();
    QCOMPARE(refusal([&] { c.call("a_bank_save", {bk, kRq, "", "", "1234.567", bank, 1, 1, 1}); }),
             QStringLiteral("金额最多保留2位小数，请重新输入！"));
    QCOMPARE(c.scalar("select je from a_bank_zhu where dh = ?", {bk}).toDouble(), 0.0);
    c.call("a_bank_save", {bk, kRq, "", "", "1234.57", bank, 1, 1, 1});
    c.call("a_bank_zhu_en", {bk, 1, kRq});
    QVERIFY(c.hasRows("select 1 from zl_zhanghu where autoid = ? and je = 1234.57", {bank}));
    QVERIFY(c.hasRows("select 1 from zl_zhanghu where autoid = 1 and je = -1234.57"));

    // Binary tenths through a procedure, half cents written directly.
    const int income = set.category("1001");
    QString qt;
    {
        db::Transaction t(c);
        qt = c.call("A_qtsr_zhu_dh", {"0", kRq, 1, 1, "QT"}).value(0).toString();
        for (double v : {0.1, 0.2, 1.01, 0.02, 2.68})
            c.call("a_qtsr_save", {qt, income, v, 1, 1, "", "", "", bank, 1, "其他收入"});
        t.commit();
    }
    // 0.1 + 0.2 + 1.01 + 0.02 + 2.68.
    QVERIFY(c.hasRows("select 1 from a_qtsr_zhu where dh = ? and je = 4.01", {qt}));
    QCOMPARE(c.scalar("select je from a_qtsr_zhu where dh = ?", {qt}).toDouble(), 4.01);
    QCOMPARE(c.scalar("select count(*) from a_qtsr_mx where dh = ? and je in (0.1, 0.2, 1.01, 0.02, 2.68)", {qt}).toInt(), 5);
    c.execute("update zl_zhanghu set qc_je = 0.1 + 0.2 where autoid = ?", {bank});
    QVERIFY(c.hasRows("select 1 from zl_zhanghu where autoid = ? and qc_je = 0.3", {bank}));
    c.execute("insert into zl_zhanghu(name, kind, je) values ('零头', '现金类', 0.125)");
    QCOMPARE(c.scalar("select je from zl_zhanghu where name = '零头'").toDouble(), 0.13);

    // A receipt of three at 3.335: the line amount is cents, the price keeps four decimals.
    opening_stock(c, "G1", 50, 5);
    Line l;
    l.qty = 3;
    l.price = 3.33335;
    const QString rk = make_document(c, "jxc_cg_rk", {l});
    QCOMPARE(c.scalar("select h_dj from jxc_cg_rk_mx where dh = ?", {rk}).toDouble(), 3.3334);
    QCOMPARE(c.scalar("select h_je from jxc_cg_rk_mx where dh = ?", {rk}).toDouble(), 10.0);
    QCOMPARE(c.scalar("select ws_je from jxc_cg_rk_zhu where dh = ?", {rk}).toDouble(), 10.0);
}

// A cash settlement approved and unapproved a thousand times leaves every
// balance and open amount as it was, to the last binary digit.
void TestSettlementProcedures::thousandApprovalCyclesLeaveBalancesExact()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("update zl_zhanghu set je = -124953.99 where autoid = 1");
    opening_stock(c, "G1", 500, 5);
    Line l;
    l.qty = 7;
    l.price = 1.13;
    const QString rk = make_document(c, "jxc_cg_rk", {l});
    const QString ck = make_document(c, "jxc_xs_ck", {l});
    approve(c, "jxc_cg_rk", rk);
    approve(c, "jxc_xs_ck", ck);
    const QString yy = new_settlement(c, side("payable"), {{rk, 0.1, 0.2}, {rk, 0, 1.01}});
    const QString ss = new_settlement(c, side("receivable"), {{ck, 0.3, 2.68}});
    const QString before = balances_text(c);
    for (int i = 0; i < 1000; ++i) {
        for (const QString &base : {QStringLiteral("jxc_cg_yy"), QStringLiteral("jxc_xs_ss")}) {
            const QString dh = base == QLatin1String("jxc_cg_yy") ? yy : ss;
            c.call(base + "_zhu_en", {dh, 1, kRq, 0});
            c.call(base + "_zhu_en_f", {dh, 1, kRq});
        }
    }
    QCOMPARE(balances_text(c), before);
    QVERIFY(c.hasRows("select 1 from zl_zhanghu where autoid = 1 and je = -124953.99"));
    c.call("jxc_cg_yy_zhu_en", {yy, 1, kRq, 0});
    // 7.91 due, 0.1 + 0.2 + 1.01 settled.
    QVERIFY(c.hasRows("select 1 from vjxc_cg_rkth_zhu where dh = ? and ss_je = 1.31 and ws_je = 6.6", {rk}));
    QVERIFY(c.hasRows("select 1 from jxc_cg_rk_zhu where dh = ? and ws_je = 6.6", {rk}));
    QVERIFY(c.hasRows("select 1 from zl_zhanghu where autoid = 1 and je = -124955.2"));
}

// A settlement line never takes a document beyond what is open, and an
// offset never uses more than the partner's unused prepayments; a refused
// approval stores nothing.
void TestSettlementProcedures::overSettlementAndOverOffsetAreRefused()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 50, 5);
    Line l;
    l.qty = 3;
    l.price = 216.39;   // 649.17 due
    const QString d1 = make_document(c, s.forward, {l});
    l.qty = 1;
    const QString r1 = make_document(c, s.backward, {l});   // 216.39 back
    approve(c, s.forward, d1);
    approve(c, s.backward, r1);
    const QString before = balances_text(c);
    const QString what = sideName == QLatin1String("payable") ? QStringLiteral("付款") : QStringLiteral("收款");

    struct Case { const char *name; double zk, fk; int bitYf; bool ok; };
    const Case cases[] = {
        {"pay beyond open", 0, 999.99, 0, false},
        {"discount takes it beyond", 0.01, 649.17, 0, false},
        {"pay and discount exactly open", 9.17, 640, 0, true},
        {"a cent above open", 0, 649.18, 0, false},
    };
    for (const Case &k : cases) {
        const QString dh = new_settlement(c, s, {{d1, k.zk, k.fk}}, k.bitYf);
        const QString r = refusal([&] { c.call(s.base + "_zhu_en", {dh, 1, kRq, 0}); });
        QVERIFY2(r.isEmpty() == k.ok, k.name);
        if (!k.ok) {
            QVERIFY2(r.contains(d1) && r.contains(what) && r.contains(QStringLiteral("649.17")), qPrintable(r));
            QCOMPARE(balances_text(c), before);
        } else {
            QCOMPARE(open_of(c, s, d1).ws, 0.0);
            c.call(s.base + "_zhu_en_f", {dh, 1, kRq});
        }
        c.call(s.base + "_zhu_del", {dh});
    }
    // A part of a cent is not rounded to fit: the save refuses it.
    QCOMPARE(refusal([&] { new_settlement(c, s, {{d1, 0, 649.174}}); }), QStringLiteral("本次金额最多保留2位小数，请重新输入！"));
    QCOMPARE(balances_text(c), before);
    // A return: its open amount is negative, the line too.
    const QString back = new_settlement(c, s, {{r1, 0, -216.4}});
    // What a return owes is a refund, on both sides.
    QCOMPARE(refusal([&] { c.call(s.base + "_zhu_en", {back, 1, kRq, 0}); }),
             QStringLiteral("引用单据%1本次退款216.40加折让0.00，超过未退金额216.39，请修改后再审核。").arg(r1));
    QCOMPARE(balances_text(c), before);
    c.call(s.base + "_zhu_del", {back});

    // Offsets: 500.00 prepaid, 300.00 already offset, 200.00 left.
    add_prepayment(c, sideName, 500);
    const QString first = new_settlement(c, s, {{d1, 0, 300}}, 1, 0);
    c.call(s.base + "_zhu_en", {first, 1, kRq, 0});
    const QString afterFirst = balances_text(c);
    const QString over = new_settlement(c, s, {{d1, 5, 200.01}}, 1, 0);
    const QString r = refusal([&] { c.call(s.base + "_zhu_en", {over, 1, kRq, 0}); });
    QVERIFY2(r.contains(QStringLiteral("200.01")) && r.contains(QStringLiteral("200.00")), qPrintable(r));
    QCOMPARE(balances_text(c), afterFirst);
    // A return line in the same offset gives prepayment back: 200.01 - 0.01 fits.
    c.call(s.base + "_zhu_del", {over});
    const QString fits = new_settlement(c, s, {{d1, 5, 200.01}, {r1, 0, -0.01}}, 1, 0);
    c.call(s.base + "_zhu_en", {fits, 1, kRq, 0});
    QCOMPARE(open_of(c, s, d1).ws, 144.16);   // 649.17 - 300 - 205.01
}

// A prepayment (advance receipt) that an approved offset uses stays approved
// and stored; the refusal names the offset. Another prepayment of the
// partner that covers the offset frees it.
void TestSettlementProcedures::usedPrepaymentsStayApproved()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    const bool payable = sideName == QLatin1String("payable");
    const QString pre = payable ? QStringLiteral("jxc_cg_yf") : QStringLiteral("jxc_xs_ys");
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 500, 5);
    Line l;
    l.qty = 300;   // 3000.00 due
    const QString d1 = make_document(c, s.forward, {l});
    approve(c, s.forward, d1);
    auto prepay = [&](double je) {
        db::Transaction t(c);
        const QString dh = c.call(pre + "_zhu_dh", {1, kRq, 1, 1, ""}).value(0).toString();
        c.call(pre + "_save", {dh, kRq, "202601", 1, "预付", je, 1, 1});
        t.commit();
        c.call(pre + "_zhu_en", {dh, 1, kRq});
        return dh;
    };
    auto bit_en = [&](const QString &dh) { return c.scalar(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(pre), {dh}); };
    const QString p1 = prepay(2000);
    const QString offset = new_settlement(c, s, {{d1, 0, 2000}}, 1, 0);
    c.call(s.base + "_zhu_en", {offset, 1, kRq, 0});
    const QString before = balances_text(c);
    QCOMPARE(balance(c), s.accountSign * 2000);

    const QString used = QStringLiteral("本%1已被%2单据%3使用，请先反审核该单据后才能操作。")
                             .arg(payable ? QStringLiteral("预付款") : QStringLiteral("预收款"),
                                  payable ? QStringLiteral("预付冲应付") : QStringLiteral("预收冲应收"), offset);
    QCOMPARE(refusal([&] { c.call(pre + "_zhu_en_f", {p1, 1, kRq}); }), used);
    QCOMPARE(refusal([&] { c.call(pre + "_zhu_del", {p1}); }), used);
    QCOMPARE(bit_en(p1).toInt(), 1);
    QCOMPARE(balances_text(c), before);

    // 2500.00 more prepaid: the offset is covered without the first.
    const QString p2 = prepay(2500);
    c.call(pre + "_zhu_en_f", {p1, 1, kRq});
    c.call(pre + "_zhu_del", {p1});
    QVERIFY(bit_en(p1).isNull());
    QCOMPARE(refusal([&] { c.call(pre + "_zhu_en_f", {p2, 1, kRq}); }), used);
    QCOMPARE(balance(c), s.accountSign * 2500);
    // Without the offset nothing holds it.
    c.call(s.base + "_zhu_en_f", {offset, 1, kRq});
    c.call(pre + "_zhu_en_f", {p2, 1, kRq});
    QCOMPARE(balance(c), 0.0);
}

// One partner's pool: a prepayment of 100.00, an offset that gives 50.00
// back through a return line, and an offset of a receipt that uses 130.00
// (more than the prepayment alone). Every order of approving and unapproving
// the three is tried: a step is refused exactly when it would leave the pool
// below nothing, and the stored figures are those of the steps that went
// through, read by SQL of their own.
void TestSettlementProcedures::poolNeverGoesBelowNothing()
{
    QFETCH(testdb::Server, server);
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    const bool payable = sideName == QLatin1String("payable");
    const QString pre = payable ? QStringLiteral("jxc_cg_yf") : QStringLiteral("jxc_xs_ys");
    AccountSet set(server);
    db::Connection &c = set.conn();
    opening_stock(c, "G1", 500, 5);
    Line l;
    l.qty = 20;   // 200.00 due
    const QString receipt = make_document(c, s.forward, {l});
    l.qty = 10;   // 100.00 back
    const QString ret = make_document(c, s.backward, {l});
    approve(c, s.forward, receipt);
    approve(c, s.backward, ret);
    db::Transaction t(c);
    const QString prepayment = c.call(pre + "_zhu_dh", {1, kRq, 1, 1, ""}).value(0).toString();
    c.call(pre + "_save", {prepayment, kRq, "202601", 1, "预付", 100.0, 1, 1});
    t.commit();
    const QString giveBack = new_settlement(c, s, {{ret, 0, -50}}, 1, 0);
    const QString use = new_settlement(c, s, {{receipt, 0, 130}}, 1, 0);

    // In cents: what each document, approved, adds to the pool.
    struct Doc { QString table, dh; int poolCents; };
    const Doc docs[] = {{pre + "_zhu", prepayment, 10000}, {s.base + "_zhu", giveBack, 5000}, {s.base + "_zhu", use, -13000}};
    const QString poolSql = QStringLiteral("select (select coalesce(sum(je), 0) from %1_zhu where kid = 1 and bit_en = 1) - "
                                           "(select coalesce(sum(M.fk_je), 0) from %2_mx M join %2_zhu Z on Z.dh = M.dh "
                                           "where Z.kid = 1 and Z.bit_en = 1 and Z.bit_yf = 1)")
                                .arg(pre, s.base);
    const QString openSql = QStringLiteral("select ws_je from %1_zhu where dh = ?");
    auto checkStored = [&](const bool approved[3], const QByteArray &where) {
        int pool = 0;
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(c.scalar(QStringLiteral("select bit_en from %1 where dh = ?").arg(docs[i].table), {docs[i].dh}).toInt() == int(approved[i]),
                     where.constData());
            pool += approved[i] ? docs[i].poolCents : 0;
        }
        QVERIFY2(qRound(c.scalar(poolSql).toDouble() * 100) == pool, where.constData());
        QVERIFY2(qRound(c.scalar(openSql.arg(s.forward), {receipt}).toDouble() * 100) == 20000 - (approved[2] ? 13000 : 0), where.constData());
        QVERIFY2(qRound(c.scalar(openSql.arg(s.backward), {ret}).toDouble() * 100) == 10000 - (approved[1] ? 5000 : 0), where.constData());
        // Offsets move no money; the prepayment does.
        QVERIFY2(qRound(balance(c) * 100) == int(s.accountSign) * (approved[0] ? 10000 : 0), where.constData());
    };

    // Each order of the six steps in which a document is approved before it is unapproved.
    QList<int> steps{0, 1, 2, 3, 4, 5};   // i < 3: approve docs[i]; else unapprove docs[i - 3]
    int orders = 0;
    do {
        bool seen[3] = {false, false, false};
        bool valid = true;
        for (int st : steps) {
            if (st < 3)
                seen[st] = true;
            else if (!seen[st - 3])
                valid = false;
        }
        if (!valid)
            continue;
        ++orders;
        bool approved[3] = {false, false, false};
        QByteArray where;
        for (int st : steps) {
            const int i = st % 3;
            const bool approving = st < 3;
            where += (approving ? " +" : " -") + QByteArray::number(i);
            if (approved[i] == approving)
                continue;   // its approval was refused earlier
            int after = 0;
            for (int k = 0; k < 3; ++k)
                after += (k == i ? approving : approved[k]) ? docs[k].poolCents : 0;
            const QString proc = docs[i].table + (approving ? "_en" : "_en_f");
            const QString r = refusal([&] { c.call(proc, {docs[i].dh, 1, kRq, 0}); });
            if (after >= 0) {
                QVERIFY2(r.isEmpty(), qPrintable(where + ": " + r));
                approved[i] = approving;
            } else {
                // The prepayment's refusal names the offsets that use it.
                QVERIFY2(r.contains(i == 0 ? QStringLiteral("已被") : QStringLiteral("未冲余额")), qPrintable(where + ": " + r));
            }
            checkStored(approved, where);
        }
        // Back to nothing approved, in an order that is always allowed.
        for (int i : {2, 1, 0})
            if (approved[i])
                c.call(docs[i].table + "_en_f", {docs[i].dh, 1, kRq, 0});
    } while (std::next_permutation(steps.begin(), steps.end()));
    QCOMPARE(orders, 90);

    // The refusal of the giving-back offset's unapproval, in the approval's words.
    c.call(docs[0].table + "_en", {prepayment, 1, kRq, 0});
    c.call(docs[1].table + "_en", {giveBack, 1, kRq, 0});
    c.call(docs[2].table + "_en", {use, 1, kRq, 0});
    const QString r = refusal([&] { c.call(docs[1].table + "_en_f", {giveBack, 1, kRq, 0}); });
    QCOMPARE(r, QStringLiteral("本单据退回的%1金额50.00超过%2未冲余额20.00，请先反审核使用该款项的%1单据。")
                    .arg(payable ? QStringLiteral("预付冲应付") : QStringLiteral("预收冲应收"),
                         payable ? QStringLiteral("该供应商预付款") : QStringLiteral("该客户预收款")));
}

// Once February is the open period, a document dated in January is neither
// numbered, saved nor approved (nor settled in cash), whatever its kind;
// nothing of it is stored. A February document goes through.
void TestSettlementProcedures::closedPeriodsRefuseWrites()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int bank = set.addBank();
    const int income = set.category("1001");
    const int expense = set.category("1002");
    opening_stock(c, "G1", 500, 5);
    const QString rk = make_document(c, "jxc_cg_rk", {Line{}});
    const QString ck = make_document(c, "jxc_xs_ck", {Line{}});
    approve(c, "jxc_cg_rk", rk);
    approve(c, "jxc_xs_ck", ck);

    using SaveFn = std::function<void(const QString &dh, const QString &rq)>;
    auto goods = [&](const QString &base) -> SaveFn {
        return [&c, base](const QString &dh, const QString &rq) {
            Line l;
            l.bookQty = 500;
            c.call(base + "_save", save_args(c, base, dh, l, rq, QString()));
        };
    };
    auto settlement = [&](const QString &base, const QString &doc) -> SaveFn {
        return [&c, base, doc](const QString &dh, const QString &rq) {
            c.call(base + "_save", {dh, doc, 0, 1, 1, 1, "m", rq, QString(rq.left(4) + rq.mid(5, 2)), 1, "fp", "zy", 1, 1, 0, "x"});
        };
    };
    auto prepayment = [&](const QString &base) -> SaveFn {
        return [&c, base](const QString &dh, const QString &rq) { c.call(base + "_save", {dh, rq, "202601", 1, "预付", 100.0, 1, 1}); };
    };
    struct Kind
    {
        QString header, numbering, lines;
        SaveFn save;
        bool cash = false;   // approved through the cash settlement too
    };
    const QList<Kind> kinds{
        {"jxc_cg_rk_zhu", "jxc_cg_rk_zhu_dh", "jxc_cg_rk_mx", goods("jxc_cg_rk"), true},
        {"jxc_xs_ck_zhu", "jxc_xs_ck_zhu_dh", "jxc_xs_ck_mx", goods("jxc_xs_ck"), true},
        {"jxc_cg_yd_zhu", "jxc_cg_yd_zhu_dh", "jxc_cg_yd_mx", goods("jxc_cg_yd")},
        {"jxc_kc_db_zhu", "jxc_kc_db_zhu_dh", "jxc_kc_db_mx", goods("jxc_kc_db")},
        {"jxc_kc_pd_zhu", "jxc_kc_pd_zhu_dh", "jxc_kc_pd_mx", goods("jxc_kc_pd")},
        {"jxc_cg_yy_zhu", "jxc_cg_yy_zhu_dh", "jxc_cg_yy_mx", settlement("jxc_cg_yy", rk)},
        {"jxc_xs_ss_zhu", "jxc_xs_ss_zhu_dh", "jxc_xs_ss_mx", settlement("jxc_xs_ss", ck)},
        {"jxc_cg_yf_zhu", "jxc_cg_yf_zhu_dh", QString(), prepayment("jxc_cg_yf")},
        {"jxc_xs_ys_zhu", "jxc_xs_ys_zhu_dh", QString(), prepayment("jxc_xs_ys")},
        {"a_bank_zhu", "a_bank_zhu_dh", QString(),
         [&](const QString &dh, const QString &rq) { c.call("a_bank_save", {dh, rq, "fp", "存现", 50.0, bank, 1, 1, 1}); }},
        {"a_qtsr_zhu", "A_qtsr_zhu_dh", "a_qtsr_mx",
         [&](const QString &dh, const QString &) { c.call("a_qtsr_save", {dh, income, 40.0, 1, 1, "a", "fp", "zy", 1, 1, "其他收入"}); }},
        {"a_fykz_zhu", "A_fykz_zhu_dh", "a_fykz_mx",
         [&](const QString &dh, const QString &) { c.call("a_fykz_save", {dh, expense, 30.0, 1, 1, "c", 1, "fp", "zy", 1, 1, "费用开支"}); }},
    };
    auto make = [&](const Kind &k, const QString &rq) {
        db::Transaction t(c);
        const QString dh = c.call(k.numbering, {1, rq, 1, 1, ""}).value(0).toString();
        if (!k.lines.isEmpty())
            c.execute(QStringLiteral("delete from %1 where dh = ?").arg(k.lines), {dh});
        k.save(dh, rq);
        t.commit();
        return dh;
    };
    // Drafts written while January was open.
    const QString january = QStringLiteral("2026-01-20 10:00:00");
    QStringList drafts;
    for (const Kind &k : kinds)
        drafts << make(k, january);

    c.execute("update csys_qijian set bit_en = 0");
    c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 2, 1)");
    const QString saveText = QStringLiteral("本数据小于当前会计期间，无法保存。");
    const QString approveText = QStringLiteral("本数据小于当前会计期间，无法审核。");
    auto state = [&] {
        QString out = ledger_snapshot(c) + balances_text(c);
        for (const Kind &k : kinds)
            out += c.scalar(QStringLiteral("select count(*) from %1").arg(k.header)).toString() + QLatin1Char('|')
                   + c.scalar(QStringLiteral("select coalesce(sum(bit_en), 0) from %1").arg(k.header)).toString() + QLatin1Char('|')
                   + (k.lines.isEmpty() ? QString() : c.scalar(QStringLiteral("select count(*) from %1").arg(k.lines)).toString()) + QLatin1Char('\n');
        return out;
    };
    for (int i = 0; i < kinds.size(); ++i) {
        const Kind &k = kinds.at(i);
        const QString &dh = drafts.at(i);
        const QString before = state();
        QCOMPARE(refusal([&] { make(k, january); }), saveText);
        QCOMPARE(refusal([&] {
                     db::Transaction t(c);
                     if (!k.lines.isEmpty())
                         c.execute(QStringLiteral("delete from %1 where dh = ?").arg(k.lines), {dh});
                     k.save(dh, january);
                     t.commit();
                 }),
                 saveText);
        QCOMPARE(refusal([&] { c.call(k.header + "_en", {dh, 1, kRq, 0}); }), approveText);
        if (k.cash)
            QCOMPARE(refusal([&] { c.call(k.header + "_xk", {dh, kRq, "202601", 1, 1, 1, 1, 1, 1, 1, "0", "10", "10", "0"}); }), approveText);
        QCOMPARE(state(), before);
        // The same kind in the open month.
        const QString february = make(k, QStringLiteral("2026-02-03 10:00:00"));
        c.call(k.header + "_en", {february, 1, kRq, 0});
        QCOMPARE(c.scalar(QStringLiteral("select bit_en from %1 where dh = ?").arg(k.header), {february}).toInt(), 1);
    }
    verify_ledger(c);
}

QTEST_GUILESS_MAIN(TestSettlementProcedures)
#include "tst_settlement_procedures.moc"
