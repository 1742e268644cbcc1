/*
 * Builds the statements that the settlement editor and its query list run. Table names and, in the
 * header query, the type kind are placed in the text from the description, while user input stays
 * a placeholder that the caller binds in order. The grids address columns by position, so the
 * order of the select lists is part of the contract with the callers.
 */
#include "settlement/family/SettlementSql.h"

#include <QDate>
#include <QRegularExpression>

namespace settlement_sql {

QString lines(const SettlementDesc &s)
{
    // These are inner joins, so a line shows only while its document is found in the view. The
    // due, paid and open amounts come from that view, the discount, payment and memo from the
    // stored line; M.autoid fixes the line order.
    return QStringLiteral("select YW.dh yw_dh,YW.rq,YW.fp_no,K.K_name,YW.ys_je,YW.ss_je,YW.ws_je,M.zk_je,M.fk_je,M.memo "
                          " from %1 YW,%2 ZH,%3 M,csys_wd W,csys_user U,%4 K "
                          " where YW.dh=M.yw_dh and ZH.dh=M.dh "
                          " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid "
                          " and ZH.dh=? order by M.autoid")
        .arg(s.view, s.header(), s.lineTable(), s.partnerTable);
}

QString header(const SettlementDesc &s)
{
    // Gives one row per line, with the header repeated. The outer join to the lines lets a
    // settlement without lines load too; department and staff are stored on the lines, so their
    // names are then null.
    return QStringLiteral("select K.caption,Z.name zh_name,F.name fs_name,W.name wd,BM.name bmname,Y.y_name,U.username,"
                          "SH.username shname,BT.name bit_yf_name,ZH.*, M.yw_dh,M.zk_je,M.fk_je,M.memo "
                          " from %1 ZH "
                          " LEFT OUTER JOIN %2 M ON ZH.dh=M.dh"
                          " INNER JOIN %3 K ON ZH.kid = K.autoid "
                          " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                          " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                          " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                          " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                          " LEFT OUTER JOIN zl_zhanghu Z ON ZH.zhid = Z.autoid "
                          " LEFT OUTER JOIN zl_fangshi F ON ZH.fsid = F.autoid "
                          " INNER JOIN zl_bit BT ON ZH.bit_yf = BT.bitid "
                          " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                          " where BT.kind='%4' and ZH.dh=? order by M.autoid")
        .arg(s.header(), s.lineTable(), s.partnerTable, s.bitKind);
}

namespace {

// The documents a line may settle: approved, not yet settled in full, of the
// partner in the header (by its caption), the number holding the fragment.
QString offered(const SettlementDesc &s)
{
    // The test is <>0, not >0, so returns with a negative open amount are offered too: -50 passes,
    // 0 does not.
    return QStringLiteral(" from %1 where bit_en=1 and ws_je<>0 and dh like ? and caption=? ").arg(s.view);
}

} // namespace

QString hints(const SettlementDesc &s)
{
    // The select order must match the titles and widths that loadHints sets by column number.
    return QStringLiteral("select dh yw_dh,K_name,rq,ys_je,ss_je,ws_je") + offered(s) + QStringLiteral("order by k_name,dh");
}

QString count_approved(const SettlementDesc &s)
{
    return QStringLiteral("select count(1) as zhi") + offered(s);
}

QString list(const SettlementDesc &s)
{
    // The join to the lines is there for the memo filter and yields one row per line; distinct
    // folds a settlement with three lines back into one. zl_bit is joined twice, for the type (BT)
    // and the approval state (EN), and each needs its kind because bitid alone does not tell them
    // apart.
    return QStringLiteral("select distinct ZH.dh,ZH.rq,K.caption K_name,ZH.zhaiyao,ZH.je,Z.name zhname,F.name fsname,"
                          "BT.name bit_yf_name,EN.name bit_en_name,U.username,SH.username shname,ZH.shrq "
                          " from %1 ZH "
                          " LEFT OUTER JOIN %2 M ON ZH.dh=M.dh"
                          " INNER JOIN %3 K ON ZH.kid = K.autoid "
                          " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                          " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                          " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                          " LEFT OUTER JOIN zl_zhanghu Z ON ZH.zhid = Z.autoid "
                          " LEFT OUTER JOIN zl_fangshi F ON ZH.fsid = F.autoid "
                          " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                          " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                          " INNER JOIN zl_bit BT ON ZH.bit_yf = BT.bitid "
                          " INNER JOIN zl_bit EN ON ZH.bit_en=EN.bitid "
                          " where BT.kind=? and EN.kind='审核'")
        .arg(s.header(), s.lineTable(), s.partnerTable);
}

bool valid_month(const QString &yyyymm)
{
    // The pattern fixes only the digits, and QDate then checks the month: 202403 and 20243 both
    // give March 2024, while 202413 matches the pattern but is refused as month 13.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(\\d{1,2})$"));
    const auto m = re.match(yyyymm);
    if (!m.hasMatch())
        return false;
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1).isValid();
}

} // namespace settlement_sql
