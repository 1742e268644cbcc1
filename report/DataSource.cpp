/*
 * Reads report cells by row and field number, from rows in memory or a Qt item model. Names become
 * field numbers through fieldIndex(), which maps the lower-cased result of the virtual
 * fieldNames(). For a model, prepare() must come first, or rowCount() may cover only the rows
 * fetched so far.
 */
#include "report/DataSource.h"

#include <QAbstractItemModel>

namespace report {

int DataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    if (m_indexedFields != names.size()) {
        m_index.clear();
        // The first of two equal names wins, as a query's field lookup does.
        for (int i = int(names.size()) - 1; i >= 0; --i)
            m_index.insert(names[i].toLower(), i);
        m_indexedFields = int(names.size());
    }
    return m_index.value(name.toLower(), -1);
}

QVariant MemorySource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &r = m_rows[row];
    // A row may be shorter than the field list; a missing cell, like field -1, gives an invalid
    // QVariant.
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

void ModelSource::prepare()
{
    if (!m_model)
        return;
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

int ModelSource::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QStringList ModelSource::fieldNames() const
{
    QStringList names;
    if (!m_model)
        return names;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        QVariant h = m_model->headerData(c, Qt::Horizontal, Qt::EditRole);
        // Models often name their columns for DisplayRole only.
        if (!h.isValid())
            h = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        names << h.toString();
    }
    return names;
}

QVariant ModelSource::value(int row, int field) const
{
    if (!m_model)
        return {};
    return m_model->data(m_model->index(row, field), Qt::EditRole);
}

} // namespace report
