// The grids of every window the main menu opens, on the demonstration
// installation, driven by the keys as a clerk drives them:
// - Tab and Shift+Tab leave every grid within its cell count (a grid only
//   read at the first key, a line grid past its last / before its first cell);
// - typing into the empty line grid of every line editor starts a line with
//   what was typed, a click into it makes a line, and Escape takes back the
//   new line while nothing was typed into it (a line typed into stays);
// - Enter on a row of every list with 修改 or 查看 opens that record (the
//   master-data lists from the menu, the query list of every document editor);
// - every list shows its current row as it opens, Tab reaches it and the
//   arrows move the row, in the grid and in the rows behind it;
// - the goods picker takes its row by Enter and by Space;
// - the role grid's Space blanks no name, the menu ticks are reached by Tab
//   and ticked by Space.
#include "core/FormRegistry.h"
#include "core/Tfrm_main.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "database/Dataset.h"
#include "documents/DocumentEditor.h"
#include "documents/LineDocumentEditor.h"
#include "documents/goods/GoodsDocEditor.h"
#include "purchasing/PurchaseReturn.h"
#include "platform/DataGrid.h"
#include "platform/FocusWay.h"
#include "support/DemoSession.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using windowwalk::has_focus_in;
using windowwalk::ModalWatch;

namespace {

QWidget *frameOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            return p;
    return nullptr;
}

QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("nowhere");
    if (w->objectName().isEmpty() && w->parentWidget())
        return nameOf(w->parentWidget());
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The grids of a frame the clerk can reach: shown, enabled, taking the
// focus by Tab, not a part of another grid.
QList<QAbstractItemView *> gridsOf(QWidget *frame)
{
    QList<QAbstractItemView *> out;
    for (QAbstractItemView *v : frame->findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || !v->isEnabled() || !(v->focusPolicy() & Qt::TabFocus) || frameOf(v) != frame)
            continue;
        bool nested = false;
        for (QWidget *p = v->parentWidget(); p && p != frame; p = p->parentWidget())
            nested = nested || qobject_cast<QAbstractItemView *>(p);
        if (!nested)
            out << v;
    }
    return out;
}

// Whether the clerk types into the grid's cells; then its way runs through
// every shown cell.
bool typedInto(QAbstractItemView *v)
{
    if (auto *g = qobject_cast<DataGrid *>(v))
        return !g->isReadOnly();
    if (v->editTriggers() == QAbstractItemView::NoEditTriggers || !v->model())
        return false;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (v->model()->flags(v->model()->index(0, c)) & Qt::ItemIsEditable)
            return true;
    return false;
}

int cellCount(QAbstractItemView *v)
{
    auto *t = qobject_cast<QTableView *>(v);
    if (!v)
        return 1;
    if (!t || !typedInto(v))
        return 1;
    int cols = 0;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        cols += t->isColumnHidden(c) ? 0 : 1;
    return std::max(1, cols * t->model()->rowCount());
}

void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget *f = QApplication::focusWidget();
    if (f)
        QTest::keyClick(f, k, m);
}

// The windows and dialogs on screen, and the document windows of the main window.
QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    if (frm_main)
        for (QMdiArea *a : frm_main->findChildren<QMdiArea *>())
            for (QMdiSubWindow *s : a->subWindowList())
                if (s->isVisible())
                    out << s;
    return out;
}

} // namespace

class TestGridWay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    demosession::MessageLog m_log;

    // Tab from the stop before the grid comes in, Tab goes on within the
    // grid's cell count and leaves it; Shift+Tab from there comes back and
    // leaves it before its first cell the same way.
    static void leavesBothWays(QAbstractItemView *grid, const QString &where, QStringList &faults)
    {
        QWidget *before = focus_way::next(grid, false);
        if (!before || before == grid || has_focus_in(grid))
            return; // alone in its window: no way out
        before->setFocus(Qt::OtherFocusReason);
        // (A line grid before it is walked through first.)
        for (int keys = 0; keys <= cellCount(qobject_cast<QAbstractItemView *>(before)) && !has_focus_in(grid); ++keys) {
            press(Qt::Key_Tab);
            QTest::qWaitFor([grid] { return has_focus_in(grid); }, 20);
        }
        if (!QTest::qWaitFor([grid] { return has_focus_in(grid); }, 2000)) {
            faults << where + QStringLiteral(": Tab from ") + nameOf(before) + QStringLiteral(" goes to ")
                    + nameOf(QApplication::focusWidget());
            return;
        }
        for (bool forward : { true, false }) {
            const int cells = cellCount(grid);
            int keys = 0;
            while (has_focus_in(grid) && keys <= cells) {
                press(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                ++keys;
                QTest::qWaitFor([grid] { return !has_focus_in(grid); }, 20);
            }
            const QString way = forward ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab");
            if (has_focus_in(grid) || !QApplication::focusWidget()) {
                faults << where + QStringLiteral(": %1 keeps %2 after %3 keys (%4 cells)")
                                      .arg(way, nameOf(grid)).arg(keys).arg(cells);
                return;
            }
            if (!typedInto(grid) && keys != 1)
                faults << where + QStringLiteral(": %1 leaves the read-only %2 after %3 keys").arg(way, nameOf(grid)).arg(keys);
            if (!forward)
                break;
            // Back in from the stop after it.
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            if (!QTest::qWaitFor([grid] { return has_focus_in(grid); }, 2000)) {
                faults << where + QStringLiteral(": Shift+Tab from the stop after ") + nameOf(grid) + QStringLiteral(" goes to ")
                        + nameOf(QApplication::focusWidget());
                return;
            }
        }
    }

    // Opens the menu window; null when it did not open.
    static QWidget *openWindow(const QString &item, const QString &cls)
    {
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        if (!w || !QTest::qWaitFor([w] { return w && w->isVisible(); }, 5000))
            return nullptr;
        QApplication::setActiveWindow(w->window());
        (void)QTest::qWaitForWindowActive(w->window());
        QCoreApplication::processEvents();
        return w;
    }

    // The line grid of a line editor, reached by Tab from the stop before it.
    static DataGrid *intoLines(LineDocumentEditor *e)
    {
        DataGrid *g = e->DBGridEh1;
        QWidget *before = focus_way::next(g, false);
        if (!before)
            return nullptr;
        before->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Tab);
        return QTest::qWaitFor([g] { return has_focus_in(g); }, 2000) ? g : nullptr;
    }

    static bool editorShows(DataGrid *g, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return line && g->viewport()->isAncestorOf(line) && line->text() == text;
    }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        demosession::start(m_tmp.path(), m_log);
    }

    void cleanupTestCase()
    {
        demosession::stop();
    }

    void cleanup() { demosession::close_windows(); }

    void everyGridLeftByTabBothWays_data() { menuwindows::add_rows(); }

    void everyGridLeftByTabBothWays()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        ModalWatch modals;
        QWidget *w = openWindow(item, cls);
        QVERIFY2(w, qPrintable(cls));
        QWidget *frame = frameOf(w);
        // A line editor's grid with a line in it (typed into, kept by Tab).
        if (auto *e = qobject_cast<LineDocumentEditor *>(w); e && e->lines() && intoLines(e)) {
            press(Qt::Key_1);
            press(Qt::Key_Tab);
            QTRY_VERIFY2(e->lines()->rowCount() == 1, qPrintable(cls));
        }
        QStringList faults;
        for (QAbstractItemView *g : gridsOf(frame))
            leavesBothWays(g, cls + QLatin1Char(' ') + nameOf(g), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void everyLineEditorStartsAndTakesBackALine_data() { menuwindows::add_rows(); }

    void everyLineEditorStartsAndTakesBackALine()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        ModalWatch modals;
        QWidget *w = openWindow(item, cls);
        QVERIFY2(w, qPrintable(cls));
        auto *e = qobject_cast<LineDocumentEditor *>(w);
        if (!e)
            QSKIP("no line grid");
        db::Dataset *lines = e->lines();
        QVERIFY(lines && lines->rowCount() == 0);
        DataGrid *g = intoLines(e);
        QVERIFY2(g, qPrintable(nameOf(QApplication::focusWidget())));

        // Typing starts a line with what was typed.
        press(Qt::Key_1);
        QTRY_COMPARE(lines->rowCount(), 1);
        QTRY_VERIFY2(editorShows(g, QStringLiteral("1")), qPrintable(nameOf(QApplication::focusWidget())));
        // Escape drops the typing, a second one the untouched line.
        press(Qt::Key_Escape);
        QTRY_VERIFY(g->hasFocus());
        QCOMPARE(lines->rowCount(), 1);
        press(Qt::Key_Escape);
        QTRY_COMPARE(lines->rowCount(), 0);
        QVERIFY(g->hasFocus());

        // A click into the empty grid makes a line; Escape takes it back.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_COMPARE(lines->rowCount(), 1);
        press(Qt::Key_Escape);
        QTRY_COMPARE(lines->rowCount(), 0);

        // A line typed into stays.
        press(Qt::Key_2);
        QTRY_VERIFY(editorShows(g, QStringLiteral("2")));
        press(Qt::Key_Tab);
        QTRY_VERIFY(!editorShows(g, QStringLiteral("2")));
        press(Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->value(0, g->columnFieldName(0)).toString(), QStringLiteral("2"));
    }

    void enterOpensTheListsRow_data() { menuwindows::add_rows(); }

    // Every menu window with a read-only grid of rows and a 修改 or 查看
    // command: Enter on its current row opens a window or dialog.
    void enterOpensTheListsRow()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        ModalWatch modals;
        QWidget *w = openWindow(item, cls);
        QVERIFY2(w, qPrintable(cls));
        QWidget *frame = frameOf(w);
        bool opens = false;
        for (QAbstractButton *b : frame->findChildren<QAbstractButton *>())
            opens = opens || (b->isVisible() && (b->text().startsWith(QStringLiteral("修改")) || b->text().startsWith(QStringLiteral("查看"))));
        DataGrid *list = nullptr;
        for (QAbstractItemView *v : gridsOf(frame))
            if (auto *g = qobject_cast<DataGrid *>(v); g && g->isReadOnly() && g->model()->rowCount() > 0)
                list = list ? list : g;
        if (!opens || !list)
            QSKIP("no list with 修改 or 查看");
        list->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // The last row (the first may be a system row that is not changed).
        press(Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(list->currentIndex().isValid());
        m_log.newLines();
        const QSet<QWidget *> before = shownWindows();
        bool dialog = false;
        modals.take = [&dialog](QDialog *d) {
            dialog = true;
            d->reject();
        };
        press(Qt::Key_Return);
        QStringList said;
        for (const QStringList &l : m_log.newLines())
            said << l.value(3);
        QTRY_VERIFY2(dialog || shownWindows() != before,
            qPrintable(cls + QStringLiteral(": Enter opened nothing ") + said.join(QLatin1Char(' '))));
    }

    void everyListShowsItsRow_data() { menuwindows::add_rows(); }

    // Every menu window's list (a read-only grid holding two rows or more as
    // it opens): its current row is shown, in a shown column; Tab reaches the
    // list and an arrow makes the next row current, in the grid and in the
    // rows a command reads.
    void everyListShowsItsRow()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        ModalWatch modals;
        QWidget *w = openWindow(item, cls);
        QVERIFY2(w, qPrintable(cls));
        QList<DataGrid *> lists;
        for (QAbstractItemView *v : gridsOf(frameOf(w)))
            if (auto *g = qobject_cast<DataGrid *>(v); g && g->isReadOnly() && g->dataset() && g->model()->rowCount() > 1)
                lists << g;
        if (lists.isEmpty())
            QSKIP("no list of two rows as the window opens");
        QStringList faults;
        for (DataGrid *g : lists) {
            const QString where = cls + QLatin1Char(' ') + nameOf(g);
            auto shownAt = [g](int row) {
                const QModelIndex i = g->currentIndex();
                return i.isValid() && i.row() == row && !g->isColumnHidden(i.column()) && g->selectionModel()->isSelected(i)
                    && g->dataset()->currentRow() == row;
            };
            const int start = g->dataset()->currentRow();
            if (!QTest::qWaitFor([&] { return start >= 0 && shownAt(start); }, 2000)) {
                faults << where + QStringLiteral(": no current row shown as it opens");
                continue;
            }
            for (int i = 0; i < 40 && !g->hasFocus(); ++i)
                press(Qt::Key_Tab);
            if (!g->hasFocus()) {
                faults << where + QStringLiteral(": Tab does not reach it");
                continue;
            }
            const int from = g->currentIndex().row();
            const int to = from + 1 < g->model()->rowCount() ? from + 1 : from - 1;
            press(to > from ? Qt::Key_Down : Qt::Key_Up);
            if (!QTest::qWaitFor([&] { return shownAt(to); }, 2000))
                faults << where + QStringLiteral(": the arrow does not move the current row");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void enterOpensTheQueryListsRow_data() { menuwindows::add_rows(); }

    // The query list of every document editor: Enter on a document opens it.
    void enterOpensTheQueryListsRow()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        ModalWatch modals;
        auto *e = qobject_cast<DocumentEditor *>(openWindow(item, cls));
        if (!e || !e->tb_select)
            QSKIP("no document editor");
        QString chosen;
        bool empty = false;
        modals.take = [&](QDialog *d) {
            auto *g = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
            // Every document of the kind, whatever its date.
            auto *from = d->findChild<QDateEdit *>(QStringLiteral("dtp_begrq"));
            auto *query = d->findChild<QAbstractButton *>(QStringLiteral("tb_select"));
            if (from && query) {
                from->setDate(QDate(2000, 1, 1));
                query->click();
            }
            if (!g || !QTest::qWaitFor([g] { return g->model()->rowCount() > 0; }, 5000)) {
                empty = true;
                d->reject();
                return;
            }
            g->setFocus(Qt::OtherFocusReason);
            (void)QTest::qWaitFor([g] { return g->hasFocus(); }, 2000);
            press(Qt::Key_Down);
            QTest::qWaitFor([g] { return g->currentIndex().isValid(); }, 2000);
            chosen = g->dataset()->value(g->currentIndex().row(), QStringLiteral("dh")).toString();
            press(Qt::Key_Return);
            if (!QTest::qWaitFor([d] { return !d->isVisible(); }, 5000))
                d->reject();
        };
        e->Action_selectExecute();
        if (empty)
            QSKIP("no documents of the kind in the demonstration set");
        QVERIFY(!chosen.isEmpty());
        QTRY_COMPARE(e->edit_dh->text(), chosen);
    }

    // The grids of the dialogs a document editor opens: the goods picker,
    // 列设置, the query list, the source documents a return picks from.
    void dialogGridsLeftByTab()
    {
        ModalWatch modals;
        QStringList faults;
        auto walk = [&faults](QWidget *dialog, const QString &what) {
            QApplication::setActiveWindow(dialog->window());
            (void)QTest::qWaitForWindowActive(dialog->window());
            const QList<QAbstractItemView *> grids = gridsOf(frameOf(dialog));
            if (grids.isEmpty())
                faults << what + QStringLiteral(": no grid");
            for (QAbstractItemView *g : grids) {
                qInfo("%s %s: %d cells", qPrintable(what), qPrintable(nameOf(g)), cellCount(g));
                leavesBothWays(g, what + QLatin1Char(' ') + nameOf(g), faults);
            }
        };
        auto *e = qobject_cast<DocumentEditor *>(openWindow(QStringLiteral("m_910303"), QStringLiteral("Tfrm_jxc_cg_th_zhu")));
        QVERIFY(e);
        for (const auto &[what, open] : { std::pair<QString, std::function<void()>>{ QStringLiteral("列设置"), [e] { e->Action_col_setExecute(); } },
                 { QStringLiteral("查询"), [e] { e->Action_selectExecute(); } } }) {
            bool seen = false;
            modals.take = [&, what = what](QDialog *d) {
                seen = true;
                QTest::qWaitFor([d] { return d->isVisible(); }, 2000);
                walk(d, what);
                d->reject();
            };
            open();
            QVERIFY2(seen, qPrintable(what));
        }
        {
            Tfrm_jxc_cg_th_rkdh pick(qobject_cast<GoodsDocEditor *>(e));
            pick.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pick));
            walk(&pick, QStringLiteral("选单"));
        }
        auto *lines = qobject_cast<LineDocumentEditor *>(e);
        QVERIFY(lines && lines->N12);
        lines->N12->trigger();
        QPointer<QWidget> picker = form_variable(QStringLiteral("Tfrm_zl_hp_return"));
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        walk(picker, QStringLiteral("货品信息"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The goods picker takes the chosen row into the editor's line by Enter
    // and by Space.
    void pickerTakesTheRowByEnterAndSpace()
    {
        ModalWatch modals;
        auto *e = qobject_cast<LineDocumentEditor *>(openWindow(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu")));
        QVERIFY(e && e->N12);
        QVERIFY(intoLines(e));
        press(Qt::Key_Z);
        press(Qt::Key_Escape);
        QTRY_COMPARE(e->lines()->rowCount(), 1);
        for (Qt::Key k : { Qt::Key_Return, Qt::Key_Space }) {
            e->N12->trigger();
            QPointer<QWidget> picker = form_variable(QStringLiteral("Tfrm_zl_hp_return"));
            QVERIFY(picker);
            auto *g = picker->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
            QVERIFY(g);
            QTRY_VERIFY(g->model()->rowCount() > 2);
            QApplication::setActiveWindow(picker->window());
            g->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(g->hasFocus());
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            if (k == Qt::Key_Space)
                press(Qt::Key_Down);
            QTRY_VERIFY(g->currentIndex().isValid());
            const QString code = g->dataset()->value(g->currentIndex().row(), QStringLiteral("h_code")).toString();
            QVERIFY(!code.isEmpty());
            press(k);
            QTRY_VERIFY(!picker || !picker->isVisible());
            QCOMPARE(e->lines()->value(0, QStringLiteral("h_code")).toString(), code);
        }
    }

    // 角色管理: Space in the role grid leaves the name; Tab reaches the menu
    // ticks, where Space ticks the current row, also from its name cell.
    void roleGridAndMenuTicksBySpace()
    {
        ModalWatch modals;
        auto *r = qobject_cast<Tfrm_csys_role *>(openWindow(QStringLiteral("m_910103"), QStringLiteral("Tfrm_csys_role")));
        QVERIFY(r);
        DataGrid *roles = r->DBGrid1;
        QTableView *ticks = r->DBGridEh1;
        QTRY_VERIFY(roles->model()->rowCount() > 0 && ticks->model()->rowCount() > 1);
        roles->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(roles->hasFocus());
        QTRY_VERIFY(roles->currentIndex().isValid());
        const QModelIndex name = roles->currentIndex();
        const QString before = name.data().toString();
        press(Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE(name.data().toString(), before);
        QVERIFY(roles->hasFocus()); // no cell editor opened

        // Tab on from the roles until the ticks (each stop left at once or cell by cell).
        for (int i = 0; i < 40 && !ticks->hasFocus(); ++i)
            press(Qt::Key_Tab);
        QTRY_VERIFY2(ticks->hasFocus(), qPrintable(nameOf(QApplication::focusWidget())));
        press(Qt::Key_Down);
        QTRY_VERIFY(ticks->currentIndex().isValid());
        const int row = ticks->currentIndex().row();
        for (int column : { 0, 1 }) {
            while (ticks->currentIndex().column() != column)
                press(column == 0 ? Qt::Key_Left : Qt::Key_Right);
            const QModelIndex tick = ticks->model()->index(row, 1);
            const int was = tick.data(Qt::CheckStateRole).toInt();
            press(Qt::Key_Space);
            QTRY_VERIFY2(tick.data(Qt::CheckStateRole).toInt() != was, qPrintable(QString::number(column)));
        }
        const QStringList said = [this] {
            QStringList t;
            for (const QStringList &l : m_log.newLines())
                t << l.value(3);
            return t;
        }();
        QVERIFY2(!said.join(QLatin1Char(' ')).contains(QStringLiteral("角色名称不能为空")), qPrintable(said.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestGridWay)
#include "tst_grid_way.moc"
