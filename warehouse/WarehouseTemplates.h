#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QString>

// The default templates of the warehouse windows shipped under rep/, made
// with the report engine's default-template maker.
namespace warehouse_templates {

struct Shipped
{
    QString file; // rep/<file>
    report::ReportTemplate tpl;
};

QList<Shipped> all();

} // namespace warehouse_templates
