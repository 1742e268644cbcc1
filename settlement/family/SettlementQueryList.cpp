/*
 * Searches stored settlements and opens the chosen one in the editor that owns the list. listSql
 * takes the fixed statement from settlement_sql::list and adds a condition for each filter in use,
 * putting the values into binds in the same order as the placeholders. The dates always apply,
 * while an empty text filter adds nothing.
 */
#include "settlement/family/SettlementQueryList.h"

#include "core/ClassPub.h"
#include "database/SqlText.h"
#include "documents/lists/ListFilterBox.h"
#include "platform/DateEdit.h"
#include "settlement/family/SettlementEditor.h"
#include "settlement/family/SettlementSql.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

QueryListDesc query_desc(const SettlementDesc &desc)
{
    QueryListDesc s;
    s.className = desc.selectClassName;
    s.dataset = desc.selectList;
    s.layoutName = desc.selectLayoutName;
    s.templateName = desc.selectTemplateName;
    s.setClassName = desc.selectSetClassName;
    // Column 4 is the settlement's amount (ZH.je), counted from 0 in the select list of
    // settlement_sql::list.
    s.footers = { 4 };
    s.separators = QueryListDesc::Separators::BeforeView;
    s.ending = QueryListDesc::Ending::Close;
    s.readOnlyGrid = true;
    s.size = { 900, 520 };
    return s;
}

} // namespace

SettlementQueryList::SettlementQueryList(const SettlementDesc &desc, SettlementEditor *editor)
    : DocumentQueryList(query_desc(desc), editor,
        [editor](const QString &dh) {
            // The number has to be in the editor's box before Action_show runs. The editor is held
            // as a plain pointer, so it must outlive every use of this callback.
            editor->edit_dh->setText(dh);
            editor->Action_show();
        })
    , m_desc(desc)
{
    auto *box = new ListFilterBox(QStringLiteral("过滤条件"), 4, this);
    dtp_begrq = box->addDate(QStringLiteral("起始日期："), QStringLiteral("dtp_begrq"));
    dtp_endrq = box->addDate(QStringLiteral("终止日期："), QStringLiteral("dtp_endrq"));
    Edit_dh = box->addEdit(QStringLiteral("单据编号："), QStringLiteral("Edit_dh"));
    combox_kid = box->addCombo(desc.selectPartnerLabel, QStringLiteral("combox_kid"));
    combox_zhid = box->addCombo(QStringLiteral("账户名称："), QStringLiteral("combox_zhid"));
    combox_fsid = box->addCombo(QStringLiteral("结算方式："), QStringLiteral("combox_fsid"));
    Edit_rq_ym = box->addEdit(QStringLiteral("终止帐月："), QStringLiteral("Edit_rq_ym"));
    Edit_zy_info = box->addEdit(QStringLiteral("备注摘要："), QStringLiteral("Edit_zy_info"));
    Edit_zy_info->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
    Edit_zy_info->setToolTip(QStringLiteral("备注、摘要  在此录入"));
    setFilters(box);
}

void SettlementQueryList::showFilters()
{
    // The combos are filled on showing, not in the constructor, so they offer the entries enabled
    // at that time.
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(m_desc.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    dtp_begrq->setFocus();
}

QString SettlementQueryList::listSql(QVariantList &binds) const
{
    QString sql = settlement_sql::list(m_desc);
    // The type kind comes first because its placeholder is already in the statement; each later
    // value must be added together with its own condition.
    binds << m_desc.bitKind;
    sql += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    // The times take in the whole last day: the same date in both boxes finds everything from
    // 00:00:00 to 23:59:59 of that day.
    binds << QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00"))
          << QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59"));
    // Every text box by containment (an entry picked from a list too: an
    // account "现金" finds "现金备用"), but the month, which is exact.
    auto contains = [&](const QString &text, const QString &fragment) {
        if (text.isEmpty())
            return;
        sql += fragment;
        // Binds the text once for each placeholder in the fragment. The remark filter has two, for
        // the header's summary and the line's memo, so its text is bound twice.
        for (int i = int(fragment.count(QLatin1Char('?'))); i > 0; --i)
            binds << db::contains_pattern(text);
    };
    contains(Edit_dh->text(), QStringLiteral(" and ZH.dh like ?"));
    contains(combox_kid->currentText(), QStringLiteral(" and K.caption like ?"));
    contains(combox_zhid->currentText(), QStringLiteral(" and Z.name like ?"));
    contains(combox_fsid->currentText(), QStringLiteral(" and F.name like ?"));
    if (!Edit_rq_ym->text().isEmpty()) {
        sql += QStringLiteral(" and ZH.rq_ym = ?");
        binds << Edit_rq_ym->text();
    }
    contains(Edit_zy_info->text(), QStringLiteral(" and (ZH.zhaiyao like ? or M.memo like ?)"));
    return sql;
}

void SettlementQueryList::resetFilters()
{
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    for (QLineEdit *e : { Edit_dh, Edit_rq_ym, Edit_zy_info })
        e->clear();
    // Clears only the text shown; the entries loaded by showFilters stay in the boxes.
    for (QComboBox *c : { combox_kid, combox_zhid, combox_fsid })
        c->setEditText(QString());
}

QDialog *SettlementQueryList::makeColumnSettings()
{
    // Without a factory in the description there is no settings dialog, and the result is nullptr.
    return m_desc.makeSelectColumnSettings ? m_desc.makeSelectColumnSettings(this) : nullptr;
}
