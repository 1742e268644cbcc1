#pragma once

#include "core/DataModule.h"

// Purchasing: orders (jxc_cg_yd), receipts (jxc_cg_rk), returns
// (jxc_cg_th), payable settlements (jxc_cg_yy), prepayments, pick dialogs
// and reports. Per document type: _mx lines, _zhu header with lines for
// printing, _select query list, rep report.
class TDM_JXC_CG : public DataModule
{
    Q_OBJECT
public:
    explicit TDM_JXC_CG(db::Connection *main, QObject *parent = nullptr);

    ZQ_DATASET(adoq_jxc_cg_yd_mx);
    ZQ_DATASET(adoq_jxc_cg_yd_zhu);
    ZQ_DATASET(ADOQ_jxc_cg_yd_select);
    ZQ_DATASET(adoq_jxc_cg_ydrep);

    ZQ_DATASET(ADOQ_jxc_cg_rk_mx);
    ZQ_DATASET(adoq_jxc_cg_rk_zhu);
    ZQ_DATASET(adoq_jxc_cg_rk_select);
    ZQ_DATASET(adoq_jxc_cg_rkrep);

    ZQ_DATASET(adoq_jxc_cg_th_mx);
    ZQ_DATASET(adoq_jxc_cg_th_zhu);
    ZQ_DATASET(adoq_jxc_cg_th_select);
    ZQ_DATASET(adoq_jxc_cg_threp);

    ZQ_DATASET(adoq_jxc_cg_yy_mx);
    ZQ_DATASET(adoq_jxc_cg_yy_zhu);
    ZQ_DATASET(adoq_jxc_cg_yy_select);
    ZQ_DATASET(adoq_jxc_cg_yyrep);

    // Orders offered to a receipt, receipts offered to a return.
    ZQ_DATASET(adoq_jxc_cg_rk_yddhzhu);
    ZQ_DATASET(adoq_jxc_cg_rk_yddhmx);
    ZQ_DATASET(adoq_jxc_cg_th_rkdhzhu);
    ZQ_DATASET(adoq_jxc_cg_th_rkdhmx);

    ZQ_DATASET(adoq_jxc_cg_yf_zhu); // prepayment list
    ZQ_DATASET(adoq_jxc_cg_yf_zhu_print);
    ZQ_DATASET(adoq_jxc_cg_zhu_rep); // purchase document table
    ZQ_DATASET(adoq_zl_hp_tishi);
};
