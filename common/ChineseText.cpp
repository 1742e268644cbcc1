#include "common/ChineseText.h"

#include "common/Decimal.h"

#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <cmath>
#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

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

namespace {

// Han-Latin is slow to build (its rules are compiled on creation), so one is
// made on first use and kept; a transliterator is not safe for use by two
// threads at once, hence the lock.
class HanReader
{
public:
    static HanReader &instance()
    {
        static HanReader reader;
        return reader;
    }

    // The syllables of a run of Han characters, one per character, each
    // lower-case ASCII; empty when the reading does not split that way.
    QStringList syllables(const QString &run, qsizetype characters)
    {
        if (!m_latin)
            return {};
        icu::UnicodeString s(reinterpret_cast<const UChar *>(run.utf16()), int32_t(run.size()));
        {
            QMutexLocker lock(&m_lock);
            m_latin->transliterate(s);
        }
        const QStringList parts = QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length())
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != characters)
            return {};
        for (const QString &p : parts)
            if (p.isEmpty() || p.at(0).unicode() > 0x7f || !p.at(0).isLetter())
                return {};
        return parts;
    }

private:
    HanReader()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_latin.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_latin.reset();
    }

    QMutex m_lock;
    std::unique_ptr<icu::Transliterator> m_latin;
};

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// The letter of one Han character read alone, else pinyin_initial's.
QString hanInitial(const QString &character)
{
    const QStringList one = HanReader::instance().syllables(character, 1);
    if (!one.isEmpty())
        return one.first().left(1);
    return pinyin_initial(character).toLower();
}

} // namespace

QString search_initials(const QString &text)
{
    // Blanks and control characters (up to U+0020) are dropped at both ends.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    const QStringView view = QStringView(text).mid(from, to - from);

    QString out;
    out.reserve(view.size());
    QString run;             // the Han characters in a row, read together
    QStringList runChars;
    const auto flush = [&] {
        if (runChars.isEmpty())
            return;
        const QStringList syllables = HanReader::instance().syllables(run, runChars.size());
        for (qsizetype i = 0; i < runChars.size(); ++i)
            out += syllables.isEmpty() ? hanInitial(runChars.at(i)) : syllables.at(i).left(1);
        run.clear();
        runChars.clear();
    };
    for (qsizetype at = 0; at < view.size();) {
        const bool pair = view.at(at).isHighSurrogate() && at + 1 < view.size() && view.at(at + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(view.at(at), view.at(at + 1)) : view.at(at).unicode();
        const QStringView character = view.mid(at, pair ? 2 : 1);
        at += character.size();
        if (isHan(c)) {
            run += character;
            runChars << character.toString();
            continue;
        }
        flush();
        if (c >= 'A' && c <= 'Z')
            out += QChar(char16_t(c + ('a' - 'A')));
        else
            out += character;
    }
    flush();
    return out;
}
