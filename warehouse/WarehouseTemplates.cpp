/*
 * Builds the default print layouts of the warehouse windows in code and pairs each with a file
 * name. One function per document or list fills a description with captions, data fields and
 * columns, using two small helpers, and the report engine's maker turns it into a template. The
 * functions share no state, so each call to the public one builds the whole set afresh.
 */
#include "warehouse/WarehouseTemplates.h"

#include "report/DefaultTemplate.h"

namespace warehouse_templates {

namespace {
// Field names are read as Latin-1 and so must stay plain ASCII, while captions are UTF-8 because
// they hold Chinese. The two flags sit side by side as plain bools: numeric comes first, then sum,
// and swapping them still compiles.
report::DefaultColumn col(const char *field, const char *caption, bool numeric = false, bool sum = false, double width = 0)
{
    report::DefaultColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.numeric = numeric;
    c.sum = sum;
    c.width = width;
    return c;
}

// Takes the caption first, the reverse of col(); both are plain strings, so a swap compiles
// unnoticed. The result is filled by position and depends on the member order of DefaultField.
report::DefaultField fld(const char *caption, const char *field, const char *format = "")
{
    return { QString::fromUtf8(caption), QString::fromLatin1(field), QString::fromLatin1(format) };
}

report::ReportTemplate transfer()
{
    report::DefaultTemplateDesc s;
    s.title = QStringLiteral("调拨单");
    s.header = { fld("单号", "dh"), fld("日期", "rq", "yyyy-MM-dd"), fld("供应商", "caption"), fld("联系人", "lxr"),
        fld("部门", "bmname"), fld("经办人员", "y_name") };
    // The fields ending in _m are the receiving warehouse and attribute; those without it are the
    // issuing side. Quantity and amount are summed, but the unit price is not, since added prices
    // mean nothing.
    s.columns = { col("h_code", "货品编码", false, false, 20), col("h_name", "货品名称", false, false, 26),
        col("jy_h_jldw", "单位", false, false, 10), col("ck_name", "调出仓库", false, false, 18),
        col("hk_name", "调出属性", false, false, 14), col("ck_name_m", "调入仓库", false, false, 18),
        col("hk_name_m", "调入属性", false, false, 14), col("jy_h_sl", "数量", true, true, 14),
        col("jy_h_dj", "单价", true, false, 14), col("mx_h_je", "金额", true, true, 20) };
    s.capitalField = QStringLiteral("mx_h_je");
    s.footer = { fld("摘要", "zhaiyao"), fld("制单人", "username"), fld("审核人", "shname") };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate count()
{
    report::DefaultTemplateDesc s;
    s.title = QStringLiteral("盘点单");
    s.header = { fld("单号", "dh"), fld("日期", "rq", "yyyy-MM-dd"), fld("供应商", "caption"), fld("部门", "bmname"),
        fld("经办人员", "y_name") };
    // The difference comes from the data, not from a calculation here: book 10 and counted 8 at
    // price 5 should arrive as -2 and -10.
    s.columns = { col("h_code", "货品编码", false, false, 20), col("h_name", "货品名称", false, false, 28),
        col("h_jldw", "单位", false, false, 10), col("ck_name", "仓库", false, false, 18),
        col("hk_name", "属性", false, false, 14), col("kc_sl", "账面数量", true, true, 16),
        col("pd_sl", "盘点数量", true, true, 16), col("h_sl", "差异数量", true, true, 16),
        col("h_dj", "单价", true, false, 14), col("mx_h_je", "差异金额", true, true, 20) };
    s.capitalField = QStringLiteral("mx_h_je");
    s.footer = { fld("摘要", "zhaiyao"), fld("制单人", "username"), fld("审核人", "shname") };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate transferList()
{
    report::DefaultTemplateDesc s;
    s.title = QStringLiteral("调拨单据查询");
    // A list sets no header, footer or capital field, so those keep the description's defaults.
    s.columns = { col("dh", "单号", false, false, 30), col("rq", "日期", false, false, 30),
        col("k_name", "供应商", false, false, 36), col("lxr", "联系人", false, false, 16),
        col("h_je", "金额", true, true, 22), col("wd", "网点", false, false, 16),
        col("username", "制单人", false, false, 16), col("shname", "审核人", false, false, 16) };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate countList()
{
    report::DefaultTemplateDesc s;
    s.title = QStringLiteral("盘点单据查询");
    s.columns = { col("dh", "单号", false, false, 30), col("rq", "日期", false, false, 30),
        col("k_name", "供应商", false, false, 36), col("h_je", "金额", true, true, 22), col("wd", "网点", false, false, 16),
        col("username", "制单人", false, false, 16), col("shname", "审核人", false, false, 16),
        col("zhaiyao", "摘要", false, false, 24) };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate openingStock()
{
    report::DefaultTemplateDesc s;
    s.title = QStringLiteral("库存初始化");
    s.columns = { col("ck_name", "仓库", false, false, 18), col("h_code", "货品编码", false, false, 20),
        col("h_name", "货品名称", false, false, 28), col("hk_name", "属性", false, false, 14),
        col("jy_h_jldw", "交易单位", false, false, 12), col("jy_h_sl", "交易数量", true, false, 16),
        col("h_jldw", "基本单位", false, false, 12), col("h_sl", "库存数量", true, true, 16),
        col("h_dj", "成本价", true, false, 16), col("h_je", "库存金额", true, false, 20),
        col("dh", "单号", false, false, 26) };
    // Totalled as the window's footer totals: the stock quantity (its other
    // total, of the unit ratio, is no figure to put on paper).
    return report::makeDefaultTemplate(s);
}
} // namespace

// The last file name is Chinese, so the source must stay UTF-8 for it to match the file under
// rep/.
QList<Shipped> all()
{
    return { { QStringLiteral("JXC_KC_DB.frf"), transfer() }, { QStringLiteral("JXC_KC_PD.frf"), count() },
        { QStringLiteral("JXC_KC_DB_SELECT.frf"), transferList() },
        { QStringLiteral("JXC_KC_PD_SELECT.frf"), countList() }, { QStringLiteral("库存初始化.frf"), openingStock() } };
}

} // namespace warehouse_templates
