#include "platform/FocusWay.h"

#include "platform/FocusPlaces.h"
#include "platform/GridWay.h"
#include "platform/Mnemonics.h"
#include "platform/WindowKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const char *kOwn = "zq_way_own";
const char *kOpened = "zq_way_opened";
const char *kPending = "zq_way_pending"; // the opening focus is still due

bool inItemView(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
        if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p))
            break;
    }
    return false;
}

bool innerEditor(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return p && (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p));
}

// The options a radio button shares its one stop with.
QList<QAbstractButton *> optionGroup(QRadioButton *r)
{
    if (QButtonGroup *g = r->group(); g && g->exclusive())
        return g->buttons();
    QList<QAbstractButton *> out;
    if (!r->autoExclusive() || !r->parentWidget())
        return { r };
    for (QRadioButton *o : r->parentWidget()->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (o->autoExclusive() && !o->group())
            out << o;
    return out;
}

// Whether the control is one the clerk works in (not whether it is reachable now).
bool stopKind(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return !c->lineEdit() || !c->lineEdit()->isReadOnly();
    if (qobject_cast<QToolButton *>(w))
        return false; // commands: they answer their Alt keys
    if (auto *r = qobject_cast<QRadioButton *>(w)) {
        // One stop per group of options: the chosen one, else the first.
        const QList<QAbstractButton *> group = optionGroup(r);
        for (QAbstractButton *o : group)
            if (o->isChecked() && o->isVisible() && o->isEnabled())
                return o == r;
        for (QAbstractButton *o : group)
            if (o->isVisible() && o->isEnabled())
                return o == r;
        return false;
    }
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractItemView *>(w))
        return true;
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

bool isStop(QWidget *w, QWidget *scope)
{
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    if (innerEditor(w) || (!qobject_cast<QAbstractItemView *>(w) && inItemView(w)))
        return false;
    if (qobject_cast<QAbstractItemView *>(w) && w->parentWidget() && inItemView(w->parentWidget()))
        return false;
    return focus_way::scopeOf(w) == scope && stopKind(w);
}

struct Placed
{
    QWidget *w;
    QRect r;
};

// Rows top to bottom, then left to right: a control is in the row of the
// topmost control not yet placed when its top lies within half the height
// of the lower of the two (boxes of one row differ by a few pixels).
QList<QWidget *> readingOrder(QList<Placed> all)
{
    std::stable_sort(all.begin(), all.end(), [](const Placed &a, const Placed &b) {
        return a.r.top() != b.r.top() ? a.r.top() < b.r.top() : a.r.left() < b.r.left();
    });
    QList<QWidget *> out;
    for (qsizetype i = 0; i < all.size();) {
        const Placed &first = all.at(i);
        qsizetype end = i + 1;
        while (end < all.size()
            && all.at(end).r.top() - first.r.top() < std::min(first.r.height(), all.at(end).r.height()) / 2)
            ++end;
        QList<Placed> row = all.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(), [](const Placed &a, const Placed &b) { return a.r.left() < b.r.left(); });
        for (const Placed &p : row)
            out << p.w;
        i = end;
    }
    return out;
}

Placed placed(QWidget *w, QWidget *scope)
{
    return { w, QRect(w->mapTo(scope, QPoint(0, 0)), w->size()) };
}

// The box a focus widget belongs to (a combo or number box for its line edit).
QWidget *boxOf(QWidget *w)
{
    return innerEditor(w) ? w->parentWidget() : w;
}

class Way : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            userActs(watched);
            return tab(watched, static_cast<QKeyEvent *>(event)) || space(watched, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
            userActs(watched);
            break;
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier)
                if (auto *w = qobject_cast<QWidget *>(watched); w && w == QApplication::focusWidget())
                    mnemonics::complete(focus_way::scopeOf(w));
            break;
        case QEvent::Show:
            if (auto *m = qobject_cast<QMenu *>(watched)) {
                popupMenuShown(m);
                break;
            }
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                cameFrom(w);
                opened(w);
            }
            break;
        case QEvent::Hide:
            if (auto *w = qobject_cast<QWidget *>(watched))
                goneBack(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Where the clerk was when a window or dialog of ours came up, by window.
    QHash<QWidget *, QPointer<QWidget>> m_from;
    // Counts the windows shown: one shown after a window closed has the
    // clerk, not the window he came from.
    quint64 m_shown = 0;

    static bool ownWindow(const QWidget *w)
    {
        return w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
    }

    void cameFrom(QWidget *w)
    {
        if (!ownWindow(w) || m_from.contains(w))
            return;
        ++m_shown;
        QWidget *f = QApplication::focusWidget();
        if (!f || f->window() == w)
            return;
        m_from.insert(w, f);
        connect(w, &QObject::destroyed, this, [this, w] { m_from.remove(w); });
    }

    // A window or dialog closed: once what closed it is over, the clerk
    // is back where he was, in the window he came from, unless the
    // command that closed it put him elsewhere or another window took
    // over. Without this a dialog's window system may leave no window
    // active (a modal record dialog of a list closed with Escape left the
    // list without a focus).
    void goneBack(QWidget *w)
    {
        if (!ownWindow(w))
            return;
        const QPointer<QWidget> from = m_from.take(w);
        if (!from)
            return;
        QTimer::singleShot(0, from, [this, from, shown = m_shown] {
            if (!from || !from->isVisible() || !from->isEnabled() || m_shown != shown)
                return;
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != from->window())
                return;
            QWidget *window = from->window();
            QWidget *active = QApplication::activeWindow();
            if (active && active != window)
                return; // another window has the clerk now
            if (!active) {
                window->activateWindow();
                QApplication::setActiveWindow(window);
            }
            QWidget *kept = window->focusWidget();
            if (kept && kept->isVisible() && kept->isEnabled() && QApplication::focusWidget())
                return; // the window's own focus stands (the command set it)
            from->setFocus(Qt::ActiveWindowFocusReason);
        });
    }

    // A click or key in a window whose opening focus is still due: the
    // clerk has begun, the opening leaves his focus alone.
    static void userActs(QObject *watched)
    {
        for (auto *w = qobject_cast<QWidget *>(watched); w; w = w->parentWidget())
            if (w->property(kPending).toBool()) {
                w->setProperty(kPending, false);
                return;
            }
    }

    static bool tab(QObject *watched, QKeyEvent *ke)
    {
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
            return false;
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w != QApplication::focusWidget() || QApplication::activePopupWidget())
            return false;
        // A text box may take the Tab itself.
        if (auto *t = qobject_cast<QTextEdit *>(w); t && !t->tabChangesFocus())
            return false;
        if (auto *t = qobject_cast<QPlainTextEdit *>(w); t && !t->tabChangesFocus())
            return false;
        QWidget *scope = focus_way::scopeOf(w);
        if (!scope || scope->property(kOwn).toBool() || (scope->window() && scope->window()->property(kOwn).toBool()))
            return false;
        const bool forward = ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
        // A line grid goes from cell to cell up to its ends; a grid only
        // read is one stop. A cell editor left so stores its typing as
        // leaving it by a click would.
        QAbstractItemView *view = grid_way::viewOf(w);
        if (view && grid_way::walkedByCells(view) && !grid_way::atEnd(view, forward))
            return false;
        QWidget *from = view ? view : w;
        QWidget *to = focus_way::next(from, forward);
        if (!to)
            return view != nullptr; // a grid alone in its window: no way round
        if (to != focus_way::stopOf(from)) {
            to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (auto *grid = qobject_cast<QAbstractItemView *>(to))
                grid_way::arrived(grid, forward);
        }
        return true;
    }

    // Space in a grid of ticks ticks the current row.
    static bool space(QObject *watched, QKeyEvent *ke)
    {
        if (ke->key() != Qt::Key_Space || ke->modifiers() != Qt::NoModifier)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        return view && view == QApplication::focusWidget() && grid_way::tickRow(view);
    }

    // A pop-up menu of its own (a context or notification-area menu): its
    // items answer keys like a drop-down button's. The menu bar's menus and
    // their sub-menus keep their captions as they are.
    static void popupMenuShown(QMenu *m)
    {
        for (QObject *o : m->menuAction()->associatedObjects())
            if (qobject_cast<QMenuBar *>(o) || qobject_cast<QMenu *>(o))
                return;
        mnemonics::completeMenu(m);
    }

    // A window or a document window shown for the first time: its buttons
    // answer their keys, and once the window's own showing is over, the
    // focus goes to its first box.
    static void opened(QWidget *w)
    {
        // (a tool window too: the launcher's, kept off the taskbar)
        const bool window = w->isWindow()
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool);
        const bool document = qobject_cast<QMdiSubWindow *>(w->parentWidget()) != nullptr;
        if ((!window && !document) || w->property(kOpened).toBool() || qobject_cast<QMessageBox *>(w))
            return;
        w->setProperty(kOpened, true);
        mnemonics::complete(w);
        if (w->property(kOwn).toBool())
            return;
        w->setProperty(kPending, true);
        QTimer::singleShot(0, w, [p = QPointer<QWidget>(w)] {
            // Buttons the window made while showing get their keys too.
            if (p)
                mnemonics::complete(p);
            if (p && p->isVisible() && p->property(kPending).toBool())
                focus_way::focusFirst(p);
            if (p)
                p->setProperty(kPending, false);
        });
    }
};

} // namespace

namespace focus_way {

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("zq_focus_way").toBool())
        return;
    app->setProperty("zq_focus_way", true);
    app->installEventFilter(new Way(app));
    window_keys::install();
}

QWidget *scopeOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            return p;
    return nullptr;
}

QList<QWidget *> stops(QWidget *scope)
{
    QList<Placed> all;
    if (!scope)
        return {};
    for (QWidget *w : scope->findChildren<QWidget *>())
        if (isStop(w, scope))
            all << placed(w, scope);
    return readingOrder(all);
}

QWidget *stopOf(QWidget *w)
{
    QWidget *scope = scopeOf(w);
    for (QWidget *p = w; p && p != scope; p = p->parentWidget())
        if (isStop(p, scope))
            return p;
    return nullptr;
}

QWidget *next(QWidget *from, bool forward)
{
    QWidget *scope = scopeOf(from);
    if (!scope)
        return nullptr;
    QWidget *at = stopOf(from);
    QList<QWidget *> order;
    if (at) {
        order = stops(scope);
    } else {
        // Not a stop: its place among them.
        at = boxOf(from);
        QList<Placed> all;
        for (QWidget *w : scope->findChildren<QWidget *>())
            if (isStop(w, scope))
                all << placed(w, scope);
        all << placed(at, scope);
        order = readingOrder(all);
        if (order.size() == 1)
            return nullptr;
    }
    const qsizetype i = order.indexOf(at);
    if (i < 0)
        return order.value(0);
    const qsizetype n = order.size();
    QWidget *to = order.at(forward ? (i + 1) % n : (i + n - 1) % n);
    return to == at && !stopOf(from) ? nullptr : to;
}

bool focusFirst(QWidget *window)
{
    QWidget *scope = scopeOf(window);
    // A box the window's description names holds over the way's first box.
    if (QWidget *named = focus_places::named(window)) {
        named->setFocus(Qt::TabFocusReason);
        return true;
    }
    const QList<QWidget *> s = stops(scope);
    // The first box to type in; a window without one opens on its first
    // check box, option or grid; a dialog of buttons only on its default
    // button (else its first), never on a read-only box, which Qt's own
    // first focus would choose.
    auto isButton = [](QWidget *w) {
        return qobject_cast<QAbstractButton *>(w) && !qobject_cast<QRadioButton *>(w) && !qobject_cast<QCheckBox *>(w);
    };
    QWidget *to = nullptr;
    for (QWidget *w : s)
        if (focus_places::typingBox(w)) {
            to = w;
            break;
        }
    for (QWidget *w : s)
        if (!to && !isButton(w))
            to = w;
    if (!to && !s.isEmpty()) {
        to = s.first();
        for (QPushButton *b : scope->findChildren<QPushButton *>())
            if (b->isDefault() && s.contains(b))
                to = b;
    }
    if (!to)
        return false;
    to->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace focus_way
