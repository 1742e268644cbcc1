// The cash and bank journal's running balance, the operator's way (the
// window opened from its menu item, conditions typed, 查询 clicked): each
// row shows the account's balance after that row, one row after another,
// also where several movements share one time; the conditions choose the
// rows shown, never the rows summed. The _pg copy runs it on PostgreSQL.
#include "RepTestSupport.h"

#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "reports/FixedRep.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {

struct Shown
{
    QString account, dh;
    qint64 in, out, balance;   // cents
};

qint64 cents(const QVariant &v)
{
    return qRound64(v.toDouble() * 100);
}

QList<Shown> shown_rows(FixedRep *w)
{
    db::Dataset *ds = w->dataset();
    ds->fetchAll();
    QList<Shown> rows;
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QString account = ds->value(r, QStringLiteral("zhname")).toString();
        if (account == QStringLiteral("甲账户") || account == QStringLiteral("乙账户"))
            rows.append({ account, ds->value(r, QStringLiteral("dh")).toString(), cents(ds->value(r, QStringLiteral("je_r"))),
                cents(ds->value(r, QStringLiteral("je_c"))), cents(ds->value(r, QStringLiteral("je_yu"))) });
    }
    return rows;
}

} // namespace

class TestJournalBalance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void runningBalancePerRow();

private:
    std::unique_ptr<coretest::InstalledProgram> m_prog;
};

void TestJournalBalance::initTestCase()
{
    zqsetup::InstallOptions o;
    o.demoData = false;
    m_prog = reptest::start_reports_program(o);
    coretest::set_admin_context();
    cur_wcode = QStringLiteral("1001");
    cur_wd = QStringLiteral("总部");
    right_select = right_print = right_excel = right_sheji = right_colset = true;
}

void TestJournalBalance::cleanupTestCase()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prog.reset();
}

// 甲 opens with 1,000.00; at one time 乙 sends it 100.00, 250.00 and 40.00
// and it sends 30.00 back; the next day 5.00 more.
void TestJournalBalance::runningBalancePerRow()
{
    db::Connection &c = DM->adoc_main;
    c.execute(QStringLiteral("insert into zl_zhanghu(name, qc_je, qc_rq, je, wid, bit_en) values ('甲账户', 1000, '2026-03-01 00:00:00', 0, 1, 1)"));
    c.execute(QStringLiteral("insert into zl_zhanghu(name, qc_je, qc_rq, je, wid, bit_en) values ('乙账户', 5000, '2026-03-01 00:00:00', 0, 1, 1)"));
    const int a = c.scalar(QStringLiteral("select autoid from zl_zhanghu where name='甲账户'")).toInt();
    const int b = c.scalar(QStringLiteral("select autoid from zl_zhanghu where name='乙账户'")).toInt();
    struct Move { const char *dh, *rq; int from, to; double je; };
    const Move moves[] = { { "T1", "2026-03-15 10:00:00", b, a, 100 }, { "T2", "2026-03-15 10:00:00", b, a, 250 },
        { "T3", "2026-03-15 10:00:00", b, a, 40 }, { "T4", "2026-03-15 10:00:00", a, b, 30 },
        { "T5", "2026-03-16 09:00:00", b, a, 5 } };
    for (const Move &m : moves)
        c.execute(QStringLiteral("insert into a_bank_zhu(dh, rq, zhaiyao, je, zhid_c, zhid_r, wid, uid, bit_en) values (?, ?, '转账', ?, ?, ?, 1, 1, 1)"),
            { QString::fromLatin1(m.dh), QString::fromLatin1(m.rq), m.je, m.from, m.to });

    frm_main->menuAction(QStringLiteral("m_910707"))->trigger();
    auto *w = form_variable<FixedRep>(QStringLiteral("Tfrm_a_rijirep"));
    QVERIFY(w);
    w->dtp_begrq->setDate(QDate(2026, 3, 1));
    w->dtp_endrq->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    const QList<Shown> all = shown_rows(w);
    QCOMPARE(all.size(), 2 * 6);   // each account: its opening amount and five transfers
    // Row after row: the previous balance plus what the row brings in, less
    // what it takes out; the first row is the opening amount.
    QHash<QString, qint64> last;
    for (const Shown &r : all) {
        const qint64 before = last.value(r.account, 0);
        QVERIFY2(r.balance == before + r.in - r.out,
            qPrintable(QStringLiteral("%1 %2: %3 after %4").arg(r.account, r.dh).arg(r.balance).arg(before)));
        last[r.account] = r.balance;
    }
    QCOMPARE(last.value(QStringLiteral("甲账户")), qint64(136500));   // 1000 + 100 + 250 + 40 - 30 + 5
    QCOMPARE(last.value(QStringLiteral("乙账户")), qint64(463500));   // 5000 - 100 - 250 - 40 + 30 - 5
    // The four rows of one time show four balances, the last of them the
    // balance after all four, as our own SQL sums it.
    QSet<qint64> atTen;
    qint64 lastAtTen = 0;
    for (const Shown &r : all)
        if (r.account == QStringLiteral("甲账户") && r.dh != QStringLiteral("T5") && r.dh != QStringLiteral("QC"))
            atTen.insert(r.balance), lastAtTen = r.balance;
    QCOMPARE(atTen.size(), 4);
    QCOMPARE(lastAtTen,
        cents(c.scalar(QStringLiteral("select sum(je_r - je_c) from va_rijirep where zhname='甲账户' and rq <= '2026-03-15 10:00:00'"))));

    // Conditions choose rows, not what is summed: the number typed and a
    // later begin date give the rows with the balances they showed above.
    QHash<QString, qint64> unfiltered;
    for (const Shown &r : all)
        unfiltered.insert(r.account + r.dh, r.balance);
    QTest::mouseClick(w->Edit_dh, Qt::LeftButton);
    QTest::keyClicks(w->Edit_dh, QStringLiteral("T3"));
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QList<Shown> some = shown_rows(w);
    QCOMPARE(some.size(), 2);
    for (const Shown &r : some)
        QCOMPARE(r.balance, unfiltered.value(r.account + r.dh));
    w->Edit_dh->clear();
    w->dtp_begrq->setDate(QDate(2026, 3, 16));
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    some = shown_rows(w);
    QCOMPARE(some.size(), 2);
    for (const Shown &r : some) {
        QCOMPARE(r.dh, QStringLiteral("T5"));
        QCOMPARE(r.balance, last.value(r.account));
    }
}

QTEST_MAIN(TestJournalBalance)
#include "tst_journal_balance.moc"
