// The end of a large result in a report window, the operator's way: 50,000
// stock rows in 当前库存金额, 查询 clicked (only the first rows are read), then
// Ctrl+End on the grid, and the scroll bar's slider dragged to the bottom of
// its groove. Both reach the last row of the whole result (the rows counted
// by our own SQL), the last row shows the goods with the highest code and
// its figures, and the footer holds our own sums to the cent. Closing the
// window gives back its rows. The _pg copy runs it on the PostgreSQL test
// server, where the rows come through a server cursor.
#include "RepTestSupport.h"

#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "reports/RepForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QtTest>
#include <cmath>

namespace {

using reptest::money_text;
using reptest::quantity_text;

constexpr int kGoods = 50000;


int column_of(DataGrid *grid, const QString &field)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Our own figures of the stock rows, read row by row in whole units.
struct Expected
{
    qint64 rows = 0, quantity = 0, amount = 0;
    QString lastCode;
    qint64 lastQuantity = 0, lastAmount = 0;
};

Expected expected_figures()
{
    Expected e;
    DM->adoc_main.forEachRow(QStringLiteral("select H.h_code, S.kc_sl, S.kc_je from jxc_kucun_hz S "
                                            "join zl_hp H on H.autoid=S.hid where S.kc_sl<>0 order by H.h_code"),
        {}, [&](const QSqlQuery &q) {
            ++e.rows;
            e.lastCode = q.value(0).toString();
            e.lastQuantity = std::llround(q.value(1).toDouble() * 10000);
            e.lastAmount = std::llround(q.value(2).toDouble() * 100);
            e.quantity += e.lastQuantity;
            e.amount += e.lastAmount;
        });
    return e;
}

} // namespace

class TestReportsGridEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void endOfTheResultIsReached();

private:
    RepForm *openAndQuery();
    void checkLastRow(RepForm *w, const Expected &e);

    std::unique_ptr<coretest::InstalledProgram> m_prog;
};

void TestReportsGridEnd::initTestCase()
{
    m_prog = reptest::start_reports_program(testdb::quick_install_options());
    coretest::set_admin_context();
    cur_wcode = QStringLiteral("1001");
    right_select = right_excel = right_print = right_sheji = right_colset = true;
    // 50,000 goods in stock in the head warehouse; their codes are a
    // permutation of 100000..149999, so the last row is not the last written.
    db::Connection &c = DM->adoc_main;
    c.execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
        "insert into zl_hp(h_code, h_name, h_xh) "
        "select cast(100000 + (i*7919) %% %1 as varchar(10)), 'grid goods ' || cast(i as varchar(10)), 'M' || cast(i %% 13 as varchar(10)) from n")
                  .arg(kGoods)
                  .replace(QStringLiteral("%%"), QStringLiteral("%")));
    c.execute(QStringLiteral(
        "insert into jxc_kucun_hz(hid, ckid, hkid, kc_sl, kc_je) "
        "select H.autoid, C.autoid, K.autoid, (H.autoid %% 97) + 1.25, (H.autoid * 37 %% 100000) * 0.01 "
        "from zl_hp H cross join zl_ck C cross join zl_hk K "
        "where H.h_name like 'grid goods %%' and C.name='总仓' and K.name='无'")
                  .replace(QStringLiteral("%%"), QStringLiteral("%")));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from jxc_kucun_hz")).toInt(), kGoods);
}

void TestReportsGridEnd::cleanupTestCase()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prog.reset();
}

RepForm *TestReportsGridEnd::openAndQuery()
{
    frm_main->menuAction(QStringLiteral("m_920202"))->trigger();
    RepForm *w = nullptr;
    [&] { QTRY_VERIFY((w = form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunjerep"))) && w->isVisible()); }();
    if (!w)
        return nullptr;
    w->resize(1000, 600);
    if (w->combox_rep->currentText() != QStringLiteral("货品库存汇总")) {
        w->combox_rep->lineEdit()->selectAll();
        QTest::keyClicks(w->combox_rep->lineEdit(), QStringLiteral("货品库存汇总"));
    }
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    return w;
}

void TestReportsGridEnd::checkLastRow(RepForm *w, const Expected &e)
{
    DataGrid *grid = w->DBGridEh1;
    db::Dataset *ds = w->dataset();
    const int last = int(e.rows) - 1;
    QCOMPARE(qint64(ds->rowCount()), e.rows);
    QVERIFY(!ds->canFetchMore());
    // On screen, clear of the footer row that lies over the viewport's bottom.
    const QRect shown = grid->visualRect(grid->gridModel()->index(last, 0));
    const QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("grid_footer"));
    QVERIFY(footer);
    QVERIFY2(shown.top() >= 0 && grid->viewport()->mapTo(grid, shown.bottomLeft()).y() < footer->geometry().top(),
        qPrintable(QStringLiteral("last row at %1..%2").arg(shown.top()).arg(shown.bottom())));
    // Its figures as the grid shows them.
    DatasetModel *m = grid->gridModel();
    QCOMPARE(m->text(last, column_of(grid, QStringLiteral("h_code"))), e.lastCode);
    QCOMPARE(m->text(last, column_of(grid, QStringLiteral("kc_sl"))), quantity_text(e.lastQuantity));
    QCOMPARE(m->text(last, column_of(grid, QStringLiteral("kc_je"))), money_text(e.lastAmount));
    QCOMPARE(grid->footerText(column_of(grid, QStringLiteral("kc_sl"))), quantity_text(e.quantity));
    QCOMPARE(grid->footerText(column_of(grid, QStringLiteral("kc_je"))), money_text(e.amount));
}

void TestReportsGridEnd::endOfTheResultIsReached()
{
    const Expected e = expected_figures();
    QCOMPARE(e.rows, qint64(kGoods));
    QCOMPARE(e.lastCode, QStringLiteral("149999"));

    RepForm *w = openAndQuery();
    QVERIFY(w);
    DataGrid *grid = w->DBGridEh1;
    db::Dataset *ds = w->dataset();
    QTRY_VERIFY(ds->rowCount() > 0);
    QTRY_VERIFY(grid->footerSumsReady());
    QVERIFY2(ds->canFetchMore(), "only the first rows are read at the query");
    QVERIFY(ds->rowCount() < kGoods);

    // Ctrl+End on the grid, a cell of it clicked first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel()->index(0, 1)).center());
    QCOMPARE(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->currentIndex().row(), kGoods - 1);
    QCOMPARE(ds->currentRow(), kGoods - 1);
    checkLastRow(w, e);
    // And back to the first row.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTRY_COMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);

    // 查询 again reads the first rows only; the slider dragged to the
    // bottom of the scroll bar shows the last rows of the whole result.
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QTRY_VERIFY(ds->rowCount() > 0 && ds->rowCount() < kGoods);
    QTRY_VERIFY(grid->footerSumsReady());
    QScrollBar *bar = grid->verticalScrollBar();
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
    QVERIFY(handle.isValid() && groove.isValid());
    const QPoint from = handle.center();
    const QPoint to(from.x(), groove.bottom() + handle.height());
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(bar, from + (to - from) * step / 4);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    QTRY_COMPARE(ds->rowCount(), kGoods);
    QTRY_COMPARE(bar->value(), bar->maximum());
    checkLastRow(w, e);

    // A closed report window gives back its rows.
    QTest::mouseClick(w->tb_close, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunjerep")));
    QCOMPARE(DM_JXC_KC->adoq_jxc_kucunjerep.rowCount(), 0);
    QVERIFY(!DM_JXC_KC->adoq_jxc_kucunjerep.isOpen());
}

QTEST_MAIN(TestReportsGridEnd)
#include "tst_reports_grid_end.moc"
