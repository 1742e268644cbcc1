#pragma once

#include <QString>
#include <functional>

class QAction;
class QBoxLayout;
class QToolBar;
class QWidget;

// The tool bar and command keys of the list windows: the inline-grid lists,
// the code trees, the operator, role and log windows. One place builds them,
// so every such window takes its keys the same way:
// - a command is a QAction `Action_<x>` on the window (tests and the pop-up
//   menus trigger it), shown as the button `tb_Action_<x>` of ToolBar1;
// - the "[&X]" of its caption makes Alt+X the command's key wherever the
//   focus is inside the window, also in a grid cell being typed into (the
//   key never reaches the cell);
// - before a command runs, text typed into an open cell of the window's
//   grids goes to its row, as leaving the cell would: 保存 saves what was
//   typed, 增加 appends after the row that was typed into.
// The command runs through run_action (database errors reach the standard
// error box, SilentAbort ends it quietly).
namespace adminkit {

class CommandBar
{
public:
    // ToolBar1 at the top of `layout` (text-only buttons).
    CommandBar(QWidget *window, QBoxLayout *layout);

    QToolBar *toolBar() const { return m_bar; }
    QAction *add(const QString &objectName, const QString &caption, const std::function<void()> &handler);

private:
    QWidget *m_window;
    QToolBar *m_bar;
};

// Ends the typing in progress in the window (typing::finish): an open cell
// editor's text goes to the cell (checked as when the cell is left) and the
// editor closes. False when the text was refused: the command stops.
bool commit_typing(QWidget *window);

} // namespace adminkit
