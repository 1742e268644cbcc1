#pragma once

#include "documents/DocumentEditor.h"
#include "settlement/family/CashDocDesc.h"

// The bank transfer editor, header only: an amount moved from one account
// (转出账户) to another (转入账户). It stands on the document base with the
// cash rules (cash_doc::rules) and states its header, its checks (the
// same-account refusal) and its save call; Enter in 经办人员 saves.
class BankDocEditor : public DocumentEditor
{
    Q_OBJECT
public:
    BankDocEditor(const CashDocDesc &desc, QWidget *owner);

    const CashDocDesc &desc() const { return m_desc; }

    QComboBox *combox_zhid_c = nullptr, *combox_zhid_r = nullptr;
    QLineEdit *edit_je = nullptr, *edit_fp_no = nullptr;

public slots:
    bool Action_shfExecute() { return tb_bit_shfClick(); }

protected:
    void buildHeader(QWidget *top) override;
    void buildBody(QVBoxLayout *v) override;
    void buildFooter(QWidget *bottom) override;
    void beforeShow() override;
    void fillHeaderCombos() override;
    QString headerSql() const override { return m_desc.loadSql; }
    void clearForNew() override;
    int readHeader(const std::function<QString(const char *)> &t) override;
    bool validate() override;
    void write() override;

private:
    CashDocDesc m_desc;
    double m_je = 0; // the amount as checked
};
