#pragma once

#include "platform/EditSnapshot.h"
#include "documents/DocumentGuards.h"
#include "documents/goods/GoodsDocDesc.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <memory>

#if __has_include("masterdata/GoodsPickTarget.h")
#include "masterdata/GoodsPickTarget.h"
#define ZQ_HAVE_GOODS_PICKER 1
#else
class GoodsPickTarget
{
public:
    virtual ~GoodsPickTarget() = default;
    virtual void Action_zl_hp_fill_xuanzeExecute(QObject *sender) = 0;
};
#endif

class DataGrid;
class DateEdit;
class DocumentCommands;
class ReportActions;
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
class Dataset;
}
namespace report {
class ReportRunner;
}

// The goods document editor: one business document with goods lines that
// an operator enters, numbers, saves, approves, unapproves, deletes, prints
// and exports. Every member (purchase order, receipt, return; the sales
// documents) is this window configured by its GoodsDocDesc; the widgets and
// commands carry the same object names in every member.
//
// Writes go through the type's procedures, and each command that writes is
// one unit of work: numbering, the line delete, every line save (and the
// approval that follows a save) are stored together or not at all.
class GoodsDocEditor : public QWidget, public GoodsPickTarget
{
    Q_OBJECT
public:
    GoodsDocEditor(const GoodsDocDesc &desc, QWidget *owner);
    ~GoodsDocEditor() override;

    const GoodsDocDesc &desc() const { return m_desc; }
    db::Dataset *lines() const { return m_lines; }

    // Header.
    QComboBox *combox_kid = nullptr;
    QLineEdit *edit_lxr = nullptr;
    QLineEdit *edit_tel = nullptr;
    QLineEdit *edit_dh = nullptr;
    QComboBox *combox_ckid = nullptr;
    DateEdit *dtp_fk_rq = nullptr; // trading shape: payment date
    QLineEdit *edit_fp_no = nullptr; // trading shape: invoice number
    QComboBox *combox_tid = nullptr; // trading shape: invoice type
    DateEdit *dtp_jh_rq = nullptr; // order shape: delivery date
    QLineEdit *edit_jh_dz = nullptr; // order shape: delivery address
    DateEdit *dtp_rq = nullptr;
    QLineEdit *Edit_wid = nullptr;
    QComboBox *Combox_bmid = nullptr;
    QComboBox *Combox_sellid = nullptr;
    QLineEdit *Edit_zhaiyao = nullptr;
    QLineEdit *Edit_uid = nullptr;
    QLineEdit *Edit_shid = nullptr;
    QLineEdit *Edit_shrq = nullptr;
    QLineEdit *Edit_old_dh = nullptr; // hidden: number of the source to copy
    QLabel *Panel_err = nullptr;

    // Lines and hint panels.
    DataGrid *DBGridEh1 = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;
    QFrame *Panel_sl_tishi = nullptr;
    DataGrid *DBGridEh_sl_tishi = nullptr;
    QFrame *Panel_dj_tishi = nullptr;
    DataGrid *DBGridEh2 = nullptr;

    // Commands.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr, *tb_xk = nullptr,
                *tb_bit_en = nullptr, *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_excel = nullptr,
                *tb_addrow = nullptr, *tb_delrow = nullptr, *tb_link = nullptr, *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;
    QMenu *PopupMenu_main = nullptr;
    QAction *N_addrow = nullptr, *N_delrow = nullptr, *N_save = nullptr, *N12 = nullptr, *N13 = nullptr, *N4 = nullptr,
            *N_printz = nullptr;

    // State.
    int bit_en = 0; // approved flag of the document shown
    bool stock_short = false; // the last stock check found a shortage
    QString tax_rate = QStringLiteral("0"); // rate of the current invoice type

    // Whether a tool button is shown (the hidden 反审核 of an operator without the right).
    bool isCommandVisible(QToolButton *button) const;

public slots:
    void Action_showExecute();
    void Action_show_mxExecute();
    void Action_show_setExecute();
    void Action_show_zhuExecute();
    void Action_show_qxExecute();
    void Action_addExecute();
    void Action_selectExecute();
    bool Action_saveExecute();
    bool Action_enExecute();
    bool tb_bit_shfClick();
    bool Action_shfExecute();
    bool Action_delExecute();
    void Action_xkExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_rowaddExecute();
    void Action_rowdelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();
    void Action_lk_hpExecute();
    void Action_lk_kcExecute();
    void Action_lk_dhExecute();

    // Line engine.
    void Action_zl_hp_tishiExecute();
    void Action_zl_hp_fillExecute();
    void Action_zl_hp_fill_xuanzeExecute(QObject *sender) override;
    void Action_zl_sl_tishiExecute();
    void Action_zl_dj_tishiExecute();
    void Action_mouse_clickExecute();
    void combox_tidChange();

public:
    // Prints through the template on the given printer (a PDF in tests).
    bool printTo(QPrinter *printer);
    // The same printout written as a PDF file.
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const;

    // The approval stock check over the document's stored lines: the number
    // of short lines (listed in Panel_err); sets stock_short when above 0
    // and clears it otherwise. Throws db::DbError.
    int stock_check();
    // Date-time text of the approval / settlement time, after resetting
    // dtp_rq as approval does.
    QString resetApprovalTime();
    // Closed-period guard: true when the document's period is closed (the
    // message was shown).
    bool periodClosed();
    // Saves pending line changes before a command that needs the stored
    // document (approval, cash settlement). False when the save did not
    // succeed (its text is in Panel_err).
    bool saveIfChanged();
    // Whether the shown lines differ from the stored document.
    bool hasUnsavedChanges() const;
    // The stock check without its message box (for a caller inside a unit
    // of work, which shows the box after it ended).
    int countShortLines();
    void showShortageBox();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildHeader(QWidget *top, QWidget *bottom);
    void buildToolBar();
    void buildHintPanels();
    GuardContext guardContext() const;

    bool validate(QString *kid);
    // Header boxes and line cells hold no more than their columns store
    // (GoodsDocTextLimits.cpp): limits while typing, refusal before saving.
    void limitTextInput();
    bool textsFit();
    bool writeDocument(const QString &kid);
    void writeLines(const QString &kid);
    void approveCall(const QString &time);
    // The unapproval procedure in its own unit; `third` is its time argument.
    bool unapprove(const QString &third);
    bool lineKey(QKeyEvent *e);
    void goodsLookUp();
    void showGoodsPanel(bool query);
    void fillLine(
        const QString &code, const QString &name, const QString &model, const QString &unit, const QString &refPrice);
    struct GoodsDefaults
    {
        QString unit, ratio, attribute, price, discount;
    };
    GoodsDefaults goodsDefaults(const QString &code, const QString &baseUnit);
    void placePanel(QFrame *panel, int left, int width);
    void setLineValue(const QString &field, const QVariant &value);
    QString lineText(const QString &field) const;
    QString documentDateText();
    void setTaxColumnsVisible();
    bool ensureLineEditing();

    GoodsDocDesc m_desc;
    db::Dataset *m_lines = nullptr;
    db::Dataset *m_print = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_printSet;
    QHash<QObject *, QWidget *> m_enterNext;
    QWidget *m_enterToGrid = nullptr;
    QWidget *m_enterSaves = nullptr;
    EditSnapshot m_header;   // header boxes as loaded or saved
    bool m_shownOnce = false;
};

// The current-stock report of the editors' 查看库存.
inline QString current_stock_report_class()
{
    return QStringLiteral("Tfrm_jxc_kucunrep");
}
