/*
 * States the sales shipment, return, order and quotation as description values and hands them to
 * the common editor, list, column-settings, cash and pick classes, whose constructors do the work.
 * The return's description starts as a copy of the shipment's and the quotation's as a copy of the
 * order's, so a value changed in the first of a pair reaches the second unless it is set again
 * there. sales_side adds what the sales documents have in common. Datasets and child windows are
 * given as lambdas, looked up or created only when the common code calls them.
 */
#include "sales/SalesDocuments.h"

#include "core/DataModules.h"
#include "core/TDM_JXC_XS.h"
#include "platform/DataGrid.h"

// The sales documents' differences from the goods-document family, as values.

namespace {

// Holds Chinese text as raw bytes, so it has to be converted with fromUtf8; fromLatin1, used for
// the class names, would garble it.
const char *const kNeedsCustomer = "请选择客户后再选择订单。";

// The partner values for the document editors, set through sales_side. The lists and the pick
// dialogs state zl_qy_kehu and its label themselves, so a change of table has to be made there
// too.
PartnerDesc customer()
{
    PartnerDesc p;
    p.table = QStringLiteral("zl_qy_kehu");
    p.label = QStringLiteral("客户名称：");
    p.listLabel = QStringLiteral("客户名称：");
    p.saveError = QStringLiteral("客户为空或不正确,请重新选择");
    p.fillStatus = QStringLiteral("客户不能为空");
    p.fillBox = QStringLiteral("客户不能为空！");
    return p;
}

// A list of a sales type: the customer filter, the type's names.
DocListDesc sales_list(const char *cls, const char *base, DocShape shape, std::function<db::Dataset *()> dataset,
    const char *templateName, std::function<QDialog *(DocQueryList *)> makeSet)
{
    DocListDesc s;
    // The three char pointers go through fromLatin1, so only plain ASCII names may be passed in
    // them.
    s.className = QString::fromLatin1(cls);
    s.base = QString::fromLatin1(base);
    s.shape = shape;
    s.partnerTable = QStringLiteral("zl_qy_kehu");
    s.partnerLabel = QStringLiteral("客户名称：");
    s.dataset = std::move(dataset);
    // Names are derived here: base "jxc_xs_th" gives the layout "jxc_xs_th_select", and class
    // "Tfrm_jxc_xs_th_select" gives the settings class "Tfrm_jxc_xs_th_select_set". The matching
    // settings constructors spell the same names out as literals, so both places must agree.
    s.layoutName = s.base + QStringLiteral("_select");
    s.templateName = QString::fromLatin1(templateName);
    s.setClassName = s.className + QStringLiteral("_set");
    s.makeColumnSettings = std::move(makeSet);
    return s;
}


} // namespace

// Takes the description by value and returns it changed, so the result must be assigned back. The
// fields set here overwrite earlier values; a document that needs another value for one of them
// has to set it after this call.
GoodsDocDesc sales_side(GoodsDocDesc s)
{
    s.partner = customer();
    s.sales = true;
    // Both statements read t_name, as "name" for the list and as "zhi" for the default. The order
    // by autoid settles which row comes first if several are marked bit_moren.
    s.invoiceListSql = QStringLiteral("select t_name as name from zl_tv where bit_en=1 and bit_ru<>1 order by autoid");
    s.invoiceDefaultSql
        = QStringLiteral("select t_name as zhi from zl_tv where bit_ru=0 and bit_en=1 and bit_moren=1 order by autoid");
    s.settlementTable = QStringLiteral("jxc_xs_ss_mx");
    s.settlementMessage = QStringLiteral("本数据存在应收冲款中使用，请删除应付后才能操作。");
    s.unapproveQuestion = QStringLiteral("真的要反审核吗？请确认数据是否正确");
    return s;
}

// ---------------------------------------------------------------- shipment

GoodsDocDesc Tfrm_jxc_xs_ck_zhu::documentDesc()
{
    // Runs in the constructor's initialiser, before any part of the editor exists, and is also
    // called by the return's description, so it cannot rely on an editor object.
    GoodsDocDesc s;
    s.className = QStringLiteral("Tfrm_jxc_xs_ck_zhu");
    s.caption = QStringLiteral("销售出库");
    s.base = QStringLiteral("jxc_xs_ck");
    s.prefix = QStringLiteral("XC");
    s.ywKind = QStringLiteral("销售出库");
    s.pickerKind = QStringLiteral("销售出库");
    // The fields set so far pass through unchanged, since sales_side touches none of them.
    s = sales_side(s);
    // The lambda reads the DM_JXC_XS pointer when it is called, not now, so building a description
    // needs no data module yet.
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_ck_mx; };
    s.printDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_ck_zhu; };
    s.paymentDateLabel = QStringLiteral("收款日期：");
    s.rowCommandsGuarded = false;
    s.zeroQuantityMessage = QStringLiteral("不能录入数量为0的货品，请重新录入");
    s.batchGuard = false; // a shipment makes no batch that could be drawn from
    s.stockCheck = true;
    s.templateName = QStringLiteral("JXC_XS_CK.frf");
    s.layoutName = QStringLiteral("jxc_xs_ck");
    s.cashButtonText = QStringLiteral("现款");
    // Filled by position, so the order of the values matters. The source table and shape,
    // jxc_xs_yd and Order, must agree with sourceBase and sourceShape in shipment_pick, which
    // describes the dialog that picks from it.
    s.source = { QStringLiteral("jxc_xs_yd"), DocShape::Order, QStringLiteral("选择订单"),
        QString::fromUtf8(kNeedsCustomer), true };
    // Each factory passes the editor that asks on to the new window, which works on that editor.
    // The caller receives a plain pointer from new.
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_ck_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_ck_set(e); };
    s.makeCash = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_ck_xk(e); };
    s.makePick = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_ck_yddh(e); };
    return s;
}

Tfrm_jxc_xs_ck_zhu::Tfrm_jxc_xs_ck_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

// The description that the shipment list hands to DocQueryList; the return, order and quotation
// lists build theirs directly in their constructors.
DocListDesc Tfrm_jxc_xs_ck_select::listDesc()
{
    return sales_list("Tfrm_jxc_xs_ck_select", "jxc_xs_ck", DocShape::Trading,
        [] { return &DM_JXC_XS->adoq_jxc_xs_ck_select; }, "JXC_XS_CK_SELECT.frf",
        [](DocQueryList *l) { return new Tfrm_jxc_xs_ck_select_set(l); });
}

Tfrm_jxc_xs_ck_select::Tfrm_jxc_xs_ck_select(GoodsDocEditor *editor)
    : DocQueryList(listDesc(), editor)
{
}

// Works on the editor's own grid under the layout name "jxc_xs_ck", the same as layoutName in the
// document description; with different names the two would no longer mean one layout. The callback
// keeps a bare pointer to the editor, so it must not be called after the editor is gone.
Tfrm_jxc_xs_ck_set::Tfrm_jxc_xs_ck_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_xs_ck_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_xs_ck"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

// The counterpart for the list: it works on the list's grid under the name sales_list derives from
// the base, and its callback runs the list's query action. The last constructor argument is left
// to its default here.
Tfrm_jxc_xs_ck_select_set::Tfrm_jxc_xs_ck_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_xs_ck_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_xs_ck_select"), [list] { list->Action_selectExecute(); })
{
}

namespace {

CashDesc shipment_cash()
{
    CashDesc s;
    s.className = QStringLiteral("Tfrm_jxc_xs_ck_xk");
    s.caption = QStringLiteral("现款销售");
    s.dueLabel = QStringLiteral("应收：");
    s.amountLabel = QStringLiteral("收款金额：");
    s.paidLabel = QStringLiteral("实收：");
    s.note = QStringLiteral("说明：实收和找零为客户起计算作用");
    // The settlement documents' base name. sales_side names the line table jxc_xs_ss_mx with the
    // same stem, and return_cash uses the same base, so shipments and returns settle in one family
    // of tables.
    s.settlementBase = QStringLiteral("jxc_xs_ss");
    // Agrees with stockCheck in the shipment's document description; a change to one calls for a
    // look at the other.
    s.stockCheck = true;
    s.writeOffClicks = true;
    s.overpaidText = QStringLiteral("整单折扣金额+收款金额>应付,请重新录入");
    s.unsavedText = QStringLiteral("业务数据数据已修改，请先保存后再审核! ");
    s.shortRefusalText = QStringLiteral("存在不够库存数量不够的信息，请检测后操作！");
    return s;
}

// Also the starting point of return_pick, so a field added here reaches the return's dialog unless
// it is set again there.
PickDesc shipment_pick()
{
    PickDesc s;
    s.className = QStringLiteral("Tfrm_jxc_xs_ck_yddh");
    s.caption = QStringLiteral("销售订单选择");
    s.sourceBase = QStringLiteral("jxc_xs_yd");
    s.sourceShape = DocShape::Order;
    s.partnerTable = QStringLiteral("zl_qy_kehu");
    s.partnerLabel = QStringLiteral("客户名称：");
    s.headerDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_ck_yddhzhu; };
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_ck_yddhmx; };
    // The layout names are those of the order list and the order editor, so this dialog shares
    // their column layouts and has none of its own.
    s.headerLayout = QStringLiteral("jxc_xs_yd_select");
    s.lineLayout = QStringLiteral("jxc_xs_yd");
    s.confirmFirst = true;
    return s;
}

} // namespace

Tfrm_jxc_xs_ck_xk::Tfrm_jxc_xs_ck_xk(GoodsDocEditor *editor)
    : CashSettleDialog(shipment_cash(), editor)
{
}

Tfrm_jxc_xs_ck_yddh::Tfrm_jxc_xs_ck_yddh(GoodsDocEditor *editor)
    : PickSourceDialog(shipment_pick(), editor)
{
}

// ------------------------------------------------------------------ return

GoodsDocDesc Tfrm_jxc_xs_th_zhu::documentDesc()
{
    // Keeps from the shipment the sales_side values, the unguarded row commands, the zero-quantity
    // message and the cash button's text. Each name, dataset and factory that says ck has to be
    // replaced below; one left out would make a return work on shipment data or open a shipment
    // window.
    GoodsDocDesc s = Tfrm_jxc_xs_ck_zhu::documentDesc();
    s.className = QStringLiteral("Tfrm_jxc_xs_th_zhu");
    s.caption = QStringLiteral("销售退货");
    s.base = QStringLiteral("jxc_xs_th");
    s.prefix = QStringLiteral("XT");
    s.ywKind = QStringLiteral("销售退货");
    s.pickerKind = QStringLiteral("销售退货");
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_th_mx; };
    s.printDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_th_zhu; };
    s.paymentDateLabel = QStringLiteral("付款日期：");
    s.zeroQuantityCheck = false;
    s.batchGuard = true; // goods taken back make batches that may be sold again
    s.stockCheck = false; // goods come back into stock
    s.templateName = QStringLiteral("JXC_XS_TH.frf");
    s.layoutName = QStringLiteral("jxc_xs_th");
    // A return draws on shipments, so the source is jxc_xs_ck in the Trading shape, the same pair
    // as in return_pick.
    s.source = { QStringLiteral("jxc_xs_ck"), DocShape::Trading, QStringLiteral("选择销售单"),
        QString::fromUtf8(kNeedsCustomer), false };
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_th_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_th_set(e); };
    s.makeCash = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_th_xk(e); };
    s.makePick = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_th_ckdh(e); };
    return s;
}

Tfrm_jxc_xs_th_zhu::Tfrm_jxc_xs_th_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

// The same helper as for the shipment list. The inner lambda creates the settings window only when
// called, with the list that asks.
Tfrm_jxc_xs_th_select::Tfrm_jxc_xs_th_select(GoodsDocEditor *editor)
    : DocQueryList(sales_list("Tfrm_jxc_xs_th_select", "jxc_xs_th", DocShape::Trading,
                       [] { return &DM_JXC_XS->adoq_jxc_xs_th_select; }, "JXC_XS_TH_SELECT.frf",
                       [](DocQueryList *l) { return new Tfrm_jxc_xs_th_select_set(l); }),
        editor)
{
}

// The layout name has to equal the layoutName set in the return's description.
Tfrm_jxc_xs_th_set::Tfrm_jxc_xs_th_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_xs_th_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_xs_th"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

Tfrm_jxc_xs_th_select_set::Tfrm_jxc_xs_th_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_xs_th_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_xs_th_select"), [list] { list->Action_selectExecute(); })
{
}

namespace {

// Starts from a fresh CashDesc, not from shipment_cash: the shipment's labels, note, messages and
// stock check are not carried over, and what is not set here keeps the defaults of CashDesc.
CashDesc return_cash()
{
    CashDesc s;
    s.className = QStringLiteral("Tfrm_jxc_xs_th_xk");
    s.caption = QStringLiteral("现款销售退货");
    s.settlementBase = QStringLiteral("jxc_xs_ss");
    s.writeOffClicks = true;
    return s;
}

// Only the customer table and its label stay as shipment_pick set them; the other fields are
// replaced, as the source is now the shipment and not the order.
PickDesc return_pick()
{
    PickDesc s = shipment_pick();
    s.className = QStringLiteral("Tfrm_jxc_xs_th_ckdh");
    s.caption = QStringLiteral("销售出库单选择");
    s.sourceBase = QStringLiteral("jxc_xs_ck");
    s.sourceShape = DocShape::Trading;
    s.headerDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_th_ckdhzhu; };
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_th_ckdhmx; };
    s.headerLayout = QStringLiteral("jxc_xs_ck_select");
    s.lineLayout = QStringLiteral("jxc_xs_ck");
    s.confirmFirst = false;
    return s;
}

} // namespace

Tfrm_jxc_xs_th_xk::Tfrm_jxc_xs_th_xk(GoodsDocEditor *editor)
    : CashSettleDialog(return_cash(), editor)
{
}

Tfrm_jxc_xs_th_ckdh::Tfrm_jxc_xs_th_ckdh(GoodsDocEditor *editor)
    : PickSourceDialog(return_pick(), editor)
{
}

// ------------------------------------------------------------------- order

GoodsDocDesc Tfrm_jxc_xs_yd_zhu::documentDesc()
{
    GoodsDocDesc s;
    s.className = QStringLiteral("Tfrm_jxc_xs_yd_zhu");
    s.caption = QStringLiteral("销售订单");
    s.base = QStringLiteral("jxc_xs_yd");
    s.prefix = QStringLiteral("XD");
    s.ywKind = QStringLiteral("销售订单");
    s.pickerKind = QStringLiteral("销售订单");
    // Set before sales_side, which leaves the shape alone. The order list below and shipment_pick
    // name the same shape for jxc_xs_yd, and all three must agree.
    s.shape = DocShape::Order;
    s = sales_side(s);
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_yd_mx; };
    s.printDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_yd_zhu; };
    s.phoneLabel = QStringLiteral("联系电话：");
    s.attributePickSql = QStringLiteral("select name as zhi from zl_hk where bit_en=1 and bit_xs=1 ");
    // The quotation copies these switches from here, so turning one on for orders turns it on for
    // quotations as well.
    s.closedPeriodGuard = false;
    s.rowCommandsGuarded = false;
    s.zeroQuantityCheck = false;
    s.downArrowAppends = false;
    s.rowAddSetsTax = false;
    s.unapproveGuards = UnapproveGuards::None;
    s.batchGuard = false;
    s.templateName = QStringLiteral("JXC_XS_YD.frf");
    s.layoutName = QStringLiteral("jxc_xs_yd");
    // No cash factory is given for an order, so this must stay off unless makeCash is set too. No
    // source and no makePick are given either.
    s.cash = false;
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_yd_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_yd_set(e); };
    return s;
}

Tfrm_jxc_xs_yd_zhu::Tfrm_jxc_xs_yd_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

Tfrm_jxc_xs_yd_select::Tfrm_jxc_xs_yd_select(GoodsDocEditor *editor)
    : DocQueryList(sales_list("Tfrm_jxc_xs_yd_select", "jxc_xs_yd", DocShape::Order,
                       [] { return &DM_JXC_XS->adoq_jxc_xs_yd_select; }, "JXC_XS_YD_SELECT.frf",
                       [](DocQueryList *l) { return new Tfrm_jxc_xs_yd_select_set(l); }),
        editor)
{
}

Tfrm_jxc_xs_yd_set::Tfrm_jxc_xs_yd_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_xs_yd_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_xs_yd"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

Tfrm_jxc_xs_yd_select_set::Tfrm_jxc_xs_yd_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_xs_yd_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_xs_yd_select"), [list] { list->Action_selectExecute(); })
{
}

// --------------------------------------------------------------- quotation

GoodsDocDesc Tfrm_jxc_xs_bj_zhu::documentDesc()
{
    // Keeps the order's shape, phone label, attribute query, switches and missing cash step. As
    // with the return, each yd name, dataset and factory needs its own bj value below.
    GoodsDocDesc s = Tfrm_jxc_xs_yd_zhu::documentDesc();
    s.className = QStringLiteral("Tfrm_jxc_xs_bj_zhu");
    s.caption = QStringLiteral("销售报价");
    s.base = QStringLiteral("jxc_xs_bj");
    s.prefix = QStringLiteral("XB");
    s.ywKind = QStringLiteral("销售报价");
    s.pickerKind = QStringLiteral("销售报价");
    s.lineDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_bj_mx; };
    s.printDataset = [] { return &DM_JXC_XS->adoq_jxc_xs_bj_zhu; };
    s.deliveryDateLabel = QStringLiteral("送货日期：");
    s.deliveryAddressLabel = QStringLiteral("送货地址：");
    s.linkColumns = false; // 27 line columns: no link to a source
    s.templateName = QStringLiteral("JXC_XS_BJ.frf");
    s.layoutName = QStringLiteral("jxc_xs_bj");
    s.makeSelect = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_bj_select(e); };
    s.makeColumnSettings = [](GoodsDocEditor *e) { return new Tfrm_jxc_xs_bj_set(e); };
    return s;
}

Tfrm_jxc_xs_bj_zhu::Tfrm_jxc_xs_bj_zhu(QWidget *owner)
    : GoodsDocEditor(documentDesc(), owner)
{
}

// The dataset member is spelled ADOQ_ in capitals here, unlike the adoq_ of the other lists, and
// C++ tells the two apart.
Tfrm_jxc_xs_bj_select::Tfrm_jxc_xs_bj_select(GoodsDocEditor *editor)
    : DocQueryList(sales_list("Tfrm_jxc_xs_bj_select", "jxc_xs_bj", DocShape::Order,
                       [] { return &DM_JXC_XS->ADOQ_jxc_xs_bj_select; }, "JXC_XS_BJ_SELECT.frf",
                       [](DocQueryList *l) { return new Tfrm_jxc_xs_bj_select_set(l); }),
        editor)
{
}

Tfrm_jxc_xs_bj_set::Tfrm_jxc_xs_bj_set(GoodsDocEditor *editor)
    : DocColumnSettings(
        QStringLiteral("Tfrm_jxc_xs_bj_set"), editor, editor->DBGridEh1, QStringLiteral("jxc_xs_bj"),
        [editor] { editor->Action_showExecute(); }, 23)
{
}

// The class and layout names must equal those sales_list derives for "Tfrm_jxc_xs_bj_select" and
// "jxc_xs_bj".
Tfrm_jxc_xs_bj_select_set::Tfrm_jxc_xs_bj_select_set(DocQueryList *list)
    : DocColumnSettings(QStringLiteral("Tfrm_jxc_xs_bj_select_set"), list, list->DBGridEh1,
        QStringLiteral("jxc_xs_bj_select"), [list] { list->Action_selectExecute(); })
{
}
