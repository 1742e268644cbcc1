/*
 * Describes the goods master data (table zl_hp) to two general forms and adds what those
 * descriptions cannot express. goodsList and goodsDialog each build one description in two
 * variants, for the ordinary list and record dialog and for the picker with its reduced dialog.
 * The full record dialog also edits a goods' units of measure and auxiliary attributes; these hang
 * on the record id kept in the hidden Edit_h_autoid, which must be set before they are loaded or
 * changed. Their rows, like the picker's, sit in datasets of the shared DM_ZL. A double click in
 * the picker finds the calling editor by its document kind and lets it take over the chosen goods.
 */
#include "masterdata/GoodsForms.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/DbError.h"
#include "masterdata/GoodsPickTarget.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using FK = FilterKind;
using EK = EditKind;

// Both variants share the query, filters and delete rules; the flag changes only the caption, the
// picking mode, the dataset and the edit dialog. picked_goods reads the chosen row from
// DM_ZL->adoq_zl_hp_return, so the picker's dataset name has to stay in step with it.
MasterListDesc goodsList(bool picker)
{
    MasterListDesc s;
    s.caption = picker ? QStringLiteral("货品信息") : QStringLiteral("货品资料");
    s.picks = picker;
    s.dataset = picker ? QStringLiteral("adoq_zl_hp_return") : QStringLiteral("adoq_zl_hp");
    // The inner joins leave out a goods whose kind, brand, base unit, cost method or bit_en has no
    // matching row; only the supplier is joined with an outer join, as a goods may have none. The
    // filters and orderBy below use the aliases H, L, P and G, so renaming one here means renaming
    // it there. "where 1=1" lets further conditions be joined on with "and".
    s.sql = QStringLiteral("select H.h_code,H.h_tm,H.h_pym,H.h_name,H.h_xh,h.h_color,h.h_chima,"
                           "L.name h_kind,P.name h_pinpai,J.name h_jldw,K.name h_km,G.k_name h_gys,"
                           "H.h_jia_cg_can,H.h_jia_ls_can,H.h_jia_ls_zd,H.h_jia_pf_can,H.h_jia_pf_zd,H.h_jia_hy ,"
                           "H.kc_dj,H.kc_sl,H.kc_je,H.h_kc_sh,H.h_kc_xia,H.memo,En.bit_name,H.autoid "
                           "from zl_hp H "
                           " INNER JOIN zl_h_kind L ON H.h_kindid=L.autoid "
                           " INNER JOIN zl_h_pinpai P ON H.h_pid=P.autoid "
                           " INNER JOIN zl_h_jldw J ON H.h_jid=J.autoid "
                           " INNER JOIN zl_h_km K ON H.h_kmid=K.autoid "
                           " INNER JOIN czl_bit_en EN ON H.bit_en=EN.bit_en "
                           " LEFT OUTER JOIN zl_qy_gys G ON H.h_gid=G.autoid "
                           " where 1=1 ");
    // autoid settles the order between goods with the same code, so the rows do not change places
    // from one query to the next.
    s.orderBy = QStringLiteral("H.h_code,H.autoid");
    // Each entry gives the box's kind, object name, label and the columns it searches, and for the
    // drop-down lists the query that fills them. The category box shows captions but filters on
    // L.code. A filter column need not be selected: H.bit_sell is searched here though the list
    // does not fetch it.
    s.filters = {
        {FK::TreeCode, QStringLiteral("combox_h_kind"), QStringLiteral("类别："), {QStringLiteral("L.code")},
         QStringLiteral("select caption as name from zl_h_kind order by code asc ")},
        {FK::Combo, QStringLiteral("combox_h_pinpai"), QStringLiteral("品牌："), {QStringLiteral("P.name")},
         QStringLiteral("select  name from zl_h_pinpai order by name asc ")},
        // The code box also finds a goods by its bar code or pinyin code, so a
        // scanned or remembered code finds it in one box.
        {FK::Edit, QStringLiteral("edit_h_code"), QStringLiteral("编号："),
         {QStringLiteral("H.h_code"), QStringLiteral("H.h_tm"), QStringLiteral("H.h_pym")}},
        {FK::Edit, QStringLiteral("edit_h_name"), QStringLiteral("名称："), {QStringLiteral("H.h_name")}},
        {FK::Edit, QStringLiteral("edit_h_xh"), QStringLiteral("型号："), {QStringLiteral("H.h_xh")}},
        {FK::Edit, QStringLiteral("edit_h_gys"), QStringLiteral("供方："), {QStringLiteral("G.k_name")}},
        {FK::Edit, QStringLiteral("edit_memo"), QStringLiteral("备注："), {QStringLiteral("H.memo")}},
        {FK::YesNo, QStringLiteral("combox_bit_sell"), QStringLiteral("非库存："), {QStringLiteral("H.bit_sell")}},
        {FK::YesNo, QStringLiteral("combox_bit_en"), QStringLiteral("有效："), {QStringLiteral("H.bit_en")}},
    };
    s.treeTable = QStringLiteral("zl_h_kind");
    // Names the category filter above by its object name; the two strings must stay equal.
    s.treeBox = QStringLiteral("combox_h_kind");
    s.rights = true;
    s.layoutName = QStringLiteral("zl_hp");
    s.report = QStringLiteral("zl_hp.frf");
    s.table = QStringLiteral("zl_hp");
    // Opening stock counts as use (its rows keep the goods even when no batch was made).
    s.inUseCounts = {QStringLiteral("select count(1) as zhi from jxc_kucun where hid=?"),
                     QStringLiteral("select count(1) as zhi from jxc_kucun_csh where hid=?")};
    // The goods' own units and attributes go with it; document lines keep it
    // (their foreign keys refuse the delete as "in use").
    s.alsoDelete = {QStringLiteral("delete from zl_hp_hj where hid=?"), QStringLiteral("delete from zl_hp_hk where hid=?")};
    // The dialog is named by its class, so the picker gets the reduced dialog and the list the
    // full one.
    s.editClass = picker ? QStringLiteral("Tfrm_zl_hp_return_edit") : QStringLiteral("Tfrm_zl_hp_edit");
    s.stockValues = true;
    return s;
}

// Describes a field that stores an id but shows a name. items lists the names, show finds the name
// for the record's stored id, and resolve turns a name back into its id. If h_pid is 3, show
// returns the name of brand 3 and resolve returns 3 for that name. The way back goes by the text
// alone, so names have to be unique within their table. The queries must return their result as
// "name" (items) and "zhi" (show and resolve).
EditField lookup(const char *column, const char *label, const char *objectName, const char *items, const char *show,
                 const char *resolve, const char *refusal, bool tinted)
{
    EditField f{EK::Lookup, QString::fromLatin1(column), QString::fromUtf8(label), QString::fromLatin1(objectName)};
    f.itemsSql = QString::fromUtf8(items);
    f.showSql = QString::fromUtf8(show);
    f.resolveSql = QString::fromUtf8(resolve);
    f.refusal = QString::fromUtf8(refusal);
    f.required = tinted;
    return f;
}

// Describes a field kept directly in its column. The object name is derived from the column:
// h_name becomes Edit_h_name, and the check field bit_en becomes chk_bit_en. Renaming a column
// therefore renames its control too.
EditField field(EditKind kind, const char *column, const char *label, int page = 0, bool tinted = false,
                const char *refusal = "")
{
    EditField f{kind, QString::fromLatin1(column), QString::fromUtf8(label),
                (kind == EK::Check ? QStringLiteral("chk_") : QStringLiteral("Edit_")) + QString::fromLatin1(column)};
    f.page = page;
    f.required = tinted;
    f.refusal = QString::fromUtf8(refusal);
    return f;
}

// The goods row as the record dialog (full) and the picker's dialog
// (reduced: colour and size, no cost method, code typed, nothing tinted).
RecordDialogDesc goodsDialog(bool reduced)
{
    RecordDialogDesc s;
    s.caption = reduced ? QStringLiteral("货品编辑") : QStringLiteral("货品资料编辑");
    s.table = QStringLiteral("zl_hp");
    s.listClass = reduced ? QString() : QStringLiteral("Tfrm_zl_hp");
    s.nameColumn = QStringLiteral("h_name");
    // Tints the required fields in the full dialog only; in the reduced one the same fields are
    // still checked through checkOrder.
    const bool t = !reduced;
    // code and pym are built ahead of the list because the full dialog alters them first. s.fields
    // takes copies, so a change made to these variables after that would have no effect.
    EditField code = field(EK::Text, "h_code", "编码：", 0, false, "编码不能为空,请重新录入！");
    EditField pym = field(EK::Text, "h_pym", "助记码：", 1);
    if (!reduced) {
        code.generateAfter = QStringLiteral("h_name");
        code.grey = true;
        pym.generateAfter = QStringLiteral("h_xh");
    }
    // In every show query the "?" is the goods' own autoid, not the id of the looked-up row. The
    // supplier h_gid has no refusal text and is absent from checkOrder, so it may stay empty; that
    // matches the outer join in goodsList.
    s.fields = {
        lookup("h_kindid", "类别：", "combox_h_kind", "select caption as name from zl_h_kind order by code ",
               "select L.caption as zhi from zl_h_kind L,zl_hp H where L.autoid=H.h_kindid and H.autoid=?",
               "select autoid as zhi from zl_h_kind where caption=?", "类别不能为空,请选择！", t),
        lookup("h_pid", "品牌：", "combox_h_pinpai", "select name from zl_h_pinpai order by autoid ",
               "select P.name as zhi from zl_h_pinpai P,zl_hp H where P.autoid=H.h_pid and H.autoid=?",
               "select autoid as zhi from zl_h_pinpai where name=?", "品牌不能为空,请选择！", t),
        code,
        field(EK::Text, "h_name", "名称：", 0, t, "名称不能为空,请重新录入！"),
        field(EK::Text, "h_xh", "型号：", 0, t, "型号不能为空,请重新录入！"),
        lookup("h_jid", "基本单位：", "combox_h_jldw", "select name from zl_h_jldw order by autoid ",
               "select J.name as zhi from zl_h_jldw J,zl_hp H where J.autoid=H.h_jid and H.autoid=?",
               "select autoid as zhi from zl_h_jldw where name=?", "基本单位不能为空,请选择！", t),
        lookup("h_gid", "主供应商：", "combox_h_gys", "select k_name as name, k_code as code from zl_qy_gys order by autoid",
               "select G.k_name as zhi from zl_qy_gys G,zl_hp H where G.autoid=H.h_gid and H.autoid=?",
               "select autoid as zhi from zl_qy_gys where k_name=?", "", false),
        lookup("h_kmid", "核算方法：", "combox_h_km", "select name from zl_h_km order by autoid ",
               "select K.name as zhi from zl_h_km K,zl_hp H where K.autoid=H.h_kmid and H.autoid=?",
               "select autoid as zhi from zl_h_km where name=?", "核算方法不能为空,请选择！", t),
    };
    if (reduced) {
        s.fields += {field(EK::Text, "h_color", "颜色："), field(EK::Text, "h_chima", "尺码：")};
    } else {
        // items offers one cost method while allowed names four, so a goods that carries one of
        // the other three holds a permitted value even though it is not offered. The default has
        // to be one of the allowed texts.
        EditField cb = field(EK::Choice, "h_cbname", "成本方法：", 0, true, "请重新选成本方法！");
        cb.items = {QStringLiteral("先进先出法")};
        cb.allowed = {QStringLiteral("先进先出法"), QStringLiteral("月均加权法"), QStringLiteral("移动加权法"),
                      QStringLiteral("个别指定法")};
        cb.defaultValue = QStringLiteral("先进先出法");
        s.fields += cb;
    }
    EditField en = field(EK::Check, "bit_en", "是否有效", 1);
    en.checkedForNew = true;
    // Stock quantity and amount are shown but cannot be typed here. As with code and pym, the flag
    // has to be set before the field is copied into the list.
    EditField kcSl = field(EK::Number, "kc_sl", "库存数量：", 1);
    kcSl.readOnly = true;
    EditField kcJe = field(EK::Number, "kc_je", "库存金额：", 1);
    kcJe.readOnly = true;
    s.fields += {
        field(EK::Number, "h_kc_sh", "库存上限：", 0),
        field(EK::Number, "h_kc_xia", "库存下限：", 0),
        field(EK::Text, "h_tm", "条码：", 1),
        pym,
        field(EK::Text, "memo", "备注：", 1),
        field(EK::Number, "h_jia_cg_can", "参考进价：", 1),
        field(EK::Number, "h_jia_ls_can", "售价：", 1),
        field(EK::Number, "h_jia_ls_zd", "最低售价：", 1),
        field(EK::Number, "h_jia_hy", "会员价格：", 1),
        field(EK::Number, "h_jia_pf_can", "批发价：", 1),
        field(EK::Number, "h_jia_pf_zd", "最低批发价：", 1),
        kcSl,
        kcJe,
        field(EK::Check, "bit_sell", "不核算库存数量", 1),
        en,
    };
    // The order of the checks is not the order on screen: h_kmid comes before h_jid, although the
    // unit stands above the cost method. The reduced dialog checks h_code because the user types
    // it there. The full dialog leaves h_code out and checks h_cbname, a field that only it has.
    if (reduced) {
        s.checkOrder = {QStringLiteral("h_kindid"), QStringLiteral("h_pid"), QStringLiteral("h_kmid"), QStringLiteral("h_jid"),
                        QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_xh")};
    } else {
        s.checkOrder = {QStringLiteral("h_kindid"), QStringLiteral("h_pid"), QStringLiteral("h_kmid"), QStringLiteral("h_jid"),
                        QStringLiteral("h_name"), QStringLiteral("h_xh"), QStringLiteral("h_cbname")};
        s.okText = QStringLiteral("保存");
        s.addText = QStringLiteral("保存新增");
    }
    s.failureText = QStringLiteral("保存失败，编码重复！");
    s.stockValues = true;
    return s;
}

// An attribute list with its "选择" column.
QTableWidget *attributeGrid(QWidget *parent, const QString &name)
{
    auto *g = new QTableWidget(0, 2, parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels({QStringLiteral("辅助属性"), QStringLiteral("选择")});
    g->setColumnWidth(0, 153);
    g->setColumnWidth(1, 40);
    g->verticalHeader()->hide();
    // Stops the texts from being edited in place; ticking does not depend on edit triggers, so the
    // 选择 column still works.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Fills either attribute grid from a dataset that has "name" and "autoid". The autoid goes into
// the UserRole of the first cell, and its meaning depends on the query: in DBGridEh_hk1 it is the
// attribute's id in zl_hk, in DBGridEh_hp_hk the id of the link row in zl_hp_hk. The two arrow
// buttons rely on that difference. Refilling a grid clears its ticks.
void fillAttributeGrid(QTableWidget *g, db::Dataset &ds)
{
    g->setRowCount(0);
    // The loop runs up to rowCount, so the whole result is fetched first.
    ds.fetchAll();
    for (int r = 0; r < ds.rowCount(); ++r) {
        g->insertRow(r);
        auto *name = new QTableWidgetItem(md::text(ds.value(r, QStringLiteral("name"))));
        name->setData(Qt::UserRole, ds.value(r, QStringLiteral("autoid")));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // the tick is the row's other cell
        g->setItem(r, 0, name);
        auto *pick = new QTableWidgetItem;
        // The cell can be ticked but not selected, so the row's selection stays with the name
        // cell.
        pick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        pick->setCheckState(Qt::Unchecked);
        g->setItem(r, 1, pick);
    }
    // The current row shows, and Space ticks it without a click first.
    if (g->rowCount() > 0)
        g->setCurrentCell(0, 0);
}

// The rows whose 选择 is ticked.
QList<int> ticked_rows(const QTableWidget *g)
{
    // Expects a grid filled by fillAttributeGrid, where every row has an item in column 1; a row
    // without one would be a null pointer here. The row numbers hold only until the grid is filled
    // again, so callers use them before they reload.
    QList<int> rows;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 1)->checkState() == Qt::Checked)
            rows << r;
    return rows;
}

} // namespace

// ---------------------------------------------------------------- goods list

Tfrm_zl_hp::Tfrm_zl_hp(QWidget *owner) : MasterListForm(goodsList(false), owner) {}

ColumnSettingsDialog *Tfrm_zl_hp::createColumnSettings()
{
    return new Tfrm_zl_hp_set(this);
}

// ---------------------------------------------------------------- goods record dialog

Tfrm_zl_hp_edit::Tfrm_zl_hp_edit(QWidget *owner) : RecordDialog(goodsDialog(false), owner)
{
    // Called here and not left to the base constructor, because a virtual call made while the base
    // is being constructed does not reach this class's overrides, such as createPages.
    build();
    resize(760, 560);
}

// Lays out three tabs: the record's own fields in two columns, the units and the attributes. The
// page number given to field() means a column here: 0 is the left and 1 the right one, so h_tm,
// with page 1, stands on the right of 基本信息.
void Tfrm_zl_hp_edit::createPages(QWidget *firstPage)
{
    // The cast is unchecked: firstPage must already carry a QVBoxLayout.
    auto *outer = static_cast<QVBoxLayout *>(firstPage->layout());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    auto *basic = new QWidget;
    auto *cols = new QHBoxLayout(basic);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    cols->addLayout(left);
    cols->addLayout(right);
    setPageLayout(0, left);
    setPageLayout(1, right);
    PageControl1->addTab(basic, QStringLiteral("基本信息"));
    // Never shown; it holds the id of the open record for the unit and attribute methods.
    // recordOpened fills it, and an empty text is read as id 0, the mark of an unsaved goods.
    Edit_h_autoid = new QLineEdit(basic);
    Edit_h_autoid->setObjectName(QStringLiteral("Edit_h_autoid"));
    Edit_h_autoid->hide();

    // Units of measure.
    m_unitsPage = new QWidget;
    auto *ul = new QVBoxLayout(m_unitsPage);
    auto *group = new QGroupBox(m_unitsPage);
    auto *gl = new QGridLayout(group);
    combox_hjname = new QComboBox(group);
    combox_hjname->setObjectName(QStringLiteral("combox_hjname"));
    combox_hjname->setEditable(true);
    // Typed text is not added to the list. Button3Click looks the text up in zl_h_jldw, so a unit
    // that is not recorded there is refused.
    combox_hjname->setInsertPolicy(QComboBox::NoInsert);
    md::attachFindNext(combox_hjname); // a unit of the unit list, found as every record is
    Edit_bv = new QLineEdit(group);
    Edit_bv->setObjectName(QStringLiteral("Edit_bv"));
    // The validator sets no range, so 0 or a negative ratio can be typed; it is the save procedure
    // that refuses those. The line edit owns the validator.
    Edit_bv->setValidator(new QDoubleValidator(Edit_bv));
    auto check = [group](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, group);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    chk_hj_bit_en = check("chk_hj_bit_en", QStringLiteral("是否有效："));
    chk_hj_bit_cg = check("chk_hj_bit_cg", QStringLiteral("采购默认："));
    chk_hj_bit_xs = check("chk_hj_bit_xs", QStringLiteral("销售默认："));
    chk_hj_bit_kc = check("chk_hj_bit_kc", QStringLiteral("库存默认："));
    dbcombox_kind = new QComboBox(group);
    dbcombox_kind->setObjectName(QStringLiteral("dbcombox_kind"));
    // The mode is stored and compared as text: Button3Click sends the chosen caption and
    // DBGridEh1CellClick selects by it. Rewording an entry would cut it off from the rows already
    // saved.
    dbcombox_kind->addItems({QStringLiteral("固定比例"), QStringLiteral("浮动比例"), QStringLiteral("无比例关系")});
    gl->addWidget(new QLabel(QStringLiteral("计量单位："), group), 0, 0);
    gl->addWidget(combox_hjname, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("比率："), group), 0, 2);
    gl->addWidget(Edit_bv, 0, 3);
    gl->addWidget(new QLabel(QStringLiteral("模式："), group), 0, 4);
    gl->addWidget(dbcombox_kind, 0, 5);
    gl->addWidget(chk_hj_bit_en, 1, 0);
    gl->addWidget(chk_hj_bit_cg, 1, 1);
    gl->addWidget(chk_hj_bit_xs, 1, 2);
    gl->addWidget(chk_hj_bit_kc, 1, 3);
    Button1 = new QPushButton(QStringLiteral("增加计量单位"), group);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("保存计量单位"), group);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(QStringLiteral("删除计量单位"), group);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *bl = new QHBoxLayout;
    bl->addWidget(Button1);
    bl->addWidget(Button3);
    bl->addWidget(Button2);
    gl->addLayout(bl, 2, 0, 1, 6);
    ul->addWidget(group);
    DBGridEh_hj = new DataGrid(m_unitsPage);
    DBGridEh_hj->setObjectName(QStringLiteral("DBGridEh_hj"));
    DBGridEh_hj->setFooterVisible(false);
    // The dataset belongs to DM_ZL and not to the dialog. The grid shows whatever was opened there
    // last, which is why recordOpened opens it again for its own record.
    DBGridEh_hj->setDataset(&DM_ZL->adoq_zl_hj);
    ul->addWidget(DBGridEh_hj, 1);
    PageControl1->addTab(m_unitsPage, QStringLiteral("多计量单位"));
    connect(Button1, &QPushButton::clicked, this, &Tfrm_zl_hp_edit::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_zl_hp_edit::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_zl_hp_edit::Button2Click);
    connect(DBGridEh_hj, &QAbstractItemView::clicked, this, &Tfrm_zl_hp_edit::DBGridEh1CellClick);

    // Auxiliary attributes.
    m_attrPage = new QWidget;
    auto *al = new QHBoxLayout(m_attrPage);
    auto *allBox = new QGroupBox(QStringLiteral("全部辅助属性"), m_attrPage);
    auto *allLay = new QVBoxLayout(allBox);
    DBGridEh_hk1 = attributeGrid(allBox, QStringLiteral("DBGridEh_hk1"));
    allLay->addWidget(DBGridEh_hk1);
    auto *mid = new QVBoxLayout;
    SpeedButton2 = new QToolButton(m_attrPage);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    // Words in the captions: the buttons get their Alt keys like every command.
    SpeedButton2->setText(QStringLiteral("增加 >>"));
    SpeedButton1 = new QToolButton(m_attrPage);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("<< 去掉"));
    mid->addStretch();
    mid->addWidget(SpeedButton2);
    mid->addWidget(SpeedButton1);
    mid->addStretch();
    auto *ownBox = new QGroupBox(QStringLiteral("本货品辅助属性"), m_attrPage);
    auto *ownLay = new QVBoxLayout(ownBox);
    DBGridEh_hp_hk = attributeGrid(ownBox, QStringLiteral("DBGridEh_hp_hk"));
    ownLay->addWidget(DBGridEh_hp_hk);
    al->addWidget(allBox);
    al->addLayout(mid);
    al->addWidget(ownBox);
    PageControl1->addTab(m_attrPage, QStringLiteral("辅助属性"));
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrm_zl_hp_edit::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tfrm_zl_hp_edit::SpeedButton1Click);
}

// Tests h_kjid in the row the dialog holds, not in the values about to be written. With h_kjid
// still empty and base unit 5 chosen, the record gets h_kjid 5 and h_bv 1, one to one with the
// base unit. Once h_kjid is stored, a later change of h_jid leaves it alone.
void Tfrm_zl_hp_edit::beforeWrite(md::Values &values)
{
    // The second unit reference follows the base unit until it is set.
    if (md::text(m_row.value(QStringLiteral("h_kjid"))).isEmpty()) {
        QVariant jid;
        for (const auto &v : values)
            if (v.first == QLatin1String("h_jid"))
                jid = v.second;
        // Appended after the search has finished, because adding to values inside the loop would
        // change the list being walked.
        values.append({QStringLiteral("h_kjid"), jid});
        values.append({QStringLiteral("h_bv"), 1.0});
    }
}

// The id has to be set first, as the three show methods read it from Edit_h_autoid; in another
// order they would load the previous record's units and attributes.
void Tfrm_zl_hp_edit::recordOpened()
{
    // Units and attributes always belong to the record the dialog holds now
    // (none while it is new).
    Edit_h_autoid->setText(recordId());
    run_action(this, [this] {
        fill_combo(combox_hjname, QStringLiteral("select name from zl_h_jldw order by autoid "));
        Action_hj_showExecute();
        Action_hk1_showExecute();
        Action_hp_hk_showExecute();
    });
    // Comes last because filling the combo box and reopening the units can leave an entry or a row
    // current; the group is to start as a blank new unit.
    Button1Click();
}

// Reloads the units of the current goods and sets up the grid's columns again. Besides opening a
// record, saving and deleting a unit end here too. For an unsaved goods the query runs with hid 0.
void Tfrm_zl_hp_edit::Action_hj_showExecute()
{
    const QString id = md::idOrZero(Edit_h_autoid->text());
    DM_ZL->adoq_zl_hj.close();
    DM_ZL->adoq_zl_hj.open(QStringLiteral("select HJ.*,J.name hjname from zl_h_jldw J,zl_hp_hj HJ where HJ.hjid=J.autoid and HJ.hid=? order by HJ.autoid"),
                           {id.toLongLong()});
    // The fields the user sees, with title and width. The query also returns HJ.*, with ids among
    // the columns, so a field not named here is hidden. A new column in zl_hp_hj stays invisible
    // until it is added to this table.
    static const struct { const char *field; const char *title; int width; } cols[] = {
        {"hjname", "计量单位", 93}, {"bv", "比率", 68},      {"bit_en", "有效", 45}, {"bit_cg", "采购默认", 62},
        {"bit_xs", "销售默认", 61}, {"bit_kc", "库存默认", 59}, {"kind", "模式", 89}};
    for (int c = 0; c < DBGridEh_hj->columnCount(); ++c) {
        const QString f = DBGridEh_hj->columnFieldName(c);
        bool shown = false;
        for (const auto &col : cols) {
            // Compared without regard to case, so the spelling in which the database returns a
            // field name does not matter.
            if (f.compare(QLatin1String(col.field), Qt::CaseInsensitive) == 0) {
                DBGridEh_hj->setColumnTitle(c, QString::fromUtf8(col.title));
                DBGridEh_hj->setLayoutWidth(c, col.width);
                shown = true;
            }
        }
        DBGridEh_hj->setColumnVisible(c, shown);
    }
}

// Changes only the input group; nothing is stored until Button3Click. Giving up the current row
// matters to Button2Click, which takes the unit to delete from that row and not from the group.
void Tfrm_zl_hp_edit::Button1Click()
{
    // A new unit: the group is emptied and no unit row is current.
    DM_ZL->adoq_zl_hj.setCurrentRow(-1);
    combox_hjname->setCurrentIndex(-1);
    combox_hjname->setEditText(QString());
    Edit_bv->clear();
    chk_hj_bit_en->setChecked(true);
    chk_hj_bit_cg->setChecked(false);
    chk_hj_bit_xs->setChecked(false);
    chk_hj_bit_kc->setChecked(false);
    dbcombox_kind->setCurrentIndex(0);
}

// Copies the clicked unit into the input group, where it can be changed and saved with
// Button3Click or removed with Button2Click.
void Tfrm_zl_hp_edit::DBGridEh1CellClick()
{
    db::Dataset &ds = DM_ZL->adoq_zl_hj;
    // The grid's row number is used as the dataset's row number, so it is checked against the
    // dataset first; with no current cell it is -1.
    const int row = DBGridEh_hj->currentIndex().row();
    if (row < 0 || row >= ds.rowCount())
        return;
    // Must come before the reads below, since ds.field takes its values from the current row.
    ds.setCurrentRow(row);
    run_action(this, [&] {
        const QString name = query_value(QStringLiteral("select J.name as zhi from zl_h_jldw J,zl_hp_hj HJ where "
                                                        "J.autoid=HJ.hjid and HJ.autoid=?"),
                                         {md::idOrZero(ds.field(QStringLiteral("autoid"))).toLongLong()});
        // The index is set before the text, because changing the index replaces the text. If the
        // name is not in the list, findText gives -1, which empties the box, and the next line
        // still shows the name.
        combox_hjname->setCurrentIndex(combox_hjname->findText(name));
        combox_hjname->setEditText(name);
    });
    Edit_bv->setText(md::text(ds.field(QStringLiteral("bv"))));
    // A box is ticked only when the field reads as exactly "1"; any other value leaves it
    // unticked.
    chk_hj_bit_en->setChecked(md::text(ds.field(QStringLiteral("bit_en"))) == QLatin1String("1"));
    chk_hj_bit_cg->setChecked(md::text(ds.field(QStringLiteral("bit_cg"))) == QLatin1String("1"));
    chk_hj_bit_xs->setChecked(md::text(ds.field(QStringLiteral("bit_xs"))) == QLatin1String("1"));
    chk_hj_bit_kc->setChecked(md::text(ds.field(QStringLiteral("bit_kc"))) == QLatin1String("1"));
    dbcombox_kind->setCurrentText(md::text(ds.field(QStringLiteral("kind"))));
}

// Returns true only after the procedure has accepted the unit. The checks run in the order saved
// goods, ratio, unit, and the first that fails shows its message and ends the save.
bool Tfrm_zl_hp_edit::Button3Click()
{
    const QString id = md::idOrZero(Edit_h_autoid->text());
    const QString caption = QStringLiteral("提示");
    if (id == QStringLiteral("0")) {
        msg::information(this, caption, QStringLiteral("请先保存货品资料后在设置多计量单位！"));
        return false;
    }
    if (Edit_bv->text().trimmed().isEmpty()) {
        msg::information(this, caption, QStringLiteral("比率不能为空,请选择！"));
        return false;
    }
    bool ok = false;
    run_action(this, [&] {
        // The result is empty both for a blank box and for a name that zl_h_jldw does not have, so
        // one message covers the two cases.
        const QString hjid = query_value(QStringLiteral("select autoid as zhi from zl_h_jldw where name=?"),
                                         {combox_hjname->currentText()});
        if (hjid.isEmpty()) {
            msg::information(this, caption, QStringLiteral("计量单位不能为空,请选择！"));
            return;
        }
        // The procedure's refusal (a ratio of 0 or less, ...) is the
        // dialog's own failure with its reason; an engine fault reaches the
        // standard error box.
        try {
            // No id of a zl_hp_hj row is passed: the goods and the unit are what tell the
            // procedure which entry is meant. The arguments go by position, so their order must
            // match the procedure's parameters.
            DM->adoc_main.call(QStringLiteral("zl_hp_hj_save"),
                               {id, hjid, Edit_bv->text(), chk_hj_bit_cg->isChecked(), chk_hj_bit_xs->isChecked(),
                                chk_hj_bit_kc->isChecked(), dbcombox_kind->currentText()});
        } catch (const db::ProcedureError &e) {
            msg::information(this, caption, msg::with_reason(QStringLiteral("多计量单位保存失败！"), e.text()));
            // Leaves the group as typed and the grid as it was, so the user can correct the entry
            // and save again; ok stays false.
            return;
        }
        msg::information(this, caption, QStringLiteral("多计量单位保存成功！"));
        Action_hj_showExecute();
        ok = true;
    });
    return ok;
}

void Tfrm_zl_hp_edit::Button2Click()
{
    db::Dataset &ds = DM_ZL->adoq_zl_hj;
    // Both ids are read before the question appears, so the answer applies to the row that was
    // current when the button was pressed.
    const QString autoid = md::idOrZero(md::currentField(&ds, QStringLiteral("autoid")));
    const QString hid = md::idOrZero(md::currentField(&ds, QStringLiteral("hid")));
    const bool yes = msg::show(this, QStringLiteral("提示信息"),
                               QStringLiteral("真的要删除:") + combox_hjname->currentText() + QStringLiteral(" 吗?"),
                               msg::Icon::Question, msg::Buttons::YesNo, msg::Answer::Yes)
                     == msg::Answer::Yes;
    // Only Yes deletes, but the list is read again after either answer.
    run_action(this, [&] {
        if (yes)
            DM->adoc_main.call(QStringLiteral("zl_hp_hj_del"), {autoid, hid});
        Action_hj_showExecute();
    });
}

// Offers only attributes with bit_en=1.
void Tfrm_zl_hp_edit::Action_hk1_showExecute()
{
    DM_ZL->adoq_zl_hk1.close();
    DM_ZL->adoq_zl_hk1.open(QStringLiteral("select * from zl_hk where bit_en=1 order by autoid"));
    fillAttributeGrid(DBGridEh_hk1, DM_ZL->adoq_zl_hk1);
}

// Unlike the full list, this query does not look at bit_en, so an attribute that has been switched
// off since it was added still shows here and can be taken away.
void Tfrm_zl_hp_edit::Action_hp_hk_showExecute()
{
    const QString id = md::idOrZero(Edit_h_autoid->text());
    DM_ZL->adoq_zl_hp_hk.close();
    DM_ZL->adoq_zl_hp_hk.open(
        QStringLiteral("select HK.name,HP.*  from zl_hk HK,zl_hp_hk HP where HP.hkid=HK.autoid and HP.hid=? order by HP.autoid"),
        {id.toLongLong()});
    fillAttributeGrid(DBGridEh_hp_hk, DM_ZL->adoq_zl_hp_hk);
}

// Copies the attributes ticked in the left grid to the goods. The goods must have been saved, as
// each new row refers to it by its id.
void Tfrm_zl_hp_edit::SpeedButton2Click()
{
    const QString id = md::idOrZero(Edit_h_autoid->text());
    if (id == QStringLiteral("0")) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("货品资料没保存或请重新选择货品资料后操作！"));
        return;
    }
    const QList<int> rows = ticked_rows(DBGridEh_hk1);
    if (rows.isEmpty()) {
        msg::information(this, QStringLiteral("提示"),
            QStringLiteral("没有选择要增加的辅助属性：请先在“全部辅助属性”中勾选（空格键勾选当前行），再按“增加 >>”。"));
        return;
    }
    // The ticked attributes go in together or not at all.
    run_action(this, [&] {
        // runUnit encloses the whole loop: with three attributes ticked and a failure at the
        // third, the first two are not kept either.
        DM->adoc_main.runUnit([&] {
            for (int r : rows) {
                // Here UserRole is the attribute's id in zl_hk. The statement needs goods and
                // attribute twice, once for the new row and once for the check against duplicates:
                // goods 12 and attribute 3 give 12, 3, 12, 3. The three bit flags are copied from
                // zl_hk at this moment.
                const qlonglong hkid = DBGridEh_hk1->item(r, 0)->data(Qt::UserRole).toLongLong();
                // An attribute the goods already has is not added a second time.
                DM->adoc_main.execute(
                    QStringLiteral("insert into zl_hp_hk(hid,hkid,bit_en,bit_cg,bit_xs)  select ?,autoid,bit_en,bit_cg,bit_xs "
                                   "from zl_hk where autoid=? and not exists (select 1 from zl_hp_hk where hid=? and hkid=?)"),
                    {id.toLongLong(), hkid, id.toLongLong(), hkid});
            }
        });
    });
    // Has its own run_action so that both grids are read again even when the insert above has
    // failed. This also clears the ticks, so a second click does not repeat the choice.
    run_action(this, [this] {
        Action_hk1_showExecute();
        Action_hp_hk_showExecute();
    });
}

// Needs no separate check for an unsaved goods: its own attribute list is empty, so nothing can be
// ticked and the method ends with the message.
void Tfrm_zl_hp_edit::SpeedButton1Click()
{
    const QString id = md::idOrZero(Edit_h_autoid->text());
    const QList<int> rows = ticked_rows(DBGridEh_hp_hk);
    if (rows.isEmpty()) {
        msg::information(this, QStringLiteral("提示"),
            QStringLiteral("没有选择要去掉的辅助属性：请先在“本货品辅助属性”中勾选（空格键勾选当前行），再按“<< 去掉”。"));
        return;
    }
    // The ticked attributes go together or not at all.
    run_action(this, [&] {
        DM->adoc_main.runUnit([&] {
            for (int r : rows) {
                // Here UserRole is the id of the link row in zl_hp_hk, so only the goods' link
                // goes and the attribute stays in zl_hk. The hid condition keeps the delete to the
                // goods that is open.
                DM->adoc_main.execute(QStringLiteral("delete from zl_hp_hk where autoid=? and hid=?"),
                                      {DBGridEh_hp_hk->item(r, 0)->data(Qt::UserRole).toLongLong(), id.toLongLong()});
            }
        });
    });
    run_action(this, [this] {
        Action_hk1_showExecute();
        Action_hp_hk_showExecute();
    });
}

// ---------------------------------------------------------------- picker

namespace {

// Pairs a caller's document kind, a UTF-8 text, with the class name of the editor that receives
// the goods.
struct PickKind
{
    const char *kind;
    const char *editor;
};

// A new kind of document that uses the picker needs a row here; without one a double click does
// nothing. The kind has to equal, character for character, the text the editor passes to
// open_goods_picker.
const PickKind kPickKinds[] = {
    {"采购订单", "Tfrm_jxc_cg_yd_zhu"}, {"采购入库", "Tfrm_jxc_cg_rk_zhu"}, {"采购退货", "Tfrm_jxc_cg_th_zhu"},
    {"销售报价", "Tfrm_jxc_xs_bj_zhu"}, {"销售订单", "Tfrm_jxc_xs_yd_zhu"}, {"销售出库", "Tfrm_jxc_xs_ck_zhu"},
    {"销售退货", "Tfrm_jxc_xs_th_zhu"}, {"仓库调拨", "Tfrm_jxc_kc_db_zhu"}, {"仓库盘点", "Tfrm_jxc_kc_pd_zhu"},
};

} // namespace

// Looks for an exact match: "销售出库" gives "Tfrm_jxc_xs_ck_zhu". An unknown or empty kind gives an
// empty string, which DBGridEh1DblClick takes as nobody to fill.
QString goods_pick_editor_class(const QString &callerKind)
{
    for (const PickKind &k : kPickKinds)
        if (callerKind == QString::fromUtf8(k.kind))
            return QString::fromLatin1(k.editor);
    return QString();
}

Tfrm_zl_hp_return::Tfrm_zl_hp_return(QWidget *owner) : MasterListForm(goodsList(true), owner)
{
    // The picker belongs to the editor that opened it first and goes with it.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
}

// Uses the same settings dialog as the goods list; goodsList also gives both the same layoutName,
// zl_hp.
ColumnSettingsDialog *Tfrm_zl_hp_return::createColumnSettings()
{
    return new Tfrm_zl_hp_set(this);
}

// Goes from caller_kind to the editor's class name, from there to the open form, and hands that
// form the grid with the chosen row.
void Tfrm_zl_hp_return::DBGridEh1DblClick()
{
    const QString editorClass = goods_pick_editor_class(caller_kind);
    if (editorClass.isEmpty())
        return;
    // The editor is looked up now: when it was closed meanwhile there is
    // nobody to fill, and the picker stays open for another choice.
    auto *target = dynamic_cast<GoodsPickTarget *>(form_variable(editorClass));
    // Null both when no such form is open and when the form does not implement GoodsPickTarget.
    if (!target)
        return;
    // The editor reads the choice from this picker's grid, so it has to be finished before the
    // picker closes.
    target->Action_zl_hp_fill_xuanzeExecute(DBGridEh1);
    close();
}

Tfrm_zl_hp_return_edit::Tfrm_zl_hp_return_edit(QWidget *owner) : RecordDialog(goodsDialog(true), owner)
{
    // Called from this constructor for the same reason as in Tfrm_zl_hp_edit. The unit and
    // attribute pages belong to that class, not to this one.
    build();
}

// Copies the picker's current row into out. The row comes from the shared dataset, so call this
// while the wanted goods is still current there. When there is no row, the user gets a message,
// the result is false and out is left untouched.
bool picked_goods(PickedGoods *out, QWidget *parent)
{
    db::Dataset &ds = DM_ZL->adoq_zl_hp_return;
    if (!ds.isOpen() || ds.isEmpty() || ds.currentRow() < 0) {
        msg::information(parent, QStringLiteral("提示"), QStringLiteral("货品编码不存在，请重新录入！"));
        return false;
    }
    auto t = [&](const char *f) { return md::text(ds.field(QString::fromLatin1(f))); };
    out->h_code = t("h_code");
    out->h_name = t("h_name");
    out->h_xh = t("h_xh");
    out->h_jldw = t("h_jldw");
    out->h_color = t("h_color");
    out->h_chima = t("h_chima");
    // The prices are converted to numbers, and an empty price becomes 0.
    out->h_jia_cg_can = ds.field(QStringLiteral("h_jia_cg_can")).toDouble();
    out->h_jia_ls_can = ds.field(QStringLiteral("h_jia_ls_can")).toDouble();
    return true;
}

// Shows the picker for an editor and returns it, or null when show_form gives none. callerKind
// decides where a double click delivers the goods. It is set on each call, so if the picker was
// already open it now serves the editor that asked last.
QWidget *open_goods_picker(QWidget *editor, const QString &callerKind)
{
    write_log(QStringLiteral("货品资料"));
    auto *picker = show_form<Tfrm_zl_hp_return>(QStringLiteral("Tfrm_zl_hp_return"), editor);
    if (picker)
        picker->caller_kind = callerKind;
    return picker;
}
