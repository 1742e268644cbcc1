/*
 * Pure arithmetic on a Line, without database or grid: convert sets the base quantity and price,
 * then amounts derives discount and tax from them.
 */
#include "documents/goods/LineArithmetic.h"

namespace line_math {

void convert(Line &l, const QString &kind, double unitRatio)
{
    if (kind == fixedRatio()) {
        // With ratio 12, 2 boxes at 60 become 24 pieces at 5.
        const double r = unitRatio == 0 ? 1 : unitRatio;
        l.jy_h_bv = r;
        l.h_sl = l.jy_h_sl * r;
        l.h_dj = l.jy_h_dj / r;
    } else if (kind == floatingRatio()) {
        // Here the ratio typed in the line counts, not unitRatio. A 0 is reckoned as 1 but stays 0
        // in the line.
        const double r = l.jy_h_bv == 0 ? 1 : l.jy_h_bv;
        l.h_sl = l.jy_h_sl * r;
        l.h_dj = l.jy_h_dj / r;
    } else if (kind == noRatio()) {
        l.jy_h_bv = 1;
    }
    // Any other kind: the unit is not one of the goods' units; nothing changes.
}

void amounts(Line &l)
{
    // With 24 pieces at 5, zk_bl 90 and T_lv 0.13: h_je is 108, zk_dj 4.5, zk_je 12, t_dj 5.085,
    // t_je 14.04 and HT_je 122.04, which is h_je plus t_je.
    l.h_je = l.zk_bl / 100 * l.h_sl * l.h_dj;
    l.zk_dj = l.zk_bl / 100 * l.h_dj;
    l.zk_je = (100 - l.zk_bl) / 100 * l.h_dj * l.h_sl;
    l.t_dj = l.h_dj * l.zk_bl / 100 * (1 + l.T_lv);
    l.t_je = l.h_dj * l.h_sl * l.zk_bl / 100 * l.T_lv;
    l.HT_je = l.h_dj * l.h_sl * l.zk_bl / 100 * (1 + l.T_lv);
}

QString text(double v)
{
    // Also catches negative zero, which would otherwise show as -0.
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

double number(const QString &t, double empty, bool *ok)
{
    bool good = false;
    const QString s = t.trimmed();
    const double v = s.isEmpty() ? empty : s.toDouble(&good);
    // Empty text counts as valid, unreadable text does not, though both return `empty`; only `ok`
    // tells them apart.
    if (ok)
        *ok = s.isEmpty() || good;
    return s.isEmpty() || good ? v : empty;
}

} // namespace line_math
