// The demonstration business posts cleanly and leaves a consistent ledger.
#include "AccountFixture.h"
#include "tools/zqsetup/DemoData.h"

#include <QtTest>

using namespace accttest;

class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void demoSetIsConsistent_data() { testdb::add_server_rows(); }
    void demoSetIsConsistent();
};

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

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demo_data.moc"
