/*
 * Builds the list statement for transfers or stock-takings from the filter values and ties the
 * list window to an editor. Each filter that is filled adds a condition together with its bound
 * values, and an empty one adds nothing. Values are bound by position, so text and binds must grow
 * in the same order.
 */
#include "warehouse/StockDocQueryList.h"

#include "database/SqlText.h"

#include <QLineEdit>

QString stock_doc_list_sql(StockDocKind kind, const ListFilters &f, QVariantList *binds)
{
    const bool transfer = kind == StockDocKind::Transfer;
    const QString base = transfer ? QStringLiteral("jxc_kc_db") : QStringLiteral("jxc_kc_pd");
    const QString columns = transfer
        ? QStringLiteral("ZH.dh,ZH.rq,K.caption k_name,ZH.lxr,ZH.tel,ZH.fp_no,ZH.fk_rq,ZH.h_je,ZH.t_je,"
                         "ZH.zk_je,ZH.ys_je,W.name wd,U.username,SH.username shname,ZH.shrq,ZH.zhaiyao ")
        : QStringLiteral("ZH.dh,ZH.rq,K.caption k_name,ZH.h_je,W.name wd,U.username,SH.username "
                         "shname,ZH.shrq,ZH.zhaiyao ");
    // The goods, people and memo conditions below name line-side aliases such as M and H, so the
    // select is told whether the filters read the lines.
    QString sql = document_list_select(columns, base, QStringLiteral(" LEFT OUTER JOIN zl_qy_gys K ON ZH.kid = K.autoid "),
        document_list_reads_lines(f));
    // The times make both ends inclusive: equal begin and end cover that whole day.
    sql += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    *binds << QString(f.begin + QStringLiteral(" 00:00:00")) << QString(f.end + QStringLiteral(" 23:59:59"));
    // Binds the pattern once per question mark in the fragment: the goods filter has six, so its
    // value is bound six times. Fragments must hold no other question mark.
    auto add = [&](const QString &value, const QString &fragment) {
        if (value.isEmpty())
            return;
        sql += fragment;
        const QString p = db::contains_pattern(value);
        for (int i = fragment.count(QLatin1Char('?')); i > 0; --i)
            *binds << p;
    };
    add(f.dh, QStringLiteral(" and ZH.dh like ?"));
    add(f.partner, QStringLiteral(" and K.caption like ?"));
    add(f.contact,
        transfer ? QStringLiteral(" and (ZH.lxr like ? or ZH.tel like ? or ZH.fp_no like ?)")
                 : QStringLiteral(" and (ZH.lxr like ? or ZH.tel like ?)"));
    add(f.goods,
        QStringLiteral(" and (H.h_code like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ? or H.h_pym like ? "
                       "or H.h_color like ?)"));
    add(f.people,
        QStringLiteral(" and (BM.name like ? or U.username like ? or SH.username like ? or Y.y_name like ? or C.name "
                       "like ?)"));
    add(f.memo, QStringLiteral(" and (ZH.zhaiyao like ? or M.h_memo like ?)"));
    return sql + QStringLiteral(" order by ZH.dh");
}

// Loading a chosen document means putting its number into the editor and running the editor's own
// show action.
StockDocQueryList::StockDocQueryList(const DocListDesc &desc, StockDocEditor *editor)
    : DocQueryList(desc, editor, [editor](const QString &dh) {
        editor->edit_dh->setText(dh);
        editor->Action_showExecute();
    })
{
}
