#include "platform/WindowKeys.h"

#include "platform/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

QMainWindow *mainWindowOf(QWidget *w)
{
    return w ? qobject_cast<QMainWindow *>(w->window()) : nullptr;
}

// F10: the first menu of the focus's main window drops down.
bool openMenu(QWidget *focus)
{
    QMainWindow *main = mainWindowOf(focus);
    if (!main || !main->menuWidget())
        return false;
    auto *bar = qobject_cast<QMenuBar *>(main->menuWidget());
    if (!bar || !bar->isVisible())
        return false;
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
            bar->setActiveAction(a);
            return true;
        }
    return false;
}

// Ctrl+F6: the document area the focus is in, or the main window's.
bool nextDocument(QWidget *focus, bool forward)
{
    QMdiArea *area = nullptr;
    for (QWidget *p = focus; p && !area; p = p->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            area = sub->mdiArea();
        if (p->isWindow())
            break;
    }
    if (!area)
        if (QMainWindow *main = mainWindowOf(focus))
            area = main->findChild<QMdiArea *>();
    if (!area || area->subWindowList().isEmpty())
        return false;
    forward ? area->activateNextSubWindow() : area->activatePreviousSubWindow();
    return true;
}

// Ctrl+Tab and friends: the page widget the focus is on, within its window.
QTabWidget *pagesOf(QWidget *focus)
{
    for (QWidget *p = focus; p; p = p->parentWidget()) {
        if (auto *t = qobject_cast<QTabWidget *>(p))
            return t;
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p))
            break;
    }
    return nullptr;
}

// +1, -1, or 0 when the key is no page key.
int pageStep(const QKeyEvent *ke)
{
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_PageDown)
            return 1;
        if (ke->key() == Qt::Key_PageUp)
            return -1;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_Tab))
        return -1;
    return 0;
}

void turnPage(QTabWidget *tabs, int step)
{
    const int n = tabs->count();
    for (int i = 1; i < n; ++i) {
        const int at = ((tabs->currentIndex() + step * i) % n + n) % n;
        if (tabs->isTabEnabled(at) && tabs->isTabVisible(at)) {
            tabs->setCurrentIndex(at);
            return;
        }
    }
}

// Alt+key in a dialog that a document window owns: the document window's
// buttons answer their keys wherever the focus is inside it, a dialog of
// its own included, so the same key would be shared by both and press
// neither. The dialog's button that shows the key takes it.
QAbstractButton *ownedDialogKey(QWidget *focus, const QKeyEvent *ke)
{
    if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const int k = ke->key();
    if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
        return nullptr;
    QWidget *window = focus->window();
    bool owned = false;
    for (QWidget *p = window ? window->parentWidget() : nullptr; p && !owned; p = p->parentWidget())
        owned = qobject_cast<QMdiSubWindow *>(p) != nullptr;
    if (!owned)
        return nullptr;
    mnemonics::complete(window);
    return mnemonics::buttonFor(window, QChar(k));
}

// Alt with a letter or digit that reaches a widget as a key press: no
// command of the window took it (none shows it, or its command is hidden or
// disabled, by the operator's rights for instance). It does nothing: a box
// or a cell would otherwise take the letter as typed text.
bool unclaimedAltKey(const QKeyEvent *ke)
{
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::AltModifier)
        return false;
    const int k = ke->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
}

class Keys : public QObject
{
public:
    using QObject::QObject;

    // The document area watches the whole application for Ctrl+Tab; the
    // pages must see it first, so this filter goes in again after it.
    void reinstall()
    {
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMdiArea *>(watched)) {
            QTimer::singleShot(0, this, [this] { reinstall(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        // The key's first receiver: the focus, or the window when nothing in it has the focus.
        auto *w = qobject_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        if (!w || (focus ? w != focus : !w->isWindow()) || QApplication::activePopupWidget())
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (const int step = pageStep(ke)) {
            QTabWidget *tabs = pagesOf(w);
            if (!tabs)
                return false;
            if (press)
                turnPage(tabs, step);
            else
                ke->accept(); // no shortcut takes it from the pages
            return true;
        }
        if (QAbstractButton *b = ownedDialogKey(w, ke)) {
            if (press)
                mnemonics::press(b);
            else
                ke->accept(); // the dialog's button, not a shortcut of the window it belongs to
            return true;
        }
        if (!press)
            return false;
        if (unclaimedAltKey(ke))
            return true;
        if (ke->key() == Qt::Key_F10 && mods == Qt::NoModifier)
            return openMenu(w);
        if (ke->key() == Qt::Key_F6 && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
            return nextDocument(w, !(mods & Qt::ShiftModifier));
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            auto *b = qobject_cast<QToolButton *>(w);
            if (!b || !b->isEnabled())
                return false;
            b->animateClick();
            return true;
        }
        return false;
    }
};

} // namespace

namespace window_keys {

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("zq_window_keys").toBool())
        return;
    app->setProperty("zq_window_keys", true);
    app->installEventFilter(new Keys(app));
}

} // namespace window_keys
