/*
 * Holds the main window's menu as two constant tables, one of groups and one of items, and hands
 * them out by reference or looks up a single item by its object name. The tables are tied together
 * by text: an item names its group and a group names its parent, so "m_91020704" leads to
 * "m_910207", then to "m_9102", whose empty parent ends the chain. The names matter beyond the
 * menu, because the rights code compares them, without "m_", with the codes stored for a role.
 * Nothing here changes after the tables are built, so they can be read in any order of calls.
 */
#include "core/MenuTable.h"

namespace {

using C = MenuCommand;

// List order is separate from the numbers in the names: "m_9117" stands between "m_9202" and
// "m_9203". "m_910207" is the one nested group and follows its parent "m_9102", so a single pass
// in list order meets the parent first. The captions are UTF-8 bytes behind plain char pointers
// and need QString::fromUtf8, whereas the names are ASCII and can be compared as Latin-1.
const QList<MenuGroup> kGroups = {
    { "m_9101", "", "系统设置", true },
    { "m_9102", "", "资料", true },
    { "m_910207", "m_9102", "货品设置", true },
    { "m_9103", "", "采购管理", true },
    { "m_9104", "", "销售管理", true },
    { "m_9105", "", "仓库管理", true },
    { "m_9106", "", "应收应付", true },
    { "m_9107", "", "现金银行", true },
    { "m_9108", "", "采购报表", true },
    { "m_9109", "", "销售报表", true },
    { "m_9201", "", "初始化", true },
    { "m_9202", "", "库存报表", true },
    { "m_9117", "", "会员管理", false },
    { "m_9203", "", "帮助", true },
};

// The object name is the key of a row and has to stay unique and stable: role rights are stored by
// its digits, and administers_operators() tests for 910104 literally. The window class is no key,
// since "m_910210" and "m_911702" both open Tfrm_zl_qy_kehu. The three Open commands need a class
// name; the other commands leave it empty. Log text is independent of both caption and class:
// "m_910105" shows 修改口令 but logs 修改密码, and the printer setup has a log text without a class.
// Hidden rows stay in the list, so code that walks it must look at the visible flag.
const QList<MenuItem> kItems = {
    { "m_910101", "m_9101", "新增帐套", "", "", C::NewAccountSet, true },
    { "m_910102", "m_9101", "系统设置", "系统设置", "Tfrm_sys_set", C::Open, true },
    { "m_910103", "m_9101", "角色管理", "角色管理", "Tfrm_csys_role", C::Open, true },
    { "m_910104", "m_9101", "操作人员", "操作员设置", "Tfrm_csys_user", C::Open, true },
    { "m_910105", "m_9101", "修改口令", "修改密码", "Tfrm_csys_up_pass", C::Open, true },
    { "m_910106", "m_9101", "打印机设置", "打印机设置", "", C::PrinterSetup, true },
    { "m_910107", "m_9101", "系统日志", "系统日志", "Tfrm_csys_log", C::OpenLogAfter, true },
    { "m_910108", "m_9101", "进销存结帐", "", "", C::None, false },
    { "m_910109", "m_9101", "进销存反结帐", "", "", C::None, false },
    { "m_910110", "m_9101", "自定义报表", "", "Tfrm_rep_set", C::OpenNoLog, false },
    { "m_910111", "m_9101", "退出", "退出系统", "", C::Exit, true },

    { "m_910201", "m_9102", "网点资料", "网点管理", "Tfrm_csys_wd", C::Open, true },
    { "m_910202", "m_9102", "部门资料", "部门资料", "Tfrm_zl_bumen", C::Open, true },
    { "m_910203", "m_9102", "人员资料", "员工资料", "Tfrm_zl_yg", C::Open, true },
    { "m_910204", "m_9102", "计量单位", "计量单位", "Tfrm_zl_h_jldw", C::Open, true },
    { "m_910205", "m_9102", "辅助属性", "辅助属性", "Tfrm_zl_hk", C::Open, true },
    { "m_910206", "m_9102", "仓库资料", "仓库资料", "Tfrm_zl_ck", C::Open, true },
    { "m_91020701", "m_910207", "货品类别", "货品类别", "Tfrm_zl_h_kind", C::Open, true },
    { "m_91020702", "m_910207", "品牌资料", "品牌资料", "Tfrm_zl_h_pinpai", C::Open, true },
    { "m_91020703", "m_910207", "存货核算", "存货核算", "Tfrm_zl_h_km", C::Open, true },
    { "m_91020704", "m_910207", "货品资料", "货品资料", "Tfrm_zl_hp", C::Open, true },
    { "m_910208", "m_9102", "区域资料", "区域资料", "Tfrm_zl_qy", C::Open, true },
    { "m_910209", "m_9102", "供应商资料", "供应商资料", "Tfrm_zl_qy_gys", C::Open, true },
    { "m_910210", "m_9102", "客户资料", "客户资料", "Tfrm_zl_qy_kehu", C::Open, true },
    { "m_910211", "m_9102", "收付款账户", "收付款账户", "Tfrm_zl_zhanghu", C::Open, true },
    { "m_910212", "m_9102", "收付款方式", "收付款方式", "Tfrm_zl_fangshi", C::Open, true },
    { "m_910213", "m_9102", "收入支出类别", "收入支出类别", "Tfrm_zl_shzhi", C::Open, true },
    { "m_910214", "m_9102", "税率设置", "税率设置", "Tfrm_zl_tv", C::Open, true },
    { "m_910215", "m_9102", "辅助业务科目", "辅助业务科目设置", "Tfrm_zl_qt_km", C::Open, true },

    { "m_910301", "m_9103", "采购订单", "采购订单", "Tfrm_jxc_cg_yd_zhu", C::Open, true },
    { "m_910302", "m_9103", "采购入库", "采购入库", "Tfrm_jxc_cg_rk_zhu", C::Open, true },
    { "m_910303", "m_9103", "采购退货", "采购退货", "Tfrm_jxc_cg_th_zhu", C::Open, true },

    { "m_910401", "m_9104", "销售报价", "销售报价", "Tfrm_jxc_xs_bj_zhu", C::Open, true },
    { "m_910402", "m_9104", "销售订单", "销售订单", "Tfrm_jxc_xs_yd_zhu", C::Open, true },
    { "m_910403", "m_9104", "销售出库", "销售出库", "Tfrm_jxc_xs_ck_zhu", C::Open, true },
    { "m_910404", "m_9104", "销售退货", "销售退货", "Tfrm_jxc_xs_th_zhu", C::Open, true },

    { "m_910501", "m_9105", "库存调拨", "调拨单", "Tfrm_jxc_kc_db_zhu", C::Open, true },
    { "m_910502", "m_9105", "库存盘点", "盘点单", "Tfrm_jxc_kc_pd_zhu", C::Open, true },

    { "m_910601", "m_9106", "预付管理", "采购预付", "Tfrm_jxc_cg_yf_zhu", C::Open, true },
    { "m_910602", "m_9106", "应付管理", "应付冲款单", "Tfrm_jxc_cg_yy_zhu", C::Open, true },
    { "m_910603", "m_9106", "预收管理", "预收单", "Tfrm_jxc_xs_ys_zhu", C::Open, true },
    { "m_910604", "m_9106", "应收管理", "应收冲款单", "Tfrm_jxc_xs_ss_zhu", C::Open, true },
    { "m_910605", "m_9106", "应付报表", "应付报表", "Tfrm_jxc_cg_yyrep", C::Open, true },
    { "m_910606", "m_9106", "应收报表", "应收报表", "Tfrm_jxc_xs_ssrep", C::Open, true },
    { "m_910607", "m_9106", "采购单据表", "采购单据表", "Tfrm_jxc_cg_zhu_rep", C::Open, true },
    { "m_910608", "m_9106", "销售单据表", "销售单据表", "Tfrm_jxc_xs_zhu_rep", C::Open, true },

    { "m_910701", "m_9107", "银行存取款", "银行存取款", "Tfrm_a_bank_zhu", C::Open, true },
    { "m_910702", "m_9107", "其他收入", "其他收入", "Tfrm_a_qtsr_zhu", C::Open, true },
    { "m_910703", "m_9107", "费用开支", "费用开支", "Tfrm_a_fykz_zhu", C::Open, true },
    { "m_910704", "m_9107", "银行存取款报表", "银行存取款报表", "Tfrm_a_bankrep", C::Open, true },
    { "m_910705", "m_9107", "其他收入报表", "其他收入报表", "Tfrm_a_qtsrrep", C::Open, true },
    { "m_910706", "m_9107", "费用开支报表", "费用开支报表", "Tfrm_a_fykzrep", C::Open, true },
    { "m_910707", "m_9107", "现金银行日记账", "现金银行日记帐", "Tfrm_a_rijirep", C::Open, true },
    { "m_910708", "m_9107", "账户余额表", "账户余额表", "Tfrm_a_rijiyu", C::Open, true },
    { "m_910709", "m_9107", "利润分配表", "", "", C::None, false },

    { "m_910801", "m_9108", "采购订单报表", "采购订单报表", "Tfrm_jxc_cg_ydrep", C::Open, true },
    { "m_910802", "m_9108", "采购入库报表", "采购入库报表", "Tfrm_jxc_cg_rkrep", C::Open, true },
    { "m_910803", "m_9108", "采购退货报表", "采购退货报表", "Tfrm_jxc_cg_threp", C::Open, true },

    { "m_910901", "m_9109", "销售订单报表", "销售订单报表", "Tfrm_jxc_xs_ydrep", C::Open, true },
    { "m_910902", "m_9109", "销售出库报表", "销售出库报表", "Tfrm_jxc_xs_ckrep", C::Open, true },
    { "m_910903", "m_9109", "销售退货报表", "销售退货报表", "Tfrm_jxc_xs_threp", C::Open, true },
    { "m_910904", "m_9109", "销售利润报表", "销售利润报表", "Tfrm_jxc_xs_lrrep", C::Open, true },

    { "m_920101", "m_9201", "存货初始", "存货初始化", "Tfrm_csh_kucun_zhu", C::Open, true },
    { "m_920102", "m_9201", "账户初始", "账户初始", "Tfrm_csh_zl_zhanghu", C::Open, true },
    { "m_920103", "m_9201", "供应商应付初始", "供应商应付初始", "Tfrm_csh_zl_qy_gys", C::Open, true },
    { "m_920104", "m_9201", "客户应收初始", "客户应收初始", "Tfrm_csh_zl_qy_kehu", C::Open, true },

    { "m_920201", "m_9202", "当前库存数量", "库存报表", "Tfrm_jxc_kucunrep", C::Open, true },
    { "m_920202", "m_9202", "当前库存金额", "库存金额报表", "Tfrm_jxc_kucunjerep", C::Open, true },
    { "m_920203", "m_9202", "历史库存金额", "库存历史报表", "Tfrm_jxc_kucunhisrep", C::Open, true },
    { "m_920204", "m_9202", "库存进销存表", "库存进销存报表", "Tfrm_jxc_kucunjxcrep", C::Open, true },
    { "m_920205", "m_9202", "调拨报表", "调拨报表", "Tfrm_jxc_kc_dbrep", C::Open, true },
    { "m_920206", "m_9202", "盘点报表", "盘点报表", "Tfrm_jxc_kc_pdrep", C::Open, true },

    { "m_911702", "m_9117", "会员发卡", "客户资料", "Tfrm_zl_qy_kehu", C::Open, false },
    { "m_911701", "m_9117", "会员充值", "会员充值", "Tfrm_h_chong", C::Open, false },

    { "m_920301", "m_9203", "帮助主题", "", "", C::Help, true },
    { "m_920302", "m_9203", "Dunvik官网", "", "", C::WebPage, true },
    { "m_920303", "m_9203", "关于..", "", "", C::About, true },
};

} // namespace

// The reference is to the table itself, which lives until the program ends. The table is built
// during static initialisation, so an initialiser of a global in another source file must not rely
// on it being filled.
const QList<MenuGroup> &menu_groups()
{
    return kGroups;
}

// Returns every row, hidden ones and those with command None included, in table order; the same
// lifetime and initialisation rules hold as for menu_groups().
const QList<MenuItem> &menu_items()
{
    return kItems;
}

// Finds an item by its full object name, case-sensitively and with the "m_" prefix: "m_910301"
// gives the purchase order row, while "910301" gives null. Group names such as "m_9103" are not
// searched. The pointer goes into the constant table, so it stays valid and must not be deleted.
const MenuItem *find_menu_item(const QString &name)
{
    for (const MenuItem &i : kItems)
        if (name == QLatin1String(i.name))
            return &i;
    // An unknown or empty name ends here, so callers have to test for null before using the row.
    return nullptr;
}

QString menu_unavailable_tip()
{
    return QStringLiteral("此功能尚未提供");
}
