#pragma once

#include "database/ConnectionString.h"
#include "database/DbError.h"
#include "database/Engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace db {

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

    // Calls a registered procedure by name with positional arguments, in a
    // transaction of its own (or as a savepoint inside the caller's);
    // returns its output values. A refusal throws ProcedureError.
    QVariantList call(const QString &procedure, const QVariantList &args = {});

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

    QString m_name;
    ConnectionParams m_params;
    std::unique_ptr<Engine> m_engine;
    QSqlDatabase m_db;
    int m_depth = 0;
    // Transaction level at which a statement failed (0: none); committing
    // while it is set rolls back and throws. Until that level is rolled
    // back, further statements in it fail at once with the first failure's
    // text (PostgreSQL would refuse them with "current transaction is aborted").
    int m_poisonLevel = 0;
    QString m_poisonText;
    DbError::Kind m_poisonKind = DbError::Kind::Other;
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
