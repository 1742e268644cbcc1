#pragma once

#include "database/RecordVersion.h"
#include "settlement/family/PrepaymentDesc.h"

#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class DocumentCommands;
class ReportActions;
class DateEdit;
class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QTreeWidget;

// The list window of prepayments (advance receipts): an area tree, filters,
// the list; it unapproves and deletes, and its single-record dialog adds,
// changes and approves.
class PrepaymentList : public QWidget
{
    Q_OBJECT
public:
    PrepaymentList(const PrepaymentDesc &desc, QWidget *owner);
    ~PrepaymentList() override;

    const PrepaymentDesc &desc() const { return m_desc; }
    db::Dataset *dataset() const { return m_ds; }

    QString number;   // the prepayment the dialog edits (empty: new)
    int bit_en = 0;   // approved flag of the current row

    QComboBox *combox_qyid = nullptr, *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr,
              *combox_bit_en = nullptr;
    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QLineEdit *edit_zhaiyao = nullptr, *Edit_rq_ym = nullptr, *Edit_dh = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_add = nullptr, *tb_del = nullptr, *tb_edit = nullptr, *tb_bit_en = nullptr, *tb_bit_shf = nullptr,
                *tb_print = nullptr, *tb_excel = nullptr, *tb_select = nullptr, *tb_chonglu = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;

    bool isCommandVisible(QToolButton *b) const;
    bool exportPdf(const QString &path);
    // The dialog of 增加 / 修改 before it is shown (tests drive it).
    std::function<void(QDialog *)> beforeDialog;

public slots:
    void Action_showExecute();
    void TreeView1Change();
    void Action_selectExecute();
    void Action_chongluExecute();
    void Action_addExecute();
    void Action_editExecute();
    bool Action_delExecute();
    bool tb_bit_shfClick();
    void Action_printExecute();
    void Action_priveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_setExecute();
    void Action_qx_showExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void openDialog();
    QString currentDh() const;
    // A 删除 or 反审核 refused as stale: says why and lists what is stored.
    void showStored(const QString &text);

    PrepaymentDesc m_desc;
    db::Dataset *m_ds = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_print;
    bool m_shownOnce = false;
    // The versions of the prepayments listed: 删除 and 反审核 claim the row
    // at the version read with the list.
    db::RowVersions m_versions;
};
