// The database layer on every engine: registered functions, identity
// columns, like, transactions, procedures, scripts, the catalogue, locks
// and logins.
#include "database/Connection.h"
#include "database/DbError.h"
#include "database/Procedures.h"
#include "database/SqlText.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QTest>
#include <functional>

using testdb::ScratchDatabase;
using testdb::Server;

// Runs the same expectations against each configured server, so that callers of db::Connection can
// rely on one behaviour whatever engine is behind it. The _data functions add one row per server,
// and a test fetches its Server from the row. Most tests then make a ScratchDatabase and the item
// table from make_items(), so identity values start at 1 and row counts are exact. The catalogue
// and login tests work on the server itself and manage their own databases. The procedures that
// procedures() calls are registered once, in initTestCase(), and expect the item table to exist.
class TstDbEngines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void functions_data() { testdb::add_server_rows(); }
    void functions();
    void identityAndReturning_data() { testdb::add_server_rows(); }
    void identityAndReturning();
    void likeIgnoresCase_data() { testdb::add_server_rows(); }
    void likeIgnoresCase();
    void quotesBoundSafely_data() { testdb::add_server_rows(); }
    void quotesBoundSafely();
    void transactionAllOrNothing_data() { testdb::add_server_rows(); }
    void transactionAllOrNothing();
    void nestedSavepoint_data() { testdb::add_server_rows(); }
    void nestedSavepoint();
    void queuedRowsGoInBeforeTheNextStatement_data() { testdb::add_server_rows(); }
    void queuedRowsGoInBeforeTheNextStatement();
    void otherConnectionsSeeOnlyCommits_data() { testdb::add_server_rows(); }
    void otherConnectionsSeeOnlyCommits();
    void failedStatementSpoilsCommit_data() { testdb::add_server_rows(); }
    void failedStatementSpoilsCommit();
    void refusalKinds_data() { testdb::add_server_rows(); }
    void refusalKinds();
    void procedures_data() { testdb::add_server_rows(); }
    void procedures();
    void scriptRunner_data() { testdb::add_server_rows(); }
    void scriptRunner();
    void catalogue_data() { testdb::add_server_rows(); }
    void catalogue();
    void dropRefusedWhileOpen_data() { testdb::add_server_rows(); }
    void dropRefusedWhileOpen();
    void noDatabase_data() { testdb::add_server_rows(); }
    void noDatabase();
    void loginRefused_data() { testdb::add_server_rows(); }
    void loginRefused();
};

// Registration is by name and not tied to a connection: the procedures receive the calling
// connection as an argument, so one registration serves the rows of all servers.
void TstDbEngines::initTestCase()
{
    // Inserts one item and hands its new autoid back as the single output value, which lets the
    // caller see which row was made.
    db::register_procedure(QStringLiteral("tst_add_item"), [](db::Connection &c, const QVariantList &a) {
        const QVariant id = c.scalar(QStringLiteral("insert into item (name, qty) values (?, ?) returning autoid"), {a.value(0), a.value(1)});
        return QVariantList{id};
    });
    // The insert comes before the refusal on purpose: if the call were not undone, the row would
    // remain and the test would find it. The return type is spelled out because the body has no
    // return statement to deduce it from.
    db::register_procedure(QStringLiteral("tst_refuse"), [](db::Connection &c, const QVariantList &a) -> QVariantList {
        c.execute(QStringLiteral("insert into item (name, qty) values (?, 1)"), {a.value(0)});
        throw db::ProcedureError(QStringLiteral("库存不足，不能出库!"));
    });
    // Makes one call that succeeds and one that is refused, and swallows the refusal. The depth it
    // returns shows whether the refused call closed its own level: it must be back at 1, the level
    // of this procedure.
    db::register_procedure(QStringLiteral("tst_outer"), [](db::Connection &c, const QVariantList &a) {
        c.call(QStringLiteral("tst_add_item"), {a.value(0), 1});
        try {
            c.call(QStringLiteral("tst_refuse"), {a.value(1)});
        } catch (const db::ProcedureError &) {
        }
        return QVariantList{c.transactionDepth()};
    });
}

// The unique name is what the tests use to provoke a refusal by the database. The other columns
// accept null, so a row can be inserted with a name alone. Nineteen characters in made are just
// enough for a date with time, such as 2024-03-15 10:20:30.
static void make_items(db::Connection &c)
{
    c.runScript(QStringLiteral("create table item (autoid IDENTITY, name varchar(40) not null unique, qty integer, price double precision, made varchar(19))"));
}

// The condition is pasted into the statement as SQL, while values belong in binds. Without a
// condition, 1=1 counts the whole table.
static int count(db::Connection &c, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
{
    return c.scalar(QStringLiteral("select count(*) from item where ") + where, binds).toInt();
}

// Checks that functions the program's SQL relies on give the same answers on the engines,
// including their treatment of null, empty text and numbers.
void TstDbEngines::functions()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                .match(c.scalar(QStringLiteral("select getdate()")).toString()).hasMatch());
    // Trailing spaces are not counted, so the four characters give 2. The next check counts
    // characters and not bytes: four Chinese characters give 4, although they take 12 bytes in
    // UTF-8.
    QCOMPARE(c.scalar(QStringLiteral("select len('ab  ')")).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("select len(?)"), {QStringLiteral("演示帐套")}).toInt(), 4);
    QVERIFY(c.scalar(QStringLiteral("select len(null)")).isNull());
    // A number is measured by its text: 12345 has five characters, and 2.5 has three with its
    // point.
    QCOMPARE(c.scalar(QStringLiteral("select len(12345)")).toInt(), 5);
    QCOMPARE(c.scalar(QStringLiteral("select len(2.5)")).toInt(), 3);
    QCOMPARE(c.scalar(QStringLiteral("select year('2024-03-15 10:20:30')")).toInt(), 2024);
    QCOMPARE(c.scalar(QStringLiteral("select month('2024-03-15')")).toInt(), 3);
    QCOMPARE(c.scalar(QStringLiteral("select day('2024-03-15')")).toInt(), 15);
    // Compared with the local date, so getdate() has to follow the local clock as well.
    QCOMPARE(c.scalar(QStringLiteral("select year(getdate())")).toInt(), QDate::currentDate().year());
    // An empty date gives null and not an error or a zero, so queries over rows without a date
    // keep working.
    QVERIFY(c.scalar(QStringLiteral("select month('')")).isNull());
    QCOMPARE(c.scalar(QStringLiteral("select isnull(null, 'x')")).toString(), QStringLiteral("x"));
    QCOMPARE(c.scalar(QStringLiteral("select isnull('a', 'x')")).toString(), QStringLiteral("a"));
    // Sums over no rows: the overloads resolve for integer and double columns.
    QCOMPARE(c.scalar(QStringLiteral("select isnull(sum(qty), 0) from item")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("select isnull(sum(price), 0) from item")).toDouble(), 0.0);
    // The rows give 2 + 3 = 5 and 1.5 + 2.25 = 3.75. Both prices are exact in binary, so the
    // comparison needs no tolerance. The column made is left null for the max() check further
    // down.
    c.execute(QStringLiteral("insert into item (name, qty, price) values ('a', 2, 1.5), ('b', 3, 2.25)"));
    QCOMPARE(c.scalar(QStringLiteral("select isnull(sum(qty), 0) from item")).toInt(), 5);
    QCOMPARE(c.scalar(QStringLiteral("select isnull(sum(price), 0) from item")).toDouble(), 3.75);
    QCOMPARE(c.scalar(QStringLiteral("select isnull(max(made), '-') from item")).toString(), QStringLiteral("-"));
    // concat passes over the null and turns the number into text, so the result is ab1 and not
    // null.
    QCOMPARE(c.scalar(QStringLiteral("select concat('a', null, 'b', 1)")).toString(), QStringLiteral("ab1"));
    QCOMPARE(c.scalar(QStringLiteral("select 'x' || name from item where qty = 2")).toString(), QStringLiteral("xa"));
}

// The new identity value comes back from the insert statement itself through returning, so no
// second query is needed to find it.
void TstDbEngines::identityAndReturning()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    const QVariant a = c.scalar(QStringLiteral("insert into item (name) values (?) returning autoid"), {QStringLiteral("a")});
    const QVariant b = c.scalar(QStringLiteral("insert into item (name) values (?) returning autoid"), {QStringLiteral("b")});
    QCOMPARE(a.toInt(), 1);
    QCOMPARE(b.toInt(), 2);
    // Deleting the row with the highest value is the telling case: a counter derived from the
    // largest autoid still present would give 2 again, where 3 is expected.
    c.execute(QStringLiteral("delete from item where autoid = ?"), {b});
    // Identity values are not reused after a delete.
    QCOMPARE(c.scalar(QStringLiteral("insert into item (name) values ('c') returning autoid")).toInt(), 3);
    // Rows stored with their own identity values (a restore), then the counter moved on.
    c.execute(QStringLiteral("insert into item (autoid, name) values (?, ?)"), {10, QStringLiteral("restored")});
    // The statement that moves the counter past stored values differs by engine, and an empty text
    // means there is nothing to run. After the row with 10, the next insert must get 11.
    const QString reset = c.engine().identityResetSql(QStringLiteral("item"), QStringLiteral("autoid"));
    if (!reset.isEmpty())
        c.scalar(reset);
    QCOMPARE(c.scalar(QStringLiteral("insert into item (name) values ('d') returning autoid")).toInt(), 11);
}

// Matching without regard to case is required for plain ASCII and for other letters, for patterns
// written into the SQL and for bound ones.
void TstDbEngines::likeIgnoresCase()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    for (const char *n : {"Apple", "APRICOT", "banana", "Äpfel", "苹果"})
        c.execute(QStringLiteral("insert into item (name) values (?)"), {QString::fromUtf8(n)});
    // Apple and APRICOT match. Äpfel does not, as ignoring case does not make Ä equal to A.
    QCOMPARE(count(c, QStringLiteral("name like 'ap%'")), 2);
    QCOMPARE(count(c, QStringLiteral("name LIKE ?"), {QStringLiteral("%AN%")}), 1);
    QCOMPARE(count(c, QStringLiteral("name like ?"), {QStringLiteral("a_ple")}), 1);
    // Five names less the two that start with a or A leave three: banana, Äpfel and 苹果.
    QCOMPARE(count(c, QStringLiteral("name not like ?"), {QStringLiteral("a%")}), 3);
    QCOMPARE(count(c, QStringLiteral("name like ?"), {QStringLiteral("äPFEL")}), 1);
    QCOMPARE(count(c, QStringLiteral("name like ?"), {QStringLiteral("%果")}), 1);
    // No name contains 100%, so the count is 0; the point is that the escape clause is still
    // accepted and understood.
    QCOMPARE(count(c, QStringLiteral("name like ? escape '!'"), {QStringLiteral("100!%")}), 0);
    // A typed condition's %, _ and backslash are its own characters.
    for (const char *n : {"50%_off\\x", "50xyoffx", "50%_off\\y"})
        c.execute(QStringLiteral("insert into item (name) values (?)"), {QString::fromUtf8(n)});
    // The second name, 50xyoffx, is the trap: it would match too if % and _ acted as wildcards and
    // the backslash as an escape character. With the characters taken literally, just the first
    // name fits.
    QCOMPARE(count(c, QStringLiteral("name like ?"), {db::contains_pattern(QStringLiteral("0%_OFF\\x"))}), 1);
    // Unescaped, this pattern would fit any name that is not empty. Taken literally, it is found
    // in the two names that contain %_.
    QCOMPARE(count(c, QStringLiteral("name like ?"), {db::contains_pattern(QStringLiteral("%_"))}), 2);
    // A backslash at the end of the typed text must not swallow the closing % of the pattern.
    QCOMPARE(count(c, QStringLiteral("name like ?"), {db::contains_pattern(QStringLiteral("ff\\"))}), 2);
}

// Awkward text must come back unchanged both as a bound value and as a literal built by
// db::sql_literal(). The list includes quotes, SQL text, a backslash and character sequences that
// look like placeholders.
void TstDbEngines::quotesBoundSafely()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("x'); drop table item; --"),
                               QStringLiteral("a?b"), QStringLiteral("\"quoted\" \\ back"), QStringLiteral("$1 :name")};
    for (const QString &n : names)
        c.execute(QStringLiteral("insert into item (name, made) values (?, ?)"), {n, QVariant()});
    for (const QString &n : names) {
        QCOMPARE(count(c, QStringLiteral("name = ?"), {n}), 1);
        QCOMPARE(c.scalar(QStringLiteral("select name from item where name = ") + db::sql_literal(n)).toString(), n);
    }
    // The invalid QVariant bound for made was stored as null and not as an empty string.
    QCOMPARE(count(c, QStringLiteral("made is null")), names.size());
    // A question mark inside a literal is no placeholder.
    QCOMPARE(c.scalar(QStringLiteral("select name || '?' from item where name = ? and '?' <> ''"), {names.at(0)}).toString(),
             names.at(0) + QStringLiteral("?"));
    // Other value types bind as the columns store them.
    c.execute(QStringLiteral("insert into item (name, qty, price, made) values (?, ?, ?, ?)"),
              {QStringLiteral("typed"), true, 2.5, QDate(2024, 1, 31)});
    // True is stored as 1 in the integer column, and the date is stored in a text column as
    // year-month-day, so text comparison follows the calendar.
    QCOMPARE(c.scalar(QStringLiteral("select qty from item where name = 'typed'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("select price from item where name = 'typed'")).toDouble(), 2.5);
    QCOMPARE(c.scalar(QStringLiteral("select made from item where name = 'typed'")).toString(), QStringLiteral("2024-01-31"));
}

// The third insert throws, so commit() is not reached and the Transaction is destroyed without it.
// That destruction is what rolls back the two good inserts before the handler runs.
void TstDbEngines::transactionAllOrNothing()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    try {
        db::Transaction t(c);
        c.execute(QStringLiteral("insert into item (name) values ('a')"));
        c.execute(QStringLiteral("insert into item (name) values ('b')"));
        c.execute(QStringLiteral("insert into item (name) values ('a')")); // duplicate
        t.commit();
        QFAIL("the duplicate was accepted");
    } catch (const db::DbError &e) {
        QVERIFY(!e.text().isEmpty());
        // The error carries the statement that failed, so a report can show it.
        QVERIFY(e.sql().contains(QStringLiteral("insert")));
    }
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(count(c), 0);
    // The connection is usable afterwards and a committed unit stays.
    {
        db::Transaction t(c);
        c.execute(QStringLiteral("insert into item (name) values ('a')"));
        t.commit();
    }
    // Counting through a second connection proves that the row was really committed and is not
    // just visible to its writer.
    QCOMPARE(s.connect()->scalar(QStringLiteral("select count(*) from item")).toInt(), 1);
}

// A Transaction opened inside another acts as a savepoint: its failure undoes its own work and
// leaves the outer unit able to go on and commit.
void TstDbEngines::nestedSavepoint()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    {
        db::Transaction outer(c);
        c.execute(QStringLiteral("insert into item (name) values ('kept')"));
        try {
            db::Transaction inner(c);
            QCOMPARE(c.transactionDepth(), 2);
            c.execute(QStringLiteral("insert into item (name) values ('undone')"));
            // The name is already used by the outer unit, so this fails and takes the row 'undone'
            // with it. The handler stands outside the inner Transaction, so the savepoint is
            // rolled back before the exception is swallowed.
            c.execute(QStringLiteral("insert into item (name) values ('kept')")); // fails
            inner.commit();
        } catch (const db::DbError &) {
        }
        QCOMPARE(c.transactionDepth(), 1);
        {
            db::Transaction inner2(c);
            c.execute(QStringLiteral("insert into item (name) values ('inner')"));
            inner2.commit();
        }
        outer.commit();
    }
    // The two rows left are 'kept' from the outer unit and 'inner' from the second savepoint.
    QCOMPARE(count(c), 2);
    QCOMPARE(count(c, QStringLiteral("name = 'undone'")), 0);
    QCOMPARE(count(c, QStringLiteral("name = 'inner'")), 1);
}

// queueInsert() may hold rows back to write several with one statement. The rule tested is that
// this delay stays invisible: the next statement, a rollback and a commit behave as if the rows
// had been inserted at once.
void TstDbEngines::queuedRowsGoInBeforeTheNextStatement()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    const QString head = QStringLiteral("insert into item (name, qty) values ");
    const QString marks = QStringLiteral("(?, ?)");
    {
        db::Transaction t(c);
        // More rows than one statement takes, each seen by the next statement.
        for (int i = 0; i < 130; ++i)
            c.queueInsert(head, marks, {QStringLiteral("r%1").arg(i), i});
        QCOMPARE(count(c), 130);
        // The quantities run from 0 to 129, so the sum is 129 * 130 / 2 = 8385. A lost or doubled
        // batch would change it even if the count happened to fit.
        QCOMPARE(c.scalar(QStringLiteral("select sum(qty) from item")).toInt(), 129 * 130 / 2);
        QCOMPARE(c.scalar(QStringLiteral("select qty from item where name = 'r129'")).toInt(), 129);
        try {
            // A savepoint rolled back takes its queued rows with it.
            db::Transaction inner(c);
            c.queueInsert(head, marks, {QStringLiteral("undone"), 1});
            // Nothing runs between the queued row and this exception, so the row may still be
            // waiting. It must be dropped and not written by a later statement of the outer unit.
            throw db::DbError(QStringLiteral("stop"));
        } catch (const db::DbError &) {
        }
        c.queueInsert(head, marks, {QStringLiteral("last"), 1});
        // No statement follows the row 'last', so commit() itself has to write it. That gives 130
        // + 1 = 131 rows.
        t.commit();
    }
    QCOMPARE(count(c), 131);
    QCOMPARE(count(c, QStringLiteral("name = 'undone'")), 0);

    // A queued row the database refuses fails the statement that writes it,
    // and the unit stores nothing.
    QString failure;
    try {
        db::Transaction t(c);
        c.queueInsert(head, marks, {QStringLiteral("fresh"), 1});
        c.queueInsert(head, marks, {QStringLiteral("r5"), 1});   // name is unique
        // The duplicate may come to light only here, when the queue is written, so callers must
        // expect commit() to throw. The valid row 'fresh' goes with it, as both belong to one
        // unit.
        t.commit();
    } catch (const db::DbError &e) {
        failure = e.text();
    }
    QVERIFY(!failure.isEmpty());
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(count(c, QStringLiteral("name = 'fresh'")), 0);
    QCOMPARE(count(c), 131);
}

// The reader is opened before the writer's transaction and used for both counts. Its first read
// must therefore not tie it to the old state, or the second count would still be 0.
void TstDbEngines::otherConnectionsSeeOnlyCommits()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    auto other = s.connect();
    {
        db::Transaction t(c);
        c.execute(QStringLiteral("insert into item (name) values ('pending')"));
        // A reader is not blocked by the open writer and sees the old state.
        QCOMPARE(count(*other), 0);
        t.commit();
    }
    QCOMPARE(count(*other), 1);
}

void TstDbEngines::failedStatementSpoilsCommit()
{
    // A caller that swallows a failed statement and commits must not be told
    // that its work was stored.
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);
    // Declared at function level, so the object is still in scope for the checks at the end. The
    // unit must then have been ended by the failed commit() and not by the destructor.
    db::Transaction t(c);
    c.execute(QStringLiteral("insert into item (name) values ('a')"));
    QString first;
    try {
        c.execute(QStringLiteral("insert into item (name) values ('a')"));
    } catch (const db::DbError &e) {
        first = e.text();
    }
    QVERIFY(!first.isEmpty());
    // Nothing more runs in the failed unit (PostgreSQL would answer "current
    // transaction is aborted"): every further statement and the commit give
    // the first failure's reason, on both engines.
    for (const auto &step : std::initializer_list<std::function<void()>> {
             [&] { c.execute(QStringLiteral("insert into item (name) values ('b')")); },
             [&] { db::Transaction inner(c); },
             [&] { t.commit(); } }) {
        // Stays empty if the step does not throw, and the comparison with the first failure's text
        // then fails.
        QString text;
        try {
            step();
        } catch (const db::DbError &e) {
            text = e.text();
        }
        QCOMPARE(text, first);
    }
    // A commit that throws still closes the unit, and the row inserted before the failure is gone
    // as well.
    QCOMPARE(c.transactionDepth(), 0);
    QCOMPARE(count(c), 0);
    // The connection works again once the unit has ended.
    c.execute(QStringLiteral("insert into item (name) values ('c')"));
    QCOMPARE(count(c), 1);
}

void TstDbEngines::refusalKinds()
{
    // A master row in use cannot be deleted, on both engines, and the
    // caller can tell that refusal (and a duplicate key) from others.
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    c.runScript(QStringLiteral("create table unit (code varchar(10) primary key);\n"
                               "create table goods (autoid IDENTITY, unit varchar(10) references unit (code));\n"
                               "insert into unit values ('kg');\n insert into goods (unit) values ('kg');"));
    // Runs a statement and gives the kind of its failure. The value -1 stands for a statement that
    // went through, so an unexpected success cannot pass for one of the expected kinds.
    const auto kindOf = [&](const QString &sql) {
        try {
            c.execute(sql);
        } catch (const db::DbError &e) {
            return e.kind();
        }
        return db::DbError::Kind(-1);
    };
    QCOMPARE(kindOf(QStringLiteral("delete from unit where code = 'kg'")), db::DbError::Kind::ForeignKey);
    // The kind covers both directions of the reference: removing a unit that goods still use, and
    // adding goods whose unit does not exist.
    QCOMPARE(kindOf(QStringLiteral("insert into goods (unit) values ('box')")), db::DbError::Kind::ForeignKey);
    QCOMPARE(kindOf(QStringLiteral("insert into unit values ('kg')")), db::DbError::Kind::Unique);
    QCOMPARE(kindOf(QStringLiteral("insert into nowhere values (1)")), db::DbError::Kind::Other);
    // The row 'kg' is still there, and just once, so neither the refused delete nor the duplicate
    // insert had an effect.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from unit")).toInt(), 1);
}

// A call runs as a unit of its own. Its result comes back as a list of output values, and a
// ProcedureError undoes what the procedure had written.
void TstDbEngines::procedures()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    make_items(c);

    const QVariantList out = c.call(QStringLiteral("tst_add_item"), {QStringLiteral("one"), 5});
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.at(0).toInt(), 1);
    // Procedure names are found without regard to case, and the second row gets the next identity
    // value.
    QCOMPARE(c.call(QStringLiteral("TST_ADD_ITEM"), {QStringLiteral("two"), 1}).value(0).toInt(), 2);

    try {
        c.call(QStringLiteral("tst_refuse"), {QStringLiteral("refused")});
        QFAIL("no refusal");
    } catch (const db::ProcedureError &e) {
        QCOMPARE(e.text(), QStringLiteral("库存不足，不能出库!"));
    }
    // The procedure had inserted this row before it threw, so a count of 0 shows that the call was
    // rolled back, and the depth shows that its unit was closed.
    QCOMPARE(count(c, QStringLiteral("name = 'refused'")), 0);
    QCOMPARE(c.transactionDepth(), 0);

    // A procedure calling others: the refused inner call is undone alone.
    QCOMPARE(c.call(QStringLiteral("tst_outer"), {QStringLiteral("outer"), QStringLiteral("inner")}).value(0).toInt(), 1);
    QCOMPARE(count(c, QStringLiteral("name = 'outer'")), 1);
    QCOMPARE(count(c, QStringLiteral("name = 'inner'")), 0);

    try {
        c.call(QStringLiteral("no_such_procedure"));
        // Reaching this line means that the unknown name was accepted. A correct run leaves
        // through the DbError handler, with the missing name in the text.
        QFAIL("unknown procedure ran");
    } catch (const db::ProcedureError &) {
        QFAIL("an unknown procedure is a driver error, not a refusal");
    } catch (const db::DbError &e) {
        QVERIFY(e.text().contains(QStringLiteral("no_such_procedure")));
    }
}

// The script is split into statements at semicolons, but not at those inside a line comment, a
// block comment or a string. The doubled quote and the dashes in the last insert must not end the
// string or start a comment.
void TstDbEngines::scriptRunner()
{
    QFETCH(Server, server);
    ScratchDatabase s(server);
    db::Connection &c = s.connection();
    c.runScript(QStringLiteral(
        "-- items; with a comment\n"
        "create table item (autoid IDENTITY, name varchar(40) not null unique, qty integer, price double precision, made varchar(19));\n"
        "/* two rows; one holds a semicolon */\n"
        "insert into item (name) values ('a;b');\n"
        "insert into item (name) values ('it''s -- not a comment');\n"));
    QCOMPARE(count(c), 2);
    QCOMPARE(count(c, QStringLiteral("name = 'a;b'")), 1);
    QCOMPARE(count(c, QStringLiteral("name = ?"), {QStringLiteral("it's -- not a comment")}), 1);

    // A failing statement undoes the whole script and is named in the error.
    try {
        c.runScript(QStringLiteral("insert into item (name) values ('c');\ninsert into no_such_table values (1);\n"));
        QFAIL("the script ran");
    } catch (const db::DbError &e) {
        // Statements are counted from 1, so the insert into the missing table, the second one, is
        // named as Statement 2. The row 'c' from the first statement is undone with it.
        QVERIFY2(e.text().contains(QStringLiteral("Statement 2")), qPrintable(e.text()));
        QVERIFY(e.sql().contains(QStringLiteral("no_such_table")));
    }
    QCOMPARE(count(c), 2);
}

// Takes one database through its whole life on the server: created, found, renamed, opened,
// dropped and then refused.
void TstDbEngines::catalogue()
{
    QFETCH(Server, server);
    auto engine = server.engine();
    // A unique name keeps databases left by another run from disturbing the checks for absence.
    const QString name = testdb::unique_name(QStringLiteral("zqcat"));
    QVERIFY(!engine->databaseExists(name));
    engine->createDatabase(name);
    QVERIFY(engine->databaseExists(name));
    QVERIFY(engine->databaseExists(name.toUpper())); // names compare without case
    QVERIFY(engine->databases().contains(name));
    QVERIFY_THROWS_EXCEPTION(db::DbError, engine->createDatabase(name));
    // Names that start with a digit or contain characters such as a semicolon or a space are
    // refused with a DbError.
    QVERIFY_THROWS_EXCEPTION(db::DbError, engine->createDatabase(QStringLiteral("1abc")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, engine->createDatabase(QStringLiteral("a; drop")));

    const QString renamed = name + QStringLiteral("_r");
    engine->renameDatabase(name, renamed);
    QVERIFY(!engine->databaseExists(name));
    {
        // The connection is limited to this block because a database cannot be dropped while it is
        // open, as dropRefusedWhileOpen() shows.
        auto c = server.connect(renamed);
        QCOMPARE(c->scalar(QStringLiteral("select 1")).toInt(), 1);
    }
    engine->dropDatabase(renamed);
    QVERIFY(!engine->databaseExists(renamed));
    QVERIFY(!engine->databases().contains(renamed));
    QVERIFY_THROWS_EXCEPTION(db::DbError, engine->dropDatabase(renamed));
    // Opening a database that is not there is refused like a server does.
    QVERIFY_THROWS_EXCEPTION(db::DbError, server.connect(renamed));
}

// An open connection protects its database: drop and rename both throw, and the data can still be
// read through that connection afterwards.
void TstDbEngines::dropRefusedWhileOpen()
{
    QFETCH(Server, server);
    auto engine = server.engine();
    const QString name = testdb::unique_name(QStringLiteral("zqlock"));
    engine->createDatabase(name);
    {
        auto c = server.connect(name);
        c->runScript(QStringLiteral("create table t (x integer); insert into t values (1);"));
        try {
            engine->dropDatabase(name);
            QFAIL("dropped while open");
        } catch (const db::DbError &e) {
            QVERIFY(!e.text().isEmpty());
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, engine->renameDatabase(name, name + QStringLiteral("_x")));
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }
    // With the connection closed by the end of the block, the same call succeeds, so the earlier
    // refusal was due to the open connection and left no lasting lock.
    engine->dropDatabase(name);
    QVERIFY(!engine->databaseExists(name));
}

void TstDbEngines::noDatabase()
{
    // An empty database name gives the login's default: a connection that
    // runs plain statements.
    QFETCH(Server, server);
    auto c = server.connect();
    QVERIFY(c->isOpen());
    QCOMPARE(c->scalar(QStringLiteral("select 1")).toInt(), 1);
    QVERIFY(!c->scalar(QStringLiteral("select getdate()")).toString().isEmpty());
    // "master" is the same default.
    QCOMPARE(server.connect(QStringLiteral("master"))->scalar(QStringLiteral("select 3")).toInt(), 3);
    // Reopening through a connection string.
    db::ConnectionParams p = server.params;
    // The connection is already open at this point, so openConnectionString() must be able to
    // replace an existing connection. The parameters go through build_connection_string(), which
    // checks the text it builds as well.
    c->openConnectionString(db::build_connection_string(p), server.installDir);
    QCOMPARE(c->scalar(QStringLiteral("select 2")).toInt(), 2);
}

// A wrong password and an unknown user must both be refused. On the embedded engine the test sets
// up the login itself; on the others it uses the one the server is configured with.
void TstDbEngines::loginRefused()
{
    QFETCH(Server, server);
    // A copy is changed, so the Server of the data row keeps its values.
    Server s = server;
    if (s.label == QLatin1String("sqlite")) {
        // A folder of its own: the first connection records the login.
        s.params.server = QStringLiteral("sqlite:") + testdb::embedded_folder() + QStringLiteral("/") + testdb::unique_name(QStringLiteral("login"));
        s.params.password = QStringLiteral("first;pass");
        // The first connection fixes the password for the new folder. The second shows that the
        // recorded login accepts the same password again.
        s.connect();
        s.connect(); // the same login again
    }
    Server wrong = s;
    wrong.params.password = s.params.password + QStringLiteral("x");
    try {
        wrong.connect();
        QFAIL("a wrong password was accepted");
    } catch (const db::DbError &e) {
        // The message has to name the user, so that the reader can tell which login was refused.
        QVERIFY2(e.text().contains(s.params.user), qPrintable(e.text()));
    }
    Server otherUser = s;
    otherUser.params.user = QStringLiteral("intruder");
    QVERIFY_THROWS_EXCEPTION(db::DbError, otherUser.connect());
    if (s.label == QLatin1String("sqlite")) {
        // The check applies to work on the catalogue as well as to connections: creating a
        // database needs the right password too.
        QVERIFY_THROWS_EXCEPTION(db::DbError, wrong.engine()->createDatabase(QStringLiteral("sneaky")));
        // Logins are kept as salted hashes, never as plain text.
        const QString folder = db::ServerAddress::parse(s.params.server, s.installDir).folder;
        QFile f(folder + QStringLiteral("/zq-catalogue.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("first;pass"));
    }
}

// Runs with a QCoreApplication, as the database layer needs no widgets, so these tests can run
// without a display.
QTEST_GUILESS_MAIN(TstDbEngines)
#include "tst_db_engines.moc"
