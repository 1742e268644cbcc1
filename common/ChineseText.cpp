#include "common/ChineseText.h"

#include "common/Decimal.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace {

const char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";
// Units by position from the right, position 1 = 分.
const char16_t kUnits[] = u"分角圆拾佰仟万拾佰仟亿拾佰仟";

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
    if (!(std::fabs(amount) <= kMoneyToCapitalLimit)) {
        if (tooLarge)
            *tooLarge = true;
        return QString();
    }
    // Everything is decided on the amount rounded to the cent (half away
    // from zero on the decimal value): 0.995 is 1.00, so it has a 圆.
    const QString s = fixed_text(std::fabs(amount), kMoneyScale);
    if (s == QLatin1String("0.00"))
        return QStringLiteral("零"); // whatever its sign
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QString whole = s.left(point);
    const int jiao = s.at(point + 1).digitValue();
    const int fen = s.at(point + 2).digitValue();

    QString result;
    if (whole != QLatin1String("0")) {
        // Groups of four digits from the right: units, 万, 亿. Every run of
        // zeros between two written digits is one 零, also across an empty
        // group (100,001,000 is 壹亿零壹仟); a group with a digit ends in its
        // unit; zeros at the end of the whole part are not written.
        const int n = int(whole.size());
        bool zeroPending = false;
        bool groupHasDigit = false;
        for (int i = 0; i < n; ++i) {
            const int d = whole.at(i).digitValue();
            const int pos = n - 1 - i; // 0 = units digit
            if (d == 0) {
                if (!result.isEmpty())
                    zeroPending = true;
            } else {
                if (zeroPending)
                    result += QChar(kNumerals[0]);
                zeroPending = false;
                groupHasDigit = true;
                result += QChar(kNumerals[d]);
                if (pos % 4 != 0)
                    result += QChar(kUnits[2 + pos % 4]); // 拾 佰 仟
            }
            if (pos % 4 == 0 && pos > 0 && groupHasDigit) {
                result += QChar(kUnits[2 + pos]); // 万 or 亿
                groupHasDigit = false;
            }
        }
        result += QChar(kUnits[2]); // 圆
    }
    if (jiao != 0)
        result += QChar(kNumerals[jiao]) + QChar(kUnits[1]);
    else if (fen != 0)
        result += QChar(kNumerals[0]); // 0.05 is 零伍分, 20.05 贰拾圆零伍分
    if (fen != 0)
        result += QChar(kNumerals[fen]) + QChar(kUnits[0]);
    else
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
