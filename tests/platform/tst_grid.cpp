// The data grid and its routines: models under QAbstractItemModelTester,
// title sort marks and order, footer sums after edits, row colours, pick
// lists, find, Enter in inline grids, fill_picklist, open_grid_query,
// load_tree, the date box and Enter moving the focus along a dialog.
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "platform/DataGrid.h"
#include "platform/QtTranslations.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/TreeLoader.h"
#include "support/GridTyping.h"
#include "support/TestDb.h"
#include "GridTestSupport.h"
#include "support/GridTyping.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// The grid writes its sort mark into the title text itself, so columnTitle() returns the arrow and
// the name together. The title tests put these in front of the field name: up for ascending, down
// for descending.
const QString kUp = QStringLiteral("\u2191");
const QString kDown = QStringLiteral("\u2193");

// Reads the cells through the grid's model, so the order checked is the one on screen and the
// numbers come as the grid formats them. It covers just the rows the model holds at that moment,
// which is the whole list for the in-memory buffers it is used with.
QStringList columnTexts(DataGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.gridModel()->rowCount(); ++r)
        out << g.gridModel()->text(r, col);
    return out;
}

// Three lines in no sorted order, so that a sort in either direction has to move something. The
// h_sl values 10, 2.5 and 100 tell a numeric sort from a text sort, which would put "10" and "100"
// before "2.5". The sums are 112.5 for h_sl and 52.75 for h_je, and the footer test depends on
// them. The caller owns the dataset and has to keep it alive as long as the grid that shows it, so
// the tests declare it before the grid.
std::unique_ptr<db::Dataset> goodsLines()
{
    return gridtest::buffer({QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_sl"), QStringLiteral("h_je")},
                            {{QStringLiteral("B01"), QStringLiteral("螺丝"), 10.0, 45.0},
                             {QStringLiteral("A02"), QStringLiteral("垫片"), 2.5, 7.65},
                             {QStringLiteral("C03"), QStringLiteral("螺母"), 100.0, 0.1}},
                            QStringLiteral("ADOQ_jxc_cg_rk_mx"));
}

// Fills zl_hp with n rows inside one transaction. The codes are padded to five digits (H00000,
// H00001 and so on), so "order by h_code" gives the rows back in the order of i. h_sl runs through
// 0 to 6 again and again, which lets a test work out the expected sum on its own.
void makeGoods(db::Connection &c, int n)
{
    c.runScript(QStringLiteral("create table zl_hp (autoid IDENTITY, h_code varchar(20), h_name varchar(40), h_sl double precision)"));
    db::Transaction t(c);
    for (int i = 0; i < n; ++i)
        c.execute(QStringLiteral("insert into zl_hp (h_code, h_name, h_sl) values (?, ?, ?)"),
                  {QStringLiteral("H%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i), double(i % 7)});
    t.commit();
}
} // namespace

// Most tests here work on an in-memory buffer from gridtest::buffer; those with a _data slot run
// against a scratch database, once for each server row. The usual path is dataset to grid to
// gridModel(): a test changes one end and checks the other. Message boxes are read back from the
// sandbox, so their number and wording can be compared.
class TstGrid : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and again for each data row, so
    // the messages a test counts are its own.
    void init() { m_sandbox = std::make_unique<gridtest::Sandbox>(); }
    // Dropping the sandbox here matters for the order: without it, the assignment in init() would
    // build the new sandbox while the old one was still alive.
    void cleanup() { m_sandbox.reset(); }

    void modelPassesTesterThroughEdits();
    // Qt Test calls the slot named after a test plus _data first, then runs the test once for each
    // row added there. QFETCH in the test reads the "server" column of the current row.
    void modelFetchesOnDemand_data() { testdb::add_server_rows(); }
    void modelFetchesOnDemand();
    void rowsThatFailToReadAreToldOnScreen();
    void titleClickSortsWithMarks();
    void titleClickSortsTextInPinyinOrder();
    void qtStandardTextsInChinese();
    void footerSumsFollowEdits();
    void footerNeverCoversCurrentRow();
    void rowColoursAndCellHook();
    void pickListEditorAndEnterInCell();
    void findSearchesVisibleColumns();
    void multiLevelTitles();
    void enterKeyAppendsInLastColumn();
    void appendRefusedByDatabaseShowsMessage();
    void gridPostReportsResult();
    void fillPicklistAndOpenGridQuery_data() { testdb::add_server_rows(); }
    void fillPicklistAndOpenGridQuery();
    void loadTreeBuildsCodeTree_data() { testdb::add_server_rows(); }
    void loadTreeBuildsCodeTree();
    void dateEditShowsIsoDates();
    void enterMovesAlongDialog();
    void screenshot();

private:
    std::unique_ptr<gridtest::Sandbox> m_sandbox;
};

// There are few comparisons here because the tester does the checking: it listens to the model's
// signals and fails the test when a row count, an index or an insert or remove notice does not
// fit. Each step sends another kind of change through the dataset: append, insert, cancel, remove,
// sort, cell edit and new columns.
void TstGrid::modelPassesTesterThroughEdits()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds->appendRow();
    ds->setField(QStringLiteral("h_code"), QStringLiteral("D04"));
    // The insert goes in above the appended line, and cancel() then takes a pending new line out
    // again, so the model has to announce a removal nobody asked for with removeRow().
    ds->insertRow(1);
    ds->cancel();
    ds->removeRow(0);
    ds->setSort(QStringLiteral("h_code DESC"));
    QVERIFY(grid.gridModel()->setData(grid.gridModel()->index(0, 2), QStringLiteral("3")));
    // New field names replace the whole column set. The grid has to rebuild its columns, and a
    // column without a title of its own shows its field name.
    ds->setFieldNames({QStringLiteral("other")});
    QCOMPARE(grid.columnCount(), 1);
    QCOMPARE(grid.columnTitle(0), QStringLiteral("other"));
}

void TstGrid::modelFetchesOnDemand()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    makeGoods(scratch.connection(), 3000);
    db::Dataset ds(QStringLiteral("adoq_zl_hp"));
    ds.setConnection(&scratch.connection());
    DataGrid grid;
    grid.setFooterVisible(true);
    open_grid_query(&ds, &grid, QStringLiteral("select h_code, h_name, h_sl from zl_hp order by h_code"));
    // Attached after the open: the tester itself fetches inside its reset
    // handler and would then see its own fetch as a change during the reset.
    QAbstractItemModelTester tester(grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Guards the rest of the test: if the open had read all 3000 rows, the footer checks below
    // would prove nothing about rows still unread.
    QVERIFY(grid.gridModel()->rowCount() < 3000);
    QVERIFY(grid.gridModel()->canFetchMore(QModelIndex()));
    grid.resize(400, 300);
    grid.show();
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    // A sum footer covers the whole result without reading it: the engine
    // adds it up over the same statement.
    const int held = ds.rowCount();
    // The footer is set only after the scrolling, with the number of held rows noted just before.
    // If working out the sum fetched rows, the comparison with that number would fail.
    grid.setFooters({2});
    // 3000 rows are 428 full rounds of 0 to 6, each adding 21, and four rows more adding 0 + 1 + 2
    // + 3: 8988 + 6 = 8994. These are whole numbers, so the double comparison is exact.
    double expected = 0;
    for (int i = 0; i < 3000; ++i)
        expected += i % 7;
    QCOMPARE(grid.footerSum(2), expected);
    QCOMPARE(grid.footerText(2), QStringLiteral("%1").arg(expected));
    QCOMPARE(ds.rowCount(), held);
    QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
    // Rows fetched later are in that sum already; a changed row makes the
    // grid add up the rows it holds (all of them).
    ds.fetchMore(100);
    QCOMPARE(grid.footerSum(2), expected);
    // Row 0 held 0 % 7 = 0, so the new sum is 8994 + 1000 = 9994. The engine's sum no longer fits
    // once a line differs from the database; the row count of 3000 below shows that the rest was
    // read for the new sum.
    ds.setValue(0, 2, 1000.0);
    QCOMPARE(grid.footerSum(2), expected - 0 + 1000.0);
    QCOMPARE(ds.rowCount(), 3000);
}

// Scrolling down reads the rows as they come; a row the engine cannot
// produce stops the reading with a message saying how many rows are shown.
void TstGrid::rowsThatFailToReadAreToldOnScreen()
{
    // Runs on the first server in the list only, because the failing statement below is written
    // for the embedded engine.
    testdb::ScratchDatabase scratch(testdb::servers().first());
    db::Dataset ds(QStringLiteral("adoq_rep"));
    ds.setConnection(&scratch.connection());
    DataGrid grid;
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // abs() of the smallest 64-bit integer has no 64-bit result, so the engine raises an error
    // when it reaches g = 2000. The rows 1 to 1999 come out before it.
    open_grid_query(&ds, &grid,
        QStringLiteral("with recursive s(g) as (select 1 union all select g + 1 from s where g < 3000) "
                       "select g, case when g = 2000 then abs(-9223372036854775807 - 1) else g end x from s"));
    // The failing row must lie beyond the first batch. A failure inside that batch makes the open
    // itself throw, and the message tested here would not come up.
    QVERIFY(ds.rowCount() < 2000);
    grid.setFocus();
    // Ctrl+End as often as the rows keep coming.
    QTRY_VERIFY((QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier), !m_sandbox->messages().isEmpty()));
    // The loop above presses Ctrl+End again on each try until a message appears. By then every row
    // before the failing one must be there: 1999, the same number the message names and the model
    // reports.
    QCOMPARE(ds.rowCount(), 1999);
    // A recorded message is a list of strings: the title is at 1, the kind at 2 and the text at 3.
    const QStringList box = m_sandbox->messages().first();
    QCOMPARE(box.value(1), QStringLiteral("提示"));
    QVERIFY2(box.value(3).startsWith(QStringLiteral("其余的行读取失败，表格只显示了已读出的 1999 行（原因："))
                 && box.value(3).endsWith(QStringLiteral("）。请重新查询。")),
        qPrintable(box.value(3)));
    QCOMPARE(grid.gridModel()->rowCount(), 1999);
    // After the failure Ctrl+End simply goes to the last row, number 1998 counted from 0. The
    // failure is told once, so no second message may follow.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(grid.currentIndex().row(), 1998);
    QCOMPARE(m_sandbox->messages().size(), 1);
}

// Clicks on one title go from unsorted to ascending, to descending and back to ascending; there is
// no return to the unsorted order. The sort is carried out by the dataset, which is why sortText()
// and the dataset's own row order are checked beside the grid's cells.
void TstGrid::titleClickSortsWithMarks()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.resize(500, 200);
    grid.show();
    QHeaderView *h = grid.horizontalHeader();
    // The section's position is looked up at each click, so a change of column widths between
    // clicks does no harm. The point lies a few pixels inside the left edge because a header can
    // take a press right on the border as a resize.
    auto clickTitle = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
    };
    clickTitle(0);
    QCOMPARE(grid.columnTitle(0), kUp + QStringLiteral("h_code"));
    QCOMPARE(columnTexts(grid, 0), (QStringList{QStringLiteral("A02"), QStringLiteral("B01"), QStringLiteral("C03")}));
    QCOMPARE(ds->sortText(), QStringLiteral("h_code ASC"));
    clickTitle(0);
    QCOMPARE(grid.columnTitle(0), kDown + QStringLiteral("h_code"));
    QCOMPARE(columnTexts(grid, 0), (QStringList{QStringLiteral("C03"), QStringLiteral("B01"), QStringLiteral("A02")}));
    clickTitle(0);
    QCOMPARE(grid.columnTitle(0), kUp + QStringLiteral("h_code"));
    // Another column: the mark moves, ascending first; numbers by value.
    clickTitle(2);
    QCOMPARE(grid.columnTitle(0), QStringLiteral("h_code"));
    QCOMPARE(grid.columnTitle(2), kUp + QStringLiteral("h_sl"));
    QCOMPARE(columnTexts(grid, 2), (QStringList{QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("100")}));
    // The dataset itself is in that order (what prints and exports).
    QCOMPARE(ds->value(0, QStringLiteral("h_code")).toString(), QStringLiteral("A02"));

    // A window that takes the click itself: no sort, the signal still comes.
    grid.setSortOnTitleClick(false);
    QSignalSpy spy(&grid, &DataGrid::titleClicked);
    clickTitle(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 1);
    QCOMPARE(grid.columnTitle(1), QStringLiteral("h_name"));

    // A closed dataset: nothing happens.
    ds->close();
    // Called directly because title clicks no longer sort in this grid. There is nothing to
    // compare: the test passes if the call returns without throwing on a dataset that is closed.
    grideh_title_sort(ds.get(), &grid, 0);
}

// Chinese text in pinyin order (as the GBK code page orders it), Latin text
// without regard to case, Latin before Chinese.
void TstGrid::titleClickSortsTextInPinyinOrder()
{
    // The first six names stand in Unicode order, so a plain string comparison would leave them as
    // they are and the test would notice. The mixed-case Latin names do the same for case: by code
    // point "Gamma" would come before "alpha2".
    QList<QVariantList> rows;
    const QStringList names{QStringLiteral("刘"), QStringLiteral("张"),    QStringLiteral("李"),     QStringLiteral("杨"),
                            QStringLiteral("王"), QStringLiteral("陈"),    QStringLiteral("beta"),   QStringLiteral("Alpha"),
                            QStringLiteral("alpha2"), QStringLiteral("Gamma"), QStringLiteral("陈晓"), QStringLiteral("曹")};
    for (const QString &n : names)
        rows << QVariantList{n};
    auto ds = gridtest::buffer({QStringLiteral("name")}, rows);
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.resize(300, 400);
    grid.show();
    QHeaderView *h = grid.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
    // By reading this is cao, chen, chen xiao, li, liu, wang, yang, zhang. A name that begins
    // another one comes first, as with 陈 before 陈晓 and "Alpha" before "alpha2".
    const QStringList ascending{QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("beta"),
                                QStringLiteral("Gamma"), QStringLiteral("曹"), QStringLiteral("陈"),
                                QStringLiteral("陈晓"), QStringLiteral("李"),     QStringLiteral("刘"),
                                QStringLiteral("王"),   QStringLiteral("杨"),     QStringLiteral("张")};
    QCOMPARE(columnTexts(grid, 0), ascending);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
    // Turning the list round is a valid expectation only because no two names compare as equal.
    // With equal names, the order among them could differ from a plain reversal.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTexts(grid, 0), descending);
}

// Qt's own dialogs and buttons speak Chinese once the programs install its
// translations.
void TstGrid::qtStandardTextsInChinese()
{
    // The translations have to be in place before the button box is built, since the buttons get
    // their standard texts as they are created. The Yes button is checked by its beginning only,
    // which leaves room for a shortcut letter after the word.
    QVERIFY(install_qt_translations());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QVERIFY(box.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("是")));
}

// Follows one sum through each kind of change: 112.5, then 122.5 when 10 becomes 20, 122.75 with
// the new line's 0.25, and 120.25 once the line with 2.5 is gone. The appended line counts before
// it is posted, so the footer shows what is on screen and not what has been stored.
void TstGrid::footerSumsFollowEdits()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    grid.setFooters({2, 3});
    QCOMPARE(grid.footerSum(2), 112.5);
    QCOMPARE(grid.footerText(3), QStringLiteral("52.75"));
    // A column without a sum has an empty footer. The first column is different:
    // modelFetchesOnDemand finds the label 合计 there.
    QCOMPARE(grid.footerText(1), QString());

    // An edit through the grid, an appended line, a deleted line.
    QVERIFY(grid.gridModel()->setData(grid.gridModel()->index(0, 2), QStringLiteral("20")));
    QCOMPARE(grid.footerSum(2), 122.5);
    ds->appendRow();
    ds->setField(QStringLiteral("h_sl"), 0.25);
    QCOMPARE(grid.footerSum(2), 122.75);
    ds->removeRow(1);
    QCOMPARE(grid.footerSum(2), 120.25);
    // Empty cells count as 0; a text that is no number too.
    ds->setValue(0, 3, QVariant());
    // Of the three lines left, the first was just emptied and the appended one never got an h_je,
    // so only the 0.1 of C03 remains.
    QCOMPARE(grid.footerSum(3), 0.1);
    // The same query shape again keeps the footers; another shape drops them.
    ds->setFieldNames({QStringLiteral("x")});
    QVERIFY(!grid.isFooterSum(2));
}

// The footer lies over the lower part of the grid, so a row can count as visible to the view and
// still be hidden behind it. 40 rows in a window 240 pixels high make sure that the grid has to
// scroll.
void TstGrid::footerNeverCoversCurrentRow()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0')), double(i)};
    auto ds = gridtest::buffer({QStringLiteral("h_code"), QStringLiteral("h_sl")}, rows);
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    grid.setFooters({1});
    grid.resize(300, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto *footer = grid.findChild<QWidget *>(QStringLiteral("grid_footer"));
    QVERIFY(footer && footer->isVisible());
    // Subtracting the viewport's top turns the footer's position into viewport coordinates, the
    // ones visualRect() answers in.
    const int footerTop = footer->geometry().top() - grid.viewport()->geometry().top();
    // Pending events run first, so that scrolling or layout work still waiting is done before the
    // row is measured. The whole row must lie between the top of the viewport and the top of the
    // footer.
    auto currentIsClear = [&] {
        QCoreApplication::processEvents();
        const QRect r = grid.visualRect(grid.currentIndex());
        return r.top() >= 0 && r.bottom() < footerTop;
    };
    grid.setCurrentIndex(grid.gridModel()->index(0, 0));
    grid.scrollToTop();
    // Arrowing down past the last row shown, jumping to the end, appending a line.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.selectedRow(), 12);
    QVERIFY(currentIsClear());
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid.selectedRow(), 39);
    QVERIFY(currentIsClear());
    QVERIFY(grid_append(&grid));
    QCOMPARE(grid.selectedRow(), 40);
    QVERIFY(currentIsClear());
    // A line appended by the window itself (the goods picker filling a document).
    grid.scrollToTop();
    // Here the dataset is changed without the grid being asked. The grid has to follow the
    // dataset's new current row, and since it was just scrolled to the top, it also has to bring
    // row 41 into view.
    ds->appendRow();
    QCOMPARE(grid.selectedRow(), 41);
    QVERIFY(currentIsClear());
}

// Stripes count records from 1, so model row 0 is record 1. grideh_row_color gives odd records
// white, and grid_draw_cell, called afterwards, takes over with the opposite stripes and also sets
// the colours of the selection.
void TstGrid::rowColoursAndCellHook()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    auto bg = [&](int row, int col) { return grid.gridModel()->index(row, col).data(Qt::BackgroundRole).value<QColor>(); };
    grideh_row_color(&grid);
    QCOMPARE(bg(0, 0), QColor(255, 255, 255)); // record 1: odd, white
    QCOMPARE(bg(1, 0), QColor(255, 240, 202));
    grid_draw_cell(&grid);
    QCOMPARE(bg(0, 0), QColor(255, 240, 202)); // the opposite parity
    QCOMPARE(bg(1, 0), QColor(255, 255, 255));
    QCOMPARE(grid.palette().color(QPalette::Highlight), QColor(0, 255, 255));
    QCOMPARE(grid.palette().color(QPalette::HighlightedText), QColor(Qt::black));
    // The hook changes colours through its reference arguments. A cell it leaves alone keeps its
    // stripe, as the last check shows for the cell beside the red one.
    grid.setCellColourHook([](int row, int col, QColor &background, QColor &text) {
        if (row == 2 && col == 1) {
            background = Qt::red;
            text = Qt::white;
        }
    });
    QCOMPARE(bg(2, 1), QColor(Qt::red));
    QCOMPARE(grid.gridModel()->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(bg(2, 0), QColor(255, 240, 202));
}

void TstGrid::pickListEditorAndEnterInCell()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    grid.setPickList(1, {QStringLiteral("螺丝"), QStringLiteral("弹簧")});
    QList<int> seenKeys;
    // Returning false lets the grid go on with the key after the hook has seen it; returning true,
    // as the hook at the end of this test does for Key_Down, keeps it from the grid.
    grid.setKeyHook([&](QKeyEvent *e) {
        seenKeys << e->key();
        return false;
    });
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    grid.edit(grid.currentIndex());
    // Item views make their editors children of the viewport, so the box is looked up there, and
    // only after edit() has opened it.
    auto *box = grid.viewport()->findChild<QComboBox *>(QStringLiteral("picklist_editor"));
    QVERIFY(box);
    QCOMPARE(box->count(), 2);
    box->setCurrentIndex(1);
    // Enter commits the cell, then reaches the grid (its hook, then the next column).
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(ds->value(0, 1).toString(), QStringLiteral("弹簧"));
    // Enter stores the cell in the dataset but does not post the line, which stays in edit state.
    QVERIFY(ds->isEditing());
    QCOMPARE(seenKeys, QList<int>{Qt::Key_Return});
    QCOMPARE(grid.selectedColumn(), 2);
    // Typed into, the pick list's box replaces what the cell showed, as a
    // text cell does.
    QVERIFY(gridtyping::type_cell(&grid, 0, 1, QStringLiteral("螺丝")));
    QCOMPARE(ds->value(0, 1).toString(), QStringLiteral("螺丝"));
    // 钉 is not in the pick list: the list offers values but does not limit what can be typed.
    QVERIFY(gridtyping::type_cell(&grid, 0, 1, QStringLiteral("钉")));
    QCOMPARE(ds->value(0, 1).toString(), QStringLiteral("钉"));
    // The hook can take a key for itself.
    grid.setKeyHook([](QKeyEvent *e) { return e->key() == Qt::Key_Down; });
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.selectedRow(), 0);
}

void TstGrid::findSearchesVisibleColumns()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setColumnVisible(0, false);
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    // The current cell 螺丝 contains the text too, yet the hit is 螺母 in row 2, so the search begins
    // after the current cell and not on it.
    QVERIFY(grid.findNext(QStringLiteral("螺")));
    QCOMPARE(grid.selectedRow(), 2);
    QCOMPARE(grid.selectedColumn(), 1);
    // Hidden columns are not searched.
    QVERIFY(!grid.findNext(QStringLiteral("A02")));
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    // Part of the shown text is enough: "7.6" finds 7.65 in row 1, two columns further on.
    QVERIFY(grid.findNext(QStringLiteral("7.6")));
    QCOMPARE(grid.selectedColumn(), 3);

    // Ctrl+F opens the dialog; a miss is told.
    grid.show();
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    // The key click below does not return while the modal dialog is open, so the steps inside it
    // are queued beforehand and run from the dialog's own event loop. They must end by closing the
    // dialog, or the key click would never come back.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->objectName(), QStringLiteral("grid_find_dialog"));
        dlg->findChild<QLineEdit *>(QStringLiteral("find_text"))->setText(QStringLiteral("不存在"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("find_next")), Qt::LeftButton);
        dlg->findChild<QLineEdit *>(QStringLiteral("find_text"))->setText(QStringLiteral("垫片"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("find_next")), Qt::LeftButton);
        dlg->reject();
    });
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(grid.selectedRow(), 1);
    QCOMPARE(m_sandbox->messageTexts(), QStringList{QStringLiteral("没有找到“不存在”。")});
}

// The bar in a title separates its levels: 数量 is shared by both columns, with 基本 and 金额 under it.
// The header's height hint is compared instead of fixed pixels, because fonts differ between
// machines. Grabbing the grid makes the header really paint the levels.
void TstGrid::multiLevelTitles()
{
    auto ds = goodsLines();
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.show();
    const int single = grid.horizontalHeader()->sizeHint().height();
    grid.setColumnTitle(2, QStringLiteral("数量|基本"));
    grid.setColumnTitle(3, QStringLiteral("数量|金额"));
    const int twoLevel = grid.horizontalHeader()->sizeHint().height();
    QVERIFY(twoLevel > single);
    const QImage img = grid.grab().toImage();
    QVERIFY(!img.isNull());
    // A list that shows such a title as typed: one line again.
    grid.setMultiLevelTitles(false);
    QVERIFY(grid.horizontalHeader()->sizeHint().height() < twoLevel);
    QCOMPARE(grid.columnTitle(2), QStringLiteral("数量|基本"));
}

// grid_enter_key returns true for a key it has dealt with, so it can serve directly as the key
// hook's answer. Enter moves from column 1 to 2, and in the last column it appends a line and
// starts again at the first visible column. Tab is not its business and gives false.
void TstGrid::enterKeyAppendsInLastColumn()
{
    auto ds = gridtest::buffer({QStringLiteral("autoid"), QStringLiteral("Name"), QStringLiteral("bit_name")},
                               {{1, QStringLiteral("默认"), QStringLiteral("使用")}});
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    grid.setColumnVisible(0, false);
    grid.setKeyHook([&grid](QKeyEvent *e) { return grid_enter_key(&grid, e->key()); });
    grid.show();
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(grid.selectedColumn(), 2);
    QCOMPARE(ds->rowCount(), 1);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(ds->rowCount(), 2);
    QCOMPARE(grid.selectedRow(), 1);
    QCOMPARE(grid.selectedColumn(), 1); // column 0 is hidden: the first shown one
    QVERIFY(!grid_enter_key(&grid, Qt::Key_Tab));
}

void TstGrid::appendRefusedByDatabaseShowsMessage()
{
    auto ds = gridtest::buffer({QStringLiteral("Name")}, {{QStringLiteral("甲")}});
    DataGrid grid;
    grid.setDataset(ds.get());
    grid.setReadOnly(false);
    // The writer stands in for the database: it is handed the row to store and refuses by throwing
    // a DbError. The check for Inserted lets the stored 甲 pass and hits only a new line with the
    // same name.
    grid.setRowWriter([](db::Dataset *d, int row) {
        if (d->value(row, 0).toString() == QStringLiteral("甲") && d->rowState(row) == db::Dataset::RowState::Inserted)
            throw db::DbError(QStringLiteral("UNIQUE constraint failed"), QString(), db::DbError::Kind::Unique);
        // Any other refusal is not a duplicate: it keeps the engine's reason.
        if (d->value(row, 0).toString() == QStringLiteral("丙"))
            throw db::DbError::fault(db::DbError::Kind::DiskFull, QStringLiteral("database or disk is full"),
                                     QStringLiteral("/data/yanshi.db"), true);
    });
    QVERIFY(grid_append(&grid));
    ds->setField(QStringLiteral("Name"), QStringLiteral("甲"));
    // Appending has to store the pending line first. When that is refused no new line is added, so
    // the count stays at 2 until the name is one the writer accepts; then it becomes 3.
    QVERIFY(!grid_append(&grid));
    QCOMPARE(ds->rowCount(), 2);
    QVERIFY(ds->isEditing()); // the duplicate stays for correction
    const auto msgs = m_sandbox->messages();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.first().value(1), QStringLiteral("提示"));
    QCOMPARE(msgs.first().value(2), QStringLiteral("error"));
    QCOMPARE(msgs.first().value(3), QStringLiteral("名称或编码重复！请重新录入名称或编码。"));
    ds->setField(QStringLiteral("Name"), QStringLiteral("丙"));
    QVERIFY(!grid_append(&grid));
    QCOMPARE(ds->rowCount(), 2);
    QCOMPARE(m_sandbox->messages().last().value(3),
             // The file by its name, without the machine's folders.
             QStringLiteral("保存失败！（原因：数据库文件 yanshi.db 所在的磁盘已满，数据没有保存。请清理该磁盘的空间后重试。"
                            "（database or disk is full））"));
    ds->setField(QStringLiteral("Name"), QStringLiteral("乙"));
    QVERIFY(grid_append(&grid));
    QCOMPARE(ds->rowCount(), 3);
}

// grid_post tells the user about success as well as failure, while grid_append speaks up only on
// failure. The second call finds no edit pending and still reaches the writer, which is how the
// refusal comes about.
void TstGrid::gridPostReportsResult()
{
    auto ds = gridtest::buffer({QStringLiteral("Name")}, {{QStringLiteral("甲")}});
    DataGrid grid;
    grid.setDataset(ds.get());
    QStringList written;
    bool refuse = false;
    grid.setRowWriter([&](db::Dataset *d, int row) {
        if (refuse)
            throw db::DbError(QStringLiteral("refused"));
        written << d->value(row, 0).toString();
    });
    ds->setField(QStringLiteral("Name"), QStringLiteral("丙"));
    QVERIFY(grid_post(&grid));
    QCOMPARE(written, QStringList{QStringLiteral("丙")});
    QVERIFY(!ds->isEditing());
    refuse = true;
    QVERIFY(!grid_post(&grid));
    QCOMPARE(m_sandbox->messageTexts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存失败！（原因：refused）")}));
}

void TstGrid::fillPicklistAndOpenGridQuery()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    // The rows cover a disabled entry, which the bit_en condition must leave out, and a name with
    // an apostrophe, which has to survive both the bound insert and the way into the pick list.
    c.runScript(QStringLiteral("create table zl_hk (autoid IDENTITY, name varchar(20), bit_en integer)"));
    for (const auto &[name, en] : {std::pair{"默认", 1}, {"红色", 1}, {"停用", 0}, {"O'Brien", 1}})
        c.execute(QStringLiteral("insert into zl_hk (name, bit_en) values (?, ?)"), {QString::fromUtf8(name), en});
    db::Dataset pub(QStringLiteral("adoq_pub"));
    pub.setConnection(&c);
    db::Dataset lines(QStringLiteral("adoq_zl_hk"));
    lines.setConnection(&c);
    DataGrid grid;
    open_grid_query(&lines, &grid, QStringLiteral("select autoid, name, bit_en from zl_hk order by autoid"));
    QCOMPARE(grid.dataset(), &lines);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(lines.rowCount(), 4);
    // The list is read through a second dataset, so the grid's own lines stay open and untouched.
    // The query must name its value column zhi; without that alias the call throws a DbError, and
    // a column number outside the grid throws std::out_of_range.
    fill_picklist(&grid, 1, &pub, QStringLiteral("select name as zhi from zl_hk where bit_en=? order by autoid"), {1});
    QCOMPARE(grid.pickList(1), (QStringList{QStringLiteral("默认"), QStringLiteral("红色"), QStringLiteral("O'Brien")}));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, fill_picklist(&grid, 3, &pub, QStringLiteral("select name as zhi from zl_hk")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, fill_picklist(&grid, 0, &pub, QStringLiteral("select name from zl_hk")));
}

// load_tree builds the tree from the id and pid of each row. A row whose pid matches no id, here
// 99, is not lost but goes to the top level, which makes three top items out of two roots and one
// orphan.
void TstGrid::loadTreeBuildsCodeTree()
{
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    c.runScript(QStringLiteral("create table zl_h_kind (autoid IDENTITY, id integer, pid integer, code varchar(20), caption varchar(40), bit_en integer)"));
    const QList<QVariantList> rows = {
        {1, 0, QStringLiteral("0001"), QStringLiteral("0001-五金"), 1},
        {2, 1, QStringLiteral("0001001"), QStringLiteral("0001001-螺丝"), 1},
        {3, 1, QStringLiteral("0001002"), QStringLiteral("0001002-螺母"), 0},
        {4, 0, QStringLiteral("0002"), QStringLiteral("0002-电器"), 0},
        {5, 99, QStringLiteral("0003001"), QStringLiteral("0003001-孤儿"), 1},
    };
    for (const QVariantList &r : rows)
        c.execute(QStringLiteral("insert into zl_h_kind (id, pid, code, caption, bit_en) values (?, ?, ?, ?, ?)"), r);
    db::Dataset q(QStringLiteral("adoq_zl_h_kind"));
    q.setConnection(&c);
    QTreeWidget tree;
    QSignalSpy changed(&tree, &QTreeWidget::currentItemChanged);
    load_tree(&q, QStringLiteral("select * from zl_h_kind order by code asc"), &tree);
    QCOMPARE(tree.topLevelItemCount(), 3); // two roots and the orphan
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("0001-五金"));
    QCOMPARE(root->childCount(), 2);
    // Children come in reverse row order.
    QCOMPARE(root->child(0)->text(0), QStringLiteral("0001002-螺母"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("0001001-螺丝"));
    // bit_en decides first: a row with 0 gets 57, whether it is the root 0002 or the child
    // 0001002. Among those with 1, the root has 40 and its child 47.
    QCOMPARE(root->data(0, tree_loader::ImageRole).toInt(), 40);
    QCOMPARE(root->child(1)->data(0, tree_loader::ImageRole).toInt(), 47);
    QCOMPARE(root->child(0)->data(0, tree_loader::ImageRole).toInt(), 57);
    QCOMPARE(tree.topLevelItem(1)->data(0, tree_loader::ImageRole).toInt(), 57);
    QCOMPARE(root->child(0)->data(0, tree_loader::SelectedImageRole).toInt(), 33);
    // The bookmark leads back to the row.
    const int row = root->child(0)->data(0, tree_loader::RowRole).toInt();
    QCOMPARE(q.value(row, QStringLiteral("code")).toString(), QStringLiteral("0001002"));
    // The lookup takes an id as text and no tree, so its answer depends on what load_tree recorded
    // before.
    QCOMPARE(tree_loader::node_for_id(QStringLiteral("2")), root->child(1));
    QCOMPARE(tree.currentItem(), root);
    QVERIFY(changed.count() >= 1);

    // An empty result: an empty tree, nothing selected.
    load_tree(&q, QStringLiteral("select * from zl_h_kind where 1=0"), &tree);
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(!tree.currentItem());
    QVERIFY_THROWS_EXCEPTION(db::DbError, load_tree(&q, QStringLiteral("select code from zl_h_kind"), &tree));
}

// A time behind the date is accepted and dropped. A text in another form is refused with false and
// leaves the date as it was, here the leap day 2024-02-29.
void TstGrid::dateEditShowsIsoDates()
{
    DateEdit edit;
    QVERIFY(edit.calendarPopup());
    QVERIFY(edit.setIsoText(QStringLiteral("2024-02-29 13:45:00")));
    QCOMPARE(edit.isoText(), QStringLiteral("2024-02-29"));
    QCOMPARE(edit.text(), QStringLiteral("2024-02-29"));
    QVERIFY(!edit.setIsoText(QStringLiteral("29.02.2024")));
    QCOMPARE(edit.date(), QDate(2024, 2, 29));
}

// Focus follows the order in which the controls are created, which is also their order in the
// layout: kid, lxr, rq, own, tel. The last one is there so that Enter in the excluded field would
// have somewhere to go if the exclusion did not hold.
void TstGrid::enterMovesAlongDialog()
{
    QDialog dlg;
    auto *kid = new QComboBox(&dlg);
    kid->setObjectName(QStringLiteral("combox_kid"));
    kid->setEditable(true);
    auto *lxr = new QLineEdit(&dlg);
    lxr->setObjectName(QStringLiteral("edit_lxr"));
    auto *rq = new DateEdit(&dlg);
    rq->setObjectName(QStringLiteral("dtp_fk_rq"));
    auto *own = new QLineEdit(&dlg);
    own->setObjectName(QStringLiteral("edit_own"));
    auto *tel = new QLineEdit(&dlg);
    tel->setObjectName(QStringLiteral("edit_tel"));
    auto *layout = new QVBoxLayout(&dlg);
    for (QWidget *w : {static_cast<QWidget *>(kid), static_cast<QWidget *>(lxr), static_cast<QWidget *>(rq),
                       static_cast<QWidget *>(own), static_cast<QWidget *>(tel)})
        layout->addWidget(w);
    // The object belongs to the dialog as its parent and is deleted with it, so no pointer is
    // kept.
    new EnterMovesFocus(&dlg);
    EnterMovesFocus::exclude(own);
    int ownEnters = 0;
    connect(own, &QLineEdit::returnPressed, &dlg, [&] { ++ownEnters; });
    dlg.show();
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no target.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    kid->setFocus();
    // The key goes to whatever widget really has the focus, because an editable combo box and a
    // date box are each made of more than one widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), lxr);
    QTest::keyClick(lxr, Qt::Key_Return);
    QTRY_VERIFY(rq->hasFocus());
    // The Enter key of the number pad is a key code of its own, separate from Return, and has to
    // move the focus as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(QApplication::focusWidget(), own);
    // A control that gives Enter its own meaning keeps it.
    QTest::keyClick(own, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), own);
    QCOMPARE(ownEnters, 1);
}

// Without ZQ_GRID_SCREENSHOT this only checks that a complete window can be painted; with it, the
// picture is saved under the path given there. The dataset is declared before the window, so it
// outlives the grid, which is deleted as the window's child.
void TstGrid::screenshot()
{
    auto ds = goodsLines();
    QWidget window;
    window.setWindowTitle(QStringLiteral("采购入库"));
    auto *grid = new DataGrid(&window);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataset(ds.get());
    grid->setColumnTitle(0, QStringLiteral("货品编码"));
    grid->setColumnTitle(1, QStringLiteral("货品名称"));
    grid->setColumnTitle(2, QStringLiteral("数量|基本数量"));
    grid->setColumnTitle(3, QStringLiteral("数量|金额"));
    grid->setFooters({2, 3});
    // The sort is called after the titles are set, so its mark goes in front of the Chinese title
    // and shows in the picture.
    grideh_title_sort(ds.get(), grid, 1);
    grid->setCurrentIndex(grid->gridModel()->index(1, 1));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    window.resize(460, 220);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString out = qEnvironmentVariable("ZQ_GRID_SCREENSHOT");
    const QImage img = window.grab().toImage();
    QVERIFY(!img.isNull());
    if (!out.isEmpty())
        QVERIFY(img.save(out));
}

// Widgets need a full QApplication, which this macro creates; the dataset tests get by with
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TstGrid)
#include "tst_grid.moc"
