#pragma once

#include "reports/RepDesc.h"

#include <QList>

// The members of the report-form family, each stated as a table of values.
const QList<RepDesc> &rep_members();
const RepDesc *rep_member(const QString &className);
