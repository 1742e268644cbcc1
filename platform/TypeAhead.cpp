#include "platform/TypeAhead.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace type_ahead {

namespace {

struct Held
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QPointer<QWidget> to; // where it was typed
};

class Holder : public QObject
{
public:
    explicit Holder(QObject *parent)
        : QObject(parent)
    {
        // A press whose command never comes (the button disabled meanwhile)
        // gives the typing back where the clerk is.
        m_expiry.setSingleShot(true);
        m_expiry.setInterval(3000);
        connect(&m_expiry, &QTimer::timeout, this, [this] { deliver(); });
    }

    static Holder *instance()
    {
        static QPointer<Holder> one;
        if (!one && QCoreApplication::instance())
            one = new Holder(QCoreApplication::instance());
        return one;
    }

    void expect(QAbstractButton *b)
    {
        auto *tool = qobject_cast<QToolButton *>(b);
        if (!b || !b->isEnabled() || m_replaying || (tool && tool->menu()) || qobject_cast<QCheckBox *>(b)
            || qobject_cast<QRadioButton *>(b))
            return;
        if (!m_armed)
            m_keys.clear();
        m_armed = true;
        m_to = nullptr;
        m_delivering = false;
        m_from = b->window();
        const int press = ++m_press;
        m_expiry.start();
        // After the command: a window it showed inside the main window (a
        // document or record window) has its opening box by then.
        connect(
            b, &QAbstractButton::clicked, this,
            [this, press] {
                if (press != m_press || !m_armed || m_delivering)
                    return;
                // The command is over: with nothing typed meanwhile the keys
                // go their way again at once.
                if (m_keys.isEmpty())
                    drop();
                else
                    deliverSoon(nullptr);
            },
            Qt::SingleShotConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut:
            if (auto *b = qobject_cast<QAbstractButton *>(watched))
                expect(b);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (m_armed && !m_replaying)
                return hold(watched, static_cast<QKeyEvent *>(event));
            break;
        case QEvent::Show:
        case QEvent::WindowActivate:
            if (auto *w = qobject_cast<QWidget *>(watched); m_armed && w && w->isWindow() && w != m_from) {
                const Qt::WindowType type = w->windowType();
                if (qobject_cast<QMessageBox *>(w))
                    drop();
                else if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
                    deliverSoon(w);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool hold(QObject *watched, QKeyEvent *k)
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || qobject_cast<QMessageBox *>(w->window()) || qobject_cast<QMenu *>(w->window()))
            return false;
        // Alt keys are commands; anything else typed (Ctrl+Home too) keeps its order.
        if (k->modifiers() & Qt::AltModifier)
            return false;
        switch (k->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false;
        default:
            break;
        }
        if (k->type() == QEvent::KeyPress)
            m_keys.append({ k->key(), k->modifiers(), k->text(), w });
        return true;
    }

    // `window`: the window that came up (its focus takes the typing even
    // before the window system makes it active); none: where the focus is.
    void deliverSoon(QWidget *window)
    {
        if (window)
            m_to = window;
        if (m_delivering)
            return;
        m_delivering = true;
        // After the new window's own opening focus (set on a zero timer once
        // it is shown), so the typing starts in its first box.
        QTimer::singleShot(0, this, [this] { deliver(); });
    }

    void drop()
    {
        m_armed = false;
        m_delivering = false;
        m_keys.clear();
        m_expiry.stop();
    }

    void deliver()
    {
        if (!m_armed)
            return;
        const QList<Held> keys = m_keys;
        drop();
        m_replaying = true;
        for (const Held &h : keys) {
            // Where the focus is now; with no window active, the focus of the
            // window last shown, else where the key was typed.
            QPointer<QWidget> to = m_to && m_to->isVisible() ? m_to->focusWidget() : nullptr;
            if (!to)
                to = QApplication::focusWidget();
            if (!to && QApplication::activeModalWidget())
                to = QApplication::activeModalWidget()->focusWidget();
            if (!to && h.to)
                to = h.to->window()->focusWidget() ? h.to->window()->focusWidget() : h.to.data();
            if (!to)
                continue;
            QKeyEvent press(QEvent::KeyPress, h.key, h.modifiers, h.text);
            QApplication::sendEvent(to, &press);
            if (to) {
                QKeyEvent release(QEvent::KeyRelease, h.key, h.modifiers, h.text);
                QApplication::sendEvent(to, &release);
            }
        }
        m_replaying = false;
    }

    QList<Held> m_keys;
    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
    QTimer m_expiry;
    int m_press = 0;
    bool m_armed = false;
    bool m_delivering = false;
    bool m_replaying = false;
};

} // namespace

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("zq_type_ahead").toBool())
        return;
    app->setProperty("zq_type_ahead", true);
    app->installEventFilter(Holder::instance());
}

void expect(QAbstractButton *button)
{
    if (Holder *h = Holder::instance())
        h->expect(button);
}

} // namespace type_ahead
