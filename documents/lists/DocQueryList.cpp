/*
 * Fits the general query list to goods and stock documents by putting a DocListFilters box into it
 * and building the statement from that box's values. The description may replace the statement or
 * the column dialog; where it does not, document_list_sql and the base class's dialog are used.
 */
#include "documents/lists/DocQueryList.h"

#include "core/ClassPub.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/lists/DocListFilters.h"
#include "platform/DateEdit.h"

#include <QComboBox>
#include <QLineEdit>

DocListDesc::DocListDesc()
{
    footers = { 7, 8, 9, 10 };
    closeDatasetOnExit = true;
    frameless = true;
}

// The editor is captured by plain pointer, so it must outlive the list.
DocQueryList::DocQueryList(const DocListDesc &desc, GoodsDocEditor *editor)
    : DocQueryList(desc, editor, [editor](const QString &dh) {
        editor->edit_dh->setText(dh);
        editor->Action_showExecute();
    })
{
}

// m_desc keeps the whole description, as the base copies only its QueryListDesc part.
DocQueryList::DocQueryList(const DocListDesc &desc, QWidget *editor, OpenDocument open)
    : DocumentQueryList(desc, editor, std::move(open))
    , m_desc(desc)
{
    filters = new DocListFilters(desc.partnerLabel, this);
    setFilters(filters);
}

void DocQueryList::showFilters()
{
    // Filled before the reset, which then empties any text the filling leaves in the combo.
    fill_combo(filters->combox_kid,
        QStringLiteral("select caption as name from %1 where bit_en=1 order by caption").arg(m_desc.partnerTable));
    filters->reset();
    filters->dtp_begrq->setFocus();
}

void DocQueryList::resetFilters()
{
    filters->reset();
}

QString DocQueryList::listSql(QVariantList &binds) const
{
    if (m_desc.sql)
        return m_desc.sql(filters->values(), &binds);
    return document_list_sql(m_desc.base, m_desc.shape, m_desc.partnerTable, filters->values(), &binds);
}

QDialog *DocQueryList::makeColumnSettings()
{
    return m_desc.makeColumnSettings ? m_desc.makeColumnSettings(this) : DocumentQueryList::makeColumnSettings();
}
