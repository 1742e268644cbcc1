// The set-up library: installation folders with config.ini, the system
// database and account sets.
#include "common/ConfigIni.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "support/TestInstall.h"
#include "tools/zqsetup/Setup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the zqsetup functions and reads the outcome back through config.ini, the files on disk and
// new database connections. The table work_db_sys of the system database lists the account sets,
// and db_current marks the one to open; several checks count its rows to show that a call added,
// replaced or left them. The slots share no members, so none depends on another having run.
class TstDbSetup : public QObject
{
    Q_OBJECT
private slots:
    void installation();
    void furtherAccountSets();
    void rerunStartsAfresh();
    void badNamesRefused();
};

void TstDbSetup::installation()
{
    testdb::Installation inst;
    const ConfigIni c = ConfigIni::read(inst.dir());
    QVERIFY(c.exists);
    QCOMPARE(c.server, QStringLiteral("(local)"));
    QCOMPARE(c.user, QStringLiteral("sa"));
    // The file holds the password in another form than the plain text; password() has to give back
    // the text itself.
    QVERIFY(c.pass != QStringLiteral("zantrel"));
    QCOMPARE(c.password(), QStringLiteral("zantrel"));
    QCOMPARE(c.mdb, QStringLiteral("caiwu"));
    QVERIFY(QFile::exists(inst.dir() + QStringLiteral("/data/kzv_dataset.sql")));
    QVERIFY(QFile::exists(inst.dir() + QStringLiteral("/db/kzv_dataset.db")));

    // What the trading program does at start: the system database, then the current set.
    auto sys = inst.connect(QStringLiteral("kzv_dataset"));
    QSqlQuery q = sys->exec(QStringLiteral("select zt_name, db_name, db_server, db_createdate, db_current from work_db_sys where db_current = 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("演示帐套"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("yanshi"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("(local)"));
    // fromString gives an invalid date unless the text fits the format, so this pins how the
    // creation time is stored.
    QVERIFY(QDateTime::fromString(q.value(3).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // A second row would mean two current sets and no clear choice at start.
    QVERIFY(!q.next());
    auto set = inst.connect(QStringLiteral("yanshi"));
    QCOMPARE(set->scalar(QStringLiteral("select 1")).toInt(), 1);
}

void TstDbSetup::furtherAccountSets()
{
    testdb::Installation inst;
    zqsetup::create_account_set(inst.dir(), QStringLiteral("二号"), QStringLiteral("zt2"), false);
    // The last argument makes the new set the current one; zt2 above is added without it.
    zqsetup::create_account_set(inst.dir(), QStringLiteral("三号"), QStringLiteral("zt3"), true);
    auto sys = inst.connect(QStringLiteral("kzv_dataset"));
    // One set from the installation plus the two added here.
    QCOMPARE(sys->scalar(QStringLiteral("select count(*) from work_db_sys")).toInt(), 3);
    // Making zt3 current has to clear the mark on the set that held it before.
    QCOMPARE(sys->scalar(QStringLiteral("select count(*) from work_db_sys where db_current = 1")).toInt(), 1);
    QCOMPARE(sys->scalar(QStringLiteral("select db_name from work_db_sys where db_current = 1")).toString(), QStringLiteral("zt3"));
    QVERIFY(inst.connect(QStringLiteral("zt2"))->isOpen());
    // An existing database is refused unless asked to recreate it.
    QVERIFY_THROWS_EXCEPTION(zqsetup::SetupError,
                             zqsetup::create_account_set(inst.dir(), QStringLiteral("四号"), QStringLiteral("zt2"), false));
    // The refused call must not leave a row for 四号 behind.
    QCOMPARE(sys->scalar(QStringLiteral("select count(*) from work_db_sys")).toInt(), 3);
}

void TstDbSetup::rerunStartsAfresh()
{
    QTemporaryDir tmp;
    zqsetup::InstallOptions o = testdb::quick_install_options();
    zqsetup::create_installation(tmp.path(), o);
    {
        // The block closes this connection before the second run; an open set makes the recreation
        // fail, as the end of this test shows.
        db::Connection set;
        set.open({QStringLiteral("(local)"), QStringLiteral("sa"), QStringLiteral("zantrel"), QStringLiteral("yanshi")}, tmp.path());
        // A marker table: it can only disappear if the database is really made anew.
        set.runScript(QStringLiteral("create table leftover (x integer)"));
    }
    o.recreate = true;
    zqsetup::create_installation(tmp.path(), o);
    db::Connection sys;
    sys.open({QStringLiteral("(local)"), QStringLiteral("sa"), QStringLiteral("zantrel"), QStringLiteral("kzv_dataset")}, tmp.path());
    // The system database starts over too; a second row here would mean the rerun had added to the
    // old list.
    QCOMPARE(sys.scalar(QStringLiteral("select count(*) from work_db_sys")).toInt(), 1);
    db::Connection set;
    set.open({QStringLiteral("(local)"), QStringLiteral("sa"), QStringLiteral("zantrel"), QStringLiteral("yanshi")}, tmp.path());
    QVERIFY_THROWS_EXCEPTION(db::DbError, set.scalar(QStringLiteral("select count(*) from leftover")));
    // Recreating while a program has the set open is refused, nothing half done.
    QVERIFY_THROWS_EXCEPTION(db::DbError, zqsetup::create_installation(tmp.path(), o));
    // The connection opened before the refused run still answers, so its database was not taken
    // away.
    QVERIFY(set.scalar(QStringLiteral("select 1")).isValid());
}

void TstDbSetup::badNamesRefused()
{
    QTemporaryDir tmp;
    zqsetup::InstallOptions o = testdb::quick_install_options();
    o.dbName = QStringLiteral("1abc");
    QVERIFY_THROWS_EXCEPTION(zqsetup::SetupError, zqsetup::create_installation(tmp.path(), o));
    // A refused name must not leave a config.ini that makes the folder look installed.
    QVERIFY(!QFile::exists(tmp.path() + QStringLiteral("/config.ini")));
    // The first character is fine this time; the semicolon and the blank further on must be enough
    // for a refusal.
    o.dbName = QStringLiteral("a1; drop");
    QVERIFY_THROWS_EXCEPTION(zqsetup::SetupError, zqsetup::create_installation(tmp.path(), o));
}

QTEST_GUILESS_MAIN(TstDbSetup)
#include "tst_db_setup.moc"
