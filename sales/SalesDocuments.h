#pragma once

#include "documents/goods/CashSettleDialog.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocQueryList.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/goods/PickSourceDialog.h"

// The four sales documents as members of the goods-document family: the
// quotation (销售报价), the order (销售订单), the shipment (销售出库) and the
// return (销售退货), each with its companion windows. A member states only
// how it differs; sales_side() holds what every sales document changes.

// The customer side of a goods document: partner, sales defaults.
GoodsDocDesc sales_side(GoodsDocDesc s);

// ---------------------------------------------------------------- shipment
class Tfrm_jxc_xs_ck_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_xs_ck_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_select(GoodsDocEditor *editor);
    static DocListDesc listDesc();
};

class Tfrm_jxc_xs_ck_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_ck_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_select_set(DocQueryList *list);
};

// Cash sale of a shipment (checks the stock first).
class Tfrm_jxc_xs_ck_xk : public CashSettleDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_xk(GoodsDocEditor *editor);
};

// Sales orders offered to a shipment.
class Tfrm_jxc_xs_ck_yddh : public PickSourceDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ck_yddh(GoodsDocEditor *editor);
};

// ------------------------------------------------------------------ return
class Tfrm_jxc_xs_th_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_xs_th_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_select(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_th_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_th_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_select_set(DocQueryList *list);
};

// Cash refund of a return (no stock check).
class Tfrm_jxc_xs_th_xk : public CashSettleDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_xk(GoodsDocEditor *editor);
};

// Shipments offered to a return.
class Tfrm_jxc_xs_th_ckdh : public PickSourceDialog
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_th_ckdh(GoodsDocEditor *editor);
};

// ------------------------------------------------------------------- order
class Tfrm_jxc_xs_yd_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_yd_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_xs_yd_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_yd_select(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_yd_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_yd_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_yd_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_yd_select_set(DocQueryList *list);
};

// --------------------------------------------------------------- quotation
class Tfrm_jxc_xs_bj_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_bj_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_xs_bj_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_bj_select(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_bj_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_bj_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_xs_bj_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_bj_select_set(DocQueryList *list);
};
