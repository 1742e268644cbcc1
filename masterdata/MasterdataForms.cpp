/*
 * Ties each window type to the string it is looked up by, in pairs of a list and its edit dialog.
 * The strings are what descriptors carry in editClass and listClass, so both spellings have to
 * agree.
 */
#include "masterdata/MasterdataForms.h"

#include "core/FormRegistry.h"
#include "masterdata/GoodsForms.h"
#include "masterdata/PartnerForms.h"
#include "masterdata/SubjectForms.h"

#if __has_include("masterdata/lists/ListsForms.h")
#include "masterdata/lists/ListsForms.h"
// Defined only if the lists header exists at compile time; the call at the end of the function
// depends on it, as the header declares that function.
#define ZQ_HAS_MASTERDATA_LISTS 1
#endif

void register_masterdata_forms()
{
    // The compiler checks the type but not the text beside it, so a mistyped string still builds
    // and the window is then registered under the wrong name.
    register_form<Tfrm_zl_zhanghu>(QStringLiteral("Tfrm_zl_zhanghu"));
    register_form<Tfrm_zl_zhanghu_edit>(QStringLiteral("Tfrm_zl_zhanghu_edit"));
    register_form<Tfrm_zl_tv>(QStringLiteral("Tfrm_zl_tv"));
    register_form<Tfrm_zl_tv_edit>(QStringLiteral("Tfrm_zl_tv_edit"));
    register_form<Tfrm_zl_qt_km>(QStringLiteral("Tfrm_zl_qt_km"));
    register_form<Tfrm_zl_qt_km_edit>(QStringLiteral("Tfrm_zl_qt_km_edit"));
    register_form<Tfrm_zl_h_km>(QStringLiteral("Tfrm_zl_h_km"));
    register_form<Tfrm_zl_h_km_edit>(QStringLiteral("Tfrm_zl_h_km_edit"));

    register_form<Tfrm_zl_hp>(QStringLiteral("Tfrm_zl_hp"));
    register_form<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    register_form<Tfrm_zl_hp_return>(QStringLiteral("Tfrm_zl_hp_return"));
    register_form<Tfrm_zl_hp_return_edit>(QStringLiteral("Tfrm_zl_hp_return_edit"));

    register_form<Tfrm_zl_qy_gys>(QStringLiteral("Tfrm_zl_qy_gys"));
    register_form<Tfrm_zl_qy_gys_edit>(QStringLiteral("Tfrm_zl_qy_gys_edit"));
    register_form<Tfrm_zl_qy_kehu>(QStringLiteral("Tfrm_zl_qy_kehu"));
    register_form<Tfrm_zl_qy_kehu_edit>(QStringLiteral("Tfrm_zl_qy_kehu_edit"));
    register_form<Tfrm_zl_yg>(QStringLiteral("Tfrm_zl_yg"));
    register_form<Tfrm_zl_yg_edit>(QStringLiteral("Tfrm_zl_yg_edit"));
    register_form<Tfrm_zl_ck>(QStringLiteral("Tfrm_zl_ck"));
    register_form<Tfrm_zl_ck_edit>(QStringLiteral("Tfrm_zl_ck_edit"));

#ifdef ZQ_HAS_MASTERDATA_LISTS
    register_masterdata_lists_forms();
#endif
}
