#pragma once

#include "database/Connection.h"
#include "database/Dataset.h"

#include <QObject>
#include <QString>

class QWidget;

// The administration program's data module: the one server connection on
// which all its work runs (ADOC_zhtao: the server's default database at
// start, the system database kzv_dataset once the account-set manager has
// opened), the account-set list and the catalogue calls of the layer that
// stand in for the server's master catalogue.
class TDM_zhtao : public QObject
{
    Q_OBJECT
public:
    explicit TDM_zhtao(const QString &installDir, QObject *parent = nullptr);
    ~TDM_zhtao() override;

    enum class StartResult { Continue, Quit };
    // Start-up: the first-run dialog when config.ini is missing, the
    // connection, the administrator login.
    StartResult startup(QWidget *mainWindow);

    // Reads config.ini and connects to the server's default database; throws
    // db::DbError (or CipherError for a damaged password).
    void connectServer();

    QString installDir() const { return m_installDir; }
    QString dataFile(const QString &name) const; // <install>/data/<name>

    // Connection values of config.ini as read at start; `database` empty
    // is the server's default database ("master").
    db::ConnectionParams params(const QString &database) const;
    void connectSystemDb();
    // Connects to the system database unless the connection is already there.
    void ensureSystemDb();
    bool isConnected() const { return ADOC_zhtao.isOpen(); }

    // "select getdate()" on the server.
    QString get_server_date();

    // The physical data file of a database ("sysdatabases.filename"), empty
    // when the server has no such database; the log file beside it.
    QString database_file(const QString &name);
    static QString log_file(const QString &dataFile);

    // The account-set list (work_db_sys), opened when not open; reopen()
    // connects afresh first.
    void openList();
    void reopenList();
    int rowOfId(int id) const;

    // Shows what a failed store of a work_db_sys row means: a duplicate set
    // name, a missing value, or any other failure with the driver's text.
    void showStoreError(QWidget *parent, const db::DbError &e) const;

    db::Connection ADOC_zhtao;
    db::Dataset ADOQuery_zhtao;
    db::Connection ADOC_SYS;

private:
    StartResult failedStart(QWidget *mainWindow, const QString &error);

    QString m_installDir;
    db::ConnectionParams m_params;
};

// The one data module of the program (set by the program's start, and by tests).
TDM_zhtao *DM_zhtao();
void set_DM_zhtao(TDM_zhtao *dm);
