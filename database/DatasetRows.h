#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

class QSqlQuery;

namespace db {

// The rows of a Dataset, held compactly: each row is one packed record in a
// chunked byte arena (a type tag and a variable-length payload per field:
// whole numbers and decimals of up to four places as varints, texts as
// numbers into a dictionary of the set's distinct texts, date texts
// "yyyy-MM-dd[ HH:mm:ss]" as one number), plus a state byte.
// A million report rows of twenty fields take some 60-100 MB instead of the
// 900 MB a QVariant per cell took. Values come back as the driver gave them
// (same type, a typed null stays a typed null).
//
// A changed row is packed again at the arena's end (its old bytes are left
// unused): edited sets are small line buffers.
class DatasetRows
{
public:
    DatasetRows();
    ~DatasetRows();
    DatasetRows(DatasetRows &&) noexcept;
    DatasetRows &operator=(DatasetRows &&) noexcept;

    void clear(int fieldCount);
    int fieldCount() const { return m_fields; }
    int size() const { return int(m_rows.size()); }

    void append(const QVariantList &values, quint8 state = 0);
    // Reads fields 0..fieldCount-1 of the query's current row.
    void appendFrom(const QSqlQuery &q);
    void insert(int row, const QVariantList &values, quint8 state);
    void remove(int row);
    // Drops rows from `row` on (rows read ahead but not announced).
    void truncate(int row);

    QVariant value(int row, int field) const;
    QVariantList row(int row) const;
    void setRow(int row, const QVariantList &values);

    quint8 state(int row) const { return m_rows[size_t(row)].state; }
    void setState(int row, quint8 s) { m_rows[size_t(row)].state = s; }
    void setAllStates(quint8 s);
    bool anyState() const; // some row's state is not 0

    // Puts the rows in a new order: new row i is old row order[i].
    void reorder(const std::vector<quint32> &order);

    // Distinct texts held (for sorting by rank).
    const QList<QString> &dictionary() const { return m_dict; }
    // The dictionary number of a text field's value, -1 when the value is not a dictionary text.
    qint64 textId(int row, int field) const;
    // A date text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss") as a number in the
    // texts' own order, -1 when the value is not one.
    qint64 isoKey(int row, int field) const;

    size_t bytes() const;

private:
    struct Ref
    {
        quint32 chunk;
        quint32 pos : 24;
        quint32 state : 8;
    };
    Ref pack(const QVariantList &values, const QSqlQuery *q);
    const uchar *record(int row) const;
    void putText(QByteArray &out, const QString &s);

    int m_fields = 0;
    std::vector<Ref> m_rows;
    std::vector<std::unique_ptr<uchar[]>> m_chunks;
    quint32 m_used = 0; // bytes used of the last chunk
    QList<QString> m_dict;
    QHash<QString, quint32> m_dictIndex;
    QByteArray m_scratch;
};

} // namespace db
