#pragma once

#include <functional>

class QWidget;

// The typing in progress ends before a command reads what the clerk typed.
// A command reached by an Alt key, a tool-bar button, a menu item or the
// window's close takes no focus, so the cell editor or box being typed in
// is never left: its text would stay out of the record the command reads.
// `finish` ends it as leaving the box by Enter would, and a command runs only
// when it returns true:
// - an open cell editor of any grid of the window stores its text (checked
//   by the cell's rule: a refused text is told, the editor stays open);
// - a date box being typed in takes its date (or refuses it);
// - the box with the focus passes its number rule, if it has one;
// - then the window's own steps run: what leaving a box computes besides
//   storing it (a line's arithmetic, the boxes derived from the typed ones).
namespace typing {

bool finish(QWidget *window);

// A step of `window`'s finish, run after the typing was taken; false stops
// the command (the step has told the clerk why). Steps go with the window.
void on_finish(QWidget *window, std::function<bool()> step);

} // namespace typing
