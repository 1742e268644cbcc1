#pragma once

#include "report/DataSource.h"
#include "report/ReportTemplate.h"

#include <QStringList>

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
    // Takes a line of its own (a partner's name, an address, a summary);
    // fields named caption, k_name, *_dz and zhaiyao always do.
    bool wide = false;
};

// What a column holds decides its width when none is measured and how much
// of it a full page may take back (texts down to eight characters).
enum class ColumnKind {
    Auto, // from the field name, numeric and format
    Text,
    Code, // document numbers, goods codes, batch numbers
    Date,
    DateTime,
    Quantity,
    Amount,
    Rate, // percentages, discount and tax rates
};

struct DefaultColumn
{
    QString field;
    QString caption;
    double width = 0; // mm wished for; the column gets at least what its title and kind need
    bool numeric = false;
    bool sum = false;
    QString format; // numeric columns default to "0.00" for amounts, "0.####" for quantities, prices, ratios
    ColumnKind kind = ColumnKind::Auto;
    QStringList samples; // printed values to measure (the widest counts)
};

struct DefaultTemplateDesc
{
    QString title;
    QList<DefaultField> header;
    QList<DefaultColumn> columns;
    QString capitalField;  // when set: 合计金额（大写）：SmallTOBig(SUM(field))
    QList<DefaultField> footer; // printed under the totals (制单人, 审核人 ...)
};

// Each column is as wide as its title and its widest value need at the
// printed font (measured from the samples, or the widest value its kind
// prints); when the columns do not fit portrait the page turns to landscape,
// text columns give up width, then the font shrinks, and only then every
// column narrows. Cells never wrap: the renderer draws a value wider than its
// cell smaller, it never cuts one or puts it on two lines.
ReportTemplate makeDefaultTemplate(const DefaultTemplateDesc &desc);
ColumnKind columnKind(const DefaultColumn &column);

// Every field of the source as a column, captions equal to field names;
// columns whose first value is a number are right-aligned and summed; the
// rows' values are the columns' samples.
DefaultTemplateDesc descFromSource(DataSource &source, const QString &title);

} // namespace report
