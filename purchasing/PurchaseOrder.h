#pragma once

#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocQueryList.h"
#include "documents/goods/GoodsDocEditor.h"

// The purchase order (采购订单): the order shape of the family, with a
// delivery date and address, no invoice type, no cash settlement and an
// unapproval without guards.

class Tfrm_jxc_cg_yd_zhu : public GoodsDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yd_zhu(QWidget *owner);
    static GoodsDocDesc documentDesc();
};

class Tfrm_jxc_cg_yd_select : public DocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yd_select(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_yd_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yd_set(GoodsDocEditor *editor);
};

class Tfrm_jxc_cg_yd_select_set : public DocColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yd_select_set(DocQueryList *list);
};
