#include "common/Decimal.h"

#include <QStringList>

#include <charconv>
#include <iterator>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// The decimal digits of the shortest text of |v|: digits and the power of ten
// of the last one (v = digits × 10^exp10).
struct Digits
{
    std::string digits;
    int exp10 = 0;
};

Digits shortest_digits(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    // d.ddddde±xx
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    Digits d;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    const int exp = std::stoi(s.substr(e + 1));
    d.exp10 = exp - int(d.digits.size()) + 1;
    return d;
}

} // namespace

double round_decimal(double v, int scale)
{
    if (!std::isfinite(v) || v == 0)
        return v == 0 ? 0.0 : v;
    // Most values need no text: the printed decimal differs from v by at
    // most half a unit of its last place, v × 10^scale adds as much again,
    // so where that product lies clearly off a half, its nearest whole
    // number is the decimal's rounding, and the whole ÷ 10^scale (both
    // exact, the quotient correctly rounded) is the double of the result
    // (v itself where the decimal had no more decimals than the scale).
    // Values near a half, and large ones, take the decimal digits below.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (scale >= 0 && scale < int(std::size(kPowers))) {
        const double p = kPowers[scale];
        const double s = v * p;
        const double size = std::fabs(s);
        if (size < 1e14) {
            const double whole = std::nearbyint(s);
            if (0.5 - std::fabs(s - whole) > size * 1e-15)
                return whole == 0 ? 0.0 : whole / p;
        }
    }
    Digits d = shortest_digits(v);
    if (d.exp10 >= -scale)
        return v;   // already no more decimals than the scale
    // Drop the digits beyond the scale, rounding half away from zero.
    const int drop = -scale - d.exp10;
    if (drop > int(d.digits.size())) {
        return 0.0;
    }
    const bool up = d.digits[d.digits.size() - size_t(drop)] >= '5';
    std::string kept = d.digits.substr(0, d.digits.size() - size_t(drop));
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(i)];
    }
    if (kept.empty())
        return 0.0;
    std::string text = kept + "e" + std::to_string(-scale);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    if (out == 0)
        return 0.0;
    return v < 0 ? -out : out;
}

namespace {

// v to `scale` decimals as a whole number of 10^-scale.
__int128 scaled(double v, int scale)
{
    return static_cast<__int128>(std::llround(round_decimal(v, scale) * std::pow(10.0, scale)));
}

// n ÷ d rounded half away from zero (d > 0).
__int128 divide_rounded(__int128 n, __int128 d)
{
    const __int128 a = n < 0 ? -n : n;
    __int128 q = a / d;
    if (2 * (a % d) >= d)
        ++q;
    return n < 0 ? -q : q;
}

} // namespace

double money_share(double value, double part, double whole)
{
    __int128 w = scaled(whole, kQuantityScale);
    if (w == 0)
        return 0;
    __int128 n = scaled(value, kMoneyScale) * scaled(part, kQuantityScale);
    if (w < 0) {
        w = -w;
        n = -n;
    }
    const double cents = double(divide_rounded(n, w));
    return cents == 0 ? 0.0 : cents / 100.0;
}

double money_product(double qty, double price)
{
    // ten-thousandths × ten-thousandths: 10^-8, to cents.
    const double cents = double(divide_rounded(scaled(qty, kQuantityScale) * scaled(price, kQuantityScale), 1000000));
    return cents == 0 ? 0.0 : cents / 100.0;
}

QString fixed_text(double v, int scale)
{
    const double r = round_decimal(v, scale);
    return QString::number(r == 0 ? 0.0 : r, 'f', scale);
}

QString trimmed_text(double v, int maxScale)
{
    QString s = fixed_text(v, maxScale);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

int field_number_scale(const QString &fieldName)
{
    static const QStringList moneyWords{QStringLiteral("je"), QStringLiteral("shifukuan"), QStringLiteral("zhaoling"),
                                        QStringLiteral("gz"), QStringLiteral("jine")};
    static const QStringList quantityWords{QStringLiteral("sl"), QStringLiteral("dj"), QStringLiteral("bv"),  QStringLiteral("lv"),
                                           QStringLiteral("bl"), QStringLiteral("jia"), QStringLiteral("sh"), QStringLiteral("xia")};
    const QStringList parts = fieldName.toLower().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (moneyWords.contains(p))
            return kMoneyScale;
    for (const QString &p : parts)
        if (quantityWords.contains(p))
            return kQuantityScale;
    return -1;
}
