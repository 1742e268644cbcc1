#pragma once
// What the walks through every menu window share: a watch that keeps
// modal dialogs from waiting for a person, and where a widget and the
// focus are.

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace windowwalk {

// Whether `w` lies inside a grid (a cell editor) below `top`.
inline bool in_grid(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// Whether the focus is in `box` or one of its children (a combo's editor).
inline bool has_focus_in(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// Closes every modal dialog that comes up uninvited and remembers it; the
// one dialog a command is expected to open is handed to `take` instead
// (outside the watch's timer, so that the watch still closes what that
// dialog opens meanwhile).
class ModalWatch : public QObject
{
public:
    ModalWatch()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // A menu a button's key popped up (the walk of the keys only).
            if (closePopups)
                if (QWidget *p = QApplication::activePopupWidget())
                    p->close();
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || m == m_taken)
                return;
            auto *d = qobject_cast<QDialog *>(m);
            if (take && d && !qobject_cast<QMessageBox *>(d) && !m_taken) {
                m_taken = d;
                QTimer::singleShot(0, this, [this, d] {
                    const auto handle = std::exchange(take, nullptr);
                    handle(d);
                    m_taken = nullptr;
                });
                return;
            }
            closed << QString::fromLatin1(m->metaObject()->className()) + QLatin1Char(':') + m->objectName();
            if (d)
                d->reject();
            else
                m->close();
        });
        m_timer.start();
    }
    QStringList closed;
    std::function<void(QDialog *)> take;
    bool closePopups = false;

private:
    QTimer m_timer;
    QPointer<QWidget> m_taken;
};

// Runs `open` (which shows a modal dialog and waits) and hands the dialog
// to `look` once it shows; the dialog is then rejected. `exposed` waits
// for the dialog to be on screen first (for what the window manager sees).
// Whether a dialog was looked at.
inline bool while_shown(const std::function<void()> &open, const std::function<void(QDialog *)> &look,
    bool exposed = false)
{
    bool looked = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || looked)
            return;
        looked = true;
        if (exposed && !QTest::qWaitForWindowExposed(d))
            qWarning("not exposed");
        look(d);
        d->reject();
    });
    t.start();
    open();
    return looked;
}

} // namespace windowwalk
