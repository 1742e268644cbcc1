#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Dataset;
}

// How a member reads its definition row (see the family's README).
enum class RepLookup {
    Plain, // sqlstr as stored
    Token, // |qcrq| and |qmrq| replaced by the dates shown, "|" by a quote
    Level, // every digit 4 replaced by the chosen category code length
};

// Which set of condition inputs and fragments a member has.
enum class RepShape {
    Goods, // documents with goods lines: canonical conditions, outlet restriction
    Stock, // stock reports: goods conditions, no outlet restriction
    Ledger, // payables and receivables: unqualified columns, own outlet choice
    Cash, // income and expense: columns of alias V, level form
};

// A field of the custom condition (自定义条件): the text offered, the column
// compared and whether the value is a number.
struct RepCustomField
{
    QString caption;
    QString column;
    bool numeric = false;
};

// What a member of the report-form family states about itself.
struct RepDesc
{
    QString className; // Tfrm_jxc_cg_ydrep
    QString caption; // 采购订单报表
    QString table; // its definition table
    QString kind; // kind filter of the shared tables; empty: none
    RepLookup lookup = RepLookup::Plain;
    RepShape shape = RepShape::Goods;
    QString defaultType = QStringLiteral("明细表");
    std::function<db::Dataset *()> dataset;
    QString partnerLabel; // empty: no partner input
    QString partnerSql;
    QString partnerTable; // zl_qy_gys or zl_qy_kehu: a picked caption's code
    QList<RepCustomField> customFields; // empty: no custom condition
    bool customEmptyItem = false; // the field list starts with an empty item
    bool applyRights = true;
    bool smallToBig = true; // the templates may call SmallTOBig
    QString setCaption = QStringLiteral("列设置");
    // Stock reports.
    bool stockDates = false; // history and in/out
    bool stockInOut = false; // strict date range on K.rq and the fixed ordering
    // Sales profit: returns part, 综合/销售/退货 choice, percentage columns.
    bool profit = false;
    // Payables and receivables.
    QString balanceType; // the type that gets no date condition
    QStringList ywKinds;
    // Income and expense: the category list.
    QString kindSql;
};
