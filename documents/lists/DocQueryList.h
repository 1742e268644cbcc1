#pragma once

#include "documents/goods/GoodsDocDesc.h"
#include "documents/lists/DocumentQueryList.h"

class DocListFilters;
class DocQueryList;
class GoodsDocEditor;

// What a goods or stock document query list states about itself: the
// common values, its tables and partner, and the statement for the filter
// values (by default document_list_sql over base, shape and partner).
struct DocListDesc : QueryListDesc
{
    DocListDesc();

    QString base; // document tables
    DocShape shape = DocShape::Trading;
    QString partnerTable = QStringLiteral("zl_qy_gys");
    QString partnerLabel = QStringLiteral("供应商名：");
    std::function<QString(const ListFilters &, QVariantList *)> sql; // empty: document_list_sql
    std::function<QDialog *(DocQueryList *)> makeColumnSettings; // the member's class of it
};

// The query list (单据查询) of a goods or stock document type: finds stored
// documents by date range and the text filters of DocListFilters, prints or
// exports the list, sets its columns and opens one document in the editor
// that opened it.
class DocQueryList : public DocumentQueryList
{
    Q_OBJECT
public:
    DocQueryList(const DocListDesc &desc, GoodsDocEditor *editor);

    DocListFilters *filters = nullptr;

protected:
    // A list whose editor is not a goods editor: `open` shows the number.
    DocQueryList(const DocListDesc &desc, QWidget *editor, OpenDocument open);

    void showFilters() override;
    void resetFilters() override;
    QString listSql(QVariantList &binds) const override;
    QDialog *makeColumnSettings() override;

private:
    DocListDesc m_desc;
};
