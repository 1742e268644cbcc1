#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QString>

// The default templates the settlement and cash windows ship under rep/,
// made with the report engine's default-template maker from the fields of
// their print queries.
namespace settlement_templates {

struct Shipped
{
    QString file;   // rep/<file>
    report::ReportTemplate tpl;
};

QList<Shipped> all();

} // namespace settlement_templates
