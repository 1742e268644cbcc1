/*
 * Builds two database backups in the data folder from one SQL script. Each database is created
 * through a shared master connection, filled through a connection of its own, then backed up to a
 * file. The second also receives demonstration records after the script has run.
 */
#include "tools/zqsetup/Containers.h"

#include "database/Connection.h"
#include "database/Engine.h"
#include "database/backup/BackupContainer.h"
#include "tools/zqsetup/DemoData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zqsetup {

namespace {

QString read_text(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot open \"%1\": %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Both containers are built on a scratch embedded engine, so the result is
// the same whatever server the installation itself uses.
void make_containers(const QString &installDir)
{
    const QString data = QDir(installDir).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // Read before the scratch folder exists, so an unreadable script throws before any database is
    // created.
    const QString script = read_text(QDir(data).filePath(QStringLiteral("kzv.sql")));

    // Declared before the connections, so it is destroyed after them; its destructor removes the
    // folder with the scratch databases.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw db::DbError(QStringLiteral("Cannot create a temporary folder: %1").arg(scratch.errorString()));
    db::ConnectionParams server;
    server.server = QStringLiteral("sqlite:") + scratch.path();
    server.user = QStringLiteral("zqsetup");
    server.password = QStringLiteral("zqsetup");

    db::Connection master;
    master.open(server, installDir);

    auto build = [&](const QString &name, bool demo, const QString &file) {
        master.engine().createDatabase(name);
        {
            // This block ends the lifetime of set before the backup of the same database starts.
            db::ConnectionParams p = server;
            p.database = name;
            db::Connection set;
            set.open(p, installDir);
            set.runScript(script);
            if (demo)
                fill_demo_data(set);
        }
        db::backup::backup_database(server, installDir, name, QDir(data).filePath(file), true);
    };
    build(QStringLiteral("kzv_template"), false, QStringLiteral("KZV.Dat"));
    build(QStringLiteral("kzv_yanshi"), true, QStringLiteral("yanshi.dat"));
}

} // namespace zqsetup
