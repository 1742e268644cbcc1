#include "database/PostgresEngine.h"

#include "database/DbError.h"
#include "database/SqlText.h"

#include <QAtomicInt>
#include <QHostInfo>
#include <QSqlDriver>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <libpq-fe.h>

namespace db {

namespace {

const char kMaintenanceDb[] = "postgres";
// Bump when the functions below change: a database with an older set gets them again.
const char kFunctionsMarker[] = "zq_functions_v2";

const char *const kFunctions[] = {
    "create or replace function public.getdate() returns text language sql stable as "
    "$$ select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') $$",
    "create or replace function public.len(text) returns integer language sql immutable as "
    "$$ select length(rtrim($1, ' ')) $$",
    // Numbers count the characters of their text, as the other engine does.
    "create or replace function public.len(bigint) returns integer language sql immutable as "
    "$$ select length(cast($1 as text)) $$",
    "create or replace function public.len(double precision) returns integer language sql immutable as "
    "$$ select length(cast($1 as text)) $$",
    "create or replace function public.year(text) returns integer language sql immutable as "
    "$$ select case when $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' then substr($1, 1, 4)::integer end $$",
    "create or replace function public.month(text) returns integer language sql immutable as "
    "$$ select case when $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' then substr($1, 6, 2)::integer end $$",
    "create or replace function public.day(text) returns integer language sql immutable as "
    "$$ select case when $1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' then substr($1, 9, 2)::integer end $$",
    "create or replace function public.isnull(text, text) returns text language sql immutable as "
    "$$ select coalesce($1, $2) $$",
    "create or replace function public.isnull(integer, integer) returns integer language sql immutable as "
    "$$ select coalesce($1, $2) $$",
    "create or replace function public.isnull(bigint, bigint) returns bigint language sql immutable as "
    "$$ select coalesce($1, $2) $$",
    "create or replace function public.isnull(double precision, double precision) returns double precision "
    "language sql immutable as $$ select coalesce($1, $2) $$",
    "create or replace function public.isnull(numeric, numeric) returns numeric language sql immutable as "
    "$$ select coalesce($1, $2) $$",
    "create or replace function public.zq_functions_v2() returns integer language sql immutable as $$ select 1 $$",
};

QString quote_ident(const QString &name)
{
    QString s = name;
    s.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString next_admin_name()
{
    static QAtomicInt counter;
    return QStringLiteral("zq_pgadmin_%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

PostgresEngine::PostgresEngine(const QString &host, int port, const ConnectionParams &params)
    : m_host(host), m_port(port), m_params(params)
{
}

PostgresEngine::~PostgresEngine()
{
    if (!m_adminName.isEmpty()) {
        m_admin.close();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_adminName);
    }
}

QSqlDatabase PostgresEngine::open(const QString &connectionName, const ConnectionParams &params)
{
    m_params = params;
    QString name = params.database.trimmed();
    if (is_master_database(name))
        name.clear();
    if (!name.isEmpty() && !valid_database_name(name))
        throw DbError(QStringLiteral("FATAL:  database \"%1\" does not exist").arg(name));
    QString err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setDatabaseName(name.isEmpty() ? QString::fromLatin1(kMaintenanceDb) : name);
        // An account set lives in the server's memory: a page read out of
        // order costs about what a page read in order does. With the default
        // weight (4, for spinning disks) the planner walks every open batch
        // of a stock row and sorts them, instead of taking the oldest few in
        // index order (the first-in-first-out draw of every shipment).
        // Keep-alive probes find a network cut within about a minute and a
        // half, where an idle connection would otherwise wait for hours.
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=60;keepalives_interval=10;"
                                            "keepalives_count=3;options=-crandom_page_cost=1.1"));
        if (db.open()) {
            try {
                registerFunctions(db);
            } catch (const DbError &e) {
                // A login without the right to create functions still connects;
                // statements that need them then fail with the server's text.
                qWarning("database functions not registered: %s", qPrintable(e.text()));
            }
            return db;
        } else {
            err = driver_error_text(db.lastError());
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    throw DbError::fault(connectFailureKind(params, name.isEmpty() ? QString::fromLatin1(kMaintenanceDb) : name, err), err,
                         place(), false);
}

DbError::Kind PostgresEngine::connectFailureKind(const ConnectionParams &params, const QString &database,
                                                 const QString &text) const
{
    // The server's answer to a ping does not depend on the language of its
    // messages: it tells a server that is not there from one that refused.
    const QByteArray host = m_host.toUtf8(), port = QByteArray::number(m_port), user = params.user.toUtf8(),
                     dbname = database.toUtf8(), timeout = QByteArrayLiteral("3");
    const char *keys[] = {"host", "port", "user", "dbname", "connect_timeout", nullptr};
    const char *values[] = {host.constData(), port.constData(), user.constData(), dbname.constData(), timeout.constData(),
                            nullptr};
    switch (PQpingParams(keys, values, 0)) {
    case PQPING_NO_RESPONSE:
    case PQPING_REJECT:
        if (!m_host.startsWith(QLatin1Char('/')) && QHostInfo::fromName(m_host).error() != QHostInfo::NoError)
            return DbError::Kind::HostNotFound;
        return DbError::Kind::Unreachable;
    case PQPING_NO_ATTEMPT:
        return DbError::Kind::Other;
    case PQPING_OK:
        break;
    }
    static const char *const login[] = {"authentication", "password", "认证", "口令", "密码"};
    for (const char *w : login) {
        if (text.contains(QString::fromUtf8(w), Qt::CaseInsensitive))
            return DbError::Kind::LoginFailed;
    }
    return DbError::Kind::Other;
}

DbError::Kind PostgresEngine::errorKind(const QSqlError &e, const QSqlDatabase &db) const
{
    const QString code = e.nativeErrorCode();
    // The session is gone: the client library knows it after the failure,
    // whatever the language of the message.
    if (db.driver()) {
        const QVariant v = db.driver()->handle();
        // The driver names the handle by the client library's struct.
        if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0)) {
            PGconn *c = *static_cast<PGconn *const *>(v.constData());
            if (!c || PQstatus(c) == CONNECTION_BAD)
                return DbError::Kind::ConnectionLost;
        }
    }
    // 08: connection exception; 57P01-03: the server is shutting down or restarting.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return DbError::Kind::ConnectionLost;
    if (code == QLatin1String("23503"))
        return DbError::Kind::ForeignKey;
    if (code == QLatin1String("23505"))
        return DbError::Kind::Unique;
    // Deadlock, serialization failure, a lock not available.
    if (code == QLatin1String("40P01") || code == QLatin1String("40001") || code == QLatin1String("55P03"))
        return DbError::Kind::Conflict;
    if (code == QLatin1String("53100"))
        return DbError::Kind::DiskFull;
    if (code == QLatin1String("25006"))
        return DbError::Kind::ReadOnly;
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
        return DbError::Kind::Damaged;
    if (code == QLatin1String("28000") || code == QLatin1String("28P01"))
        return DbError::Kind::LoginFailed;
    return DbError::Kind::Other;
}

QString PostgresEngine::place() const
{
    return m_host.startsWith(QLatin1Char('/')) || m_port == 5432 ? m_host : m_host + QLatin1Char(':') + QString::number(m_port);
}

void PostgresEngine::registerFunctions(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const QString check = QStringLiteral(
        "select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname = 'public' and p.proname = '%1'").arg(QLatin1String(kFunctionsMarker));
    if (!q.exec(check))
        throw DbError(driver_error_text(q.lastError()));
    if (q.next())
        return;
    q.finish();
    // Serialise with other sessions creating them at the same moment.
    const QStringList stmts = {QStringLiteral("begin"), QStringLiteral("select pg_advisory_xact_lock(73110591)")};
    for (const QString &s : stmts) {
        if (!q.exec(s))
            throw DbError(driver_error_text(q.lastError()));
    }
    q.finish();
    if (q.exec(check) && q.next()) {
        q.finish();
        q.exec(QStringLiteral("commit"));
        return;
    }
    q.finish();
    for (const char *f : kFunctions) {
        if (!q.exec(QString::fromUtf8(f))) {
            const QString err = driver_error_text(q.lastError());
            QSqlQuery(db).exec(QStringLiteral("rollback"));
            throw DbError(err);
        }
    }
    if (!q.exec(QStringLiteral("commit")))
        throw DbError(driver_error_text(q.lastError()));
}

QSqlDatabase &PostgresEngine::admin()
{
    if (m_adminName.isEmpty() || !m_admin.isOpen()) {
        if (m_adminName.isEmpty())
            m_adminName = next_admin_name();
        ConnectionParams p = m_params;
        p.database.clear();
        m_admin = QSqlDatabase();
        if (QSqlDatabase::contains(m_adminName))
            QSqlDatabase::removeDatabase(m_adminName);
        m_admin = open(m_adminName, p);
    }
    return m_admin;
}

void PostgresEngine::adminExec(const QString &sql)
{
    QSqlQuery q(admin());
    if (!q.exec(sql)) {
        // 55006 object_in_use: other sessions are connected to the database.
        if (q.lastError().nativeErrorCode() == QLatin1String("55006"))
            throw DbError(driver_error_text(q.lastError()), sql, DbError::Kind::DatabaseInUse);
        throw failure(q.lastError(), m_admin, sql);
    }
}

QString PostgresEngine::existingName(const QString &name)
{
    QSqlQuery q(admin());
    q.prepare(QStringLiteral("select datname from pg_database where lower(datname) = lower(?) and not datistemplate"));
    q.addBindValue(name.trimmed());
    if (!q.exec())
        throw DbError(driver_error_text(q.lastError()));
    return q.next() ? q.value(0).toString() : QString();
}

QStringList PostgresEngine::databases()
{
    QSqlQuery q(admin());
    if (!q.exec(QStringLiteral("select datname from pg_database where not datistemplate and datname <> 'postgres' order by datname")))
        throw DbError(driver_error_text(q.lastError()));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

bool PostgresEngine::databaseExists(const QString &name)
{
    if (!valid_database_name(name.trimmed()))
        return false;
    return !existingName(name).isEmpty();
}

void PostgresEngine::createDatabase(const QString &name)
{
    const QString n = checked_database_name(name);
    if (databaseExists(n))
        throw DbError(QStringLiteral("ERROR:  database \"%1\" already exists").arg(existingName(n)));
    adminExec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(quote_ident(n)));
    // The functions go in at once, so that the first user of the set finds them.
    const QString cn = next_admin_name();
    ConnectionParams p = m_params;
    p.database = n;
    {
        QSqlDatabase db = open(cn, p);
        db.close();
    }
    QSqlDatabase::removeDatabase(cn);
}

void PostgresEngine::dropDatabase(const QString &name)
{
    const QString n = checked_database_name(name);
    const QString existing = existingName(n);
    // The server refuses by itself while other sessions are connected.
    adminExec(QStringLiteral("drop database %1").arg(quote_ident(existing.isEmpty() ? n : existing)));
}

bool PostgresEngine::databaseInUse(const QString &name)
{
    const QString existing = existingName(checked_database_name(name));
    if (existing.isEmpty())
        return false;
    // A connection just closed keeps its session listed until the server
    // process behind it has ended, a moment later (longer on a busy
    // server): such a session is waited for, briefly, before the set is
    // called in use.
    QDeadlineTimer grace(2000);
    for (;;) {
        QSqlQuery q(admin());
        q.prepare(QStringLiteral("select 1 from pg_stat_activity where datname = ? and pid <> pg_backend_pid() limit 1"));
        q.addBindValue(existing);
        if (!q.exec())
            throw failure(q.lastError(), m_admin);
        if (!q.next())
            return false;
        if (grace.hasExpired())
            return true;
        QThread::msleep(50);
    }
}

void PostgresEngine::renameDatabase(const QString &from, const QString &to)
{
    const QString f = checked_database_name(from);
    const QString t = checked_database_name(to);
    const QString existing = existingName(f);
    adminExec(QStringLiteral("alter database %1 rename to %2").arg(quote_ident(existing.isEmpty() ? f : existing), quote_ident(t)));
}

void PostgresEngine::replaceDatabase(const QString &from, const QString &to, const std::function<void()> &betweenRenames)
{
    const QString f0 = checked_database_name(from);
    const QString t0 = checked_database_name(to);
    const QString f = existingName(f0);
    const QString t = existingName(t0);
    if (f.isEmpty())
        throw DbError(QStringLiteral("ERROR:  database \"%1\" does not exist").arg(f0));
    if (t.isEmpty())
        throw DbError(QStringLiteral("ERROR:  database \"%1\" does not exist").arg(t0));
    const QString old = QStringLiteral("zq_old_") + QString::number(QDateTime::currentMSecsSinceEpoch(), 36)
        + QString::number(QRandomGenerator::global()->bounded(1 << 20), 36);
    // The server renames in a transaction: both renames are seen at once at
    // the commit, or neither (a failure or a client that dies rolls back).
    QSqlDatabase &a = admin();
    if (!a.transaction())
        throw DbError(driver_error_text(a.lastError()));
    try {
        adminExec(QStringLiteral("alter database %1 rename to %2").arg(quote_ident(t), quote_ident(old)));
        if (betweenRenames)
            betweenRenames();
        adminExec(QStringLiteral("alter database %1 rename to %2").arg(quote_ident(f), quote_ident(t)));
        if (!a.commit())
            throw DbError(driver_error_text(a.lastError()));
    } catch (...) {
        a.rollback();
        throw;
    }
    try {
        adminExec(QStringLiteral("drop database %1").arg(quote_ident(old)));
    } catch (const DbError &) {
        // A session still leaving: the next start removes the copy.
    }
}

QString PostgresEngine::adaptSql(const QString &sql) const
{
    return adapt_sql_text(sql, QStringLiteral("ilike"), identityColumn());
}

QString PostgresEngine::identityResetSql(const QString &table, const QString &column) const
{
    const auto plain = [](const QString &s) {
        for (const QChar c : s) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
                return false;
        }
        return !s.isEmpty();
    };
    if (!plain(table) || !plain(column))
        throw DbError(QStringLiteral("Invalid identifier '%1.%2'.").arg(table, column));
    return QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) from %1")
        .arg(table, column);
}

QString PostgresEngine::identityColumn() const
{
    return QStringLiteral("integer generated by default as identity primary key");
}

} // namespace db
