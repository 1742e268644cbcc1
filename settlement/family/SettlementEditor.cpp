/*
 * Edits one settlement document: header boxes for partner, type, account and method, and a grid
 * whose lines each settle one business document. Tables, texts and procedures come from a
 * SettlementDesc, so the payable and receivable windows share this code. A document number typed
 * in a line goes through lookUp, which counts the matches; loadHints then reads the candidates
 * into the hint panel's dataset and fillLine copies its current row into the current line. Saving
 * needs validate before write: validate turns the header texts into ids kept in members, and write
 * sends those with every line.
 */
#include "settlement/family/SettlementEditor.h"

#include "core/Action.h"
#include "platform/FocusPlaces.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/Tfrm_main.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/SqlText.h"
#include "documents/HintPanel.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"
#include "settlement/family/PaymentBoxes.h"
#include "settlement/family/SettlementSql.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Qt gives the main Enter key and the keypad one different codes, and both must act alike here.
bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Runs in the constructor's initialiser list, before m_desc exists, so it is a free function that
// works from the description passed in.
DocumentDesc document_of(const SettlementDesc &s)
{
    DocumentDesc d;
    d.className = s.className;
    d.caption = s.caption;
    d.base = s.base;
    d.prefix = s.prefix;
    d.ywKind = s.bitKind;
    d.templateName = s.templateName;
    d.layoutName = s.layoutName;
    d.lineDataset = s.lines;
    d.printDataset = s.print;
    return d;
}

EditorRules settlement_rules()
{
    EditorRules r;
    r.size = QSize(960, 600);
    r.rights = RightsPass::DenyOnly;   // a missing right only disables
    r.approval = ApprovalPolicy::RefuseWhenDirty;
    r.guards.unapprove = { Guard::AccountingPeriod };
    r.comboMinWidth = 0;
    // Columns 7 and 8 are the discount (zk_je) and the payment (fk_je), counted from 0 in the
    // select list of settlement_sql::lines.
    r.footers = { 7, 8 };
    r.readOnlyColour = QStringLiteral("#f0f0f0");
    r.plainHeader = true;
    return r;
}

} // namespace

SettlementEditor::SettlementEditor(const SettlementDesc &desc, QWidget *owner)
    : LineDocumentEditor(document_of(desc), settlement_rules(), owner)
    , m_desc(desc)
{
    // Enter walks discount, payment and remark, then appends a line; the down
    // arrow hides the document-number hint and the grid moves down. A first
    // line starts with the number the type proposes.
    LineRules rules;
    rules.n12Text = desc.docMenuText;
    // These numbers follow the same select list: 7 zk_je, 8 fk_je, 9 memo. Reordering that list
    // means changing them here, in the footers, in showLayout and wherever this class selects a
    // column.
    rules.enterPath = { { 7, { 8 } }, { 8, { 9 } } };
    rules.lastColumn = 9;
    rules.downArrowMoves = true;
    rules.enterOffPathConsumed = true;
    rules.firstLineInitialised = true;
    setLineRules(rules);
    // An unset factory gives nullptr; calling an empty std::function would throw instead. The
    // factories are looked up when a dialog is asked for, not now.
    setCompanions([this]() -> QDialog * { return m_desc.makeSelect ? m_desc.makeSelect(this) : nullptr; },
        [this]() -> QDialog * { return m_desc.makeColumnSettings ? m_desc.makeColumnSettings(this) : nullptr; });
    // Must stay in this constructor: while the base constructor runs, m_desc is not yet built and
    // virtual calls do not reach the overrides below.
    buildWindow();
}

SettlementEditor::~SettlementEditor() = default;

// ---------------------------------------------------------------------------
// Window

void SettlementEditor::buildHeader(QWidget *top)
{
    auto *g = new QGridLayout(top);
    combox_kid = makeCombo(top, "combox_kid");
    combox_bit_yf = makeCombo(top, "combox_bit_yf");
    // validate compares the box with these same two texts and stores 0 for the first and 1 for the
    // second.
    combox_bit_yf->addItems({ m_desc.typeCash, m_desc.typeOffset });
    edit_rq_ym = makeEdit(top, "edit_rq_ym");
    edit_dh = makeEdit(top, "edit_dh", true);
    combox_zhid = makeCombo(top, "combox_zhid");
    combox_fsid = makeCombo(top, "combox_fsid");
    edit_fp_no = makeEdit(top, "edit_fp_no");
    dtp_rq = makeDate(top, "dtp_rq");
    placeLabelled(g, m_desc.partnerLabel, combox_kid, 0, 0);
    placeLabelled(g, m_desc.typeLabel, combox_bit_yf, 0, 2);
    placeLabelled(g, QStringLiteral("终止帐月："), edit_rq_ym, 0, 4);
    placeLabelled(g, QStringLiteral("单号："), edit_dh, 0, 6);
    placeLabelled(g, QStringLiteral("账户名称："), combox_zhid, 1, 0);
    placeLabelled(g, QStringLiteral("结算方式："), combox_fsid, 1, 2);
    placeLabelled(g, QStringLiteral("发票号码："), edit_fp_no, 1, 4);
    placeLabelled(g, QStringLiteral("日期："), dtp_rq, 1, 6);
    g->setColumnStretch(1, 2);
}

void SettlementEditor::buildFooter(QWidget *bottom)
{
    staffRows(bottom, true);
}

void SettlementEditor::afterBuild()
{
    // Mouse presses on a scrolling view arrive at its viewport, so a filter on the grid itself
    // would miss them.
    DBGridEh1->viewport()->installEventFilter(this);

    m_hint = new HintPanel(this, QStringLiteral("Panel_tishi"), QStringLiteral("DBGridEh_tishi"), QStringLiteral("adoq_dh_tishi"),
        QString(), QSize(510, 160));
    Panel_tishi = m_hint;
    DBGridEh_tishi = m_hint->grid();
    // The first callback takes the current hint row into the line; the second closes the panel,
    // leaves the line as it is and returns to the grid.
    m_hint->onKeys([this] { run_action(this, [&] { fillLine(); }); },
        [this] {
            Panel_tishi->hide();
            DBGridEh1->setFocus();
            DBGridEh1->setSelectedColumn(3);
        });
    setFirstColumnHint(m_hint);
}

void SettlementEditor::enterBody()
{
    // Enter in 发票号码: the first line, its document number in editing.
    ensureLine();
    // Order matters: edit() opens the cell at the current index, which depends on the line made by
    // ensureLine and the column chosen just before.
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
    DBGridEh1->edit(DBGridEh1->currentIndex());
}

bool SettlementEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (DBGridEh1 && watched == DBGridEh1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press anywhere on the grid puts a line into editing (a new one on an empty set).
        run_action(this, [&] { ensureLine(); });
        // Not consumed, so the grid still handles the press and selects the cell under the mouse.
        return false;
    }
    return LineDocumentEditor::eventFilter(watched, event);
}

void SettlementEditor::N12Click()
{
    // The menu item comes from the description, so each twin opens its own kind of business
    // document. Without a main window the click does nothing.
    if (frm_main)
        frm_main->menu_click(m_desc.docMenuItem);
}

void SettlementEditor::N13Click()
{
    if (frm_main)
        frm_main->m_920201Click();
}

// ---------------------------------------------------------------------------
// Show sequence

void SettlementEditor::beforeShow()
{
    Panel_tishi->hide();
}

void SettlementEditor::showLayout()
{
    LineDocumentEditor::showLayout();
    // Columns 1 to 6 describe the settled document and are not typed in; the number (0), discount,
    // payment and remark (7 to 9) are not locked here.
    for (int c = 1; c <= 6; ++c)
        DBGridEh1->setColumnReadOnly(c, true);
    limitTextInput();
}

void SettlementEditor::limitTextInput()
{
    // The limits are read from the database, so widening a column there needs no change here. A
    // column not found in the table gives 0.
    const QHash<QString, int> head = db::text_column_sizes(DM->adoc_main, m_desc.header());
    textlimit::limit(edit_rq_ym, head.value(QStringLiteral("rq_ym")), QStringLiteral("终止帐月"));
    textlimit::limit(edit_fp_no, head.value(QStringLiteral("fp_no")), QStringLiteral("发票号码"));
    textlimit::limit(Edit_zhaiyao, head.value(QStringLiteral("zhaiyao")), QStringLiteral("摘要"));
    DBGridEh1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.lineTable()));
}

void SettlementEditor::fillHeaderCombos()
{
    // A table name cannot be a bound value, so it is put into the text from the description. Only
    // partners with bit_en=1 are offered.
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(m_desc.partnerTable));
    payment_boxes::fill(combox_zhid, combox_fsid);
}

void SettlementEditor::setDefaultDates(const QDate &today)
{
    // A date in March 2024 gives 202403, a form that valid_month accepts on saving.
    edit_rq_ym->setText(today.toString(QStringLiteral("yyyyMM")));
}

QString SettlementEditor::headerSql() const
{
    return settlement_sql::header(m_desc);
}

QString SettlementEditor::linesSql() const
{
    return settlement_sql::lines(m_desc);
}

void SettlementEditor::clearForNew()
{
    // A new settlement: nothing of the one shown before is carried over.
    for (QLineEdit *e : { edit_fp_no, Edit_zhaiyao, Edit_shid, Edit_shrq })
        e->clear();
}

int SettlementEditor::readHeader(const std::function<QString(const char *)> &t)
{
    // The boxes hold names, not ids, so this takes the joined columns caption and bit_yf_name;
    // validate looks the ids up again on saving. The result is the approval state, 0 when its text
    // is empty.
    combox_kid->setEditText(t("caption"));
    combox_bit_yf->setEditText(t("bit_yf_name"));
    edit_rq_ym->setText(t("rq_ym"));
    payment_boxes::read(combox_zhid, combox_fsid, t);
    edit_fp_no->setText(t("fp_no"));
    return t("bit_en").toInt();
}

// ---------------------------------------------------------------------------
// Lines

void SettlementEditor::initNewLine()
{
    m_lines->setValue(m_lines->currentRow(), QStringLiteral("yw_dh"), m_desc.newRowDh);
}

int SettlementEditor::owedSign(int row) const
{
    // A document with 120 due gives 1, a return with -50 gives -1. An empty ys_je reads as 0 and
    // gives 0, no sign at all.
    const double due = m_lines->value(row, QStringLiteral("ys_je")).toDouble();
    return due > 0 ? 1 : due < 0 ? -1 : 0;
}

void SettlementEditor::linePressed()
{
    ensureLine();
}

bool SettlementEditor::lineKey(QKeyEvent *e)
{
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && combox_kid->currentText().isEmpty()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("请选择%1！").arg(m_desc.partnerWord));
        return false;   // the character still reaches the grid
    }
    // Enter gets past the test above because its text is not printable. It stops here because the
    // document queries filter by the partner's caption, so a partner has to be chosen before a
    // number can be looked up.
    if (isEnter(e) && combox_kid->currentText().isEmpty())
        return false;
    return LineDocumentEditor::lineKey(e);
}

void SettlementEditor::loadHints(const QString &fragment)
{
    QString f = fragment;
    // lookUp removes quotes in the same way before counting, so the count and this list are made
    // with the same pattern.
    f.remove(QLatin1Char('\''));
    m_hint->dataset()->close();
    // The binds stand in the order of the placeholders in the shared condition: first the number
    // pattern, then the partner's caption. The titles below follow the column order of
    // settlement_sql::hints.
    m_hint->dataset()->open(settlement_sql::hints(m_desc), QVariantList{ db::contains_pattern(f), combox_kid->currentText() });
    DBGridEh_tishi->setColumnTitle(0, QStringLiteral("业务单号"));
    DBGridEh_tishi->setColumnTitle(1, m_desc.partnerWord);
    DBGridEh_tishi->setColumnTitle(2, QStringLiteral("业务日期"));
    DBGridEh_tishi->setColumnTitle(3, m_desc.dueTitle);
    DBGridEh_tishi->setColumnTitle(4, m_desc.paidTitle);
    DBGridEh_tishi->setColumnTitle(5, m_desc.openTitle);
    // Together 476, which fits the width of 510 given to the panel in afterBuild.
    const int widths[] = { 112, 124, 80, 53, 54, 53 };
    for (int c = 0; c < 6; ++c)
        DBGridEh_tishi->setColumnWidth(c, widths[c]);
}

void SettlementEditor::lookUp()
{
    QString fragment = lineText(QStringLiteral("yw_dh"));
    fragment.remove(QLatin1Char('\''));
    // The count decides the way on: one match fills the line at once, none reports the number as
    // unknown and returns to column 0, several leave the choice to the user. A fragment is enough,
    // as the number is matched by containment.
    const int n = query_value(settlement_sql::count_approved(m_desc),
        QVariantList{ db::contains_pattern(fragment), combox_kid->currentText() })
                      .toInt();
    if (n == 1) {
        loadHints(fragment);
        // fillLine reads the hint dataset's current row, so the single match has to be made
        // current first; the panel need not be opened for this.
        m_hint->dataset()->first();
        fillLine();
        DBGridEh1->setSelectedColumn(7);
        DBGridEh1->setFocus();
    } else if (n == 0) {
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), QStringLiteral("引用单号不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
    } else {
        hintStep();
    }
}

void SettlementEditor::hintStep()
{
    // Several matches take the path of a double click on the line, which the base handles.
    lineDoubleClicked();
}

void SettlementEditor::listInFirstColumn()
{
    // The list is narrowed by whatever the line's number cell holds at this moment.
    m_hint->open();
    loadHints(lineText(QStringLiteral("yw_dh")));
}

void SettlementEditor::fillLine()
{
    const QList<QPair<QComboBox *, QString>> required = { { combox_kid, m_desc.partnerWord + QStringLiteral("不能为空") },
        { combox_zhid, QStringLiteral("账户不能为空") }, { combox_fsid, QStringLiteral("结算方式不能为空") } };
    // Stops at the first empty box, in the order partner, account, method, and puts the focus
    // there; the line is not touched. Unlike validate, this asks for account and method whatever
    // the settlement type.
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
    if (h.isOpen() && !h.isEmpty() && h.currentRow() >= 0) {
        // Read only after ensureLine, which may have added the line that is now current.
        const int r = m_lines->currentRow();
        // Both datasets use the same names for these fields, so one name serves for reading and
        // writing. The hint query has no fp_no, so that column is not set here.
        for (const char *f : { "yw_dh", "rq", "K_name", "ys_je", "ss_je", "ws_je" })
            m_lines->setValue(r, QString::fromLatin1(f), h.field(QString::fromLatin1(f)));
        // Proposes settling the whole open amount without discount: a document with ws_je 300 gets
        // zk_je 0 and fk_je 300, and both can still be edited.
        m_lines->setValue(r, QStringLiteral("zk_je"), 0.0);
        m_lines->setValue(r, QStringLiteral("fk_je"), h.field(QStringLiteral("ws_je")));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(7);
        Panel_tishi->hide();
    } else {
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), QStringLiteral("引用单号不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
    }
}

// ---------------------------------------------------------------------------
// Save and approval

bool SettlementEditor::validate()
{
    // The partner must match a caption exactly; free text typed into the box finds no id and is
    // refused.
    m_kid = query_value(QStringLiteral("select autoid as zhi from %1 where caption=?").arg(m_desc.partnerTable),
        { combox_kid->currentText() });
    if (m_kid.isEmpty())
        return fail(m_desc.partnerWord + QStringLiteral("为空或不正确,请重新选择"));
    if (!checkDepartmentAndStaff())
        return false;
    const QString type = combox_bit_yf->currentText();
    if (type.isEmpty())
        return fail(m_desc.typeWord + QStringLiteral("不能为空"));
    if (type != m_desc.typeCash && type != m_desc.typeOffset)
        return fail(m_desc.typeWord + QStringLiteral("不正确，请重新选择"));
    m_bitYf = type == m_desc.typeCash ? 0 : 1;
    // Only the cash type (0) needs an account and a method; an offset (1) may leave both empty and
    // then gets id 0 below.
    if (m_bitYf == 0) {
        if (const QString refusal = payment_boxes::refusal(combox_zhid, combox_fsid); !refusal.isEmpty())
            return fail(refusal);
    }
    // Posts the line still being edited, so the checks here and the loop in write see the values
    // typed last.
    if (m_lines->isEditing())
        m_lines->post();
    if (m_lines->isEmpty())
        return fail(QStringLiteral("请录入引用单据信息后再保存"));
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QString yw = m_lines->value(r, QStringLiteral("yw_dh")).toString();
        // The whole number must exist in the view. A fragment that was typed but never looked up
        // is refused, and its line is made current so the user sees which one it is.
        if (query_value(QStringLiteral("select count(1) as zhi from %1 where dh=?").arg(m_desc.view), { yw }).toInt() <= 0) {
            m_lines->setCurrentRow(r);
            return failOnLine(QStringLiteral("引用单号为空或不正确,请重新选择"));
        }
    }
    if (!settlement_sql::valid_month(edit_rq_ym->text())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("终止帐月格式为yyyymm格式！"));
        focus_places::atFault(this, QStringLiteral("终止帐月格式为yyyymm格式！"));
        return false;
    }
    m_bmid = query_value(QStringLiteral("select autoid as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() });
    m_sellid = query_value(QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() });
    m_zhid = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() });
    m_fsid = query_value(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() });
    // 0 stands for no account or method. The header query joins both tables with outer joins, so
    // such a settlement still loads.
    if (m_zhid.isEmpty())
        m_zhid = QStringLiteral("0");
    if (m_fsid.isEmpty())
        m_fsid = QStringLiteral("0");
    return true;
}

void SettlementEditor::write()
{
    // Inside the save's unit of work: the number (a new settlement), the
    // line delete and every line's save.
    db::Connection &c = DM->adoc_main;
    QString rq;
    const QString number = documentNumber(m_kid, &rq);
    // All lines are deleted and sent again, so lines removed in the grid disappear and the others
    // are not doubled. This relies on the surrounding unit of work, as a failure halfway would
    // otherwise lose lines.
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lineTable()), { number });
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        // Passes the number as the view holds it, not as the grid does.
        const QString yw = query_value(QStringLiteral("select dh as zhi from %1 where dh=?").arg(m_desc.view),
            { m_lines->value(r, QStringLiteral("yw_dh")).toString() });
        // A blank amount becomes 0 and outer spaces are cut: " 12.5 " is sent as 12.5.
        auto amount = [&](const char *f) {
            const QString t = m_lines->value(r, QString::fromLatin1(f)).toString().trimmed();
            return t.isEmpty() ? QStringLiteral("0") : t;
        };
        // The arguments are positional and must keep the order of the procedure's parameters. The
        // header values travel with every line; there is no separate header call here.
        c.call(m_desc.base + QStringLiteral("_save"),
            { number, yw, amount("zk_je"), amount("fk_je"), m_bmid, m_sellid, m_lines->value(r, QStringLiteral("memo")).toString(), rq,
                edit_rq_ym->text(), m_kid, edit_fp_no->text(), Edit_zhaiyao->text(), m_zhid, m_fsid, m_bitYf, m_desc.bitKind });
    }
}

void SettlementEditor::approveCall(const QString &time)
{
    // The procedure's name is built from the header table, for example jxc_cg_yy_zhu_en.
    DM->adoc_main.call(m_desc.header() + QStringLiteral("_en"), { edit_dh->text(), cur_userid, time, 0 });
}

void SettlementEditor::afterApprovalChanged()
{
    // Row and column are noted before showLines reads the lines again, then restored; the row is
    // tested against the new count, which may be smaller.
    const int row = m_lines->currentRow();
    const int column = DBGridEh1->selectedColumn();
    showLines();
    if (row >= 0 && row < m_lines->rowCount())
        m_lines->setCurrentRow(row);
    if (column >= 0)
        DBGridEh1->setSelectedColumn(column);
}
