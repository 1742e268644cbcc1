#pragma once

#include "settlement/family/CashDocDesc.h"

#include <QDialog>
#include <QHash>

class DataGrid;
class DateEdit;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
namespace report {
class ReportRunner;
}

// 单据查询 of the bank, income and expense editors: documents of a date range
// with optional text filters; prints, exports, sets its columns and hands
// the chosen number to its editor.
class CashQueryList : public QDialog
{
    Q_OBJECT
public:
    CashQueryList(const CashListDesc &desc, QWidget *editor, std::function<void(const QString &)> open);

    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QWidget *filter(const QString &objectName) const { return m_filters.value(objectName); }
    void setFilterText(const QString &objectName, const QString &text);
    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr, *N3 = nullptr;

    db::Dataset *dataset() const { return m_ds; }
    bool exportPdf(const QString &path);

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_chongExecute();
    void Action_okExecute();
    void Action_col_setExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString filterText(const QString &objectName) const;

    CashListDesc m_desc;
    std::function<void(const QString &)> m_open;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    QHash<QString, QWidget *> m_filters;
    bool m_shown = false;
};
