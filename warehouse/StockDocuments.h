#pragma once

#include "warehouse/StockDocEditor.h"
#include "warehouse/StockDocQueryList.h"

// The stock transfer (调拨单) and the stock-taking (盘点单) with their query
// lists; the column dialogs are DocColumnSettings over their grids.
class Tfrm_jxc_kc_db_zhu : public StockDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_db_zhu(QWidget *owner);
    static StockDocDesc documentDesc();
};

class Tfrm_jxc_kc_pd_zhu : public StockDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_pd_zhu(QWidget *owner);
    static StockDocDesc documentDesc();
};

class Tfrm_jxc_kc_db_select : public StockDocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_db_select(StockDocEditor *editor);
    static DocListDesc listDesc();
};

class Tfrm_jxc_kc_pd_select : public StockDocQueryList
{
    Q_OBJECT
public:
    explicit Tfrm_jxc_kc_pd_select(StockDocEditor *editor);
    static DocListDesc listDesc();
};
