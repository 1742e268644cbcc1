/*
 * Answers from the database how a unit of a goods converts and which units a line may choose. A
 * unit row decides first; the goods' own h_jid is asked only when no row gives a kind.
 */
#include "documents/goods/GoodsUnits.h"

#include "core/ClassPub.h"
#include "documents/goods/LineArithmetic.h"

namespace goods_units {

Conversion conversion(const QString &code, const QString &unit)
{
    const QString from = QStringLiteral(" from zl_hp_hj HJ,zl_hp H,zl_h_jldw J where HJ.hid=H.autoid and HJ.hjid=J.autoid and "
                                        "H.h_code=? and J.name=?");
    Conversion c;
    // bit_en is not tested, so a line that already carries a disabled unit still converts,
    // although the pick list no longer offers it.
    c.kind = query_value(QStringLiteral("select HJ.kind as zhi") + from, { code, unit });
    if (c.kind.isEmpty()) {
        const bool base = !unit.isEmpty()
            && query_value(QStringLiteral("select count(1) as zhi from zl_hp H,zl_h_jldw J where H.h_jid=J.autoid and "
                                          "H.h_code=? and J.name=?"),
                   { code, unit })
                       .toInt()
                > 0;
        // The ratio stays at its initial 1. For a unit foreign to the goods the kind stays empty,
        // which makes line_math::convert leave the line alone.
        if (base)
            c.kind = line_math::fixedRatio();
        return c;
    }
    c.ratio = line_math::number(query_value(QStringLiteral("select HJ.bv as zhi") + from, { code, unit }), 1);
    // The ratio divides the price later, so 0 must not get through.
    if (c.ratio == 0)
        c.ratio = 1;
    return c;
}

QString pick_list_sql(const QString &column)
{
    // `part` puts the base unit after the unit rows, and `o` keeps those in autoid order. Only an
    // enabled row suppresses the extra base unit, so disabling that row does not remove the unit
    // from the list.
    return QStringLiteral(
        "select zhi as %1 from (select J.name zhi,0 part,HJ.autoid o from zl_h_jldw J,zl_hp_hj HJ,zl_hp H where HJ.bit_en=1 and "
        "HJ.hid=H.autoid and HJ.hjid=J.autoid and H.h_code=? "
        "union all select J.name zhi,1 part,0 o from zl_h_jldw J,zl_hp H where H.h_jid=J.autoid and H.h_code=? and not exists "
        "(select 1 from zl_hp_hj B where B.hid=H.autoid and B.hjid=H.h_jid and B.bit_en=1)) U order by part,o").arg(column);
}

} // namespace goods_units
