#pragma once

#include <QGroupBox>

class DateEdit;
class QComboBox;
class QGridLayout;
class QLineEdit;

// Labelled boxes in a grid, laid out in reading order, a given number of
// label-box pairs a row. The combo boxes are look-up boxes over records
// (lookup::attach): editable, inserting nothing, a typed text taken only
// when it is one of the items.
class LabelledFields
{
public:
    LabelledFields(QWidget *parent, QGridLayout *grid, int perRow);

    QLineEdit *addEdit(const QString &label, const QString &objectName);
    QComboBox *addCombo(const QString &label, const QString &objectName);
    DateEdit *addDate(const QString &label, const QString &objectName);
    // Any other box, named by the caller.
    void add(const QString &label, QWidget *box);
    // The first grid row below the fields.
    int nextRow() const { return (m_count + m_perRow - 1) / m_perRow; }

private:
    QWidget *m_parent;
    QGridLayout *m_grid;
    int m_perRow;
    int m_count = 0;
};

// The filter group of a list window ("过滤条件", "查询条件").
class ListFilterBox : public QGroupBox, public LabelledFields
{
    Q_OBJECT
public:
    ListFilterBox(const QString &title, int perRow, QWidget *parent);
};
