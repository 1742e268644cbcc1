#pragma once

#include "database/SqlText.h"
#include "platform/LookupBox.h"

#include <QComboBox>
#include <QString>
#include <QVariantList>

// Appends a condition fragment whose every '?' takes the contains-match of
// the operator's text ("%" + text + "%", bound); nothing for an empty text.
inline void append_contains(QString &q, QVariantList &binds, const QString &fragment, const QString &text)
{
    if (text.isEmpty())
        return;
    q += fragment;
    const QString pattern = db::contains_pattern(text);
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

// A condition box over the records of one name column: a contains-match on
// the column, an entry picked from its list too (an account "现金" finds
// "现金备用" as well).
inline void append_named(QString &q, QVariantList &binds, const QString &column, const QComboBox *box)
{
    append_contains(q, binds, QStringLiteral(" and ") + column + QStringLiteral(" like ?"), box ? box->currentText() : QString());
}

// The outlet condition on an outlet code column: an outlet of the list
// (its caption exactly) covers itself and the outlets below it (code
// prefix); a typed text every outlet whose caption holds it, with the
// outlets below each. A text that holds no outlet's caption gives nothing.
inline void append_outlet(QString &q, QVariantList &binds, const QString &codeColumn, const QComboBox *box)
{
    const QString text = box ? box->currentText() : QString();
    if (text.isEmpty())
        return;
    q += QStringLiteral(" and exists (select 1 from csys_wd OW where ")
        + (lookup::pickedItem(box) >= 0 ? QStringLiteral("OW.caption=?") : QStringLiteral("OW.caption like ?"))
        + QStringLiteral(" and ") + codeColumn + QStringLiteral(" like OW.code||'%')");
    binds << (lookup::pickedItem(box) >= 0 ? text : db::contains_pattern(text));
}
