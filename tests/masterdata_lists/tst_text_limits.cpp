// Text boxes and grid cells of the master-data and administration windows
// hold what their columns store (this program also runs on the PostgreSQL
// test server, ctest tst_text_limits_pg): typed or pasted text stops at the
// column's size with the refusal shown at the box, and what the box shows
// is what the engine stores, read back with our own statements. One
// table-driven test per family of windows.
#include "sysadmin/AdminTestSupport.h"

#include "core/Action.h"
#include "core/sysadmin/CodeTree.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "masterdata/MasterdataForms.h"
#include "masterdata/SubjectForms.h"
#include "masterdata/lists/CodeTrees.h"
#include "masterdata/lists/InlineGridList.h"
#include "platform/DataGrid.h"
#include "support/GridTyping.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

using namespace admintest;

namespace {

// The largest size in the tables below is 200, so kPasted.left(size) gives exactly size characters
// for each box.
const QString kPasted(200, QChar(0x540D)); // 名 x 200, as if copied from a document

// Builds the full message, so the check covers the field name and the limit as well as the fact of
// a refusal: refusal("账户名称", 100) is "账户名称不能超过100个字符，请重新录入！".
QString refusal(const QString &field, int max)
{
    return QStringLiteral("%1不能超过%2个字符，请重新录入！").arg(field).arg(max);
}

// Replaces the box's text by the clipboard's, with the keys an operator uses.
void paste_over(QLineEdit *box, const QString &text)
{
    // The clipboard is shared, so whatever it held before is gone after this call.
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    // The selection makes the paste a replacement. check_box calls this with the box already full,
    // where a plain insertion would find no room.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Types over the box's text.
void type_over(QLineEdit *box, const QString &latin)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // The box is emptied first, because a box still full of an earlier paste would refuse every
    // key typed into it.
    QTest::keyClick(box, Qt::Key_Delete);
    // keyClicks sends Latin-1 characters only, which is why the Chinese text goes in through the
    // clipboard instead.
    QTest::keyClicks(box, latin);
}

// A box that holds `size` characters: typing and pasting more stop there,
// with the refusal at the box. The box keeps the pasted text.
void check_box(QLineEdit *box, int size, const QString &field)
{
    // A failed check returns from this function only, not from the test that called it. Callers
    // that go on to save look at QTest::currentTestFailed() first.
    QVERIFY2(box, qPrintable(field));
    QCOMPARE(box->maxLength(), size);
    QToolTip::hideText();
    // Fifteen keys more than fit: for a size of 50, 65 keys are sent and the first 50 must remain.
    type_over(box, QString(size + 15, QLatin1Char('x')));
    QCOMPARE(box->text(), QString(size, QLatin1Char('x')));
    QCOMPARE(QToolTip::text(), refusal(field, size));
    QToolTip::hideText();
    paste_over(box, kPasted);
    // The excess is cut off the end and the rest is kept: a box of 20 holds the first 20
    // characters, where dropping the whole paste would also have respected the limit.
    QCOMPARE(box->text(), kPasted.left(size));
    QCOMPARE(QToolTip::text(), refusal(field, size));
}

// Finds a tree node at any depth by the code its text starts with, or returns null when there is
// none. The dash ends the code, so a root's code does not also match the longer codes that begin
// with the same digits.
QTreeWidgetItem *node(QTreeWidget *t, const QString &code)
{
    const auto found = t->findItems(code + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Runs an action found by its object name among the window's children. When it is not found the
// failure is recorded and nothing is triggered, so a caller waiting for a dialog sees its flag
// still false.
void trigger(QWidget *w, const char *action)
{
    QAction *a = w->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

// "Edit_pym|50|类别助记码" -> the box's name, its size, the field the refusal names.
struct BoxCase
{
    QString name;
    int size;
    QString field;
};
// Splits each spec at its bars and keeps the order of the list, which is the order the boxes are
// filled in. A size that is not a number becomes 0 and then fails the maxLength check.
QList<BoxCase> box_cases(const QStringList &specs)
{
    QList<BoxCase> out;
    for (const QString &s : specs)
        out.append({s.section(QLatin1Char('|'), 0, 0), s.section(QLatin1Char('|'), 1, 1).toInt(),
                    s.section(QLatin1Char('|'), 2, 2)});
    return out;
}

} // namespace

// Every data row runs against a Program of its own, made in init() and dropped in cleanup(). The
// tests share one pattern: open the window through the main menu, let check_box() fill the box and
// leave the pasted text in it, save with the window's own button, then read the column back with a
// separate select.
class TestTextLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subjectEditorsHoldTheirColumns_data();
    void subjectEditorsHoldTheirColumns();
    void codeTreeDialogsHoldTheirColumns_data();
    void codeTreeDialogsHoldTheirColumns();
    void inlineListCellsHoldTheirColumns_data();
    void inlineListCellsHoldTheirColumns();
    void operatorDialogHoldsItsColumns();

private:
    // Made before the program and released after it, so the log is there for the program's whole
    // life.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestTextLimits::initTestCase()
{
    // Without a template folder no program can be tested; a failure here makes Qt Test skip all
    // the test functions.
    QVERIFY(!template_dir().isEmpty());
    register_core_forms();
    register_masterdata_forms();
}

void TestTextLimits::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    // A failure in init() keeps the row's test function from running on a program that did not
    // start.
    QVERIFY(m_prog->ok);
    frm_main->show();
}

// Qt Test calls this after a failed row too, so the next row does not inherit an open program.
void TestTextLimits::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

// Each row names the menu item, the list and editor windows, the table and column read back, the
// box expected for that column, its size and the field name in the refusal.
void TestTextLimits::subjectEditorsHoldTheirColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("adds"); // else the first record is modified
    QTest::addRow("account name") << "m_910211" << "Tfrm_zl_zhanghu" << "Tfrm_zl_zhanghu_edit" << "zl_zhanghu" << "name"
                                  << "Edit_name" << 100 << "账户名称" << true;
    QTest::addRow("account number") << "m_910211" << "Tfrm_zl_zhanghu" << "Tfrm_zl_zhanghu_edit" << "zl_zhanghu"
                                    << "bankno" << "Edit_bankno" << 50 << "银行账户" << true;
    QTest::addRow("tax rate name") << "m_910214" << "Tfrm_zl_tv" << "Tfrm_zl_tv_edit" << "zl_tv" << "t_name"
                                   << "Edit_t_name" << 50 << "税率名称" << true;
    // The one row that modifies: its list must already hold a record for the editor to open on.
    QTest::addRow("auxiliary subject") << "m_910215" << "Tfrm_zl_qt_km" << "Tfrm_zl_qt_km_edit" << "zl_qt_km" << "name"
                                       << "Edit_name" << 100 << "辅助业务" << false;
    // A drop-down typed freely.
    QTest::addRow("inventory method") << "m_91020703" << "Tfrm_zl_h_km" << "Tfrm_zl_h_km_edit" << "zl_h_km" << "name"
                                      << "combox_name" << 100 << "方法名称" << true;
}

void TestTextLimits::subjectEditorsHoldTheirColumns()
{
    QFETCH(QString, item);
    QFETCH(QString, list);
    QFETCH(QString, editor);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, box);
    QFETCH(int, size);
    QFETCH(QString, field);
    QFETCH(bool, adds);
    frm_main->menu_click(item);
    auto *l = form_variable<SubjectListForm>(list);
    QVERIFY(l);
    if (adds)
        l->Action_addExecute();
    else
        l->Action_upExecute();
    // The action has returned while the editor is still open, so the editor is fetched by name and
    // driven from here, without the on_dialog callback the dialogs below need.
    auto *ed = form_variable<SubjectEditForm>(editor);
    QVERIFY(ed);
    QVERIFY(QTest::qWaitForWindowExposed(ed));
    QWidget *w = ed->fieldWidget(column);
    QVERIFY(w);
    // Ties the column to the box by name, so a column wired to a different box fails here and not
    // in a confusing way at the save.
    QCOMPARE(w->objectName(), box);
    // An editable drop-down keeps its typed text in an inner line edit, and the limit has to hold
    // there.
    auto *combo = qobject_cast<QComboBox *>(w);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(w);
    check_box(edit, size, field);
    // The look-ups a save needs (accounts: outlet and subject).
    for (const char *lookup : {"combox_wid", "combox_kmid"})
        if (auto *b = ed->findChild<QComboBox *>(QLatin1String(lookup)); b && b->currentText().isEmpty())
            b->setCurrentIndex(0);
    QTest::mouseClick(ed->btn_save, Qt::LeftButton);
    // Only the newest message counts; a refused save would leave a different text last.
    QCOMPARE(m_log->texts().last(), QStringLiteral("保存成功！"));
    // Table and column names cannot be bound as parameters and are put into the text; the record's
    // id is bound. It is read after the save, when an added record has one too.
    const QString stored = scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(column, table),
                                  {ed->recordId().toLongLong()}).toString();
    QCOMPARE(stored, edit->text());
    // The comparison with the box would also pass if both had lost characters; this one demands
    // the full size.
    QCOMPARE(stored, kPasted.left(size));
}

// Each box is written as name, size and refusal field, in the form box_cases() splits.
void TestTextLimits::codeTreeDialogsHoldTheirColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("boxes"); // the last one is saved with the pasted text
    QTest::addRow("outlets") << "m_910201" << "Tfrm_csys_wd" << "csys_wd"
                             << QStringList{"Edit_pym|50|单位助记码", "tel|50|电话", "post|20|邮编", "memo|200|备注信息",
                                            "Edit_name|100|单位名称"};
    QTest::addRow("goods categories") << "m_91020701" << "Tfrm_zl_h_kind" << "zl_h_kind"
                                      << QStringList{"Edit_pym|50|类别助记码", "Edit_name|100|类别名称"};
    QTest::addRow("areas") << "m_910208" << "Tfrm_zl_qy" << "zl_qy"
                           << QStringList{"Edit_pym|50|区域助记码", "Edit_name|100|类别名称"};
    QTest::addRow("income and expense") << "m_910213" << "Tfrm_zl_shzhi" << "zl_shzhi"
                                        << QStringList{"Edit_name|100|类别名称"};
}

void TestTextLimits::codeTreeDialogsHoldTheirColumns()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, table);
    QFETCH(QStringList, boxes);
    frm_main->menu_click(item);
    auto *w = form_variable<CodeTreeForm>(cls);
    QVERIFY(w);
    // Codes of four characters are the roots. They all have the same length, so the greatest
    // string is also the last code.
    const QString maxRoot = scalar(QStringLiteral("select max(code) from %1 where len(code)=4").arg(table)).toString();
    w->TreeView1->setCurrentItem(node(w->TreeView1, maxRoot));
    QString code;
    QMap<QString, QString> shown; // column -> text
    bool seen = false;
    // The callback has to be in place before the action is triggered below, since it is what fills
    // the dialog and closes it. It writes to the locals by reference for the checks that follow.
    on_dialog<CodeNodeDialog>([&](CodeNodeDialog *d) {
        for (const BoxCase &b : box_cases(boxes)) {
            auto *e = d->findChild<QLineEdit *>(b.name);
            check_box(e, b.size, b.field);
            // Stops before the save: a failed check inside check_box() does not end this callback
            // by itself.
            if (QTest::currentTestFailed())
                return;
        }
        // Only this dialog has a subject to choose, and it needs one for the save.
        if (auto *s = qobject_cast<Tfrm_zl_shzhi_edit *>(d))
            s->combox_kmid->setCurrentIndex(0);
        // Code and texts are taken before OK is pressed, while the dialog still shows them.
        code = d->newCode();
        shown.insert(QStringLiteral("name"), d->Edit_name->text());
        // Not every dialog has this box; the income and expense row lists only the name.
        if (d->Edit_pym)
            shown.insert(QStringLiteral("pym"), d->Edit_pym->text());
        QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
        // A refused save leaves the dialog open, and its own error text then explains the failure.
        QVERIFY2(!d->isVisible(), qPrintable(d->lb_err->text()));
    }, &seen);
    trigger(w, "Action_add_tongji");
    // If the dialog had never opened, shown would be empty and the loop below would check nothing.
    QVERIFY(seen);
    // Failures in the callback do not stop this function, so they are looked up before the
    // database is read.
    QVERIFY(!QTest::currentTestFailed());
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QCOMPARE(scalar(QStringLiteral("select %1 from %2 where code=?").arg(it.key(), table), {code}).toString(),
                 it.value());
    QCOMPARE(shown.value(QStringLiteral("name")), kPasted.left(100));
}

// These lists are edited in the grid itself, so a row needs only the size of the name column,
// which is 50 or 100.
void TestTextLimits::inlineListCellsHoldTheirColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("size");
    QTest::addRow("departments") << "m_910202" << "Tfrm_zl_bumen" << "zl_bumen" << 100;
    QTest::addRow("units") << "m_910204" << "Tfrm_zl_h_jldw" << "zl_h_jldw" << 50;
    QTest::addRow("attributes") << "m_910205" << "Tfrm_zl_hk" << "zl_hk" << 50;
    QTest::addRow("brands") << "m_91020702" << "Tfrm_zl_h_pinpai" << "zl_h_pinpai" << 100;
    QTest::addRow("payment methods") << "m_910212" << "Tfrm_zl_fangshi" << "zl_fangshi" << 50;
}

void TestTextLimits::inlineListCellsHoldTheirColumns()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, table);
    QFETCH(int, size);
    frm_main->menu_click(item);
    auto *w = form_variable<InlineGridList>(cls);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    DataGrid *grid = w->DBGrid1;
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_Action_add")), Qt::LeftButton);
    // The added row is taken to be the last one; its index is used again after the save.
    const int row = grid->dataset()->rowCount() - 1;
    // The column is looked up by field name, ignoring case, so the order of columns may differ
    // between lists. The -1 stays when no column matches.
    int col = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
            col = c;
    QVERIFY(col >= 0);
    QLineEdit *editor = gridtyping::open_cell_editor(grid, row, col);
    QVERIFY(editor);
    check_box(editor, size, QStringLiteral("名称"));
    // Enter hands the editor's text to the grid before the save button is pressed.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_Action_save")), Qt::LeftButton);
    // Exactly one record must hold the cut name: 0 means it was stored differently or not at all,
    // 2 that it was saved twice.
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where name=?").arg(table), {kPasted.left(size)}).toInt(), 1);
    QCOMPARE(grid->model()->index(row, col).data().toString(), kPasted.left(size));
}

// Three boxes of one dialog are checked, each read as soon as it is filled, and the record is then
// found again by the code typed last.
void TestTextLimits::operatorDialogHoldsItsColumns()
{
    frm_main->menu_click(QStringLiteral("m_910104"));
    auto *w = form_variable<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"));
    QVERIFY(w);
    QString code, name, password;
    bool seen = false;
    on_dialog<Tfrm_csys_user_edit>([&](Tfrm_csys_user_edit *d) {
        check_box(d->Edit_password, 50, QStringLiteral("操作员密码"));
        password = d->Edit_password->text();
        check_box(d->Edit_username, 50, QStringLiteral("操作员名称"));
        name = d->Edit_username->text();
        check_box(d->Edit_usercode, 30, QStringLiteral("操作员编码"));
        // Replaces the pasted characters by a Latin code: of 40 keys the box takes 30, and that
        // string is the key of both selects below.
        type_over(d->Edit_usercode, QString(40, QLatin1Char('u')));
        code = d->Edit_usercode->text();
        d->combox_wd->setCurrentIndex(0);
        d->combox_role->setCurrentIndex(0);
        QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
    }, &seen);
    trigger(w, "Action_add");
    QVERIFY(seen);
    // As with the code trees, a failed check in the callback only shows up here.
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(code, QString(30, QLatin1Char('u')));
    QCOMPARE(scalar(QStringLiteral("select username from csys_user where usercode=?"), {code}).toString(), name);
    QCOMPARE(scalar(QStringLiteral("select password from csys_user where usercode=?"), {code}).toString(), password);
    QCOMPARE(name, kPasted.left(50));
}

QTEST_MAIN(TestTextLimits)
#include "tst_text_limits.moc"
