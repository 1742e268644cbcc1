#pragma once

#include "settlement/family/SettlementDesc.h"

#include <QString>

// Statements of the settlement editors and lists; values are bound ('?').
namespace settlement_sql {

// Lines of a settlement (bind: number).
QString lines(const SettlementDesc &s);
// Header joined with the lines, for loading and printing (bind: number; the
// zl_bit kind is the member's own constant).
QString header(const SettlementDesc &s);
// The documents a line may settle, for the hint panel: approved, with an
// open amount, of the header's partner (binds: '%number%', the partner's
// caption). The look-up counts the same rows, so a look-up that finds one
// fills the line with that one.
QString hints(const SettlementDesc &s);
QString count_approved(const SettlementDesc &s);
// The query list without filters (binds: type kind); "where" ends it.
QString list(const SettlementDesc &s);

// 终止帐月: four digits of a year and a month 1..12 (one or two digits).
bool valid_month(const QString &yyyymm);

} // namespace settlement_sql
