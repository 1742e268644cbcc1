// The backup container: round trips between the engines, appended sets,
// and restores that fail half-way or meet an open set.
#include "AdminFixture.h"

#include "admin/AdminGlobals.h"
#include "database/backup/BackupContainer.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>

#include <functional>

using namespace adminfx;
namespace bk = db::backup;

// Drives backup and restore against real databases made by the fixture and compares what comes
// back with what went in. Every test starts on a fresh Install; those that need an account set
// build it with makeSet, then back it up, restore it or disturb it, and judge the result by table
// contents, the server's list of databases or the text of the refusal. Two globals are shared:
// current(), the engine the fixture works on, and bk::restore_step_hook, which sees a restore's
// steps. A test that changes either puts it back, or later tests would run on the wrong engine or
// with a foreign hook.
class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;

    // Makes an account set from the demonstration container plus rows that
    // exercise the types: CJK and quotes, NULL, doubles, a generated column.
    void makeSet(const Install &in, const QString &name)
    {
        // Names the two logical files, caiwu_Data and caiwu_Log, that the container must hold; a
        // restore asking for a data file it lacks is refused, as refusalsSayWhatToDo shows.
        bk::restore_database(in.params(QString()), in.dir(), name, in.dataFile(QStringLiteral("yanshi.dat")),
                             QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                             QStringLiteral("y"));
        auto c = in.connect(name);
        // The quotes and the semicolon travel as bound values, so they must come back as plain
        // text. Other tests find this row again by bitid 7, so keep that number.
        c->execute(QStringLiteral("insert into zl_bit (kind, bitid, name) values (?, ?, ?)"),
                   {QStringLiteral("测试'引号\"类"), 7, QStringLiteral("名称 ; drop table x")});
        c->execute(QStringLiteral("insert into csys_wd (pid, code, name, memo) values (?, ?, ?, ?)"),
                   {1, QStringLiteral("0001001"), QStringLiteral("分店一"), QVariant()});
    }

    // Maps each table name to its rows as text, so two snapshots are equal when the tables and the
    // rows read from them are. Used where a set must come through a failed or refused restore
    // unchanged.
    static QMap<QString, QStringList> snapshot(db::Connection &c)
    {
        QMap<QString, QStringList> out;
        for (const QString &t : bk::table_names(c))
            out.insert(t, table_rows(c, t, bk::column_names(c, t)));
        return out;
    }

    // Goes from the outside in: the table names must agree before a's names are used on b, and the
    // column names before one column list is used to read the rows of both.
    static void compareSets(db::Connection &a, db::Connection &b)
    {
        QCOMPARE(bk::table_names(a), bk::table_names(b));
        for (const QString &t : bk::table_names(a)) {
            QCOMPARE(bk::column_names(a, t), bk::column_names(b, t));
            const QStringList cols = bk::column_names(a, t);
            QCOMPARE(table_rows(a, t, cols), table_rows(b, t, cols));
        }
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so the four
    // rows of failedRestoreLeavesTheOldSet can all create fr_a without meeting the one before.
    void init() { m_in = std::make_unique<Install>(); }
    void cleanup() { m_in.reset(); }

    // Takes a set from the embedded engine to PostgreSQL and back (rt_a to rt_b to rt_c) and
    // compares both copies with the original. It needs both engines at once, so it runs in one
    // engine's pass and skips the others.
    void roundTripBetweenEngines()
    {
        if (current().label != QLatin1String("sqlite"))
            QSKIP("runs once, in the embedded run");
        const QList<EngineConfig> all = engines();
        if (all.size() < 2)
            QSKIP("no PostgreSQL server given (ZQ_TEST_PG_SERVER)");
        // Relies on the order of engines(): the embedded engine first, the server second.
        const EngineConfig sqlite = all.at(0), pg = all.at(1);

        makeSet(*m_in, QStringLiteral("rt_a"));
        const QString fileA = m_in->path(QStringLiteral("a.DAT"));
        bk::backup_database(m_in->params(QString()), m_in->dir(), QStringLiteral("rt_a"), fileA, true);
        QCOMPARE(bk::read_sets(fileA).constFirst().sourceEngine, QStringLiteral("sqlite"));

        // current() is switched before an Install or connection of the other engine is made, and
        // has to name the engine of whichever side is used next. The block below changes it
        // several times for that reason.
        current() = pg;
        {
            // Lives in its own block so that it is destroyed while current() still says
            // PostgreSQL; m_in is torn down later, after the switch back to the embedded engine.
            Install pgSide;
            bk::restore_database(pgSide.params(QString()), pgSide.dir(), QStringLiteral("rt_b"), fileA,
                                 QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                                 QStringLiteral("y"));
            auto b = pgSide.connect(QStringLiteral("rt_b"));
            current() = sqlite;
            auto a = m_in->connect(QStringLiteral("rt_a"));
            compareSets(*a, *b);
            a.reset();
            current() = pg;
            // identity columns carry on after the restored keys
            b->execute(QStringLiteral("insert into zl_bit (kind, bitid, name) values ('新', 1, '新')"));
            // The trial row goes again because rt_b is backed up next and must still equal rt_a,
            // which has no such row.
            b->execute(QStringLiteral("delete from zl_bit where kind = '新'"));

            const QString fileB = m_in->path(QStringLiteral("b.DAT"));
            b.reset();
            bk::backup_database(pgSide.params(QString()), pgSide.dir(), QStringLiteral("rt_b"), fileB, true);
            QCOMPARE(bk::read_sets(fileB).constFirst().sourceEngine, QStringLiteral("postgres"));
            current() = sqlite;
            // Restored under a third name, so that rt_a stays untouched as the yardstick for the
            // whole trip.
            bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("rt_c"), fileB,
                                 QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                                 QStringLiteral("y"));
            auto a2 = m_in->connect(QStringLiteral("rt_a"));
            auto c = m_in->connect(QStringLiteral("rt_c"));
            compareSets(*a2, *c);
            current() = pg;
        }
        current() = sqlite;
    }

    // The last argument of backup_database decides what happens to an existing file: true starts
    // it over, false appends a set. The row with bitid 7 has one name in the first set, another in
    // the second, and is gone from the database before the restore, so the value read back tells
    // which set was used.
    void restoreOverwritesWithTheNewestAppendedSet()
    {
        makeSet(*m_in, QStringLiteral("bk_a"));
        const QString file = m_in->path(QStringLiteral("set.DAT"));
        bk::backup_database(m_in->params(QString()), m_in->dir(), QStringLiteral("bk_a"), file, true);
        {
            // The block closes the connection before the backup and restore that follow; a restore
            // over a set that is still open is refused.
            auto c = m_in->connect(QStringLiteral("bk_a"));
            c->execute(QStringLiteral("update zl_bit set name = '第二次' where bitid = 7"));
        }
        bk::backup_database(m_in->params(QString()), m_in->dir(), QStringLiteral("bk_a"), file, false);
        QCOMPARE(bk::read_sets(file).size(), 2);
        // Two sets are in the file, yet the two logical names are listed once, not four names in
        // all.
        QCOMPARE(bk::logical_names(file), (QStringList{QStringLiteral("caiwu_Data"), QStringLiteral("caiwu_Log")}));
        {
            auto c = m_in->connect(QStringLiteral("bk_a"));
            c->execute(QStringLiteral("delete from zl_bit where bitid = 7"));
        }
        bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("bk_a"), file,
                             QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                             QStringLiteral("y"));
        auto c = m_in->connect(QStringLiteral("bk_a"));
        // The first set would give the name makeSet inserted, and a restore that did nothing would
        // give no row; the new name can come from the appended set alone.
        QCOMPARE(c->scalar(QStringLiteral("select name from zl_bit where bitid = 7")).toString(), QStringLiteral("第二次"));

        // overwriting leaves one set
        c.reset();
        bk::backup_database(m_in->params(QString()), m_in->dir(), QStringLiteral("bk_a"), file, true);
        QCOMPARE(bk::read_sets(file).size(), 1);
    }

    // The values must match the step names restore_database passes to the hook. With a misspelt
    // one the hook would not throw, the restore would go through and the test would fail with
    // "restored".
    void failedRestoreLeavesTheOldSet_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("copy created") << "created";
        QTest::newRow("after the schema") << "built";
        QTest::newRow("after the rows") << "filled";
        QTest::newRow("between the halves of the swap") << "old-moved";
    }

    // Breaks a restore off at the given step and expects the old set back under its own name with
    // the same rows, and no half-made database beside it.
    void failedRestoreLeavesTheOldSet()
    {
        QFETCH(QString, step);
        makeSet(*m_in, QStringLiteral("fr_a"));
        const QString file = m_in->path(QStringLiteral("empty.DAT"));
        // A different container from the one fr_a was made from, so the restore is not simply
        // putting the same file back.
        QFile::copy(m_in->dataFile(QStringLiteral("KZV.Dat")), file);
        QMap<QString, QStringList> before;
        {
            // Closed again before the restore: with this connection open the restore would be
            // refused as in use and no step would be reached.
            auto c = m_in->connect(QStringLiteral("fr_a"));
            before = snapshot(*c);
        }
        const QStringList dbsBefore = m_in->serverDatabases();
        // Throws from inside restore_database when the wanted step is reported. The lambda keeps
        // its own copy of step and lets the other steps pass.
        bk::restore_step_hook = [step](const QString &s) {
            if (s == step)
                throw db::DbError(QStringLiteral("simulated failure"));
        };
        bool failed = false;
        // Says why the test failed: it stays "restored" if nothing was thrown, and otherwise takes
        // the text of the error that came, which may not be the simulated one.
        QString told = QStringLiteral("restored");
        try {
            bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("fr_a"), file,
                                 QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                                 QStringLiteral("y"));
        } catch (const db::DbError &e) {
            failed = e.text() == QLatin1String("simulated failure");
            told = e.text();
        }
        // Cleared before the checks, because a failing QVERIFY2 or QCOMPARE returns at once and
        // would leave the hook set for the next test.
        bk::restore_step_hook = nullptr;
        QVERIFY2(failed, qPrintable(told));
        // An extra name here would be a copy left behind; a missing fr_a would mean the first half
        // of the swap was not undone.
        QCOMPARE(m_in->serverDatabases(), dbsBefore);
        auto c = m_in->connect(QStringLiteral("fr_a"));
        QCOMPARE(snapshot(*c), before);
    }

    // Copies that interrupted restores left (being built, or the old set not
    // dropped) go, unless a program still has one open; on the embedded
    // engine so do lock files without a database.
    void leftoversOfInterruptedRestoresAreRemoved()
    {
        makeSet(*m_in, QStringLiteral("lo_a"));
        {
            // Stands in for interrupted restores by creating empty databases with the prefixes
            // zq_rst_ and zq_old_. The set lo_a has neither prefix and must survive.
            auto e = db::make_engine(m_in->params(QString()), m_in->dir());
            for (const char *n : {"zq_rst_lo1", "zq_old_lo2", "zq_rst_lo3"})
                e->createDatabase(QString::fromLatin1(n));
        }
        // A lock file whose database zq_rst_gone does not exist. It is made on the embedded engine
        // alone; on a server the later check that it is gone holds anyway.
        const QString stale = QDir(m_in->dir()).filePath(QStringLiteral("db/zq_rst_gone.lock"));
        const bool embedded = current().label == QLatin1String("sqlite");
        if (embedded) {
            QFile f(stale);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            auto busy = m_in->connect(QStringLiteral("zq_rst_lo3")); // a restore still building it
            QStringList dropped = bk::remove_restore_leftovers(m_in->params(QString()), m_in->dir());
            // Sorted because the order of removal is not part of what is tested; zq_old_lo2 then
            // comes before zq_rst_lo1.
            dropped.sort();
            QCOMPARE(dropped, (QStringList{QStringLiteral("zq_old_lo2"), QStringLiteral("zq_rst_lo1")}));
        }
        QVERIFY(!QFile::exists(stale));
        const QStringList dbs = m_in->serverDatabases();
        QVERIFY(dbs.contains(QStringLiteral("lo_a"), Qt::CaseInsensitive));
        QVERIFY(dbs.contains(QStringLiteral("zq_rst_lo3"), Qt::CaseInsensitive));
        // The connection closed with the block above, so the third copy may go now. That it is the
        // sole name returned also shows that the first call really dropped the other two.
        QCOMPARE(bk::remove_restore_leftovers(m_in->params(QString()), m_in->dir()), QStringList{QStringLiteral("zq_rst_lo3")});
        if (embedded)
            QVERIFY(!QFile::exists(QDir(m_in->dir()).filePath(QStringLiteral("db/zq_rst_lo3.lock"))));
    }

    // Refused with the in-use text before the copy is built (no restore step
    // is reached): no lock or busy timeout is waited on, only the moment a
    // session just closed is given to end.
    void restoreOverAnOpenSetIsRefused()
    {
        makeSet(*m_in, QStringLiteral("op_a"));
        // Held open to the end of the test; it is what makes the restore refuse, and it reads the
        // set again afterwards.
        auto open = m_in->connect(QStringLiteral("op_a"));
        const QMap<QString, QStringList> before = snapshot(*open);
        const QStringList dbsBefore = m_in->serverDatabases();
        QStringList steps;
        bk::restore_step_hook = [&steps](const QString &s) { steps << s; };
        // The hook refers to the local list steps, and the checks below can return early, so a
        // guard clears it on every way out. Declared after steps, the guard runs before the list
        // is destroyed.
        const auto unhook = qScopeGuard([] { bk::restore_step_hook = nullptr; });
        try {
            bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("op_a"),
                                 m_in->dataFile(QStringLiteral("KZV.Dat")), QStringLiteral("caiwu_Data"), QStringLiteral("x"),
                                 QStringLiteral("caiwu_Log"), QStringLiteral("y"));
            QFAIL("a restore over an open set was not refused");
        } catch (const db::DbError &e) {
            QCOMPARE(e.kind(), db::DbError::Kind::DatabaseInUse);
            QCOMPARE(admin::refusal_text(e), QStringLiteral("帐套“op_a”正在被使用，不能恢复：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。"));
        }
        // No step recorded means the refusal came before any copy was begun, not after one was
        // built and thrown away.
        QCOMPARE(steps, QStringList());
        QCOMPARE(m_in->serverDatabases(), dbsBefore);
        // Read through the connection that was open all along, so this also shows that the refused
        // restore did not cut its session.
        QCOMPARE(snapshot(*open), before);
    }

    // A backup made before batches kept their value restores with the value
    // the batches had then: the quantity at the unit cost, less what went out.
    // One made before the movements were stored gets them from its batches
    // and draws.
    void backupWithoutBatchValuesKeepsTheStockValue()
    {
        // Makes an older container by hand: takes a fresh backup apart, strips the newer columns
        // and table from its SQLite image, and packs it again with a matching checksum and
        // lengths. It is then restored as ov_b and compared with ov_a.
        makeSet(*m_in, QStringLiteral("ov_a"));
        const QString file = m_in->path(QStringLiteral("old.DAT"));
        bk::backup_database(m_in->params(QString()), m_in->dir(), QStringLiteral("ov_a"), file, true);

        // The container as such a backup has it: the image's batches without the two columns.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDataStream in(&f);
        // The layout read here is ten bytes of magic, a 32-bit header length, the JSON header, a
        // 64-bit image length and the image. QDataStream stores the numbers high byte first; the
        // byte blocks are read raw, since its >> for QByteArray would expect a length prefix of
        // its own.
        QByteArray magic(10, '\0');
        in.readRawData(magic.data(), 10);
        quint32 headerLen = 0;
        in >> headerLen;
        QByteArray header(int(headerLen), '\0');
        in.readRawData(header.data(), int(headerLen));
        quint64 imageLen = 0;
        in >> imageLen;
        const QString imagePath = m_in->path(QStringLiteral("old-image.db"));
        {
            QFile img(imagePath);
            QVERIFY(img.open(QIODevice::WriteOnly));
            // QDataStream keeps no buffer of its own, so after the length has been read the file
            // stands exactly at the first byte of the image.
            img.write(f.read(qint64(imageLen)));
        }
        f.close();
        {
            // The database and query objects live in this block because
            // QSqlDatabase::removeDatabase must be called after the last object using the
            // connection is gone.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-image"));
            d.setDatabaseName(imagePath);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY2(q.exec(QStringLiteral("alter table jxc_kucun drop column h_je_c")), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("alter table jxc_kucun drop column h_je")), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("drop table jxc_kucun_ls")), qPrintable(q.lastError().text()));
            // In SQLite a comparison yields 1 or 0, so the sum counts batches with something left:
            // a quantity of 10 with 4 out adds 1, with 10 out adds 0.
            q.exec(QStringLiteral("select count(*), sum(h_sl - h_sl_c > 0) from jxc_kucun"));
            QVERIFY(q.next());
            QVERIFY(q.value(1).toInt() > 0); // open batches to value
            q.finish();
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old-image"));
        QFile img(imagePath);
        QVERIFY(img.open(QIODevice::ReadOnly));
        const QByteArray image = img.readAll();
        QJsonObject h = QJsonDocument::fromJson(header).object();
        // The image has changed, so its checksum must be taken anew; with the old one the restore
        // would refuse the file as damaged before reaching the part under test.
        h.insert(QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
        header = QJsonDocument(h).toJson(QJsonDocument::Compact);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QDataStream out(&f);
        out.writeRawData(magic.constData(), 10);
        // Both lengths are written from the new sizes, since the header was formatted again and
        // the image was altered.
        out << quint32(header.size());
        out.writeRawData(header.constData(), header.size());
        out << quint64(image.size());
        out.writeRawData(image.constData(), image.size());
        f.close();

        bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("ov_b"), file,
                             QStringLiteral("caiwu_Data"), QStringLiteral("x"), QStringLiteral("caiwu_Log"),
                             QStringLiteral("y"));
        auto c = m_in->connect(QStringLiteral("ov_b"));
        // Every batch: worth its quantity at its cost, and what is left of it at that cost.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from jxc_kucun where abs(h_je - round(h_sl * h_dj, 2)) > 0.001 "
                                          "or abs(h_je - h_je_c - round((h_sl - h_sl_c) * h_dj, 2)) > 0.001")).toInt(), 0);
        // The count above would also be 0 for an empty table; a positive total shows there was
        // stock to value.
        QVERIFY(c->scalar(QStringLiteral("select sum(h_je - h_je_c) from jxc_kucun")).toDouble() > 0);
        // The same movements as the set backed up (the batches' amounts aside, revalued above).
        const QString moves = QStringLiteral("select rq, dh, yw_kind, picino, hid, ckid, hkid, sl_r, sl_c, je_c, zhaiyao, wid, uid "
                                             "from jxc_kucun_ls order by dh, picino, sl_c, rq");
        // Turns each movement into one line of text for comparison. Columns 7 to 9, counted from
        // 0, are sl_r, sl_c and je_c; they are printed with four decimals so that 3 and 3.0 both
        // read 3.0000. The 13 and these positions must follow the select list above.
        auto rows = [&](db::Connection &conn) {
            QStringList out;
            QSqlQuery q = conn.exec(moves);
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < 13; ++i)
                    r << (i >= 7 && i <= 9 ? QString::number(q.value(i).toDouble(), 'f', 4) : q.value(i).toString());
                out << r.join(QLatin1Char('|'));
            }
            return out;
        };
        auto a = m_in->connect(QStringLiteral("ov_a"));
        const QStringList before = rows(*a);
        // Guards the comparison that follows, which two empty lists would pass as well.
        QVERIFY(before.size() > 10);
        QCOMPARE(rows(*c), before);
        // Movements without a qid must be as many as the batches, so a batch whose movement was
        // left out or made twice shows up here.
        QCOMPARE(c->scalar(QStringLiteral("select count(*) from jxc_kucun_ls where qid is null")).toInt(),
                 c->scalar(QStringLiteral("select count(*) from jxc_kucun")).toInt());
    }

    // Every refusal of a backup or restore, and the embedded engine's
    // folder that cannot be made, reaches the owner as a Chinese sentence
    // naming the file and what to do; the administration program shows it
    // as it is. Nothing is created by a refused restore.
    void refusalsSayWhatToDo()
    {
        const QString junk = m_in->path(QStringLiteral("junk.DAT"));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The first ten bytes are the right magic, so the refusal has to come from what
            // follows. Read as a header length, "not " would be 1852797984 bytes, with six left in
            // the file.
            f.write("ZQBACKUP1\nnot really");
        }
        const QString damaged = m_in->path(QStringLiteral("damaged.DAT")); // caught by its checksum
        QFile::copy(m_in->dataFile(QStringLiteral("KZV.Dat")), damaged);
        {
            QFile d(damaged);
            // ReadWrite keeps the content, where WriteOnly alone would empty the file. Eight bytes
            // are replaced in place, so the size and the stored lengths still fit and the checksum
            // has to find the damage.
            QVERIFY(d.open(QIODevice::ReadWrite));
            d.seek(d.size() - 100);
            d.write("XXXXXXXX");
        }
        const QString missing = m_in->path(QStringLiteral("missing.DAT"));
        const QString noFolder = m_in->path(QStringLiteral("no/such/folder/a.DAT"));
        // A plain file where a folder is needed: nothing can be created below it, which the
        // "database folder" case uses.
        const QString aFile = m_in->path(QStringLiteral("plain-file"));
        {
            QFile f(aFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        makeSet(*m_in, QStringLiteral("rf_a"));
        // Every restore here aims at dm_a, a set that does not exist beforehand, so its absence at
        // the end proves that no refused restore created it.
        const auto restore = [this](const QString &file, const QString &logical = QStringLiteral("caiwu_Data")) {
            bk::restore_database(m_in->params(QString()), m_in->dir(), QStringLiteral("dm_a"), file, logical,
                                 QStringLiteral("x"), QStringLiteral("caiwu_Log"), QStringLiteral("y"));
        };
        const auto backup = [this](const QString &name, const QString &file) {
            bk::backup_database(m_in->params(QString()), m_in->dir(), name, file, true);
        };
        // One refusal: a label for failure messages, the action that must throw, and the kind and
        // exact text expected. The actions capture the locals above by reference, so the list must
        // not outlive this function.
        struct Case
        {
            const char *what;
            std::function<void()> run;
            db::DbError::Kind kind;
            QString text;
        };
        const QList<Case> cases{
            {"not a backup", [&] { bk::read_sets(junk); }, db::DbError::Kind::NotBackup,
             QStringLiteral("文件“%1”不是本系统的帐套备份文件，或已经损坏，不能恢复：请选择用“数据备份”保存的备份文件。").arg(junk)},
            {"missing", [&] { restore(missing); }, db::DbError::Kind::FileAccess,
             QStringLiteral("无法打开备份文件“%1”（文件不存在）：请检查文件名和文件夹是否正确、是否有读取权限，然后再试。").arg(missing)},
            {"damaged", [&] { restore(damaged); }, db::DbError::Kind::NotBackup,
             QStringLiteral("备份文件“%1”已经损坏（内容与校验码不符），不能恢复：请选择另一个备份文件。").arg(damaged)},
            {"another set's files", [&] { restore(m_in->dataFile(QStringLiteral("KZV.Dat")), QStringLiteral("other_Data")); },
             db::DbError::Kind::NotBackup,
             QStringLiteral("备份文件中没有数据文件“other_Data”，不能恢复到帐套“dm_a”：请选择该帐套用“数据备份”保存的备份文件。")},
            {"no folder", [&] { backup(QStringLiteral("rf_a"), noFolder); }, db::DbError::Kind::FileAccess,
             QStringLiteral("无法写入备份文件“%1”（文件夹“%2”不存在）：请检查文件夹是否存在、是否有写入权限，或另选一个文件名。")
                 .arg(noFolder, QFileInfo(noFolder).absolutePath())},
            {"no file", [&] { backup(QStringLiteral("rf_a"), QStringLiteral(" ")); }, db::DbError::Kind::Other,
             QStringLiteral("没有指定备份文件：请选择要备份的文件名。")},
            {"bad name", [&] { backup(QStringLiteral("1x;"), m_in->path(QStringLiteral("b.DAT"))); }, db::DbError::Kind::Other,
             QStringLiteral("帐套的数据库名“1x;”无效：数据库名以字母或下划线开头，只由字母、数字和下划线组成，最长63个字节：请在“帐套设置”中检查该帐套。")},
            {"database folder", [&] {
                 db::ConnectionParams p = m_in->params(QString());
                 // Replaces the server with a path under the plain file. The sqlite: prefix makes
                 // this case concern the embedded engine even when the test runs against a server.
                 p.server = QStringLiteral("sqlite:") + aFile + QStringLiteral("/db");
                 db::Connection c;
                 c.open(p, m_in->dir());
             },
             db::DbError::Kind::Other,
             QStringLiteral("无法创建数据库文件夹“%1/db”：请检查它的上级文件夹是否存在、是否有写入权限，或在“服务器设置”中另选一个数据库文件夹。").arg(aFile)},
        };
        for (const Case &c : cases) {
            try {
                c.run();
                QFAIL(c.what);
            } catch (const db::DbError &e) {
                // Compared by hand rather than with QCOMPARE so that a failure names the case
                // along with the text that came.
                QVERIFY2(e.text() == c.text, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), e.text())));
                QVERIFY2(e.kind() == c.kind, c.what);
                // These texts are already Chinese advice, so refusal_text must hand them on
                // without adding its own sentence, unlike the engine texts in
                // foreignRefusalGetsChineseAdvice.
                QCOMPARE(admin::refusal_text(e), c.text);
            }
        }
        QVERIFY(!m_in->serverDatabases().contains(QStringLiteral("dm_a")));
        QVERIFY(!QFile::exists(noFolder));
    }

    // An engine's or server's own text still comes with a Chinese sentence first.
    void foreignRefusalGetsChineseAdvice()
    {
        // The kind, not the English wording, selects the advice. Since this text is not one of the
        // program's own, the sentence speaks of "that set" without a name.
        const db::DbError inUse(QStringLiteral("database \"x\" is being accessed by other users"), QString(),
                                db::DbError::Kind::DatabaseInUse);
        // Looks at the first line alone, where the advice must stand, and leaves open what comes
        // after it.
        QCOMPARE(admin::refusal_text(inUse).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("该帐套正在被使用：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。"));
        // No kind is given, so the general advice applies; the whole result is compared, with the
        // server's text unchanged after the line break.
        const db::DbError other(QStringLiteral("ERROR:  database \"zt_a\" already exists"));
        QCOMPARE(admin::refusal_text(other),
                 QStringLiteral("数据库拒绝了这个操作，什么也没有改变：请按下面数据库给出的原因处理后再试。\n") + other.text());
    }

    void logFileBesideTheDataFile_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("log");
        // The ending .db gives way to .ldf in the same folder, while the server address below has
        // no ending to replace and gets .ldf appended. An empty name stays empty rather than
        // becoming a bare ".ldf".
        QTest::newRow("embedded") << "/opt/zq/db/zt_a.db" << "/opt/zq/db/zt_a.ldf";
        QTest::newRow("server") << "postgresql://host:5432/zt_a" << "postgresql://host:5432/zt_a.ldf";
        QTest::newRow("empty") << "" << "";
    }

    void logFileBesideTheDataFile()
    {
        QFETCH(QString, data);
        QFETCH(QString, log);
        QCOMPARE(bk::log_file(data), log);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
ADMIN_TEST_MAIN(TestBackup)
#include "tst_admin_backup.moc"
