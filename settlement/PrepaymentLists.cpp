/*
 * Describes the two advance-payment windows, one for suppliers and one for customers, as data for
 * a shared list class. Each descriptor function fills a PrepaymentDesc with window class names,
 * captions, table names, a number prefix and datasets, and the two constructors at the end hand it
 * to PrepaymentList. A difference between the two sides belongs in the descriptors, because the
 * window classes add nothing beyond their constructors.
 */
#include "settlement/PrepaymentLists.h"

#include "core/DataModules.h"

const PrepaymentDesc &prepayment_desc()
{
    // Built by the lambda on the first call and kept for the life of the program, so callers may
    // hold on to the reference.
    static const PrepaymentDesc s = [] {
        PrepaymentDesc s;
        s.listClass = QStringLiteral("Tfrm_jxc_cg_yf_zhu");
        s.listCaption = QStringLiteral("采购预付款");
        s.dialogClass = QStringLiteral("Tfrm_jxc_cg_yf_mx");
        s.dialogCaption = QStringLiteral("采购预付编辑");
        s.setClass = QStringLiteral("Tfrm_jxc_cg_yf_set");
        s.header = QStringLiteral("jxc_cg_yf_zhu");
        s.partnerTable = QStringLiteral("zl_qy_gys");
        s.numbering = QStringLiteral("jxc_cg_yf_zhu_dh");
        s.save = QStringLiteral("jxc_cg_yf_save");
        s.prefix = QStringLiteral("CY");
        s.partnerListLabel = QStringLiteral("供方");
        s.partnerDialogLabel = QStringLiteral("供应商");
        s.partnerBad = QStringLiteral("供应商为空或不正确,请重新选择");
        s.layoutName = QStringLiteral("jxc_cg_yf");
        s.templateName = QStringLiteral("A采购预付.frf");
        // Both lambdas read the data module pointer when they are called, so building the
        // descriptor does not need the module to exist yet.
        s.list = [] { return &DM_JXC_CG->adoq_jxc_cg_yf_zhu; };
        s.print = [] { return &DM_JXC_CG->adoq_jxc_cg_yf_zhu_print; };
        return s;
    }();
    return s;
}

const PrepaymentDesc &advance_receipt_desc()
{
    static const PrepaymentDesc s = [] {
        PrepaymentDesc s;
        s.listClass = QStringLiteral("Tfrm_jxc_xs_ys_zhu");
        s.listCaption = QStringLiteral("预收管理");
        s.dialogClass = QStringLiteral("Tfrm_jxc_xs_ys_mx");
        s.dialogCaption = QStringLiteral("预收管理编辑");
        s.setClass = QStringLiteral("Tfrm_jxc_xs_ys_set");
        s.header = QStringLiteral("jxc_xs_ys_zhu");
        s.partnerTable = QStringLiteral("zl_qy_kehu");
        s.numbering = QStringLiteral("jxc_xs_ys_zhu_dh");
        s.save = QStringLiteral("jxc_xs_ys_save");
        s.prefix = QStringLiteral("XS");
        s.partnerListLabel = QStringLiteral("客户");
        s.partnerDialogLabel = QStringLiteral("客户");
        s.partnerBad = QStringLiteral("客户为空或不正确,请重新选择");
        s.layoutName = QStringLiteral("jxc_xs_ys");
        s.templateName = QStringLiteral("A销售预收.frf");
        // These four settings are stated only on the customer side; the supplier descriptor leaves
        // them at the defaults of PrepaymentDesc.
        s.numberFilter = false;
        s.approveButtonVisible = true;
        s.dialogStateFromList = true;
        s.setRerunsOpening = true;
        s.list = [] { return &DM_JXC_XS->adoq_jxc_xs_ys_zhu; };
        s.print = [] { return &DM_JXC_XS->adoq_jxc_xs_ys_zhu_print; };
        return s;
    }();
    return s;
}

Tfrm_jxc_cg_yf_zhu::Tfrm_jxc_cg_yf_zhu(QWidget *owner) : PrepaymentList(prepayment_desc(), owner) {}
Tfrm_jxc_xs_ys_zhu::Tfrm_jxc_xs_ys_zhu(QWidget *owner) : PrepaymentList(advance_receipt_desc(), owner) {}
