/*
 * Keeps a process-wide table of procedures under lower-cased names, so registration and lookup
 * ignore case; a later registration under the same name replaces the earlier one.
 */
#include "database/Procedures.h"

#include "database/procedures/ProcedureAreas.h"

#include <QHash>

namespace db {

namespace {

// Procedure names compare without regard to case, as on a server.
QHash<QString, ProcedureFn> &registry()
{
    static QHash<QString, ProcedureFn> r;
    return r;
}

} // namespace

void register_procedure(const QString &name, ProcedureFn fn)
{
    registry().insert(name.toLower(), std::move(fn));
}

bool has_procedure(const QString &name)
{
    return registry().contains(name.toLower());
}

const ProcedureFn *find_procedure(const QString &name)
{
    // The pointer leads into the table itself, so a later registration may leave it dangling.
    const auto it = registry().constFind(name.toLower());
    return it == registry().constEnd() ? nullptr : &it.value();
}

void register_all_procedures()
{
    for (const auto fn : procedure_areas())
        fn();
}

} // namespace db
