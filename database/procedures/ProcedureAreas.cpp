#include "database/procedures/ProcedureAreas.h"

#include "database/procedures/AccountProcedures.h"

namespace db {

QList<ProcedureAreaFn> procedure_areas()
{
    return {
        &accountdb::register_masterdata_procedures,
        &accountdb::register_purchasing_procedures,
        &accountdb::register_sales_procedures,
        &accountdb::register_stock_procedures,
    };
}

} // namespace db
