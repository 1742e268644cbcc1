/*
 * One window class for five fixed reports, told apart by the kind given to the constructor. The
 * constructor picks the dataset of a data module and builds the controls that kind needs; the
 * first show fills the lists, runs the query, loads the print template and applies the rights.
 * Each query goes from the controls through buildSql, which collects text and bound values
 * together, into the dataset, and Action_show_set then arranges the grid. Printing, preview and
 * design pass that same dataset to the report runner, while the export works from the grid.
 */
#include "reports/FixedRep.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/TDM_A.h"
#include "core/TDM_JXC_CG.h"
#include "core/TDM_JXC_XS.h"
#include "database/Dataset.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/LookupBox.h"
#include "platform/Mnemonics.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportRunner.h"
#include "reports/RepColumnSettings.h"
#include "reports/RepSql.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct KindInfo
{
    const char *cls;
    const char *caption;
    const char *layout; // empty: fixed columns
    // Template file name, loaded by Action_show; stored as UTF-8 because of the Chinese names.
    const char *tpl;
    // When true, applyRights disables the commands the right_* flags refuse. It touches N_select
    // and N_excel, which buildWindow does not create for the two document kinds, so those rows
    // must stay false unless the menu changes too.
    bool rights;
    // Decides whether buildWindow adds the column settings button and menu entry.
    bool colset;
};

// The kind's number picks the row, so the rows must stand in the order of FixedRep::Kind, and a
// new kind needs a row at its own position. The table is static, so the returned reference stays
// valid.
const KindInfo &info(FixedRep::Kind k)
{
    static const KindInfo infos[] = {
        { "Tfrm_a_bankrep", "银行存取款报表", "a_bankrep", "A银行存取款报表.frf", true, true },
        { "Tfrm_a_rijirep", "现金银行日记账", "a_rijirep", "A现金银行日记账.frf", true, true },
        { "Tfrm_a_rijiyu", "账户余额表", "", "A账户余额表.frf", false, false },
        { "Tfrm_jxc_cg_zhu_rep", "采购单据表", "jxc_cg_rk_select", "JXC_CG_zhu_rep.frf", false, false },
        { "Tfrm_jxc_xs_zhu_rep", "销售单据表", "jxc_xs_ck_select", "JXC_XS_ZHU_REP.frf", false, false },
    };
    return infos[static_cast<int>(k)];
}

} // namespace

QString FixedRep::className(Kind kind)
{
    return QString::fromLatin1(info(kind).cls);
}

FixedRep::FixedRep(Kind kind, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_kind(kind)
{
    // Closing the window deletes it, and the destructor then closes the dataset.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(form_variable_name(className(kind)));
    setWindowTitle(QString::fromUtf8(info(kind).caption));
    // The dataset is borrowed from the data module, not owned. It has to be chosen before
    // buildWindow, which sets its cursor mode and connects it to the grid.
    switch (kind) {
    case Kind::Bank:
        m_ds = &DM_A->adoq_a_bankrep;
        break;
    case Kind::Journal:
        m_ds = &DM_A->adoq_a_rijirep;
        break;
    case Kind::Balance:
        m_ds = &DM_A->adoq_a_rijiyu;
        break;
    case Kind::PurchaseDocs:
        m_ds = &DM_JXC_CG->adoq_jxc_cg_zhu_rep;
        break;
    case Kind::SalesDocs:
        m_ds = &DM_JXC_XS->adoq_jxc_xs_zhu_rep;
        break;
    }
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());
    buildWindow();
    new EnterMovesFocus(this);
    resize(1000, 600);
}

FixedRep::~FixedRep()
{
    // The data module outlives the window: a closed report gives back its rows.
    if (m_ds)
        m_ds->close();
}

// Empty for the balance report, whose two columns are set directly in Action_show_set.
QString FixedRep::layoutName() const
{
    return QString::fromLatin1(info(m_kind).layout);
}

// col counts pairs of label and field, not grid columns: pair 2 puts its label in grid column 4
// and its box in column 5. The box is editable because a condition may be typed freely as well as
// picked.
QComboBox *FixedRep::addCombo(QGridLayout *g, int row, int col, const QString &label, const char *name)
{
    auto *b = new QComboBox(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(true);
    g->addWidget(new QLabel(label, this), row, col * 2);
    g->addWidget(b, row, col * 2 + 1);
    return b;
}

// Uses the same pair counting as addCombo, so edits and boxes can share a row.
QLineEdit *FixedRep::addEdit(QGridLayout *g, int row, int col, const QString &label, const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    g->addWidget(new QLabel(label, this), row, col * 2);
    g->addWidget(e, row, col * 2 + 1);
    return e;
}

void FixedRep::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Makes a tool button whose click runs the handler inside run_action. The handler pointer is
    // captured by value, since the click comes long after this function has returned.
    auto button = [this](const char *name, const QString &text, void (FixedRep::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), &FixedRep::Action_select);
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), &FixedRep::Action_chong);
    ToolBar1->addSeparator();
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), &FixedRep::Action_print);
    // Built by hand because Action_excel returns a QString and so does not fit the void handler
    // type that the helper takes. The menu entry N_excel is connected directly for the same
    // reason.
    tb_excel = new QToolButton(ToolBar1);
    tb_excel->setObjectName(QStringLiteral("tb_excel"));
    tb_excel->setText(QStringLiteral("导出[&E]"));
    connect(tb_excel, &QToolButton::clicked, this, [this] { run_action(this, [&] { Action_excel(); }); });
    ToolBar1->addWidget(tb_excel);
    if (info(m_kind).colset)
        tb_set = button("tb_set", QStringLiteral("列设置"), &FixedRep::Action_col_set);
    ToolBar1->addSeparator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), &FixedRep::Action_close);
    // Comes after the last button is made, since 重置 and 退出 both ask for the letter C.
    mnemonics::resolve(this, { tb_close }); // 退出 keeps Alt+C as in every window
    v->addWidget(ToolBar1);

    // One menu serves two places: the arrow of the print button and the right click on the grid.
    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, void (FixedRep::*handler)()) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        return a;
    };
    const bool docs = m_kind == Kind::PurchaseDocs || m_kind == Kind::SalesDocs;
    // The purchase and sales windows offer query and export on the toolbar only, so N_select and
    // N_excel are not created for them.
    if (!docs) {
        N_select = item("N_select", QStringLiteral("查询"), &FixedRep::Action_select);
        N_excel = PopupMenu_print->addAction(QStringLiteral("导出"));
        N_excel->setObjectName(QStringLiteral("N_excel"));
        connect(N_excel, &QAction::triggered, this, [this] { run_action(this, [&] { Action_excel(); }); });
        PopupMenu_print->addSeparator();
    }
    N_print = item("N_print", QStringLiteral("打印"), &FixedRep::Action_print);
    N_prive = item("N_prive", QStringLiteral("预览"), &FixedRep::Action_prieve);
    N_sheji = item("N_sheji", QStringLiteral("设计"), &FixedRep::Action_sheji);
    if (info(m_kind).colset) {
        PopupMenu_print->addSeparator();
        N_colset = item("N_colset", QStringLiteral("列设置"), &FixedRep::Action_col_set);
    }
    tb_print->setMenu(PopupMenu_print);
    // A click on the button itself prints at once; only the arrow beside it opens the menu.
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);

    auto *box = new QGroupBox(QStringLiteral("过滤条件"), this);
    auto *g = new QGridLayout(box);
    // The balance report sums everything up to the end date and so has no start date. Other
    // methods test dtp_begrq before using it.
    if (m_kind != Kind::Balance) {
        g->addWidget(new QLabel(QStringLiteral("起始日期："), this), 0, 0);
        dtp_begrq = new DateEdit(QDate::currentDate(), this);
        dtp_begrq->setObjectName(QStringLiteral("dtp_begrq"));
        g->addWidget(dtp_begrq, 0, 1);
    }
    // The dates take pairs 0 and 1 of the first row in all kinds, which is why the fields below
    // begin at pair 2 there.
    g->addWidget(new QLabel(QStringLiteral("终止日期："), this), 0, 2);
    dtp_endrq = new DateEdit(QDate::currentDate(), this);
    dtp_endrq->setObjectName(QStringLiteral("dtp_endrq"));
    g->addWidget(dtp_endrq, 0, 3);
    switch (m_kind) {
    case Kind::Bank:
        Edit_dh = addEdit(g, 0, 2, QStringLiteral("单据编号："), "Edit_dh");
        combox_zhid_c = addCombo(g, 1, 0, QStringLiteral("转出账户："), "combox_zhid_c");
        combox_zhid_r = addCombo(g, 1, 1, QStringLiteral("转入账户："), "combox_zhid_r");
        Edit_zhaiyao = addEdit(g, 1, 2, QStringLiteral("摘要备注："), "Edit_zhaiyao");
        break;
    case Kind::Journal:
        Edit_dh = addEdit(g, 0, 2, QStringLiteral("单据编号："), "Edit_dh");
        combox_zhid = addCombo(g, 0, 3, QStringLiteral("账户名称："), "combox_zhid");
        combox_fsid = addCombo(g, 1, 0, QStringLiteral("结算方式："), "combox_fsid");
        Edit_zhaiyao = addEdit(g, 1, 1, QStringLiteral("摘要备注："), "Edit_zhaiyao");
        combox_wid = addCombo(g, 1, 2, QStringLiteral("网点："), "combox_wid");
        combox_yw_kind = addCombo(g, 1, 3, QStringLiteral("类型："), "combox_yw_kind");
        // The blank first entry means no condition on the type. buildSql compares the other texts
        // with = and not with like, so each must equal the yw_kind value in the data exactly.
        combox_yw_kind->addItems({ QString(), QStringLiteral("期初金额"), QStringLiteral("采购预付"),
            QStringLiteral("采购付款"), QStringLiteral("销售预收"), QStringLiteral("销售收款"),
            QStringLiteral("现金银行"), QStringLiteral("费用开支"), QStringLiteral("其他收入") });
        break;
    case Kind::Balance:
        combox_zhid = addCombo(g, 0, 2, QStringLiteral("账户名称："), "combox_zhid");
        combox_wid = addCombo(g, 0, 3, QStringLiteral("网点："), "combox_wid");
        break;
    case Kind::PurchaseDocs:
    case Kind::SalesDocs:
        Edit_dh = addEdit(g, 0, 2, QStringLiteral("单据编号："), "Edit_dh");
        combox_kid = addCombo(g, 0, 3,
            m_kind == Kind::PurchaseDocs ? QStringLiteral("供应商名：") : QStringLiteral("客户名称："), "combox_kid");
        Edit_lx_info = addEdit(g, 1, 0, QStringLiteral("联系信息："), "Edit_lx_info");
        Edit_hp_info = addEdit(g, 1, 1, QStringLiteral("货品信息："), "Edit_hp_info");
        Edit_hp_info->setPlaceholderText(QStringLiteral("货品编码、名称、型号等  在此录入"));
        Edit_ry_info = addEdit(g, 1, 2, QStringLiteral("人员信息："), "Edit_ry_info");
        Edit_ry_info->setPlaceholderText(QStringLiteral("制单人、审核人、部门、办理人员、仓库   在此录入"));
        Edit_zy_info = addEdit(g, 1, 3, QStringLiteral("备注摘要："), "Edit_zy_info");
        Edit_zy_info->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
        if (m_kind == Kind::PurchaseDocs) {
            chk_ws = new QCheckBox(QStringLiteral("未结清"), this);
            chk_ws->setObjectName(QStringLiteral("chk_ws"));
            // Pair 3 ends in grid column 7, so the check box goes right after it in column 8.
            g->addWidget(chk_ws, 0, 8);
        }
        break;
    }
    // The conditions that name records filter by what is typed (a part of a
    // name finds every record holding it); an entry of the list names one.
    for (QComboBox *b : { combox_zhid_c, combox_zhid_r, combox_zhid, combox_fsid, combox_wid, combox_kid })
        if (b)
            lookup::attachCondition(b);
    v->addWidget(box);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is relative to the grid's viewport and has to be turned into screen coordinates
    // for the menu.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    m_ds->setServerCursor(true); // a year's rows stay on the server until the grid shows them
    DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    // The stretch of 1 gives the grid all the height that the toolbar and the conditions leave.
    v->addWidget(DBGridEh1, 1);
}

void FixedRep::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A show event can come again, for example after the window was hidden. Only the first one
    // opens the report; the flag is set before Action_show runs, so a show event arriving during
    // it does not start a second opening.
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_show(); });
}

// The opening step: fill the lists, set the dates to today, query, then load the template. It runs
// on the first show and again after the column settings are saved, so it must stay repeatable.
void FixedRep::Action_show()
{
    const QString accounts = QStringLiteral("select name from zl_zhanghu where bit_en=1 order by autoid");
    const QString outlets = QStringLiteral("select caption as name from csys_wd where bit_en=1 order by code");
    switch (m_kind) {
    case Kind::Bank:
        fill_combo(combox_zhid_r, accounts);
        fill_combo(combox_zhid_c, accounts);
        break;
    case Kind::Journal:
        fill_combo(combox_zhid, accounts);
        fill_combo(combox_fsid, QStringLiteral("select name from zl_fangshi where bit_en=1 order by autoid"));
        fill_combo(combox_wid, outlets);
        break;
    case Kind::Balance:
        fill_combo(combox_zhid, accounts);
        fill_combo(combox_wid, outlets);
        break;
    case Kind::PurchaseDocs:
        fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_gys where bit_en=1 order by k_code"));
        break;
    case Kind::SalesDocs:
        fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_kehu where bit_en=1 order by k_code"));
        break;
    }
    // The comma puts both calls under the one if, so without a start date box neither runs.
    if (dtp_begrq)
        dtp_begrq->setDate(QDate::currentDate()), dtp_begrq->setFocus();
    dtp_endrq->setDate(QDate::currentDate());
    Action_select();
    m_report->loadTemplate(QString::fromUtf8(info(m_kind).tpl));
    applyRights();
}

// Only ever disables, never enables again. Where a command has both a button and a menu entry, the
// two are switched off together, because either one starts the same action.
void FixedRep::applyRights()
{
    if (!info(m_kind).rights)
        return;
    if (!right_select)
        tb_select->setEnabled(false), N_select->setEnabled(false);
    if (!right_excel)
        tb_excel->setEnabled(false), N_excel->setEnabled(false);
    if (!right_print)
        tb_print->setEnabled(false), N_print->setEnabled(false);
    if (!right_sheji)
        N_sheji->setEnabled(false);
    // tb_set is tested because only kinds with column settings have it; N_colset is created under
    // the same condition.
    if (!right_colset && tb_set)
        tb_set->setEnabled(false), N_colset->setEnabled(false);
}

// Builds one half of the document list: deliveries, or returns when the flag is set. Sales returns
// read jxc_xs_th_zhu and jxc_xs_th_mx. The marks in the text are positional, so every condition
// must add its values to binds in the same order as it adds its text.
QString FixedRep::documentsSql(bool returns, QVariantList &binds) const
{
    const bool sales = m_kind == Kind::SalesDocs;
    const QString base = sales ? (returns ? QStringLiteral("jxc_xs_th") : QStringLiteral("jxc_xs_ck"))
                               : (returns ? QStringLiteral("jxc_cg_th") : QStringLiteral("jxc_cg_rk"));
    // Placed before each amount column. A return of 100 is listed as -100, so the footers of the
    // combined list show net sums.
    const QString sign = returns ? QStringLiteral("-") : QString();
    // The join with the detail lines repeats a document once per line, and distinct folds these
    // into one row again. It works because only header columns are selected; adding a detail
    // column would split a document into several rows.
    QString q
        = QStringLiteral("select distinct ZH.dh,ZH.rq,K.caption k_name,ZH.lxr,Zh.tel,Zh.fp_no,Zh.fk_rq,%1Zh.h_je h_je,"
                         "%1Zh.t_je t_je,%1Zh.zk_je zk_je,%1Zh.ys_je ys_je,"
                         "W.name wd,U.username,SH.username shname,Zh.shrq,Zh.zhaiyao,%1Zh.ss_je ss_je,%1Zh.ws_je ws_je,"
                         "%1ZH.dhzk_je dhzk_je ")
              .arg(sign);
    // Outer joins keep a document that has no lines, or whose lines name no known product.
    q += QStringLiteral(
        " from %1_zhu ZH  LEFT OUTER JOIN %1_mx M ON zh.dh= M.dh LEFT OUTER JOIN zl_hp H ON M.hid= H.autoid")
             .arg(base);
    q += sales ? QStringLiteral(" INNER JOIN zl_qy_kehu K ON zh.kid = K.autoid ")
               : QStringLiteral(" INNER JOIN zl_qy_gys K ON zh.kid = K.autoid ");
    q += QStringLiteral(
        " INNER JOIN csys_wd W ON zh.wid = W.autoid  LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
        " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid  LEFT OUTER JOIN zl_ck C ON M.ckid = C.autoid "
        " INNER JOIN csys_user U ON ZH.uid = U.autoid  LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
        " where 1=1");
    q += QStringLiteral(" and Zh.rq>=? and Zh.rq<=?");
    // The times make both days count in full: the same date in both boxes covers 00:00:00 to
    // 23:59:59 of that day.
    binds << QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00"))
          << QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59"));
    // Only the purchase window has this box, hence the test for null first. It keeps documents
    // whose ws_je is not zero.
    if (chk_ws && chk_ws->isChecked())
        q += QStringLiteral(" and ZH.ws_je<>0 ");
    append_contains(q, binds, QStringLiteral(" and Zh.dh like ?"), Edit_dh->text());
    append_named(q, binds, QStringLiteral("K.caption"), combox_kid);
    // The brackets around the alternatives are needed because and binds tighter than or. Without
    // them a match on the phone column alone would bring in documents outside the chosen dates.
    append_contains(
        q, binds, QStringLiteral(" and (Zh.lxr like ? or Zh.tel like ? or Zh.fp_no like ?)"), Edit_lx_info->text());
    // Filters on the lines' products, yet selects documents: one matching line is enough, and the
    // amounts shown are still those of the whole document.
    append_contains(q, binds,
        QStringLiteral(" and (H.h_code like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ? or H.h_pym like ?"
                       " or H.h_color like ?)"),
        Edit_hp_info->text());
    append_contains(q, binds,
        QStringLiteral(
            " and (BM.name like ? or U.username like ? or SH.username like ? or Y.y_name like ? or C.name like ?)"),
        Edit_ry_info->text());
    append_contains(q, binds, QStringLiteral(" and (Zh.zhaiyao like ? or M.h_memo like ?)"), Edit_zy_info->text());
    return q;
}

// Returns the query text and fills binds for the current kind without touching the dataset. The
// caller must pass an empty list, because the values are matched to the marks by position.
QString FixedRep::buildSql(QVariantList &binds) const
{
    const QString begin = dtp_begrq ? dtp_begrq->isoText() + QStringLiteral(" 00:00:00") : QString();
    const QString end = dtp_endrq->isoText() + QStringLiteral(" 23:59:59");
    QString q;
    switch (m_kind) {
    case Kind::Bank:
        q = QStringLiteral(
            "select ZH.dh,ZH.rq,ZH.fp_no,Zh.zhaiyao,Zh.je,C.name zh_name_c,R.Name zh_name_r,U.username,"
            "SH.username shname,ZH.shrq from a_bank_zhu ZH "
            " LEFT OUTER JOIN zl_zhanghu C ON ZH.zhid_c= C.autoid INNER JOIN zl_zhanghu R  ON zh.zhid_r = R.autoid "
            " INNER JOIN csys_user U ON ZH.uid = U.autoid  LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
            " where 1=1");
        // Limits the transfers to outlets whose code starts with cur_wcode: with "01" the codes
        // "01" and "0102" pass. Its mark comes before the dates in the text, so its value is bound
        // before begin and end.
        q += QStringLiteral(" and exists (select 1 from csys_wd where autoid=zh.wid and code like ?)");
        binds << QString(cur_wcode + QLatin1Char('%'));
        q += QStringLiteral(" and Zh.rq>=? and Zh.rq<=?");
        binds << begin << end;
        append_contains(q, binds, QStringLiteral(" and Zh.dh like ?"), Edit_dh->text());
        append_named(q, binds, QStringLiteral("R.name"), combox_zhid_r);
        append_named(q, binds, QStringLiteral("C.name"), combox_zhid_c);
        append_contains(q, binds, QStringLiteral(" and Zh.zhaiyao like ?"), Edit_zhaiyao->text());
        break;
    case Kind::Journal: {
        // Each row's running balance is the account's balance after that
        // row, in one stable order of the whole account (time, number, kind,
        // amounts, ...), computed before any condition chooses rows: rows
        // of one time each show their own balance, and the list is shown in
        // that same order (seq).
        q = QStringLiteral(
            "select ZH.zhname,ZH.rq,ZH.dh,Zh.yw_kind,ZH.zhaiyao,ZH.je_r,ZH.je_c, '借' as fangxiang,ZH.je_yu,"
            "wname,fsname  from (select B.*,"
            "sum(B.je_r-B.je_c) over (partition by B.zhname order by B.rq,B.dh,B.yw_kind,B.je_r,B.je_c,B.zhaiyao,B.wname,B.fsname "
            "rows between unbounded preceding and current row) as je_yu,"
            "row_number() over (partition by B.zhname order by B.rq,B.dh,B.yw_kind,B.je_r,B.je_c,B.zhaiyao,B.wname,B.fsname) as seq "
            "from va_rijirep B) ZH  where 1=1");
        // Stands outside the inner query on purpose. With movements of +100, -30 and +50 the
        // balances are 100, 70 and 120; a list starting at the third still shows 120 and not 50.
        q += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
        binds << begin << end;
        append_contains(q, binds, QStringLiteral(" and ZH.dh like ?"), Edit_dh->text());
        append_named(q, binds, QStringLiteral("ZH.zhname"), combox_zhid);
        append_named(q, binds, QStringLiteral("ZH.fsname"), combox_fsid);
        append_outlet(q, binds, QStringLiteral("ZH.wcode"), combox_wid);
        if (!combox_yw_kind->currentText().isEmpty()) {
            q += QStringLiteral(" and ZH.yw_kind = ?");
            binds << combox_yw_kind->currentText();
        }
        append_contains(q, binds, QStringLiteral(" and Zh.zhaiyao like ?"), Edit_zhaiyao->text());
        // seq starts at 1 for each account, so it gives a useful order only after the account
        // name.
        q += QStringLiteral(" order by ZH.zhname,ZH.seq");
        break;
    }
    case Kind::Balance: {
        // One row per account: receipts of 150 and payments of 50 up to the end date give 100. The
        // conditions must be added before the group by clause.
        q = QStringLiteral("select zhname, sum(je_r-je_c) je_yu  from va_rijirep  where 1=1 and rq<=?");
        binds << end;
        append_named(q, binds, QStringLiteral("zhname"), combox_zhid);
        append_outlet(q, binds, QStringLiteral("wcode"), combox_wid);
        q += QStringLiteral(" group by zhname");
        break;
    }
    case Kind::PurchaseDocs:
    case Kind::SalesDocs:
        // Both halves have the same columns and add the same conditions with the same values, so
        // the bind list fits whichever half is built first. union all keeps every row of both
        // without comparing them.
        q = documentsSql(false, binds) + QStringLiteral(" union all ") + documentsSql(true, binds);
        break;
    }
    return q;
}

void FixedRep::Action_select()
{
    // If a typed date is refused, the old rows and the old query stay as they are.
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    QVariantList binds;
    const QString q = buildSql(binds);
    // Stored before the query opens, so after a failure they describe the query that was tried.
    m_lastSql = q;
    m_lastBinds = binds;
    m_ds->close();
    m_ds->open(q, binds); // not caught: a refusal reaches the standard error box
    // Has to follow the opening, since the columns it arranges come from the result. If open
    // throws, this step is skipped.
    Action_show_set();
}

// The column numbers count from 0 through the select lists in buildSql and documentsSql, so a
// column added or moved there needs its footers changed here.
void FixedRep::Action_show_set()
{
    DBGridEh1->clearFooters();
    switch (m_kind) {
    case Kind::Balance:
        DBGridEh1->setColumnTitle(0, QStringLiteral("账户名称"));
        DBGridEh1->setLayoutWidth(0, 242);
        DBGridEh1->setColumnTitle(1, QStringLiteral("余额"));
        DBGridEh1->setLayoutWidth(1, 164);
        DBGridEh1->setFooters({ 1 });
        return;
    case Kind::Bank:
        column_layout::apply(DBGridEh1, layoutName());
        DBGridEh1->setFooters({ 4 });
        return;
    case Kind::Journal:
        column_layout::apply(DBGridEh1, layoutName());
        // Totals receipts and payments, je_r and je_c. The running balance in column 8 gets no
        // total, as adding up balances has no meaning.
        DBGridEh1->setFooters({ 5, 6 });
        return;
    case Kind::PurchaseDocs:
    case Kind::SalesDocs:
        // The query lists' layout files (they write them when missing; so
        // does this window, from its own grid of the same 19 columns).
        column_layout::apply(DBGridEh1, layoutName());
        // The seven amount columns: 7 to 10 are h_je, t_je, zk_je and ys_je, and 16 to 18 are
        // ss_je, ws_je and dhzk_je.
        DBGridEh1->setFooters({ 7, 8, 9, 10, 16, 17, 18 });
        return;
    }
}

// Resets conditions without querying, so the grid keeps its rows until the next Action_select.
// Each kind creates only some of these fields, hence the null tests.
void FixedRep::Action_chong()
{
    if (dtp_begrq)
        dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    for (QLineEdit *e : { Edit_dh, Edit_zhaiyao, Edit_lx_info, Edit_hp_info, Edit_ry_info, Edit_zy_info })
        if (e)
            e->clear();
    // Typed text and chosen entry are both cleared, since an editable box can hold text that
    // belongs to no entry.
    for (QComboBox *b :
        { combox_zhid_c, combox_zhid_r, combox_zhid, combox_fsid, combox_wid, combox_yw_kind, combox_kid })
        if (b)
            b->setEditText(QString()), b->setCurrentIndex(-1);
}

bool FixedRep::printTo(QPrinter *printer)
{
    // The runner is given the dataset before every output, so it works on the rows of the latest
    // query. The template comes from Action_show, so the window has to have been opened first.
    m_report->setDataset(m_ds);
    return m_report->print(printer);
}

bool FixedRep::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}

void FixedRep::Action_print()
{
    printTo(nullptr);
}

void FixedRep::Action_prieve()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void FixedRep::Action_sheji()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

// Exports what the grid shows, with its column layout, and does not use the print template.
QString FixedRep::Action_excel()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

// exec blocks until the dialog is done, so the dialog on the stack outlives its callbacks.
// Reopening also puts the dates back to today and queries again.
void FixedRep::Action_col_set()
{
    // After saving, the window runs its whole opening step again.
    RepColumnSettings d(
        className(m_kind) + QStringLiteral("_set"), QStringLiteral("列设置"), this, DBGridEh1,
        [this] { return layoutName(); }, [this] { run_action(this, [&] { Action_show(); }); });
    d.exec();
}

void FixedRep::Action_close()
{
    // Qt defers the deletion set up by WA_DeleteOnClose until control is back in the event loop,
    // so the click handler that led here can still finish.
    close();
}
