#pragma once

#include <QList>

class QString;
class QWidget;

// Where a window opens when its own description names the box: the named
// box holds over the way's first box. One table for every program (the
// trading and administration programs and the launcher); a window is
// matched by its class (or a base class) or its object name, "*" by any
// window that shows the box.
namespace focus_places {

struct Place
{
    const char *window; // class, base class or object name; "*" any window
    const char *box;    // object name of the box the window opens in
    const char *why;    // what the box is, for the tests' messages
};

const QList<Place> &table();

// The box the table names for `window` (shown, enabled and taking the
// focus), else null.
QWidget *named(QWidget *window);

// Whether the control is a box to type in: an editable line, number, date
// or text box, or a combo box (a list box picks its item by typed keys).
bool typingBox(const QWidget *w);

// After a refusal: the focus goes to the box at fault with its whole text
// selected, so what the clerk types next replaces it.
void atFault(QWidget *box);

// A refusal that names a box: the start of its text and the box, or the
// line grid and the column of the line's field. One table for every window.
struct Fault
{
    const char *window; // class, base class or object name; "*" any window
    const char *text;   // the refusal's text holds it (longer texts first)
    const char *box;    // object name of the box, or of the line grid
    const char *field;  // the grid column's field; null for a box
};

const QList<Fault> &faults();

// After a refusal told in `window`: the focus to the box the table names
// for its text (`onLine`: the cell of the current line the text names), as
// atFault(box) does. False (the focus left as it is) when the text names
// no box of the window.
bool atFault(QWidget *window, const QString &refusal, bool onLine = false);

} // namespace focus_places
