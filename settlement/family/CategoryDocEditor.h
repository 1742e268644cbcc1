#pragma once

#include "documents/LineDocumentEditor.h"
#include "settlement/family/CashDocDesc.h"

class HintPanel;
class QFrame;

// The income and expense editor: a header with an account, a payment
// method (and, for expenses, a customer) and lines of income or expense
// categories (zl_shzhi by bit_sh), each with an amount and a remark. It
// stands on the line-document base with the cash rules (cash_doc::rules)
// and states its header, the category hint of column 0, its checks and its
// save call.
class CategoryDocEditor : public LineDocumentEditor
{
    Q_OBJECT
public:
    CategoryDocEditor(const CategoryDocDesc &desc, QWidget *owner);
    ~CategoryDocEditor() override;

    const CategoryDocDesc &desc() const { return m_desc; }

    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;
    QLineEdit *edit_fp_no = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;

public slots:
    bool Action_shfExecute() { return tb_bit_shfClick(); }
    // Categories of the lines.
    void lookUp() override;
    void Action_zl_kind_tishiExecute() { lineDoubleClicked(); }
    void Action_zl_kind_fillExecute();

protected:
    void buildHeader(QWidget *top) override;
    void buildFooter(QWidget *bottom) override;
    void afterBuild() override;
    void beforeShow() override;
    void showLayout() override;
    void fillHeaderCombos() override;
    QString headerSql() const override { return m_desc.loadSql; }
    QString linesSql() const override { return m_desc.linesSql; }
    void clearForNew() override;
    int readHeader(const std::function<QString(const char *)> &t) override;
    bool validate() override;
    void write() override;
    void initNewLine() override;
    void listInFirstColumn() override;

private:
    void loadHints(const QString &text);
    void kindMissing();

    CategoryDocDesc m_desc;
    HintPanel *m_hint = nullptr;
};
