#pragma once

#include <QString>

// Money and quantities as a bookkeeper reads them. A double read from the
// database or typed by the operator stands for the decimal it prints as
// (its shortest round-trip text), so 1.005 is one cent and a half, not
// 1.00499999999999989...; rounding works on that decimal, half away from zero.

inline constexpr int kMoneyScale = 2;      // amounts: cents
inline constexpr int kQuantityScale = 4;   // quantities, prices, ratios

// v rounded to `scale` decimals (0..8) on its decimal value; the result is
// the double nearest to that decimal, so equal amounts compare equal.
double round_decimal(double v, int scale);
inline double round_money(double v) { return round_decimal(v, kMoneyScale); }
inline double round_quantity(double v) { return round_decimal(v, kQuantityScale); }

// Shares of amounts, from the exact decimals, rounded half away from zero to
// the cent: value (an amount) × part ÷ whole (quantities to four decimals;
// 0 when whole is 0), and qty × price (both to four decimals). Computed on
// whole numbers of cents and ten-thousandths, so 3.33 × 1 ÷ 2 = 1.665 is 1.67
// and 1000 × 1.00 ÷ 3 is 333.33.
double money_share(double value, double part, double whole);
double money_product(double qty, double price);

// v rounded as above and written with exactly `scale` decimals, "-0.00" never.
QString fixed_text(double v, int scale);

// v rounded to `maxScale` and written with the decimals it carries (none for
// a whole number): 5 -> "5", 1.25 -> "1.25", 0.1 + 0.2 -> "0.3".
QString trimmed_text(double v, int maxScale = kQuantityScale);

// The scale a field of a query is shown and exported with, by its name:
// kMoneyScale for amounts (je, h_je, ws_je, je_r, shifukuan ...),
// kQuantityScale for quantities, prices, ratios and rates (h_sl, h_dj, bv,
// t_lv, zk_bl, kc_sh ...), -1 for a name that says neither.
int field_number_scale(const QString &fieldName);
