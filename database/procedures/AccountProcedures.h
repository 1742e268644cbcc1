#pragma once

// Areas of the account set's procedures; each registers its procedures with
// db::register_procedure (listed in ProcedureAreas.cpp).
namespace accountdb {

void register_purchasing_procedures();   // purchase orders, receipts, returns
void register_sales_procedures();        // quotations, orders, shipments, returns
void register_stock_procedures();        // transfers, stock-takings, opening stock
void register_masterdata_procedures();   // goods units

// All four (idempotent); for tests and tools that do not go through
// db::register_all_procedures().
void register_account_procedures();

} // namespace accountdb
