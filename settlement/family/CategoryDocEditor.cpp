/*
 * Edits documents whose lines are income or expense categories with amounts. The header boxes are
 * filled and read through the hooks of the line-document base, and categories reach a line through
 * the hint panel: loadHints queries them, and Action_zl_kind_fillExecute copies the current hint
 * row into the current line. Saving relies on validate having accepted the names on screen,
 * because write turns those names into ids. The customer box exists only if the description asks
 * for it, so its pointer is tested before use.
 */
#include "settlement/family/CategoryDocEditor.h"

#include "core/Action.h"
#include "platform/FocusPlaces.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/SqlText.h"
#include "documents/HintPanel.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "settlement/family/CashDocRules.h"
#include "settlement/family/PaymentBoxes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString like(const QString &t)
{
    return db::contains_pattern(t);
}

} // namespace

CategoryDocEditor::CategoryDocEditor(const CategoryDocDesc &desc, QWidget *owner)
    : LineDocumentEditor(desc, cash_doc::rules(true), owner)
    , m_desc(desc)
{
    // Enter walks category, amount and remark, then appends a line; the
    // down arrow hides the category hint and the grid moves down.
    LineRules rules;
    // From column 1 Enter goes to 2, from 2 to 3, and 3 is the last column. Column 0 has no entry
    // because the category lookup moves the cursor on from there.
    rules.enterPath = { { 1, { 2 } }, { 2, { 3 } } };
    rules.lastColumn = 3;
    rules.downArrowMoves = true;
    rules.enterOffPathConsumed = true;
    setLineRules(rules);
    setCompanions(cash_doc::queryList(this, desc.list), {});
    // Comes last, since the window is built from the rules and companions set above. It is called
    // here and not in the base constructor, where virtual calls would not reach this class's
    // hooks.
    buildWindow();
}

CategoryDocEditor::~CategoryDocEditor() = default;

void CategoryDocEditor::buildHeader(QWidget *top)
{
    auto *g = new QGridLayout(top);
    combox_zhid = makeCombo(top, "combox_zhid");
    combox_fsid = makeCombo(top, "combox_fsid");
    edit_fp_no = makeEdit(top, "edit_fp_no");
    edit_dh = makeEdit(top, "edit_dh", true);
    dtp_rq = makeDate(top, "dtp_rq");
    // Without a customer combox_kid stays null; fillHeaderCombos, readHeader, the category fill
    // and write all branch on that pointer.
    if (m_desc.customer) {
        combox_kid = makeCombo(top, "combox_kid");
        placeLabelled(g, QStringLiteral("客户名称："), combox_kid, 0, 0, 3);
    }
    placeLabelled(g, QStringLiteral("单号："), edit_dh, 0, 6);
    placeLabelled(g, QStringLiteral("账户名称："), combox_zhid, 1, 0);
    placeLabelled(g, QStringLiteral("结算方式："), combox_fsid, 1, 2);
    placeLabelled(g, QStringLiteral("发票号码："), edit_fp_no, 1, 4);
    placeLabelled(g, QStringLiteral("日期："), dtp_rq, 1, 6);
}

void CategoryDocEditor::buildFooter(QWidget *bottom)
{
    staffRows(bottom, true);
}

void CategoryDocEditor::afterBuild()
{
    m_hint = new HintPanel(this, QStringLiteral("Panel_tishi"), QStringLiteral("DBGridEh_tishi"), QStringLiteral("adoq_zl_kind_tishi"),
        QString(), QSize(510, 201));
    Panel_tishi = m_hint;
    DBGridEh_tishi = m_hint->grid();
    // The first handler takes the highlighted category into a line; the second leaves the panel
    // without taking anything and puts the cursor on column 1 of the lines.
    m_hint->onKeys(
        [this] {
            run_action(this, [&] {
                ensureLine();
                Action_zl_kind_fillExecute();
            });
        },
        [this] {
            Panel_tishi->hide();
            DBGridEh1->setFocus();
            DBGridEh1->setSelectedColumn(1);
        });
    setFirstColumnHint(m_hint);
}

// ---------------------------------------------------------------------------
// Show sequence

void CategoryDocEditor::beforeShow()
{
    // A panel left open from the previous document would show hints for a line that is no longer
    // there.
    Panel_tishi->hide();
    cash_doc::limitText(edit_fp_no, Edit_zhaiyao, m_desc.header());
}

void CategoryDocEditor::showLayout()
{
    LineDocumentEditor::showLayout();
    // The limits come from the line table's own column sizes and are set after the base has laid
    // out the grid.
    DBGridEh1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.lines()));
}

void CategoryDocEditor::fillHeaderCombos()
{
    if (combox_kid)
        fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_kehu where bit_en=1 order by k_code"));
    payment_boxes::fill(combox_zhid, combox_fsid);
}

void CategoryDocEditor::clearForNew()
{
    cash_doc::clearHeader(this, edit_fp_no);
}

int CategoryDocEditor::readHeader(const std::function<QString(const char *)> &t)
{
    // Names are set as edit text, not picked from the list, so an account or customer that has
    // since been disabled, and is missing from the list, still shows on an old document.
    if (combox_kid)
        combox_kid->setEditText(t("k_name"));
    payment_boxes::read(combox_zhid, combox_fsid, t);
    edit_fp_no->setText(t("fp_no"));
    Combox_bmid->setEditText(t("bmname"));
    Combox_sellid->setEditText(t("sellname"));
    // The approval state goes back to the caller; an empty or non-numeric text counts as 0.
    return t("bit_en").toInt();
}

// ---------------------------------------------------------------------------
// Lines

void CategoryDocEditor::initNewLine()
{
    // The amount starts as a number rather than null, so a line saved untouched passes 0 to the
    // save call.
    setLineValue(QStringLiteral("je"), 0.0);
}

void CategoryDocEditor::loadHints(const QString &text)
{
    // Quotes are dropped from the search text, as lookUp does before counting; the values
    // themselves are bound, not pasted into the SQL.
    QString t = text;
    t.remove(QLatin1Char('\''));
    m_hint->dataset()->close();
    m_hint->dataset()->open(QStringLiteral("select code kind_code,name as kind_name from zl_shzhi where bit_sh=? "
                                               " and (code like ? or name like ?) order by code "),
        { m_desc.bitSh, like(t), like(t) });
    DBGridEh_tishi->setColumnWidth(0, 109);
    DBGridEh_tishi->setColumnWidth(1, 263);
}

void CategoryDocEditor::kindMissing()
{
    Panel_tishi->hide();
    msg::information(this, QStringLiteral("提示"), m_desc.kindMissing);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void CategoryDocEditor::lookUp()
{
    // With no current line the search text is empty instead of being read from a row that does not
    // exist.
    QString t = m_lines && m_lines->currentRow() >= 0 ? m_lines->field(QStringLiteral("kind_code")).toString() : QString();
    t.remove(QLatin1Char('\''));
    const int n = query_value(QStringLiteral("select count(1) as zhi from zl_shzhi  where bit_en=1 and bit_sh=? "
                                             " and (code like ? or name like ? or caption like ?)"),
        { m_desc.bitSh, like(t), like(t), like(t) })
                      .toInt();
    // The count picks the way on: one match is handled without asking, none brings the message,
    // and several open the hint list for the user to choose.
    if (n == 1) {
        loadHints(t);
        m_hint->dataset()->first();
        Action_zl_kind_fillExecute();
        DBGridEh1->setSelectedColumn(1);
        DBGridEh1->setFocus();
    } else if (n == 0) {
        kindMissing();
    } else {
        Action_zl_kind_tishiExecute();
    }
}

void CategoryDocEditor::listInFirstColumn()
{
    // The panel is opened first, then filled with what matches the code typed so far.
    m_hint->open();
    loadHints(lineText(QStringLiteral("kind_code")));
}

void CategoryDocEditor::Action_zl_kind_fillExecute()
{
    // Header boxes are checked in this order, customer first where there is one, and the first
    // empty one stops the fill and takes the focus. A category is thus not put on a line before
    // the header is filled in.
    QList<QPair<QComboBox *, QString>> required;
    if (combox_kid)
        required.append({ combox_kid, QStringLiteral("客户不能为空") });
    required.append({ combox_zhid, QStringLiteral("账户不能为空") });
    required.append({ combox_fsid, QStringLiteral("结算方式不能为空") });
    for (const auto &[box, text] : required) {
        if (box->currentText().isEmpty()) {
            Panel_err->setText(text);
            msg::information(this, QStringLiteral("提示"), text + QStringLiteral("！"));
            focus_places::atFault(box);
            return;
        }
    }
    if (!ensureLine()) // an approved document takes no line
        return;
    db::Dataset &h = *m_hint->dataset();
    // The hint list may be closed, empty or without a current row; reading a field from it would
    // then have no row behind it.
    if (!h.isOpen() || h.isEmpty() || h.currentRow() < 0) {
        kindMissing();
        return;
    }
    const int r = m_lines->currentRow();
    m_lines->setValue(r, QStringLiteral("kind_code"), h.field(QStringLiteral("kind_code")));
    m_lines->setValue(r, QStringLiteral("kind_name"), h.field(QStringLiteral("kind_name")));
    // Choosing a category also resets the amount: a line holding 50 goes back to 0, and the cursor
    // moves to column 2 to enter it.
    m_lines->setValue(r, QStringLiteral("je"), 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(2);
    Panel_tishi->hide();
}

// ---------------------------------------------------------------------------
// Save

bool CategoryDocEditor::validate()
{
    if (const QString refusal = payment_boxes::refusal(combox_zhid, combox_fsid); !refusal.isEmpty())
        return fail(refusal);
    if (!checkDepartmentAndStaff())
        return false;
    // A cell still being edited is posted first, so that the checks below and write see its value.
    if (m_lines->isEditing())
        m_lines->post();
    if (m_lines->isEmpty())
        return fail(m_desc.noLines);
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        // Lines are checked by category name within this document's bit_sh, the same pair write
        // uses to find the id. The code column plays no part, so a code may differ without being
        // noticed here.
        if (query_value(QStringLiteral("select count(1) as zhi from zl_shzhi where bit_sh=? and name=?"),
                { m_desc.bitSh, m_lines->value(r, QStringLiteral("kind_name")).toString() })
                .toInt()
            == 0) {
            // The offending row is made current before the refusal, so the user lands on it.
            // Checking stops at the first bad line.
            m_lines->setCurrentRow(r);
            return failOnLine(m_desc.kindBad);
        }
    }
    return true;
}

void CategoryDocEditor::write()
{
    db::Connection &c = DM->adoc_main;
    const QString kid = combox_kid ? idOf(QStringLiteral("select autoid as zhi from zl_qy_kehu where caption=?"), combox_kid->currentText())
                                   : QStringLiteral("0");
    QString rq;
    // The number must be known before anything is deleted or saved, as both use it as the key.
    const QString number = documentNumber(kid, &rq);
    const QString bmid = departmentId(), sellid = staffId();
    const QString zhid = cash_doc::accountId(combox_zhid->currentText());
    const QString fsid = idOf(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), combox_fsid->currentText());
    // Stored lines are removed and the grid's rows saved anew, so no comparison with the old lines
    // is needed: a row dropped in the grid is gone from the table as well.
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lines()), { number });
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        // The binds run name first, then bit_sh, the reverse of the query in validate.
        const QString kindid = query_value(QStringLiteral("select autoid as zhi from zl_shzhi where name=? and bit_sh=?"),
            { m_lines->value(r, QStringLiteral("kind_name")).toString(), m_desc.bitSh });
        const QVariant amount = m_lines->value(r, QStringLiteral("je"));
        // Arguments are positional and must match the procedure named by the description: 11
        // values, or 12 when kid is inserted after the remark. Header values are repeated with
        // each line.
        QVariantList a{ number, kindid, amount, bmid, sellid, m_lines->value(r, QStringLiteral("memo")).toString() };
        if (m_desc.saveWithKid)
            a << kid;
        a << edit_fp_no->text() << Edit_zhaiyao->text() << zhid << fsid << m_desc.ywKind;
        c.call(m_desc.save, a);
    }
}
