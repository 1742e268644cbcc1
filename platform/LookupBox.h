#pragma once

#include <Qt>

class QComboBox;

// The search-as-you-type of the look-up boxes (partners, warehouses, staff,
// outlets, categories, accounts …): an editable combo box whose items are
// records.
//
// What the clerk types is the search key, kept apart from the text the box
// shows: each typed character (or input-method text) is added to the key,
// Backspace takes the last one off, Delete clears the key and the box. After
// each change the box selects the first item that starts with the key, else
// the first whose record code (`CodeRole`, for items whose text shows no
// code: a clerk shown by name is found by "Y004") starts with it, else the
// first that contains it (case-sensitive), and shows that item's whole text
// with the part after the key selected; when no item holds the key the box
// shows the key itself and selects no item. An item is also found by its
// pinyin code, the initials of its text's Han characters (`search_initials`,
// every character: "sz" finds "G004-深圳4号贸易公司" when no text holds
// "sz"), or by the system's stored quick-search code of it
// (`pinyin_initials`); letters in codes match in either case. The key starts
// afresh when the box gets the focus or an item is chosen another way (arrow
// keys, pop-up list, the window itself). A change of the shown text is
// announced by the line editor's textEdited, as typing into a plain box
// would.
//
// A box typed into and left (Tab, Enter, a click elsewhere in the window)
// showing a text that is none of its items is refused there: the message
// names the box by its label and says what to type, and the focus goes back
// to the box with its text selected. A text the window put there itself (a
// stored name no longer listed) passes while nothing is typed into it.
namespace lookup {

// Item data: the record's code where the item's text does not show it.
constexpr int CodeRole = Qt::UserRole + 0x4c42;

enum class Leaving {
    Refuse, // an unmatched typed text is refused when the box is left
    Keep,   // the owner checks it (a grid's cell editor)
};

void attach(QComboBox *box, Leaving leaving = Leaving::Refuse);

// A condition box of a list or report window: what the clerk types is the
// condition, kept exactly as typed and matched by containment, so a part of
// a name finds every record that holds it. Nothing completes or replaces
// the typed text and nothing is refused: a text that matches nothing simply
// gives an empty result. The list still offers the records: an entry picked
// from it (the pop-up list, the arrow keys) makes the box's text that item's
// text, matched by containment as any typed text is (an account "现金" finds
// "现金备用" too). Marked by the property "zq_condition".
void attachCondition(QComboBox *box);

// The item whose text a condition box's text is exactly; -1 for an empty
// text or any other. Only a tree's condition reads it: an entry of the list
// (a category, area or outlet caption) covers its node and those below it.
int pickedItem(const QComboBox *box);

// Whether the box's text is empty or one of its items' texts.
bool holdsItem(const QComboBox *box);

// The refusal of `typed` in the box named `caption`.
QString refusal(const QString &caption, const QString &typed);

} // namespace lookup
