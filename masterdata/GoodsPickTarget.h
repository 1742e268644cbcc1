#pragma once

#include <QString>

class QObject;
class QWidget;

// The goods picker's call-back protocol. A goods document editor implements
// GoodsPickTarget and is registered under its class name; it opens the
// picker with open_goods_picker(this, <its kind>). A double click in the
// picker calls Action_zl_hp_fill_xuanzeExecute of the open editor of that
// kind (found through its form variable) with the picker's grid as sender,
// then the picker closes. When that editor is no longer open, the double
// click does nothing and the picker stays.
//
// The kinds and their editor classes:
//   采购订单 Tfrm_jxc_cg_yd_zhu   采购入库 Tfrm_jxc_cg_rk_zhu   采购退货 Tfrm_jxc_cg_th_zhu
//   销售报价 Tfrm_jxc_xs_bj_zhu   销售订单 Tfrm_jxc_xs_yd_zhu   销售出库 Tfrm_jxc_xs_ck_zhu
//   销售退货 Tfrm_jxc_xs_th_zhu   仓库调拨 Tfrm_jxc_kc_db_zhu   仓库盘点 Tfrm_jxc_kc_pd_zhu
class GoodsPickTarget
{
public:
    virtual ~GoodsPickTarget() = default;
    // Fills the editor's current line from the picker's current row
    // (picked_goods below).
    virtual void Action_zl_hp_fill_xuanzeExecute(QObject *sender) = 0;
};

// The picker's current row (DM_ZL->adoq_zl_hp_return), as the fill actions read it.
struct PickedGoods
{
    QString h_code, h_name, h_xh, h_jldw, h_color, h_chima;
    double h_jia_cg_can = 0;
    double h_jia_ls_can = 0;
};

// Reads the picker's current row. With an empty list it shows
// "货品编码不存在，请重新录入！" (caption "提示") and returns false.
bool picked_goods(PickedGoods *out, QWidget *parent = nullptr);

// The editor's 查看货品 / 选择货品: writes the log row "货品资料", opens
// (or brings forward) the picker with the editor as owner and sets its
// caller kind. A picker opened here first is freed with that editor.
QWidget *open_goods_picker(QWidget *editor, const QString &callerKind);

// The editor class of a kind ("" for an unknown kind).
QString goods_pick_editor_class(const QString &callerKind);
