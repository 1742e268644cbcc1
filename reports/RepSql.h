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
