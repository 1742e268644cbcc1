#include "purchasing/PurchasingForms.h"

#include "core/FormRegistry.h"
#include "database/Procedures.h"
#include "purchasing/PurchaseOrder.h"
#include "purchasing/PurchaseReceipt.h"
#include "purchasing/PurchaseReturn.h"

void register_purchasing_forms()
{
    // The editors write only through the account set's procedures; make
    // sure they are known to the database layer (idempotent).
    db::register_all_procedures();
    register_form<Tfrm_jxc_cg_yd_zhu>(QStringLiteral("Tfrm_jxc_cg_yd_zhu"));
    register_form<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    register_form<Tfrm_jxc_cg_th_zhu>(QStringLiteral("Tfrm_jxc_cg_th_zhu"));
}
