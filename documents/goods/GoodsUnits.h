#pragma once

#include <QString>

// The units of a goods: its unit rows (zl_hp_hj) and its base unit
// (zl_hp.h_jid). The base unit always converts with ratio 1, also for goods
// without a unit row for it, and every pick list of units offers it.
namespace goods_units {

struct Conversion
{
    QString kind;       // 固定比例 / 浮动比例 / 无比例关系; empty: not a unit of the goods
    double ratio = 1;   // bv of the unit row (0 read as 1); 1 for the base unit
};

// How `unit` (by name) converts for the goods with code `code`.
Conversion conversion(const QString &code, const QString &unit);

// Pick list of a goods' units: the enabled unit rows in their order, then the
// base unit when no row names it. One column named `column`; binds: the code twice.
QString pick_list_sql(const QString &column = QStringLiteral("zhi"));

} // namespace goods_units
