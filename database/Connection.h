#pragma once

#include "database/ConnectionString.h"
#include "database/DbError.h"
#include "database/Engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

// One row of a statement's result (Connection::forEachRow): value() gives a
// column as QSqlQuery::value does, read from the driver's query or from the
// engine's own kept statement.
class Row
{
public:
    QVariant value(int column) const { return m_query ? m_query->value(column) : m_native->value(column); }

private:
    friend class Connection;
    const QSqlQuery *m_query = nullptr;
    const NativeStatement *m_native = nullptr;
};

// One open database connection (the programs' adoc_main, adoc_dataset).
// Every statement goes through here: values are bound ('?' placeholders),
// the SQL is adapted to the engine, a failure throws DbError with the
// driver's text.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (or re-opens) the connection; throws DbError.
    void open(const ConnectionParams &params, const QString &installDir);
    void openConnectionString(const QString &connectionString, const QString &installDir);
    void close();
    bool isOpen() const;
    // The session was lost (a server restart, a network cut, the embedded
    // database file moved away): every statement of the unit of work that
    // met it fails with that error, and the next statement outside a unit
    // of work opens the connection again first (reconnectIfLost).
    bool isLost() const { return m_lost; }
    // Opens the lost connection again when no unit of work is open; throws
    // the engine's fault (the server still away, the file still missing)
    // when that fails, and the connection stays lost.
    void reconnectIfLost();
    // The error for a failed statement on this connection (Engine::failure);
    // a lost session marks the connection lost.
    DbError failure(const QSqlError &e, const QString &sql);
    // What a statement that fails now was doing: a write inside a unit of
    // work or a procedure, or a writing statement; a read otherwise.
    Work workOf(const QString &sql) const;
    // Before a statement: opens a lost connection again outside a unit of
    // work, throws the loss inside the unit that met it, and "not open"
    // when the connection is closed.
    void beforeStatement(const QString &sql);

    ConnectionParams params() const { return m_params; }
    QString databaseName() const { return m_params.database; }
    Engine &engine() const;
    QSqlDatabase &qdb();

    // Runs a statement; returns the active query positioned before the first row.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    bool hasRows(const QString &sql, const QVariantList &binds = {});
    // Rows affected by a statement without a result.
    int execute(const QString &sql, const QVariantList &binds = {});
    // Runs an "insert into T(...) values (...)" of one row and returns the
    // identity the engine gave the row (idColumn), from the insert itself
    // ("returning", on both engines): never read back afterwards, where
    // another workstation's row of the same moment could be taken for it.
    QVariant insertReturningId(const QString &insertSql, const QVariantList &binds,
                               const QString &idColumn = QStringLiteral("autoid"));

    // Runs a statement with binds through a prepared statement kept on this
    // connection (prepared once, re-executed with new values) and calls
    // eachRow for every row; the statement is reset before returning.
    void forEachRow(const QString &sql, const QVariantList &binds, const std::function<void(const QSqlQuery &)> &eachRow);
    // The same through the engine's own kept statement where it has one
    // (the embedded engine: no driver binding, no UTF-16 texts).
    void forEachRow(const QString &sql, const QVariantList &binds, const std::function<void(const Row &)> &eachRow);

    // Calls a registered procedure by name with positional arguments;
    // returns its output values. A refusal throws ProcedureError. Outside a
    // transaction it runs in one of its own. Inside the caller's unit of
    // work it runs without a savepoint and a refusal or failure spoils the
    // unit (its commit rolls back and throws); a procedure called from
    // another procedure gets a savepoint, so the caller may catch its refusal.
    QVariantList call(const QString &procedure, const QVariantList &args = {});

    // Runs work as one unit of work (a Transaction committed when work
    // returns). When the engine gives the unit up for a deadlock, a
    // serialization failure or a busy database, the whole unit is run again,
    // up to `attempts` times in all, each retry logged (category zq.db) and
    // counted; the last failure is thrown. Nested in another transaction it
    // runs once, as a savepoint: the outermost unit is the one retried.
    void runUnit(const std::function<void()> &work, int attempts = 5);
    // Retries made by runUnit on this connection since it was opened.
    int unitRetries() const { return m_unitRetries; }
    // Units of work stored on this connection (outermost commits, and
    // writes outside a unit), so that a command can tell whether a fault it
    // met came after its save.
    quint64 commitCount() const { return m_commits; }

    // Work put off until just before the outermost commit of the current
    // unit of work (a document's header totals after its line saves): run
    // once per key, in the order first deferred; a later deferUntilCommit
    // with the same key replaces the work. Dropped with the transaction or
    // savepoint that deferred it when that is rolled back. Outside a
    // transaction the work runs at once. runDeferred runs a pending one now
    // (work must be repeatable: run inside a savepoint, it runs again at the
    // commit).
    void deferUntilCommit(const QString &key, const std::function<void()> &work, const QVariant &payload = {});
    bool hasDeferred(const QString &key) const;
    // The keys of pending work that start with prefix, in the order first deferred.
    QStringList deferredKeys(const QString &prefix) const;
    // The payload of pending work (a value read once per unit of work and
    // kept with it); an invalid QVariant when there is none.
    QVariant deferredPayload(const QString &key) const;
    void runDeferred(const QString &key);
    // Removes pending work deferred at the current level and returns its
    // payload, for a caller that does that work itself in a statement of its
    // own; an invalid QVariant (nothing removed) when there is none.
    QVariant takeDeferred(const QString &key);
    // Work run once the outermost unit of work has committed (outside any
    // transaction, once per key): what the unit left to be done in a unit
    // of its own (the months of 月均加权法 rows its postings changed).
    // Dropped with the transaction or savepoint that asked for it when that
    // is rolled back. Outside a transaction the work runs at once. Its
    // failure does not undo the committed unit: it is logged (category
    // zq.db) and left to the next time the work is asked for.
    void afterCommit(const QString &key, const std::function<void()> &work);

    // A row for `head` ("insert into T(a, b) values ") put off until this
    // connection runs its next statement or commits: rows queued one after
    // another for the same head go in together, 64 to a statement, so that
    // a document's lines cost one round trip to the server instead of one
    // each. Every later statement sees them; an error in them is thrown by
    // the statement that wrote them, ending the unit of work like any
    // failure. Dropped with the transaction or savepoint rolled back.
    // Outside a transaction the row is written at once.
    void queueInsert(const QString &head, const QString &rowMarks, const QVariantList &binds);
    // The values of the rows queued for `head` (rows × the same number of
    // values, in the order queued), for a caller that fills one in before
    // they are written; nullptr when none are queued for it.
    QVariantList *queuedRows(const QString &head, int &rows);
    // Writes the queued rows now (for readers that bypass this class).
    void writeQueued();
    // While one lives, statements leave the queued rows queued: for reads
    // of other tables (a line's checks), so that a document's lines still
    // go in together.
    class KeepQueued
    {
    public:
        explicit KeepQueued(Connection &c) : m_c(c), m_was(c.m_keepQueued) { c.m_keepQueued = true; }
        ~KeepQueued() { m_c.m_keepQueued = m_was; }
        KeepQueued(const KeepQueued &) = delete;
        KeepQueued &operator=(const KeepQueued &) = delete;

    private:
        Connection &m_c;
        bool m_was;
    };
    // Inserts `rows` rows of `binds` (the same number of values each) as
    // head + "rowMarks, rowMarks, ..." + tail, 64 rows to a statement: full
    // statements, then one of the rest (at most 64 texts per table kept
    // prepared).
    void insertRows(const QString &head, const QString &rowMarks, int rows, const QVariantList &binds,
                    const QString &tail = QString());

    // A second connection to the same database, opened on first use, for
    // work that must commit on its own at once (document numbering on the
    // server engine, so a counter row is not held for a whole unit of work).
    Connection &sideConnection();
    // The connection the report and list windows read their server cursors
    // on (the server engine), opened on first use and again once it was
    // lost or closed. Its cursors live in one transaction of its own, begun
    // by the first cursor declared and committed when the last one is
    // closed: inside a transaction the server plans for the first rows and
    // hands them out as soon as it has them, where a cursor held past its
    // transaction is filled with the whole result first. Each declare and
    // fetch runs in a savepoint, so that a failing statement ends its own
    // cursor only. A window holds the connection as long as its cursor.
    std::shared_ptr<Connection> cursorConnection();
    // On the embedded engine: a connection of its own to the same database
    // file, for a window's read whose rows are handed out as the grid
    // scrolls. A statement with rows left unread holds a read of the file
    // open on its connection; on this connection it would keep this one's
    // view of the file from before another program's commit, and the next
    // write here could never take the file ("database is locked" until the
    // window read to its end). nullptr on the server engine and for a
    // database without a file (in memory).
    std::unique_ptr<Connection> readerOfItsOwn() const;
    // On the cursor connection: declares cursor `name` for a select (in the
    // engine's text, values written in); throws DbError.
    void declareCursor(const QString &name, const QString &selectText);
    // The next `count` rows of a declared cursor, as an active query
    // positioned before the first; throws DbError, and the cursor is closed.
    QSqlQuery fetchCursor(const QString &name, int count);
    // Closes a declared cursor; the last one ends the transaction. Errors
    // are only logged: the rows are not needed any more.
    void closeCursor(const QString &name);

    // Runs a script of statements separated by ';' (quotes, comments and
    // dollar-quoted bodies respected), one statement at a time, in one transaction.
    void runScript(const QString &scriptText);

    // Transaction depth (the guard below uses savepoints when nested).
    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    void begin();
    void commit();
    void rollback();
    QSqlQuery run(const QString &sql, const QVariantList &binds, bool poison);
    // A kept prepared statement, executed with binds; released by done().
    // Writes run through the engine's own kept statement where it has one
    // (Engine::prepareNative), reads through the driver's query.
    struct Prepared
    {
        QSqlQuery query;
        bool queryReady = false;
        std::unique_ptr<NativeStatement> native;
        bool nativeTried = false;
        bool busy = false;
    };
    Prepared *keptStatement(const QString &sql);
    Prepared *runPrepared(const QString &sql, const QVariantList &binds);
    // A write through the engine's kept statement: false when it has none
    // for sql (or it is in use), and the caller runs it the usual way.
    bool runNative(const QString &sql, const QVariantList &binds, int &changes);
    // The engine's kept statement for sql, the statement's checks done; nullptr when it has none or it is in use.
    Prepared *nativeStatement(const QString &sql);
    void done(Prepared *p);
    void dropIdlePrepared();
    void spoil(const DbError &e);
    // Counts a write outside a unit of work that succeeded (commitCount).
    void noteStored(const QString &sql);
    // Throws (and marks the connection lost) when the engine finds the
    // session gone without the driver noticing (Engine::lostReason).
    void checkSession(const QString &sql);
    // The cursor connection found its session ended: a server restart ends
    // this one too, unnoticed until its next statement. Outside a unit it
    // is tried now and opened again if it is gone, so that the loss is told
    // once, not again by the next command on the other connection.
    void checkAfterReaderLost();
    struct Deferred
    {
        int level = 0;
        bool ran = false;   // already run by runDeferred inside a savepoint
        qint64 order = 0;
        std::function<void()> work;
        QVariant payload;
    };
    QHash<QString, Deferred> m_deferred;
    struct AfterCommit
    {
        int level = 0;
        std::function<void()> work;
    };
    QList<QPair<QString, AfterCommit>> m_afterCommit;
    void runAfterCommit();
    struct QueuedRows
    {
        QString head, marks;
        int rows = 0;
        QVariantList binds;
    };
    QueuedRows m_queued;
    bool m_keepQueued = false;
    qint64 m_deferredCount = 0;
    void runAllDeferred();
    void throwIfSpoiled(const QString &sql);

    QString m_name;
    QString m_installDir;
    QHash<QString, Prepared *> m_prepared;
    std::unique_ptr<Connection> m_side;
    std::shared_ptr<Connection> m_reader;
    QSet<QString> m_cursors; // declared on this connection (as the cursor connection)
    // Runs a statement of the cursor connection; throws DbError.
    void runCursorStatement(const QString &text, const QString &sqlForError);
    // Runs q's statement in a savepoint, rolled back to when it fails (so
    // the cursor transaction stays usable); throws DbError.
    void runInCursorSavepoint(QSqlQuery &q, const QString &text, const QString &sqlForError);
    void endCursorTransactionIfIdle();
    int m_procedureDepth = 0;
    int m_unitRetries = 0;
    quint64 m_commits = 0;
    QString m_spoilText;
    DbError::Kind m_spoilKind = DbError::Kind::Other;
    bool m_spoilRefusal = false;
    ConnectionParams m_params;
    std::unique_ptr<Engine> m_engine;
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_lost = false;
    DbError m_lostError{ QString() };
    // Transaction level at which a statement failed (0: none); committing
    // while it is set rolls back and throws. Until that level is rolled
    // back, further statements in it fail at once with the first failure's
    // text (PostgreSQL would refuse them with "current transaction is aborted").
    int m_poisonLevel = 0;
};

// Scoped unit of work: commits when commit() is called, rolls back when it
// goes out of scope without it (an exception passing through). Nests as
// savepoints. A statement that failed inside it (even if the caller caught
// the DbError) makes every further statement in it and commit() throw the
// first failure's text, on both engines, and commit() rolls back; a nested
// Transaction around the statement that may fail keeps the rest.
class Transaction
{
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_c;
    bool m_done = false;
};

// Escapes a value as an SQL text literal, for the rare place where a
// statement's structure needs a literal instead of a bound value.
QString sql_literal(const QString &value);

} // namespace db
