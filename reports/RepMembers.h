#pragma once

#include "reports/RepSpec.h"

#include <QList>

// The members of the report-form family, each stated as a table of values.
const QList<RepSpec> &rep_members();
const RepSpec *rep_member(const QString &className);
