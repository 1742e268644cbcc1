#pragma once

#include "database/DbError.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace db {

class Connection;

// The account set's stored procedures are C++ functions registered under
// their names (jxc_cg_rk_save, wx_backup, ...). Connection::call() runs
// them in a transaction. A procedure refuses by throwing ProcedureError.
using ProcedureFn = std::function<QVariantList(Connection &, const QVariantList &args)>;

void register_procedure(const QString &name, ProcedureFn fn);
bool has_procedure(const QString &name);
const ProcedureFn *find_procedure(const QString &name);

// Registers every procedure of database/procedures/ (idempotent). Each
// area file has a register_<area>_procedures() that this calls.
void register_all_procedures();

} // namespace db
