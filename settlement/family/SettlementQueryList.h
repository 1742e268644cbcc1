#pragma once

#include "documents/lists/DocumentQueryList.h"
#include "settlement/family/SettlementDesc.h"

class DateEdit;
class QComboBox;
class QLineEdit;

// The settlement query list (单据查询): stored settlements by date range and
// text filters; prints or exports the list and opens one in the editor.
class SettlementQueryList : public DocumentQueryList
{
    Q_OBJECT
public:
    SettlementQueryList(const SettlementDesc &desc, SettlementEditor *editor);

    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QLineEdit *Edit_dh = nullptr, *Edit_rq_ym = nullptr, *Edit_zy_info = nullptr;
    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;

    const SettlementDesc &desc() const { return m_desc; }

protected:
    void showFilters() override;
    void resetFilters() override;
    QString listSql(QVariantList &binds) const override;
    QDialog *makeColumnSettings() override;

private:
    SettlementDesc m_desc;
};
