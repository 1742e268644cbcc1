/*
 * Holds what the owning window hands over (grid, layout name, rerun step, forced column) and feeds
 * it to the base dialog through its overrides.
 */
#include "documents/lists/DocColumnSettings.h"

#include "core/Action.h"
#include "core/FormRegistry.h"

DocColumnSettings::DocColumnSettings(const QString &className, QWidget *owner, DataGrid *grid,
    const QString &layoutName, std::function<void()> rerun, int forcedVisible)
    : ColumnSettingsDialog(owner)
    , m_grid(grid)
    , m_layout(layoutName)
    , m_rerun(std::move(rerun))
    , m_forced(forcedVisible)
{
    setObjectName(form_variable_name(className));
}

void DocColumnSettings::rerunOwner()
{
    // An empty step is allowed.
    if (m_rerun)
        run_action(this, m_rerun);
}
