#pragma once

class QAbstractButton;

// Keys typed while a button pressed by its key is on its way reach what
// the button opens. A button's key clicks it a moment later (the toolkit
// shows the press first), and the window its command opens takes the focus
// later still: letters typed right after Alt+N went to the list the clerk
// was in, and the new-set dialog stayed empty. From the key on, what the
// clerk types in that window is held; it is typed, in its order, into the
// window that comes up, once its opening box has the focus (a dialog or a
// document window), or back where the clerk was when the command opens
// nothing. A message box that comes up instead drops it: the typing was
// meant for a window that did not open, and a typed letter must never
// answer a question.
//
// One application-wide filter, installed once by the programs' start-up
// and by every window's EnterMovesFocus.
namespace type_ahead {

void install();

// The button is pressed by its key (mnemonics::press): hold the typing.
void expect(QAbstractButton *button);

} // namespace type_ahead
