/*
 * Registers the procedures the sales editors write through, then enters the quotation, order,
 * shipment and return editors in the form registry, each under its own class name.
 */
#include "sales/SalesForms.h"

#include "core/FormRegistry.h"
#include "database/Procedures.h"
#include "sales/SalesDocuments.h"

void register_sales_forms()
{
    // The editors write only through the account set's procedures (idempotent).
    db::register_all_procedures();
    register_form<Tfrm_jxc_xs_bj_zhu>(QStringLiteral("Tfrm_jxc_xs_bj_zhu"));
    register_form<Tfrm_jxc_xs_yd_zhu>(QStringLiteral("Tfrm_jxc_xs_yd_zhu"));
    register_form<Tfrm_jxc_xs_ck_zhu>(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    register_form<Tfrm_jxc_xs_th_zhu>(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
}
