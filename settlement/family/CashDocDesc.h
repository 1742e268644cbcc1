#pragma once

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;
class CashQueryList;
namespace db {
class Dataset;
}

// One filter of a cash query list: a line edit or an editable combo box;
// its fragment ends with '?' and receives '%text%' (or the text, exact).
struct CashListFilter
{
    QString objectName;
    QString label;
    QString comboSql;   // empty: a line edit
    QString fragment;   // " and Zh.dh like ?"
    bool exact = false;
};

// What a cash query list (单据查询 of the bank, income and expense editors) states.
struct CashListDesc
{
    QString className, setClassName;
    QString sql;                    // select ... where 1=1 (no filters)
    QList<CashListFilter> filters;  // after the two dates
    QString layoutName, templateName;
    int sumColumn = 4;
    bool smallToBig = true;
    std::function<db::Dataset *()> dataset;
};

// What every cash document editor states about itself: the bank transfer
// (header only) uses these values as they are, the income and expense
// editors add their lines (CategoryDocDesc).
struct CashDocDesc
{
    QString className, caption;
    QString header;                 // a_bank_zhu: procedures <header>_en, _en_f, _del
    QString numbering, save;        // a_bank_zhu_dh, a_bank_save
    QString prefix;                 // BK
    QString templateName;
    QString loadSql;                // header (joined with lines), bind: number
    std::function<db::Dataset *()> printDataset;
    CashListDesc list;
};

// What an income or expense editor states besides: its lines of categories.
struct CategoryDocDesc : CashDocDesc
{
    QString lines;                  // a_qtsr_mx
    QString ywKind;                 // 其他收入
    int bitSh = 1;                  // categories offered: 1 income, 0 expense
    bool customer = false;          // expense: header names a customer
    bool saveWithKid = false;       // the save procedure takes kid after memo
    QString kindMissing, kindBad, noLines;
    QString layoutName;
    QString linesSql;               // bind: number
    std::function<db::Dataset *()> lineDataset;
};

const CashDocDesc &bank_desc();
const CategoryDocDesc &income_desc();
const CategoryDocDesc &expense_desc();
