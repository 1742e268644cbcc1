// The end of a large result in a report window, the operator's way: 50,000
// stock rows in 当前库存金额, 查询 clicked (only the first rows are read), then
// Ctrl+End on the grid, and the scroll bar's slider dragged to the bottom of
// its groove. Both reach the last row of the whole result (the rows counted
// by our own SQL), the last row shows the goods with the highest code and
// its figures, and the footer holds our own sums to the cent. Closing the
// window gives back its rows. Then every fixed report with a 合计 row, on a
// few hundred rows (more than the first batch): Ctrl+End and the scroll bar
// taken to its end leave the last row above the 合计 row. The _pg copy runs
// it on the PostgreSQL test server, where the rows come through a server cursor.
#include "RepTestSupport.h"

#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "reports/RepForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QScopeGuard>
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
constexpr int kDocs = 4186; // documents of each kind and accounts: many batches of rows


int column_of(DataGrid *grid, const QString &field)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The row is on screen and clear of the footer row that lies over the
// bottom of the viewport.
bool row_above_footer(DataGrid *grid, int row, QString *why)
{
    const QRect shown = grid->visualRect(grid->gridModel()->index(row, 0));
    const QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("grid_footer"));
    if (!footer || !footer->isVisible()) {
        *why = QStringLiteral("no footer row shown");
        return false;
    }
    const QRect inGrid(grid->viewport()->mapTo(grid, shown.topLeft()), shown.size());
    *why = QStringLiteral("row %1 at %2..%3, footer from %4, viewport %5 high")
               .arg(row)
               .arg(inGrid.top())
               .arg(inGrid.bottom())
               .arg(footer->geometry().top())
               .arg(grid->viewport()->height());
    return shown.isValid() && shown.top() >= 0 && inGrid.bottom() < footer->geometry().top();
}

// The scroll bar's slider dragged with the mouse below the end of its groove.
void drag_slider_to_end(QScrollBar *bar)
{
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
    void lastRowAboveTheFooter_data();
    void lastRowAboveTheFooter();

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

    // Today's purchase and sales documents with a few returns, approved bank
    // transfers between two accounts, and accounts with an opening balance,
    // for the fixed reports: ten days ago, before the dates they open with.
    const QString today = QDate::currentDate().addDays(-10).toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    c.execute(QStringLiteral("insert into zl_qy_gys(k_code, k_name) values ('G900', 'grid supplier')"));
    c.execute(QStringLiteral("insert into zl_qy_kehu(k_code, k_name) values ('K900', 'grid customer')"));
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) ");
    struct Docs { const char *table, *prefix, *partner, *code; int count; };
    for (const Docs &d : { Docs { "jxc_cg_rk_zhu", "RK", "zl_qy_gys", "G900", kDocs },
             Docs { "jxc_cg_th_zhu", "TH", "zl_qy_gys", "G900", 10 }, Docs { "jxc_xs_ck_zhu", "CK", "zl_qy_kehu", "K900", kDocs },
             Docs { "jxc_xs_th_zhu", "XT", "zl_qy_kehu", "K900", 10 } })
        c.execute(numbers.arg(d.count)
                + QStringLiteral("insert into %1(dh, rq, kid, wid, uid, h_je, ys_je, ws_je) "
                                 "select '%2' || cast(100000 + i as varchar(10)), ?, (select autoid from %3 where k_code='%4'), "
                                 "1, (select autoid from csys_user where usercode='admin'), i * 1.25, i * 1.25, i from n")
                      .arg(QLatin1String(d.table), QLatin1String(d.prefix), QLatin1String(d.partner), QLatin1String(d.code)),
            { today });
    c.execute(numbers.arg(kDocs)
        + QStringLiteral("insert into zl_zhanghu(name, kind, qc_rq, qc_je, wid) "
                         "select 'grid account ' || cast(i as varchar(10)), '银行类', '2000-01-01 00:00:00', i, 1 from n"));
    c.execute(numbers.arg(kDocs)
            + QStringLiteral("insert into a_bank_zhu(dh, rq, je, zhid_c, zhid_r, wid, uid, bit_en) "
                             "select 'YH' || cast(100000 + i as varchar(10)), ?, i * 0.5, "
                             "(select autoid from zl_zhanghu where name='现金'), "
                             "(select autoid from zl_zhanghu where name='grid account 1'), 1, "
                             "(select autoid from csys_user where usercode='admin'), 1 from n"),
        { today });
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
    QString why;
    QVERIFY2(row_above_footer(grid, last, &why), qPrintable(why));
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
    drag_slider_to_end(bar);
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

// Every fixed report with a 合计 row, and the rows its statement gives by
// our own count.
void TestReportsGridEnd::lastRowAboveTheFooter_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("countSql");
    const QString today = QStringLiteral("rq >= '%1 00:00:00' and rq <= '%2 23:59:59'")
                              .arg(QDate::currentDate().addDays(-10).toString(Qt::ISODate),
                                  QDate::currentDate().toString(Qt::ISODate));
    QTest::newRow("采购单据表") << "m_910607" << "Tfrm_jxc_cg_zhu_rep"
                           << QStringLiteral("select (select count(*) from jxc_cg_rk_zhu where %1)"
                                             " + (select count(*) from jxc_cg_th_zhu where %1)")
                                  .arg(today);
    QTest::newRow("销售单据表") << "m_910608" << "Tfrm_jxc_xs_zhu_rep"
                           << QStringLiteral("select (select count(*) from jxc_xs_ck_zhu where %1)"
                                             " + (select count(*) from jxc_xs_th_zhu where %1)")
                                  .arg(today);
    QTest::newRow("银行存取款报表") << "m_910704" << "Tfrm_a_bankrep"
                             << QStringLiteral("select count(*) from a_bank_zhu where %1").arg(today);
    QTest::newRow("现金银行日记账") << "m_910707" << "Tfrm_a_rijirep"
                             << QStringLiteral("select count(*) from va_rijirep where %1").arg(today);
    QTest::newRow("账户余额表") << "m_910708" << "Tfrm_a_rijiyu"
                           << QStringLiteral("select count(distinct zhname) from va_rijirep");
}

void TestReportsGridEnd::lastRowAboveTheFooter()
{
    QFETCH(QString, menu);
    QFETCH(QString, cls);
    QFETCH(QString, countSql);
    const int rows = DM->adoc_main.scalar(countSql).toInt();
    QVERIFY2(rows > 256, "more rows than the first batch");
    frm_main->menuAction(menu)->trigger();
    QWidget *w = nullptr;
    QTRY_VERIFY((w = form_variable(cls)) && w->isVisible());
    const auto closeWindow = qScopeGuard([w] {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *query = w->findChild<QToolButton *>(QStringLiteral("tb_select"));
    QVERIFY(grid && query);
    db::Dataset *ds = grid->dataset();
    // The dates typed from ten days ago (the window opens on today), then 查询.
    if (auto *begin = w->findChild<DateEdit *>(QStringLiteral("dtp_begrq"))) {
        QTest::mouseClick(begin->findChild<QLineEdit *>(), Qt::LeftButton);
        QTRY_VERIFY(begin->hasFocus());
        QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(begin, QDate::currentDate().addDays(-10).toString(Qt::ISODate));
        QTest::keyClick(begin, Qt::Key_Return);
        QTest::mouseClick(query, Qt::LeftButton);
    }
    QTRY_VERIFY(ds->rowCount() > 0);
    QTRY_VERIFY(grid->footerSumsReady());
    QVERIFY(ds->canFetchMore());
    QVERIFY(!grid->footerText(0).isEmpty());

    // Ctrl+End from a clicked cell: the last row, above 合计.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->gridModel()->index(0, 1)).center());
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid->currentIndex().row(), rows - 1);
    QCOMPARE(ds->rowCount(), rows);
    QString why;
    // Checked once the footer's sums and any column they widened are laid out.
    QTRY_VERIFY2(grid->footerSumsReady() && row_above_footer(grid, rows - 1, &why), qPrintable(why));
    // Still there once the view has laid the rows out again (the base class
    // would take the view back to a range without the footer).
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(row_above_footer(grid, rows - 1, &why), qPrintable(why));

    // 查询 again, then the slider dragged to the end of its groove.
    QTest::mouseClick(query, Qt::LeftButton);
    QTRY_VERIFY(ds->rowCount() > 0 && ds->canFetchMore());
    QTRY_VERIFY(grid->footerSumsReady());
    drag_slider_to_end(grid->verticalScrollBar());
    QTRY_COMPARE(ds->rowCount(), rows);
    QTRY_VERIFY2(row_above_footer(grid, rows - 1, &why), qPrintable(why));
    QCoreApplication::processEvents();
    QVERIFY2(row_above_footer(grid, rows - 1, &why), qPrintable(why));
}

QTEST_MAIN(TestReportsGridEnd)
#include "tst_reports_grid_end.moc"
