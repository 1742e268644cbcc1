// Engine-independent parts of the database layer: connection strings,
// server addresses, SQL adaptation and the script splitter.
#include "database/ConnectionString.h"
#include "database/Engine.h"
#include "database/SqlText.h"

#include <QTest>

// Pins the text functions of the database layer without opening a database. Except for
// connectionStringShape, each test is a pair: the slot ending in _data fills a table, and Qt runs
// the slot of the same name once per row. The two are tied by column name and type, so a column
// renamed or retyped in one has to change in the other's QFETCH as well. A new case normally needs
// only a new row.
class TstDbText : public QObject
{
    Q_OBJECT
private slots:
    void connectionStringRoundTrip_data();
    void connectionStringRoundTrip();
    void connectionStringShape();
    void serverAddress_data();
    void serverAddress();
    void adaptSql_data();
    void adaptSql();
    void splitScript_data();
    void splitScript();
    void databaseNames_data();
    void databaseNames();
    void withoutFinalOrderBy_data();
    void withoutFinalOrderBy();
};

void TstDbText::connectionStringRoundTrip_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::newRow("plain") << "(local)" << "sa" << "zantrel" << "kzv_dataset";
    QTest::newRow("empty") << "" << "" << "" << "";
    // Written without quoting, this password would end at "a" and the rest would be read as a Data
    // Source key of its own.
    QTest::newRow("semicolon in password") << "db1" << "sa" << "a;Data Source=evil" << "yanshi";
    QTest::newRow("semicolon in user") << "db1" << "s;a" << "p" << "yanshi";
    QTest::newRow("semicolon in server") << "host;Initial Catalog=x" << "sa" << "p" << "yanshi";
    // Quotes inside a value must survive the quoting that the builder adds around it.
    QTest::newRow("double quotes") << "h" << "\"sa\"" << "p\"\"q\"" << "d";
    // A value that begins with a quote could be mistaken for a quoted one when it is read back.
    QTest::newRow("single quote first") << "h" << "'sa" << "it's" << "d";
    // The parser trims unquoted values, so these blanks survive only if the builder quotes them.
    QTest::newRow("blanks at the ends") << " h " << "  sa" << "pw  " << "d";
    QTest::newRow("equals signs") << "h" << "a=b" << "==" << "d";
    QTest::newRow("cjk") << "服务器" << "用户" << "密码;" << "演示";
}

// Compares the fields, not the text between, so the choice of quoting stays free here;
// connectionStringShape pins the text.
void TstDbText::connectionStringRoundTrip()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    const db::ConnectionParams p{server, user, password, database};
    const QString text = db::build_connection_string(p);
    const db::ConnectionParams back = db::parse_connection_string(text);
    QCOMPARE(back.server, server);
    QCOMPARE(back.user, user);
    QCOMPARE(back.password, password);
    QCOMPARE(back.database, database);
}

void TstDbText::connectionStringShape()
{
    // Plain values are written without quotes, and the order of the keys is part of the expected
    // text.
    QCOMPARE(db::build_connection_string({QStringLiteral("(local)"), QStringLiteral("sa"), QStringLiteral("zantrel"), QStringLiteral("kzv_dataset")}),
             QStringLiteral("Provider=SQLOLEDB.1;password=zantrel;Persist Security Info=False;User ID=sa;"
                            "Initial Catalog=kzv_dataset;Data Source=(local)"));
    // Keys compare without regard to case; unquoted values are trimmed.
    const db::ConnectionParams p = db::parse_connection_string(
        QStringLiteral("provider=x; PASSWORD = \"a;b\"\"c\" ;user id=u;initial catalog=c;data source= h,5433 "));
    // The outer quotes go, the semicolon between them does not end the value, and the doubled
    // quote becomes one.
    QCOMPARE(p.password, QStringLiteral("a;b\"c"));
    QCOMPARE(p.user, QStringLiteral("u"));
    QCOMPARE(p.database, QStringLiteral("c"));
    // The blanks are trimmed, but the port stays part of the server text; taking it apart is the
    // work of ServerAddress::parse.
    QCOMPARE(p.server, QStringLiteral("h,5433"));
}

// The base folder is /inst in every row. In the embedded rows the port is only a filler, because
// serverAddress() does not compare it there.
void TstDbText::serverAddress_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("where"); // folder or host
    QTest::addColumn<int>("port");
    QTest::newRow("(local)") << "(local)" << true << "/inst/db" << 5432;
    QTest::newRow("(LOCAL)") << "(LOCAL)" << true << "/inst/db" << 5432;
    QTest::newRow("dot") << "." << true << "/inst/db" << 5432;
    QTest::newRow("sqlite absolute") << "sqlite:/var/zq" << true << "/var/zq" << 5432;
    // A relative folder is taken from the base folder itself, not from its db subfolder: data2
    // becomes /inst/data2.
    QTest::newRow("sqlite relative") << "sqlite:data2" << true << "/inst/data2" << 5432;
    QTest::newRow("host") << "db.example" << false << "db.example" << 5432;
    QTest::newRow("host:port") << "dbhost:5433" << false << "dbhost" << 5433;
    QTest::newRow("host,port") << "srv,6000" << false << "srv" << 6000;
    // A leading slash marks a socket folder, which takes the place of the host; the port may still
    // follow a colon.
    QTest::newRow("socket folder") << "/tmp/pg:54329" << false << "/tmp/pg" << 54329;
    QTest::newRow("socket folder, no port") << "/run/postgresql" << false << "/run/postgresql" << 5432;
    // The brackets keep the colons of the address apart from the one before the port, and are not
    // part of the host.
    QTest::newRow("ipv6") << "[::1]:5434" << false << "::1" << 5434;
}

void TstDbText::serverAddress()
{
    QFETCH(QString, server);
    QFETCH(bool, embedded);
    QFETCH(QString, where);
    QFETCH(int, port);
    const db::ServerAddress a = db::ServerAddress::parse(server, QStringLiteral("/inst"));
    QCOMPARE(a.kind == db::ServerAddress::Kind::Embedded, embedded);
    if (embedded) {
        QCOMPARE(a.folder, where);
    } else {
        QCOMPARE(a.host, where);
        QCOMPARE(a.port, port);
    }
}

// Only code outside literals, quoted names, comments and dollar-quoted bodies may change; the rows
// try each of these places.
void TstDbText::adaptSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("like") << "select * from t where a like ? and b LIKE 'x%'"
                          << "select * from t where a ilike ? and b ilike 'x%'";
    QTest::newRow("not like") << "a not like 'b'" << "a not ilike 'b'";
    QTest::newRow("literal untouched") << "select 'like IDENTITY' as x" << "select 'like IDENTITY' as x";
    QTest::newRow("quoted identifier") << "select \"like\" from t" << "select \"like\" from t";
    QTest::newRow("comments") << "-- like\n/* like */ a like b" << "-- like\n/* like */ a ilike b";
    QTest::newRow("dollar body") << "create function f() returns int as $$ select 1 where 'a' like 'a' $$"
                                 << "create function f() returns int as $$ select 1 where 'a' like 'a' $$";
    // Only whole words count, so "like" within a longer name stays.
    QTest::newRow("words containing like") << "select likely, unlike_x from t" << "select likely, unlike_x from t";
    // IDENTITY is replaced in capitals only, which leaves a column named identity alone.
    QTest::newRow("identity upper case only") << "create table t (autoid IDENTITY, identity int)"
                                              << "create table t (autoid integer generated by default as identity primary key, identity int)";
    // The doubled quote does not end the literal: the like inside it stays and the one after it is
    // replaced.
    QTest::newRow("escaped quote") << "select 'it''s like' like 'x'" << "select 'it''s like' ilike 'x'";
    // Only a call is replaced, that is the word with an opening bracket after it, blanks allowed.
    // The test "c isnull" has no bracket and stays.
    QTest::newRow("isnull call") << "select isnull (a, 0), ISNULL(b,'') from t where c isnull and 'isnull(' = d"
                                 << "select ifnull (a, 0), ifnull(b,'') from t where c isnull and 'isnull(' = d";
}

void TstDbText::adaptSql()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // The replacement words come from the caller, so this test can join ones that need not belong
    // to a single engine.
    QCOMPARE(db::adapt_sql_text(sql, QStringLiteral("ilike"),
                                QStringLiteral("integer generated by default as identity primary key"), QStringLiteral("ifnull")),
             expected);
}

void TstDbText::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // Separators are dropped, and the line break after the last one does not make an empty
    // statement.
    QTest::newRow("simple") << "create table a (x int);\ninsert into a values (1);\n"
                            << QStringList{"create table a (x int)", "insert into a values (1)"};
    QTest::newRow("semicolon in string") << "insert into a values ('x;y'); select 1"
                                         << QStringList{"insert into a values ('x;y')", "select 1"};
    // A comment stays with the statement that follows it, and a semicolon inside it does not
    // split.
    QTest::newRow("semicolon in comments") << "-- a; b\nselect 1; /* c; d */ select 2;"
                                           << QStringList{"-- a; b\nselect 1", "/* c; d */ select 2"};
    // What remains after the last semicolon holds no statement, so it is not sent on its own.
    QTest::newRow("only comments dropped") << "select 1; -- the end;\n" << QStringList{"select 1"};
    QTest::newRow("dollar body") << "create function f() returns int language sql as $$ select 1; $$; select 2"
                                 << QStringList{"create function f() returns int language sql as $$ select 1; $$", "select 2"};
    // A line holding nothing but go separates statements, in any case and with blanks around it;
    // 'go' in the last line is part of a select.
    QTest::newRow("go lines") << "create table a (x int)\nGO\ninsert into a values (1)\n go \nselect 'go'"
                              << QStringList{"create table a (x int)", "insert into a values (1)", "select 'go'"};
    QTest::newRow("go inside a line is no separator") << "select 1 as go" << QStringList{"select 1 as go"};
    QTest::newRow("quoted identifier") << "select \"a;b\" from t" << QStringList{"select \"a;b\" from t"};
}

void TstDbText::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(db::split_sql_script(script), statements);
}

void TstDbText::databaseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a1") << "a1" << true;
    QTest::newRow("1abc") << "1abc" << false;
    QTest::newRow("underscore") << "_x_2" << true;
    QTest::newRow("cjk") << "演示帐套" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("quote") << "a'b" << false;
    QTest::newRow("semicolon") << "a;drop" << false;
    QTest::newRow("dot") << "a.b" << false;
    // The limit counts bytes, not characters: 63 pass and 64 do not.
    QTest::newRow("63 bytes") << QString(63, QLatin1Char('a')) << true;
    QTest::newRow("64 bytes") << QString(64, QLatin1Char('a')) << false;
    // Each of these characters takes three bytes in UTF-8, so 22 of them make 66 and exceed the
    // limit, although the name is short.
    QTest::newRow("22 cjk = 66 bytes") << QString(22, QChar(0x6f14)) << false;
}

void TstDbText::databaseNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(db::valid_database_name(name), valid);
}

// The clause may go only where it affects nothing but the order of the result. Where it also
// decides which rows come back, the text must return unchanged.
void TstDbText::withoutFinalOrderBy_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("final order by") << "select a, b from t where a > 1 order by a, b desc"
                                    << "select a, b from t where a > 1";
    // The white space before the clause goes with it, line break included.
    QTest::newRow("any case, line breaks") << "select a from t\nORDER\n  By a" << "select a from t";
    QTest::newRow("none") << "select a from t where b = 'order by'" << "select a from t where b = 'order by'";
    QTest::newRow("inside brackets only")
        << "select * from (select a from t order by a) x" << "select * from (select a from t order by a) x";
    // Bracket depth decides: the two clauses inside brackets stay and only the one at the outer
    // level is cut.
    QTest::newRow("window and subquery kept, final one cut")
        << "select a, row_number() over (order by b) r from (select a, b from t order by b) x order by a"
        << "select a, row_number() over (order by b) r from (select a, b from t order by b) x";
    // After a union the clause orders the joined result, so it can go like any other final one.
    QTest::newRow("union ordered as a whole") << "select a from t union all select a from u order by 1"
                                              << "select a from t union all select a from u";
    // Three false matches come before the real clause; the comments in front of it are kept.
    QTest::newRow("in literal, comment and quoted name")
        << "select 'x order by y' \"order by\" from t -- order by a\n/* order by b */ order by 1"
        << "select 'x order by y' \"order by\" from t -- order by a\n/* order by b */";
    // Without the order, limit 10 would pick any ten rows.
    QTest::newRow("limited rows keep their order") << "select a from t order by a limit 10"
                                                   << "select a from t order by a limit 10";
    QTest::newRow("offset") << "select a from t order by a offset 5" << "select a from t order by a offset 5";
    // Here the limit stands at the front, so looking only at what follows the clause would miss
    // it.
    QTest::newRow("top") << "select top 5 a from t order by a" << "select top 5 a from t order by a";
    // More text follows the clause, so the statement is left whole rather than cut in the middle.
    QTest::newRow("locked rows") << "select a from t order by a for update" << "select a from t order by a for update";
    // "border by_x" contains the letters of "order by" but neither word by itself.
    QTest::newRow("names ending in order") << "select border by_x from t" << "select border by_x from t";
}

void TstDbText::withoutFinalOrderBy()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(db::without_final_order_by(sql), expected);
}

// The guiless main creates only a QCoreApplication, which is enough for text functions and needs
// no display.
QTEST_GUILESS_MAIN(TstDbText)
#include "tst_db_text.moc"

