#pragma once

#include <QByteArray>
#include <QString>

// Text conversions shared by the windows and the report engine.
//
// money_to_capital writes an amount in Chinese capital numerals, the form
// printed commercial documents require (the report function SmallTOBig).
// pinyin_initials derives the lower-case pinyin initials of a text, stored as
// the quick-search code of goods, staff, suppliers and customers.
// search_initials is the look-up boxes' matching code: the same initials,
// but from every Han character, not only the first-level ones.

// Largest amount (absolute value) money_to_capital converts.
inline constexpr double kMoneyToCapitalLimit = 999999999999.99;

// The message shown when an amount is too large (caption "提示信息", information icon).
QString money_too_large_text();
QString money_too_large_caption();

// Capital numerals of the amount, e.g. 1234567.89 -> 壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分.
// An amount above kMoneyToCapitalLimit (or NaN) gives an empty text and sets
// *tooLarge; the caller shows money_too_large_text(). No widgets are touched
// here so the report engine can use it too.
QString money_to_capital(double amount, bool *tooLarge = nullptr);

// Capital letter of one double-byte GB2312 character given as its two bytes,
// or the two bytes unchanged when the character has no letter.
QByteArray pinyin_initial(const QByteArray &twoBytes);
// The same for one character of a QString (its GB18030 encoding).
QString pinyin_initial(const QString &character);

// Lower-case initials of a text: "货品 A1" -> "hp a1". Characters without a
// letter (symbols, second-level characters) are kept as they are. Leading and
// trailing blanks and control characters are dropped.
QString pinyin_initials(const QString &text);

// Lower-case initials for searching: "深圳 A1" -> "sz a1", where
// pinyin_initials gives "s圳 a1". Every Han character takes the first letter
// of its reading (ICU's Han-Latin transliteration, which reads a run of
// characters as a phrase: 重庆 "cq"); a character ICU gives no reading takes
// pinyin_initial's letter, or stays. Other characters, the trimming and the
// lower-casing are as in pinyin_initials. Only for matching what a clerk
// types: the stored quick-search codes stay pinyin_initials'.
QString search_initials(const QString &text);
