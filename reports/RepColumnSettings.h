#pragma once

#include "platform/ColumnSettingsDialog.h"

#include <functional>

// The column-settings dialog of a report window: the owner's grid, the
// layout file the owner names at the moment (a table-driven report: its
// loaded row's file) and the owner's step that runs after saving.
class RepColumnSettings : public ColumnSettingsDialog
{
    Q_OBJECT
public:
    RepColumnSettings(const QString &className, const QString &caption, QWidget *owner, DataGrid *grid,
        std::function<QString()> layoutName, std::function<void()> rerun);

protected:
    DataGrid *ownerGrid() const override { return m_grid; }
    QString layoutName() const override { return m_layoutName(); }
    void rerunOwner() override { m_rerun(); }

private:
    DataGrid *m_grid;
    std::function<QString()> m_layoutName;
    std::function<void()> m_rerun;
};
