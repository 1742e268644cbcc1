/*
 * Gathers the registration functions of the accountdb areas and of the backup code into one list
 * of plain function pointers; building the list calls none of them.
 */
#include "database/procedures/ProcedureAreas.h"

#include "database/backup/BackupContainer.h"
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/SettlementProcedures.h"

namespace db {

QList<ProcedureAreaFn> procedure_areas()
{
    return {
        &accountdb::register_masterdata_procedures,
        &accountdb::register_purchasing_procedures,
        &accountdb::register_sales_procedures,
        &accountdb::register_stock_procedures,
        &accountdb::register_settlement_procedures,
        &db::backup::register_backup_procedures,
    };
}

} // namespace db
