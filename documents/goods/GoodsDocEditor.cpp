#include "documents/goods/GoodsDocEditor.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"
#include "documents/DocumentCommands.h"
#include "documents/ReportActions.h"
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLineEdit *makeEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:#e8e8e8"));
    return e;
}

QComboBox *makeCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(100);
    return c;
}

DateEdit *makeDate(QWidget *parent, const char *name)
{
    auto *d = new DateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

// An editor larger than a small multiple-document area would lose its
// header's right edge: it opens maximised there instead.
void fit_into_workspace(QWidget *form)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QSize space = sub->mdiArea()->viewport()->size();
    if (sub->width() > space.width() || sub->height() > space.height())
        sub->showMaximized();
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

GoodsDocEditor::GoodsDocEditor(const GoodsDocDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_lines = desc.lineDataset ? desc.lineDataset() : nullptr;
    m_print = desc.printDataset ? desc.printDataset() : nullptr;
    // The header joined with its lines, for the number shown (an unsaved
    // document prints from an empty result).
    m_printSet = std::make_unique<ReportActions>(this,
        ReportActions::reopen(
            m_print,
            [this] { return document_header_sql(m_desc.base, m_desc.shape, m_desc.partner.table, false); },
            [this] { return QVariantList { edit_dh->text() }; }));
    buildWindow();
    resize(1000, 620);
}

GoodsDocEditor::~GoodsDocEditor()
{
    // The line buffer belongs to the data module; unsaved lines die with the window.
    if (m_lines)
        m_lines->close();
}

// ---------------------------------------------------------------------------
// Window

bool GoodsDocEditor::isCommandVisible(QToolButton *button) const
{
    return m_commands->isCommandVisible(button);
}

report::ReportRunner *GoodsDocEditor::report() const
{
    return m_printSet->runner();
}

void GoodsDocEditor::buildToolBar()
{
    m_commands = std::make_unique<DocumentCommands>(this);
    DocumentCommands &c = *m_commands;
    ToolBar1 = c.toolBar();
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    c.addSeparator();
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = c.addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_save = c.addButton(QStringLiteral("tb_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    tb_xk = c.addButton(QStringLiteral("tb_xk"), m_desc.cashButtonText, [this] { Action_xkExecute(); });
    c.setCommandVisible(tb_xk, m_desc.cash);
    c.addSeparator();
    tb_bit_en = c.addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核[&O]"), [this] { Action_enExecute(); });
    tb_bit_shf = c.addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] {
        if (m_desc.unapproveGuards == UnapproveGuards::None)
            Action_shfExecute();
        else
            tb_bit_shfClick();
    });
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    const DocumentCommands::PrintMenu pm = c.addPrintMenu(tb_print, [this] { Action_printExecute(); },
        [this] { Action_prieveExecute(); }, [this] { Action_shejiExecute(); });
    PopupMenu_print = pm.menu;
    N_print = pm.print;
    N_prive = pm.preview;
    N_sheji = pm.design;
    c.addSeparator();
    tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    c.addSeparator();
    tb_addrow = c.addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    tb_delrow = c.addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    c.addSeparator();
    tb_link = c.addButton(QStringLiteral("tb_link"), QStringLiteral("关联项"));
    c.setCommandVisible(tb_link, false);
    c.addSeparator();
    tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    c.addSeparator();
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });

    PopupMenu_main = c.lineMenu();
    N_addrow = c.addMenuItem(QStringLiteral("N_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    N_delrow = c.addMenuItem(QStringLiteral("N_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    c.addMenuSeparator();
    N_save = c.addMenuItem(QStringLiteral("N_save"), QStringLiteral("保存"), [this] { Action_saveExecute(); });
    c.addMenuSeparator();
    N12 = c.addMenuItem(QStringLiteral("N12"), QStringLiteral("查看货品"), [this] { Action_lk_hpExecute(); });
    N13 = c.addMenuItem(QStringLiteral("N13"), QStringLiteral("查看库存"), [this] { Action_lk_kcExecute(); });
    if (!m_desc.source.base.isEmpty()) {
        c.addMenuSeparator();
        N4 = c.addMenuItem(QStringLiteral("N4"), m_desc.source.menuText, [this] { Action_lk_dhExecute(); });
    }
    c.addMenuSeparator();
    N_printz = c.addMenuItem(QStringLiteral("N_printz"), QStringLiteral("打印"), [this] { Action_printExecute(); });
}

void GoodsDocEditor::buildHeader(QWidget *top, QWidget *bottom)
{
    auto *g = new QGridLayout(top);
    g->setContentsMargins(8, 6, 8, 6);
    auto label = [](QWidget *parent, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const bool trading = m_desc.trading();
    combox_kid = makeCombo(top, "combox_kid");
    combox_kid->setMinimumWidth(150);
    edit_lxr = makeEdit(top, "edit_lxr");
    edit_tel = makeEdit(top, "edit_tel");
    edit_dh = makeEdit(top, "edit_dh", true);
    combox_ckid = makeCombo(top, "combox_ckid");
    dtp_rq = makeDate(top, "dtp_rq");
    g->addWidget(label(top, m_desc.partner.label), 0, 0);
    g->addWidget(combox_kid, 0, 1);
    g->addWidget(label(top, QStringLiteral("联系人：")), 0, 2);
    g->addWidget(edit_lxr, 0, 3);
    g->addWidget(label(top, m_desc.phoneLabel), 0, 4);
    g->addWidget(edit_tel, 0, 5);
    g->addWidget(label(top, QStringLiteral("单号：")), 0, 6);
    g->addWidget(edit_dh, 0, 7);
    g->addWidget(label(top, QStringLiteral("仓库名称：")), 1, 0);
    g->addWidget(combox_ckid, 1, 1);
    if (trading) {
        dtp_fk_rq = makeDate(top, "dtp_fk_rq");
        edit_fp_no = makeEdit(top, "edit_fp_no");
        combox_tid = makeCombo(top, "combox_tid");
        g->addWidget(label(top, m_desc.paymentDateLabel), 1, 2);
        g->addWidget(dtp_fk_rq, 1, 3);
        g->addWidget(label(top, QStringLiteral("票号：")), 1, 4);
        g->addWidget(edit_fp_no, 1, 5);
        g->addWidget(label(top, QStringLiteral("类型：")), 1, 6);
        g->addWidget(combox_tid, 1, 7);
        g->addWidget(label(top, QStringLiteral("日期：")), 1, 8);
        g->addWidget(dtp_rq, 1, 9);
        connect(combox_tid, &QComboBox::textActivated, this, [this] { run_action(this, [&] { combox_tidChange(); }); });
        connect(combox_tid->lineEdit(), &QLineEdit::textEdited, this,
            [this] { run_action(this, [&] { combox_tidChange(); }); });
    } else {
        dtp_jh_rq = makeDate(top, "dtp_jh_rq");
        edit_jh_dz = makeEdit(top, "edit_jh_dz");
        g->addWidget(label(top, m_desc.deliveryDateLabel), 1, 2);
        g->addWidget(dtp_jh_rq, 1, 3);
        g->addWidget(label(top, m_desc.deliveryAddressLabel), 1, 4);
        g->addWidget(edit_jh_dz, 1, 5, 1, 3);
        g->addWidget(label(top, QStringLiteral("日期：")), 1, 8);
        g->addWidget(dtp_rq, 1, 9);
    }

    auto *b = new QGridLayout(bottom);
    b->setContentsMargins(8, 4, 8, 4);
    Edit_wid = makeEdit(bottom, "Edit_wid", true);
    Combox_bmid = makeCombo(bottom, "Combox_bmid");
    Combox_sellid = makeCombo(bottom, "Combox_sellid");
    Edit_zhaiyao = makeEdit(bottom, "Edit_zhaiyao");
    Edit_uid = makeEdit(bottom, "Edit_uid", true);
    Edit_shid = makeEdit(bottom, "Edit_shid", true);
    Edit_shrq = makeEdit(bottom, "Edit_shrq", true);
    Edit_old_dh = makeEdit(bottom, "Edit_old_dh");
    Edit_old_dh->setVisible(false);
    b->addWidget(label(bottom, QStringLiteral("网点：")), 0, 0);
    b->addWidget(Edit_wid, 0, 1);
    b->addWidget(label(bottom, QStringLiteral("部门：")), 0, 2);
    b->addWidget(Combox_bmid, 0, 3);
    b->addWidget(label(bottom, QStringLiteral("经办人员：")), 0, 4);
    b->addWidget(Combox_sellid, 0, 5);
    b->addWidget(label(bottom, QStringLiteral("摘要：")), 0, 6);
    b->addWidget(Edit_zhaiyao, 0, 7, 1, 3);
    b->addWidget(label(bottom, QStringLiteral("制单人：")), 1, 0);
    b->addWidget(Edit_uid, 1, 1);
    b->addWidget(label(bottom, QStringLiteral("审核人：")), 1, 2);
    b->addWidget(Edit_shid, 1, 3);
    b->addWidget(label(bottom, QStringLiteral("审核日期：")), 1, 4);
    b->addWidget(Edit_shrq, 1, 5);

    // Enter along the header: the upper row ends in the line grid, the
    // lower row ends in 保存.
    QList<QWidget *> upper { combox_kid, edit_lxr, edit_tel, combox_ckid };
    if (trading)
        upper << dtp_fk_rq << edit_fp_no << combox_tid;
    else
        upper << dtp_jh_rq << edit_jh_dz;
    const QList<QWidget *> lower { Combox_bmid, Combox_sellid, Edit_zhaiyao };
    auto chain = [this](const QList<QWidget *> &ws) {
        for (int i = 0; i + 1 < ws.size(); ++i)
            m_enterNext.insert(ws[i], ws[i + 1]);
        for (QWidget *w : ws) {
            w->installEventFilter(this);
            if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit()) {
                c->lineEdit()->installEventFilter(this);
                if (m_enterNext.contains(w))
                    m_enterNext.insert(c->lineEdit(), m_enterNext.value(w));
            }
        }
    };
    chain(upper);
    chain(lower);
    m_enterToGrid = upper.last();
    m_enterSaves = Edit_zhaiyao;
    if (auto *c = qobject_cast<QComboBox *>(m_enterToGrid))
        m_enterToGrid = c; // both the box and its edit end in the grid (see eventFilter)
}

void GoodsDocEditor::buildHintPanels()
{
    auto panel = [this](const char *name, const char *gridName, db::Dataset *ds, const QString &colour) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::Box);
        if (!colour.isEmpty())
            f->setStyleSheet(QStringLiteral("QFrame#%1{background:%2}").arg(QString::fromLatin1(name), colour));
        auto *l = new QVBoxLayout(f);
        l->setContentsMargins(2, 2, 2, 2);
        auto *g = new DataGrid(f);
        g->setObjectName(QString::fromLatin1(gridName));
        g->setFooterVisible(false);
        g->setDataset(ds);
        use_hint_titles(g);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        l->addWidget(g);
        f->hide();
        return std::pair { f, g };
    };
    std::tie(Panel_tishi, DBGridEh_tishi) = panel("Panel_tishi", "DBGridEh_tishi", &DM->adoq_zl_hp_tishi, QString());
    std::tie(Panel_sl_tishi, DBGridEh_sl_tishi)
        = panel("Panel_sl_tishi", "DBGridEh_sl_tishi", &DM->adoq_sl_tishi, QStringLiteral("#87ceeb"));
    std::tie(Panel_dj_tishi, DBGridEh2)
        = panel("Panel_dj_tishi", "DBGridEh2", &DM->adoq_dj_tishi, QStringLiteral("#87ceeb"));
    Panel_tishi->resize(510, 180);
    Panel_sl_tishi->resize(300, 130);
    Panel_dj_tishi->resize(300, 150);

    DBGridEh_tishi->setKeyHook([this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            run_action(this, [&] { Action_zl_hp_fillExecute(); });
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            Panel_tishi->hide();
            DBGridEh1->setFocus();
            DBGridEh1->setSelectedColumn(3);
            return true;
        }
        return false;
    });
    connect(DBGridEh_tishi, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { Action_zl_hp_fillExecute(); }); });
}

void GoodsDocEditor::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildToolBar();
    v->addWidget(ToolBar1);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, Qt::white);
    top->setPalette(pal);
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel3"));
    buildHeader(top, bottom);
    m_header.watch({ top, bottom });
    v->addWidget(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(false);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(20);
    DBGridEh1->setSortOnTitleClick(false);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    if (m_lines)
        DBGridEh1->setDataset(m_lines);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_main->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &DataGrid::titleClicked, this, [this](int column) {
        if (m_lines && !m_lines->isEditing())
            grideh_title_sort(m_lines, DBGridEh1, column);
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { Action_zl_hp_tishiExecute(); }); });
    connect(DBGridEh1, &QAbstractItemView::pressed, this, [this] {
        run_action(this, [&] {
            // A click starts editing (a first line on an empty grid); on the
            // unit column the ratio of the unit is read again; then the line
            // is recalculated.
            if (!m_lines || !m_lines->isOpen())
                return;
            if (m_lines->isEmpty())
                m_lines->appendRow();
            if (DBGridEh1->selectedColumn() == 3) {
                const goods_units::Conversion unit
                    = goods_units::conversion(lineText(QStringLiteral("h_code")), lineText(QStringLiteral("jy_h_jldw")));
                setLineValue(QStringLiteral("jy_h_bv"), unit.ratio);
            }
            Action_mouse_clickExecute();
        });
    });
    DBGridEh1->setKeyHook([this](QKeyEvent *e) {
        bool consumed = false;
        run_action(this, [&] { consumed = lineKey(e); });
        return consumed;
    });
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(bottom);

    Panel_err = new QLabel(this);
    Panel_err->setObjectName(QStringLiteral("Panel_err"));
    Panel_err->setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    Panel_err->setMinimumHeight(22);
    v->addWidget(Panel_err);

    buildHintPanels();
}

bool GoodsDocEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            auto *w = qobject_cast<QWidget *>(watched);
            const bool inLastUpper = w && (w == m_enterToGrid || w->parentWidget() == m_enterToGrid);
            if (inLastUpper) {
                // The end of the upper row: into the lines, ready to type a goods code.
                run_action(this, [&] {
                    ensureLineEditing();
                    DBGridEh1->setFocus();
                    DBGridEh1->setSelectedColumn(0);
                });
                return true;
            }
            if (w == m_enterSaves) {
                // 保存 only while it is enabled: an approved document or an
                // operator without the edit right cannot save this way.
                tb_save->click();
                return true;
            }
            if (QWidget *next = m_enterNext.value(watched)) {
                next->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GoodsDocEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    fit_into_workspace(this);
    run_action(this, [&] { Action_showExecute(); });
}

// ---------------------------------------------------------------------------
// Showing

void GoodsDocEditor::Action_showExecute()
{
    stock_short = false;
    // A copy from a source document always starts a new document: it never
    // replaces the lines of the stored one that was shown.
    if (!Edit_old_dh->text().isEmpty()) {
        edit_dh->clear();
        Edit_shid->clear();
        Edit_shrq->clear();
    }
    Action_show_mxExecute();
    Action_show_setExecute();
    Action_show_zhuExecute();
    Action_show_qxExecute();
    m_printSet->loadTemplate(m_desc.templateName);
    m_header.take();
}

void GoodsDocEditor::Action_show_mxExecute()
{
    if (!m_lines)
        return;
    m_lines->close();
    const bool fromSource = !Edit_old_dh->text().isEmpty() && !m_desc.source.base.isEmpty();
    const QString base = fromSource ? m_desc.source.base : m_desc.base;
    const QString number = fromSource ? Edit_old_dh->text() : edit_dh->text();
    m_lines->open(document_lines_sql(base, m_desc.partner.table, fromSource, m_desc.linkColumns), { number });
    m_lines->markSaved();
}

void GoodsDocEditor::Action_show_setExecute()
{
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ 5, 9, 13, 14, 17, 18 });
}

void GoodsDocEditor::Action_show_zhuExecute()
{
    limitTextInput();
    const bool trading = m_desc.trading();
    fill_combo(combox_kid,
        QStringLiteral("select caption as name from %1 where bit_en=1 order by caption").arg(m_desc.partner.table));
    fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    fill_combo(Combox_sellid,
        QStringLiteral("select y_name as name from zl_yg where bit_en=1 and y_wid=? order by autoid"), { cur_wid });
    if (trading)
        fill_combo(combox_tid, m_desc.invoiceListSql);
    Combox_bmid->setEditText(
        query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 order by autoid limit 1")));
    Combox_sellid->setEditText(query_value(
        QStringLiteral("select y_name as zhi from zl_yg where bit_en=1 and y_wid=? order by autoid limit 1"),
        { cur_wid }));
    if (trading)
        combox_tid->setEditText(query_value(m_desc.invoiceDefaultSql));
    fill_picklist(DBGridEh1, 7, &DM->adoq_pub, m_desc.attributePickSql);
    fill_picklist(DBGridEh1, 8, &DM->adoq_pub, QStringLiteral("select name as zhi from zl_ck where bit_en=1 and wid=?"),
        { cur_wid });

    const QDateTime now = use_server_date ? server_date_minus(QStringLiteral("0")) : local_now();
    dtp_rq->setEnabled(!use_server_date);
    dtp_rq->setDate(now.date());
    if (trading)
        dtp_fk_rq->setDate(now.date());
    else
        dtp_jh_rq->setDate(now.date());
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);

    const bool fromSource = !Edit_old_dh->text().isEmpty() && !m_desc.source.base.isEmpty();
    if (edit_dh->text().isEmpty() && !fromSource) {
        bit_en = 0;
    } else {
        const QString base = fromSource ? m_desc.source.base : m_desc.base;
        const DocShape shape = fromSource ? m_desc.source.shape : m_desc.shape;
        const QString number = fromSource ? Edit_old_dh->text() : edit_dh->text();
        db::Dataset &h = DM->ADOQ_pub1;
        h.open(document_header_sql(base, shape, m_desc.partner.table, fromSource), { number });
        if (!h.isEmpty()) {
            h.first();
            auto t = [&h](const char *f) {
                const QString name = QString::fromLatin1(f);
                return h.fieldIndex(name) < 0 ? QString() : h.field(name).toString();
            };
            combox_kid->setEditText(t("caption"));
            combox_ckid->setEditText(t("ck_name"));
            edit_lxr->setText(t("lxr"));
            edit_tel->setText(t("tel"));
            dtp_rq->setIsoText(t("rq"));
            Edit_wid->setText(t("wd"));
            Combox_bmid->setEditText(t("bmname"));
            Combox_sellid->setEditText(t("y_name"));
            Edit_zhaiyao->setText(t("zhaiyao"));
            Edit_uid->setText(t("username"));
            Edit_shid->setText(fromSource ? QString() : t("shname"));
            Edit_shrq->setText(fromSource ? QString() : t("shrq"));
            if (trading) {
                const bool orderSource = fromSource && shape == DocShape::Order;
                edit_fp_no->setText(orderSource ? QString() : t("fp_no"));
                if (orderSource && m_desc.source.dueDateFromDelivery)
                    dtp_fk_rq->setIsoText(t("jh_rq"));
                else if (orderSource)
                    dtp_fk_rq->setDate(server_date_minus(QStringLiteral("0")).date());
                else
                    dtp_fk_rq->setIsoText(t("fk_rq"));
                // A source without an invoice type (orders have none) keeps the default type.
                const QString type = t("t_name");
                if (!type.isEmpty() || !fromSource)
                    combox_tid->setEditText(type);
            } else {
                dtp_jh_rq->setIsoText(t("jh_rq"));
                edit_jh_dz->setText(t("jh_dz"));
            }
            bit_en = fromSource ? 0 : t("bit_en").toInt();
        } else {
            bit_en = 0;
        }
    }
    if (trading) {
        tax_rate = query_value(
            QStringLiteral("select t_lv as zhi from zl_tv where t_name=?"), { combox_tid->currentText() });
        if (tax_rate.isEmpty())
            tax_rate = QStringLiteral("0");
    } else {
        tax_rate = QStringLiteral("0");
    }
}

void GoodsDocEditor::Action_show_qxExecute()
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
    t.printItems = { N_print, N_prive, N_sheji, N_printz };
    apply_document_rights(*m_commands, t, bit_en == 1, RightsPass::Grant);
}

void GoodsDocEditor::Action_addExecute()
{
    edit_dh->clear();
    edit_lxr->clear();
    edit_tel->clear();
    if (edit_fp_no)
        edit_fp_no->clear();
    if (edit_jh_dz)
        edit_jh_dz->clear();
    Edit_zhaiyao->clear();
    Edit_shid->clear();
    Edit_shrq->clear();
    Action_showExecute();
}

// ---------------------------------------------------------------------------
// Companion windows and simple commands

void GoodsDocEditor::Action_selectExecute()
{
    if (!m_desc.makeSelect)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeSelect(this));
    d->exec();
}

void GoodsDocEditor::Action_col_setExecute()
{
    if (!m_desc.makeColumnSettings)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeColumnSettings(this));
    d->exec();
}

void GoodsDocEditor::Action_closeExecute()
{
    close();
}

void GoodsDocEditor::Action_lk_hpExecute()
{
#ifdef ZQ_HAVE_GOODS_PICKER
    open_goods_picker(this, m_desc.pickerKind);
#else
    write_log(QStringLiteral("货品资料"));
    msg::information(this, QStringLiteral("提示"), QStringLiteral("此功能尚未提供"));
#endif
}

void GoodsDocEditor::Action_lk_kcExecute()
{
    write_log(QStringLiteral("库存报表"));
    if (!form_registered(current_stock_report_class())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("此功能尚未提供"));
        return;
    }
    show_form(current_stock_report_class(), this);
}

void GoodsDocEditor::Action_lk_dhExecute()
{
    if (!m_desc.makePick)
        return;
    if (combox_kid->currentText().isEmpty()) {
        msg::information(this, QStringLiteral("提示信息"), m_desc.source.needsPartner);
        return;
    }
    std::unique_ptr<QDialog> d(m_desc.makePick(this));
    d->exec();
}

void GoodsDocEditor::Action_xkExecute()
{
    if (!m_desc.makeCash)
        return;
    // Changed lines are saved first, which needs the edit right.
    if (hasUnsavedChanges() && (!right_edit || !saveIfChanged())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("数据已修改，请先保存后再审核! "));
        return;
    }
    if (edit_dh->text().isEmpty())
        return;
    std::unique_ptr<QDialog> d(m_desc.makeCash(this));
    d->exec();
}

// ---------------------------------------------------------------------------
// Printing and export

bool GoodsDocEditor::printTo(QPrinter *printer)
{
    return m_printSet->printTo(printer);
}

bool GoodsDocEditor::exportPdf(const QString &path)
{
    return m_printSet->exportPdf(path);
}

void GoodsDocEditor::Action_printExecute()
{
    m_printSet->print();
}

void GoodsDocEditor::Action_prieveExecute()
{
    m_printSet->preview();
}

void GoodsDocEditor::Action_shejiExecute()
{
    m_printSet->design();
}

QString GoodsDocEditor::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}

// ---------------------------------------------------------------------------
// Helpers

QString GoodsDocEditor::lineText(const QString &field) const
{
    if (!m_lines || m_lines->currentRow() < 0 || m_lines->fieldIndex(field) < 0)
        return QString();
    return m_lines->field(field).toString();
}

void GoodsDocEditor::setLineValue(const QString &field, const QVariant &value)
{
    if (m_lines && m_lines->currentRow() >= 0 && m_lines->fieldIndex(field) >= 0)
        m_lines->setField(field, value);
}

bool GoodsDocEditor::ensureLineEditing()
{
    if (!m_lines || !m_lines->isOpen())
        return false;
    if (m_lines->isEmpty())
        m_lines->appendRow();
    return true;
}

QString GoodsDocEditor::resetApprovalTime()
{
    QDateTime t;
    if (use_server_date)
        t = server_date_minus(QStringLiteral("0"));
    else
        t = QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

QString GoodsDocEditor::documentDateText()
{
    if (!edit_dh->text().isEmpty())
        return query_value(
            QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_desc.header()), { edit_dh->text() });
    if (use_server_date)
        return dateTimeText(server_date_minus(QStringLiteral("0")));
    return dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}
