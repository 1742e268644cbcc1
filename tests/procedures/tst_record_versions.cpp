// Record versions on every engine: of two sessions that read a document at
// the same version, the one that claims it second is refused, even while
// the first one's unit is still open; a deleted record is told as deleted;
// an account set made before the versions gets them when it is opened.
#include "AccountFixture.h"

#include "database/RecordVersion.h"

#include <QSqlQuery>
#include <atomic>
#include <thread>

using accttest::AccountSet;

namespace {

const QString kChanged = QStringLiteral("changed");
const QString kDeleted = QStringLiteral("deleted");

QStringList columns_of(db::Connection &c, const QString &table)
{
    QStringList out;
    QSqlQuery q = c.exec(c.engine().columnTypesSql(), { table });
    while (q.next())
        out << q.value(0).toString().toLower();
    return out;
}

} // namespace

class TestRecordVersions : public QObject
{
    Q_OBJECT
private slots:
    void secondClaimRefused_data() { testdb::add_server_rows(); }
    void secondClaimRefused();
    void olderSetUpgradedOnOpen_data() { testdb::add_server_rows(); }
    void olderSetUpgradedOnOpen();
};

void TestRecordVersions::secondClaimRefused()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c1 = set.conn();
    c1.execute(QStringLiteral("insert into jxc_xs_ck_zhu(dh, rq, wid, uid, zhaiyao) values ('XS1', '2026-01-05', 1, 1, 'read')"));
    QCOMPARE(db::read_version(c1, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("XS1")), 0);

    // Session 1 claims version 0 and writes, its unit still open; session 2
    // (another workstation, a thread of its own) claims the same version
    // meanwhile and writes its own memo.
    QString second;
    bool secondDeleted = false;
    std::atomic<bool> started{false}, finished{false};
    db::Transaction t(c1);
    QCOMPARE(db::claim_version(c1, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("dh"), QStringLiteral("XS1"), 0,
                 kChanged, kDeleted),
        1);
    c1.execute(QStringLiteral("update jxc_xs_ck_zhu set zhaiyao='first' where dh='XS1'"));
    std::thread other([&] {
        auto c2 = server.connect(set.scratch.name());
        started = true;
        try {
            c2->runUnit([&] {
                db::claim_version(*c2, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("dh"), QStringLiteral("XS1"), 0,
                    kChanged, kDeleted);
                c2->execute(QStringLiteral("update jxc_xs_ck_zhu set zhaiyao='second' where dh='XS1'"));
            });
            second = QStringLiteral("stored");
        } catch (const db::StaleRecord &e) {
            second = e.text();
            secondDeleted = e.deleted();
        } catch (const db::DbError &e) {
            second = e.text();
        }
        finished = true;
    });
    // The second session waits for the first one's row (or write lock):
    // connected, it does not finish while the first unit is open.
    QTRY_VERIFY(started.load());
    QVERIFY(!QTest::qWaitFor([&] { return finished.load(); }, 300));
    t.commit();
    other.join();
    QCOMPARE(second, kChanged);
    QVERIFY(!secondDeleted);
    QCOMPARE(c1.scalar(QStringLiteral("select zhaiyao from jxc_xs_ck_zhu where dh='XS1'")).toString(), QStringLiteral("first"));
    QCOMPARE(db::read_version(c1, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("XS1")), 1);
    // Claimed again at its new version: one statement raises it.
    c1.runUnit([&] {
        QCOMPARE(db::claim_version(c1, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("dh"), QStringLiteral("XS1"), 1,
                     kChanged, kDeleted),
            2);
    });

    // A record deleted meanwhile is told as deleted.
    c1.execute(QStringLiteral("delete from jxc_xs_ck_zhu where dh='XS1'"));
    try {
        c1.runUnit([&] {
            db::claim_version(c1, QStringLiteral("jxc_xs_ck_zhu"), QStringLiteral("dh"), QStringLiteral("XS1"), 2,
                kChanged, kDeleted);
        });
        QFAIL("a deleted record was claimed");
    } catch (const db::StaleRecord &e) {
        QCOMPARE(e.text(), kDeleted);
        QVERIFY(e.deleted());
    }
}

// A set made before the versions opens as it did and gets them, its
// records at version 0; opening it again changes nothing.
void TestRecordVersions::olderSetUpgradedOnOpen()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute(QStringLiteral("insert into jxc_cg_rk_zhu(dh, rq, wid, uid, zhaiyao) values ('CG1', '2026-01-05', 1, 1, 'old')"));
    c.execute(QStringLiteral("drop table zq_ver"));
    QVERIFY(columns_of(c, QStringLiteral("zq_ver")).isEmpty());

    auto opened = server.connect(set.scratch.name());
    db::upgrade_record_versions(*opened);
    QCOMPARE(columns_of(*opened, QStringLiteral("zq_ver")), (QStringList { "tbl", "id", "ver" }));
    QCOMPARE(db::read_version(*opened, QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("CG1")), 0);
    db::upgrade_record_versions(*opened);
    opened->runUnit([&] {
        db::claim_version(*opened, QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("dh"), QStringLiteral("CG1"), 0,
            kChanged, kDeleted);
    });
    QCOMPARE(db::read_version(c, QStringLiteral("jxc_cg_rk_zhu"), QStringLiteral("CG1")), 1);
}

QTEST_MAIN(TestRecordVersions)
#include "tst_record_versions.moc"
