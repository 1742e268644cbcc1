/*
 * Takes a goods typed into a document line from look-up to computed amounts. A look-up first
 * counts the matches: a single one goes straight to the fill callback, several open the hint
 * panel, and both ways leave the goods as a row of the hint dataset for the callback to read. The
 * defaults of the goods come from a chain of queries, most of them on the shared dataset
 * DM->adoq_pub, so each result is copied into strings before the next query replaces it. The
 * arithmetic reads the line's cells into a line_math::Line, computes there and writes back only
 * the cells that the unit kind lets it own.
 */
#include "documents/goods/GoodsLineEngine.h"

#include "core/Action.h"
#include "platform/FocusPlaces.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "database/SqlText.h"
#include "documents/HintPanel.h"
#include "documents/LineDocumentEditor.h"
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QLabel>

namespace {

// The contains-match of the look-up on code, pinyin initials, name, model
// and barcode; five binds of the same pattern.
const char *const kGoodsCondition
    = " and (H.h_code like ? or H.h_pym like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ?)";

QVariantList goods_binds(const QString &text)
{
    // The list needs one entry per placeholder of kGoodsCondition; a column added to that
    // condition needs another entry here.
    const QString p = db::contains_pattern(text);
    return { p, p, p, p, p };
}

} // namespace

GoodsLineEngine::GoodsLineEngine(LineDocumentEditor *editor, const GoodsLineLayout &layout, Fill fill)
    : m_editor(editor)
    , m_layout(layout)
    , m_fill(std::move(fill))
{
    m_goods = new HintPanel(editor, QStringLiteral("Panel_tishi"), QStringLiteral("DBGridEh_tishi"),
        QStringLiteral("adoq_zl_hp_tishi"), QString(), { 510, 180 });
    m_stock = new HintPanel(editor, QStringLiteral("Panel_sl_tishi"), QStringLiteral("DBGridEh_sl_tishi"),
        QStringLiteral("adoq_sl_tishi"), QStringLiteral("#87ceeb"), { 300, 130 });
    // The first callback takes the chosen row into the line; the second leaves the list without
    // taking anything and only moves the focus.
    m_goods->onKeys([this] { run_action(m_editor, m_fill); },
        [this] {
            // Back to the unit column.
            m_goods->hide();
            m_editor->DBGridEh1->setFocus();
            m_editor->DBGridEh1->setSelectedColumn(3);
        });
}

db::Dataset &GoodsLineEngine::goodsRows() const
{
    return *m_goods->dataset();
}

void GoodsLineEngine::openHint(const QString &text, bool withColour)
{
    db::Dataset &hint = goodsRows();
    hint.close();
    // %1 is the optional colour and size pair, %2 the price expression of the layout. They are
    // column names and so cannot be bound, while the typed text goes in through the binds. Without
    // colour the columns after h_jldw move up by two, so later code finds them by field name.
    hint.open(QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,%1%2 h_danjia,H.kc_sl "
                             " from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid ")
                  .arg(withColour ? QStringLiteral("H.h_color,H.h_chima,") : QString(), m_layout.referencePrice)
            + QString::fromLatin1(kGoodsCondition) + QStringLiteral(" order by H.h_code "),
        goods_binds(text));
}

void GoodsLineEngine::notFound()
{
    m_goods->hide();
    msg::information(m_editor, QStringLiteral("提示"), QStringLiteral("货品编码不存在，请重新录入！"));
    m_editor->DBGridEh1->setFocus();
    m_editor->DBGridEh1->setSelectedColumn(0);
}

void GoodsLineEngine::lookUp()
{
    QString text = m_editor->lineText(QStringLiteral("h_code"));
    // showGoodsPanel strips quotes in the same way, so the count here and the list there search
    // for the same text.
    text.remove(QLatin1Char('\''));
    const int n = query_value(
        QStringLiteral("select count(1) as zhi from zl_hp H where H.bit_en=1 ") + QString::fromLatin1(kGoodsCondition),
        goods_binds(text))
                      .toInt();
    if (n == 0) {
        notFound();
        return;
    }
    if (n == 1) {
        // Colour and size are read even where hintShowsColour is off: the panel is not shown on
        // this path, and the callback takes the row straight from the dataset.
        openHint(text, true);
        // Makes the found row current; canFill refuses a hint without a current row.
        goodsRows().first();
        m_fill();
        return;
    }
    showGoodsPanel(true);
}

void GoodsLineEngine::showGoodsPanel(bool query)
{
    // With `query` false the panel comes back with the rows of the last look-up, whatever has been
    // typed since.
    m_goods->show();
    if (query) {
        QString text = m_editor->lineText(QStringLiteral("h_code"));
        text.remove(QLatin1Char('\''));
        openHint(text, m_layout.hintShowsColour);
    }
    // A new query brings new columns to set up. Without one, only layouts with hintSwitches repeat
    // the setup, so that a changed colour or stock setting shows at once.
    if (query || m_layout.hintSwitches)
        setHintColumns();
    m_goods->focusFirstRow();
}

void GoodsLineEngine::setHintColumns()
{
    // Columns shown: code, name, model, (colour), stock, reference price.
    DataGrid *g = m_goods->grid();
    const QStringList titles { QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("型号") };
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString f = g->columnFieldName(c).toLower();
        // Unit and size are hidden in the grid only; their values stay in the dataset for the
        // fill.
        bool visible = f != QLatin1String("h_jldw") && f != QLatin1String("h_chima");
        if (m_layout.hintSwitches
            && ((f == QLatin1String("h_color") && !hint_show_color) || (f == QLatin1String("kc_sl") && !hint_show_stock)))
            visible = false;
        g->setColumnVisible(c, visible);
        // The first three columns have fixed places and get their titles by index. The rest go by
        // field name because their places shift: h_danjia is column 6 when colour and size are
        // selected and column 4 when they are not.
        if (c < titles.size())
            g->setColumnTitle(c, titles[c]);
        else if (f == QLatin1String("h_color"))
            g->setColumnTitle(c, QStringLiteral("颜色"));
        else if (f == QLatin1String("kc_sl"))
            g->setColumnTitle(c, QStringLiteral("库存"));
        else if (f == QLatin1String("h_danjia"))
            g->setColumnTitle(c, QStringLiteral("参考价"));
    }
}

void GoodsLineEngine::refreshStockHint()
{
    const QString code = m_editor->lineText(QStringLiteral("h_code"));
    // A line without a code leaves the stock panel's rows as they were.
    if (code.isEmpty())
        return;
    db::Dataset &stock = *m_stock->dataset();
    stock.close();
    stock.open(
        QStringLiteral("select ck_name,hk_name,kc_sl from vjxc_kucun_zhu where h_code=? order by ck_name,hk_name"),
        { code });
}

bool GoodsLineEngine::canFill(const QList<FillRefusal> &refusals)
{
    // The first empty box ends the check, so the order of `refusals` decides which message the
    // user sees. An entry without a combo is skipped.
    for (const FillRefusal &r : refusals) {
        if (r.combo && r.combo->currentText().isEmpty()) {
            m_editor->Panel_err->setText(r.status);
            msg::information(m_editor, QStringLiteral("提示"), r.box);
            focus_places::atFault(r.combo);
            return false;
        }
    }
    if (!m_editor->ensureLine()) // an approved document takes no goods
        return false;
    db::Dataset &hint = goodsRows();
    // A hint that was never opened, found nothing or has no current row is treated like an unknown
    // code.
    if (!hint.isOpen() || hint.isEmpty() || hint.currentRow() < 0) {
        notFound();
        return false;
    }
    return true;
}

GoodsDefaults GoodsLineEngine::defaults(const QString &code, const QString &baseUnit)
{
    DataGrid *grid = m_editor->DBGridEh1;
    // The code is bound twice because the pick list joins two selects, the unit rows and the base
    // unit, each with its own placeholder.
    fill_picklist(grid, m_layout.unitColumn, &DM->adoq_pub, goods_units::pick_list_sql(), { code, code });
    const QString attributes = QStringLiteral("select HK.name zhi from zl_hk HK,zl_hp_hk HHK,zl_hp H where "
                                              "HHK.hid=H.autoid and HHK.hkid=HK.autoid and H.h_code=? order by HHK.autoid");
    for (int c : m_layout.attributeColumns)
        fill_picklist(grid, c, &DM->adoq_pub, attributes, { code });
    GoodsDefaults d;
    db::Dataset &pub = DM->adoq_pub;
    // The flag column is named by the layout, so purchase and sales editors can start with
    // different units. If several enabled rows carry the flag, the one with the lowest autoid
    // wins.
    pub.open(QStringLiteral(
                 "select J.name jy_h_jldw,HJ.bv from zl_h_jldw J,zl_hp_hj HJ,zl_hp H where HJ.bit_en=1 and HJ.%1=1 and "
                 "HJ.hid=H.autoid and HJ.hjid=J.autoid and H.h_code=? order by HJ.autoid")
                 .arg(m_layout.defaultUnitFlag),
        { code });
    // No flagged row, or one with an empty unit name, falls back to the caller's base unit, which
    // converts one to one.
    if (!pub.isEmpty() && !pub.value(0, 0).toString().isEmpty()) {
        d.unit = pub.value(0, 0).toString();
        d.ratio = pub.value(0, 1).toString();
    } else {
        d.unit = baseUnit;
        d.ratio = QStringLiteral("1");
    }
    // The order matches the attribute pick list above, so the default is that list's first entry.
    // The layout's defaultAttribute is not applied here; a caller that wants it must do so itself.
    d.attribute = query_value(
        QStringLiteral("select HK.name as zhi from zl_hk HK,zl_hp_hk HHK,zl_hp H where HHK.hid=H.autoid and "
                       "HHK.hkid=HK.autoid and H.h_code=? order by HHK.autoid"),
        { code });
    // The latest line is the one with the newest header date, and the highest line autoid among
    // equal dates. The partner is not a condition, so the price may come from a document of
    // another partner.
    pub.open(QStringLiteral("select M.jy_h_dj,M.zk_bl from %1 M,%2 ZH,zl_hp H where M.dh=ZH.dh and M.hid=H.autoid and "
                            "H.h_code=? order by ZH.rq desc, M.autoid desc limit 1")
                 .arg(m_layout.historyLines, m_layout.historyHeader),
        { code });
    if (!pub.isEmpty()) {
        d.price = pub.value(0, 0).toString();
        d.discount = pub.value(0, 1).toString();
    } else {
        // Without history the line starts at price 0 and 100 per cent, that is, no discount.
        d.price = QStringLiteral("0");
        d.discount = QStringLiteral("100");
    }
    return d;
}

void GoodsLineEngine::reReadRatio()
{
    // A unit that does not belong to the goods gives the ratio 1. For a floating unit this is the
    // step that brings in the stored ratio; recalculate afterwards keeps whatever the cell holds.
    const goods_units::Conversion unit = goods_units::conversion(
        m_editor->lineText(QStringLiteral("h_code")), m_editor->lineText(QStringLiteral("jy_h_jldw")));
    m_editor->setLineValue(QStringLiteral("jy_h_bv"), unit.ratio);
}

void GoodsLineEngine::recalculate()
{
    db::Dataset *lines = m_editor->lines();
    // Without a line, a current row or an open edit nothing is computed, so calling this on a line
    // that is only being viewed changes nothing.
    if (!lines || lines->currentRow() < 0 || !lines->isEditing())
        return;
    auto text = [this](const char *f) { return m_editor->lineText(QString::fromLatin1(f)); };
    auto set = [this](const char *f, double v) { m_editor->setLineValue(QString::fromLatin1(f), v); };
    const goods_units::Conversion unit = goods_units::conversion(text("h_code"), text("jy_h_jldw"));
    const QString &kind = unit.kind;
    // Empty or unreadable cells count as 0 here.
    auto n = [&](const char *f) { return line_math::number(text(f)); };
    line_math::Line l;
    l.jy_h_bv = n("jy_h_bv");
    l.jy_h_sl = n("jy_h_sl");
    l.jy_h_dj = n("jy_h_dj");
    l.h_sl = n("h_sl");
    l.h_dj = n("h_dj");
    l.zk_bl = n("zk_bl");
    l.T_lv = n("T_lv");
    // The conversion must come first: the amounts are computed from the base quantity and base
    // price it sets.
    line_math::convert(l, kind, unit.ratio);
    line_math::amounts(l);
    // A floating ratio belongs to the user and is not written back.
    if (kind == line_math::fixedRatio() || kind == line_math::noRatio())
        set("jy_h_bv", l.jy_h_bv);
    // For a unit without a ratio the base quantity and price are the user's own entries and stay
    // untouched. With an unknown kind only the amounts below are written.
    if (kind == line_math::fixedRatio() || kind == line_math::floatingRatio()) {
        set("h_sl", l.h_sl);
        set("h_dj", l.h_dj);
    }
    set("h_je", l.h_je);
    set("zk_dj", l.zk_dj);
    set("zk_je", l.zk_je);
    set("t_dj", l.t_dj);
    set("t_je", l.t_je);
    set("HT_je", l.HT_je);
}
