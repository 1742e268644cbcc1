#pragma once

#include "platform/EditSnapshot.h"
#include "settlement/family/SettlementDesc.h"

#include <QHash>
#include <QWidget>
#include <memory>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class DocumentCommands;
class ReportActions;
namespace report {
class ReportRunner;
}

// The settlement editor: a header naming the partner and how the lines are
// settled, and lines that each settle one open business document (receipt,
// return, shipment) by a payment and a discount. The database keeps every
// balance; the editor proposes the open amount and sends what the grid
// holds. Each command that writes is one unit of work.
class SettlementEditor : public QWidget
{
    Q_OBJECT
public:
    SettlementEditor(const SettlementDesc &desc, QWidget *owner);
    ~SettlementEditor() override;

    const SettlementDesc &desc() const { return m_desc; }
    db::Dataset *lines() const { return m_lines; }

    QComboBox *combox_kid = nullptr, *combox_bit_yf = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr,
              *Combox_bmid = nullptr, *Combox_sellid = nullptr;
    QLineEdit *edit_rq_ym = nullptr, *edit_dh = nullptr, *edit_fp_no = nullptr, *Edit_wid = nullptr, *Edit_zhaiyao = nullptr,
              *Edit_uid = nullptr, *Edit_shid = nullptr, *Edit_shrq = nullptr;
    DateEdit *dtp_rq = nullptr;
    QLabel *Panel_err = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr, *tb_bit_en = nullptr,
                *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_addrow = nullptr, *tb_delrow = nullptr,
                *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr, *PopupMenu_main = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr, *N_save = nullptr, *N_addrow = nullptr,
            *N_delrow = nullptr, *N12 = nullptr, *N13 = nullptr, *N_printz = nullptr;

    int bit_en = 0;   // approval state of the settlement shown

    bool isCommandVisible(QToolButton *b) const;
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const;

public slots:
    void Action_show();
    void Action_show_qx();
    void Action_addExecute();
    void Action_selectExecute();
    bool Action_saveExecute();
    bool Action_enExecute();
    bool Action_shfExecute();
    bool Action_delExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_rowaddExecute();
    void Action_rowdelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();
    void N12Click();
    void N13Click();

    // Picking a business document for the current line.
    void lookUp();
    void hintStep();
    void loadHints(const QString &fragment);
    void fillLine();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildToolBar();
    bool lineKey(QKeyEvent *e);
    bool hintKey(QKeyEvent *e);
    bool ensureLine();
    QString lineText(const QString &field) const;
    QString approvalTime();
    QString fail(const QString &text);
    bool validate(QString *kid, QString *bmid, QString *sellid, QString *zhid, QString *fsid, int *bitYf);
    void limitTextInput();

    SettlementDesc m_desc;
    db::Dataset *m_lines = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_printSet;
    QHash<QObject *, QWidget *> m_enterNext;
    EditSnapshot m_header;   // header boxes as loaded or saved
    bool m_shownOnce = false;
};
