#pragma once

#include "documents/LineDocumentEditor.h"
#include "settlement/family/SettlementDesc.h"

class HintPanel;
class QFrame;

// The settlement editor: a header naming the partner and how the lines are
// settled, and lines that each settle one open business document (receipt,
// return, shipment) by a payment and a discount. The database keeps every
// balance; the editor proposes the open amount and sends what the grid
// holds. It stands on the line-document base and states its header, the
// document-number hint, its checks and its save call; approval refuses a
// changed settlement, unapproval tests the accounting period.
class SettlementEditor : public LineDocumentEditor
{
    Q_OBJECT
public:
    SettlementEditor(const SettlementDesc &desc, QWidget *owner);
    ~SettlementEditor() override;

    const SettlementDesc &desc() const { return m_desc; }

    QComboBox *combox_kid = nullptr, *combox_bit_yf = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;
    QLineEdit *edit_rq_ym = nullptr, *edit_fp_no = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;

public slots:
    void Action_show() { Action_showExecute(); }
    void Action_show_qx() { Action_show_qxExecute(); }
    bool Action_shfExecute() { return tb_bit_shfClick(); }
    void N12Click();
    void N13Click();

    // Picking a business document for the current line.
    void lookUp() override;
    void hintStep();
    void loadHints(const QString &fragment);
    void fillLine();

protected:
    void buildHeader(QWidget *top) override;
    void buildFooter(QWidget *bottom) override;
    void afterBuild() override;
    void enterBody() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void beforeShow() override;
    void showLayout() override;
    void fillHeaderCombos() override;
    void setDefaultDates(const QDate &today) override;
    QString headerSql() const override;
    QString linesSql() const override;
    void clearForNew() override;
    int readHeader(const std::function<QString(const char *)> &t) override;

    bool validate() override;
    void write() override;
    void approveCall(const QString &time) override;
    // The lines' 已付/未付 (已收/未收) come from the settled documents, which
    // approval and unapproval move: read again from what is stored.
    void afterApprovalChanged() override;

    void initNewLine() override;
    // A line's 本次金额 and 折扣 take the sign of its document's 应付/应收
    // (negative for a return, as the settlement views list returns).
    int owedSign(int row) const override;
    void linePressed() override;
    bool lineKey(QKeyEvent *e) override;
    void listInFirstColumn() override;
    void Action_lk_hpExecute() override { N12Click(); }
    // 查看库存 opens the main window's stock report, as its menu item does.
    void Action_lk_kcExecute() override { N13Click(); }

private:
    void limitTextInput();

    SettlementDesc m_desc;
    HintPanel *m_hint = nullptr;
    // What a passed check found, for the save that follows.
    QString m_kid, m_bmid, m_sellid, m_zhid, m_fsid;
    int m_bitYf = 0;
};
