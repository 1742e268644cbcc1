#pragma once

#include <QStyledItemDelegate>

// Shows a number rounded to a whole number with at least two digits and a
// percent sign, without scaling it (12.6 -> "13%", 5 -> "05%"); an empty
// value or a text shows an empty cell.
class RepPercentDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    static QString format(const QVariant &value);
};
