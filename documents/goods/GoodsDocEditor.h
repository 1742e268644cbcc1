#pragma once

#include "documents/LineDocumentEditor.h"
#include "documents/goods/GoodsDocDesc.h"
#include "documents/goods/GoodsLineEngine.h"
#include "masterdata/GoodsPickTarget.h"

// The goods document editor: one business document with goods lines. Every
// member (purchase order, receipt, return; the sales documents) is this
// window configured by its GoodsDocDesc; the widgets and commands carry the
// same object names in every member. What it adds to the line-document
// base: the two header shapes (trading: invoice type, number and payment
// date; order: delivery date and address), copying a source document
// (Edit_old_dh, N4), the cash settlement (tb_xk), the invoice type's tax
// columns, the goods line engine (GoodsDocLines.cpp) and its save, approval
// and stock check (GoodsDocProtocol.cpp).
class GoodsDocEditor : public LineDocumentEditor, public GoodsPickTarget
{
    Q_OBJECT
public:
    GoodsDocEditor(const GoodsDocDesc &desc, QWidget *owner);
    ~GoodsDocEditor() override;

    const GoodsDocDesc &desc() const { return m_desc; }

    // Header.
    QComboBox *combox_kid = nullptr;
    QLineEdit *edit_lxr = nullptr;
    QLineEdit *edit_tel = nullptr;
    QComboBox *combox_ckid = nullptr;
    DateEdit *dtp_fk_rq = nullptr; // trading shape: payment date
    QLineEdit *edit_fp_no = nullptr; // trading shape: invoice number
    QComboBox *combox_tid = nullptr; // trading shape: invoice type
    DateEdit *dtp_jh_rq = nullptr; // order shape: delivery date
    QLineEdit *edit_jh_dz = nullptr; // order shape: delivery address
    QLineEdit *Edit_old_dh = nullptr; // hidden: number of the source to copy

    // Hint panels.
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;
    QFrame *Panel_sl_tishi = nullptr;
    DataGrid *DBGridEh_sl_tishi = nullptr;
    QFrame *Panel_dj_tishi = nullptr;
    DataGrid *DBGridEh2 = nullptr;

    // Commands of the family.
    QToolButton *tb_xk = nullptr, *tb_link = nullptr;
    QAction *N4 = nullptr;

    // State.
    bool stock_short = false; // the last stock check found a shortage
    QString tax_rate = QStringLiteral("0"); // rate of the current invoice type

public slots:
    void Action_show_mxExecute();
    void Action_show_setExecute();
    void Action_show_zhuExecute();
    void Action_addExecute() override;
    bool Action_shfExecute();
    void Action_xkExecute();
    void Action_lk_hpExecute() override;
    void Action_lk_dhExecute();

    // Line engine.
    void Action_zl_hp_tishiExecute();
    void Action_zl_hp_fillExecute();
    void Action_zl_hp_fill_xuanzeExecute(QObject *sender) override;
    void Action_zl_sl_tishiExecute();
    void Action_zl_dj_tishiExecute();
    void Action_mouse_clickExecute() override;
    void combox_tidChange();

public:
    // The approval stock check over the document's stored lines: the number
    // of short lines (listed in Panel_err); sets stock_short when above 0
    // and clears it otherwise. Throws db::DbError.
    int stock_check();
    // Closed-period guard: true when the document's period is closed (the
    // message was shown).
    bool periodClosed();
    // Saves pending line changes before a command that needs the stored
    // document (approval, cash settlement). False when the save did not
    // succeed (its text is in Panel_err).
    bool saveIfChanged();
    // The stock check without its message box (for a caller inside a unit
    // of work, which shows the box after it ended).
    int countShortLines();
    using DocumentEditor::showShortageBox;

protected:
    void documentButtons(DocumentCommands &c) override;
    void unapproveClicked() override;
    void lineButtons(DocumentCommands &c) override;
    void extraMenuItems(DocumentCommands &c) override;
    void buildHeader(QWidget *top) override;
    void buildFooter(QWidget *bottom) override;
    void afterBuild() override;
    void beforeShow() override;
    void showLines() override;
    void showLayout() override;
    void fillHeaderCombos() override;
    void setDefaultDates(const QDate &today) override;
    QString headerNumber() const override;
    QString headerSql() const override;
    QString printSql() const override;
    int readHeader(const std::function<QString(const char *)> &t) override;
    void afterHeader() override;
    QString linesSql() const override;
    bool validate() override;
    void write() override;
    bool stockShort() override;
    void approveCall(const QString &time) override;
    void initNewLine() override;
    void linePressed() override;
    void lookUp() override;
    void downInFirstColumn() override;
    void listInFirstColumn() override;

private:
    static EditorRules editorRules(const GoodsDocDesc &desc);
    static GoodsLineLayout lineLayout(const GoodsDocDesc &desc);
    bool fromSource() const;
    // Header boxes and line cells hold no more than their columns store
    // (GoodsDocTextLimits.cpp): limits while typing, refusal before saving.
    void limitTextInput();
    bool textsFit();
    void fillLine(
        const QString &code, const QString &name, const QString &model, const QString &unit, const QString &refPrice);
    void setTaxColumnsVisible();

    GoodsDocDesc m_desc;
    QString m_kid; // the partner of the last validation
    std::unique_ptr<GoodsLineEngine> m_engine;
};

// The current-stock report of the editors' 查看库存.
inline QString current_stock_report_class()
{
    return QStringLiteral("Tfrm_jxc_kucunrep");
}
