#include "core/CoreForms.h"

#include "core/FormRegistry.h"
#include "core/Tfrm_h_chong.h"
#include "core/sysadmin/Tfrm_csys_log.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "core/sysadmin/Tfrm_csys_wd.h"
#include "core/sysadmin/Tfrm_sys_set.h"

void register_core_forms()
{
    // The administration windows open only for a role that has their menu item.
    auto needs = [](const char *item) {
        FormOptions o;
        o.menuItem = item;
        return o;
    };
    register_form<Tfrm_sys_set>(QStringLiteral("Tfrm_sys_set"), needs("m_910102"));
    register_form<Tfrm_csys_role>(QStringLiteral("Tfrm_csys_role"), needs("m_910103"));
    register_form<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"), needs("m_910104"));
    register_form<Tfrm_csys_up_pass>(QStringLiteral("Tfrm_csys_up_pass"));
    register_form<Tfrm_csys_log>(QStringLiteral("Tfrm_csys_log"), needs("m_910107"));
    register_form<Tfrm_csys_wd>(QStringLiteral("Tfrm_csys_wd"));
    // The member top-up window has no close handler: closing it only minimises it.
    FormOptions keep;
    keep.closeMinimises = true;
    register_form<Tfrm_h_chong>(QStringLiteral("Tfrm_h_chong"), keep);
}
