/*
 * Enters the payable, receivable, prepayment, advance receipt, bank, income and expense windows in
 * the form registry under their class names, after registering the database procedures.
 */
#include "settlement/SettlementForms.h"

#include "core/FormRegistry.h"
#include "database/Procedures.h"
#include "settlement/CashEditors.h"
#include "settlement/PrepaymentLists.h"
#include "settlement/SettlementEditors.h"

void register_settlement_forms()
{
    // The windows write only through the account set's procedures.
    db::register_all_procedures();
    // The string is the key of the window, and for the settlement and prepayment windows it
    // repeats the class name in their descriptors, so change both together.
    register_form<Tfrm_jxc_cg_yy_zhu>(QStringLiteral("Tfrm_jxc_cg_yy_zhu"));
    register_form<Tfrm_jxc_xs_ss_zhu>(QStringLiteral("Tfrm_jxc_xs_ss_zhu"));
    register_form<Tfrm_jxc_cg_yf_zhu>(QStringLiteral("Tfrm_jxc_cg_yf_zhu"));
    register_form<Tfrm_jxc_xs_ys_zhu>(QStringLiteral("Tfrm_jxc_xs_ys_zhu"));
    register_form<Tfrm_a_bank_zhu>(QStringLiteral("Tfrm_a_bank_zhu"));
    register_form<Tfrm_a_qtsr_zhu>(QStringLiteral("Tfrm_a_qtsr_zhu"));
    register_form<Tfrm_a_fykz_zhu>(QStringLiteral("Tfrm_a_fykz_zhu"));
}
