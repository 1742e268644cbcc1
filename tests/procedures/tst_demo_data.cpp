// The demonstration business posts cleanly and leaves a consistent ledger.
#include "AccountFixture.h"
#include "common/ChineseText.h"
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
    void businessReachesItsDate_data() { testdb::add_server_rows(); }
    void businessReachesItsDate();
    void setUpDateCanBePinned();
    void documentsPassTheWindowsChecks_data() { testdb::add_server_rows(); }
    void documentsPassTheWindowsChecks();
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

// The header tables of the goods and the money documents.
const char *const kHeaders[] = {"jxc_cg_yd_zhu", "jxc_cg_rk_zhu", "jxc_cg_th_zhu", "jxc_xs_bj_zhu", "jxc_xs_yd_zhu", "jxc_xs_ck_zhu",
                                "jxc_xs_th_zhu", "jxc_kc_db_zhu", "jxc_kc_pd_zhu", "jxc_cg_yf_zhu", "jxc_xs_ys_zhu", "jxc_cg_yy_zhu",
                                "jxc_xs_ss_zhu", "a_bank_zhu",    "a_qtsr_zhu",    "a_fykz_zhu"};

// Every document header of the set (number, date, approval), in table and
// number order.
QStringList document_fingerprint(db::Connection &c)
{
    QStringList rows;
    for (const char *table : kHeaders) {
        QSqlQuery q = c.exec(QStringLiteral("select dh, rq, bit_en from %1 order by dh").arg(QString::fromLatin1(table)));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(table), q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    return rows;
}

QString day_text(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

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
            // Exact to the cent: nothing open by a fraction of a cent, and the
            // stored open amount is due less settled, to the last digit.
            QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where (ws_je > 0 and ws_je < 0.01) or (ws_je < 0 and ws_je > -0.01) "
                                               "or ws_je <> round(ys_je - ss_je - dhzk_je, 2) or ys_je <> round(ys_je, 2)")
                                    .arg(doc)),
                     qPrintable(doc));
        }
        QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where (ws_je > 0 and ws_je < 0.01) or (ws_je < 0 and ws_je > -0.01) "
                                           "or ws_je <> round(ws_je, 2) or ss_je <> round(ss_je, 2)")
                                .arg(view)),
                 qPrintable(view));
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

// The business runs through the twelve calendar months up to its set-up
// date and shows every kind of document on that date; its goods have their
// pinyin codes and base-unit rows, its outlets two warehouses each with
// transfers between them, and its documents name existing operators.
void TestDemoData::businessReachesItsDate()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqdemo"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    zqsetup::DemoSize size;
    size.goods = 60;
    size.documentsPerMonth = 15;
    size.until = QDate(2026, 2, 3); // early in a month, the year before in the span
    zqsetup::fill_demo_data(c, size);
    const QString today = day_text(size.until), tomorrow = day_text(size.until.addDays(1));

    // The accounting periods: March 2025 to February 2026, the last one open.
    QSqlQuery q = c.exec(QStringLiteral("select nian, yue, bit_en from csys_qijian order by nian, yue"));
    QStringList periods;
    while (q.next())
        periods << QStringLiteral("%1-%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
    q.finish();
    QCOMPARE(periods, QStringList({"2025-3:0", "2025-4:0", "2025-5:0", "2025-6:0", "2025-7:0", "2025-8:0", "2025-9:0", "2025-10:0",
                                   "2025-11:0", "2025-12:0", "2026-1:0", "2026-2:1"}));

    // Approved receipts and shipments in every month, nothing after the set-up
    // date, the opening stock the day before the first month.
    for (int m = 0; m < 12; ++m) {
        const QDate first = QDate(2025, 3, 1).addMonths(m);
        for (const char *table : {"jxc_cg_rk_zhu", "jxc_xs_ck_zhu"})
            QVERIFY2(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and rq >= ? and rq < ?").arg(QString::fromLatin1(table)),
                               {day_text(first), day_text(first.addMonths(1))}),
                     qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(table), day_text(first))));
    }
    for (const char *table : kHeaders) {
        const QString t = QString::fromLatin1(table);
        QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where rq >= ?").arg(t), {tomorrow}), table);
        // The windows open on the set-up date: approved documents of every kind.
        QVERIFY2(c.hasRows(QStringLiteral("select 1 from %1 where bit_en = 1 and rq >= ? and rq < ?").arg(t), {today, tomorrow}), table);
        // Every document names an operator who exists.
        QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where uid is null or uid not in (select autoid from csys_user)").arg(t)), table);
    }
    QCOMPARE(c.scalar("select min(rq) from jxc_kucun_csh").toString().left(10), QStringLiteral("2025-02-28"));
    QCOMPARE(c.scalar("select max(rq) from jxc_kucun_csh").toString().left(10), QStringLiteral("2025-02-28"));

    // Goods: the pinyin initials of the name as quick-search code, and a row
    // for the base unit at ratio 1.
    QCOMPARE(c.scalar("select h_pym from zl_hp where h_code = 'H00001'").toString(), QStringLiteral("ptqb1"));
    q = c.exec(QStringLiteral("select h_name, h_pym from zl_hp order by autoid"));
    while (q.next())
        QCOMPARE(q.value(1).toString(), pinyin_initials(q.value(0).toString()));
    q.finish();
    QVERIFY(c.hasRows("select 1 from zl_hp where h_pym like 'ptdsj%'")); // 普通订书机: look-up by initials
    QVERIFY(!c.hasRows("select 1 from zl_hp H where not exists (select 1 from zl_hp_hj J where J.hid = H.autoid and J.hjid = H.h_jid "
                       "and J.bv = 1 and J.kind = '固定比例')"));

    // Two or more warehouses in every outlet, approved transfers between
    // the warehouses of each outlet, and stock in both warehouses of each.
    QVERIFY(!c.hasRows("select 1 from csys_wd W where (select count(*) from zl_ck K where K.wid = W.autoid) < 2"));
    const int outlets = c.scalar("select count(*) from csys_wd").toInt();
    QCOMPARE(outlets, 3);
    QCOMPARE(c.scalar("select count(distinct F.wid) from jxc_kc_db_mx M join jxc_kc_db_zhu Z on Z.dh = M.dh "
                      "join zl_ck F on F.autoid = M.ckid join zl_ck T on T.autoid = M.ckid_m "
                      "where Z.bit_en = 1 and F.wid = T.wid and F.autoid <> T.autoid")
                 .toInt(),
             outlets);
    QCOMPARE(c.scalar("select count(distinct ckid) from jxc_kucun_hz where kc_sl > 0").toInt(), c.scalar("select count(*) from zl_ck").toInt());
    verify_ledger(c);

    // One date, one business; another date moves it.
    testdb::ScratchDatabase again(server, QStringLiteral("zqdemo"));
    again.connection().runScript(account_script());
    zqsetup::fill_demo_data(again.connection(), size);
    const QStringList expected = document_fingerprint(c);
    QCOMPARE(document_fingerprint(again.connection()), expected);
    testdb::ScratchDatabase later(server, QStringLiteral("zqdemo"));
    later.connection().runScript(account_script());
    zqsetup::DemoSize laterSize = size;
    laterSize.until = size.until.addMonths(1);
    zqsetup::fill_demo_data(later.connection(), laterSize);
    QVERIFY(later.connection().hasRows("select 1 from jxc_xs_ck_zhu where rq >= '2026-03-03' and rq < '2026-03-04'"));
    QVERIFY(!later.connection().hasRows("select 1 from jxc_xs_ck_zhu where rq < '2025-04-01'"));
}

// The set-up date is today unless ZQ_DEMO_DATE names a valid date.
void TestDemoData::setUpDateCanBePinned()
{
    const QByteArray saved = qgetenv("ZQ_DEMO_DATE");
    qputenv("ZQ_DEMO_DATE", "2025-07-15");
    QCOMPARE(zqsetup::demo_date(), QDate(2025, 7, 15));
    qputenv("ZQ_DEMO_DATE", "15.07.2025");
    QCOMPARE(zqsetup::demo_date(), QDate::currentDate());
    qunsetenv("ZQ_DEMO_DATE");
    QCOMPARE(zqsetup::demo_date(), QDate::currentDate());
    if (!saved.isNull())
        qputenv("ZQ_DEMO_DATE", saved);
}

// What the windows and the procedures refuse, the demonstration business
// never holds: a line whose quantity in its unit is 0 beside a base quantity
// (stock-takings count in the base unit only), a transfer to or from a
// warehouse of another outlet than the document's, a return of an
// unapproved source, offsets beyond the partner's prepayments, a document
// dated before the period that was open when it was written (each month
// has its documents, so none was refused for its date).
void TestDemoData::documentsPassTheWindowsChecks()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqdemo"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    zqsetup::DemoSize size;
    size.goods = 60;
    size.documentsPerMonth = 20;
    size.until = QDate(2026, 2, 3);
    zqsetup::fill_demo_data(c, size);

    for (const char *lines : {"jxc_cg_yd_mx", "jxc_cg_rk_mx", "jxc_cg_th_mx", "jxc_xs_bj_mx", "jxc_xs_yd_mx", "jxc_xs_ck_mx", "jxc_xs_th_mx",
                              "jxc_kc_db_mx"}) {
        const QString t = QString::fromLatin1(lines);
        QVERIFY2(c.scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt() > 0, lines);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1 where jy_h_sl = 0 and h_sl <> 0").arg(t)).toInt(), 0);
        // The base quantity is the quantity in the unit times its ratio.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1 where abs(jy_h_sl * jy_h_bv - h_sl) > 0.0001").arg(t)).toInt(), 0);
    }
    QVERIFY(c.scalar("select count(*) from jxc_kc_db_zhu where bit_en = 1").toInt() > 3);
    QCOMPARE(c.scalar("select count(*) from jxc_kc_db_mx M join jxc_kc_db_zhu Z on Z.dh = M.dh join zl_ck F on F.autoid = M.ckid "
                      "join zl_ck T on T.autoid = M.ckid_m where F.wid <> Z.wid or T.wid <> Z.wid or M.ckid = M.ckid_m")
                 .toInt(),
             0);
    for (const auto &[ret, source] : {std::pair{"jxc_cg_th", "jxc_cg_rk"}, std::pair{"jxc_xs_th", "jxc_xs_ck"}})
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1_mx M join %1_zhu Z on Z.dh = M.dh where Z.bit_en = 1 "
                                         "and coalesce(M.old_dh, '') <> '' and not exists (select 1 from %2_zhu S where S.dh = M.old_dh and S.bit_en = 1)")
                              .arg(QString::fromLatin1(ret), QString::fromLatin1(source)))
                     .toInt(),
                 0);
    for (const auto &[offsets, prepayments] : {std::pair{"jxc_cg_yy", "jxc_cg_yf_zhu"}, std::pair{"jxc_xs_ss", "jxc_xs_ys_zhu"}}) {
        QVERIFY(c.hasRows(QStringLiteral("select 1 from %1_zhu where bit_yf = 1 and bit_en = 1").arg(QString::fromLatin1(offsets))));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from (select Z.kid, sum(M.fk_je) used from %1_mx M join %1_zhu Z on Z.dh = M.dh "
                                         "where Z.bit_en = 1 and Z.bit_yf = 1 group by Z.kid) U where U.used > 0.005 + coalesce((select sum(P.je) "
                                         "from %2 P where P.kid = U.kid and P.bit_en = 1), 0)")
                              .arg(QString::fromLatin1(offsets), QString::fromLatin1(prepayments)))
                     .toInt(),
                 0);
    }
    // Every month has the goods and money documents of each kind the
    // generator writes monthly (a few money documents stay drafts).
    for (int m = 0; m < size.months; ++m) {
        const QDate first = QDate(2025, 3, 1).addMonths(m);
        for (const char *table : {"jxc_cg_rk_zhu", "jxc_xs_ck_zhu", "jxc_cg_yf_zhu", "jxc_xs_ys_zhu", "a_bank_zhu", "a_qtsr_zhu", "a_fykz_zhu",
                                  "jxc_cg_yy_zhu", "jxc_xs_ss_zhu"})
            QVERIFY2(c.hasRows(QStringLiteral("select 1 from %1 where rq >= ? and rq < ?").arg(QString::fromLatin1(table)),
                               {day_text(first), day_text(first.addMonths(1))}),
                     qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(table), day_text(first))));
    }
    // The set-up date's month is the open period.
    QCOMPARE(c.scalar("select nian * 100 + yue from csys_qijian where bit_en = 1").toInt(), 202602);
    verify_ledger(c);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demo_data.moc"
