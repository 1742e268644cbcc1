// The inline-grid master-data lists and the code-tree master data against
// a copy of the demonstration installation, table-driven over the members;
// and every menu item and navigation button of the administration and
// master-data windows opens its window.
#include "sysadmin/AdminTestSupport.h"

#include "core/Action.h"
#include "core/Tfrm_daohang.h"
#include "core/sysadmin/AdminKit.h"
#include "masterdata/lists/CodeTrees.h"
#include "masterdata/lists/InlineLists.h"
#include "masterdata/lists/ListsForms.h"
#include "platform/DataGrid.h"
#include "support/GridTyping.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace admintest;

namespace {

// Looks the action up by its object name among the window's children, so a wrong name fails with
// that name in the report. The check returns from this helper alone; the calling test function
// goes on to its next line.
void trigger(QWidget *w, const char *action)
{
    QAction *a = w->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

// Makes the row with this autoid current, because the tests' actions and type_name work on the
// dataset's current row. On false the current row stays where it was, so callers wrap the call in
// QVERIFY.
bool select_row(db::Dataset *q, const QVariant &autoid)
{
    // Rows are loaded before the search so that the loop bound covers the whole result. Ids are
    // then compared as text, which lets a literal 1 match whatever integer type the database
    // returned.
    q->fetchAll();
    for (int r = 0; r < q->rowCount(); ++r)
        if (q->value(r, QStringLiteral("autoid")).toString() == autoid.toString()) {
            q->setCurrentRow(r);
            return true;
        }
    return false;
}

// Finds a tree item whose text begins with the code and a dash. The dash matters: code 1002 must
// not match an item such as 1002001-..., which begins with the same digits. The search is
// recursive so that children are found too; nullptr means that the tree doesn't list the code.
QTreeWidgetItem *node(QTreeWidget *t, const QString &code)
{
    const auto found = t->findItems(code + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The window's grid: type a name into the new row like an operator does.
void type_name(InlineGridList *w, const QString &name)
{
    DataGrid *g = w->DBGrid1;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->columnFieldName(c).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
            // The row comes from the dataset, not from the grid's selection, so a caller must
            // first append a row or call select_row.
            const QModelIndex i = g->model()->index(g->dataset()->currentRow(), c);
            g->setCurrentIndex(i);
            // The value goes through the model, the path an edited cell takes, instead of straight
            // into the dataset field. Saving is left to the caller.
            QVERIFY(g->model()->setData(i, name));
            return;
        }
    QFAIL("no name column");
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each data
// row. A slot ending in _data supplies the rows for the slot with the same name without that
// ending.
class TestMasterdataLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inlineListAddRenameToggleDelete_data();
    void inlineListAddRenameToggleDelete();
    void attributeDefaultsAreOneUnitOfWork();
    void paymentMethodFlagMustBeANumber();
    void foreignKeyRefusalShowsInUse();
    void codeTreeProposalsAndRules_data();
    void codeTreeProposalsAndRules();
    void incomeCategoryNeedsSubject();
    void everyMenuItemAndButtonOpensItsWindow();

private:
    // Declared before m_prog, so that the log is destroyed after the program even if cleanup has
    // not reset them.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestMasterdataLists::initTestCase()
{
    // A failure here stops the whole run, since no test can work without an installation to copy.
    // The forms are registered next because the tests open windows through menu items and look
    // them up by class name.
    QVERIFY(!template_dir().isEmpty());
    register_core_forms();
    register_masterdata_lists_forms();
}

void TestMasterdataLists::init()
{
    // The log is created before the program and released after it in cleanup, so it exists for the
    // program's whole life. A new pair for each test also keeps one test's messages and prepared
    // answers out of the next.
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
    frm_main->show();
}

void TestMasterdataLists::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

void TestMasterdataLists::inlineListAddRenameToggleDelete_data()
{
    // One row per window: the menu item to click, the class of the window it opens, the table
    // behind it, and a statement with one placeholder. The test runs that statement twice: with
    // the new row's id to make the row used, then with 1 to release it.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("useSql"); // makes a row (?) in use
    QTest::addRow("departments") << "m_910202" << "Tfrm_zl_bumen" << "zl_bumen"
                                 << "update zl_yg set y_bid=? where autoid=(select min(autoid) from zl_yg)";
    QTest::addRow("units") << "m_910204" << "Tfrm_zl_h_jldw" << "zl_h_jldw"
                           << "update zl_hp set h_jid=? where autoid=(select min(autoid) from zl_hp)";
    QTest::addRow("attributes") << "m_910205" << "Tfrm_zl_hk" << "zl_hk"
                                << "update jxc_kucun set hkid=? where autoid=(select min(autoid) from jxc_kucun)";
    QTest::addRow("brands") << "m_91020702" << "Tfrm_zl_h_pinpai" << "zl_h_pinpai"
                            << "update zl_hp set h_pid=? where autoid=(select min(autoid) from zl_hp)";
    // A sales order is not one of the two documents the old check knew.
    QTest::addRow("payment methods") << "m_910212" << "Tfrm_zl_fangshi" << "zl_fangshi"
                                     << "update jxc_xs_yd_zhu set fsid=? where autoid=(select min(autoid) from jxc_xs_yd_zhu)";
}

void TestMasterdataLists::inlineListAddRenameToggleDelete()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, table);
    QFETCH(QString, useSql);
    frm_main->menu_click(item);
    auto *w = form_variable<InlineGridList>(cls);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), w->desc().caption);
    db::Dataset *q = w->DBGrid1->dataset();
    // The starting count is the baseline: the last check of the test expects the same number after
    // the added row has been deleted.
    const int rows = q->rowCount();
    QVERIFY(rows > 0);

    // Add: a name with a quote is stored as typed; Enter in the last column appends.
    trigger(w, "Action_add");
    // The new row counts in the dataset at once, before it is saved.
    QCOMPARE(q->rowCount(), rows + 1);
    type_name(w, QStringLiteral("O'Neil 1"));
    trigger(w, "Action_save");
    QCOMPARE(m_log->texts().last(), QStringLiteral("保存成功！"));
    // The name is bound as a parameter, so its quote can't end the SQL text. A table name can't be
    // bound and is therefore put into the string.
    const QVariant id = scalar(QStringLiteral("select autoid from %1 where name=?").arg(table), {QStringLiteral("O'Neil 1")});
    QVERIFY(id.isValid());
    // After the save the current row must already carry the id the database gave it, or later
    // actions on that row would have no key to work with.
    QCOMPARE(q->field(QStringLiteral("autoid")).toString(), id.toString());

    // A duplicate name is refused when the next row is appended; nothing is appended.
    trigger(w, "Action_add");
    type_name(w, QStringLiteral("O'Neil 1"));
    // With 5 rows at the start the saved row makes 6 and the pending duplicate 7, which is the
    // count taken here. The refused append leaves 7, and deleting the unsaved row brings it back
    // to 6.
    const int before = q->rowCount();
    trigger(w, "Action_add");
    QCOMPARE(m_log->texts().last(), QStringLiteral("名称或编码重复！请重新录入名称或编码。"));
    QCOMPARE(q->rowCount(), before);
    trigger(w, "Action_del"); // the unsaved row only leaves the grid
    QCOMPARE(q->rowCount(), before - 1);

    // Rename and switch off and on again.
    QVERIFY(select_row(q, id));
    type_name(w, QStringLiteral("O'Neil 2"));
    trigger(w, "Action_save");
    QCOMPARE(scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), {id}).toString(), QStringLiteral("O'Neil 2"));
    // The row is looked up again by id before the next action, so the test doesn't depend on where
    // the save left the current row.
    QVERIFY(select_row(q, id));
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_bit_en");
    QCOMPARE(scalar(QStringLiteral("select bit_en from %1 where autoid=?").arg(table), {id}).toInt(), 0);
    QVERIFY(select_row(q, id)); // a disabled row stays listed
    // The grid shows bit_en as a word: 0 appears as 否 (no).
    QCOMPARE(q->field(QStringLiteral("bit_name")).toString(), QStringLiteral("否"));
    trigger(w, "Action_bit_en");
    QCOMPARE(scalar(QStringLiteral("select bit_en from %1 where autoid=?").arg(table), {id}).toInt(), 1);

    // Row 1 is the system's; a row in use is kept; No keeps a free row.
    QVERIFY(select_row(q, 1));
    trigger(w, "Action_del");
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据是系统数据，不能删除！"));
    // Turns the update into a count of the table it changes: "update zl_yg set y_bid=..." becomes
    // "select 1 from zl_yg set y_bid=...", and cutting at " set " leaves "select 1 from zl_yg". An
    // empty table would have no row for the update to change, so the new row would never become
    // used and the next check would fail for the wrong reason.
    QVERIFY(scalar(QStringLiteral("select count(*) from (%1) x").arg(QString(useSql).replace(QLatin1String("update"), QLatin1String("select 1 from")).section(QLatin1String(" set "), 0, 0))).toInt() > 0);
    exec(useSql, {id});
    QVERIFY(select_row(q, id));
    trigger(w, "Action_del");
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    // Points the reference at row 1 instead, which frees the new row for deletion while the
    // referring row keeps an existing target.
    exec(useSql, {1});
    QVERIFY(select_row(q, id));
    // The answers are used in order: the first delete gets no and the row must remain, the second
    // gets yes and it must be gone.
    m_log->setAnswers(QStringLiteral("no,yes"));
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(), 1);
    QVERIFY(select_row(q, id));
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(), 0);
    QCOMPARE(q->rowCount(), rows);
}

void TestMasterdataLists::attributeDefaultsAreOneUnitOfWork()
{
    frm_main->menu_click(QStringLiteral("m_910205"));
    auto *w = form_variable<Tfrm_zl_hk>(QStringLiteral("Tfrm_zl_hk"));
    QVERIFY(w && w->Action_cg && w->Action_xs);
    // The highest id stands for a row other than row 1, which holds the purchase flag bit_cg at
    // the start. The check for more than 1 ensures there really is a second row to move the
    // default to.
    const QVariant two = scalar(QStringLiteral("select max(autoid) from zl_hk"));
    QVERIFY(two.toInt() > 1);
    QVERIFY(select_row(w->DBGrid1->dataset(), two));
    m_log->setAnswers(QStringLiteral("no"));
    w->Action_cg->trigger();
    // After a no, row 1 must still hold the default, so nothing may be written before the question
    // is answered.
    QCOMPARE(scalar(QStringLiteral("select bit_cg from zl_hk where autoid=1")).toInt(), 1);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(select_row(w->DBGrid1->dataset(), two));
    w->Action_cg->trigger();
    // Exactly one row may carry the flag afterwards. This count catches an old default that was
    // not cleared, and the next check catches a new one that was not set.
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_hk where bit_cg=1")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select bit_cg from zl_hk where autoid=?"), {two}).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select bit_xs from zl_hk where autoid=1")).toInt(), 1); // the other flag untouched
    QVERIFY(select_row(w->DBGrid1->dataset(), two));
    QCOMPARE(w->DBGrid1->dataset()->field(QStringLiteral("bit_cgname")).toString(), QStringLiteral("是"));
}

void TestMasterdataLists::paymentMethodFlagMustBeANumber()
{
    frm_main->menu_click(QStringLiteral("m_910212"));
    auto *w = form_variable<Tfrm_zl_fangshi>(QStringLiteral("Tfrm_zl_fangshi"));
    db::Dataset *q = w->DBGrid1->dataset();
    QVERIFY(select_row(q, 2));
    // Typed into the cell; the column's title in the reason as it is shown.
    DataGrid *g = w->DBGrid1;
    // The invalid text is entered in the cell, so the refusal has to come from the save that
    // follows. The expected message quotes both the column title and the typed value x.
    QVERIFY(gridtyping::type_cell(g, q->currentRow(), gridtyping::column_of(g, QStringLiteral("bit_mrxk")), QStringLiteral("x")));
    trigger(w, "Action_save");
    QCOMPARE(m_log->messages().last().caption, QStringLiteral("提示"));
    QCOMPARE(m_log->texts().last(), QStringLiteral("保存失败！（原因：现款默认只能填写整数（1 表示是，0 表示否），不能是“x”）"));
    // This time the value is set directly in the dataset, replacing the refused x before the
    // second save.
    q->setField(QStringLiteral("bit_mrxk"), QStringLiteral("1"));
    trigger(w, "Action_save");
    // One other row already carries the flag, so the count becomes 2. Unlike the attribute
    // defaults, saving this flag doesn't clear it elsewhere.
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_fangshi where bit_mrxk=1")).toInt(), 2); // several may carry it
}

void TestMasterdataLists::foreignKeyRefusalShowsInUse()
{
    // A reference no usage check lists still keeps the row: the database refuses.
    exec(QStringLiteral("insert into zl_bumen(name) values ('测试部''甲')"));
    const QVariant id = scalar(QStringLiteral("select autoid from zl_bumen where name='测试部''甲'"));
    exec(QStringLiteral("update zl_yg set y_bid=? where autoid=(select min(autoid) from zl_yg)"), {id});
    // The question is answered yes so that the delete really reaches the database and its foreign
    // key.
    m_log->setAnswers(QStringLiteral("yes"));
    bool aborted = false;
    try {
        // Calls the helper directly instead of going through the department window, so the refusal
        // seen here is the one for a failed statement. It must show the in-use message and end in
        // SilentAbort, which stops the caller; the row must still be there afterwards.
        adminkit::confirm_run(QStringLiteral("delete from zl_bumen where autoid=?"), {id}, true);
    } catch (const SilentAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_bumen where autoid=?"), {id}).toInt(), 1);
}

void TestMasterdataLists::codeTreeProposalsAndRules_data()
{
    // Besides the columns of the inline lists, each row has its own message for an empty name. The
    // statement may also be an insert: the income and expense case adds a detail line that uses
    // the category.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("emptyName");
    QTest::addColumn<QString>("useSql");
    QTest::addRow("goods categories") << "m_91020701" << "Tfrm_zl_h_kind" << "zl_h_kind" << "货品类别名称不能为空"
                                      << "update zl_hp set h_kindid=? where autoid=(select min(autoid) from zl_hp)";
    // The second check: a customer's area.
    QTest::addRow("areas") << "m_910208" << "Tfrm_zl_qy" << "zl_qy" << "区域名称不能为空"
                           << "update zl_qy_kehu set qyid=? where autoid=(select min(autoid) from zl_qy_kehu)";
    QTest::addRow("income and expense") << "m_910213" << "Tfrm_zl_shzhi" << "zl_shzhi" << "收支类别名称不能为空"
                                        << "insert into a_fykz_mx(dh,kindid) values ('FY-T1',?)";
}

void TestMasterdataLists::codeTreeProposalsAndRules()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, table);
    QFETCH(QString, emptyName);
    QFETCH(QString, useSql);
    // The detail line of the income and expense case carries the number FY-T1, so its header is
    // created first. The other cases insert it too but don't use it.
    exec(QStringLiteral("insert into a_fykz_zhu(dh,rq) values ('FY-T1','2026-01-05')"));
    frm_main->menu_click(item);
    auto *w = form_variable<CodeTreeForm>(cls);
    QVERIFY(w);
    const CodeTreeDesc &desc = w->desc();
    // Roots have four-digit codes and children seven, the root's four plus three of their own.
    // Limiting the length to 4 therefore finds the largest root; as all of these have the same
    // length, text order equals number order. If it is 1003, the proposal must be 1004.
    const QString maxRoot = scalar(QStringLiteral("select max(code) from %1 where len(code)=4").arg(table)).toString();
    const QString nextRoot = QString::number(maxRoot.toInt() + 1);
    // The income and expense dialog also needs an accounting subject. For the other dialogs the
    // cast gives null and nothing happens, which lets all three cases share the steps below.
    auto pickSubject = [](CodeNodeDialog *d) {
        if (auto *s = qobject_cast<Tfrm_zl_shzhi_edit *>(d))
            s->combox_kmid->setCurrentIndex(0);
    };

    // A sibling of a root: the largest root plus one; an empty name is refused.
    w->TreeView1->setCurrentItem(node(w->TreeView1, maxRoot));
    // The handler is registered before the action is triggered, because the database check right
    // after the trigger relies on the dialog having been dealt with by then.
    on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
        QCOMPARE(d->windowTitle(), desc.dialogCaption);
        QCOMPARE(d->Edit_code->text(), nextRoot);
        QCOMPARE(d->Edit_code->isReadOnly(), !desc.codesEditable);
        pickSubject(d);
        d->Edit_name->clear();
        d->save();
        // A refused save keeps the dialog open with the reason in lb_err, so the same dialog can
        // be corrected and saved again.
        QCOMPARE(d->lb_err->text(), emptyName);
        d->Edit_name->setText(QStringLiteral("O'Reilly"));
        d->save();
        QVERIFY(!d->isVisible());
    });
    trigger(w, "Action_add_tongji");
    QCOMPARE(scalar(QStringLiteral("select name from %1 where code=?").arg(table), {nextRoot}).toString(), QStringLiteral("O'Reilly"));

    // Its first child is the root's code followed by 001; a second child 002.
    for (const char *expected : {"001", "002"}) {
        // The root is selected again on each pass so that both new nodes become its children;
        // adding below the first child would go a level deeper. Edit_code holds the parent's code
        // and Edit_subcode the three digits of the new node.
        w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
        on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
            QCOMPARE(d->Edit_code->text(), nextRoot);
            QCOMPARE(d->Edit_subcode->text(), QLatin1String(expected));
            pickSubject(d);
            d->Edit_name->setText(QStringLiteral("子") + QLatin1String(expected));
            d->save();
        });
        trigger(w, "Action_add_xiaji");
    }
    // The pattern matches the root itself and its two children, hence 3.
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where code like ?").arg(table), {QString(nextRoot + QLatin1Char('%'))}).toInt(), 3);
    const QString child1 = nextRoot + QStringLiteral("001"), child2 = nextRoot + QStringLiteral("002");

    // Only trees with editable codes can receive a typed code, so these checks are skipped for the
    // others.
    if (desc.codesEditable) {
        // A typed code is tested for duplicates and for its form; so is a changed code.
        w->TreeView1->setCurrentItem(node(w->TreeView1, child1));
        on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
            // A sibling of a child has the same parent, so the parent part is locked and just the
            // three digits can be typed. 002 already belongs to the second child.
            QVERIFY(!d->Edit_code->isEnabled());
            d->Edit_subcode->setText(QStringLiteral("002"));
            d->save();
            QCOMPARE(d->lb_err->text(), desc.dupCode);
            for (const char *bad : {"0a", "01"}) { // three digits (the box takes no more)
                d->Edit_subcode->setText(QLatin1String(bad));
                d->save();
                QVERIFY2(d->lb_err->text().contains(QStringLiteral("编码必须是数字")), bad);
            }
            QVERIFY(d->isVisible());
        });
        trigger(w, "Action_add_tongji");
        on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
            QVERIFY(d->Edit_subcode->isEnabled());
            d->Edit_subcode->setText(QStringLiteral("002"));
            d->save();
            QCOMPARE(d->lb_err->text(), desc.dupCode);
        });
        trigger(w, "Action_up");
        // The refused change must leave the first child under its old code.
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where code=?").arg(table), {child1}).toInt(), 1);
        // A typed root code has four digits.
        w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
        on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
            QVERIFY(d->Edit_code->isEnabled());
            pickSubject(d);
            d->Edit_name->setText(QStringLiteral("根"));
            // One example for each way to be wrong: too short, too long, and the right length with
            // a letter. Subject and name are filled in beforehand so that the code is what gets
            // refused.
            for (const char *bad : {"123", "12345", "12a4"}) {
                d->Edit_code->setText(QLatin1String(bad));
                d->save();
                QVERIFY2(d->lb_err->text().contains(QStringLiteral("编码必须是数字")), bad);
            }
            QVERIFY(d->isVisible());
        });
        trigger(w, "Action_add_tongji");
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where code in ('123','12345','12a4')").arg(table)).toInt(), 0);
        // A root with children keeps its code.
        w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
        on_dialog<CodeNodeDialog>([](CodeNodeDialog *d) { QVERIFY(!d->Edit_code->isEnabled()); });
        trigger(w, "Action_up");
    }

    // Enable rules: a disabled root keeps its children disabled.
    w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
    on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
        d->rb_bit_noen->setChecked(true);
        d->save();
        // Both children are still enabled here, so switching off their root must be refused.
        QCOMPARE(d->lb_err->text(), desc.childEnabledUp);
    });
    trigger(w, "Action_up");
    // Disables the root and its children directly in the table, past the dialog's rule. The tree
    // is refreshed next because it can't know of this change, and nodes are then looked up again
    // by code.
    exec(QStringLiteral("update %1 set bit_en=0 where code like ?").arg(table), {QString(nextRoot + QLatin1Char('%'))});
    trigger(w, "Action_treeview_show");
    QVERIFY(node(w->TreeView1, child1)); // disabled rows are listed too
    w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
    on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
        pickSubject(d);
        QVERIFY(d->rb_bit_noen->isChecked()); // the selected node's state is the starting value
        d->rb_bit_en->setChecked(true);
        d->Edit_name->setText(QStringLiteral("新"));
        d->save();
        // An enabled child under a disabled parent is refused when it is added; the next dialog
        // checks the same rule for enabling an existing child.
        QCOMPARE(d->lb_err->text(), desc.parentDisabledAdd);
    });
    trigger(w, "Action_add_xiaji");
    w->TreeView1->setCurrentItem(node(w->TreeView1, child2));
    on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
        d->rb_bit_en->setChecked(true);
        d->save();
        QCOMPARE(d->lb_err->text(), desc.parentDisabledUp);
    });
    trigger(w, "Action_up");

    // Delete: children first, then the default row, then usage; No keeps the node.
    w->TreeView1->setCurrentItem(node(w->TreeView1, nextRoot));
    trigger(w, "Action_del");
    QCOMPARE(m_log->texts().last(), desc.hasChildren);
    const QVariant childId = scalar(QStringLiteral("select autoid from %1 where code=?").arg(table), {child1});
    // Marks the first child as used and leaves the second free, so that one shows the refusal and
    // the other can really be deleted.
    exec(useSql, {childId});
    w->TreeView1->setCurrentItem(node(w->TreeView1, child1));
    trigger(w, "Action_del");
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    w->TreeView1->setCurrentItem(node(w->TreeView1, child2));
    // Two deletes follow: the first is answered no and must leave the node in the tree, the second
    // yes and must remove it from tree and table.
    m_log->setAnswers(QStringLiteral("no,yes"));
    trigger(w, "Action_del");
    QVERIFY(node(w->TreeView1, child2));
    trigger(w, "Action_del");
    QVERIFY(!node(w->TreeView1, child2));
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where code=?").arg(table), {child2}).toInt(), 0);
    const QString row1 = scalar(QStringLiteral("select code from %1 where autoid=1").arg(table)).toString();
    // The default-row message can be seen only on a leaf, because a node with children is refused
    // for its children first. If row 1 has children, or is not listed, this check is left out.
    if (QTreeWidgetItem *one = node(w->TreeView1, row1); one && one->childCount() == 0) {
        w->TreeView1->setCurrentItem(one);
        trigger(w, "Action_del");
        QCOMPARE(m_log->texts().last(), QStringLiteral("本数据是系统默认数据，不能删除！"));
    }
}

void TestMasterdataLists::incomeCategoryNeedsSubject()
{
    frm_main->menu_click(QStringLiteral("m_910213"));
    auto *w = form_variable<Tfrm_zl_shzhi>(QStringLiteral("Tfrm_zl_shzhi"));
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1002")));
    on_dialog<Tfrm_zl_shzhi_edit>([](Tfrm_zl_shzhi_edit *d) {
        // This dialog has no Edit_pym box, so the pointer is null here.
        QVERIFY(!d->Edit_pym);
        QVERIFY(d->rb_bit_nosh->isChecked()); // 日常费用 is an expense
        QVERIFY(d->combox_kmid->currentText().contains(QStringLiteral("管理费用")));
        // Text that matches no subject must be refused instead of being saved with the earlier
        // subject. The dialog stays open for the steps below.
        d->combox_kmid->setEditText(QStringLiteral("没有这个科目"));
        d->save();
        QCOMPARE(d->lb_err->text(), QStringLiteral("请重新选择会计科目！"));
        // Typed: the key selects the first subject holding it, Backspace edits
        // the key; Enter in the subject, the last box, saves.
        d->rb_bit_sh->setChecked(true);
        QTest::mouseClick(d->combox_kmid->lineEdit(), Qt::LeftButton);
        // The keys below go to whichever widget has the focus, so the test waits until the box has
        // it.
        QTRY_VERIFY(d->combox_kmid->hasFocus());
        for (const QChar ch : QStringLiteral("收入")) {
            // These characters have no key code of their own, so the events carry them as text
            // with an unknown key.
            QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QVERIFY2(d->combox_kmid->currentText().contains(QStringLiteral("收入")), qPrintable(d->combox_kmid->currentText()));
        // Two Backspaces remove the two characters typed above. Otherwise the key would go on as
        // 收入6051 instead of starting afresh with 6051.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6051"));
        QCOMPARE(d->combox_kmid->currentText(), QStringLiteral("6051-其他业务收入"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!d->isVisible());
    });
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_up");
    QCOMPARE(scalar(QStringLiteral("select bit_sh from zl_shzhi where code='1002'")).toInt(), 1);
    // The category stores the subject's id in kmid, not its text, so the join proves that the
    // typed key was resolved to the right subject.
    QCOMPARE(scalar(QStringLiteral("select c.caption from zl_shzhi s, czl_km c where s.kmid=c.autoid and s.code='1002'")).toString(),
             QStringLiteral("6051-其他业务收入"));
}

void TestMasterdataLists::everyMenuItemAndButtonOpensItsWindow()
{
    const QStringList items{"m_910102", "m_910103", "m_910104", "m_910105", "m_910107", "m_910201",   "m_910202",
                            "m_910204", "m_910205", "m_91020701", "m_91020702", "m_910208", "m_910212", "m_910213"};
    for (const QString &name : items) {
        const MenuItem *mi = find_menu_item(name);
        QVERIFY(mi);
        QAction *a = frm_main->menuAction(name);
        QVERIFY2(a && a->isEnabled(), qPrintable(name));
        a->trigger();
        QWidget *w = form_variable(QLatin1String(mi->formClass));
        QVERIFY2(w, mi->formClass);
        // Compares the real class name, so a window of a base class or another form registered
        // under this name would fail.
        QCOMPARE(w->metaObject()->className(), mi->formClass);
    }
    // The navigation panel's buttons of these windows (each window closed first).
    for (const QString &name : items)
        if (QMdiSubWindow *sub = FormRegistry::instance().subWindowOf(QLatin1String(find_menu_item(name)->formClass)))
            sub->close();
    // Closed windows may be waiting for deferred deletion, which needs the event loop or this
    // explicit call. Without it they could still be registered when the buttons are tested, and
    // the check that no window is open would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(frm_daohang);
    const struct {
        const char *button, *cls;
    } buttons[] = {{"SpeedButton74", "Tfrm_csys_role"}, {"SpeedButton75", "Tfrm_csys_user"},
                   {"SpeedButton76", "Tfrm_csys_log"},  {"SpeedButton54", "Tfrm_csys_wd"},
                   {"SpeedButton55", "Tfrm_zl_bumen"},  {"SpeedButton57", "Tfrm_zl_h_jldw"},
                   {"SpeedButton61", "Tfrm_zl_hk"},     {"SpeedButton63", "Tfrm_zl_h_kind"},
                   {"SpeedButton64", "Tfrm_zl_h_pinpai"}, {"SpeedButton67", "Tfrm_zl_qy"},
                   {"SpeedButton71", "Tfrm_zl_fangshi"}, {"SpeedButton72", "Tfrm_zl_shzhi"}};
    for (const auto &b : buttons) {
        auto *button = frm_daohang->findChild<QAbstractButton *>(QLatin1String(b.button));
        QVERIFY2(button && button->isEnabled(), b.button);
        // The window must not exist before the click; otherwise finding it afterwards would not
        // prove that the button opened it.
        QVERIFY2(!form_variable(QLatin1String(b.cls)), b.cls);
        button->click();
        QVERIFY2(form_variable(QLatin1String(b.cls)), b.cls);
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMasterdataLists)
#include "tst_masterdata_lists.moc"
