/*
 * Shows a table of hierarchical codes as a tree and lets the operator add, change and delete
 * nodes; a CodeTreeDesc supplies the table, labels and messages. A code carries its own place: a
 * parent's code is the beginning of its children's codes. openNode sets the mode (tongji beside,
 * xiaji below, up to change) and runs a CodeNodeDialog, which reads the mode and the selected node
 * back from the form. After a save, or one refused as stale, the tree is read again. Record
 * versions are read before the rows they belong to.
 */
#include "core/sysadmin/CodeTree.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/sysadmin/CommandBar.h"
#include "database/ColumnSizes.h"
#include "platform/EnterMovesFocus.h"
#include "platform/MessageService.h"
#include "platform/StatusLine.h"
#include "platform/TextLimits.h"
#include "platform/TreeLoader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace adminkit;

namespace {

const QString kBadCode = QStringLiteral("编码必须是数字：第一级4位，以下每级再加3位！");

// A code of a tree: digits, 4 for a root and 3 more per level.
bool wellFormed(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Passes 4, 7 or 10 digits and refuses 6, as (6 - 4) % 3 is 2. The lower bound is needed: a
    // single digit would otherwise pass, (1 - 4) % 3 being 0.
    return code.size() >= 4 && (code.size() - 4) % 3 == 0 && digits.match(code).hasMatch();
}

// Enter in the dialog's last box saves (as 保存, the default button, would).
class EnterSaves : public QObject
{
public:
    explicit EnterSaves(CodeNodeDialog *dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // Keypad Enter carries the keypad modifier, so that one is masked out; with Shift, Ctrl or
        // Alt held the key goes its normal way.
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        m_dialog->BitBtn_ok->click(); // the default button, as a click on it
        // Consumes the key, so the dialog's own handling of Enter does not press the default
        // button a second time.
        return true;
    }

private:
    CodeNodeDialog *m_dialog;
};

} // namespace

// ---------------------------------------------------------------------------
CodeNodeDialog::CodeNodeDialog(CodeTreeForm *tree, const CodeTreeDesc &desc)
    : QDialog(tree), m_tree(tree), m_desc(desc), m_version(desc.table)
{
    setWindowTitle(desc.dialogCaption);
    auto *lay = new QVBoxLayout(this);
    m_form = new QFormLayout;
    lay->addLayout(m_form);
    auto *codeRow = new QHBoxLayout;
    Edit_code = new QLineEdit(this);
    Edit_code->setObjectName(QStringLiteral("Edit_code"));
    lb_minus = new QLabel(QStringLiteral("-"), this);
    lb_minus->setObjectName(QStringLiteral("lb_minus"));
    Edit_subcode = new QLineEdit(this);
    Edit_subcode->setObjectName(QStringLiteral("Edit_subcode"));
    Edit_subcode->setMaxLength(3);
    Edit_code->setReadOnly(!desc.codesEditable);
    Edit_subcode->setReadOnly(!desc.codesEditable);
    codeRow->addWidget(Edit_code, 2);
    codeRow->addWidget(lb_minus);
    codeRow->addWidget(Edit_subcode, 1);
    m_form->addRow(desc.codeLabel, codeRow);
    Edit_name = new QLineEdit(this);
    Edit_name->setObjectName(QStringLiteral("Edit_name"));
    m_form->addRow(desc.nameLabel, Edit_name);
    limitText(Edit_name, QStringLiteral("name"), desc.nameLabel);
    // Trees without this label have no such box; the methods below test Edit_pym before they use
    // it.
    if (!desc.pymLabel.isEmpty()) {
        Edit_pym = new QLineEdit(this);
        Edit_pym->setObjectName(QStringLiteral("Edit_pym"));
        m_form->addRow(desc.pymLabel, Edit_pym);
        limitText(Edit_pym, QStringLiteral("pym"), desc.pymLabel);
    }
    auto *state = new QGroupBox(QStringLiteral("是否使用"), this);
    auto *stateLay = new QHBoxLayout(state);
    rb_bit_en = new QRadioButton(QStringLiteral("使用"), state);
    rb_bit_en->setObjectName(QStringLiteral("rb_bit_en"));
    rb_bit_noen = new QRadioButton(QStringLiteral("停用"), state);
    rb_bit_noen->setObjectName(QStringLiteral("rb_bit_noen"));
    rb_bit_en->setChecked(true);
    stateLay->addWidget(rb_bit_en);
    stateLay->addWidget(rb_bit_noen);
    m_form->addRow(state);
    // Both actions carry the caption 保存; save() picks one by the mode. They get no toolbar and
    // belong to the dialog alone, and their handlers run through run_action.
    Action_add = make_action(this, nullptr, QStringLiteral("Action_add"), QStringLiteral("保存"), [this] { addNode(); });
    Action_save = make_action(this, nullptr, QStringLiteral("Action_save"), QStringLiteral("保存"),
                              [this] { updateNode(); });
    Action_cancel = make_action(this, nullptr, QStringLiteral("Action_cancel"), QStringLiteral("取消"),
                                [this] { reject(); });
    new EnterMovesFocus(this);
}

// Registers a box for the length check; its limit is known later, when Action_showExecute has read
// the column sizes.
void CodeNodeDialog::limitText(QLineEdit *box, const QString &column, const QString &label)
{
    m_texts.append({box, column, label});
}

// Compares the whole code and the registered texts with the column sizes. A column without a known
// size yields 0 from value() and is not checked. The code is measured joined, since neither of its
// two boxes alone shows the stored length.
bool CodeNodeDialog::textsFit(const QString &code)
{
    const int codeMax = m_sizes.value(QStringLiteral("code"));
    if (codeMax > 0 && code.size() > codeMax)
        return fail(textlimit::refusal(m_desc.codeLabel, codeMax));
    for (const LimitedText &t : m_texts) {
        const int max = m_sizes.value(t.column.toLower());
        if (max > 0 && t.box->text().size() > max) {
            t.box->setFocus();
            return fail(textlimit::refusal(t.label, max));
        }
    }
    return true;
}

// Completes the dialog once, on the first showing or the first Action_showExecute, whichever comes
// sooner. Running this late lets the scan for the last box see rows added to m_form after the
// constructor, for example by a derived dialog. fail() and EnterSaves need the widgets made here.
void CodeNodeDialog::finishLayout()
{
    if (m_finished)
        return;
    m_finished = true;
    auto *lay = static_cast<QVBoxLayout *>(layout());
    // A long refusal (a reason from the engine) wraps: the dialog keeps its width.
    lb_err = new StatusLine(this);
    lb_err->setObjectName(QStringLiteral("lb_err"));
    lay->addWidget(lb_err);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_ok = new QPushButton(QStringLiteral("保存"), this);
    BitBtn_ok->setObjectName(QStringLiteral("BitBtn_ok"));
    BitBtn_cancel = new QPushButton(QStringLiteral("取消"), this);
    BitBtn_cancel->setObjectName(QStringLiteral("BitBtn_cancel"));
    BitBtn_ok->setDefault(true);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    lay->addLayout(buttons);
    connect(BitBtn_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(BitBtn_cancel, &QPushButton::clicked, Action_cancel, &QAction::trigger);

    // Enter goes from box to box in the order of the rows and saves in the
    // last box (保存 is the default button); the option groups and the code
    // boxes the operator cannot type into are passed over.
    if (!m_desc.codesEditable) {
        EnterMovesFocus::skip(Edit_code);
        EnterMovesFocus::skip(Edit_subcode);
    }
    QWidget *last = nullptr;
    for (int r = 0; r < m_form->rowCount(); ++r) {
        // A row that spans both columns has no field item, so the spanning role is tried next. The
        // code row holds a layout, whose widget() is null, so its boxes are not taken as the last
        // one.
        QLayoutItem *item = m_form->itemAt(r, QFormLayout::FieldRole);
        if (!item)
            item = m_form->itemAt(r, QFormLayout::SpanningRole);
        QWidget *w = item ? item->widget() : nullptr;
        if (qobject_cast<QGroupBox *>(w))
            EnterMovesFocus::skip(w);
        else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            last = w;
    }
    if (last) {
        EnterMovesFocus::exclude(last);
        auto *saves = new EnterSaves(this);
        last->installEventFilter(saves);
        if (auto *c = qobject_cast<QComboBox *>(last); c && c->lineEdit())
            c->lineEdit()->installEventFilter(saves);
    }
}

void CodeNodeDialog::showEvent(QShowEvent *e)
{
    finishLayout();
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        if (!run_action(this, [this] { Action_showExecute(); }))
            reject();
    }
}

void CodeNodeDialog::save()
{
    (m_mode == QLatin1String("up") ? Action_save : Action_add)->trigger();
}

// Joins the parent part and the last level, 0001 and 002 giving 0001002. m_subShown is asked
// rather than the widget, whose isVisible() is also false while the dialog itself is hidden.
QString CodeNodeDialog::newCode() const
{
    return Edit_code->text().trimmed() + (m_subShown ? Edit_subcode->text().trimmed() : QString());
}

// Prepares the dialog for the mode chosen in the tree: reads the selected node's ids, proposes or
// splits the code, then fills name, state and extras. Both node reads use DM->adoq_pub, so the ids
// are copied out before it is opened again.
void CodeNodeDialog::Action_showExecute()
{
    finishLayout();
    const QString &T = m_desc.table;
    m_sizes = db::text_column_sizes(DM->adoc_main, T);
    for (const LimitedText &t : m_texts)
        textlimit::limit(t.box, m_sizes.value(t.column.toLower()), t.label);
    m_mode = m_tree->mode();
    m_code = CodeTreeForm::codeOf(m_tree->nodeText());
    const QString C = m_code;
    // Code of the parent: 0001002 gives 0001, and a root or an empty tree gives an empty string.
    const QString P = C.size() > 4 ? C.left(C.size() - 3) : QString();
    // Zero stands for no node; the first root of an empty tree is therefore stored with pid 0.
    m_id = 0;
    m_pid = 0;
    if (!C.isEmpty()) {
        db::Dataset &p = DM->adoq_pub;
        p.close();
        p.open(QStringLiteral("select id,pid from %1 where code=?").arg(T), {C});
        if (!p.isEmpty()) {
            m_id = p.value(0, QStringLiteral("id"));
            m_pid = p.value(0, QStringLiteral("pid"));
        }
        p.close();
        // The version before the node's values (read below): a change
        // stored meanwhile refuses the save, never passes unseen.
        if (m_mode == QLatin1String("up"))
            m_version.keep(m_id, db::read_version(DM->adoc_main, T, m_id));
    }
    // An empty code counts as a root, which lets the first node of an empty tree be added.
    const bool root = C.size() <= 4;
    auto showSub = [this](bool on) {
        m_subShown = on;
        lb_minus->setVisible(on);
        Edit_subcode->setVisible(on);
    };
    // Proposals are taken among the codes of the new node's own length, so a
    // grandchild's code never leads to a sibling that already exists.
    const QString maxSql = QStringLiteral("select max(code) as maxcode from %1 where len(code)=? and code like ?").arg(T);
    if (m_mode == QLatin1String("tongji") && root) {
        Edit_code->setText(next_code(QStringLiteral("select max(code) as maxcode from %1 where len(code)=4 ").arg(T),
                                     QStringLiteral("4")));
        showSub(false);
        Edit_code->setEnabled(true);
    } else if (m_mode == QLatin1String("tongji")) {
        // Beside 0001002 this looks at codes of length 7 that begin with 0001. Of a proposal
        // 0001005 the box receives the last three digits, 005.
        const QString proposal = next_code(maxSql, QStringLiteral("3"), {int(C.size()), QString(P + QLatin1Char('%'))});
        Edit_code->setText(P);
        Edit_subcode->setText(proposal.right(3));
        showSub(true);
        Edit_code->setEnabled(false);
        Edit_subcode->setEnabled(true);
    } else if (m_mode == QLatin1String("xiaji")) {
        const QString proposal = next_code(maxSql, QStringLiteral("3"), {int(C.size() + 3), QString(C + QLatin1Char('%'))});
        Edit_code->setText(C);
        Edit_subcode->setText(proposal.right(3));
        showSub(true);
        Edit_code->setEnabled(false);
        Edit_subcode->setEnabled(true);
    } else {
        // A node with children keeps its code: theirs begin with it.
        const bool hasChildren =
            has_rows(QStringLiteral("select count(1) as rows from %1 where code like ? and len(code)>?").arg(T),
                     {QString(C + QLatin1Char('%')), int(C.size())});
        // The length test in the query above keeps the node itself out, as its own code also
        // matches the pattern.
        if (root) {
            Edit_code->setText(C);
            showSub(false);
            Edit_code->setEnabled(!hasChildren);
        } else {
            Edit_code->setText(P);
            Edit_code->setEnabled(false);
            // Shown split as in the add modes, so newCode() returns the stored code unless the
            // operator edits it.
            Edit_subcode->setText(C.right(3));
            showSub(true);
            Edit_subcode->setEnabled(!hasChildren);
        }
    }
    if (!C.isEmpty()) {
        db::Dataset &p = DM->adoq_pub;
        p.close();
        p.open(QStringLiteral("select * from %1  where code=?").arg(T), {C});
        if (!p.isEmpty()) {
            // A new node starts with the selected node's state and details but
            // not its name and mnemonic: saved unchanged they would make a
            // second node of the same name, and names resolve to the first.
            if (m_mode == QLatin1String("up")) {
                textlimit::setText(Edit_name, p.value(0, QStringLiteral("name")).toString());
                if (Edit_pym)
                    textlimit::setText(Edit_pym, p.value(0, QStringLiteral("pym")).toString());
            }
            (p.value(0, QStringLiteral("bit_en")).toInt() == 1 ? rb_bit_en : rb_bit_noen)->setChecked(true);
        }
        loadExtras(C);
    }
    Edit_name->setFocus();
}

// Returns false so that a check can end with it; callers returning nothing cast it away. Needs
// lb_err, hence finishLayout before it.
bool CodeNodeDialog::fail(const QString &text)
{
    lb_err->setText(text);
    return false;
}

// The condition must hold exactly one placeholder, for the code length, because that value is
// bound before the pattern. For 0001002 the bound values are 7 and 0001%.
bool CodeNodeDialog::branchHas(const QString &condition, const QString &code)
{
    // Every node of the same branch (first four digits) counts.
    return has_rows(QStringLiteral("select count(1) as rows from %1 where %2 and code like ?").arg(m_desc.table, condition),
                    {int(code.size()), QString(code.left(4) + QLatin1Char('%'))});
}

// Checks extras, code form, duplicate, name, lengths and parent state in that order, reports the
// first failure in lb_err and leaves the dialog open. The insert follows when all of them pass.
void CodeNodeDialog::addNode()
{
    const QString &T = m_desc.table;
    const QString N = newCode();
    const bool root = m_code.size() <= 4;
    // A child of 0001 must have 7 digits, a sibling of 0001002 also 7, and the first node of an
    // empty tree 4.
    const int expected = m_mode == QLatin1String("xiaji") ? m_code.size() + 3 : (m_code.isEmpty() ? 4 : m_code.size());
    const QString parentCode = m_mode == QLatin1String("xiaji") ? m_code : (root ? QString() : m_code.left(m_code.size() - 3));
    QString extraError;
    if (!checkExtras(&extraError))
        return void(fail(extraError));
    if (!wellFormed(N) || N.size() != expected || !N.startsWith(parentCode))
        return void(fail(kBadCode));
    if (has_rows(QStringLiteral("select count(1) as rows from %1 where code=?").arg(T), {N}))
        return void(fail(m_desc.dupCode));
    if (Edit_name->text().isEmpty())
        return void(fail(m_desc.emptyNameAdd));
    if (!textsFit(N))
        return;
    const bool inUse = rb_bit_en->isChecked();
    // An enabled node is refused when a shorter code in its branch is disabled: for 0001002003
    // that means 0001, 0001002 or another seven-digit code under 0001.
    if (inUse && branchHas(QStringLiteral("bit_en=0 and len(code)<?"), N))
        return void(fail(m_desc.parentDisabledAdd));
    QStringList cols{QStringLiteral("pid"), QStringLiteral("code"), QStringLiteral("name")};
    // Below the selected node its own id becomes the parent; beside it, the two share one pid.
    QVariantList values{m_mode == QLatin1String("xiaji") ? m_id : m_pid, N, Edit_name->text()};
    if (Edit_pym) {
        cols << QStringLiteral("pym");
        values << Edit_pym->text();
    }
    cols << QStringLiteral("bit_en");
    values << (inUse ? 1 : 0);
    // Names and values must grow in step, since the placeholders are matched by position. The
    // column names go into the SQL text and have to be real columns of the table.
    for (const auto &[c, v] : extraValues()) {
        cols << c;
        values << v;
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("insert into %1(%2) values(%3)").arg(T, cols.join(','), marks.join(','));
    if (m_desc.confirmAdd) {
        if (!confirm_run(sql, values))
            return; // declined: nothing written, the dialog stays
    } else {
        // Runs without a question or a success box; an error leaves through the action's
        // run_action and the dialog stays open.
        DM->ADOQ_pub1.close();
        DM->ADOQ_pub1.exec(sql, values);
    }
    lb_err->clear();
    accept();
}

// Like addNode, but with the state checked in both directions and the code form tested when the
// code changed. The write is claimed at the version read in Action_showExecute, so a change stored
// in between is refused.
void CodeNodeDialog::updateNode()
{
    const QString &T = m_desc.table;
    const QString N = newCode();
    if (Edit_name->text().isEmpty())
        return void(fail(m_desc.emptyNameUp));
    if (!textsFit(N))
        return;
    QString extraError;
    if (!checkExtras(&extraError))
        return void(fail(extraError));
    const bool inUse = rb_bit_en->isChecked();
    // Disabling 0001 is refused while a longer code under it, such as 0001002, is enabled; that
    // node would be left hanging below a disabled one.
    if (!inUse && branchHas(QStringLiteral("bit_en=1 and len(code)>?"), N))
        return void(fail(m_desc.childEnabledUp));
    if (inUse && branchHas(QStringLiteral("bit_en=0 and len(code)<?"), N))
        return void(fail(m_desc.parentDisabledUp));
    // An unchanged code skips these tests, so a node whose stored code breaks the rule can still
    // have its name or state edited.
    if (N != m_code) {
        if (!wellFormed(N) || N.size() != m_code.size() || !N.startsWith(m_code.left(m_code.size() - 3)))
            return void(fail(kBadCode));
        if (has_rows(QStringLiteral("select count(1) as rows from %1 where code=? and autoid<>?").arg(T), {N, m_id}))
            return void(fail(m_desc.dupCode));
    }
    QStringList sets{QStringLiteral("code=?")};
    QVariantList values{N};
    if (Edit_pym) {
        sets << QStringLiteral("pym=?");
        values << Edit_pym->text();
    }
    sets << QStringLiteral("name=?") << QStringLiteral("bit_en=?");
    values << Edit_name->text() << (inUse ? 1 : 0);
    for (const auto &[c, v] : extraValues()) {
        sets << c + QStringLiteral("=?");
        values << v;
    }
    values << m_id;
    if (!confirm_run(QStringLiteral("update %1 set %2 where autoid=?").arg(T, sets.join(',')), values, false,
                     {&m_version, m_id, &m_stale})) {
        // Refused as changed elsewhere: the tree shows what is stored.
        if (m_stale)
            reject();
        return; // declined: nothing written, the dialog stays
    }
    lb_err->clear();
    accept();
}

// ---------------------------------------------------------------------------
CodeTreeForm::CodeTreeForm(QWidget *owner, const CodeTreeDesc &desc)
    : QWidget(owner), m_desc(desc), m_versions(desc.table)
{
    setWindowTitle(desc.caption);
    auto *lay = new QVBoxLayout(this);
    CommandBar bar(this, lay);
    ToolBar1 = bar.toolBar();
    Action_add_tongji = bar.add(QStringLiteral("Action_add_tongji"), QStringLiteral("增加同级"),
                                [this] { openNode(QStringLiteral("tongji")); });
    Action_add_xiaji = bar.add(QStringLiteral("Action_add_xiaji"), QStringLiteral("增加下级"),
                               [this] { openNode(QStringLiteral("xiaji")); });
    Action_del = bar.add(QStringLiteral("Action_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    Action_up = bar.add(QStringLiteral("Action_up"), QStringLiteral("修改[&E]"), [this] { openNode(QStringLiteral("up")); });
    Action_treeview_show = bar.add(QStringLiteral("Action_treeview_show"), QStringLiteral("刷新[&S]"),
                                   [this] { Action_treeview_showExecute(); });
    Action_close = bar.add(QStringLiteral("Action_close"), QStringLiteral("退出[&X]"), [this] { close(); });
    // Without this option the check box stays null, and the tree then shows disabled nodes too.
    if (desc.filterDisabled) {
        chk_bit_en = new QCheckBox(QStringLiteral("显示停用单位"), this);
        chk_bit_en->setObjectName(QStringLiteral("chk_bit_en"));
        ToolBar1->addWidget(chk_bit_en);
        // clicked is sent for the operator's click and not for setChecked(), so the menu command
        // below can set the box and refresh once.
        connect(chk_bit_en, &QCheckBox::clicked, this,
                [this] { run_action(this, [this] { Action_treeview_showExecute(); }); });
    }
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(TreeView1, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<const char *, QAction *> items[] = {{"增加同级", Action_add_tongji}, {"增加下级", Action_add_xiaji},
                                                        {"删除", Action_del},            {"修改", Action_up},
                                                        {"刷新", Action_treeview_show}};
    for (const auto &[text, action] : items) {
        QAction *item = PopupMenu1->addAction(QString::fromUtf8(text));
        connect(item, &QAction::triggered, action, &QAction::trigger);
    }
    if (chk_bit_en) {
        QAction *item = PopupMenu1->addAction(QStringLiteral("显示停用科目"));
        connect(item, &QAction::triggered, this, [this] {
            chk_bit_en->setChecked(true);
            run_action(this, [this] { Action_treeview_showExecute(); });
        });
    }
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos)); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { rememberNode(); });
    // A node with children keeps the tree's usual double click, which opens or closes it.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->childCount() == 0)
            Action_up->trigger();
    });
    resize(420, 520);
}

// Node texts read code, dash, name: 0001002-Name gives 0001002. The cut is at the first dash, so
// dashes in the name do no harm.
QString CodeTreeForm::codeOf(const QString &nodeText)
{
    return nodeText.section(QLatin1Char('-'), 0, 0).trimmed();
}

void CodeTreeForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        run_action(this, [this] { Action_treeview_showExecute(); });
    }
}

// Keeps the text, not the item, because a reload may destroy the items.
void CodeTreeForm::rememberNode()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    m_nodeText = item ? item->text(0) : QString();
}

// Reads the table again into the tree. openNode and Action_delExecute call it as well, so with
// logText set their refreshes write a log row too.
void CodeTreeForm::Action_treeview_showExecute()
{
    const QString &T = m_desc.table;
    const bool all = !chk_bit_en || chk_bit_en->isChecked();
    // Ordering by code puts 0001 before 0001002, so a parent's row arrives before those of its
    // children.
    const QString sql = all ? QStringLiteral("select * from %1  order by code asc").arg(T)
                            : QStringLiteral("select * from %1 where bit_en=1  order by code asc ").arg(T);
    // Versions come before the rows: a change made between the two reads then leaves an older
    // version and is refused, instead of passing unnoticed.
    m_versions.read(DM->adoc_main);
    load_tree(m_desc.query(), sql, TreeView1);
    rememberNode();
    if (!m_desc.logText.isEmpty())
        write_log(m_desc.logText);
}

void CodeTreeForm::openNode(const QString &mode)
{
    rememberNode();
    // With nothing selected just a sibling can be added, which starts the first root of an empty
    // tree.
    if (m_nodeText.isEmpty() && mode != QLatin1String("tongji"))
        return;
    m_mode = mode;
    const QString before = m_nodeText;
    std::unique_ptr<CodeNodeDialog> dlg(makeDialog());
    // A stale refusal also ends without Accepted, but needs the refresh to show the stored data; a
    // plain cancel leaves the tree alone.
    if (dlg->exec() != QDialog::Accepted && !dlg->refusedAsStale())
        return;
    dlg.reset();
    Action_treeview_showExecute();
    // Keep the operator where he was.
    const auto found = TreeView1->findItems(codeOf(before) + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    if (!found.isEmpty())
        TreeView1->setCurrentItem(found.first());
}

// Refuses in turn a node with children, the default row and a row in use, then asks and deletes.
// After a successful delete the item is taken out of the tree without a reload.
void CodeTreeForm::Action_delExecute()
{
    rememberNode();
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item)
        return;
    if (item->childCount() > 0) {
        hint(this, m_desc.hasChildren);
        return;
    }
    // Copied out here, because a refresh further down may destroy the item.
    const QString C = codeOf(item->text(0));
    QString autoid = query_value(QStringLiteral("select autoid as zhi from %1 where code=?").arg(m_desc.table), {C});
    if (autoid.isEmpty())
        autoid = QStringLiteral("0");
    if (autoid == QLatin1String("1")) {
        hint(this, QString::fromUtf8(kDefaultRow));
        return;
    }
    if (refuse_in_use(this, m_desc.guards, autoid))
        return;
    bool stale = false;
    if (!confirm_run(QStringLiteral("delete from %1 where autoid=?").arg(m_desc.table), {autoid}, true,
                     {&m_versions, autoid, &stale})) {
        // Changed or deleted by another operator since the tree was read:
        // the tree shows what is stored, the operator kept on his node.
        if (stale) {
            Action_treeview_showExecute();
            const auto found =
                TreeView1->findItems(C + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
            if (!found.isEmpty())
                TreeView1->setCurrentItem(found.first());
        }
        return;
    }
    delete item;
    // Deleting the item can move the selection, so the remembered text is taken anew.
    rememberNode();
}
