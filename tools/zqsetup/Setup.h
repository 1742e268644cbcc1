#pragma once

#include <QString>
#include <stdexcept>

namespace zqsetup {

// A set-up step that cannot be done (bad name, missing dist folder, ...).
// Database failures arrive as db::DbError.
class SetupError : public std::runtime_error
{
public:
    explicit SetupError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct InstallOptions
{
    QString server = QStringLiteral("(local)");
    QString user = QStringLiteral("sa");
    QString password = QStringLiteral("zantrel");
    QString accountSetName = QStringLiteral("演示帐套");
    QString dbName = QStringLiteral("yanshi");
    bool demoData = true;
    // Drop the system database and the account set first when they exist,
    // so that running the set-up again starts afresh.
    bool recreate = false;
    // The build's installation folder (data/, set/, rep/ are copied from it
    // when the target is another folder); empty: ZQ_DIST_DIR, then the
    // dist folder beside the tool's own folder.
    QString distDir;
};

// The system database's name.
inline QString system_database() { return QStringLiteral("kzv_dataset"); }

// The build's installation folder: given, ZQ_DIST_DIR, or <tool folder>/../dist.
// Empty when none exists.
QString find_dist_dir(const QString &given = QString());

// Assembles an installation folder: copies data/, set/ and rep/ from the
// dist folder (when dir is another folder), writes config.ini (password
// enciphered), creates the system database kzv_dataset from
// data/kzv_dataset.sql and the account set (see create_account_set),
// marked current. Throws SetupError or db::DbError.
void create_installation(const QString &dir, const InstallOptions &options = InstallOptions());

// The demonstration installation as an administrator would make it with the
// administration program, through the same code (admin/AccountSets.h): the
// folder as create_installation makes it, the containers data/KZV.Dat and
// data/yanshi.dat (make_containers), the system database, a new set
// (data/kzv.sql and the template), the demonstration data restored into it
// and the set marked current. Throws SetupError or db::DbError.
void install_through_administration(const QString &dir, const InstallOptions &options = InstallOptions());

// Creates a further account set in an installation folder whose config.ini
// and system database exist: the database from data/kzv.sql (skipped with a
// warning while that script is missing), demonstration data when asked, and
// its work_db_sys row (db_current=1 clears the mark of every other row).
void create_account_set(const QString &dir, const QString &setName, const QString &dbName, bool current,
                        bool demoData = false, bool recreate = false);

} // namespace zqsetup
