#pragma once

#include <QString>
#include <QVariantList>

// Appends a condition fragment whose every '?' takes the contains-match of
// the operator's text ("%" + text + "%", bound); nothing for an empty text.
inline void append_contains(QString &q, QVariantList &binds, const QString &fragment, const QString &text)
{
    if (text.isEmpty())
        return;
    q += fragment;
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    for (int i = fragment.count(QLatin1Char('?')); i > 0; --i)
        binds << pattern;
}

// The same for an input whose list offers captions ("G002-杭州2号贸易公司"):
// `group` opens a parenthesis of contains-matches; when the text is the
// caption of a list entry, `codeMatch` (one '?', bound to `code`) joins them
// as one more alternative, so a picked entry matches by its code.
inline void append_listed(QString &q, QVariantList &binds, const QString &group, const QString &text,
    const QString &codeMatch, const QString &code)
{
    if (text.isEmpty())
        return;
    append_contains(q, binds, group, text);
    if (!code.isEmpty()) {
        q += codeMatch;
        binds << code;
    }
    q += QLatin1Char(')');
}
