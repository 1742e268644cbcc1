#pragma once

#include "core/DataModule.h"

// Cash and bank: bank deposits and withdrawals (a_bank), other income
// (a_qtsr), expenses (a_fykz), the cash reports and the opening-balance grids.
class TDM_A : public DataModule
{
    Q_OBJECT
public:
    explicit TDM_A(db::Connection *main, QObject *parent = nullptr);

    ZQ_DATASET(adoq_a_bank_zhu);
    ZQ_DATASET(adoq_a_bank_select);
    ZQ_DATASET(adoq_a_bankrep);

    ZQ_DATASET(adoq_a_qtsr_mx);
    ZQ_DATASET(adoq_a_qtsr_zhu);
    ZQ_DATASET(adoq_a_qtsr_select);
    ZQ_DATASET(adoq_a_qtsrrep);

    ZQ_DATASET(adoq_a_fykz_mx);
    ZQ_DATASET(adoq_a_fykz_zhu);
    ZQ_DATASET(adoq_a_fykz_select);
    ZQ_DATASET(adoq_a_fykzrep);

    ZQ_DATASET(adoq_a_rijirep); // cash and bank journal
    ZQ_DATASET(adoq_a_rijiyu); // account balances

    // Opening balances of accounts, suppliers and customers.
    ZQ_DATASET(adoq_csh_zl_zhanghu);
    ZQ_DATASET(adoq_csh_zl_qy_gys);
    ZQ_DATASET(adoq_csh_zl_qy_kehu);
};
