// The down arrow in the line grid of every line-document editor: in the
// look-up column it opens the hint panel and moves the focus into it (Esc
// closes it again and selects the family's column); in
// another column the receipt-shaped goods documents append a line, the
// order-shaped ones and the stock documents go to the goods column of the
// next line, the settlement and category editors move down in the column.
#include "DocTestSupport.h"

using namespace familytest;

class TestDocDownArrow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void downArrow_data();
    void downArrow();

private:
    DocCase m_case;
};

void TestDocDownArrow::initTestCase()
{
    m_case.start();
}

void TestDocDownArrow::cleanupTestCase()
{
    m_case.stop();
}

void TestDocDownArrow::cleanup()
{
    close_windows();
}

void TestDocDownArrow::downArrow_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("column"); // a column other than the look-up column
    QTest::addColumn<bool>("appends"); // there the arrow appends a line
    QTest::addColumn<int>("columnAfter"); // selected after the arrow on the first of two lines
    QTest::addColumn<int>("escColumn"); // selected when Esc closes the hint panel

    // Receipt-shaped goods documents: a line is added as by 增加行.
    for (const char *cls : { "Tfrm_jxc_cg_rk_zhu", "Tfrm_jxc_cg_th_zhu", "Tfrm_jxc_xs_ck_zhu", "Tfrm_jxc_xs_th_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name) << QString::fromLatin1(cls) << 2 << true << 0 << 3;
    // Order-shaped goods documents and the stock documents: the goods column, then the grid moves.
    for (const char *cls : { "Tfrm_jxc_cg_yd_zhu", "Tfrm_jxc_xs_yd_zhu", "Tfrm_jxc_xs_bj_zhu", "Tfrm_jxc_kc_db_zhu",
             "Tfrm_jxc_kc_pd_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name) << QString::fromLatin1(cls) << 2 << false << 0 << 3;
    // Settlement and category lines: the panel hides and the grid moves.
    QTest::newRow("payable settlement") << "Tfrm_jxc_cg_yy_zhu" << 7 << false << 7 << 3;
    QTest::newRow("receivable settlement") << "Tfrm_jxc_xs_ss_zhu" << 7 << false << 7 << 3;
    QTest::newRow("other income") << "Tfrm_a_qtsr_zhu" << 2 << false << 2 << 1;
    QTest::newRow("expense") << "Tfrm_a_fykz_zhu" << 2 << false << 2 << 1;
}

void TestDocDownArrow::downArrow()
{
    QFETCH(QString, cls);
    QFETCH(int, column);
    QFETCH(bool, appends);
    QFETCH(int, columnAfter);
    QFETCH(int, escColumn);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *panel = w->findChild<QWidget *>(QStringLiteral("Panel_tishi"));
    auto *hint = w->findChild<DataGrid *>(QStringLiteral("DBGridEh_tishi"));
    auto *addRow = w->findChild<QToolButton *>(QStringLiteral("tb_addrow"));
    QVERIFY(grid && panel && hint && addRow);
    db::Dataset *lines = grid->dataset();
    QTest::mouseClick(addRow, Qt::LeftButton);
    QTest::mouseClick(addRow, Qt::LeftButton);
    QCOMPARE(lines->rowCount(), 2);

    // In the look-up column: the hint panel, with the focus; no new line.
    click_cell(grid, 1, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(panel->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), hint);
    QCOMPARE(lines->rowCount(), 2);
    QTest::keyClick(hint, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->selectedColumn(), escColumn);

    // In another column of the first line.
    click_cell(grid, 0, column);
    QCOMPARE(grid->selectedColumn(), column);
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(!panel->isVisible());
    if (appends) {
        QCOMPARE(lines->rowCount(), 3);
        QCOMPARE(lines->currentRow(), 2);
        QCOMPARE(grid->selectedColumn(), 0);
        // The same on the last line.
        click_cell(grid, 2, column);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(lines->rowCount(), 4);
        QCOMPARE(lines->currentRow(), 3);
    } else {
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->currentRow(), 1);
        QCOMPARE(grid->selectedColumn(), columnAfter);
    }
}

QTEST_MAIN(TestDocDownArrow)
#include "tst_doc_down_arrow.moc"
