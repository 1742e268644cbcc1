/*
 * Keeps a table of window classes by name, each with its factory, its options and guarded pointers
 * to the open window and its frame. register_form() fills the table; show_form() checks the right,
 * then either brings the open window forward or builds a new one, frames it in the
 * multiple-document area if one is set, and centres it. Destroying a window clears the QPointers,
 * and that is how the next show knows it has to create one. Classes must be registered before they
 * are shown, and setMdiArea() decides how windows created later are framed.
 */
#include "core/FormRegistry.h"

#include "core/MenuTable.h"
#include "core/Rights.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

// Turns a close of the sub-window into minimising it.
class MinimiseOnClose : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->window() != w || w->parentWidget()) {
                // A multiple-document child: minimise instead of closing,
                // unless its area itself is going away.
                auto *sub = qobject_cast<QMdiSubWindow *>(w);
                // With the area hidden or gone the close goes through, so minimised windows do not
                // hold up the end of the program.
                if (sub && sub->mdiArea() && sub->mdiArea()->isVisible()) {
                    // Ignoring the event keeps WA_DeleteOnClose from deleting the frame, and
                    // returning true keeps the frame's own handler from accepting it again.
                    event->ignore();
                    sub->showMinimized();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The frame of a window: when the window inside it is destroyed (it closed
// itself), the frame goes too.
class FormSubWindow : public QMdiSubWindow
{
public:
    explicit FormSubWindow(QWidget *form)
    {
        setWidget(form);
        m_conn = QObject::connect(form, &QObject::destroyed, this, [this] { deleteLater(); });
    }
    // The frame deletes the form while it is itself being destroyed; without the disconnect the
    // form's destroyed signal would call deleteLater() on a half-destroyed frame.
    ~FormSubWindow() override { QObject::disconnect(m_conn); }

private:
    QMetaObject::Connection m_conn;
};

} // namespace

FormRegistry &FormRegistry::instance()
{
    static FormRegistry r;
    return r;
}

// The result points into m_entries and holds only until add() or remove() changes the list.
FormRegistry::Entry *FormRegistry::find(const QString &className)
{
    for (auto &e : m_entries)
        if (e.first == className)
            return &e.second;
    return nullptr;
}

const FormRegistry::Entry *FormRegistry::find(const QString &className) const
{
    for (const auto &e : m_entries)
        if (e.first == className)
            return &e.second;
    return nullptr;
}

void FormRegistry::add(const QString &className, const FormFactory &factory, const FormOptions &options)
{
    // Registering a class again replaces factory and options but keeps the pointers, so a window
    // already open is still found.
    if (Entry *e = find(className)) {
        e->factory = factory;
        e->options = options;
    } else {
        Entry n;
        n.factory = factory;
        n.options = options;
        m_entries.append({ className, n });
    }
    emit registered(className);
}

void FormRegistry::remove(const QString &className)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == className) {
            m_entries.removeAt(i);
            emit removed(className);
            return;
        }
    }
}

bool FormRegistry::contains(const QString &className) const
{
    return find(className) != nullptr;
}

QStringList FormRegistry::classNames() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e.first;
    return names;
}

void FormRegistry::setMdiArea(QMdiArea *area)
{
    m_area = area;
}

QWidget *FormRegistry::instanceOf(const QString &className) const
{
    const Entry *e = find(className);
    return e ? e->form.data() : nullptr;
}

QMdiSubWindow *FormRegistry::subWindowOf(const QString &className) const
{
    const Entry *e = find(className);
    return e ? e->sub.data() : nullptr;
}

void FormRegistry::centre(QWidget *window)
{
    QSize space;
    if (m_area && window->parentWidget())
        space = m_area->viewport()->size();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        space = s->availableSize();
    else
        return;
    const int left = (space.width() - window->width()) / 2;
    // Sits a sixteenth of the window's height above the exact middle: with a space of 800 and a
    // window of 400 the top is 400 - 225 = 175, not 200.
    const int top = space.height() / 2 - (window->height() * 9) / 16;
    // Never above the area's top: a title bar out of reach cannot be moved back.
    window->move(qMax(0, left), qMax(0, top));
}

QWidget *FormRegistry::show(const QString &className, QWidget *owner)
{
    Entry *e = find(className);
    if (!e)
        return nullptr;
    // Checked at each call, so even a window that is already open is not brought forward without
    // the right. The refusal names the menu caption, or the class when the item is not found.
    if (e->options.menuItem && !rights::has_menu(QLatin1String(e->options.menuItem))) {
        const MenuItem *item = find_menu_item(QLatin1String(e->options.menuItem));
        rights::refuse(owner, item ? QString::fromUtf8(item->caption) : className);
        return nullptr;
    }
    QWidget *frame = nullptr;
    if (e->form) {
        // The frame is what gets restored, raised and centred; a window opened without an area is
        // its own frame.
        frame = e->sub ? static_cast<QWidget *>(e->sub.data()) : e->form.data();
        if (frame->isMinimized())
            frame->showNormal();
        else
            frame->show();
        frame->raise();
        if (e->sub && m_area)
            m_area->setActiveSubWindow(e->sub);
        else
            frame->activateWindow();
        e->form->setFocus();
    } else {
        // The entry is filled only after the factory has returned a window, so a factory that
        // throws or gives null leaves the class ready for another try.
        QWidget *form = e->factory(owner);
        if (!form)
            return nullptr;
        if (form->objectName().isEmpty())
            form->setObjectName(form_variable_name(className));
        form->setProperty("zq_form_class", className);
        e->form = form;
        // With closeMinimises the form must outlive its close, since the next show reuses it;
        // otherwise closing deletes it and clears e->form.
        if (!e->options.closeMinimises)
            form->setAttribute(Qt::WA_DeleteOnClose);
        if (m_area) {
            auto *sub = new FormSubWindow(form);
            sub->setObjectName(QStringLiteral("sub_") + form->objectName());
            sub->setAttribute(Qt::WA_DeleteOnClose);
            m_area->addSubWindow(sub);
            e->sub = sub;
            if (e->options.closeMinimises)
                sub->installEventFilter(new MinimiseOnClose(sub));
            // Leaves room for border and title bar: a form of 400 by 300 gets a frame of at least
            // 408 by 330.
            sub->resize(sub->sizeHint().expandedTo(form->size() + QSize(8, 30)));
            frame = sub;
        } else {
            // Detached from the owner the factory gave it; having no parent also makes centre()
            // measure the screen instead of the area.
            form->setParent(nullptr, Qt::Window);
            frame = form;
        }
        frame->show();
        if (e->sub && m_area)
            m_area->setActiveSubWindow(e->sub);
    }
    centre(frame);
    return e->form.data();
}

// Deletes directly instead of calling close(), so no close event arises that could turn into
// minimising. The entries stay registered and their pointers clear themselves.
void FormRegistry::closeAll()
{
    for (auto &e : m_entries) {
        if (e.second.sub)
            delete e.second.sub.data();
        else if (e.second.form)
            delete e.second.form.data();
    }
}

void register_form(const QString &className, const FormFactory &factory, const FormOptions &options)
{
    FormRegistry::instance().add(className, factory, options);
}

bool form_registered(const QString &className)
{
    return FormRegistry::instance().contains(className);
}

QWidget *show_form(const QString &className, QWidget *owner)
{
    return FormRegistry::instance().show(className, owner);
}

QWidget *form_variable(const QString &className)
{
    return FormRegistry::instance().instanceOf(className);
}

// Takes off one leading T only; a name without it stays as it is.
QString form_variable_name(const QString &className)
{
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}
