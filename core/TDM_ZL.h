/*
 * Declares the data module that keeps the datasets of master data and of the goods picker together
 * as public members, so windows share them through one object. It is constructed with a connection
 * supplied from outside and, unlike TDM, declares none of its own.
 */
#pragma once

#include "core/DataModule.h"

// Master data and the goods picker.
class TDM_ZL : public DataModule
{
    Q_OBJECT
public:
    explicit TDM_ZL(db::Connection *main, QObject *parent = nullptr);

    ZQ_DATASET(adoq_zl_bumen);
    ZQ_DATASET(adoq_zl_h_jldw);
    ZQ_DATASET(adoq_zl_hk);
    ZQ_DATASET(adoq_zl_h_pinpai);
    ZQ_DATASET(adoq_zl_fangshi);
    ZQ_DATASET(adoq_zl_h_kind);
    ZQ_DATASET(adoq_zl_qy);
    ZQ_DATASET(adoq_zl_shzhi);
    ZQ_DATASET(adoq_zl_h_km);
    ZQ_DATASET(adoq_zl_zhanghu);
    ZQ_DATASET(adoq_zl_tv);
    ZQ_DATASET(adoq_zl_qt_km);
    ZQ_DATASET(adoq_zl_hp);
    ZQ_DATASET(adoq_zl_hp_edit);
    ZQ_DATASET(adoq_zl_hj); // edited in memory, written by procedures
    ZQ_DATASET(adoq_zl_hk1);
    ZQ_DATASET(adoq_zl_hp_hk);
    ZQ_DATASET(adoq_zl_hp_return); // the goods picker's list
    ZQ_DATASET(adoq_zl_hp_return_edit);
    ZQ_DATASET(adoq_zl_qy_gys);
    ZQ_DATASET(adoq_zl_qy_kehu);
    ZQ_DATASET(ADOQ_zl_yg);
    ZQ_DATASET(adoq_zl_ck);
};
