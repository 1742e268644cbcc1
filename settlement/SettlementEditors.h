#pragma once

#include "settlement/family/SettlementEditor.h"

// 应付冲款单: payments to suppliers against purchase receipts and returns.
class Tfrm_jxc_cg_yy_zhu : public SettlementEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yy_zhu(QWidget *owner);
};

// 应收冲款单: customers' payments against sales shipments and returns.
class Tfrm_jxc_xs_ss_zhu : public SettlementEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ss_zhu(QWidget *owner);
};
