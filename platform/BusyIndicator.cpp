#include "platform/BusyIndicator.h"

#include "database/WaitHook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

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

void repaint_windows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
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
