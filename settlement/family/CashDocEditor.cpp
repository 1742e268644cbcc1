/*
 * Implements the base window of the cash documents: toolbar, header boxes, loading, saving,
 * approval, deletion and printing. The number in edit_dh decides what is shown: empty means a new
 * document, anything else is loaded by Action_showExecute. Subclasses supply their part through
 * hooks such as buildHeader, readHeader, validate and write. Saving and approval run as units of
 * work and report in Panel_err. The state shared by these steps is bit_en, the approval flag that
 * drives the buttons, and m_header, which remembers the header as last loaded or saved so that
 * unsaved edits can be noticed.
 */
#include "settlement/family/CashDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "documents/DocumentGuards.h"
#include "documents/DocumentUnit.h"
#include "documents/ReportActions.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"
#include "settlement/family/CashQueryList.h"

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

// The text form in which dates with a time are passed to the procedures; HH gives 24 hours, so an
// afternoon hour cannot be confused with a morning one.
QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Qt reports the main Enter key and the one on the keypad as different keys; both must work in the
// Enter chain.
bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// Sets only the names and the print set. The print lambdas read edit_dh when they run, and that
// box exists only after build(), so nothing may print before then.
CashDocEditor::CashDocEditor(const CashDocDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_cash(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    // The header (joined with its lines) of the number shown.
    m_printSet = std::make_unique<ReportActions>(this,
        ReportActions::reopen(
            desc.printDataset ? desc.printDataset() : nullptr, [this] { return m_cash.loadSql; },
            [this] { return QVariantList{ edit_dh->text() }; }));
}

// Defined here, where the types held by the smart pointers are complete and can be deleted.
CashDocEditor::~CashDocEditor() = default;

// An editable box whose typed text is never added to the list. The text may therefore match no
// entry, which is why the checks look it up by name.
QComboBox *CashDocEditor::combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(150);
    return c;
}

// A read-only box is greyed but still shows and gives out its text; edit_dh relies on this to
// carry the document number.
QLineEdit *CashDocEditor::edit(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:#f0f0f0"));
    return e;
}

// Puts the label at column c and the box at c + 1. With c = 0 and span = 5 the box covers columns
// 1 to 5, the width of three ordinary pairs.
void CashDocEditor::put(QGridLayout *grid, const QString &label, QWidget *w, int r, int c, int span)
{
    grid->addWidget(new QLabel(label, grid->parentWidget()), r, c, Qt::AlignRight);
    grid->addWidget(w, r, c + 1, 1, span);
}

// Forwards to m_commands, which buildToolBar creates, so it may be used from addOwnCommands
// onwards but not earlier.
QToolButton *CashDocEditor::addButton(const QString &name, const QString &text, std::function<void()> handler)
{
    return m_commands->addButton(name, text, std::move(handler));
}

bool CashDocEditor::isCommandVisible(QToolButton *b) const
{
    return m_commands->isCommandVisible(b);
}

// Creates m_commands and the buttons in the order they appear. The handlers call the Action
// methods by way of this, so the toolbar belongs to one window.
void CashDocEditor::buildToolBar()
{
    m_commands = std::make_unique<DocumentCommands>(this, false);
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
    // The place for a subclass to add its buttons: after printing and before the separator and the
    // exit button, which thus stays last.
    addOwnCommands();
    c.addSeparator();
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
}

// The constructor does not call this. It has to run before the first show, because opening a
// document uses the boxes and buttons made here.
void CashDocEditor::build()
{
    buildToolBar();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(ToolBar1);
    // The common boxes are created before buildHeader and buildLowerHeader, since those only place
    // them in their layouts.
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
    // Enter goes from department to staff and then saves; with the summary below, it goes from
    // department to staff to summary and saves there.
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

    // Only boxes that start a step of the chain get the filter here, including those entered in
    // m_enterNext by buildHeader. The two end points follow separately, and either may be null.
    for (QObject *o : m_enterNext.keys())
        o->installEventFilter(this);
    for (QWidget *w : { m_enterToGrid, m_enterSaves })
        if (w)
            w->installEventFilter(this);
    // Watching starts when both header areas are complete, so that their boxes can be found.
    m_header.watch({ top, bottom });
}

// Lays out the lower area and returns it so that build() can watch it for edits. Row 1 is reserved
// for the summary and stays unused when the summary stands elsewhere.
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
    // Asks the database for the column sizes instead of fixing them in code, so a widened column
    // needs no change here. A column that is not found yields 0.
    const QHash<QString, int> sizes = db::text_column_sizes(DM->adoc_main, m_cash.header);
    textlimit::limit(edit_fp_no, sizes.value(QStringLiteral("fp_no")), QStringLiteral("发票号码"));
    textlimit::limit(Edit_zhaiyao, sizes.value(QStringLiteral("zhaiyao")), QStringLiteral("摘要"));
}

// Handles Enter for the boxes of the chain. Returning true swallows the key, so the box does not
// also react to it; other events, and Enter in a box with no entry, go on to QWidget.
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
        // For a box that is not in the map the lookup gives null, and the key passes through.
        if (QWidget *next = m_enterNext.value(watched)) {
            next->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Loads the document on the first show only. Restoring a minimised window also raises a show
// event, and loading again would throw away unsaved input.
void CashDocEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    // Set before loading, so that a show event arriving while the load is under way does not start
    // a second one.
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

// ---------------------------------------------------------------------------
// Opening and rights

void CashDocEditor::Action_showExecute()
{
    // Whoever opens an existing document puts its number in edit_dh before the first show. It is
    // read once here and decides between the two branches below.
    const QString number = edit_dh->text();
    limitTextInput();
    openLines(number);
    fillLists();
    // Offers enabled departments and, in the next line, the enabled staff of the current site
    // only. The defaults set afterwards are replaced when a stored document is read.
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    fill_combo(Combox_sellid, QStringLiteral("select y_name as name from zl_yg where bit_en=1 and y_wid=? order by autoid"), { cur_wid });
    Combox_bmid->setEditText(query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 limit 1")));
    Combox_sellid->setEditText(
        query_value(QStringLiteral("select y_name as zhi from zl_yg where  bit_en=1 and y_wid=? limit 1"), { cur_wid }));
    // With server dates in force the user cannot choose the date, so the box is disabled as well
    // as filled.
    if (use_server_date) {
        dtp_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        dtp_rq->setEnabled(false);
    } else {
        dtp_rq->setDate(local_now().date());
    }
    // Site and user start as those of the login; a stored document overwrites both with its own
    // values.
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);
    if (number.isEmpty()) {
        // A new document: nothing of the one shown before is carried over.
        bit_en = 0;
        for (QLineEdit *e : { edit_fp_no, Edit_zhaiyao, Edit_shid, Edit_shrq })
            e->clear();
        clearForNew();
    } else {
        // A dataset shared through the data module, so it is closed before and after use. While
        // readHeader runs, nothing may reopen it, or f would read from another result.
        db::Dataset &q = DM->ADOQ_pub1;
        q.close();
        q.open(m_cash.loadSql, { number });
        if (!q.isEmpty()) {
            // The query joins the header with its lines and so repeats the header on each row; the
            // first row is enough.
            q.first();
            const auto f = [&](const char *name) { return q.field(QString::fromLatin1(name)).toString(); };
            readHeader(f);
            edit_fp_no->setText(f("fp_no"));
            // The first ten characters cut yyyy-MM-dd HH:mm:ss down to yyyy-MM-dd, the date part
            // the box takes.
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
    // Comes after bit_en has been set, because the approval state decides which buttons are
    // enabled.
    Action_show_qx();
    m_printSet->loadTemplate(m_cash.templateName);
    // Taken last: the setText calls above change the boxes, and an earlier snapshot would make a
    // freshly loaded document look edited.
    m_header.take();
}

// Names the buttons and menu items that the rights pass may switch. The exit button is not among
// them, nor are buttons a subclass adds without extending this list.
RightsTargets CashDocEditor::rightsTargets()
{
    RightsTargets t;
    t.add = tb_add;
    t.del = tb_del;
    t.save = tb_save;
    t.approve = tb_bit_en;
    t.unapprove = tb_bit_shf;
    t.select = tb_select;
    t.print = tb_print;
    t.printItems = { N_print, N_prive, N_sheji };
    return t;
}

// A missing right only disables: what the approved state left enabled stays so.
void CashDocEditor::Action_show_qx()
{
    apply_document_rights(*m_commands, rightsTargets(), bit_en == 1, RightsPass::DenyOnly);
}

void CashDocEditor::Action_addExecute()
{
    // An empty number is the sign for a new document, so clearing it and opening again gives blank
    // boxes and fresh defaults.
    edit_dh->clear();
    Action_showExecute();
}

void CashDocEditor::Action_selectExecute()
{
    // The callback receives the chosen number and opens that document in this window. The list
    // lives on the stack, which is fine because exec() blocks until it is closed.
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
    // Returns false so that a check can report and leave in one statement, as in return fail(...).
    Panel_err->setText(text);
    return false;
}

bool CashDocEditor::checkDepartmentAndStaff()
{
    // Both counts ignore the enabled flag and the site, unlike the lists in the boxes, so a stored
    // document that names a disabled department or a colleague from another site can still be
    // saved. An empty text finds no such name and is refused.
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    return true;
}

// Turns a name into its id; a name that is not found becomes 0, not an empty string, so the
// procedures receive a number.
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

// Returns the number to save under and sets *rq to the matching date. A number already in edit_dh
// is kept; otherwise one is drawn through c, the connection of the running unit, so that it is
// undone together with the rest.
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
    // The numbering procedure gets the final date and time, so rq has to be settled first; the new
    // number is its first result value.
    number = c.call(m_cash.numbering, { kid, *rq, cur_wid, cur_userid, m_cash.prefix }).value(0).toString();
    edit_dh->setText(number);
    return number;
}

bool CashDocEditor::Action_saveExecute()
{
    // Checked before the unit of work starts, so refused input neither draws a number nor touches
    // the database.
    if (!validate())
        return false;
    // Numbering, the line delete and every line save: one unit of work; a
    // number drawn inside it is given back when it fails.
    if (!run_document_unit(edit_dh, Panel_err, doc_text::saveFailed(), [&] { write(DM->adoc_main); }))
        return false;
    // Reached only after the unit succeeded. Lines and header are both marked as saved, otherwise
    // the next approval would ask for a save again.
    linesSaved();
    m_header.take();
    Panel_err->setText(doc_text::saved());
    return true;
}

// Gives the time sent with an approval or its withdrawal: the server's, or the date in the box
// joined with the current time of day.
QString CashDocEditor::approvalTime()
{
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    // A fresh snapshot is taken only if the header was unedited before the date was set. Taking it
    // regardless would hide real edits from the check in Action_enExecute.
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

bool CashDocEditor::Action_enExecute()
{
    // What is approved is what is stored: a header or lines changed since the
    // last load or save must be saved first.
    if (m_header.changed() || linesChanged()) {
        msg::information(this, doc_text::hint(), doc_text::saveFirst());
        return false;
    }
    if (!msg::question(this, doc_text::info(), doc_text::approveQuestion()))
        return false;
    // The number is copied and the time fixed before the unit runs, so the lambda works with
    // settled values.
    const QString dh = edit_dh->text(), time = approvalTime();
    // The procedure is named after the header table with _en added, so a table t needs a procedure
    // t_en. No number is drawn here, hence nullptr in place of edit_dh.
    if (!run_document_unit(nullptr, Panel_err, doc_text::approveFailed(),
            [&] { DM->adoc_main.call(m_cash.header + QStringLiteral("_en"), { dh, cur_userid, time }); }))
        return false;
    // Changed only after the database accepted the approval; the rights pass then brings the
    // buttons in line with it.
    bit_en = 1;
    Action_show_qx();
    Panel_err->setText(doc_text::approved());
    return true;
}

// The counterpart of approval, calling the procedure with the ending _en_f. It does not look for
// unsaved edits, since it changes the state of the stored document and not its contents.
bool CashDocEditor::Action_shfExecute()
{
    if (!msg::question(this, doc_text::info(), doc_text::unapproveQuestion()))
        return false;
    const QString dh = edit_dh->text(), time = approvalTime();
    if (!run_document_unit(nullptr, Panel_err, doc_text::unapproveFailed(),
            [&] { DM->adoc_main.call(m_cash.header + QStringLiteral("_en_f"), { dh, cur_userid, time }); }))
        return false;
    bit_en = 0;
    Action_show_qx();
    Panel_err->setText(doc_text::unapproved());
    return true;
}

bool CashDocEditor::Action_delExecute()
{
    // Checked before the question is asked, so an approved document is refused at once; it has to
    // be unapproved first.
    if (bit_en == 1) {
        msg::information(this, doc_text::hint(), doc_text::approvedNoDelete());
        return false;
    }
    if (!msg::question(this, doc_text::info(), doc_text::deleteQuestion()))
        return false;
    const QString dh = edit_dh->text();
    DM->adoc_main.runUnit([&] { DM->adoc_main.call(m_cash.header + QStringLiteral("_del"), { dh }); });
    // Clears the number and loads a blank document, so the window no longer shows what was
    // deleted.
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// Printing

report::ReportRunner *CashDocEditor::report() const
{
    return m_printSet->runner();
}

// Goes through the same print set as the printer and the preview. Its rows come from the stored
// document with the number shown, so edits not yet saved are not part of the output.
bool CashDocEditor::exportPdf(const QString &path)
{
    return m_printSet->exportPdf(path);
}

void CashDocEditor::Action_printExecute()
{
    m_printSet->print();
}

// Preview, print and design share one template, loaded whenever a document is opened.
void CashDocEditor::Action_prieveExecute()
{
    m_printSet->preview();
}

void CashDocEditor::Action_shejiExecute()
{
    m_printSet->design();
}
