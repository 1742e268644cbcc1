// The server ends every session of the program (a restart): the main
// connection and its cursor connection, where a window's rows are still
// being read. Whichever of the two the next command meets first, it is
// told once; the command after it works, on either connection.
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "support/TestDb.h"

#include <QTest>

using testdb::ScratchDatabase;
using testdb::Server;

namespace {

db::DbError failure_of(const std::function<void()> &work)
{
    try {
        work();
    } catch (const db::DbError &e) {
        return e;
    }
    return db::DbError(QString());
}

} // namespace

class TstDbReconnect : public QObject
{
    Q_OBJECT
private slots:
    void bothLostToldOnce_data();
    void bothLostToldOnce();
};

void TstDbReconnect::bothLostToldOnce_data()
{
    testdb::add_server_column();
    QTest::addColumn<bool>("readerFirst"); // the first command reads on the cursor connection
    for (const Server &s : testdb::servers()) {
        QTest::addRow("%s rows read on first", qPrintable(s.label)) << s << true;
        QTest::addRow("%s main first", qPrintable(s.label)) << s << false;
    }
}

void TstDbReconnect::bothLostToldOnce()
{
    QFETCH(Server, server);
    QFETCH(bool, readerFirst);
    if (server.label == QLatin1String("sqlite"))
        QSKIP("one connection on the embedded engine: cursors are the server's");
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    c.execute(QStringLiteral("create table t (x integer)"));
    c.execute(QStringLiteral("insert into t select generate_series(1, 2000)"));
    // A window's rows, more than the first batch: the rest stays on the server.
    db::Dataset rows;
    rows.setConnection(&c);
    rows.setServerCursor(true);
    rows.open(QStringLiteral("select x from t order by x"));
    QVERIFY(rows.canFetchMore());

    auto admin = server.connect(QString());
    admin->forEachRow(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                     "where datname = ? and pid <> pg_backend_pid()"),
        { s.name() }, [](const QSqlQuery &) {});

    db::Dataset other;
    other.setConnection(&c);
    const std::function<void()> mainRead = [&] { other.open(QStringLiteral("select count(*) from t")); };
    if (readerFirst) {
        // The grid scrolled: more rows asked for, the failure kept for the
        // window to tell.
        rows.fetchMore();
        QVERIFY2(rows.readError().contains(QStringLiteral("连接已断开")), qPrintable(rows.readError()));
    } else {
        const db::DbError first = failure_of(mainRead);
        QVERIFY2(first.kind() == db::DbError::Kind::ConnectionLost, qPrintable(first.text()));
    }

    // The next commands work, on either connection.
    const db::DbError second = failure_of(mainRead);
    QVERIFY2(second.text().isEmpty(), qPrintable(second.text()));
    QCOMPARE(other.value(0, 0).toInt(), 2000);
    const db::DbError third = failure_of([&] { rows.open(QStringLiteral("select x from t order by x")); });
    QVERIFY2(third.text().isEmpty(), qPrintable(third.text()));
    rows.fetchAll();
    QCOMPARE(rows.rowCount(), 2000);
}

QTEST_MAIN(TstDbReconnect)
#include "tst_db_reconnect.moc"
