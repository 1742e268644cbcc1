#pragma once

#include "documents/goods/CashSettleDialog.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocQueryList.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/goods/PickSourceDialog.h"

// The purchase return (采购退货): goods sent back to their supplier. Its
// approval and its cash settlement check the stock first.

class Tfrm_jxc_cg_th_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_cg_th_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_select(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_th_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_th_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_select_set(DocQueryList *list);
};

class Tfrm_jxc_cg_th_xk : public CashSettleDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_xk(GoodsDocEditor *editor);
};

// Receipts offered to a return.
class Tfrm_jxc_cg_th_rkdh : public PickSourceDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_th_rkdh(GoodsDocEditor *editor);
};
