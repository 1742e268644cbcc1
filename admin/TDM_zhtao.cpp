/*
 * Holds the administration program's server connection and the account-set list, and runs the
 * start-up. startup() sees to config.ini, connects to the server's default database, clears
 * restore leftovers and asks for the login. Later work moves the same connection to kzv_dataset
 * through ensureSystemDb() before reading work_db_sys. The list runs on that connection, so each
 * reconnect closes it first and openList() has to open it again. Other code reaches the instance
 * through DM_zhtao(), which is null until one is registered.
 */
#include "admin/TDM_zhtao.h"

#include "admin/AdminGlobals.h"
#include "admin/ServerDialogs.h"
#include "admin/TFrm_system_Denglu.h"
#include "common/ConfigIni.h"
#include "common/PasswordCipher.h"
#include "database/backup/BackupContainer.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFile>

namespace {
TDM_zhtao *g_dm = nullptr;
}

TDM_zhtao *DM_zhtao()
{
    return g_dm;
}

void set_DM_zhtao(TDM_zhtao *dm)
{
    g_dm = dm;
}

TDM_zhtao::TDM_zhtao(const QString &installDir, QObject *parent)
    : QObject(parent)
    , ADOQuery_zhtao(QStringLiteral("ADOQuery_zhtao"))
    , m_installDir(installDir)
{
    setObjectName(QStringLiteral("DM_zhtao"));
    db::backup::register_backup_procedures();
    ADOQuery_zhtao.setConnection(&ADOC_zhtao);
    ADOQuery_zhtao.setSql(QStringLiteral("select * from work_db_sys order by id"));
}

TDM_zhtao::~TDM_zhtao()
{
    ADOQuery_zhtao.close();
    ADOC_SYS.close();
    ADOC_zhtao.close();
    // Cleared only if it still points here: another module may have been registered in the
    // meantime.
    if (g_dm == this)
        g_dm = nullptr;
}

QString TDM_zhtao::dataFile(const QString &name) const
{
    return QDir(m_installDir).filePath(QStringLiteral("data/") + name);
}

// Copies the values and sets the database in the copy only, so m_params can serve any database.
// Before connectServer() has run, the copy holds no server or user.
db::ConnectionParams TDM_zhtao::params(const QString &database) const
{
    db::ConnectionParams p = m_params;
    p.database = database;
    return p;
}

TDM_zhtao::StartResult TDM_zhtao::startup(QWidget *mainWindow)
{
    if (!QFile::exists(ConfigIni::path(m_installDir))) {
        TFrm_system_denglu_server first(m_installDir, mainWindow);
        if (first.exec() == TFrm_system_denglu_server::EndProgram)
            return StartResult::Quit;
    }
    // Asked a second time because the first-run dialog can also be left without creating the file.
    if (!QFile::exists(ConfigIni::path(m_installDir)))
        return StartResult::Continue; // no connection, no login

    const ConfigIni c = ConfigIni::read(m_installDir);
    try {
        connectServer();
    } catch (const db::DbError &e) {
        return failedStart(mainWindow, admin::refusal_text(e));
    } catch (const CipherError &e) {
        // A file that cannot be read is told and kept (the server settings
        // write it again); only a readable one that fails to connect goes.
        ADOC_zhtao.close();
        msg::standard_error(mainWindow, e.text());
        return StartResult::Continue;
    }
    // What an interrupted restore left behind (copies of a set, lock files)
    // goes at the start of either program.
    db::backup::remove_restore_leftovers(params(QString()), m_installDir);

    TFrm_system_Denglu login(m_installDir, mainWindow);
    if (login.exec() != QDialog::Accepted)
        return StartResult::Quit;
    admin::g().default_server = c.server;
    return StartResult::Continue;
}

// password() can throw CipherError. That happens before anything is closed, so the old connection
// survives, but m_params then holds the new server and user without a password.
void TDM_zhtao::connectServer()
{
    const ConfigIni c = ConfigIni::read(m_installDir);
    m_params = db::ConnectionParams{};
    m_params.server = c.server;
    m_params.user = c.user;
    m_params.password = c.password();
    ADOQuery_zhtao.close();
    ADOC_zhtao.close();
    ADOC_zhtao.open(params(QString()), m_installDir);
}

// Removing config.ini makes the next start open the first-run dialog again. The answer is
// Continue, so the main window still opens, without connection or login.
TDM_zhtao::StartResult TDM_zhtao::failedStart(QWidget *mainWindow, const QString &error)
{
    ADOC_zhtao.close();
    msg::show(mainWindow, admin::caption(), QStringLiteral("联接失败!请重新设置服务器。"), msg::Icon::Information);
    QFile::remove(ConfigIni::path(m_installDir));
    msg::standard_error(mainWindow, error);
    return StartResult::Continue;
}

// Uses the values stored by connectServer(), which must have run before.
void TDM_zhtao::connectSystemDb()
{
    ADOQuery_zhtao.close();
    ADOC_zhtao.close();
    ADOC_zhtao.open(params(QStringLiteral("kzv_dataset")), m_installDir);
}

void TDM_zhtao::ensureSystemDb()
{
    // A closed connection counts as being elsewhere, so callers need not test isOpen() first.
    if (!ADOC_zhtao.isOpen() || ADOC_zhtao.databaseName().compare(QLatin1String("kzv_dataset"), Qt::CaseInsensitive) != 0)
        connectSystemDb();
}

QString TDM_zhtao::get_server_date()
{
    return ADOC_zhtao.scalar(QStringLiteral("select getdate()")).toString();
}

QString TDM_zhtao::database_file(const QString &name)
{
    return db::backup::database_file(ADOC_zhtao, name);
}

QString TDM_zhtao::log_file(const QString &dataFile)
{
    return db::backup::log_file(dataFile);
}

// A list that is already open is not read again; reopenList() gets fresh rows because its
// reconnect closes the list.
void TDM_zhtao::openList()
{
    if (!ADOQuery_zhtao.isOpen()) {
        ADOQuery_zhtao.open();
        ADOQuery_zhtao.fetchAll();
    }
}

void TDM_zhtao::reopenList()
{
    connectSystemDb();
    openList();
}

// Gives the position in the loaded list, not the id: with ids 3, 5 and 9, rowOfId(5) is 1 and
// rowOfId(4) is -1.
int TDM_zhtao::rowOfId(int id) const
{
    for (int r = 0; r < ADOQuery_zhtao.rowCount(); ++r)
        if (ADOQuery_zhtao.value(r, QStringLiteral("id")).toInt() == id)
            return r;
    return -1;
}

// The kind of failure is judged from the driver's text in lower case, so "Duplicate key" and
// "UNIQUE" both mean an existing set. A text with none of these words goes to the standard error
// box.
void TDM_zhtao::showStoreError(QWidget *parent, const db::DbError &e) const
{
    const QString t = e.text().toLower();
    if (t.contains(QLatin1String("unique")) || t.contains(QLatin1String("duplicate key")))
        msg::show(parent, admin::caption(), QStringLiteral("帐套已存在，请输入其它帐套。"), msg::Icon::Information);
    else if (t.contains(QLatin1String("not null")) || t.contains(QLatin1String("not-null")))
        msg::show(parent, admin::caption(), QStringLiteral("数据不能为空，请重新输入。"), msg::Icon::Information);
    else
        msg::standard_error(parent, admin::refusal_text(e));
}
