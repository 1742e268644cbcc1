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
    register_form<Tfrm_sys_set>(QStringLiteral("Tfrm_sys_set"));
    register_form<Tfrm_csys_role>(QStringLiteral("Tfrm_csys_role"));
    register_form<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"));
    register_form<Tfrm_csys_up_pass>(QStringLiteral("Tfrm_csys_up_pass"));
    register_form<Tfrm_csys_log>(QStringLiteral("Tfrm_csys_log"));
    register_form<Tfrm_csys_wd>(QStringLiteral("Tfrm_csys_wd"));
    // The member top-up window has no close handler: closing it only minimises it.
    FormOptions keep;
    keep.closeMinimises = true;
    register_form<Tfrm_h_chong>(QStringLiteral("Tfrm_h_chong"), keep);
}
