/*
 * Describes the purchase order to the shared editor, list and column-settings classes. The classes
 * here add only constructors; what sets the order apart is values in two descriptors. The editor's
 * descriptor carries factories that make the list and the column settings, and the list's
 * descriptor starts as a copy of the receipt's.
 */
#include "purchasing/PurchaseOrder.h"

#include "core/DataModules.h"
#include "core/TDM_JXC_CG.h"
#include "purchasing/PurchaseReceipt.h"

GoodsDocDesc Tfrm_jxc_cg_yd_zhu::documentDesc()
{
    GoodsDocDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_yd_zhu");
    s.caption = QStringLiteral("采购订单");
    s.base = QStringLiteral("jxc_cg_yd");
    s.prefix = QStringLiteral("CD");
    s.ywKind = QStringLiteral("采购订单");
    s.pickerKind = QStringLiteral("采购订单");
    s.shape = DocShape::Order;
    // The data module pointer is read when the dataset is asked for, not when the descriptor is
    // built.
    s.lineDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_yd_mx; };
    s.printDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_yd_zhu; };
    s.phoneLabel = QStringLiteral("联系电话：");
    s.attributePickSql = QStringLiteral("select name as zhi from zl_hk where bit_en=1 and bit_cg=1 ");
    s.closedPeriodGuard = false;
    s.rowCommandsGuarded = false;
    s.zeroQuantityCheck = false;
    s.downArrowAppends = false;
    s.rowAddSetsTax = false;
    s.hintShowsColour = false;
    s.unapproveGuards = UnapproveGuards::None;
    s.batchGuard = false;
    s.templateName = QStringLiteral("jxc_cg_yd.frf");
    // Tfrm_jxc_cg_yd_set passes the same name, and the receipt's order picker uses it for its
    // lines; keep the three equal.
    s.layoutName = QStringLiteral("jxc_cg_yd");
    s.cash = false;
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_yd_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_yd_set(e); };
    return s;
}

Tfrm_jxc_cg_yd_zhu::Tfrm_jxc_cg_yd_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

namespace {
DocListDesc order_list()
{
    // Each value the receipt's list sets is replaced below. One added there later reaches the
    // order list too, unless it is replaced here.
    DocListDesc s = Tfrm_jxc_cg_rk_select::listDesc();
    s.className = QStringLiteral("Tfrm_jxc_cg_yd_select");
    s.base = QStringLiteral("jxc_cg_yd");
    s.shape = DocShape::Order;
    s.dataset = [] { return &DM_JXC_CG->ADOQ_jxc_cg_yd_select; };
    s.layoutName = QStringLiteral("jxc_cg_yd_select");
    s.templateName = QStringLiteral("JXC_CG_YD_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_cg_yd_select_set");
    s.makeColumnSettings = [](DocQueryList *l) { return new Tfrm_jxc_cg_yd_select_set(l); };
    return s;
}
} // namespace

Tfrm_jxc_cg_yd_select::Tfrm_jxc_cg_yd_select(GoodsDocEditor *editor)
    : DocQueryList(order_list(), editor)
{
}

// The callback runs the editor's show action again through a bare pointer, so it must not be
// called after the editor is gone.
Tfrm_jxc_cg_yd_set::Tfrm_jxc_cg_yd_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_cg_yd_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_cg_yd"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

Tfrm_jxc_cg_yd_select_set::Tfrm_jxc_cg_yd_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_cg_yd_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_cg_yd_select"), [list] { list->Action_selectExecute(); })
{
}
