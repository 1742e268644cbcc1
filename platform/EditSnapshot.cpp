/*
 * Keeps a baseline of box texts and compares the present texts with it, position by position.
 * watch() collects the boxes and takes the first baseline, and take() renews it.
 */
#include "platform/EditSnapshot.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

bool isBox(QWidget *w)
{
    // The inner editor of a combo or spin box is left out; a combo or date box is watched through
    // its owner instead.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly() && !qobject_cast<QComboBox *>(e->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(e->parentWidget());
    return qobject_cast<QComboBox *>(w) || qobject_cast<QDateTimeEdit *>(w);
}

QString textOf(QWidget *w)
{
    // A box destroyed since watch() reads as empty but keeps its place, so the later texts stay
    // aligned.
    if (!w)
        return QString();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime().toString(Qt::ISODate);
    return QString();
}

} // namespace

void EditSnapshot::watch(const QList<QWidget *> &containers)
{
    m_boxes.clear();
    for (QWidget *c : containers) {
        if (!c)
            continue;
        if (isBox(c))
            m_boxes << c;
        for (QWidget *w : c->findChildren<QWidget *>())
            if (isBox(w))
                m_boxes << w;
    }
    take();
}

QStringList EditSnapshot::texts() const
{
    QStringList out;
    for (const QPointer<QWidget> &w : m_boxes)
        out << textOf(w);
    return out;
}

void EditSnapshot::take()
{
    m_taken = texts();
}

bool EditSnapshot::changed() const
{
    return texts() != m_taken;
}
