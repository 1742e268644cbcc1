#pragma once

#include "settlement/family/CashDocEditor.h"

// The bank transfer editor, header only: an amount moved from one account
// (转出账户) to another (转入账户).
class BankDocEditor : public CashDocEditor
{
    Q_OBJECT
public:
    BankDocEditor(const CashDocDesc &desc, QWidget *owner);

    QComboBox *combox_zhid_c = nullptr, *combox_zhid_r = nullptr;
    QLineEdit *edit_je = nullptr;

protected:
    QWidget *buildHeader(QVBoxLayout *v) override;
    bool summaryBelow() const override { return false; }
    void fillLists() override;
    void clearForNew() override;
    void readHeader(const std::function<QString(const char *)> &f) override;
    bool validate() override;
    void write(db::Connection &c) override;

private:
    double m_je = 0;   // the amount as checked
};
