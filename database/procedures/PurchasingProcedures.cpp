/*
 * Registers the purchasing documents, one descriptor each; base plus "_zhu" is the header name
 * under which ProcSupport.cpp keeps the kind's guard row.
 */
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/GoodsDocuments.h"

namespace accountdb {

void register_purchasing_procedures()
{
    using L = DocType::Layout;
    using S = DocType::Stock;
    using P = DocType::Side;
    // base, prefix, kind, save layout, stock, settlement side, sign, cash
    register_document_type({QStringLiteral("jxc_cg_yd"), QStringLiteral("CD"), QStringLiteral("采购订单"), L::Order, S::None, P::None, 1, false});
    register_document_type({QStringLiteral("jxc_cg_rk"), QStringLiteral("CR"), QStringLiteral("采购入库"), L::Full, S::In, P::Payable, 1, true});
    // Counterpart of the receipt on the same payable side: stock Out instead of In, sign -1
    // instead of 1.
    register_document_type({QStringLiteral("jxc_cg_th"), QStringLiteral("CT"), QStringLiteral("采购退货"), L::Full, S::Out, P::Payable, -1, true});
}

} // namespace accountdb
