#pragma once

#include "documents/goods/GoodsDocDesc.h"

#include <QDialog>
#include <functional>

class DataGrid;
class DocListFilters;
class DocQueryList;
class GoodsDocEditor;
class QAction;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
namespace report {
class ReportRunner;
}

// What a document query list states about itself.
struct DocListDesc
{
    QString className; // Tfrm_jxc_cg_rk_select
    QString caption = QStringLiteral("单据查询");
    QString base; // document tables
    DocShape shape = DocShape::Trading;
    QString partnerTable = QStringLiteral("zl_qy_gys");
    QString partnerLabel = QStringLiteral("供应商名：");
    std::function<db::Dataset *()> dataset;
    QString layoutName; // set/<name>.ini
    QString templateName; // rep/<name>
    QString setClassName; // its column dialog
    std::function<QDialog *(DocQueryList *)> makeColumnSettings; // the member's class of it
};

// The query list (单据查询): finds stored documents of one type by date range
// and text filters, prints or exports the list, sets its columns and opens
// one document in the editor that opened it.
class DocQueryList : public QDialog
{
    Q_OBJECT
public:
    DocQueryList(const DocListDesc &desc, GoodsDocEditor *editor);
    ~DocQueryList() override;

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
    DocListDesc m_desc;
    GoodsDocEditor *m_editor;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    bool m_shown = false;
};
