#pragma once

#include <QIcon>

class QWidget;

// How the programs' windows look to the desktop: one icon of our own on
// every window, and dialogs that offer neither minimise nor maximise.
namespace program_windows {

// The programs' icon (a blue tile with a white "Z"), drawn at the sizes a
// desktop asks for. The same QIcon every time (its cacheKey() is stable).
QIcon program_icon();

// Sets program_icon() as the application's window icon, which every
// window without an icon of its own (main windows, MDI sub-windows,
// dialogs, message boxes, the toolkit's dialogs) shows instead of the
// toolkit's logo, and installs one application-wide filter that tells the
// window manager, for every dialog shown, which buttons its frame has and
// what may be done with it: moved (and closed where it has a close box),
// never minimised or maximised. Call it after
// the QApplication is made and before the first window is.
void install();

// The bits of the X11 motif hints (_MOTIF_WM_HINTS: flags, functions,
// decorations) that say what a dialog offers.
enum HintsGiven : unsigned { FunctionsGiven = 0x1, DecorationsGiven = 0x2 };
enum Function : unsigned { Resize = 0x2, Move = 0x4, Minimize = 0x8, Maximize = 0x10, Close = 0x20 };
enum Decoration : unsigned { MinimizeButton = 0x20, MaximizeButton = 0x40 };

} // namespace program_windows
