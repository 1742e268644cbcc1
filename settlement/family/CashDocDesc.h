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

// What a header-only (bank) or category-line (income, expense) cash
// document editor states about itself.
struct CashDocDesc
{
    enum class Shape { HeaderOnly, CategoryLines };
    Shape shape = Shape::CategoryLines;
    QString className, caption;
    QString header, lines;          // a_qtsr_zhu, a_qtsr_mx
    QString numbering, save;        // A_qtsr_zhu_dh, a_qtsr_save
    QString prefix, ywKind;         // QT, 其他收入
    int bitSh = 1;                  // categories offered: 1 income, 0 expense
    bool customer = false;          // expense: header names a customer
    bool saveWithKid = false;       // the save procedure takes kid after memo
    QString kindMissing, kindBad, noLines;
    QString layoutName, templateName;
    QString loadSql;                // header (joined with lines), bind: number
    QString linesSql;               // bind: number
    std::function<db::Dataset *()> lineDataset, printDataset;
    CashListDesc list;
};

const CashDocDesc &bank_desc();
const CashDocDesc &income_desc();
const CashDocDesc &expense_desc();
