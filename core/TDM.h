#pragma once

#include "core/DataModule.h"

// The general data module: the two connections, the shared scratch queries
// and the queries of system administration and of the hint lists.
class TDM : public DataModule
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    db::Connection adoc_main; // the account set in use
    db::Connection adoc_dataset; // the system database kzv_dataset

    ZQ_DATASET(adoq_dataset); // on adoc_dataset: work_db_sys look-ups
    ZQ_DATASET(adoq_pub); // scratch query of the helper routines and forms
    ZQ_DATASET(ADOQ_pub1); // scratch statements without a result
    ZQ_DATASET(ADOQ_pub3);
    ZQ_DATASET(adoq_sys_set);
    ZQ_DATASET(adoq_csys_wd);
    ZQ_DATASET(adoq_csys_wd_edit);
    ZQ_DATASET(adoq_csys_user);
    ZQ_DATASET(adoq_csys_log);
    ZQ_DATASET(adoq_csys_role);
    ZQ_DATASET(adoq_csys_menu);
    // The opening-stock dialog's goods list; the editors' hint panels hold
    // their queries themselves (documents/HintPanel).
    ZQ_DATASET(adoq_zl_hp_tishi);
    ZQ_DATASET(adoq_rep_set);
    ZQ_DATASET(adoq_csys_qijian);
    ZQ_DATASET(adoq_wd_info);

    // The creation step of the module: connect_config_db, then
    // connect_account_db. An error of the first ends it before the second.
    void DataModuleCreate();

    // Reads config.ini, opens adoc_dataset, sets db_connected and
    // default_db_name. Throws db::DbError (after its message) or CipherError.
    void connect_config_db();
    // Reads config.ini again, opens adoc_main on default_db_name.
    void connect_account_db();
};

// Program-wide values of the start-up.
extern QString default_db_name; // db_name of the current account set
extern bool db_connected; // a connection attempt of TDM succeeded

// The connection values of config.ini for a database (the password
// deciphered; throws CipherError on a malformed value). Sets *serverEmpty
// when config.ini is missing or names no server.
db::ConnectionParams config_connection_params(const QString &database, bool *serverEmpty);
