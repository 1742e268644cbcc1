/*
 * Places labels and boxes pairwise in a grid, counting the fields to find the next cell. The
 * addEdit, addCombo and addDate helpers create a named box and pass it to add(), which alone moves
 * the count on, so fields appear in the order of the calls.
 */
#include "documents/lists/ListFilterBox.h"

#include "platform/DateEdit.h"
#include "platform/LookupBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

LabelledFields::LabelledFields(QWidget *parent, QGridLayout *grid, int perRow, bool conditions)
    : m_parent(parent)
    , m_grid(grid)
    , m_perRow(perRow)
    , m_conditions(conditions)
{
}

void LabelledFields::add(const QString &label, QWidget *box)
{
    box->setParent(m_parent);
    // A pair takes two columns. With four pairs a row, the sixth field has m_count 5: row 5 / 4 =
    // 1, label column (5 % 4) * 2 = 2, box column 3. m_perRow must not be 0.
    const int row = m_count / m_perRow, column = (m_count % m_perRow) * 2;
    m_grid->addWidget(new QLabel(label, m_parent), row, column, Qt::AlignRight);
    m_grid->addWidget(box, row, column + 1);
    ++m_count;
}

QLineEdit *LabelledFields::addEdit(const QString &label, const QString &objectName)
{
    auto *e = new QLineEdit(m_parent);
    e->setObjectName(objectName);
    add(label, e);
    return e;
}

QComboBox *LabelledFields::addCombo(const QString &label, const QString &objectName)
{
    auto *c = new QComboBox(m_parent);
    c->setObjectName(objectName);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (m_conditions)
        lookup::attachCondition(c);
    add(label, c);
    return c;
}

DateEdit *LabelledFields::addDate(const QString &label, const QString &objectName)
{
    auto *d = new DateEdit(m_parent);
    d->setObjectName(objectName);
    add(label, d);
    return d;
}

// QGroupBox is the first base, so the widget is ready when the layout is created on it.
ListFilterBox::ListFilterBox(const QString &title, int perRow, QWidget *parent)
    : QGroupBox(title, parent)
    , LabelledFields(this, new QGridLayout(this), perRow, true)
{
}
