#include "settlement/family/CashDocEditor.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"
#include "report/ReportRunner.h"
#include "settlement/family/CashQueryList.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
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

bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

CashDocEditor::CashDocEditor(const CashDocDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_cash(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_print = desc.printDataset ? desc.printDataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());
}

CashDocEditor::~CashDocEditor() = default;

QComboBox *CashDocEditor::combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(150);
    return c;
}

QLineEdit *CashDocEditor::edit(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:#f0f0f0"));
    return e;
}

void CashDocEditor::put(QGridLayout *grid, const QString &label, QWidget *w, int r, int c, int span)
{
    grid->addWidget(new QLabel(label, grid->parentWidget()), r, c, Qt::AlignRight);
    grid->addWidget(w, r, c + 1, 1, span);
}

QToolButton *CashDocEditor::addButton(const QString &name, const QString &text, std::function<void()> handler)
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

bool CashDocEditor::isCommandVisible(QToolButton *b) const
{
    const QAction *a = m_toolActions.value(b);
    return a && a->isVisible();
}

void CashDocEditor::buildToolBar()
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
    tb_bit_shf = addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { Action_shfExecute(); });
    tb_print = addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    PopupMenu_print = new QMenu(tb_print);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> f) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { run_action(this, f); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_prieveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    addOwnCommands();
    ToolBar1->addSeparator();
    tb_close = addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
}

void CashDocEditor::build()
{
    buildToolBar();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(ToolBar1);
    edit_dh = edit(this, "edit_dh", true);
    edit_fp_no = edit(this, "edit_fp_no");
    Edit_zhaiyao = edit(this, "Edit_zhaiyao");
    dtp_rq = new DateEdit(this);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    Edit_wid = edit(this, "Edit_wid", true);
    Combox_bmid = combo(this, "Combox_bmid");
    Combox_sellid = combo(this, "Combox_sellid");
    Edit_uid = edit(this, "Edit_uid", true);
    Edit_shid = edit(this, "Edit_shid", true);
    Edit_shrq = edit(this, "Edit_shrq", true);
    QWidget *top = buildHeader(v);
    QWidget *bottom = buildLowerHeader(v);
    // The lower header's Enter chain ends in a save.
    m_enterNext.insert(Combox_bmid, Combox_sellid);
    if (summaryBelow()) {
        m_enterNext.insert(Combox_sellid, Edit_zhaiyao);
        m_enterSaves = Edit_zhaiyao;
    } else {
        m_enterSaves = Combox_sellid;
    }
    Panel_err = new QLabel(this);
    Panel_err->setObjectName(QStringLiteral("Panel_err"));
    Panel_err->setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    Panel_err->setMinimumHeight(22);
    v->addWidget(Panel_err);

    for (QObject *o : m_enterNext.keys())
        o->installEventFilter(this);
    for (QWidget *w : { m_enterToGrid, m_enterSaves })
        if (w)
            w->installEventFilter(this);
    m_header.watch({ top, bottom });
}

QWidget *CashDocEditor::buildLowerHeader(QVBoxLayout *v)
{
    auto *bottom = new QWidget(this);
    auto *b = new QGridLayout(bottom);
    put(b, QStringLiteral("网点："), Edit_wid, 0, 0);
    put(b, QStringLiteral("部门："), Combox_bmid, 0, 2);
    put(b, QStringLiteral("经办人员："), Combox_sellid, 0, 4);
    if (summaryBelow())
        put(b, QStringLiteral("摘要："), Edit_zhaiyao, 1, 0, 5);
    put(b, QStringLiteral("制单人："), Edit_uid, 2, 0);
    put(b, QStringLiteral("审核人："), Edit_shid, 2, 2);
    put(b, QStringLiteral("审核日期："), Edit_shrq, 2, 4);
    v->addWidget(bottom);
    return bottom;
}

// The header boxes that keep text take no more than the header table stores.
void CashDocEditor::limitTextInput()
{
    const QHash<QString, int> sizes = db::text_column_sizes(DM->adoc_main, m_cash.header);
    textlimit::limit(edit_fp_no, sizes.value(QStringLiteral("fp_no")), QStringLiteral("发票号码"));
    textlimit::limit(Edit_zhaiyao, sizes.value(QStringLiteral("zhaiyao")), QStringLiteral("摘要"));
}

bool CashDocEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        if (watched == m_enterToGrid) {
            run_action(this, [&] { enterGrid(); });
            return true;
        }
        if (watched == m_enterSaves) {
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

void CashDocEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

// ---------------------------------------------------------------------------
// Opening and rights

void CashDocEditor::Action_showExecute()
{
    const QString number = edit_dh->text();
    limitTextInput();
    openLines(number);
    fillLists();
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
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);
    if (number.isEmpty()) {
        // A new document: nothing of the one shown before is carried over.
        bit_en = 0;
        for (QLineEdit *e : { edit_fp_no, Edit_zhaiyao, Edit_shid, Edit_shrq })
            e->clear();
        clearForNew();
    } else {
        db::Dataset &q = DM->ADOQ_pub1;
        q.close();
        q.open(m_cash.loadSql, { number });
        if (!q.isEmpty()) {
            q.first();
            const auto f = [&](const char *name) { return q.field(QString::fromLatin1(name)).toString(); };
            readHeader(f);
            edit_fp_no->setText(f("fp_no"));
            dtp_rq->setIsoText(f("rq").left(10));
            Edit_wid->setText(f("wd"));
            Edit_zhaiyao->setText(f("zhaiyao"));
            Edit_uid->setText(f("username"));
            Edit_shid->setText(f("shname"));
            Edit_shrq->setText(f("shrq"));
            bit_en = q.field(QStringLiteral("bit_en")).toInt();
        }
        q.close();
    }
    Action_show_qx();
    m_report->loadTemplate(m_cash.templateName);
    m_header.take();
}

void CashDocEditor::Action_show_qx()
{
    const bool open = bit_en != 1;
    for (QToolButton *b : { tb_del, tb_save, tb_bit_en })
        b->setEnabled(open);
    if (!right_add)
        tb_add->setEnabled(false);
    if (!right_edit) {
        tb_del->setEnabled(false);
        tb_save->setEnabled(false);
    }
    if (!right_select)
        tb_select->setEnabled(false);
    if (!right_print) {
        tb_print->setEnabled(false);
        for (QAction *a : { N_print, N_prive, N_sheji })
            a->setEnabled(false);
    }
    if (!right_sh)
        tb_bit_en->setEnabled(false);
    if (open && !right_shf)
        if (QAction *a = m_toolActions.value(tb_bit_shf))
            a->setVisible(false);
}

void CashDocEditor::Action_addExecute()
{
    edit_dh->clear();
    Action_showExecute();
}

void CashDocEditor::Action_selectExecute()
{
    CashQueryList list(m_cash.list, this, [this](const QString &dh) {
        edit_dh->setText(dh);
        Action_showExecute();
    });
    list.exec();
}

void CashDocEditor::Action_closeExecute()
{
    close();
}

// ---------------------------------------------------------------------------
// Save, approve, unapprove, delete

bool CashDocEditor::fail(const QString &text)
{
    Panel_err->setText(text);
    return false;
}

bool CashDocEditor::checkDepartmentAndStaff()
{
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    return true;
}

QString CashDocEditor::idOf(const QString &sql, const QString &text)
{
    const QString v = query_value(sql, { text });
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString CashDocEditor::accountId(const QString &name)
{
    return idOf(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), name);
}

QString CashDocEditor::departmentId() const
{
    return idOf(QStringLiteral("select autoid as zhi from zl_bumen where name=?"), Combox_bmid->currentText());
}

QString CashDocEditor::staffId() const
{
    return idOf(QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), Combox_sellid->currentText());
}

QString CashDocEditor::documentNumber(db::Connection &c, const QString &kid, QString *rq)
{
    QString number = edit_dh->text();
    if (!number.isEmpty()) {
        // A saved document keeps its stored date.
        *rq = query_value(QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_cash.header), { number });
        return number;
    }
    *rq = use_server_date ? dateTimeText(server_date_minus(QStringLiteral("0")))
                          : dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    number = c.call(m_cash.numbering, { kid, *rq, cur_wid, cur_userid, m_cash.prefix }).value(0).toString();
    edit_dh->setText(number);
    return number;
}

bool CashDocEditor::Action_saveExecute()
{
    if (!validate())
        return false;
    const QString before = edit_dh->text();
    try {
        // Numbering, the line delete and every line save: one unit of work.
        db::Transaction tx(DM->adoc_main);
        write(DM->adoc_main);
        tx.commit();
    } catch (const db::DbError &e) {
        edit_dh->setText(before);   // a number drawn inside the unit is given back
        Panel_err->setText(failure_with_reason(QStringLiteral("保存失败"), e));
        return false;
    }
    linesSaved();
    m_header.take();
    Panel_err->setText(QStringLiteral("保存成功"));
    return true;
}

QString CashDocEditor::approvalTime()
{
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

bool CashDocEditor::Action_enExecute()
{
    // What is approved is what is stored: a header or lines changed since the
    // last load or save must be saved first.
    if (m_header.changed() || linesChanged()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("数据已修改，请先保存后再审核! "));
        return false;
    }
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要审核吗？请确认数据是否正确")))
        return false;
    try {
        DM->adoc_main.call(m_cash.header + QStringLiteral("_en"), { edit_dh->text(), cur_userid, approvalTime() });
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        return false;
    }
    bit_en = 1;
    Action_show_qx();
    Panel_err->setText(QStringLiteral("审核成功"));
    return true;
}

bool CashDocEditor::Action_shfExecute()
{
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要反审核吗？请确认数据是否正确")))
        return false;
    try {
        DM->adoc_main.call(m_cash.header + QStringLiteral("_en_f"), { edit_dh->text(), cur_userid, approvalTime() });
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("反审核失败,请重新操作"), e));
        return false;
    }
    bit_en = 0;
    Action_show_qx();
    Panel_err->setText(QStringLiteral("反审核成功"));
    return true;
}

bool CashDocEditor::Action_delExecute()
{
    if (bit_en == 1) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
        return false;
    }
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要删除吗？删除数据将不能恢复")))
        return false;
    DM->adoc_main.call(m_cash.header + QStringLiteral("_del"), { edit_dh->text() });
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// Printing

void CashDocEditor::preparePrint()
{
    m_print->close();
    m_print->open(m_cash.loadSql, { edit_dh->text() });
    m_report->setDataset(m_print);
}

bool CashDocEditor::exportPdf(const QString &path)
{
    if (!m_print)
        return false;
    preparePrint();
    return m_report->exportPdf(path);
}

void CashDocEditor::Action_printExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->print(nullptr);
}

void CashDocEditor::Action_prieveExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->preview();
}

void CashDocEditor::Action_shejiExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->design();
}
