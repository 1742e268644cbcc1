/*
 * Builds an installation in a folder and on the database server: scripts and config.ini, the
 * system database, and an account set registered in work_db_sys. Two routes share prepare_folder.
 * create_installation runs the SQL scripts itself and ends in create_account_set, while
 * install_through_administration calls the admin::sets functions and restores data from container
 * files. The folder has to be ready first, because the database steps take their scripts from it.
 * If filling an account set's database fails, that database is dropped, as far as the server
 * allows, before the exception goes on.
 */
#include "tools/zqsetup/Setup.h"

#include "admin/AccountSets.h"
#include "common/ConfigIni.h"
#include "database/Connection.h"
#include "database/Procedures.h"
#include "tools/zqsetup/Containers.h"
#include "tools/zqsetup/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace zqsetup {

namespace {

// Callers pass an empty database name for the connection on which databases are looked up, created
// and dropped, since the target may not exist yet.
db::ConnectionParams params_of(const ConfigIni &c, const QString &database)
{
    return db::ConnectionParams{c.server, c.user, c.pass.isEmpty() ? QString() : c.password(), database};
}

// Fails before any connection is tried, so create_account_set stops early in a folder without a
// usable config.ini.
ConfigIni read_config(const QString &dir)
{
    const ConfigIni c = ConfigIni::read(dir);
    if (!c.exists || c.server.isEmpty())
        throw SetupError(QStringLiteral("%1 is missing or names no server.").arg(ConfigIni::path(dir)));
    return c;
}

// The scripts have to be stored as UTF-8; text in another encoding would be garbled here, before
// it reaches the server.
QString read_text(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SetupError(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Copies a folder's files (recursively) over the target's.
void copy_tree(const QString &from, const QString &to)
{
    // A missing source folder is no error; prepare_folder checks afterwards for the script it
    // cannot do without.
    if (!QFileInfo(from).isDir())
        return;
    QDir src(from);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(src.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite, so an existing target goes first. Files that only the
        // target folder has stay untouched.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            throw SetupError(QStringLiteral("Cannot copy %1 to %2").arg(file, target));
    }
}

// canonicalFilePath resolves links and ".." but is empty for a path that does not exist, so two
// missing folders must not compare as equal.
bool same_folder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

} // namespace

// The first candidate holding data/kzv_dataset.sql wins. A given folder without that script is
// passed over silently and the next candidate is tried.
QString find_dist_dir(const QString &given)
{
    QStringList candidates;
    if (!given.isEmpty())
        candidates << given;
    const QString env = qEnvironmentVariable("ZQ_DIST_DIR");
    if (!env.isEmpty())
        candidates << env;
    // applicationDirPath needs an application object; without one this candidate is left out.
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../dist"));
    for (const QString &c : candidates) {
        if (QFileInfo(QDir(c).filePath(QStringLiteral("data/kzv_dataset.sql"))).isFile())
            return QDir(c).absolutePath();
    }
    return QString();
}

namespace {

// The folder part of an installation: data/, set/, rep/ from the dist
// folder and config.ini; returns the configuration written.
ConfigIni prepare_folder(const QString &dir, const InstallOptions &o)
{
    if (!QDir().mkpath(dir))
        throw SetupError(QStringLiteral("Cannot create the folder %1").arg(dir));
    // Checked before copying and writing, so a bad name leaves at most a newly made folder behind.
    if (!db::valid_database_name(o.dbName.trimmed()))
        throw SetupError(QStringLiteral("Invalid database name '%1'.").arg(o.dbName));

    const QString dist = find_dist_dir(o.distDir);
    // Copying a folder onto itself would destroy it, because copy_tree removes each target file
    // before it reads the source.
    if (!dist.isEmpty() && !same_folder(dist, dir)) {
        for (const char *sub : {"data", "set", "rep"})
            copy_tree(QDir(dist).filePath(QLatin1String(sub)), QDir(dir).filePath(QLatin1String(sub)));
    }
    // Looked for in the target and not in dist, so a folder filled earlier can be set up again
    // when no dist folder is found.
    const QString sysScript = QDir(dir).filePath(QStringLiteral("data/kzv_dataset.sql"));
    if (!QFileInfo(sysScript).isFile())
        throw SetupError(QStringLiteral("%1 is missing (no dist folder found: set ZQ_DIST_DIR).").arg(sysScript));

    ConfigIni c;
    c.server = o.server;
    c.user = o.user;
    c.setPassword(o.password);
    QString err;
    if (!c.write(dir, &err))
        throw SetupError(QStringLiteral("Cannot write config.ini: %1").arg(err));
    return c;
}

// ZQ_INSTALL_DIR for the duration of a set-up step: the restore procedure
// finds the installation's scripts through it, as in the programs.
class InstallDirScope
{
public:
    explicit InstallDirScope(const QString &dir)
        : m_had(qEnvironmentVariableIsSet("ZQ_INSTALL_DIR")), m_old(qgetenv("ZQ_INSTALL_DIR"))
    {
        qputenv("ZQ_INSTALL_DIR", dir.toLocal8Bit());
    }
    ~InstallDirScope()
    {
        if (m_had)
            qputenv("ZQ_INSTALL_DIR", m_old);
        else
            qunsetenv("ZQ_INSTALL_DIR");
    }
    InstallDirScope(const InstallDirScope &) = delete;
    InstallDirScope &operator=(const InstallDirScope &) = delete;

private:
    // Kept beside m_old because qgetenv returns an empty array both for an unset variable and for
    // an empty one; the destructor has to tell them apart.
    bool m_had;
    QByteArray m_old;
};

} // namespace

void create_installation(const QString &dirIn, const InstallOptions &o)
{
    const QString dir = QDir(dirIn).absolutePath();
    const ConfigIni c = prepare_folder(dir, o);
    const QString sysScript = QDir(dir).filePath(QStringLiteral("data/kzv_dataset.sql"));

    {
        auto engine = db::make_engine(params_of(c, QString()), dir);
        // The system database holds the register of account sets, so dropping it also forgets sets
        // other than o.dbName, whose databases stay on the server.
        if (o.recreate) {
            if (engine->databaseExists(o.dbName))
                engine->dropDatabase(o.dbName);
            if (engine->databaseExists(system_database()))
                engine->dropDatabase(system_database());
        }
        // An existing system database is kept as it is; the script runs only on a new one.
        if (!engine->databaseExists(system_database())) {
            engine->createDatabase(system_database());
            db::Connection sys;
            sys.open(params_of(c, system_database()), dir);
            try {
                sys.runScript(read_text(sysScript));
            } catch (...) {
                // Closed first, because an open connection can keep the server from dropping the
                // database. Without the drop, the next run would find the half-built database and
                // skip the script.
                sys.close();
                engine->dropDatabase(system_database());
                throw;
            }
        }
    }
    create_account_set(dir, o.accountSetName, o.dbName, true, o.demoData, o.recreate);
}

void create_account_set(const QString &dirIn, const QString &setName, const QString &dbNameIn, bool current,
                        bool demoData, bool recreate)
{
    const QString dir = QDir(dirIn).absolutePath();
    const QString dbName = dbNameIn.trimmed();
    if (setName.trimmed().isEmpty())
        throw SetupError(QStringLiteral("The account set needs a name."));
    if (!db::valid_database_name(dbName))
        throw SetupError(QStringLiteral("Invalid database name '%1'.").arg(dbNameIn));
    const ConfigIni c = read_config(dir);

    auto engine = db::make_engine(params_of(c, QString()), dir);
    // An existing database is replaced only with recreate; otherwise the call ends here with
    // nothing changed.
    if (engine->databaseExists(dbName)) {
        if (!recreate)
            throw SetupError(QStringLiteral("The database '%1' already exists.").arg(dbName));
        engine->dropDatabase(dbName);
    }
    engine->createDatabase(dbName);
    try {
        // Declared inside the try, so that unwinding destroys this connection before the handler
        // drops the database.
        db::Connection set;
        set.open(params_of(c, dbName), dir);
        const QString script = QDir(dir).filePath(QStringLiteral("data/kzv.sql"));
        if (QFileInfo(script).isFile())
            set.runScript(read_text(script));
        else
            qWarning("%s is missing: the account set %s has no schema yet", qPrintable(script), qPrintable(dbName));
        if (demoData) {
            // fill_demo_data posts its documents through the procedures, so they have to be
            // registered before it runs.
            db::register_all_procedures();
            fill_demo_data(set);
        }
    } catch (...) {
        // A DbError from the drop is swallowed so that the rethrow below passes on the original
        // failure.
        try {
            engine->dropDatabase(dbName);
        } catch (const db::DbError &) {
        }
        throw;
    }

    // The set is registered only once its database is complete, so a failure above adds no row for
    // a database that was dropped.
    db::Connection sys;
    sys.open(params_of(c, system_database()), dir);
    db::Transaction t(sys);
    // Replaces rows that match either value: registering set B on db1 removes both an old row (A,
    // db1) and an old row (B, db2). The transaction makes the removal, the cleared mark and the
    // new row take effect together.
    sys.execute(QStringLiteral("delete from work_db_sys where zt_name = ? or db_name = ?"), {setName, dbName});
    if (current)
        sys.execute(QStringLiteral("update work_db_sys set db_current = 0"));
    sys.execute(QStringLiteral("insert into work_db_sys (zt_name, db_name, db_server, db_createdate, db_current) "
                               "values (?, ?, ?, getdate(), ?)"),
                {setName, dbName, c.server, current ? 1 : 0});
    t.commit();
}

void install_through_administration(const QString &dirIn, const InstallOptions &o)
{
    const QString dir = QDir(dirIn).absolutePath();
    const QString setName = o.accountSetName.trimmed();
    const QString dbName = o.dbName.trimmed();
    if (setName.isEmpty())
        throw SetupError(QStringLiteral("The account set needs a name."));
    const ConfigIni c = prepare_folder(dir, o);
    // Has to live until the function ends, since the demonstration data is restored near its end.
    InstallDirScope scope(dir);
    db::register_all_procedures();

    db::Connection server;
    server.open(params_of(c, QString()), dir);
    if (o.recreate) {
        for (const QString &name : {dbName, admin::sets::system_database()})
            if (server.engine().databaseExists(name))
                server.engine().dropDatabase(name);
    }
    // The template and the demonstration data the manager restores.
    make_containers(dir);

    // The manager's first opening creates the system database.
    if (!server.engine().databaseExists(admin::sets::system_database()))
        admin::sets::create_system_database(server, dir);
    db::Connection sys;
    sys.open(params_of(c, admin::sets::system_database()), dir);
    // Both checks come before the row is added and outside the try below, whose handler drops
    // dbName; a database that was already there must not reach it.
    if (server.engine().databaseExists(dbName))
        throw SetupError(QStringLiteral("The database '%1' already exists.").arg(dbName));
    if (sys.hasRows(QStringLiteral("select 1 from work_db_sys where zt_name = ?"), {setName}))
        throw SetupError(QStringLiteral("The account set '%1' already exists.").arg(setName));

    // 新建: the row, then the database from the script and the template.
    const int id = admin::sets::add_set_row(sys, setName, dbName, c.server,
                                            sys.scalar(QStringLiteral("select getdate()")).toString());
    try {
        // NoDataFile is a return value, not an exception; throwing here sends it through the same
        // clean-up as other failures.
        if (admin::sets::create_set_database(sys, dir, dbName) == admin::sets::NewSet::NoDataFile)
            throw SetupError(QStringLiteral("The server shows no file of the database '%1'.").arg(dbName));
        // 恢复演示数据
        if (o.demoData && !admin::sets::restore_demo_data(sys, dir, dbName, c.mdb))
            throw SetupError(QStringLiteral("The server shows no file of the database '%1'.").arg(dbName));
    } catch (...) {
        // The database goes first and the row second. If the drop throws a DbError, the row stays
        // and still names the database left on the server.
        try {
            if (server.engine().databaseExists(dbName))
                server.engine().dropDatabase(dbName);
            sys.execute(QStringLiteral("delete from work_db_sys where id = ?"), {id});
        } catch (const db::DbError &) {
        }
        throw;
    }
    // 默认帐套
    admin::sets::mark_current(sys, id);
}

} // namespace zqsetup
