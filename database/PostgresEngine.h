#pragma once

#include "database/Engine.h"

namespace db {

// The server engine (QPSQL). The catalogue is read and changed through a
// connection to the maintenance database "postgres"; an empty database name
// opens that database too. Each database gets the registered functions
// (getdate, len, year, month, day, isnull) when it is created and, if they
// are missing, when it is opened.
class PostgresEngine : public Engine
{
public:
    PostgresEngine(const QString &host, int port, const ConnectionParams &params);
    ~PostgresEngine() override;

    ServerAddress::Kind kind() const override { return ServerAddress::Kind::Postgres; }
    QSqlDatabase open(const QString &connectionName, const ConnectionParams &params) override;
    QStringList databases() override;
    bool databaseExists(const QString &name) override;
    void createDatabase(const QString &name) override;
    void dropDatabase(const QString &name) override;
    bool databaseInUse(const QString &name) override;
    void renameDatabase(const QString &from, const QString &to) override;
    void replaceDatabase(const QString &from, const QString &to, const std::function<void()> &betweenRenames = {}) override;
    QString adaptSql(const QString &sql) const override;
    QString identityColumn() const override;
    QString forUpdate() const override { return QStringLiteral(" for update"); }
    QString beginStatement() const override { return QStringLiteral("begin"); }
    QString joinInWrittenOrder() const override { return QStringLiteral("inner join"); }
    QString columnTypesSql() const override
    {
        return QStringLiteral("select a.attname as name, format_type(a.atttypid, a.atttypmod) as type from pg_attribute a "
                              "where a.attrelid = to_regclass(lower(?)) and a.attnum > 0 and not a.attisdropped");
    }
    void registerFunctions(QSqlDatabase &db) override;
    QString identityResetSql(const QString &table, const QString &column) const override;
    DbError::Kind errorKind(const QSqlError &e, const QSqlDatabase &db) const override;
    QString place() const override;

private:
    // The kind of a refused connection: no server answers, the host name
    // does not resolve, the login is refused, or another refusal.
    DbError::Kind connectFailureKind(const ConnectionParams &params, const QString &database, const QString &text) const;
    QSqlDatabase &admin();
    void adminExec(const QString &sql);
    QString existingName(const QString &name);

    QString m_host;
    int m_port;
    ConnectionParams m_params;
    QString m_adminName;
    QSqlDatabase m_admin;
};

} // namespace db
