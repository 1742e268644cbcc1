#include "database/Dataset.h"

#include "database/Connection.h"
#include "database/DbError.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace db {

namespace {

struct Row
{
    QVariantList values;
    Dataset::RowState state = Dataset::RowState::Unchanged;
};

struct SortKey
{
    int field = -1;
    bool descending = false;
};

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Text order of the grids: Chinese in pinyin order (the order of the GBK
// code page that older installations sorted by) and Latin without regard to
// case, through the locale's collation (ICU in Qt's builds).
QCollator text_collator()
{
    QCollator c{QLocale(QLocale::Chinese, QLocale::China)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// The Chinese collation puts Chinese characters before Latin letters; the
// code page puts them after, as users of these lists expect: where two texts
// first differ, a Chinese character against anything else goes last.
int compareText(const QString &a, const QString &b, const QCollator &collator)
{
    const qsizetype n = qMin(a.size(), b.size());
    qsizetype p = 0;
    while (p < n && a.at(p).toCaseFolded() == b.at(p).toCaseFolded())
        ++p;
    if (p < n) {
        const bool hanA = a.at(p).script() == QChar::Script_Han;
        const bool hanB = b.at(p).script() == QChar::Script_Han;
        if (hanA != hanB)
            return hanA ? 1 : -1;
    }
    return collator.compare(a, b);
}

// Nulls first, numbers by value, everything else as text in collation order.
int compareValues(const QVariant &a, const QVariant &b, const QCollator &collator)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareText(a.toString(), b.toString(), collator);
}

} // namespace

struct Dataset::Private
{
    Connection *connection = nullptr;
    QString sql;
    QVariantList binds;

    bool open = false;
    std::optional<QSqlQuery> query; // kept open while rows remain to be fetched
    QStringList names;
    QHash<QString, int> index; // lower-cased name -> field

    QList<Row> rows;
    QList<QVariantList> removed;
    int current = -1;
    bool eof = true;

    // Edit state of the current row.
    bool editing = false;
    int editRow = -1;
    QVariantList backup;
    RowState backupState = RowState::Unchanged;
    bool editIsNewRow = false;

    QString sortText;

    void setNames(const QStringList &n)
    {
        names = n;
        index.clear();
        for (int i = 0; i < names.size(); ++i) {
            const QString key = names.at(i).toLower();
            if (!index.contains(key))
                index.insert(key, i);
        }
    }
};

Dataset::Dataset(const QString &objectName, QObject *parent)
    : QObject(parent), d(new Private)
{
    setObjectName(objectName);
}

Dataset::~Dataset()
{
    delete d;
}

void Dataset::setConnection(Connection *c) { d->connection = c; }
Connection *Dataset::connection() const { return d->connection; }

void Dataset::setSql(const QString &sql, const QVariantList &binds)
{
    d->sql = sql;
    d->binds = binds;
}

QString Dataset::sql() const { return d->sql; }
QVariantList Dataset::binds() const { return d->binds; }

void Dataset::open(const QString &sql, const QVariantList &binds)
{
    setSql(sql, binds);
    open();
}

void Dataset::open()
{
    if (!d->connection)
        throw DbError(QStringLiteral("Dataset %1 has no connection").arg(objectName()), d->sql);

    // Our own forward-only query on the connection's database, so that a
    // large result is read row batch by row batch instead of being cached
    // twice. On the server engine the driver holds the result client-side
    // anyway, and a forward-only (single-row mode) result would block every
    // other statement of the connection while rows remain, so it is read
    // in the ordinary mode there.
    Connection &c = *d->connection;
    c.writeQueued();
    QSqlQuery q(c.qdb());
    q.setForwardOnly(c.engine().kind() == ServerAddress::Kind::Embedded);
    const QString text = c.engine().adaptSql(d->sql);
    if (!q.prepare(text))
        throw DbError(q.lastError().text(), d->sql);
    for (const QVariant &v : d->binds)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(q.lastError().text(), d->sql);

    emit aboutToReset();
    if (d->query)
        d->query->finish();
    d->query.reset();
    d->rows.clear();
    d->removed.clear();
    d->editing = false;
    d->editRow = -1;
    d->sortText.clear();
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    d->setNames(names);
    d->open = true;
    if (q.isSelect())
        d->query = std::move(q);
    // The first batch, so that the set is usable at once.
    if (d->query) {
        const int n = 256;
        for (int i = 0; i < n && d->query->next(); ++i) {
            Row r;
            r.values.reserve(d->names.size());
            for (int f = 0; f < d->names.size(); ++f)
                r.values << d->query->value(f);
            d->rows << std::move(r);
        }
        if (d->rows.size() < n) {
            d->query->finish();
            d->query.reset();
        }
    }
    d->current = d->rows.isEmpty() ? -1 : 0;
    d->eof = d->rows.isEmpty();
    emit resetDone();
    emit currentRowChanged(d->current);
}

int Dataset::exec(const QString &sql, const QVariantList &binds)
{
    if (!d->connection)
        throw DbError(QStringLiteral("Dataset %1 has no connection").arg(objectName()), sql);
    return d->connection->execute(sql, binds);
}

void Dataset::close()
{
    const bool had = d->open || !d->rows.isEmpty();
    if (had)
        emit aboutToReset();
    if (d->query)
        d->query->finish();
    d->query.reset();
    d->open = false;
    d->rows.clear();
    d->removed.clear();
    d->current = -1;
    d->eof = true;
    d->editing = false;
    d->editRow = -1;
    d->sortText.clear();
    if (had) {
        emit resetDone();
        emit currentRowChanged(-1);
    }
}

bool Dataset::isOpen() const { return d->open; }
int Dataset::rowCount() const { return int(d->rows.size()); }
bool Dataset::canFetchMore() const { return d->query.has_value(); }

void Dataset::fetchMore(int count)
{
    if (!d->query || count <= 0)
        return;
    QList<Row> batch;
    batch.reserve(std::min(count, 65536));
    bool exhausted = false;
    for (int i = 0; i < count; ++i) {
        if (!d->query->next()) {
            exhausted = true;
            break;
        }
        Row r;
        r.values.reserve(d->names.size());
        for (int f = 0; f < d->names.size(); ++f)
            r.values << d->query->value(f);
        batch << std::move(r);
    }
    if (exhausted) {
        d->query->finish();
        d->query.reset();
    }
    if (batch.isEmpty())
        return;
    const int first = int(d->rows.size());
    const int last = first + int(batch.size()) - 1;
    emit rowsAboutToBeInserted(first, last);
    d->rows.append(std::move(batch));
    if (d->current < 0) {
        d->current = 0;
        d->eof = false;
    }
    emit rowsFetched(first, last);
}

void Dataset::fetchAll()
{
    while (d->query)
        fetchMore(8192);
}

int Dataset::fieldCount() const { return int(d->names.size()); }
QStringList Dataset::fieldNames() const { return d->names; }

int Dataset::fieldIndex(const QString &name) const
{
    return d->index.value(name.toLower(), -1);
}

void Dataset::setFieldNames(const QStringList &names)
{
    emit aboutToReset();
    if (d->query)
        d->query->finish();
    d->query.reset();
    d->rows.clear();
    d->removed.clear();
    d->editing = false;
    d->editRow = -1;
    d->sortText.clear();
    d->setNames(names);
    d->open = true;
    d->current = -1;
    d->eof = true;
    emit resetDone();
    emit currentRowChanged(-1);
}

QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= d->rows.size() || field < 0 || field >= d->names.size())
        return {};
    const QVariantList &v = d->rows.at(row).values;
    return field < v.size() ? v.at(field) : QVariant();
}

QVariant Dataset::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

int Dataset::currentRow() const { return d->current; }

void Dataset::setCurrentRow(int row)
{
    if (row < -1 || row >= d->rows.size())
        return;
    if (row == d->current) {
        d->eof = row < 0;
        return;
    }
    if (d->editing)
        post();
    d->current = row;
    d->eof = row < 0;
    emit currentRowChanged(row);
}

bool Dataset::isEmpty() const { return d->rows.isEmpty(); }

void Dataset::first()
{
    if (d->rows.isEmpty()) {
        d->eof = true;
        return;
    }
    setCurrentRow(0);
    d->eof = false;
}

void Dataset::next()
{
    if (d->eof)
        return;
    if (d->current + 1 >= d->rows.size() && canFetchMore())
        fetchMore();
    if (d->current + 1 < d->rows.size()) {
        setCurrentRow(d->current + 1);
        d->eof = false;
    } else {
        if (d->editing)
            post();
        d->eof = true;
    }
}

bool Dataset::eof() const { return d->eof || d->rows.isEmpty(); }

QVariant Dataset::field(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
    return value(d->current, f);
}

void Dataset::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= d->rows.size() || field < 0 || field >= d->names.size())
        return;
    if (row != d->current)
        setCurrentRow(row);
    Row &r = d->rows[row];
    while (r.values.size() < d->names.size())
        r.values << QVariant();
    if (!d->editing) {
        d->editing = true;
        d->editRow = row;
        d->backup = r.values;
        d->backupState = r.state;
        d->editIsNewRow = false;
        emit editingChanged(true);
    }
    r.values[field] = value;
    if (r.state == RowState::Unchanged)
        r.state = RowState::Modified;
    emit valueChanged(row, field);
}

void Dataset::setValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), field));
    setValue(row, f, value);
}

void Dataset::setField(const QString &name, const QVariant &value)
{
    if (d->current < 0)
        throw DbError(QStringLiteral("%1: no current row").arg(objectName()));
    setValue(d->current, name, value);
}

int Dataset::appendRow()
{
    insertRow(int(d->rows.size()));
    return d->current;
}

void Dataset::insertRow(int row)
{
    if (!d->open)
        throw DbError(QStringLiteral("%1: dataset is not open").arg(objectName()));
    // Rows not yet fetched would land after the new one; fetch them first so
    // an appended line really is the last.
    fetchAll();
    if (d->editing)
        post();
    row = std::clamp(row, 0, int(d->rows.size()));
    emit rowsAboutToBeInserted(row, row);
    Row r;
    r.state = RowState::Inserted;
    for (int i = 0; i < d->names.size(); ++i)
        r.values << QVariant();
    d->rows.insert(row, std::move(r));
    emit rowsInserted(row, row);
    d->current = row;
    d->eof = false;
    d->editing = true;
    d->editRow = row;
    d->backup.clear();
    d->backupState = RowState::Inserted;
    d->editIsNewRow = true;
    emit currentRowChanged(row);
    emit editingChanged(true);
}

void Dataset::removeRow(int row)
{
    if (row < 0 || row >= d->rows.size())
        return;
    const bool wasEditing = d->editing;
    if (d->editing && d->editRow == row) {
        // Deleting the row being edited drops its pending edit too; a row
        // that existed keeps its stored values for the removed list.
        if (!d->editIsNewRow) {
            d->rows[row].values = d->backup;
            d->rows[row].state = d->backupState;
        }
        d->editing = false;
        d->editRow = -1;
    } else if (d->editing) {
        post();
    }
    emit rowsAboutToBeRemoved(row, row);
    const Row r = d->rows.takeAt(row);
    if (r.state != RowState::Inserted)
        d->removed << r.values;
    emit rowsRemoved(row, row);
    if (wasEditing)
        emit editingChanged(false);
    const int newCurrent = d->rows.isEmpty() ? -1 : std::min(row, int(d->rows.size()) - 1);
    d->current = newCurrent;
    d->eof = newCurrent < 0;
    emit currentRowChanged(newCurrent);
}

Dataset::RowState Dataset::rowState(int row) const
{
    if (row < 0 || row >= d->rows.size())
        return RowState::Unchanged;
    return d->rows.at(row).state;
}

QList<int> Dataset::changedRows() const
{
    QList<int> out;
    for (int i = 0; i < d->rows.size(); ++i)
        if (d->rows.at(i).state != RowState::Unchanged)
            out << i;
    return out;
}

int Dataset::removedCount() const { return int(d->removed.size()); }
QList<QVariantList> Dataset::removedRows() const { return d->removed; }

bool Dataset::isDirty() const
{
    return !d->removed.isEmpty() || !changedRows().isEmpty();
}

void Dataset::markSaved()
{
    if (d->editing)
        post();
    for (Row &r : d->rows)
        r.state = RowState::Unchanged;
    d->removed.clear();
}

bool Dataset::isEditing() const { return d->editing; }

void Dataset::post()
{
    if (!d->editing)
        return;
    d->editing = false;
    d->editRow = -1;
    d->backup.clear();
    emit editingChanged(false);
}

void Dataset::cancel()
{
    if (!d->editing)
        return;
    const int row = d->editRow;
    const bool newRow = d->editIsNewRow;
    d->editing = false;
    d->editRow = -1;
    if (row >= 0 && row < d->rows.size()) {
        if (newRow) {
            emit rowsAboutToBeRemoved(row, row);
            d->rows.removeAt(row);
            emit rowsRemoved(row, row);
            d->current = d->rows.isEmpty() ? -1 : std::min(row, int(d->rows.size()) - 1);
            d->eof = d->current < 0;
            emit currentRowChanged(d->current);
        } else {
            d->rows[row].values = d->backup;
            d->rows[row].state = d->backupState;
            for (int f = 0; f < d->names.size(); ++f)
                emit valueChanged(row, f);
        }
    }
    d->backup.clear();
    emit editingChanged(false);
}

void Dataset::setSort(const QString &sortText)
{
    QList<SortKey> keys;
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        SortKey k;
        k.field = fieldIndex(words.first());
        if (k.field < 0)
            throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), words.first()));
        k.descending = words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys << k;
    }
    d->sortText = sortText;
    if (keys.isEmpty())
        return;
    if (d->editing)
        post();
    fetchAll();
    emit aboutToReset();
    const QCollator collator = text_collator();
    std::stable_sort(d->rows.begin(), d->rows.end(), [&keys, &collator](const Row &a, const Row &b) {
        for (const SortKey &k : keys) {
            const int c = compareValues(a.values.value(k.field), b.values.value(k.field), collator);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    d->current = d->rows.isEmpty() ? -1 : 0;
    d->eof = d->rows.isEmpty();
    emit resetDone();
    emit currentRowChanged(d->current);
}

QString Dataset::sortText() const { return d->sortText; }

} // namespace db
