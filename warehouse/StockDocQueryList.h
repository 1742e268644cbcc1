#pragma once

#include "documents/lists/DocQueryList.h"
#include "warehouse/StockDocEditor.h"

// The query list (单据查询) of the transfers or the stock-takings: the goods
// list with the stock statement (the member's description names it, with
// its dataset, files and footers); it loads one document into its editor.
class StockDocQueryList : public DocQueryList
{
    Q_OBJECT
public:
    StockDocQueryList(const DocListDesc &desc, StockDocEditor *editor);
};

// The list statement of a kind for the filter values (binds appended).
QString stock_doc_list_sql(StockDocKind kind, const ListFilters &f, QVariantList *binds);
