#pragma once

#include <QDialog>

class DataGrid;
class QTableWidget;
class QToolBar;
class QToolButton;
class QStatusBar;

// The column-settings dialog (列设置) of every grid window. A member states
// only its differences: the owner's grid, the layout file's name, the
// owner's step that re-runs after saving, and, for a few document editors,
// a column that always stays shown. Example:
//
//   class Tfrm_zl_yg_set : public ColumnSettingsDialog {
//   public:
//       explicit Tfrm_zl_yg_set(Tfrm_zl_yg *owner) : ColumnSettingsDialog(owner), m_owner(owner) {}
//   protected:
//       DataGrid *ownerGrid() const override { return m_owner->DBGridEh1; }
//       QString layoutName() const override { return QStringLiteral("zl_yg"); }
//       void rerunOwner() override { m_owner->Action_showExecute(); }
//   private:
//       Tfrm_zl_yg *m_owner;
//   };
//
// The dialog is filled when shown: line i+1 holds FieldName, Title, Width and
// Visible of section "columns"+i (from the grid where the file or a section
// is missing). 保存 refuses a width that is not a whole number, writes the
// file, shows "设置成功。" and re-runs the owner's step; the dialog stays open.
class ColumnSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ColumnSettingsDialog(QWidget *owner);

    QTableWidget *stringGrid() const { return m_grid; }
    // Fills the lines (done on showing; callable from tests).
    void fill();
    // 保存: returns false when a line was refused or the file could not be written.
    bool save();

protected:
    virtual DataGrid *ownerGrid() const = 0;
    virtual QString layoutName() const = 0;
    virtual void rerunOwner() = 0;
    // Column whose section is always written shown (-1: none).
    virtual int forcedVisibleColumn() const { return -1; }

    void showEvent(QShowEvent *e) override;

private:
    QTableWidget *m_grid = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_status = nullptr;
    bool m_filled = false;
};
