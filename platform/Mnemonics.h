#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QMenu;
class QWidget;

// One command per key inside a window, and a key for every command.
//
// Buttons take their Alt key from the "[&X]" of their captions. Where
// several commands of one window carry the same key, the one a clerk uses
// most keeps it (`rank`: 退出, 保存, 确定, 选择, 增加, 删除, 审核, 查询, 修改,
// 打印, 导出 … in that order, then the rest as made); each other one, and
// every command button that has no key at all, takes the first free letter
// of its caption's pinyin initials (else of the alphabet, else a digit) and
// shows it in brackets ("查询[&X]"). A drop-down button's menu items get keys
// among themselves the same way, and the button's own key opens its menu.
// Check and option boxes keep their keys where free, one that loses its key
// on a clash takes another, and a box without a key gets none; labels' and the menu bar's keys are left as they are and count as
// taken, as do tool-bar actions whose shortcut is an Alt key. A window
// marked `zq_keys_own` (the navigation panel's picture buttons) and message
// boxes (是[Y], 否[N]) get no new keys.
namespace mnemonics {

// Resolves the clashes of the keys the window's buttons carry (no new keys).
void resolve(QWidget *window);

// Gives the buttons of a window their keys as described above: captions that
// show their key in brackets without the mnemonic ("保存[S]", or a tool-bar
// action's button, whose text Qt strips of "&") get the mnemonic, clashes are
// resolved, and commands without a key get one. Called for every window when
// it is first shown and before an Alt key is looked up.
void complete(QWidget *window);

// The same for the items of a menu (among themselves).
void completeMenu(QMenu *menu);

// Runs a button as its key does: a drop-down button opens its menu (its
// first item current), any other button is clicked.
void press(QAbstractButton *button);

// The button of `window` itself (not of a window it owns) whose caption
// shows `key`, shown and enabled; null when none.
QAbstractButton *buttonFor(QWidget *window, QChar key);

// The key of "&X" in a caption (upper case), or a null character.
QChar keyOf(const QString &caption);

// The caption without its key ("查询[&S]" → "查询", "&Print" → "Print").
QString withoutKey(QString caption);

// The place of a command among the most used (lower is more used).
int rank(const QString &caption);

} // namespace mnemonics
