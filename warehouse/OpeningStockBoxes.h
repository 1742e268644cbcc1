#pragma once
// Boxes the opening-stock list and its entry dialog both build.

#include <QComboBox>
#include <QLineEdit>

namespace opening {

inline QLineEdit *edit(QWidget *parent, const char *name, const QString &text = QString(), bool readOnly = false)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

inline QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

} // namespace opening
