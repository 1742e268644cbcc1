/*
 * Builds the printable layouts of the sales documents and of their query lists. all() describes
 * each printout by a Kind, and document() or list() turns it into a title, columns and a field for
 * the amount in capitals, then hands the result to makeDefaultTemplate(). A document and its list
 * have separate Kinds, so a caption changed for one must be changed for the other to keep them
 * alike.
 */
#include "sales/SalesTemplates.h"

#include "report/DefaultTemplate.h"

namespace sales_templates {

namespace {

// Field names go through fromLatin1 and so have to stay within Latin-1, while captions are read as
// UTF-8 and may be Chinese.
report::DefaultColumn col(const char *field, const char *caption, bool numeric = false, bool sum = false,
    double width = 0)
{
    report::DefaultColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.numeric = numeric;
    c.sum = sum;
    c.width = width;
    return c;
}

report::DefaultField fld(const char *caption, const char *field, const char *format = "")
{
    return { QString::fromUtf8(caption), QString::fromLatin1(field), QString::fromLatin1(format) };
}

// What differs between the sales documents' printouts.
struct Kind
{
    const char *title;
    bool trading; // invoice fields; else delivery fields
    const char *dueDate = "收款日期"; // trading: the fk_rq caption
    const char *deliveryDate = "交货日期"; // order shape
    const char *deliveryAddress = "交货地址";
};

// The header starts with six common fields; a trading document adds ticket number, type and due
// date, the others add delivery date and address. Columns and footer do not depend on the Kind.
report::ReportTemplate document(const Kind &k)
{
    report::DefaultTemplateDesc s;
    s.title = QString::fromUtf8(k.title);
    s.header = { fld("单号", "dh"), fld("日期", "rq", "yyyy-MM-dd"), fld("客户", "caption"), fld("联系人", "lxr"),
        fld("电话", "tel"), fld("仓库", "ck_name") };
    if (k.trading)
        s.header << fld("票号", "fp_no") << fld("类型", "t_name") << fld(k.dueDate, "fk_rq", "yyyy-MM-dd");
    else
        s.header << fld(k.deliveryDate, "jh_rq", "yyyy-MM-dd") << fld(k.deliveryAddress, "jh_dz");
    s.columns = { col("h_code", "货品编码", false, false, 22), col("h_name", "货品名称", false, false, 30),
        col("h_xh", "型号", false, false, 18), col("jy_h_jldw", "单位", false, false, 12),
        col("jy_h_sl", "数量", true, true, 16), col("jy_h_dj", "单价", true, false, 16),
        col("zk_bl", "折扣%", true, false, 14), col("mx_h_je", "金额", true, true, 22),
        col("HT_je", "含税金额", true, true, 24) };
    s.capitalField = QStringLiteral("HT_je");
    s.footer = { fld("摘要", "zhaiyao"), fld("制单人", "username"), fld("审核人", "shname") };
    return report::makeDefaultTemplate(s);
}

// Trading decides only one column here, ticket number or delivery address. Both are 16 wide, so
// the nine widths add up to 194 either way.
report::ReportTemplate list(const Kind &k)
{
    report::DefaultTemplateDesc s;
    s.title = QString::fromUtf8(k.title);
    s.columns = { col("dh", "单号", false, false, 30), col("rq", "日期", false, false, 22),
        col("k_name", "客户", false, false, 36), col("lxr", "联系人", false, false, 16) };
    if (k.trading)
        s.columns << col("fp_no", "票号", false, false, 16);
    else
        s.columns << col("jh_dz", k.deliveryAddress, false, false, 16);
    s.columns << col("h_je", "金额", true, true, 20) << col("t_je", "税额", true, true, 16)
              << col("ys_je", "应收金额", true, true, 22) << col("shname", "审核人", false, false, 16);
    s.capitalField = QStringLiteral("ys_je");
    return report::makeDefaultTemplate(s);
}

} // namespace

QList<doc_templates::Shipped> all()
{
    const Kind shipment { "销售出库单", true };
    // The third value replaces only the due-date caption; the delivery captions keep their
    // defaults.
    const Kind ret { "销售退货单", true, "付款日期" };
    const Kind order { "销售订单", false };
    // Initialisation is positional, so the due-date place has to be filled to reach the two
    // delivery captions. With trading false that caption is not printed.
    const Kind quotation { "销售报价单", false, "", "送货日期", "送货地址" };
    const Kind shipmentList { "销售出库单据查询", true };
    const Kind returnList { "销售退货单据查询", true };
    const Kind orderList { "销售订单查询", false };
    const Kind quotationList { "销售报价单查询", false, "", "送货日期", "送货地址" };
    return { { QStringLiteral("JXC_XS_CK.frf"), document(shipment) },
        { QStringLiteral("JXC_XS_TH.frf"), document(ret) }, { QStringLiteral("JXC_XS_YD.frf"), document(order) },
        { QStringLiteral("JXC_XS_BJ.frf"), document(quotation) },
        { QStringLiteral("JXC_XS_CK_SELECT.frf"), list(shipmentList) },
        { QStringLiteral("JXC_XS_TH_SELECT.frf"), list(returnList) },
        { QStringLiteral("JXC_XS_YD_SELECT.frf"), list(orderList) },
        { QStringLiteral("JXC_XS_BJ_SELECT.frf"), list(quotationList) } };
}

} // namespace sales_templates
