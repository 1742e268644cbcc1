#include "warehouse/StockDocEditor.h"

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
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"
#include "report/ReportRunner.h"

#include <QAction>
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

#include <memory>

namespace {

const QString kInfo = QStringLiteral("提示信息");
const QString kHint = QStringLiteral("提示");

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
    c->setMinimumWidth(120);
    return c;
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The contains-match of the goods look-up on code, pinyin initials, name,
// model and barcode; five binds of one pattern.
const char *const kGoodsCondition
    = " and (H.h_code like ? or H.h_pym like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ?)";

QVariantList goods_binds(const QString &text)
{
    const QString p = QStringLiteral("%") + text + QStringLiteral("%");
    return { p, p, p, p, p };
}

QString id_of(const char *table, const char *column, const QString &value)
{
    return query_value(QStringLiteral("select autoid as zhi from %1 where %2=?")
                           .arg(QLatin1String(table), QLatin1String(column)),
        { value });
}

bool exists_in(const char *table, const char *column, const QString &value)
{
    return query_value(QStringLiteral("select count(1) as zhi from %1 where %2=?")
                           .arg(QLatin1String(table), QLatin1String(column)),
               { value })
               .toInt()
        > 0;
}

} // namespace

QString stock_doc_lines_sql(StockDocKind kind)
{
    if (kind == StockDocKind::Transfer)
        return QStringLiteral(
            "select H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,M.jy_h_sl,M.jy_h_dj,M.jy_h_bv,C.name ck_name,HK.name "
            "hk_name,CM.name ck_name_m,HKM.name hk_name_m,"
            "M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.zk_je,M.h_je,M.t_lv T_lv,M.t_dj,M.t_je,M.ht_je HT_je,M.bit_zp,"
            "M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.h_dj_zl"
            " from jxc_kc_db_zhu ZH,jxc_kc_db_mx M,zl_hp H,zl_h_jldw J,zl_hk HK,zl_ck C,csys_wd W,csys_user "
            "U,zl_bumen BM,zl_yg Y,zl_qy_gys K, zl_ck CM,zl_hk HKM "
            " where ZH.dh=M.dh and M.hid=H.autoid and M.jy_hjid=J.autoid and M.hkid=HK.autoid and M.ckid=C.autoid"
            " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid and M.sellid=Y.autoid and "
            "M.bmid=BM.autoid and M.ckid_m=CM.autoid and M.hkid_m=HKM.autoid and ZH.dh=? order by M.autoid");
    return QStringLiteral(
        "select H.h_code,H.h_name,H.h_xh,J.name h_jldw,HK.name hk_name,H.h_color,H.h_chima,C.name ck_name,"
        "M.kc_sl,M.pd_sl,M.h_sl,M.h_dj_zl,M.h_dj,M.h_je,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.dh"
        " from jxc_kc_pd_zhu ZH,jxc_kc_pd_mx M,zl_hp H,zl_h_jldw J,zl_hk HK,zl_ck C,csys_wd W,csys_user "
        "U,zl_bumen BM,zl_yg Y,zl_qy_gys K "
        " where ZH.dh=M.dh and M.hid=H.autoid and M.jy_hjid=J.autoid and M.hkid=HK.autoid and M.ckid=C.autoid"
        " and ZH.wid=W.autoid and ZH.uid=U.autoid and ZH.kid=K.autoid and M.sellid=Y.autoid and M.bmid=BM.autoid"
        " and ZH.dh=? order by M.autoid");
}

QString stock_doc_header_sql(StockDocKind kind)
{
    // The header's own totals come with ZH.*; the line amounts are named
    // mx_* so that the printout can show both.
    if (kind == StockDocKind::Transfer)
        return QStringLiteral(
            "select K.caption,K.k_name,W.name wd,BM.name bmname,Y.y_name,U.username,SH.username shname,C.name "
            "ck_name,ZH.*, CM.name ck_name_m,HKM.name hk_name_m,"
            "H.h_code,H.h_name,H.h_xh,J.name jy_h_jldw,HK.name hk_name,M.jy_h_sl,M.jy_h_dj,M.jy_h_bv,"
            "M.h_sl,M.h_dj,M.zk_bl,M.zk_dj,M.zk_je mx_zk_je,M.h_je mx_h_je,M.t_lv,M.t_dj,M.t_je mx_t_je,M.ht_je,"
            "M.bit_zp,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo,M.old_sl,M.old_dh,M.old_rq,M.fy_je mx_fy_je,M.h_dj_zl "
            " from jxc_kc_db_zhu ZH "
            " LEFT OUTER JOIN jxc_kc_db_mx M ON ZH.dh= M.dh"
            " INNER JOIN zl_qy_gys K ON ZH.kid = K.autoid "
            " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
            " INNER JOIN csys_user U ON ZH.uid = U.autoid "
            " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
            " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
            " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
            " LEFT OUTER JOIN zl_hk HK ON M.hkid= HK.autoid"
            " LEFT OUTER JOIN zl_hk HKM ON M.hkid_m= HKM.autoid"
            " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid"
            " LEFT OUTER JOIN zl_h_jldw J ON M.jy_hjid= J.autoid"
            " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid "
            " LEFT OUTER JOIN zl_ck CM ON M.ckid_m = CM.autoid "
            " where ZH.dh=? order by M.autoid");
    return QStringLiteral(
        "select K.caption,K.k_name,W.name wd,BM.name bmname,Y.y_name,U.username,SH.username shname,C.name ck_name,ZH.*, "
        "H.h_code,H.h_name,H.h_xh,J.name h_jldw,HK.name hk_name,H.h_color,H.h_chima,"
        "M.kc_sl,M.pd_sl,M.h_sl,M.h_dj_zl,M.h_dj,M.h_je mx_h_je,M.h_pihao,M.h_scrq,M.h_yxrq,M.h_memo"
        " from jxc_kc_pd_zhu ZH "
        " LEFT OUTER JOIN jxc_kc_pd_mx M ON ZH.dh= M.dh"
        " INNER JOIN zl_qy_gys K ON ZH.kid = K.autoid "
        " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
        " INNER JOIN csys_user U ON ZH.uid = U.autoid "
        " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
        " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
        " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
        " LEFT OUTER JOIN zl_hk HK ON M.hkid= HK.autoid"
        " LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid"
        " LEFT OUTER JOIN zl_h_jldw J ON M.jy_hjid= J.autoid"
        " LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid "
        " where ZH.dh=? order by M.autoid");
}

StockDocEditor::StockDocEditor(const StockDocDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_lines = desc.lineDataset ? desc.lineDataset() : nullptr;
    m_print = desc.printDataset ? desc.printDataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());
    buildWindow();
    resize(1000, 620);
}

StockDocEditor::~StockDocEditor()
{
    if (m_lines)
        m_lines->close();
}

// ---------------------------------------------------------------------------
// Window

QToolButton *StockDocEditor::addButton(const QString &name, const QString &text, std::function<void()> handler)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (handler)
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, handler); });
    m_toolActions.insert(b, ToolBar1->addWidget(b));
    return b;
}

void StockDocEditor::setCommandVisible(QToolButton *button, bool visible)
{
    if (QAction *a = m_toolActions.value(button))
        a->setVisible(visible);
}

bool StockDocEditor::isCommandVisible(QToolButton *button) const
{
    const QAction *a = m_toolActions.value(button);
    return a && a->isVisible();
}

void StockDocEditor::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tb_select = addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    ToolBar1->addSeparator();
    tb_add = addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_save = addButton(QStringLiteral("tb_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    ToolBar1->addSeparator();
    tb_bit_en = addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核[&O]"), [this] { Action_enExecute(); });
    tb_bit_shf = addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { tb_bit_shfClick(); });
    // A transfer is not unapproved from the editor.
    setCommandVisible(tb_bit_shf, !m_desc.transfer());
    tb_print = addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    PopupMenu_print = new QMenu(tb_print);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    N_print = PopupMenu_print->addAction(QStringLiteral("打印"));
    N_print->setObjectName(QStringLiteral("N_print"));
    PopupMenu_print->addSeparator();
    N_prive = PopupMenu_print->addAction(QStringLiteral("预览"));
    N_prive->setObjectName(QStringLiteral("N_prive"));
    N_sheji = PopupMenu_print->addAction(QStringLiteral("设计"));
    N_sheji->setObjectName(QStringLiteral("N_sheji"));
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    connect(N_print, &QAction::triggered, this, [this] { run_action(this, [&] { Action_printExecute(); }); });
    connect(N_prive, &QAction::triggered, this, [this] { run_action(this, [&] { Action_prieveExecute(); }); });
    connect(N_sheji, &QAction::triggered, this, [this] { run_action(this, [&] { Action_shejiExecute(); }); });
    ToolBar1->addSeparator();
    tb_excel = addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    ToolBar1->addSeparator();
    tb_addrow = addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    tb_delrow = addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    ToolBar1->addSeparator();
    tb_set = addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    ToolBar1->addSeparator();
    tb_close = addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });

    PopupMenu_main = new QMenu(this);
    PopupMenu_main->setObjectName(QStringLiteral("PopupMenu_main"));
    auto item = [this](const char *name, const QString &text, std::function<void()> handler) {
        QAction *a = PopupMenu_main->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, handler); });
        return a;
    };
    N_addrow = item("N_addrow", QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    N_delrow = item("N_delrow", QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    PopupMenu_main->addSeparator();
    N_save = item("N_save", QStringLiteral("保存"), [this] { Action_saveExecute(); });
    PopupMenu_main->addSeparator();
    N12 = item("N12", m_desc.transfer() ? QStringLiteral("选择货品") : QStringLiteral("查看货品"),
        [this] { Action_lk_hpExecute(); });
    N13 = item("N13", QStringLiteral("查看库存"), [this] { Action_lk_kcExecute(); });
    PopupMenu_main->addSeparator();
    N_printz = item("N_printz", QStringLiteral("打印"), [this] { Action_printExecute(); });
}

void StockDocEditor::buildHeader(QWidget *top, QWidget *bottom)
{
    auto *g = new QGridLayout(top);
    g->setContentsMargins(8, 6, 8, 6);
    auto label = [](QWidget *parent, const QString &text) {
        auto *l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    combox_kid = makeCombo(top, "combox_kid");
    combox_kid->setMinimumWidth(200);
    edit_dh = makeEdit(top, "edit_dh", true);
    dtp_rq = new DateEdit(top);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    combox_ckid = makeCombo(top, "combox_ckid");
    QList<QWidget *> upper;
    if (m_desc.transfer()) {
        combox_hkid = makeCombo(top, "combox_hkid");
        combox_ckid_m = makeCombo(top, "combox_ckid_m");
        combox_hkid_m = makeCombo(top, "combox_hkid_m");
        edit_lxr = makeEdit(top, "edit_lxr");
        g->addWidget(label(top, QStringLiteral("调出仓库：")), 0, 0);
        g->addWidget(combox_ckid, 0, 1);
        g->addWidget(label(top, QStringLiteral("调出属性：")), 0, 2);
        g->addWidget(combox_hkid, 0, 3);
        g->addWidget(label(top, QStringLiteral("供应商名：")), 0, 4);
        g->addWidget(combox_kid, 0, 5);
        g->addWidget(label(top, QStringLiteral("单号：")), 0, 6);
        g->addWidget(edit_dh, 0, 7);
        g->addWidget(label(top, QStringLiteral("调入仓库：")), 1, 0);
        g->addWidget(combox_ckid_m, 1, 1);
        g->addWidget(label(top, QStringLiteral("调入属性：")), 1, 2);
        g->addWidget(combox_hkid_m, 1, 3);
        g->addWidget(label(top, QStringLiteral("联系人：")), 1, 4);
        g->addWidget(edit_lxr, 1, 5);
        g->addWidget(label(top, QStringLiteral("日期：")), 1, 6);
        g->addWidget(dtp_rq, 1, 7);
        upper = { combox_ckid, combox_hkid, combox_kid, combox_ckid_m, combox_hkid_m, edit_lxr };
    } else {
        g->addWidget(label(top, QStringLiteral("供应商：")), 0, 0);
        g->addWidget(combox_kid, 0, 1);
        g->addWidget(label(top, QStringLiteral("单号：")), 0, 2);
        g->addWidget(edit_dh, 0, 3);
        g->addWidget(label(top, QStringLiteral("仓库名称：")), 1, 0);
        g->addWidget(combox_ckid, 1, 1);
        g->addWidget(label(top, QStringLiteral("日期：")), 1, 2);
        g->addWidget(dtp_rq, 1, 3);
        upper = { combox_kid, combox_ckid };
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
    b->addWidget(label(bottom, QStringLiteral("网点：")), 0, 0);
    b->addWidget(Edit_wid, 0, 1);
    b->addWidget(label(bottom, QStringLiteral("部门：")), 0, 2);
    b->addWidget(Combox_bmid, 0, 3);
    b->addWidget(label(bottom, QStringLiteral("经办人员：")), 0, 4);
    b->addWidget(Combox_sellid, 0, 5);
    b->addWidget(label(bottom, QStringLiteral("摘要：")), 0, 6);
    b->addWidget(Edit_zhaiyao, 0, 7);
    b->addWidget(label(bottom, QStringLiteral("制单人：")), 1, 0);
    b->addWidget(Edit_uid, 1, 1);
    b->addWidget(label(bottom, QStringLiteral("审核人：")), 1, 2);
    b->addWidget(Edit_shid, 1, 3);
    b->addWidget(label(bottom, QStringLiteral("审核日期：")), 1, 4);
    b->addWidget(Edit_shrq, 1, 5);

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
}

void StockDocEditor::buildHintPanels()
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
    Panel_tishi->resize(510, 180);
    Panel_sl_tishi->resize(300, 130);

    DBGridEh_tishi->setKeyHook([this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            run_action(this, [&] {
                ensureLineEditing();
                Action_zl_hp_fillExecute();
            });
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
    DBGridEh_sl_tishi->setKeyHook([this](QKeyEvent *e) {
        if (m_desc.transfer() && e->key() == Qt::Key_Escape) {
            Panel_sl_tishi->hide();
            DBGridEh1->setFocus();
            return true;
        }
        return false;
    });
}

void StockDocEditor::buildWindow()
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
            if (!ensureLineEditing())
                return;
            if (m_desc.transfer() && DBGridEh1->selectedColumn() == 3)
                setLineValue(QStringLiteral("jy_h_bv"),
                    goods_units::conversion(lineText(QStringLiteral("h_code")), lineText(QStringLiteral("jy_h_jldw"))).ratio);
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

bool StockDocEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == m_enterToGrid || w->parentWidget() == m_enterToGrid)) {
                run_action(this, [&] {
                    ensureLineEditing();
                    DBGridEh1->setFocus();
                    DBGridEh1->setSelectedColumn(0);
                });
                return true;
            }
            if (w == m_enterSaves) {
                tb_save->click(); // does nothing while 保存 is disabled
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

void StockDocEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

// ---------------------------------------------------------------------------
// Showing

void StockDocEditor::Action_showExecute()
{
    showLines();
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    if (m_desc.transfer())
        DBGridEh1->setFooters({ 4, 11, 15, 16, 19, 20 });
    else
        DBGridEh1->setFooters({ 13 });
    showHeader();
    Action_show_qxExecute();
    m_report->loadTemplate(m_desc.templateName);
    m_header.take();
}

void StockDocEditor::showLines()
{
    if (!m_lines)
        return;
    m_lines->close();
    m_lines->open(stock_doc_lines_sql(m_desc.kind), { edit_dh->text() });
    m_lines->markSaved();
}

void StockDocEditor::showHeader()
{
    const QString warehouses = QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid");
    const QString attributes = QStringLiteral("select name as name from zl_hk where bit_en=1 order by autoid");
    fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_gys where bit_en=1 order by caption"));
    fill_combo(combox_ckid, warehouses, { cur_wid });
    if (m_desc.transfer()) {
        fill_combo(combox_hkid, attributes);
        fill_combo(combox_ckid_m, warehouses, { cur_wid });
        fill_combo(combox_hkid_m, attributes);
    }
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    fill_combo(Combox_sellid,
        QStringLiteral("select y_name as name from zl_yg where bit_en=1 and y_wid=? order by autoid"), { cur_wid });
    const QString ckPick = QStringLiteral("select name as zhi from zl_ck where bit_en=1 and wid=? order by autoid");
    const QString hkPick = QStringLiteral("select name as zhi from zl_hk where bit_en=1 order by autoid");
    if (m_desc.transfer()) {
        fill_picklist(DBGridEh1, 7, &DM->adoq_pub, ckPick, { cur_wid });
        fill_picklist(DBGridEh1, 9, &DM->adoq_pub, ckPick, { cur_wid });
        fill_picklist(DBGridEh1, 8, &DM->adoq_pub, hkPick);
        fill_picklist(DBGridEh1, 10, &DM->adoq_pub, hkPick);
    } else {
        fill_picklist(DBGridEh1, 4, &DM->adoq_pub, hkPick);
        fill_picklist(DBGridEh1, 7, &DM->adoq_pub, ckPick, { cur_wid });
    }
    Combox_bmid->setEditText(
        query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 order by autoid limit 1")));
    Combox_sellid->setEditText(query_value(
        QStringLiteral("select y_name as zhi from zl_yg where bit_en=1 and y_wid=? order by autoid limit 1"),
        { cur_wid }));
    const QDateTime now = use_server_date ? server_date_minus(QStringLiteral("0")) : local_now();
    dtp_rq->setEnabled(!use_server_date);
    dtp_rq->setDate(now.date());
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);
    if (edit_dh->text().isEmpty()) {
        // A new document: nothing of the one shown before is carried over.
        bit_en = 0;
        for (QLineEdit *e : { edit_lxr, Edit_zhaiyao, Edit_shid, Edit_shrq })
            if (e)
                e->clear();
        return;
    }
    db::Dataset &h = DM->ADOQ_pub1;
    h.open(stock_doc_header_sql(m_desc.kind), { edit_dh->text() });
    if (h.isEmpty()) {
        bit_en = 0;
        return;
    }
    h.first();
    auto t = [&h](const char *f) {
        const QString name = QString::fromLatin1(f);
        return h.fieldIndex(name) < 0 ? QString() : h.field(name).toString();
    };
    combox_kid->setEditText(t("caption"));
    combox_ckid->setEditText(t("ck_name"));
    if (m_desc.transfer()) {
        combox_hkid->setEditText(t("hk_name"));
        combox_ckid_m->setEditText(t("ck_name_m"));
        combox_hkid_m->setEditText(t("hk_name_m"));
        edit_lxr->setText(t("lxr"));
    }
    dtp_rq->setIsoText(t("rq"));
    Edit_wid->setText(t("wd"));
    Combox_bmid->setEditText(t("bmname"));
    Combox_sellid->setEditText(t("y_name"));
    Edit_zhaiyao->setText(t("zhaiyao"));
    Edit_uid->setText(t("username"));
    Edit_shid->setText(t("shname"));
    Edit_shrq->setText(t("shrq"));
    bit_en = t("bit_en").toInt();
}

void StockDocEditor::Action_show_qxExecute()
{
    const bool approved = bit_en == 1;
    for (QToolButton *b : { tb_del, tb_save, tb_bit_en, tb_addrow, tb_delrow })
        b->setEnabled(!approved);
    for (QAction *a : { N_addrow, N_delrow, N_save })
        a->setEnabled(!approved);
    if (!approved && !right_shf)
        setCommandVisible(tb_bit_shf, false);
    tb_add->setEnabled(right_add);
    if (!right_edit) {
        tb_del->setEnabled(false);
        tb_save->setEnabled(false);
        N_save->setEnabled(false);
    }
    tb_select->setEnabled(right_select);
    tb_excel->setEnabled(right_excel);
    for (QAction *a : { N_print, N_prive, N_sheji, N_printz })
        a->setEnabled(right_print);
    tb_print->setEnabled(right_print);
    if (!right_sh)
        tb_bit_en->setEnabled(false);
}

void StockDocEditor::Action_addExecute()
{
    edit_dh->clear();
    Action_showExecute();
}

// ---------------------------------------------------------------------------
// Companion windows and simple commands

void StockDocEditor::Action_selectExecute()
{
    if (!m_desc.makeSelect)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeSelect(this));
    d->exec();
}

void StockDocEditor::Action_col_setExecute()
{
    if (!m_desc.makeColumnSettings)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeColumnSettings(this));
    d->exec();
}

void StockDocEditor::Action_closeExecute()
{
    close();
}

void StockDocEditor::Action_lk_hpExecute()
{
    open_goods_picker(this, m_desc.pickerKind);
}

void StockDocEditor::Action_lk_kcExecute()
{
    write_log(QStringLiteral("库存报表"));
    const QString cls = QStringLiteral("Tfrm_jxc_kucunrep");
    if (!form_registered(cls)) {
        msg::information(this, kHint, QStringLiteral("此功能尚未提供"));
        return;
    }
    show_form(cls, this);
}

// ---------------------------------------------------------------------------
// Printing and export

void StockDocEditor::preparePrint()
{
    m_print->close();
    m_print->open(stock_doc_header_sql(m_desc.kind), { edit_dh->text() });
    m_report->setDataset(m_print);
}

bool StockDocEditor::printTo(QPrinter *printer)
{
    if (!m_print)
        return false;
    preparePrint();
    return m_report->print(printer);
}

bool StockDocEditor::exportPdf(const QString &path)
{
    if (!m_print)
        return false;
    preparePrint();
    return m_report->exportPdf(path);
}

void StockDocEditor::Action_printExecute()
{
    printTo(nullptr);
}

void StockDocEditor::Action_prieveExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->preview();
}

void StockDocEditor::Action_shejiExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->design();
}

QString StockDocEditor::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

// ---------------------------------------------------------------------------
// Save, approval, unapproval, delete

bool StockDocEditor::hasUnsavedChanges() const
{
    if (edit_dh->text().isEmpty())
        return m_lines && !m_lines->isEmpty();
    return m_header.changed() || (m_lines && (m_lines->isEditing() || m_lines->isDirty()));
}

bool StockDocEditor::periodClosed()
{
    const QString v = query_value(
        QStringLiteral("select bit_jz as zhi from %1 where dh=?").arg(m_desc.header()), { edit_dh->text() });
    if (v == QLatin1String("1")) {
        msg::information(this, kInfo, QStringLiteral("本数据已经结帐，如要操作请进行反结帐。"));
        return true;
    }
    return false;
}

bool StockDocEditor::validate(QString *kid)
{
    if (m_lines)
        m_lines->post();
    auto fail = [this](const QString &text) {
        Panel_err->setText(text);
        return false;
    };
    *kid = id_of("zl_qy_gys", "caption", combox_kid->currentText());
    if (kid->isEmpty())
        return fail(QStringLiteral("供应商为空或不正确,请重新选择"));
    if (m_desc.transfer()) {
        if (!exists_in("zl_ck", "name", combox_ckid->currentText()))
            return fail(QStringLiteral("调出仓库为空或不正确,请重新选择"));
        if (!exists_in("zl_hk", "name", combox_hkid->currentText()))
            return fail(QStringLiteral("调出属性为空或不正确,请重新选择"));
        if (!exists_in("zl_ck", "name", combox_ckid_m->currentText()))
            return fail(QStringLiteral("调入仓库为空或不正确,请重新选择"));
        if (!exists_in("zl_hk", "name", combox_hkid_m->currentText()))
            return fail(QStringLiteral("调入属性为空或不正确,请重新选择"));
    } else if (!exists_in("zl_ck", "name", combox_ckid->currentText())) {
        return fail(QStringLiteral("仓库名称为空或不正确,请重新选择"));
    }
    if (!exists_in("zl_bumen", "name", Combox_bmid->currentText()))
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (!exists_in("zl_yg", "y_name", Combox_sellid->currentText()))
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    if (!m_lines || m_lines->isEmpty())
        return fail(QStringLiteral("请录入货品信息后再保存"));
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        QString text;
        if (!exists_in("zl_hp", "h_code", v("h_code")))
            text = QStringLiteral("货品编码为空或不正确,请重新选择");
        else if (!exists_in("zl_h_jldw", "name", v(m_desc.transfer() ? "jy_h_jldw" : "h_jldw")))
            text = QStringLiteral("计量单位为空或不正确,请重新选择");
        else if (m_desc.transfer()) {
            if (!exists_in("zl_ck", "name", v("ck_name")))
                text = QStringLiteral("调出仓库为空或不正确,请重新选择");
            else if (!exists_in("zl_hk", "name", v("hk_name")))
                text = QStringLiteral("调出属性为空或不正确,请重新选择");
            else if (!exists_in("zl_ck", "name", v("ck_name_m")))
                text = QStringLiteral("调入仓库为空或不正确,请重新选择");
            else if (!exists_in("zl_hk", "name", v("hk_name_m")))
                text = QStringLiteral("调入属性为空或不正确,请重新选择");
        } else {
            if (!exists_in("zl_hk", "name", v("hk_name")))
                text = QStringLiteral("属性为空或不正确,请重新选择");
            else if (!exists_in("zl_ck", "name", v("ck_name")))
                text = QStringLiteral("仓库为空或不正确,请重新选择");
        }
        if (!text.isEmpty()) {
            m_lines->setCurrentRow(r);
            return fail(text);
        }
    }
    return true;
}

QString StockDocEditor::documentDateText()
{
    if (!edit_dh->text().isEmpty())
        return query_value(
            QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_desc.header()), { edit_dh->text() });
    if (use_server_date)
        return dateTimeText(server_date_minus(QStringLiteral("0")));
    return dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QString StockDocEditor::resetApprovalTime()
{
    QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

// Numbering (new document), the line delete and one save call per line, on
// the caller's transaction; throws db::DbError on any refusal.
void StockDocEditor::writeLines(const QString &kid)
{
    db::Connection &c = DM->adoc_main;
    const QString rq = documentDateText();
    if (edit_dh->text().isEmpty()) {
        const QVariantList out
            = c.call(m_desc.header() + QStringLiteral("_dh"), { kid, rq, cur_wid, cur_userid, m_desc.prefix });
        const QString dh = out.value(0).toString();
        if (dh.isEmpty())
            throw db::DbError(QStringLiteral("numbering returned no number"));
        edit_dh->setText(dh);
    }
    const QString dh = edit_dh->text();
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lines()), { dh });
    const double bmid = id_of("zl_bumen", "name", Combox_bmid->currentText()).toDouble();
    const double sellid = id_of("zl_yg", "y_name", Combox_sellid->currentText()).toDouble();
    auto num = [](const QString &t) { return line_math::number(t); };
    auto textOr = [](const QString &t, const char *empty) { return t.isEmpty() ? QString::fromLatin1(empty) : t; };
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        const double ckid = id_of("zl_ck", "name", v("ck_name")).toDouble();
        const double hid = id_of("zl_hp", "h_code", v("h_code")).toDouble();
        const double hkid = id_of("zl_hk", "name", v("hk_name")).toDouble();
        if (m_desc.transfer()) {
            const double hjid = id_of("zl_h_jldw", "name", v("jy_h_jldw")).toDouble();
            const QString ckidM = id_of("zl_ck", "name", v("ck_name_m"));
            const QString hkidM = id_of("zl_hk", "name", v("hk_name_m"));
            c.call(m_desc.base + QStringLiteral("_save"),
                { dh, ckid, hid, hkid, hjid, bmid, sellid, num(v("h_dj_zl")), num(v("h_dj")), num(v("h_sl")),
                    num(v("h_je")), num(v("zk_bl")), num(v("zk_dj")), num(v("zk_je")), num(v("T_lv")),
                    num(v("t_dj")), num(v("t_je")), num(v("HT_je")), v("h_memo"), v("h_pihao"),
                    textOr(v("h_scrq"), "2000-01-01"), textOr(v("h_yxrq"), "2000-01-01"), textOr(v("bit_zp"), "0"),
                    rq, kid.toDouble(), edit_lxr->text(), ckidM, hkidM, Edit_zhaiyao->text(), m_desc.ywKind,
                    QStringLiteral("0"), textOr(v("jy_h_bv"), "1"), textOr(v("jy_h_dj"), "0"),
                    textOr(v("jy_h_sl"), "0") });
        } else {
            const double hjid = id_of("zl_h_jldw", "name", v("h_jldw")).toDouble();
            c.call(m_desc.base + QStringLiteral("_save"),
                { dh, ckid, hid, hkid, hjid, bmid, sellid, num(v("kc_sl")), num(v("pd_sl")), num(v("h_sl")),
                    num(v("h_dj_zl")), num(v("h_dj")), num(v("h_je")), v("h_memo"), v("h_pihao"),
                    textOr(v("h_scrq"), "2000-01-01"), textOr(v("h_yxrq"), "2000-01-01"), rq, kid.toDouble(),
                    Edit_zhaiyao->text(), m_desc.ywKind });
        }
    }
}

bool StockDocEditor::Action_saveExecute()
{
    QString kid;
    if (!validate(&kid))
        return false;
    const QString before = edit_dh->text();
    try {
        db::Transaction tr(DM->adoc_main);
        writeLines(kid);
        tr.commit();
    } catch (const db::DbError &e) {
        // Nothing of the save was stored, not even a new number.
        edit_dh->setText(before);
        Panel_err->setText(failure_with_reason(QStringLiteral("保存失败"), e));
        return false;
    }
    m_lines->markSaved();
    m_header.take();
    Panel_err->setText(QStringLiteral("保存成功"));
    return true;
}

int StockDocEditor::countShortLines()
{
    int count = 0;
    QString list = Panel_err->text();
    const QString dh = edit_dh->text();
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        const QString code = v("h_code"), ck = v("ck_name"), hk = v("hk_name");
        if (query_value(QStringLiteral("select bit_sell as zhi from zl_hp where h_code=?"), { code })
            == QLatin1String("1"))
            continue;
        const QString hid = id_of("zl_hp", "h_code", code);
        const QString ckid = id_of("zl_ck", "name", ck);
        const QString hkid = id_of("zl_hk", "name", hk);
        const double qty
            = line_math::number(query_value(QStringLiteral("select sum(h_sl) as zhi from %1 where dh=? and hid=? and "
                                                           "ckid=? and hkid=?")
                                                .arg(m_desc.lines()),
                { dh, hid.toInt(), ckid.toInt(), hkid.toInt() }));
        const QString stockText = query_value(
            QStringLiteral("select kc_sl as zhi from vjxc_kucun_zhu where h_code=? and ck_name=? and hk_name=?"),
            { code, ck, hk });
        const double stock = line_math::number(stockText);
        if (qty > stock) {
            ++count;
            list += code + QLatin1Char('>') + hk + QLatin1Char('>') + ck + QLatin1Char('>')
                + (stockText.isEmpty() ? QStringLiteral("0") : line_math::text(stock)) + QStringLiteral("库存不够。");
        }
    }
    Panel_err->setText(list);
    return count;
}

bool StockDocEditor::Action_enExecute()
{
    if (periodClosed())
        return false;
    // Approval approves what the screen shows: changed lines are validated
    // now and saved in the approval's own unit of work.
    const bool save = hasUnsavedChanges();
    QString kid;
    if (save && !validate(&kid)) {
        msg::information(this, kHint, QStringLiteral("数据已修改，请先保存后再审核! "));
        return false;
    }
    if (edit_dh->text().isEmpty() && !save)
        return false;
    if (!msg::question(this, kInfo, QStringLiteral("真的要审核吗？请确认数据是否正确")))
        return false;
    const QString before = edit_dh->text();
    bool shortage = false;
    try {
        db::Transaction tr(DM->adoc_main);
        if (save)
            writeLines(kid);
        if (m_desc.transfer()) {
            Panel_err->clear();
            if (countShortLines() > 0) {
                // Leaves the transaction without commit: nothing saved, nothing approved.
                shortage = true;
                throw db::DbError(QStringLiteral("stock"));
            }
        }
        const QString time = resetApprovalTime();
        DM->adoc_main.call(m_desc.header() + QStringLiteral("_en"), { edit_dh->text(), cur_userid, time });
        tr.commit();
    } catch (const db::DbError &e) {
        edit_dh->setText(before);
        if (shortage) {
            msg::error(this, kHint, QStringLiteral("存在库存不够的商品，请重新录入后再审核。"));
        } else {
            Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        }
        return false;
    }
    m_lines->markSaved();
    m_header.take();
    bit_en = 1;
    Action_show_qxExecute();
    Panel_err->setText(QStringLiteral("审核成功"));
    return true;
}

bool StockDocEditor::tb_bit_shfClick()
{
    const QString dh = edit_dh->text();
    if (periodClosed())
        return false;
    if (query_value(QStringLiteral("select count(1) as zhi from cpz_zhu where yw_dh=?"), { dh }).toInt() > 0) {
        msg::information(this, kInfo, QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。"));
        return false;
    }
    if (query_value(QStringLiteral("select count(1) as zhi from jxc_kucun where h_sl_c<>0 and exists (select 1 from "
                                   "%1 where picino=jxc_kucun.picino and dh=?)")
                        .arg(m_desc.lines()),
            { dh })
            .toInt()
        > 0) {
        msg::information(this, kInfo, QStringLiteral("本数据已经被销售，无法反审核。"));
        return false;
    }
    if (!msg::question(this, kInfo, QStringLiteral("真的要反审核吗？请确认数据是否正确")))
        return false;
    try {
        db::Transaction tr(DM->adoc_main);
        DM->adoc_main.call(m_desc.header() + QStringLiteral("_en_f"), { dh, cur_userid, resetApprovalTime() });
        tr.commit();
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("反审核失败,请重新操作"), e));
        return false;
    }
    bit_en = 0;
    Action_show_qxExecute();
    Panel_err->setText(QStringLiteral("反审核成功"));
    return true;
}

bool StockDocEditor::Action_delExecute()
{
    if (m_desc.transfer() && periodClosed())
        return false;
    if (bit_en == 1) {
        msg::information(this, kHint, QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
        return false;
    }
    if (!msg::question(this, kInfo, QStringLiteral("真的要删除吗？删除数据将不能恢复")))
        return false;
    {
        db::Transaction tr(DM->adoc_main);
        DM->adoc_main.call(m_desc.header() + QStringLiteral("_del"), { edit_dh->text() });
        tr.commit();
    }
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// Lines

QString StockDocEditor::lineText(const QString &field) const
{
    if (!m_lines || m_lines->currentRow() < 0 || m_lines->fieldIndex(field) < 0)
        return QString();
    return m_lines->field(field).toString();
}

void StockDocEditor::setLineValue(const QString &field, const QVariant &value)
{
    if (m_lines && m_lines->currentRow() >= 0 && m_lines->fieldIndex(field) >= 0)
        m_lines->setField(field, value);
}

bool StockDocEditor::ensureLineEditing()
{
    if (!m_lines || !m_lines->isOpen())
        return false;
    if (m_lines->isEmpty())
        m_lines->appendRow();
    return true;
}

void StockDocEditor::placePanel(QFrame *panel, int left, int width)
{
    const int rowHeight = DBGridEh1->verticalHeader()->defaultSectionSize();
    const int row = std::max(0, DBGridEh1->selectedRow() - DBGridEh1->verticalHeader()->visualIndexAt(0));
    const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
    const int top = gridTop.y() + DBGridEh1->horizontalHeader()->height() + rowHeight * (row + 1) + 2;
    panel->setGeometry(left, top, width > 0 ? width : panel->width(), panel->height());
    panel->raise();
}

bool StockDocEditor::lineKey(QKeyEvent *e)
{
    if (!m_lines)
        return false;
    const int col = DBGridEh1->selectedColumn();
    const int stockCol = m_desc.transfer() ? 4 : 8;
    if (col != 0)
        Panel_tishi->hide();
    if (col == stockCol) {
        const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
        placePanel(Panel_sl_tishi,
            gridTop.x() + DBGridEh1->verticalHeader()->width() + DBGridEh1->columnViewportPosition(col), 0);
        Panel_sl_tishi->show();
        Action_zl_sl_tishiExecute();
    } else {
        Panel_sl_tishi->hide();
    }
    if (e->key() == Qt::Key_Down) {
        if (col == 0) {
            showGoodsPanel();
            return true;
        }
        DBGridEh1->setSelectedColumn(0);
        return false;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (col == 0) {
        goodsLookUp();
        return true;
    }
    // Enter path: column -> (recalculate,) next column.
    struct Step
    {
        int next;
        bool recalc;
    };
    static const QHash<int, Step> transfer { { 3, { 4, false } }, { 4, { 5, true } }, { 5, { 6, true } },
        { 6, { 7, true } }, { 7, { 8, false } }, { 8, { 9, false } }, { 9, { 10, false } }, { 10, { 11, false } },
        { 11, { 12, true } }, { 12, { 13, true } }, { 13, { 17, true } }, { 17, { 21, true } },
        { 21, { 22, false } }, { 22, { 23, false } }, { 23, { 24, false } }, { 24, { 25, false } } };
    static const QHash<int, Step> count { { 3, { 4, false } }, { 4, { 7, false } }, { 7, { 8, false } },
        { 8, { 9, true } }, { 9, { 10, true } }, { 10, { 12, true } }, { 12, { 14, true } }, { 14, { 15, false } },
        { 15, { 16, false } }, { 16, { 17, false } } };
    const int last = m_desc.transfer() ? 25 : 17;
    if (col == last) {
        Action_rowaddExecute();
        return true;
    }
    const auto &steps = m_desc.transfer() ? transfer : count;
    if (!steps.contains(col))
        return false;
    const Step s = steps.value(col);
    if (s.recalc)
        Action_mouse_clickExecute();
    DBGridEh1->setSelectedColumn(s.next);
    return true;
}

void StockDocEditor::goodsLookUp()
{
    QString text = lineText(QStringLiteral("h_code"));
    text.remove(QLatin1Char('\''));
    const int n = query_value(
        QStringLiteral("select count(1) as zhi from zl_hp H where H.bit_en=1 ") + QString::fromLatin1(kGoodsCondition),
        goods_binds(text))
                      .toInt();
    if (n == 0) {
        Panel_tishi->hide();
        msg::information(this, kHint, QStringLiteral("货品编码不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    DM->adoq_zl_hp_tishi.close();
    DM->adoq_zl_hp_tishi.open(
        QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,H.h_color,H.h_chima,H.h_jia_cg_can h_danjia,"
                       "H.kc_sl from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid ")
            + QString::fromLatin1(kGoodsCondition) + QStringLiteral(" order by H.h_code "),
        goods_binds(text));
    if (n == 1) {
        DM->adoq_zl_hp_tishi.first();
        Action_zl_hp_fillExecute();
        return;
    }
    showGoodsPanel();
}

void StockDocEditor::showGoodsPanel()
{
    const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
    placePanel(Panel_tishi, gridTop.x() + 10, 510);
    Panel_tishi->show();
    const QStringList titles { QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("型号") };
    for (int c = 0; c < DBGridEh_tishi->columnCount(); ++c) {
        const QString f = DBGridEh_tishi->columnFieldName(c).toLower();
        bool visible = f != QLatin1String("h_jldw") && f != QLatin1String("h_chima");
        // The stock-taking's hint hides colour and stock while the switches are off.
        if (!m_desc.transfer() && ((f == QLatin1String("h_color") && !hint_show_color)
                                      || (f == QLatin1String("kc_sl") && !hint_show_stock)))
            visible = false;
        DBGridEh_tishi->setColumnVisible(c, visible);
        if (c < titles.size())
            DBGridEh_tishi->setColumnTitle(c, titles[c]);
        else if (f == QLatin1String("h_color"))
            DBGridEh_tishi->setColumnTitle(c, QStringLiteral("颜色"));
        else if (f == QLatin1String("kc_sl"))
            DBGridEh_tishi->setColumnTitle(c, QStringLiteral("库存"));
        else if (f == QLatin1String("h_danjia"))
            DBGridEh_tishi->setColumnTitle(c, QStringLiteral("参考价"));
    }
    DBGridEh_tishi->setFocus();
    if (DM->adoq_zl_hp_tishi.isOpen() && !DM->adoq_zl_hp_tishi.isEmpty() && !DBGridEh_tishi->currentIndex().isValid())
        DBGridEh_tishi->setCurrentIndex(DBGridEh_tishi->model()->index(0, 0));
}

void StockDocEditor::Action_zl_hp_tishiExecute()
{
    ensureLineEditing();
    const int col = DBGridEh1->selectedColumn();
    if (col == (m_desc.transfer() ? 4 : 8)) {
        Action_zl_sl_tishiExecute();
        Panel_sl_tishi->show();
    }
    if (col != 0) {
        Panel_tishi->hide();
        return;
    }
    QString text = lineText(QStringLiteral("h_code"));
    text.remove(QLatin1Char('\''));
    DM->adoq_zl_hp_tishi.close();
    DM->adoq_zl_hp_tishi.open(
        QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,H.h_color,H.h_chima,H.h_jia_cg_can h_danjia,"
                       "H.kc_sl from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid ")
            + QString::fromLatin1(kGoodsCondition) + QStringLiteral(" order by H.h_code "),
        goods_binds(text));
    showGoodsPanel();
}

void StockDocEditor::Action_zl_sl_tishiExecute()
{
    const QString code = lineText(QStringLiteral("h_code"));
    if (code.isEmpty())
        return;
    DM->adoq_sl_tishi.close();
    DM->adoq_sl_tishi.open(
        QStringLiteral("select ck_name,hk_name,kc_sl from vjxc_kucun_zhu where h_code=? order by ck_name,hk_name"),
        { code });
}

void StockDocEditor::Action_zl_hp_fillExecute()
{
    auto refuse = [this](const QString &status) {
        Panel_err->setText(status);
        msg::information(this, kHint, status + QStringLiteral("！"));
    };
    if (combox_kid->currentText().isEmpty())
        return refuse(QStringLiteral("供应商不能为空"));
    if (m_desc.transfer()) {
        if (combox_ckid->currentText().isEmpty())
            return refuse(QStringLiteral("调出仓库不能为空"));
        if (combox_hkid->currentText().isEmpty())
            return refuse(QStringLiteral("调出属性不能为空"));
        if (combox_ckid_m->currentText().isEmpty())
            return refuse(QStringLiteral("调入仓库不能为空"));
        if (combox_hkid_m->currentText().isEmpty())
            return refuse(QStringLiteral("调入属性不能为空"));
    } else if (combox_ckid->currentText().isEmpty()) {
        return refuse(QStringLiteral("仓库不能为空"));
    }
    ensureLineEditing();
    db::Dataset &hint = DM->adoq_zl_hp_tishi;
    if (!hint.isOpen() || hint.isEmpty() || hint.currentRow() < 0) {
        Panel_tishi->hide();
        msg::information(this, kHint, QStringLiteral("货品编码不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    auto t = [&hint](const char *f) { return hint.field(QString::fromLatin1(f)).toString(); };
    const QString price = t("h_danjia");
    fillLine(t("h_code"), t("h_name"), t("h_xh"), t("h_jldw"), t("h_color"), t("h_chima"),
        price.isEmpty() ? QStringLiteral("0") : price, false);
}

void StockDocEditor::Action_zl_hp_fill_xuanzeExecute(QObject *)
{
    PickedGoods g;
    if (!picked_goods(&g, this)) {
        Panel_tishi->hide();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    ensureLineEditing();
    fillLine(g.h_code, g.h_name, g.h_xh, g.h_jldw, g.h_color, g.h_chima, line_math::text(g.h_jia_cg_can), true);
}

void StockDocEditor::fillLine(const QString &code, const QString &name, const QString &model, const QString &unit,
    const QString &colour, const QString &size, const QString &refPrice, bool fromPicker)
{
    setLineValue(QStringLiteral("h_code"), code);
    setLineValue(QStringLiteral("h_name"), name);
    setLineValue(QStringLiteral("h_xh"), model);
    setLineValue(QStringLiteral("h_dj_zl"), line_math::number(refPrice));
    if (m_desc.transfer()) {
        // Units of the goods, its attributes, the default unit and the last
        // transfer price and discount of the goods.
        fill_picklist(DBGridEh1, 3, &DM->adoq_pub, goods_units::pick_list_sql(), { code, code });
        const QString attrs = QStringLiteral("select HK.name zhi from zl_hk HK,zl_hp_hk HHK,zl_hp H where "
                                             "HHK.hid=H.autoid and HHK.hkid=HK.autoid and H.h_code=? order by HHK.autoid");
        fill_picklist(DBGridEh1, 8, &DM->adoq_pub, attrs, { code });
        fill_picklist(DBGridEh1, 10, &DM->adoq_pub, attrs, { code });
        db::Dataset &pub = DM->adoq_pub;
        pub.open(QStringLiteral("select J.name jy_h_jldw,HJ.bv from zl_h_jldw J,zl_hp_hj HJ,zl_hp H where "
                                "HJ.bit_en=1 and HJ.bit_xs=1 and HJ.hid=H.autoid and HJ.hjid=J.autoid and H.h_code=? "
                                "order by HJ.autoid"),
            { code });
        QString defUnit = unit, ratio = QStringLiteral("1");
        if (!pub.isEmpty() && !pub.value(0, 0).toString().isEmpty()) {
            defUnit = pub.value(0, 0).toString();
            ratio = pub.value(0, 1).toString();
        }
        pub.open(QStringLiteral("select M.jy_h_dj,M.zk_bl from jxc_kc_db_mx M,jxc_kc_db_zhu ZH,zl_hp H where "
                                "M.dh=ZH.dh and M.hid=H.autoid and H.h_code=? order by ZH.rq desc, M.autoid desc limit 1"),
            { code });
        QString price = QStringLiteral("0"), discount = QStringLiteral("100");
        if (!pub.isEmpty()) {
            price = pub.value(0, 0).toString();
            discount = pub.value(0, 1).toString();
        }
        setLineValue(QStringLiteral("jy_h_jldw"), defUnit);
        setLineValue(QStringLiteral("jy_h_bv"), line_math::number(ratio, 1));
        setLineValue(QStringLiteral("ck_name"), combox_ckid->currentText());
        setLineValue(QStringLiteral("hk_name"), combox_hkid->currentText());
        setLineValue(QStringLiteral("ck_name_m"), combox_ckid_m->currentText());
        setLineValue(QStringLiteral("hk_name_m"), combox_hkid_m->currentText());
        setLineValue(QStringLiteral("jy_h_dj"), line_math::number(price));
        setLineValue(QStringLiteral("zk_bl"), fromPicker ? 100.0 : line_math::number(discount, 100));
        for (const char *f : { "jy_h_sl", "h_dj", "h_sl", "h_je", "zk_dj", "zk_je", "T_lv", "t_dj", "t_je", "HT_je" })
            setLineValue(QString::fromLatin1(f), 0.0);
    } else {
        setLineValue(QStringLiteral("h_jldw"), unit);
        setLineValue(QStringLiteral("h_color"), colour);
        setLineValue(QStringLiteral("h_chima"), size);
        setLineValue(QStringLiteral("hk_name"), default_cg_hkname);
        setLineValue(QStringLiteral("ck_name"),
            combox_ckid->currentText().isEmpty() ? default_cg_ckname : combox_ckid->currentText());
        for (const char *f : { "kc_sl", "pd_sl", "h_dj", "h_sl", "h_je" })
            setLineValue(QString::fromLatin1(f), 0.0);
    }
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(3);
    Panel_tishi->hide();
}

void StockDocEditor::Action_mouse_clickExecute()
{
    if (!m_lines || m_lines->currentRow() < 0)
        return;
    auto n = [this](const char *f, double empty = 0) {
        return line_math::number(lineText(QString::fromLatin1(f)), empty);
    };
    if (!m_desc.transfer()) {
        // The stock-taking's difference: counted minus book, at the price.
        const double diff = n("pd_sl") - n("kc_sl");
        setLineValue(QStringLiteral("h_sl"), diff);
        setLineValue(QStringLiteral("h_je"), diff * n("h_dj"));
        return;
    }
    if (!m_lines->isEditing())
        return;
    const goods_units::Conversion unit
        = goods_units::conversion(lineText(QStringLiteral("h_code")), lineText(QStringLiteral("jy_h_jldw")));
    const QString &kind = unit.kind;
    const double ratio = unit.ratio;
    line_math::Line l;
    l.jy_h_bv = n("jy_h_bv");
    l.jy_h_sl = n("jy_h_sl");
    l.jy_h_dj = n("jy_h_dj");
    l.h_sl = n("h_sl");
    l.h_dj = n("h_dj");
    l.zk_bl = n("zk_bl");
    l.T_lv = n("T_lv");
    line_math::convert(l, kind, ratio);
    line_math::amounts(l);
    if (kind == line_math::fixedRatio() || kind == line_math::noRatio())
        setLineValue(QStringLiteral("jy_h_bv"), l.jy_h_bv);
    if (kind == line_math::fixedRatio() || kind == line_math::floatingRatio()) {
        setLineValue(QStringLiteral("h_sl"), l.h_sl);
        setLineValue(QStringLiteral("h_dj"), l.h_dj);
    }
    setLineValue(QStringLiteral("h_je"), l.h_je);
    setLineValue(QStringLiteral("zk_dj"), l.zk_dj);
    setLineValue(QStringLiteral("zk_je"), l.zk_je);
    setLineValue(QStringLiteral("t_dj"), l.t_dj);
    setLineValue(QStringLiteral("t_je"), l.t_je);
    setLineValue(QStringLiteral("HT_je"), l.HT_je);
}

void StockDocEditor::Action_rowaddExecute()
{
    if (!m_lines || !m_lines->isOpen())
        return;
    m_lines->appendRow();
    DBGridEh1->setFocus();
    setLineValue(m_desc.transfer() ? QStringLiteral("jy_h_sl") : QStringLiteral("h_sl"), 0.0);
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(m_lines->currentRow(), 0));
}

void StockDocEditor::Action_rowdelExecute()
{
    if (m_lines && m_lines->isOpen() && !m_lines->isEmpty())
        m_lines->removeRow(m_lines->currentRow());
}
