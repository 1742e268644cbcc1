#pragma once

#include <QString>

// The arithmetic of a goods line: unit conversion by the unit kind of the
// goods' traded unit, then discount and tax amounts. Floating point without
// rounding; the results go to the save procedure as they are.
namespace line_math {

struct Line
{
    double jy_h_bv = 1, jy_h_sl = 0, jy_h_dj = 0; // traded unit: ratio, quantity, price
    double h_sl = 0, h_dj = 0; // base unit: quantity, price
    double zk_bl = 100; // per cent of the price paid
    double T_lv = 0; // tax rate as a fraction
    // Results.
    double h_je = 0, zk_dj = 0, zk_je = 0, t_dj = 0, t_je = 0, HT_je = 0;
};

// The unit kinds of zl_hp_hj.kind.
inline const QString fixedRatio()
{
    return QStringLiteral("固定比例");
}
inline const QString floatingRatio()
{
    return QStringLiteral("浮动比例");
}
inline const QString noRatio()
{
    return QStringLiteral("无比例关系");
}

// Applies the unit kind: `kind` as read for the line's goods and unit
// ("" when the unit is not one of the goods' units), `unitRatio` the bv of
// that unit row (0 read as 1).
void convert(Line &l, const QString &kind, double unitRatio);
// The amounts from base quantity, base price, discount and tax rate.
void amounts(Line &l);

// Text of a number as the line shows it (no trailing zeros, up to 15
// significant digits).
QString text(double v);
// A cell's text as a number; empty or not a number gives `empty`.
double number(const QString &t, double empty = 0, bool *ok = nullptr);

} // namespace line_math
