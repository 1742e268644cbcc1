#include "database/procedures/ProcedureAreas.h"

namespace db {

QList<ProcedureAreaFn> procedure_areas()
{
    return {
    };
}

} // namespace db
