// 库存进销存表 over a generated year of more than 50,000 document lines,
// opened and queried as an operator does: the first rows show without the
// whole result being read, the footer sums equal our own arithmetic over the
// movements to the cent, a title click sorts the whole result, and the
// program's peak resident memory stays under 250 MB.
//
// ZQ_REPORTS_LARGE_SET=<file.db> runs it on a set made beforehand instead
// (bench_posting --engine sqlite --keep --generate-only), e.g. the full year;
// ZQ_SCREENSHOT_DIR keeps a screenshot of the window (reports-inout-large.png).
#include "RepTestSupport.h"

#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/BusyIndicator.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "reports/RepForm.h"
#include "tools/zqsetup/DemoData.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <cmath>

namespace {

using reptest::money_text;
using reptest::quantity_text;

// Peak resident memory of this process in kB (VmHWM).
qint64 peak_rss_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}


} // namespace

class TestReportsLarge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inOutReportOverTheYear();

private:
    std::unique_ptr<coretest::InstalledProgram> m_prog;
    qint64 m_lines = 0;
};

void TestReportsLarge::initTestCase()
{
    zqsetup::InstallOptions o;
    o.demoData = false;
    m_prog = std::make_unique<coretest::InstalledProgram>(o);
    const QString given = qEnvironmentVariable("ZQ_REPORTS_LARGE_SET");
    if (!given.isEmpty()) {
        // The account set made beforehand takes the installation's set's place.
        const QString db = m_prog->dir() + QStringLiteral("/db/yanshi.db");
        for (const QString &f : QStringList { db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm") })
            QFile::remove(f);
        QVERIFY(QFile::link(given, db));
    } else {
        // A year of a busy shop at a twentieth of the benchmark's full size.
        auto c = m_prog->connect(QStringLiteral("yanshi"));
        zqsetup::DemoSize size;
        size.goods = 1000;
        size.documentsPerMonth = 440;
        size.linesPerDocument = 10;
        zqsetup::fill_demo_data(*c, size);
    }
    {
        auto c = m_prog->connect(QStringLiteral("yanshi"));
        for (const char *b : { "jxc_cg_yd", "jxc_cg_rk", "jxc_cg_th", "jxc_xs_bj", "jxc_xs_yd", "jxc_xs_ck", "jxc_xs_th",
                 "jxc_kc_db", "jxc_kc_pd" })
            m_lines += c->scalar(QStringLiteral("select count(*) from %1_mx").arg(QLatin1String(b))).toLongLong();
    }
    QVERIFY2(m_lines >= 50000, qPrintable(QString::number(m_lines)));
    qputenv("ZQ_NO_OPEN", "1");
    QVERIFY(start_application().offerLogin());
    register_reports_forms();
    coretest::set_admin_context();
    cur_wcode = QStringLiteral("1001");
    right_select = right_excel = right_print = right_sheji = right_colset = true;
    busy::install();
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
}

void TestReportsLarge::cleanupTestCase()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prog.reset();
}

void TestReportsLarge::inOutReportOverTheYear()
{
    QElapsedTimer opening;
    opening.start();
    frm_main->menuAction(QStringLiteral("m_920204"))->trigger();
    RepForm *w = nullptr;
    QTRY_VERIFY((w = form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunjxcrep"))) && w->isVisible());
    const qint64 openMs = opening.elapsed();
    w->resize(1200, 700);
    // The whole range: the movements start on the opening stock's day.
    const QDate first(2000, 1, 1), last(2099, 12, 31);
    w->dtp_begrq->setFocus();
    w->dtp_begrq->setDate(first);
    w->dtp_endrq->setFocus();
    w->dtp_endrq->setDate(last);

    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    db::Dataset *ds = w->dataset();
    QTRY_VERIFY(ds->rowCount() > 0);
    DataGrid *grid = w->DBGridEh1;
    // The rows are painted at once: painting the window (its footer too, on
    // a painter of the window's) runs no statement for the sums, which the
    // engine adds up right after.
    const QPixmap shown = w->grab();
    const qint64 firstRowsMs = t.elapsed();
    QVERIFY(!shown.isNull());
    QVERIFY(!grid->footerSumsReady());
    QTRY_VERIFY(grid->footerSumsReady());
    QVERIFY(!grid->footerText(8).isEmpty());
    const qint64 footerMs = t.elapsed();
    const qint64 queryPeakKb = peak_rss_kb();
    qInfo("lines %lld; window opened in %lld ms; after the click: first rows %lld ms, footer %lld ms; "
          "peak resident memory %lld MB",
        m_lines, openMs, firstRowsMs, footerMs, queryPeakKb / 1024);
    // Only what the grid shows was read.
    QVERIFY(ds->canFetchMore());

    // Our own arithmetic over the movements of the range, in whole units.
    qint64 slIn = 0, jeIn = 0, slOut = 0, jeOut = 0, rows = 0;
    DM->adoc_main.forEachRow(
        QStringLiteral("select K.sl_r, K.je_r, K.sl_c, K.je_c from (") + testdb::movements_from_batches() + QStringLiteral(") K "
                       "inner join zl_hp H on H.autoid=K.hid inner join zl_ck C on C.autoid=K.ckid "
                       "inner join zl_hk HK on HK.autoid=K.hkid where K.rq>? and K.rq<?"),
        { QString(first.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")),
            QString(last.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")) },
        [&](const QSqlQuery &q) {
            slIn += std::llround(q.value(0).toDouble() * 10000);
            jeIn += std::llround(q.value(1).toDouble() * 100);
            slOut += std::llround(q.value(2).toDouble() * 10000);
            jeOut += std::llround(q.value(3).toDouble() * 100);
            ++rows;
        });
    QVERIFY(rows > ds->rowCount());
    QCOMPARE(grid->columnFieldName(7).toLower(), QStringLiteral("sl_r"));
    QCOMPARE(grid->footerText(7), quantity_text(slIn));
    QCOMPARE(grid->footerText(8), money_text(jeIn));
    QCOMPARE(grid->footerText(9), quantity_text(slOut));
    QCOMPARE(grid->footerText(10), money_text(jeOut));

    // Down the rows with the keyboard: more are fetched as the grid scrolls.
    grid->setFocus();
    const int before = ds->rowCount();
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY(ds->rowCount() > before);

    const QString shots = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(shots + QStringLiteral("/reports-inout-large.png")));
    }

    // A title click sorts the whole result (every row read then), and the
    // footer still covers it to the cent.
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(8) + 5, h->height() / 2));
    QTRY_COMPARE(qint64(ds->rowCount()), rows);
    QVERIFY(ds->value(0, QStringLiteral("je_r")).toDouble() <= ds->value(ds->rowCount() - 1, QStringLiteral("je_r")).toDouble());
    QCOMPARE(grid->footerText(8), money_text(jeIn));
    QCOMPARE(grid->footerText(10), money_text(jeOut));

    const qint64 peakKb = peak_rss_kb();
    qInfo("result rows %lld; peak resident memory after the sort %lld MB", rows, peakKb / 1024);
    QVERIFY(peakKb > 0);
    QVERIFY2(peakKb < 250 * 1024, qPrintable(QStringLiteral("peak %1 MB").arg(peakKb / 1024)));
}

QTEST_MAIN(TestReportsLarge)
#include "tst_reports_large.moc"
