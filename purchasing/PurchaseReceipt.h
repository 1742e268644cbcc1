#pragma once

#include "purchasing/family/CashSettleDialog.h"
#include "purchasing/family/DocColumnSettings.h"
#include "purchasing/family/DocQueryList.h"
#include "purchasing/family/GoodsDocEditor.h"
#include "purchasing/family/PickSourceDialog.h"

// The purchase receipt (采购入库) and its companion windows: the goods
// document family's canonical member.

class Tfrm_jxc_cg_rk_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_cg_rk_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_select(GoodsDocEditor *editor);
    static DocListDesc listDesc();
};

class Tfrm_jxc_cg_rk_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_rk_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_select_set(DocQueryList *list);
};

class Tfrm_jxc_cg_rk_xk : public CashSettleDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_xk(GoodsDocEditor *editor);
};

// Orders offered to a receipt.
class Tfrm_jxc_cg_rk_yddh : public PickSourceDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_rk_yddh(GoodsDocEditor *editor);
};
