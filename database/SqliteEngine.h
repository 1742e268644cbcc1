#pragma once

#include "database/Engine.h"

namespace db {

// The embedded engine: each database is a file <folder>/<name>.db. The
// folder keeps a small catalogue (zq-catalogue.json) with the login that
// the first connection used, as a salted PBKDF2 hash; a connection with
// another user or password is refused like a server refuses a login.
//
// Every open connection holds a shared flock on <folder>/<name>.lock;
// dropping or renaming takes it exclusively and refuses while any
// connection (of any process) has the database open.
class SqliteEngine : public Engine
{
public:
    SqliteEngine(const QString &folder, const ConnectionParams &params);
    ~SqliteEngine() override;

    ServerAddress::Kind kind() const override { return ServerAddress::Kind::Embedded; }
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
    QString forUpdate() const override { return QString(); }
    QString beginStatement() const override { return QStringLiteral("begin immediate"); }
    QString joinInWrittenOrder() const override { return QStringLiteral("cross join"); }
    QString columnTypesSql() const override { return QStringLiteral("select name, type from pragma_table_info(lower(?))"); }
    void registerFunctions(QSqlDatabase &db) override;
    QStringList scriptEpilogue(const QSqlDatabase &db) const override;
    void closed() override;
    DbError::Kind errorKind(const QSqlError &e, const QSqlDatabase &db) const override;
    QString place() const override;
    QString lostReason() const override;
    std::unique_ptr<NativeStatement> prepareNative(const QSqlDatabase &db, const QString &text) const override;

    QString folder() const { return m_folder; }
    // Removes the lock files of databases that do not exist (left by a
    // process that died while creating, renaming or dropping one); a lock
    // that someone holds is kept.
    void removeStaleLockFiles();
    QString databaseFile(const QString &name) const;

    // Checks user and password against the folder's catalogue, recording
    // them when the folder has none yet. Throws DbError when refused.
    void checkLogin(const QString &user, const QString &password);

private:
    QString resolveName(const QString &name) const;

    QString m_folder;
    ConnectionParams m_params;
    QString m_file;   // the database file of the last open() (empty: in memory)
    quint64 m_fileDev = 0, m_fileIno = 0;   // which file it was
    int m_lockFd = -1;
};

} // namespace db
