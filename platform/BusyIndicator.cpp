#include "platform/BusyIndicator.h"

#include "database/WaitHook.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace busy {

namespace {

constexpr qint64 kShowAfterMs = 1000;
constexpr qint64 kRepaintEveryMs = 100;

struct State
{
    bool armed = false;
    bool shown = false;
    QElapsedTimer since;
    QElapsedTimer painted;
    QPointer<QLabel> label;
};

State &state()
{
    static State s;
    return s;
}

QWidget *target_window()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    if (QWidget *f = QApplication::focusWidget())
        return f->window();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return w;
    return nullptr;
}

// Repaints what is waiting to be painted and brings the whole window to the
// screen. A window's repaint() draws only the parts its opaque children do
// not cover (they keep their pixels in the backing store) and sends only
// those to the window system; the rest of the screen is brought up to date
// by the window system's expose events, which are not answered while the
// event loop waits for the engine: without the flush, where a menu closed
// over the window the screen keeps showing the menu.
void repaint_windows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        w->repaint();
        QBackingStore *store = w->backingStore();
        if (store && w->windowHandle() && w->windowHandle()->isExposed())
            store->flush(QRegion(QRect(QPoint(), w->size())), w->windowHandle());
    }
}

void reset()
{
    State &s = state();
    s.armed = false;
    if (!s.shown)
        return;
    s.shown = false;
    delete s.label.data();
    QApplication::restoreOverrideCursor();
}

void show()
{
    State &s = state();
    s.shown = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QWidget *w = target_window()) {
        auto *label = new QLabel(kText, w);
        label->setObjectName(QStringLiteral("busy_status"));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        label->setAutoFillBackground(true);
        label->setMargin(6);
        label->adjustSize();
        label->move(8, std::max(0, w->height() - label->height() - 8));
        label->raise();
        label->show();
        // Shown outside the event loop, the label is not among the widgets
        // its window paints next: it paints itself.
        label->repaint();
        s.label = label;
    }
    repaint_windows();
    s.painted.start();
}

} // namespace

void tick()
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    State &s = state();
    if (!s.armed) {
        // The command's first statement: the event loop clears the state
        // when it runs again, that is when the command is over.
        s.armed = true;
        s.since.start();
        QTimer::singleShot(0, qApp, &reset);
        return;
    }
    if (!s.shown) {
        if (s.since.elapsed() >= kShowAfterMs)
            show();
        return;
    }
    if (s.painted.elapsed() >= kRepaintEveryMs) {
        repaint_windows();
        s.painted.restart();
    }
}

void install()
{
    db::set_wait_hook(&busy::tick);
}

bool isShown()
{
    return state().shown;
}

} // namespace busy
