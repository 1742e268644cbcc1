#pragma once

#include <QString>
#include <functional>

class QDialog;
class SettlementEditor;
class SettlementQueryList;
namespace db {
class Dataset;
}

// What a settlement editor (payable or receivable) and its query list state
// about themselves: tables, procedures, texts, files. The twins differ only
// in these values.
struct SettlementDesc
{
    QString className;      // Tfrm_jxc_cg_yy_zhu
    QString caption;        // 应付冲款单
    QString base;           // jxc_cg_yy: tables <base>_zhu, <base>_mx, procedures
    QString view;           // vjxc_cg_rkth_zhu
    QString partnerTable;   // zl_qy_gys
    QString prefix;         // YY
    QString bitKind;        // zl_bit kind of the settlement type, also yw_kind
    QString typeCash, typeOffset;   // 应付冲款 / 预付冲应付
    QString layoutName;     // jxc_cg_yy
    QString templateName;   // A采购应付.frf
    QString setClassName;   // Tfrm_jxc_cg_yy_set
    QString partnerLabel;   // 供应商：
    QString typeLabel;      // 付款类型：
    QString partnerWord;    // 供应商 (messages, hint title)
    QString typeWord;       // 付款类型
    QString dueTitle, paidTitle, openTitle;   // 应付 已付 未付
    QString docMenuText;    // 查看采购单据
    QString docMenuItem;    // m_910607
    QString newRowDh;       // business number of a line added with 增加行
    std::function<db::Dataset *()> lines, print;
    std::function<QDialog *(SettlementEditor *)> makeSelect, makeColumnSettings;

    // Query list.
    QString selectClassName;      // Tfrm_jxc_cg_yy_select
    QString selectSetClassName;   // Tfrm_jxc_cg_yy_select_set
    QString selectPartnerLabel;   // 供应商名：
    QString selectLayoutName;     // jxc_cg_yy_select
    QString selectTemplateName;   // A采购应付查询.frf
    std::function<db::Dataset *()> selectList;
    std::function<QDialog *(SettlementQueryList *)> makeSelectColumnSettings;

    QString header() const { return base + QStringLiteral("_zhu"); }
    QString lineTable() const { return base + QStringLiteral("_mx"); }
};

const SettlementDesc &payable_settlement_desc();
const SettlementDesc &receivable_settlement_desc();
