/*
 * Enters each master-data list window in the form registry under its class name. The compiler does
 * not compare the string with the template argument, so renaming a class means changing both by
 * hand.
 */
#include "masterdata/lists/ListsForms.h"

#include "core/FormRegistry.h"
#include "masterdata/lists/CodeTrees.h"
#include "masterdata/lists/InlineLists.h"

void register_masterdata_lists_forms()
{
    register_form<Tfrm_zl_bumen>(QStringLiteral("Tfrm_zl_bumen"));
    register_form<Tfrm_zl_h_jldw>(QStringLiteral("Tfrm_zl_h_jldw"));
    register_form<Tfrm_zl_hk>(QStringLiteral("Tfrm_zl_hk"));
    register_form<Tfrm_zl_h_pinpai>(QStringLiteral("Tfrm_zl_h_pinpai"));
    register_form<Tfrm_zl_fangshi>(QStringLiteral("Tfrm_zl_fangshi"));
    register_form<Tfrm_zl_h_kind>(QStringLiteral("Tfrm_zl_h_kind"));
    register_form<Tfrm_zl_qy>(QStringLiteral("Tfrm_zl_qy"));
    register_form<Tfrm_zl_shzhi>(QStringLiteral("Tfrm_zl_shzhi"));
}
