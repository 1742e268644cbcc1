#pragma once

#include "core/DataModule.h"

// Warehouse: transfers (jxc_kc_db), stock-taking (jxc_kc_pd), opening
// stock and the stock reports.
class TDM_JXC_KC : public DataModule
{
    Q_OBJECT
public:
    explicit TDM_JXC_KC(db::Connection *main, QObject *parent = nullptr);

    ZQ_DATASET(adoq_jxc_kc_db_mx);
    ZQ_DATASET(adoq_jxc_kc_db_zhu);
    ZQ_DATASET(ADOQ_jxc_kc_db_select);
    ZQ_DATASET(adoq_jxc_kc_dbrep);

    ZQ_DATASET(adoq_jxc_kc_pd_mx);
    ZQ_DATASET(adoq_jxc_kc_pd_zhu);
    ZQ_DATASET(adoq_jxc_kc_pd_select);
    ZQ_DATASET(adoq_jxc_kc_pdrep);

    ZQ_DATASET(adoq_jxc_kucun_csh); // opening stock list
    ZQ_DATASET(adoq_jxc_kucunrep);
    ZQ_DATASET(adoq_jxc_kucunjerep);
    ZQ_DATASET(adoq_jxc_kucunhisrep);
    ZQ_DATASET(adoq_jxc_kucunjxcrep);
};
