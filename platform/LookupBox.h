#pragma once

class QComboBox;

// The search-as-you-type of the look-up boxes (subjects, areas, partners,
// accounts …): an editable combo box whose items are the choices.
//
// What the clerk types is the search key, kept apart from the text the box
// shows: each typed character (or input-method text) is added to the key,
// Backspace takes the last one off, Delete clears the key and the box. After
// each change the box selects the first item that starts with the key, else
// the first that contains it (case-sensitive), and shows that item's whole
// text with the part after the key selected; when no item holds the key the
// box shows the key itself and selects no item. An item is also found by
// its pinyin code, the initials of its text's Han characters
// (`search_initials`, every character: "sz" finds "G004-深圳4号贸易公司"
// when no text holds "sz"), or by the system's stored quick-search code of
// it (`pinyin_initials`); letters there match in either case. The key starts afresh when the box gets the focus or an item
// is chosen another way (arrow keys, pop-up list, the window itself). A
// change of the shown text is announced by the line editor's textEdited, as
// typing into a plain box would.
namespace lookup {

void attach(QComboBox *box);

} // namespace lookup
