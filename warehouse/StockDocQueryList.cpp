#include "warehouse/StockDocQueryList.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/SpreadsheetExport.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocListFilters.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

QString stock_doc_list_sql(StockDocKind kind, const ListFilters &f, QVariantList *binds)
{
    const bool transfer = kind == StockDocKind::Transfer;
    const QString base = transfer ? QStringLiteral("jxc_kc_db") : QStringLiteral("jxc_kc_pd");
    QString sql = transfer
        ? QStringLiteral("select distinct ZH.dh,ZH.rq,K.caption k_name,ZH.lxr,ZH.tel,ZH.fp_no,ZH.fk_rq,ZH.h_je,ZH.t_je,"
                         "ZH.zk_je,ZH.ys_je,W.name wd,U.username,SH.username shname,ZH.shrq,ZH.zhaiyao ")
        : QStringLiteral("select distinct ZH.dh,ZH.rq,K.caption k_name,ZH.h_je,W.name wd,U.username,SH.username "
                         "shname,ZH.shrq,ZH.zhaiyao ");
    sql += QStringLiteral(" from %1_zhu ZH "
                          " LEFT OUTER JOIN %1_mx M ON ZH.dh= M.dh"
                          " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid"
                          " LEFT OUTER JOIN zl_qy_gys K ON ZH.kid = K.autoid "
                          " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                          " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                          " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                          " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid "
                          " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                          " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                          " where 1=1")
               .arg(base);
    sql += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    *binds << QString(f.begin + QStringLiteral(" 00:00:00")) << QString(f.end + QStringLiteral(" 23:59:59"));
    auto add = [&](const QString &value, const QString &fragment) {
        if (value.isEmpty())
            return;
        sql += fragment;
        const QString p = QStringLiteral("%") + value + QStringLiteral("%");
        for (int i = fragment.count(QLatin1Char('?')); i > 0; --i)
            *binds << p;
    };
    add(f.dh, QStringLiteral(" and ZH.dh like ?"));
    add(f.partner, QStringLiteral(" and K.caption like ?"));
    add(f.contact,
        transfer ? QStringLiteral(" and (ZH.lxr like ? or ZH.tel like ? or ZH.fp_no like ?)")
                 : QStringLiteral(" and (ZH.lxr like ? or ZH.tel like ?)"));
    add(f.goods,
        QStringLiteral(" and (H.h_code like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ? or H.h_pym like ? "
                       "or H.h_color like ?)"));
    add(f.people,
        QStringLiteral(" and (BM.name like ? or U.username like ? or SH.username like ? or Y.y_name like ? or C.name "
                       "like ?)"));
    add(f.memo, QStringLiteral(" and (ZH.zhaiyao like ? or M.h_memo like ?)"));
    return sql + QStringLiteral(" order by ZH.dh");
}

StockDocQueryList::StockDocQueryList(const QString &className, StockDocEditor *editor)
    : QDialog(editor)
    , m_editor(editor)
    , m_transfer(editor->desc().transfer())
{
    setObjectName(form_variable_name(className));
    setWindowTitle(QStringLiteral("单据查询"));
    m_ds = m_transfer ? &DM_JXC_KC->ADOQ_jxc_kc_db_select : &DM_JXC_KC->adoq_jxc_kc_pd_select;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, std::function<void()> handler) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, handler); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), [this] { Action_chongExecute(); });
    ToolBar1->addSeparator();
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    ToolBar1->addSeparator();
    tb_set = button("tb_set", QStringLiteral("列设置"), [this] { tb_setClick(); });
    ToolBar1->addSeparator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });

    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> handler) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, handler); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    PopupMenu_print->addSeparator();
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_prieveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    PopupMenu_print->addSeparator();
    N3 = item("N3", QStringLiteral("查看单据"), [this] { Action_okExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    v->addWidget(ToolBar1);

    filters = new DocListFilters(QStringLiteral("供应商名："), this);
    filters->Edit_lx_info->setToolTip(QStringLiteral("联系人、电话、交货地址   此处录入 "));
    filters->Edit_hp_info->setToolTip(QStringLiteral("货品编码、名称、型号等  在此录入"));
    filters->Edit_ry_info->setToolTip(QStringLiteral("制单人、审核人、部门、办理人员、仓库   在此录入"));
    filters->Edit_zy_info->setToolTip(QStringLiteral("备注、摘要  在此录入"));
    v->addWidget(filters);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    connect(
        DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_okExecute(); }); });
    v->addWidget(DBGridEh1, 1);

    new EnterMovesFocus(this);
    resize(1000, 560);
}

StockDocQueryList::~StockDocQueryList()
{
    if (m_ds)
        m_ds->close();
}

QString StockDocQueryList::layoutName() const
{
    return m_transfer ? QStringLiteral("jxc_kc_db_select") : QStringLiteral("jxc_kc_pd_select");
}

QString StockDocQueryList::templateName() const
{
    return m_transfer ? QStringLiteral("JXC_KC_DB_SELECT.frf") : QStringLiteral("JXC_KC_PD_SELECT.frf");
}

void StockDocQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void StockDocQueryList::Action_showExecute()
{
    fill_combo(filters->combox_kid, QStringLiteral("select caption as name from zl_qy_gys where bit_en=1 order by caption"));
    filters->reset();
    filters->dtp_begrq->setFocus();
    Action_selectExecute();
    m_report->loadTemplate(templateName());
}

void StockDocQueryList::Action_selectExecute()
{
    QVariantList binds;
    const QString sql = stock_doc_list_sql(m_editor->desc().kind, filters->values(), &binds);
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, layoutName());
    if (m_transfer)
        DBGridEh1->setFooters({ 7, 8, 9, 10 });
    else
        DBGridEh1->setFooters({ 3 });
}

void StockDocQueryList::Action_chongExecute()
{
    filters->reset();
}

bool StockDocQueryList::printTo(QPrinter *printer)
{
    m_report->setDataset(m_ds);
    return m_report->print(printer);
}

bool StockDocQueryList::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}

void StockDocQueryList::Action_printExecute()
{
    printTo(nullptr);
}

void StockDocQueryList::Action_prieveExecute()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void StockDocQueryList::Action_shejiExecute()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

void StockDocQueryList::Action_okExecute()
{
    QString dh;
    if (m_ds->isOpen() && m_ds->currentRow() >= 0)
        dh = m_ds->field(QStringLiteral("dh")).toString();
    StockDocEditor *editor = m_editor;
    editor->edit_dh->setText(dh);
    accept();
    editor->Action_showExecute();
}

QString StockDocQueryList::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

void StockDocQueryList::tb_setClick()
{
    DocColumnSettings d(m_transfer ? QStringLiteral("Tfrm_jxc_kc_db_select_set") : QStringLiteral("Tfrm_jxc_kc_pd_select_set"),
        this, DBGridEh1, layoutName(), [this] { Action_selectExecute(); });
    d.exec();
}

void StockDocQueryList::Action_closeExecute()
{
    reject();
}
