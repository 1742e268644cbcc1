/*
 * Shows the opening-stock lines in a grid window with filters, printing, export and column
 * settings, and opens the entry dialog to add or change one line. The constructor builds the
 * widgets and routes buttons and menu entries to the Action_ methods; the first show event then
 * fills the filter lists, runs the query, loads the print template and applies the operator's
 * rights. Grid, printout and editing share one dataset that belongs to DM_JXC_KC, not to the
 * window. The dialog learns which line to load from dh, so dh must be set before it is opened.
 */
#include "warehouse/OpeningStock.h"
#include "warehouse/OpeningStockBoxes.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "database/SqlText.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/Mnemonics.h"
#include "platform/SpreadsheetExport.h"
#include "documents/DocumentCommands.h"
#include "documents/ReportActions.h"
#include "documents/lists/DocColumnSettings.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>


using opening::combo;
using opening::edit;

// ---------------------------------------------------------------------------
// List

Tfrm_csh_kucun_zhu::Tfrm_csh_kucun_zhu(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frm_csh_kucun_zhu"));
    setWindowTitle(QStringLiteral("存货初始化"));
    // The report side gets a callback for the dataset and no widget, which is why it can be
    // created before the grid exists.
    m_print = std::make_unique<ReportActions>(this, [this] { return dataset(); });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_commands = std::make_unique<DocumentCommands>(this, false);
    DocumentCommands &c = *m_commands;
    ToolBar1 = c.toolBar();
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_chong = c.addButton(QStringLiteral("tb_chong"), QStringLiteral("清空[&Q]"), [this] { Action_chongExecute(); });
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_edit = c.addButton(QStringLiteral("tb_edit"), QStringLiteral("修改[&E]"), [this] { Action_editExecute(); });
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
    mnemonics::resolve(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The handler is copied into the connection, because the action fires long after this
    // constructor and its local lambda are gone.
    auto item = [this](const char *name, const QString &text, std::function<void()> handler) {
        QAction *a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, handler); });
        return a;
    };
    N_select = item("N_select", QStringLiteral("查询"), [this] { Action_selectExecute(); });
    PopupMenu1->addSeparator();
    N_excel = item("N_excel", QStringLiteral("导出"), [this] { Action_excelExecute(); });
    PopupMenu1->addSeparator();
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_prieveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    PopupMenu1->addSeparator();
    N_colset = item("N_colset", QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    // One menu serves two places: the arrow beside the print button and the right click on the
    // grid. With MenuButtonPopup a click on the button itself still prints directly.
    tb_print->setMenu(PopupMenu1);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    v->addWidget(ToolBar1);

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(box);
    Edit_h_code = edit(box, "Edit_h_code");
    Edit_h_name = edit(box, "Edit_h_name");
    Edit_h_qt = edit(box, "Edit_h_qt");
    combox_h_kindid = combo(box, "combox_h_kindid");
    combox_ckid = combo(box, "combox_ckid");
    combox_hkid = combo(box, "combox_hkid");
    const QList<QPair<QString, QWidget *>> fields { { QStringLiteral("编码"), Edit_h_code },
        { QStringLiteral("名称"), Edit_h_name }, { QStringLiteral("其他"), Edit_h_qt },
        { QStringLiteral("类别"), combox_h_kindid }, { QStringLiteral("仓库"), combox_ckid },
        { QStringLiteral("属性"), combox_hkid } };
    // Three pairs of label and box per row. For i = 4 the row is 4 / 3 = 1, the label goes to
    // column (4 % 3) * 2 = 2 and its box to column 3.
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(new QLabel(fields[i].first, box), i / 3, (i % 3) * 2);
        g->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    v->addWidget(box);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(20);
    DBGridEh1->setDataset(&DM_JXC_KC->adoq_jxc_kucun_csh);
    // Without this policy the grid would not emit customContextMenuRequested. A scroll area
    // reports the point in viewport coordinates, so the handler maps it through viewport() and not
    // through the grid itself.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { Action_editExecute(); }); });
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
    new EnterMovesFocus(this);
    resize(1000, 600);
}

Tfrm_csh_kucun_zhu::~Tfrm_csh_kucun_zhu()
{
    // The dataset outlives the window, so its rows are released here. The grid is a child widget
    // and still exists at this point; it is destroyed later, by the base class.
    DM_JXC_KC->adoq_jxc_kucun_csh.close();
}

db::Dataset *Tfrm_csh_kucun_zhu::dataset() const
{
    return &DM_JXC_KC->adoq_jxc_kucun_csh;
}

void Tfrm_csh_kucun_zhu::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again whenever the window is hidden and shown. The flag is set before the
    // loading starts, so a load that fails is not repeated by the next show event.
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void Tfrm_csh_kucun_zhu::Action_showExecute()
{
    // This is also the callback of the column settings, so every step has to bear being run again
    // on a window already filled.
    Action_show_fillExecute();
    Action_selectExecute();
    m_print->loadTemplate(QStringLiteral("库存初始化.frf"));
    Action_qx_caozuoExecute();
}

void Tfrm_csh_kucun_zhu::Action_show_fillExecute()
{
    // The lists offer enabled records only. The boxes are editable and the query compares names as
    // text, so a line whose warehouse has since been disabled is still found by typing its name.
    fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
    fill_combo(combox_hkid, QStringLiteral("select name as name from zl_hk where bit_en=1 order by autoid"));
    fill_combo(combox_h_kindid, QStringLiteral("select caption as name from zl_h_kind where bit_en=1 order by code"));
}

void Tfrm_csh_kucun_zhu::Action_selectExecute()
{
    // All joins are inner: an opening line shows up only if its goods, both units, category,
    // brand, attribute and warehouse exist. There is no WHERE, so the filters added below extend
    // the ON condition of the last join. For an inner join that filters the same way; with an
    // outer join there it would no longer remove rows.
    QString sql = QStringLiteral(
        "SELECT C.name ck_name,H.h_code, H.h_name, H.h_xh, H.h_tm, H.h_pym,HK.name AS hk_name,KD.name h_kind,P.name "
        "h_pinpai, J.name AS jy_h_jldw, K.jy_h_sl,K.jy_h_dj, K.jy_h_bv,JB.name h_jldw,K.h_sl,K.h_dj,K.h_je,K.dh,K.picino"
        " FROM  jxc_kucun_csh K "
        " INNER JOIN zl_hp H ON H.autoid=K.hid "
        " INNER JOIN zl_h_jldw JB ON JB.autoid=H.h_jid "
        " INNER JOIN zl_h_jldw J ON J.autoid=K.jy_hjid "
        " INNER JOIN zl_h_kind KD ON KD.autoid=H.h_kindid  "
        " INNER JOIN zl_h_pinpai P ON P.autoid=H.h_pid "
        " INNER JOIN zl_hk HK ON HK.autoid=K.hkid "
        " INNER JOIN zl_ck C ON C.autoid=K.ckid ");
    QVariantList binds;
    // Appends a condition and one bound pattern for each question mark in it, which keeps the
    // binds in step with the placeholders. Text typed in the code box, for example, is bound three
    // times, for h_code, h_tm and h_pym. Values never enter the SQL text.
    auto add = [&](const QString &value, const QString &fragment) {
        // An empty box adds no condition at all. A pattern that matches any text would still drop
        // the rows whose column is NULL.
        if (value.isEmpty())
            return;
        sql += fragment;
        for (int i = fragment.count(QLatin1Char('?')); i > 0; --i)
            binds << db::contains_pattern(value);
    };
    add(combox_ckid->currentText(), QStringLiteral(" and C.name like ?"));
    add(Edit_h_code->text(), QStringLiteral(" and (H.h_code like ? or H.h_tm like ? or H.h_pym like ?)"));
    add(Edit_h_name->text(), QStringLiteral(" and H.h_name like ?"));
    add(Edit_h_qt->text(),
        QStringLiteral(" and (H.h_xh like ? or H.h_color like ? or P.name like ? or H.h_chima like ?)"));
    add(combox_h_kindid->currentText(), QStringLiteral(" and KD.name like ?"));
    add(combox_hkid->currentText(), QStringLiteral(" and HK.name like ?"));
    sql += QStringLiteral(" order by K.dh");
    db::Dataset &ds = DM_JXC_KC->adoq_jxc_kucun_csh;
    ds.close();
    ds.open(sql, binds);
    // The layout is applied again after each query, so a reload started from the column settings
    // also picks up the changed columns.
    Action_col_fillExecute();
}

void Tfrm_csh_kucun_zhu::Action_col_fillExecute()
{
    column_layout::apply(DBGridEh1, QStringLiteral("jxc_kucun_csh"));
    DBGridEh1->setFooters({ 12, 14 });
}

void Tfrm_csh_kucun_zhu::Action_chongExecute()
{
    // Only the boxes are emptied. The rows stay as they are until the next query, which then runs
    // without conditions.
    combox_ckid->setEditText(QString());
    Edit_h_code->clear();
    Edit_h_name->clear();
    Edit_h_qt->clear();
    combox_h_kindid->setEditText(QString());
    combox_hkid->setEditText(QString());
}

void Tfrm_csh_kucun_zhu::openDialog()
{
    // exec() blocks until the dialog is closed, and the pointer then deletes it. Left to its
    // parent, each dialog would live on until this window is destroyed.
    std::unique_ptr<Tfrm_csh_kucun_mx> d(new Tfrm_csh_kucun_mx(this));
    d->exec();
}

void Tfrm_csh_kucun_zhu::Action_addExecute()
{
    dh.clear();
    openDialog();
}

void Tfrm_csh_kucun_zhu::Action_editExecute()
{
    db::Dataset &ds = DM_JXC_KC->adoq_jxc_kucun_csh;
    // With the dataset closed or no current row the number becomes empty, and the dialog then
    // opens as for a new line.
    dh = ds.isOpen() && ds.currentRow() >= 0 ? ds.field(QStringLiteral("dh")).toString() : QString();
    openDialog();
}

report::ReportRunner *Tfrm_csh_kucun_zhu::report() const
{
    return m_print->runner();
}

bool Tfrm_csh_kucun_zhu::printTo(QPrinter *printer)
{
    return m_print->printTo(printer);
}

bool Tfrm_csh_kucun_zhu::exportPdf(const QString &path)
{
    return m_print->exportPdf(path);
}

void Tfrm_csh_kucun_zhu::Action_printExecute()
{
    printTo(nullptr);
}

void Tfrm_csh_kucun_zhu::Action_prieveExecute()
{
    m_print->preview();
}

void Tfrm_csh_kucun_zhu::Action_shejiExecute()
{
    m_print->design();
}

QString Tfrm_csh_kucun_zhu::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}

void Tfrm_csh_kucun_zhu::Action_col_setExecute()
{
    // The callback runs the whole opening sequence again, from the filter lists to the rights, not
    // just the column layout.
    DocColumnSettings d(QStringLiteral("Tfrm_csh_kucun_set"), this, DBGridEh1, QStringLiteral("jxc_kucun_csh"),
        [this] { Action_showExecute(); });
    d.exec();
}

void Tfrm_csh_kucun_zhu::Action_closeExecute()
{
    close();
}

void Tfrm_csh_kucun_zhu::Action_qx_caozuoExecute()
{
    // Rights are only ever taken away here and nothing is enabled again, so running this
    // repeatedly gives the same result. The button and its menu entry must be disabled together,
    // since either one reaches the same action.
    if (!right_select) {
        tb_select->setEnabled(false);
        N_select->setEnabled(false);
    }
    if (!right_excel) {
        tb_excel->setEnabled(false);
        N_excel->setEnabled(false);
    }
    if (!right_print) {
        tb_print->setEnabled(false);
        N_print->setEnabled(false);
    }
    if (!right_sheji)
        N_sheji->setEnabled(false);
    if (!right_colset) {
        tb_set->setEnabled(false);
        N_colset->setEnabled(false);
    }
}
