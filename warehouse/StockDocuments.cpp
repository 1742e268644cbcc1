/*
 * Defines the transfer and the stock-taking on top of the shared stock editor, along with their
 * query lists. Each gives a description and a layout to the base constructor, then builds its
 * window, and from there answers the base's hooks for header, statements, checks, save values and
 * line filling. Column numbers in the layouts and pick lists count from 0 in the order of the
 * member's linesSql(), so these places must change together. The transfer leaves its arithmetic to
 * the goods line engine, while the stock-taking works out its difference here.
 */
#include "warehouse/StockDocuments.h"

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "documents/HintPanel.h"
#include "documents/goods/LineArithmetic.h"
#include "documents/lists/DocColumnSettings.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QLabel *label_on(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The value column is named zhi here, while the header combos select it as name. The caller must
// bind the cur_wid value.
QString warehouse_pick_sql()
{
    return QStringLiteral("select name as zhi from zl_ck where bit_en=1 and wid=? order by autoid");
}

QString attribute_pick_sql()
{
    return QStringLiteral("select name as zhi from zl_hk where bit_en=1 order by autoid");
}

// The print (and header) statement of a stock document: the header with
// its names, each line's `columns`, for one bound number.
QString stock_header_sql(const QString &base, const QString &columns, const QString &extraJoins)
{
    // The lines are outer-joined, so a header without lines still gives one row; with lines, the
    // header repeats on each. Department, staff and warehouse are reached through the line (M) and
    // are null when there is none. Supplier, wd and user are inner joins, and a header lacking one
    // of them gives no row.
    return QStringLiteral("select K.caption,K.k_name,W.name wd,BM.name bmname,Y.y_name,U.username,SH.username shname,"
                          "C.name ck_name,ZH.*, %2"
                          " from %1_zhu ZH "
                          " LEFT OUTER JOIN %1_mx M ON ZH.dh= M.dh"
                          " INNER JOIN zl_qy_gys K ON ZH.kid = K.autoid "
                          " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                          " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                          " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                          " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                          " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                          " LEFT OUTER JOIN zl_hk HK ON M.hkid= HK.autoid"
                          " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid"
                          " LEFT OUTER JOIN zl_h_jldw J ON M.jy_hjid= J.autoid"
                          " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid %3"
                          " where ZH.dh=? order by M.autoid")
        .arg(base, columns, extraJoins);
}

// The save call's text of a line field, or `empty` when it is blank.
QString text_or(const QString &text, const char *empty)
{
    // Only an empty text is replaced; "0" or a blank space passes through unchanged.
    return text.isEmpty() ? QString::fromLatin1(empty) : text;
}

// The description a stock member's names follow from: the window
// Tfrm_<base>_zhu, the template <BASE>.frf, the column layout <base> and its
// settings dialog Tfrm_<base>_set with `columns` columns (and `height`, when
// given).
StockDocDesc stock_desc(StockDocKind kind, const QString &base, const QString &caption, const QString &prefix, const QString &ywKind,
                        const QString &pickerKind, int columns, int height = 0)
{
    StockDocDesc s;
    s.kind = kind;
    s.className = QStringLiteral("Tfrm_%1_zhu").arg(base);
    s.caption = caption;
    s.base = base;
    s.prefix = prefix;
    s.ywKind = ywKind;
    s.pickerKind = pickerKind;
    s.templateName = base.toUpper() + QStringLiteral(".frf");
    s.layoutName = base;
    // Base, columns and height are captured by value because the lambda runs long after this
    // function has returned. The dialog's callback shows the document again with the changed
    // columns.
    s.makeColumnSettings = [base, columns, height](StockDocEditor *e) {
        auto *d = new DocColumnSettings(
            QStringLiteral("Tfrm_%1_set").arg(base), e, e->DBGridEh1, base, [e] { e->Action_showExecute(); }, columns);
        // A height of 0, the default, leaves the dialog's own size alone.
        if (height > 0)
            d->resize(d->width(), height);
        return d;
    };
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// The transfer

StockDocDesc Tfrm_jxc_kc_db_zhu::documentDesc()
{
    StockDocDesc s = stock_desc(StockDocKind::Transfer, QStringLiteral("jxc_kc_db"), QStringLiteral("调拨单"), QStringLiteral("DB"),
                                QStringLiteral("调拨"), QStringLiteral("仓库调拨"), 23);
    // The datasets are named through lambdas, so DM_JXC_KC is read when a dataset is needed and
    // not while the description is made.
    s.lineDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_db_mx; };
    s.printDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_db_zhu; };
    s.makeSelect = [](StockDocEditor *e) { return new Tfrm_jxc_kc_db_select(e); };
    return s;
}

StockDocEditor::StockLayout Tfrm_jxc_kc_db_zhu::layout()
{
    StockLayout l = stockLayout();
    // The footer columns are quantities and amounts of linesSql(): 4 is jy_h_sl, 11 h_sl, 15
    // zk_je, 16 h_je, 19 t_je and 20 HT_je. Inserting a column into that select shifts these
    // numbers and the ones below.
    l.rules.footers = { 4, 11, 15, 16, 19, 20 };
    // Closed periods stop approval and delete (not save or row commands).
    l.rules.guards.approve = l.rules.guards.remove = { Guard::ClosedPeriod };
    l.rules.guards.unapprove = { Guard::ClosedPeriod, Guard::Voucher, Guard::DrawnBatch };
    // Enter: unit → stock → quantity → price … → memo; recalculated on leaving a figure.
    l.lines.enterPath = { { 3, { 4 } }, { 4, { 5, true } }, { 5, { 6, true } }, { 6, { 7, true } }, { 7, { 8 } },
        { 8, { 9 } }, { 9, { 10 } }, { 10, { 11 } }, { 11, { 12, true } }, { 12, { 13, true } }, { 13, { 17, true } },
        { 17, { 21, true } }, { 21, { 22 } }, { 22, { 23 } }, { 23, { 24 } }, { 24, { 25 } } };
    l.lines.lastColumn = 25;
    l.lines.n12Text = QStringLiteral("选择货品");
    // The transfer's default unit is the selling one.
    l.goods.defaultUnitFlag = QStringLiteral("bit_xs");
    // Columns 8 and 10 are hk_name and hk_name_m, the same two that get the attribute pick list in
    // fillHeaderCombos().
    l.goods.attributeColumns = { 8, 10 };
    // The transfer's own tables serve as history, which is why engine().defaults() in fillLine()
    // offers the last transfer price.
    l.goods.historyLines = QStringLiteral("jxc_kc_db_mx");
    l.goods.historyHeader = QStringLiteral("jxc_kc_db_zhu");
    // Column 4 is jy_h_sl, so the stock hint belongs to the quantity cell.
    l.stockHintColumn = 4;
    return l;
}

// documentDesc() and layout() are evaluated before the base is constructed, so neither may rely on
// state of this object.
Tfrm_jxc_kc_db_zhu::Tfrm_jxc_kc_db_zhu(QWidget *owner)
    : StockDocEditor(documentDesc(), layout(), owner)
{
    // Called here and not in the base constructor, because virtual calls made there would not yet
    // reach the overrides of this class.
    buildWindow();
}

void Tfrm_jxc_kc_db_zhu::buildHeader(QWidget *top)
{
    // Must come first: the cell list below copies the box pointers, and a box created later would
    // go in as null.
    makeHeaderBoxes(top);
    combox_hkid = makeCombo(top, "combox_hkid");
    combox_ckid_m = makeCombo(top, "combox_ckid_m");
    combox_hkid_m = makeCombo(top, "combox_hkid_m");
    edit_lxr = makeEdit(top, "edit_lxr");
    auto *g = new QGridLayout(top);
    g->setContentsMargins(8, 6, 8, 6);
    const QList<std::pair<QString, QWidget *>> cells { { QStringLiteral("调出仓库："), combox_ckid },
        { QStringLiteral("调出属性："), combox_hkid }, { QStringLiteral("供应商名："), combox_kid },
        { QStringLiteral("单号："), edit_dh }, { QStringLiteral("调入仓库："), combox_ckid_m },
        { QStringLiteral("调入属性："), combox_hkid_m }, { QStringLiteral("联系人："), edit_lxr },
        { QStringLiteral("日期："), dtp_rq } };
    // Four label and box pairs per row. The sixth pair, i = 5, goes to row 1 with its label in
    // column 2 and its box in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        g->addWidget(label_on(top, cells[i].first), i / 4, (i % 4) * 2);
        g->addWidget(cells[i].second, i / 4, (i % 4) * 2 + 1);
    }
}

void Tfrm_jxc_kc_db_zhu::afterBuild()
{
    // Must run first, because it sets Panel_sl_tishi, which is still null before and is used
    // below.
    StockDocEditor::afterBuild();
    // A transfer is not unapproved from the editor.
    commands().setCommandVisible(tb_bit_shf, false);
    // The cast holds because the base took this pointer from the engine's stock hint. The handler
    // closes the hint and gives the focus back to the grid.
    static_cast<HintPanel *>(Panel_sl_tishi)->onKeys({}, [this] {
        Panel_sl_tishi->hide();
        DBGridEh1->setFocus();
    });
}

void Tfrm_jxc_kc_db_zhu::fillHeaderCombos()
{
    StockDocEditor::fillHeaderCombos();
    const QString attributes = QStringLiteral("select name as name from zl_hk where bit_en=1 order by autoid");
    fill_combo(combox_hkid, attributes);
    fill_combo(combox_ckid_m, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
    fill_combo(combox_hkid_m, attributes);
    // Columns 7 and 9 are the from and to warehouse, 8 and 10 the matching attributes. Warehouses
    // are limited to cur_wid, attributes are not.
    for (int c : { 7, 9 })
        fill_picklist(DBGridEh1, c, &DM->adoq_pub, warehouse_pick_sql(), { cur_wid });
    for (int c : { 8, 10 })
        fill_picklist(DBGridEh1, c, &DM->adoq_pub, attribute_pick_sql());
}

// headerSql() takes these warehouse and attribute names from the joined line, not from the header
// table. Where lines differ, the boxes show the ends of the row being read.
int Tfrm_jxc_kc_db_zhu::readHeader(const std::function<QString(const char *)> &t)
{
    combox_hkid->setEditText(t("hk_name"));
    combox_ckid_m->setEditText(t("ck_name_m"));
    combox_hkid_m->setEditText(t("hk_name_m"));
    edit_lxr->setText(t("lxr"));
    return StockDocEditor::readHeader(t);
}

// The tables are joined by equality, so a line appears only when its goods, unit, both warehouses,
// both attributes, department and staff all exist. A line stored with an id of 0 for one of them
// would be missing from the grid after loading. The aliases T_lv and HT_je are the field names
// saveArgs() and fillLine() use.
QString Tfrm_jxc_kc_db_zhu::linesSql() const
{
    return QStringLiteral(
        "select H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,M.jy_h_sl,M.jy_h_dj,M.jy_h_bv,C.name ck_name,HK.name "
        "hk_name,CM.name ck_name_m,HKM.name hk_name_m,"
        "M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.zk_je,M.h_je,M.t_lv T_lv,M.t_dj,M.t_je,M.ht_je HT_je,M.bit_zp,"
        "M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.h_dj_zl"
        " from jxc_kc_db_zhu ZH,jxc_kc_db_mx M,zl_hp H,zl_h_jldw J,zl_hk HK,zl_ck C,csys_wd W,csys_user "
        "U,zl_bumen BM,zl_yg Y,zl_qy_gys K, zl_ck CM,zl_hk HKM "
        " where ZH.dh=M.dh and M.hid=H.autoid and M.jy_hjid=J.autoid and M.hkid=HK.autoid and M.ckid=C.autoid"
        " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid and M.sellid=Y.autoid and "
        "M.bmid=BM.autoid and M.ckid_m=CM.autoid and M.hkid_m=HKM.autoid and ZH.dh=? order by M.autoid");
}

// The extra joins supply HKM and CM, the to side of the transfer, which the shared statement does
// not know.
QString Tfrm_jxc_kc_db_zhu::headerSql() const
{
    // The line amounts are named mx_* beside the header's own totals.
    return stock_header_sql(QStringLiteral("jxc_kc_db"),
        QStringLiteral("CM.name ck_name_m,HKM.name hk_name_m,H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,HK.name hk_name,"
                       "M.jy_h_sl,M.jy_h_dj,M.jy_h_bv,M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.zk_je mx_zk_je,M.h_je mx_h_je,"
                       "M.t_lv,M.t_dj,M.t_je mx_t_je,M.ht_je,M.bit_zp,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.old_sl,"
                       "M.old_dh,M.old_rq,M.fy_je mx_fy_je,M.h_dj_zl "),
        QStringLiteral(" LEFT OUTER JOIN zl_hk HKM ON M.hkid_m= HKM.autoid"
                       " LEFT OUTER JOIN zl_ck CM ON M.ckid_m = CM.autoid "));
}

// The refusal for a from/to warehouse and attribute that is empty or unknown
// (the header's boxes, then each line's cells).
static QString transfer_ends_error(const QString &ck, const QString &hk, const QString &ckTo, const QString &hkTo)
{
    // The first end that fails decides the message, in the order from warehouse, from attribute,
    // to warehouse, to attribute. An empty text needs no test of its own, as it is looked up like
    // any other name. A call makes up to four queries, and validate() repeats that for each line.
    if (!stock_name_exists("zl_ck", "name", ck))
        return QStringLiteral("调出仓库为空或不正确,请重新选择");
    if (!stock_name_exists("zl_hk", "name", hk))
        return QStringLiteral("调出属性为空或不正确,请重新选择");
    if (!stock_name_exists("zl_ck", "name", ckTo))
        return QStringLiteral("调入仓库为空或不正确,请重新选择");
    if (!stock_name_exists("zl_hk", "name", hkTo))
        return QStringLiteral("调入属性为空或不正确,请重新选择");
    return QString();
}

// These boxes only seed new lines in fillLine(); the ends that get saved are read from the line
// cells. Both are therefore checked, the cells through lineError().
QString Tfrm_jxc_kc_db_zhu::headerError() const
{
    return transfer_ends_error(combox_ckid->currentText(), combox_hkid->currentText(), combox_ckid_m->currentText(),
        combox_hkid_m->currentText());
}

QString Tfrm_jxc_kc_db_zhu::lineError(const std::function<QString(const char *)> &v) const
{
    return transfer_ends_error(v("ck_name"), v("hk_name"), v("ck_name_m"), v("hk_name_m"));
}

// The values go to the save procedure by position, so their order is part of its interface: a
// value added or moved here must be matched there.
QVariantList Tfrm_jxc_kc_db_zhu::saveArgs(const SaveIds &ids, const std::function<QString(const char *)> &v)
{
    auto num = [&](const char *f) { return line_math::number(v(f)); };
    // Blank cells get a fixed substitute where text is sent: "2000-01-01" for the two dates, "1"
    // for the ratio jy_h_bv and "0" for bit_zp, price and quantity. The to warehouse and attribute
    // are resolved here because SaveIds carries only the from side.
    return { ids.dh, ids.ckid, ids.hid, ids.hkid, ids.hjid, ids.bmid, ids.sellid, num("h_dj_zl"),
        num("h_dj"), num("h_sl"), num("h_je"), num("zk_bl"), num("zk_dj"), num("zk_je"), num("T_lv"), num("t_dj"),
        num("t_je"), num("HT_je"), v("h_memo"), v("h_pihao"), text_or(v("h_scrq"), "2000-01-01"),
        text_or(v("h_yxrq"), "2000-01-01"), text_or(v("bit_zp"), "0"), ids.rq, ids.kid, edit_lxr->text(),
        stock_id_of("zl_ck", "name", v("ck_name_m")), stock_id_of("zl_hk", "name", v("hk_name_m")),
        Edit_zhaiyao->text(), m_desc.ywKind, QStringLiteral("0"), text_or(v("jy_h_bv"), "1"),
        text_or(v("jy_h_dj"), "0"), text_or(v("jy_h_sl"), "0") };
}

bool Tfrm_jxc_kc_db_zhu::stockShort()
{
    // countShortLines() adds to the text already in Panel_err, so without clearing, the messages
    // of an earlier check would be kept and repeated.
    Panel_err->clear();
    return countShortLines() > 0;
}

// All four ends are required because fillLine() copies them into the line as they stand. The
// supplier is required too, though it is not copied.
QList<FillRefusal> Tfrm_jxc_kc_db_zhu::fillRefusals() const
{
    QList<FillRefusal> r;
    const std::pair<QComboBox *, QString> boxes[] = { { combox_kid, QStringLiteral("供应商不能为空") },
        { combox_ckid, QStringLiteral("调出仓库不能为空") }, { combox_hkid, QStringLiteral("调出属性不能为空") },
        { combox_ckid_m, QStringLiteral("调入仓库不能为空") }, { combox_hkid_m, QStringLiteral("调入属性不能为空") } };
    for (const auto &[combo, status] : boxes)
        r.append({ combo, status, status + QStringLiteral("！") });
    return r;
}

void Tfrm_jxc_kc_db_zhu::fillLine(const PickedGoods &g, const QString &refPrice, bool fromPicker)
{
    setLineValue(QStringLiteral("h_code"), g.h_code);
    setLineValue(QStringLiteral("h_name"), g.h_name);
    setLineValue(QStringLiteral("h_xh"), g.h_xh);
    // The reference price is only noted in h_dj_zl. The price the line works with, jy_h_dj, comes
    // from the defaults below.
    setLineValue(QStringLiteral("h_dj_zl"), line_math::number(refPrice));
    // The default unit and the last transfer price and discount of the goods.
    const GoodsDefaults d = engine().defaults(g.h_code, g.h_jldw);
    setLineValue(QStringLiteral("jy_h_jldw"), d.unit);
    // A missing ratio falls back to 1, which leaves a quantity unchanged when it is converted.
    setLineValue(QStringLiteral("jy_h_bv"), line_math::number(d.ratio, 1));
    setLineValue(QStringLiteral("ck_name"), combox_ckid->currentText());
    setLineValue(QStringLiteral("hk_name"), combox_hkid->currentText());
    setLineValue(QStringLiteral("ck_name_m"), combox_ckid_m->currentText());
    setLineValue(QStringLiteral("hk_name_m"), combox_hkid_m->currentText());
    setLineValue(QStringLiteral("jy_h_dj"), line_math::number(d.price));
    // Goods from the picker start at 100 whatever was used before. From the hint, the last
    // discount is taken, or 100 when there is none: with a last discount of 95 the hint gives 95
    // and the picker 100.
    setLineValue(QStringLiteral("zk_bl"), fromPicker ? 100.0 : line_math::number(d.discount, 100));
    // Sets the remaining figures to zero, so that a row refilled with other goods keeps no
    // quantity or amount of the earlier ones. jy_h_dj is left out because it was just set.
    for (const char *f : { "jy_h_sl", "h_dj", "h_sl", "h_je", "zk_dj", "zk_je", "T_lv", "t_dj", "t_je", "HT_je" })
        setLineValue(QString::fromLatin1(f), 0.0);
    fillDone();
}

// Also runs at the end of linePressed(), so it has to be harmless when no figure has changed.
void Tfrm_jxc_kc_db_zhu::Action_mouse_clickExecute()
{
    engine().recalculate();
}

void Tfrm_jxc_kc_db_zhu::initNewLine()
{
    setLineValue(QStringLiteral("jy_h_sl"), 0.0);
}

// ---------------------------------------------------------------------------
// The stock-taking

StockDocDesc Tfrm_jxc_kc_pd_zhu::documentDesc()
{
    // This settings dialog has 17 columns and is given a height of its own, unlike the transfer's.
    StockDocDesc s = stock_desc(StockDocKind::Count, QStringLiteral("jxc_kc_pd"), QStringLiteral("盘点单"), QStringLiteral("PD"),
                                QStringLiteral("盘点"), QStringLiteral("仓库盘点"), 17, 575);
    s.lineDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_pd_mx; };
    s.printDataset = [] { return &DM_JXC_KC->adoq_jxc_kc_pd_zhu; };
    s.makeSelect = [](StockDocEditor *e) { return new Tfrm_jxc_kc_pd_select(e); };
    return s;
}

StockDocEditor::StockLayout Tfrm_jxc_kc_pd_zhu::layout()
{
    StockLayout l = stockLayout();
    // Column 13 is h_je, the amount of the difference.
    l.rules.footers = { 13 };
    // Closed periods stop approval and unapproval (not save, delete or row commands).
    l.rules.guards.approve = { Guard::ClosedPeriod };
    l.rules.guards.unapprove = { Guard::ClosedPeriod, Guard::Voucher, Guard::DrawnBatch };
    // Enter: unit → attribute → warehouse → book → counted → difference → price … → memo.
    l.lines.enterPath = { { 3, { 4 } }, { 4, { 7 } }, { 7, { 8 } }, { 8, { 9, true } }, { 9, { 10, true } },
        { 10, { 12, true } }, { 12, { 14, true } }, { 14, { 15 } }, { 15, { 16 } }, { 16, { 17 } } };
    l.lines.lastColumn = 17;
    // The hint follows the colour and stock switches; no unit is chosen in a line.
    l.goods.hintSwitches = true;
    // With -1, linePressed() never reads a unit ratio again and goes straight to the calculation.
    l.goods.unitColumn = -1;
    l.goods.attributeColumns = {};
    // Column 8 is kc_sl, the book quantity.
    l.stockHintColumn = 8;
    return l;
}

Tfrm_jxc_kc_pd_zhu::Tfrm_jxc_kc_pd_zhu(QWidget *owner)
    : StockDocEditor(documentDesc(), layout(), owner)
{
    buildWindow();
}

void Tfrm_jxc_kc_pd_zhu::buildHeader(QWidget *top)
{
    // Creates all the boxes this header has. The remaining box pointers of the base stay null
    // here, so shared code must test them before use.
    makeHeaderBoxes(top);
    auto *g = new QGridLayout(top);
    g->setContentsMargins(8, 6, 8, 6);
    g->addWidget(label_on(top, QStringLiteral("供应商：")), 0, 0);
    g->addWidget(combox_kid, 0, 1);
    g->addWidget(label_on(top, QStringLiteral("单号：")), 0, 2);
    g->addWidget(edit_dh, 0, 3);
    g->addWidget(label_on(top, QStringLiteral("仓库名称：")), 1, 0);
    g->addWidget(combox_ckid, 1, 1);
    g->addWidget(label_on(top, QStringLiteral("日期：")), 1, 2);
    g->addWidget(dtp_rq, 1, 3);
}

void Tfrm_jxc_kc_pd_zhu::fillHeaderCombos()
{
    StockDocEditor::fillHeaderCombos();
    // Column 4 is hk_name and column 7 ck_name, as in linesSql().
    fill_picklist(DBGridEh1, 4, &DM->adoq_pub, attribute_pick_sql());
    fill_picklist(DBGridEh1, 7, &DM->adoq_pub, warehouse_pick_sql(), { cur_wid });
}

// As with the transfer, a line is listed only when all the ids it refers to exist. The unit is
// read through jy_hjid but named h_jldw, the field fillLine() writes.
QString Tfrm_jxc_kc_pd_zhu::linesSql() const
{
    return QStringLiteral(
        "select H.h_code,H.h_name,H.h_xh,J.name h_jldw,HK.name hk_name,H.h_color,H.h_chima,C.name ck_name,"
        "M.kc_sl,M.pd_sl,M.h_sl,M.h_dj_zl,M.h_dj,M.h_je,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.dh"
        " from jxc_kc_pd_zhu ZH,jxc_kc_pd_mx M,zl_hp H,zl_h_jldw J,zl_hk HK,zl_ck C,csys_wd W,csys_user "
        "U,zl_bumen BM,zl_yg Y,zl_qy_gys K "
        " where ZH.dh=M.dh and M.hid=H.autoid and M.jy_hjid=J.autoid and M.hkid=HK.autoid and M.ckid=C.autoid"
        " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid and M.sellid=Y.autoid and M.bmid=BM.autoid"
        " and ZH.dh=? order by M.autoid");
}

// The line's amount is renamed to mx_h_je because ZH.* already brings the header's h_je. With a
// single warehouse per line, no extra join is needed.
QString Tfrm_jxc_kc_pd_zhu::headerSql() const
{
    return stock_header_sql(QStringLiteral("jxc_kc_pd"),
        QStringLiteral("H.h_code,H.h_name,H.h_xh,J.name h_jldw,HK.name hk_name,H.h_color,H.h_chima,"
                       "M.kc_sl,M.pd_sl,M.h_sl,M.h_dj_zl,M.h_dj,M.h_je mx_h_je,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo"),
        QString());
}

// Only the warehouse is checked here; validate() has already looked up the supplier by then.
QString Tfrm_jxc_kc_pd_zhu::headerError() const
{
    if (!stock_name_exists("zl_ck", "name", combox_ckid->currentText()))
        return QStringLiteral("仓库名称为空或不正确,请重新选择");
    return QString();
}

QString Tfrm_jxc_kc_pd_zhu::lineError(const std::function<QString(const char *)> &v) const
{
    if (!stock_name_exists("zl_hk", "name", v("hk_name")))
        return QStringLiteral("属性为空或不正确,请重新选择");
    if (!stock_name_exists("zl_ck", "name", v("ck_name")))
        return QStringLiteral("仓库为空或不正确,请重新选择");
    return QString();
}

// The order must match the parameters of jxc_kc_pd_save. Book, counted and difference quantities
// are sent as the grid holds them, so h_sl and h_je are as current as the last run of
// Action_mouse_clickExecute().
QVariantList Tfrm_jxc_kc_pd_zhu::saveArgs(const SaveIds &ids, const std::function<QString(const char *)> &v)
{
    auto num = [&](const char *f) { return line_math::number(v(f)); };
    return { ids.dh, ids.ckid, ids.hid, ids.hkid, ids.hjid, ids.bmid, ids.sellid, num("kc_sl"), num("pd_sl"),
        num("h_sl"), num("h_dj_zl"), num("h_dj"), num("h_je"), v("h_memo"), v("h_pihao"),
        text_or(v("h_scrq"), "2000-01-01"), text_or(v("h_yxrq"), "2000-01-01"), ids.rq, ids.kid, Edit_zhaiyao->text(),
        m_desc.ywKind };
}

// No attribute box is asked for, since this header has none and fillLine() uses a default
// attribute instead.
QList<FillRefusal> Tfrm_jxc_kc_pd_zhu::fillRefusals() const
{
    return { { combox_kid, QStringLiteral("供应商不能为空"), QStringLiteral("供应商不能为空！") },
        { combox_ckid, QStringLiteral("仓库不能为空"), QStringLiteral("仓库不能为空！") } };
}

// The last parameter is unnamed because goods from the hint and from the picker are treated alike
// here. The offered price goes to h_dj_zl only; h_dj starts at 0.
void Tfrm_jxc_kc_pd_zhu::fillLine(const PickedGoods &g, const QString &refPrice, bool)
{
    setLineValue(QStringLiteral("h_code"), g.h_code);
    setLineValue(QStringLiteral("h_name"), g.h_name);
    setLineValue(QStringLiteral("h_xh"), g.h_xh);
    setLineValue(QStringLiteral("h_dj_zl"), line_math::number(refPrice));
    setLineValue(QStringLiteral("h_jldw"), g.h_jldw);
    setLineValue(QStringLiteral("h_color"), g.h_color);
    setLineValue(QStringLiteral("h_chima"), g.h_chima);
    setLineValue(QStringLiteral("hk_name"), default_cg_hkname);
    // The default warehouse matters for the picker way, which can get here with an empty header
    // box.
    setLineValue(QStringLiteral("ck_name"),
        combox_ckid->currentText().isEmpty() ? default_cg_ckname : combox_ckid->currentText());
    for (const char *f : { "kc_sl", "pd_sl", "h_dj", "h_sl", "h_je" })
        setLineValue(QString::fromLatin1(f), 0.0);
    fillDone();
}

void Tfrm_jxc_kc_pd_zhu::Action_mouse_clickExecute()
{
    // Leaves quietly when there is no line to calculate, since the values below are read from and
    // written to the current one.
    if (!m_lines || m_lines->currentRow() < 0)
        return;
    auto n = [this](const char *f) { return line_math::number(lineText(QString::fromLatin1(f))); };
    // Counted minus book, so a shortage is negative: 8 counted against 10 in the book at a price
    // of 5 gives h_sl = -2 and h_je = -10.
    const double diff = n("pd_sl") - n("kc_sl");
    setLineValue(QStringLiteral("h_sl"), diff);
    setLineValue(QStringLiteral("h_je"), diff * n("h_dj"));
}

void Tfrm_jxc_kc_pd_zhu::initNewLine()
{
    setLineValue(QStringLiteral("h_sl"), 0.0);
}

// ---------------------------------------------------------------------------
// Query lists

DocListDesc Tfrm_jxc_kc_db_select::listDesc()
{
    DocListDesc s;
    s.className = QStringLiteral("Tfrm_jxc_kc_db_select");
    s.dataset = [] { return &DM_JXC_KC->ADOQ_jxc_kc_db_select; };
    s.layoutName = QStringLiteral("jxc_kc_db_select");
    s.templateName = QStringLiteral("JXC_KC_DB_SELECT.frf");
    s.setClassName = QStringLiteral("Tfrm_jxc_kc_db_select_set");
    // Fixes the kind, so that the shared statement builder uses the transfer's tables and columns.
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
    // Column 3 is ZH.h_je in the stock-taking's list statement, after number, date and supplier.
    // The footer moves to another column if that select is reordered.
    s.footers = { 3 };
    s.sql = [](const ListFilters &f, QVariantList *binds) { return stock_doc_list_sql(StockDocKind::Count, f, binds); };
    return s;
}

Tfrm_jxc_kc_pd_select::Tfrm_jxc_kc_pd_select(StockDocEditor *editor)
    : StockDocQueryList(listDesc(), editor)
{
}
