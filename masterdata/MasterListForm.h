#pragma once

#include "database/RecordVersion.h"
#include "platform/ColumnSettingsDialog.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class DataGrid;
class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace db { class Dataset; }
namespace report { class ReportRunner; }

// A window that edits one record of a master table, opened by a list.
// openRecord("0") starts a new record. The editor keeps the id it was given:
// moving the list afterwards does not change which record it writes.
class RecordEditor
{
public:
    virtual ~RecordEditor() = default;
    virtual void openRecord(const QString &id) = 0;
};

// The searchable master-data list: optional code tree on the left, filter
// boxes, the grid, commands with their right flags, print/preview/design,
// export, column layout, guarded delete. Goods, the goods picker, suppliers,
// customers, staff and warehouses are members stated as a table of values.

enum class FilterKind {
    Edit,     // text box: like %text% on one or more columns (or-ed)
    Combo,    // drop-down typed or chosen: like %text%
    YesNo,    // items "", "是", "否": column = 1 / 0
    TreeCode, // tree captions: code prefix (the node and everything below it)
};

struct FilterDesc
{
    FilterDesc(FilterKind k, QString o, QString l, QStringList c, QString items = {})
        : kind(k), objectName(std::move(o)), label(std::move(l)), columns(std::move(c)), itemsSql(std::move(items)) {}
    FilterKind kind;
    QString objectName;
    QString label;
    QStringList columns; // like columns, flag column or code column
    QString itemsSql;    // Combo and TreeCode items (field "name", and "code" where the name shows none)
};

struct FixedColumn
{
    const char *field;
    const char *title;
    int width;
};

struct MasterListDesc
{
    QString caption;
    QString dataset; // query of DM_ZL
    QString sql;     // statement up to the conditions ("... where 1=1 ")
    QString orderBy; // after the conditions: the key, or the code the list shows
    QList<FilterDesc> filters;
    QStringList clearBoxes; // emptied by 重录 (object names); empty: every box
    QString treeTable;      // code tree on the left ("" none)
    QString treeBox;        // box the selected node writes its caption into
    bool rights = false;    // commands follow the operator's right flags
    bool popup = true;      // grid/tree popup menu
    bool printDropDown = false; // 打印 button carries 打印/预览/设计
    bool enterMovesFocus = false;
    bool picks = false;     // a picker: Space on a row takes it, as Enter and a double click do
    QString layoutName;     // set/<name>.ini; empty: fixed columns
    QList<FixedColumn> fixedColumns;
    QString report;         // template in rep/
    bool smallToBig = false;
    QString table;          // the record table
    QStringList inUseCounts; // '?' = id
    QStringList alsoDelete;  // the record's own rows, deleted with it
    bool systemRowOne = false;
    QString editClass;
    bool columnSettings = true;
    // Shows stock values (库存单价, 库存金额): the months left marked are
    // charged before each read (charge_marked_months).
    bool stockValues = false;
};

class MasterListForm : public QWidget
{
    Q_OBJECT
public:
    MasterListForm(const MasterListDesc &desc, QWidget *owner);
    ~MasterListForm() override;

    const MasterListDesc &desc() const { return m_desc; }
    db::Dataset *query() const { return m_ds; }
    QWidget *filterBox(const QString &objectName) const { return m_boxes.value(objectName); }
    report::ReportRunner *report() const { return m_report; }

    QTreeWidget *TreeView1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QToolButton *tb_add = nullptr, *tb_del = nullptr, *tb_edit = nullptr, *tb_print = nullptr, *tb_excel = nullptr,
                *tb_select = nullptr, *tb_chonglu = nullptr, *tb_colset = nullptr, *tb_close = nullptr;
    QAction *n_add = nullptr, *N_del = nullptr, *N_edit = nullptr, *N_select = nullptr, *N_excel = nullptr,
            *N_print = nullptr, *N_prieve = nullptr, *N_sheji = nullptr, *N_colset = nullptr;

    // The column-settings dialog of this list (owner this window); the
    // command shows it modally and frees it.
    virtual ColumnSettingsDialog *createColumnSettings() { return nullptr; }

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_addExecute();
    void Action_editExecute();
    void Action_delExecute();
    void Action_printExecute();
    void Action_priveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_chongluExecute();
    void Action_setExecute();
    void Action_closeExecute();
    void Action_qx_caozuoExecute();
    void TreeView1Change();
    // A double click on the grid; the lists open the record, the picker picks.
    virtual void DBGridEh1DblClick();
    // Prints on the given printer (a PDF printer in tests) instead of the default one.
    bool printTo(QPrinter *printer);

protected:
    void showEvent(QShowEvent *e) override;
    virtual void openEditor(const QString &id);
    QString currentId() const;

private:
    void buildFilters();
    void applyFixedColumns();
    void fillBoxes();

    MasterListDesc m_desc;
    db::Dataset *m_ds = nullptr;
    // The versions of the records listed: 删除 claims its record at the
    // version read with the list.
    db::RowVersions m_versions;
    report::ReportRunner *m_report = nullptr;
    QHash<QString, QWidget *> m_boxes;
    bool m_shown = false;
};

// The column-settings dialog of a list over its layout file; after saving
// it runs the list's opening sequence again.
class ListColumnSettings : public ColumnSettingsDialog
{
    Q_OBJECT
public:
    explicit ListColumnSettings(MasterListForm *owner);

protected:
    DataGrid *ownerGrid() const override;
    QString layoutName() const override;
    void rerunOwner() override;

private:
    MasterListForm *m_owner;
};
