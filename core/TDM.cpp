/*
 * Opens the program's two database connections in sequence: the system database first, because its
 * work_db_sys row names the account set that the second connection opens. Both steps take their
 * server values from config.ini and report through db_connected, which start-up reads to decide
 * whether a login is offered. A database error is shown and then thrown on, so the caller sees it
 * too.
 */
#include "core/TDM.h"

#include "common/ConfigIni.h"
#include "core/Startup.h"
#include "database/RecordVersion.h"
#include "database/procedures/StockLedger.h"
#include "database/backup/BackupContainer.h"
#include "platform/MessageService.h"

QString default_db_name;
bool db_connected = false;

namespace {

const QString kCaption = QStringLiteral("提示信息");

} // namespace

db::ConnectionParams config_connection_params(const QString &database, bool *serverEmpty)
{
    const ConfigIni ini = ConfigIni::read(install_dir());
    db::ConnectionParams p;
    p.server = ini.server.trimmed();
    p.user = ini.user;
    p.password = ini.password(); // empty pass -> empty password
    p.database = database;
    // The out parameter may be null; the values are returned either way.
    if (serverEmpty)
        *serverEmpty = p.server.isEmpty();
    return p;
}

TDM::TDM(QObject *parent)
    : DataModule(parent)
{
    setObjectName(QStringLiteral("DM"));
    attachAll(&adoc_main);
    // Set after attachAll(), as this query reads work_db_sys in the system database and not in the
    // account set.
    adoq_dataset.setConnection(&adoc_dataset);
}

TDM::~TDM() = default;

void TDM::DataModuleCreate()
{
    connect_config_db();
    connect_account_db();
}

void TDM::connect_config_db()
{
    bool serverEmpty = false;
    const db::ConnectionParams p = config_connection_params(QStringLiteral("kzv_dataset"), &serverEmpty);
    if (serverEmpty) {
        msg::information(nullptr, kCaption, QStringLiteral("请创建帐套数据。"));
        request_terminate();
        return;
    }
    adoc_dataset.close();
    try {
        adoc_dataset.openConnectionString(db::build_connection_string(p), install_dir());
        db_connected = true;
    } catch (const db::DbError &) {
        db_connected = false;
        msg::information(nullptr, kCaption, QStringLiteral("连接配置数据库失败!"));
        throw;
    }
    // What an interrupted restore left behind (copies of a set, lock files)
    // goes at the start of either program.
    db::ConnectionParams server = p;
    // Cleared on a copy, so the clean-up gets the server's values without a database name.
    server.database.clear();
    db::backup::remove_restore_leftovers(server, install_dir());
    adoq_dataset.open(QStringLiteral("select * from work_db_sys where db_current=1"));
    // No row marked as current leaves the name empty, which leads to the message below.
    default_db_name = adoq_dataset.isEmpty() ? QString() : adoq_dataset.value(0, QStringLiteral("db_name")).toString();
    if (default_db_name.isEmpty())
        msg::information(nullptr, kCaption, QStringLiteral("连接帐套数据库失败!请先设置默认的帐套"));
}

void TDM::connect_account_db()
{
    bool serverEmpty = false;
    const db::ConnectionParams p = config_connection_params(default_db_name, &serverEmpty);
    if (serverEmpty) {
        msg::information(nullptr, kCaption, QStringLiteral("请创建帐套数据。"));
        request_terminate();
        return;
    }
    adoc_main.close();
    try {
        adoc_main.openConnectionString(db::build_connection_string(p), install_dir());
        // A set made before record versions (and the marks of months to charge) gets them now.
        db::upgrade_record_versions(adoc_main);
        accountdb::upgrade_monthly_marks(adoc_main);
        // Set only after both upgrades, so a DbError from either counts as a failed connection and
        // resets the value the first step had set to true.
        db_connected = true;
    } catch (const db::DbError &) {
        db_connected = false;
        msg::information(nullptr, kCaption, QStringLiteral("连接帐套数据库失败!"));
        throw;
    }
}
