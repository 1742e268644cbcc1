// The helper routines on the shared scratch queries, on every engine.
#include "CoreTestSupport.h"

#include "core/Action.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QFile>

using namespace coretest;

namespace {

// Returns the SQL that builds an account set, read from data/kzv.sql below the folder named in
// ZQ_DIST_DIR. A file that cannot be opened gives an empty string, which openAccountSet() reports
// as a test failure.
QString account_script()
{
    QFile f(QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/data/kzv.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Each engine test has a _data slot that adds the server rows, so its body runs once per server,
// with init() and cleanup() around every run. The money test has no rows because it needs no
// database.
class TestCoreHelpers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void queryValueAndHasRows_data() { testdb::add_server_rows(); }
    void queryValueAndHasRows();
    void nextCode_data() { testdb::add_server_rows(); }
    void nextCode();
    void writeLogKeepsQuotes_data() { testdb::add_server_rows(); }
    void writeLogKeepsQuotes();
    void periodAndServerDate_data() { testdb::add_server_rows(); }
    void periodAndServerDate();
    void confirmExec_data() { testdb::add_server_rows(); }
    void confirmExec();
    void toggleBitEnAndFillCombo_data() { testdb::add_server_rows(); }
    void toggleBitEnAndFillCombo();
    void moneyTooLargeShowsMessage();

private:
    void openAccountSet(const testdb::Server &server);
    std::unique_ptr<testdb::ScratchDatabase> m_db;
    std::unique_ptr<MessageLog> m_log;
};

// The message log comes first, so its environment variables are set before the data modules exist.
// The modules get no database here; a test that needs one calls openAccountSet().
void TestCoreHelpers::init()
{
    m_log = std::make_unique<MessageLog>();
    create_data_modules();
}

// Undoes the setup in reverse. The modules go before the scratch database because DM->adoc_main
// may still be connected to it.
void TestCoreHelpers::cleanup()
{
    destroy_data_modules();
    m_db.reset();
    m_log.reset();
}

// Builds a scratch account set from the script and points the program's own connection at it. The
// helpers under test take no connection argument, so they work on the shared data modules and need
// this call first.
void TestCoreHelpers::openAccountSet(const testdb::Server &server)
{
    m_db = std::make_unique<testdb::ScratchDatabase>(server, QStringLiteral("zqcore"));
    const QString script = account_script();
    QVERIFY2(!script.isEmpty(), "kzv.sql not found in the dist folder");
    m_db->connection().runScript(script);
    // The script's connection has done its part. From here the tests reach the database through
    // DM->adoc_main, opened on the same parameters.
    m_db->closeConnection();
    DM->adoc_main.open(m_db->params(), server.installDir);
}

void TestCoreHelpers::queryValueAndHasRows()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    QCOMPARE(query_value(QStringLiteral("select usercode as zhi from csys_user where usercode=?"), { "admin" }),
        QStringLiteral("admin"));
    // No row is the empty text; a count always gives a row.
    QCOMPARE(
        query_value(QStringLiteral("select usercode as zhi from csys_user where usercode=?"), { "x'y" }), QString());
    // The quote in x'y travels as a bound parameter, so it needs no escaping and simply matches no
    // user.
    QCOMPARE(query_value(QStringLiteral("select count(1) as zhi from csys_user where usercode=?"), { "x'y" }),
        QStringLiteral("0"));
    // A null value reads as the empty text, so a caller cannot tell it from a missing row.
    QCOMPARE(query_value(QStringLiteral("select null as zhi")), QString());
    // The result is taken by column name: a statement without a column called zhi throws instead
    // of handing back its first column.
    QVERIFY_THROWS_EXCEPTION(db::DbError, query_value(QStringLiteral("select 1 as other")));
    QVERIFY(has_rows(QStringLiteral("select count(*) as rows from csys_user where usercode=?"), { "admin" }));
    // count(*) returns a row even for nobody, so has_rows() must judge the number in it, here 0,
    // and not the presence of a row.
    QVERIFY(!has_rows(QStringLiteral("select count(*) as rows from csys_user where usercode=?"), { "nobody" }));
}

// next_code() adds one to the highest code found and pads the result with zeros to the width given
// as text.
void TestCoreHelpers::nextCode()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    const QString sql = QStringLiteral("select max(code) as maxcode from csys_wd where code like ?");
    // The expected 1002 follows from 1001 being the highest code that starts with 1 in the fresh
    // account set.
    QCOMPARE(next_code(sql, QStringLiteral("4"), { QStringLiteral("1%") }), QStringLiteral("1002"));
    // No code starts with 9, so max() gives null and the width picks the first code: 1001 for four
    // digits, 001 for three.
    QCOMPARE(next_code(sql, QStringLiteral("4"), { QStringLiteral("9%") }), QStringLiteral("1001"));
    QCOMPARE(next_code(sql, QStringLiteral("3"), { QStringLiteral("9%") }), QStringLiteral("001"));
    // Selecting the parameter itself lets the test feed in a chosen maximum without preparing a
    // table.
    const QString given = QStringLiteral("select ? as maxcode");
    QCOMPARE(next_code(given, QStringLiteral("3"), { QStringLiteral("9") }), QStringLiteral("010"));
    // 9 becomes 10 and is padded to 010, while 99 becomes 100 and fills the width exactly.
    QCOMPARE(next_code(given, QStringLiteral("3"), { QStringLiteral("99") }), QStringLiteral("100"));
    // The width is a minimum: a seven-digit code keeps its length and counts on from 1001009 to
    // 1001010.
    QCOMPARE(next_code(given, QStringLiteral("3"), { QStringLiteral("1001009") }), QStringLiteral("1001010"));
    // A code that is not a number cannot be counted up and raises an error.
    QVERIFY_THROWS_EXCEPTION(db::DbError, next_code(given, QStringLiteral("3"), { QStringLiteral("A1") }));
}

void TestCoreHelpers::writeLogKeepsQuotes()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    write_log(QStringLiteral("o'k"), QStringLiteral("O'Neil"), QStringLiteral("host"), QStringLiteral("10.0.0.1."),
        QStringLiteral("it's '); drop table csys_log; --"));
    // A fresh account set has an empty csys_log, so the first row read is the one just written.
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select usercode,username,computer,ip,neirong,rq from csys_log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("o'k"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("host"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("10.0.0.1."));
    QCOMPARE(q.value(4).toString(), QStringLiteral("it's '); drop table csys_log; --"));
    // The database stamps the time.
    QVERIFY(QDateTime::fromString(q.value(5).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // Exactly one row was added, and the statement inside the log text was stored as plain text,
    // since the table is still there to read.
    QVERIFY(!q.next());
    QVERIFY(!local_host_name().isEmpty());
    QVERIFY(local_host_ip().endsWith(QLatin1Char('.')));
}

void TestCoreHelpers::periodAndServerDate()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    // With no period enabled, year and month fall back to today's date.
    DM->adoc_main.execute(QStringLiteral("update csys_qijian set bit_en=0"));
    QCOMPARE(period_year(), QString::number(QDate::currentDate().year()));
    QCOMPARE(period_month(), QString::number(QDate::currentDate().month()));
    // Removing March 2025 first keeps the insert from meeting a row the script may have created,
    // and leaves one enabled period.
    DM->adoc_main.execute(QStringLiteral("delete from csys_qijian where nian=2025 and yue=3"));
    DM->adoc_main.execute(QStringLiteral("insert into csys_qijian(nian, yue, bit_en) values (2025, 3, 1)"));
    QCOMPARE(period_year(), QStringLiteral("2025"));
    QCOMPARE(period_month(), QStringLiteral("3"));

    const QDateTime now = server_date_minus(QStringLiteral("0"));
    // Two minutes of tolerance cover the time between the two readings and a small difference
    // between the clocks.
    QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
    const QDateTime weekAgo = server_date_minus(QStringLiteral("7"));
    // Seven days are 7 * 86400 = 604800 seconds; the distance from weekAgo to now may differ from
    // that by less than two minutes.
    QVERIFY(qAbs(weekAgo.secsTo(now) - 7 * 86400) < 120);
}

// Runs the same update refused and then confirmed, followed by a statement that fails.
void TestCoreHelpers::confirmExec()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    const QString sql = QStringLiteral("update zl_hk set name=? where name=?");
    m_log->setAnswers(QStringLiteral("no"));
    // Answering no must leave the row called 无 untouched, which the count of 1 below confirms.
    confirm_exec(sql, { QStringLiteral("甲"), QStringLiteral("无") });
    QCOMPARE(
        query_value(QStringLiteral("select count(*) as zhi from zl_hk where name=?"), { "无" }), QStringLiteral("1"));

    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    confirm_exec(sql, { QStringLiteral("甲'乙"), QStringLiteral("无") });
    QCOMPARE(m_log->texts(), (QStringList { QStringLiteral("真的要执行此操作吗？"), QStringLiteral("执行成功！") }));
    QCOMPARE(query_value(QStringLiteral("select count(*) as zhi from zl_hk where name=?"), { "甲'乙" }),
        QStringLiteral("1"));

    // A failure is shown and ends the caller's command silently.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    bool after = false;
    // confirm_exec() does not return after a failure: run_action() ends the command and gives
    // false, so the assignment to after is never reached.
    QVERIFY(!run_action(nullptr, [&] {
        confirm_exec(QStringLiteral("update no_such_table set x=1"));
        after = true;
    }));
    QVERIFY(!after);
    const QList<Message> m = m_log->messages();
    // The question and the failure text are the two messages; run_action() adds none of its own.
    QCOMPARE(m.size(), 2);
    // The window's text first, then the engine's reason.
    QVERIFY2(m[1].text.startsWith(QStringLiteral("执行失败！（原因：")) && m[1].text.contains(QStringLiteral("no_such_table")),
             qPrintable(m[1].text));
    QCOMPARE(m[1].icon, QStringLiteral("error"));
}

void TestCoreHelpers::toggleBitEnAndFillCombo()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    db::Dataset &ds = DM_ZL->adoq_zl_hk;
    // The current row supplies the name shown in the question, and its bit_en decides whether the
    // question offers 停用 or 使用.
    ds.open(QStringLiteral("select autoid,name,bit_en from zl_hk where name=?"), { QStringLiteral("无") });
    m_log->setAnswers(QStringLiteral("yes"));
    toggle_bit_en(ds, QStringLiteral("zl_hk"));
    QCOMPARE(m_log->texts(), (QStringList { QStringLiteral("确定要停用:无吗?"), QStringLiteral("设置成功！") }));
    QCOMPARE(
        query_value(QStringLiteral("select bit_en as zhi from zl_hk where name=?"), { "无" }), QStringLiteral("0"));

    // Reopening fetches the stored 0, so the same call now asks about enabling the row. The answer
    // no keeps it at 0.
    ds.open(QStringLiteral("select autoid,name,bit_en from zl_hk where name=?"), { QStringLiteral("无") });
    m_log->clear();
    m_log->setAnswers(QStringLiteral("no"));
    toggle_bit_en(ds, QStringLiteral("zl_hk"));
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("确定要使用:无吗?") });
    QCOMPARE(
        query_value(QStringLiteral("select bit_en as zhi from zl_hk where name=?"), { "无" }), QStringLiteral("0"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, toggle_bit_en(ds, QStringLiteral("zl_hk; delete from zl_hk")));

    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("design-time"));
    box.setEditText(QStringLiteral("typed"));
    DM->adoc_main.execute(QStringLiteral("insert into zl_hk(name, bit_en) values ('红', 1)"));
    // The row 无 was disabled above, so only the new row 红 passes the filter. The old item is
    // replaced, and the typed text is cleared without selecting the new item.
    fill_combo(&box, QStringLiteral("select name from zl_hk where bit_en=? order by name"), { 1 });
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.itemText(0), QStringLiteral("红"));
    QCOMPARE(box.currentText(), QString());
}

// An amount in range gives its words and no message. 1e13 is beyond what money_to_capital()
// accepts, so the checked form returns an empty text and shows one message.
void TestCoreHelpers::moneyTooLargeShowsMessage()
{
    QCOMPARE(money_to_capital_checked(12.5), QStringLiteral("壹拾贰圆伍角整"));
    QVERIFY(m_log->messages().isEmpty());
    QCOMPARE(money_to_capital_checked(1e13), QString());
    const QList<Message> m = m_log->messages();
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].text, QStringLiteral("数据太大了，不对吧"));
    QCOMPARE(m[0].caption, QStringLiteral("提示信息"));
    QCOMPARE(m[0].icon, QStringLiteral("information"));
}

// The combo box test needs a QApplication, which this macro creates when widgets are in use.
QTEST_MAIN(TestCoreHelpers)
#include "tst_core_helpers.moc"
