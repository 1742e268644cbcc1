#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The windows the menu and other windows open by class name. A subsystem
// library registers its window classes once (register_<subsystem>_forms(),
// called by the program's main); show_form then keeps one instance per
// class as a child of the main window's multiple-document area.
//
// The form variable of a class (frm_jxc_cg_rk_zhu for Tfrm_jxc_cg_rk_zhu)
// is form_variable("Tfrm_jxc_cg_rk_zhu"): the open instance or nullptr. It
// is cleared when the window is destroyed, which happens when it is closed.
// A window should do its data work when it is shown (showEvent), not in its
// constructor: the variable refers to it from its first showing on.

using FormFactory = std::function<QWidget *(QWidget *owner)>;

struct FormOptions
{
    // Closing only minimises the window; the next show_form brings it back.
    bool closeMinimises = false;
    // The menu item ("m_910104") whose right the window needs: show_form
    // opens it only for an operator whose role has the item, however it is
    // reached, and otherwise says so and returns nullptr.
    const char *menuItem = nullptr;
};

class FormRegistry : public QObject
{
    Q_OBJECT
public:
    static FormRegistry &instance();

    void add(const QString &className, const FormFactory &factory, const FormOptions &options = {});
    // Forgets a class (its open window stays until closed). Tests use it.
    void remove(const QString &className);
    bool contains(const QString &className) const;
    QStringList classNames() const;

    // The multiple-document area windows open in; without one (a test of a
    // single window) they open as top-level windows.
    void setMdiArea(QMdiArea *area);
    QMdiArea *mdiArea() const { return m_area; }

    QWidget *show(const QString &className, QWidget *owner);
    QWidget *instanceOf(const QString &className) const;
    QMdiSubWindow *subWindowOf(const QString &className) const;

    // Closes every open window (end of the program; tests between cases).
    void closeAll();

signals:
    void registered(const QString &className);
    void removed(const QString &className);

private:
    struct Entry
    {
        FormFactory factory;
        FormOptions options;
        QPointer<QWidget> form;
        QPointer<QMdiSubWindow> sub;
    };
    Entry *find(const QString &className);
    const Entry *find(const QString &className) const;
    void centre(QWidget *window);

    QList<QPair<QString, Entry>> m_entries;
    QPointer<QMdiArea> m_area;
};

void register_form(const QString &className, const FormFactory &factory, const FormOptions &options = {});

template <class T> void register_form(const QString &className, const FormOptions &options = {})
{
    register_form(
        className, [](QWidget *owner) -> QWidget * { return new T(owner); }, options);
}

bool form_registered(const QString &className);

// Brings the open window of the class forward (restoring it when
// minimised), or creates it with `owner`; then centres it. Returns the
// window, or nullptr when the class is not registered or the operator's
// role lacks the window's menu item (FormOptions::menuItem). An error thrown by
// the window's creation reaches the caller.
QWidget *show_form(const QString &className, QWidget *owner);

template <class T> T *show_form(const QString &className, QWidget *owner)
{
    return qobject_cast<T *>(show_form(className, owner));
}

// The form variable: the open window of the class, or nullptr.
QWidget *form_variable(const QString &className);

template <class T> T *form_variable(const QString &className)
{
    return qobject_cast<T *>(form_variable(className));
}

// The object name given to a window without one: the class name without
// its leading T (Tfrm_zl_yg -> frm_zl_yg).
QString form_variable_name(const QString &className);
