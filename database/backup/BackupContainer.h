#pragma once

#include "database/ConnectionString.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Connection;

// The backup file of an account set: an engine-neutral container holding
// one or more backup sets, each a small JSON header plus a SQLite image of
// the set's tables (rows only; the schema comes from the installation's
// account-set script when the set is restored). A set backed up on one
// engine restores on the other.
//
// Layout: "ZQBACKUP1\n", then per backup set: u32 header length, the UTF-8
// JSON header, u64 image length, the image (big-endian lengths). The header
// records the database, the logical file names, the time, the engine and a
// SHA-256 of the image, so a damaged or foreign file is refused.
namespace backup {

struct SetInfo
{
    QString database;
    QStringList logicalNames; // data first, log second
    QString createdAt;
    QString sourceEngine;
};

// The logical names every account set carries (mdb of config.ini + _Data / _Log).
QStringList default_logical_names();

// Backs the database `name` of the server up into `device`. overwrite:
// the file holds this backup only; otherwise it is appended to the sets
// already in the file. The file is replaced atomically, so a failed backup
// leaves an earlier file intact. Throws DbError.
void backup_database(const ConnectionParams &server, const QString &installDir, const QString &name,
                     const QString &device, bool overwrite);

// The backup sets of a container, oldest first. Throws DbError for a file
// that is missing or not a container.
QList<SetInfo> read_sets(const QString &device);

// The logical files of the set a restore uses (the newest in the file).
QStringList logical_names(const QString &device);

// Restores the newest set of `device` into the database `name`: the set
// is rebuilt aside (a fresh database "zq_rst_..." from data/kzv.sql filled
// with the rows) and put in place with Engine::replaceDatabase, so there is
// no moment without a set of that name, and any failure, including a
// database that a program has open or a process that dies, leaves the old
// set as it was. logicalData and logicalLog must be logical names of the
// set; the two paths only need to be given (the engines place their files
// themselves). Throws DbError (kinds DatabaseInUse, FileAccess, NotBackup
// for the refusals the owner can act on).
void restore_database(const ConnectionParams &server, const QString &installDir, const QString &name,
                      const QString &device, const QString &logicalData, const QString &pathData,
                      const QString &logicalLog, const QString &pathLog);

// Removes what interrupted restores left behind: the databases "zq_rst_..."
// and "zq_old_..." that no program has open, and on the embedded engine the
// lock files of databases that no longer exist. Run when either program
// starts; a failure is ignored (the next start tries again). Returns the
// databases it dropped.
QStringList remove_restore_leftovers(const ConnectionParams &server, const QString &installDir);

// The physical file of a database as the catalogue shows it: the file of
// the embedded engine, a "postgresql://host:port/name" locator on a
// server; empty when the server has no such database.
QString database_file(Connection &server, const QString &name);
// The log file beside a data file: its extension replaced by ".ldf".
QString log_file(const QString &dataFile);

// Base tables of a connection's database (lower-case names, sorted) and
// their stored columns (generated columns left out), in table order.
QStringList table_names(Connection &c);
QStringList column_names(Connection &c, const QString &table);

// Registers wx_backup, wx_restore_logical and wx_restore (idempotent).
void register_backup_procedures();

// Test hook: called with the name of each restore step ("created",
// "built", "filled", "old-moved" (between the two halves of the swap),
// "swapped"); throwing from it simulates a failure at that point, ending
// the process a crash.
extern std::function<void(const QString &step)> restore_step_hook;

} // namespace backup
} // namespace db
