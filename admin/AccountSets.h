#pragma once

#include <QString>
#include <functional>

namespace db { class Connection; }

// The account-set manager's work on the server without its windows: the
// system database, a new set from the template, the demonstration data and
// the current mark. TFrm_setup_data shows its progress and messages around
// these; the set-up tool (zqsetup) assembles the demonstration installation
// with them, so both take the same path. Failures arrive as db::DbError.
namespace admin::sets {

// Progress of a long step: called with the number of steps just done.
using Step = std::function<void(int)>;

// The system database's name.
QString system_database();

// Creates kzv_dataset on the server of `server` (a connection to the
// server's default database) and runs <installDir>/data/kzv_dataset.sql
// in it as one unit. A failure drops the half-built database.
void create_system_database(db::Connection &server, const QString &installDir, const Step &step = {});

// Stores the row of a new set in work_db_sys (`sys`: a connection to the
// system database), names trimmed (the trading program opens the set by
// db_name), not current; returns its id. Throws on a duplicate set name and
// (with the refusal "…不能超过N个字符，请重新录入！") on a value longer than its column.
int add_set_row(db::Connection &sys, const QString &ztName, const QString &dbName, const QString &dbServer,
                const QString &createDate);

enum class NewSet { Created, NoDataFile };

// Creates the database of a new set: <installDir>/data/kzv.sql in a fresh
// database, then the empty template data/KZV.Dat restored over it through
// wx_restore (called on `server`, a connection of the server: the system
// database while the manager is open). NoDataFile: the server shows no file
// of the new database, so the template was not restored. Any failure drops
// the new database and throws; *templateFailed tells whether the template
// restore was the failing step.
NewSet create_set_database(db::Connection &server, const QString &installDir, const QString &dbName,
                           const Step &step = {}, bool *templateFailed = nullptr);

// Restores the container `file` into the set dbName through wx_restore,
// with the logical files <logicalPrefix>_Data and <logicalPrefix>_Log;
// dataPath is the set's data file as the catalogue shows it
// (db::backup::database_file). wx_restore finds the installation (its
// data/kzv.sql) as the programs do: ZQ_INSTALL_DIR or the program's folder.
void restore_container(db::Connection &server, const QString &dbName, const QString &file, const QString &logicalPrefix,
                       const QString &dataPath);

// The demonstration data (data/yanshi.dat, logical prefix `mdb` of
// config.ini) restored into the set dbName. False when the server has no
// file of that database (nothing is restored).
bool restore_demo_data(db::Connection &server, const QString &installDir, const QString &dbName, const QString &mdb);

// Marks the set `id` current and every other not, as one unit of work
// (the others cleared, then this one set: never zero or two current sets,
// in whichever direction the mark moves); an id that no row has changes
// nothing.
void mark_current(db::Connection &sys, int id);

} // namespace admin::sets
