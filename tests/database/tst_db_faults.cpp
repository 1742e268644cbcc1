// Engine faults made on purpose, on every engine: a session cut in the
// middle of a unit of work, the server or file still away, a full disk, a
// read-only file or folder, a damaged file, a refused login, a server that
// is not there. Each gives its Chinese sentence naming the file or server,
// the engine's own text in brackets, and stores nothing of the unit.
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "database/SqliteEngine.h"
#include "support/FileFaults.h"
#include "support/TestDb.h"

#include <QFileInfo>
#include <QTest>

using testdb::ScratchDatabase;
using testdb::Server;

namespace {

const QString kServerLost = QStringLiteral("与服务器的连接已断开");

QString db_file(const Server &server, const QString &name)
{
    auto e = server.engine();
    return QFileInfo(static_cast<db::SqliteEngine *>(e.get())->databaseFile(name)).absoluteFilePath();
}

// The file as a message names it: without the machine's folders.
QString shown_file(const Server &server, const QString &name)
{
    return QFileInfo(db_file(server, name)).fileName();
}

// What a statement throws (an empty error when it does not).
db::DbError failure_of(const std::function<void()> &work)
{
    try {
        work();
    } catch (const db::DbError &e) {
        return e;
    }
    return db::DbError(QString());
}

// The scratch database's connection, with a table t of one row.
db::Connection &table_of_one_row(ScratchDatabase &s, const QString &columns, const QString &row)
{
    db::Connection &c = s.connection();
    c.execute(QStringLiteral("create table t (%1)").arg(columns));
    c.execute(QStringLiteral("insert into t values (%1)").arg(row));
    return c;
}

// An embedded server in a folder of its own (a disk of its own, a folder
// whose rights change).
Server embedded_in(const QString &folder)
{
    Server s = testdb::servers().constFirst();
    s.params.server = QStringLiteral("sqlite:") + folder;
    return s;
}

} // namespace

class TstDbFaults : public QObject
{
    Q_OBJECT
private slots:
    void cutUnitStoresNothingAndTheNextCommandReconnects_data() { testdb::add_server_rows(); }
    void cutUnitStoresNothingAndTheNextCommandReconnects();
    void fullDiskNamesTheFile();
    void readOnlyFileAndFolderNameTheFile();
    void damagedFileNamesTheFileAndAsksForABackup();
    void readOnlyServer();
    void busyOrLockedSaysTryLater_data() { testdb::add_server_rows(); }
    void busyOrLockedSaysTryLater();
    void refusedLoginAndAbsentServer_data() { testdb::add_server_rows(); }
    void refusedLoginAndAbsentServer();
};

void TstDbFaults::cutUnitStoresNothingAndTheNextCommandReconnects()
{
    QFETCH(Server, server);
    const bool embedded = server.label == QLatin1String("sqlite");
    ScratchDatabase s(server);
    db::Connection &c = table_of_one_row(s, QStringLiteral("x integer"), QStringLiteral("0"));
    auto other = server.connect(s.name());
    const QString file = embedded ? db_file(server, s.name()) : QString();
    const QString moved = file + QStringLiteral(".away");
    // The cut: the server ends the session (as at a restart), or the
    // database file is moved away under the open connection.
    const auto cut = [&] {
        if (embedded) {
            QVERIFY(QFile::rename(file, moved));
        } else {
            const QVariant pid = c.scalar(QStringLiteral("select pg_backend_pid()"));
            QVERIFY(other->scalar(QStringLiteral("select pg_terminate_backend(?, 10000)"), {pid}).toBool());
        }
    };

    db::DbError e = failure_of([&] {
        c.runUnit([&] {
            c.execute(QStringLiteral("insert into t values (1)"));
            cut();
            c.execute(QStringLiteral("insert into t values (2)"));
        });
    });
    QCOMPARE(e.kind(), db::DbError::Kind::ConnectionLost);
    if (embedded) {
        QVERIFY2(e.text().startsWith(QStringLiteral("与数据库文件 ") + QFileInfo(file).fileName() + QStringLiteral(" 的连接已断开")), qPrintable(e.text()));
        // Still away: the next command says so, naming the file.
        e = failure_of([&] { c.scalar(QStringLiteral("select count(*) from t")); });
        QCOMPARE(e.kind(), db::DbError::Kind::Unreachable);
        QVERIFY2(e.text().startsWith(QStringLiteral("找不到数据库文件 ") + QFileInfo(file).fileName()), qPrintable(e.text()));
        QVERIFY(QFile::rename(moved, file));
    } else {
        QVERIFY2(e.text().startsWith(kServerLost), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("（")) && e.text().endsWith(QStringLiteral("）")), qPrintable(e.text()));
    }
    QCOMPARE(other->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);

    // The next command opens the connection again and runs.
    c.runUnit([&] { c.execute(QStringLiteral("insert into t values (3)")); });
    QVERIFY(!c.isLost());
    QCOMPARE(other->scalar(QStringLiteral("select count(*) from t where x in (1, 2)")).toInt(), 0);
    QCOMPARE(other->scalar(QStringLiteral("select count(*) from t where x = 3")).toInt(), 1);

    // A cut between commands: a read of a list is the command that meets it.
    cut();
    db::Dataset list;
    list.setConnection(&c);
    e = failure_of([&] { list.open(QStringLiteral("select x from t order by x")); });
    QVERIFY2(e.kind() == db::DbError::Kind::ConnectionLost, qPrintable(e.text()));
    if (embedded)
        QVERIFY(QFile::rename(moved, file));
    list.open(QStringLiteral("select x from t order by x"));
    QCOMPARE(list.rowCount(), 2);
}

void TstDbFaults::fullDiskNamesTheFile()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("disk"));
    faults::SmallDisk disk(folder, 1024);
    if (!disk.mounted())
        qWarning("a memory disk cannot be mounted here: the engine is made to report a full disk by max_page_count");
    const Server server = embedded_in(folder);
    auto engine = server.engine();
    engine->createDatabase(QStringLiteral("full"));
    const QString file = db_file(server, QStringLiteral("full"));
    auto c = server.connect(QStringLiteral("full"));
    c->execute(QStringLiteral("create table t (x text)"));
    if (disk.mounted())
        disk.fill();
    else
        c->execute(QStringLiteral("pragma max_page_count = ") + c->scalar(QStringLiteral("pragma page_count")).toString());
    const db::DbError e = failure_of([&] {
        c->runUnit([&] {
            for (int i = 0; i < 64; ++i)
                c->execute(QStringLiteral("insert into t values (?)"), {QString(16384, QLatin1Char('x'))});
        });
    });
    QCOMPARE(e.kind(), db::DbError::Kind::DiskFull);
    QVERIFY2(e.text().startsWith(QStringLiteral("数据库文件 ") + QFileInfo(file).fileName() + QStringLiteral(" 所在的磁盘已满")), qPrintable(e.text()));
    QVERIFY2(e.text().contains(QStringLiteral("（database or disk is full）")), qPrintable(e.text()));
    c.reset();
}

void TstDbFaults::readOnlyFileAndFolderNameTheFile()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("db"));
    const Server server = embedded_in(folder);
    server.engine()->createDatabase(QStringLiteral("ro"));
    const QString file = db_file(server, QStringLiteral("ro"));
    server.connect(QStringLiteral("ro"))->execute(QStringLiteral("create table t (x integer)"));
    const QString sentence = QStringLiteral("数据库文件 ") + QFileInfo(file).fileName() + QStringLiteral(" 或其所在的文件夹是只读的");

    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        faults::WithoutRootOverride asUser;
        auto c = server.connect(QStringLiteral("ro"));
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 0);   // reading works
        const db::DbError e = failure_of([&] { c->execute(QStringLiteral("insert into t values (1)")); });
        QCOMPARE(e.kind(), db::DbError::Kind::ReadOnly);
        QVERIFY2(e.text().startsWith(sentence), qPrintable(e.text()));
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // A folder that may not be written: the engine cannot make its log beside the file.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    {
        faults::WithoutRootOverride asUser;
        const db::DbError e = failure_of([&] {
            auto c = server.connect(QStringLiteral("ro"));
            c->execute(QStringLiteral("insert into t values (1)"));
        });
        QCOMPARE(e.kind(), db::DbError::Kind::ReadOnly);
        QVERIFY2(e.text().startsWith(sentence), qPrintable(e.text()));
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TstDbFaults::damagedFileNamesTheFileAndAsksForABackup()
{
    QTemporaryDir tmp;
    const Server server = embedded_in(tmp.filePath(QStringLiteral("db")));
    server.engine()->createDatabase(QStringLiteral("bad"));
    const QString file = db_file(server, QStringLiteral("bad"));
    int root = 0, pageSize = 0;
    {
        auto c = server.connect(QStringLiteral("bad"));
        c->execute(QStringLiteral("create table ok (x integer)"));
        c->execute(QStringLiteral("create table goods (x text)"));
        for (int i = 0; i < 200; ++i)
            c->execute(QStringLiteral("insert into goods values (?)"), {QString(100, QLatin1Char('g'))});
        root = c->scalar(QStringLiteral("select rootpage from sqlite_master where name = 'goods'")).toInt();
        pageSize = c->scalar(QStringLiteral("pragma page_size")).toInt();
    }   // the last connection folds the log into the file
    QVERIFY(root > 1);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(qint64(root - 1) * pageSize));
        f.write(QByteArray(pageSize, char(0x5a)));
    }
    auto c = server.connect(QStringLiteral("bad"));
    QCOMPARE(c->scalar(QStringLiteral("select count(*) from ok")).toInt(), 0);   // the rest still reads
    const QString sentence = QStringLiteral("数据库文件 ") + QFileInfo(file).fileName() + QStringLiteral(" 已损坏。请退出系统，用帐套管理程序的“数据恢复”恢复最近的备份。");
    db::DbError e = failure_of([&] { c->scalar(QStringLiteral("select count(*) from goods where x <> ''")); });
    QCOMPARE(e.kind(), db::DbError::Kind::Damaged);
    QVERIFY2(e.text().startsWith(sentence + QStringLiteral("（")), qPrintable(e.text()));
    // A window's list says the same.
    db::Dataset list;
    list.setConnection(c.get());
    e = failure_of([&] { list.open(QStringLiteral("select * from goods")); });
    QCOMPARE(e.kind(), db::DbError::Kind::Damaged);
    QVERIFY2(e.text().startsWith(sentence), qPrintable(e.text()));
}

void TstDbFaults::readOnlyServer()
{
    const QList<Server> all = testdb::servers();
    if (all.size() < 2)
        QSKIP("no PostgreSQL server given (ZQ_TEST_PG_SERVER)");
    ScratchDatabase s(all.at(1));
    db::Connection &c = s.connection();
    c.execute(QStringLiteral("create table t (x integer)"));
    c.execute(QStringLiteral("set default_transaction_read_only = on"));
    const db::DbError e = failure_of([&] { c.runUnit([&] { c.execute(QStringLiteral("insert into t values (1)")); }); });
    QCOMPARE(e.kind(), db::DbError::Kind::ReadOnly);
    QVERIFY2(e.text().contains(QStringLiteral("只允许读取")), qPrintable(e.text()));
}

// Another session holds what the unit needs past the engine's wait (made
// short here): the unit is run again, then given up with the busy sentence.
void TstDbFaults::busyOrLockedSaysTryLater()
{
    QFETCH(Server, server);
    const bool embedded = server.label == QLatin1String("sqlite");
    ScratchDatabase s(server);
    db::Connection &c = table_of_one_row(s, QStringLiteral("id integer primary key, x integer"), QStringLiteral("1, 0"));
    auto holder = server.connect(s.name());
    db::Transaction held(*holder);
    holder->execute(QStringLiteral("update t set x = 1 where id = 1"));
    c.execute(embedded ? QStringLiteral("pragma busy_timeout = 20") : QStringLiteral("set lock_timeout = '20ms'"));
    const int retries = c.unitRetries();
    const db::DbError e = failure_of([&] { c.runUnit([&] { c.execute(QStringLiteral("update t set x = 2 where id = 1")); }); });
    QCOMPARE(e.kind(), db::DbError::Kind::Conflict);
    QVERIFY(c.unitRetries() > retries);
    const QString sentence = embedded ? QStringLiteral("数据库文件 ") + shown_file(server, s.name()) + QStringLiteral(" 正忙或被锁定")
                                      : QStringLiteral("数据库正忙");
    QVERIFY2(e.text().startsWith(sentence) && e.text().contains(QStringLiteral("请稍后重试。（")), qPrintable(e.text()));
    // No message shows the machine's folders.
    if (embedded)
        QVERIFY2(!e.text().contains(QFileInfo(db_file(server, s.name())).absolutePath()), qPrintable(e.text()));
}

void TstDbFaults::refusedLoginAndAbsentServer()
{
    QFETCH(Server, server);
    server.connect();   // the folder's first login is the right one
    Server wrong = server;
    wrong.params.password += QStringLiteral("x");
    db::DbError e = failure_of([&] { wrong.connect(); });
    QCOMPARE(e.kind(), db::DbError::Kind::LoginFailed);
    QVERIFY2(e.text().contains(QStringLiteral("用户名或密码不正确。请检查 config.ini 中的用户名和密码。（")), qPrintable(e.text()));
    if (server.label == QLatin1String("sqlite"))
        return;
    // No server on that socket folder; a name that does not resolve.
    Server away = server;
    away.params.server = QDir(testdb::embedded_folder()).filePath(QStringLiteral("no-server")) + QStringLiteral(":54329");
    e = failure_of([&] { away.connect(); });
    QCOMPARE(e.kind(), db::DbError::Kind::Unreachable);
    QVERIFY2(e.text().startsWith(QStringLiteral("无法连接数据库服务器 ")), qPrintable(e.text()));
    Server nowhere = server;
    nowhere.params.server = QStringLiteral("zq-no-such-host.invalid:5432");
    e = failure_of([&] { nowhere.connect(); });
    QCOMPARE(e.kind(), db::DbError::Kind::HostNotFound);
    QVERIFY2(e.text().startsWith(QStringLiteral("找不到数据库服务器 zq-no-such-host.invalid")), qPrintable(e.text()));
}

QTEST_GUILESS_MAIN(TstDbFaults)
#include "tst_db_faults.moc"
