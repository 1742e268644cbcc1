/*
 * Supplies the receipt's windows with descriptors that the shared document classes work from. The
 * editor's descriptor carries factories for the list, column settings, cash settlement and order
 * picker, each of which gets the editor that opened it. The return copies both the editor's and
 * the list's descriptor, and the order copies the list's, so a change to either can reach those
 * documents as well.
 */
#include "purchasing/PurchaseReceipt.h"

#include "core/DataModules.h"
#include "core/TDM_JXC_CG.h"
#include "platform/DataGrid.h"

// The receipt's differences from the family, as values.
GoodsDocDesc Tfrm_jxc_cg_rk_zhu::documentDesc()
{
    // Fields not set here keep the defaults of GoodsDocDesc. The return starts from this result,
    // so a field set here also holds for returns unless PurchaseReturn.cpp replaces it; the two
    // invoice queries are such fields.
    GoodsDocDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_rk_zhu");
    s.caption = QStringLiteral("采购入库");
    s.base = QStringLiteral("jxc_cg_rk");
    s.prefix = QStringLiteral("CR");
    s.ywKind = QStringLiteral("采购入库");
    s.pickerKind = QStringLiteral("采购入库");
    s.lineDataset = [] { return &DM_JXC_CG->ADOQ_jxc_cg_rk_mx; };
    s.printDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_rk_zhu; };
    s.invoiceListSql = QStringLiteral("select t_name as name from zl_tv where bit_en=1 and bit_ru=1 order by autoid");
    // Narrows the list query to the rows marked bit_moren. Should several be marked, the one with
    // the lowest autoid comes first. The column is called zhi here but name in the list query.
    s.invoiceDefaultSql
        = QStringLiteral("select t_name as zhi from zl_tv where bit_ru=1 and bit_en=1 and bit_moren=1 order by autoid");
    s.templateName = QStringLiteral("JXC_CG_RK.frf");
    s.layoutName = QStringLiteral("jxc_cg_rk");
    // A receipt draws on orders: the base and shape match those in the order's own descriptor and
    // in receipt_pick. The last text asks for a supplier to be chosen before an order.
    s.source = { QStringLiteral("jxc_cg_yd"), DocShape::Order, QStringLiteral("选择订单"),
        QStringLiteral("请选择供应商后再选择订单。") };
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_rk_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_rk_set(e); };
    s.makeCash = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_rk_xk(e); };
    s.makePick = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_rk_yddh(e); };
    return s;
}

Tfrm_jxc_cg_rk_zhu::Tfrm_jxc_cg_rk_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

// Static and public because the order and return lists build on it without making a receipt list.
DocListDesc Tfrm_jxc_cg_rk_select::listDesc()
{
    DocListDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_rk_select");
    s.base = QStringLiteral("jxc_cg_rk");
    s.dataset = [] { return &DM_JXC_CG->adoq_jxc_cg_rk_select; };
    s.layoutName = QStringLiteral("jxc_cg_rk_select");
    s.templateName = QStringLiteral("JXC_CG_RK_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_cg_rk_select_set");
    s.makeColumnSettings = [](DocQueryList *l) { return new Tfrm_jxc_cg_rk_select_set(l); };
    return s;
}

Tfrm_jxc_cg_rk_select::Tfrm_jxc_cg_rk_select(GoodsDocEditor *editor)
    : DocQueryList(listDesc(), editor)
{
}

// The layout name must stay equal to layoutName in documentDesc, so that the settings and the
// editor mean the same layout.
Tfrm_jxc_cg_rk_set::Tfrm_jxc_cg_rk_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_cg_rk_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_cg_rk"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

Tfrm_jxc_cg_rk_select_set::Tfrm_jxc_cg_rk_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_cg_rk_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_cg_rk_select"), [list] { list->Action_selectExecute(); })
{
}

namespace {
// Only the class name is set; the labels stay at the defaults of CashDesc, which the return
// replaces with its own.
CashDesc receipt_cash()
{
    CashDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_rk_xk");
    return s;
}

// Two datasets serve the picker, one for order headers and one for order lines, both separate from
// those of the order's own windows.
PickDesc receipt_pick()
{
    PickDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_rk_yddh");
    s.caption = QStringLiteral("选择采购订单");
    s.sourceBase = QStringLiteral("jxc_cg_yd");
    s.sourceShape = DocShape::Order;
    s.headerDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_rk_yddhzhu; };
    s.lineDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_rk_yddhmx; };
    // These are the layout names of the order's list and editor, not names of the picker's own. A
    // rename in PurchaseOrder.cpp must be repeated here.
    s.headerLayout = QStringLiteral("jxc_cg_yd_select");
    s.lineLayout = QStringLiteral("jxc_cg_yd");
    return s;
}
} // namespace

Tfrm_jxc_cg_rk_xk::Tfrm_jxc_cg_rk_xk(GoodsDocEditor *editor)
    : CashSettleDialog(receipt_cash(), editor)
{
}

Tfrm_jxc_cg_rk_yddh::Tfrm_jxc_cg_rk_yddh(GoodsDocEditor *editor)
    : PickSourceDialog(receipt_pick(), editor)
{
}
