/*
 * Shows the prepayments of one kind in a grid, narrowed by an area tree and filter boxes, and
 * deletes or unapproves the current row. Action_selectExecute is the centre: opening, tree,
 * refresh after a write and column dialog all lead to it, and it builds the query and reads the
 * row versions that later writes claim. Adding and editing go to PrepaymentDialog, which takes its
 * record from number and bit_en, so both must be set before it opens. bit_en also drives the
 * button rights, so each change of it needs Action_qx_showExecute afterwards.
 */
#include "settlement/family/PrepaymentList.h"
#include "settlement/family/PrepaymentDialog.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/SqlText.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/Mnemonics.h"
#include "platform/TreeLoader.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentGuards.h"
#include "documents/ReportActions.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/ListFilterBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Type-ahead: the first item after the selected one whose text contains the
// box's text (no wrap-around).
QString area_code(const QString &caption)
{
    // Gives the part before the first dash: "02-North" yields "02". A caption without a dash
    // yields an empty string, which callers take as "no code".
    const int dash = caption.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : caption.left(dash);
}

// A row another operator deleted after the list was queried (the list
// shows what is stored, not an empty document as an editor does).
QString row_deleted_elsewhere()
{
    return QStringLiteral("另一操作员已删除了这张单据，本次操作没有执行。现在重新显示已保存的单据。");
}

} // namespace

QString PrepaymentDesc::listSql() const
{
    // The text stops inside the where clause so that callers can append " and ..." with their own
    // binds; it holds no placeholder itself, and the date range is added by Action_selectExecute.
    // The joins are inner ones: a prepayment whose partner, account, method or area is missing
    // does not appear.
    return QStringLiteral("select ZH.dh,ZH.rq,K.caption K_name,ZH.zhaiyao,ZH.je,Z.name zhname,F.name fsname,ZH.bit_en "
                          " from %1 ZH,%2 K,zl_zhanghu Z,zl_fangshi F,zl_qy QY "
                          " where ZH.kid=K.autoid and ZH.zhid=Z.autoid and ZH.fsid=F.autoid and K.qyid=QY.autoid")
        .arg(header, partnerTable);
}

// ---------------------------------------------------------------------------
// List window

PrepaymentList::PrepaymentList(const PrepaymentDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
    , m_versions(desc.header, QStringLiteral("dh"))
{
    setObjectName(form_variable_name(desc.listClass));
    setWindowTitle(desc.listCaption);
    // A descriptor without a dataset factory leaves m_ds null, which is why the methods below test
    // it before use.
    m_ds = desc.list ? desc.list() : nullptr;
    // A printout shows the current row again, read afresh.
    m_print = std::make_unique<ReportActions>(this,
        ReportActions::reopen(
            desc.print ? desc.print() : nullptr,
            [this]() -> QString { return m_desc.listSql() + QStringLiteral(" and ZH.dh = ?"); },
            [this] { return QVariantList { currentDh() }; }));

    m_commands = std::make_unique<DocumentCommands>(this, false);
    DocumentCommands &c = *m_commands;
    ToolBar1 = c.toolBar();
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = c.addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_edit = c.addButton(QStringLiteral("tb_edit"), QStringLiteral("修改[&S]"), [this] { Action_editExecute(); });
    tb_bit_en = c.addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核"));
    c.setCommandVisible(tb_bit_en, desc.approveButtonVisible);
    tb_bit_shf = c.addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { tb_bit_shfClick(); });
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&L]"), [this] { Action_printExecute(); });
    const DocumentCommands::PrintMenu menu = c.addPrintMenu(
        tb_print, [this] { Action_printExecute(); }, [this] { Action_priveExecute(); },
        [this] { Action_shejiExecute(); }, false);
    PopupMenu_print = menu.menu;
    N_print = menu.print;
    N_prive = menu.preview;
    N_sheji = menu.design;
    tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&Q]"), [this] { Action_excelExecute(); });
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_chonglu = c.addButton(QStringLiteral("tb_chonglu"), QStringLiteral("重录[&Q]"), [this] { Action_chongluExecute(); });
    tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_setExecute(); });
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { close(); });
    mnemonics::resolve(this);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(ToolBar1);
    auto *box = new ListFilterBox(QStringLiteral("查询条件"), 5, this);
    combox_qyid = box->addCombo(QStringLiteral("区域"), QStringLiteral("combox_qyid"));
    combox_kid = box->addCombo(desc.partnerListLabel, QStringLiteral("combox_kid"));
    dtp_begrq = box->addDate(QStringLiteral("起始日期"), QStringLiteral("dtp_begrq"));
    dtp_endrq = box->addDate(QStringLiteral("终止日期"), QStringLiteral("dtp_endrq"));
    combox_zhid = box->addCombo(QStringLiteral("账户"), QStringLiteral("combox_zhid"));
    combox_fsid = box->addCombo(QStringLiteral("方式"), QStringLiteral("combox_fsid"));
    edit_zhaiyao = box->addEdit(QStringLiteral("摘要"), QStringLiteral("edit_zhaiyao"));
    Edit_rq_ym = box->addEdit(QStringLiteral("终止帐月"), QStringLiteral("Edit_rq_ym"));
    // 审核 is made before 单号 (the tab order) but placed after it.
    combox_bit_en = new QComboBox(box);
    combox_bit_en->setObjectName(QStringLiteral("combox_bit_en"));
    combox_bit_en->addItems({ QString(), QStringLiteral("是"), QStringLiteral("否") });
    // Without the number filter Edit_dh stays null; each use of it has to check.
    if (desc.numberFilter)
        Edit_dh = box->addEdit(QStringLiteral("单号"), QStringLiteral("Edit_dh"));
    box->add(QStringLiteral("审核"), combox_bit_en);
    v->addWidget(box);

    auto *split = new QSplitter(this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Moving through the tree, by mouse or keyboard, filters the list at once.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { run_action(this, [&] { TreeView1Change(); }); });
    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setMultiLevelTitles(false); // a "|" in a title shows as typed here
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_editExecute(); }); });
    connect(DBGridEh1, &QAbstractItemView::pressed, this, [this] {
        // A click takes the approved flag of the row it lands on.
        run_action(this, [&] {
            if (m_ds && m_ds->currentRow() >= 0)
                bit_en = m_ds->field(QStringLiteral("bit_en")).toInt();
            Action_qx_showExecute();
        });
    });
    if (m_ds)
        DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({ 180, 720 });
    v->addWidget(split, 1);
    resize(960, 560);
}

// Defined here because the header only forward-declares DocumentCommands and ReportActions, and
// unique_ptr needs the complete types to destroy them.
PrepaymentList::~PrepaymentList() = default;

bool PrepaymentList::isCommandVisible(QToolButton *b) const
{
    return m_commands->isCommandVisible(b);
}

void PrepaymentList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

// The full opening, also run by the dialog after a save or a stale refusal. It refills the pick
// lists and puts both dates back to today, but leaves the month, summary, number and approval
// filters as they are. The dates must be set before the query, which reads them.
void PrepaymentList::Action_showExecute()
{
    load_tree(m_ds, QStringLiteral("select * from zl_qy  order by code asc"), TreeView1);
    fill_combo(combox_qyid, QStringLiteral("select caption as name from zl_qy order by code asc "));
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 order by k_code asc ").arg(m_desc.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu order by autoid   "));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi order by autoid  "));
    dtp_begrq->setDate(local_now().date());
    dtp_endrq->setDate(local_now().date());
    Action_selectExecute();
    m_print->loadTemplate(m_desc.templateName);
    Action_qx_showExecute();
}

void PrepaymentList::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    // An emptied tree has no current node; the filter then stays as it was.
    if (!node)
        return;
    const QString code = area_code(node->text(0));
    // The node's code is turned into the stored caption, which Action_selectExecute reads back
    // from the box. A node without a code finds no caption, so the box becomes empty and every
    // area is listed.
    combox_qyid->setEditText(query_value(QStringLiteral("select caption as zhi from zl_qy where code=?"), { code }));
    Action_selectExecute();
}

void PrepaymentList::Action_selectExecute()
{
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    if (!m_ds)
        return;
    // Both ends are included and the time parts widen them to whole days: the same date in both
    // boxes covers 00:00:00 to 23:59:59 of that day.
    QString sql = m_desc.listSql() + QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    QVariantList binds{ QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00")),
        QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59")) };
    // Placeholders are matched by position, so a fragment and its value are added together.
    // Appending one without the other would shift the values after it.
    auto add = [&](const QString &fragment, const QVariant &value) {
        sql += fragment;
        binds << value;
    };
    const auto like = &db::contains_pattern;
    // A condition box by containment, an entry picked from its list too (an
    // account "现金" finds "现金备用" as well).
    auto named = [&](QComboBox *box, const QString &column) {
        if (!box->currentText().isEmpty())
            add(QStringLiteral(" and ") + column + QStringLiteral(" like ?"), like(box->currentText()));
    };
    // An area caption ("code-name": an entry of the list) matches codes
    // ending with its code (a leading wildcard only); a text without a code,
    // the areas whose caption holds it.
    const QString area = area_code(combox_qyid->currentText());
    // With "02-North" the pattern is %02: codes 02 and 0102 match, 0201 does not.
    if (!area.isEmpty())
        add(QStringLiteral(" and QY.code like ?"), QString(QStringLiteral("%") + area));
    else if (!combox_qyid->currentText().isEmpty())
        add(QStringLiteral(" and QY.caption like ?"), like(combox_qyid->currentText()));
    if (!combox_kid->currentText().isEmpty())
        add(QStringLiteral(" and K.caption like ?"), like(combox_kid->currentText()));
    named(combox_zhid, QStringLiteral("Z.name"));
    named(combox_fsid, QStringLiteral("F.name"));
    // The month is compared for equality, unlike the text filters, so a partial month such as 2024
    // does not find 202403.
    if (!Edit_rq_ym->text().isEmpty())
        add(QStringLiteral(" and ZH.rq_ym=?"), Edit_rq_ym->text());
    if (!edit_zhaiyao->text().isEmpty())
        add(QStringLiteral(" and ZH.zhaiyao like ?"), like(edit_zhaiyao->text()));
    // The blank entry adds no condition and lists approved and unapproved rows alike.
    if (combox_bit_en->currentText() == QStringLiteral("是"))
        sql += QStringLiteral(" and ZH.bit_en =1");
    else if (combox_bit_en->currentText() == QStringLiteral("否"))
        sql += QStringLiteral(" and ZH.bit_en =0");
    if (Edit_dh && !Edit_dh->text().isEmpty())
        add(QStringLiteral(" and ZH.dh like ?"), like(Edit_dh->text()));
    // The versions are read before the rows. If another operator writes in between, the grid has
    // the newer row with an older version, and a later write is refused; the other order would let
    // it pass on old data.
    m_versions.read(DM->adoc_main);
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    // Counted from 0, column 4 of listSql's select list is je, the amount. Changing the order of
    // the selected columns means changing this number too.
    DBGridEh1->setFooters({ 4 });
}

// Empties the conditions without running the query; the grid keeps its rows until the next search.
// The two dates are left alone.
void PrepaymentList::Action_chongluExecute()
{
    for (QComboBox *c : { combox_qyid, combox_kid, combox_zhid, combox_fsid })
        c->setEditText(QString());
    combox_bit_en->setCurrentIndex(0);
    // Edit_dh may be null, hence the test inside the loop.
    for (QLineEdit *e : { Edit_rq_ym, edit_zhaiyao, Edit_dh })
        if (e)
            e->clear();
}

void PrepaymentList::Action_qx_showExecute()
{
    // 修改 is the list's save; 设计 and 列设置 follow their own rights.
    const RightsTargets t { .add = tb_add, .del = tb_del, .save = tb_edit, .approve = tb_bit_en,
        .unapprove = tb_bit_shf, .select = tb_select, .excel = tb_excel, .print = tb_print,
        .printItems = { N_print }, .design = N_sheji, .columns = tb_set };
    // The rights depend on the approved flag as well as on the user, so callers set bit_en before
    // coming here.
    apply_document_rights(*m_commands, t, bit_en == 1, RightsPass::RecordList);
}

// Empty when there is no dataset, it is closed or no row is current. Deleting stops on that, and
// editing opens a blank entry.
QString PrepaymentList::currentDh() const
{
    return (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString() : QString();
}

void PrepaymentList::openDialog()
{
    // The dialog lives only for this call and exec blocks until it closes. It reads number and
    // bit_en when first shown, so they can still be changed in beforeDialog.
    PrepaymentDialog d(this);
    if (beforeDialog)
        beforeDialog(&d);
    d.exec();
}

void PrepaymentList::Action_addExecute()
{
    // An empty number tells the dialog to start a new record; the flag must be 0 as well, since
    // some descriptors make the dialog take its state from it.
    bit_en = 0;
    number.clear();
    openDialog();
}

void PrepaymentList::Action_editExecute()
{
    // Read again from the row, because bit_en may still hold the value of a row clicked earlier.
    bit_en = (m_ds && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("bit_en")).toInt() : 0;
    number = currentDh();
    openDialog();
}

bool PrepaymentList::Action_delExecute()
{
    const QString dh = currentDh();
    if (dh.isEmpty())
        return false;   // nothing to delete on an empty list
    // The flag is asked from the table, not taken from the grid: another operator may have
    // approved the record since the list was queried.
    const int state = query_value(QStringLiteral("select bit_en as zhi from %1 where dh=?").arg(m_desc.header), { dh }).toInt();
    if (state == 1) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("本单是审核过的数据，请反审核后才能删除。"));
        return false;
    }
    bool done = false;
    if (msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"))) {
        try {
            // Claims the row at the version read with the list and runs the procedure named after
            // the header table plus _del. A row changed or deleted meanwhile raises StaleRecord.
            m_versions.write(DM->adoc_main, dh, [&] { DM->adoc_main.call(m_desc.header + QStringLiteral("_del"), { dh }); },
                doc_text::changedElsewhere(), row_deleted_elsewhere());
        } catch (const db::StaleRecord &e) {
            showStored(e.text());
            return false;
        } catch (const db::DbError &e) {
            msg::error(this, QStringLiteral("提示"), msg::with_reason(QStringLiteral("执行失败！"), e.text()));
            return false;
        }
        msg::information(this, QStringLiteral("提示"), QStringLiteral("执行成功！"));
        done = true;
    }
    // Runs after a declined question too. It also reads the versions again, so the next write
    // starts from current ones.
    Action_selectExecute();
    return done;
}

bool PrepaymentList::tb_bit_shfClick()
{
    const QString dh = currentDh();
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的反要审核吗？请确认数据是否正确")))
        return false;
    try {
        // Shared by both branches below, so the procedure gets the same arguments with or without
        // a claim. Its name is the header table's name plus _en_f.
        const auto unapprove = [&] {
            DM->adoc_main.call(m_desc.header + QStringLiteral("_en_f"),
                { dh, cur_userid, local_now().date().toString(QStringLiteral("yyyy-MM-dd")) });
        };
        // No row (an empty list): the procedure says why it refuses.
        if (dh.isEmpty())
            unapprove();
        else
            m_versions.write(DM->adoc_main, dh, unapprove, doc_text::changedElsewhere(), row_deleted_elsewhere());
    } catch (const db::StaleRecord &e) {
        showStored(e.text());
        return false;
    } catch (const db::DbError &e) {
        // The procedure's reason (an offset that uses it, a closed period) goes with the text.
        msg::information(this, QStringLiteral("提示"), failure_with_reason(QStringLiteral("反审核失败。"), e));
        return false;
    }
    // Reached only after success: the flag falls to 0 first, then the buttons are set for an
    // unapproved record.
    bit_en = 0;
    Action_qx_showExecute();
    msg::information(this, QStringLiteral("提示"), QStringLiteral("反审核成功。"));
    return true;
}

void PrepaymentList::showStored(const QString &text)
{
    msg::information(this, QStringLiteral("提示"), text);
    // The query comes first, because the flag is then taken from the newly read row. The other
    // order would set the buttons from the outdated one.
    Action_selectExecute();
    // The row's flag as stored now (the row is gone when it was deleted).
    bit_en = (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("bit_en")).toInt() : 0;
    Action_qx_showExecute();
}

bool PrepaymentList::exportPdf(const QString &path)
{
    return m_print->exportPdf(path);
}

void PrepaymentList::Action_printExecute()
{
    m_print->print();
}

void PrepaymentList::Action_priveExecute()
{
    m_print->preview();
}

void PrepaymentList::Action_shejiExecute()
{
    m_print->design();
}

QString PrepaymentList::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}

void PrepaymentList::Action_setExecute()
{
    // The callback makes a new layout visible: the plain query already applies the layout again,
    // while setRerunsOpening asks for the whole opening, which also returns the dates to today.
    DocColumnSettings d(m_desc.setClass, this, DBGridEh1, m_desc.layoutName,
        [this] { m_desc.setRerunsOpening ? Action_showExecute() : Action_selectExecute(); });
    d.exec();
}
