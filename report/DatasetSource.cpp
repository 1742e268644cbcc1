#include "report/DatasetSource.h"

#include "database/Dataset.h"
#include "report/ReportRunner.h"

namespace report {

void DatasetSource::prepare()
{
    if (m_dataset && m_dataset->canFetchMore())
        m_dataset->fetchAll();
}

int DatasetSource::rowCount() const
{
    return m_dataset ? m_dataset->rowCount() : 0;
}

QStringList DatasetSource::fieldNames() const
{
    return m_dataset ? m_dataset->fieldNames() : QStringList();
}

QVariant DatasetSource::value(int row, int field) const
{
    return m_dataset ? m_dataset->value(row, field) : QVariant();
}

// Kept here so that code using the runner without a dataset does not need
// the database library.
void ReportRunner::setDataset(db::Dataset *dataset)
{
    m_source = std::make_shared<DatasetSource>(dataset);
}

} // namespace report
