#pragma once

#include "database/ConnectionString.h"
#include "database/DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace db {

// A write statement kept prepared through the engine's own interface, where
// binding values through the driver costs more than running the statement
// (the embedded engine: the driver names every bound value with a formatted
// placeholder and converts texts to UTF-16). Binds the values as the driver
// would (null, integer, double, text, blob) and runs the statement to its end.
class NativeStatement
{
public:
    virtual ~NativeStatement() = default;
    // Runs the statement with binds; false on failure (lastError()).
    // changes: rows inserted, updated or deleted.
    virtual bool run(const QVariantList &binds, int &changes) = 0;
    // A statement with rows: start() binds and runs it, next() moves to the
    // next row (false at the end and on failure: failed() tells), value()
    // reads a column of the row as the driver would, reset() ends it.
    virtual bool start(const QVariantList &binds) = 0;
    virtual bool next() = 0;
    virtual bool failed() const = 0;
    virtual QVariant value(int column) const = 0;
    virtual void reset() = 0;
    // The failure in the driver's form (texts and the engine's code), for Engine::failure.
    virtual QSqlError lastError() const = 0;
};

// Every difference between the two engines lives behind this interface,
// one class per engine (SqliteEngine, PostgresEngine). Forms never ask
// which engine runs.
class Engine
{
public:
    virtual ~Engine() = default;

    virtual ServerAddress::Kind kind() const = 0;
    QString kindName() const { return kind() == ServerAddress::Kind::Embedded ? QStringLiteral("sqlite") : QStringLiteral("postgres"); }

    // Opens a Qt connection named connectionName on database (empty: the
    // server's default for the login). Checks the login. Throws DbError with
    // the driver's text when refused.
    virtual QSqlDatabase open(const QString &connectionName, const ConnectionParams &params) = 0;

    // Catalogue. Names are validated (valid_database_name) before use.
    virtual QStringList databases() = 0;
    virtual bool databaseExists(const QString &name) = 0;
    virtual void createDatabase(const QString &name) = 0;
    // Refused (DbError) while any program has the database open.
    virtual void dropDatabase(const QString &name) = 0;
    // A program (this one included) has the database open now; answered at
    // once, without waiting for anyone.
    virtual bool databaseInUse(const QString &name) = 0;
    // Renames a database.
    virtual void renameDatabase(const QString &from, const QString &to) = 0;
    // Puts database `from` in the place of the existing database `to` in one
    // step: at no moment is there no database named `to`, and a failure (or
    // a process that dies) leaves `to` as it was. The old database is gone
    // afterwards, or left under a name starting with "zq_old_" when it could
    // not be dropped. Refused while a program has either database open.
    // betweenRenames (tests) runs where the swap's two halves meet.
    virtual void replaceDatabase(const QString &from, const QString &to,
                                 const std::function<void()> &betweenRenames = {}) = 0;

    // SQL dialect. adaptSql() turns the shared SQL text into the engine's
    // (case-insensitive like on PostgreSQL, identity columns in scripts).
    virtual QString adaptSql(const QString &sql) const = 0;
    virtual QString identityColumn() const = 0;   // "integer primary key ..." text for IDENTITY
    virtual QString forUpdate() const = 0;        // " for update" or ""
    virtual QString beginStatement() const = 0;   // "begin immediate" / "begin"
    // A join the engine keeps in the order written ("cross join ... on" on
    // the embedded engine, whose planner would otherwise sort a whole report
    // that can stream in its order; "inner join" where the engine plans by
    // its statistics). Same rows as an inner join.
    virtual QString joinInWrittenOrder() const = 0;
    // A statement listing a table's columns as (name, type) with the declared
    // type text ("varchar(100)", "character varying(100)"); binds: the table.
    virtual QString columnTypesSql() const = 0;

    // Registers getdate, len, year, month, isnull, concat ... on a connection.
    virtual void registerFunctions(QSqlDatabase &db) = 0;

    // Statements that end every script, in its transaction, made from the
    // schema as it then stands (the embedded engine's rounding triggers).
    virtual QStringList scriptEpilogue(const QSqlDatabase &db) const
    {
        Q_UNUSED(db);
        return {};
    }

    // What a driver error on db is, from the engine's own error codes
    // (a lost session, a full disk, a damaged file, a conflict, ...).
    virtual DbError::Kind errorKind(const QSqlError &e, const QSqlDatabase &db) const = 0;
    // What fault messages name: the database file (embedded engine, the
    // folder before a database is open) or the server.
    virtual QString place() const = 0;
    // A session lost without the driver noticing: the embedded engine's
    // database file moved, renamed or deleted under the open connection
    // (SQLite would go on writing its log beside a file no longer there).
    // The engine's text of it, empty while the session is sound.
    virtual QString lostReason() const { return QString(); }
    // The error for a failed statement on db: its kind, and for an engine
    // fault the Chinese sentence of that kind naming place(), with the
    // engine's own text in brackets. Every driver failure of the layer is
    // made here, so every message says the same for the same fault.
    DbError failure(const QSqlError &e, const QSqlDatabase &db, const QString &sql = QString()) const;

    // Called after the connection made by open() was closed: frees what the
    // engine holds for it (the embedded engine's shared lock on the database).
    virtual void closed() {}

    // A statement that moves the identity counter of table.column past the
    // highest value in the table, for after rows were inserted with explicit
    // identity values (a restore); empty where the engine does that by itself.
    // table and column must be plain identifiers of our schema.
    virtual QString identityResetSql(const QString &table, const QString &column) const
    {
        Q_UNUSED(table);
        Q_UNUSED(column);
        return QString();
    }

    // A write statement (adapted text) kept prepared by the engine itself;
    // nullptr where the driver binds cheaply enough or the engine cannot
    // take the text (the caller then uses the driver, which reports why).
    virtual std::unique_ptr<NativeStatement> prepareNative(const QSqlDatabase &db, const QString &text) const
    {
        Q_UNUSED(db);
        Q_UNUSED(text);
        return nullptr;
    }
};

// Makes the engine that config.ini's server value names.
std::unique_ptr<Engine> make_engine(const ConnectionParams &params, const QString &installDir);

// Letters (CJK included), digits and '_', starting with a letter or '_',
// at most 63 bytes in UTF-8 (what both engines accept).
bool valid_database_name(const QString &name);
// The driver's own text of an error (the engine's message), trimmed.
QString driver_error_text(const QSqlError &e);
// The name trimmed; throws DbError "Invalid database name" when it is not valid.
QString checked_database_name(const QString &name);

// "master" (any case), the name under which the programs ask for the
// server's own database, opens the login's default database like an empty
// name: the maintenance database on PostgreSQL, no database on SQLite.
bool is_master_database(const QString &name);

} // namespace db
