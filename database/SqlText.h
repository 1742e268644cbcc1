#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Rewrites the shared SQL text for an engine, outside string literals,
// quoted identifiers, comments and dollar-quoted bodies:
//   - the keyword like (any case) becomes likeWord ("ilike" on PostgreSQL);
//   - the upper-case word IDENTITY becomes identityText;
//   - a call isnull( becomes isnullWord( when that is given (SQLite reads
//     isnull as an operator keyword and has the same function as ifnull);
//   - a type numeric( becomes numericWord( when that is given (SQLite keeps
//     such columns with REAL affinity under the name real_numeric).
QString adapt_sql_text(const QString &sql, const QString &likeWord, const QString &identityText,
                       const QString &isnullWord = QString(), const QString &numericWord = QString());

// Splits a script into statements at ';' (and at a line holding only "go"),
// ignoring separators inside quotes, comments and dollar-quoted bodies.
// Statements are trimmed; pieces holding only comments or blanks are dropped.
QStringList split_sql_script(const QString &script);

// The statement without its final ORDER BY (the one outside every bracket,
// literal and comment), for a statement over it whose result does not
// depend on the order (a sum or a count): the engine then need not sort.
// A statement whose rows are limited (limit, offset, fetch, top) or locked
// (for update) comes back unchanged, as does one without such an ORDER BY.
QString without_final_order_by(const QString &sql);

// The like pattern that finds `text` anywhere in a value ("%" text "%"),
// with the text's own %, _ and \ taken literally: both engines read "\"
// as like's escape character when a statement names none. Every condition
// a clerk types goes through it, bound as a parameter.
QString contains_pattern(const QString &text);

} // namespace db
