/*
 * Creates and fills the databases behind account sets and keeps their rows in work_db_sys, with no
 * user interface of its own. Scripts and containers come from the data folder of the installation;
 * a database is created through the server connection's engine and then filled over a second
 * connection opened on it. Creating a set's database, adding its row and marking it current are
 * separate calls that do not invoke one another, so the caller puts them in order. Both functions
 * that create a database drop it again when a later step throws, and the exception then goes on to
 * the caller.
 */
#include "admin/AccountSets.h"

#include "database/Connection.h"
#include "database/Engine.h"
#include "database/ColumnSizes.h"
#include "database/backup/BackupContainer.h"
#include "platform/TextLimits.h"

#include <QDir>
#include <QFile>

namespace admin::sets {

namespace {

QString data_file(const QString &installDir, const QString &name)
{
    return QDir(installDir).filePath(QStringLiteral("data/") + name);
}

QString read_script(const QString &installDir, const QString &name)
{
    const QString path = data_file(installDir, name);
    QFile f(path);
    // Throws instead of returning an empty string, which a caller could not tell from an empty
    // script.
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("找不到脚本文件“%1”：安装文件夹不完整，请重新安装本系统。（%2）").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

void report(const Step &step, int n)
{
    if (step)
        step(n);
}

db::ConnectionParams on_database(const db::Connection &server, const QString &database)
{
    // p is a copy: everything but the database name carries over, and the server connection keeps
    // its own parameters.
    db::ConnectionParams p = server.params();
    p.database = database;
    return p;
}

// Drops a database made by a failed step; a failing drop leaves the
// original error to be reported.
void drop_quietly(db::Engine &engine, const QString &name)
{
    try {
        if (engine.databaseExists(name))
            engine.dropDatabase(name);
    } catch (const db::DbError &) {
    }
}

} // namespace

QString system_database()
{
    return QStringLiteral("kzv_dataset");
}

void create_system_database(db::Connection &server, const QString &installDir, const Step &step)
{
    db::Engine &engine = server.engine();
    // Stays outside the try block: if creation fails because the name is taken, the handler must
    // not drop a database this call did not make.
    engine.createDatabase(system_database());
    try {
        report(step, 1);
        const QString script = read_script(installDir, QStringLiteral("kzv_dataset.sql"));
        db::Connection sys;
        sys.open(on_database(server, system_database()), installDir);
        // One unit: a failing statement leaves no half-built system database.
        sys.runScript(script);
        // Counts the script's lines as steps once it has run: 500 newlines plus the 1 above report
        // 501.
        report(step, int(script.count(QLatin1Char('\n'))));
    } catch (...) {
        drop_quietly(engine, system_database());
        throw;
    }
}

int add_set_row(db::Connection &sys, const QString &ztName, const QString &dbName, const QString &dbServer,
                const QString &createDate)
{
    const QString zt = ztName.trimmed();
    const QString base = dbName.trimmed();
    // A value longer than its column is refused, never cut: one engine would
    // keep it whole, the other refuse it.
    const QHash<QString, int> sizes = db::text_column_sizes(sys, QStringLiteral("work_db_sys"));
    // The trimmed name and database are measured, so outer blanks do not count against the limit.
    const struct { const char *column, *field; const QString &value; } texts[] = {
        {"zt_name", "帐套名称", zt}, {"db_name", "数据库名称", base}, {"db_server", "服务器名称", dbServer}};
    for (const auto &v : texts) {
        const int max = sizes.value(QLatin1String(v.column));
        // A column missing from the map gives 0 and is not limited. With a size of 20, 20
        // characters pass and 21 throw before the insert.
        if (max > 0 && v.value.size() > max)
            throw db::DbError(textlimit::refusal(QString::fromUtf8(v.field), max));
    }
    return sys.insertReturningId(QStringLiteral("insert into work_db_sys (zt_name, db_name, db_server, db_createdate, db_current) "
                                                "values (?, ?, ?, ?, 0)"),
                                 {zt, base, dbServer, createDate}, QStringLiteral("id"))
        .toInt();
}

void restore_container(db::Connection &server, const QString &dbName, const QString &file, const QString &logicalPrefix,
                       const QString &dataPath)
{
    db::backup::register_backup_procedures();
    // Each logical name is followed by its physical file; the prefix "caiwu" gives caiwu_Data and
    // caiwu_Log.
    server.call(QStringLiteral("wx_restore"), {dbName, file, QString(logicalPrefix + QStringLiteral("_Data")), dataPath,
                                               QString(logicalPrefix + QStringLiteral("_Log")), db::backup::log_file(dataPath)});
}

NewSet create_set_database(db::Connection &server, const QString &installDir, const QString &dbName, const Step &step,
                           bool *templateFailed)
{
    if (templateFailed)
        *templateFailed = false;
    db::Engine &engine = server.engine();
    bool created = false;
    try {
        // Read before the database is created, so a missing script leaves nothing to clean up.
        const QString script = read_script(installDir, QStringLiteral("kzv.sql"));
        engine.createDatabase(dbName);
        // Set only after createDatabase returns; otherwise the handler could drop an existing set
        // of that name.
        created = true;
        {
            // The inner scope destroys this connection before the restore starts on the same
            // database.
            db::Connection set;
            set.open(on_database(server, dbName), installDir);
            set.runScript(script);
        }
        report(step, 40);
        const QString dataPath = db::backup::database_file(server, dbName);
        if (dataPath.isEmpty())
            return NewSet::NoDataFile;
        try {
            restore_container(server, dbName, data_file(installDir, QStringLiteral("KZV.Dat")),
                              QStringLiteral("caiwu"), dataPath);
        } catch (...) {
            if (templateFailed)
                *templateFailed = true;
            throw;
        }
        return NewSet::Created;
    } catch (...) {
        if (created)
            drop_quietly(engine, dbName);
        throw;
    }
}

bool restore_demo_data(db::Connection &server, const QString &installDir, const QString &dbName, const QString &mdb)
{
    const QString dataPath = db::backup::database_file(server, dbName);
    if (dataPath.isEmpty())
        return false;
    restore_container(server, dbName, data_file(installDir, QStringLiteral("yanshi.dat")), mdb, dataPath);
    return true;
}

void mark_current(db::Connection &sys, int id)
{
    // Clear, then set, as one unit: a single statement flipping both rows
    // meets the unique index on db_current row by row on both engines, so
    // moving the mark to a set with a lower id failed half way. A row that
    // is gone by now (deleted elsewhere) leaves the mark where it was.
    sys.runUnit([&] {
        if (!sys.hasRows(QStringLiteral("select 1 from work_db_sys where id = ?"), {id}))
            return;
        // Moving the mark from set 7 to set 3 clears 7 here and sets 3 next; if 3 is already
        // current, this clears nothing.
        sys.execute(QStringLiteral("update work_db_sys set db_current = 0 where db_current <> 0 and id <> ?"), {id});
        sys.execute(QStringLiteral("update work_db_sys set db_current = 1 where id = ?"), {id});
    });
}

} // namespace admin::sets
