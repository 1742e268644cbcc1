#include "platform/Mnemonics.h"

#include "common/ChineseText.h"
#include "platform/TypeAhead.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace mnemonics {

namespace {

// The commands a clerk uses most, most used first: on a clash of keys the
// earlier keeps its key. 退出 keeps Alt+C in every window, 保存 Alt+S in the
// document editors; in the lists 查询 keeps Alt+S (it also stores a row
// being typed in) over 修改, and 导出 keeps Alt+Q over 重录.
const char *const kMostUsed[] = { "退出", "保存", "确定", "选择", "增加", "删除", "审核", "查询", "修改", "打印",
    "导出", "重录", "重置" };

// The letters the common commands carry wherever they have one, tried
// first when such a command is given a key (退出 closes by Alt+C in every
// window, 确定 confirms by Alt+O).
const std::pair<const char *, char> kUsualKeys[] = { { "退出", 'C' }, { "关闭", 'C' }, { "确定", 'O' }, { "增加", 'A' },
    { "删除", 'D' }, { "保存", 'S' }, { "审核", 'O' }, { "打印", 'P' }, { "导出", 'E' }, { "查询", 'S' } };

// Whether the button belongs to `window` itself: not to a dialog it owns,
// nor to a document window inside it (each answers its own keys).
bool ownButton(const QWidget *b, const QWidget *window)
{
    for (const QWidget *p = b->parentWidget(); p; p = p->parentWidget()) {
        if (p == window)
            return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p))
            return false;
    }
    return false;
}

// A button that is part of another control (a tab bar's arrows, a
// calendar's month buttons, a box's clear button), not a command.
bool partOfControl(const QAbstractButton *b, const QWidget *window)
{
    if (b->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QLineEdit *>(p) || qobject_cast<const QScrollBar *>(p))
            return true;
    return false;
}

// A dialog button box's button that Enter or Escape presses.
// The letter of an Alt+letter shortcut of the action, or a null character.
QChar altKey(const QAction *action)
{
    for (const QKeySequence &seq : action->shortcuts()) {
        if (seq.count() != 1)
            continue;
        const QKeyCombination k = seq[0];
        if (k.keyboardModifiers() == Qt::AltModifier && k.key() < 128)
            return QChar(int(k.key())).toUpper();
    }
    return QChar();
}

bool hasWords(const QString &caption)
{
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// One command of a window (a button) or of a menu (an item).
struct Command
{
    QAbstractButton *button = nullptr;
    QAction *action = nullptr; // the tool button's action, or the menu item
    QString caption;           // with its "&"
    bool box = false;          // a check or option box: keeps a key, gets none
    bool hadKey = false;       // (a box that loses its key on a clash takes another)
    bool changed = false;
};

void setCaption(Command &c, const QString &text)
{
    c.caption = text;
    c.changed = true;
}

// The letters a command may take: its caption's pinyin initials, then the
// alphabet, then the digits.
QList<QChar> candidates(const QString &caption)
{
    QList<QChar> out;
    const QString plain = withoutKey(caption).trimmed();
    for (const auto &[command, key] : kUsualKeys)
        if (plain == QString::fromUtf8(command))
            out << QLatin1Char(key);
    for (const QChar ch : search_initials(plain))
        if (ch.isLetterOrNumber() && ch.unicode() < 128 && !out.contains(ch.toUpper()))
            out << ch.toUpper();
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        if (!out.contains(QLatin1Char(ch)))
            out << QLatin1Char(ch);
    for (char ch = '1'; ch <= '9'; ++ch)
        if (!out.contains(QLatin1Char(ch)))
            out << QLatin1Char(ch);
    return out;
}

// The holders of the keys: on a clash the most used keeps its key and the
// other loses it; then every command without a key (not the boxes) takes
// the first free letter it may.
void settle(QList<Command> &commands, QSet<QChar> taken, bool give)
{
    QList<int> order;
    for (int i = 0; i < commands.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&commands](int a, int b) {
        const auto place = [](const Command &c) { return c.box ? 1000 : rank(c.caption); };
        return place(commands.at(a)) < place(commands.at(b));
    });
    for (const int i : order) {
        Command &c = commands[i];
        const QChar k = keyOf(c.caption);
        if (k.isNull())
            continue;
        if (taken.contains(k))
            setCaption(c, withoutKey(c.caption));
        else
            taken.insert(k);
    }
    if (!give)
        return;
    for (const int i : order) {
        Command &c = commands[i];
        if ((c.box && !c.hadKey) || !keyOf(c.caption).isNull())
            continue;
        for (const QChar k : candidates(c.caption))
            if (!taken.contains(k)) {
                taken.insert(k);
                setCaption(c, withoutKey(c.caption) + QStringLiteral("[&") + k + QLatin1Char(']'));
                break;
            }
    }
}

// Opens a drop-down button's menu when its key is pressed, instead of
// running the button's own command (which stays its menu's first item).
class DropDownKey : public QObject
{
public:
    using QObject::QObject;

    static DropDownKey *instance()
    {
        static QPointer<DropDownKey> one;
        if (!one)
            one = new DropDownKey(QCoreApplication::instance());
        return one;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *b = qobject_cast<QToolButton *>(watched);
        if (!b || !b->menu() || !b->isEnabled())
            return false;
        press(b);
        return true;
    }
};

// A window that keeps its own keys (or the document window holding it).
bool keysOwn(const QWidget *window)
{
    if (window->property("zq_keys_own").toBool())
        return true;
    const auto *sub = qobject_cast<const QMdiSubWindow *>(window);
    return sub && sub->widget() && sub->widget()->property("zq_keys_own").toBool();
}

QList<Command> windowCommands(QWidget *window, QSet<QChar> &taken)
{
    static const QRegularExpression bracket(QStringLiteral("\\[([A-Za-z0-9])\\]"));
    QList<Command> out;
    const bool give = !keysOwn(window);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!ownButton(b, window) || partOfControl(b, window))
            continue;
        auto *tool = qobject_cast<QToolButton *>(b);
        QAction *action = tool ? tool->defaultAction() : nullptr;
        // An action that holds an Alt key as its shortcut answers it itself.
        if (const QChar k = action ? altKey(action) : QChar(); !k.isNull()) {
            taken.insert(k);
            continue;
        }
        Command c;
        c.button = b;
        c.action = action;
        c.box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || !give;
        // A tool-bar action's button shows the action's text without its "&".
        c.caption = action ? (action->iconText().contains(QLatin1Char('&')) ? action->iconText() : action->text())
                           : b->text();
        if (!hasWords(withoutKey(c.caption)))
            continue;
        c.hadKey = c.box && give && !keyOf(c.caption).isNull();
        if (keyOf(c.caption).isNull() && c.caption.contains(bracket))
            setCaption(c, QString(c.caption).replace(bracket, QStringLiteral("[&\\1]")));
        else if (action && keyOf(b->text()).isNull() && !keyOf(c.caption).isNull())
            c.changed = true; // the button lost the key its action shows
        out << c;
        if (tool && tool->menu()) {
            completeMenu(tool->menu());
            tool->installEventFilter(DropDownKey::instance());
        }
    }
    // The menu bar's keys (a main window's menus) are the window's too.
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (ownButton(bar, window))
            for (QAction *a : bar->actions())
                if (const QChar k = keyOf(a->text()); !k.isNull() && a->isVisible())
                    taken.insert(k);
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->buddy() && ownButton(l, window))
            if (const QChar k = keyOf(l->text()); !k.isNull())
                taken.insert(k);
    return out;
}

// The keys of the commands a menu's window offers on its buttons, by
// caption: the window is the menu's owner's document window or top-level
// window (never the main window's other document windows).
QHash<QString, QChar> buttonKeys(const QMenu *menu)
{
    QHash<QString, QChar> keys;
    QWidget *frame = menu->parentWidget();
    while (frame && !frame->isWindow() && !qobject_cast<QMdiSubWindow *>(frame))
        frame = frame->parentWidget();
    if (!frame || frame == menu)
        return keys;
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>())
        if (ownButton(b, frame) && b->isVisible())
            if (const QChar k = keyOf(b->text()); !k.isNull())
                keys.insert(withoutKey(b->text()).trimmed(), k);
    return keys;
}

void apply(const QList<Command> &commands)
{
    for (const Command &c : commands) {
        if (!c.changed)
            continue;
        if (c.button) {
            c.button->setText(c.caption);
            // A tool-bar action's button takes its text from the action again on any change of it.
            if (c.action)
                c.action->setIconText(c.caption);
        } else if (c.action) {
            c.action->setText(c.caption);
        }
    }
}

} // namespace

QChar keyOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return QChar();
}

QString withoutKey(QString text)
{
    static const QRegularExpression bracket(QStringLiteral("[\\[(]&?[A-Za-z0-9][\\])]$|\\[&[^\\]]\\]"));
    text.remove(bracket);
    const int amp = int(text.indexOf(QLatin1Char('&')));
    if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) != QLatin1Char('&'))
        text.remove(amp, 1);
    return text;
}

int rank(const QString &caption)
{
    const QString plain = withoutKey(caption).trimmed();
    for (int i = 0; i < int(std::size(kMostUsed)); ++i)
        if (plain == QString::fromUtf8(kMostUsed[i]))
            return i;
    return int(std::size(kMostUsed));
}

void press(QAbstractButton *button)
{
    auto *tool = qobject_cast<QToolButton *>(button);
    QMenu *menu = tool ? tool->menu() : nullptr;
    if (!menu) {
        type_ahead::expect(button);
        button->animateClick();
        return;
    }
    // Not showMenu(): it waits in a loop of its own until the menu closes.
    menu->popup(tool->mapToGlobal(QPoint(0, tool->height())));
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
            menu->setActiveAction(a);
            break;
        }
}

QAbstractButton *buttonFor(QWidget *window, QChar key)
{
    if (!window || key.isNull())
        return nullptr;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (ownButton(b, window) && b->isVisible() && b->isEnabled() && keyOf(b->text()) == key.toUpper())
            return b;
    return nullptr;
}

void resolve(QWidget *window)
{
    if (!window)
        return;
    QSet<QChar> taken;
    QList<Command> commands = windowCommands(window, taken);
    settle(commands, taken, false);
    apply(commands);
}

void complete(QWidget *window)
{
    if (!window || qobject_cast<QMessageBox *>(window))
        return;
    QSet<QChar> taken;
    QList<Command> commands = windowCommands(window, taken);
    settle(commands, taken, !keysOwn(window));
    apply(commands);
}

void completeMenu(QMenu *menu)
{
    if (!menu)
        return;
    QList<Command> commands;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !hasWords(withoutKey(a->text())))
            continue;
        // An action a tool button or bar shows too keeps its own text.
        const QList<QObject *> shownBy = a->associatedObjects();
        if (std::any_of(shownBy.begin(), shownBy.end(), [](QObject *o) { return !qobject_cast<QMenu *>(o); }))
            continue;
        Command c;
        c.action = a;
        c.caption = a->text();
        commands << c;
        if (a->menu())
            completeMenu(a->menu());
    }
    // One command keeps one key wherever it is offered: an item that a
    // button of the window offers too (删除行 on the tool bar and in the
    // lines' pop-up) takes the button's key.
    const QHash<QString, QChar> offered = buttonKeys(menu);
    for (Command &c : commands)
        if (const QChar k = offered.value(withoutKey(c.caption).trimmed()); !k.isNull() && keyOf(c.caption) != k)
            setCaption(c, withoutKey(c.caption) + QStringLiteral("[&") + k + QLatin1Char(']'));
    settle(commands, {}, true);
    apply(commands);
}

} // namespace mnemonics
