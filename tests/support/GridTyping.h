#pragma once
// Grid cells driven as an operator drives them: the mouse on the cell's
// place in the viewport, the keys into the cell editor that typing opens,
// Enter or Tab to leave it. Every step waits for what the operator would
// see (the current cell, the editor with the focus), never a fixed time.

#include "platform/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace gridtyping {

// The grid's window active, so that keys and the focus go where they would
// for the operator.
inline void activate(QWidget *w)
{
    QWidget *top = w->window();
    if (QApplication::activeWindow() == top)
        return;
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top, 5000))
        qWarning("the window of the grid did not become active");
}

// The column showing `field` (any case), -1 when the grid has none.
inline int column_of(DataGrid *grid, const QString &field)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// A click on the middle of the cell, scrolled into view first; true once the
// cell is the grid's current one.
inline bool click_cell(DataGrid *grid, int row, int column)
{
    activate(grid);
    const QModelIndex at = grid->model()->index(row, column);
    if (!at.isValid() || grid->isColumnHidden(column))
        return false;
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    return QTest::qWaitFor([&] { return grid->currentIndex() == at; }, 5000);
}

// One character as the keyboard sends it (Chinese through the input
// method: a key event carrying the text).
inline void send_char(QWidget *w, QChar ch)
{
    const char latin = ch.toLatin1();
    if (latin > 0x20 && latin < 0x7f) {
        QTest::keyClick(w, latin);
        return;
    }
    QTest::sendKeyEvent(QTest::Press, w, ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(ch),
        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, ch == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, QString(ch),
        Qt::NoModifier);
}

// The cell editor that has the focus (the line edit of a pick list's box),
// null while none does.
inline QWidget *focused_editor(DataGrid *grid)
{
    QWidget *f = QApplication::focusWidget();
    return f && f != grid->viewport() && grid->viewport()->isAncestorOf(f) ? f : nullptr;
}

// Types into the grid's current cell: the first key opens the cell editor
// (replacing what the cell showed), the others go into that editor. The
// editor is left open for Enter or Tab; it is returned, null when typing
// opened none.
inline QWidget *type_in_current_cell(DataGrid *grid, const QString &text)
{
    activate(grid);
    if (text.isEmpty())
        return focused_editor(grid);
    QWidget *editor = focused_editor(grid);
    qsizetype i = 0;
    if (!editor) {
        send_char(grid, text.at(0));
        i = 1;
        if (!QTest::qWaitFor([&] { return (editor = focused_editor(grid)) != nullptr; }, 5000))
            return nullptr;
    }
    for (; i < text.size(); ++i)
        send_char(editor, text.at(i));
    return editor;
}

// A key to whatever has the focus now: the cell editor while one is open
// (which commits the cell and hands the key on to the grid), else the grid.
inline void press(DataGrid *grid, Qt::Key key)
{
    activate(grid);
    QWidget *target = focused_editor(grid);
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
    QTest::keyClick(target, key);
}

// The cell made the current one with a click, unless it is already (the
// operator just types there: a click on the current cell would open an
// editor of its own a moment later).
inline bool select_cell(DataGrid *grid, int row, int column)
{
    if (grid->currentIndex() == grid->model()->index(row, column) && !focused_editor(grid)) {
        activate(grid);
        return true;
    }
    return click_cell(grid, row, column);
}

// The cell selected, the text typed and the cell left with `commit`
// (Enter: the window's Enter path; Tab: the next cell). False when the cell
// could not be reached or took no typing.
inline bool type_cell(DataGrid *grid, int row, int column, const QString &text, Qt::Key commit = Qt::Key_Return)
{
    if (!select_cell(grid, row, column) || !type_in_current_cell(grid, text))
        return false;
    press(grid, commit);
    return true;
}

// The cell's line editor opened with the mouse, showing the cell's text:
// the first click makes the row current, the double click then edits the
// cell. Null when none opened.
inline QLineEdit *open_cell_editor(DataGrid *grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QLineEdit *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    found = e;
            return found != nullptr;
        },
        2000);
    return found;
}

} // namespace gridtyping
