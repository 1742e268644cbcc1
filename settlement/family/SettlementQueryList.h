#pragma once

#include "settlement/family/SettlementDesc.h"

#include <QDialog>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
namespace report {
class ReportRunner;
}

// The settlement query list (单据查询): stored settlements by date range and
// text filters; prints or exports the list and opens one in the editor.
class SettlementQueryList : public QDialog
{
    Q_OBJECT
public:
    SettlementQueryList(const SettlementDesc &desc, SettlementEditor *editor);

    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QLineEdit *Edit_dh = nullptr, *Edit_rq_ym = nullptr, *Edit_zy_info = nullptr;
    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr, *N3 = nullptr;

    const SettlementDesc &desc() const { return m_desc; }
    db::Dataset *dataset() const { return m_ds; }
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

protected:
    void showEvent(QShowEvent *e) override;

private:
    SettlementDesc m_desc;
    SettlementEditor *m_editor;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    bool m_shown = false;
};
