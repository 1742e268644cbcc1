#pragma once
// The keys a clerk types into a look-up box to find one of its items: by
// its code, by a part of its name, by the pinyin initials of its name, each
// worked out from the box's own list with the search's order (the text
// starts with the key, else holds it, else the initials start with or hold
// it) and only where the key names that one item alone. The initials are
// read here from ICU's readings of each character, alone and within its
// run, and used only where both agree.

#include <QChar>
#include <QString>
#include <QStringList>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <utility>

namespace lookupkeys {

// ICU's Latin reading of a text, lower case, syllables apart.
inline QString icuReading(const QString &text)
{
    static const std::unique_ptr<icu::Transliterator> latin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        return U_FAILURE(status) ? nullptr : std::move(t);
    }();
    if (!latin)
        return QString();
    icu::UnicodeString s(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    latin->transliterate(s);
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// The pinyin initials of a text as the clerk may type them: each Han
// character's first letter, A-Z lower-cased, anything else as it is. Two
// readings where they differ: each character read alone, and read within
// its run of Han characters (a character of several readings); none when
// ICU gives a character no letter.
inline QStringList initialsOf(const QString &text)
{
    QString alone, inRun;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t.at(i);
        if (c.isSurrogate())
            return {};
        if (c.script() != QChar::Script_Han) {
            const QChar low = c.unicode() >= 'A' && c.unicode() <= 'Z' ? c.toLower() : c;
            alone += low;
            inRun += low;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < t.size() && t.at(end).script() == QChar::Script_Han)
            ++end;
        const QStringList run = icuReading(t.mid(i, end - i)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype k = i; k < end; ++k) {
            const QString one = icuReading(t.mid(k, 1)).trimmed();
            if (one.isEmpty() || one.at(0).unicode() < 'a' || one.at(0).unicode() > 'z')
                return {};
            alone += one.at(0);
            const bool split = run.size() == end - i && !run.at(k - i).isEmpty();
            inRun += split ? run.at(k - i).at(0) : one.at(0);
        }
        i = end;
    }
    return alone == inRun ? QStringList { alone } : QStringList { alone, inRun };
}

// The code of a look-up item, "G004" of "G004-深圳4号贸易公司" or "2203"
// of "2203 预收账款": letters and digits before a "-" or a blank; empty for
// an item without one (a warehouse, a clerk, an account).
inline QString codeOf(const QString &item)
{
    qsizetype end = 0;
    while (end < item.size() && item.at(end).unicode() < 0x80 && item.at(end).isLetterOrNumber())
        ++end;
    if (end == 0 || end + 1 >= item.size() || (item.at(end) != QLatin1Char('-') && item.at(end) != QLatin1Char(' ')))
        return QString();
    return item.left(end);
}

inline QString nameOfItem(const QString &item)
{
    const QString code = codeOf(item);
    return code.isEmpty() ? item : item.mid(code.size() + 1);
}

// The ways a look-up item is typed, and what makes a key name that item
// alone among the box's items (the search's order: the text starts with the
// key, else holds it, else the initials start with or hold it).
enum class Spelling { Code, NamePart, Pinyin };

inline QString spellingName(Spelling s)
{
    switch (s) {
    case Spelling::Code: return QStringLiteral("code");
    case Spelling::NamePart: return QStringLiteral("name part");
    case Spelling::Pinyin: return QStringLiteral("pinyin");
    }
    return QString();
}

inline QString passedOverReason(Spelling s)
{
    switch (s) {
    case Spelling::Code: return QStringLiteral("no other item's code is the start of its text alone");
    case Spelling::NamePart: return QStringLiteral("no other item has a name part, not its start, held by it alone");
    case Spelling::Pinyin:
        return QStringLiteral("no other item has Chinese characters of one reading whose initials name it alone");
    }
    return QString();
}

// The key of that spelling which finds items[i] alone; empty when none does.
inline QString keyFor(const QStringList &items, int i, Spelling s)
{
    const QString item = items.at(i);
    const QString name = nameOfItem(item);
    auto heldBy = [&](const QString &key) {
        int n = 0;
        for (const QString &t : items)
            n += t.contains(key) ? 1 : 0;
        return n;
    };
    switch (s) {
    case Spelling::Code: {
        // The code, or the whole text of an item without one: the first item starting with it.
        const QString code = codeOf(item).isEmpty() ? item : codeOf(item);
        for (int j = 0; j < items.size(); ++j)
            if (items.at(j).startsWith(code))
                return j == i ? code : QString();
        return QString();
    }
    case Spelling::NamePart:
        // The shortest part from the second character on (two characters
        // before one) held by no other item's text.
        for (const int len : { 2, 3, 4, 1 })
            for (qsizetype at = 1; at + len <= name.size(); ++at) {
                const QString part = name.mid(at, len);
                if (part.trimmed() != part || part.contains(QLatin1Char('-')))
                    continue;
                bool startsOther = false;
                for (const QString &t : items)
                    startsOther = startsOther || t.startsWith(part);
                if (!startsOther && heldBy(part) == 1)
                    return part;
            }
        return QString();
    case Spelling::Pinyin: {
        const QStringList mine = initialsOf(name);
        bool han = false;
        for (const QChar c : name)
            han = han || c.script() == QChar::Script_Han;
        if (!han || mine.size() != 1 || heldBy(mine.first()) != 0)
            return QString();
        const QString key = mine.first();
        for (int j = 0; j < items.size(); ++j) {
            const QStringList codes = initialsOf(items.at(j));
            bool holds = false;
            for (const QString &c : codes)
                holds = holds || c.contains(key);
            if (j == i ? (codes.size() != 1 || !holds) : (codes.isEmpty() || holds))
                return QString();
        }
        return key;
    }
    }
    return QString();
}

} // namespace lookupkeys
