#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

// One command per key inside a window. Buttons take their Alt key from the
// "[&X]" of their captions; where several buttons of one window carry the
// same key, the button named in `keep` (the window's own choice) keeps it,
// else the first made; the others lose theirs (the "[&X]" is taken off their
// captions) and stay reachable by mouse and menu.
namespace mnemonics {

void resolve(QWidget *window, const QList<QAbstractButton *> &keep = {});

// Gives the buttons of a window whose captions show their key in brackets
// without the mnemonic ("保存[S]", or a tool button's "保存[&S]" that its
// action shows without the "&") that key, then resolves the window's keys,
// the keys the window already had going first. Called for every window when
// it is first shown and before an Alt key is looked up.
void complete(QWidget *window);

} // namespace mnemonics
