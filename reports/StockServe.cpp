#include "reports/StockServe.h"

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
    "select B.hid, B.ckid, B.hkid, B.h_sl sl, B.h_sl * B.h_dj je from jxc_cg_rk_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_sl * B.h_dj from jxc_xs_th_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_sl * B.h_dj from jxc_kc_db_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_sl * B.h_dj from jxc_kc_pd_zhu Z join jxc_kucun B on B.dh = Z.dh where Z.rq > ?"
    " union all select B.hid, B.ckid, B.hkid, B.h_sl, B.h_sl * B.h_dj from jxc_kucun B where B.rq > ?"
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

} // namespace

bool serve_stock_history(QString &sql, QVariantList &binds, const QString &asOf)
{
    static const QRegularExpression view(QStringLiteral("\\bfrom\\s+vjxc_kucun_liushui\\s+K\\b"),
        QRegularExpression::CaseInsensitiveOption);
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
