#pragma once

#include "documents/DocumentDesc.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QDialog;
class GoodsDocEditor;
namespace db {
class Dataset;
}

// How one goods document type differs from the others: everything a member
// of the goods-document family states about itself, as values. The editor,
// query list, column dialogs, cash dialog and pick dialog read it; a member
// class only fills one of these and names its companion dialogs.

// The two shapes of goods document: the trading documents (receipt, return,
// shipment, sales return) carry an invoice type, an invoice number and a
// payment date; the order shapes (purchase order, sales quotation, sales
// order) carry a delivery date and address instead.
enum class DocShape { Trading, Order };

// What reversing an approval tests before it asks.
enum class UnapproveGuards {
    None, // asks "真的要反审核吗？" and calls the procedure
    Documents // closed period, vouchers, settlement lines (and drawn batches when batchGuard)
};

// The business partner of a document: supplier or customer.
struct PartnerDesc
{
    QString table = QStringLiteral("zl_qy_gys");
    QString label = QStringLiteral("供应商：");
    QString listLabel = QStringLiteral("供应商名：");
    QString saveError = QStringLiteral("供应商为空或不正确,请重新选择");
    QString fillStatus = QStringLiteral("供应商不能为空");
    QString fillBox = QStringLiteral("供应商不能为空！");
};

// The source a document can be copied from (order into receipt, receipt
// into return, ...).
struct SourceDesc
{
    QString base; // source tables <base>_zhu / <base>_mx; empty: no copy
    DocShape shape = DocShape::Order;
    QString menuText; // pop-up item, e.g. "选择订单"
    QString needsPartner; // message when no partner is chosen
    // The copy of an order takes the order's delivery date as the payment
    // (collection) date instead of today.
    bool dueDateFromDelivery = false;
};

// Names, tables, datasets, template and layout come with DocumentDesc.
struct GoodsDocDesc : DocumentDesc
{
    DocShape shape = DocShape::Trading;
    PartnerDesc partner;
    bool sales = false; // sales defaults (units bit_xs, xs warehouse/attribute, selling price)

    // Header texts that differ.
    QString paymentDateLabel = QStringLiteral("付款日期：");
    QString phoneLabel = QStringLiteral("电话：");
    QString deliveryDateLabel = QStringLiteral("交货日期："); // order shape
    QString deliveryAddressLabel = QStringLiteral("交货地址："); // order shape
    QString invoiceListSql; // invoice types offered (field name)
    QString invoiceDefaultSql; // default invoice type (field zhi)
    QString attributePickSql = QStringLiteral("select name as zhi from zl_hk where bit_en=1 ");

    // Rules.
    bool closedPeriodGuard = true; // save, approve, unapprove, delete test bit_jz
    bool rowCommandsGuarded = true; // 增加行/删除行 test bit_jz too
    bool zeroQuantityCheck = true;
    QString zeroQuantityMessage = QStringLiteral("存在数量为0的货品，请重新录入");
    bool downArrowAppends = true; // down arrow outside column 0 appends a line (else selects column 0)
    bool rowAddSetsTax = true; // 增加行 gives the new line the invoice type's rate
    bool hintShowsColour = true; // goods hint grid has the h_color column
    UnapproveGuards unapproveGuards = UnapproveGuards::Documents;
    QString unapproveQuestion = QStringLiteral("真的要反审核吗？"); // asked without guards
    // settlementTable / settlementMessage (DocumentDesc): the unapproval's settlement guard.
    bool batchGuard = true; // unapproval refused once a batch was drawn from
    bool stockCheck = false; // approval (and cash settlement) checks the stock first

    bool linkColumns = true; // the line grid carries old_sl, old_dh, old_rq (30 columns; else 27)

    // Commands that exist for this type.
    bool cash = true;
    QString cashButtonText = QStringLiteral("现款[&K]");
    SourceDesc source;

    // Companion windows, created with the editor as owner, shown modally, freed.
    std::function<QDialog *(GoodsDocEditor *)> makeSelect;
    std::function<QDialog *(GoodsDocEditor *)> makeColumnSettings;
    std::function<QDialog *(GoodsDocEditor *)> makeCash;
    std::function<QDialog *(GoodsDocEditor *)> makePick;

    bool trading() const { return shape == DocShape::Trading; }
};

// The query list's and the pick dialog's statement for a document type:
// the distinct header rows with totals, optionally filtered.
struct ListFilters
{
    QString dh, contact, partner, goods, people, memo;
    QString begin, end; // yyyy-MM-dd
};

// A document list's statement up to " where 1=1": "select" and the header
// `columns`, the header, its partner (`partnerJoin`, the join's text),
// outlet and users, and, when `lines` (a goods, people or memo filter is
// given), "select distinct" and the lines with their goods, department,
// salesperson and warehouse.
QString document_list_select(const QString &columns, const QString &base, const QString &partnerJoin, bool lines);
bool document_list_reads_lines(const ListFilters &f);
// The list statement of a type (with '?' binds appended to `binds`).
QString document_list_sql(
    const QString &base, DocShape shape, const QString &partnerTable, const ListFilters &f, QVariantList *binds);
// The 30 line columns of a type's lines, for one document (bound number).
// `asSource`: the link columns are filled from the source (old_sl = h_sl,
// old_dh = dh, old_rq = the source's date).
// `linkColumns` false leaves old_sl, old_dh and old_rq out (27 columns).
QString document_lines_sql(const QString &base, const QString &partnerTable, bool asSource, bool linkColumns = true);
// The header joined with its lines, for one document (bound number).
QString document_header_sql(const QString &base, DocShape shape, const QString &partnerTable, bool asSource);
