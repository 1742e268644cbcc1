#pragma once
// Text boxes and cells hold no more than their column stores. The sizes
// come from one place, the database's own column declarations
// (db::text_column_sizes), so a box shows the limit while the operator
// types and a save refuses longer text before any statement runs, the same
// on both engines.
//
//   textlimit::limit(Edit_name, 100, "名称");        // maxLength, and a note when input is cut off
//   textlimit::limit(Edit_name, conn, "zl_qy_gys", "k_name", "名称");
//   if (!textlimit::fits(this, "名称", text, 100)) return;   // refusal box before saving

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace db { class Connection; }

namespace textlimit {

// "名称不能超过100个字符，请重新录入！" (a trailing "：" of a caption is left out).
QString refusal(const QString &field, int max);

// Sets the box's maxLength (0: no limit is set) and shows the refusal as a
// note at the box when typed or pasted text does not fit.
void limit(QLineEdit *box, int max, const QString &field);
void limit(QComboBox *box, int max, const QString &field); // an editable combo box's text
void limit(QLineEdit *box, db::Connection &c, const QString &table, const QString &column, const QString &field);
void limit(QComboBox *box, db::Connection &c, const QString &table, const QString &column, const QString &field);

// Puts a value into a limited box without cutting it: a longer one (stored
// before the limit, or come from elsewhere such as a settings file) is
// shown whole, and fits() refuses it before the save. Boxes without a limit
// take the value as setText/setEditText do.
void setText(QLineEdit *box, const QString &value);
void setText(QComboBox *box, const QString &value); // an editable combo box's text

// The column's size given to the box by limit() (0: none).
int limitOf(const QLineEdit *box);

// True when value has at most max characters (or max is 0); otherwise shows
// the refusal (caption "提示", information icon) and returns false.
bool fits(QWidget *parent, const QString &field, const QString &value, int max);
// The same for a box limited by limit(), with its field and size; the box
// gets the focus when its text does not fit.
bool fits(QWidget *parent, QLineEdit *box);

} // namespace textlimit
