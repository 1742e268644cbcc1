#pragma once

class QWidget;

// A box arrived in holds its whole content selected, so that typing replaces
// what it held: every single-line box (edit boxes, editable combos, number
// and date boxes), whichever way the clerk gets there: Tab or Shift+Tab, Enter
// (a window's own Enter chain sets the focus itself), the window's opening, or
// a click that puts the focus in the box (a second click in it places the
// cursor as usual, a drag selects what it covers). Coming back to a window
// (another window or a message box closed) leaves the box as it was left.
// Grid cell editors, read-only and multi-line boxes are not touched.
//
// One application-wide filter, installed once by the programs' start-up
// and by every window's EnterMovesFocus.
namespace select_on_entry {

void install();

// Whether the box's latest focus was an arrival (the date box, which
// selects one part of its own on the focus, asks after it did).
bool arrived(const QWidget *box);

} // namespace select_on_entry
