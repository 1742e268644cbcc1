#pragma once
// A temporary installation folder for tests (header only; the test links
// zq_setup): config.ini, data/ (set/ and rep/ too) copied from the build's
// dist folder (ZQ_DIST_DIR, which every test gets), the system database
// kzv_dataset and one current account set, on the embedded engine in
// <dir>/db unless the options name another server.
//
//   testdb::Installation inst;                       // empty account set "yanshi"
//   testdb::Installation inst(opts);                 // zqsetup::InstallOptions
//   qputenv("ZQ_INSTALL_DIR", inst.dir().toUtf8());  // programs' install_dir()
//   inst.connect("yanshi")                           // a db::Connection on a database
//
// The folder and its databases go away with the object (close connections first).
//
// With ZQ_TEST_ENGINE=postgres (the window tests' "_pg" copies in CTest,
// label engines) the databases are made on the PostgreSQL test server named
// by ZQ_TEST_PG_SERVER / _USER / _PASSWORD instead, afresh (an earlier run's
// databases of the same names are dropped), and dropped again at the end.
// The system database's name is fixed: each such test process has a server
// of its own (tests/support/pg-server.sh), so they run side by side.

#include "database/Connection.h"
#include "database/Engine.h"
#include "common/ConfigIni.h"
#include "tools/zqsetup/Setup.h"

#include <QTemporaryDir>
#include <memory>

namespace testdb {

inline zqsetup::InstallOptions quick_install_options()
{
    zqsetup::InstallOptions o;
    o.demoData = false;
    return o;
}

inline bool on_test_server()
{
    return qgetenv("ZQ_TEST_ENGINE") == "postgres" && qEnvironmentVariableIsSet("ZQ_TEST_PG_SERVER");
}

// The options on the engine that the test runs on (see above).
inline zqsetup::InstallOptions on_test_engine(zqsetup::InstallOptions o)
{
    if (on_test_server()) {
        o.server = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
        o.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
        o.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
        o.recreate = true;
    }
    return o;
}

class Installation
{
public:
    explicit Installation(const zqsetup::InstallOptions &options = quick_install_options())
        : m_tmp(QDir::tempPath() + QStringLiteral("/zqinst-XXXXXX")), m_options(on_test_engine(options))
    {
        zqsetup::create_installation(m_tmp.path(), m_options);
    }
    ~Installation()
    {
        if (!on_test_server())
            return;
        // The server keeps its databases: drop the account set and the system database.
        try {
            auto engine = db::make_engine(params(QString()), dir());
            for (const QString &d : {m_options.dbName, zqsetup::system_database()})
                if (engine->databaseExists(d))
                    engine->dropDatabase(d);
        } catch (const db::DbError &e) {
            qWarning("test databases not dropped: %s", qPrintable(e.text()));
        }
    }
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;

    QString dir() const { return m_tmp.path(); }
    const zqsetup::InstallOptions &options() const { return m_options; }
    // Connection values as the programs read them from config.ini.
    db::ConnectionParams params(const QString &database) const
    {
        const ConfigIni c = ConfigIni::read(dir());
        return db::ConnectionParams{c.server, c.user, c.pass.isEmpty() ? QString() : c.password(), database};
    }
    std::unique_ptr<db::Connection> connect(const QString &database) const
    {
        auto c = std::make_unique<db::Connection>();
        c->open(params(database), dir());
        return c;
    }

private:
    QTemporaryDir m_tmp;
    zqsetup::InstallOptions m_options;
};

} // namespace testdb
