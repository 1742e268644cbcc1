/*
 * Picks the engine from the parsed server address and holds the helpers that work the same
 * whichever engine runs. Names are checked here before they reach SQL. A driver error goes through
 * failure(), which combines the engine's own errorKind() and place() into one DbError.
 */
#include "database/Engine.h"

#include "database/DbError.h"
#include "database/PostgresEngine.h"
#include "database/SqliteEngine.h"

namespace db {

std::unique_ptr<Engine> make_engine(const ConnectionParams &params, const QString &installDir)
{
    const ServerAddress a = ServerAddress::parse(params.server, installDir);
    if (a.kind == ServerAddress::Kind::Embedded)
        return std::make_unique<SqliteEngine>(a.folder, params);
    return std::make_unique<PostgresEngine>(a.host, a.port, params);
}

bool valid_database_name(const QString &name)
{
    // Counts UTF-8 bytes, not characters: 21 Chinese characters of three bytes each fit (63), 22
    // do not.
    if (name.isEmpty() || name.toUtf8().size() > 63)
        return false;
    const QChar first = name.at(0);
    if (!(first.isLetter() || first == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QString driver_error_text(const QSqlError &e)
{
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
}

DbError Engine::failure(const QSqlError &e, const QSqlDatabase &db, const QString &sql) const
{
    // No Work is passed, so the fault is worded as a write until toldAs() rewords it.
    return DbError::fault(errorKind(e, db), driver_error_text(e), place(), kind() == ServerAddress::Kind::Embedded, sql);
}

QString checked_database_name(const QString &name)
{
    // Callers must go on with the returned name, since outer spaces pass the check only by being
    // trimmed.
    const QString n = name.trimmed();
    if (!valid_database_name(n))
        throw DbError(QStringLiteral("Invalid database name '%1'.").arg(name));
    return n;
}

bool is_master_database(const QString &name)
{
    return name.trimmed().compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
}

} // namespace db
