#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class QLineEdit;

// What a grid cell or an edit box accepts. Numbers and dates are checked
// when the cell or box is left (Enter, Tab, a click elsewhere): text that is
// not a number, a number with more decimals than the column keeps or beyond
// its range, and a date that does not exist are refused at once with a
// message naming the column, and nothing is stored.
struct CellInput
{
    enum class Kind { Text, Number, Date };
    // Number: the values taken by their sign (0 counts as neither).
    enum class Sign { Any, NotNegative, Positive, NotPositive };
    Kind kind = Kind::Text;
    int decimals = 0;   // Number: decimals kept (trailing zeros do not count)
    double limit = 0;   // Number: the absolute value stays below this
    Sign sign = Sign::Any;

    // Money: two decimals.
    static CellInput amount() { return { Kind::Number, 2, 1e12 }; }
    // Quantities, prices, ratios, rates and per cents: four decimals.
    static CellInput measure() { return { Kind::Number, 4, 1e10 }; }
    // "yyyy-MM-dd" (a time "HH:mm:ss" may follow).
    static CellInput date() { return { Kind::Date, 0, 0 }; }
    static CellInput text() { return {}; }
    // A quantity that cannot be below zero (the lines of receipts, shipments …).
    static CellInput quantity() { return measure().with(Sign::NotNegative); }
    // The same rule taking only values of the sign given.
    CellInput with(Sign s) const
    {
        CellInput r = *this;
        r.sign = s;
        return r;
    }

    bool isText() const { return kind == Kind::Text; }
};

namespace cell_input {

// A typed date, the one reading of the date boxes and the grid's date cells:
// "yyyy-M-d" with "-", "/", "." (also full-width) or 年月日 between the parts,
// or "yyyyMMdd"; full-width digits count. Nothing when the text is no date
// that exists.
std::optional<QDate> typed_date(const QString &text);

// The rule of a field by the schema's naming: amounts end in "je"; quantities
// (_sl), prices (_dj), unit ratios (_bv), the discount per cent zk_bl and the
// tax rate t_lv are measures; other fields are text.
CellInput for_field(const QString &field);

// Checks `text` typed into the column called `columnName`. Returns the value
// to store (a double for a number, ISO text for a date, null for an empty
// text); on a refusal returns an invalid QVariant and sets *error to the
// message. Full-width digits and signs count as their ASCII forms.
QVariant parse(const CellInput &rule, const QString &text, const QString &columnName, QString *error);

// The same check for an edit box: on leaving it (Enter, Tab, focus moving
// away) a refused text shows the message (caption "提示"), the box keeps the
// focus with its text selected, and Enter does not travel on. Attach after
// the window installed its own Enter handling on the box (the filter
// installed last runs first). `box_text_valid` tells whether the box's
// present text passes its rule (a box without a rule always does).
void attach(QLineEdit *box, const CellInput &rule, const QString &columnName);
bool box_text_valid(QLineEdit *box, QString *error = nullptr);
// The rule attached to a box; nothing for a box without one.
std::optional<CellInput> rule_of(QLineEdit *box);

} // namespace cell_input
