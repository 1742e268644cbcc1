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

} // namespace mnemonics
