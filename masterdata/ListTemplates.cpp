/*
 * Builds the list of default report descriptions, one entry per master-data list, pairing a
 * template file name with a title and its columns. The two helpers at the top convert the literals
 * to Qt strings.
 */
#include "masterdata/ListTemplates.h"

namespace {

// Field names are plain ASCII, so Latin-1 is enough; captions hold Chinese text and must be read
// as UTF-8 or they come out garbled.
report::DefaultColumn col(const char *field, const char *caption, bool numeric = false, bool sum = false)
{
    report::DefaultColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.numeric = numeric;
    c.sum = sum;
    return c;
}

report::DefaultTemplateDesc desc(const char *title, QList<report::DefaultColumn> columns)
{
    report::DefaultTemplateDesc s;
    s.title = QString::fromUtf8(title);
    s.columns = std::move(columns);
    return s;
}

} // namespace

QList<QPair<QString, report::DefaultTemplateDesc>> masterdata_report_descs()
{
    QList<QPair<QString, report::DefaultTemplateDesc>> out;
    // Prices are numeric but not summed, as a total of unit prices means nothing; stock quantity
    // and amount are both.
    out.append({QStringLiteral("zl_hp.frf"),
                desc("货品资料", {col("h_code", "编码"), col("h_name", "名称"), col("h_xh", "型号"), col("h_kind", "类别"),
                                 col("h_pinpai", "品牌"), col("h_jldw", "单位"), col("h_jia_cg_can", "参考进价", true),
                                 col("h_jia_ls_can", "售价", true), col("kc_sl", "库存数量", true, true),
                                 col("kc_je", "库存金额", true, true)})});
    // Suppliers and customers print the same columns, so a change here alters both templates.
    auto partner = [](const char *title) {
        return desc(title, {col("K_code", "编码"), col("K_name", "名称"), col("qyname", "区域"), col("K_lxr", "联系人"),
                            col("K_tel", "电话"), col("K_shouji", "手机"), col("K_dizhi", "地址"),
                            col("qc_je", "期初金额", true, true)});
    };
    // A copy of its own, so the capital-amount field set next does not reach the customer
    // template.
    report::DefaultTemplateDesc suppliers = partner("供应商资料");
    suppliers.capitalField = QStringLiteral("qc_je"); // printed through SmallTOBig
    out.append({QStringLiteral("zl_qy_gys.frf"), suppliers});
    out.append({QStringLiteral("zl_qy_kehu.frf"), partner("客户资料")});
    out.append({QStringLiteral("zl_yg.frf"),
                desc("员工资料", {col("Y_code", "编码"), col("Y_name", "名称"), col("Y_Sex", "性别"), col("wd", "网点"),
                                 col("bmname", "部门"), col("Y_zhiwu", "职务"), col("Y_tel", "电话"), col("Y_shouji", "手机"),
                                 col("bit_name", "有效")})});
    out.append({QStringLiteral("仓库资料.frf"),
                desc("仓库资料", {col("name", "仓库名称"), col("wd", "归属网点"), col("bit_name", "是否有效"),
                                 col("bit_cgname", "采购默认"), col("bit_xsname", "销售默认")})});
    return out;
}
