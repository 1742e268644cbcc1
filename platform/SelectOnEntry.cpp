#include "platform/SelectOnEntry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

const char *kEntered = "zq_entered"; // the box has had the focus before
const char *kArrived = "zq_arrived"; // the box's last focus was an arrival

// The box a focus widget belongs to: the combo or number/date box of an
// inner line edit, else the widget itself.
QWidget *boxOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QWidget *p = e->parentWidget();
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
            return p;
    }
    return w;
}

// The single-line editor of a box, null when it has none or takes no typing.
QLineEdit *editorOf(QWidget *box)
{
    QLineEdit *e = nullptr;
    if (auto *c = qobject_cast<QComboBox *>(box))
        e = c->isEditable() ? c->lineEdit() : nullptr;
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(box))
        e = s->isReadOnly() ? nullptr : s->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    else
        e = qobject_cast<QLineEdit *>(box);
    return e && !e->isReadOnly() ? e : nullptr;
}

bool inGrid(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// The frame a widget is shown in: its sub-window of the document area, or its window.
const QWidget *frameOf(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->isWindow() || qobject_cast<const QMdiSubWindow *>(p))
            return p;
    return nullptr;
}

class Selector : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            if (auto *w = qobject_cast<QWidget *>(watched))
                m_lastOut = w;
            break;
        case QEvent::FocusIn:
            if (auto *w = qobject_cast<QWidget *>(watched))
                focusIn(w, static_cast<QFocusEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (auto *w = qobject_cast<QWidget *>(watched); w && m_clicked && (w == m_clicked || m_clicked->isAncestorOf(w))) {
                // The click that put the focus in the box: the whole content,
                // unless the mouse selected a part of it.
                if (QLineEdit *e = editorOf(m_clicked); e && e->hasFocus() && !e->hasSelectedText())
                    e->selectAll();
            }
            m_clicked = nullptr;
            break;
        case QEvent::MouseButtonPress:
            if (auto *w = qobject_cast<QWidget *>(watched); m_clicked && w && w != m_clicked && !m_clicked->isAncestorOf(w))
                m_clicked = nullptr;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusIn(QWidget *w, QFocusEvent *e)
    {
        QWidget *box = boxOf(w);
        QLineEdit *editor = editorOf(box);
        if (!editor || inGrid(box))
            return;
        const bool returning = !m_lastOut || frameOf(m_lastOut) != frameOf(box);
        bool arrive = false;
        switch (e->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            arrive = true;
            break;
        case Qt::OtherFocusReason:
            // Set by the window: its Enter chain, its opening; or the
            // document area giving a window back its focus.
            arrive = !(returning && box->property(kEntered).toBool());
            break;
        case Qt::ActiveWindowFocusReason:
            arrive = !box->property(kEntered).toBool();
            break;
        case Qt::MouseFocusReason:
            m_clicked = box;
            break;
        default:
            break;
        }
        box->setProperty(kEntered, true);
        box->setProperty(kArrived, arrive);
        // A date box selects one part on the focus, after this: it selects
        // the whole date itself (DateEdit::focusInEvent).
        if (arrive && !qobject_cast<QDateTimeEdit *>(box))
            editor->selectAll();
    }

    QPointer<QWidget> m_lastOut;
    QPointer<QWidget> m_clicked;
};

} // namespace

namespace select_on_entry {

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("zq_select_on_entry").toBool())
        return;
    app->setProperty("zq_select_on_entry", true);
    app->installEventFilter(new Selector(app));
}

bool arrived(const QWidget *box)
{
    return box->property(kArrived).toBool();
}

} // namespace select_on_entry
