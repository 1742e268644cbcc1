#pragma once

#include <QList>

namespace db {

// Each area of the account set's procedures has a function that registers
// its procedures (register_procedure); register_all_procedures() calls
// every function of procedure_areas(). Add a new area's declaration here
// and its function to the list in ProcedureAreas.cpp.
using ProcedureAreaFn = void (*)();

QList<ProcedureAreaFn> procedure_areas();

} // namespace db
