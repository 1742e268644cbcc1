#pragma once

#include "core/sysadmin/AdminKit.h"
#include "database/RecordVersion.h"

#include <QList>
#include <QString>
#include <QWidget>

class DataGrid;
class QAction;
class QToolBar;
namespace db { class Dataset; }

// The inline-grid master-data list: a small table edited directly in the
// grid (add on Enter in the last column, save, switch on and off, delete
// with its usage checks). A member states its table, query, columns and
// usage checks in an InlineListDesc; the auxiliary attributes add the two
// default commands.
struct InlineListColumn
{
    const char *field;
    const char *title;
    bool editable; // typed in the grid (and written on posting)
};

struct InlineListDesc
{
    QString table;   // zl_bumen, ...
    QString caption; // window caption
    db::Dataset *(*query)() = nullptr; // the data module's list query
    QString listSql;
    QList<InlineListColumn> columns; // shown columns, in order; all others hidden
    QList<adminkit::UseGuard> guards;
    bool defaultButtons = false; // 采购默认 / 销售默认 (attributes)
};

class InlineGridList : public QWidget
{
    Q_OBJECT
public:
    InlineGridList(QWidget *owner, const InlineListDesc &desc);

    QToolBar *ToolBar1 = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QAction *Action_add = nullptr;
    QAction *Action_del = nullptr;
    QAction *Action_save = nullptr;
    QAction *Action_bit_en = nullptr;
    QAction *Action_cg = nullptr; // 采购默认 (attributes only)
    QAction *Action_xs = nullptr; // 销售默认 (attributes only)
    QAction *Action_close = nullptr;

    void Action_activeExecute();
    void Action_addExecute();
    void Action_saveExecute();
    void Action_bit_enExecute();
    void Action_delExecute();
    // Makes the current row the only one with the flag (bit_cg or bit_xs).
    void setDefault(const QString &flag);

    const InlineListDesc &desc() const { return m_desc; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Writes a posted row: insert for a new one (its autoid is read back),
    // update otherwise. Throws db::DbError when the database refuses it.
    void writeRow(db::Dataset *ds, int row);
    db::Dataset *query() const { return m_desc.query(); }
    // Takes the current row out of the grid when it was appended and never
    // written; false (nothing done) for a stored row.
    bool dropNewRow();
    // The list queried again, the row of `id` current again: the next
    // command works on the record the clerk was on.
    void requeryOn(const QVariant &id);

    const InlineListDesc &m_desc;
    // The versions of the rows shown: every write of a row claims it.
    db::RowVersions m_versions;
    bool m_shown = false;
};
