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

#include "database/Connection.h"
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

class Installation
{
public:
    explicit Installation(const zqsetup::InstallOptions &options = quick_install_options())
        : m_tmp(QDir::tempPath() + QStringLiteral("/zqinst-XXXXXX")), m_options(options)
    {
        zqsetup::create_installation(m_tmp.path(), m_options);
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
