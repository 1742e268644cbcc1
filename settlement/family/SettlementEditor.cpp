#include "settlement/family/SettlementEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Tfrm_main.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentGuards.h"
#include "documents/DocumentUnit.h"
#include "documents/ReportActions.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"
#include "settlement/family/SettlementSql.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:#f0f0f0"));
    return e;
}

bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

SettlementEditor::SettlementEditor(const SettlementDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_lines = desc.lines ? desc.lines() : nullptr;
    // The header joined with the lines of the number shown.
    m_printSet = std::make_unique<ReportActions>(this,
        ReportActions::reopen(
            desc.print ? desc.print() : nullptr, [this] { return settlement_sql::header(m_desc); },
            [this] { return QVariantList{ m_desc.bitKind, edit_dh->text() }; }));
    buildWindow();
    resize(960, 600);
}

SettlementEditor::~SettlementEditor()
{
    // The line buffer belongs to the data module; unsaved lines die with the window.
    if (m_lines)
        m_lines->close();
}

// ---------------------------------------------------------------------------
// Window

bool SettlementEditor::isCommandVisible(QToolButton *b) const
{
    return m_commands->isCommandVisible(b);
}

void SettlementEditor::buildToolBar()
{
    m_commands = std::make_unique<DocumentCommands>(this);
    DocumentCommands &c = *m_commands;
    ToolBar1 = c.toolBar();
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    c.addSeparator();
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = c.addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_save = c.addButton(QStringLiteral("tb_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    c.addSeparator();
    tb_bit_en = c.addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核[&O]"), [this] { Action_enExecute(); });
    tb_bit_shf = c.addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { Action_shfExecute(); });
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    const DocumentCommands::PrintMenu pm = c.addPrintMenu(
        tb_print, [this] { Action_printExecute(); }, [this] { Action_prieveExecute(); }, [this] { Action_shejiExecute(); },
        false);
    PopupMenu_print = pm.menu;
    N_print = pm.print;
    N_prive = pm.preview;
    N_sheji = pm.design;
    tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    c.addSeparator();
    tb_addrow = c.addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    tb_delrow = c.addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    c.addSeparator();
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });

    PopupMenu_main = c.lineMenu();
    N_addrow = c.addMenuItem(QStringLiteral("N_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    N_delrow = c.addMenuItem(QStringLiteral("N_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    N_save = c.addMenuItem(QStringLiteral("N_save"), QStringLiteral("保存"), [this] { Action_saveExecute(); });
    c.addMenuSeparator();
    N12 = c.addMenuItem(QStringLiteral("N12"), m_desc.docMenuText, [this] { N12Click(); });
    N13 = c.addMenuItem(QStringLiteral("N13"), QStringLiteral("查看库存"), [this] { N13Click(); });
    c.addMenuSeparator();
    N_printz = c.addMenuItem(QStringLiteral("N_printz"), QStringLiteral("打印"), [this] { Action_printExecute(); });
}

void SettlementEditor::buildWindow()
{
    buildToolBar();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(ToolBar1);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel_top"));
    auto *g = new QGridLayout(top);
    auto label = [&](const QString &t, int r, int c) { g->addWidget(new QLabel(t, top), r, c, Qt::AlignRight); };
    combox_kid = combo(top, "combox_kid");
    combox_bit_yf = combo(top, "combox_bit_yf");
    combox_bit_yf->addItems({ m_desc.typeCash, m_desc.typeOffset });
    edit_rq_ym = edit(top, "edit_rq_ym");
    edit_dh = edit(top, "edit_dh", true);
    combox_zhid = combo(top, "combox_zhid");
    combox_fsid = combo(top, "combox_fsid");
    edit_fp_no = edit(top, "edit_fp_no");
    dtp_rq = new DateEdit(top);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    label(m_desc.partnerLabel, 0, 0);
    g->addWidget(combox_kid, 0, 1);
    label(m_desc.typeLabel, 0, 2);
    g->addWidget(combox_bit_yf, 0, 3);
    label(QStringLiteral("终止帐月："), 0, 4);
    g->addWidget(edit_rq_ym, 0, 5);
    label(QStringLiteral("单号："), 0, 6);
    g->addWidget(edit_dh, 0, 7);
    label(QStringLiteral("账户名称："), 1, 0);
    g->addWidget(combox_zhid, 1, 1);
    label(QStringLiteral("结算方式："), 1, 2);
    g->addWidget(combox_fsid, 1, 3);
    label(QStringLiteral("发票号码："), 1, 4);
    g->addWidget(edit_fp_no, 1, 5);
    label(QStringLiteral("日期："), 1, 6);
    g->addWidget(dtp_rq, 1, 7);
    g->setColumnStretch(1, 2);
    v->addWidget(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_main->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    if (m_lines) {
        DBGridEh1->setDataset(m_lines);
    }
    // The operator picks the business document and types discount, payment and memo.
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setKeyHook([this](QKeyEvent *e) {
        bool consumed = false;
        run_action(this, [&] { consumed = lineKey(e); });
        return consumed;
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { hintStep(); }); });
    DBGridEh1->viewport()->installEventFilter(this);
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel_bottom"));
    auto *b = new QGridLayout(bottom);
    auto blabel = [&](const QString &t, int r, int c) { b->addWidget(new QLabel(t, bottom), r, c, Qt::AlignRight); };
    Edit_wid = edit(bottom, "Edit_wid", true);
    Combox_bmid = combo(bottom, "Combox_bmid");
    Combox_sellid = combo(bottom, "Combox_sellid");
    Edit_zhaiyao = edit(bottom, "Edit_zhaiyao");
    Edit_uid = edit(bottom, "Edit_uid", true);
    Edit_shid = edit(bottom, "Edit_shid", true);
    Edit_shrq = edit(bottom, "Edit_shrq", true);
    blabel(QStringLiteral("网点："), 0, 0);
    b->addWidget(Edit_wid, 0, 1);
    blabel(QStringLiteral("部门："), 0, 2);
    b->addWidget(Combox_bmid, 0, 3);
    blabel(QStringLiteral("经办人员："), 0, 4);
    b->addWidget(Combox_sellid, 0, 5);
    blabel(QStringLiteral("摘要："), 1, 0);
    b->addWidget(Edit_zhaiyao, 1, 1, 1, 5);
    blabel(QStringLiteral("制单人："), 2, 0);
    b->addWidget(Edit_uid, 2, 1);
    blabel(QStringLiteral("审核人："), 2, 2);
    b->addWidget(Edit_shid, 2, 3);
    blabel(QStringLiteral("审核日期："), 2, 4);
    b->addWidget(Edit_shrq, 2, 5);
    v->addWidget(bottom);

    Panel_err = new QLabel(this);
    Panel_err->setObjectName(QStringLiteral("Panel_err"));
    Panel_err->setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    Panel_err->setMinimumHeight(22);
    v->addWidget(Panel_err);

    // Hint panel over the lines.
    Panel_tishi = new QFrame(this);
    Panel_tishi->setObjectName(QStringLiteral("Panel_tishi"));
    Panel_tishi->setFrameShape(QFrame::Box);
    auto *hv = new QVBoxLayout(Panel_tishi);
    hv->setContentsMargins(1, 1, 1, 1);
    DBGridEh_tishi = new DataGrid(Panel_tishi);
    DBGridEh_tishi->setObjectName(QStringLiteral("DBGridEh_tishi"));
    DBGridEh_tishi->setReadOnly(true);
    DBGridEh_tishi->setFooterVisible(false);
    DBGridEh_tishi->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_tishi->setDataset(&DM->adoq_dh_tishi);
    DBGridEh_tishi->setKeyHook([this](QKeyEvent *e) {
        bool consumed = false;
        run_action(this, [&] { consumed = hintKey(e); });
        return consumed;
    });
    connect(DBGridEh_tishi, &QAbstractItemView::doubleClicked, this, [this] {
        run_action(this, [&] {
            ensureLine();
            fillLine();
        });
    });
    hv->addWidget(DBGridEh_tishi);
    Panel_tishi->resize(510, 160);
    Panel_tishi->hide();

    // Enter chains of the header.
    for (QWidget *w : { static_cast<QWidget *>(combox_kid), static_cast<QWidget *>(combox_bit_yf),
             static_cast<QWidget *>(edit_rq_ym), static_cast<QWidget *>(combox_zhid), static_cast<QWidget *>(combox_fsid),
             static_cast<QWidget *>(edit_fp_no), static_cast<QWidget *>(Combox_bmid), static_cast<QWidget *>(Combox_sellid),
             static_cast<QWidget *>(Edit_zhaiyao) })
        w->installEventFilter(this);
    m_enterNext = { { combox_kid, combox_bit_yf }, { combox_bit_yf, edit_rq_ym }, { edit_rq_ym, combox_zhid },
        { combox_zhid, combox_fsid }, { combox_fsid, edit_fp_no }, { Combox_bmid, Combox_sellid },
        { Combox_sellid, Edit_zhaiyao } };
    m_header.watch({ top, bottom });
}

bool SettlementEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEh1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press on the grid puts a line into editing (a new one on an empty set).
        run_action(this, [&] { ensureLine(); });
        return false;
    }
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        if (watched == edit_fp_no) {
            run_action(this, [&] {
                ensureLine();
                DBGridEh1->setFocus();
                DBGridEh1->setSelectedColumn(0);
                DBGridEh1->edit(DBGridEh1->currentIndex());
            });
            return true;
        }
        if (watched == Edit_zhaiyao) {
            // 保存 only while it is enabled (approved, or no edit right: nothing).
            if (tb_save->isEnabled())
                tb_save->click();
            return true;
        }
        if (QWidget *next = m_enterNext.value(watched)) {
            next->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettlementEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_show(); });
}

// ---------------------------------------------------------------------------
// Open sequence and rights

void SettlementEditor::Action_show()
{
    const QString number = edit_dh->text();
    Panel_tishi->hide();
    if (m_lines) {
        m_lines->close();
        m_lines->open(settlement_sql::lines(m_desc), { number });
        m_lines->markSaved();
    }
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ 7, 8 });
    for (int c = 1; c <= 6; ++c)
        DBGridEh1->setColumnReadOnly(c, true);
    limitTextInput();

    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(m_desc.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    fill_combo(Combox_sellid, QStringLiteral("select y_name as name from zl_yg where bit_en=1 and y_wid=? order by autoid"), { cur_wid });
    Combox_bmid->setEditText(query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 limit 1")));
    Combox_sellid->setEditText(
        query_value(QStringLiteral("select y_name as zhi from zl_yg where  bit_en=1 and y_wid=? limit 1"), { cur_wid }));
    if (use_server_date) {
        dtp_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        dtp_rq->setEnabled(false);
    } else {
        dtp_rq->setDate(local_now().date());
    }
    edit_rq_ym->setText(dtp_rq->date().toString(QStringLiteral("yyyyMM")));
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);
    if (number.isEmpty()) {
        // A new settlement: nothing of the one shown before is carried over.
        bit_en = 0;
        for (QLineEdit *e : { edit_fp_no, Edit_zhaiyao, Edit_shid, Edit_shrq })
            e->clear();
    } else {
        db::Dataset &q = DM->ADOQ_pub1;
        q.close();
        q.open(settlement_sql::header(m_desc), { m_desc.bitKind, number });
        if (!q.isEmpty()) {
            q.first();
            auto f = [&](const char *name) { return q.field(QString::fromLatin1(name)).toString(); };
            combox_kid->setEditText(f("caption"));
            combox_bit_yf->setEditText(f("bit_yf_name"));
            edit_rq_ym->setText(f("rq_ym"));
            combox_zhid->setEditText(f("zh_name"));
            combox_fsid->setEditText(f("fs_name"));
            edit_fp_no->setText(f("fp_no"));
            dtp_rq->setIsoText(f("rq").left(10));
            Edit_wid->setText(f("wd"));
            Combox_bmid->setEditText(f("bmname"));
            Combox_sellid->setEditText(f("y_name"));
            Edit_zhaiyao->setText(f("zhaiyao"));
            Edit_uid->setText(f("username"));
            Edit_shid->setText(f("shname"));
            Edit_shrq->setText(f("shrq"));
            bit_en = q.field(QStringLiteral("bit_en")).toInt();
        }
        q.close();
    }
    Action_show_qx();
    m_printSet->loadTemplate(m_desc.templateName);
    m_header.take();
}

// Boxes and cells that keep text take no more than the tables store.
void SettlementEditor::limitTextInput()
{
    const QHash<QString, int> head = db::text_column_sizes(DM->adoc_main, m_desc.header());
    textlimit::limit(edit_rq_ym, head.value(QStringLiteral("rq_ym")), QStringLiteral("终止帐月"));
    textlimit::limit(edit_fp_no, head.value(QStringLiteral("fp_no")), QStringLiteral("发票号码"));
    textlimit::limit(Edit_zhaiyao, head.value(QStringLiteral("zhaiyao")), QStringLiteral("摘要"));
    DBGridEh1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.lineTable()));
}

// A missing right only disables: what the approved state left enabled stays so.
void SettlementEditor::Action_show_qx()
{
    RightsTargets t;
    t.add = tb_add;
    t.del = tb_del;
    t.save = tb_save;
    t.approve = tb_bit_en;
    t.unapprove = tb_bit_shf;
    t.select = tb_select;
    t.excel = tb_excel;
    t.print = tb_print;
    t.addRow = tb_addrow;
    t.delRow = tb_delrow;
    t.addRowItem = N_addrow;
    t.delRowItem = N_delrow;
    t.saveItem = N_save;
    t.printItems = { N_print, N_printz, N_prive, N_sheji };
    apply_document_rights(*m_commands, t, bit_en == 1, RightsPass::DenyOnly);
}

void SettlementEditor::Action_addExecute()
{
    edit_dh->clear();
    Action_show();
}

void SettlementEditor::Action_selectExecute()
{
    if (!m_desc.makeSelect)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeSelect(this));
    d->exec();
}

void SettlementEditor::Action_closeExecute()
{
    close();
}

void SettlementEditor::Action_col_setExecute()
{
    if (!m_desc.makeColumnSettings)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeColumnSettings(this));
    d->exec();
}

void SettlementEditor::N12Click()
{
    if (frm_main)
        frm_main->menu_click(m_desc.docMenuItem);
}

void SettlementEditor::N13Click()
{
    if (frm_main)
        frm_main->m_920201Click();
}

// ---------------------------------------------------------------------------
// Lines

QString SettlementEditor::lineText(const QString &field) const
{
    if (!m_lines || m_lines->currentRow() < 0 || m_lines->fieldIndex(field) < 0)
        return QString();
    return m_lines->field(field).toString();
}

bool SettlementEditor::ensureLine()
{
    if (!m_lines || !m_lines->isOpen())
        return false;
    if (m_lines->isEmpty()) {
        const int r = m_lines->appendRow();
        m_lines->setValue(r, QStringLiteral("yw_dh"), m_desc.newRowDh);
        m_lines->setCurrentRow(r);
    }
    return true;
}

void SettlementEditor::Action_rowaddExecute()
{
    if (!m_lines || !m_lines->isOpen())
        return;
    const int r = m_lines->appendRow();
    m_lines->setValue(r, QStringLiteral("yw_dh"), m_desc.newRowDh);
    m_lines->setCurrentRow(r);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void SettlementEditor::Action_rowdelExecute()
{
    if (m_lines && m_lines->currentRow() >= 0)
        m_lines->removeRow(m_lines->currentRow());
}

bool SettlementEditor::lineKey(QKeyEvent *e)
{
    const int col = DBGridEh1->selectedColumn();
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && combox_kid->currentText().isEmpty()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("请选择%1！").arg(m_desc.partnerWord));
        return false;   // the character still reaches the grid
    }
    if (e->key() == Qt::Key_Down) {
        if (col == 0) {
            Panel_tishi->show();
            Panel_tishi->raise();
            DBGridEh_tishi->setFocus();
            return true;
        }
        Panel_tishi->hide();
        return false;
    }
    if (!isEnter(e) || combox_kid->currentText().isEmpty())
        return false;
    switch (col) {
    case 0:
        lookUp();
        return true;
    case 7:
    case 8:
        DBGridEh1->setSelectedColumn(col + 1);
        return true;
    case 9:
        Action_rowaddExecute();
        return true;
    default:
        return true;
    }
}

bool SettlementEditor::hintKey(QKeyEvent *e)
{
    if (isEnter(e)) {
        fillLine();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        Panel_tishi->hide();
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(3);
        return true;
    }
    return false;
}

void SettlementEditor::loadHints(const QString &fragment)
{
    QString f = fragment;
    f.remove(QLatin1Char('\''));
    DM->adoq_dh_tishi.close();
    DM->adoq_dh_tishi.open(settlement_sql::hints(m_desc), QVariantList{ QString(QStringLiteral("%") + f + QStringLiteral("%")),
                                                              QString(QStringLiteral("%") + combox_kid->currentText() + QStringLiteral("%")) });
    DBGridEh_tishi->setColumnTitle(0, QStringLiteral("业务单号"));
    DBGridEh_tishi->setColumnTitle(1, m_desc.partnerWord);
    DBGridEh_tishi->setColumnTitle(2, QStringLiteral("业务日期"));
    DBGridEh_tishi->setColumnTitle(3, m_desc.dueTitle);
    DBGridEh_tishi->setColumnTitle(4, m_desc.paidTitle);
    DBGridEh_tishi->setColumnTitle(5, m_desc.openTitle);
    const int widths[] = { 112, 124, 80, 53, 54, 53 };
    for (int c = 0; c < 6; ++c)
        DBGridEh_tishi->setColumnWidth(c, widths[c]);
}

void SettlementEditor::lookUp()
{
    QString fragment = lineText(QStringLiteral("yw_dh"));
    fragment.remove(QLatin1Char('\''));
    const int n = query_value(settlement_sql::count_approved(m_desc), QVariantList{ QString(QStringLiteral("%") + fragment + QStringLiteral("%")),
                                                                          QString(QStringLiteral("%") + combox_kid->currentText() + QStringLiteral("%")) })
                      .toInt();
    if (n == 1) {
        loadHints(fragment);
        DM->adoq_dh_tishi.first();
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
    ensureLine();
    if (DBGridEh1->selectedColumn() != 0) {
        Panel_tishi->hide();
        return;
    }
    const int row = std::max(0, DBGridEh1->selectedRow());
    Panel_tishi->setGeometry(DBGridEh1->x() + 10, DBGridEh1->y() + DBGridEh1->rowHeight(0) * (row + 1) + 24, 510, 160);
    Panel_tishi->show();
    Panel_tishi->raise();
    DBGridEh_tishi->setFocus();
    loadHints(lineText(QStringLiteral("yw_dh")));
}

void SettlementEditor::fillLine()
{
    const QList<QPair<QComboBox *, QString>> required = { { combox_kid, m_desc.partnerWord + QStringLiteral("不能为空") },
        { combox_zhid, QStringLiteral("账户不能为空") }, { combox_fsid, QStringLiteral("结算方式不能为空") } };
    for (const auto &[box, text] : required) {
        if (box->currentText().isEmpty()) {
            Panel_err->setText(text);
            msg::information(this, QStringLiteral("提示"), text + QStringLiteral("！"));
            return;
        }
    }
    ensureLine();
    db::Dataset &h = DM->adoq_dh_tishi;
    if (h.isOpen() && !h.isEmpty() && h.currentRow() >= 0) {
        const int r = m_lines->currentRow();
        for (const char *f : { "yw_dh", "rq", "K_name", "ys_je", "ss_je", "ws_je" })
            m_lines->setValue(r, QString::fromLatin1(f), h.field(QString::fromLatin1(f)));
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
// Save, approve, unapprove, delete

QString SettlementEditor::fail(const QString &text)
{
    Panel_err->setText(text);
    return text;
}

bool SettlementEditor::validate(QString *kid, QString *bmid, QString *sellid, QString *zhid, QString *fsid, int *bitYf)
{
    *kid = query_value(QStringLiteral("select autoid as zhi from %1 where caption=?").arg(m_desc.partnerTable),
        { combox_kid->currentText() });
    if (kid->isEmpty())
        return fail(m_desc.partnerWord + QStringLiteral("为空或不正确,请重新选择")), false;
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() <= 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择")), false;
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() <= 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择")), false;
    const QString type = combox_bit_yf->currentText();
    if (type.isEmpty())
        return fail(m_desc.typeWord + QStringLiteral("不能为空")), false;
    if (type != m_desc.typeCash && type != m_desc.typeOffset)
        return fail(m_desc.typeWord + QStringLiteral("不正确，请重新选择")), false;
    *bitYf = type == m_desc.typeCash ? 0 : 1;
    if (*bitYf == 0) {
        if (query_value(QStringLiteral("select count(1) as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() }).toInt() <= 0)
            return fail(QStringLiteral("账户名称为空或不正确,请重新选择")), false;
        if (query_value(QStringLiteral("select count(1) as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() }).toInt() <= 0)
            return fail(QStringLiteral("结算方式为空或不正确,请重新选择")), false;
    }
    if (m_lines->isEditing())
        m_lines->post();
    if (m_lines->isEmpty())
        return fail(QStringLiteral("请录入引用单据信息后再保存")), false;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QString yw = m_lines->value(r, QStringLiteral("yw_dh")).toString();
        if (query_value(QStringLiteral("select count(1) as zhi from %1 where dh=?").arg(m_desc.view), { yw }).toInt() <= 0) {
            m_lines->setCurrentRow(r);
            return fail(QStringLiteral("引用单号为空或不正确,请重新选择")), false;
        }
    }
    if (!settlement_sql::valid_month(edit_rq_ym->text())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("终止帐月格式为yyyymm格式！"));
        return false;
    }
    *bmid = query_value(QStringLiteral("select autoid as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() });
    *sellid = query_value(QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() });
    *zhid = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() });
    *fsid = query_value(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() });
    if (zhid->isEmpty())
        *zhid = QStringLiteral("0");
    if (fsid->isEmpty())
        *fsid = QStringLiteral("0");
    return true;
}

bool SettlementEditor::Action_saveExecute()
{
    if (!m_lines)
        return false;
    QString kid, bmid, sellid, zhid, fsid;
    int bitYf = 0;
    if (!validate(&kid, &bmid, &sellid, &zhid, &fsid, &bitYf))
        return false;
    db::Connection &c = DM->adoc_main;
    // Number, line delete and every line save are one unit of work; a number
    // drawn inside it is given back when it fails.
    const bool saved = run_document_unit(edit_dh, Panel_err, doc_text::saveFailed(), [&] {
        QString rq;
        QString number = edit_dh->text();
        if (!number.isEmpty()) {
            rq = query_value(QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_desc.header()), { number });
        } else {
            rq = use_server_date ? dateTimeText(server_date_minus(QStringLiteral("0")))
                                 : dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            number = c.call(m_desc.header() + QStringLiteral("_dh"), { kid, rq, cur_wid, cur_userid, m_desc.prefix }).value(0).toString();
            edit_dh->setText(number);
        }
        c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lineTable()), { number });
        for (int r = 0; r < m_lines->rowCount(); ++r) {
            const QString yw = query_value(QStringLiteral("select dh as zhi from %1 where dh=?").arg(m_desc.view),
                { m_lines->value(r, QStringLiteral("yw_dh")).toString() });
            auto amount = [&](const char *f) {
                const QString t = m_lines->value(r, QString::fromLatin1(f)).toString().trimmed();
                return t.isEmpty() ? QStringLiteral("0") : t;
            };
            c.call(m_desc.base + QStringLiteral("_save"),
                { number, yw, amount("zk_je"), amount("fk_je"), bmid, sellid, m_lines->value(r, QStringLiteral("memo")).toString(), rq,
                    edit_rq_ym->text(), kid, edit_fp_no->text(), Edit_zhaiyao->text(), zhid, fsid, bitYf, m_desc.bitKind });
        }
    });
    if (!saved)
        return false;
    m_lines->markSaved();
    m_header.take();
    Panel_err->setText(doc_text::saved());
    return true;
}

QString SettlementEditor::approvalTime()
{
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

bool SettlementEditor::Action_enExecute()
{
    // Approval works on the stored settlement: a header or lines changed
    // since the last load or save would not be what is approved.
    if (m_header.changed() || (m_lines && (m_lines->isEditing() || m_lines->isDirty()))) {
        msg::information(this, doc_text::hint(), doc_text::saveFirst());
        return false;
    }
    if (!msg::question(this, doc_text::info(), doc_text::approveQuestion()))
        return false;
    const QString dh = edit_dh->text(), time = approvalTime();
    if (!run_document_unit(nullptr, Panel_err, doc_text::approveFailed(),
            [&] { DM->adoc_main.call(m_desc.header() + QStringLiteral("_en"), { dh, cur_userid, time, 0 }); }))
        return false;
    bit_en = 1;
    Action_show_qx();
    Panel_err->setText(doc_text::approved());
    return true;
}

bool SettlementEditor::Action_shfExecute()
{
    GuardContext g;
    g.window = this;
    g.header = m_desc.header();
    g.lines = m_desc.lineTable();
    g.dh = edit_dh->text();
    if (!guards_pass({ Guard::AccountingPeriod }, g))
        return false;
    if (!msg::question(this, doc_text::info(), doc_text::unapproveQuestion()))
        return false;
    const QString dh = edit_dh->text(), time = approvalTime();
    if (!run_document_unit(nullptr, Panel_err, doc_text::unapproveFailed(),
            [&] { DM->adoc_main.call(m_desc.header() + QStringLiteral("_en_f"), { dh, cur_userid, time }); }))
        return false;
    bit_en = 0;
    Action_show_qx();
    Panel_err->setText(doc_text::unapproved());
    return true;
}

bool SettlementEditor::Action_delExecute()
{
    if (bit_en == 1) {
        msg::information(this, doc_text::hint(), doc_text::approvedNoDelete());
        return false;
    }
    if (!msg::question(this, doc_text::info(), doc_text::deleteQuestion()))
        return false;
    const QString dh = edit_dh->text();
    DM->adoc_main.runUnit([&] { DM->adoc_main.call(m_desc.header() + QStringLiteral("_del"), { dh }); });
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// Printing and export

report::ReportRunner *SettlementEditor::report() const
{
    return m_printSet->runner();
}

bool SettlementEditor::printTo(QPrinter *printer)
{
    return m_printSet->printTo(printer);
}

bool SettlementEditor::exportPdf(const QString &path)
{
    return m_printSet->exportPdf(path);
}

void SettlementEditor::Action_printExecute()
{
    m_printSet->print();
}

void SettlementEditor::Action_prieveExecute()
{
    m_printSet->preview();
}

void SettlementEditor::Action_shejiExecute()
{
    m_printSet->design();
}

QString SettlementEditor::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}
