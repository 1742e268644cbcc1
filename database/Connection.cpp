#include "database/Connection.h"
#include "database/WaitHook.h"

#include "database/Procedures.h"
#include "database/SqlText.h"

#include <QAtomicInt>
#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QTime>

#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace db {

Q_LOGGING_CATEGORY(lcUnit, "zq.db")

namespace {

// Kept prepared statements per connection; past this many the idle ones are
// dropped (the procedures use a few dozen texts).
constexpr int kPreparedLimit = 400;

QString next_connection_name()
{
    static QAtomicInt counter;
    return QStringLiteral("zq_db_%1").arg(counter.fetchAndAddRelaxed(1));
}

// The first loss of a session is kept: the unit of work that met it repeats it.
void mark_lost(bool &lost, DbError &lostError, const DbError &e, const QString &engineText)
{
    if (lost)
        return;
    lost = true;
    lostError = e;
    qCWarning(lcUnit, "connection lost: %s", qPrintable(engineText));
}

// Whether a statement run outside a unit of work writes (the cursor
// connection's begin, savepoints and declares only read).
bool writes(const QString &sql)
{
    // A unit of work's begin counts as its first write: nothing of it is stored.
    static const QStringList kWords = { QStringLiteral("begin"), QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("create"), QStringLiteral("drop"), QStringLiteral("alter"), QStringLiteral("replace"),
        QStringLiteral("truncate"), QStringLiteral("call"), QStringLiteral("exec"), QStringLiteral("merge"),
        QStringLiteral("grant"), QStringLiteral("revoke"), QStringLiteral("vacuum"), QStringLiteral("reindex") };
    const QString t = sql.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isLetter())
        ++n;
    const QString first = t.left(n).toLower();
    return kWords.contains(first);
}

// Whether a statement run outside a unit of work stored something when it
// succeeded (a write of its own; not the begin of a unit).
bool stores_alone(const QString &sql)
{
    return writes(sql) && !sql.trimmed().startsWith(QLatin1String("begin"), Qt::CaseInsensitive);
}

// Values travel as the types both engines store: flags as integers, dates
// and times as ISO text.
QVariant bind_value(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Float:
        return double(v.toFloat());
    default:
        return v;
    }
}

// A unit of work allocates and frees the same few hundred kilobytes each time
// (the engine's statement journals and result caches, the posting's maps).
// With the C library's defaults every free at the top of the heap hands the
// memory back to the system and the next unit asks for it again; measured,
// that tripled the time of a 10-line document on the embedded engine. The
// process keeps up to 32 MB of freed heap instead, and blocks below 4 MB come
// from the heap rather than from a mapping of their own.
void keep_freed_heap()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}

// Ends the cursor connection's session with its owner's (windows may still
// hold the object: their cursors are gone and their next fetch fails).
void drop_reader(std::shared_ptr<Connection> &reader)
{
    if (reader)
        reader->close();
    reader.reset();
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::open(const ConnectionParams &params, const QString &installDir)
{
    close();
    keep_freed_heap();
    m_engine = make_engine(params, installDir);
    const QString name = next_connection_name();
    m_db = m_engine->open(name, params);
    m_name = name;
    m_params = params;
    m_installDir = installDir;
    m_depth = 0;
    m_poisonLevel = 0;
    m_procedureDepth = 0;
    m_deferred.clear();
    m_afterCommit.clear();
    m_lost = false;
}

void Connection::reconnectIfLost()
{
    if (!m_lost || m_depth > 0 || !m_engine)
        return;
    // The same engine object opens a new session: callers may hold a
    // reference to it.
    m_side.reset();
    drop_reader(m_reader);
    qDeleteAll(m_prepared);
    m_prepared.clear();
    m_queued = QueuedRows{};
    m_deferred.clear();
    m_afterCommit.clear();
    m_poisonLevel = 0;
    m_procedureDepth = 0;
    if (!m_name.isEmpty()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
        m_engine->closed();
    }
    const QString name = next_connection_name();
    m_db = m_engine->open(name, m_params);   // throws: still lost
    m_name = name;
    m_lost = false;
    qCInfo(lcUnit, "connection to %s opened again after it was lost", qPrintable(m_engine->place()));
}

Work Connection::workOf(const QString &sql) const
{
    return m_depth > 0 || m_procedureDepth > 0 || writes(sql) ? Work::Write : Work::Read;
}

DbError Connection::failure(const QSqlError &e, const QString &sql)
{
    DbError err = m_engine ? m_engine->failure(e, m_db, sql).toldAs(workOf(sql)) : DbError(driver_error_text(e), sql);
    if (err.kind() == DbError::Kind::ConnectionLost)
        mark_lost(m_lost, m_lostError, err, driver_error_text(e));
    return err;
}

void Connection::beforeStatement(const QString &sql)
{
    if (m_lost) {
        // Inside the unit of work that met the loss nothing more can run;
        // outside one the connection opens again.
        if (m_depth > 0)
            throw m_lostError.toldAs(Work::Write).withSql(sql);
        try {
            reconnectIfLost();
        } catch (const DbError &e) {
            // Told for the statement that needed the connection.
            throw e.toldAs(workOf(sql)).withSql(sql);
        }
    } else if (m_reader && m_reader->isLost()) {
        checkAfterReaderLost();
    }
    if (!isOpen())
        throw DbError(QStringLiteral("The connection is not open."), sql);
    // Inside a unit of work the commit checks (a stat of a file, so not at
    // every statement of a posting).
    if (m_depth == 0)
        checkSession(sql);
}

void Connection::checkSession(const QString &sql)
{
    const QString reason = m_engine->lostReason();
    if (reason.isEmpty())
        return;
    const DbError e = DbError::fault(DbError::Kind::ConnectionLost, reason, m_engine->place(),
                                     m_engine->kind() == ServerAddress::Kind::Embedded, sql, workOf(sql));
    mark_lost(m_lost, m_lostError, e, reason);
    throw e;
}

void Connection::openConnectionString(const QString &connectionString, const QString &installDir)
{
    open(parse_connection_string(connectionString), installDir);
}

void Connection::close()
{
    if (m_name.isEmpty())
        return;
    while (m_depth > 0) {
        try {
            rollback();
        } catch (const DbError &) {
            m_depth = 0;
        }
    }
    m_side.reset();
    drop_reader(m_reader);
    qDeleteAll(m_prepared);
    m_prepared.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_poisonLevel = 0;
    m_lost = false;
    if (m_engine)
        m_engine->closed();
}

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && m_db.isOpen();
}

Engine &Connection::engine() const
{
    if (!m_engine)
        throw DbError(QStringLiteral("The connection is not open."));
    return *m_engine;
}

QSqlDatabase &Connection::qdb()
{
    return m_db;
}

void Connection::spoil(const DbError &e)
{
    // A failed statement or procedure spoils the transaction it ran in
    // (PostgreSQL refuses everything after it): no further statement runs in
    // it, and its commit fails with the first failure's text instead of
    // silently storing half of the work.
    if (m_depth > 0 && (m_poisonLevel == 0 || m_poisonLevel > m_depth)) {
        m_poisonLevel = m_depth;
        m_spoilText = e.text();
        m_spoilKind = e.kind();
        m_spoilRefusal = dynamic_cast<const ProcedureError *>(&e) != nullptr;
    }
}

void Connection::throwIfSpoiled(const QString &sql)
{
    if (m_poisonLevel > 0 && m_depth >= m_poisonLevel) {
        if (m_spoilRefusal)
            throw ProcedureError(m_spoilText, sql, m_spoilKind);
        throw DbError(m_spoilText, sql, m_spoilKind);
    }
}

QSqlQuery Connection::run(const QString &sql, const QVariantList &binds, bool poison)
{
    beforeStatement(sql);
    if (poison)
        throwIfSpoiled(sql);
    if (m_queued.rows > 0 && !m_keepQueued)
        writeQueued();
    const QString text = m_engine->adaptSql(sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        // Without binds the statement runs as it is (the server cannot
        // prepare every statement, such as DDL).
        ok = run_watched(*this, [&] { return q.exec(text); });
    } else {
        // The server parses a prepared statement at once and waits there for
        // a table that another session holds: the preparing is watched too.
        ok = run_watched(*this, [&] { return q.prepare(text); });
        if (ok) {
            for (const QVariant &b : binds)
                q.addBindValue(bind_value(b));
            ok = run_watched(*this, [&] { return q.exec(); });
        }
    }
    if (!ok) {
        const DbError e = failure(q.lastError(), sql);
        if (poison)
            spoil(e);
        throw e;
    }
    noteStored(sql);
    return q;
}

void Connection::noteStored(const QString &sql)
{
    if (m_depth == 0 && stores_alone(sql))
        ++m_commits;
}

Connection::Prepared *Connection::keptStatement(const QString &sql)
{
    Prepared *p = m_prepared.value(sql);
    if (!p) {
        if (m_prepared.size() >= kPreparedLimit)
            dropIdlePrepared();
        p = new Prepared;
        m_prepared.insert(sql, p);
    }
    return p;
}

Connection::Prepared *Connection::runPrepared(const QString &sql, const QVariantList &binds)
{
    beforeStatement(sql);
    throwIfSpoiled(sql);
    if (m_queued.rows > 0 && !m_keepQueued)
        writeQueued();
    Prepared *p = keptStatement(sql);
    if (p->busy)
        return nullptr;   // in use further up the stack: the caller runs it unkept
    if (!p->queryReady) {
        p->query = QSqlQuery(m_db);
        p->query.setForwardOnly(true);
        const QString text = m_engine->adaptSql(sql);
        if (!run_watched(*this, [&] { return p->query.prepare(text); })) {
            const DbError e = failure(p->query.lastError(), sql);
            p->query = QSqlQuery();
            spoil(e);
            throw e;
        }
        p->queryReady = true;
    }
    for (int i = 0; i < binds.size(); ++i)
        p->query.bindValue(i, bind_value(binds.at(i)));
    if (!run_watched(*this, [p] { return p->query.exec(); })) {
        const DbError e = failure(p->query.lastError(), sql);
        p->query.finish();
        spoil(e);
        throw e;
    }
    noteStored(sql);
    p->busy = true;
    return p;
}

Connection::Prepared *Connection::nativeStatement(const QString &sql)
{
    beforeStatement(sql);
    throwIfSpoiled(sql);
    if (m_queued.rows > 0 && !m_keepQueued)
        writeQueued();
    Prepared *p = keptStatement(sql);
    if (p->busy)
        return nullptr;
    if (!p->nativeTried) {
        p->nativeTried = true;
        p->native = m_engine->prepareNative(m_db, m_engine->adaptSql(sql));
    }
    return p->native ? p : nullptr;
}

// Values travel as bind_value makes them.
static QVariantList bound_values(const QVariantList &binds)
{
    QVariantList values;
    values.reserve(binds.size());
    for (const QVariant &b : binds)
        values.append(bind_value(b));
    return values;
}

bool Connection::runNative(const QString &sql, const QVariantList &binds, int &changes)
{
    Prepared *p = nativeStatement(sql);
    if (!p)
        return false;
    if (!p->native->run(bound_values(binds), changes)) {
        const DbError e = failure(p->native->lastError(), sql);
        spoil(e);
        throw e;
    }
    noteStored(sql);
    return true;
}

void Connection::forEachRow(const QString &sql, const QVariantList &binds, const std::function<void(const Row &)> &eachRow)
{
    Prepared *p = binds.isEmpty() ? nullptr : nativeStatement(sql);
    if (!p) {
        Row row;
        forEachRow(sql, binds, [&](const QSqlQuery &q) {
            row.m_query = &q;
            eachRow(row);
        });
        return;
    }
    const auto fail = [&] {
        const DbError e = failure(p->native->lastError(), sql);
        spoil(e);
        throw e;
    };
    if (!p->native->start(bound_values(binds)))
        fail();
    p->busy = true;
    struct Release
    {
        Prepared *p;
        ~Release()
        {
            p->native->reset();
            p->busy = false;
        }
    } release{p};
    Row row;
    row.m_native = p->native.get();
    while (p->native->next())
        eachRow(row);
    if (p->native->failed())
        fail();
    noteStored(sql);
}

void Connection::dropIdlePrepared()
{
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (it.value()->busy) {
            ++it;
        } else {
            delete it.value();
            it = m_prepared.erase(it);
        }
    }
}

void Connection::done(Prepared *p)
{
    p->query.finish();
    p->busy = false;
}

void Connection::forEachRow(const QString &sql, const QVariantList &binds, const std::function<void(const QSqlQuery &)> &eachRow)
{
    Prepared *p = binds.isEmpty() ? nullptr : runPrepared(sql, binds);
    if (!p) {
        QSqlQuery q = exec(sql, binds);
        while (q.next())
            eachRow(q);
        q.finish();
        return;
    }
    struct Release
    {
        Connection *c;
        Prepared *p;
        ~Release() { c->done(p); }
    } release{this, p};
    while (p->query.next())
        eachRow(p->query);
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &binds)
{
    return run(sql, binds, true);
}

QVariant Connection::scalar(const QString &sql, const QVariantList &binds)
{
    QVariant v;
    bool first = true;
    forEachRow(sql, binds, [&](const Row &q) {
        if (first)
            v = q.value(0);
        first = false;
    });
    return v;
}

bool Connection::hasRows(const QString &sql, const QVariantList &binds)
{
    bool any = false;
    forEachRow(sql, binds, [&](const Row &) { any = true; });
    return any;
}

int Connection::execute(const QString &sql, const QVariantList &binds)
{
    int changes = 0;
    if (!binds.isEmpty() && runNative(sql, binds, changes))
        return changes;
    if (Prepared *p = binds.isEmpty() ? nullptr : runPrepared(sql, binds)) {
        const int n = p->query.numRowsAffected();
        done(p);
        return n;
    }
    QSqlQuery q = exec(sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Connection::insertReturningId(const QString &insertSql, const QVariantList &binds, const QString &idColumn)
{
    return scalar(insertSql + QStringLiteral(" returning ") + idColumn, binds);
}

void Connection::queueInsert(const QString &head, const QString &rowMarks, const QVariantList &binds)
{
    if (m_depth == 0) {
        execute(head + rowMarks, binds);
        return;
    }
    if (m_queued.rows > 0 && (m_queued.head != head || m_queued.marks != rowMarks))
        writeQueued();
    m_queued.head = head;
    m_queued.marks = rowMarks;
    m_queued.binds += binds;
    ++m_queued.rows;
}

QVariantList *Connection::queuedRows(const QString &head, int &rows)
{
    if (m_queued.rows == 0 || m_queued.head != head)
        return nullptr;
    rows = m_queued.rows;
    return &m_queued.binds;
}

void Connection::writeQueued()
{
    if (m_queued.rows == 0)
        return;
    const QueuedRows q = std::exchange(m_queued, QueuedRows{});
    insertRows(q.head, q.marks, q.rows, q.binds);
}

void Connection::insertRows(const QString &head, const QString &rowMarks, int rows, const QVariantList &binds, const QString &tail)
{
    if (rows <= 0)
        return;
    constexpr int kRowsPerInsert = 64;
    const int columns = int(binds.size()) / rows;
    for (int first = 0; first < rows; first += kRowsPerInsert) {
        const int n = std::min(kRowsPerInsert, rows - first);
        QStringList marks;
        marks.reserve(n);
        for (int i = 0; i < n; ++i)
            marks << rowMarks;
        execute(head + marks.join(QStringLiteral(", ")) + tail, binds.mid(first * columns, n * columns));
    }
}

QVariantList Connection::call(const QString &procedure, const QVariantList &args)
{
    const ProcedureFn *fn = find_procedure(procedure);
    if (!fn)
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
    struct Depth
    {
        int &d;
        explicit Depth(int &v) : d(v) { ++d; }
        ~Depth() { --d; }
    };
    if (m_depth == 0 || m_procedureDepth > 0) {
        Depth depth(m_procedureDepth);
        Transaction t(*this);
        QVariantList out = (*fn)(*this, args);
        t.commit();
        return out;
    }
    // Inside the caller's unit of work: no savepoint of its own; whatever
    // stops the procedure stops the unit.
    Depth depth(m_procedureDepth);
    try {
        return (*fn)(*this, args);
    } catch (const DbError &e) {
        spoil(e);
        throw;
    } catch (const std::exception &e) {
        spoil(DbError(QString::fromUtf8(e.what())));
        throw;
    }
}

void Connection::runUnit(const std::function<void()> &work, int attempts)
{
    if (m_depth > 0) {
        Transaction t(*this);
        work();
        t.commit();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(*this);
            work();
            t.commit();
            return;
        } catch (const DbError &e) {
            if (!e.isConflict() || attempt >= attempts)
                throw;
            ++m_unitRetries;
            qCWarning(lcUnit, "unit of work run again (attempt %d of %d) after: %s", attempt + 1, attempts, qPrintable(e.text()));
            // A short random pause, so that the sessions that met do not meet again.
            QThread::msleep(1 + QRandomGenerator::global()->bounded(5 * attempt));
        }
    }
}

void Connection::deferUntilCommit(const QString &key, const std::function<void()> &work, const QVariant &payload)
{
    if (m_depth == 0) {
        work();
        return;
    }
    auto it = m_deferred.find(key);
    if (it != m_deferred.end()) {
        it->work = work;
        it->payload = payload;
        it->ran = false;
        return;
    }
    m_deferred.insert(key, {m_depth, false, ++m_deferredCount, work, payload});
}

QVariant Connection::takeDeferred(const QString &key)
{
    auto it = m_deferred.find(key);
    // Work deferred further out stays: a savepoint rolled back here must not take it along.
    if (it == m_deferred.end() || it->ran || it->level != m_depth)
        return {};
    const QVariant payload = it->payload;
    m_deferred.erase(it);
    return payload;
}

void Connection::afterCommit(const QString &key, const std::function<void()> &work)
{
    if (m_depth == 0) {
        work();
        return;
    }
    for (auto &[k, a] : m_afterCommit) {
        if (k == key)
            return;   // asked for already: it runs once
    }
    m_afterCommit.append({key, {m_depth, work}});
}

void Connection::runAfterCommit()
{
    while (m_depth == 0 && !m_afterCommit.isEmpty()) {
        const auto [key, a] = m_afterCommit.takeFirst();
        // The unit is stored whatever happens here: its command must not
        // be told it failed.
        try {
            a.work();
        } catch (const DbError &e) {
            qCWarning(lcUnit, "after the commit, %s did not run: %s", qPrintable(key), qPrintable(e.text()));
        } catch (const std::exception &e) {
            qCWarning(lcUnit, "after the commit, %s did not run: %s", qPrintable(key), e.what());
        }
    }
}

bool Connection::hasDeferred(const QString &key) const
{
    auto it = m_deferred.constFind(key);
    return it != m_deferred.constEnd() && !it->ran;
}

QStringList Connection::deferredKeys(const QString &prefix) const
{
    QList<QPair<qint64, QString>> pending;
    for (auto it = m_deferred.cbegin(); it != m_deferred.cend(); ++it) {
        if (!it->ran && it.key().startsWith(prefix))
            pending.append({it->order, it.key()});
    }
    std::sort(pending.begin(), pending.end());
    QStringList keys;
    for (const auto &[order, key] : std::as_const(pending))
        keys << key;
    return keys;
}

QVariant Connection::deferredPayload(const QString &key) const
{
    auto it = m_deferred.constFind(key);
    return it != m_deferred.constEnd() && !it->ran ? it->payload : QVariant();
}

void Connection::runDeferred(const QString &key)
{
    auto it = m_deferred.find(key);
    if (it == m_deferred.end())
        return;
    const std::function<void()> work = it->work;
    if (it->level < m_depth) {
        // Run inside a savepoint that may still be rolled back: the work
        // runs again at the commit (it must be repeatable), but no longer
        // counts as pending.
        it->ran = true;
    } else {
        m_deferred.erase(it);
    }
    work();
}

void Connection::runAllDeferred()
{
    while (!m_deferred.isEmpty()) {
        QList<QPair<qint64, QString>> order;
        for (auto it = m_deferred.cbegin(); it != m_deferred.cend(); ++it)
            order.append({it->order, it.key()});
        std::sort(order.begin(), order.end());
        for (const auto &[n, key] : order) {
            auto it = m_deferred.find(key);
            if (it == m_deferred.end())
                continue;
            const std::function<void()> work = it->work;
            m_deferred.erase(it);
            work();
        }
    }
}

Connection &Connection::sideConnection()
{
    if (!m_side || !m_side->isOpen()) {
        m_side = std::make_unique<Connection>();
        m_side->open(m_params, m_installDir);
    }
    return *m_side;
}

void Connection::checkAfterReaderLost()
{
    if (m_depth > 0 || m_lost || !isOpen())
        return;
    drop_reader(m_reader);
    QSqlQuery q(m_db);
    if (run_watched(*this, [&] { return q.exec(QStringLiteral("select 1")); }))
        return;
    // A lost session marks the connection lost (failure), which opens
    // again here; any other fault is left to the statement that follows.
    const DbError e = failure(q.lastError(), QStringLiteral("select 1"));
    if (e.kind() == DbError::Kind::ConnectionLost)
        reconnectIfLost();
}

std::shared_ptr<Connection> Connection::cursorConnection()
{
    if (m_reader && m_reader->isLost())
        checkAfterReaderLost();
    if (!m_reader || !m_reader->isOpen() || m_reader->isLost()) {
        // Cursors of a lost session fail at their next fetch, on the old
        // connection their windows still hold.
        m_reader = std::make_shared<Connection>();
        m_reader->open(m_params, m_installDir);
    }
    return m_reader;
}

std::unique_ptr<Connection> Connection::readerOfItsOwn() const
{
    if (!m_engine || m_engine->kind() != ServerAddress::Kind::Embedded || m_params.database.trimmed().isEmpty()
        || is_master_database(m_params.database))
        return nullptr;
    auto reader = std::make_unique<Connection>();
    reader->open(m_params, m_installDir);
    return reader;
}

void Connection::runCursorStatement(const QString &text, const QString &sqlForError)
{
    // A window's rows are read on after the connection was opened again
    // (a lost session): the operator runs the query again.
    if (!isOpen())
        throw DbError(QStringLiteral("查询结果已不可用（与数据库的连接已重新打开），请重新查询。"), sqlForError);
    QSqlQuery q(m_db);
    if (!run_watched(*this, [&] { return q.exec(text); }))
        throw failure(q.lastError(), sqlForError);
}

void Connection::endCursorTransactionIfIdle()
{
    if (!m_cursors.isEmpty() || !isOpen() || m_lost)
        return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("commit")))
        qCWarning(lcUnit, "cursor transaction: %s", qPrintable(driver_error_text(q.lastError())));
}

void Connection::runInCursorSavepoint(QSqlQuery &q, const QString &text, const QString &sqlForError)
{
    runCursorStatement(QStringLiteral("savepoint zq_cursor"), sqlForError);
    if (!run_watched(*this, [&] { return q.exec(text); })) {
        const DbError e = failure(q.lastError(), sqlForError);
        QSqlQuery(m_db).exec(QStringLiteral("rollback to savepoint zq_cursor"));
        throw e;
    }
    runCursorStatement(QStringLiteral("release savepoint zq_cursor"), sqlForError);
}

void Connection::declareCursor(const QString &name, const QString &selectText)
{
    if (m_cursors.isEmpty())
        runCursorStatement(engine().beginStatement(), selectText);
    try {
        QSqlQuery q(m_db);
        runInCursorSavepoint(q, QStringLiteral("declare ") + name + QStringLiteral(" no scroll cursor for ") + selectText,
                             selectText);
    } catch (const DbError &) {
        endCursorTransactionIfIdle();
        throw;
    }
    m_cursors.insert(name);
}

QSqlQuery Connection::fetchCursor(const QString &name, int count)
{
    const QString text = QStringLiteral("fetch forward %1 from %2").arg(count).arg(name);
    QSqlQuery q(m_db);
    try {
        if (!m_cursors.contains(name))
            throw DbError(QStringLiteral("查询结果已不可用（与数据库的连接已重新打开），请重新查询。"), text);
        runInCursorSavepoint(q, text, text);
    } catch (const DbError &) {
        closeCursor(name);
        throw;
    }
    return q;
}

void Connection::closeCursor(const QString &name)
{
    if (!m_cursors.remove(name))
        return;
    if (isOpen() && !m_lost) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("close ") + name))
            qCWarning(lcUnit, "close %s: %s", qPrintable(name), qPrintable(driver_error_text(q.lastError())));
    }
    endCursorTransactionIfIdle();
}

void Connection::runScript(const QString &scriptText)
{
    const QStringList statements = split_sql_script(scriptText);
    // A script may change the tables that kept statements were prepared on.
    dropIdlePrepared();
    Transaction t(*this);
    for (int i = 0; i < statements.size(); ++i) {
        const QString &s = statements.at(i);
        try {
            exec(s).finish();
        } catch (const DbError &e) {
            QString shown = s.simplified();
            if (shown.size() > 300)
                shown = shown.left(300) + QLatin1String("...");
            throw DbError(e.text() + QLatin1String("\nStatement ") + QString::number(i + 1) + QLatin1String(": ") + shown, s, e.kind());
        }
    }
    for (const QString &s : engine().scriptEpilogue(qdb()))
        exec(s).finish();
    t.commit();
}

void Connection::begin()
{
    // What is queued belongs to the level it was queued at (see rollback).
    if (m_queued.rows > 0)
        writeQueued();
    if (m_depth == 0)
        run(engine().beginStatement(), {}, false).finish();
    else
        run(QStringLiteral("savepoint zq_sp_%1").arg(m_depth), {}, true).finish();
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        return;
    const int level = m_depth;
    if (level == 1 && m_poisonLevel == 0) {
        try {
            runAllDeferred();
        } catch (const DbError &e) {
            spoil(e);
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (m_poisonLevel > 0) {
        // The first failure's text and kind, so the operator sees what
        // stopped the unit and a conflict is still known as one.
        const QString text = m_spoilText;
        const DbError::Kind kind = m_spoilKind;
        const bool refusal = m_spoilRefusal;
        rollback();
        if (refusal)
            throw ProcedureError(text, QString(), kind);
        throw DbError(text, QString(), kind);
    }
    try {
        if (level == 1) {
            // A unit whose database went away under it is not stored.
            checkSession(QStringLiteral("commit"));
            run(QStringLiteral("commit"), {}, false).finish();
        } else {
            run(QStringLiteral("release savepoint zq_sp_%1").arg(level - 1), {}, false).finish();
        }
    } catch (const DbError &) {
        rollback();
        throw;
    }
    for (Deferred &d : m_deferred) {
        if (d.level >= level)
            d.level = level - 1;
    }
    for (auto &[k, a] : m_afterCommit) {
        if (a.level >= level)
            a.level = level - 1;
    }
    --m_depth;
    if (m_depth == 0) {
        ++m_commits;
        runAfterCommit();
    }
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    const int level = m_depth--;
    if (m_poisonLevel >= level)
        m_poisonLevel = 0;
    // Every statement writes the queued rows first (the savepoint too), so
    // what is queued belongs to this level.
    m_queued = QueuedRows{};
    m_deferred.removeIf([&](const QHash<QString, Deferred>::iterator &it) { return it->level >= level; });
    m_afterCommit.removeIf([&](const QPair<QString, AfterCommit> &a) { return a.second.level >= level; });
    if (!isOpen())
        return;
    // Errors are swallowed: the engine may have ended the transaction itself.
    QSqlQuery q(m_db);
    if (level == 1) {
        q.exec(QStringLiteral("rollback"));
    } else {
        q.exec(QStringLiteral("rollback to savepoint zq_sp_%1").arg(level - 1));
        q.exec(QStringLiteral("release savepoint zq_sp_%1").arg(level - 1));
    }
}

Transaction::Transaction(Connection &c)
    : m_c(c)
{
    m_c.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_c.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    m_c.commit();
}

QString sql_literal(const QString &value)
{
    QString s = value;
    s.remove(QChar(0));
    s.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace db
