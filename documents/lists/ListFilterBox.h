#pragma once

#include <QGroupBox>

class DateEdit;
class QComboBox;
class QGridLayout;
class QLineEdit;

// Labelled boxes in a grid, laid out in reading order, a given number of
// label-box pairs a row. The combo boxes are editable and insert nothing;
// those of a filter group (`conditions`) are condition boxes
// (lookup::attachCondition: the typed text is the condition), a dialog's
// owner makes its own look-up boxes.
class LabelledFields
{
public:
    LabelledFields(QWidget *parent, QGridLayout *grid, int perRow, bool conditions = false);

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
    bool m_conditions;
};

// The filter group of a list window ("过滤条件", "查询条件").
class ListFilterBox : public QGroupBox, public LabelledFields
{
    Q_OBJECT
public:
    ListFilterBox(const QString &title, int perRow, QWidget *parent);
};
