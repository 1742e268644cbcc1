// The keys of the list windows built on one tool bar (the inline lists, the
// roles, operators and log, the code trees), pressed as a clerk presses them
// on a copy of the demonstration installation: 增加 by Alt+A puts the cursor
// in the new row and what is typed then names that row, Alt+S saves (never
// types an "s"), a row left without a name is refused, and every window's
// keys reach its commands from inside the window. Every list shows its
// current row on opening and moves it by the arrows, so a command after them
// works on the row they reached (修改 of the operators, 采购默认 and 销售默认,
// which keep the row current). Stored rows are checked with the test's own
// SQL.
#include "sysadmin/AdminTestSupport.h"

#include "core/sysadmin/Tfrm_csys_user.h"
#include "masterdata/lists/ListsForms.h"
#include "platform/DataGrid.h"
#include "platform/Mnemonics.h"
#include "support/GridTyping.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTreeWidget>

using namespace admintest;

namespace {

// The windows whose tool bar and keys come from the one builder.
enum class Add { Row, Dialog, None };

struct ListWindow
{
    const char *item;  // main-menu item
    const char *cls;
    const char *table; // rows named in the grid (Add::Row)
    Add add;
    const char *why;   // Add::None: why Alt+A is not tried
};

const QList<ListWindow> &list_windows()
{
    static const QList<ListWindow> all {
        { "m_910202", "Tfrm_zl_bumen", "zl_bumen", Add::Row, "" },
        { "m_910204", "Tfrm_zl_h_jldw", "zl_h_jldw", Add::Row, "" },
        { "m_910205", "Tfrm_zl_hk", "zl_hk", Add::Row, "" },
        { "m_91020702", "Tfrm_zl_h_pinpai", "zl_h_pinpai", Add::Row, "" },
        { "m_910212", "Tfrm_zl_fangshi", "zl_fangshi", Add::Row, "" },
        { "m_910103", "Tfrm_csys_role", "csys_role", Add::Row, "" },
        { "m_910104", "Tfrm_csys_user", "", Add::Dialog, "" },
        { "m_910107", "Tfrm_csys_log", "", Add::None, "the log has no 增加" },
        { "m_910201", "Tfrm_csys_wd", "", Add::None, "增加同级 / 增加下级 carry no key" },
        { "m_91020701", "Tfrm_zl_h_kind", "", Add::None, "增加同级 / 增加下级 carry no key" },
        { "m_910208", "Tfrm_zl_qy", "", Add::None, "增加同级 / 增加下级 carry no key" },
        { "m_910213", "Tfrm_zl_shzhi", "", Add::None, "增加同级 / 增加下级 carry no key" },
    };
    return all;
}

QWidget *open_window(const ListWindow &l)
{
    frm_main->menu_click(QLatin1String(l.item));
    QWidget *w = form_variable(QLatin1String(l.cls));
    if (w) {
        gridtyping::activate(w);
        QCoreApplication::processEvents();
    }
    return w;
}

int name_column(DataGrid *g)
{
    return gridtyping::column_of(g, QStringLiteral("name"));
}

void alt(QWidget *focus, Qt::Key key)
{
    QTest::keyClick(focus, key, Qt::AltModifier);
}

QWidget *focus_in(QWidget *w)
{
    QWidget *f = QApplication::focusWidget();
    return f && w->isAncestorOf(f) ? f : nullptr;
}

} // namespace

class TestListKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addByKeyNamesTheNewRow_data();
    void addByKeyNamesTheNewRow();
    void rowWithoutNameIsRefused_data();
    void rowWithoutNameIsRefused();
    void keysReachTheCommands_data();
    void keysReachTheCommands();
    void escapeTakesBackTheNewRow_data();
    void escapeTakesBackTheNewRow();
    void arrowsMoveTheCurrentRow_data();
    void arrowsMoveTheCurrentRow();
    void operatorChangedIsTheRowReached();
    void defaultsKeepTheCurrentRow();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestListKeys::initTestCase()
{
    QVERIFY(!template_dir().isEmpty());
    register_core_forms();
    register_masterdata_lists_forms();
}

void TestListKeys::init()
{
    m_log = std::make_unique<MessageLog>(QStringLiteral("yes,yes,yes,yes"));
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
}

void TestListKeys::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

static void add_row_windows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < list_windows().size(); ++i)
        if (list_windows().at(i).add == Add::Row)
            QTest::newRow(list_windows().at(i).cls) << i;
}

void TestListKeys::addByKeyNamesTheNewRow_data()
{
    add_row_windows();
}

// The clerk is on the first row's name, presses Alt+A, types a name and
// presses Alt+S: the first row keeps its name, the new one is stored with
// the typed name, no "s" is typed anywhere.
void TestListKeys::addByKeyNamesTheNewRow()
{
    QFETCH(int, index);
    const ListWindow l = list_windows().at(index);
    QWidget *w = open_window(l);
    QVERIFY(w);
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(g);
    const QString table = QLatin1String(l.table);
    const int rows = g->model()->rowCount();
    QVERIFY(rows > 0);
    const int nameCol = name_column(g);
    QVERIFY(nameCol >= 0);
    const QVariant firstId = g->dataset()->value(0, QStringLiteral("autoid"));
    const QString firstName = scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { firstId }).toString();
    const int stored = scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();

    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    alt(g, Qt::Key_A);
    QTRY_COMPARE(g->model()->rowCount(), rows + 1);
    QTRY_COMPARE(g->currentIndex().row(), rows);
    QTRY_VERIFY(focus_in(w));
    const QString typed = QStringLiteral("KB箱%1").arg(index);
    QVERIFY(gridtyping::type_in_current_cell(g, typed));
    alt(QApplication::focusWidget(), Qt::Key_S);

    QTRY_COMPARE(scalar(QStringLiteral("select count(*) from %1 where name=?").arg(table), { typed }).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), stored + 1);
    QCOMPARE(scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { firstId }).toString(), firstName);
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where name is null or trim(name)=''").arg(table)).toInt(), 0);
    QCOMPARE(g->model()->index(rows, nameCol).data().toString(), typed);
    QCOMPARE(g->model()->index(0, nameCol).data().toString(), firstName);
    // Leaving the saved row for the first one writes nothing more.
    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    QCOMPARE(scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { firstId }).toString(), firstName);
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), stored + 1);
}

void TestListKeys::rowWithoutNameIsRefused_data()
{
    add_row_windows();
}

// A new row left empty, or a stored row whose name is typed away, is
// refused when it is left or saved: nothing nameless is stored and the
// clerk stays on the row; 删除 takes the empty new row out.
void TestListKeys::rowWithoutNameIsRefused()
{
    QFETCH(int, index);
    const ListWindow l = list_windows().at(index);
    QWidget *w = open_window(l);
    QVERIFY(w);
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(g);
    const QString table = QLatin1String(l.table);
    const int rows = g->model()->rowCount();
    const int nameCol = name_column(g);
    const int stored = scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    auto nameless = [&] {
        return scalar(QStringLiteral("select count(*) from %1 where name is null or trim(name)=''").arg(table)).toInt();
    };
    const QStringList refusals { QStringLiteral("名称不能为空，请重新录入！"), QStringLiteral("角色名称不能为空，请重新录入！") };

    // Alt+A twice: the first new row is refused, no second one appended.
    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    alt(g, Qt::Key_A);
    QTRY_COMPARE(g->model()->rowCount(), rows + 1);
    alt(QApplication::focusWidget(), Qt::Key_A);
    QTRY_VERIFY(refusals.contains(m_log->texts().value(m_log->texts().size() - 1)));
    QCOMPARE(g->model()->rowCount(), rows + 1);
    // Alt+S and a click on another row: refused the same way.
    const int told = int(m_log->texts().size());
    alt(QApplication::focusWidget(), Qt::Key_S);
    QTRY_COMPARE(int(m_log->texts().size()), told + 1);
    QVERIFY(refusals.contains(m_log->texts().last()));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, nameCol)).center());
    QTRY_COMPARE(int(m_log->texts().size()), told + 2);
    QVERIFY(refusals.contains(m_log->texts().last()));
    QTRY_COMPARE(g->currentIndex().row(), rows);
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), stored);
    QCOMPARE(nameless(), 0);
    alt(QApplication::focusWidget(), Qt::Key_D);
    QTRY_COMPARE(g->model()->rowCount(), rows);

    // A stored row's name typed away and Alt+S: refused, the name stays.
    const QVariant id = g->dataset()->value(rows - 1, QStringLiteral("autoid"));
    const QString name = scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { id }).toString();
    QVERIFY(gridtyping::click_cell(g, rows - 1, nameCol));
    QLineEdit *editor = gridtyping::open_cell_editor(g, rows - 1, nameCol);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    alt(editor, Qt::Key_S);
    QTRY_VERIFY(refusals.contains(m_log->texts().last()));
    QCOMPARE(scalar(QStringLiteral("select name from %1 where autoid=?").arg(table), { id }).toString(), name);
    QCOMPARE(nameless(), 0);
}

void TestListKeys::escapeTakesBackTheNewRow_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < list_windows().size(); ++i)
        if (list_windows().at(i).add == Add::Row && QLatin1String(list_windows().at(i).table).startsWith(QLatin1String("zl_")))
            QTest::newRow(list_windows().at(i).cls) << i;
}

// Alt+A and Escape: the new row is gone, nothing is stored, nothing said;
// the same after a name was typed into it (the first Escape ends the typing,
// the second takes the row back). A stored row stays with Escape.
void TestListKeys::escapeTakesBackTheNewRow()
{
    QFETCH(int, index);
    const ListWindow l = list_windows().at(index);
    QWidget *w = open_window(l);
    QVERIFY(w);
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(g);
    const QString table = QLatin1String(l.table);
    const int rows = g->model()->rowCount();
    const int nameCol = name_column(g);
    const QString stored = QStringLiteral("select count(*) from %1").arg(table);
    const int before = scalar(stored).toInt();
    const QString firstName = g->model()->index(0, nameCol).data().toString();

    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    alt(g, Qt::Key_A);
    QTRY_COMPARE(g->model()->rowCount(), rows + 1);
    QTRY_VERIFY(focus_in(w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(g->model()->rowCount(), rows);

    alt(QApplication::focusWidget(), Qt::Key_A);
    QTRY_COMPARE(g->model()->rowCount(), rows + 1);
    QTRY_COMPARE(g->currentIndex().row(), rows);
    QVERIFY(gridtyping::type_in_current_cell(g, QStringLiteral("未存")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!gridtyping::focused_editor(g));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(g->model()->rowCount(), rows);

    // Leaving for the first row afterwards: nothing to write, nothing refused.
    QVERIFY(gridtyping::click_cell(g, 0, nameCol));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(g->model()->rowCount(), rows);
    QCOMPARE(g->model()->index(0, nameCol).data().toString(), firstName);
    QCOMPARE(scalar(stored).toInt(), before);
    QCOMPARE(m_log->texts(), QStringList());
}

void TestListKeys::keysReachTheCommands_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < list_windows().size(); ++i)
        QTest::newRow(list_windows().at(i).cls) << i;
}

// In every window the keys act from where the clerk is: Alt+A adds (a row
// with the cursor in it, or the operator dialog taking the typing), and the
// Alt key of 退出 closes the window.
void TestListKeys::keysReachTheCommands()
{
    QFETCH(int, index);
    const ListWindow l = list_windows().at(index);
    QWidget *w = open_window(l);
    QVERIFY(w);
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    QAbstractItemView *body = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    if (!body)
        body = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QVERIFY(body);
    // The clerk clicks into the list (below its rows: nothing is edited).
    auto clickIn = [&] {
        gridtyping::activate(body);
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(5, body->viewport()->height() - 5));
        QTRY_VERIFY(focus_in(w));
    };
    clickIn();

    if (l.add == Add::Row) {
        auto *g = static_cast<DataGrid *>(body);
        const int rows = g->model()->rowCount();
        alt(QApplication::focusWidget(), Qt::Key_A);
        QTRY_COMPARE(g->currentIndex().row(), rows);
        QVERIFY(g->isColumnVisible(g->currentIndex().column()));
        alt(QApplication::focusWidget(), Qt::Key_D); // the unwritten row leaves the grid
        QTRY_COMPARE(g->model()->rowCount(), rows);
    } else if (l.add == Add::Dialog) {
        QString typed;
        bool seen = false;
        on_dialog<Tfrm_csys_user_edit>([&](Tfrm_csys_user_edit *d) {
            QTRY_VERIFY(d->Edit_usercode->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("k01"));
            typed = d->Edit_usercode->text();
        }, &seen);
        alt(QApplication::focusWidget(), Qt::Key_A);
        QTRY_VERIFY(seen);
        QCOMPARE(typed, QStringLiteral("k01"));
    } else {
        QVERIFY2(QByteArray(l.why).size() > 0, l.cls);
    }

    // 退出 by its key.
    QAction *close = w->findChild<QAction *>(QStringLiteral("Action_close"));
    QVERIFY(close);
    const QKeySequence key = close->shortcut();
    QCOMPARE(key.count(), 1);
    QPointer<QWidget> alive = w;
    clickIn();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key[0].key()), key[0].keyboardModifiers());
    QTRY_VERIFY(!alive || !alive->isVisible());
    QTRY_VERIFY(!form_variable(QLatin1String(l.cls)));
}

void TestListKeys::arrowsMoveTheCurrentRow_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < list_windows().size(); ++i)
        QTest::newRow(list_windows().at(i).cls) << i;
}

// The list opens with its first row current in a shown column (the clerk
// sees it), the Tab keys reach the list, Down makes the second row current
// and Up the first again, in the grid and in the rows behind it.
void TestListKeys::arrowsMoveTheCurrentRow()
{
    QFETCH(int, index);
    const ListWindow l = list_windows().at(index);
    // Two rows in every list.
    if (scalar(QStringLiteral("select count(*) from csys_role")).toInt() < 2)
        exec(QStringLiteral("insert into csys_role(name) values ('键盘角色')"));
    for (int i = 0; i < 2; ++i)
        exec(QStringLiteral("insert into csys_log(usercode, username, neirong) values ('admin', '系统管理员', '键盘')"));
    QWidget *w = open_window(l);
    QVERIFY(w);
    QAbstractItemView *body = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    if (!body)
        body = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QVERIFY(body);
    for (int i = 0; i < 12 && !body->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
    QVERIFY2(body->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));

    if (auto *tree = qobject_cast<QTreeWidget *>(body)) {
        QTRY_VERIFY(tree->currentItem());
        QTreeWidgetItem *first = tree->currentItem();
        if (!tree->itemBelow(first))
            return; // a tree of one node (its nodes come from the tree's own 增加)
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(tree->currentItem() && tree->currentItem() != first);
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(tree->currentItem(), first);
        return;
    }
    auto *g = static_cast<DataGrid *>(body);
    QVERIFY2(g->model()->rowCount() >= 2, l.cls);
    auto shownAt = [g](int row) {
        const QModelIndex i = g->currentIndex();
        return i.isValid() && i.row() == row && !g->isColumnHidden(i.column())
            && g->selectionModel()->isSelected(i) && g->dataset()->currentRow() == row;
    };
    QTRY_VERIFY(shownAt(0));
    QTest::keyClick(g, Qt::Key_Down);
    QTRY_VERIFY(shownAt(1));
    QTest::keyClick(g, Qt::Key_Up);
    QTRY_VERIFY(shownAt(0));
}

// The operators open on the system operator; Down reaches the next one and
// 修改 by its key opens him (not "本数据是系统数据，不能修改！").
void TestListKeys::operatorChangedIsTheRowReached()
{
    QWidget *w = open_window(list_windows().at(6));
    QVERIFY(w && w->inherits("Tfrm_csys_user"));
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(g);
    QTRY_VERIFY(g->hasFocus());
    const QString second = scalar(QStringLiteral("select usercode from csys_user order by autoid limit 1 offset 1")).toString();
    QVERIFY(!second.isEmpty());
    QTest::keyClick(g, Qt::Key_Down);
    QString opened;
    bool seen = false;
    on_dialog<Tfrm_csys_user_edit>([&](Tfrm_csys_user_edit *d) { opened = d->Edit_usercode->text(); }, &seen);
    alt(g, Qt::Key_S);
    QTRY_VERIFY(seen);
    QCOMPARE(opened, second);
    QVERIFY(!m_log->texts().contains(QStringLiteral("本数据是系统数据，不能修改！")));
}

// 辅助属性: the second row reached by Down, 采购默认 and 销售默认 by their
// keys: both flags go to that record, and the row stays current.
void TestListKeys::defaultsKeepTheCurrentRow()
{
    exec(QStringLiteral("insert into zl_hk(name,bit_en,bit_cg,bit_xs) values ('键盘红',1,0,0)"));
    QWidget *w = open_window(list_windows().at(2));
    QVERIFY(w && w->inherits("Tfrm_zl_hk"));
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(g && bar && g->model()->rowCount() >= 2);
    QVERIFY(gridtyping::click_cell(g, 0, name_column(g)));
    QTest::keyClick(g, Qt::Key_Down);
    QTRY_COMPARE(g->dataset()->currentRow(), 1);
    const QVariant id = g->dataset()->value(1, QStringLiteral("autoid"));
    for (const char *action : { "Action_cg", "Action_xs" }) {
        QAction *a = w->findChild<QAction *>(QLatin1String(action));
        QVERIFY(a);
        const QChar k = mnemonics::keyOf(bar->widgetForAction(a)->property("text").toString());
        QVERIFY2(!k.isNull(), action);
        alt(QApplication::focusWidget(), Qt::Key(k.unicode()));
        const QString flag = QLatin1String(action) == QLatin1String("Action_cg") ? QStringLiteral("bit_cg") : QStringLiteral("bit_xs");
        QTRY_COMPARE(scalar(QStringLiteral("select %1 from zl_hk where autoid=?").arg(flag), { id }).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from zl_hk where %1=1").arg(flag)).toInt(), 1);
        QTRY_COMPARE(g->dataset()->currentRow(), 1);
        QCOMPARE(g->dataset()->value(g->dataset()->currentRow(), QStringLiteral("autoid")), id);
        QCOMPARE(g->currentIndex().row(), 1);
    }
}

QTEST_MAIN(TestListKeys)
#include "tst_list_keys.moc"
