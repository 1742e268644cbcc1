#include "platform/EnterMovesFocus.h"

#include "platform/DateEdit.h"
#include "platform/FocusWay.h"
#include "platform/SelectOnEntry.h"
#include "platform/TypeAhead.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace {
const char *kExcluded = "zq_enter_own";
const char *kSkipped = "zq_enter_skip";

bool skipped(QWidget *w, QWidget *window)
{
    for (QWidget *p = w; p && p != window; p = p->parentWidget())
        if (p->property(kSkipped).toBool())
            return true;
    return false;
}

bool handlesEnterItself(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p->property(kExcluded).toBool())
            return true;
        // A cell editor lives inside the grid's viewport.
        if (qobject_cast<QAbstractItemView *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    // Check and option boxes take Space; Enter moves on from them as from any box.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return false;
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}
} // namespace

EnterMovesFocus::EnterMovesFocus(QWidget *window)
    : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
    // The boxes Enter (or anything else) arrives in hold their content selected.
    select_on_entry::install();
    type_ahead::install();
    // Enter follows the window's way.
    focus_way::install();
}

EnterMovesFocus::~EnterMovesFocus()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void EnterMovesFocus::exclude(QWidget *w, bool excluded)
{
    w->setProperty(kExcluded, excluded);
}

void EnterMovesFocus::skip(QWidget *w, bool skip)
{
    w->setProperty(kSkipped, skip);
}

QWidget *EnterMovesFocus::focusNext(QWidget *window, QWidget *from)
{
    // The window's way (platform/FocusWay); Enter passes over what `skip` marks.
    QWidget *scope = focus_way::scopeOf(from);
    QList<QWidget *> order;
    for (QWidget *w : focus_way::stops(scope))
        if (w == window || window->isAncestorOf(w))
            order << w;
    const qsizetype i = order.indexOf(focus_way::stopOf(from));
    if (i < 0) {
        QWidget *to = focus_way::next(from);
        if (to)
            to->setFocus(Qt::TabFocusReason);
        return to;
    }
    auto passed = [window](QWidget *w) { return skipped(w, window); };
    // The last box of a window with a default button (确定, 保存) presses it.
    bool boxAfter = false;
    for (qsizetype k = i + 1; k < order.size() && !boxAfter; ++k)
        boxAfter = !qobject_cast<QPushButton *>(order.at(k)) && !passed(order.at(k));
    if (!boxAfter) {
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->isDefault() && b->isVisible() && b->isEnabled() && focus_way::scopeOf(b) == scope) {
                b->click();
                return b;
            }
        }
    }
    for (qsizetype k = 1; k < order.size(); ++k) {
        QWidget *to = order.at((i + k) % order.size());
        if (!passed(to)) {
            to->setFocus(Qt::TabFocusReason);
            return to;
        }
    }
    return nullptr;
}

namespace {

class ClickOnEnter : public QObject
{
public:
    ClickOnEnter(QWidget *box, QAbstractButton *button) : QObject(box), m_button(button) { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) || (ke->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (m_button && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void EnterMovesFocus::clickOnEnter(QWidget *box, QAbstractButton *button)
{
    exclude(box);
    auto *filter = new ClickOnEnter(box, button);
    box->installEventFilter(filter);
    // The inner line edit of an editable combo or a date box gets the keys.
    if (QWidget *proxy = box->focusProxy())
        proxy->installEventFilter(filter);
    if (auto *c = qobject_cast<QComboBox *>(box); c && c->lineEdit())
        c->lineEdit()->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_window)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    if (ke->modifiers() & ~(Qt::KeypadModifier))
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !w->hasFocus())
        return false;
    if (w != m_window && !m_window->isAncestorOf(w))
        return false;
    // A typed date is taken (or refused, keeping the focus) before Enter leaves the box.
    for (QWidget *p = w; p && p != m_window; p = p->parentWidget())
        if (auto *d = qobject_cast<DateEdit *>(p); d && !d->confirmTyped())
            return true;
    if (handlesEnterItself(w))
        return false;
    // Take the focus from the widget that owns the inner editor (combo, date box).
    QWidget *from = w;
    while (from->parentWidget() && from->parentWidget()->focusProxy() == from)
        from = from->parentWidget();
    return focusNext(m_window, from) != nullptr;
}
