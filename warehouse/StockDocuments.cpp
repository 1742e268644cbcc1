#include "warehouse/StockDocuments.h"

#include "core/DataModules.h"
#include "documents/lists/DocColumnSettings.h"

StockDocDesc Tfrm_jxc_kc_db_zhu::documentDesc()
{
    StockDocDesc s;
    s.kind = StockDocKind::Transfer;
    s.className = QStringLiteral("Tfrm_jxc_kc_db_zhu");
    s.caption = QStringLiteral("调拨单");
    s.base = QStringLiteral("jxc_kc_db");
    s.prefix = QStringLiteral("DB");
    s.ywKind = QStringLiteral("调拨");
    s.pickerKind = QStringLiteral("仓库调拨");
    s.templateName = QStringLiteral("JXC_KC_DB.frf");
    s.layoutName = QStringLiteral("jxc_kc_db");
    s.lineDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_db_mx; };
    s.printDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_db_zhu; };
    s.makeSelect = [](StockDocEditor *e) { return new Tfrm_jxc_kc_db_select(e); };
    s.makeColumnSettings = [](StockDocEditor *e) {
        return new DocColumnSettings(
            QStringLiteral("Tfrm_jxc_kc_db_set"), e, e->DBGridEh1, QStringLiteral("jxc_kc_db"),
            [e] { e->Action_showExecute(); }, 23);
    };
    return s;
}

Tfrm_jxc_kc_db_zhu::Tfrm_jxc_kc_db_zhu(QWidget *owner)
    : StockDocEditor(documentDesc(), owner)
{
}

StockDocDesc Tfrm_jxc_kc_pd_zhu::documentDesc()
{
    StockDocDesc s;
    s.kind = StockDocKind::Count;
    s.className = QStringLiteral("Tfrm_jxc_kc_pd_zhu");
    s.caption = QStringLiteral("盘点单");
    s.base = QStringLiteral("jxc_kc_pd");
    s.prefix = QStringLiteral("PD");
    s.ywKind = QStringLiteral("盘点");
    s.pickerKind = QStringLiteral("仓库盘点");
    s.templateName = QStringLiteral("JXC_KC_PD.frf");
    s.layoutName = QStringLiteral("jxc_kc_pd");
    s.lineDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_pd_mx; };
    s.printDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_pd_zhu; };
    s.makeSelect = [](StockDocEditor *e) { return new Tfrm_jxc_kc_pd_select(e); };
    s.makeColumnSettings = [](StockDocEditor *e) {
        auto *d = new DocColumnSettings(
            QStringLiteral("Tfrm_jxc_kc_pd_set"), e, e->DBGridEh1, QStringLiteral("jxc_kc_pd"),
            [e] { e->Action_showExecute(); }, 17);
        d->resize(d->width(), 575);
        return d;
    };
    return s;
}

Tfrm_jxc_kc_pd_zhu::Tfrm_jxc_kc_pd_zhu(QWidget *owner)
    : StockDocEditor(documentDesc(), owner)
{
}

DocListDesc Tfrm_jxc_kc_db_select::listDesc()
{
    DocListDesc s;
    s.className = QStringLiteral("Tfrm_jxc_kc_db_select");
    s.dataset = [] { return &DM_JXC_KC->ADOQ_jxc_kc_db_select; };
    s.layoutName = QStringLiteral("jxc_kc_db_select");
    s.templateName = QStringLiteral("JXC_KC_DB_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_kc_db_select_set");
    s.sql = [](const ListFilters &f, QVariantList *binds) { return stock_doc_list_sql(StockDocKind::Transfer, f, binds); };
    return s;
}

Tfrm_jxc_kc_db_select::Tfrm_jxc_kc_db_select(StockDocEditor *editor)
    : StockDocQueryList(listDesc(), editor)
{
}

DocListDesc Tfrm_jxc_kc_pd_select::listDesc()
{
    DocListDesc s;
    s.className = QStringLiteral("Tfrm_jxc_kc_pd_select");
    s.dataset = [] { return &DM_JXC_KC->adoq_jxc_kc_pd_select; };
    s.layoutName = QStringLiteral("jxc_kc_pd_select");
    s.templateName = QStringLiteral("JXC_KC_PD_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_kc_pd_select_set");
    s.footers = { 3 };
    s.sql = [](const ListFilters &f, QVariantList *binds) { return stock_doc_list_sql(StockDocKind::Count, f, binds); };
    return s;
}

Tfrm_jxc_kc_pd_select::Tfrm_jxc_kc_pd_select(StockDocEditor *editor)
    : StockDocQueryList(listDesc(), editor)
{
}
