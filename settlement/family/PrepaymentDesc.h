#pragma once

#include <QString>
#include <functional>

namespace db {
class Dataset;
}

// What a list window with a single-record dialog (purchase prepayments,
// advance receipts) states about itself.
struct PrepaymentDesc
{
    QString listClass, listCaption, dialogClass, dialogCaption, setClass;
    QString header;           // jxc_cg_yf_zhu
    QString partnerTable;     // zl_qy_gys
    QString numbering, save;  // jxc_cg_yf_zhu_dh, jxc_cg_yf_save
    QString prefix;           // CY
    QString partnerListLabel, partnerDialogLabel;   // 供方 / 供应商
    QString partnerBad;       // 供应商为空或不正确,请重新选择
    QString layoutName, templateName;
    bool numberFilter = true;        // the list's 单号 box
    bool approveButtonVisible = false;
    bool dialogStateFromList = false; // the dialog takes the approved state from the list's flag
    bool setRerunsOpening = false;    // the column dialog re-runs the whole opening
    std::function<db::Dataset *()> list, print;

    QString listSql() const;   // select ... where joins and the two dates (binds: from, to)
};

const PrepaymentDesc &prepayment_desc();
const PrepaymentDesc &advance_receipt_desc();
