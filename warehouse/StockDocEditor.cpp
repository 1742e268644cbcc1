/*
 * Carries the steps common to both stock documents: header boxes, hints, validation, saving, the
 * stock check and taking goods into a line. What differs is asked of the derived class through
 * hooks such as headerError(), lineError(), saveArgs() and fillLine(). Order matters twice: the
 * goods line engine exists only from afterBuild() on, and write() uses the supplier id that
 * validate() left in m_kid. Goods reach a line from the hint or from the picker, and both ways end
 * in fillLine().
 */
#include "warehouse/StockDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "documents/HintPanel.h"
#include "documents/goods/LineArithmetic.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

QString stock_id_of(const char *table, const char *column, const QString &value)
{
    return query_value(QStringLiteral("select autoid as zhi from %1 where %2=?")
                           .arg(QLatin1String(table), QLatin1String(column)),
        { value });
}

// count(1) yields a row even when nothing matches, so an unknown name arrives as 0. bit_en is not
// tested here: a warehouse or supplier that the combos leave out still counts as existing.
bool stock_name_exists(const char *table, const char *column, const QString &value)
{
    return query_value(QStringLiteral("select count(1) as zhi from %1 where %2=?")
                           .arg(QLatin1String(table), QLatin1String(column)),
               { value })
               .toInt()
        > 0;
}

// The base gets only the shared rules. The goods layout is kept in a member until afterBuild() can
// build the engine from it.
StockDocEditor::StockDocEditor(const StockDocDesc &desc, const StockLayout &layout, QWidget *owner)
    : LineDocumentEditor(desc, layout.rules, owner)
    , m_desc(desc)
    , m_goodsLayout(layout.goods)
    , m_stockHintColumn(layout.stockHintColumn)
{
    setLineRules(layout.lines);
    // Both lambdas read m_desc when they are called and give nullptr when the description names no
    // such dialog.
    setCompanions([this] { return m_desc.makeSelect ? m_desc.makeSelect(this) : nullptr; },
        [this] { return m_desc.makeColumnSettings ? m_desc.makeColumnSettings(this) : nullptr; });
}

StockDocEditor::~StockDocEditor() = default;

// The starting point of each member's layout(), which then adds its own columns, guards and Enter
// path.
StockDocEditor::StockLayout StockDocEditor::stockLayout()
{
    StockLayout l;
    l.rules.approval = ApprovalPolicy::ValidateThenApprove;
    l.rules.comboMinWidth = 120;
    // The look-up offers the purchase reference price.
    l.goods.referencePrice = QStringLiteral("H.h_jia_cg_can");
    return l;
}

// Only creates the boxes. The member's buildHeader() calls this first and then places them in its
// own grid.
void StockDocEditor::makeHeaderBoxes(QWidget *top)
{
    combox_kid = makeCombo(top, "combox_kid");
    combox_kid->setMinimumWidth(200);
    edit_dh = makeEdit(top, "edit_dh", true);
    dtp_rq = makeDate(top, "dtp_rq");
    combox_ckid = makeCombo(top, "combox_ckid");
}

void StockDocEditor::afterBuild()
{
    // The callback leads a choice made in the goods hint back to this class, where the derived
    // fillLine() writes the line.
    m_engine = std::make_unique<GoodsLineEngine>(this, m_goodsLayout, [this] { Action_zl_hp_fillExecute(); });
    // The public panel and grid pointers refer to the engine's own hints and are null until this
    // point. The engine must therefore live as long as they are used.
    Panel_tishi = m_engine->goodsHint();
    DBGridEh_tishi = m_engine->goodsHint()->grid();
    Panel_sl_tishi = m_engine->stockHint();
    DBGridEh_sl_tishi = m_engine->stockHint()->grid();
    setFirstColumnHint(m_engine->goodsHint());
    followColumn(m_stockHintColumn, m_engine->stockHint(), [this] { Action_zl_sl_tishiExecute(); });
}

// ---------------------------------------------------------------------------
// Showing

void StockDocEditor::fillHeaderCombos()
{
    // The list shows `caption`, the same column validate() looks the text up in. Changing one
    // without the other would make each listed supplier fail the check.
    fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_gys where bit_en=1 order by caption"));
    fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
}

int StockDocEditor::readHeader(const std::function<QString(const char *)> &t)
{
    // The stored names are set as edit text rather than selected, so a name that is no longer in
    // the list can still be shown.
    combox_kid->setEditText(t("caption"));
    combox_ckid->setEditText(t("ck_name"));
    return t("bit_en").toInt();
}

// Boxes are tested for null because not every member has them: edit_lxr is created only in the
// transfer's header.
void StockDocEditor::clearForNew()
{
    // A new document: nothing of the one shown before is carried over.
    for (QLineEdit *e : { edit_lxr, Edit_zhaiyao, Edit_shid, Edit_shrq })
        if (e)
            e->clear();
}

void StockDocEditor::Action_lk_hpExecute()
{
    open_goods_picker(this, m_desc.pickerKind);
}

// ---------------------------------------------------------------------------
// Save

bool StockDocEditor::validate()
{
    // Posts the cell still being edited, so that the checks below and write() see its value.
    if (m_lines)
        m_lines->post();
    // The id is kept for write(), which does not look the supplier up again.
    m_kid = stock_id_of("zl_qy_gys", "caption", combox_kid->currentText());
    if (m_kid.isEmpty())
        return fail(QStringLiteral("供应商为空或不正确,请重新选择"));
    if (const QString e = headerError(); !e.isEmpty())
        return fail(e);
    if (!stock_name_exists("zl_bumen", "name", Combox_bmid->currentText()))
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (!stock_name_exists("zl_yg", "y_name", Combox_sellid->currentText()))
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    // Reached only with a valid header. The line checks below can therefore rely on m_lines being
    // set and holding at least one row.
    if (!m_lines || m_lines->isEmpty())
        return fail(QStringLiteral("请录入货品信息后再保存"));
    const QString unit = unitField();
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        QString text;
        if (!stock_name_exists("zl_hp", "h_code", v("h_code")))
            text = QStringLiteral("货品编码为空或不正确,请重新选择");
        else if (!stock_name_exists("zl_h_jldw", "name", m_lines->value(r, unit).toString()))
            text = QStringLiteral("计量单位为空或不正确,请重新选择");
        else
            text = lineError(v);
        // The cursor goes to the refused row before the message, so the user lands on the line it
        // speaks of. Checking stops at this first error.
        if (!text.isEmpty()) {
            m_lines->setCurrentRow(r);
            return failOnLine(text);
        }
    }
    return true;
}

// Numbering (new document), the line delete and one save call per line, on
// the caller's transaction; throws db::DbError on any refusal.
void StockDocEditor::write()
{
    db::Connection &c = DM->adoc_main;
    SaveIds ids;
    ids.rq = documentDateText();
    // A number is drawn only while the box is empty. Saving a document that already has one keeps
    // it and replaces that document's lines.
    if (edit_dh->text().isEmpty()) {
        const QVariantList out
            = c.call(m_desc.header() + QStringLiteral("_dh"), { m_kid, ids.rq, cur_wid, cur_userid, m_desc.prefix });
        const QString dh = out.value(0).toString();
        // Without this stop the lines would be deleted and saved under an empty number.
        if (dh.isEmpty())
            throw db::DbError(QStringLiteral("numbering returned no number"));
        edit_dh->setText(dh);
    }
    ids.dh = edit_dh->text();
    // The lines are rewritten as a whole, so a row removed from the grid leaves no stored line
    // behind. This needs the number from above and must come before the save calls.
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lines()), { ids.dh });
    // Department, staff and supplier are the same for each line and are resolved once; the four
    // ids in the loop change with the row. An unknown name would silently become id 0 here, so the
    // checks in validate() are what keep such rows out.
    ids.bmid = stock_id_of("zl_bumen", "name", Combox_bmid->currentText()).toDouble();
    ids.sellid = stock_id_of("zl_yg", "y_name", Combox_sellid->currentText()).toDouble();
    ids.kid = m_kid.toDouble();
    const QString unit = unitField();
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        ids.ckid = stock_id_of("zl_ck", "name", v("ck_name")).toDouble();
        ids.hid = stock_id_of("zl_hp", "h_code", v("h_code")).toDouble();
        ids.hkid = stock_id_of("zl_hk", "name", v("hk_name")).toDouble();
        ids.hjid = stock_id_of("zl_h_jldw", "name", m_lines->value(r, unit).toString()).toDouble();
        // The procedure's name follows from the base, for example jxc_kc_db_save for the transfer.
        c.call(m_desc.base + QStringLiteral("_save"), saveArgs(ids, v));
    }
}

// Compares what the document has stored with the stock, so unsaved changes to quantities in the
// grid do not count. New texts are added to those already in Panel_err; a caller wanting a fresh
// list clears it first.
int StockDocEditor::countShortLines()
{
    int count = 0;
    QString list = Panel_err->text();
    const QString dh = edit_dh->text();
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        const QString code = v("h_code"), ck = v("ck_name"), hk = v("hk_name");
        // Goods with bit_sell set to 1 are exempt from the stock check.
        if (query_value(QStringLiteral("select bit_sell as zhi from zl_hp where h_code=?"), { code })
            == QLatin1String("1"))
            continue;
        const QString hid = stock_id_of("zl_hp", "h_code", code);
        const QString ckid = stock_id_of("zl_ck", "name", ck);
        const QString hkid = stock_id_of("zl_hk", "name", hk);
        // Sums all stored lines with the same goods, warehouse and attribute. Two lines of 6 and 5
        // against a stock of 10 both compare 11 with 10, so both are listed and the count is 2.
        const double qty = line_math::number(
            query_value(QStringLiteral("select sum(h_sl) as zhi from %1 where dh=? and hid=? and ckid=? and hkid=?")
                            .arg(m_desc.lines()),
                { dh, hid.toInt(), ckid.toInt(), hkid.toInt() }));
        const QString stockText = query_value(
            QStringLiteral("select kc_sl as zhi from vjxc_kucun_zhu where h_code=? and ck_name=? and hk_name=?"),
            { code, ck, hk });
        const double stock = line_math::number(stockText);
        // A quantity equal to the stock is still enough. Where the stock view has no row,
        // stockText is empty and the message shows 0.
        if (qty > stock) {
            ++count;
            list += code + QLatin1Char('>') + hk + QLatin1Char('>') + ck + QLatin1Char('>')
                + (stockText.isEmpty() ? QStringLiteral("0") : line_math::text(stock)) + QStringLiteral("库存不够。");
        }
    }
    Panel_err->setText(list);
    return count;
}

// ---------------------------------------------------------------------------
// Lines

void StockDocEditor::lookUp()
{
    m_engine->lookUp();
}

void StockDocEditor::downInFirstColumn()
{
    m_engine->showGoodsPanel(false);
}

void StockDocEditor::listInFirstColumn()
{
    m_engine->showGoodsPanel(true);
}

void StockDocEditor::Action_zl_hp_tishiExecute()
{
    lineDoubleClicked();
}

void StockDocEditor::Action_zl_sl_tishiExecute()
{
    m_engine->refreshStockHint();
}

void StockDocEditor::linePressed()
{
    if (!ensureLine())
        return;
    // A unit column of -1, as in the stock-taking, switches this off. The ratio is read again
    // before the recalculation below, which would otherwise work with the old one.
    if (m_goodsLayout.unitColumn >= 0 && DBGridEh1->selectedColumn() == m_goodsLayout.unitColumn)
        m_engine->reReadRatio();
    Action_mouse_clickExecute();
}

void StockDocEditor::Action_zl_hp_fillExecute()
{
    // The hint way checks the member's required header boxes first; the picker way below does not.
    if (!m_engine->canFill(fillRefusals()))
        return;
    db::Dataset &hint = m_engine->goodsRows();
    auto t = [&hint](const char *f) { return hint.field(QString::fromLatin1(f)).toString(); };
    const PickedGoods g { t("h_code"), t("h_name"), t("h_xh"), t("h_jldw"), t("h_color"), t("h_chima") };
    const QString price = t("h_danjia");
    // A blank price is passed on as "0". The final false tells fillLine() that the goods came from
    // the hint.
    fillLine(g, price.isEmpty() ? QStringLiteral("0") : price, false);
}

void StockDocEditor::Action_zl_hp_fill_xuanzeExecute(QObject *)
{
    PickedGoods g;
    // Nothing was picked: the hint is closed and the cursor returns to the first column.
    if (!picked_goods(&g, this)) {
        Panel_tishi->hide();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    if (!ensureLine()) // an approved document takes no goods
        return;
    fillLine(g, line_math::text(g.h_jia_cg_can), true);
}

// Column 3 is where the Enter path of both members starts, so typing continues from there.
void StockDocEditor::fillDone()
{
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(3);
    Panel_tishi->hide();
}
