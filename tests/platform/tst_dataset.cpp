// db::Dataset: the in-memory line buffer (edit state, changed and removed
// lines, cancel), the client-side sort, and statements run on both engines
// with rows fetched on demand.
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "support/TestDb.h"
#include "GridTestSupport.h"

#include "database/DatasetRows.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <cstring>
#include <limits>

using RowState = db::Dataset::RowState;

class TstDataset : public QObject
{
    Q_OBJECT
private slots:
    void lineBufferTracksChanges();
    void cancelRestoresOrDropsRow();
    void removingPendingRowKeepsStoredValues();
    void sortOrdersRowsWithTheirStates();
    void packedRowsGiveValuesBack();
    void queryFetchesOnDemand_data() { testdb::add_server_rows(); }
    void queryFetchesOnDemand();
    void queryErrorsAreDbErrors_data() { testdb::add_server_rows(); }
    void queryErrorsAreDbErrors();
    void serverCursorsStreamAndFailAlone();
    void unreadRowsAreNotTakenForTheEnd_data() { testdb::add_server_rows(); }
    void unreadRowsAreNotTakenForTheEnd();
};

// Packed rows give back each value with its type: typed nulls, decimals and
// doubles that are not (bit for bit), texts short and long, dates.
void TstDataset::packedRowsGiveValuesBack()
{
    const QString longText = QString(60, QChar(0x8d27)) + QStringLiteral("x");
    const QVariantList values { QVariant(), QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<double>()),
        QVariant(QMetaType::fromType<QString>()), QString(), QStringLiteral("货品A"), longText, longText, 0, -7,
        std::numeric_limits<int>::min(), qlonglong(std::numeric_limits<qint64>::max()), qlonglong(-1), 12.3456, -0.01,
        0.1 + 0.2, -0.0, 1e300, 123456789012.34, 5e-324, true, false, QDate(2026, 3, 31),
        QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 5)), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
        QByteArray::fromHex("00016279746573"), QTime(8, 30), QStringLiteral("2026-03-31 23:59:59"),
        QStringLiteral("2026-03-31"), QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"),
        QStringLiteral("2026-03-31T10:00:00"), QStringLiteral("0000-01-01 00:00:00"), QStringLiteral("2026-03-31 24:00:00") };
    db::DatasetRows rows;
    rows.clear(int(values.size()));
    rows.append(values);
    rows.append(values, 2);
    rows.setRow(0, rows.row(1));
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < values.size(); ++f) {
            const QVariant v = rows.value(r, f), want = values.at(f);
            const QString what = QStringLiteral("row %1 field %2: %3").arg(r).arg(f).arg(want.toString());
            QVERIFY2(v.typeId() == want.typeId() && v.isNull() == want.isNull() && v.isValid() == want.isValid(), qPrintable(what));
            if (want.typeId() == QMetaType::Double && !want.isNull())
                QVERIFY2(std::memcmp(&*static_cast<const double *>(v.constData()), want.constData(), sizeof(double)) == 0, qPrintable(what));
            else
                QVERIFY2(v == want, qPrintable(what));
        }
    QCOMPARE(rows.state(1), quint8(2));
    // The repeated long text is held once per row, the short ones once.
    QCOMPARE(rows.textId(0, 5), rows.textId(1, 5));
    QCOMPARE(rows.textId(0, 6), qint64(-1));
}

void TstDataset::lineBufferTracksChanges()
{
    auto ds = gridtest::buffer({QStringLiteral("h_code"), QStringLiteral("h_sl")},
                               {{QStringLiteral("A"), 1.0}, {QStringLiteral("B"), 2.0}, {QStringLiteral("C"), 3.0}});
    QVERIFY(!ds->isDirty());
    QVERIFY(ds->changedRows().isEmpty());

    // An edit of the current line: unposted until post().
    ds->setCurrentRow(1);
    QVERIFY(!ds->isEditing());
    ds->setField(QStringLiteral("H_SL"), 5.0); // field names ignore case
    QVERIFY(ds->isEditing());
    QCOMPARE(ds->rowState(1), RowState::Modified);
    ds->post();
    QVERIFY(!ds->isEditing());

    // An appended line is pending at once; moving to another line posts it.
    const int added = ds->appendRow();
    QCOMPARE(added, 3);
    QVERIFY(ds->isEditing());
    ds->setField(QStringLiteral("h_code"), QStringLiteral("D"));
    ds->setCurrentRow(0);
    QVERIFY(!ds->isEditing());
    QCOMPARE(ds->rowState(3), RowState::Inserted);

    // A deleted stored line is kept aside for the save.
    ds->removeRow(0);
    QCOMPARE(ds->removedCount(), 1);
    QCOMPARE(ds->removedRows().first().value(0).toString(), QStringLiteral("A"));
    // After the removal the lines moved up by one.
    QCOMPARE(ds->changedRows(), (QList<int>{0, 2}));
    QCOMPARE(ds->value(0, QStringLiteral("h_sl")).toDouble(), 5.0);
    QVERIFY(ds->isDirty());

    // Deleting a line never saved leaves nothing to delete in the database.
    ds->removeRow(2);
    QCOMPARE(ds->removedCount(), 1);

    ds->markSaved();
    QVERIFY(!ds->isDirty());
    QCOMPARE(ds->rowCount(), 2);
    QCOMPARE(ds->rowState(0), RowState::Unchanged);
}

void TstDataset::cancelRestoresOrDropsRow()
{
    auto ds = gridtest::buffer({QStringLiteral("name")}, {{QStringLiteral("x")}});
    ds->setField(QStringLiteral("name"), QStringLiteral("changed"));
    ds->cancel();
    QCOMPARE(ds->field(QStringLiteral("name")).toString(), QStringLiteral("x"));
    QCOMPARE(ds->rowState(0), RowState::Unchanged);
    QVERIFY(!ds->isDirty());

    ds->appendRow();
    QCOMPARE(ds->rowCount(), 2);
    ds->cancel();
    QCOMPARE(ds->rowCount(), 1);
    QCOMPARE(ds->currentRow(), 0);
    QVERIFY(!ds->isDirty());

    QVERIFY_THROWS_EXCEPTION(db::DbError, ds->field(QStringLiteral("no_such_field")));
}

void TstDataset::removingPendingRowKeepsStoredValues()
{
    auto ds = gridtest::buffer({QStringLiteral("name")}, {{QStringLiteral("stored")}});
    ds->setField(QStringLiteral("name"), QStringLiteral("typed"));
    ds->removeRow(0);
    // The database holds "stored": that is the line the save must delete.
    QCOMPARE(ds->removedRows().value(0).value(0).toString(), QStringLiteral("stored"));
    QVERIFY(!ds->isEditing());
    QCOMPARE(ds->currentRow(), -1);
}

void TstDataset::sortOrdersRowsWithTheirStates()
{
    auto ds = gridtest::buffer({QStringLiteral("code"), QStringLiteral("qty")},
                               {{QStringLiteral("b"), 10}, {QStringLiteral("a"), 9}, {QStringLiteral("c"), QVariant()},
                                {QStringLiteral("d"), 100}});
    ds->setValue(1, QStringLiteral("code"), QStringLiteral("a2"));
    ds->post();
    ds->setSort(QStringLiteral("qty ASC"));
    // Numbers compare as numbers (9 < 10 < 100), nulls first.
    QStringList order;
    for (int r = 0; r < ds->rowCount(); ++r)
        order << ds->value(r, 0).toString();
    QCOMPARE(order, (QStringList{QStringLiteral("c"), QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("d")}));
    QCOMPARE(ds->changedRows(), QList<int>{1});
    QCOMPARE(ds->sortText(), QStringLiteral("qty ASC"));

    ds->setSort(QStringLiteral("code DESC"));
    QCOMPARE(ds->value(0, 0).toString(), QStringLiteral("d"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ds->setSort(QStringLiteral("nothing ASC")));
}

void TstDataset::queryFetchesOnDemand()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    c.runScript(QStringLiteral("create table zl_hp (autoid IDENTITY, h_code varchar(20), h_name varchar(40), h_sl double precision)"));
    {
        db::Transaction t(c);
        for (int i = 0; i < 1000; ++i)
            c.execute(QStringLiteral("insert into zl_hp (h_code, h_name, h_sl) values (?, ?, ?)"),
                      {QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i), i * 0.5});
        t.commit();
    }
    db::Dataset ds(QStringLiteral("adoq_zl_hp"));
    ds.setConnection(&c);
    QSignalSpy fetched(&ds, &db::Dataset::rowsFetched);
    ds.open(QStringLiteral("select h_code, h_name, h_sl from zl_hp where h_code like ? order by h_code"), {QStringLiteral("h%")});
    QVERIFY(ds.isOpen());
    QVERIFY(ds.rowCount() < 1000);
    QVERIFY(ds.canFetchMore());
    QCOMPARE(ds.fieldNames(), (QStringList{QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_sl")}));
    QCOMPARE(ds.field(QStringLiteral("H_NAME")).toString(), QStringLiteral("货品0"));

    // Walking with next() fetches as it goes.
    int walked = 0;
    double sum = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        sum += ds.field(QStringLiteral("h_sl")).toDouble();
        ++walked;
    }
    QCOMPARE(walked, 1000);
    QCOMPARE(sum, 0.5 * 999 * 1000 / 2);
    QVERIFY(!ds.canFetchMore());
    QVERIFY(!fetched.isEmpty());

    // Re-opening replaces the rows; a statement may still run beside an open one.
    ds.open(QStringLiteral("select h_code from zl_hp where h_sl >= ?"), {499.0});
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from zl_hp")).toInt(), 1000);
    ds.fetchAll();
    QCOMPARE(ds.rowCount(), 2);
    ds.close();
    QVERIFY(!ds.isOpen());
    QCOMPARE(ds.rowCount(), 0);
}

void TstDataset::queryErrorsAreDbErrors()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Dataset ds;
    QVERIFY_THROWS_EXCEPTION(db::DbError, ds.open(QStringLiteral("select 1")));
    ds.setConnection(&scratch.connection());
    QVERIFY_THROWS_EXCEPTION(db::DbError, ds.open(QStringLiteral("select * from no_such_table")));
    QVERIFY(!ds.isOpen());
}

// The report and list windows' cursors on the server engine: the first rows
// come before the server has made the rest, several windows read at once,
// and a statement that fails (at its declaration or in a later batch) ends
// only its own cursor. The transaction the cursors live in ends with the
// last of them.
void TstDataset::serverCursorsStreamAndFailAlone()
{
    const QList<testdb::Server> all = testdb::servers();
    if (all.size() < 2)
        QSKIP("needs the server engine (ZQ_TEST_PG_SERVER)");
    testdb::ScratchDatabase scratch(all.at(1));
    db::Connection &c = scratch.connection();
    c.runScript(QStringLiteral("create sequence zq_made"));
    const auto made = [&c] { return c.scalar(QStringLiteral("select last_value from zq_made")).toLongLong(); };
    const auto waiting = [&c] {
        return c.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                       "and state like 'idle in transaction%'"))
            .toInt();
    };

    auto opened = [&c](const QString &sql) {
        auto ds = std::make_unique<db::Dataset>();
        ds->setConnection(&c);
        ds->setServerCursor(true);
        ds->open(sql);
        return ds;
    };
    // Each row the server makes draws a number: after the first batch it
    // has made that batch, not the 100,000 rows.
    auto a = opened(QStringLiteral("select g, nextval('zq_made') n from generate_series(1, 100000) g"));
    QCOMPARE(a->rowCount(), 256);
    QVERIFY2(made() < 2000, qPrintable(QString::number(made())));
    QCOMPARE(waiting(), 1);

    auto b = opened(QStringLiteral("select g from generate_series(1, 3000) g order by g desc"));
    // Fails at its declaration, and at its 900th row (in a later batch).
    QVERIFY_THROWS_EXCEPTION(db::DbError, opened(QStringLiteral("select * from no_such_table")));
    auto broken = opened(QStringLiteral("select 1 / (g - 900) from generate_series(1, 3000) g"));
    QCOMPARE(broken->rowCount(), 256);
    broken->fetchAll();
    QVERIFY(broken->rowCount() < 900);
    QVERIFY(!broken->canFetchMore());

    // The others read on to their ends, every row once.
    a->fetchAll();
    QCOMPARE(a->rowCount(), 100000);
    qint64 sum = 0;
    for (int r = 0; r < a->rowCount(); ++r)
        sum += a->value(r, 0).toLongLong();
    QCOMPARE(sum, 100000LL * 100001 / 2);
    QCOMPARE(a->value(99999, 1).toLongLong(), 100000LL);
    QVERIFY(!a->canFetchMore());
    QCOMPARE(waiting(), 1); // b is still open
    QCOMPARE(b->value(0, 0).toInt(), 3000);
    b->fetchAll();
    QCOMPARE(b->rowCount(), 3000);
    QCOMPARE(b->value(2999, 0).toInt(), 1);
    QTRY_COMPARE(waiting(), 0);

    // A window closed in the middle of its rows ends the transaction too;
    // a new statement sees rows committed since.
    b = opened(QStringLiteral("select g from generate_series(1, 3000) g"));
    QCOMPARE(waiting(), 1);
    b.reset();
    QTRY_COMPARE(waiting(), 0);
    c.runScript(QStringLiteral("create table later (x integer); insert into later values (7)"));
    b = opened(QStringLiteral("select x from later"));
    QCOMPARE(b->rowCount(), 1);
    QCOMPARE(b->value(0, 0).toInt(), 7);
}

// A statement the engine fails to finish: the rows read before the failure
// stay, and the failure is told, never taken for the end of the result.
void TstDataset::unreadRowsAreNotTakenForTheEnd()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    const bool embedded = c.engine().kind() == db::ServerAddress::Kind::Embedded;
    // Rows 1..3000 whose row `at` cannot be computed.
    const auto failingAt = [embedded](int at) {
        return embedded ? QStringLiteral("with recursive s(g) as (select 1 union all select g + 1 from s where g < 3000) "
                                         "select g, case when g = %1 then abs(-9223372036854775807 - 1) else g end x from s")
                              .arg(at)
                        : QStringLiteral("select g, g / (g - %1) x from generate_series(1, 3000) g").arg(at);
    };
    db::Dataset ds;
    ds.setConnection(&c);
    ds.setServerCursor(true); // the windows' way on the server engine
    QSignalSpy failed(&ds, &db::Dataset::readFailed);

    // In the first batch: the statement fails as it opens.
    QVERIFY_THROWS_EXCEPTION(db::DbError, ds.open(failingAt(50)));
    QVERIFY(failed.isEmpty());

    // In a later batch: the rows before it, in order, then the failure, once.
    ds.open(failingAt(900));
    QCOMPARE(ds.rowCount(), 256);
    QVERIFY(ds.readError().isEmpty());
    ds.fetchAll();
    QVERIFY(!ds.canFetchMore());
    QVERIFY2(ds.rowCount() >= 256 && ds.rowCount() < 900, qPrintable(QString::number(ds.rowCount())));
    for (int r = 0; r < ds.rowCount(); ++r)
        QCOMPARE(ds.value(r, 0).toInt(), r + 1);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QCOMPARE(ds.readError(), failed.first().first().toString());
    ds.fetchMore();
    QCOMPARE(failed.size(), 1);

    // A new statement starts clean.
    ds.open(failingAt(5000));
    ds.fetchAll();
    QCOMPARE(ds.rowCount(), 3000);
    QVERIFY(ds.readError().isEmpty());
    QCOMPARE(failed.size(), 1);
}

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
