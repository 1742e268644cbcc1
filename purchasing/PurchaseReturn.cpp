/*
 * Builds the purchase return out of the receipt: its editor and list descriptors are copies of the
 * receipt's with the differing values replaced. The cash settlement and the receipt picker have
 * descriptors of their own, written from the defaults. The editor's factories tie these windows
 * together, each made for the editor that opens it.
 */
#include "purchasing/PurchaseReturn.h"

#include "core/DataModules.h"
#include "core/TDM_JXC_CG.h"
#include "purchasing/PurchaseReceipt.h"

// The return's differences from the receipt, as values.
GoodsDocDesc Tfrm_jxc_cg_th_zhu::documentDesc()
{
    // What is not replaced below stays as the receipt has it, for example invoiceListSql and
    // invoiceDefaultSql. Check this function whenever a field is added to the receipt.
    GoodsDocDesc s = Tfrm_jxc_cg_rk_zhu::documentDesc();
    s.className = QStringLiteral("Tfrm_jxc_cg_th_zhu");
    s.caption = QStringLiteral("采购退货");
    s.base = QStringLiteral("jxc_cg_th");
    s.prefix = QStringLiteral("CT");
    s.ywKind = QStringLiteral("采购退货");
    s.pickerKind = QStringLiteral("采购退货");
    s.lineDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_th_mx; };
    s.printDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_th_zhu; };
    s.paymentDateLabel = QStringLiteral("收款日期：");
    s.rowCommandsGuarded = false; // lines can be added and deleted in a closed period
    s.batchGuard = false; // a return made no batch that could have been drawn from
    // The editor's flag only; the cash settlement has its own in return_cash, and the two are set
    // separately.
    s.stockCheck = true;
    s.templateName = QStringLiteral("JXC_CG_TH.frf");
    s.layoutName = QStringLiteral("jxc_cg_th");
    s.cashButtonText = QStringLiteral("现款");
    // Replaces the copied source, which names orders; without this line a return would still point
    // at jxc_cg_yd. It must agree with the base and shape in return_pick.
    s.source = { QStringLiteral("jxc_cg_rk"), DocShape::Trading, QStringLiteral("选择入库单"),
        QStringLiteral("请选择供应商后再选择入库单。") };
    // All four factories are replaced. One left out would open the receipt's window from a return.
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_th_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_th_set(e); };
    s.makeCash = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_th_xk(e); };
    s.makePick = [](GoodsDocEditor *e) { return new Tfrm_jxc_cg_th_rkdh(e); };
    return s;
}

Tfrm_jxc_cg_th_zhu::Tfrm_jxc_cg_th_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

namespace {
DocListDesc return_list()
{
    // Same pattern as the order list: the receipt's values first, then the return's own over them.
    DocListDesc s = Tfrm_jxc_cg_rk_select::listDesc();
    s.className = QStringLiteral("Tfrm_jxc_cg_th_select");
    s.base = QStringLiteral("jxc_cg_th");
    s.dataset = [] { return &DM_JXC_CG->adoq_jxc_cg_th_select; };
    s.layoutName = QStringLiteral("jxc_cg_th_select");
    s.templateName = QStringLiteral("JXC_CG_TH_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_cg_th_select_set");
    s.makeColumnSettings = [](DocQueryList *l) { return new Tfrm_jxc_cg_th_select_set(l); };
    return s;
}

// Money comes back from the supplier here, so the labels speak of receiving (应收, 收款金额, 实收). The
// note tells the clerk that the received amount and the change only help with the sum.
CashDesc return_cash()
{
    CashDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_th_xk");
    s.caption = QStringLiteral("现款退货");
    s.dueLabel = QStringLiteral("应收：");
    s.amountLabel = QStringLiteral("收款金额：");
    s.paidLabel = QStringLiteral("实收：");
    s.note = QStringLiteral("说明：实收和找零为客户起计算作用");
    s.stockCheck = true;
    s.surfaceClicks = true;
    return s;
}

// The picker offers receipts, so the source is jxc_cg_rk in the Trading shape, where the receipt's
// own picker names jxc_cg_yd in the Order shape.
PickDesc return_pick()
{
    PickDesc s;
    s.className = QStringLiteral("Tfrm_jxc_cg_th_rkdh");
    s.caption = QStringLiteral("采购入库单据选择");
    s.sourceBase = QStringLiteral("jxc_cg_rk");
    s.sourceShape = DocShape::Trading;
    s.headerDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_th_rkdhzhu; };
    s.lineDataset = [] { return &DM_JXC_CG->adoq_jxc_cg_th_rkdhmx; };
    // Layout names of the receipt's list and editor; they must follow a rename in
    // PurchaseReceipt.cpp.
    s.headerLayout = QStringLiteral("jxc_cg_rk_select");
    s.lineLayout = QStringLiteral("jxc_cg_rk");
    return s;
}
} // namespace

Tfrm_jxc_cg_th_select::Tfrm_jxc_cg_th_select(GoodsDocEditor *editor)
    : DocQueryList(return_list(), editor)
{
}

Tfrm_jxc_cg_th_set::Tfrm_jxc_cg_th_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_cg_th_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_cg_th"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

// The callback runs the list's query action again, where the editor's column settings run its show
// action.
Tfrm_jxc_cg_th_select_set::Tfrm_jxc_cg_th_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_cg_th_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_cg_th_select"), [list] { list->Action_selectExecute(); })
{
}

Tfrm_jxc_cg_th_xk::Tfrm_jxc_cg_th_xk(GoodsDocEditor *editor)
    : CashSettleDialog(return_cash(), editor)
{
}

Tfrm_jxc_cg_th_rkdh::Tfrm_jxc_cg_th_rkdh(GoodsDocEditor *editor)
    : PickSourceDialog(return_pick(), editor)
{
}
