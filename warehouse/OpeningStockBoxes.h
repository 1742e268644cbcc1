#pragma once
// Boxes the opening-stock list and its entry dialog both build.

#include "platform/LookupBox.h"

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

// An editable box; one over records (warehouses, attributes, categories,
// units) is a look-up box: found by name, a part of it or its pinyin code.
inline QComboBox *combo(QWidget *parent, const char *name, bool records = true)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (records)
        lookup::attach(c);
    return c;
}

} // namespace opening
