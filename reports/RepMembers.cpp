/*
 * Builds the fixed table of report descriptors that tells a generic report window which definition
 * table, dataset, partner list and custom fields belong to each report. Small builders fill the
 * settings a family of reports has in common, and make_members() then adjusts single rows before
 * or just after appending them. The finished list is created once, on the first call of
 * rep_members(), and is read-only from then on. rep_member() searches that same list by class
 * name, so the pointers it returns refer to shared entries and not to copies.
 */
#include "reports/RepMembers.h"

#include "core/DataModules.h"
#include "core/TDM_A.h"
#include "core/TDM_JXC_CG.h"
#include "core/TDM_JXC_KC.h"
#include "core/TDM_JXC_XS.h"

namespace {

using F = RepCustomField;

// Both lists offer enabled rows only and rename caption to name, the same result column that the
// cash reports' kindSql produces.
const QString kSuppliers = QStringLiteral("select caption as name from zl_qy_gys where bit_en=1 order by k_code");
const QString kCustomers = QStringLiteral("select caption as name from zl_qy_kehu where bit_en=1 order by k_code");

// Custom fields shared by the goods reports, as display name and column expression. The
// expressions use the aliases ZH, U, BM and M, so they resolve only in a statement that defines
// those aliases.
QList<RepCustomField> canonical_fields()
{
    // The third value is set for price, quantity, tax rate and discount rate only; the other
    // entries, 赠品 included, leave it at its default.
    return { F { QStringLiteral("联系人"), QStringLiteral("ZH.lxr") },
        F { QStringLiteral("电话"), QStringLiteral("ZH.tel") },
        F { QStringLiteral("制单人"), QStringLiteral("U.username") },
        F { QStringLiteral("部门"), QStringLiteral("BM.name") },
        F { QStringLiteral("生产批号"), QStringLiteral("ZH.h_pihao") },
        F { QStringLiteral("有效日期"), QStringLiteral("ZH.h_yxrq") },
        F { QStringLiteral("关联单号"), QStringLiteral("ZH.old_dh") },
        F { QStringLiteral("单价"), QStringLiteral("M.h_dj"), true },
        F { QStringLiteral("数量"), QStringLiteral("M.h_sl"), true },
        F { QStringLiteral("税率"), QStringLiteral("M.t_lv"), true },
        F { QStringLiteral("折扣率"), QStringLiteral("M.zk_bl"), true },
        F { QStringLiteral("赠品"), QStringLiteral("M.bit_zp") } };
}

// Base descriptor for purchase, sales and stock movement reports. The sales flag switches label,
// list query and partner table together, so the three always describe the same side: true gives
// customers, false gives suppliers.
RepDesc goods(const char *cls, const QString &caption, const char *table, std::function<db::Dataset *()> ds, bool sales)
{
    RepDesc s;
    s.className = QString::fromLatin1(cls);
    s.caption = caption;
    s.table = QString::fromLatin1(table);
    s.dataset = std::move(ds);
    s.partnerLabel = sales ? QStringLiteral("客户：") : QStringLiteral("供应商：");
    s.partnerSql = sales ? kCustomers : kSuppliers;
    s.partnerTable = sales ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys");
    s.customFields = canonical_fields();
    return s;
}

// Base descriptor for the stock reports. They all read jxc_kucunrep_set, so kind is what separates
// their rows; a new stock report needs its own kind.
RepDesc stock(const char *cls, const QString &caption, const QString &kind, std::function<db::Dataset *()> ds)
{
    RepDesc s;
    s.className = QString::fromLatin1(cls);
    s.caption = caption;
    s.table = QStringLiteral("jxc_kucunrep_set");
    s.kind = kind;
    s.shape = RepShape::Stock;
    s.defaultType = QStringLiteral("货品库存汇总");
    s.dataset = std::move(ds);
    s.customFields = { F { QStringLiteral("自动批号"), QStringLiteral("K.picino") } };
    return s;
}

QList<RepDesc> make_members()
{
    QList<RepDesc> m;
    // The lambda reads the data module pointer when it is called, not here, so the list can be
    // built before the modules exist. The module must exist by the time the dataset is asked for.
    m << goods(
        "Tfrm_jxc_cg_ydrep", QStringLiteral("采购订单报表"), "jxc_cg_ydrep_set",
        [] { return &DM_JXC_CG->adoq_jxc_cg_ydrep; }, false);
    m << goods(
        "Tfrm_jxc_cg_rkrep", QStringLiteral("采购入库报表"), "jxc_cg_rkrep_set",
        [] { return &DM_JXC_CG->adoq_jxc_cg_rkrep; }, false);
    m << goods(
        "Tfrm_jxc_cg_threp", QStringLiteral("采购退货报表"), "jxc_cg_threp_set",
        [] { return &DM_JXC_CG->adoq_jxc_cg_threp; }, false);
    m << goods(
        "Tfrm_jxc_xs_ydrep", QStringLiteral("销售预定报表"), "jxc_xs_ydrep_set",
        [] { return &DM_JXC_XS->adoq_jxc_xs_ydrep; }, true);
    m << goods(
        "Tfrm_jxc_xs_ckrep", QStringLiteral("销售出库报表"), "jxc_xs_ckrep_set",
        [] { return &DM_JXC_XS->adoq_jxc_xs_ckrep; }, true);
    // last() means the row appended just above, so these two lines must stay directly behind the
    // sales issue report; a row inserted between them would receive the settings instead.
    m.last().smallToBig = false;
    m.last().setCaption = QStringLiteral("列设置好");
    m << goods(
        "Tfrm_jxc_xs_threp", QStringLiteral("销售退回报表"), "jxc_xs_threp_set",
        [] { return &DM_JXC_XS->adoq_jxc_xs_threp; }, true);

    RepDesc lr = goods(
        "Tfrm_jxc_xs_lrrep", QStringLiteral("销售利润报表"), "jxc_xs_lrrep_set",
        [] { return &DM_JXC_XS->adoq_jxc_xs_lrrep; }, true);
    // Set before the append, because the list stores a copy and later changes to lr would not
    // reach it.
    lr.profit = true;
    m << lr;

    RepDesc sl = stock("Tfrm_jxc_kucunrep", QStringLiteral("当前库存数量"), QStringLiteral("当前库存数量"),
        [] { return &DM_JXC_KC->adoq_jxc_kucunrep; });
    sl.applyRights = false;
    m << sl;
    m << stock("Tfrm_jxc_kucunjerep", QStringLiteral("当前库存金额"), QStringLiteral("当前库存金额"),
        [] { return &DM_JXC_KC->adoq_jxc_kucunjerep; });
    RepDesc his = stock("Tfrm_jxc_kucunhisrep", QStringLiteral("历史库存金额"), QStringLiteral("历史库存金额"),
        [] { return &DM_JXC_KC->adoq_jxc_kucunhisrep; });
    // Differs from the two current stock reports in its lookup and its dates, but keeps the
    // default type that stock() sets.
    his.lookup = RepLookup::Token;
    his.stockDates = true;
    m << his;
    RepDesc jxc = stock("Tfrm_jxc_kucunjxcrep", QStringLiteral("库存进销存表"), QStringLiteral("库存进销存表"),
        [] { return &DM_JXC_KC->adoq_jxc_kucunjxcrep; });
    jxc.lookup = RepLookup::Token;
    jxc.stockDates = true;
    jxc.stockInOut = true;
    jxc.defaultType = QStringLiteral("库存进销存表");
    // 自动批号 comes last here, after the in/out report's own fields.
    jxc.customFields.clear();
    // stock() has already added 自动批号, so without the clear() above it would be listed twice, first
    // and last.
    jxc.customFields << F { QStringLiteral("业务类型"), QStringLiteral("K.yw_kind") }
                     << F { QStringLiteral("网点"), QStringLiteral("W.name") }
                     << F { QStringLiteral("制单人"), QStringLiteral("U.username") }
                     << F { QStringLiteral("部门"), QStringLiteral("Bm.name") }
                     << F { QStringLiteral("人员"), QStringLiteral("Y.y_name") }
                     << F { QStringLiteral("有效日期"), QStringLiteral("K.h_yxrq") }
                     << F { QStringLiteral("单据摘要"), QStringLiteral("K.zhaiyao") }
                     << F { QStringLiteral("自动批号"), QStringLiteral("K.picino") };
    m << jxc;

    // Naming this variable db does not disturb db::Dataset in the lambdas further down, since name
    // lookup before :: ignores variables.
    RepDesc db = goods(
        "Tfrm_jxc_kc_dbrep", QStringLiteral("调拨报表"), "jxc_kcqtrep_set",
        [] { return &DM_JXC_KC->adoq_jxc_kc_dbrep; }, false);
    // Transfer and stocktaking reports share jxc_kcqtrep_set, and kind keeps them apart.
    db.kind = QStringLiteral("调拨");
    db.defaultType = QStringLiteral("调拨表");
    db.customEmptyItem = true;
    db.customFields = { F { QStringLiteral("调入仓库"), QStringLiteral("CKM.name") },
        F { QStringLiteral("调入属性"), QStringLiteral("HKM.name") } };
    // Appended after the two transfer fields, so those lead the list, followed by the twelve
    // shared ones: fourteen in all.
    db.customFields += canonical_fields();
    m << db;
    RepDesc pd = goods(
        "Tfrm_jxc_kc_pdrep", QStringLiteral("盘点报表"), "jxc_kcqtrep_set",
        [] { return &DM_JXC_KC->adoq_jxc_kc_pdrep; }, false);
    pd.kind = QStringLiteral("盘点");
    pd.defaultType = QStringLiteral("盘点表");
    pd.customEmptyItem = true;
    pd.applyRights = false;
    // Replaces the shared list from goods() instead of extending it, leaving six fields without
    // contact, phone, linked document, tax, discount or gift.
    pd.customFields = { F { QStringLiteral("制单人"), QStringLiteral("U.username") },
        F { QStringLiteral("部门"), QStringLiteral("BM.name") },
        F { QStringLiteral("生产批号"), QStringLiteral("ZH.h_pihao") },
        F { QStringLiteral("有效日期"), QStringLiteral("ZH.h_yxrq") },
        F { QStringLiteral("单价"), QStringLiteral("M.h_dj"), true },
        F { QStringLiteral("数量"), QStringLiteral("M.h_sl"), true } };
    m << pd;

    // Base descriptor for payables and receivables. Here the sales flag also selects the balance
    // type and the five business kinds, so partner and kinds cannot come from different sides. No
    // custom fields are set.
    auto ledger = [](const char *cls, const QString &caption, const char *table, std::function<db::Dataset *()> ds,
                      bool sales) {
        RepDesc s;
        s.className = QString::fromLatin1(cls);
        s.caption = caption;
        s.table = QString::fromLatin1(table);
        s.lookup = RepLookup::Token;
        s.shape = RepShape::Ledger;
        s.dataset = std::move(ds);
        s.partnerLabel = sales ? QStringLiteral("客户名称：") : QStringLiteral("供应商名：");
        s.partnerSql = sales ? kCustomers : kSuppliers;
        s.partnerTable = sales ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys");
    s.partnerTable = sales ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys");
        s.balanceType = sales ? QStringLiteral("客户余额") : QStringLiteral("供应商余额");
        s.ywKinds = sales ? QStringList { QStringLiteral("销售出库"), QStringLiteral("销售退货"),
            QStringLiteral("预收款"), QStringLiteral("预收冲应收"), QStringLiteral("应收冲款") }
                          : QStringList { QStringLiteral("采购入库"), QStringLiteral("采购退货"),
                                QStringLiteral("预付款"), QStringLiteral("预付冲应付"), QStringLiteral("应付冲款") };
        return s;
    };
    m << ledger(
        "Tfrm_jxc_cg_yyrep", QStringLiteral("应付报表"), "jxc_cg_yyrep_set",
        [] { return &DM_JXC_CG->adoq_jxc_cg_yyrep; }, false);
    m << ledger(
        "Tfrm_jxc_xs_ssrep", QStringLiteral("应收报表"), "jxc_xs_ssrep_set",
        [] { return &DM_JXC_XS->adoq_jxc_xs_ssrep; }, true);

    auto cash = [](const char *cls, const QString &caption, const char *table, std::function<db::Dataset *()> ds,
                    int bitSh) {
        RepDesc s;
        s.className = QString::fromLatin1(cls);
        s.caption = caption;
        s.table = QString::fromLatin1(table);
        s.lookup = RepLookup::Level;
        s.shape = RepShape::Cash;
        s.dataset = std::move(ds);
        // The query joins code and name into one text, so code 01 with name 运费 is listed as 01运费.
        // bitSh picks the side: the income report passes 1, the expense report 0.
        s.kindSql = QStringLiteral("select (code||name) name from zl_shzhi where bit_en=1 and bit_sh=%1 order by code").arg(bitSh);
        return s;
    };
    m << cash(
        "Tfrm_a_qtsrrep", QStringLiteral("其他收入报表"), "a_qtsrrep_set", [] { return &DM_A->adoq_a_qtsrrep; }, 1);
    m << cash(
        "Tfrm_a_fykzrep", QStringLiteral("费用开支报表"), "a_fykzrep_set", [] { return &DM_A->adoq_a_fykzrep; }, 0);
    return m;
}

} // namespace

// Built on first use and kept until the program ends. make_members() reads kSuppliers and
// kCustomers, so the first call must not come from another file's static initialiser, which could
// run before those strings are constructed.
const QList<RepDesc> &rep_members()
{
    static const QList<RepDesc> members = make_members();
    return members;
}

// Exact, case-sensitive match; the first entry wins, so class names must stay unique. Returns
// nullptr for an unknown name, which callers have to check. A found pointer stays valid because
// the list never changes.
const RepDesc *rep_member(const QString &className)
{
    for (const RepDesc &s : rep_members())
        if (s.className == className)
            return &s;
    return nullptr;
}
