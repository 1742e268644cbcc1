#pragma once

// Procedures of settlements and cash documents: payable and receivable
// settlements, purchase prepayments, advance receipts, bank transfers,
// other income and expenses (numbering, save, approve, unapprove, delete).
namespace accountdb {

void register_settlement_procedures();

} // namespace accountdb
