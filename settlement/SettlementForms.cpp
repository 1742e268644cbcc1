#include "settlement/SettlementForms.h"

#include "core/FormRegistry.h"
#include "database/Procedures.h"
#include "settlement/SettlementEditors.h"

void register_settlement_forms()
{
    // The windows write only through the account set's procedures.
    db::register_all_procedures();
    register_form<Tfrm_jxc_cg_yy_zhu>(QStringLiteral("Tfrm_jxc_cg_yy_zhu"));
    register_form<Tfrm_jxc_xs_ss_zhu>(QStringLiteral("Tfrm_jxc_xs_ss_zhu"));
}
