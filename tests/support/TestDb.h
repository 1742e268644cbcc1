#pragma once
// Database fixtures for tests (header only; include "support/TestDb.h").
//
//   testdb::servers()        the servers to test on: always an embedded
//                            (SQLite) server in a temporary folder, plus the
//                            PostgreSQL server named by ZQ_TEST_PG_SERVER,
//                            ZQ_TEST_PG_USER and ZQ_TEST_PG_PASSWORD when set.
//   testdb::add_server_rows() in a test's _data() function: a column
//                            "server" (testdb::Server) and one row per server,
//                            tagged "sqlite" / "postgres". In the test:
//                              QFETCH(testdb::Server, server);
//                            For more columns, call add_server_column() and
//                            add rows yourself (QTest::addRow("%s-x", s.label...)).
//   testdb::ScratchDatabase  RAII: creates a uniquely named database on a
//                            server, opens connection() on it on demand and
//                            drops the database when it goes out of scope
//                            (close every other connection to it first).
//
// Each server's params() carry server, user and password (database empty);
// installDir is the folder to pass to db::Connection::open.

#include "database/Connection.h"
#include "database/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaType>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>
#include <memory>

namespace testdb {

struct Server
{
    QString label;              // "sqlite" or "postgres"
    db::ConnectionParams params; // database left empty
    QString installDir;

    db::ConnectionParams withDatabase(const QString &database) const
    {
        db::ConnectionParams p = params;
        p.database = database;
        return p;
    }
    // A new connection to a database of this server (empty: no database).
    std::unique_ptr<db::Connection> connect(const QString &database = QString()) const
    {
        auto c = std::make_unique<db::Connection>();
        c->open(withDatabase(database), installDir);
        return c;
    }
    // An engine for catalogue work (list, create, drop, rename).
    std::unique_ptr<db::Engine> engine() const { return db::make_engine(params, installDir); }
};

// The temporary folder of the embedded server, shared by the whole test program.
inline const QString &embedded_folder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zqtestdb-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline QList<Server> servers()
{
    QList<Server> out;
    Server s;
    s.label = QStringLiteral("sqlite");
    s.params.server = QStringLiteral("sqlite:") + embedded_folder() + QStringLiteral("/db");
    s.params.user = QStringLiteral("sa");
    s.params.password = QStringLiteral("zantrel");
    s.installDir = embedded_folder();
    out.append(s);

    const QString pg = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
    if (!pg.isEmpty()) {
        Server p;
        p.label = QStringLiteral("postgres");
        p.params.server = pg;
        p.params.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
        p.params.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
        p.installDir = embedded_folder();
        out.append(p);
    }
    return out;
}

inline void add_server_column()
{
    QTest::addColumn<Server>("server");
}

inline void add_server_rows()
{
    add_server_column();
    for (const Server &s : servers())
        QTest::newRow(qPrintable(s.label)) << s;
}

// A name no other test (or test program running at the same time) uses.
inline QString unique_name(const QString &prefix = QStringLiteral("zqt"))
{
    static int counter = 0;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->bounded(100000));
}

class ScratchDatabase
{
public:
    explicit ScratchDatabase(const Server &server, const QString &prefix = QStringLiteral("zqt"))
        : m_server(server), m_name(unique_name(prefix))
    {
        m_server.engine()->createDatabase(m_name);
    }
    ~ScratchDatabase()
    {
        m_connection.reset();
        try {
            m_server.engine()->dropDatabase(m_name);
        } catch (const db::DbError &e) {
            qWarning("scratch database %s not dropped: %s", qPrintable(m_name), qPrintable(e.text()));
        }
    }
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    QString name() const { return m_name; }
    const Server &server() const { return m_server; }
    db::ConnectionParams params() const { return m_server.withDatabase(m_name); }
    // The fixture's own connection, opened on first use and closed before the drop.
    db::Connection &connection()
    {
        if (!m_connection)
            m_connection = m_server.connect(m_name);
        return *m_connection;
    }
    // A further connection of its own.
    std::unique_ptr<db::Connection> connect() const { return m_server.connect(m_name); }
    void closeConnection() { m_connection.reset(); }

private:
    Server m_server;
    QString m_name;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace testdb

Q_DECLARE_METATYPE(testdb::Server)
