#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
namespace db { class Dataset; class RowVersions; }

// Small pieces every master-data window shares: row values as text, the
// search-as-you-type rule of the look-up boxes, bound filter conditions, the
// guarded delete and the insert-or-update of one record.
namespace md {

// A row value as the windows show it: null is the empty text, whole numbers
// without decimals.
QString text(const QVariant &v);
// The id of a row as text, "0" when it is empty.
QString idOrZero(const QVariant &v);
// A field of the dataset's current row; invalid when the dataset is closed,
// empty or has no such field.
QVariant currentField(const db::Dataset *ds, const QString &field);
// The part of a tree caption before its first "-" (the node's code).
QString codePart(const QString &caption);

// The look-up box over records (lookup::attach): found by code, a part of
// the name or the pinyin code; an unlisted typed text refused when left.
void attachFindNext(QComboBox *box);

// A list statement under construction: conditions are appended with their
// values bound, never pasted into the text.
struct Statement
{
    QString sql;
    QVariantList binds;
    // " and (c1 like ? or c2 like ?)" with %text% for each column; nothing
    // when the text is empty.
    void likeAny(const QStringList &columns, const QString &text);
    // " and column like ?" with code% (the code and everything below it).
    void codePrefix(const QString &column, const QString &code);
    // " and (column like ? or ...)" with code% for each code: those records
    // and everything below them; none at all for an empty list.
    void codePrefixes(const QString &column, const QStringList &codes);
    // "是": " and column=1", "否": " and column=0", anything else: nothing.
    void yesNo(const QString &column, const QString &text);
};

// One record of a master table: insert when id is "0" or empty (returns the
// new id), update otherwise (returns id). Column names are the program's
// own, values are bound. Throws db::DbError.
// With `version` (the `ver` the dialog read, -1 when unknown) an update
// writes only the record still at that version, raising it in the same
// statement, and throws db::StaleRecord when another operator changed or
// deleted it meanwhile; `version` receives the stored version (0 when new).
using Values = QList<QPair<QString, QVariant>>;
QString saveRecord(const QString &table, const QString &id, const Values &values, qint64 *version = nullptr);
// The refusals of a master record changed or deleted by another operator.
QString changedElsewhere();
QString deletedElsewhere();

// The delete command of a list: row 1 (when systemRow is set) gives "本数据
// 是系统数据，不能删除！"; each in-use count (a statement with one '?' for
// the id, first column a count) gives "本数据已经使用，不能删除！"; then
// "真的要执行此操作吗？" and the delete, with `alsoDelete` statements (the
// record's own dependent rows, '?' = id) in the same transaction. A refusal
// by a foreign key is the in-use message too; any other failure shows
// "执行失败！" and the driver's text. With `versions` (those the list read)
// the record is claimed first in the same transaction: one another operator
// changed or deleted since is refused with the reason. Returns true when the
// row was deleted, the operator answered No, or the record was refused as
// changed (the caller re-queries in all three cases).
bool deleteRecord(QWidget *parent, const QString &table, const QString &id, const QStringList &inUseCounts,
                  bool systemRow, const QStringList &alsoDelete = {}, db::RowVersions *versions = nullptr);

// The "in use" refusal text, and the system-row text.
QString inUseText();
QString systemRowText();

// Tool buttons and popup items that run one action: the button and the item
// are separate objects (their visibility follows separate right flags).
QAction *makeAction(QWidget *owner, const QString &name, const QString &text);
QToolButton *addToolButton(QToolBar *bar, const QString &name, QAction *action);
void setToolVisible(QToolButton *button, bool visible);
QAction *addPopupItem(QMenu *menu, const QString &name, const QString &text, QAction *action);

} // namespace md
