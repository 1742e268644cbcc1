// Every window the main menu opens, on the demonstration installation, walked
// with the keys as a clerk walks it: from the first box to the last by Tab
// (a box that Tab does not reach from the one before, past a grid or a
// button, is clicked), never selecting anything himself. Each box arrived in
// must hold its whole content selected; then, without selecting:
// - a date box takes a whole date in three spellings ("2026-06-30",
//   "20260629", "2026/6/28"), each typed after arriving again and read back
//   once the box is left by Tab;
// - a number box takes a number within its decimals;
// - a look-up box (the partners, warehouses, staff, accounts … a clerk finds
//   by typing) takes three items of its list, each not the one it shows and
//   typed after arriving again (Shift+Tab back, or a click where that would
//   go through a grid): one by its code (the text before "-", the whole text
//   where the items have none), one by a part of its name that is not its
//   start, one by the pinyin initials of its name. Which item, and the part
//   typed, is worked out here from the box's own list with the search's
//   order (text starts with the key, else holds it, else the initials start
//   with or hold it) and only where the key names that one item alone; the
//   initials are read here from ICU's readings of each character, alone and
//   within its run, and used only where both agree. After Tab the box must
//   show and hold that item. A spelling no item of the list allows is passed
//   over and said so in the walk's log;
// - any other combo box takes the text of another of its items (an editable
//   one by typing it over, a list by its keyboard search);
// and no message box may follow a valid entry. What a window's 增加 opens
// (a master-data record, a prepayment's entry dialog) is walked the same way
// after the window. The windows come from the menu table and the form
// registry, so a new window is walked without an edit here; a registered
// window neither the menu nor an 增加 opens fails the last check until it is
// listed. Windows or boxes left out are listed below with the reason.
//
// The same windows, and every dialog or window their buttons open, are
// walked for the clerk's way too (everyWindowKeepsTheClerksWay): the focus
// opens in the first box; Tab from the first stop visits exactly the
// controls a clerk works in (editable boxes, list and check boxes, one option
// per group, grids, push buttons; never a read-only box or a tool-bar button)
// in the reading order worked out here from their places on the screen (rows
// top to bottom, then left to right), round to the first; each button whose
// caption shows a key is pressed by Alt+key (a spy on clicked / the action's
// triggered, the commands cut off first); Enter in the last box presses the
// default button; a document's 增加 puts the focus in its first box again.
// The buttons whose press would write, print, export or close are listed
// below (kButtonsNotPressed) with the reason.
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/MenuTable.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_daohang.h"
#include "core/Tfrm_main.h"
#include "documents/DocumentEditor.h"
#include "platform/CellInput.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "support/DemoSession.h"
#include "support/FocusExpect.h"
#include "support/GridTyping.h"
#include "support/LookupKeys.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"
#include "tools/zqsetup/Setup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace lookupkeys;
using windowwalk::has_focus_in;
using windowwalk::in_grid;
using windowwalk::ModalWatch;

// Boxes not typed into, by object name (any window) and the reason.
const QList<QPair<QString, QString>> kBoxesNotTyped = {
};

// Windows not walked, by class, and the reason.
const QList<QPair<QString, QString>> kWindowsNotWalked = {
};

// Windows (and dialogs) neither the menu nor a window's 增加 opens, by class,
// and the reason. The registered ones are checked against the registry.
const QList<QPair<QString, QString>> kWindowsNotReached = {
    { QStringLiteral("Tfrm_daohang"), QStringLiteral("导航: picture buttons running menu items, no boxes") },
    { QStringLiteral("Tfrm_h_chong"), QStringLiteral("会员充值: its menu item is not shown, the menu does not open it") },
    { QStringLiteral("Tfrm_zl_hp_return"),
        QStringLiteral("the goods picker a document's line opens: the goods list (Tfrm_zl_hp, walked) with 选择") },
    { QStringLiteral("Tfrm_zl_hp_return_edit"),
        QStringLiteral("the goods record the picker's 增加 opens: the dialog of Tfrm_zl_hp_edit, walked") },
    // Not registered windows: dialogs a window's other commands open.
    { QStringLiteral("CashSettleDialog"),
        QStringLiteral("现款 opens it on a saved document with lines, the walk saves nothing; its 账户 and 方式 "
                       "look-up boxes are made as the prepayment entry's, walked") },
};

QString skipReason(const QList<QPair<QString, QString>> &list, const QString &key)
{
    for (const auto &[k, reason] : list)
        if (k == key)
            return reason;
    return QString();
}

// The boxes of a window in its Tab order: date, number and text boxes and
// combos that take the focus by Tab, shown and enabled, not cell editors.
QList<QWidget *> boxesInTabOrder(QWidget *top)
{
    QList<QWidget *> out;
    QWidget *w = top;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == top)
            break;
        if (!top->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (in_grid(w, top) || out.contains(w))
            continue;
        // An inner line edit belongs to its combo or date box.
        if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QComboBox *>(w->parentWidget())
                                             || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            continue;
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w))
            out << w;
    }
    return out;
}

QLineEdit *editorOf(QWidget *box)
{
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->isEditable() ? c->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox *>(box))
        return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QLineEdit *>(box);
}

void typeText(const QString &text)
{
    for (const QChar ch : text)
        gridtyping::send_char(QApplication::focusWidget(), ch); // Chinese through the input method
}

// --- The way through a window, worked out here from what it shows.

// The frame a widget's way runs in: its sub-window of the document area, or its window.
QWidget *frameOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            return p;
    return nullptr;
}

bool inView(const QWidget *w, const QWidget *frame)
{
    for (const QWidget *p = w->parentWidget(); p && p != frame; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// A control the clerk works in: an editable box, a list box, a check box,
// the chosen option of a group (the first when none is), a grid or list,
// a push button; not a read-only box, not a tool-bar button.
bool clerkStop(QWidget *w, QWidget *frame)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || frameOf(w) != frame
        || inView(w, frame))
        return false;
    QWidget *parent = w->parentWidget();
    if (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))
        return false;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *sb = qobject_cast<QAbstractSpinBox *>(w))
        return !sb->isReadOnly();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return !c->isEditable() || !c->lineEdit()->isReadOnly();
    if (auto *r = qobject_cast<QRadioButton *>(w)) {
        QList<QAbstractButton *> group;
        if (r->group() && r->group()->exclusive())
            group = r->group()->buttons();
        else if (r->autoExclusive())
            for (QRadioButton *o : parent->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly))
                if (o->autoExclusive() && !o->group())
                    group << o;
        QAbstractButton *stop = nullptr;
        for (QAbstractButton *o : group)
            if (!stop && o->isChecked() && o->isVisible() && o->isEnabled())
                stop = o;
        for (QAbstractButton *o : group)
            if (!stop && o->isVisible() && o->isEnabled())
                stop = o;
        return group.isEmpty() || stop == r;
    }
    if (qobject_cast<QToolButton *>(w))
        return false;
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w);
}

// The stops in reading order: rows top to bottom (a control whose top lies
// within half the lower height of the row's topmost one is in its row),
// each row left to right.
QList<QWidget *> expectedWay(QWidget *frame)
{
    struct At
    {
        QWidget *w;
        QRect r;
    };
    QList<At> all;
    for (QWidget *w : frame->findChildren<QWidget *>())
        if (clerkStop(w, frame))
            all.append({ w, QRect(w->mapTo(frame, QPoint(0, 0)), w->size()) });
    std::stable_sort(all.begin(), all.end(), [](const At &a, const At &b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    QList<QWidget *> way;
    qsizetype i = 0;
    while (i < all.size()) {
        QList<At> row { all.at(i) };
        const At top = all.at(i++);
        while (i < all.size() && all.at(i).r.top() - top.r.top() < std::min(top.r.height(), all.at(i).r.height()) / 2)
            row << all.at(i++);
        std::stable_sort(row.begin(), row.end(), [](const At &a, const At &b) { return a.r.left() < b.r.left(); });
        for (const At &a : row)
            way << a.w;
    }
    return way;
}

bool isPushButton(QWidget *w)
{
    return qobject_cast<QPushButton *>(w) != nullptr;
}

// A control that keeps Tab for itself: a grid or list, a text box that takes Tab.
bool isView(QWidget *w)
{
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->tabChangesFocus();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return !t->tabChangesFocus();
    return qobject_cast<QAbstractItemView *>(w) != nullptr;
}

QString wayName(QWidget *w)
{
    if (!w)
        return QStringLiteral("nowhere");
    QString n = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        n += QLatin1Char('(') + b->text() + QLatin1Char(')');
    return n;
}

// The key a button's caption shows: the letter in brackets, or the one
// after "&"; null when none.
QChar shownKey(const QString &text)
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

// The buttons of the frame itself (not of a dialog it owns), shown and enabled.
QList<QAbstractButton *> ownButtons(QWidget *frame)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>())
        if (frameOf(b) == frame && b->isVisible() && b->isEnabled())
            out << b;
    return out;
}

// A button that is part of another control (a tab bar's arrows, a
// calendar's month buttons, a box's clear button), not a command.
bool partOfControl(const QAbstractButton *b, const QWidget *frame)
{
    if (b->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget *p = b->parentWidget(); p && p != frame; p = p->parentWidget())
        if (qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QLineEdit *>(p) || qobject_cast<const QScrollBar *>(p))
            return true;
    return false;
}

bool hasWords(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("\\[&?[A-Za-z0-9]\\]")));
    return std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The frame's commands and boxes that carry captions: its own buttons,
// shown, that are no part of another control and show a word.
QList<QAbstractButton *> captionedButtons(QWidget *frame)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>())
        if (frameOf(b) == frame && b->isVisible() && !partOfControl(b, frame) && hasWords(b->text()))
            out << b;
    return out;
}

// A window that keeps its own keys (the navigation panel's picture buttons).
bool keysOwn(QWidget *frame)
{
    if (frame->property("zq_keys_own").toBool())
        return true;
    auto *sub = qobject_cast<QMdiSubWindow *>(frame);
    return sub && sub->widget() && sub->widget()->property("zq_keys_own").toBool();
}

// Buttons whose press the walk leaves out (it presses the others to walk
// the dialogs they open), by the start of the caption, and the reason.
const QList<QPair<QString, QString>> kButtonsNotPressed = {
    { QStringLiteral("退出"), QStringLiteral("closes the window being walked") },
    { QStringLiteral("删除"), QStringLiteral("deletes the current row or document") },
    { QStringLiteral("审核"), QStringLiteral("approves (writes); its question is the message service's") },
    { QStringLiteral("反审核"), QStringLiteral("unapproves (writes)") },
    { QStringLiteral("保存"), QStringLiteral("writes; opens no dialog of its own") },
    { QStringLiteral("确定"), QStringLiteral("writes the settings or the record") },
    { QStringLiteral("打印"), QStringLiteral("prints on the default printer") },
    { QStringLiteral("导出"), QStringLiteral("writes a spreadsheet and opens it") },
    { QStringLiteral("现款"), QStringLiteral("needs a saved document; CashSettleDialog is tested by keys apart") },
    { QStringLiteral("收款"), QStringLiteral("needs a saved document, like 现款") },
    { QStringLiteral("付款"), QStringLiteral("needs a saved document, like 现款") },
    { QStringLiteral("备份"), QStringLiteral("writes a backup file") },
    { QStringLiteral("恢复"), QStringLiteral("restores over the account set") },
    { QStringLiteral("初始化"), QStringLiteral("clears data") },
    { QStringLiteral("结转"), QStringLiteral("closes the period (writes)") },
    { QStringLiteral("取消"), QStringLiteral("closes the window or dialog") },
    { QStringLiteral("关闭"), QStringLiteral("closes the window or dialog") },
};

QString notPressedReason(const QAbstractButton *b)
{
    QString caption = b->text();
    caption.remove(QLatin1Char('&'));
    for (const auto &[start, reason] : kButtonsNotPressed)
        if (caption.startsWith(start))
            return reason;
    return QString();
}

QString nameOf(QWidget *box)
{
    QString n = box->objectName();
    if (auto *d = qobject_cast<DateEdit *>(box))
        n += QLatin1Char('(') + d->caption() + QLatin1Char(')');
    return n.isEmpty() ? QString::fromLatin1(box->metaObject()->className()) : n;
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp { QDir::tempPath() + QStringLiteral("/zqkeys-XXXXXX") };
    demosession::MessageLog m_log;
    QStringList m_faults; // of the window being walked
    QStringList m_walked; // "window: box kinds" for the log
    QString m_where;      // the window a fault is in, when not the one the menu opened
    QSet<QString> m_reached; // the window classes walked
    ModalWatch *m_modals = nullptr; // of the walk of the keys

    QStringList newBoxes()
    {
        QStringList out;
        for (const QStringList &p : m_log.newLines())
            out << p[2] + QLatin1Char('|') + p[3];
        return out;
    }

    void fault(const QString &box, const QString &what) { m_faults << m_where + box + QStringLiteral(": ") + what; }

    // Puts the focus in the box as the clerk does when Tab did not: a click
    // on its text (a list box: a click and Esc for the list it opens).
    bool arrive(QWidget *box)
    {
        if (has_focus_in(box))
            return true;
        QLineEdit *e = editorOf(box);
        QWidget *target = e ? static_cast<QWidget *>(e) : box;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        if (!e && QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        return QTest::qWaitFor([box] { return has_focus_in(box); }, 2000);
    }

    // The box just arrived in holds its whole content selected.
    void checkSelected(QWidget *box)
    {
        QLineEdit *e = editorOf(box);
        if (e && !e->isReadOnly() && !e->text().isEmpty() && e->selectedText() != e->text())
            fault(nameOf(box), QStringLiteral("arrived in, “%1” selected of “%2”").arg(e->selectedText(), e->text()));
    }

    // Tab out of the box; what the boxes said meanwhile.
    void leave(QWidget *box, const QString &what)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        (void)QTest::qWaitFor([box] { return !has_focus_in(box); }, 1000);
        const QStringList said = newBoxes();
        if (!said.isEmpty())
            fault(nameOf(box), what + QStringLiteral(": message ") + said.join(QStringLiteral(" || ")));
    }

    void walkDate(QDateTimeEdit *d)
    {
        const QList<QPair<QString, QDate>> spellings = { { QStringLiteral("2026-06-30"), QDate(2026, 6, 30) },
            { QStringLiteral("20260629"), QDate(2026, 6, 29) }, { QStringLiteral("2026/6/28"), QDate(2026, 6, 28) } };
        for (const auto &[typed, date] : spellings) {
            if (!arrive(d)) {
                fault(nameOf(d), QStringLiteral("cannot be arrived in"));
                return;
            }
            checkSelected(d);
            typeText(typed);
            leave(d, typed);
            if (d->date() != date || d->text() != date.toString(QStringLiteral("yyyy-MM-dd")))
                fault(nameOf(d), QStringLiteral("typed “%1”, holds %2 (%3)").arg(typed, d->date().toString(Qt::ISODate), d->text()));
        }
    }

    void walkNumber(QLineEdit *e, const CellInput &rule)
    {
        const QString typed = rule.decimals == 0 ? QStringLiteral("12") : QStringLiteral("1234.5");
        typeText(typed);
        leave(e, typed);
        if (e->text() != typed)
            fault(nameOf(e), QStringLiteral("typed “%1”, holds “%2”").arg(typed, e->text()));
    }

    void walkCombo(QComboBox *c)
    {
        // Another item than the one shown.
        QString item;
        for (int i = 0; i < c->count() && item.isEmpty(); ++i)
            if (c->itemText(i) != c->currentText() && !c->itemText(i).trimmed().isEmpty())
                item = c->itemText(i);
        if (item.isEmpty()) {
            leave(c, QStringLiteral("no other item"));
            return;
        }
        typeText(item);
        leave(c, item);
        if (c->currentText() != item)
            fault(nameOf(c), QStringLiteral("typed “%1”, shows “%2”").arg(item, c->currentText()));
    }

    // Back into the box left by Tab: Shift+Tab, or a click where the focus
    // went into a grid (whose Shift+Tab moves between its cells).
    bool arriveAgain(QWidget *box)
    {
        QWidget *f = QApplication::focusWidget();
        if (f && !has_focus_in(box) && !qobject_cast<QAbstractItemView *>(f) && !in_grid(f, f->window())) {
            QTest::keyClick(f, Qt::Key_Backtab, Qt::ShiftModifier);
            (void)QTest::qWaitFor([box] { return has_focus_in(box); }, 1000);
        }
        return arrive(box);
    }

    // A look-up box: an item found by its code, one by a name part, one by
    // its pinyin initials, each not the item shown then. Returns what was
    // typed and what was passed over, for the log.
    QString walkLookup(QComboBox *c)
    {
        QStringList done;
        bool inBox = true; // arrived in by the walk
        for (const Spelling s : { Spelling::Code, Spelling::NamePart, Spelling::Pinyin }) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            // From the middle of the list on, round to its start.
            int item = -1;
            QString key;
            for (int n = 0; n < items.size() && item < 0; ++n) {
                const int i = (items.size() / 2 + n) % items.size();
                if (i == c->currentIndex() || items.at(i) == c->currentText() || items.at(i).trimmed().isEmpty())
                    continue;
                key = keyFor(items, i, s);
                if (!key.isEmpty())
                    item = i;
            }
            if (item < 0) {
                done << spellingName(s) + QStringLiteral(" passed over: ")
                        + (items.size() < 2 ? QStringLiteral("no other item") : passedOverReason(s));
                continue;
            }
            if (!inBox) {
                if (!arriveAgain(c)) {
                    fault(nameOf(c), QStringLiteral("cannot be arrived in again"));
                    return done.join(QStringLiteral("; "));
                }
                checkSelected(c);
            }
            const QString text = items.at(item);
            typeText(key);
            leave(c, QStringLiteral("%1 “%2”").arg(spellingName(s), key));
            inBox = false;
            if (c->currentText() != text || c->currentIndex() < 0 || c->itemText(c->currentIndex()) != text)
                fault(nameOf(c), QStringLiteral("typed %1 “%2” for “%3”, shows “%4” (item %5)")
                                     .arg(spellingName(s), key, text, c->currentText())
                                     .arg(c->currentIndex()));
            done << spellingName(s) + QStringLiteral(" “") + key + QStringLiteral("”");
        }
        if (inBox)
            leave(c, QStringLiteral("passed"));
        return done.join(QStringLiteral("; "));
    }

    void walk(QWidget *w)
    {
        const QList<QWidget *> boxes = boxesInTabOrder(w);
        QStringList kinds;
        for (QWidget *box : boxes) {
            if (!w->isVisible())
                break;
            if (!box->isVisible() || !box->isEnabled())
                continue;   // the window hid or disabled it meanwhile
            if (!arrive(box)) {
                fault(nameOf(box), QStringLiteral("cannot be arrived in"));
                continue;
            }
            newBoxes();
            auto *combo = qobject_cast<QComboBox *>(box);
            if (const QString why = skipReason(kBoxesNotTyped, box->objectName()); !why.isEmpty()) {
                checkSelected(box);
                leave(box, QStringLiteral("passed"));
                kinds << box->objectName() + QStringLiteral("(not typed: ") + why + QLatin1Char(')');
                continue;
            }
            if (combo && combo->property("zq_lookup").toBool() && combo->lineEdit() && !combo->lineEdit()->isReadOnly()) {
                checkSelected(box);
                kinds << nameOf(box) + QStringLiteral("=lookup(") + walkLookup(combo) + QLatin1Char(')');
                continue;
            }
            if (auto *d = qobject_cast<QDateTimeEdit *>(box)) {
                if (d->isReadOnly()) {
                    leave(box, QStringLiteral("passed"));
                    continue;
                }
                kinds << QStringLiteral("date");
                walkDate(d);
                continue;
            }
            checkSelected(box);
            if (combo) {
                kinds << QStringLiteral("combo");
                walkCombo(combo);
                continue;
            }
            auto *e = qobject_cast<QLineEdit *>(box);
            if (e && !e->isReadOnly()) {
                if (const std::optional<CellInput> rule = cell_input::rule_of(e); rule && rule->kind == CellInput::Kind::Number) {
                    kinds << QStringLiteral("number");
                    walkNumber(e, *rule);
                    continue;
                }
            }
            // Text boxes: arrived in and left; what they take is their window's.
            leave(box, QStringLiteral("passed"));
        }
        m_walked << kinds.join(QLatin1Char(' '));
    }

    // The window from the box it opens with on: that box holds its content
    // selected; then every box is walked.
    void walkWindow(QWidget *w)
    {
        if (QWidget *f = QApplication::focusWidget(); f && w->isAncestorOf(f)) {
            QWidget *box = qobject_cast<QLineEdit *>(f) && f->parentWidget() && f->parentWidget()->focusProxy() != f
                    && (qobject_cast<QComboBox *>(f->parentWidget()) || qobject_cast<QAbstractSpinBox *>(f->parentWidget()))
                ? f->parentWidget()
                : f;
            if (!in_grid(box, w))
                checkSelected(box);
        }
        walk(w);
    }

    // What the window's add command (增加) opens, walked as the window was:
    // a dialog it waits on (a prepayment's entry), then closed as Esc
    // closes it, or a registered window it shows (a master-data record),
    // closed after. A list without 增加 (its records are only changed)
    // opens its current row by 修改 instead. A window whose command opens
    // nothing is left so.
    void walkAdded(QWidget *w, ModalWatch &modals)
    {
        auto command = [w](const char *name, const QString &caption) {
            auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
            return b && b->isVisible() && b->isEnabled() && b->text().startsWith(caption) ? b : nullptr;
        };
        QAbstractButton *add = command("tb_add", QStringLiteral("增加"));
        if (const auto *shown = w->findChild<QAbstractButton *>(QStringLiteral("tb_add")); !shown || !shown->isVisible())
            add = command("tb_edit", QStringLiteral("修改"));
        if (!add)
            return;
        const QString caption = add->text().left(2);
        QStringList before;
        for (const QString &cls : FormRegistry::instance().classNames())
            if (QWidget *f = form_variable(cls); f && f->isVisible())
                before << cls;
        QStringList walked;
        modals.take = [&](QDialog *d) {
            (void)QTest::qWaitForWindowActive(d, 2000);
            QCoreApplication::processEvents();
            newBoxes();
            m_where = QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(" › ");
            walkWindow(d);
            m_reached << QString::fromLatin1(d->metaObject()->className());
            walked << m_where + m_walked.last();
            m_where.clear();
            if (d->isVisible())
                d->reject();
        };
        QTest::mouseClick(add, Qt::LeftButton);
        modals.take = nullptr;
        QCoreApplication::processEvents();
        for (const QString &cls : FormRegistry::instance().classNames()) {
            QPointer<QWidget> f = form_variable(cls);
            if (!f || !f->isVisible() || before.contains(cls))
                continue;
            newBoxes();
            m_where = cls + QStringLiteral(" › ");
            walkWindow(f);
            m_reached << cls;
            walked << m_where + m_walked.last();
            m_where.clear();
            if (f) {
                auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
                sub ? sub->close() : f->close();
            }
        }
        newBoxes(); // what closing an entry left unsaved says is the window's
        // The window the menu opened is the active one again.
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
        for (const QString &line : walked)
            qInfo("  %s › %s", qPrintable(caption), qPrintable(line));
    }


    // --- The way: Tab order, the focus on opening, each button by its key.

    // The focus put in a stop as the clerk puts it: a click in a box; a
    // button, check box or grid is given the focus (a click would press it).
    bool arriveAt(QWidget *stop)
    {
        if (has_focus_in(stop))
            return true;
        if (qobject_cast<QLineEdit *>(stop) || qobject_cast<QAbstractSpinBox *>(stop)
            || (qobject_cast<QComboBox *>(stop) && static_cast<QComboBox *>(stop)->isEditable()))
            return arrive(stop);
        stop->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([stop] { return has_focus_in(stop); }, 2000);
    }

    // (b) the focus on opening is in the first box; (a) Tab from the first
    // stop visits every stop worked out here, in that order, and round to
    // the first (a grid keeps its Tab: Shift+Tab from the stop after it
    // must reach it).
    void checkWay(QWidget *frame, const QString &where)
    {
        const QList<QWidget *> way = expectedWay(frame);
        QStringList names;
        for (QWidget *w : way)
            names << wayName(w);
        qInfo("  way %s: %s", qPrintable(where), qPrintable(names.join(QStringLiteral(" → "))));
        // Where it opens: the box named for it, else its first box typed in.
        QWidget *first = focusexpect::expectedOpening(frame);
        if (!first)
            return;
        if (!QTest::qWaitFor([first] { return has_focus_in(first); }, 3000))
            m_faults << where + QStringLiteral(": opens with the focus in ") + wayName(QApplication::focusWidget())
                    + QStringLiteral(", not in ") + wayName(first);
        if (!arriveAt(way.first())) {
            m_faults << where + QStringLiteral(": cannot be arrived in: ") + wayName(way.first());
            return;
        }
        const qsizetype n = way.size();
        for (qsizetype i = 0; i < n && n > 1 && frame->isVisible(); ++i) {
            QWidget *at = way.at(i);
            QWidget *next = way.at((i + 1) % n);
            if (isView(at)) {
                // The stop after it is reached by a click; when that keeps
                // Tab too, Shift+Tab there is its own as well.
                if (i + 1 >= n || isView(next))
                    continue;
                arriveAt(next);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                if (!QTest::qWaitFor([at] { return has_focus_in(at); }, 1000))
                    m_faults << where + QStringLiteral(": Shift+Tab from ") + wayName(next) + QStringLiteral(" goes to ")
                            + wayName(QApplication::focusWidget()) + QStringLiteral(", not to ") + wayName(at);
                arriveAt(next);
                continue;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (!QTest::qWaitFor([next] { return has_focus_in(next); }, 1000)) {
                m_faults << where + QStringLiteral(": Tab from ") + wayName(at) + QStringLiteral(" goes to ")
                        + wayName(QApplication::focusWidget()) + QStringLiteral(", not to ") + wayName(next);
                arriveAt(next);
            }
        }
        newBoxes();
    }

    // (d) one key per command: every command button of the frame shows a
    // key, and no other control of the frame (button, box, label) shows the
    // same; a drop-down button's items show keys of their own, one each.
    void checkOneKeyEach(QWidget *frame, const QString &where)
    {
        QHash<QChar, QString> holder;
        auto claim = [&](QChar k, const QString &who) {
            if (k.isNull())
                return;
            if (const QString other = holder.value(k); !other.isEmpty())
                m_faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(" shown by ") + other
                        + QStringLiteral(" and ") + who;
            else
                holder.insert(k, who);
        };
        QStringList keyless;
        for (QAbstractButton *b : captionedButtons(frame)) {
            const QChar k = shownKey(b->text());
            if (k.isNull() && !qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b) && !keysOwn(frame))
                keyless << wayName(b);
            claim(k, wayName(b));
            auto *tool = qobject_cast<QToolButton *>(b);
            if (!tool || !tool->menu())
                continue;
            QHash<QChar, QString> items;
            for (QAction *a : tool->menu()->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar ik = shownKey(a->text());
                if (ik.isNull())
                    keyless << wayName(b) + QStringLiteral(" › ") + a->text();
                else if (items.contains(ik))
                    m_faults << where + QStringLiteral(": in the menu of ") + wayName(b) + QStringLiteral(" ") + ik
                            + QStringLiteral(" shown by ") + items.value(ik) + QStringLiteral(" and ") + a->text();
                else
                    items.insert(ik, a->text());
            }
        }
        for (QLabel *l : frame->findChildren<QLabel *>())
            if (l->buddy() && frameOf(l) == frame && l->isVisible())
                claim(shownKey(l->text()), QStringLiteral("label ") + l->text());
        if (!keyless.isEmpty())
            m_faults << where + QStringLiteral(": commands without a key: ") + keyless.join(QStringLiteral(", "));
    }

    // (e) a key does only what it says: Alt with a letter or digit that no
    // command of the frame shows, or whose command is hidden or disabled
    // (by the operator's rights, say), pressed in the frame's first box that
    // takes text, leaves every box of the frame as it was. Keys of the
    // frame's shown and enabled commands, of its labels and of the menu bar
    // are left out: they do what they say.
    void checkFreeKeys(QWidget *frame, const QString &where)
    {
        QSet<QChar> said;
        for (QAbstractButton *b : ownButtons(frame))
            said.insert(shownKey(b->text()));
        for (QLabel *l : frame->findChildren<QLabel *>())
            if (l->buddy())
                said.insert(shownKey(l->text()));
        for (QMenuBar *bar : frame->window()->findChildren<QMenuBar *>())
            for (QAction *a : bar->actions())
                said.insert(shownKey(a->text()));
        QWidget *box = nullptr;
        for (QWidget *w : expectedWay(frame)) {
            if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->isReadOnly())
                box = e;
            else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
                box = c;
            if (box)
                break;
        }
        if (!box)
            return;
        auto texts = [frame] {
            QStringList t;
            for (QLineEdit *e : frame->findChildren<QLineEdit *>())
                if (frameOf(e) == frame)
                    t << wayName(e) + QLatin1Char('=') + e->text();
            return t;
        };
        const QStringList before = texts();
        QString keys;
        for (char k = 'A'; k <= 'Z'; ++k)
            keys += QLatin1Char(k);
        for (char k = '0'; k <= '9'; ++k)
            keys += QLatin1Char(k);
        for (const QChar k : std::as_const(keys)) {
            if (said.contains(k) || !frame->isVisible())
                continue;
            reactivate(frame);
            if (!arriveAt(box))
                return;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.unicode()), Qt::AltModifier);
            if (QWidget *p = QApplication::activePopupWidget())
                p->close();
            if (const QStringList after = texts(); after != before) {
                QStringList changed;
                for (const QString &t : after)
                    if (!before.contains(t))
                        changed << t;
                m_faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(", no command's key, changed ")
                        + changed.join(QStringLiteral(", "));
                return;
            }
        }
    }

    // A drop-down button's key opens its menu; each item's key there runs
    // the item (its command cut off first).
    void checkDropDown(QToolButton *b, QChar k, const QString &where, QStringList &pressed)
    {
        QMenu *menu = b->menu();
        const bool closing = m_modals && m_modals->closePopups;
        if (m_modals)
            m_modals->closePopups = false;
        for (QAction *a : menu->actions()) {
            const QChar ik = shownKey(a->text());
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || ik.isNull())
                continue;
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            reactivate(frameOf(b));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frameOf(b), Qt::Key(k.unicode()),
                Qt::AltModifier);
            if (!QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 1000)) {
                m_faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(" does not open the menu of ")
                        + wayName(b);
                break;
            }
            QSignalSpy spy(a, &QAction::triggered);
            QTest::keyClick(menu, Qt::Key(ik.unicode()));
            if (!QTest::qWaitFor([&spy] { return spy.count() > 0; }, 1000))
                m_faults << where + QStringLiteral(": ") + ik + QStringLiteral(" in the menu of ") + wayName(b)
                        + QStringLiteral(" does not run ") + a->text();
            else
                pressed << QStringLiteral("Alt+") + k + QLatin1Char(' ') + ik;
            if (QWidget *p = QApplication::activePopupWidget())
                p->close();
            reactivate(frameOf(b));
        }
        if (m_modals)
            m_modals->closePopups = closing;
    }

    // (c) every button whose caption shows a key is pressed by Alt+key, and
    // Enter in the last box presses the default button. The buttons' own
    // commands are cut off first (the spy sees the press; nothing runs), so
    // this ends the frame's walk.
    void checkKeys(QWidget *frame, const QString &where)
    {
        checkOneKeyEach(frame, where);
        checkFreeKeys(frame, where);
        const QList<QAbstractButton *> buttons = ownButtons(frame);
        for (QAbstractButton *b : buttons) {
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction())
                QObject::disconnect(t->defaultAction(), &QAction::triggered, nullptr, nullptr);
        }
        auto focusIn = [frame, this] {
            if (QWidget *f = QApplication::focusWidget(); f && frame->isAncestorOf(f))
                return true;
            const QList<QWidget *> way = expectedWay(frame);
            return !way.isEmpty() && arriveAt(way.first());
        };
        QPushButton *def = nullptr;
        for (QAbstractButton *b : buttons)
            if (auto *p = qobject_cast<QPushButton *>(b); p && p->isDefault())
                def = p;
        QWidget *last = nullptr;
        for (QWidget *w : expectedWay(frame))
            if (!isPushButton(w) && !qobject_cast<QToolButton *>(w) && !isView(w) && !qobject_cast<QTextEdit *>(w)
                && !qobject_cast<QPlainTextEdit *>(w))
                last = w;
        if (def && last && arriveAt(last)) {
            QSignalSpy spy(def, &QAbstractButton::clicked);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (!QTest::qWaitFor([&spy] { return spy.count() > 0; }, 1000))
                m_faults << where + QStringLiteral(": Enter in the last box ") + wayName(last)
                        + QStringLiteral(" does not press ") + wayName(def) + QStringLiteral(" (the focus went to ")
                        + wayName(QApplication::focusWidget()) + QLatin1Char(')');
        }
        QStringList pressed;
        for (QAbstractButton *b : buttons) {
            const QChar k = shownKey(b->text());
            if (k.isNull() || !b->isVisible() || !b->isEnabled() || !frame->isVisible())
                continue;
            if (!focusIn()) {
                m_faults << where + QStringLiteral(": no focus in the window for Alt+") + k;
                return;
            }
            // A tool-bar action's button: the action may hold the key itself.
            auto *tool = qobject_cast<QToolButton *>(b);
            if (tool && tool->menu()) {
                checkDropDown(tool, k, where, pressed);
                continue;
            }
            QAction *action = tool ? tool->defaultAction() : nullptr;
            QSignalSpy spy(b, &QAbstractButton::clicked);
            std::unique_ptr<QSignalSpy> triggered(action ? new QSignalSpy(action, &QAction::triggered) : nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.unicode()), Qt::AltModifier);
            if (!QTest::qWaitFor([&spy, &triggered] { return spy.count() > 0 || (triggered && triggered->count() > 0); }, 1000))
                m_faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(" does not press ") + wayName(b);
            else
                pressed << QStringLiteral("Alt+") + k;
            if (QWidget *p = QApplication::activePopupWidget())
                p->close();
            reactivate(frame);
        }
        qInfo("  keys %s: %s", qPrintable(where), qPrintable(pressed.join(QLatin1Char(' '))));
        newBoxes();
    }

    // A dialog or window a button opened: its way and its keys.
    void checkOpened(QWidget *w, const QString &where)
    {
        QWidget *frame = frameOf(w);
        checkWay(frame, where);
        if (frame->isVisible())
            checkKeys(frame, where);
        m_reached << QString::fromLatin1(w->metaObject()->className());
    }

    // Presses each button of the window (but those listed) as the clerk
    // clicks it, and walks the way of what it opens: a dialog it waits on,
    // or a registered window it shows. A document's 增加 starts the
    // document afresh: the focus goes to its first box.
    void walkButtons(QWidget *frame, QWidget *form, ModalWatch &modals, const QString &cls)
    {
        QStringList left;
        for (QPointer<QAbstractButton> b : ownButtons(frame)) {
            if (!b || !b->isVisible() || !b->isEnabled() || !frame->isVisible())
                continue;
            QString caption = b->text();
            caption.remove(QLatin1Char('&'));
            auto *document = qobject_cast<DocumentEditor *>(form);
            const bool add = document && b == document->tb_add;
            if (const QString why = notPressedReason(b); !why.isEmpty() && !add) {
                left << caption;
                continue;
            }
            if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
                continue;
            QStringList before;
            for (const QString &c : FormRegistry::instance().classNames())
                if (QWidget *f = form_variable(c); f && f->isVisible())
                    before << c;
            modals.take = [&](QDialog *d) {
                (void)QTest::qWaitForWindowActive(d, 2000);
                QCoreApplication::processEvents();
                newBoxes();
                checkOpened(d, cls + QStringLiteral(" › ") + caption + QStringLiteral(" › ")
                        + QString::fromLatin1(d->metaObject()->className()));
                if (d->isVisible())
                    d->reject();
            };
            QTest::mouseClick(b, Qt::LeftButton);
            modals.take = nullptr;
            QCoreApplication::processEvents();
            if (QWidget *p = QApplication::activePopupWidget())
                p->close();
            for (const QString &c : FormRegistry::instance().classNames()) {
                QPointer<QWidget> f = form_variable(c);
                if (!f || !f->isVisible() || before.contains(c))
                    continue;
                newBoxes();
                checkOpened(f, cls + QStringLiteral(" › ") + caption + QStringLiteral(" › ") + c);
                if (f) {
                    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
                    sub ? sub->close() : f->close();
                }
            }
            newBoxes();
            if (add && frame->isVisible()) {
                const QList<QWidget *> way = expectedWay(frame);
                QWidget *first = way.isEmpty() ? nullptr : way.first();
                if (first && !QTest::qWaitFor([first] { return has_focus_in(first); }, 2000))
                    m_faults << cls + QStringLiteral(" › 增加: the focus is in ")
                            + wayName(QApplication::focusWidget()) + QStringLiteral(", not in ") + wayName(first)
                            + QStringLiteral(" ") + newBoxes().join(QLatin1Char(';'));
            }
            QApplication::setActiveWindow(frm_main);
            (void)QTest::qWaitForWindowActive(frm_main, 2000);
            if (frame->isVisible() && !frame->isAncestorOf(QApplication::focusWidget()))
                focusInto(frame);
        }
        if (!left.isEmpty())
            qInfo("  not pressed in %s: %s", qPrintable(cls), qPrintable(left.join(QLatin1Char(' '))));
    }

    // The items of the frame's drop-down buttons (预览 and 设计 of 打印; not
    // 打印 itself, which prints) run by their keys as the clerk runs them:
    // the button's Alt key opens its menu, the item's key runs it. What an
    // item opens (the preview, the designer, a dialog) is walked as a
    // button's dialog is, the first time its class is met, and closed.
    void walkDropDowns(QWidget *frame, ModalWatch &modals, const QString &cls)
    {
        for (QToolButton *b : frame->findChildren<QToolButton *>()) {
            const QChar k = shownKey(b->text());
            if (frameOf(b) != frame || !b->menu() || !b->isVisible() || !b->isEnabled() || k.isNull())
                continue;
            for (QPointer<QAction> a : b->menu()->actions()) {
                QString caption = a->text();
                const QChar ik = shownKey(caption);
                caption.remove(QRegularExpression(QStringLiteral("\\[&?.\\]")));
                if (!a || a->isSeparator() || !a->isVisible() || !a->isEnabled() || ik.isNull()
                    || caption.startsWith(QStringLiteral("打印")) || !frame->isVisible())
                    continue;
                const QString where = cls + QStringLiteral(" › ") + caption;
                QList<QWidget *> before;
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (t->isVisible())
                        before << t;
                reactivate(frame);
                focusInto(frame);
                modals.closePopups = false;
                modals.take = [&](QDialog *d) {
                    (void)QTest::qWaitForWindowActive(d, 2000);
                    QCoreApplication::processEvents();
                    newBoxes();
                    checkOpened(d, where + QStringLiteral(" › ") + QString::fromLatin1(d->metaObject()->className()));
                    if (d->isVisible())
                        d->reject();
                };
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame, Qt::Key(k.unicode()),
                    Qt::AltModifier);
                QMenu *menu = b->menu();
                if (QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 1000))
                    QTest::keyClick(menu, Qt::Key(ik.unicode()));
                else
                    m_faults << where + QStringLiteral(": Alt+") + k + QStringLiteral(" does not open the menu");
                reactivate(frame);
                modals.take = nullptr;
                modals.closePopups = true;
                QList<QPointer<QWidget>> opened;
                (void)QTest::qWaitFor([&] {
                    for (QWidget *t : QApplication::topLevelWidgets())
                        if (t->isVisible() && !before.contains(t) && !qobject_cast<QMenu *>(t) && !opened.contains(t))
                            opened << t;
                    return !opened.isEmpty();
                }, 1500);
                for (const QPointer<QWidget> &w : opened) {
                    if (!w)
                        continue;
                    const QString name = QString::fromLatin1(w->metaObject()->className());
                    if (!m_reached.contains(name)) {
                        (void)QTest::qWaitForWindowActive(w, 2000);
                        QCoreApplication::processEvents();
                        newBoxes();
                        checkOpened(w, where + QStringLiteral(" › ") + name);
                    }
                    m_reached << name;
                    if (w)
                        w->close();
                    if (w)
                        QTRY_VERIFY(!w || !w->isVisible());
                }
                newBoxes();
                QApplication::setActiveWindow(frm_main);
                (void)QTest::qWaitForWindowActive(frm_main, 2000);
            }
        }
    }

    // A closed pop-up menu leaves no window active under the offscreen
    // platform (a window manager keeps the window active): the frame's
    // window is made active again.
    static void reactivate(QWidget *frame)
    {
        if (!frame->isVisible())
            return;
        (void)QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 1000);
        if (QApplication::focusWidget() && frame->isAncestorOf(QApplication::focusWidget()))
            return;
        QWidget *focus = frame->focusWidget();
        QApplication::setActiveWindow(frame->window());
        frame->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(frame->window(), 2000);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        if (focus && !QApplication::focusWidget())
            focus->setFocus(Qt::PopupFocusReason);
    }

    static void focusInto(QWidget *frame)
    {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        const QList<QWidget *> way = expectedWay(frame);
        if (!way.isEmpty())
            way.first()->setFocus(Qt::OtherFocusReason);
    }

    static void click(const QString &item) { menuwindows::open(item); }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        m_log.path = m_tmp.filePath(QStringLiteral("messages.log"));
        demosession::log_messages(m_log.path);
        demosession::install(m_tmp.filePath(QStringLiteral("install")), demosession::demo_options());
        demosession::log_in([](QWidget *, const QString &text) { typeText(text); });
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(true);
        if (QTest::currentTestFailed())
            return;
        newBoxes();
    }

    void cleanupTestCase()
    {
        demosession::finish();
        demosession::forget_environment();
    }

    void cleanup()
    {
        demosession::close_windows();
        newBoxes();
        // A top-level window closed (the designer) leaves none active offscreen.
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
    }

    void everyWindowTakesTyping_data() { menuwindows::add_rows(); }

    void everyWindowTakesTyping()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        if (const QString why = skipReason(kWindowsNotWalked, cls); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(form_registered(cls), qPrintable(cls));
        m_faults.clear();
        ModalWatch modals;
        click(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        newBoxes();
        walkWindow(w);
        m_reached << cls;
        qInfo("%s %s: %s", qPrintable(item), qPrintable(cls), qPrintable(m_walked.last()));
        walkAdded(w, modals);
        QVERIFY2(modals.closed.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + modals.closed.join(QLatin1Char(' '))));
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
    }

    void everyWindowKeepsTheClerksWay_data() { menuwindows::add_rows(); }

    // Every window of the menu, and what its buttons open: the focus opens
    // in the first box, Tab goes in reading order through the boxes the
    // clerk works in, every button answers the key its caption shows, and
    // Enter in a dialog's last box presses its default button.
    void everyWindowKeepsTheClerksWay()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        if (const QString why = skipReason(kWindowsNotWalked, cls); !why.isEmpty())
            QSKIP(qPrintable(why));
        m_faults.clear();
        ModalWatch modals;
        modals.closePopups = true;
        m_modals = &modals;
        auto forget = qScopeGuard([this] { m_modals = nullptr; });
        click(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        newBoxes();
        QWidget *frame = frameOf(w);
        checkWay(frame, cls);
        focusInto(frame);
        walkButtons(frame, w, modals, cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" closed by a button")));
        walkDropDowns(frame, modals, cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" closed by a drop-down item")));
        focusInto(frame);
        checkKeys(frame, cls);
        QVERIFY2(modals.closed.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + modals.closed.join(QLatin1Char(' '))));
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
    }

    // Every window class of the registry was walked (from the menu or by a
    // window's 增加 or 修改), or is listed as not reached with the reason.
    void everyRegisteredWindowWalkedOrListed()
    {
        QStringList missed;
        for (const QString &cls : FormRegistry::instance().classNames())
            if (!m_reached.contains(cls) && skipReason(kWindowsNotReached, cls).isEmpty()
                && skipReason(kWindowsNotWalked, cls).isEmpty())
                missed << cls;
        missed.sort();
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not walked: ") + missed.join(QLatin1Char(' '))));
    }

    // The main window's menu opens by F10 as by Alt: F10 drops its first
    // menu down; Alt alone puts the menu bar in keyboard mode, where Down
    // drops the menu down. Escape leaves either.
    void menuOpensByF10AndAlt()
    {
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
        QMenuBar *bar = frm_main->menuBar();
        QMenu *first = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
        QVERIFY(first);
        auto focus = [] { return QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(frm_main); };
        QTest::keyClick(focus(), Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), first);
        QTest::keyClick(first, Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : bar, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(!bar->activeAction());

        QTest::keyPress(focus(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focus(), Qt::Key_Alt, Qt::NoModifier);
        QTRY_VERIFY(bar->activeAction());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : bar, Qt::Key_Down);
        QTRY_COMPARE(QApplication::activePopupWidget(), first);
        QTest::keyClick(first, Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : bar, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // Every item of the navigation panel, in every section, opens its
    // window by Enter on the item (the section by Enter on its heading).
    void navigationItemsOpenByEnter()
    {
        ModalWatch modals;
        QPointer<Tfrm_daohang> nav = Tfrm_daohang::open(frm_main);
        QVERIFY(nav);
        QTRY_VERIFY(nav->isVisible());
        QStringList opened, faults;
        auto enter = [](QWidget *b) {
            QApplication::setActiveWindow(frm_main);
            if (auto *sub = qobject_cast<QMdiSubWindow *>(frameOf(b)); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            b->setFocus(Qt::OtherFocusReason);
            if (!QTest::qWaitFor([b] { return QApplication::focusWidget() == b; }, 2000))
                return false;
            QTest::keyClick(b, Qt::Key_Return);
            return true;
        };
        const QList<QToolButton *> all = nav->findChildren<QToolButton *>();
        for (QToolButton *section : all) {
            if (!section->objectName().startsWith(QLatin1String("bt_")) || !section->isVisible())
                continue;
            const QString key = section->objectName().mid(3);
            QWidget *panel = nav->findChild<QWidget *>(QStringLiteral("Panel_") + key);
            QVERIFY(panel);
            QVERIFY2(enter(section), qPrintable(section->objectName()));
            QTRY_VERIFY2(panel->isVisible(), qPrintable(section->objectName()));
            for (QToolButton *b : panel->findChildren<QToolButton *>()) {
                const QString item = Tfrm_daohang::menuItemOf(b->objectName());
                const MenuItem *m = find_menu_item(item);
                if (item.isEmpty() || !m || !b->isVisible() || !b->isEnabled())
                    continue;
                const QString cls = QString::fromLatin1(m->formClass);
                bool dialog = false;
                modals.take = [&dialog](QDialog *d) {
                    dialog = true;
                    d->reject();
                };
                QVERIFY2(enter(b), qPrintable(b->objectName()));
                const bool shown = QTest::qWaitFor([&] {
                    QWidget *f = cls.isEmpty() ? nullptr : form_variable(cls);
                    return dialog || (f && f->isVisible());
                }, 3000);
                modals.take = nullptr;
                // A command whose window cannot open here (no printer queue) says why.
                if (!shown && !newBoxes().isEmpty())
                    opened << b->text() + QStringLiteral("(told)");
                else if (!shown)
                    faults << b->objectName() + QLatin1Char('(') + b->text() + QStringLiteral(") opens nothing");
                else
                    opened << b->text();
                if (QPointer<QWidget> f = cls.isEmpty() ? nullptr : form_variable(cls); f && f->isVisible()) {
                    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
                    sub ? sub->close() : f->close();
                    QTRY_VERIFY(!f || !f->isVisible());
                }
                newBoxes();
            }
        }
        qInfo("  opened by Enter: %s", qPrintable(opened.join(QLatin1Char(' '))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        QVERIFY(opened.size() > 20);
        QVERIFY2(modals.closed.isEmpty(), qPrintable(modals.closed.join(QLatin1Char(' '))));
    }

    // Ctrl+F6 goes to the next open window, Ctrl+Shift+F6 back.
    void ctrlF6MovesBetweenWindows()
    {
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
        auto *area = frm_main->findChild<QMdiArea *>();
        QVERIFY(area);
        click(QStringLiteral("m_910202"));
        click(QStringLiteral("m_910204"));
        QPointer<QWidget> a = form_variable(QStringLiteral("Tfrm_zl_bumen"));
        QPointer<QWidget> b = form_variable(QStringLiteral("Tfrm_zl_h_jldw"));
        QVERIFY(a && b);
        QTRY_VERIFY(area->activeSubWindow() && area->activeSubWindow()->widget() == b);
        QTRY_VERIFY(QApplication::focusWidget() && b->isAncestorOf(QApplication::focusWidget()));
        QMdiSubWindow *start = area->activeSubWindow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
        QTRY_VERIFY(area->activeSubWindow() != start);
        QMdiSubWindow *next = area->activeSubWindow();
        QTRY_VERIFY(QApplication::focusWidget() && next->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(area->activeSubWindow(), start);
    }

    // In the goods record, a window with pages, Ctrl+Tab and Ctrl+PageDown
    // turn to the next page, Ctrl+Shift+Tab and Ctrl+PageUp to the one
    // before, round at the ends; the document area keeps the window.
    void ctrlTabTurnsThePages()
    {
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
        auto *area = frm_main->findChild<QMdiArea *>();
        QVERIFY(area);
        click(QStringLiteral("m_910202")); // another window Ctrl+Tab must not raise
        click(QStringLiteral("m_91020704"));
        QPointer<QWidget> list = form_variable(QStringLiteral("Tfrm_zl_hp"));
        QVERIFY(list);
        QTRY_VERIFY(QApplication::focusWidget() && list->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QPointer<QWidget> record;
        QTRY_VERIFY((record = form_variable(QStringLiteral("Tfrm_zl_hp_edit"))) && record->isVisible());
        auto *pages = record->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        QTRY_VERIFY(QApplication::focusWidget() && record->isAncestorOf(QApplication::focusWidget()));
        QMdiSubWindow *active = area->activeSubWindow();
        const int n = pages->count();
        QVERIFY(n > 1);
        const QList<std::pair<QKeyCombination, int>> steps = {
            { Qt::ControlModifier | Qt::Key_Tab, 1 },
            { Qt::ControlModifier | Qt::Key_PageDown, 1 },
            { Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, -1 },
            { Qt::ControlModifier | Qt::Key_PageUp, -1 },
            { Qt::ControlModifier | Qt::Key_PageUp, -1 },
        };
        int at = pages->currentIndex();
        for (const auto &[key, step] : steps) {
            at = ((at + step) % n + n) % n;
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            QTest::keyClick(f, key.key(), key.keyboardModifiers());
            QTRY_COMPARE(pages->currentIndex(), at);
            QCOMPARE(area->activeSubWindow(), active);
        }
        newBoxes();
    }

    // The designer that a document's 打印 menu opens by keys closes by Escape.
    void designerClosesByEscape()
    {
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
        click(QStringLiteral("m_910302"));
        QPointer<QWidget> w = form_variable(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        QVERIFY(w);
        QTRY_VERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
        auto *print = w->findChild<QToolButton *>(QStringLiteral("tb_print"));
        QVERIFY(print && print->menu());
        QAction *design = nullptr;
        for (QAction *a : print->menu()->actions())
            if (a->objectName() == QLatin1String("N_sheji"))
                design = a;
        QVERIFY(design);
        const QChar k = shownKey(print->text()), ik = shownKey(design->text());
        QVERIFY2(!k.isNull() && !ik.isNull(), qPrintable(print->text() + QLatin1Char(' ') + design->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.unicode()), Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), print->menu());
        QTest::keyClick(print->menu(), Qt::Key(ik.unicode()));
        QPointer<QWidget> designer;
        QTRY_VERIFY([&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->inherits("report::ReportDesigner"))
                    designer = t;
            return designer != nullptr;
        }());
        QVERIFY(QTest::qWaitForWindowActive(designer));
        QTRY_VERIFY(QApplication::focusWidget() && designer->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!designer || !designer->isVisible());
        QCOMPARE(newBoxes(), QStringList());
    }

    // 采购入库报表 opens with the focus in 起始日期: the clerk types a whole
    // date at once and Tab; the box holds it, nothing is said. With
    // ZQ_SCREENSHOT_DIR set the window is saved there as it then looks, and
    // the calendar pop-up of 终止日期.
    void reportOpensReadyForATypedStartDate()
    {
        click(QStringLiteral("m_910802"));
        QPointer<QWidget> w = form_variable(QStringLiteral("Tfrm_jxc_cg_rkrep"));
        QVERIFY(w);
        auto *begin = w->findChild<DateEdit *>(QStringLiteral("dtp_begrq"));
        QVERIFY(begin);
        QTRY_VERIFY(has_focus_in(begin));
        newBoxes();
        typeText(QStringLiteral("20260101"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!has_focus_in(begin));
        QCOMPARE(begin->date(), QDate(2026, 1, 1));
        QCOMPARE(begin->text(), QStringLiteral("2026-01-01"));
        QCOMPARE(newBoxes(), QStringList());
        const QString shots = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QWidget *frame = w->parentWidget() && qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w.data();
            QVERIFY(frm_main->grab().save(shots + QStringLiteral("/report-typed-start-date.png")));
            QVERIFY(frame->grab().save(shots + QStringLiteral("/report-typed-start-date-window.png")));
        }

        // 终止日期's calendar pop-up opened with the mouse, "20260630" typed
        // in it and Enter: the box holds that day (not 1900-01-01), nothing said.
        auto *end = w->findChild<DateEdit *>(QStringLiteral("dtp_endrq"));
        QVERIFY(end);
        QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 6, end->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        if (!shots.isEmpty())
            QVERIFY(QApplication::activePopupWidget()->grab().save(shots + QStringLiteral("/report-calendar-popup.png")));
        typeText(QStringLiteral("20260630"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(end->date(), QDate(2026, 6, 30));
        QCOMPARE(end->text(), QStringLiteral("2026-06-30"));
        QCOMPARE(newBoxes(), QStringList());
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
