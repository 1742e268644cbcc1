/*
 * Decides by database queries whether a command may go on with a stored document. guards_pass
 * takes the caller's guards in order, guard_refuses shows the message of one that refuses, and
 * refuses holds the test behind each. The queries only read, so the order of the guards decides
 * just which message appears.
 */
#include "documents/DocumentGuards.h"

#include "core/ClassPub.h"
#include "platform/MessageService.h"

namespace {

bool counted(const QString &sql, const QVariantList &binds)
{
    return query_value(sql, binds).toInt() > 0;
}

bool refuses(const GuardContext &c, Guard g)
{
    switch (g) {
    case Guard::ClosedPeriod:
        // The table name goes in through arg because SQL cannot bind an identifier; the document
        // number stays a bound value.
        return query_value(QStringLiteral("select bit_jz as zhi from %1 where dh=?").arg(c.header), { c.dh })
            == QLatin1String("1");
    case Guard::AccountingPeriod: {
        const int y = period_year().toInt(), m = period_month().toInt();
        // Compares year and month only: in period 2024-03 a document dated 2024-02-29 is refused,
        // one dated 2024-03-01 passes.
        return counted(QStringLiteral("select count(1) as zhi from %1 where dh=? and (year(rq)<? or (year(rq)=? and "
                                      "month(rq)<?))")
                           .arg(c.header),
            { c.dh, y, y, m });
    }
    case Guard::Voucher:
        return counted(QStringLiteral("select count(1) as zhi from cpz_zhu where yw_dh=?"), { c.dh });
    case Guard::SettlementLines:
        return counted(QStringLiteral("select count(1) as zhi from %1 where yw_dh=?").arg(c.settlementTable), { c.dh });
    case Guard::DrawnBatch:
        // One batch number on the document's lines with a nonzero h_sl_c in jxc_kucun is enough to
        // refuse.
        return counted(QStringLiteral("select count(1) as zhi from jxc_kucun where h_sl_c<>0 and exists (select 1 from "
                                      "%1 where picino=jxc_kucun.picino and dh=?)")
                           .arg(c.lines),
            { c.dh });
    }
    return false;
}

QString message(const GuardContext &c, Guard g)
{
    switch (g) {
    case Guard::ClosedPeriod:
        return QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
    case Guard::AccountingPeriod:
        return QStringLiteral("本数据小于当前会计期间，无法反审核。");
    case Guard::Voucher:
        return QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。");
    case Guard::SettlementLines:
        return c.settlementMessage;
    case Guard::DrawnBatch:
        return QStringLiteral("本数据已经被销售，无法反审核。");
    }
    return QString();
}

} // namespace

bool guard_refuses(Guard g, const GuardContext &c)
{
    if (!refuses(c, g))
        return false;
    msg::information(c.window, doc_text::info(), message(c, g));
    return true;
}

bool guards_pass(const QList<Guard> &guards, const GuardContext &c)
{
    // An empty list passes.
    for (Guard g : guards)
        if (guard_refuses(g, c))
            return false;
    return true;
}
