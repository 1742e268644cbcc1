/*
 * Builds the SQL texts with which goods documents are read: a document's lines, its header joined
 * with its lines, and the filtered document list. Table names are formed from the base name plus
 * _zhu for the header and _mx for the lines, and the shape decides which header columns and joins
 * appear. The line and header statements leave one placeholder for the document number, which the
 * caller binds. The list statement is put together in steps and fills the caller's bind list as it
 * goes, so the order of the placeholders and of the binds must stay the same.
 */
#include "documents/goods/GoodsDocDesc.h"

#include "database/SqlText.h"

// The statements of the goods documents, one text per shape. Every value
// an operator typed or picked is bound; only table names (fixed by the
// member's description) are put into the text.

namespace {

// The order matters beyond this text, since the editor addresses grid columns by number: 3 is the
// unit, 5 and 6 carry hints and 15 to 17 are the tax columns. The trailing comma expects the link
// columns to follow.
const char *const kLineColumns
    = "select H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,M.jy_h_bv,M.jy_h_sl,M.jy_h_dj,HK.name hk_name,"
      "C.name ck_name,"
      "M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.zk_je,M.h_je,M.T_lv,M.t_dj,M.t_je,M.HT_je,M.bit_zp,"
      "M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,";

} // namespace

// With asSource the line itself becomes the origin: a source line of 10 pieces yields old_sl 10,
// with its own number and date as old_dh and old_rq. Otherwise the stored link is read. Without
// linkColumns neither is selected, whatever asSource says.
QString document_lines_sql(const QString &base, const QString &partnerTable, bool asSource, bool linkColumns)
{
    const QString link = !linkColumns ? QStringLiteral("M.dh,M.fy_je,M.h_dj_zl ")
        : asSource
        ? QStringLiteral("M.h_sl old_sl,M.dh old_dh,ZH.rq old_rq,M.dh,M.fy_je fy_je,M.h_dj_zl ")
        : QStringLiteral("M.old_sl,M.old_dh,M.old_rq,M.dh,M.fy_je,M.h_dj_zl ");
    // These are inner joins, so a line whose goods, unit, attribute, warehouse, employee or
    // department row is missing does not appear. W, U, BM, Y and K supply no column here and act
    // only as that condition.
    return QString::fromUtf8(kLineColumns) + link
        + QStringLiteral(
            " from %1_zhu ZH,%1_mx M,zl_hp H,zl_h_jldw J,zl_hk HK,zl_ck C,csys_wd W,csys_user U,zl_bumen BM,"
            "zl_yg Y,%2 K ")
              .arg(base, partnerTable)
        + QStringLiteral(" where ZH.dh=M.dh and M.hid=H.autoid and M.jy_hjid=J.autoid and M.hkid=HK.autoid and "
                         "M.ckid=C.autoid"
                         " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid and M.sellid=Y.autoid and "
                         "M.bmid=BM.autoid"
                         " and ZH.dh=? order by M.autoid");
}

// Returns one row per line with the header repeated on each. The lines are outer joined, so a
// document without lines still gives one row with empty line columns.
QString document_header_sql(const QString &base, DocShape shape, const QString &partnerTable, bool asSource)
{
    const bool trading = shape == DocShape::Trading;
    const QString link = asSource ? QStringLiteral("M.h_sl old_sl,M.dh old_dh,ZH.rq old_rq,M.fy_je,M.h_dj_zl ")
                                  : QStringLiteral("M.old_sl,M.old_dh,M.old_rq,M.fy_je,M.h_dj_zl ");
    // ZH.* already brings the header totals h_je, zk_je and t_je, so the line amounts of the same
    // names are renamed with mx_ to keep the two apart.
    QString sql
        = QStringLiteral("select K.caption,K.k_name,W.name wd,BM.name bmname,Y.y_name,U.username,SH.username shname,"
                         "C.name ck_name,ZH.*,")
        + (trading ? QStringLiteral("T.t_name, ") : QString())
        + QStringLiteral("H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,M.jy_h_bv,M.jy_h_sl,M.jy_h_dj,HK.name hk_name,"
                         "M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.T_lv,M.t_dj,M.HT_je,M.bit_zp,"
                         "M.h_je mx_h_je,M.zk_je mx_zk_je,M.t_je mx_t_je,"
                         "M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,")
        + link
        + QStringLiteral(" from %1_zhu ZH "
                         " LEFT OUTER JOIN %1_mx M ON ZH.dh= M.dh"
                         " INNER JOIN %2 K ON ZH.kid = K.autoid "
                         " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                         " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                         " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                         " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                         " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                         " LEFT OUTER JOIN zl_hk HK ON M.hkid= HK.autoid"
                         " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid"
                         " LEFT OUTER JOIN zl_h_jldw J ON M.jy_hjid= J.autoid"
                         " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid ")
              .arg(base, partnerTable);
    // T.t_name is selected only for the trading shape, so the join follows the same condition. It
    // has to be added before the where clause.
    if (trading)
        sql += QStringLiteral(" LEFT OUTER JOIN zl_tv T ON ZH.tid = T.autoid ");
    sql += QStringLiteral(" where ZH.dh=? order by M.autoid");
    return sql;
}

QString document_list_select(const QString &columns, const QString &base, const QString &partnerJoin, bool lines)
{
    // The lines and what hangs on them are outer joins that only a goods,
    // people or memo filter reads; the selected columns are the header's and
    // DISTINCT folds a document's lines back into one row. Without such a
    // filter they change nothing in the result but cost a year's lines to
    // join and fold, so they are left out, and so is DISTINCT: every other
    // join meets at most one row (by its key) and the number is unique.
    QString sql = (lines ? QStringLiteral("select distinct ") : QStringLiteral("select ")) + columns
        + QStringLiteral(" from %1_zhu ZH ").arg(base);
    if (lines)
        sql += QStringLiteral(" LEFT OUTER JOIN %1_mx M ON ZH.dh= M.dh"
                              " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid")
                   .arg(base);
    sql += partnerJoin + QStringLiteral(" INNER JOIN csys_wd W ON ZH.wid = W.autoid ");
    // These three join on columns of M, so they depend on the lines join above and are left out
    // together with it.
    if (lines)
        sql += QStringLiteral(" LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                              " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                              " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid ");
    // The always-true condition lets callers append each filter as " and ..." without knowing
    // whether it is the first.
    return sql
        + QStringLiteral(" INNER JOIN csys_user U ON ZH.uid = U.autoid "
                         " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                         " where 1=1");
}

// Has to be true for each filter that reads M, H, BM, Y or C, because those tables are joined only
// then. The number, partner and contact filters need just ZH and K. A new filter on a line column
// must be added here as well, or its statement names a table that is not joined.
bool document_list_reads_lines(const ListFilters &f)
{
    return !f.goods.isEmpty() || !f.people.isEmpty() || !f.memo.isEmpty();
}

// Adds its values to binds without clearing the list, so a caller starting a new statement passes
// an empty one.
QString document_list_sql(
    const QString &base, DocShape shape, const QString &partnerTable, const ListFilters &f, QVariantList *binds)
{
    const bool trading = shape == DocShape::Trading;
    const QString columns = QStringLiteral("ZH.dh,ZH.rq,K.caption k_name,ZH.lxr,ZH.tel,")
        + (trading ? QStringLiteral("ZH.fp_no,ZH.fk_rq,") : QStringLiteral("ZH.jh_dz,ZH.jh_rq,"))
        + QStringLiteral("ZH.h_je,ZH.t_je,ZH.zk_je,ZH.ys_je,W.name wd,U.username,SH.username shname,ZH.shrq,ZH.zhaiyao")
        + (trading ? QStringLiteral(",ZH.ss_je,ZH.ws_je,ZH.dhzk_je ") : QStringLiteral(" "));
    QString sql = document_list_select(columns, base,
        QStringLiteral(" INNER JOIN %1 K ON ZH.kid = K.autoid ").arg(partnerTable), document_list_reads_lines(f));
    // Both days are included in full: a begin and end of the same day cover 00:00:00 to 23:59:59
    // of that day.
    sql += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    *binds << QString(f.begin + QStringLiteral(" 00:00:00")) << QString(f.end + QStringLiteral(" 23:59:59"));
    // An empty filter adds neither text nor binds. Otherwise the same pattern is bound once per
    // column and the columns are joined with "or", so a goods filter adds six placeholders and six
    // values. The brackets keep the "or" from loosening the date range and the other filters.
    auto add = [&](const QString &text, const QStringList &columns) {
        if (text.isEmpty())
            return;
        QStringList parts;
        for (const QString &c : columns) {
            parts << c + QStringLiteral(" like ?");
            *binds << db::contains_pattern(text);
        }
        sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
    };
    add(f.dh, { QStringLiteral("ZH.dh") });
    add(f.partner, { QStringLiteral("K.caption") });
    // The third contact column follows the shape, just as the select list does: the invoice number
    // or the delivery address.
    add(f.contact,
        { QStringLiteral("ZH.lxr"), QStringLiteral("ZH.tel"),
            trading ? QStringLiteral("ZH.fp_no") : QStringLiteral("ZH.jh_dz") });
    add(f.goods,
        { QStringLiteral("H.h_code"), QStringLiteral("H.h_name"), QStringLiteral("H.h_xh"), QStringLiteral("H.h_tm"),
            QStringLiteral("H.h_pym"), QStringLiteral("H.h_color") });
    add(f.people,
        { QStringLiteral("BM.name"), QStringLiteral("U.username"), QStringLiteral("SH.username"),
            QStringLiteral("Y.y_name"), QStringLiteral("C.name") });
    add(f.memo, { QStringLiteral("ZH.zhaiyao"), QStringLiteral("M.h_memo") });
    // Under DISTINCT the sort column should also be a selected one; ZH.dh is the first in the
    // list.
    sql += QStringLiteral(" order by ZH.dh");
    return sql;
}
