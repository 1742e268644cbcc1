#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QString>

// The default templates the goods documents and their query lists ship
// under rep/, made with the report engine's default-template maker from
// the fields of the print queries (header joined with lines; list rows).
namespace doc_templates {

struct Shipped
{
    QString file; // rep/<file>
    report::ReportTemplate tpl;
};

// A document: header fields, the lines with totals and the amount in
// capital numerals. `trading`: invoice fields and the payment date under
// `dateCaption`; otherwise delivery fields.
report::ReportTemplate document(const QString &title, bool trading, const QString &partnerCaption,
    const QString &dateCaption = QStringLiteral("付款日期"));
// A query list: one row per document with the totals.
report::ReportTemplate list(const QString &title, bool trading, const QString &partnerCaption);

// Every template of the purchasing windows.
QList<Shipped> purchasing();

} // namespace doc_templates
