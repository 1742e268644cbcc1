#include "settlement/family/PrepaymentList.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "platform/CellInput.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"
#include "platform/TreeLoader.h"
#include "documents/lists/DocColumnSettings.h"
#include "report/ReportRunner.h"
#include "settlement/family/SettlementSql.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Type-ahead: the first item after the selected one whose text contains the
// box's text (no wrap-around).
void type_ahead(QComboBox *box)
{
    const QString t = box->currentText();
    if (t.isEmpty())
        return;
    for (int i = box->currentIndex() + 1; i < box->count(); ++i)
        if (box->itemText(i).contains(t)) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(i);
            return;
        }
}

QString area_code(const QString &caption)
{
    const int dash = caption.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : caption.left(dash);
}

} // namespace

QString PrepaymentDesc::listSql() const
{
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
{
    setObjectName(form_variable_name(desc.listClass));
    setWindowTitle(desc.listCaption);
    m_ds = desc.list ? desc.list() : nullptr;
    m_print = desc.print ? desc.print() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tb_add = addButton("tb_add", QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = addButton("tb_del", QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_edit = addButton("tb_edit", QStringLiteral("修改[&S]"), [this] { Action_editExecute(); });
    tb_bit_en = addButton("tb_bit_en", QStringLiteral("审核"), nullptr);
    m_toolActions.value(tb_bit_en)->setVisible(desc.approveButtonVisible);
    tb_bit_shf = addButton("tb_bit_shf", QStringLiteral("反审核"), [this] { tb_bit_shfClick(); });
    tb_print = addButton("tb_print", QStringLiteral("打印[&L]"), [this] { Action_printExecute(); });
    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> f) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { run_action(this, f); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_priveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    tb_excel = addButton("tb_excel", QStringLiteral("导出[&Q]"), [this] { Action_excelExecute(); });
    tb_select = addButton("tb_select", QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_chonglu = addButton("tb_chonglu", QStringLiteral("重录[&Q]"), [this] { Action_chongluExecute(); });
    tb_set = addButton("tb_set", QStringLiteral("列设置"), [this] { Action_setExecute(); });
    tb_close = addButton("tb_close", QStringLiteral("退出[&C]"), [this] { close(); });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(ToolBar1);
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(box);
    combox_qyid = combo(box, "combox_qyid");
    combox_kid = combo(box, "combox_kid");
    dtp_begrq = new DateEdit(box);
    dtp_begrq->setObjectName(QStringLiteral("dtp_begrq"));
    dtp_endrq = new DateEdit(box);
    dtp_endrq->setObjectName(QStringLiteral("dtp_endrq"));
    combox_zhid = combo(box, "combox_zhid");
    combox_fsid = combo(box, "combox_fsid");
    edit_zhaiyao = edit(box, "edit_zhaiyao");
    Edit_rq_ym = edit(box, "Edit_rq_ym");
    combox_bit_en = new QComboBox(box);
    combox_bit_en->setObjectName(QStringLiteral("combox_bit_en"));
    combox_bit_en->addItems({ QString(), QStringLiteral("是"), QStringLiteral("否") });
    QList<QPair<QString, QWidget *>> fields = { { QStringLiteral("区域"), combox_qyid }, { desc.partnerListLabel, combox_kid },
        { QStringLiteral("起始日期"), dtp_begrq }, { QStringLiteral("终止日期"), dtp_endrq }, { QStringLiteral("账户"), combox_zhid },
        { QStringLiteral("方式"), combox_fsid }, { QStringLiteral("摘要"), edit_zhaiyao }, { QStringLiteral("终止帐月"), Edit_rq_ym } };
    if (desc.numberFilter) {
        Edit_dh = edit(box, "Edit_dh");
        fields.append({ QStringLiteral("单号"), Edit_dh });
    }
    fields.append({ QStringLiteral("审核"), combox_bit_en });
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(new QLabel(fields[i].first, box), i / 5, (i % 5) * 2, Qt::AlignRight);
        g->addWidget(fields[i].second, i / 5, (i % 5) * 2 + 1);
    }
    v->addWidget(box);
    for (QComboBox *c : { combox_qyid, combox_kid }) {
        connect(c, &QComboBox::editTextChanged, this, [c] { type_ahead(c); });
    }

    auto *split = new QSplitter(this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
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

QToolButton *PrepaymentList::addButton(const char *name, const QString &text, std::function<void()> f)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    if (f)
        connect(b, &QToolButton::clicked, this, [this, f] { run_action(this, f); });
    m_toolActions.insert(b, ToolBar1->addWidget(b));
    return b;
}

bool PrepaymentList::isCommandVisible(QToolButton *b) const
{
    const QAction *a = m_toolActions.value(b);
    return a && a->isVisible();
}

void PrepaymentList::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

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
    m_report->loadTemplate(m_desc.templateName);
    Action_qx_showExecute();
}

void PrepaymentList::TreeView1Change()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node)
        return;
    const QString code = area_code(node->text(0));
    combox_qyid->setEditText(query_value(QStringLiteral("select caption as zhi from zl_qy where code=?"), { code }));
    Action_selectExecute();
}

void PrepaymentList::Action_selectExecute()
{
    if (!m_ds)
        return;
    QString sql = m_desc.listSql() + QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    QVariantList binds{ QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00")),
        QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59")) };
    auto add = [&](const QString &fragment, const QVariant &value) {
        sql += fragment;
        binds << value;
    };
    auto like = [](const QString &t) { return QString(QStringLiteral("%") + t + QStringLiteral("%")); };
    // The area matches codes ending with the chosen one (a leading wildcard only).
    const QString area = area_code(combox_qyid->currentText());
    if (!area.isEmpty())
        add(QStringLiteral(" and QY.code like ?"), QString(QStringLiteral("%") + area));
    if (!combox_kid->currentText().isEmpty())
        add(QStringLiteral(" and K.caption like ?"), like(combox_kid->currentText()));
    if (!combox_zhid->currentText().isEmpty())
        add(QStringLiteral(" and Z.name like ?"), like(combox_zhid->currentText()));
    if (!combox_fsid->currentText().isEmpty())
        add(QStringLiteral(" and F.name like ?"), like(combox_fsid->currentText()));
    if (!Edit_rq_ym->text().isEmpty())
        add(QStringLiteral(" and ZH.rq_ym=?"), Edit_rq_ym->text());
    if (!edit_zhaiyao->text().isEmpty())
        add(QStringLiteral(" and ZH.zhaiyao like ?"), like(edit_zhaiyao->text()));
    if (combox_bit_en->currentText() == QStringLiteral("是"))
        sql += QStringLiteral(" and ZH.bit_en =1");
    else if (combox_bit_en->currentText() == QStringLiteral("否"))
        sql += QStringLiteral(" and ZH.bit_en =0");
    if (Edit_dh && !Edit_dh->text().isEmpty())
        add(QStringLiteral(" and ZH.dh like ?"), like(Edit_dh->text()));
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ 4 });
}

void PrepaymentList::Action_chongluExecute()
{
    for (QComboBox *c : { combox_qyid, combox_kid, combox_zhid, combox_fsid })
        c->setEditText(QString());
    combox_bit_en->setCurrentIndex(0);
    for (QLineEdit *e : { Edit_rq_ym, edit_zhaiyao, Edit_dh })
        if (e)
            e->clear();
}

void PrepaymentList::Action_qx_showExecute()
{
    const bool open = bit_en != 1;
    for (QToolButton *b : { tb_add, tb_del, tb_edit, tb_bit_en })
        b->setEnabled(open);
    tb_add->setEnabled(right_add);
    tb_del->setEnabled(right_del);
    tb_edit->setEnabled(right_edit);
    if (!right_select)
        tb_select->setEnabled(false);
    if (!right_excel)
        tb_excel->setEnabled(false);
    if (!right_print) {
        tb_print->setEnabled(false);
        N_print->setEnabled(false);
    }
    if (!right_sheji)
        N_sheji->setEnabled(false);
    if (!right_sh)
        tb_bit_en->setEnabled(false);
    if (!right_colset)
        tb_set->setEnabled(false);
    if (open && !right_shf)
        m_toolActions.value(tb_bit_shf)->setVisible(false);
}

QString PrepaymentList::currentDh() const
{
    return (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString() : QString();
}

void PrepaymentList::openDialog()
{
    PrepaymentDialog d(this);
    if (beforeDialog)
        beforeDialog(&d);
    d.exec();
}

void PrepaymentList::Action_addExecute()
{
    bit_en = 0;
    number.clear();
    openDialog();
}

void PrepaymentList::Action_editExecute()
{
    bit_en = (m_ds && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("bit_en")).toInt() : 0;
    number = currentDh();
    openDialog();
}

bool PrepaymentList::Action_delExecute()
{
    const QString dh = currentDh();
    if (dh.isEmpty())
        return false;   // nothing to delete on an empty list
    const int state = query_value(QStringLiteral("select bit_en as zhi from %1 where dh=?").arg(m_desc.header), { dh }).toInt();
    if (state == 1) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("本单是审核过的数据，请反审核后才能删除。"));
        return false;
    }
    bool done = false;
    if (msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"))) {
        try {
            DM->adoc_main.call(m_desc.header + QStringLiteral("_del"), { dh });
        } catch (const db::DbError &) {
            msg::error(this, QStringLiteral("提示"), QStringLiteral("执行失败！"));
            return false;
        }
        msg::information(this, QStringLiteral("提示"), QStringLiteral("执行成功！"));
        done = true;
    }
    Action_selectExecute();
    return done;
}

bool PrepaymentList::tb_bit_shfClick()
{
    const QString dh = currentDh();
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的反要审核吗？请确认数据是否正确")))
        return false;
    try {
        DM->adoc_main.call(m_desc.header + QStringLiteral("_en_f"),
            { dh, cur_userid, local_now().date().toString(QStringLiteral("yyyy-MM-dd")) });
    } catch (const db::DbError &) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("反审核失败。"));
        return false;
    }
    bit_en = 0;
    Action_qx_showExecute();
    msg::information(this, QStringLiteral("提示"), QStringLiteral("反审核成功。"));
    return true;
}

void PrepaymentList::prepareprint()
{
    m_print->close();
    m_print->open(m_desc.listSql() + QStringLiteral(" and ZH.dh = ?"), { currentDh() });
    m_report->setDataset(m_print);
}

bool PrepaymentList::exportPdf(const QString &path)
{
    prepareprint();
    return m_report->exportPdf(path);
}

void PrepaymentList::Action_printExecute()
{
    prepareprint();
    m_report->print(nullptr);
}

void PrepaymentList::Action_priveExecute()
{
    prepareprint();
    m_report->preview();
}

void PrepaymentList::Action_shejiExecute()
{
    prepareprint();
    m_report->design();
}

QString PrepaymentList::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

void PrepaymentList::Action_setExecute()
{
    DocColumnSettings d(m_desc.setClass, this, DBGridEh1, m_desc.layoutName,
        [this] { m_desc.setRerunsOpening ? Action_showExecute() : Action_selectExecute(); });
    d.exec();
}

// ---------------------------------------------------------------------------
// Dialog

PrepaymentDialog::PrepaymentDialog(PrepaymentList *list)
    : QDialog(list)
    , m_list(list)
{
    const PrepaymentDesc &s = list->desc();
    setObjectName(form_variable_name(s.dialogClass));
    setWindowTitle(s.dialogCaption);
    auto *g = new QGridLayout(this);
    combox_kid = combo(this, "combox_kid");
    combox_zhid = combo(this, "combox_zhid");
    combox_fsid = combo(this, "combox_fsid");
    Edit_je = edit(this, "Edit_je");
    Edit_rq_ym = edit(this, "Edit_rq_ym");
    Edit_zhaiyao = edit(this, "Edit_zhaiyao");
    Edit_dh = edit(this, "Edit_dh");
    Edit_dh->setReadOnly(true);
    dtp_rq = new DateEdit(this);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    const QList<QPair<QString, QWidget *>> fields = { { s.partnerDialogLabel, combox_kid }, { QStringLiteral("账户"), combox_zhid },
        { QStringLiteral("方式"), combox_fsid }, { QStringLiteral("金额"), Edit_je }, { QStringLiteral("终止帐月"), Edit_rq_ym },
        { QStringLiteral("摘要"), Edit_zhaiyao }, { QStringLiteral("单号"), Edit_dh }, { QStringLiteral("日期"), dtp_rq } };
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(new QLabel(fields[i].first, this), i / 2, (i % 2) * 2, Qt::AlignRight);
        g->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto *buttons = new QHBoxLayout;
    btn_save = new QPushButton(QStringLiteral("确定"), this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    btn_en = new QPushButton(QStringLiteral("审核"), this);
    btn_en->setObjectName(QStringLiteral("btn_en"));
    btn_close = new QPushButton(QStringLiteral("退出"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_save->setAutoDefault(false);
    btn_en->setAutoDefault(false);
    btn_close->setAutoDefault(false);
    btn_save->setDefault(s.dialogStateFromList);
    buttons->addStretch(1);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_en);
    buttons->addWidget(btn_close);
    g->addLayout(buttons, 4, 0, 1, 4);
    Panel_err = new QLabel(this);
    Panel_err->setObjectName(QStringLiteral("Panel_err"));
    Panel_err->setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    g->addWidget(Panel_err, 5, 0, 1, 4);
    connect(btn_save, &QPushButton::clicked, this, [this] { run_action(this, [&] { Action_saveExecute(); }); });
    connect(btn_en, &QPushButton::clicked, this, [this] { run_action(this, [&] { Action_enExecute(); }); });
    connect(btn_close, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : { static_cast<QWidget *>(combox_kid), static_cast<QWidget *>(combox_zhid), static_cast<QWidget *>(combox_fsid),
             static_cast<QWidget *>(Edit_je), static_cast<QWidget *>(Edit_zhaiyao) })
        w->installEventFilter(this);
    cell_input::attach(Edit_je, CellInput::amount(), QStringLiteral("金额"));
}

bool PrepaymentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QHash<QObject *, QWidget *> next = { { combox_kid, combox_zhid }, { combox_zhid, combox_fsid },
                { combox_fsid, Edit_je }, { Edit_je, Edit_zhaiyao } };
            if (watched == Edit_zhaiyao) {
                if (btn_save->isEnabled())
                    btn_save->click();
                return true;
            }
            if (QWidget *w = next.value(watched)) {
                w->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrepaymentDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void PrepaymentDialog::Action_showExecute()
{
    const PrepaymentDesc &s = m_list->desc();
    combox_kid->setFocus();
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(s.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu order by autoid   "));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi order by autoid  "));
    if (use_server_date) {
        dtp_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        dtp_rq->setEnabled(false);
    } else {
        dtp_rq->setDate(local_now().date());
    }
    Edit_rq_ym->setText(dtp_rq->date().toString(QStringLiteral("yyyyMM")));
    db::Dataset &q = DM->adoq_pub;
    q.close();
    q.open(s.listSql() + QStringLiteral(" and ZH.dh=?"), { m_list->number });
    int state = 0;
    if (!q.isEmpty()) {
        q.first();
        combox_kid->setEditText(q.field(QStringLiteral("K_name")).toString());
        combox_zhid->setEditText(q.field(QStringLiteral("zhname")).toString());
        combox_fsid->setEditText(q.field(QStringLiteral("fsname")).toString());
        Edit_je->setText(q.field(QStringLiteral("je")).toString());
        Edit_zhaiyao->setText(q.field(QStringLiteral("zhaiyao")).toString());
        Edit_dh->setText(q.field(QStringLiteral("dh")).toString());
        state = q.field(QStringLiteral("bit_en")).toInt();
        // query_value runs on adoq_pub too: only after the row has been read.
        const QString ym = query_value(QStringLiteral("select rq_ym as zhi from %1 where dh=?").arg(s.header), { m_list->number });
        if (!ym.isEmpty())
            Edit_rq_ym->setText(ym);
    } else {
        for (QLineEdit *e : { Edit_je, Edit_zhaiyao, Edit_dh })
            e->clear();
    }
    q.close();
    if (s.dialogStateFromList)
        state = m_list->bit_en;
    btn_save->setEnabled(state != 1);
    btn_en->setEnabled(state != 1);
}

bool PrepaymentDialog::Action_saveExecute()
{
    const PrepaymentDesc &s = m_list->desc();
    if (!settlement_sql::valid_month(Edit_rq_ym->text())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("终止帐月格式为yyyymm格式！"));
        return false;
    }
    const QString kid = query_value(QStringLiteral("select autoid as zhi from %1 where caption=?").arg(s.partnerTable), { combox_kid->currentText() });
    if (kid.isEmpty())
        return Panel_err->setText(s.partnerBad), false;
    const QString zhid = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() });
    if (zhid.isEmpty())
        return Panel_err->setText(QStringLiteral("账户为空或不正确,请重新选择")), false;
    const QString fsid = query_value(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() });
    if (fsid.isEmpty())
        return Panel_err->setText(QStringLiteral("方式为空或不正确,请重新选择")), false;
    bool ok = false;
    const double je = Edit_je->text().trimmed().toDouble(&ok);
    if (!ok || !cell_input::box_text_valid(Edit_je))
        return Panel_err->setText(QStringLiteral("金额为空或不正确,请重新选择")), false;
    const QString before = Edit_dh->text();
    db::Connection &c = DM->adoc_main;
    try {
        // Numbering and save: one unit of work.
        db::Transaction tx(c);
        QString rq;
        QString dh = before;
        if (!dh.isEmpty()) {
            rq = query_value(QStringLiteral("select rq as zhi from %1 where dh=?").arg(s.header), { dh });
        } else {
            rq = use_server_date ? server_date_minus(QStringLiteral("0")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            dh = c.call(s.numbering, { kid, rq, cur_wid, cur_userid, s.prefix }).value(0).toString();
            Edit_dh->setText(dh);
        }
        c.call(s.save, { dh, rq, Edit_rq_ym->text(), kid, Edit_zhaiyao->text(), je, zhid, fsid });
        tx.commit();
    } catch (const db::DbError &e) {
        Edit_dh->setText(before);
        Panel_err->setText(failure_with_reason(QStringLiteral("保存失败"), e));
        return false;
    }
    Panel_err->setText(QStringLiteral("保存成功"));
    m_list->number = Edit_dh->text();
    m_list->Action_showExecute();
    return true;
}

bool PrepaymentDialog::Action_enExecute()
{
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要审核吗？请确认数据是否正确")))
        return false;
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    dtp_rq->setDate(t.date());
    try {
        DM->adoc_main.call(m_list->desc().header + QStringLiteral("_en"),
            { Edit_dh->text(), cur_userid, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) });
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        return false;
    }
    Panel_err->setText(QStringLiteral("审核成功"));
    btn_save->setEnabled(false);
    btn_en->setEnabled(false);
    m_list->bit_en = 1;
    m_list->Action_qx_showExecute();
    return true;
}
