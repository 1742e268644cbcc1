/*
 * Runs a report window driven by a RepDesc and by a definition row read from the database. The
 * first show fills the lists and runs the first query; each query then reads the chosen type's
 * row, appends the conditions with their bound values, opens the dataset and applies the column
 * layout. The row's fields stay in members, so printing, column settings and totals all work from
 * the type read last. Inputs the shape does not use stay null, and the shared routines test for
 * that. User actions enter through run_action, which also covers the first show.
 */
#include "reports/RepForm.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "database/SqlText.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"
#include "platform/Mnemonics.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportRunner.h"
#include "reports/RepColumnSettings.h"
#include "reports/RepPercentDelegate.h"
#include "reports/RepSql.h"
#include "reports/StockServe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown both when no definition row matches the typed report type and when column settings are
// asked for while no layout file name is loaded.
const QString kTypeMessage = QStringLiteral("请选择正确的报表类型");
const QString kQueryMessage = QStringLiteral("自定义查询条件：值或格式不对。日期格式为：0000-00-00。");

// A null box reads as empty text. This lets one set of condition code serve every shape, since an
// input the shape never created looks the same as one left blank.
QString text_of(const QComboBox *b)
{
    return b ? b->currentText() : QString();
}
QString text_of(const QLineEdit *e)
{
    return e ? e->text() : QString();
}

} // namespace

// The dataset comes from the descriptor's function and may be null, hence the tests here, in the
// destructor and in buildWindow(). Nothing is queried yet: the first query waits for showEvent().
RepForm::RepForm(const RepDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
{
    // Closing also deletes the window, and the destructor then closes the dataset. Nobody may keep
    // a pointer to the window past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_ds = desc.dataset ? desc.dataset() : nullptr;
    if (m_ds)
        m_ds->setServerCursor(true); // a year's rows stay on the server until the grid shows them
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    // The function is registered before any template is loaded, so a template that calls it finds
    // it there.
    if (desc.smallToBig)
        m_report->setUserFunction(report::smallToBigFunction());
    buildWindow();
    new EnterMovesFocus(this);
    resize(1000, 620);
    // The window lives in a frame of the main window's area, so the owner
    // relation is kept by hand: a document editor that opened the stock
    // report closes it when it goes.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { close(); });
}

RepForm::~RepForm()
{
    // The data module outlives the window: a closed report gives back its rows.
    if (m_ds)
        m_ds->close();
}

// Each logical column takes two grid cells, the label at col * 2 and the input at col * 2 + 1; col
// 3, for example, uses cells 6 and 7. An empty label leaves its cell free but the box keeps its
// place, so the columns stay aligned.
QComboBox *RepForm::addCombo(QGridLayout *g, int row, int col, const QString &label, const char *name, bool editable)
{
    auto *b = new QComboBox(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(editable);
    if (!label.isEmpty())
        g->addWidget(new QLabel(label, this), row, col * 2);
    g->addWidget(b, row, col * 2 + 1);
    return b;
}

QLineEdit *RepForm::addEdit(QGridLayout *g, int row, int col, const QString &label, const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    g->addWidget(new QLabel(label, this), row, col * 2);
    g->addWidget(e, row, col * 2 + 1);
    return e;
}

// Creates only the inputs that belong to the descriptor's shape and leaves the other pointers as
// they were. The lists that come from the database stay empty here; Action_show_fillExecute()
// fills them, while fixed lists such as the levels are filled at once.
void RepForm::buildWindow()
{
    const RepShape shape = m_desc.shape;
    const bool goods = shape == RepShape::Goods;
    const bool stock = shape == RepShape::Stock;
    const bool ownToolbar = goods || stock;

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The handler is a member pointer, captured by value because the lambda outlives this call.
    // Going through run_action gives buttons and menu entries the same treatment of errors.
    auto button = [this](const char *name, const QString &text, void (RepForm::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        ToolBar1->addWidget(b);
        return b;
    };
    // Both toolbar variants run the same reset. Only the object name, the text and the member that
    // holds the button differ, so code that wants the reset button must look at ToolButton2 or
    // tb_add according to the shape.
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), &RepForm::Action_selectExecute);
    if (ownToolbar)
        ToolButton2 = button("ToolButton2", QStringLiteral("重录[&Q]"), &RepForm::Action_chongExecute);
    else
        tb_add = button("tb_add", QStringLiteral("重置[&C]"), &RepForm::Action_chongExecute);
    ToolBar1->addSeparator();
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), &RepForm::Action_printExecute);
    // Wired by hand because Action_excelExecute() returns a QString and so does not fit the void
    // handler type that button() takes. The menu entry below is built by hand for the same reason.
    tb_excel = new QToolButton(ToolBar1);
    tb_excel->setObjectName(QStringLiteral("tb_excel"));
    tb_excel->setText(QStringLiteral("导出[&E]"));
    connect(tb_excel, &QToolButton::clicked, this, [this] { run_action(this, [&] { Action_excelExecute(); }); });
    ToolBar1->addWidget(tb_excel);
    tb_set = button("tb_set", QStringLiteral("列设置"), &RepForm::Action_col_setExecute);
    ToolBar1->addSeparator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), &RepForm::Action_closeExecute);
    // Runs after the last button has its text, since the texts still carry their [&X] marks at
    // this point.
    mnemonics::resolve(this);
    v->addWidget(ToolBar1);

    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, void (RepForm::*handler)()) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        return a;
    };
    N_select = item("N_select", QStringLiteral("查询"), &RepForm::Action_selectExecute);
    N_excel = PopupMenu_print->addAction(QStringLiteral("导出"));
    N_excel->setObjectName(QStringLiteral("N_excel"));
    connect(N_excel, &QAction::triggered, this, [this] { run_action(this, [&] { Action_excelExecute(); }); });
    PopupMenu_print->addSeparator();
    N_print = item("N_print", QStringLiteral("打印"), &RepForm::Action_printExecute);
    N_prive = item("N_prive", QStringLiteral("预览"), &RepForm::Action_prieveExecute);
    N_sheji = item("N_sheji", QStringLiteral("设计"), &RepForm::Action_shejiExecute);
    PopupMenu_print->addSeparator();
    N_colset = item("N_colset", QStringLiteral("列设置"), &RepForm::Action_col_setExecute);
    tb_print->setMenu(PopupMenu_print);
    // A click on the button itself prints at once, and only its arrow opens the menu. The same
    // menu also serves as the grid's context menu.
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);

    auto *box = new QGroupBox(goods || stock ? QStringLiteral("查询条件") : QStringLiteral("过滤条件"), this);
    auto *g = new QGridLayout(box);
    int r = 0;
    // Fills cells 0 to 3 of the current row, which are logical columns 0 and 1, so the next input
    // on that row has to start at column 2. It does not advance r; the caller does. Both date
    // inputs are always created together, which is why Action_chongExecute() tests only the first.
    auto dates = [&] {
        g->addWidget(new QLabel(QStringLiteral("起始日期："), this), r, 0);
        dtp_begrq = new DateEdit(QDate::currentDate(), this);
        dtp_begrq->setObjectName(QStringLiteral("dtp_begrq"));
        g->addWidget(dtp_begrq, r, 1);
        g->addWidget(new QLabel(QStringLiteral("终止日期："), this), r, 2);
        dtp_endrq = new DateEdit(QDate::currentDate(), this);
        dtp_endrq->setObjectName(QStringLiteral("dtp_endrq"));
        g->addWidget(dtp_endrq, r, 3);
    };
    const QStringList levels { QStringLiteral("一级"), QStringLiteral("二级"), QStringLiteral("三级"),
        QStringLiteral("四级"), QStringLiteral("五级") };
    if (goods) {
        dates();
        Edit_dh = addEdit(g, r, 2, QStringLiteral("单号："), "Edit_dh");
        combox_kid = addCombo(g, r, 3, m_desc.partnerLabel, "combox_kid");
        ++r;
        combox_ckid = addCombo(g, r, 0, QStringLiteral("仓库："), "combox_ckid");
        Edit_h_code = addEdit(g, r, 1, QStringLiteral("货品编码："), "Edit_h_code");
        Edit_h_name = addEdit(g, r, 2, QStringLiteral("货品名称："), "Edit_h_name");
        Edit_h_qt = addEdit(g, r, 3, QStringLiteral("货品其他："), "Edit_h_qt");
        ++r;
        combox_h_kindid = addCombo(
            g, r, 0, m_desc.profit ? QStringLiteral("货类：") : QStringLiteral("货品类别："), "combox_h_kindid");
        combox_hkid = addCombo(g, r, 1, QStringLiteral("属性："), "combox_hkid");
        combox_qyid = addCombo(g, r, 2, QStringLiteral("区域："), "combox_qyid");
        combox_sellid = addCombo(g, r, 3, QStringLiteral("人员："), "combox_sellid");
        ++r;
        Edit_zhaiyao = addEdit(g, r, 0, QStringLiteral("摘要："), "Edit_zhaiyao");
        combox_rep = addCombo(g, r, 1, QStringLiteral("报表类型："), "combox_rep");
        combox_jibie = addCombo(g, r, 2, QStringLiteral("货类级别："), "combox_jibie", false);
        combox_jibie->addItems(levels);
        // With no level chosen the text is empty, and levelLength() then falls back to the first
        // level.
        combox_jibie->setCurrentIndex(-1);
        if (m_desc.profit) {
            combox_xt = addCombo(g, r, 3, QString(), "combox_xt", false);
            combox_xt->addItems({ QStringLiteral("综合"), QStringLiteral("销售"), QStringLiteral("退货"), QString() });
            // The empty start means the same as 综合: Action_selectExecute() tests only for 销售 and
            // 退货, and any other text gives both parts.
            combox_xt->setCurrentIndex(-1);
        }
    } else if (stock) {
        // Only these stock reports have date inputs, and only they get the memo and batch inputs
        // further down. For the others the date pointers stay null and the conditions read empty
        // text.
        if (m_desc.stockDates)
            dates(), ++r;
        Edit_h_code = addEdit(g, r, 0, QStringLiteral("货品编码："), "Edit_h_code");
        Edit_h_name = addEdit(g, r, 1, QStringLiteral("货品名称："), "Edit_h_name");
        Edit_h_qt = addEdit(g, r, 2, QStringLiteral("货品其他："), "Edit_h_qt");
        combox_h_kindid = addCombo(g, r, 3, QStringLiteral("货品类别："), "combox_h_kindid");
        ++r;
        combox_ckid = addCombo(g, r, 0, QStringLiteral("仓库："), "combox_ckid");
        combox_hkid = addCombo(g, r, 1, QStringLiteral("属性："), "combox_hkid");
        combox_rep = addCombo(g, r, 2, QStringLiteral("报表类型："), "combox_rep");
        combox_jibie = addCombo(g, r, 3, QStringLiteral("货类级别："), "combox_jibie", false);
        combox_jibie->addItems(levels);
        combox_jibie->setCurrentIndex(-1);
        if (m_desc.stockDates) {
            ++r;
            edit_h_memo = addEdit(g, r, 0, QStringLiteral("备注："), "edit_h_memo");
            edit_h_pihao = addEdit(g, r, 1, QStringLiteral("生产批号："), "edit_h_pihao");
        }
    } else if (shape == RepShape::Ledger) {
        dates();
        Edit_dh = addEdit(g, r, 2, QStringLiteral("单据编号："), "Edit_dh");
        combox_kid = addCombo(g, r, 3, m_desc.partnerLabel, "combox_kid");
        ++r;
        combox_zhid = addCombo(g, r, 0, QStringLiteral("账户名称："), "combox_zhid");
        combox_fsid = addCombo(g, r, 1, QStringLiteral("结算方式："), "combox_fsid");
        combox_wid = addCombo(g, r, 2, QStringLiteral("网点名称："), "combox_wid");
        Edit_zy_info = addEdit(g, r, 3, QStringLiteral("备注摘要："), "Edit_zy_info");
        ++r;
        combox_rep = addCombo(g, r, 0, QStringLiteral("报表："), "combox_rep");
        combox_yw_kind = addCombo(g, r, 1, QStringLiteral("业务："), "combox_yw_kind", false);
        // The blank first entry becomes the current one, so the box starts without a condition and
        // the user can return to that state.
        combox_yw_kind->addItem(QString());
        combox_yw_kind->addItems(m_desc.ywKinds);
    } else {
        dates();
        Edit_dh = addEdit(g, r, 2, QStringLiteral("单号："), "Edit_dh");
        combox_zhid = addCombo(g, r, 3, QStringLiteral("账户："), "combox_zhid");
        ++r;
        combox_fsid = addCombo(g, r, 0, QStringLiteral("结算："), "combox_fsid");
        combox_bmid = addCombo(g, r, 1, QStringLiteral("部门："), "combox_bmid");
        combox_sellid = addCombo(g, r, 2, QStringLiteral("人员："), "combox_sellid");
        combox_kindid = addCombo(g, r, 3, QStringLiteral("类别："), "combox_kindid");
        ++r;
        // The object name starts with a small letter, unlike the member. Lookups by object name
        // are case-sensitive and must use this spelling.
        Edit_zhaiyao = addEdit(g, r, 0, QStringLiteral("备注："), "edit_zhaiyao");
        Edit_zhaiyao->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
        combox_rep = addCombo(g, r, 1, QStringLiteral("报表："), "combox_rep");
        combox_jibie = addCombo(g, r, 2, QString(), "combox_jibie", false);
        combox_jibie->addItem(QString());
        combox_jibie->addItems(levels);
    }
    // The conditions that name records filter by what is typed (a part of
    // a name finds every record holding it); an entry of the list names one.
    for (QComboBox *b : { combox_kid, combox_ckid, combox_h_kindid, combox_hkid, combox_qyid, combox_sellid,
             combox_zhid, combox_fsid, combox_wid, combox_bmid, combox_kindid })
        if (b)
            lookup::attachCondition(b);
    v->addWidget(box);

    // Without custom fields combox_field stays null, and customCondition() takes that as nothing
    // to add. The link and operator boxes cannot be edited, which matters because their texts go
    // straight into the SQL; only the value is bound.
    if (!m_desc.customFields.isEmpty()) {
        auto *custom = new QGroupBox(QStringLiteral("自定义条件"), this);
        auto *c = new QGridLayout(custom);
        combox_link = addCombo(c, 0, 0, QStringLiteral("关联："), "combox_link", false);
        combox_link->addItems({ QStringLiteral("and"), QStringLiteral("or") });
        combox_link->setCurrentIndex(-1);
        combox_field = addCombo(c, 0, 1, QStringLiteral("条件："), "combox_field", false);
        if (m_desc.customEmptyItem)
            combox_field->addItem(QString());
        for (const RepCustomField &f : m_desc.customFields)
            combox_field->addItem(f.caption);
        combox_field->setCurrentIndex(-1);
        combox_filter = addCombo(c, 0, 2, QString(), "combox_filter", false);
        combox_filter->addItems({ QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
            QStringLiteral("<="), QStringLiteral("like") });
        combox_filter->setCurrentIndex(-1);
        Edit_value = addEdit(c, 0, 3, QStringLiteral("数值："), "Edit_value");
        v->addWidget(custom);
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    // The grid is tied to the dataset once. Later queries close and reopen this same dataset, so
    // there is no need to attach it again.
    if (m_ds)
        DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
}

// Qt sends a show event each time the window reappears, but the lists and the first query are
// wanted once. The flag is set before the work starts, so a further show event during it, for
// instance around a message box, does not start it again.
void RepForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

// Fills the lists and puts the report type and dates at their defaults. The pending flag is raised
// first and lowered only on the last line, so an exception from any query in between leaves it
// raised and the next Action_selectExecute() repeats the whole fill, defaults included.
void RepForm::Action_show_fillExecute()
{
    m_fillPending = true;
    QString list = QStringLiteral("select rep as name from ") + m_desc.table + QStringLiteral(" where bit_en=1");
    QVariantList binds;
    // The kind filter is added only for tables shared by several members. The same test stands in
    // read_rep_set(); the two must agree, or the list would offer types that cannot then be
    // loaded.
    if (!m_desc.kind.isEmpty()) {
        list += QStringLiteral(" and kind=?");
        binds << m_desc.kind;
    }
    fill_combo(combox_rep, list + QStringLiteral(" order by autoid"), binds);
    // The report types are short names: the box and its list show the longest whole.
    combox_rep->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QAbstractItemView *types = combox_rep->view();
    // Measured after the fill, since the hint depends on the entries. With a widest entry of 120
    // pixels and a scroll bar of 16, the list gets at least 120 + 16 + 8 = 144 pixels.
    types->setMinimumWidth(types->sizeHintForColumn(0) + types->verticalScrollBar()->sizeHint().width() + 8);
    // Set as text, not by index, so the default type is in place even if the list lacks it;
    // read_rep_set() then decides whether it exists.
    combox_rep->setEditText(m_desc.defaultType);
    if (dtp_begrq)
        dtp_begrq->setDate(QDate::currentDate());
    if (dtp_endrq)
        dtp_endrq->setDate(QDate::currentDate());
    if (combox_kid)
        fill_combo(combox_kid, m_desc.partnerSql);
    // Warehouses here, and staff below, are limited to the current outlet by its id. The other
    // lists are not filtered by outlet.
    if (combox_ckid)
        fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
            { cur_wid.toInt() });
    if (combox_hkid)
        fill_combo(combox_hkid, QStringLiteral("select name as name from zl_hk where bit_en=1 order by autoid"));
    if (combox_h_kindid)
        fill_combo(combox_h_kindid, QStringLiteral("select caption as name from zl_h_kind where bit_en=1 order by code"));
    if (combox_sellid)
        fill_combo(combox_sellid, QStringLiteral("select y_name as name, y_code as code from zl_yg where bit_en=1 and y_wid=? order by autoid"),
            { cur_wid.toInt() });
    if (combox_qyid)
        fill_combo(combox_qyid, QStringLiteral("select caption as name from zl_qy where bit_en=1 order by code"));
    if (combox_zhid)
        fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    if (combox_fsid)
        fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    if (combox_wid)
        fill_combo(combox_wid, QStringLiteral("select caption as name from csys_wd where bit_en=1 order by code"));
    if (combox_bmid)
        fill_combo(combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    if (combox_kindid)
        fill_combo(combox_kindid, m_desc.kindSql);
    m_fillPending = false;
}

// The lists must come first, because the query reads its report type from combox_rep and the fill
// puts the default there.
void RepForm::Action_showExecute()
{
    Action_show_fillExecute();
    if (dtp_begrq)
        dtp_begrq->setFocus();
    Action_selectExecute();
    Action_qx_caozuoExecute();
}

// Turns the chosen level into a category code length: 4 characters for the first level and 3 more
// for each further one. 三级 has index 2 and gives "10". An empty or absent box gives index -1 and
// so "4". The result is one of five fixed texts, which is why appendConditions() may join it to
// the SQL unbound.
QString RepForm::levelLength() const
{
    static const char *lengths[] = { "4", "7", "10", "13", "16" };
    static const QStringList levels { QStringLiteral("一级"), QStringLiteral("二级"), QStringLiteral("三级"),
        QStringLiteral("四级"), QStringLiteral("五级") };
    const int i = levels.indexOf(text_of(combox_jibie));
    return QString::fromLatin1(lengths[i < 0 ? 0 : i]);
}

// Loads the definition row of a type into the members and returns whether one was found. On a miss
// every member is blanked or zeroed too, so nothing of the previous type remains: its template
// name, layout file and sums are gone. If several rows match, the one with the lowest autoid wins.
bool RepForm::read_rep_set(const QString &type)
{
    QString sql;
    QVariantList binds;
    const QString begin = dtp_begrq ? dtp_begrq->isoText() + QStringLiteral(" 00:00:00") : QString();
    const QString end = dtp_endrq ? dtp_endrq->isoText() + QStringLiteral(" 23:59:59") : QString();
    switch (m_desc.lookup) {
    case RepLookup::Plain:
        sql = QStringLiteral("select * from ") + m_desc.table + QStringLiteral(" where bit_en=1 and rep=?");
        binds << type;
        break;
    case RepLookup::Token:
        // The server puts the dates in place of the tokens and a quote in
        // place of every "|", so a token between two "|" becomes a literal.
        sql = QStringLiteral("select replace(replace(replace(sqlstr,'qcrq',?),'qmrq',?),'|','''') sqlstr1,* from ")
            + m_desc.table + QStringLiteral(" where bit_en=1 and rep=?");
        // The order follows the question marks in the text: the two replacements stand in the
        // select list, before the type in the where clause. The kind, when there is one, is
        // appended after them in both the text and the list.
        binds << begin << end << type;
        break;
    case RepLookup::Level:
        sql = QStringLiteral("select replace(sqlstr,'4',?) sqlstr1,* from ") + m_desc.table
            + QStringLiteral(" where bit_en=1 and rep=?");
        binds << levelLength() << type;
        break;
    }
    if (!m_desc.kind.isEmpty()) {
        sql += QStringLiteral(" and kind=?");
        binds << m_desc.kind;
    }
    sql += QStringLiteral(" order by autoid");

    // A query object that belongs to the data module, not to this window. Everything needed is
    // copied into members before it is closed again at the end.
    db::Dataset *q = &DM->adoq_pub;
    q->close();
    q->open(sql, binds);
    const bool found = q->rowCount() > 0;
    auto text = [&](const char *f) { return found ? q->value(0, QString::fromLatin1(f)).toString() : QString(); };
    auto number = [&](const QString &f) { return found ? q->value(0, f).toInt() : 0; };
    m_rep = text("rep");
    // Only the Token and Level statements produce the sqlstr1 column with the replacements done.
    // They also select *, so the untouched sqlstr is in the row as well and must not be taken by
    // mistake.
    m_sql = text(m_desc.lookup == RepLookup::Plain ? "sqlstr" : "sqlstr1");
    // The returns statement and the percentage columns are read for profit reports only; for the
    // others they stay empty and 0.
    m_sqlTh = m_desc.profit ? text("sqlstr_th") : QString();
    m_group = text("groupstr");
    m_frf = text("frf");
    m_ini = text("ini");
    for (int i = 0; i < 8; ++i)
        m_sums[i] = number(QStringLiteral("sum%1").arg(i + 1));
    m_baifen[0] = m_desc.profit ? number(QStringLiteral("baifen1")) : 0;
    m_baifen[1] = m_desc.profit ? number(QStringLiteral("baifen2")) : 0;
    q->close();
    return !m_rep.isEmpty();
}

// Gives the non-zero sum columns of the loaded type in stored order. It does not compare them with
// the grid's width, as Action_col_fillExecute() does, so a number beyond the last column is still
// in this list.
QList<int> RepForm::sumColumns() const
{
    QList<int> out;
    for (int s : m_sums)
        if (s != 0)
            out << s;
    return out;
}

// Appends one comparison when link, field, operator and value are all filled; with any of them
// empty it adds nothing and returns true. False means only that a numeric field got text that is
// no number, and then q and binds are unchanged. For example "and", a numeric field, "like" and "
// 12 " add " and column =?" with 12 bound: spaces are trimmed and like becomes =.
bool RepForm::customCondition(QString &q, QVariantList &binds)
{
    if (!combox_field)
        return true;
    const QString link = text_of(combox_link), field = text_of(combox_field), op = text_of(combox_filter),
                  value = text_of(Edit_value);
    if (link.isEmpty() || field.isEmpty() || op.isEmpty() || value.isEmpty())
        return true;
    const RepCustomField *f = nullptr;
    for (const RepCustomField &c : m_desc.customFields)
        if (c.caption == field)
            f = &c;
    if (!f)
        return true;
    if (f->numeric) {
        // A number compares unquoted, and "like" means "=".
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        q += QLatin1Char(' ') + link + QLatin1Char(' ') + f->column + QLatin1Char(' ')
            + (op == QLatin1String("like") ? QStringLiteral("=") : op) + QLatin1Char('?');
        binds << number;
    } else {
        q += QLatin1Char(' ') + link + QLatin1Char(' ') + f->column + QLatin1Char(' ') + op + QLatin1Char('?');
        // With like, the value is bound as a pattern from contains_pattern(); with any other
        // operator it is bound exactly as typed, surrounding spaces included.
        binds << (op == QLatin1String("like") ? db::contains_pattern(value) : value);
    }
    return true;
}

// Looks up the code behind a caption shown in a box. An empty box or an empty table name returns
// an empty string without a query, so a member that has no partner table needs no test at the
// call. The table and column names are joined into the SQL and must come from the program or the
// descriptor; the caption is bound.
QString RepForm::listedCode(const QString &table, const QString &codeColumn, const QComboBox *box) const
{
    const QString text = text_of(box);
    if (text.isEmpty() || table.isEmpty())
        return QString();
    return query_value(
        QStringLiteral("select ") + codeColumn + QStringLiteral(" as zhi from ") + table + QStringLiteral(" where caption=?"),
        { text });
}

// Makes a prefix pattern: "1001" becomes "1001%", which matches that code and the longer ones that
// begin with it. An empty code has to stay empty, because a lone "%" would match every code and
// cancel the condition.
QString RepForm::below(const QString &code)
{
    return code.isEmpty() ? code : code + QLatin1Char('%');
}

// Shared by the goods and stock shapes, whose statements both use the alias KD for the category.
// The fragment opens a bracket that neither piece closes, so append_listed() has to complete it.
void RepForm::appendCategory(QString &q, QVariantList &binds) const
{
    // A picked category finds its goods and those of the categories below it.
    append_listed(q, binds, QStringLiteral(" and (KD.name like ?"), text_of(combox_h_kindid),
        QStringLiteral(" or KD.code like ?"),
        below(listedCode(QStringLiteral("zl_h_kind"), QStringLiteral("code"), combox_h_kindid)));
}

// Appends the conditions of the current shape to q and their values to binds, in step with each
// other. The stored statement must already end in a where clause, as each fragment begins with
// "and". read_rep_set() must have run before, because the ledger shape looks at m_rep. customOk
// turns false only through customCondition(), which the goods and stock shapes call; for the other
// shapes it stays true.
void RepForm::appendConditions(QString &q, QVariantList &binds, bool *customOk)
{
    const QString begin = dtp_begrq ? dtp_begrq->isoText() + QStringLiteral(" 00:00:00") : QString();
    const QString end = dtp_endrq ? dtp_endrq->isoText() + QStringLiteral(" 23:59:59") : QString();
    *customOk = true;
    switch (m_desc.shape) {
    case RepShape::Goods:
        // Both ends are included, and the bounds run from 00:00:00 to 23:59:59, so the same day in
        // both inputs covers that day.
        q += QStringLiteral(" and ZH.rq>=? and Zh.rq<=?");
        binds << begin << end;
        // What the operator enters is one group, so that an "or" of the
        // custom condition widens only that group: the stored conditions,
        // the date range and the outlet restriction always hold.
        q += QStringLiteral(" and (1=1");
        append_contains(q, binds, QStringLiteral(" and ZH.dh like ?"), text_of(Edit_dh));
        append_listed(q, binds, QStringLiteral(" and (K.k_code like ? or K.k_name like ?"), text_of(combox_kid),
            QStringLiteral(" or K.k_code=?"), listedCode(m_desc.partnerTable, QStringLiteral("k_code"), combox_kid));
        append_named(q, binds, QStringLiteral("C.name"), combox_ckid);
        append_contains(q, binds, QStringLiteral(" and (H.h_code like ? or H.h_tm like ? or H.h_pym like ?)"),
            text_of(Edit_h_code));
        append_contains(q, binds, QStringLiteral(" and H.h_name like ?"), text_of(Edit_h_name));
        append_contains(q, binds,
            QStringLiteral(" and (H.h_xh like ? or H.h_color like ? or P.name like ? or H.h_chima like ?)"),
            text_of(Edit_h_qt));
        appendCategory(q, binds);
        append_named(q, binds, QStringLiteral("HK.name"), combox_hkid);
        append_listed(q, binds, QStringLiteral(" and (QY.name like ?"), text_of(combox_qyid),
            QStringLiteral(" or QY.code like ?"), below(listedCode(QStringLiteral("zl_qy"), QStringLiteral("code"), combox_qyid)));
        append_named(q, binds, QStringLiteral("Y.y_name"), combox_sellid);
        append_contains(q, binds, QStringLiteral(" and (ZH.zhaiyao like ? or M.h_memo like ?)"), text_of(Edit_zhaiyao));
        // Keeps goods whose category code is at least as long as the chosen level's. 二级 gives
        // ">=7", so categories with a 4-character code drop out. No choice gives ">=4".
        q += QStringLiteral(" and len(KD.code)>=") + levelLength();
        *customOk = customCondition(q, binds);
        q += QLatin1Char(')');
        // Stands outside the operator's bracket. The outlet's code is used as a prefix, so outlets
        // whose codes begin with it are included: "01" also admits "0102".
        q += QStringLiteral(" and exists (select 1 from csys_wd where autoid=zh.wid and code like ?)");
        binds << QString(cur_wcode + QLatin1Char('%'));
        break;
    case RepShape::Stock:
        if (m_desc.stockInOut) {
            // Both bounds strict: a movement stamped exactly at either end is left out.
            q += QStringLiteral(" and K.rq>? and K.rq<?");
            binds << begin << end;
        }
        q += QStringLiteral(" and (1=1"); // the operator's group, as above
        append_named(q, binds, QStringLiteral("C.name"), combox_ckid);
        append_contains(q, binds, QStringLiteral(" and K.h_memo like ?"), text_of(edit_h_memo));
        append_contains(q, binds, QStringLiteral(" and (H.h_code like ? or H.h_tm like ? or H.h_pym like ?)"),
            text_of(Edit_h_code));
        append_contains(q, binds, QStringLiteral(" and H.h_name like ?"), text_of(Edit_h_name));
        append_contains(q, binds,
            QStringLiteral(" and (H.h_xh like ? or H.h_color like ? or P.name like ? or H.h_chima like ?)"),
            text_of(Edit_h_qt));
        appendCategory(q, binds);
        append_named(q, binds, QStringLiteral("HK.name"), combox_hkid);
        append_contains(q, binds, QStringLiteral(" and K.h_pihao like ?"), text_of(edit_h_pihao));
        q += QStringLiteral(" and len(KD.code)>=") + levelLength();
        *customOk = customCondition(q, binds);
        q += QLatin1Char(')');
        break;
    case RepShape::Ledger: {
        // The balance type shows a standing and takes no dates, so the two date inputs have no
        // effect on it. An empty balanceType never equals m_rep here, because read_rep_set()
        // refuses an empty type, and the dates then apply.
        if (m_rep != m_desc.balanceType) {
            q += QStringLiteral(" and rq>=? and rq<=?");
            binds << begin << end;
        }
        append_contains(q, binds, QStringLiteral(" and dh like ?"), text_of(Edit_dh));
        append_listed(q, binds, QStringLiteral(" and (k_code like ? or k_name like ?"), text_of(combox_kid),
            QStringLiteral(" or k_code=?"), listedCode(m_desc.partnerTable, QStringLiteral("k_code"), combox_kid));
        append_named(q, binds, QStringLiteral("Zhname"), combox_zhid);
        append_named(q, binds, QStringLiteral("Fsname"), combox_fsid);
        append_outlet(q, binds, QStringLiteral("wcode"), combox_wid);
        append_contains(q, binds, QStringLiteral(" and zhaiyao like ?"), text_of(Edit_zy_info));
        append_contains(q, binds, QStringLiteral(" and yw_kind like ?"), text_of(combox_yw_kind));
        break;
    }
    case RepShape::Cash:
        q += QStringLiteral(" and V.rq>=? and V.rq<=?");
        binds << begin << end;
        append_contains(q, binds, QStringLiteral(" and V.dh like ?"), text_of(Edit_dh));
        append_named(q, binds, QStringLiteral("V.zhname"), combox_zhid);
        append_named(q, binds, QStringLiteral("V.fsname"), combox_fsid);
        append_named(q, binds, QStringLiteral("V.bmname"), combox_bmid);
        append_named(q, binds, QStringLiteral("V.sellname"), combox_sellid);
        // A picked category (code and name run together) also finds the
        // lines of the categories below it, whatever level the rows show.
        append_listed(q, binds,
            QStringLiteral(" and (V.kind_code like ? or V.kind_name like ? or (V.kind_code||V.kind_name) like ?"),
            text_of(combox_kindid), QStringLiteral(" or V.s_code like ?"),
            below(query_value(QStringLiteral("select code as zhi from zl_shzhi where code||name=?"),
                { text_of(combox_kindid) })));
        append_contains(q, binds, QStringLiteral(" and (V.zhaiyao like ? or V.memo like ?)"), text_of(Edit_zhaiyao));
        // The rows carry the outlet's code themselves, so the prefix test needs no subquery,
        // unlike the goods shape.
        q += QStringLiteral(" and V.wcode like ?");
        binds << QString(cur_wcode + QLatin1Char('%'));
        break;
    }
}

// Checks the inputs, loads the type, builds the statement, opens it and lays out the grid. An
// unconfirmed date or an unknown type returns before the dataset is touched, so the rows on screen
// stay. A bad custom value or a refused statement is reported after the close, so the old rows are
// gone by then.
void RepForm::Action_selectExecute()
{
    // A window whose opening could not read its lists and report types (a
    // lost connection) reads them at its next 查询, so it stays usable.
    if (m_fillPending)
        Action_show_fillExecute();
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    if (!read_rep_set(combox_rep->currentText())) {
        msg::error(this, QStringLiteral("提示"), kTypeMessage);
        return;
    }
    QString q;
    QVariantList binds;
    bool customOk = true;
    // These are the two shapes that take a custom condition, so a failed statement may come from
    // what the user typed and gets its own message below.
    const bool caught = m_desc.shape == RepShape::Goods || m_desc.shape == RepShape::Stock;
    if (m_desc.profit) {
        // The same conditions follow the sales part and the returns part.
        QString s = m_sql, t = m_sqlTh;
        QVariantList sb, tb;
        appendConditions(s, sb, &customOk);
        appendConditions(t, tb, &customOk);
        // The group text must follow the conditions, as a where clause cannot be extended after
        // it. It goes to each part separately, since each side of a union groups for itself.
        if (!m_group.isEmpty())
            s += m_group, t += m_group;
        const QString xt = text_of(combox_xt);
        if (xt == QStringLiteral("销售"))
            q = s, binds = sb;
        else if (xt == QStringLiteral("退货")) {
            // The returns alone still take their column names from the sales
            // statement (an empty part of it first): a stored returns
            // statement need not name its columns, as account sets made
            // before it did show.
            QString none = m_sql;
            QVariantList nb;
            appendConditions(none, nb, &customOk);
            // Added before the group text, while the where clause is still open. The empty part
            // still contains all its placeholders, so its values nb are needed and must come
            // before tb.
            none += QStringLiteral(" and 1=0");
            if (!m_group.isEmpty())
                none += m_group;
            q = none + QStringLiteral(" union all ") + t, binds = nb + tb;
        }
        else
            q = s + QStringLiteral(" union all ") + t, binds = sb + tb;
    } else {
        q = m_sql;
        appendConditions(q, binds, &customOk);
        if (!m_group.isEmpty())
            q += m_group;
        else if (m_desc.shape == RepShape::Ledger)
            q += QStringLiteral(" order by k_code,rq asc ");
        if (m_desc.stockInOut)
            q += QStringLiteral(" order by H.h_code,K.rq asc");
        if (m_desc.shape == RepShape::Stock) {
            // Applies to history reports alone: they have dates but no K.rq condition from
            // appendConditions(), so the end day reaches the query here, taken to its last second.
            if (m_desc.stockDates && !m_desc.stockInOut && dtp_endrq)
                serve_stock_history(q, binds, dtp_endrq->isoText() + QStringLiteral(" 23:59:59"));
            q = stock_order_by(q, m_desc.stockInOut);
            serve_goods_first(DM->adoc_main, q);
        }
    }
    // Remembered before the statement is opened, so after a failure these members hold the
    // statement that was refused. An unknown report type returns earlier and leaves the previous
    // pair in place.
    m_lastSql = q;
    m_lastBinds = binds;
    m_ds->close();
    charge_marked_months();
    if (!customOk) {
        // A custom value that is not a number for a numeric column: the
        // server would refuse it the same way.
        msg::error(this, QStringLiteral("提示"), kQueryMessage);
        return;
    }
    if (caught) {
        try {
            m_ds->open(q, binds);
        } catch (const db::DbError &e) {
            // The statement's own failure is the custom condition's (a value
            // or date the engine cannot read); a fault of the engine, its
            // file or server (a kind with a sentence of its own) is told as
            // what it is.
            m_ds->close();
            const bool engineFault = !db::fault_sentence(e.kind(), QString(), true).isEmpty();
            msg::error(this, QStringLiteral("提示"), engineFault ? e.text() : kQueryMessage);
            return;
        }
    } else {
        // Ledger and cash reports have no custom condition to blame, so the error is passed up to
        // run_action with its own text.
        m_ds->open(q, binds); // a refusal reaches the standard error box
    }
    Action_col_fillExecute();
}

// Applies the type's layout and then its totals and percentage columns. The layout comes first,
// because the column numbers below are checked against the grid as it then stands.
void RepForm::Action_col_fillExecute()
{
    QString error;
    if (column_layout::apply(DBGridEh1, m_ini, &error) == column_layout::Result::Failed)
        throw std::runtime_error(error.toStdString());
    QList<int> sums;
    // Zero means no total, and a number past the last column is skipped. With 6 columns, stored
    // values 3, 0 and 9 leave only 3. Column 0 cannot carry a total.
    for (int s : m_sums)
        if (s > 0 && s < DBGridEh1->columnCount())
            sums << s;
    DBGridEh1->clearFooters();
    DBGridEh1->setFooters(sums);
    // The grid is reused for every report type, so percentage delegates of the previous type must
    // come off first; otherwise its columns would keep the percent display under the new type.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (qobject_cast<RepPercentDelegate *>(DBGridEh1->itemDelegateForColumn(c)))
            DBGridEh1->setItemDelegateForColumn(c, nullptr);
    for (int b : m_baifen)
        if (b > 0 && b < DBGridEh1->columnCount())
            DBGridEh1->setItemDelegateForColumn(b, new RepPercentDelegate(DBGridEh1));
}

// Switches off what the user's rights do not cover. It only disables and never enables, so calling
// it again after a right was granted does not bring a button back.
void RepForm::Action_qx_caozuoExecute()
{
    if (!m_desc.applyRights)
        return;
    if (!right_select)
        tb_select->setEnabled(false), N_select->setEnabled(false);
    if (!right_excel)
        tb_excel->setEnabled(false), N_excel->setEnabled(false);
    if (!right_print)
        tb_print->setEnabled(false), N_print->setEnabled(false);
    if (!right_sheji)
        N_sheji->setEnabled(false);
    if (!right_colset)
        tb_set->setEnabled(false), N_colset->setEnabled(false);
}

// Clears the conditions without running a query: the rows stay until the next 查询. Stock reports
// keep their dates, while the other shapes return to today. The report type and the level also
// keep their choice.
void RepForm::Action_chongExecute()
{
    if (dtp_begrq && !(m_desc.shape == RepShape::Stock))
        dtp_begrq->setDate(QDate::currentDate()), dtp_endrq->setDate(QDate::currentDate());
    for (QLineEdit *e :
        { Edit_dh, Edit_h_code, Edit_h_name, Edit_h_qt, Edit_zhaiyao, edit_h_memo, edit_h_pihao, Edit_zy_info })
        if (e)
            e->clear();
    for (QComboBox *b : { combox_kid, combox_ckid, combox_h_kindid, combox_hkid, combox_qyid, combox_sellid,
             combox_zhid, combox_fsid, combox_wid, combox_bmid })
        if (b)
            b->setEditText(QString()), b->setCurrentIndex(-1);
}

// Called before every print, preview, design and PDF export, because the report type may have
// changed since the last one. The dataset is handed over again each time, also when no template is
// named.
void RepForm::loadTemplate()
{
    // A missing file keeps the template loaded before.
    if (!m_frf.isEmpty())
        m_report->loadTemplate(m_frf);
    m_report->setDataset(m_ds);
}

bool RepForm::printTo(QPrinter *printer)
{
    loadTemplate();
    return m_report->print(printer);
}

bool RepForm::exportPdf(const QString &path)
{
    loadTemplate();
    return m_report->exportPdf(path);
}

void RepForm::Action_printExecute()
{
    printTo(nullptr);
}

void RepForm::Action_prieveExecute()
{
    loadTemplate();
    m_report->preview();
}

void RepForm::Action_shejiExecute()
{
    loadTemplate();
    m_report->design();
}

QString RepForm::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

// Needs a loaded type, as the settings are kept in that type's layout file; m_ini is empty before
// the first successful load and after a failed one.
void RepForm::Action_col_setExecute()
{
    if (m_ini.isEmpty()) {
        msg::error(this, QStringLiteral("提示"), kTypeMessage);
        return;
    }
    // The layout name is passed as a function so that the dialog reads m_ini when it needs it, not
    // as it was on opening. The second function reruns the query after saving, which also applies
    // the saved layout through Action_col_fillExecute(). Both capture this, which holds because
    // exec() keeps the dialog within this call.
    RepColumnSettings d(
        m_desc.className + QStringLiteral("_set"), m_desc.setCaption, this, DBGridEh1, [this] { return m_ini; },
        [this] { run_action(this, [&] { Action_selectExecute(); }); });
    d.exec();
}

void RepForm::Action_closeExecute()
{
    close();
}
