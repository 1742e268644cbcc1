#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

class QAbstractItemModel;

namespace report {

// What the engine reads: rows in their present order, fields by name.
// Adapters exist for db::Dataset (DatasetSource.h) and item models; tests
// use MemorySource.
class DataSource
{
public:
    virtual ~DataSource() = default;
    // Called once before a run; a source that fetches lazily fetches all rows here.
    virtual void prepare() {}
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // Field index by name without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;

private:
    mutable QHash<QString, int> m_index;
    mutable int m_indexedFields = -1;
};

// Rows held in memory.
class MemorySource : public DataSource
{
public:
    MemorySource() = default;
    explicit MemorySource(const QStringList &fields) : m_fields(fields) {}
    void setFields(const QStringList &fields) { m_fields = fields; }
    void addRow(const QVariantList &values) { m_rows << values; }
    void reserve(int n) { m_rows.reserve(n); }
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// A table model: its columns are the fields (named by the horizontal
// header's EditRole/DisplayRole text), its rows the rows; values are read
// with Qt::EditRole. All rows are fetched (canFetchMore) before a run.
class ModelSource : public DataSource
{
public:
    explicit ModelSource(QAbstractItemModel *model) : m_model(model) {}
    void prepare() override;
    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int field) const override;

private:
    QAbstractItemModel *m_model;
};

} // namespace report
