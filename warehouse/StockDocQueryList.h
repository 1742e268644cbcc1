#pragma once

#include "documents/goods/GoodsDocDesc.h"
#include "warehouse/StockDocEditor.h"

#include <QDialog>

class DataGrid;
class DocListFilters;
class QAction;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
namespace report {
class ReportRunner;
}

// The query list (单据查询) of the transfers or the stock-takings: finds
// stored documents by date range and text conditions, prints and exports
// the list, sets its columns and loads one document into its editor.
class StockDocQueryList : public QDialog
{
    Q_OBJECT
public:
    StockDocQueryList(const QString &className, StockDocEditor *editor);
    ~StockDocQueryList() override;

    DocListFilters *filters = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr, *N3 = nullptr;

    db::Dataset *dataset() const { return m_ds; }
    report::ReportRunner *report() const { return m_report; }
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);
    QString layoutName() const;
    QString templateName() const;

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_chongExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    void Action_okExecute();
    QString Action_excelExecute();
    void tb_setClick();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    StockDocEditor *m_editor;
    bool m_transfer;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    bool m_shown = false;
};

// The list statement of a kind for the filter values (binds appended).
QString stock_doc_list_sql(StockDocKind kind, const ListFilters &f, QVariantList *binds);
