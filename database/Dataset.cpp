#include "database/Dataset.h"

#include "database/Connection.h"
#include "database/DatasetRows.h"
#include "database/DbError.h"
#include "database/SqlText.h"
#include "database/WaitHook.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QtGlobal>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace db {

namespace {

struct SortKey
{
    int field = -1;
    bool descending = false;
};

bool is_numeric(const QVariant &v)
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

// A value written into the statement's text (a server cursor's statement
// cannot take bound values through the driver): texts quoted with quotes
// doubled (the server keeps backslashes as they are), numbers as numbers.
QString literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double: case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    default: {
        QString t = v.toString();
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        t.remove(QChar(0));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    }
}

// The statement with each '?' outside quotes and comments replaced by its value.
QString with_literals(const QString &sql, const QVariantList &binds)
{
    QString out;
    out.reserve(sql.size() + 64);
    int next = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (ch == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (ch == QLatin1Char('?')) {
            out += literal(binds.value(next++));
        } else {
            out += ch;
        }
    }
    return out;
}

constexpr int kFirstBatch = 256;

// After a large result is let go: its row chunks lie among smaller blocks
// that live on, so the heap's top rarely frees them; hand the free pages in
// between back to the system (the process keeps its usual reserve at the top,
// see keep_freed_heap in Connection.cpp).
void give_back_rows(size_t bytes)
{
#ifdef __GLIBC__
    if (bytes >= 16u * 1024 * 1024)
        malloc_trim(32 * 1024 * 1024);
#else
    Q_UNUSED(bytes);
#endif
}

bool is_select(const QString &sql)
{
    const QString t = sql.trimmed().left(8).toLower();
    return t.startsWith(QLatin1String("select")) || t.startsWith(QLatin1String("with"));
}

} // namespace

struct Dataset::Private
{
    Connection *connection = nullptr;
    QString sql;
    QVariantList binds;

    bool open = false;
    // The embedded engine's connection of the dataset's own that `query`
    // reads on (Connection::readerOfItsOwn), while rows remain; declared
    // before the query, so that the query goes first.
    std::unique_ptr<Connection> reader;
    std::optional<QSqlQuery> query; // kept open while rows remain to be fetched
    QStringList names;
    QHash<QString, int> index; // lower-cased name -> field

    DatasetRows rows; // compact; while a batch is read, it holds rows not announced yet
    int count = 0;    // rows announced (rowCount)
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

    // Why the rest of the rows could not be read (empty while they could).
    QString readError;

    // Server cursor (PostgreSQL, setServerCursor): its name while rows
    // remain, and the connection it lives on.
    bool serverCursor = false;
    QString cursor;
    std::shared_ptr<Connection> cursorConnection;

    // The first batch of a statement being opened, until the reset.
    DatasetRows fresh;
    QStringList freshNames;
    QString freshCursor;
    std::shared_ptr<Connection> freshCursorConnection;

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
    // The cursor connection's transaction ends with its last cursor.
    closeCursor();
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
    // in the ordinary mode there (or through a server cursor, see
    // setServerCursor). The first batch is read aside, so that the rows
    // shown until the reset stay whole.
    Connection &c = *d->connection;
    c.beforeStatement(d->sql);
    c.writeQueued();
    std::unique_ptr<Connection> reader;   // before the query: it goes after it
    std::optional<QSqlQuery> query;
    d->fresh.clear(0);
    d->freshNames.clear();
    d->freshCursor.clear();
    d->freshCursorConnection.reset();
    if (d->serverCursor && c.engine().kind() != ServerAddress::Kind::Embedded && c.transactionDepth() == 0
        && is_select(d->sql)) {
        openCursor();
    } else {
        // On the embedded engine a result with rows left unread is read on
        // a connection of its own (see Connection::readerOfItsOwn), so that
        // no read stays open on the connection that writes: a window that
        // shows the first rows of a long list would otherwise make every
        // save fail once another program had committed. A report or list
        // window's statement goes there at once; any other runs here, and
        // only one with rows left runs there again, whole.
        const bool aside = c.engine().kind() == ServerAddress::Kind::Embedded && c.transactionDepth() == 0
                           && is_select(d->sql);
        if (aside && d->serverCursor)
            reader = c.readerOfItsOwn();
        query = readFirstBatch(reader ? *reader : c);
        if (query && aside && !reader) {
            query->finish();
            query.reset();
            reader = c.readerOfItsOwn();
            if (reader)
                query = readFirstBatch(*reader);
        }
        if (!query)
            reader.reset();
    }

    emit aboutToReset();
    if (d->query)
        d->query->finish();
    d->query = std::move(query);
    d->reader = std::move(reader);
    closeCursor();
    d->cursor = d->freshCursor;
    d->cursorConnection = std::move(d->freshCursorConnection);
    const size_t heldBefore = d->rows.bytes();
    d->rows = std::move(d->fresh);
    give_back_rows(heldBefore);
    d->count = d->rows.size();
    d->removed.clear();
    d->editing = false;
    d->editRow = -1;
    d->sortText.clear();
    d->readError.clear();
    d->setNames(d->freshNames);
    d->open = true;
    d->current = d->count == 0 ? -1 : 0;
    d->eof = d->count == 0;
    emit resetDone();
    emit currentRowChanged(d->current);
}

void Dataset::setServerCursor(bool on) { d->serverCursor = on; }

std::optional<QSqlQuery> Dataset::readFirstBatch(Connection &c)
{
    d->freshNames.clear();
    d->fresh.clear(0);
    QSqlQuery q(c.qdb());
    q.setForwardOnly(c.engine().kind() == ServerAddress::Kind::Embedded);
    const QString text = c.engine().adaptSql(d->sql);
    if (!run_watched(c, [&] { return q.prepare(text); }))
        throw c.failure(q.lastError(), d->sql);
    for (const QVariant &v : d->binds)
        q.addBindValue(v);
    if (!run_watched(c, [&q] { return q.exec(); }))
        throw c.failure(q.lastError(), d->sql);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        d->freshNames << rec.fieldName(i);
    d->fresh.clear(int(d->freshNames.size()));
    if (!q.isSelect())
        return std::nullopt;
    while (d->fresh.size() < kFirstBatch && q.next())
        d->fresh.appendFrom(q);
    // A row the engine failed to produce ends the loop as the end of the
    // result does; the window must not take it for the end.
    if (q.lastError().isValid())
        throw c.failure(q.lastError(), d->sql);
    if (d->fresh.size() < kFirstBatch)
        return std::nullopt;
    return std::optional<QSqlQuery>(std::move(q));
}

void Dataset::closeCursor()
{
    if (d->cursor.isEmpty())
        return;
    const QString name = d->cursor;
    d->cursor.clear();
    if (const std::shared_ptr<Connection> c = std::move(d->cursorConnection))
        c->closeCursor(name);
}

int Dataset::fetchCursor(Connection &c, const QString &name, DatasetRows &rows, int count, QStringList *names)
{
    QSqlQuery q = c.fetchCursor(name, count);
    if (names) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            *names << rec.fieldName(i);
        rows.clear(int(names->size()));
    }
    int n = 0;
    while (q.next()) {
        rows.appendFrom(q);
        ++n;
    }
    return n;
}

void Dataset::openCursor()
{
    // The server keeps the result and hands it out batch by batch, so the
    // client holds only the rows read, as on the embedded engine; the
    // cursor lives on the cursor connection (Connection::cursorConnection),
    // which the first rows leave without waiting for the rest. Leaves the
    // first batch in d->fresh.
    Connection &c = *d->connection;
    static int serial = 0;
    const QString name = QStringLiteral("zq_rows_%1").arg(++serial);
    const QString text = c.engine().adaptSql(with_literals(d->sql, d->binds));
    std::shared_ptr<Connection> reader;
    int got = 0;
    try {
        reader = c.cursorConnection();
        try {
            reader->declareCursor(name, text);
        } catch (const DbError &e) {
            // A session the server ended while the cursor connection was idle
            // (a restart) shows only now: once more on a new one.
            if (e.kind() != DbError::Kind::ConnectionLost)
                throw;
            reader = c.cursorConnection();
            reader->declareCursor(name, text);
        }
        got = fetchCursor(*reader, name, d->fresh, kFirstBatch, &d->freshNames);
    } catch (const DbError &e) {
        throw e.withSql(d->sql); // named by the window's statement
    }
    if (got < kFirstBatch) {
        reader->closeCursor(name);
        return;
    }
    d->freshCursor = name;
    d->freshCursorConnection = std::move(reader);
}

int Dataset::exec(const QString &sql, const QVariantList &binds)
{
    if (!d->connection)
        throw DbError(QStringLiteral("Dataset %1 has no connection").arg(objectName()), sql);
    return d->connection->execute(sql, binds);
}

void Dataset::close()
{
    const bool had = d->open || d->count > 0;
    if (had)
        emit aboutToReset();
    if (d->query)
        d->query->finish();
    d->query.reset();
    d->reader.reset();
    closeCursor();
    d->open = false;
    const size_t heldBefore = d->rows.bytes();
    d->rows.clear(int(d->names.size()));
    give_back_rows(heldBefore);
    d->count = 0;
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
int Dataset::rowCount() const { return d->count; }
QString Dataset::readError() const { return d->readError; }
bool Dataset::canFetchMore() const { return d->query.has_value() || !d->cursor.isEmpty(); }

void Dataset::fetchMore(int count)
{
    if (!canFetchMore() || count <= 0)
        return;
    // Read past the announced rows first (a repaint while the engine works
    // sees only announced rows), then announce them.
    const int first = d->count;
    bool failed = false;
    if (!d->query) {
        int got = 0;
        try {
            got = fetchCursor(*d->cursorConnection, d->cursor, d->rows, count, nullptr);
        } catch (const DbError &e) {
            d->readError = e.toldAs(Work::Fetch).text();
            failed = true;
            d->rows.truncate(first);
            closeCursor();
        }
        if (got < count)
            closeCursor();
    } else {
        bool exhausted = false;
        for (int i = 0; i < count; ++i) {
            if (!d->query->next()) {
                exhausted = true;
                if (d->query->lastError().isValid()) {
                    Connection &on = d->reader ? *d->reader : *d->connection;
                    d->readError = on.failure(d->query->lastError(), d->sql).toldAs(Work::Fetch).text();
                    failed = true;
                }
                break;
            }
            d->rows.appendFrom(*d->query);
        }
        if (exhausted) {
            d->query->finish();
            d->query.reset();
            d->reader.reset();
        }
    }
    // Asked for by a view as it scrolls, where no message can be shown: the
    // rows read so far stay, the rest is not offered, and readFailed tells
    // whoever shows the rows (after those read are announced).
    if (failed)
        qWarning("%s: the rest of the rows could not be read: %s", qPrintable(objectName()), qPrintable(d->readError));
    if (d->rows.size() == first) {
        if (failed)
            emit readFailed(d->readError);
        return;
    }
    const int last = d->rows.size() - 1;
    emit rowsAboutToBeInserted(first, last);
    d->count = d->rows.size();
    if (d->current < 0) {
        d->current = 0;
        d->eof = false;
    }
    emit rowsFetched(first, last);
    if (failed)
        emit readFailed(d->readError);
}

void Dataset::fetchAll()
{
    // A long read shows itself between batches too (the wait hook), not
    // only while the engine works on one.
    while (canFetchMore()) {
        fetchMore(8192);
        wait_tick();
    }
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
    d->reader.reset();
    closeCursor();
    d->rows.clear(int(names.size()));
    d->count = 0;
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
    if (row < 0 || row >= d->count)
        return {};
    return d->rows.value(row, field);
}

QVariant Dataset::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

int Dataset::currentRow() const { return d->current; }

void Dataset::setCurrentRow(int row)
{
    if (row < -1 || row >= d->count)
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

bool Dataset::isEmpty() const { return d->count == 0; }

void Dataset::first()
{
    if (d->count == 0) {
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
    if (d->current + 1 >= d->count && canFetchMore())
        fetchMore();
    if (d->current + 1 < d->count) {
        setCurrentRow(d->current + 1);
        d->eof = false;
    } else {
        if (d->editing)
            post();
        d->eof = true;
    }
}

bool Dataset::eof() const { return d->eof || d->count == 0; }

QVariant Dataset::field(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
    return value(d->current, f);
}

void Dataset::setValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= d->count || field < 0 || field >= d->names.size())
        return;
    if (row != d->current)
        setCurrentRow(row);
    QVariantList values = d->rows.row(row);
    if (!d->editing) {
        d->editing = true;
        d->editRow = row;
        d->backup = values;
        d->backupState = RowState(d->rows.state(row));
        d->editIsNewRow = false;
        emit editingChanged(true);
    }
    values[field] = value;
    d->rows.setRow(row, values);
    if (d->rows.state(row) == quint8(RowState::Unchanged))
        d->rows.setState(row, quint8(RowState::Modified));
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
    insertRow(d->count);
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
    row = std::clamp(row, 0, d->count);
    emit rowsAboutToBeInserted(row, row);
    QVariantList empty;
    for (int i = 0; i < d->names.size(); ++i)
        empty << QVariant();
    d->rows.insert(row, empty, quint8(RowState::Inserted));
    d->count = d->rows.size();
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
    if (row < 0 || row >= d->count)
        return;
    const bool wasEditing = d->editing;
    if (d->editing && d->editRow == row) {
        // Deleting the row being edited drops its pending edit too; a row
        // that existed keeps its stored values for the removed list.
        if (!d->editIsNewRow) {
            d->rows.setRow(row, d->backup);
            d->rows.setState(row, quint8(d->backupState));
        }
        d->editing = false;
        d->editRow = -1;
    } else if (d->editing) {
        post();
    }
    emit rowsAboutToBeRemoved(row, row);
    const RowState state = RowState(d->rows.state(row));
    const QVariantList values = d->rows.row(row);
    d->rows.remove(row);
    d->count = d->rows.size();
    if (state != RowState::Inserted)
        d->removed << values;
    emit rowsRemoved(row, row);
    if (wasEditing)
        emit editingChanged(false);
    const int newCurrent = d->count == 0 ? -1 : std::min(row, d->count - 1);
    d->current = newCurrent;
    d->eof = newCurrent < 0;
    emit currentRowChanged(newCurrent);
}

Dataset::RowState Dataset::rowState(int row) const
{
    if (row < 0 || row >= d->count)
        return RowState::Unchanged;
    return RowState(d->rows.state(row));
}

QList<int> Dataset::changedRows() const
{
    QList<int> out;
    for (int i = 0; i < d->count; ++i)
        if (d->rows.state(i) != quint8(RowState::Unchanged))
            out << i;
    return out;
}

int Dataset::removedCount() const { return int(d->removed.size()); }
QList<QVariantList> Dataset::removedRows() const { return d->removed; }

bool Dataset::isDirty() const
{
    return !d->removed.isEmpty() || d->rows.anyState();
}

void Dataset::markSaved()
{
    if (d->editing)
        post();
    d->rows.setAllStates(quint8(RowState::Unchanged));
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
    if (row >= 0 && row < d->count) {
        if (newRow) {
            emit rowsAboutToBeRemoved(row, row);
            d->rows.remove(row);
            d->count = d->rows.size();
            emit rowsRemoved(row, row);
            d->current = d->count == 0 ? -1 : std::min(row, d->count - 1);
            d->eof = d->current < 0;
            emit currentRowChanged(d->current);
        } else {
            d->rows.setRow(row, d->backup);
            d->rows.setState(row, quint8(d->backupState));
            for (int f = 0; f < d->names.size(); ++f)
                emit valueChanged(row, f);
        }
    }
    d->backup.clear();
    emit editingChanged(false);
}

namespace {

// One sort key over every row: its class (null, number, text), its number,
// and the rank of its text among the column's distinct texts, so that the
// sort compares ranks instead of collating texts a million times.
struct KeyColumn
{
    bool descending = false;
    std::vector<quint8> cls; // 0 null, 1 number, 2 other, 3 a date text alone among dates
    std::vector<double> num;
    std::vector<qint32> rank;
};

KeyColumn key_column(const DatasetRows &rows, int count, int field, bool descending, const QCollator &collator)
{
    KeyColumn k;
    k.descending = descending;
    k.cls.assign(size_t(count), 0);
    k.num.assign(size_t(count), 0);
    k.rank.assign(size_t(count), 0);
    std::vector<qint32> distinctOfDict(size_t(rows.dictionary().size()), -1);
    QHash<QString, qint32> distinctOfText;
    QList<QString> distinct;
    auto textIndex = [&](const QString &s) {
        auto it = distinctOfText.constFind(s);
        if (it != distinctOfText.cend())
            return *it;
        const qint32 i = qint32(distinct.size());
        distinct << s;
        distinctOfText.insert(s, i);
        return i;
    };
    bool hasNumber = false, hasText = false, hasIso = false;
    for (int r = 0; r < count; ++r) {
        // Date texts order as their numbers do (fixed-width digits).
        const qint64 iso = rows.isoKey(r, field);
        if (iso >= 0) {
            k.cls[size_t(r)] = 3;
            k.num[size_t(r)] = double(iso);
            hasIso = true;
            continue;
        }
        const qint64 id = rows.textId(r, field);
        if (id >= 0) {
            qint32 &slot = distinctOfDict[size_t(id)];
            if (slot < 0)
                slot = textIndex(rows.dictionary().at(qsizetype(id)));
            k.cls[size_t(r)] = 2;
            k.rank[size_t(r)] = slot;
            hasText = true;
            continue;
        }
        const QVariant v = rows.value(r, field);
        if (v.isNull() || !v.isValid())
            continue;
        if (is_numeric(v)) {
            k.cls[size_t(r)] = 1;
            k.num[size_t(r)] = v.toDouble();
            hasNumber = true;
            continue;
        }
        k.cls[size_t(r)] = 2;
        k.rank[size_t(r)] = textIndex(v.toString());
        hasText = true;
    }
    const bool mixed = (hasNumber && (hasText || hasIso)) || (hasIso && hasText);
    if (mixed) {
        // A number or a date against another text compares as text, as the
        // rows were compared one by one.
        for (int r = 0; r < count; ++r)
            if (k.cls[size_t(r)] == 1 || k.cls[size_t(r)] == 3)
                k.rank[size_t(r)] = textIndex(rows.value(r, field).toString());
    }
    std::vector<qint32> order(size_t(distinct.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qint32(i);
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        return compareText(distinct.at(a), distinct.at(b), collator) < 0;
    });
    // Equal texts (by collation) share a rank.
    std::vector<qint32> rankOf(order.size(), 0);
    qint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareText(distinct.at(order[i - 1]), distinct.at(order[i]), collator) != 0)
            ++rank;
        rankOf[size_t(order[i])] = rank;
    }
    for (int r = 0; r < count; ++r) {
        quint8 &c = k.cls[size_t(r)];
        if (c == 2 || (mixed && c != 0)) {
            k.rank[size_t(r)] = rankOf[size_t(k.rank[size_t(r)])];
            if (c == 3)
                c = 2; // among other texts: by its text's rank
        }
    }
    return k;
}

int compare_keys(const KeyColumn &k, quint32 a, quint32 b)
{
    const quint8 ca = k.cls[a], cb = k.cls[b];
    if (ca == 0 || cb == 0)
        return ca == cb ? 0 : (ca == 0 ? -1 : 1);
    if ((ca == 1 && cb == 1) || (ca == 3 && cb == 3)) {
        const double x = k.num[a], y = k.num[b];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return k.rank[a] < k.rank[b] ? -1 : (k.rank[a] > k.rank[b] ? 1 : 0);
}

} // namespace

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
    const QCollator collator = text_collator();
    std::vector<KeyColumn> columns;
    for (const SortKey &k : keys)
        columns.push_back(key_column(d->rows, d->count, k.field, k.descending, collator));
    std::vector<quint32> order(size_t(d->count));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::stable_sort(order.begin(), order.end(), [&columns](quint32 a, quint32 b) {
        for (const KeyColumn &k : columns) {
            const int c = compare_keys(k, a, b);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    emit aboutToReset();
    d->rows.reorder(order);
    d->current = d->count == 0 ? -1 : 0;
    d->eof = d->count == 0;
    emit resetDone();
    emit currentRowChanged(d->current);
}

QString Dataset::sortText() const { return d->sortText; }

std::optional<QList<qint64>> Dataset::statementSums(const QList<FieldScale> &fields) const
{
    if (!d->connection || !d->open || d->sql.isEmpty() || fields.isEmpty())
        return std::nullopt;
    Connection &c = *d->connection;
    // Inside a unit of work a refused statement would spoil it on the server.
    if (c.transactionDepth() > 0)
        return std::nullopt;
    // The engine adds the values as the grid shows them: each rounded to the
    // column's decimals, as a whole number of its smallest unit, so the sum
    // is exact (SQLite adds doubles inexactly; its integer sum is exact).
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < fields.size(); ++i) {
        const FieldScale &f = fields.at(i);
        const QString column = QLatin1Char('"') + QString(f.field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        qint64 unit = 1;
        for (int s = 0; s < f.scale; ++s)
            unit *= 10;
        if (i)
            sql += QLatin1Char(',');
        sql += QStringLiteral("cast(sum(cast(round(round(cast(%1 as numeric),%2)*%3) as bigint)) as bigint)")
                   .arg(column)
                   .arg(f.scale)
                   .arg(unit);
    }
    // The sums do not depend on the rows' order: the engine need not sort them.
    sql += QStringLiteral(" from (") + without_final_order_by(d->sql) + QStringLiteral("\n) zq_sums");
    c.writeQueued();
    QSqlQuery q(c.qdb());
    q.setForwardOnly(true);
    const QString text = c.engine().adaptSql(sql);
    if (!run_watched(c, [&] { return q.prepare(text); }))
        return std::nullopt;
    for (const QVariant &v : d->binds)
        q.addBindValue(v);
    if (!run_watched(c, [&q] { return q.exec(); }) || !q.next())
        return std::nullopt;
    QList<qint64> out;
    for (int i = 0; i < fields.size(); ++i)
        out << q.value(i).toLongLong();
    q.finish();
    return out;
}

} // namespace db
