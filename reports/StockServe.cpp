#include "reports/StockServe.h"

#include "database/Connection.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The movement view's columns the history statement reads besides the
// grouping joins: with only these, the totals-less-later form gives the same
// sums per goods, warehouse and attribute.
bool only_total_columns(const QString &text)
{
    static const QRegularExpression ref(QStringLiteral("\\bK\\.(\\w+)"));
    static const QStringList allowed { QStringLiteral("hid"), QStringLiteral("ckid"), QStringLiteral("hkid"),
        QStringLiteral("sl_r"), QStringLiteral("sl_c"), QStringLiteral("je_r"), QStringLiteral("je_c"),
        QStringLiteral("rq") };
    for (auto it = ref.globalMatch(text); it.hasNext();)
        if (!allowed.contains(it.next().captured(1).toLower()))
            return false;
    return true;
}

// What moved after the day (one bound day per '?'): batches made and draws
// taken by documents dated after it, found through the headers' date index;
// batches and draws of no header are dated by their batch (the movement
// view's rule), found through the batches' date index.
const char *const kLater =
    "select B.hid, B.ckid, B.hkid, B.h_sl sl, B.h_je je from jxc_cg_rk_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_je from jxc_xs_th_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_je from jxc_kc_db_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_je from jxc_kc_pd_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_je from jxc_kucun B where B.rq > ?"
    " and not exists (select 1 from jxc_cg_rk_zhu Z where Z.dh = B.dh) and not exists (select 1 from jxc_xs_th_zhu Z where Z.dh = B.dh)"
    " and not exists (select 1 from jxc_kc_db_zhu Z where Z.dh = B.dh) and not exists (select 1 from jxc_kc_pd_zhu Z where Z.dh = B.dh)"
    " union all select Q.hid, Q.ckid, Q.hkid, -Q.h_sl, -Q.h_je from jxc_xs_ck_zhu Z join jxc_kucun_qu Q on Q.dh = Z.dh where Z.rq > ?"
    " union all select Q.hid, Q.ckid, Q.hkid, -Q.h_sl, -Q.h_je from jxc_cg_th_zhu Z join jxc_kucun_qu Q on Q.dh = Z.dh where Z.rq > ?"
    " union all select Q.hid, Q.ckid, Q.hkid, -Q.h_sl, -Q.h_je from jxc_kc_db_zhu Z join jxc_kucun_qu Q on Q.dh = Z.dh where Z.rq > ?"
    " union all select Q.hid, Q.ckid, Q.hkid, -Q.h_sl, -Q.h_je from jxc_kc_pd_zhu Z join jxc_kucun_qu Q on Q.dh = Z.dh where Z.rq > ?"
    " union all select Q.hid, Q.ckid, Q.hkid, -Q.h_sl, -Q.h_je from jxc_kucun B join jxc_kucun_qu Q on Q.picino = B.picino where B.rq > ?"
    " and not exists (select 1 from jxc_xs_ck_zhu Z where Z.dh = Q.dh) and not exists (select 1 from jxc_cg_th_zhu Z where Z.dh = Q.dh)"
    " and not exists (select 1 from jxc_kc_db_zhu Z where Z.dh = Q.dh) and not exists (select 1 from jxc_kc_pd_zhu Z where Z.dh = Q.dh)";
const int kLaterDays = 10;

// A stock row is listed when it moved on or before the day: a batch made or a
// draw taken then (the row's batches in date order, through the stock index).
const char *const kMovedBefore =
    "exists (select 1 from jxc_kucun B left join jxc_cg_rk_zhu RK on RK.dh = B.dh left join jxc_xs_th_zhu XT on XT.dh = B.dh"
    " left join jxc_kc_db_zhu DB on DB.dh = B.dh left join jxc_kc_pd_zhu PD on PD.dh = B.dh"
    " where B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid and coalesce(RK.rq, XT.rq, DB.rq, PD.rq, B.rq) <= ?)"
    " or exists (select 1 from jxc_kucun B join jxc_kucun_qu Q on Q.picino = B.picino left join jxc_xs_ck_zhu CK on CK.dh = Q.dh"
    " left join jxc_cg_th_zhu CT on CT.dh = Q.dh left join jxc_kc_db_zhu DB on DB.dh = Q.dh left join jxc_kc_pd_zhu PD on PD.dh = Q.dh"
    " where B.hid = S.hid and B.ckid = S.ckid and B.hkid = S.hkid and coalesce(CK.rq, CT.rq, DB.rq, PD.rq, B.rq) <= ?)";
const int kMovedBeforeDays = 2;

// The movement view's rows dated inside a range (two bound days per arm),
// one arm per header table so that each reads its header's date index.
QString movements_in_range()
{
    const QString batch = QStringLiteral(
        "select Z.rq, B.dh, B.yw_kind, B.picino, B.hid, B.ckid, B.hkid, B.h_sl sl_r, B.h_je je_r, 0.0 sl_c, 0.0 je_c,"
        " B.h_pihao, B.h_yxrq, Z.zhaiyao h_memo, Z.zhaiyao, coalesce(Z.wid, B.wid) wid, Z.uid, B.sellid, cast(null as integer) bmid"
        " from %1 Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ? and Z.rq < ?");
    const QString draw = QStringLiteral(
        "select Z.rq, Q.dh, Q.yw_kind, Q.picino, B.hid, B.ckid, B.hkid, 0.0, 0.0, Q.h_sl, Q.h_je,"
        " B.h_pihao, B.h_yxrq, Z.zhaiyao, Z.zhaiyao, coalesce(Z.wid, B.wid), Z.uid, B.sellid, cast(null as integer)"
        " from %1 Z join jxc_kucun_qu Q on Q.dh = Z.dh join jxc_kucun B on B.picino = Q.picino where Z.rq > ? and Z.rq < ?");
    const QStringList in { QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("jxc_xs_th_zhu"), QStringLiteral("jxc_kc_db_zhu"),
        QStringLiteral("jxc_kc_pd_zhu") };
    const QStringList out { QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("jxc_cg_th_zhu"), QStringLiteral("jxc_kc_db_zhu"),
        QStringLiteral("jxc_kc_pd_zhu") };
    auto none = [](const QStringList &tables, const QString &dh) {
        QString s;
        for (const QString &t : tables)
            s += QStringLiteral(" and not exists (select 1 from %1 Z where Z.dh = %2)").arg(t, dh);
        return s;
    };
    QStringList arms;
    for (const QString &t : in)
        arms << batch.arg(t);
    arms << QStringLiteral("select B.rq, B.dh, B.yw_kind, B.picino, B.hid, B.ckid, B.hkid, B.h_sl, B.h_je, 0.0, 0.0,"
                           " B.h_pihao, B.h_yxrq, cast(null as varchar(200)), cast(null as varchar(200)), B.wid,"
                           " cast(null as integer), B.sellid, cast(null as integer) from jxc_kucun B where B.rq > ? and B.rq < ?")
            + none(in, QStringLiteral("B.dh"));
    for (const QString &t : out)
        arms << draw.arg(t);
    arms << QStringLiteral("select B.rq, Q.dh, Q.yw_kind, Q.picino, B.hid, B.ckid, B.hkid, 0.0, 0.0, Q.h_sl, Q.h_je,"
                           " B.h_pihao, B.h_yxrq, cast(null as varchar(200)), cast(null as varchar(200)), B.wid,"
                           " cast(null as integer), B.sellid, cast(null as integer)"
                           " from jxc_kucun B join jxc_kucun_qu Q on Q.picino = B.picino where B.rq > ? and B.rq < ?")
            + none(out, QStringLiteral("Q.dh"));
    return arms.join(QStringLiteral(" union all "));
}
const int kRangeArms = 10;

const QRegularExpression &view_pattern()
{
    static const QRegularExpression view(QStringLiteral("\\bfrom\\s+vjxc_kucun_liushui\\s+K\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return view;
}

} // namespace

bool serve_stock_movements(db::Connection &c, QString &sql, QVariantList &binds, const QString &begin, const QString &end)
{
    const QRegularExpressionMatch m = view_pattern().match(sql);
    if (!m.hasMatch() || begin.isEmpty() || end.isEmpty() || view_pattern().match(sql, m.capturedEnd()).hasMatch()
        || sql.left(m.capturedStart()).contains(QLatin1Char('?')))
        return false;
    // How much of the stock the range holds, by the batches' own dates (an
    // index range and a count of the smallest index).
    const double inRange = c.scalar(QStringLiteral("select count(*) from jxc_kucun where rq > ? and rq < ?"), { begin, end }).toDouble();
    const double all = c.scalar(QStringLiteral("select count(*) from jxc_kucun")).toDouble();
    if (inRange * 3 >= all)
        return false;
    sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("from (") + movements_in_range() + QStringLiteral(") K"));
    QVariantList days;
    for (int i = 0; i < kRangeArms; ++i)
        days << begin << end;
    binds = days + binds;
    return true;
}

bool serve_stock_history(QString &sql, QVariantList &binds, const QString &asOf)
{
    const QRegularExpression &view = view_pattern();
    const QRegularExpressionMatch m = view.match(sql);
    if (!m.hasMatch() || asOf.isEmpty())
        return false;
    // One reading of the view, no bound value before it, and no condition on
    // a movement's own columns.
    if (view.match(sql, m.capturedEnd()).hasMatch() || sql.left(m.capturedStart()).contains(QLatin1Char('?'))
        || !only_total_columns(sql))
        return false;
    // Each row: the stock now less what moved after the day, dated before
    // any day so that the stored date condition keeps it.
    const QString table = QStringLiteral(
        "from (select S.hid, S.ckid, S.hkid, S.kc_sl - coalesce(L.sl, 0) sl_r, 0.0 sl_c, S.kc_je - coalesce(L.je, 0) je_r, 0.0 je_c,"
        " '' rq from jxc_kucun_hz S left join (select M.hid, M.ckid, M.hkid, sum(M.sl) sl, sum(M.je) je from (%1) M"
        " group by M.hid, M.ckid, M.hkid) L on L.hid = S.hid and L.ckid = S.ckid and L.hkid = S.hkid where %2) K")
                              .arg(QLatin1String(kLater), QLatin1String(kMovedBefore));
    sql.replace(m.capturedStart(), m.capturedLength(), table);
    QVariantList days;
    for (int i = 0; i < kLaterDays + kMovedBeforeDays; ++i)
        days << asOf;
    binds = days + binds;
    return true;
}

QString stock_order_by(const QString &sql, bool movements)
{
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\s+(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = orderBy.match(sql);
    if (!m.hasMatch())
        return sql + QStringLiteral(" order by H.h_code,C.name,HK.name");
    const QString keys = m.captured(1).simplified().remove(QLatin1Char(' ')).toLower();
    QString out = sql.trimmed();
    if (out.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive))
        out.chop(4);
    if (keys == QLatin1String("h.h_code"))
        return out + QStringLiteral(",C.name,HK.name");
    if (keys.startsWith(QLatin1String("h.h_code,k.rq")))
        return out + (movements ? QStringLiteral(",C.name,HK.name,K.dh,K.picino") : QStringLiteral(",C.name,HK.name,K.picino"));
    return sql;
}
