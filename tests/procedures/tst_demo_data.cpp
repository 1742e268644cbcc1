// The demonstration business posts cleanly and leaves a consistent ledger.
#include "AccountFixture.h"
#include "tools/zqsetup/DemoData.h"

#include <QSqlQuery>
#include <QtTest>

using namespace accttest;

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void demoSetIsConsistent_data() { testdb::add_server_rows(); }
    void demoSetIsConsistent();
    void moneyDocumentsAgree_data() { testdb::add_server_rows(); }
    void moneyDocumentsAgree();
};

namespace {

zqsetup::DemoSize money_size()
{
    zqsetup::DemoSize size;
    size.goods = 60;
    size.months = 2;
    size.documentsPerMonth = 90;
    return size;
}

// Every money document of the set with its amount, in number order: two
// sets made from one seed must list the same.
QStringList money_fingerprint(db::Connection &c)
{
    QStringList rows;
    for (const char *table : {"jxc_cg_yf_zhu", "jxc_xs_ys_zhu", "jxc_cg_yy_zhu", "jxc_xs_ss_zhu", "a_bank_zhu", "a_qtsr_zhu", "a_fykz_zhu"}) {
        QSqlQuery q = c.exec(QStringLiteral("select dh, rq, je, bit_en from %1 order by dh").arg(QString::fromLatin1(table)));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble(), 0, 'f', 2).arg(q.value(3).toInt());
    }
    for (const char *sql : {"select yw_dh, zk_je, fk_je from jxc_cg_yy_mx order by autoid", "select yw_dh, zk_je, fk_je from jxc_xs_ss_mx order by autoid"}) {
        QSqlQuery q = c.exec(QString::fromLatin1(sql));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.value(1).toDouble(), 0, 'f', 2).arg(q.value(2).toDouble(), 0, 'f', 2);
    }
    QSqlQuery q = c.exec(QStringLiteral("select name, qc_je, je from zl_zhanghu order by autoid"));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.value(1).toDouble(), 0, 'f', 2).arg(q.value(2).toDouble(), 0, 'f', 2);
    return rows;
}

struct SettledSide
{
    const char *view, *forward, *backward, *header, *lines;
};

} // namespace

void TestDemoData::demoSetIsConsistent()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqdemo"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    zqsetup::DemoSize size;
    size.months = 1;
    size.documentsPerMonth = 60;
    zqsetup::fill_demo_data(c, size);

    QCOMPARE(c.scalar("select count(*) from zl_hp").toInt(), size.goods);
    QVERIFY(c.scalar("select count(*) from jxc_xs_ck_zhu where bit_en = 1").toInt() > 5);
    QVERIFY(c.scalar("select count(*) from jxc_cg_rk_zhu where bit_en = 1").toInt() > 5);
    QCOMPARE(c.scalar("select count(distinct kind) from zl_hp_hj").toInt(), 3);
    verify_ledger(c);
    const double view = c.scalar("select sum(kc_sl) from vjxc_kucun_zhu").toDouble();
    const double batches = c.scalar("select sum(h_sl - h_sl_c) from jxc_kucun").toDouble();
    QVERIFY(qAbs(view - batches) < 1e-6);
    QVERIFY(!c.hasRows("select 1 from jxc_kucun_hz where kc_sl < -0.000001"));
    if (server.label == QLatin1String("sqlite")) {
        QCOMPARE(c.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
        QVERIFY(!c.hasRows("pragma foreign_key_check"));
    }

    // The same seed gives the same business.
    testdb::ScratchDatabase again(server, QStringLiteral("zqdemo"));
    again.connection().runScript(account_script());
    zqsetup::fill_demo_data(again.connection(), size);
    QCOMPARE(again.connection().scalar("select sum(kc_je) from zl_hp").toDouble(), c.scalar("select sum(kc_je) from zl_hp").toDouble());
}

// The money side of the demonstration set: settlements agree with the
// documents they settle, accounts with their movements, and the reports
// that read them have rows.
void TestDemoData::moneyDocumentsAgree()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqdemo"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    const zqsetup::DemoSize size = money_size();
    zqsetup::fill_demo_data(c, size);

    // Every kind of money document is there, approved.
    for (const char *table : {"jxc_cg_yf_zhu", "jxc_xs_ys_zhu", "jxc_cg_yy_zhu", "jxc_xs_ss_zhu", "a_bank_zhu", "a_qtsr_zhu", "a_fykz_zhu"})
        QVERIFY2(c.scalar(QStringLiteral("select count(*) from %1 where bit_en = 1").arg(QString::fromLatin1(table))).toInt() > 0, table);
    QVERIFY(c.hasRows("select 1 from jxc_cg_yy_zhu where bit_yf = 1 and bit_en = 1 union all select 1 from jxc_xs_ss_zhu where bit_yf = 1 and bit_en = 1"));
    QVERIFY(c.hasRows("select 1 from jxc_cg_yy_zhu where bit_en = 0 union all select 1 from jxc_xs_ss_zhu where bit_en = 0 "
                      "union all select 1 from a_fykz_zhu where bit_en = 0"));
    QVERIFY(c.scalar("select count(*) from zl_qy_gys where qc_je > 0").toInt() > 3);
    QVERIFY(c.scalar("select count(*) from zl_qy_kehu where qc_je > 0").toInt() > 5);
    QCOMPARE(c.scalar("select count(*) from zl_zhanghu where qc_je > 0").toInt(), 2);

    // Open amounts: the view, the document headers and the approved
    // settlement lines tell one story; drafts settle nothing.
    const SettledSide sides[] = {{"vjxc_cg_rkth_zhu", "jxc_cg_rk_zhu", "jxc_cg_th_zhu", "jxc_cg_yy_zhu", "jxc_cg_yy_mx"},
                                 {"vjxc_xs_ckth_zhu", "jxc_xs_ck_zhu", "jxc_xs_th_zhu", "jxc_xs_ss_zhu", "jxc_xs_ss_mx"}};
    for (const SettledSide &s : sides) {
        const QString view = QString::fromLatin1(s.view), header = QString::fromLatin1(s.header), lines = QString::fromLatin1(s.lines);
        const QString settled = QStringLiteral("coalesce((select sum(M.fk_je + M.zk_je) from %1 M join %2 Z on Z.dh = M.dh where Z.bit_en = 1 and M.yw_dh = D.dh), 0)")
                                    .arg(lines, header);
        for (int ret = 0; ret < 2; ++ret) {
            const QString doc = QString::fromLatin1(ret ? s.backward : s.forward);
            const QString sign = ret ? QStringLiteral("-") : QString();
            const QString bad = QStringLiteral("select D.dh from %1 D join %2 V on V.dh = D.dh where abs(%3D.ys_je - %4 - V.ws_je) > 0.005 "
                                               "or abs(%3D.ws_je - V.ws_je) > 0.005 or abs(D.ws_je - (D.ys_je - D.ss_je - D.dhzk_je)) > 0.005")
                                    .arg(doc, view, sign, settled);
            QVERIFY2(!c.hasRows(bad), qPrintable(doc + QLatin1Char(' ') + c.scalar(bad).toString()));
            QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where ws_je < -0.005").arg(doc)), qPrintable(doc));
        }
        // Some documents settled in full, some in part, some open.
        const QString doc = QString::fromLatin1(s.forward);
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and ss_je > 0 and abs(ws_je) < 0.005").arg(doc)));
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and ss_je > 0 and ws_je > 0.005").arg(doc)));
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and ss_je = 0 and dhzk_je = 0 and ws_je > 0.005").arg(doc)));
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and ss_je > 0").arg(QString::fromLatin1(s.backward))));
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1 where ws_je > 0.005").arg(view)));
    }

    // Each account: its opening amount plus the movements of its approved
    // documents is its balance.
    QSqlQuery q = c.exec(QStringLiteral("select A.name, A.qc_je + A.je, coalesce((select sum(R.je_r - R.je_c) from va_rijirep R where R.zhname = A.name), 0) "
                                        "from zl_zhanghu A order by A.autoid"));
    int accounts = 0;
    while (q.next()) {
        ++accounts;
        QVERIFY2(qAbs(q.value(1).toDouble() - q.value(2).toDouble()) < 0.005,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())));
    }
    q.finish();
    QCOMPARE(accounts, 2);
    for (const char *kind : {"期初金额", "采购预付", "采购付款", "销售预收", "销售收款", "现金银行", "费用开支", "其他收入"})
        QVERIFY2(c.hasRows("select 1 from va_rijirep where yw_kind = ?", {QString::fromUtf8(kind)}), kind);

    // What the payables, receivables, income and expense reports read.
    for (const char *kind : {"期初应付", "采购入库", "预付款", "应付冲款"})
        QVERIFY2(c.hasRows("select 1 from vrep_cg_yy where yw_kind = ?", {QString::fromUtf8(kind)}), kind);
    for (const char *kind : {"期初应收", "销售出库", "预收款", "应收冲款"})
        QVERIFY2(c.hasRows("select 1 from vrep_xs_ss where yw_kind = ?", {QString::fromUtf8(kind)}), kind);
    QVERIFY(c.scalar("select count(distinct s_code) from va_qtsr_mx_v").toInt() > 1);
    QCOMPARE(c.scalar("select count(distinct substr(s_code, 1, 4)) from va_fykz_mx_v").toInt(), 2);
    QVERIFY(!c.hasRows("select 1 from a_qtsr_mx M join zl_shzhi S on S.autoid = M.kindid where S.bit_sh <> 1"));
    QVERIFY(!c.hasRows("select 1 from a_fykz_mx M join zl_shzhi S on S.autoid = M.kindid where S.bit_sh <> 0"));
    QVERIFY(!c.hasRows("select 1 from zl_shzhi where caption <> code || '-' || name or id <> autoid"));

    if (server.label == QLatin1String("sqlite")) {
        QCOMPARE(c.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
        QVERIFY(!c.hasRows("pragma foreign_key_check"));
    }

    // The same seed gives the same money documents; another seed does not.
    testdb::ScratchDatabase again(server, QStringLiteral("zqdemo"));
    again.connection().runScript(account_script());
    zqsetup::fill_demo_data(again.connection(), size);
    const QStringList expected = money_fingerprint(c);
    QCOMPARE(money_fingerprint(again.connection()), expected);
    testdb::ScratchDatabase other(server, QStringLiteral("zqdemo"));
    other.connection().runScript(account_script());
    zqsetup::DemoSize otherSize = size;
    otherSize.seed += 1;
    zqsetup::fill_demo_data(other.connection(), otherSize);
    QVERIFY(money_fingerprint(other.connection()) != expected);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demo_data.moc"
