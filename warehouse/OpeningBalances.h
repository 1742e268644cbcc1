#pragma once

#include "database/RecordVersion.h"

#include <QWidget>

class DataGrid;
class QToolBar;
class QToolButton;
namespace db {
class Dataset;
}

// The opening balances of accounts, suppliers and customers: the columns
// qc_rq (opening date) and qc_je (opening amount) of the master-data table,
// edited in a grid and written back row by row.
class OpeningBalanceGrid : public QWidget
{
    Q_OBJECT
public:
    struct Desc
    {
        QString className, caption, table, nameField;
        bool accounts = false; // name and amount editable; otherwise date and amount
        db::Dataset *(*dataset)() = nullptr;
    };
    OpeningBalanceGrid(const Desc &desc, QWidget *owner);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_add = nullptr, *tb_save = nullptr, *tb_close = nullptr;
    DataGrid *DBGrid1 = nullptr;
    db::Dataset *dataset() const;

public slots:
    void Action_activeExecute();
    bool Action_saveExecute();
    void Action_closeExecute();
    void Action_addExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void writeRow(db::Dataset *ds, int row);
    Desc m_desc;
    // The versions of the rows shown: every row written claims its record.
    db::RowVersions m_versions;
    bool m_shown = false;
};

class Tfrm_csh_zl_zhanghu : public OpeningBalanceGrid
{
    Q_OBJECT
public:
    explicit Tfrm_csh_zl_zhanghu(QWidget *owner);
};

class Tfrm_csh_zl_qy_gys : public OpeningBalanceGrid
{
    Q_OBJECT
public:
    explicit Tfrm_csh_zl_qy_gys(QWidget *owner);
};

class Tfrm_csh_zl_qy_kehu : public OpeningBalanceGrid
{
    Q_OBJECT
public:
    explicit Tfrm_csh_zl_qy_kehu(QWidget *owner);
};
