#pragma once

#include "report/DataSource.h"
#include "report/ReportTemplate.h"

namespace report {

// A legible A4 template made from a window's columns, so every window that
// prints can ship one without drawing it by hand: the title, the header
// fields in three columns, a framed table of the line columns (repeated
// header on each page), a total row under the summed columns, the capital
// numerals of one total and a few closing fields, page numbers and the date.
struct DefaultField
{
    QString caption;
    QString field;
    QString format;
};

struct DefaultColumn
{
    QString field;
    QString caption;
    double width = 0; // mm; 0 sizes it from the caption and kind
    bool numeric = false;
    bool sum = false;
    QString format; // numeric columns default to "0.00"
};

struct DefaultTemplateDesc
{
    QString title;
    QList<DefaultField> header;
    QList<DefaultColumn> columns;
    QString capitalField;  // when set: 合计金额（大写）：SmallTOBig(SUM(field))
    QList<DefaultField> footer; // printed under the totals (制单人, 审核人 ...)
};

ReportTemplate makeDefaultTemplate(const DefaultTemplateDesc &desc);

// Every field of the source as a column, captions equal to field names;
// columns whose first value is a number are right-aligned and summed.
DefaultTemplateDesc descFromSource(DataSource &source, const QString &title);

} // namespace report
