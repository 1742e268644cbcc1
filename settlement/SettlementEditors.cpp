/*
 * Describes the payable and the receivable settlement windows as two SettlementDesc values for one
 * shared editor class. Each descriptor function fills in the texts, table and view names, layouts,
 * templates and datasets of its side, then lets add_dialogs attach the dialog factories that both
 * sides share. The constructors at the end pass the finished descriptor to SettlementEditor, which
 * makes the query list and the column settings through those factories.
 */
#include "settlement/SettlementEditors.h"

#include "core/DataModules.h"
#include "documents/lists/DocColumnSettings.h"
#include "settlement/family/SettlementQueryList.h"

namespace {

// Fills the factory fields that are the same on both sides. The lambdas capture nothing from s,
// which is a local still being built; they take their values from the desc() of the widget they
// are given, so one set serves both descriptors.
void add_dialogs(SettlementDesc &s)
{
    // The query list gets the descriptor of the editor that opens it, so a payable editor lists
    // payables and a receivable editor lists receivables.
    s.makeSelect = [](SettlementEditor *e) -> QDialog * { return new SettlementQueryList(e->desc(), e); };
    // The last argument is a callback that runs the editor's Action_show again. It holds the raw
    // pointer e, so the dialog must not outlive its editor.
    s.makeColumnSettings = [](SettlementEditor *e) -> QDialog * {
        return new DocColumnSettings(e->desc().setClassName, e, e->DBGridEh1, e->desc().layoutName, [e] { e->Action_show(); });
    };
    // The same dialog for the grid of the query list: it uses the select names of the descriptor,
    // and its callback repeats the query instead of reloading the editor. Mixing up the two layout
    // names would make both grids share one layout.
    s.makeSelectColumnSettings = [](SettlementQueryList *l) -> QDialog * {
        return new DocColumnSettings(l->desc().selectSetClassName, l, l->DBGridEh1, l->desc().selectLayoutName,
            [l] { l->Action_selectExecute(); });
    };
}

} // namespace

const SettlementDesc &payable_settlement_desc()
{
    // Built once, on the first call; the reference returned stays valid until the program ends.
    static const SettlementDesc s = [] {
        SettlementDesc s;
        s.className = QStringLiteral("Tfrm_jxc_cg_yy_zhu");
        s.caption = QStringLiteral("应付冲款单");
        s.base = QStringLiteral("jxc_cg_yy");
        s.view = QStringLiteral("vjxc_cg_rkth_zhu");
        s.partnerTable = QStringLiteral("zl_qy_gys");
        s.prefix = QStringLiteral("YY");
        s.bitKind = QStringLiteral("应付冲款");
        s.typeCash = QStringLiteral("应付冲款");
        s.typeOffset = QStringLiteral("预付冲应付");
        s.layoutName = QStringLiteral("jxc_cg_yy");
        s.templateName = QStringLiteral("A采购应付.frf");
        s.setClassName = QStringLiteral("Tfrm_jxc_cg_yy_set");
        s.partnerLabel = QStringLiteral("供应商：");
        s.typeLabel = QStringLiteral("付款类型：");
        s.partnerWord = QStringLiteral("供应商");
        s.typeWord = QStringLiteral("付款类型");
        s.dueTitle = QStringLiteral("应付");
        s.paidTitle = QStringLiteral("已付");
        s.openTitle = QStringLiteral("未付");
        s.docMenuText = QStringLiteral("查看采购单据");
        s.docMenuItem = QStringLiteral("m_910607");
        s.lines = [] { return &DM_JXC_CG->adoq_jxc_cg_yy_mx; };
        s.print = [] { return &DM_JXC_CG->adoq_jxc_cg_yy_zhu; };
        s.selectClassName = QStringLiteral("Tfrm_jxc_cg_yy_select");
        s.selectSetClassName = QStringLiteral("Tfrm_jxc_cg_yy_select_set");
        s.selectPartnerLabel = QStringLiteral("供应商名：");
        s.selectLayoutName = QStringLiteral("jxc_cg_yy_select");
        s.selectTemplateName = QStringLiteral("A采购应付查询.frf");
        s.selectList = [] { return &DM_JXC_CG->adoq_jxc_cg_yy_select; };
        // Must come before the return, since the static is const and cannot be given its factories
        // later.
        add_dialogs(s);
        return s;
    }();
    return s;
}

const SettlementDesc &receivable_settlement_desc()
{
    static const SettlementDesc s = [] {
        SettlementDesc s;
        s.className = QStringLiteral("Tfrm_jxc_xs_ss_zhu");
        s.caption = QStringLiteral("应收冲款单");
        s.base = QStringLiteral("jxc_xs_ss");
        s.view = QStringLiteral("vjxc_xs_ckth_zhu");
        s.partnerTable = QStringLiteral("zl_qy_kehu");
        s.prefix = QStringLiteral("SS");
        s.bitKind = QStringLiteral("应收冲款");
        s.typeCash = QStringLiteral("应收冲款");
        s.typeOffset = QStringLiteral("预收冲应收");
        s.layoutName = QStringLiteral("jxc_xs_ss");
        s.templateName = QStringLiteral("A销售应收.frf");
        s.setClassName = QStringLiteral("Tfrm_jxc_xs_ss_set");
        s.partnerLabel = QStringLiteral("客户名：");
        s.typeLabel = QStringLiteral("收款类型：");
        s.partnerWord = QStringLiteral("客户");
        s.typeWord = QStringLiteral("收款类型");
        s.dueTitle = QStringLiteral("应收");
        s.paidTitle = QStringLiteral("已收");
        s.openTitle = QStringLiteral("未收");
        s.docMenuText = QStringLiteral("选择销售单据");
        s.docMenuItem = QStringLiteral("m_910608");
        // Only the receivable side sets this; the payable descriptor keeps the default of
        // SettlementDesc.
        s.newRowDh = QStringLiteral("0");
        s.lines = [] { return &DM_JXC_XS->adoq_jxc_xs_ss_mx; };
        s.print = [] { return &DM_JXC_XS->adoq_jxc_xs_ss_zhu; };
        s.selectClassName = QStringLiteral("Tfrm_jxc_xs_ss_select");
        s.selectSetClassName = QStringLiteral("Tfrm_jxc_xs_ss_select_set");
        s.selectPartnerLabel = QStringLiteral("客户名称：");
        s.selectLayoutName = QStringLiteral("jxc_xs_ss_select");
        s.selectTemplateName = QStringLiteral("A销售应收查询.frf");
        s.selectList = [] { return &DM_JXC_XS->adoq_jxc_xs_ss_select; };
        add_dialogs(s);
        return s;
    }();
    return s;
}

Tfrm_jxc_cg_yy_zhu::Tfrm_jxc_cg_yy_zhu(QWidget *owner) : SettlementEditor(payable_settlement_desc(), owner) {}

Tfrm_jxc_xs_ss_zhu::Tfrm_jxc_xs_ss_zhu(QWidget *owner) : SettlementEditor(receivable_settlement_desc(), owner) {}
