// The goods editors' lines: the goods look-up and hints (GoodsLineEngine),
// the price hint, filling a line with its defaults, the arithmetic, a new
// line's values and the invoice type's tax columns.
#include "documents/goods/GoodsDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "documents/HintPanel.h"
#include "documents/goods/LineArithmetic.h"
#include "platform/CellInput.h"
#include "platform/DataGrid.h"

#include <QComboBox>
#include <QLabel>

// Static and fed only by the description, so it needs no finished window. The sales flag picks the
// default-unit flag and the reference price column as a pair, and the history tables are the
// member's own lines and header tables.
GoodsLineLayout GoodsDocEditor::lineLayout(const GoodsDocDesc &desc)
{
    GoodsLineLayout l;
    l.defaultUnitFlag = desc.sales ? QStringLiteral("bit_xs") : QStringLiteral("bit_cg");
    l.referencePrice = desc.sales ? QStringLiteral("H.h_jia_ls_can") : QStringLiteral("H.h_jia_cg_can");
    l.hintShowsColour = desc.hintShowsColour;
    l.historyLines = desc.lines();
    l.historyHeader = desc.header();
    return l;
}

void GoodsDocEditor::afterBuild()
{
    // The engine has to exist before the lines below, which take its hint panels. Its callback
    // leads back into Action_zl_hp_fillExecute, so the engine never needs to know how a line is
    // filled.
    m_engine = std::make_unique<GoodsLineEngine>(this, lineLayout(m_desc), [this] { Action_zl_hp_fillExecute(); });
    auto *price = new HintPanel(this, QStringLiteral("Panel_dj_tishi"), QStringLiteral("DBGridEh2"), QStringLiteral("adoq_dj_tishi"),
        QStringLiteral("#87ceeb"), { 300, 150 });
    Panel_tishi = m_engine->goodsHint();
    DBGridEh_tishi = m_engine->goodsHint()->grid();
    Panel_sl_tishi = m_engine->stockHint();
    DBGridEh_sl_tishi = m_engine->stockHint()->grid();
    Panel_dj_tishi = price;
    DBGridEh2 = price->grid();
    setFirstColumnHint(m_engine->goodsHint());
    // Column numbers count from 0 and match the order of kLineColumns in GoodsDocSql.cpp, where 5
    // is jy_h_sl and 6 is jy_h_dj. A column inserted ahead of them there means changing these
    // numbers too, as well as the 3 and the 15 to 17 used further down.
    followColumn(5, m_engine->stockHint(), [this] { Action_zl_sl_tishiExecute(); });
    followColumn(6, price, [this] { Action_zl_dj_tishiExecute(); });
}

void GoodsDocEditor::lookUp()
{
    m_engine->lookUp();
}

void GoodsDocEditor::downInFirstColumn()
{
    m_engine->showGoodsPanel(false);
}

void GoodsDocEditor::listInFirstColumn()
{
    m_engine->showGoodsPanel(true);
}

void GoodsDocEditor::Action_zl_hp_tishiExecute()
{
    lineDoubleClicked();
}

// Fills the line from the goods hint's current row. The refusals name the boxes that must be
// filled first, each with its status text and its box text. Nothing is written when canFill
// returns false.
void GoodsDocEditor::Action_zl_hp_fillExecute()
{
    QList<FillRefusal> refusals { { combox_kid, m_desc.partner.fillStatus, m_desc.partner.fillBox },
        { combox_ckid, QStringLiteral("仓库不能为空"), QStringLiteral("仓库不能为空！") } };
    // combox_tid belongs to the trading shape, so only there may it be put on the list.
    if (m_desc.trading())
        refusals.append({ combox_tid, QStringLiteral("发票类型不能为空"), QStringLiteral("发票类型不能为空！") });
    if (!m_engine->canFill(refusals))
        return;
    db::Dataset &hint = m_engine->goodsRows();
    auto t = [&hint](const char *f) { return hint.field(QString::fromLatin1(f)).toString(); };
    QString price = t("h_danjia");
    fillLine(t("h_code"), t("h_name"), t("h_xh"), t("h_jldw"), price.isEmpty() ? QStringLiteral("0") : price);
}

// Fills the line from the goods picking dialog. Cancelling it leaves the document untouched, and
// ensureLine is asked before fillLine because fillLine writes its values without checking.
void GoodsDocEditor::Action_zl_hp_fill_xuanzeExecute(QObject *)
{
    PickedGoods g;
    if (!picked_goods(&g, this))
        return;
    if (!ensureLine()) // an approved document takes no goods
        return;
    fillLine(g.h_code, g.h_name, g.h_xh, g.h_jldw, line_math::text(m_desc.sales ? g.h_jia_ls_can : g.h_jia_cg_can));
}

// The common end of both ways to pick goods. The caller's texts go in as they are, while unit,
// ratio, attribute, price and discount come from the engine's defaults for this code and unit.
void GoodsDocEditor::fillLine(
    const QString &code, const QString &name, const QString &model, const QString &unit, const QString &refPrice)
{
    const GoodsDefaults d = m_engine->defaults(code, unit);
    const QString defaultWarehouse = m_desc.sales ? default_xs_ckname : default_cg_ckname;
    setLineValue(QStringLiteral("h_code"), code);
    setLineValue(QStringLiteral("h_name"), name);
    setLineValue(QStringLiteral("h_xh"), model);
    setLineValue(QStringLiteral("jy_h_jldw"), d.unit);
    setLineValue(QStringLiteral("jy_h_bv"), line_math::number(d.ratio, 1));
    // The attribute from the engine's defaults wins; the login default of the sales or purchase
    // side is used only when that is empty.
    setLineValue(QStringLiteral("hk_name"),
        !d.attribute.isEmpty() ? d.attribute : (m_desc.sales ? default_xs_hkname : default_cg_hkname));
    setLineValue(QStringLiteral("h_dj_zl"), line_math::number(refPrice));
    // The warehouse chosen in the header goes before the login default.
    setLineValue(QStringLiteral("ck_name"),
        combox_ckid->currentText().isEmpty() ? defaultWarehouse : combox_ckid->currentText());
    setLineValue(QStringLiteral("jy_h_dj"), line_math::number(d.price));
    // Clears what earlier goods on the same line left behind, so old quantities and amounts can't
    // stay beside the new code. jy_h_dj is not in the list because it has just received its
    // default price.
    for (const char *f : { "jy_h_sl", "h_dj", "h_sl", "h_je", "zk_dj", "zk_je", "t_dj", "t_je", "HT_je" })
        setLineValue(QString::fromLatin1(f), 0.0);
    setLineValue(QStringLiteral("zk_bl"), line_math::number(d.discount, 100));
    setLineValue(QStringLiteral("T_lv"), m_desc.trading() ? line_math::number(tax_rate) : 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(3);
    Panel_tishi->hide();
}

void GoodsDocEditor::Action_zl_sl_tishiExecute()
{
    m_engine->refreshStockHint();
}

// Lists the last six lines, newest first, on which this partner had these goods, read from the
// member's own tables. Nothing filters on the document number, so the stored lines of the open
// document can be among them. With no goods code the previous rows stay.
void GoodsDocEditor::Action_zl_dj_tishiExecute()
{
    const QString code = lineText(QStringLiteral("h_code"));
    if (code.isEmpty())
        return;
    // The cast holds because afterBuild stores a HintPanel in this QFrame pointer; a plain frame
    // put there would break it.
    db::Dataset &prices = *static_cast<HintPanel *>(Panel_dj_tishi)->dataset();
    prices.close();
    prices.open(
        QStringLiteral("select J.name jy_h_jlname,M.jy_h_dj,M.zk_bl from %1 M,%2 ZH,zl_h_jldw J,%3 K,zl_hp H "
                       "where M.dh=ZH.dh and M.hid=H.autoid and ZH.kid=K.autoid and M.jy_hjid=J.autoid and "
                       "H.h_code=? and K.caption=? order by ZH.rq desc limit 6")
            .arg(m_desc.lines(), m_desc.header(), m_desc.partner.table),
        { code, combox_kid->currentText() });
}

void GoodsDocEditor::Action_mouse_clickExecute()
{
    m_engine->recalculate();
}

void GoodsDocEditor::linePressed()
{
    // A click starts editing (a first line on an empty grid); on the unit
    // column the ratio of the unit is read again; then the line is
    // recalculated.
    if (!ensureLine())
        return;
    if (DBGridEh1->selectedColumn() == 3)
        m_engine->reReadRatio();
    Action_mouse_clickExecute();
}

// The description decides which values a new line starts with: the current tax rate with zero tax
// amounts, or just a zero quantity.
void GoodsDocEditor::initNewLine()
{
    if (m_desc.rowAddSetsTax) {
        setLineValue(QStringLiteral("T_lv"), line_math::number(tax_rate));
        setLineValue(QStringLiteral("t_dj"), 0.0);
        setLineValue(QStringLiteral("t_je"), 0.0);
    } else {
        setLineValue(QStringLiteral("jy_h_sl"), 0.0);
    }
}

void GoodsDocEditor::combox_tidChange()
{
    if (!combox_tid)
        return;
    const QString name = combox_tid->currentText();
    // Existence is asked separately from the rate, since an empty t_lv would otherwise look the
    // same as an unknown type. For an unknown type the old rate and column visibility remain.
    if (query_value(QStringLiteral("select autoid as zhi from zl_tv where t_name=?"), { name }).isEmpty()) {
        Panel_err->setText(QStringLiteral("本发票类型不存在，请重新选择"));
        return;
    }
    tax_rate = query_value(QStringLiteral("select t_lv as zhi from zl_tv where t_name=?"), { name });
    if (tax_rate.isEmpty())
        tax_rate = QStringLiteral("0");
    setTaxColumnsVisible();
}

// Columns 15, 16 and 17 match T_lv, t_dj and t_je in kLineColumns. A rate of "13" shows them and
// "0" hides them; the bounds check covers a grid with fewer columns.
void GoodsDocEditor::setTaxColumnsVisible()
{
    const bool on = line_math::number(tax_rate) != 0;
    for (int c : { 15, 16, 17 })
        if (c < DBGridEh1->columnCount())
            DBGridEh1->setColumnVisible(c, on);
}
