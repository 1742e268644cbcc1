/*
 * Scans SQL text by character, without parsing it, to rewrite engine-specific words, split scripts
 * and drop a final ORDER BY. The three scanners share one step: at each position they ask
 * skip_non_code whether a literal, quoted name, comment or dollar-quoted body starts there, and
 * pass over it whole. Only what remains is read as words, brackets and separators. The LIKE
 * pattern builder stands apart and works on plain search text.
 */
#include "database/SqlText.h"

namespace db {

namespace {

bool is_word_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Length of a dollar-quote tag ("$$" or "$name$") starting at i, or 0.
int dollar_tag_length(const QString &s, int i)
{
    if (s.at(i) != QLatin1Char('$'))
        return 0;
    // A dollar sign inside a name such as a$b$ opens no body.
    if (i > 0 && is_word_char(s.at(i - 1)))
        return 0;
    int j = i + 1;
    if (j < s.size() && (s.at(j).isDigit()))
        return 0; // $1 parameter
    while (j < s.size() && is_word_char(s.at(j)))
        ++j;
    // For "$fn$" at 0, j stops at 3 and the length is 4; for "$$" it is 2.
    if (j < s.size() && s.at(j) == QLatin1Char('$'))
        return j - i + 1;
    return 0;
}

// Index just past the literal/comment/body that starts at i, or -1 when
// the character at i starts none of them.
int skip_non_code(const QString &s, int i)
{
    const int n = s.size();
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                // A doubled quote is part of the literal: 'it''s' is passed over as one piece of 7
                // characters.
                if (j + 1 < n && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        int j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j; // the line break itself stays code
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        int j = s.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == QLatin1Char('$')) {
        const int len = dollar_tag_length(s, i);
        if (len > 0) {
            const QString tag = s.mid(i, len);
            int j = s.indexOf(tag, i + len);
            // The body ends only at the same tag, so $$ inside a $fn$ body does not close it. Like
            // the other forms, an unclosed one runs to the end of the text.
            return j < 0 ? n : j + len;
        }
    }
    return -1;
}

bool is_comment_start(const QString &s, int i)
{
    return i + 1 < s.size()
        && ((s.at(i) == QLatin1Char('-') && s.at(i + 1) == QLatin1Char('-'))
            || (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*')));
}

// The next character after i that is not a blank.
QChar next_code_char(const QString &s, int i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i < s.size() ? s.at(i) : QChar();
}

} // namespace

QString adapt_sql_text(const QString &sql, const QString &likeWord, const QString &identityText,
                       const QString &isnullWord, const QString &numericWord)
{
    QString out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        // The result is past i or -1, so "end > i" means there was something to copy unchanged.
        const int end = skip_non_code(sql, i);
        if (end > i) {
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = sql.at(i);
        if (is_word_char(c)) {
            // Takes the whole word, so "likes" or "real_numeric" is not touched for containing a
            // keyword.
            int j = i;
            while (j < n && is_word_char(sql.at(j)))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            // Names such as @like or $like are not keywords and keep their text.
            const bool startsAfterWord = i > 0 && (sql.at(i - 1) == QLatin1Char('$') || sql.at(i - 1) == QLatin1Char('@'));
            if (!startsAfterWord && word.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0)
                out += likeWord;
            else if (!startsAfterWord && word == QLatin1String("IDENTITY"))
                out += identityText;
            else if (!startsAfterWord && !isnullWord.isEmpty() && word.compare(QLatin1String("isnull"), Qt::CaseInsensitive) == 0
                     && next_code_char(sql, j) == QLatin1Char('('))
                out += isnullWord;
            else if (!startsAfterWord && !numericWord.isEmpty() && word.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0
                     && next_code_char(sql, j) == QLatin1Char('('))
                out += numericWord;
            else
                out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QStringList split_sql_script(const QString &script)
{
    QStringList out;
    QString current;
    bool hasCode = false;
    const int n = script.size();
    int i = 0;
    // Ends the current statement. Comments stay in the text of the statement they stand with; a
    // piece without code is dropped, and hasCode starts again for the next one.
    auto flush = [&]() {
        const QString t = current.trimmed();
        if (hasCode && !t.isEmpty())
            out.append(t);
        current.clear();
        hasCode = false;
    };
    // True only at the start of the script and after a line break met as code. A "go" line inside
    // a literal or body is therefore never a separator, while one after a "--" comment is, because
    // skip_non_code leaves that line break unread.
    bool lineStart = true;
    while (i < n) {
        if (lineStart) {
            // a line holding only "go" separates batches as well
            int e = script.indexOf(QLatin1Char('\n'), i);
            if (e < 0)
                e = n;
            if (QStringView(script).mid(i, e - i).trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
                flush();
                // Steps past the line break with lineStart still true, so the next line is tested
                // for "go" too.
                i = e < n ? e + 1 : n;
                continue;
            }
            lineStart = false;
        }
        const int end = skip_non_code(script, i);
        if (end > i) {
            // A literal or a dollar-quoted body counts as code, a comment does not: "select 1; --
            // x" gives one statement.
            if (!is_comment_start(script, i))
                hasCode = true;
            current += QStringView(script).mid(i, end - i);
            // a literal or body may span lines: look for "go" only after real line ends
            i = end;
            continue;
        }
        const QChar c = script.at(i);
        if (c == QLatin1Char(';')) {
            flush();
        } else {
            if (!c.isSpace())
                hasCode = true;
            current += c;
            if (c == QLatin1Char('\n'))
                lineStart = true;
        }
        ++i;
    }
    flush();
    return out;
}

QString without_final_order_by(const QString &sql)
{
    const int n = sql.size();
    int depth = 0;
    int orderAt = -1;
    QStringView previous;
    int previousAt = -1;
    int i = 0;
    while (i < n) {
        const int end = skip_non_code(sql, i);
        if (end > i) {
            i = end;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (is_word_char(c)) {
            int j = i;
            while (j < n && is_word_char(sql.at(j)))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (depth == 0) {
                // With a limit the order decides which rows are returned, so it cannot be dropped.
                // The test is by word alone: an unquoted column with one of these names also
                // leaves the statement unchanged, which costs only the sort.
                for (const char *limiting : {"limit", "offset", "fetch", "top", "for"})
                    if (word.compare(QLatin1String(limiting), Qt::CaseInsensitive) == 0)
                        return sql;
                if (word.compare(QLatin1String("by"), Qt::CaseInsensitive) == 0
                    && previous.compare(QLatin1String("order"), Qt::CaseInsensitive) == 0)
                    orderAt = previousAt;
            }
            previous = word;
            previousAt = i;
            i = j;
            continue;
        }
        ++i;
    }
    if (orderAt < 0)
        return sql;
    // Everything from "order" on goes: in "select a from t order by a" orderAt is 16, and chopping
    // the blank leaves the 15 characters of "select a from t".
    QString out = sql.left(orderAt);
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

QString contains_pattern(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    out += QLatin1Char('%');
    for (const QChar ch : text) {
        // The backslash must be escaped as well, or a typed one would escape the character after
        // it. "a_1" becomes "%a\_1%"; an empty text becomes "%%", which matches every value that
        // is not null.
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += ch;
    }
    out += QLatin1Char('%');
    return out;
}

} // namespace db
