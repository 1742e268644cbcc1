/*
 * Registers the sales documents, one descriptor each: quotation and order have no stock direction
 * or settlement side, shipment and return have both.
 */
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/GoodsDocuments.h"

namespace accountdb {

void register_sales_procedures()
{
    using L = DocType::Layout;
    using S = DocType::Stock;
    using P = DocType::Side;
    // base, prefix, kind, save layout, stock, settlement side, sign, cash
    register_document_type({QStringLiteral("jxc_xs_bj"), QStringLiteral("XB"), QStringLiteral("销售报价"), L::Order, S::None, P::None, 1, false});
    register_document_type({QStringLiteral("jxc_xs_yd"), QStringLiteral("XD"), QStringLiteral("销售订单"), L::Order, S::None, P::None, 1, false});
    register_document_type({QStringLiteral("jxc_xs_ck"), QStringLiteral("XC"), QStringLiteral("销售出库"), L::Full, S::Out, P::Receivable, 1, true});
    // Goods come back, so stock is In; the side stays Receivable with sign -1, matching
    // settled_sign, which gives -1 for a jxc_xs_th_zhu document.
    register_document_type({QStringLiteral("jxc_xs_th"), QStringLiteral("XT"), QStringLiteral("销售退货"), L::Full, S::In, P::Receivable, -1, true});
}

} // namespace accountdb
