/*
 * Builds and runs the editor window for one goods document type, with the differences between
 * types read from a GoodsDocDesc. The constructor turns the description into guards and Enter-key
 * rules for LineDocumentEditor and then builds the window; the other methods supply the SQL,
 * header fields and companion dialogs. The hidden Edit_old_dh is the shared switch: while it holds
 * a number and the type has a source, header and lines are read from the source tables as a copy.
 * Printing ignores that switch.
 */
#include "documents/goods/GoodsDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Works from the parameter and not from m_desc, because the constructor calls it while the base
// class is being built, before m_desc is initialised.
EditorRules GoodsDocEditor::editorRules(const GoodsDocDesc &desc)
{
    EditorRules r;
    r.fitIntoWorkspace = true;
    r.footers = { 5, 9, 13, 14, 17, 18 };
    QList<Guard> closed;
    if (desc.closedPeriodGuard)
        closed << Guard::ClosedPeriod;
    r.guards.save = r.guards.approve = r.guards.remove = closed;
    if (desc.rowCommandsGuarded)
        r.guards.rows = closed;
    // The order is built up step by step: with closedPeriodGuard and batchGuard both on, the list
    // is ClosedPeriod, Voucher, SettlementLines, DrawnBatch. With both off, Voucher and
    // SettlementLines remain.
    r.guards.unapprove = closed + QList<Guard> { Guard::Voucher, Guard::SettlementLines };
    if (desc.batchGuard)
        r.guards.unapprove << Guard::DrawnBatch;
    return r;
}

GoodsDocEditor::GoodsDocEditor(const GoodsDocDesc &desc, QWidget *owner)
    : LineDocumentEditor(desc, editorRules(desc), owner)
    , m_desc(desc)
{
    LineRules lines;
    lines.skipHidden = true;
    lines.downArrowAppends = desc.downArrowAppends;
    // Enter: code (look-up) → unit → quantity … → flag; the amounts are
    // recalculated on leaving a figure; past the tax rate straight to the
    // flag while the tax columns are hidden; Enter in the last column appends.
    for (int c : { 3, 7, 8, 19, 20, 21, 22 })
        lines.enterPath.insert(c, { c + 1, false });
    for (int c : { 4, 5, 6, 9, 10 })
        lines.enterPath.insert(c, { c + 1, true });
    // Together the entries lead Enter from column 3 one by one to 11, then to 15, 19 and on to 23.
    // Columns 12 to 14 and 16 to 18 have no entry and are passed over. The 19 here is the target
    // when the tax columns are hidden.
    lines.enterPath.insert(11, { 15, true, 19 });
    lines.enterPath.insert(15, { 19, true });
    lines.lastColumn = 23;
    setLineRules(lines);
    // Calling an empty std::function throws, so each lambda tests its factory first and gives back
    // null for a type without that window.
    setCompanions([this] { return m_desc.makeSelect ? m_desc.makeSelect(this) : nullptr; },
        [this] { return m_desc.makeColumnSettings ? m_desc.makeColumnSettings(this) : nullptr; });
    // Comes last because the button and header methods read m_desc, and the line rules and
    // companions should be in place before the window exists.
    buildWindow();
}

GoodsDocEditor::~GoodsDocEditor() = default;

// ---------------------------------------------------------------------------
// Window

void GoodsDocEditor::documentButtons(DocumentCommands &c)
{
    // The button is created for every type and only hidden without cash settlement, so tb_xk can
    // be used without a test of m_desc.cash.
    tb_xk = c.addButton(QStringLiteral("tb_xk"), m_desc.cashButtonText, [this] { Action_xkExecute(); });
    c.setCommandVisible(tb_xk, m_desc.cash);
}

// Types without guards go to the plain action; the others go through tb_bit_shfClick.
void GoodsDocEditor::unapproveClicked()
{
    if (m_desc.unapproveGuards == UnapproveGuards::None)
        Action_shfExecute();
    else
        tb_bit_shfClick();
}

void GoodsDocEditor::lineButtons(DocumentCommands &c)
{
    LineDocumentEditor::lineButtons(c);
    tb_link = c.addButton(QStringLiteral("tb_link"), QStringLiteral("关联项"));
    c.setCommandVisible(tb_link, false);
    c.addSeparator();
}

void GoodsDocEditor::extraMenuItems(DocumentCommands &c)
{
    if (m_desc.source.base.isEmpty())
        return;
    c.addMenuSeparator();
    N4 = c.addMenuItem(QStringLiteral("N4"), m_desc.source.menuText, [this] { Action_lk_dhExecute(); });
}

void GoodsDocEditor::buildHeader(QWidget *top)
{
    auto *g = new QGridLayout(top);
    g->setContentsMargins(8, 6, 8, 6);
    auto label = [top](const QString &text) {
        auto *l = new QLabel(text, top);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Only the widgets of the document's own shape are created: dtp_fk_rq, edit_fp_no and
    // combox_tid for trading, dtp_jh_rq and edit_jh_dz for orders. Code that touches them must
    // test the shape or the pointer first.
    const bool trading = m_desc.trading();
    combox_kid = makeCombo(top, "combox_kid");
    combox_kid->setMinimumWidth(150);
    edit_lxr = makeEdit(top, "edit_lxr");
    edit_tel = makeEdit(top, "edit_tel");
    edit_dh = makeEdit(top, "edit_dh", true);
    combox_ckid = makeCombo(top, "combox_ckid");
    dtp_rq = makeDate(top, "dtp_rq");
    g->addWidget(label(m_desc.partner.label), 0, 0);
    g->addWidget(combox_kid, 0, 1);
    g->addWidget(label(QStringLiteral("联系人：")), 0, 2);
    g->addWidget(edit_lxr, 0, 3);
    g->addWidget(label(m_desc.phoneLabel), 0, 4);
    g->addWidget(edit_tel, 0, 5);
    g->addWidget(label(QStringLiteral("单号：")), 0, 6);
    g->addWidget(edit_dh, 0, 7);
    g->addWidget(label(QStringLiteral("仓库名称：")), 1, 0);
    g->addWidget(combox_ckid, 1, 1);
    if (trading) {
        dtp_fk_rq = makeDate(top, "dtp_fk_rq");
        edit_fp_no = makeEdit(top, "edit_fp_no");
        combox_tid = makeCombo(top, "combox_tid");
        g->addWidget(label(m_desc.paymentDateLabel), 1, 2);
        g->addWidget(dtp_fk_rq, 1, 3);
        g->addWidget(label(QStringLiteral("票号：")), 1, 4);
        g->addWidget(edit_fp_no, 1, 5);
        g->addWidget(label(QStringLiteral("类型：")), 1, 6);
        g->addWidget(combox_tid, 1, 7);
        // Both signals fire on user input only, so setEditText() in fillHeaderCombos and
        // readHeader does not start combox_tidChange. The second connection needs an editable
        // combo box, since lineEdit() is null otherwise.
        connect(combox_tid, &QComboBox::textActivated, this, [this] { run_action(this, [&] { combox_tidChange(); }); });
        connect(combox_tid->lineEdit(), &QLineEdit::textEdited, this,
            [this] { run_action(this, [&] { combox_tidChange(); }); });
    } else {
        dtp_jh_rq = makeDate(top, "dtp_jh_rq");
        edit_jh_dz = makeEdit(top, "edit_jh_dz");
        g->addWidget(label(m_desc.deliveryDateLabel), 1, 2);
        g->addWidget(dtp_jh_rq, 1, 3);
        g->addWidget(label(m_desc.deliveryAddressLabel), 1, 4);
        // Spans columns 5 to 7, the room a trading document gives to the invoice number and type,
        // so the date stays in column 8 for both shapes.
        g->addWidget(edit_jh_dz, 1, 5, 1, 3);
    }
    g->addWidget(label(QStringLiteral("日期：")), 1, 8);
    g->addWidget(dtp_rq, 1, 9);
}

void GoodsDocEditor::buildFooter(QWidget *bottom)
{
    staffRow(bottom, 3);
    Edit_old_dh = makeEdit(bottom, "Edit_old_dh");
    Edit_old_dh->setVisible(false);
}

// ---------------------------------------------------------------------------
// Showing

bool GoodsDocEditor::fromSource() const
{
    // Both parts are needed: a number alone, for a type with no source tables, would lead to
    // queries on an empty table base.
    return !Edit_old_dh->text().isEmpty() && !m_desc.source.base.isEmpty();
}

void GoodsDocEditor::beforeShow()
{
    stock_short = false;
    // A copy from a source document always starts a new document: it never
    // replaces the lines of the stored one that was shown.
    if (!Edit_old_dh->text().isEmpty()) {
        edit_dh->clear();
        Edit_shid->clear();
        Edit_shrq->clear();
    }
}

void GoodsDocEditor::Action_show_mxExecute()
{
    // The base version is named explicitly; a plain showLines() would reach the override below,
    // which calls back here without end.
    LineDocumentEditor::showLines();
}

void GoodsDocEditor::showLines()
{
    Action_show_mxExecute();
}

QString GoodsDocEditor::linesSql() const
{
    // Table base and asSource must switch together, and headerNumber() and headerSql() follow the
    // same test, so number and tables belong to the same document.
    return document_lines_sql(
        fromSource() ? m_desc.source.base : m_desc.base, m_desc.partner.table, fromSource(), m_desc.linkColumns);
}

void GoodsDocEditor::Action_show_setExecute()
{
    // Qualified for the same reason as in Action_show_mxExecute.
    LineDocumentEditor::showLayout();
}

void GoodsDocEditor::showLayout()
{
    Action_show_setExecute();
}

void GoodsDocEditor::Action_show_zhuExecute()
{
    showHeader();
}

QString GoodsDocEditor::headerNumber() const
{
    return fromSource() ? Edit_old_dh->text() : edit_dh->text();
}

QString GoodsDocEditor::headerSql() const
{
    if (fromSource())
        return document_header_sql(m_desc.source.base, m_desc.source.shape, m_desc.partner.table, true);
    return document_header_sql(m_desc.base, m_desc.shape, m_desc.partner.table, false);
}

QString GoodsDocEditor::printSql() const
{
    // Printing always reads the stored document itself.
    return document_header_sql(m_desc.base, m_desc.shape, m_desc.partner.table, false);
}

void GoodsDocEditor::fillHeaderCombos()
{
    limitTextInput();
    fill_combo(combox_kid,
        QStringLiteral("select caption as name from %1 where bit_en=1 order by caption").arg(m_desc.partner.table));
    fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
    if (m_desc.trading()) {
        fill_combo(combox_tid, m_desc.invoiceListSql);
        // readHeader keeps this default when a copied source has no type, so the combo boxes must
        // be filled before the header is read.
        combox_tid->setEditText(query_value(m_desc.invoiceDefaultSql));
    }
    fill_picklist(DBGridEh1, 7, &DM->adoq_pub, m_desc.attributePickSql);
    fill_picklist(DBGridEh1, 8, &DM->adoq_pub, QStringLiteral("select name as zhi from zl_ck where bit_en=1 and wid=?"),
        { cur_wid });
}

void GoodsDocEditor::setDefaultDates(const QDate &today)
{
    if (m_desc.trading())
        dtp_fk_rq->setDate(today);
    else
        dtp_jh_rq->setDate(today);
}

int GoodsDocEditor::readHeader(const std::function<QString(const char *)> &t)
{
    const bool copy = fromSource();
    // The row has the shape of the table it came from, while the widgets follow m_desc; the two
    // differ when an order is copied into a receipt.
    const DocShape shape = copy ? m_desc.source.shape : m_desc.shape;
    combox_kid->setEditText(t("caption"));
    combox_ckid->setEditText(t("ck_name"));
    edit_lxr->setText(t("lxr"));
    edit_tel->setText(t("tel"));
    if (copy) {
        Edit_shid->clear();
        Edit_shrq->clear();
    }
    if (m_desc.trading()) {
        // An order row has no invoice number or payment date, so the number is left blank and the
        // date comes from jh_rq or the server's today. A trading source, such as a receipt copied
        // into a return, hands over both.
        const bool orderSource = copy && shape == DocShape::Order;
        edit_fp_no->setText(orderSource ? QString() : t("fp_no"));
        if (orderSource && m_desc.source.dueDateFromDelivery)
            dtp_fk_rq->setIsoText(t("jh_rq"));
        else if (orderSource)
            dtp_fk_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        else
            dtp_fk_rq->setIsoText(t("fk_rq"));
        // A source without an invoice type (orders have none) keeps the default type.
        const QString type = t("t_name");
        // A stored document overwrites the box even with an empty type, so the default is not
        // shown as if it had been saved.
        if (!type.isEmpty() || !copy)
            combox_tid->setEditText(type);
    } else {
        dtp_jh_rq->setIsoText(t("jh_rq"));
        edit_jh_dz->setText(t("jh_dz"));
    }
    // A copy reports 0 whatever bit_en its source has, so the new document does not take over the
    // source's state.
    return copy ? 0 : t("bit_en").toInt();
}

void GoodsDocEditor::afterHeader()
{
    // Looks up the rate by the type name now in the combo box, so it has to run after readHeader
    // has set it. Orders have no such box and end with "0" below.
    tax_rate = m_desc.trading()
        ? query_value(QStringLiteral("select t_lv as zhi from zl_tv where t_name=?"), { combox_tid->currentText() })
        : QString();
    if (tax_rate.isEmpty())
        tax_rate = QStringLiteral("0");
}

void GoodsDocEditor::Action_addExecute()
{
    // The null test is needed because the list names fields of both shapes and only one shape's
    // widgets were built.
    for (QLineEdit *e : { edit_lxr, edit_tel, edit_fp_no, edit_jh_dz, Edit_zhaiyao, Edit_shid, Edit_shrq })
        if (e)
            e->clear();
    LineDocumentEditor::Action_addExecute();
}

// ---------------------------------------------------------------------------
// Companion windows

void GoodsDocEditor::Action_lk_hpExecute()
{
    open_goods_picker(this, m_desc.pickerKind);
}

void GoodsDocEditor::Action_lk_dhExecute()
{
    if (!m_desc.makePick)
        return;
    // The partner must be chosen before the pick dialog opens; otherwise the type's own message is
    // shown and nothing is created.
    if (combox_kid->currentText().isEmpty()) {
        msg::information(this, doc_text::info(), m_desc.source.needsPartner);
        return;
    }
    // The dialog is freed on leaving the scope although the editor is its owner; a deleted QObject
    // removes itself from its parent, so it is not deleted twice.
    std::unique_ptr<QDialog> d(m_desc.makePick(this));
    d->exec();
}

void GoodsDocEditor::Action_xkExecute()
{
    if (!m_desc.makeCash)
        return;
    // Changed lines are saved first, which needs the edit right.
    if (hasUnsavedChanges() && (!right_edit || !saveIfChanged())) {
        // Reached when changes are pending and the edit right is missing or the save failed. The
        // right is tested first, so saveIfChanged() is not tried without it.
        msg::information(this, doc_text::hint(), doc_text::saveFirst());
        return;
    }
    // Settlement works on a saved document, so an empty number ends the command without a message.
    if (edit_dh->text().isEmpty())
        return;
    std::unique_ptr<QDialog> d(m_desc.makeCash(this));
    d->exec();
}
