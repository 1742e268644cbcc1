// Lists that write the rows they show, on one account set with another
// workstation: the list reads its rows, the other workstation then changes
// the record through the same layer, and the list's own write (删除, a row
// typed in place and saved, 状态, 反审核, the opening stock's entry) is
// refused with the reason. Nothing of the other write is lost, nothing of the
// refused one stored, and the list shows the stored record afterwards.
// Rows are clicked and typed, commands clicked on the tool bars.
#include "DocTestSupport.h"

#include "core/CoreForms.h"
#include "core/sysadmin/CodeTree.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "core/sysadmin/Tfrm_sys_set.h"
#include "database/RecordVersion.h"
#include "masterdata/MasterdataForms.h"
#include "masterdata/lists/InlineGridList.h"
#include "reports/ReportsForms.h"
#include "reports/Tfrm_rep_set.h"
#include "settlement/PrepaymentLists.h"
#include "support/GridTyping.h"
#include "warehouse/OpeningStock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace familytest;

namespace {

// The kind of window decides how a record is found, which commands are tried and which delete
// button is clicked. Grid and Inline records are looked up in a dataset by autoid, Tree records by
// the text of their node. Inline lists are also tried with save and toggle, and they share the
// button name tb_Action_del with the trees, while Grid lists use tb_del.
enum class Kind { Grid, Inline, Tree };

// A list window and a record of the test's own in its table ('?' = the
// record's name, %1 a serial for its code).
struct ListMember
{
    const char *cls;
    const char *table;
    // The other workstation renames this column, the save case types into it, and the result is
    // compared through it, so it has to be a text column that the grid shows.
    const char *nameColumn;
    // Statements without %1 pass through arg unchanged. Where bit_en is left out, the table itself
    // must supply 1, because listWriteRefused expects to read 1 after the refused write.
    const char *insert;
    Kind kind;
};

// The data functions hand out indexes into this array, so a new entry gets its cases without
// further code. The account entry takes the smallest autoid of czl_km for kmid, so that table must
// hold at least one row.
const ListMember kLists[] = {
    { "Tfrm_zl_qy_gys", "zl_qy_gys", "k_name", "insert into zl_qy_gys(k_code, k_name) values ('V%1', ?)", Kind::Grid },
    { "Tfrm_zl_qy_kehu", "zl_qy_kehu", "k_name", "insert into zl_qy_kehu(k_code, k_name) values ('W%1', ?)", Kind::Grid },
    { "Tfrm_zl_yg", "zl_yg", "y_name", "insert into zl_yg(y_code, y_name) values ('Y9%1', ?)", Kind::Grid },
    { "Tfrm_zl_ck", "zl_ck", "name", "insert into zl_ck(name, wid, bit_en) values (?, 1, 1)", Kind::Grid },
    { "Tfrm_zl_hp", "zl_hp", "h_name", "insert into zl_hp(h_code, h_name, h_jid) values ('Z%1', ?, 1)", Kind::Grid },
    { "Tfrm_zl_zhanghu", "zl_zhanghu", "name",
        "insert into zl_zhanghu(name, kind, je, kmid) values (?, '银行类', 0, (select min(autoid) from czl_km))",
        Kind::Grid },
    { "Tfrm_zl_bumen", "zl_bumen", "name", "insert into zl_bumen(name) values (?)", Kind::Inline },
    { "Tfrm_zl_h_jldw", "zl_h_jldw", "name", "insert into zl_h_jldw(name) values (?)", Kind::Inline },
    { "Tfrm_zl_hk", "zl_hk", "name", "insert into zl_hk(name, bit_en, bit_cg, bit_xs) values (?, 1, 0, 0)",
        Kind::Inline },
    { "Tfrm_zl_h_pinpai", "zl_h_pinpai", "name", "insert into zl_h_pinpai(name) values (?)", Kind::Inline },
    { "Tfrm_zl_fangshi", "zl_fangshi", "name", "insert into zl_fangshi(name) values (?)", Kind::Inline },
    { "Tfrm_zl_h_kind", "zl_h_kind", "name", "insert into zl_h_kind(pid, code, name, bit_en) values (0, '98%1', ?, 1)",
        Kind::Tree },
    { "Tfrm_zl_qy", "zl_qy", "name", "insert into zl_qy(pid, code, name, bit_en) values (0, '98%1', ?, 1)", Kind::Tree },
};

// The opening-balance grids over the master records: the column typed.
struct BalanceGrid
{
    const char *cls;
    const char *table;
    // There is no bound parameter here. The serial replaces each %1 in the text, so serial 51
    // gives the supplier code P51 and the name 期初51.
    const char *insert;
};

// None of the inserts sets qc_je, the column under test. The amounts compared later come from the
// two writes that compete for it.
const BalanceGrid kBalances[] = {
    { "Tfrm_csh_zl_zhanghu", "zl_zhanghu", "insert into zl_zhanghu(name, kind, je) values ('期初%1', '银行类', 0)" },
    { "Tfrm_csh_zl_qy_gys", "zl_qy_gys", "insert into zl_qy_gys(k_code, k_name) values ('P%1', '期初%1')" },
    { "Tfrm_csh_zl_qy_kehu", "zl_qy_kehu", "insert into zl_qy_kehu(k_code, k_name) values ('Q%1', '期初%1')" },
};

// Searches all widgets below w by object name, which lets one test body press the same command in
// windows of different classes. The result is null when no such button exists.
QToolButton *button(QWidget *w, const QString &name)
{
    return w->findChild<QToolButton *>(name);
}

// The row of the dataset showing the record `key` (column `keyColumn`), -1 when none.
int row_of(db::Dataset *ds, const QString &keyColumn, const QString &key)
{
    // The fetch comes before the count because the loop runs only as far as rowCount, and a record
    // beyond that would be reported as missing.
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        if (ds->value(r, keyColumn).toString() == key)
            return r;
    return -1;
}

// A click needs a cell that is on the screen, and hidden columns have none. The result is -1 when
// all the columns are hidden.
int first_shown_column(DataGrid *g)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->isColumnVisible(c))
            return c;
    return -1;
}

// A click on the row of the record, as the operator picks it.
bool click_row(DataGrid *g, const QString &keyColumn, const QString &key)
{
    // The row is searched for at the moment of the click, since a reload may have moved the
    // record. When it is gone, the -1 stops the expression before click_cell and the caller's
    // QVERIFY fails.
    const int row = row_of(g->dataset(), keyColumn, key);
    return row >= 0 && gridtyping::click_cell(g, row, first_shown_column(g));
}

// Nodes are labelled code, hyphen, name. The hyphen belongs to the search text so that the code
// 981 would not find the node 9811-版本11. The recursive flag takes in nodes below the top level.
// The result is null when nothing matches, which the waiting checks use as "not there yet".
QTreeWidgetItem *node(QTreeWidget *t, const QString &code)
{
    const auto found = t->findItems(code + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// One account set serves all the tests, from initTestCase to cleanupTestCase, so rows left by one
// case are still there for the next. Most tests therefore insert a record of their own with a
// serial in its name or code. The opening stock and settings tests work on rows the account set
// already holds.
class TestListVersions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this after each data row, a failed one included, so the next row does not
    // start with a window that holds rows read earlier.
    void cleanup();

    // Qt Test pairs a slot with the one named like it plus _data and runs it once for each row
    // added there. QFETCH finds the columns by name and type, so both places have to change
    // together.
    void listWriteRefused_data();
    void listWriteRefused();
    void treeNodeEditRefused_data();
    void treeNodeEditRefused();
    void balanceRowRefused_data();
    void balanceRowRefused();
    void prepaymentListRefused_data();
    void prepaymentListRefused();
    void openingStockRefused();
    void adminWriteRefused_data();
    void adminWriteRefused();
    void settingsRefused_data();
    void settingsRefused();

private:
    // Another workstation writes the record through the same layer: claimed
    // at the version it read (none written yet: 0), then changed.
    void otherWrites(const QString &table, const QString &keyColumn, const QVariant &key, const QString &update)
    {
        // A separate connection to the same database plays the other workstation, so its write
        // does not pass through the window being tested.
        auto other = m_case.p->prog->connect(DM->adoc_main.databaseName());
        other->runUnit([&] {
            // The version is read here rather than taken as 0, so the claim also succeeds on a
            // record that has been written before, such as a settings row.
            const qint64 v = db::read_version(*other, table, key);
            // The claim is what makes the version held by the window out of date. With the update
            // alone, the window's version would still match and there would be nothing to refuse.
            db::claim_version(*other, table, keyColumn, key, v, QString(), QString());
            // The statement must contain exactly one question mark, for the key. Table, column and
            // new value are already part of its text.
            other->execute(update, { key });
        });
    }
    // The messages are joined because a command may log its confirmation question as well as the
    // refusal. Callers look for a part of the text, and clear the log first so that an earlier
    // message cannot satisfy the check.
    QString told() const { return m_case.log->texts().join(QLatin1Char('\n')); }

    DocCase m_case;
};

void TestListVersions::initTestCase()
{
    m_case.start(1000);
    // show_form is given class names, so these windows have to be registered before the first test
    // asks for one.
    register_masterdata_forms();
    register_core_forms();
    register_reports_forms();
}

void TestListVersions::cleanupTestCase()
{
    m_case.stop();
}

void TestListVersions::cleanup()
{
    close_windows();
}

void TestListVersions::listWriteRefused_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("command"); // delete, save (a name typed in the row), toggle
    // With six Grid, five Inline and two Tree entries this makes 23 rows: 13 deletes, plus save
    // and toggle for each of the five Inline lists.
    for (int i = 0; i < int(std::size(kLists)); ++i) {
        QTest::addRow("%s delete", kLists[i].cls) << i << QStringLiteral("delete");
        if (kLists[i].kind == Kind::Inline) {
            QTest::addRow("%s save", kLists[i].cls) << i << QStringLiteral("save");
            QTest::addRow("%s toggle", kLists[i].cls) << i << QStringLiteral("toggle");
        }
    }
}

// Works in two halves. First the list writes from an outdated row and must be refused, then the
// same command is repeated on the reloaded row and must succeed. The second half shows that the
// refused list took over the stored version and not just the stored text.
void TestListVersions::listWriteRefused()
{
    QFETCH(int, member);
    QFETCH(QString, command);
    const ListMember &m = kLists[member];
    const QString table = QLatin1String(m.table), column = QLatin1String(m.nameColumn);
    // Static, so that it keeps counting from one data row to the next and codes do not repeat. The
    // first row gets 11, which gives the name 版本11 and, in a tree, the code 9811.
    // treeNodeEditRefused counts from 70, so its 9871 and 9872 stay clear of the codes used here.
    static int serial = 10;
    const QString code = QString::number(++serial);
    // The statement is decoded as UTF-8 because one of them contains Chinese text. The serial goes
    // into the text first, then the name is bound to the question mark.
    m_case.p->c().execute(QString::fromUtf8(m.insert).arg(code), { QString(QStringLiteral("版本") + code) });
    // The highest autoid is the record just inserted, as long as nothing else inserts into the
    // table in between. It is kept as text because row_of compares text.
    const QString id = m_case.p->scalar(QStringLiteral("select max(autoid) from %1").arg(table)).toString();
    const QString mine = m_case.p->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(column, table), { id }).toString();
    auto storedName = [&] {
        return m_case.p->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(column, table), { id }).toString();
    };

    // The list reads its rows.
    QWidget *w = show_form<QWidget>(QLatin1String(m.cls), nullptr);
    QVERIFY(w);
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    DataGrid *grid = w->findChild<DataGrid *>();
    // A null result means that the window shows a grid. The rest of the test branches on this
    // pointer.
    auto *tree = qobject_cast<CodeTreeForm *>(w);
    const QString treeCode = QStringLiteral("98") + code;
    // The record must be on display before the other workstation writes. If the list read it
    // afterwards, it would hold the new version and its write would rightly go through.
    if (tree)
        QTRY_VERIFY(node(tree->TreeView1, treeCode));
    else
        QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0);

    // Another workstation renames the record.
    const QString theirs = mine + QStringLiteral("他");
    otherWrites(table, QStringLiteral("autoid"), id.toLongLong(),
        QStringLiteral("update %1 set %2='%3' where autoid=?").arg(table, column, theirs));

    // The list's write on the row it shows.
    m_case.log->clear();
    // The answer is given again after the log is cleared. It confirms the question a delete asks,
    // without which the command would not reach the write.
    m_case.log->setAnswers(QStringLiteral("yes"));
    if (tree) {
        QTreeWidgetItem *item = node(tree->TreeView1, treeCode);
        // The click is aimed at coordinates in the viewport, so the node is scrolled into view
        // before its rectangle is taken.
        tree->TreeView1->scrollToItem(item);
        QTest::mouseClick(tree->TreeView1->viewport(), Qt::LeftButton, {},
            tree->TreeView1->visualItemRect(item).center());
        // The delete acts on the current node, so the selection has to arrive before the button is
        // pressed.
        QTRY_COMPARE(tree->TreeView1->currentItem(), item);
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_del")), Qt::LeftButton);
    } else if (command == QLatin1String("save")) {
        const int row = row_of(grid->dataset(), QStringLiteral("autoid"), id);
        // The Tab ends the typing in the cell before the save button is clicked.
        QVERIFY(gridtyping::type_cell(grid, row, gridtyping::column_of(grid, column), QStringLiteral("我的"), Qt::Key_Tab));
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
    } else {
        QVERIFY(click_row(grid, QStringLiteral("autoid"), id));
        const bool inlineList = m.kind == Kind::Inline;
        // Only Inline lists are tried with toggle, so the first choice needs no check of the kind.
        // For a delete, the button name depends on whether the list is Inline or Grid.
        const QString name = command == QLatin1String("toggle") ? QStringLiteral("tb_Action_bit_en")
                             : inlineList                       ? QStringLiteral("tb_Action_del")
                                                                : QStringLiteral("tb_del");
        QTest::mouseClick(button(w, name), Qt::LeftButton);
    }
    QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    // A refusal followed by a success message would mislead the operator, so the absence of 成功 is
    // checked as well.
    QVERIFY(!told().contains(QStringLiteral("成功")));

    // The other write stands, nothing of this one is stored.
    QCOMPARE(storedName(), theirs);
    // For toggle this shows that the state was not switched. For delete it also catches a lost
    // record, because a missing row yields no value and toInt turns that into 0.
    QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where autoid=?").arg(table), { id }).toInt(), 1);
    // The list shows the record as stored.
    if (tree) {
        // The node is looked up again on each try, since the tree may have been rebuilt and the
        // earlier item pointer is then invalid. For code 9832 the expected text is 9832-版本32他.
        QTRY_VERIFY(node(tree->TreeView1, treeCode)
            && node(tree->TreeView1, treeCode)->text(0) == treeCode + QLatin1Char('-') + theirs);
    } else {
        // QTRY_VERIFY evaluates the whole expression again until it holds. The dataset may be
        // closed for a moment during the reload, so isOpen is tested first and the row index is
        // not kept from before.
        QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0
            && grid->dataset()->value(row_of(grid->dataset(), QStringLiteral("autoid"), id), column).toString() == theirs);
        // The refused text must not stay behind as a pending edit, or it could be written by a
        // later save.
        QVERIFY(!grid->dataset()->isEditing());
    }

    // Showing the stored record, the list's next write goes through.
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    if (tree) {
        QTreeWidgetItem *item = node(tree->TreeView1, treeCode);
        QTest::mouseClick(tree->TreeView1->viewport(), Qt::LeftButton, {},
            tree->TreeView1->visualItemRect(item).center());
        QTRY_COMPARE(tree->TreeView1->currentItem(), item);
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_del")), Qt::LeftButton);
        QTRY_COMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), { id }).toInt(), 0);
    } else if (command == QLatin1String("save")) {
        const int row = row_of(grid->dataset(), QStringLiteral("autoid"), id);
        QVERIFY(gridtyping::type_cell(grid, row, gridtyping::column_of(grid, column), QStringLiteral("我的"), Qt::Key_Tab));
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
        QTRY_COMPARE(storedName(), QStringLiteral("我的"));
        // Saved again at once: the row keeps the version it wrote.
        m_case.log->clear();
        // The row index from the first save is used again, so this also relies on the save leaving
        // the row in its place.
        QVERIFY(gridtyping::type_cell(grid, row, gridtyping::column_of(grid, column), QStringLiteral("我的2"), Qt::Key_Tab));
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
        QTRY_COMPARE(storedName(), QStringLiteral("我的2"));
    } else if (command == QLatin1String("toggle")) {
        QVERIFY(click_row(grid, QStringLiteral("autoid"), id));
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_bit_en")), Qt::LeftButton);
        // The record was inserted with state 1, so one accepted toggle brings it to 0.
        QTRY_COMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where autoid=?").arg(table), { id }).toInt(), 0);
    } else {
        QVERIFY(click_row(grid, QStringLiteral("autoid"), id));
        QTest::mouseClick(button(w, m.kind == Kind::Inline ? QStringLiteral("tb_Action_del") : QStringLiteral("tb_del")),
            Qt::LeftButton);
        QTRY_COMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), { id }).toInt(), 0);
    }
}

void TestListVersions::treeNodeEditRefused_data()
{
    QTest::addColumn<int>("member");
    // Picks indexes 11 and 12 of kLists, the two Tree entries.
    for (int i = 0; i < int(std::size(kLists)); ++i)
        if (kLists[i].kind == Kind::Tree)
            QTest::newRow(kLists[i].cls) << i;
}

// A code tree's node opened by 修改, renamed by another workstation while
// the dialog shows it: 保存 is refused and the tree shows the stored name.
void TestListVersions::treeNodeEditRefused()
{
    QFETCH(int, member);
    const ListMember &m = kLists[member];
    const QString table = QLatin1String(m.table);
    static int serial = 70;
    const QString code = QString::number(++serial);
    const QString treeCode = QStringLiteral("98") + code;
    m_case.p->c().execute(QString::fromUtf8(m.insert).arg(code), { QString(QStringLiteral("节点") + code) });
    // The record is found by its code, which is unique through the serial, rather than by the
    // highest autoid.
    const QString id = m_case.p->scalar(QStringLiteral("select autoid from %1 where code=?").arg(table), { treeCode }).toString();
    auto storedName = [&] {
        return m_case.p->scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { id }).toString();
    };
    auto *tree = show_form<CodeTreeForm>(QLatin1String(m.cls), nullptr);
    QVERIFY(tree);
    QApplication::setActiveWindow(tree->window());
    QVERIFY(QTest::qWaitForWindowExposed(tree));
    QTRY_VERIFY(node(tree->TreeView1, treeCode));
    QTreeWidgetItem *item = node(tree->TreeView1, treeCode);
    tree->TreeView1->scrollToItem(item);
    QTest::mouseClick(tree->TreeView1->viewport(), Qt::LeftButton, {}, tree->TreeView1->visualItemRect(item).center());
    QTRY_COMPARE(tree->TreeView1->currentItem(), item);

    const QString theirs = QStringLiteral("节点") + code + QStringLiteral("他");
    bool ran = false;
    // The timer is set before the click because the dialog is modal: the click on 修改 does not
    // return until it closes. The lambda runs inside the dialog's own event loop and does all the
    // work there.
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<CodeNodeDialog *>(QApplication::activeModalWidget());
        // If no node dialog is open, the lambda leaves ran at false and the check after the click
        // reports it.
        if (!d)
            return;
        ran = true;
        // The rename happens while the dialog is already showing the node, so the version the
        // dialog holds is the older one.
        otherWrites(table, QStringLiteral("autoid"), id.toLongLong(),
            QStringLiteral("update %1 set name='%2' where autoid=?").arg(table, theirs));
        m_case.log->clear();
        m_case.log->setAnswers(QStringLiteral("yes"));
        QTest::mouseClick(d->Edit_name, Qt::LeftButton);
        QTest::keyClick(d->Edit_name, Qt::Key_End);
        QTest::keyClicks(d->Edit_name, QStringLiteral("X"));
        QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
        // A dialog still open after the refusal has to be closed here, since otherwise the click
        // that opened it would not return and the test would hang.
        if (d->isVisible())
            d->reject();
    });
    QTest::mouseClick(tree->findChild<QToolButton *>(QStringLiteral("tb_Action_up")), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    // The X typed in the dialog must not appear: for serial 71 the stored name is 节点71他, without
    // it.
    QCOMPARE(storedName(), theirs);
    QTRY_VERIFY(node(tree->TreeView1, treeCode) && node(tree->TreeView1, treeCode)->text(0) == treeCode + QLatin1Char('-') + theirs);
}

void TestListVersions::balanceRowRefused_data()
{
    QTest::addColumn<int>("member");
    for (int i = 0; i < int(std::size(kBalances)); ++i)
        QTest::newRow(kBalances[i].cls) << i;
}

// An opening amount typed in the grid and saved, after another workstation
// changed the record (its master-data dialog, say).
void TestListVersions::balanceRowRefused()
{
    QFETCH(int, member);
    const BalanceGrid &b = kBalances[member];
    const QString table = QLatin1String(b.table);
    static int serial = 50;
    m_case.p->c().execute(QString::fromUtf8(b.insert).arg(++serial));
    const QString id = m_case.p->scalar(QStringLiteral("select max(autoid) from %1").arg(table)).toString();
    auto amount = [&] {
        return m_case.p->scalar(QStringLiteral("select qc_je from %1 where autoid=?").arg(table), { id }).toDouble();
    };

    QWidget *w = show_form<QWidget>(QLatin1String(b.cls), nullptr);
    QVERIFY(w);
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0);

    // The three amounts differ so that the stored value tells whose write it was: 77 from the
    // other workstation, 55 from the refused save, 56 from the accepted one.
    otherWrites(table, QStringLiteral("autoid"), id.toLongLong(),
        QStringLiteral("update %1 set qc_je=77 where autoid=?").arg(table));

    m_case.log->clear();
    const int row = row_of(grid->dataset(), QStringLiteral("autoid"), id);
    QVERIFY(gridtyping::type_cell(grid, row, gridtyping::column_of(grid, QStringLiteral("qc_je")), QStringLiteral("55"),
        Qt::Key_Tab));
    QTest::mouseClick(button(w, QStringLiteral("tb_save")), Qt::LeftButton);
    QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    QCOMPARE(amount(), 77.0);
    QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0
        && grid->dataset()->value(row_of(grid->dataset(), QStringLiteral("autoid"), id), QStringLiteral("qc_je")).toDouble() == 77.0);

    // Showing the stored amount, the next save goes through.
    m_case.log->clear();
    // The refusal reloads the grid, so the row is searched for again instead of reusing the
    // earlier index.
    const int again = row_of(grid->dataset(), QStringLiteral("autoid"), id);
    QVERIFY(gridtyping::type_cell(grid, again, gridtyping::column_of(grid, QStringLiteral("qc_je")), QStringLiteral("56"),
        Qt::Key_Tab));
    QTest::mouseClick(button(w, QStringLiteral("tb_save")), Qt::LeftButton);
    QTRY_COMPARE(amount(), 56.0);
}

void TestListVersions::prepaymentListRefused_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("command");
    // Two windows with two commands each make four rows. The partner name must exist in the master
    // data, because the test looks up its autoid by that name.
    for (const char *command : { "delete", "unapprove" }) {
        QTest::addRow("prepayment %s", command) << "Tfrm_jxc_cg_yf_zhu" << "华东五金" << command;
        QTest::addRow("advance receipt %s", command) << "Tfrm_jxc_xs_ys_zhu" << "城东商店" << command;
    }
}

// The prepayment list's own 删除 and 反审核 on the row it shows, after
// another workstation changed that prepayment.
void TestListVersions::prepaymentListRefused()
{
    QFETCH(QString, cls);
    QFETCH(QString, partner);
    QFETCH(QString, command);
    auto *list = purchtest::open_editor<PrepaymentList>(cls);
    QVERIFY(list);
    // The description supplies the table, the procedures, the number prefix and the partner table,
    // so the same body serves prepayments and advance receipts.
    const PrepaymentDesc &s = list->desc();
    const bool unapprove = command == QLatin1String("unapprove");
    // A prepayment of today (approved for 反审核), made through the procedures.
    db::Connection &c = m_case.p->c();
    const QString rq = local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QVariant kid = c.scalar(QStringLiteral("select autoid from %1 where k_name=?").arg(s.partnerTable), { partner });
    // The procedure hands out the document number as its first value. The later steps identify the
    // prepayment by it.
    const QString dh = c.call(s.numbering, { kid, rq, cur_wid, cur_userid, s.prefix }).value(0).toString();
    // The arguments are positional and have to keep the order the procedure expects: number, time,
    // month, partner, memo, amount, account, payment method.
    c.call(s.save, { dh, rq, local_now().toString(QStringLiteral("yyyyMM")), kid, QStringLiteral("mine"), 300,
                       c.scalar(QStringLiteral("select autoid from zl_zhanghu where name='工行'")),
                       c.scalar(QStringLiteral("select min(autoid) from zl_fangshi")) });
    // Approved before the list reads the row. Otherwise the approval itself, and not the other
    // workstation's memo, could be the change that the list has missed.
    if (unapprove)
        c.call(s.header + QStringLiteral("_en"), { dh, cur_userid, rq });
    auto stored = [&](const char *column) {
        return c.scalar(QStringLiteral("select %1 from %2 where dh=?").arg(QLatin1String(column), s.header), { dh }).toString();
    };
    // The list was opened before the prepayment existed, so it has to read again. Waiting for the
    // row makes sure the old version is on display before the other write.
    QTest::mouseClick(list->tb_select, Qt::LeftButton); // the list reads it
    QTRY_VERIFY(row_of(list->dataset(), QStringLiteral("dh"), dh) >= 0);

    otherWrites(s.header, QStringLiteral("dh"), dh, QStringLiteral("update %1 set zhaiyao='theirs' where dh=?").arg(s.header));

    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    QVERIFY(click_row(list->DBGridEh1, QStringLiteral("dh"), dh));
    QToolButton *b = unapprove ? list->tb_bit_shf : list->tb_del;
    // The buttons depend on the selected row, and a click on a disabled button has no effect, so
    // the test waits until the command is open.
    QTRY_VERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这张单据")), qPrintable(told()));
    QVERIFY(!told().contains(QStringLiteral("成功")));

    // Still there, as the other workstation left it; the list shows it so.
    QCOMPARE(stored("zhaiyao"), QStringLiteral("theirs"));
    // The refused command must leave the state as prepared: still approved when 反审核 was refused,
    // still open when 删除 was refused.
    QCOMPARE(stored("bit_en"), unapprove ? QStringLiteral("1") : QStringLiteral("0"));
    // This is read without waiting, so the list has to be up to date by the time the refusal has
    // been logged.
    const int row = row_of(list->dataset(), QStringLiteral("dh"), dh);
    QVERIFY(row >= 0);
    QCOMPARE(list->dataset()->value(row, QStringLiteral("zhaiyao")).toString(), QStringLiteral("theirs"));

    // Showing the stored row, the command goes through.
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    QVERIFY(click_row(list->DBGridEh1, QStringLiteral("dh"), dh));
    QTRY_VERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    if (unapprove)
        QTRY_COMPARE(stored("bit_en"), QStringLiteral("0"));
    else
        QTRY_COMPARE(c.scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(s.header), { dh }).toInt(), 0);
}

// The opening stock's entry dialog, opened on a line by 修改: another
// workstation changes the line, then 保存 is refused and the dialog shows
// the stored line.
void TestListVersions::openingStockRefused()
{
    auto *list = open_from_menu<Tfrm_csh_kucun_zhu>(QStringLiteral("m_920101"), QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    db::Dataset &ds = *list->DBGridEh1->dataset();
    // The test inserts nothing and takes the first line of the list, so the account set must come
    // with opening stock.
    QTRY_VERIFY(ds.isOpen() && ds.rowCount() > 0);
    const QString dh = ds.value(0, QStringLiteral("dh")).toString();
    auto stored = [&](const char *column) {
        return m_case.p->scalar(QStringLiteral("select %1 from jxc_kucun_csh where dh=?").arg(QLatin1String(column)), { dh })
            .toString();
    };
    // The quantity is kept for comparison at the end, since neither the other write nor the two
    // saves should change it.
    const QString qty = stored("h_sl");
    QVERIFY(click_row(list->DBGridEh1, QStringLiteral("dh"), dh));

    QString shownBatch, shownAfterSave, errorShown;
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        auto *d = qobject_cast<Tfrm_csh_kucun_mx *>(QApplication::activeModalWidget());
        if (!d)
            return;
        ran = true;
        // The dialog has already read the line at this point. The other write changes the batch
        // number, the same field that is then typed in the dialog.
        otherWrites(QStringLiteral("jxc_kucun_csh"), QStringLiteral("dh"), dh,
            QStringLiteral("update jxc_kucun_csh set h_pihao='theirs' where dh=?"));
        m_case.log->clear();
        QTest::mouseClick(d->Edit_h_pihao, Qt::LeftButton);
        QTest::keyClicks(d->Edit_h_pihao, QStringLiteral("mine"));
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        // What the dialog shows is copied while it is open, because the checks run after the click
        // has returned and the dialog has closed.
        shownBatch = d->Edit_h_pihao->text();
        errorShown = d->lb_err->text();
        // Showing the stored line, the next save goes through.
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        shownAfterSave = d->lb_err->text();
        d->reject();
    });
    QTest::mouseClick(list->tb_edit, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    QVERIFY(errorShown.contains(QStringLiteral("另一操作员已修改了这条资料")));
    QCOMPARE(shownBatch, QStringLiteral("theirs"));
    QCOMPARE(shownAfterSave, QStringLiteral("保存成功"));
    // The second save succeeded, yet the batch number is still the other workstation's. This
    // proves that the refusal replaced the typed text and that the dialog then saved what it had
    // reloaded.
    QCOMPARE(stored("h_pihao"), QStringLiteral("theirs"));
    QCOMPARE(stored("h_sl"), qty);
}

void TestListVersions::adminWriteRefused_data()
{
    QTest::addColumn<QString>("command");
    // The words carry meaning: a name starting with role selects the role table and window, and
    // one ending in delete presses the delete button.
    for (const char *c : { "operator delete", "operator dialog", "role row", "role ticks", "role delete" })
        QTest::newRow(c) << QString::fromLatin1(c);
}

// The operators' and roles' windows: 删除, the operator's dialog, a role
// renamed in its row, its menu ticks; each after another workstation
// changed that operator or role.
void TestListVersions::adminWriteRefused()
{
    QFETCH(QString, command);
    static int serial = 0;
    const QString n = QString::number(++serial);
    const bool role = command.startsWith(QLatin1String("role"));
    const QString table = role ? QStringLiteral("csys_role") : QStringLiteral("csys_user");
    const QString column = role ? QStringLiteral("name") : QStringLiteral("username");
    if (role)
        m_case.p->c().execute(QStringLiteral("insert into csys_role(name, role_jxc, bit_en) values (?, ';9101', 1)"),
            { QString(QStringLiteral("角色") + n) });
    else
        m_case.p->c().execute(
            QStringLiteral("insert into csys_user(usercode, username, password, wid, roleid, bit_en) values (?, ?, '', 1, 1, 1)"),
            { QString(QStringLiteral("vv") + n), QString(QStringLiteral("操作员") + n) });
    const QString id = m_case.p->scalar(QStringLiteral("select max(autoid) from %1").arg(table)).toString();
    auto stored = [&](const QString &c) {
        return m_case.p->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(c, table), { id }).toString();
    };
    const QString theirs = stored(column) + QStringLiteral("他");
    // For the ticks the other workstation changes the menu list from ;9101 to ;9102, in the other
    // cases it renames the record. The column watched below follows the same choice, so the later
    // checks need no further distinction.
    const QString change = role && command == QLatin1String("role ticks")
        ? QStringLiteral("update csys_role set role_jxc=';9102' where autoid=?")
        : QStringLiteral("update %1 set %2='%3' where autoid=?").arg(table, column, theirs);
    const QString watched = command == QLatin1String("role ticks") ? QStringLiteral("role_jxc") : column;

    QWidget *w = show_form<QWidget>(role ? QStringLiteral("Tfrm_csys_role") : QStringLiteral("Tfrm_csys_user"), nullptr);
    QVERIFY(w);
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0);
    QVERIFY(click_row(grid, QStringLiteral("autoid"), id));
    // Taken before the other write, so that the test can later prove that this write really
    // changed something.
    const QString before = stored(watched);

    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    QString shownInDialog;
    if (command == QLatin1String("operator dialog")) {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<Tfrm_csys_user_edit *>(QApplication::activeModalWidget());
            if (!d)
                return;
            ran = true;
            // The other workstation changes the name while the test types into the code. The
            // dialog must still be refused, because the version covers the whole record and not
            // single fields.
            otherWrites(table, QStringLiteral("autoid"), id.toLongLong(), change);
            QTest::mouseClick(d->Edit_usercode, Qt::LeftButton);
            QTest::keyClick(d->Edit_usercode, Qt::Key_End);
            QTest::keyClicks(d->Edit_usercode, QStringLiteral("x"));
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
            shownInDialog = d->Edit_username->text();
            d->reject();
        });
        // In the operators' window this button opens the dialog for the selected operator. In the
        // roles' window the button of the same name saves.
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
        QVERIFY(ran);
    } else {
        otherWrites(table, QStringLiteral("autoid"), id.toLongLong(), change);
        if (command.endsWith(QLatin1String("delete"))) {
            QTest::mouseClick(button(w, QStringLiteral("tb_Action_del")), Qt::LeftButton);
        } else if (command == QLatin1String("role row")) {
            QVERIFY(gridtyping::type_cell(grid, row_of(grid->dataset(), QStringLiteral("autoid"), id),
                gridtyping::column_of(grid, QStringLiteral("name")), QStringLiteral("mine"), Qt::Key_Tab));
            QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
        } else {
            // This changes the ticks before the save, so that there is something to write that
            // differs from the stored ;9102.
            QTest::mouseClick(button(w, QStringLiteral("tb_Action_all")), Qt::LeftButton);
            QTest::mouseClick(button(w, QStringLiteral("tb_Action_save")), Qt::LeftButton);
        }
    }
    QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    QVERIFY(!told().contains(QStringLiteral("成功")));

    // The other write stands; the window shows it.
    QVERIFY(stored(watched) != before);
    // After a refused delete the record must still exist. A missing one would give an empty text
    // here.
    QCOMPARE(stored(QStringLiteral("autoid")), id);
    if (command == QLatin1String("role ticks")) {
        QCOMPARE(stored(watched), QStringLiteral(";9102"));
        auto *roles = static_cast<Tfrm_csys_role *>(w);
        // After the reload the window must still stand on the same role, or the ticks shown would
        // belong to another one.
        QTRY_COMPARE(roles->currentRoleId(), id);
    } else {
        QCOMPARE(stored(watched), theirs);
        if (command == QLatin1String("operator dialog"))
            QCOMPARE(shownInDialog, theirs);
        QTRY_VERIFY(grid->dataset()->isOpen() && row_of(grid->dataset(), QStringLiteral("autoid"), id) >= 0
            && grid->dataset()->value(row_of(grid->dataset(), QStringLiteral("autoid"), id), column).toString() == theirs);
    }
}

void TestListVersions::settingsRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("system settings") << QStringLiteral("Tfrm_sys_set");
    QTest::newRow("report settings row") << QStringLiteral("Tfrm_rep_set");
}

// The system settings and a report-settings row, changed by another
// workstation after the window read them: the window's write is refused
// and it shows what is stored.
void TestListVersions::settingsRefused()
{
    QFETCH(QString, window);
    QWidget *w = show_form<QWidget>(window, nullptr);
    QVERIFY(w);
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    m_case.log->clear();
    if (window == QLatin1String("Tfrm_sys_set")) {
        auto *s = static_cast<Tfrm_sys_set *>(w);
        const QVariant id = m_case.p->scalar(QStringLiteral("select min(autoid) from sys_set"));
        const int autopz = m_case.p->scalar(QStringLiteral("select bit_autopz from sys_set where autoid=?"), { id }).toInt();
        const int repJd = m_case.p->scalar(QStringLiteral("select rep_jd from sys_set where autoid=?"), { id }).toInt();
        // Waits until the window shows the stored settings, so that it has read them before they
        // change.
        QTRY_COMPARE(s->chk_bit_autopz->isChecked(), autopz != 0);
        otherWrites(QStringLiteral("sys_set"), QStringLiteral("autoid"), id,
            QStringLiteral("update sys_set set bit_autopz=%1 where autoid=?").arg(autopz ? 0 : 1));
        // The window changes a different setting from the one the other workstation wrote. The
        // refusal is still expected, because all the settings share one record.
        QTest::mouseClick(s->chk_rep_jd, Qt::LeftButton);
        QTest::mouseClick(button(w, QStringLiteral("tb_Action_ok")), Qt::LeftButton);
        QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
        QVERIFY(!told().contains(QStringLiteral("成功")));
        QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_autopz from sys_set where autoid=?"), { id }).toInt(), autopz ? 0 : 1);
        QCOMPARE(m_case.p->scalar(QStringLiteral("select rep_jd from sys_set where autoid=?"), { id }).toInt(), repJd);
        // The box must show the flipped value. If the setting was 1, the other workstation stored
        // 0 and the box has to be clear.
        QCOMPARE(s->chk_bit_autopz->isChecked(), autopz == 0);
        // The operator's own click has to be taken back as well, since it was not stored.
        QCOMPARE(s->chk_rep_jd->isChecked(), repJd != 0);
        return;
    }
    auto *e = static_cast<Tfrm_rep_set *>(w);
    const QString table = QStringLiteral("jxc_cg_ydrep_set");
    QTest::mouseClick(e->combox_table->lineEdit(), Qt::LeftButton);
    e->combox_table->lineEdit()->selectAll();
    QTest::keyClicks(e->combox_table->lineEdit(), table);
    QTest::keyClick(e->combox_table->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(e->tableName(), table);
    db::Dataset *ds = e->DBGrid1->dataset();
    // At least two rows are needed, because the test leaves the first row by clicking the second.
    QTRY_VERIFY(ds->isOpen() && ds->rowCount() > 1);
    const QString id = ds->value(0, QStringLiteral("autoid")).toString();
    auto stored = [&] {
        return m_case.p->scalar(QStringLiteral("select frf from %1 where autoid=?").arg(table), { id }).toString();
    };
    otherWrites(table, QStringLiteral("autoid"), id.toLongLong(),
        QStringLiteral("update %1 set frf='theirs' where autoid=?").arg(table));
    // A column typed in the first row, then the next row clicked.
    QVERIFY(gridtyping::type_cell(e->DBGrid1, 0, gridtyping::column_of(e->DBGrid1, QStringLiteral("frf")),
        QStringLiteral("mine"), Qt::Key_Tab));
    // No save button is pressed in this window. Leaving the edited row triggers its write, so the
    // click on the second row is what brings the refusal.
    const QModelIndex next = e->DBGrid1->model()->index(1, first_shown_column(e->DBGrid1));
    QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, e->DBGrid1->visualRect(next).center());
    QTRY_VERIFY2(told().contains(QStringLiteral("另一操作员已修改了这条资料")), qPrintable(told()));
    QCOMPARE(stored(), QStringLiteral("theirs"));
    QTRY_VERIFY(ds->isOpen() && row_of(ds, QStringLiteral("autoid"), id) >= 0
        && ds->value(row_of(ds, QStringLiteral("autoid"), id), QStringLiteral("frf")).toString() == QStringLiteral("theirs"));
}

// Supplies main and runs the private slots in the order of their declaration. The moc output is
// included below it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestListVersions)
#include "tst_list_versions.moc"
