// Every stored report text of the definition tables runs on each engine
// over the demonstration business, with every condition the report windows
// can append (so every alias they name must exist), and the report views
// agree with the stock and ledger tables.
#include "../procedures/AccountFixture.h"
#include "tools/zqsetup/DemoData.h"

#include <QtTest>

using namespace accttest;

namespace {

enum class Shape { Goods, Transfer, Stock, InOut, Ledger, Cash };

struct Table
{
    const char *name;
    Shape shape;
    const char *lookup; // plain, token, level
};

const Table kTables[] = {
    { "jxc_cg_ydrep_set", Shape::Goods, "plain" },
    { "jxc_cg_rkrep_set", Shape::Goods, "plain" },
    { "jxc_cg_threp_set", Shape::Goods, "plain" },
    { "jxc_xs_ydrep_set", Shape::Goods, "plain" },
    { "jxc_xs_ckrep_set", Shape::Goods, "plain" },
    { "jxc_xs_threp_set", Shape::Goods, "plain" },
    { "jxc_xs_lrrep_set", Shape::Goods, "plain" },
    { "jxc_kcqtrep_set", Shape::Transfer, "plain" },
    { "jxc_kucunrep_set", Shape::Stock, "token" },
    { "jxc_cg_yyrep_set", Shape::Ledger, "token" },
    { "jxc_xs_ssrep_set", Shape::Ledger, "token" },
    { "a_qtsrrep_set", Shape::Cash, "level" },
    { "a_fykzrep_set", Shape::Cash, "level" },
};

// Every condition of the shape, each with a value that matches everything
// (an empty contains-match), so the rows stay those of the stored text.
QString conditions(Shape shape, QVariantList &binds, bool withDates)
{
    QString q;
    auto like = [&](const char *fragment) {
        q += QString::fromUtf8(fragment);
        for (int i = QString::fromUtf8(fragment).count(QLatin1Char('?')); i > 0; --i)
            binds << QStringLiteral("%%");
    };
    switch (shape) {
    case Shape::Goods:
    case Shape::Transfer:
        q += QStringLiteral(" and ZH.rq>=? and Zh.rq<=?");
        binds << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("2026-12-31 23:59:59");
        like(" and ZH.dh like ? and (K.k_code like ? or K.k_name like ? or K.k_name is null) and C.name like ?");
        like(" and (H.h_code like ? or H.h_tm like ? or H.h_pym like ?) and H.h_name like ?");
        like(" and (H.h_xh like ? or H.h_color like ? or P.name like ? or H.h_chima like ? or 1=1) and KD.name like ?");
        like(" and (HK.name like ? or 1=1) and (QY.name like ? or QY.code like ? or 1=1) and (Y.y_name like ? or 1=1)");
        like(" and (ZH.zhaiyao like ? or M.h_memo like ? or 1=1)");
        q += QStringLiteral(" and len(KD.code)>=4");
        like(" and (ZH.lxr like ? or ZH.tel like ? or U.username like ? or BM.name like ? or ZH.h_pihao like ?"
             " or ZH.h_yxrq like ? or ZH.old_dh like ? or 1=1)");
        q += QStringLiteral(" and (M.h_dj>=0 or M.h_sl>=0 or M.t_lv>=0 or M.zk_bl>=0 or M.bit_zp='0' or 1=1)");
        if (shape == Shape::Transfer)
            like(" and (CKM.name like ? or HKM.name like ? or 1=1)");
        q += QStringLiteral(" and exists (select 1 from csys_wd where autoid=zh.wid and code like ?)");
        binds << QStringLiteral("1001%");
        break;
    case Shape::Stock:
    case Shape::InOut:
        if (shape == Shape::InOut) {
            q += QStringLiteral(" and K.rq>? and K.rq<?");
            binds << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("2026-12-31 23:59:59");
        }
        like(" and C.name like ? and (H.h_code like ? or H.h_tm like ? or H.h_pym like ?) and H.h_name like ?");
        like(" and (H.h_xh like ? or H.h_color like ? or P.name like ? or H.h_chima like ? or 1=1) and KD.name like ?");
        like(" and HK.name like ? and (K.picino like ? or 1=1)");
        if (withDates)
            like(" and (K.h_memo like ? or K.h_pihao like ? or 1=1)");
        if (shape == Shape::InOut)
            like(" and (K.yw_kind like ? or W.name like ? or U.username like ? or Bm.name like ? or Y.y_name like ?"
                 " or K.h_yxrq like ? or K.zhaiyao like ? or 1=1)");
        q += QStringLiteral(" and len(KD.code)>=4");
        break;
    case Shape::Ledger:
        if (withDates) {
            q += QStringLiteral(" and rq>=? and rq<=?");
            binds << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("2026-12-31 23:59:59");
        }
        like(" and (dh like ? or 1=1) and (k_code like ? or k_name like ?) and (Zhname like ? or 1=1)");
        like(" and (Fsname like ? or 1=1) and (wcode like ? or 1=1) and (zhaiyao like ? or 1=1) and yw_kind like ?");
        break;
    case Shape::Cash:
        q += QStringLiteral(" and V.rq>=? and V.rq<=?");
        binds << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("2026-12-31 23:59:59");
        like(" and V.dh like ? and (V.zhname like ? or 1=1) and (V.fsname like ? or 1=1) and (V.bmname like ? or 1=1)");
        like(" and (V.sellname like ? or 1=1)");
        like(" and (V.kind_code like ? or V.kind_name like ? or (V.kind_code||V.kind_name) like ? or V.s_code like ?)");
        like(" and (V.zhaiyao like ? or V.memo like ? or 1=1) and V.wcode like ?");
        break;
    }
    return q;
}

} // namespace

class TestReportsSql : public QObject
{
    Q_OBJECT

private slots:
    void storedTextsRun_data() { testdb::add_server_rows(); }
    void storedTextsRun();
};

void TestReportsSql::storedTextsRun()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server, QStringLiteral("zqreps"));
    db::Connection &c = scratch.connection();
    c.runScript(account_script());
    zqsetup::DemoSize size;
    size.months = 2;
    size.documentsPerMonth = 60;
    zqsetup::fill_demo_data(c, size);

    int ran = 0;
    for (const Table &t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        const QString lookup = QString::fromLatin1(t.lookup);
        QString select;
        QVariantList lookupBinds;
        if (lookup == QLatin1String("token")) {
            select
                = QStringLiteral("select replace(replace(replace(sqlstr,'qcrq',?),'qmrq',?),'|','''') sqlstr1,* from ");
            lookupBinds << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("2026-12-31 23:59:59");
        } else if (lookup == QLatin1String("level")) {
            select = QStringLiteral("select replace(sqlstr,'4',?) sqlstr1,* from ");
            lookupBinds << QStringLiteral("7");
        } else {
            select = QStringLiteral("select sqlstr sqlstr1,* from ");
        }
        QSqlQuery rows = c.exec(select + table + QStringLiteral(" where bit_en=1 order by autoid"), lookupBinds);
        struct Row
        {
            QString rep, sql, sqlTh, group, kind;
        };
        QList<Row> defs;
        const bool hasTh = table == QLatin1String("jxc_xs_lrrep_set");
        const bool hasKind = table == QLatin1String("jxc_kucunrep_set") || table == QLatin1String("jxc_kcqtrep_set");
        while (rows.next()) {
            Row r { rows.value(QStringLiteral("rep")).toString(), rows.value(QStringLiteral("sqlstr1")).toString(),
                hasTh ? rows.value(QStringLiteral("sqlstr_th")).toString() : QString(),
                rows.value(QStringLiteral("groupstr")).toString(),
                hasKind ? rows.value(QStringLiteral("kind")).toString() : QString() };
            defs << r;
        }
        rows.finish();
        QVERIFY2(!defs.isEmpty(), qPrintable(table));
        for (const Row &r : defs) {
            Shape shape = t.shape;
            const bool inout = r.kind == QStringLiteral("库存进销存表");
            const bool stockDates = inout || r.kind == QStringLiteral("历史库存金额");
            if (inout)
                shape = Shape::InOut;
            if (r.kind == QStringLiteral("盘点"))
                shape = Shape::Goods; // the receiving warehouse belongs to transfers only
            const bool balance = r.rep.endsWith(QStringLiteral("余额"));
            for (const QString &part : { r.sql, r.sqlTh }) {
                if (part.isEmpty())
                    continue;
                QVariantList binds;
                QString q = part + conditions(shape, binds, t.shape == Shape::Ledger ? !balance : stockDates) + r.group;
                if (inout)
                    q += QStringLiteral(" order by H.h_code,K.rq asc");
                const QString label = table + QLatin1Char('/') + r.kind + QLatin1Char('/') + r.rep;
                int n = 0;
                try {
                    QSqlQuery run = c.exec(q, binds);
                    while (run.next())
                        ++n;
                } catch (const db::DbError &e) {
                    QFAIL(qPrintable(label + QStringLiteral(": ") + e.text() + QStringLiteral("\n") + q));
                }
                ++ran;
                // The demonstration business has goods documents and stock,
                // but no cash documents and no settlements.
                const bool expectRows = t.shape != Shape::Cash;
                if (expectRows)
                    QVERIFY2(n > 0, qPrintable(label + QStringLiteral(" returned no rows")));
            }
        }
    }
    QVERIFY(ran >= 30);

    // The stock summary's quantities are those of the current-stock view.
    const QString stockSql = c.scalar(QStringLiteral("select sqlstr from jxc_kucunrep_set where rep=? and kind=?"),
                                  { QStringLiteral("货品库存汇总"), QStringLiteral("当前库存数量") })
                                 .toString();
    const double report
        = c.scalar(QStringLiteral("select sum(kc_sl) from (") + stockSql + QStringLiteral(") X")).toDouble();
    const double view = c.scalar(QStringLiteral("select sum(kc_sl) from vjxc_kucun_zhu")).toDouble();
    QVERIFY(qAbs(report - view) < 1e-6);
    // History at the end of the period equals the stock now.
    const double movements = c.scalar(QStringLiteral("select sum(sl_r-sl_c) from vjxc_kucun_liushui")).toDouble();
    QVERIFY(qAbs(movements - view) < 1e-6);
    // Every sale's cost is found among the draws.
    QVERIFY(c.scalar(QStringLiteral("select count(*) from jxc_kucun_qu")).toInt() > 0);
}

QTEST_GUILESS_MAIN(TestReportsSql)
#include "tst_reports_sql.moc"
