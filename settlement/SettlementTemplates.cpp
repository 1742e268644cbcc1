/*
 * Builds the default report templates of the settlement and cash windows and pairs each with its
 * file name. Small helpers turn a field name and a caption into a column or a header field, and
 * one builder for each kind of report collects them in a DefaultTemplateDesc that
 * makeDefaultTemplate turns into a template. The function all() at the end calls the builders with
 * the titles and partner words of each window. The field names must match the columns of the print
 * queries, so a renamed query column has to be renamed here too.
 */
#include "settlement/SettlementTemplates.h"

#include "report/DefaultTemplate.h"

namespace settlement_templates {

namespace {

// The two flags are both bool and stand side by side, so swapping them compiles without a warning:
// numeric comes first, then sum. Text columns pass false, false only to reach the width that
// follows.
report::DefaultColumn col(const char *field, const QString &caption, bool numeric = false, bool sum = false, double width = 0)
{
    report::DefaultColumn c;
    // Field names are plain ASCII, so Latin-1 is enough; captions are Chinese and therefore arrive
    // as QString.
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.numeric = numeric;
    c.sum = sum;
    c.width = width;
    return c;
}

// The order is caption first, then field, the reverse of col(). An omitted format becomes an empty
// string.
report::DefaultField fld(const QString &caption, const char *field, const char *format = "")
{
    return { caption, QString::fromLatin1(field), QString::fromLatin1(format) };
}

// A settlement: header, one row per settled document, the total in capitals.
report::ReportTemplate settlement(const QString &title, const QString &partner, const QString &type)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    // The partner and type captions are parameters, while their fields, caption and bit_yf_name,
    // are the same for payables and receivables. Both print queries must therefore return these
    // names.
    s.header = { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"), fld(partner, "caption"),
        fld(type, "bit_yf_name"), fld(QStringLiteral("账户"), "zh_name"), fld(QStringLiteral("结算方式"), "fs_name"),
        fld(QStringLiteral("发票号码"), "fp_no"), fld(QStringLiteral("终止帐月"), "rq_ym"), fld(QStringLiteral("网点"), "wd") };
    // Discount and amount are the two summed columns. The widths are 40 + 60 + 30 + 34 = 164.
    s.columns = { col("yw_dh", QStringLiteral("业务单号"), false, false, 40), col("memo", QStringLiteral("备注"), false, false, 60),
        col("zk_je", QStringLiteral("折扣"), true, true, 30), col("fk_je", QStringLiteral("金额"), true, true, 34) };
    // Names the amount column, not the discount, as the total written in capitals.
    s.capitalField = QStringLiteral("fk_je");
    s.footer = { fld(QStringLiteral("摘要"), "zhaiyao"), fld(QStringLiteral("制单人"), "username"),
        fld(QStringLiteral("审核人"), "shname") };
    return report::makeDefaultTemplate(s);
}

// The printout of the query list: one row per settlement and no header or footer fields. The
// partner caption is a parameter, but its field is K_name on both sides.
report::ReportTemplate settlementList(const QString &title, const QString &partner)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    // Seven columns share the row, so they are narrower than in the single document: 30 + 32 + 36
    // + 24 + 22 + 18 + 18 = 180.
    s.columns = { col("dh", QStringLiteral("单号"), false, false, 30), col("rq", QStringLiteral("日期"), false, false, 32),
        col("K_name", partner, false, false, 36), col("zhaiyao", QStringLiteral("摘要"), false, false, 24),
        col("je", QStringLiteral("金额"), true, true, 22), col("zhname", QStringLiteral("账户"), false, false, 18),
        col("bit_en_name", QStringLiteral("审核"), false, false, 18) };
    s.capitalField = QStringLiteral("je");
    return report::makeDefaultTemplate(s);
}

// A single record (prepayment, advance receipt, bank transfer) as one row.
report::ReportTemplate record(const QString &title, const QList<report::DefaultField> &header,
    const QList<report::DefaultColumn> &columns, const QList<report::DefaultField> &footer)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    s.header = header;
    s.columns = columns;
    // The capital total is fixed to je, so the columns handed in by a caller have to include that
    // field.
    s.capitalField = QStringLiteral("je");
    s.footer = footer;
    return report::makeDefaultTemplate(s);
}

// Serves both the supplier and the customer side; only the title and the partner caption differ.
// The empty last argument leaves the footer without fields.
report::ReportTemplate prepayment(const QString &title, const QString &partner)
{
    return record(title, { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"), fld(partner, "K_name") },
        { col("zhname", QStringLiteral("账户"), false, false, 40), col("fsname", QStringLiteral("方式"), false, false, 30),
            col("zhaiyao", QStringLiteral("摘要"), false, false, 70), col("je", QStringLiteral("金额"), true, true, 34) },
        {});
}

// An income or expense document with one row per category line. The customer flag adds a header
// field for expenses, whose query returns k_name.
report::ReportTemplate category(const QString &title, bool customer)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    s.header = { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"), fld(QStringLiteral("账户"), "zh_name"),
        fld(QStringLiteral("结算方式"), "fs_name"), fld(QStringLiteral("发票号码"), "fp_no"), fld(QStringLiteral("网点"), "wd") };
    // Appended after the common fields, so the header of an income document has six fields and
    // that of an expense document seven.
    if (customer)
        s.header << fld(QStringLiteral("客户"), "k_name");
    s.columns = { col("kind_code", QStringLiteral("编码"), false, false, 30), col("kind_name", QStringLiteral("项目"), false, false, 50),
        col("memo", QStringLiteral("备注"), false, false, 64), col("je", QStringLiteral("金额"), true, true, 34) };
    s.capitalField = QStringLiteral("je");
    s.footer = { fld(QStringLiteral("摘要"), "zhaiyao"), fld(QStringLiteral("制单人"), "username"), fld(QStringLiteral("审核人"), "shname") };
    return report::makeDefaultTemplate(s);
}

// One builder for the three cash query lists. Columns are appended in printing order, so each
// optional block has to stay at its place between the date and the summary.
report::ReportTemplate cashList(const QString &title, bool bank, bool customer, bool capital = true)
{
    report::DefaultTemplateDesc s;
    s.title = title;
    s.columns = { col("dh", QStringLiteral("单号"), false, false, 30), col("rq", QStringLiteral("日期"), false, false, 32) };
    if (customer)
        s.columns << col("k_name", QStringLiteral("客户"), false, false, 30);
    // A transfer shows the account it leaves and the account it enters, 26 + 26 wide; the others
    // show one account and the settlement method, 26 + 20.
    if (bank)
        s.columns << col("zh_name_c", QStringLiteral("转出账户"), false, false, 26) << col("zh_name_r", QStringLiteral("转入账户"), false, false, 26);
    else
        s.columns << col("zh_name", QStringLiteral("账户"), false, false, 26) << col("fs_name", QStringLiteral("结算方式"), false, false, 20);
    // Shared by every variant. For expenses, with the customer column, the row becomes 30 + 32 +
    // 30 + 26 + 20 + 30 + 24 = 192; for income it is 162.
    s.columns << col("zhaiyao", QStringLiteral("摘要"), false, false, 30) << col("je", QStringLiteral("金额"), true, true, 24);
    if (capital)   // the income list answers no SmallTOBig
        s.capitalField = QStringLiteral("je");
    return report::makeDefaultTemplate(s);
}

} // namespace

// Builds the twelve templates anew on each call and returns them by value, so a caller may change
// its list freely.
QList<Shipped> all()
{
    // The settlement and prepayment file names repeat templateName and selectTemplateName of the
    // window descriptors. A name changed on one side only would no longer match the template the
    // window asks for.
    return {
        { QStringLiteral("A采购应付.frf"), settlement(QStringLiteral("应付冲款单"), QStringLiteral("供应商"), QStringLiteral("付款类型")) },
        { QStringLiteral("A销售应收.frf"), settlement(QStringLiteral("应收冲款单"), QStringLiteral("客户"), QStringLiteral("收款类型")) },
        { QStringLiteral("A采购应付查询.frf"), settlementList(QStringLiteral("应付冲款单查询"), QStringLiteral("供应商")) },
        { QStringLiteral("A销售应收查询.frf"), settlementList(QStringLiteral("应收冲款单查询"), QStringLiteral("客户")) },
        { QStringLiteral("A采购预付.frf"), prepayment(QStringLiteral("采购预付款"), QStringLiteral("供应商")) },
        { QStringLiteral("A销售预收.frf"), prepayment(QStringLiteral("预收款"), QStringLiteral("客户")) },
        { QStringLiteral("A银行存取款.frf"),
            record(QStringLiteral("银行存取款"), { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"),
                                                    fld(QStringLiteral("发票号码"), "fp_no"), fld(QStringLiteral("网点"), "wd") },
                { col("zh_name_c", QStringLiteral("转出账户"), false, false, 40), col("zh_name_r", QStringLiteral("转入账户"), false, false, 40),
                    col("zhaiyao", QStringLiteral("摘要"), false, false, 60), col("je", QStringLiteral("金额"), true, true, 34) },
                { fld(QStringLiteral("经办人员"), "sell_name"), fld(QStringLiteral("制单人"), "username"), fld(QStringLiteral("审核人"), "shname") }) },
        { QStringLiteral("A银行存取款查询.frf"), cashList(QStringLiteral("银行存取款查询"), true, false) },
        { QStringLiteral("A其他收入.frf"), category(QStringLiteral("其他收入"), false) },
        { QStringLiteral("A其他收入查询.frf"), cashList(QStringLiteral("其他收入查询"), false, false, false) },
        { QStringLiteral("A费用开支.frf"), category(QStringLiteral("费用开支"), true) },
        { QStringLiteral("A费用开支查询.frf"), cashList(QStringLiteral("费用开支查询"), false, true) },
    };
}

} // namespace settlement_templates
