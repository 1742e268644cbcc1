#include "database/Connection.h"

#include "database/Procedures.h"
#include "database/SqlText.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QTime>

namespace db {

namespace {

QString next_connection_name()
{
    static QAtomicInt counter;
    return QStringLiteral("zq_db_%1").arg(counter.fetchAndAddRelaxed(1));
}

// SQLite says it in the text, PostgreSQL in the SQLSTATE.
DbError::Kind error_kind(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    const QString text = e.databaseText();
    if (code == QLatin1String("23503") || text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return DbError::Kind::ForeignKey;
    if (code == QLatin1String("23505") || text.contains(QLatin1String("UNIQUE constraint failed"))
        || text.contains(QLatin1String("PRIMARY KEY constraint failed")))
        return DbError::Kind::Unique;
    return DbError::Kind::Other;
}

QString driver_text(const QSqlError &e)
{
    const QString t = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return t.trimmed();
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

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::open(const ConnectionParams &params, const QString &installDir)
{
    close();
    m_engine = make_engine(params, installDir);
    const QString name = next_connection_name();
    m_db = m_engine->open(name, params);
    m_name = name;
    m_params = params;
    m_depth = 0;
    m_poisonLevel = 0;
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
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_poisonLevel = 0;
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

QSqlQuery Connection::run(const QString &sql, const QVariantList &binds, bool poison)
{
    if (!isOpen())
        throw DbError(QStringLiteral("The connection is not open."), sql);
    // The unit of work already failed: nothing more runs in it until it is
    // rolled back (commit and rollback do not come through here).
    if (m_poisonLevel > 0 && m_depth >= m_poisonLevel)
        throw DbError(m_poisonText, sql, m_poisonKind);
    const QString text = m_engine->adaptSql(sql);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok;
    if (binds.isEmpty()) {
        // Without binds the statement runs as it is (the server cannot
        // prepare every statement, such as DDL).
        ok = q.exec(text);
    } else {
        ok = q.prepare(text);
        if (ok) {
            for (const QVariant &b : binds)
                q.addBindValue(bind_value(b));
            ok = q.exec();
        }
    }
    if (!ok) {
        const QString err = driver_text(q.lastError());
        const DbError::Kind kind = error_kind(q.lastError());
        // A failed statement spoils the transaction it ran in (PostgreSQL
        // refuses everything after it): its commit then fails instead of
        // silently storing half of the work.
        if (poison && m_depth > 0 && (m_poisonLevel == 0 || m_poisonLevel > m_depth)) {
            m_poisonLevel = m_depth;
            m_poisonText = err;
            m_poisonKind = kind;
        }
        throw DbError(err, sql, kind);
    }
    return q;
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &binds)
{
    return run(sql, binds, true);
}

QVariant Connection::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

bool Connection::hasRows(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    const bool any = q.next();
    q.finish();
    return any;
}

int Connection::execute(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariantList Connection::call(const QString &procedure, const QVariantList &args)
{
    const ProcedureFn *fn = find_procedure(procedure);
    if (!fn)
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
    Transaction t(*this);
    QVariantList out = (*fn)(*this, args);
    t.commit();
    return out;
}

void Connection::runScript(const QString &scriptText)
{
    const QStringList statements = split_sql_script(scriptText);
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
    if (m_poisonLevel > 0) {
        const QString reason = m_poisonText;
        const DbError::Kind kind = m_poisonKind;
        rollback();
        throw DbError(reason, QString(), kind);
    }
    const int level = m_depth;
    try {
        if (level == 1)
            run(QStringLiteral("commit"), {}, false).finish();
        else
            run(QStringLiteral("release savepoint zq_sp_%1").arg(level - 1), {}, false).finish();
    } catch (const DbError &) {
        rollback();
        throw;
    }
    --m_depth;
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    const int level = m_depth--;
    if (m_poisonLevel >= level)
        m_poisonLevel = 0;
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
