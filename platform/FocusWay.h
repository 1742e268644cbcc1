#pragma once

#include <QList>

class QWidget;

// The clerk's way through a window, derived from what the window shows, for
// every window and dialog of the programs (one application-wide filter):
// - Tab and Shift+Tab go from stop to stop in reading order: row by row, top
//   to bottom, and left to right within a row, as the controls stand on the
//   screen at the moment of the key (a box turned read-only or disabled, or
//   one shown later, takes its place without a list to keep). Stops are the
//   controls a clerk works in: editable boxes, check and option boxes (one
//   per group of options), grids and lists, and push buttons; read-only and
//   disabled boxes and tool-bar buttons are not (the commands answer their
//   Alt keys). A grid keeps its own Tab between its cells.
// - A window (a document window of the main window's area, or a dialog)
//   opens with the focus in its first stop.
// - A button whose caption shows its key in brackets ("保存[S]") answers
//   Alt+key as if the caption carried the mnemonic ("保存[&S]"); one command
//   per key in a window, as platform/Mnemonics keeps it.
// A window that leads the way itself sets the property "zq_way_own" (true)
// on itself; its widgets keep Qt's own behaviour.
namespace focus_way {

// Installs the filter once (the programs' start-up, every EnterMovesFocus).
void install();

// The frame a widget's way runs in: its document window in the main
// window's area (the QMdiSubWindow), or its window.
QWidget *scopeOf(QWidget *w);

// The stops of a frame in reading order.
QList<QWidget *> stops(QWidget *scope);

// The stop after (or before) `from` in reading order, round the end; `from`
// need not be a stop (a read-only box clicked into, a tool button).
QWidget *next(QWidget *from, bool forward = true);

// Puts the focus in the frame's first stop (a Tab arrival: its content is
// selected); false when the frame has none.
bool focusFirst(QWidget *window);

// The stop that is `w` or holds it (a combo or date box for its inner line
// edit, a grid for its cell editor), else null.
QWidget *stopOf(QWidget *w);

} // namespace focus_way
