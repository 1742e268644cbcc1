#pragma once

#include "settlement/family/BankDocEditor.h"
#include "settlement/family/CategoryDocEditor.h"

// 银行存取款: an amount moved from one account to another.
class Tfrm_a_bank_zhu : public BankDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_a_bank_zhu(QWidget *owner);
};

// 其他收入: income other than sales, by income category.
class Tfrm_a_qtsr_zhu : public CategoryDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_a_qtsr_zhu(QWidget *owner);
};

// 费用开支: expenses by expense category, optionally naming a customer.
class Tfrm_a_fykz_zhu : public CategoryDocEditor
{
    Q_OBJECT
public:
    explicit Tfrm_a_fykz_zhu(QWidget *owner);
};
