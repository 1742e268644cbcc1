#pragma once

#include "documents/DocumentDesc.h"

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

// What every cash document editor states about itself besides the values
// of every document (DocumentDesc: names, base, prefix, numbering, template,
// print rows): the bank transfer (header only) uses these values as they
// are, the income and expense editors add their lines (CategoryDocDesc).
struct CashDocDesc : DocumentDesc
{
    QString save;                   // a_bank_save
    QString loadSql;                // header (joined with lines), bind: number
    CashListDesc list;
};

// What an income or expense editor states besides: its lines of categories
// (DocumentDesc: ywKind the save's business kind, layoutName, lineDataset).
struct CategoryDocDesc : CashDocDesc
{
    int bitSh = 1;                  // categories offered: 1 income, 0 expense
    bool customer = false;          // expense: header names a customer
    bool saveWithKid = false;       // the save procedure takes kid after memo
    QString kindMissing, kindBad, noLines;
    QString linesSql;               // bind: number
};

const CashDocDesc &bank_desc();
const CategoryDocDesc &income_desc();
const CategoryDocDesc &expense_desc();
