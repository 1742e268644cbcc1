/*
 * displayText only forwards to the static format, so both give the same text.
 */
#include "reports/RepPercentDelegate.h"

#include <cmath>

QString RepPercentDelegate::format(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toString().toDouble(&ok);
    if (!ok)
        return QString();
    const long long n = std::llround(d);
    // Padding comes before the sign: -4.6 rounds to -5 and gives "-05%".
    const QString digits = QString::number(std::llabs(n)).rightJustified(2, QLatin1Char('0'));
    return (n < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('%');
}

QString RepPercentDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return format(value);
}
