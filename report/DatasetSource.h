#pragma once

#include "report/DataSource.h"

namespace db {
class Dataset;
}

namespace report {

// A data module's query as the report's rows: all rows are fetched before a
// run and printed in the dataset's present order; the dataset's current row
// is left where it was.
class DatasetSource : public DataSource
{
public:
    explicit DatasetSource(db::Dataset *dataset) : m_dataset(dataset) {}
    void prepare() override;
    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int field) const override;

private:
    db::Dataset *m_dataset;
};

} // namespace report
