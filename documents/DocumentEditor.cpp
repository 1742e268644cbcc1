/*
 * Builds the window of one document from a DocumentDesc and EditorRules, fills it from the
 * database and routes its buttons and Enter keys. buildWindow must run before the window is first
 * shown, because the first show event starts Action_showExecute, which uses the widgets unchecked.
 * From then on the number in edit_dh decides what is loaded: empty means a new document, anything
 * else a stored one. The loaded bit_en drives both the rights pass and the locking of the header
 * boxes, while m_header and m_version remember the state that was loaded. Printing goes through
 * m_printSet, which reads the number when it is asked to print.
 */
#include "documents/DocumentEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/RecordVersion.h"
#include "documents/DocumentUnit.h"
#include "documents/HintPanel.h"
#include "documents/ReportActions.h"
#include "platform/DateEdit.h"
#include "platform/FocusWay.h"
#include "platform/GridRoutines.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"
#include "platform/Mnemonics.h"
#include "platform/StatusLine.h"
#include "platform/Typing.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An editor larger than a small multiple-document area would lose its
// header's right edge: it opens maximised there instead.
void fit_into_workspace(QWidget *form)
{
    // Does nothing unless the form's parent is a sub-window of a multiple-document area. One side
    // too large is enough: a sub-window of 1000 by 620 in a viewport of 900 by 700 is maximised
    // because 1000 > 900, although the height would fit.
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QSize space = sub->mdiArea()->viewport()->size();
    if (sub->width() > space.width() || sub->height() > space.height())
        sub->showMaximized();
}

// A field of the header row as text; empty where the header's query has no such field.
QString header_field(const db::Dataset &h, const char *field)
{
    // The index is tested first so that headerSql may leave out a column a family does not have.
    // The box concerned is then set to empty text instead of keeping the text of the previous
    // document.
    const QString name = QString::fromLatin1(field);
    return h.fieldIndex(name) < 0 ? QString() : h.field(name).toString();
}

} // namespace

// Only the datasets and the print set are prepared here, and both datasets may be null when the
// description names none. The print lambdas read edit_dh when they are called, not now, so it is
// no problem that the box does not exist yet.
DocumentEditor::DocumentEditor(const DocumentDesc &desc, const EditorRules &rules, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_doc(desc)
    , m_rules(rules)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_lines = desc.lineDataset ? desc.lineDataset() : nullptr;
    m_print = desc.printDataset ? desc.printDataset() : nullptr;
    // The header joined with its lines, for the number shown (an unsaved
    // document prints from an empty result).
    m_printSet = std::make_unique<ReportActions>(this,
        ReportActions::reopen(
            m_print, [this] { return printSql(); }, [this] { return QVariantList { edit_dh->text() }; }));
}

DocumentEditor::~DocumentEditor()
{
    // The line buffer belongs to the data module; unsaved lines die with the window.
    if (m_lines)
        m_lines->close();
}

// ---------------------------------------------------------------------------
// Window

QLineEdit *DocumentEditor::makeEdit(QWidget *parent, const char *name, bool readOnly)
{
    // A box made read-only here stays so for good: lock_box passes over it without leaving its
    // mark, so unlock_box does not make it writable either.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:") + m_rules.readOnlyColour);
    return e;
}

QComboBox *DocumentEditor::makeCombo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // Editable so that setEditText in showHeader can show a stored name that the list does not
    // offer, for instance a department no longer enabled. NoInsert keeps typed text from becoming
    // a list entry.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(m_rules.comboMinWidth);
    // Partners, warehouses, staff, accounts …: found by code, a part of the
    // name or the pinyin code, as in the master-data windows.
    lookup::attach(c);
    return c;
}

DateEdit *DocumentEditor::makeDate(QWidget *parent, const char *name)
{
    auto *d = new DateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

void DocumentEditor::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(m_rules.plainHeader ? 2 : 0);
    // The commands come first because ToolBar1 is created in there, and the keys are resolved only
    // after every button of the bar exists.
    buildCommands();
    // One command per key: 保存 keeps Alt+S over 查询 (the most used keeps its key).
    mnemonics::resolve(this);
    v->addWidget(ToolBar1);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    if (!m_rules.plainHeader) {
        top->setAutoFillBackground(true);
        QPalette pal = top->palette();
        pal.setColor(QPalette::Window, Qt::white);
        top->setPalette(pal);
    }
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel3"));
    m_top = top;
    m_bottom = bottom;
    buildHeader(top);
    buildFooter(bottom);
    m_header.watch({ top, bottom });
    v->addWidget(top);
    // Finds out whether buildBody added a widget of its own. With the tool bar and the top panel
    // in place the count is 2, so a line grid added next is item 2 and sets m_hasBody. A nested
    // layout or a stretch has no widget() and does not count. enterInHeader relies on this flag to
    // decide where Enter goes after the last header box.
    const int before = v->count();
    buildBody(v);
    for (int i = before; i < v->count(); ++i)
        m_hasBody = m_hasBody || v->itemAt(i)->widget();
    v->addWidget(bottom);

    Panel_err = new StatusLine(this);
    v->addWidget(Panel_err);

    afterBuild();
    // Enter goes box to box along each panel, in the window's way.
    watchEnter();
    resize(m_rules.size);
}

// The order of the calls is the order of the buttons in the bar. documentButtons and lineButtons
// are the places where a family puts its own: the first right after 保存, the second between 导出 and
// 列设置. tb_excel and tb_set are assigned only when the rules ask for them.
void DocumentEditor::buildCommands()
{
    const CommandRules &r = m_rules.commands;
    m_commands = std::make_unique<DocumentCommands>(this, r.lineMenu);
    DocumentCommands &c = *m_commands;
    ToolBar1 = c.toolBar();
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    c.addSeparator();
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = c.addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_save = c.addButton(QStringLiteral("tb_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    documentButtons(c);
    c.addSeparator();
    tb_bit_en = c.addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核[&O]"), [this] { Action_enExecute(); });
    tb_bit_shf = c.addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { unapproveClicked(); });
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    const DocumentCommands::PrintMenu pm = c.addPrintMenu(tb_print, [this] { Action_printExecute(); },
        [this] { Action_prieveExecute(); }, [this] { Action_shejiExecute(); }, r.printMenuSeparated);
    PopupMenu_print = pm.menu;
    N_print = pm.print;
    N_prive = pm.preview;
    N_sheji = pm.design;
    if (r.excel) {
        if (r.excelSeparated)
            c.addSeparator();
        tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    }
    c.addSeparator();
    lineButtons(c);
    if (r.columns) {
        tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
        c.addSeparator();
    }
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
}

void DocumentEditor::buildFooter(QWidget *bottom)
{
    staffRow(bottom, 1);
}

// Puts the memo on the first row, starting in column 7 after three label and box pairs. memoSpan
// widens it: 3 makes it cover columns 7 to 9. Use either this or staffRows for a panel, since each
// installs its own layout and assigns the same members.
void DocumentEditor::staffRow(QWidget *bottom, int memoSpan)
{
    auto *b = new QGridLayout(bottom);
    b->setContentsMargins(8, 4, 8, 4);
    auto label = [bottom](const QString &text) {
        auto *l = new QLabel(text, bottom);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    Edit_wid = makeEdit(bottom, "Edit_wid", true);
    Combox_bmid = makeCombo(bottom, "Combox_bmid");
    Combox_sellid = makeCombo(bottom, "Combox_sellid");
    Edit_zhaiyao = makeEdit(bottom, "Edit_zhaiyao");
    Edit_uid = makeEdit(bottom, "Edit_uid", true);
    Edit_shid = makeEdit(bottom, "Edit_shid", true);
    Edit_shrq = makeEdit(bottom, "Edit_shrq", true);
    b->addWidget(label(QStringLiteral("网点：")), 0, 0);
    b->addWidget(Edit_wid, 0, 1);
    b->addWidget(label(QStringLiteral("部门：")), 0, 2);
    b->addWidget(Combox_bmid, 0, 3);
    b->addWidget(label(QStringLiteral("经办人员：")), 0, 4);
    b->addWidget(Combox_sellid, 0, 5);
    b->addWidget(label(QStringLiteral("摘要：")), 0, 6);
    b->addWidget(Edit_zhaiyao, 0, 7, 1, memoSpan);
    b->addWidget(label(QStringLiteral("制单人：")), 1, 0);
    b->addWidget(Edit_uid, 1, 1);
    b->addWidget(label(QStringLiteral("审核人：")), 1, 2);
    b->addWidget(Edit_shid, 1, 3);
    b->addWidget(label(QStringLiteral("审核日期：")), 1, 4);
    b->addWidget(Edit_shrq, 1, 5);
}

void DocumentEditor::placeLabelled(QGridLayout *grid, const QString &label, QWidget *w, int r, int c, int span)
{
    // Takes the label's parent from the grid, so the grid must already be installed on a widget.
    // The label uses column c and the box starts at c + 1: c = 0 with span = 5 puts the box in
    // columns 1 to 5.
    grid->addWidget(new QLabel(label, grid->parentWidget()), r, c, Qt::AlignRight);
    grid->addWidget(w, r, c + 1, 1, span);
}

void DocumentEditor::staffRows(QWidget *bottom, bool memo)
{
    auto *b = new QGridLayout(bottom);
    Edit_wid = makeEdit(bottom, "Edit_wid", true);
    Combox_bmid = makeCombo(bottom, "Combox_bmid");
    Combox_sellid = makeCombo(bottom, "Combox_sellid");
    Edit_uid = makeEdit(bottom, "Edit_uid", true);
    Edit_shid = makeEdit(bottom, "Edit_shid", true);
    Edit_shrq = makeEdit(bottom, "Edit_shrq", true);
    placeLabelled(b, QStringLiteral("网点："), Edit_wid, 0, 0);
    placeLabelled(b, QStringLiteral("部门："), Combox_bmid, 0, 2);
    placeLabelled(b, QStringLiteral("经办人员："), Combox_sellid, 0, 4);
    // The memo has a row to itself and spans the width of the three pairs above it. Without it no
    // Edit_zhaiyao is created here and row 1 stays unused; the signature boxes are on row 2 either
    // way.
    if (memo) {
        Edit_zhaiyao = makeEdit(bottom, "Edit_zhaiyao");
        placeLabelled(b, QStringLiteral("摘要："), Edit_zhaiyao, 1, 0, 5);
    }
    placeLabelled(b, QStringLiteral("制单人："), Edit_uid, 2, 0);
    placeLabelled(b, QStringLiteral("审核人："), Edit_shid, 2, 2);
    placeLabelled(b, QStringLiteral("审核日期："), Edit_shrq, 2, 4);
}

namespace {

// The boxes of a panel in the window's way (reading order, read-only and
// disabled boxes passed over).
QList<QWidget *> panel_way(QWidget *panel)
{
    // The stops are taken for the whole scope and then narrowed to this panel, which keeps their
    // order. Read-only and disabled boxes drop out at the moment of the call, so the way must be
    // asked for anew on each key and not be stored.
    QList<QWidget *> out;
    for (QWidget *w : focus_way::stops(focus_way::scopeOf(panel)))
        if (panel->isAncestorOf(w))
            out << w;
    return out;
}

} // namespace

void DocumentEditor::watchEnter()
{
    // Every box of the two panels, and the inner line edit of a combo or
    // date box (which gets the keys).
    for (QWidget *panel : { m_top, m_bottom })
        for (QWidget *w : panel->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                || qobject_cast<QCheckBox *>(w))
                w->installEventFilter(this);
}

// Moves the focus on from w and returns true when the key is used up; false leaves Enter to the
// box, as for a widget outside both panels. After the last box of the top panel come the body,
// else the first box of the lower panel, else 保存. After the last box of the lower panel comes 保存.
bool DocumentEditor::enterInHeader(QWidget *w)
{
    QWidget *box = focus_way::stopOf(w);
    if (!box)
        return false;
    QWidget *panel = m_top->isAncestorOf(box) ? m_top : (m_bottom->isAncestorOf(box) ? m_bottom : nullptr);
    if (!panel)
        return false;
    // 日期 is no step of the chain (Enter along the header goes past it into
    // the lines); Enter in 日期 itself goes on along the way.
    QList<QWidget *> way = panel_way(panel);
    if (box != dtp_rq)
        way.removeAll(dtp_rq);
    // With four boxes in the way, index 2 moves on to box 3, while index 3 fails the test 4 < 4
    // and goes on to the end-of-panel step. A box that is not in the way gives -1 and is treated
    // like the last one.
    const qsizetype i = way.indexOf(box);
    if (i >= 0 && i + 1 < way.size()) {
        way.at(i + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (panel == m_top) {
        QList<QWidget *> lower = panel_way(m_bottom);
        lower.removeAll(dtp_rq);
        if (m_hasBody)
            run_action(this, [&] { enterBody(); });
        else if (!lower.isEmpty())
            lower.first()->setFocus(Qt::TabFocusReason);
        else
            tb_save->click();
        return true;
    }
    // 保存 only while it is enabled: an approved document or an operator
    // without the edit right cannot save this way.
    tb_save->click();
    return true;
}

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // The keypad's Enter carries KeypadModifier and is accepted like Return. With Shift, Ctrl
        // or Alt the key is left to the box.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !(ke->modifiers() & ~Qt::KeypadModifier)
            && w && w->hasFocus()) {
            // A typed date is taken, or refused with the focus kept in its box.
            for (QWidget *p = w; p && p != this; p = p->parentWidget())
                if (auto *d = qobject_cast<DateEdit *>(p); d && !d->confirmTyped())
                    return true;
            if (enterInHeader(w))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentEditor::closeEvent(QCloseEvent *e)
{
    // Closing is a command too: the typing in progress ends first, and a
    // refused text keeps the window open on it (a failing database does not).
    bool finished = false;
    // Two results are needed to tell the cases apart. If run_action succeeds and finished is
    // false, a text was refused and the window stays. If run_action itself fails, finished is
    // false too, but the first half of the condition stops the test and the window closes.
    if (run_action(this, [&] { finished = typing::finish(this); }) && !finished) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void DocumentEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    // Set before anything else happens, because maximising or loading may cause another show
    // event. Qt also sends one whenever a hidden window is shown again, and loading then would
    // overwrite what the operator has typed.
    m_shownOnce = true;
    if (m_rules.fitIntoWorkspace)
        fit_into_workspace(this);
    run_action(this, [&] { Action_showExecute(); });
}

void DocumentEditor::hideHints()
{
    // HintPanel has no meta-object of its own: findChildren<HintPanel *> would return every frame.
    for (QFrame *f : findChildren<QFrame *>())
        if (auto *p = dynamic_cast<HintPanel *>(f))
            p->hide();
}

bool DocumentEditor::isCommandVisible(QToolButton *button) const
{
    return m_commands->isCommandVisible(button);
}

// ---------------------------------------------------------------------------
// Showing

void DocumentEditor::Action_showExecute()
{
    // A new or another document: nothing of the previous command stays on screen.
    Panel_err->clear();
    hideHints();
    // Releases the locks of the previous document before the boxes are filled.
    // Action_show_qxExecute further down locks them again, once showHeader has read the bit_en of
    // the new one.
    unlockStoredBoxes();
    // The version first: a change stored while the lines are read makes the
    // next write refuse, never pass over what the screen does not show.
    const QString number = headerNumber();
    // -1 marks a document without a number, which has no stored row whose version could be read.
    m_version = number.isEmpty() ? -1 : db::read_version(DM->adoc_main, m_doc.header(), number);
    beforeShow();
    showLines();
    showLayout();
    showHeader();
    Action_show_qxExecute();
    m_printSet->loadTemplate(m_doc.templateName);
    // Must stay last: it makes the header as now filled the state that later changes are measured
    // against. Taken earlier, the defaults and stored values written by showHeader could count as
    // the operator's edits.
    m_header.take();
}

QString DocumentEditor::headerNumber() const
{
    return edit_dh->text();
}

// Writes the defaults of a new document first and then lays the stored row over them. bit_en is
// reset to 0 before the query, so a number that finds no row shows as not approved instead of
// inheriting the state of the previous document; clearForNew runs only for an empty number.
void DocumentEditor::showHeader()
{
    fillHeaderCombos();
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    // The staff are shown by name and found by their code too ("Y004").
    fill_combo(Combox_sellid,
        QStringLiteral("select y_name as name, y_code as code from zl_yg where bit_en=1 and y_wid=? order by autoid"),
        { cur_wid });
    Combox_bmid->setEditText(
        query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 order by autoid limit 1")));
    Combox_sellid->setEditText(query_value(
        QStringLiteral("select y_name as zhi from zl_yg where bit_en=1 and y_wid=? order by autoid limit 1"),
        { cur_wid }));
    const QDateTime now = use_server_date ? server_date_minus(QStringLiteral("0")) : local_now();
    // With the server's date in force the box is disabled here. lock_box leaves a disabled box
    // unmarked, so unlocking the header later does not open the date by accident.
    dtp_rq->setEnabled(!use_server_date);
    dtp_rq->setDate(now.date());
    setDefaultDates(now.date());
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);

    const QString number = headerNumber();
    bit_en = 0;
    if (number.isEmpty()) {
        clearForNew();
    } else {
        db::Dataset &h = DM->ADOQ_pub1;
        h.open(headerSql(), { number });
        if (!h.isEmpty()) {
            h.first();
            // t reads the current row of ADOQ_pub1, a dataset showApprovalMarks opens too. A
            // readHeader of a family must therefore take its fields before it runs anything that
            // reopens this dataset.
            const auto t = [&h](const char *f) { return header_field(h, f); };
            dtp_rq->setIsoText(t("rq"));
            Edit_wid->setText(t("wd"));
            Combox_bmid->setEditText(t("bmname"));
            Combox_sellid->setEditText(t("y_name"));
            Edit_zhaiyao->setText(t("zhaiyao"));
            Edit_uid->setText(t("username"));
            Edit_shid->setText(t("shname"));
            Edit_shrq->setText(t("shrq"));
            bit_en = readHeader(t);
        }
    }
    afterHeader();
}

int DocumentEditor::readHeader(const std::function<QString(const char *)> &t)
{
    // A missing field or text that is no number gives 0. The rights pass and the locks compare
    // with exactly 1, so any other value is treated as not approved.
    return t("bit_en").toInt();
}

RightsTargets DocumentEditor::rightsTargets()
{
    // Row commands, their menu items and the separately governed design and columns targets stay
    // null here, and the rights pass skips null commands.
    RightsTargets t;
    t.add = tb_add;
    t.del = tb_del;
    t.save = tb_save;
    t.approve = tb_bit_en;
    t.unapprove = tb_bit_shf;
    t.select = tb_select;
    t.excel = tb_excel;
    t.print = tb_print;
    t.printItems = { N_print, N_prive, N_sheji };
    return t;
}

// Has to be called after every change of bit_en, since the buttons and the boxes do not follow the
// value by themselves.
void DocumentEditor::Action_show_qxExecute()
{
    apply_document_rights(*m_commands, rightsTargets(), bit_en == 1, m_rules.rights);
    lockStoredBoxes();
}

namespace {

// The property marks boxes that lock_box itself has locked. Without it, unlocking could not tell
// them from boxes that are read-only by construction or disabled for another reason.
const char *kStoredLock = "zq_stored_lock";

// The boxes of a header panel an operator types into (the inner line edit of
// a combo or date box belongs to its box).
QList<QWidget *> header_boxes(QWidget *panel)
{
    QList<QWidget *> out;
    if (!panel)
        return out;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w)) {
            // Inner line edits are skipped so that a combo or date box is locked once, as a whole,
            // and its enabled state alone decides.
            QWidget *p = w->parentWidget();
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p))
                continue;
            out << w;
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCheckBox *>(w)) {
            out << w;
        }
    }
    return out;
}

// Locks a box only if it is open now. Edit_uid, created read-only, returns early without a mark;
// Edit_zhaiyao becomes read-only, keeps its former style in a property and is marked. Line edits
// are not disabled, so their text can still be selected and copied.
void lock_box(QWidget *w, const QString &colour)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (e->isReadOnly())
            return;
        e->setReadOnly(true);
        e->setProperty("zq_stored_style", e->styleSheet());
        e->setStyleSheet(QStringLiteral("background:") + colour);
    } else {
        if (!w->isEnabled())
            return;
        w->setEnabled(false);
    }
    w->setProperty(kStoredLock, true);
}

void unlock_box(QWidget *w)
{
    if (!w->property(kStoredLock).toBool())
        return;
    // An invalid QVariant removes the dynamic property, so a second call finds no mark and changes
    // nothing.
    w->setProperty(kStoredLock, QVariant());
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setReadOnly(false);
        e->setStyleSheet(e->property("zq_stored_style").toString());
    } else {
        w->setEnabled(true);
    }
}

} // namespace

void DocumentEditor::unlockStoredBoxes()
{
    for (QWidget *panel : { m_top, m_bottom })
        for (QWidget *w : header_boxes(panel))
            unlock_box(w);
}

void DocumentEditor::lockStoredBoxes()
{
    // Starting from the unlocked state makes the call repeatable and right in both directions.
    // When bit_en goes from 1 to 0 on a numbered document, all boxes are released and then only
    // dtp_rq is locked; a new document without a number ends with no lock from here.
    unlockStoredBoxes();
    if (bit_en == 1) {
        for (QWidget *panel : { m_top, m_bottom })
            for (QWidget *w : header_boxes(panel))
                lock_box(w, m_rules.readOnlyColour);
    } else if (!edit_dh->text().isEmpty() && dtp_rq) {
        // A saved document keeps the date it was numbered with.
        lock_box(dtp_rq, m_rules.readOnlyColour);
    }
}

// Refreshes the date and the approval boxes from the stored row and leaves the other boxes as they
// are on screen. bit_en is not read here, so it must already hold the new state when the rights
// pass at the end uses it.
void DocumentEditor::showApprovalMarks()
{
    const QString number = edit_dh->text();
    if (!number.isEmpty()) {
        db::Dataset &h = DM->ADOQ_pub1;
        h.open(headerSql(), { number });
        if (!h.isEmpty()) {
            h.first();
            const auto t = [&h](const char *f) { return header_field(h, f); };
            // Asked before the boxes are written, as the writing itself may count as a change. An
            // untouched header gets a new starting state; an edited one keeps the old, so that its
            // unsaved edits still show up as changes.
            const bool edited = m_header.changed();
            dtp_rq->setIsoText(t("rq"));
            Edit_shid->setText(t("shname"));
            Edit_shrq->setText(t("shrq"));
            if (!edited)
                m_header.take();
        }
    }
    Action_show_qxExecute();
}

void DocumentEditor::Action_addExecute()
{
    // Emptying the number is what makes this a new document: the reload that follows finds no
    // number, sets m_version to -1 and takes the clearForNew branch.
    edit_dh->clear();
    Action_showExecute();
    // A new document is entered from the first box of its header.
    focus_way::focusFirst(this);
}

// ---------------------------------------------------------------------------
// Companion windows, printing and export

void DocumentEditor::setCompanions(std::function<QDialog *()> select, std::function<QDialog *()> columns)
{
    m_makeSelect = std::move(select);
    m_makeColumns = std::move(columns);
}

void DocumentEditor::Action_selectExecute()
{
    if (!m_makeSelect)
        return;
    // The dialog is deleted when the command ends, so the factory must return a newly allocated
    // one on each call and not one it keeps for reuse. Without a factory, or when it returns null,
    // the command does nothing.
    std::unique_ptr<QDialog> d(m_makeSelect());
    if (d)
        d->exec();
}

void DocumentEditor::Action_col_setExecute()
{
    if (!m_makeColumns)
        return;
    std::unique_ptr<QDialog> d(m_makeColumns());
    if (d)
        d->exec();
}

void DocumentEditor::Action_closeExecute()
{
    // Going through close() sends the close event, so 退出 gets the same check of refused text as
    // closing the window by its frame.
    close();
}

report::ReportRunner *DocumentEditor::report() const
{
    // The print commands, printTo and exportPdf share this one set, and so the template that
    // Action_showExecute loaded into it.
    return m_printSet->runner();
}

bool DocumentEditor::printTo(QPrinter *printer)
{
    return m_printSet->printTo(printer);
}

bool DocumentEditor::exportPdf(const QString &path)
{
    return m_printSet->exportPdf(path);
}

void DocumentEditor::Action_printExecute()
{
    m_printSet->print();
}

void DocumentEditor::Action_prieveExecute()
{
    m_printSet->preview();
}

void DocumentEditor::Action_shejiExecute()
{
    m_printSet->design();
}

QString DocumentEditor::Action_excelExecute()
{
    // An empty list of grids gives an empty result and export_grids is not called. The tool button
    // ignores the returned text; it is there for other callers.
    const QList<DataGrid *> grids = exportGrids();
    return grids.isEmpty() ? QString() : export_grids(grids, this);
}
