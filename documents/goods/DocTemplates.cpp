/*
 * Describes the printed goods documents and their query lists as field and column lists and turns
 * them into report templates. document() and list() each fill a DefaultTemplateDesc and hand it to
 * report::makeDefaultTemplate; purchasing() pairs their results with file names. The trading flag
 * chooses invoice or delivery fields, so it has to agree with the query that feeds the template.
 * No state is kept between calls.
 */
#include "documents/goods/DocTemplates.h"

#include "report/DefaultTemplate.h"

namespace doc_templates {

namespace {
report::DefaultColumn col(
    const char *field, const char *caption, bool numeric = false, bool sum = false, double width = 0)
{
    // Field names pass through Latin-1 and must stay within it; captions hold Chinese text and
    // need the UTF-8 conversion.
    report::DefaultColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.numeric = numeric;
    c.sum = sum;
    c.width = width;
    return c;
}

report::DefaultField fld(const QString &caption, const char *field, const char *format = "")
{
    return { caption, QString::fromLatin1(field), QString::fromLatin1(format) };
}
} // namespace

report::ReportTemplate document(const QString &title, bool trading, const QString &partnerCaption,
    const QString &dateCaption)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    s.header = { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"),
        fld(partnerCaption, "caption"), fld(QStringLiteral("联系人"), "lxr"), fld(QStringLiteral("电话"), "tel"),
        fld(QStringLiteral("仓库"), "ck_name") };
    // dateCaption is used in this branch alone; an order prints the fixed caption 交货日期 over jh_rq.
    if (trading)
        s.header << fld(QStringLiteral("票号"), "fp_no") << fld(QStringLiteral("类型"), "t_name")
                 << fld(dateCaption, "fk_rq", "yyyy-MM-dd");
    else
        s.header << fld(QStringLiteral("交货日期"), "jh_rq", "yyyy-MM-dd") << fld(QStringLiteral("交货地址"), "jh_dz");
    // Unit price and discount are numeric but not summed, because a total of prices or percentages
    // means nothing. The nine widths add up to 174.
    s.columns = { col("h_code", "货品编码", false, false, 22), col("h_name", "货品名称", false, false, 30),
        col("h_xh", "型号", false, false, 18), col("jy_h_jldw", "单位", false, false, 12),
        col("jy_h_sl", "数量", true, true, 16), col("jy_h_dj", "单价", true, false, 16),
        col("zk_bl", "折扣%", true, false, 14), col("mx_h_je", "金额", true, true, 22),
        col("HT_je", "含税金额", true, true, 24) };
    s.capitalField = QStringLiteral("HT_je");
    s.footer = { fld(QStringLiteral("摘要"), "zhaiyao"), fld(QStringLiteral("制单人"), "username"),
        fld(QStringLiteral("审核人"), "shname") };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate list(const QString &title, bool trading, const QString &partnerCaption)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    s.columns = { col("dh", "单号", false, false, 30), col("rq", "日期", false, false, 22) };
    // col() takes a char pointer, so the QString caption is put in afterwards in place of the
    // empty one.
    report::DefaultColumn partner = col("k_name", "", false, false, 36);
    partner.caption = partnerCaption;
    s.columns << partner << col("lxr", "联系人", false, false, 16);
    if (trading)
        s.columns << col("fp_no", "票号", false, false, 16);
    else
        s.columns << col("jh_dz", "交货地址", false, false, 16);
    s.columns << col("h_je", "金额", true, true, 20) << col("t_je", "税额", true, true, 16)
              << col("ys_je", "应付金额", true, true, 22) << col("shname", "审核人", false, false, 16);
    s.capitalField = QStringLiteral("ys_je");
    return report::makeDefaultTemplate(s);
}

QList<Shipped> purchasing()
{
    const QString supplier = QStringLiteral("供应商");
    // The return passes its own date caption; the receipt falls back on the default 付款日期.
    return { { QStringLiteral("JXC_CG_RK.frf"), document(QStringLiteral("采购入库单"), true, supplier) },
        { QStringLiteral("JXC_CG_TH.frf"), document(QStringLiteral("采购退货单"), true, supplier, QStringLiteral("收款日期")) },
        { QStringLiteral("jxc_cg_yd.frf"), document(QStringLiteral("采购订单"), false, supplier) },
        { QStringLiteral("JXC_CG_RK_SELECT.frf"), list(QStringLiteral("采购入库单据查询"), true, supplier) },
        { QStringLiteral("JXC_CG_TH_SELECT.frf"), list(QStringLiteral("采购退货单据查询"), true, supplier) },
        { QStringLiteral("JXC_CG_YD_SELECT.frf"), list(QStringLiteral("采购订单查询"), false, supplier) } };
}

} // namespace doc_templates
