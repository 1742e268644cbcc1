/*
 * Makes the database procedures known, then registers six window classes, each under a string key
 * that matches its class name.
 */
#include "warehouse/WarehouseForms.h"

#include "core/FormRegistry.h"
#include "database/Procedures.h"
#include "warehouse/OpeningBalances.h"
#include "warehouse/OpeningStock.h"
#include "warehouse/StockDocuments.h"

void register_warehouse_forms()
{
    // The editors write only through the account set's procedures.
    db::register_all_procedures();
    // The compiler does not check the key against the template argument, so renaming a class means
    // changing both by hand.
    register_form<Tfrm_jxc_kc_db_zhu>(QStringLiteral("Tfrm_jxc_kc_db_zhu"));
    register_form<Tfrm_jxc_kc_pd_zhu>(QStringLiteral("Tfrm_jxc_kc_pd_zhu"));
    register_form<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    register_form<Tfrm_csh_zl_zhanghu>(QStringLiteral("Tfrm_csh_zl_zhanghu"));
    register_form<Tfrm_csh_zl_qy_gys>(QStringLiteral("Tfrm_csh_zl_qy_gys"));
    register_form<Tfrm_csh_zl_qy_kehu>(QStringLiteral("Tfrm_csh_zl_qy_kehu"));
}
