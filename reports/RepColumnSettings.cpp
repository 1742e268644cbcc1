/*
 * Names and titles the dialog, then keeps the grid and two owner callbacks, which the class's
 * overrides call only when needed.
 */
#include "reports/RepColumnSettings.h"

#include "core/FormRegistry.h"

RepColumnSettings::RepColumnSettings(const QString &className, const QString &caption, QWidget *owner, DataGrid *grid,
    std::function<QString()> layoutName, std::function<void()> rerun)
    : ColumnSettingsDialog(owner)
    , m_grid(grid)
    , m_layoutName(std::move(layoutName))
    , m_rerun(std::move(rerun))
{
    setObjectName(form_variable_name(className));
    setWindowTitle(caption);
}
