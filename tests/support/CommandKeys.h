#pragma once
// The key walk of one shown window: every command button shows a key that
// no other command, box or label of the window shows; Alt+key presses it
// (its clicked signals are cut first, so nothing runs); a drop-down button
// opens its menu by its key and every item of the menu answers its own key;
// Tab and Shift+Tab leave every grid within its cell count. Faults are
// collected as lines, so one run names them all.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace commandkeys {

// The key a caption shows: the letter in brackets, or the one after "&".
inline QChar shownKey(const QString &text)
{
    static const QRegularExpression bracket(QStringLiteral("\\[&?([A-Za-z0-9])\\]"));
    if (const QRegularExpressionMatch m = bracket.match(text); m.hasMatch())
        return m.captured(1).at(0).toUpper();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (text.at(i) == QLatin1Char('&'))
            return text.at(i + 1).toUpper();
    }
    return QChar();
}

inline QString caption(QAbstractButton *b)
{
    if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction())
        return t->defaultAction()->text();
    return b->text();
}

inline QString nameOf(QObject *o)
{
    QString n = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        n += QLatin1Char('(') + caption(b) + QLatin1Char(')');
    return n;
}

inline bool partOfControl(const QWidget *b, const QWidget *window)
{
    if (b->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QLineEdit *>(p) || qobject_cast<const QScrollBar *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

inline bool hasWords(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\[&?[A-Za-z0-9]\\]")));
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

inline bool isBox(QAbstractButton *b)
{
    return qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
}

inline QMenu *menuOf(QAbstractButton *b)
{
    if (auto *p = qobject_cast<QPushButton *>(b))
        return p->menu();
    if (auto *t = qobject_cast<QToolButton *>(b))
        return t->menu();
    return nullptr;
}

// The window's own commands and boxes: shown, part of no other control, with words.
inline QList<QAbstractButton *> buttonsOf(QWidget *window)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->window() == window && b->isVisible() && !partOfControl(b, window) && hasWords(caption(b)))
            out << b;
    return out;
}

inline QWidget *focusOr(QWidget *window)
{
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == window ? f : window;
}

// The items of a menu: each shown item has a key no other shows, and the
// key runs it (the item's triggered cut first). `reopen` opens the menu.
inline QStringList walkMenu(QMenu *menu, const std::function<void()> &reopen, const QString &where, QStringList &faults)
{
    QStringList ran;
    // Shown once first: the captions are the ones the clerk sees.
    reopen();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) {
        faults << where + QStringLiteral(": the menu does not open by its key");
        return ran;
    }
    menu->close();
    QHash<QChar, QString> holders;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !hasWords(a->text()))
            continue;
        const QChar k = shownKey(a->text());
        if (k.isNull()) {
            faults << where + QStringLiteral(": item ") + a->text() + QStringLiteral(" shows no key");
            continue;
        }
        if (holders.contains(k)) {
            faults << where + QStringLiteral(": items ") + holders.value(k) + QStringLiteral(" and ") + a->text()
                    + QStringLiteral(" both show ") + k;
            continue;
        }
        holders.insert(k, a->text());
        if (!a->isEnabled())
            continue;
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        reopen();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) {
            faults << where + QStringLiteral(": the menu does not open by its key");
            return ran;
        }
        QSignalSpy spy(a, &QAction::triggered);
        QTest::keyClick(menu, Qt::Key(k.unicode()));
        if (QTest::qWaitFor([&spy] { return spy.count() > 0; }, 1000))
            ran << a->text();
        else
            faults << where + QStringLiteral(": ") + k + QStringLiteral(" does not run the item ") + a->text();
        if (menu->isVisible())
            menu->close();
    }
    return ran;
}

// Walks the keys of `window`, which is shown and active. What the walk
// presses has its signals cut: the window is for closing afterwards.
// Returns the captions of the commands and items that their keys ran.
inline QStringList walkKeys(QWidget *window, const QString &where, QStringList &faults)
{
    QStringList ran;
    QHash<QChar, QString> holders;
    auto hold = [&](QChar k, const QString &who) {
        if (k.isNull())
            return;
        if (holders.contains(k))
            faults << where + QStringLiteral(": ") + holders.value(k) + QStringLiteral(" and ") + who
                    + QStringLiteral(" both show Alt+") + k;
        else
            holders.insert(k, who);
    };
    const QList<QAbstractButton *> buttons = buttonsOf(window);
    for (QAbstractButton *b : buttons) {
        const QChar k = shownKey(caption(b));
        if (k.isNull() && !isBox(b))
            faults << where + QStringLiteral(": ") + nameOf(b) + QStringLiteral(" shows no key");
        hold(k, nameOf(b));
    }
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->window() == window && l->isVisible() && l->buddy())
            hold(shownKey(l->text()), QStringLiteral("label ") + l->text());
    for (QShortcut *s : window->findChildren<QShortcut *>()) {
        const QKeySequence seq = s->key();
        if (s->isEnabled() && seq.count() == 1 && seq[0].keyboardModifiers() == Qt::AltModifier && seq[0].key() < 128)
            hold(QChar(int(seq[0].key())).toUpper(), QStringLiteral("shortcut ") + seq.toString());
    }

    for (QAbstractButton *b : buttons) {
        const QChar k = shownKey(caption(b));
        if (k.isNull() || isBox(b) || !b->isEnabled())
            continue;
        const Qt::Key key = Qt::Key(k.unicode());
        if (QMenu *menu = menuOf(b)) {
            auto reopen = [window, key] { QTest::keyClick(focusOr(window), key, Qt::AltModifier); };
            ran << walkMenu(menu, reopen, where + QStringLiteral(" › ") + nameOf(b), faults);
            continue;
        }
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QAction *action = nullptr;
        if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction()) {
            action = t->defaultAction();
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        }
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        std::unique_ptr<QSignalSpy> triggered(action ? new QSignalSpy(action, &QAction::triggered) : nullptr);
        QTest::keyClick(focusOr(window), key, Qt::AltModifier);
        const bool pressed = QTest::qWaitFor([&] { return clicked.count() > 0 || (triggered && triggered->count() > 0); }, 1000);
        if (pressed)
            ran << caption(b);
        else
            faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(" does not press ") + nameOf(b);
        if (QWidget *p = QApplication::activePopupWidget())
            p->close();
    }

    // Every grid is left by Tab and by Shift+Tab within its cell count.
    for (QAbstractItemView *grid : window->findChildren<QAbstractItemView *>()) {
        if (grid->window() != window || !grid->isVisible() || grid->focusPolicy() == Qt::NoFocus
            || partOfControl(grid, window) || !grid->model())
            continue;
        const int cells = std::max(1, grid->model()->rowCount() * grid->model()->columnCount());
        for (const bool back : { false, true }) {
            grid->setFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([grid] { return grid->hasFocus(); }, 1000)) {
                faults << where + QStringLiteral(": ") + nameOf(grid) + QStringLiteral(" takes no focus");
                break;
            }
            auto inGrid = [grid] {
                QWidget *f = QApplication::focusWidget();
                return f && (f == grid || grid->isAncestorOf(f));
            };
            for (int i = 0; i <= cells && inGrid(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::processEvents();
            }
            if (inGrid())
                faults << where + QStringLiteral(": ") + (back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"))
                        + QStringLiteral(" does not leave ") + nameOf(grid);
        }
    }
    return ran;
}

} // namespace commandkeys
