#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <QSqlQuery>

namespace db {

class Connection;
class DatasetRows;

// A named query of a data module (adoq_pub, adoq_zl_hp, adoq_jxc_cg_rk_mx,
// ...): the SQL text is set at run time, open() runs it and holds the rows
// in memory (fetched on demand, so a large result opens at once), with a
// current row and fields read by name without regard to case.
//
// Rows are held compactly (DatasetRows): a report of a million rows stays
// within a hundred megabytes, and only the rows fetched so far are held.
//
// Line sets are edited in memory and written only by their owner through
// the procedures: each row remembers whether it was modified or inserted
// since the last load or markSaved(), removed rows are kept aside, and the
// current row has an edit state ("unposted changes") that post() or
// cancel() ends.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class RowState { Unchanged, Modified, Inserted };

    explicit Dataset(const QString &objectName = QString(), QObject *parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection *c);
    Connection *connection() const;

    // Statement and bound values ('?' placeholders).
    void setSql(const QString &sql, const QVariantList &binds = {});
    QString sql() const;
    QVariantList binds() const;

    // Runs the statement with a result; throws db::DbError.
    void open();
    void open(const QString &sql, const QVariantList &binds = {});
    // On the server engine, read the result through a server cursor (on the
    // connection's cursor connection) 256 and then 1,024 rows at a time, instead of
    // the driver holding all of it: the report and list windows. Only for a
    // select run outside a unit of work; values are written into the text.
    void setServerCursor(bool on);

    // Runs a statement without a result; returns the rows affected.
    int exec(const QString &sql, const QVariantList &binds = {});
    void close();
    bool isOpen() const;

    // Rows fetched so far; fetch on demand.
    int rowCount() const;
    bool canFetchMore() const;
    void fetchMore(int count = 256);
    // Why the rest of the result could not be read, when a later batch
    // failed (the rows read before it stay); empty otherwise. Cleared by open().
    QString readError() const;
    void fetchAll();

    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent
    // For an in-memory buffer that is not filled from a statement.
    void setFieldNames(const QStringList &names);

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;

    // Current row (-1 when empty).
    int currentRow() const;
    void setCurrentRow(int row);
    bool isEmpty() const;
    void first();
    void next();
    bool eof() const;
    QVariant field(const QString &name) const; // of the current row

    // In-memory editing.
    void setValue(int row, int field, const QVariant &value);
    void setValue(int row, const QString &field, const QVariant &value);
    void setField(const QString &name, const QVariant &value); // current row
    int appendRow();
    void insertRow(int row);
    void removeRow(int row);
    RowState rowState(int row) const;
    QList<int> changedRows() const;       // modified or inserted
    int removedCount() const;
    QList<QVariantList> removedRows() const;
    bool isDirty() const;
    void markSaved();

    // Edit state of the current row: true after an edit of the current row
    // until post() or cancel() (or a move to another row, which posts).
    bool isEditing() const;
    void post();
    void cancel();

    // Client-side sort of the rows in memory, in the text form "field ASC" or
    // "field DESC" (several keys separated by ','); every row is fetched
    // first so the whole result is in order. Text compares in pinyin order for
    // Chinese and without regard to case for Latin. An empty text keeps the present
    // order. What prints and exports follows this order.
    void setSort(const QString &sortText);
    QString sortText() const;

    // Sums over the whole result of the statement, computed by the engine
    // (the rows need not be fetched): for each field, the sum of its values
    // rounded to `scale` decimals, as a whole number of 10^-scale units.
    // Nothing when the statement cannot be summed so (the caller then adds
    // the fetched rows). In-memory changes are not in it.
    struct FieldScale
    {
        QString field;
        int scale = 0;
    };
    std::optional<QList<qint64>> statementSums(const QList<FieldScale> &fields) const;

signals:
    void aboutToReset();
    void resetDone();
    void rowsFetched(int first, int last);
    // A later batch failed: the rows read so far are all there will be.
    void readFailed(const QString &reason);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void valueChanged(int row, int field);
    void currentRowChanged(int row);
    void editingChanged(bool editing);
    // Sent before rows enter or leave the set (fetched, appended, inserted,
    // removed), so that item models can announce the change in advance.
    void rowsAboutToBeInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);

private:
    // Runs the statement on c and reads its first rows into the fresh
    // batch; the query when rows remain.
    std::optional<QSqlQuery> readFirstBatch(Connection &c);
    void openCursor();
    void closeCursor();
    static int fetchCursor(Connection &c, const QString &name, DatasetRows &rows, int count, QStringList *names);

    struct Private;
    Private *d;
};

} // namespace db
