#pragma once
// Where a window or dialog must open its focus, worked out for the tests
// from the table of named places and what the window shows: the box the
// table names for it, else the first box typed in along the clerk's way,
// else its first stop that is not a push button.

#include "platform/FocusPlaces.h"
#include "platform/FocusWay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>
#include <QTextEdit>
#include <QWidget>

namespace focusexpect {

inline QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    for (QWidget *p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(':') + p->objectName();
    return QString::fromLatin1(w->metaObject()->className());
}

// A box the clerk types or picks in.
inline bool typedIn(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<QComboBox *>(w) != nullptr;
}

inline bool pushButton(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) && !qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w);
}

// The box the table names for the window, when it shows one.
inline QWidget *namedBox(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form); sub && sub->widget())
        form = sub->widget(); // a document window: the form it holds
    for (const focus_places::Place &p : focus_places::table()) {
        const QLatin1String window(p.window);
        if (window != QLatin1String("*") && !form->inherits(p.window) && form->objectName() != window)
            continue;
        for (QWidget *b : form->findChildren<QWidget *>(QLatin1String(p.box)))
            if (b->isVisible() && b->isEnabled() && b->window() == form->window())
                return b;
    }
    return nullptr;
}

// Where the window must open: the named box, else the first box typed in
// along the way, else its first stop that is not a push button.
inline QWidget *expectedOpening(QWidget *form)
{
    if (QWidget *b = namedBox(form))
        return b;
    const QList<QWidget *> way = focus_way::stops(focus_way::scopeOf(form));
    for (QWidget *w : way)
        if (typedIn(w))
            return w;
    for (QWidget *w : way)
        if (!pushButton(w))
            return w;
    return nullptr;
}

} // namespace focusexpect
