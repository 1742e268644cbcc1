#pragma once
// A fresh account set on a test server, made from database/sql/kzv.sql,
// with a little master data and helpers that post documents through the
// procedures the way the windows do.

#include "database/Connection.h"
#include "database/Procedures.h"
#include "database/procedures/AccountProcedures.h"
#include "support/TestDb.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace accttest {

inline QString account_script()
{
    QFile f(QStringLiteral(ZQ_DIST_DIR "/data/kzv.sql"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("kzv.sql not found");
    return QString::fromUtf8(f.readAll());
}

struct AccountSet
{
    explicit AccountSet(const testdb::Server &server) : scratch(server, QStringLiteral("zqacct"))
    {
        accountdb::register_account_procedures();
        db::Connection &c = scratch.connection();
        c.runScript(account_script());
        // The open accounting period is the month the tests date their
        // documents in (without one, the database clock's month would be
        // open and those months closed).
        c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 1, 1)");
        // Second warehouse, goods with each inventory method, one not stock-tracked.
        c.execute("insert into zl_ck(name, wid, bit_en) values ('二号仓', 1, 1)");
        c.execute("insert into zl_hk(name) values ('红色')");
        const char *goods[][3] = {{"G1", "先进先出法", "0"}, {"G2", "先进先出法", "1"}, {"G3", "移动加权法", "0"}, {"G4", "个别指定法", "0"}};
        for (auto &g : goods)
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, ?, ?)",
                      QVariantList{QString::fromUtf8(g[0]), QString(QStringLiteral("货品") + QString::fromUtf8(g[0])), QString::fromUtf8(g[1]),
                                   QString::fromUtf8(g[2]).toInt()});
    }
    db::Connection &conn() { return scratch.connection(); }
    int id(const QString &sql, const QVariantList &binds = {}) { return conn().scalar(sql, binds).toInt(); }
    int goods(const QString &code) { return id("select autoid from zl_hp where h_code = ?", {code}); }
    // A bank account 工行 with nothing in it (cash is account 1).
    int addBank()
    {
        conn().execute("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)");
        return id("select autoid from zl_zhanghu where name = '工行'");
    }
    // An income or expense category by its code (1001 income, 1002 expense).
    int category(const char *code) { return id("select autoid from zl_shzhi where code = ?", {QString::fromLatin1(code)}); }

    testdb::ScratchDatabase scratch;
};

struct Line
{
    QString code = QStringLiteral("G1");
    double qty = 1;
    double price = 10;
    int ckid = 1;
    int hkid = 1;
    int ckidM = 2;   // transfers
    int hkidM = 1;
    QString pihao;
    QString memo;
    double bookQty = 0;   // stock-taking
    double amount = 0;    // the line's amount; 0: quantity × price
    QString oldDh;        // returns: the source document
};

// Arguments of <base>_save for a line, in the layout of that document type.
inline QVariantList save_args(db::Connection &c, const QString &base, const QString &dh, const Line &l, const QString &rq,
                              const QString &ywKind)
{
    const int hid = c.scalar("select autoid from zl_hp where h_code = ?", {l.code}).toInt();
    const double je = l.amount != 0 ? l.amount : l.qty * l.price;
    QVariantList head{dh, l.ckid, hid, l.hkid, 1, 1, 1};
    if (base == QLatin1String("jxc_kc_pd"))
        return head + QVariantList{l.bookQty, l.bookQty + l.qty, l.qty, l.price, l.price, je, l.memo, l.pihao, "", "", rq, 1, "", ywKind};
    QVariantList amounts{l.price, l.price, l.qty, je, 100, l.price, 0, 0, l.price, 0, je, l.memo, l.pihao, "", "", "0"};
    if (base == QLatin1String("jxc_kc_db"))
        return head + amounts + QVariantList{rq, 1, "", QString::number(l.ckidM), QString::number(l.hkidM), "", ywKind, "0", "1", "0", "0"};
    if (base.endsWith(QLatin1String("_yd")) || base.endsWith(QLatin1String("_bj")))
        return head + amounts + QVariantList{rq, 1, "lxr", "tel", "", rq, "", ywKind, 0, "1", QString::number(l.price), QString::number(l.qty)};
    return head + amounts
           + QVariantList{rq, 1, "lxr", "tel", "fp", rq, "zy", ywKind, 0, 1, l.oldDh, 0, "1", QString::number(l.price), QString::number(l.qty)};
}

// Numbers a document and saves its lines, as one unit of work.
inline QString make_document(db::Connection &c, const QString &base, const QList<Line> &lines,
                             const QString &rq = QStringLiteral("2026-01-10 09:00:00"), const QString &ywKind = QString())
{
    db::Transaction t(c);
    const QString dh = c.call(base + "_zhu_dh", {1, rq, 1, 1, ""}).value(0).toString();
    c.execute(QStringLiteral("delete from %1_mx where dh = ?").arg(base), {dh});
    for (const Line &l : lines)
        c.call(base + "_save", save_args(c, base, dh, l, rq, ywKind));
    t.commit();
    return dh;
}

inline void approve(db::Connection &c, const QString &base, const QString &dh)
{
    c.call(base + "_zhu_en", {dh, 1, "1999-01-01 00:00:00", 0});
}

inline QString opening_stock(db::Connection &c, const QString &code, double qty, double price, int ckid = 1, int hkid = 1,
                             const QString &rq = QStringLiteral("2026-01-01 08:00:00"))
{
    const int hid = c.scalar("select autoid from zl_hp where h_code = ?", {code}).toInt();
    return c.call("jxc_kucun_csh_save", {"", rq, hid, ckid, hkid, 1, qty, price, qty * price, "", "", "", 1, 1, "CS", "1", price, qty})
        .value(0)
        .toString();
}

inline double stock(db::Connection &c, const QString &code, int ckid = 1, int hkid = 1)
{
    return c.scalar("select coalesce(sum(kc_sl), 0) from vjxc_kucun_zhu where h_code = ? and ckid = ? and hkid = ?", {code, ckid, hkid})
        .toDouble();
}

// Everything posting touches, as text, to compare before and after.
inline QString ledger_snapshot(db::Connection &c)
{
    QString out;
    auto dump = [&](const QString &sql) {
        QSqlQuery q = c.exec(sql);
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        q.finish();
        out += QLatin1String("--\n");
    };
    dump("select picino, h_sl, round(cast(h_sl_c as numeric), 6), h_je, round(cast(h_je_c as numeric), 6), h_dj from jxc_kucun order by picino");
    dump("select count(*) from jxc_kucun_qu");
    dump("select hid, ckid, hkid, round(cast(kc_sl as numeric), 6), round(cast(kc_je as numeric), 6) from jxc_kucun_hz where abs(kc_sl) > 0.000001 order by hid, ckid, hkid");
    dump("select autoid, round(cast(kc_sl as numeric), 6), round(cast(kc_je as numeric), 6) from zl_hp order by autoid");
    dump("select count(*) from jxc_cg_yy_zhu");
    dump("select count(*) from jxc_xs_ss_zhu");
    dump("select autoid, round(cast(je as numeric), 6) from zl_zhanghu order by autoid");
    return out;
}

// The totals must say what the batches say.
inline void verify_ledger(db::Connection &c)
{
    // A batch is worth what is left of its value (the amount it came in
    // with less what went out of it); the totals hold the sum of those values.
    QHash<QString, QPair<double, double>> batches;
    {
        QSqlQuery q = c.exec("select hid, ckid, hkid, h_sl - h_sl_c, h_je - h_je_c from jxc_kucun");
        while (q.next()) {
            const QString key = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
            batches[key].first += q.value(3).toDouble();
            batches[key].second += q.value(4).toDouble();
        }
    }
    double diffHz = 0;
    {
        QSqlQuery q = c.exec("select hid, ckid, hkid, kc_sl, kc_je from jxc_kucun_hz");
        while (q.next()) {
            const QString key = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
            const QPair<double, double> b = batches.value(key);
            diffHz = std::max(diffHz, std::abs(q.value(3).toDouble() - b.first) + std::abs(q.value(4).toDouble() - b.second));
        }
    }
    QVERIFY2(diffHz < 1e-6, qPrintable(QString::number(diffHz)));
    // What came in less what was charged is what is left, per stock row.
    const double diffIn = c.scalar("select coalesce(max(abs(S.kc_je - coalesce(B.je, 0) + coalesce(D.je, 0))), 0) from jxc_kucun_hz S "
                                   "left join (select hid, ckid, hkid, sum(h_je) je from jxc_kucun group by hid, ckid, hkid) B "
                                   "on B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid "
                                   "left join (select hid, ckid, hkid, sum(h_je) je from jxc_kucun_qu group by hid, ckid, hkid) D "
                                   "on D.hid = S.hid and D.ckid = S.ckid and D.hkid = S.hkid")
                              .toDouble();
    QVERIFY2(diffIn < 0.001, qPrintable(QString::number(diffIn)));
    QVERIFY(!c.hasRows("select 1 from jxc_kucun where h_sl - h_sl_c < 0.0000001 and abs(h_je - h_je_c) > 0.001"));
    const double diffHp = c.scalar("select coalesce(max(abs(H.kc_sl - coalesce(B.sl, 0))), 0) from zl_hp H left join "
                                   "(select hid, sum(h_sl - h_sl_c) sl from jxc_kucun group by hid) B on B.hid = H.autoid")
                              .toDouble();
    QVERIFY2(diffHp < 1e-6, qPrintable(QString::number(diffHp)));
    QVERIFY(!c.hasRows("select 1 from jxc_kucun where h_sl_c < -0.000001 or h_sl_c > h_sl + 0.000001"));
    const int orphanBatches = c.scalar("select count(*) from jxc_kucun_hz S where not exists (select 1 from jxc_kucun B where B.hid = S.hid "
                                       "and B.ckid = S.ckid and B.hkid = S.hkid) and abs(S.kc_sl) > 0.000001")
                                  .toInt();
    QCOMPARE(orphanBatches, 0);
}

} // namespace accttest
