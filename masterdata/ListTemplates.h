#pragma once

#include "report/DefaultTemplate.h"

#include <QList>
#include <QPair>
#include <QString>

// The default report templates of the master-data lists, made with the
// report engine's default-template maker from the list columns they print.
// The shipped files in rep/ are these templates; a test keeps them in step.
QList<QPair<QString, report::DefaultTemplateDesc>> masterdata_report_descs();
