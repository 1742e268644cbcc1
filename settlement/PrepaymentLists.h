#pragma once

#include "settlement/family/PrepaymentDialog.h"
#include "settlement/family/PrepaymentList.h"

// 采购预付款: money paid to suppliers in advance.
class Tfrm_jxc_cg_yf_zhu : public PrepaymentList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_cg_yf_zhu(QWidget *owner);
};

// 预收管理: money received from customers in advance.
class Tfrm_jxc_xs_ys_zhu : public PrepaymentList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_xs_ys_zhu(QWidget *owner);
};
