#pragma once

#include "platform/SpreadsheetExport.h"

#include <QStyledItemDelegate>

// Shows a number rounded to a whole number with at least two digits and a
// percent sign, without scaling it (12.6 -> "13%", 5 -> "05%"); an empty
// value or a text shows an empty cell. Exported as a percent: the sheet
// holds the fraction (0.325625) shown "33%".
class RepPercentDelegate : public QStyledItemDelegate, public spreadsheet::SheetNumberFormat
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    static QString format(const QVariant &value);
    double sheetValue(double held) const override { return held / 100.0; }
    QByteArray sheetFormat() const override { return QByteArrayLiteral("00%"); }
};
