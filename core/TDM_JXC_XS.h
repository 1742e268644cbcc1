#pragma once

#include "core/DataModule.h"

// Sales: quotations (jxc_xs_bj), orders (jxc_xs_yd), shipments (jxc_xs_ck),
// returns (jxc_xs_th), receivable settlements (jxc_xs_ss), advance
// receipts, pick dialogs and reports.
class TDM_JXC_XS : public DataModule
{
    Q_OBJECT
public:
    explicit TDM_JXC_XS(db::Connection *main, QObject *parent = nullptr);

    ZQ_DATASET(adoq_jxc_xs_bj_mx);
    ZQ_DATASET(adoq_jxc_xs_bj_zhu);
    ZQ_DATASET(ADOQ_jxc_xs_bj_select);

    ZQ_DATASET(adoq_jxc_xs_yd_mx);
    ZQ_DATASET(adoq_jxc_xs_yd_zhu);
    ZQ_DATASET(adoq_jxc_xs_yd_select);
    ZQ_DATASET(adoq_jxc_xs_ydrep);

    ZQ_DATASET(adoq_jxc_xs_ck_mx);
    ZQ_DATASET(adoq_jxc_xs_ck_zhu);
    ZQ_DATASET(adoq_jxc_xs_ck_select);
    ZQ_DATASET(adoq_jxc_xs_ckrep);

    ZQ_DATASET(adoq_jxc_xs_th_mx);
    ZQ_DATASET(adoq_jxc_xs_th_zhu);
    ZQ_DATASET(adoq_jxc_xs_th_select);
    ZQ_DATASET(adoq_jxc_xs_threp);

    ZQ_DATASET(adoq_jxc_xs_ss_mx);
    ZQ_DATASET(adoq_jxc_xs_ss_zhu);
    ZQ_DATASET(adoq_jxc_xs_ss_select);
    ZQ_DATASET(adoq_jxc_xs_ssrep);

    ZQ_DATASET(adoq_jxc_xs_lrrep); // sales profit report

    // Orders offered to a shipment, shipments offered to a return.
    ZQ_DATASET(adoq_jxc_xs_ck_yddhzhu);
    ZQ_DATASET(adoq_jxc_xs_ck_yddhmx);
    ZQ_DATASET(adoq_jxc_xs_th_ckdhzhu);
    ZQ_DATASET(adoq_jxc_xs_th_ckdhmx);

    ZQ_DATASET(adoq_jxc_xs_ys_zhu); // advance-receipt list
    ZQ_DATASET(adoq_jxc_xs_ys_zhu_print);
    ZQ_DATASET(adoq_jxc_xs_zhu_rep); // sales document table
};
