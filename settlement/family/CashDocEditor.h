#pragma once

#include "platform/EditSnapshot.h"
#include "settlement/family/CashDocDesc.h"

#include <QHash>
#include <QWidget>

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
namespace db {
class Connection;
}
namespace report {
class ReportRunner;
}

// The cash document editor: a bank transfer (header only: out-account,
// in-account, amount) or an income / expense document (header with an
// account and payment method, lines of income or expense categories). The
// database keeps the totals and the balances; each command that writes is
// one unit of work.
class CashDocEditor : public QWidget
{
    Q_OBJECT
public:
    CashDocEditor(const CashDocDesc &desc, QWidget *owner);
    ~CashDocEditor() override;

    const CashDocDesc &desc() const { return m_desc; }
    db::Dataset *lines() const { return m_lines; }
    bool categoryLines() const { return m_desc.shape == CashDocDesc::Shape::CategoryLines; }

    // Header (a widget a shape lacks stays nullptr).
    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr, *combox_zhid_c = nullptr,
              *combox_zhid_r = nullptr, *Combox_bmid = nullptr, *Combox_sellid = nullptr;
    QLineEdit *edit_dh = nullptr, *edit_je = nullptr, *edit_fp_no = nullptr, *Edit_wid = nullptr, *Edit_zhaiyao = nullptr,
              *Edit_uid = nullptr, *Edit_shid = nullptr, *Edit_shrq = nullptr;
    DateEdit *dtp_rq = nullptr;
    QLabel *Panel_err = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr, *tb_bit_en = nullptr,
                *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_addrow = nullptr, *tb_delrow = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;

    int bit_en = 0;

    bool isCommandVisible(QToolButton *b) const;
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const { return m_report; }

public slots:
    void Action_showExecute();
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
    void Action_closeExecute();
    // Categories of the lines.
    void lookUp();
    void Action_zl_kind_tishiExecute();
    void Action_zl_kind_fillExecute();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void buildHeader(class QVBoxLayout *v);
    QToolButton *addButton(const QString &name, const QString &text, std::function<void()> handler);
    bool lineKey(QKeyEvent *e);
    bool hintKey(QKeyEvent *e);
    bool ensureLine();
    void loadHints(const QString &text);
    QString approvalTime();
    bool fail(const QString &text);
    bool checkCategory();
    bool checkBank(double *je);
    void write(db::Connection &c, double je);
    void preparePrint();

    CashDocDesc m_desc;
    db::Dataset *m_lines = nullptr;
    db::Dataset *m_print = nullptr;
    report::ReportRunner *m_report = nullptr;
    QHash<QToolButton *, QAction *> m_toolActions;
    QHash<QObject *, QWidget *> m_enterNext;
    QWidget *m_enterToGrid = nullptr, *m_enterSaves = nullptr;
    EditSnapshot m_header;   // header boxes as loaded or saved
    bool m_shownOnce = false;
};
