#pragma once

#include "platform/ColumnSettingsDialog.h"

#include <functional>

// The column-settings dialog of a goods editor's line grid (`_set`) or of a
// document query list (`_select_set`): the owner's grid, its layout file,
// the owner's step that runs after saving and, for line grids, the memo
// column that always stays shown.
class DocColumnSettings : public ColumnSettingsDialog
{
    Q_OBJECT
public:
    DocColumnSettings(const QString &className, QWidget *owner, DataGrid *grid, const QString &layoutName,
        std::function<void()> rerun, int forcedVisible = -1);

protected:
    DataGrid *ownerGrid() const override { return m_grid; }
    QString layoutName() const override { return m_layout; }
    void rerunOwner() override;
    int forcedVisibleColumn() const override { return m_forced; }

private:
    DataGrid *m_grid;
    QString m_layout;
    std::function<void()> m_rerun;
    int m_forced;
};
