/*
 * Describes the supplier, customer, staff and warehouse windows as data, and leaves their
 * behaviour to two base classes. A list hands a MasterListDesc to MasterListForm; a dialog hands a
 * RecordDialogDesc to RecordDialog and then calls build(). Suppliers and customers share one pair
 * of description functions switched by a flag, while staff and warehouses fill theirs in place.
 * List and dialog refer to each other by class name through editClass and listClass, so renaming a
 * class means changing those strings and its registration as well.
 */
#include "masterdata/PartnerForms.h"

namespace {

using FK = FilterKind;
using EK = EditKind;

// Offers only enabled subjects, in code order. The two statements below convert between the stored
// autoid and the displayed allname, and neither tests bit_en, so a record holding a subject that
// was disabled later can still be shown and resolved.
const QString kSubjects = QStringLiteral("select allname as name from czl_km where bit_en=1 order by code asc");
const QString kSubjectShow = QStringLiteral("select allname as zhi from czl_km where autoid=?");
const QString kSubjectResolve = QStringLiteral("select autoid as zhi from czl_km where allname=?");

// The widget's object name is derived from the column: "k_name" gives "Edit_k_name". Labels and
// refusals are read as UTF-8 because they hold Chinese text, while column names are plain ASCII.
EditField text(const char *column, const char *label, bool required = false, const char *refusal = "")
{
    EditField f{EK::Text, QString::fromLatin1(column), QString::fromUtf8(label),
                QStringLiteral("Edit_") + QString::fromLatin1(column)};
    f.required = required;
    f.refusal = QString::fromUtf8(refusal);
    return f;
}

// Works like text() but with the prefix "chk_", so "bit_en" becomes "chk_bit_en". The last
// argument sets the state of the box for a new record.
EditField check(const char *column, const char *label, bool checkedForNew = false)
{
    EditField f{EK::Check, QString::fromLatin1(column), QString::fromUtf8(label),
                QStringLiteral("chk_") + QString::fromLatin1(column)};
    f.checkedForNew = checkedForNew;
    return f;
}

// A look-up stores an id but shows a name, which takes three statements: items fills the box, show
// finds the name to display, and resolve turns the chosen name back into an id. Resolving by name
// relies on the names being distinct within their table.
EditField lookup(const char *column, const char *label, const char *objectName, const QString &items,
                 const QString &show, bool showByValue, const QString &resolve, const char *refusal,
                 bool zeroWhenNone = false)
{
    EditField f{EK::Lookup, QString::fromLatin1(column), QString::fromUtf8(label), QString::fromLatin1(objectName)};
    f.itemsSql = items;
    f.showSql = show;
    // Tells what the question mark in show stands for. With true it is the stored value, as in
    // kSubjectShow, where it is compared with czl_km.autoid; with false it is the id of the edited
    // record, and the statement joins through that record's own row.
    f.showByValue = showByValue;
    f.resolveSql = resolve;
    f.refusal = QString::fromUtf8(refusal);
    f.zeroWhenNone = zeroWhenNone;
    // Look-ups have no optional form here, so a column added through this function becomes
    // mandatory and needs a refusal text.
    f.required = true;
    return f;
}

// The supplier and customer lists differ in their table, a few columns and
// the code box.
MasterListDesc partnerList(bool customers)
{
    MasterListDesc s;
    const QString table = customers ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys");
    s.caption = customers ? QStringLiteral("客户资料") : QStringLiteral("供应商资料");
    s.dataset = customers ? QStringLiteral("adoq_zl_qy_kehu") : QStringLiteral("adoq_zl_qy_gys");
    // The first piece ends in a comma, so both variants after it must start with a column and end
    // without one. The text ends inside a where clause, ready for conditions that begin with " and
    // ". The joins are inner: a partner whose qyid matches no area does not appear in the list.
    s.sql = QStringLiteral("select K.AutoId,K.qyid,K.caption,K.K_code,K.K_name,K.K_lxr,K.K_tel,K.K_shouji,K.K_dizhi,"
                           "K.K_bank,K.K_bankNo,K.K_taxno,K.memo,K.wid,K.qc_rq,K.qc_je,K.bit_en,K.kmid,K.kmid_yf,")
            + (customers ? QStringLiteral("QY.name qyname,EN.bit_name,K.h_code,K.h_sfz,K.h_begrq,K.h_endrq,K.h_kind ")
                         : QStringLiteral("QY.name qyname,EN.bit_name "))
            + QStringLiteral(" from ") + table
            + QStringLiteral(" K,zl_qy QY,czl_bit_en EN  where K.qyid=QY.autoid and K.bit_en=En.bit_en ");
    // Kept apart from the select because conditions have to come before the order by. The autoid
    // settles the order of partners with equal codes.
    s.orderBy = QStringLiteral("K.k_code,K.autoid");
    // A filter may name several columns for one box: the phone box covers both k_tel and k_shouji,
    // and the customers' code box also covers the card number h_code. The columns carry the
    // aliases of the select above, so changing an alias there means changing it here.
    s.filters = {
        // A chosen area lists its own partners and those of the areas below it.
        {FK::TreeCode, QStringLiteral("combox_qyid"), QStringLiteral("区域："), {QStringLiteral("QY.code")},
         QStringLiteral("select caption as name from zl_qy order by code asc ")},
        customers ? FilterDesc{FK::Edit, QStringLiteral("edit_k_code"), QStringLiteral("卡号/编号："),
                               {QStringLiteral("K.k_code"), QStringLiteral("K.h_code")}}
                  : FilterDesc{FK::Edit, QStringLiteral("edit_k_code"), QStringLiteral("编号："), {QStringLiteral("K.k_code")}},
        {FK::Edit, QStringLiteral("edit_k_name"), QStringLiteral("名称："), {QStringLiteral("K.k_name")}},
        {FK::Edit, QStringLiteral("edit_k_lxr"), QStringLiteral("联系人："), {QStringLiteral("K.k_lxr")}},
        {FK::Edit, QStringLiteral("Edit_k_tel"), QStringLiteral("电话："), {QStringLiteral("K.k_tel"), QStringLiteral("K.k_shouji")}},
        {FK::Edit, QStringLiteral("edit_memo"), QStringLiteral("备注："), {QStringLiteral("K.memo")}},
        {FK::YesNo, QStringLiteral("combox_bit_en"), QStringLiteral("有效："), {QStringLiteral("K.bit_en")}},
    };
    s.treeTable = QStringLiteral("zl_qy");
    // Must equal the object name of the area filter above, since the box is identified by that
    // string.
    s.treeBox = QStringLiteral("combox_qyid");
    // Customers and suppliers take opposite values for this switch and the next, and for
    // smallToBig further down.
    s.rights = customers;
    s.enterMovesFocus = !customers;
    // The table name also serves as layout name and report file name, so customers use
    // "zl_qy_kehu.frf" and suppliers "zl_qy_gys.frf".
    s.layoutName = table;
    s.report = table + QStringLiteral(".frf");
    s.smallToBig = !customers;
    // The in-use counts that follow take the record's id as their single parameter, the form
    // deleteRecord expects. A customer with no sales but an opening balance of 500 gives 0 for the
    // first and 1 for the second, and so counts as used.
    s.table = table;
    // An opening balance (qc_je) counts as use: it would go with the row.
    s.inUseCounts = {customers ? QStringLiteral("select count(1) as zhi from jxc_xs_ck_zhu where kid=?")
                               : QStringLiteral("select count(1) as zhi from jxc_cg_rk_zhu where kid=?"),
                     QStringLiteral("select count(1) as zhi from %1 where autoid=? and qc_je<>0").arg(table)};
    // Marks the row with autoid 1 as system data, which deleteRecord refuses to delete before it
    // runs any count.
    s.systemRowOne = true;
    s.editClass = customers ? QStringLiteral("Tfrm_zl_qy_kehu_edit") : QStringLiteral("Tfrm_zl_qy_gys_edit");
    return s;
}

// Builds the shared fields first and then adds what differs for customers. The table name is also
// pasted into the look-up statements for area and branch, which read the current name through the
// partner's own row.
RecordDialogDesc partnerDialog(bool customers)
{
    RecordDialogDesc s;
    const QString table = customers ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys");
    s.caption = customers ? QStringLiteral("客户编辑") : QStringLiteral("供应商编辑");
    s.table = table;
    s.listClass = customers ? QStringLiteral("Tfrm_zl_qy_kehu") : QStringLiteral("Tfrm_zl_qy_gys");
    s.nameColumn = QStringLiteral("k_name");
    // The code is tied to the name through generateAfter, which must hold the column of a field in
    // this dialog. It is not marked required, so it carries no refusal text.
    EditField code = text("k_code", "编码：");
    code.generateAfter = QStringLiteral("k_name");
    code.grey = true;
    // Area and branch pass false for showByValue because their show statements take the partner's
    // autoid. The two subject look-ups pass true because kSubjectShow takes the stored subject id,
    // and they alone set zeroWhenNone.
    s.fields = {
        code,
        lookup("qyid", "区域：", "combox_qyid", QStringLiteral("select caption as name from zl_qy order by code "),
               QStringLiteral("select QY.caption as zhi from zl_qy QY,") + table
                   + QStringLiteral(" K where QY.autoid=k.qyid and k.autoid=?"),
               false, QStringLiteral("select autoid as zhi from zl_qy where caption=?"), "区域名称不正确，请重新选择！"),
        text("k_name", "名称：", true, "名称不能为空,请重新录入！"),
        text("k_lxr", "联系人："),
        text("k_tel", "电话："),
        text("k_shouji", "手机："),
        text("k_taxno", "税号："),
        text("k_bank", "开户银行："),
        text("k_bankno", "银行账户："),
        text("k_dizhi", "地址："),
        text("memo", "备注："),
        lookup("kmid", customers ? "应收科目：" : "应付科目：", "combox_kmid", kSubjects, kSubjectShow, true,
               kSubjectResolve, customers ? "应收科目不正确，请重新选择！" : "应付科目不正确，请重新选择！", true),
        lookup("kmid_yf", customers ? "预收科目：" : "预付科目：", "combox_kmid_yf", kSubjects, kSubjectShow, true,
               kSubjectResolve, customers ? "预收科目不正确，请重新选择！" : "预付科目不正确，请重新选择！", true),
        lookup("wid", "归属网点：", "combox_wid",
               QStringLiteral("select caption as name from csys_wd where bit_en=1 order by code asc"),
               QStringLiteral("select W.caption as zhi from csys_wd W,") + table
                   + QStringLiteral(" K where W.autoid=k.wid and k.autoid=?"),
               false, QStringLiteral("select autoid as zhi from csys_wd where caption=?"), "网点名称不正确，请重新选择！"),
        check("bit_en", "是否有效"),
    };
    // Card data exists for customers only: the h_ columns are selected by the customer list alone,
    // so these fields must stay out of the supplier dialog.
    if (customers) {
        EditField kind{EK::Choice, QStringLiteral("h_kind"), QStringLiteral("会员类型："), QStringLiteral("Edit_h_kind")};
        // A choice offers fixed texts written here instead of rows from a query, so adding a card
        // type means changing this list.
        kind.items = {QStringLiteral("积分卡"), QStringLiteral("储值卡")};
        s.fields += {text("h_code", "会员卡号："), text("h_sfz", "身份帐号："),
                     EditField{EK::Date, QStringLiteral("h_begrq"), QStringLiteral("有效日期："), QStringLiteral("dtp_h_begrq")},
                     EditField{EK::Date, QStringLiteral("h_endrq"), QStringLiteral("截止日期："), QStringLiteral("dtp_h_endrq")},
                     kind};
        // Names the five required fields of the dialog: four look-ups and the name. A field that
        // becomes required belongs here as well.
        s.checkOrder = {QStringLiteral("qyid"), QStringLiteral("kmid"), QStringLiteral("kmid_yf"), QStringLiteral("wid"),
                        QStringLiteral("k_name")};
        s.okText = QStringLiteral("保存");
    } else {
        // The same five columns as for customers, but the subjects and the branch come before the
        // area.
        s.checkOrder = {QStringLiteral("kmid"), QStringLiteral("kmid_yf"), QStringLiteral("wid"), QStringLiteral("qyid"),
                        QStringLiteral("k_name")};
    }
    s.addText = QStringLiteral("保存新增");
    return s;
}

} // namespace

// False selects the supplier variant of the shared description; the customer list below passes
// true.
Tfrm_zl_qy_gys::Tfrm_zl_qy_gys(QWidget *owner) : MasterListForm(partnerList(false), owner) {}

// Supplies the settings dialog that belongs to this list. Customers and staff return classes of
// their own, so their settings dialogs can differ.
ColumnSettingsDialog *Tfrm_zl_qy_gys::createColumnSettings()
{
    return new Tfrm_zl_qy_gys_set(this);
}

Tfrm_zl_qy_gys_edit::Tfrm_zl_qy_gys_edit(QWidget *owner) : RecordDialog(partnerDialog(false), owner)
{
    // Called from the constructor body, when the RecordDialog base has already been constructed
    // with the description.
    build();
}

Tfrm_zl_qy_kehu::Tfrm_zl_qy_kehu(QWidget *owner) : MasterListForm(partnerList(true), owner) {}

ColumnSettingsDialog *Tfrm_zl_qy_kehu::createColumnSettings()
{
    // The list passes itself to the dialog, as the supplier list does with its own settings class.
    return new Tfrm_zl_qy_kehu_set(this);
}

Tfrm_zl_qy_kehu_edit::Tfrm_zl_qy_kehu_edit(QWidget *owner) : RecordDialog(partnerDialog(true), owner)
{
    // Same order as in the supplier dialog: description first, then build().
    build();
}

// ---------------------------------------------------------------- staff

Tfrm_zl_yg::Tfrm_zl_yg(QWidget *owner)
    : MasterListForm(
          [] {
              // The base class needs its description before the constructor body runs, so a lambda
              // fills it and is called on the spot. It captures nothing and so cannot touch the
              // half-built window.
              MasterListDesc s;
              s.caption = QStringLiteral("员工资料");
              s.dataset = QStringLiteral("ADOQ_zl_yg");
              // Y.* brings in all staff columns, including ones added to the table later. Branch
              // and department both have a column called name, hence the aliases wd and bmname. An
              // employee whose branch or department row is gone drops out of the list through the
              // inner joins.
              s.sql = QStringLiteral("select Y.*,W.name wd,B.name bmname,EN.bit_name from zl_yg Y,csys_wd W,zl_bumen B,"
                                     "czl_bit_en EN where Y.y_wid=W.autoid and Y.y_bid=B.autoid and Y.bit_en=EN.bit_en");
              s.orderBy = QStringLiteral("Y.y_code,Y.autoid");
              // The two combo filters compare names, not ids: the box lists csys_wd.name and the
              // condition column is W.name. The boxes therefore need no conversion to an id.
              s.filters = {
                  {FK::Combo, QStringLiteral("combox_y_wid"), QStringLiteral("网点："), {QStringLiteral("W.name")},
                   QStringLiteral("select name, code from csys_wd order by autoid ")},
                  {FK::Combo, QStringLiteral("combox_y_bid"), QStringLiteral("部门："), {QStringLiteral("b.name")},
                   QStringLiteral("select name from zl_bumen order by autoid ")},
                  {FK::Edit, QStringLiteral("edit_y_code"), QStringLiteral("编号："), {QStringLiteral("y.y_code")}},
                  {FK::Edit, QStringLiteral("edit_y_name"), QStringLiteral("名称："), {QStringLiteral("y.y_name")}},
                  {FK::Edit, QStringLiteral("edit_y_sex"), QStringLiteral("性别："), {QStringLiteral("y.y_sex")}},
                  {FK::Edit, QStringLiteral("edit_y_dizhi"), QStringLiteral("地址："), {QStringLiteral("y.y_dizhi")}},
                  {FK::Edit, QStringLiteral("edit_y_tel"), QStringLiteral("电话："),
                   {QStringLiteral("y.y_tel"), QStringLiteral("y.y_shouji")}},
                  {FK::Edit, QStringLiteral("edit_memo"), QStringLiteral("备注："), {QStringLiteral("y.memo")}},
                  {FK::YesNo, QStringLiteral("combox_bit_en"), QStringLiteral("有效："), {QStringLiteral("Y.bit_en")}},
              };
              s.rights = true;
              s.layoutName = QStringLiteral("zl_yg");
              s.report = QStringLiteral("zl_yg.frf");
              s.table = QStringLiteral("zl_yg");
              // An employee counts as used as soon as one jxc_kucun row carries the id in sellid.
              s.inUseCounts = {QStringLiteral("select count(1) as zhi from jxc_kucun where sellid=?")};
              s.systemRowOne = true;
              s.editClass = QStringLiteral("Tfrm_zl_yg_edit");
              return s;
          }(),
          owner)
{
}

// The counterpart for staff of the settings dialogs above.
ColumnSettingsDialog *Tfrm_zl_yg::createColumnSettings()
{
    return new Tfrm_zl_yg_set(this);
}

Tfrm_zl_yg_edit::Tfrm_zl_yg_edit(QWidget *owner)
    : RecordDialog(
          [] {
              // Filled in place like the staff list, and for the same reason: RecordDialog takes
              // it in the initializer list.
              RecordDialogDesc s;
              s.caption = QStringLiteral("员工编辑");
              s.table = QStringLiteral("zl_yg");
              s.listClass = QStringLiteral("Tfrm_zl_yg");
              s.nameColumn = QStringLiteral("y_name");
              // Same arrangement as the partner code, here tied to y_name.
              EditField code = text("y_code", "编码：");
              code.generateAfter = QStringLiteral("y_name");
              code.grey = true;
              EditField sex{EK::Choice, QStringLiteral("y_sex"), QStringLiteral("性别："), QStringLiteral("Edit_y_sex")};
              sex.items = {QStringLiteral("男"), QStringLiteral("女")};
              // Branch and department are stored as ids but shown by name, and their show
              // statements join through zl_yg, so showByValue is false. The column strings must be
              // spelled as in the table, y_brith included. The bit_en box starts checked for a new
              // employee, unlike in the partner and warehouse dialogs.
              s.fields = {
                  code,
                  lookup("y_wid", "网点：", "combox_y_wid", QStringLiteral("select name, code from csys_wd order by autoid "),
                         QStringLiteral("select W.name as zhi from csys_wd W,zl_yg Y where W.autoid=Y.y_wid and Y.autoid=?"),
                         false, QStringLiteral("select autoid as zhi from csys_wd where name=?"),
                         "网点名称不正确，请重新选择！"),
                  lookup("y_bid", "部门：", "combox_y_bid", QStringLiteral("select name from zl_bumen order by autoid "),
                         QStringLiteral("select B.name as zhi  from zl_bumen B,zl_yg Y where B.autoid=Y.y_bid and Y.autoid=?"),
                         false, QStringLiteral("select autoid as zhi from zl_bumen where name=?"),
                         "部门名称不正确，请重新选择！"),
                  text("y_name", "名称：", true, "名称不能为空,请重新录入！"),
                  sex,
                  EditField{EK::Date, QStringLiteral("y_brith"), QStringLiteral("生日："), QStringLiteral("dtp_y_brith")},
                  text("y_sfz", "身份证："),
                  text("y_zhiwu", "职务："),
                  text("y_tel", "电话："),
                  text("y_shouji", "手机："),
                  text("y_dizhi", "地址："),
                  text("y_xuexiao", "学校："),
                  text("y_xueli", "学历："),
                  text("memo", "备注："),
                  EditField{EK::Number, QStringLiteral("y_gz"), QStringLiteral("工资："), QStringLiteral("Edit_y_gz")},
                  check("bit_en", "是否有效", true),
              };
              // Holds the three required fields of this dialog: both look-ups and the name.
              s.checkOrder = {QStringLiteral("y_wid"), QStringLiteral("y_bid"), QStringLiteral("y_name")};
              s.okText = QStringLiteral("保存");
              s.addText = QStringLiteral("新增保存");
              return s;
          }(),
          owner)
{
    // Follows the filled description, as in the partner dialogs.
    build();
}

// ---------------------------------------------------------------- warehouses

Tfrm_zl_ck::Tfrm_zl_ck(QWidget *owner)
    : MasterListForm(
          [] {
              MasterListDesc s;
              s.caption = QStringLiteral("仓库资料");
              s.dataset = QStringLiteral("adoq_zl_ck");
              // czl_bit_en is joined three times because the row has three independent flags, each
              // needing its own label. With bit_en=1, bit_cg=0 and bit_xs=1 the labels come from
              // rows 1, 0 and 1; a single shared join would find only warehouses whose flags are
              // all equal.
              s.sql = QStringLiteral("select C.*,W.name wd,EN.bit_name,CG.bit_name bit_cgname,XS.bit_name bit_xsname "
                                     "from zl_ck C,csys_wd W,czl_bit_en EN,czl_bit_en CG,czl_bit_en XS where C.wid=W.autoid "
                                     "and C.bit_en=EN.bit_en and C.bit_cg=CG.bit_en and C.bit_xs=XS.bit_en");
              s.orderBy = QStringLiteral("C.autoid");
              s.filters = {
                  {FK::Combo, QStringLiteral("combox_wid"), QStringLiteral("网点："), {QStringLiteral("W.name")},
                   QStringLiteral("select name, code from csys_wd order by autoid ")},
                  {FK::Edit, QStringLiteral("edit_name"), QStringLiteral("仓库："), {QStringLiteral("C.name")}},
                  {FK::YesNo, QStringLiteral("combox_bit_en"), QStringLiteral("有效："), {QStringLiteral("C.bit_en")}},
              };
              // These strings repeat the object names of two filters above and have to change
              // together with them.
              s.clearBoxes = {QStringLiteral("combox_wid"), QStringLiteral("combox_bit_en")};
              s.popup = false;
              s.printDropDown = true;
              // The first entry of each column is a field name of the select, so wd, bit_cgname
              // and bit_xsname depend on the aliases given there.
              s.fixedColumns = {{"name", "仓库名称", 154}, {"wd", "归属网点", 167}, {"bit_name", "是否有效", 60},
                                {"bit_cgname", "采购默认", 56}, {"bit_xsname", "销售默认", 60}};
              s.report = QStringLiteral("仓库资料.frf");
              s.table = QStringLiteral("zl_ck");
              // A warehouse counts as used once a jxc_kucun row refers to it through ckid.
              s.inUseCounts = {QStringLiteral("select count(1) as zhi from jxc_kucun where ckid=?")};
              s.systemRowOne = true;
              s.editClass = QStringLiteral("Tfrm_zl_ck_edit");
              // Goes with the fixed columns above: the layout is set here and not chosen by the
              // operator.
              s.columnSettings = false;
              return s;
          }(),
          owner)
{
}

Tfrm_zl_ck_edit::Tfrm_zl_ck_edit(QWidget *owner)
    : RecordDialog(
          [] {
              RecordDialogDesc s;
              s.caption = QStringLiteral("仓库编辑");
              s.table = QStringLiteral("zl_ck");
              s.listClass = QStringLiteral("Tfrm_zl_ck");
              s.nameColumn = QStringLiteral("name");
              // The branch look-up follows the staff pattern but joins through zl_ck. None of the
              // three boxes passes checkedForNew, so they keep its default of false.
              s.fields = {
                  lookup("wid", "网点：", "combox_wid", QStringLiteral("select name, code from csys_wd order by autoid "),
                         QStringLiteral("select W.name as zhi from csys_wd W,zl_ck C where W.autoid=C.wid and C.autoid=?"),
                         false, QStringLiteral("select autoid as zhi from csys_wd where name=?"),
                         "网点名称不正确，请重新选择！"),
                  text("name", "名称："),
                  check("bit_en", "是否有效"),
                  check("bit_cg", "采购默认"),
                  check("bit_xs", "销售默认"),
              };
              // Only the branch is listed, as it is the only field here marked required.
              s.checkOrder = {QStringLiteral("wid")};
              s.failureText = QStringLiteral("保存失败！");
              return s;
          }(),
          owner)
{
    // Closes the same sequence as the other dialogs: the description goes to the base, then the
    // window is built.
    build();
}
