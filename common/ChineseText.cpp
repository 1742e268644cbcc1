#include "common/ChineseText.h"

#include "common/Decimal.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace {

const char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";
// Units by position from the right, position 1 = 分.
const char16_t kUnits[] = u"分角圆拾佰仟万拾佰仟亿拾佰仟";

// Positions (counted from the right, 1 = 分) of 圆, 万 and 亿: a zero there
// keeps its unit but drops its numeral.
bool isGroupPosition(int pos)
{
    return pos == 3 || pos == 7 || pos == 11;
}

struct InitialRange
{
    char letter;
    int first;
    int last;
};

// First level of GB2312 in pinyin order; code = lead byte * 256 + trail byte.
const InitialRange kRanges[] = {
    { 'A', 45217, 45252 },
    { 'B', 45253, 45760 },
    { 'C', 45761, 46317 },
    { 'D', 46318, 46825 },
    { 'E', 46826, 47009 },
    { 'F', 47010, 47296 },
    { 'G', 47297, 47613 },
    { 'H', 47614, 48118 },
    { 'J', 48119, 49061 },
    { 'K', 49062, 49323 },
    { 'L', 49324, 49895 },
    { 'M', 49896, 50370 },
    { 'N', 50371, 50613 },
    { 'O', 50614, 50621 },
    { 'P', 50622, 50905 },
    { 'Q', 50906, 51386 },
    { 'R', 51387, 51445 },
    { 'S', 51446, 52217 },
    { 'T', 52218, 52697 },
    { 'W', 52698, 52979 },
    { 'X', 52980, 53688 },
    { 'Y', 53689, 54480 },
    { 'Z', 54481, 55289 },
};

char letterFor(unsigned char lead, unsigned char trail)
{
    const int code = lead * 256 + trail;
    for (const InitialRange &r : kRanges) {
        if (code >= r.first && code <= r.last)
            return r.letter;
    }
    return 0;
}

} // namespace

QString money_too_large_text()
{
    return QStringLiteral("数据太大了，不对吧");
}

QString money_too_large_caption()
{
    return QStringLiteral("提示信息");
}

QString money_to_capital(double amount, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const double b = std::fabs(amount);
    if (!(b <= kMoneyToCapitalLimit)) {
        if (tooLarge)
            *tooLarge = true;
        return QString();
    }
    // Half cents round on the decimal amount: 1.005 is 壹圆零壹分.
    const QString s = fixed_text(b, kMoneyScale);
    // An amount that rounds to nothing is 零, whatever its sign.
    if (s == QLatin1String("0.00"))
        return QStringLiteral("零");

    const int n = int(s.size());
    int p = n; // remaining length, counting the point while it is still ahead
    int next = 0;
    QString result;
    for (int i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('.'))
            continue;
        if (i + 1 < n && s.at(i + 1) != QLatin1Char('.'))
            next = s.at(i + 1).digitValue();
        const int d = c.digitValue();
        const int pos = p - 1;
        QString numeral = QChar(kNumerals[d]);
        QString unit = QChar(kUnits[pos - 1]);
        if (d == 0 && (next == 0 || isGroupPosition(pos)))
            numeral.clear();
        if (d == 0 && !isGroupPosition(pos))
            unit.clear();
        if (pos == 3 && b < 1)
            unit.clear();
        if (pos == 7 && result.endsWith(QChar(u'亿')))
            unit.clear();
        result += numeral + unit;
        --p;
    }
    if (s.endsWith(QLatin1Char('0')))
        result += QChar(u'整');
    if (amount < 0)
        result.prepend(QChar(u'负'));
    return result;
}

QByteArray pinyin_initial(const QByteArray &twoBytes)
{
    if (twoBytes.size() < 2)
        return twoBytes;
    const char letter = letterFor(uchar(twoBytes.at(0)), uchar(twoBytes.at(1)));
    return letter ? QByteArray(1, letter) : twoBytes;
}

QString pinyin_initial(const QString &character)
{
    QStringEncoder enc("GB18030");
    const QByteArray bytes = enc.encode(character);
    if (enc.hasError() || bytes.size() != 2)
        return character;
    const char letter = letterFor(uchar(bytes.at(0)), uchar(bytes.at(1)));
    return letter ? QString(QLatin1Char(letter)) : character;
}

QString pinyin_initials(const QString &text)
{
    QStringEncoder enc("GB18030");
    QByteArray bytes = enc.encode(text);
    if (enc.hasError())
        return text.trimmed();
    // Trim blanks and control characters (bytes up to 0x20) at both ends.
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && uchar(bytes.at(from)) <= 0x20)
        ++from;
    while (to > from && uchar(bytes.at(to - 1)) <= 0x20)
        --to;
    bytes = bytes.mid(from, to - from);

    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes.at(i));
        if (b < 0x81) {
            // Only single-byte characters are lower-cased: a trail byte of a
            // double-byte character may look like an ASCII letter.
            out += char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) { // a lone lead byte: keep it
            out += char(b);
            ++i;
            continue;
        }
        const char letter = letterFor(b, uchar(bytes.at(i + 1)));
        if (letter)
            out += char(letter + ('a' - 'A'));
        else
            out += bytes.mid(i, 2);
        i += 2;
    }
    QStringDecoder dec("GB18030");
    const QString result = dec.decode(out);
    if (dec.hasError())
        return QStringDecoder("GB18030").decode(bytes);
    return result;
}
