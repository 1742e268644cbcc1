#include "settlement/SettlementTemplates.h"

#include "report/DefaultTemplate.h"

namespace settlement_templates {

namespace {

report::DefaultColumn col(const char *field, const QString &caption, bool numeric = false, bool sum = false, double width = 0)
{
    report::DefaultColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.numeric = numeric;
    c.sum = sum;
    c.width = width;
    return c;
}

report::DefaultField fld(const QString &caption, const char *field, const char *format = "")
{
    return { caption, QString::fromLatin1(field), QString::fromLatin1(format) };
}

// A settlement: header, one row per settled document, the total in capitals.
report::ReportTemplate settlement(const QString &title, const QString &partner, const QString &type)
{
    report::DefaultTemplateSpec s;
    s.title = title;
    s.header = { fld(QStringLiteral("单号"), "dh"), fld(QStringLiteral("日期"), "rq", "yyyy-MM-dd"), fld(partner, "caption"),
        fld(type, "bit_yf_name"), fld(QStringLiteral("账户"), "zh_name"), fld(QStringLiteral("结算方式"), "fs_name"),
        fld(QStringLiteral("发票号码"), "fp_no"), fld(QStringLiteral("终止帐月"), "rq_ym"), fld(QStringLiteral("网点"), "wd") };
    s.columns = { col("yw_dh", QStringLiteral("业务单号"), false, false, 40), col("memo", QStringLiteral("备注"), false, false, 60),
        col("zk_je", QStringLiteral("折扣"), true, true, 30), col("fk_je", QStringLiteral("金额"), true, true, 34) };
    s.capitalField = QStringLiteral("fk_je");
    s.footer = { fld(QStringLiteral("摘要"), "zhaiyao"), fld(QStringLiteral("制单人"), "username"),
        fld(QStringLiteral("审核人"), "shname") };
    return report::makeDefaultTemplate(s);
}

report::ReportTemplate settlementList(const QString &title, const QString &partner)
{
    report::DefaultTemplateSpec s;
    s.title = title;
    s.columns = { col("dh", QStringLiteral("单号"), false, false, 30), col("rq", QStringLiteral("日期"), false, false, 32),
        col("K_name", partner, false, false, 36), col("zhaiyao", QStringLiteral("摘要"), false, false, 24),
        col("je", QStringLiteral("金额"), true, true, 22), col("zhname", QStringLiteral("账户"), false, false, 18),
        col("bit_en_name", QStringLiteral("审核"), false, false, 18) };
    s.capitalField = QStringLiteral("je");
    return report::makeDefaultTemplate(s);
}

} // namespace

QList<Shipped> all()
{
    return {
        { QStringLiteral("A采购应付.frf"), settlement(QStringLiteral("应付冲款单"), QStringLiteral("供应商"), QStringLiteral("付款类型")) },
        { QStringLiteral("A销售应收.frf"), settlement(QStringLiteral("应收冲款单"), QStringLiteral("客户"), QStringLiteral("收款类型")) },
        { QStringLiteral("A采购应付查询.frf"), settlementList(QStringLiteral("应付冲款单查询"), QStringLiteral("供应商")) },
        { QStringLiteral("A销售应收查询.frf"), settlementList(QStringLiteral("应收冲款单查询"), QStringLiteral("客户")) },
    };
}

} // namespace settlement_templates
