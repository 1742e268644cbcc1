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

// What moved after the day (its one bound day): the movements dated after
// it, through their date index. The range is closed above (no stored date
// reaches the year 9999) because an engine without statistics of the table
// takes an open range for a quarter of it and would rather read the whole
// goods index, which gives the grouping's order for free.
const char *const kLater =
    "select T.hid, T.ckid, T.hkid, T.sl_r - T.sl_c sl, T.je_r - T.je_c je from jxc_kucun_ls T where T.rq > ? and T.rq < '9999'";
const int kLaterDays = 1;

// A stock row is listed when it moved on or before the day (the goods'
// movements in date order, through the goods index).
const char *const kMovedBefore =
    "exists (select 1 from jxc_kucun_ls T where T.hid = S.hid and T.rq <= ? and T.ckid = S.ckid and T.hkid = S.hkid)";
const int kMovedBeforeDays = 1;

// A bracketed text whose first bracket closes at its end: one derived table.
bool balanced(const QString &text)
{
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0 && i != text.size() - 1)
            return false;
    }
    return depth == 0;
}

const QRegularExpression &view_pattern()
{
    static const QRegularExpression view(QStringLiteral("\\bfrom\\s+vjxc_kucun_liushui\\s+K\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return view;
}

} // namespace

bool serve_goods_first(db::Connection &c, QString &sql)
{
    // The goods in code order, each goods' movements or open batches through
    // their goods index: the engine sorts only one goods' rows at a time
    // (ties of a date), so the first rows come at once and nothing holds the
    // whole result.
    static const QRegularExpression goodsFirst(
        QStringLiteral("\\bfrom\\s+(vjxc_kucun_liushui|jxc_kucun)\\s+K\\s+inner\\s+join\\s+zl_hp\\s+H\\s+on\\s+H\\.autoid\\s*=\\s*K\\.hid\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression byCode(QStringLiteral("\\border\\s+by\\s+H\\.h_code\\s*,\\s*K\\.rq\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = goodsFirst.match(sql);
    if (m.hasMatch() && byCode.match(sql).hasMatch() && !goodsFirst.match(sql, m.capturedEnd()).hasMatch()) {
        sql.replace(m.capturedStart(), m.capturedLength(),
            QStringLiteral("from zl_hp H %1 %2 K on H.autoid=K.hid").arg(c.engine().joinInWrittenOrder(), m.captured(1)));
        return true;
    }
    // The current stock (当前库存数量, 当前库存金额) in goods code order: the stock
    // rows of each goods through their key (goods, warehouse, attribute),
    // so that only one goods' rows are sorted at a time.
    static const QRegularExpression current(QStringLiteral("\\bfrom\\s+(\\(select\\s+S\\.hid\\s*,\\s*S\\.ckid\\s*,\\s*S\\.hkid\\s*,"
                                                          "[^;]*?\\bfrom\\s+jxc_kucun_hz\\s+S\\s+where\\s+[^()]*\\))\\s+K\\s+inner\\s+join\\s+"
                                                          "zl_hp\\s+H\\s+on\\s+H\\.autoid\\s*=\\s*K\\.hid\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression currentOrder(QStringLiteral("\\border\\s+by\\s+H\\.h_code\\s*,\\s*C\\.name\\s*,\\s*HK\\.name\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch k = current.match(sql);
    if (!k.hasMatch() || !currentOrder.match(sql).hasMatch() || current.match(sql, k.capturedEnd()).hasMatch()
        || !balanced(k.captured(1)))
        return false;
    sql.replace(k.capturedStart(), k.capturedLength(),
        QStringLiteral("from zl_hp H %1 %2 K on H.autoid=K.hid").arg(c.engine().joinInWrittenOrder(), k.captured(1)));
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
