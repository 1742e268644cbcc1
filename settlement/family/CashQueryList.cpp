/*
 * Turns a list description into a query dialog and its SQL. The constructor builds one input per
 * described filter and keeps it in m_filters under its object name; showFilters and resetFilters
 * set the starting values, and listSql reads the inputs back. The description drives all of these,
 * so a new condition needs an entry there and no code here.
 */
#include "settlement/family/CashQueryList.h"

#include "core/ClassPub.h"
#include "database/SqlText.h"
#include "documents/lists/ListFilterBox.h"
#include "platform/DateEdit.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

QueryListDesc query_desc(const CashListDesc &desc)
{
    QueryListDesc s;
    s.className = desc.className;
    s.dataset = desc.dataset;
    s.layoutName = desc.layoutName;
    s.templateName = desc.templateName;
    s.setClassName = desc.setClassName;
    s.footers = { desc.sumColumn };
    s.smallToBig = desc.smallToBig;
    s.separators = QueryListDesc::Separators::None;
    s.ending = QueryListDesc::Ending::Close;
    s.readOnlyGrid = true;
    s.size = { 860, 480 };
    return s;
}

} // namespace

// The base is built before m_desc exists, so it gets its settings from the desc parameter. The
// member copy serves the later calls.
CashQueryList::CashQueryList(const CashListDesc &desc, QWidget *editor, std::function<void(const QString &)> open)
    : DocumentQueryList(query_desc(desc), editor, std::move(open))
    , m_desc(desc)
{
    auto *box = new ListFilterBox(QStringLiteral("过滤条件"), 3, this);
    dtp_begrq = box->addDate(QStringLiteral("起始日期："), QStringLiteral("dtp_begrq"));
    dtp_endrq = box->addDate(QStringLiteral("终止日期："), QStringLiteral("dtp_endrq"));
    for (const CashListFilter &f : desc.filters) {
        QWidget *w;
        if (f.comboSql.isEmpty()) {
            auto *e = box->addEdit(f.label, f.objectName);
            if (f.label.startsWith(QStringLiteral("备注")) || f.label.startsWith(QStringLiteral("摘要")))
                e->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
            w = e;
        } else {
            w = box->addCombo(f.label, f.objectName);
        }
        // Object names must differ within a description: a second insert under the same name
        // replaces the first, and that input could no longer be read or cleared.
        m_filters.insert(f.objectName, w);
    }
    setFilters(box);
}

QString CashQueryList::filterText(const QString &objectName) const
{
    // An unknown name gives a null widget; both casts then fail and the result is an empty text,
    // which listSql treats as no condition.
    QWidget *w = m_filters.value(objectName);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

void CashQueryList::setFilterText(const QString &objectName, const QString &text)
{
    QWidget *w = m_filters.value(objectName);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
}

void CashQueryList::showFilters()
{
    // Combo entries are queried here and not in the constructor, so they are as fresh as the
    // latest call.
    for (const CashListFilter &f : m_desc.filters)
        if (!f.comboSql.isEmpty())
            fill_combo(qobject_cast<QComboBox *>(m_filters.value(f.objectName)), f.comboSql);
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    dtp_begrq->setFocus();
}

QString CashQueryList::listSql(QVariantList &binds) const
{
    // The description's SQL must already have a where clause and name the header table ZH, as
    // conditions are appended with "and". The times make both end days count in full: the same day
    // in both boxes covers 00:00:00 to 23:59:59.
    QString sql = m_desc.sql + QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    binds << QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00"))
          << QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59"));
    for (const CashListFilter &f : m_desc.filters) {
        const QString t = filterText(f.objectName);
        if (t.isEmpty())
            continue;
        // An entry picked from a condition's list is matched by containment
        // too: an account "现金" finds "现金备用" as well.
        sql += f.fragment;
        // Binds are positional, so the text is added once per question mark in the fragment, right
        // after the fragment itself. A fragment testing two columns with "?" gets the same value
        // twice.
        for (int i = int(f.fragment.count(QLatin1Char('?'))); i > 0; --i)
            binds << (f.exact ? t : db::contains_pattern(t));
    }
    return sql;
}

void CashQueryList::resetFilters()
{
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    for (const CashListFilter &f : m_desc.filters)
        setFilterText(f.objectName, QString());
}

void CashQueryList::Action_col_setExecute()
{
    tb_setClick();
}
