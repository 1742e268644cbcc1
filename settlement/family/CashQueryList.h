#pragma once

#include "documents/lists/DocumentQueryList.h"
#include "settlement/family/CashDocDesc.h"

#include <QHash>

class DateEdit;

// 单据查询 of the bank, income and expense editors: documents of a date range
// with optional text filters (the description's filter table); prints,
// exports, sets its columns and hands the chosen number to its editor.
class CashQueryList : public DocumentQueryList
{
    Q_OBJECT
public:
    CashQueryList(const CashListDesc &desc, QWidget *editor, std::function<void(const QString &)> open);

    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QWidget *filter(const QString &objectName) const { return m_filters.value(objectName); }
    void setFilterText(const QString &objectName, const QString &text);

public slots:
    void Action_col_setExecute();

protected:
    void showFilters() override;
    void resetFilters() override;
    QString listSql(QVariantList &binds) const override;

private:
    QString filterText(const QString &objectName) const;

    CashListDesc m_desc;
    QHash<QString, QWidget *> m_filters;
};
