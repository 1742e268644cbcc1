/*
 * Provides the administration program's dialogs for maintaining operators, their passwords and
 * permissions, for clearing business data and for the carry-forward. They share the data module's
 * ADOC_SYS connection, which must be usable before the operator list or the permission dialog is
 * constructed, because those constructors query it. An operator is a row of work_caozuo_sm found
 * by name; the functions come from work_gongneng_sm, and an operator's row holds the granted codes
 * as one string. The dialogs catch database errors where they occur and show them through
 * refusal_text, while the shared helpers let them pass to the calling dialog.
 */
#include "admin/OperatorDialogs.h"

#include "admin/AdminGlobals.h"
#include "platform/FocusPlaces.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrmprogress.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fetches the connection from the data module at each call, so no dialog keeps a reference of its
// own.
db::Connection &sys()
{
    return DM_zhtao()->ADOC_SYS;
}

QPushButton *button(QWidget *parent, QLayout *l, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Qt makes push buttons inside a QDialog auto-default, and Enter in a line edit would then
    // press one of them. Turning that off leaves Enter free for moving between boxes; a dialog
    // that wants a default button calls setDefault on the returned pointer.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// The boxes keep the sizes of work_caozuo_sm's columns (a table of the
// account set that the set's own script does not create); longer typed or
// pasted text is cut at the box with the refusal shown there.
QLineEdit *masked(QWidget *parent, const QString &name, int maxLength, const QString &field)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    textlimit::limit(e, maxLength, field);
    return e;
}

const QString kKelvaro = QStringLiteral("Kelvaro系列软件");

} // namespace

// The name is bound as a parameter, so a quote in it needs no escaping. A DbError is not caught
// here: both callers make the call inside their own try block and show the message themselves.
QString stored_operator_password(const QString &name)
{
    return sys()
        .scalar(QStringLiteral("select caozuoyuan_password from work_caozuo_sm where caozuoyuan_xm = ?"), {name})
        .toString();
}

// --- operator maintenance ----------------------------------------------------

TFrm_CaoZuoy_WH::TFrm_CaoZuoy_WH(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_CaoZuoy_WH"));
    setWindowTitle(QStringLiteral("操作员维护"));
    // The dialog deletes itself when closed. It therefore has to be created with new, and the
    // pointer must not be used after closing; an instance on the stack would be destroyed twice.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("用户列表"), this));
    auto *note = new QLabel(QStringLiteral("　　下面的列表中记录着该软件的操作员信息，您可以通过单击“新操作员”添加新操作员，"
                                           "也可以单击“删除”来取消某操作员的使用权限。"),
                            this);
    note->setWordWrap(true);
    l->addWidget(note);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    l->addWidget(ListBox1);
    auto *row = new QHBoxLayout;
    connect(button(this, row, QStringLiteral("Button_new"), QStringLiteral("新操作员(&N)")), &QPushButton::clicked, this,
            &TFrm_CaoZuoy_WH::newClick);
    connect(button(this, row, QStringLiteral("Button_del"), QStringLiteral("删除(&D)")), &QPushButton::clicked, this,
            &TFrm_CaoZuoy_WH::delClick);
    l->addLayout(row);
    auto *note2 = new QLabel(QStringLiteral("选定操作员的密码设置：　　单击此按扭，将可以重新设置操作员的密码。"), this);
    note2->setWordWrap(true);
    l->addWidget(note2);
    auto *row2 = new QHBoxLayout;
    connect(button(this, row2, QStringLiteral("Button_reset"), QStringLiteral("重置操作员密码(&S)")), &QPushButton::clicked,
            this, &TFrm_CaoZuoy_WH::resetClick);
    connect(button(this, row2, QStringLiteral("Button_close"), QStringLiteral("关闭(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row2);
    // Has to come after ListBox1 is created, because refresh writes into it straight away.
    refresh();
}

void TFrm_CaoZuoy_WH::refresh()
{
    // The list is emptied before the query, so after a database error it holds no names left over
    // from the previous load, only those read before the failure.
    ListBox1->clear();
    try {
        QSqlQuery q = sys().exec(QStringLiteral("select caozuoyuan_xm from work_caozuo_sm"));
        while (q.next())
            ListBox1->addItem(q.value(0).toString());
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
    // Clearing the list also dropped the current item. Selecting the first row gives the delete
    // and reset buttons an operator to work on; with an empty table there is no current item and
    // both handlers return at once.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TFrm_CaoZuoy_WH::newClick()
{
    // The dialog is accepted only after its insert has gone through, so the list is read again
    // just when there is a new row to show. Cancelling keeps the list and its selection as they
    // are.
    Tfrm_newcaozuoyuan dlg(nullptr);
    if (dlg.exec() == QDialog::Accepted)
        refresh();
}

void TFrm_CaoZuoy_WH::delClick()
{
    if (!ListBox1->currentItem())
        return;
    // The name is copied out of the item, since refresh at the end of this method clears the list
    // and deletes its items.
    const QString name = ListBox1->currentItem()->text();
    if (name == admin::g().current_operator_name) {
        msg::show(this, QStringLiteral("操作员维护"), QStringLiteral("不能删除当前正在使用本系统的用户！"), msg::Icon::Error);
        return;
    }
    if (msg::show(this, QStringLiteral("操作员维护"), QStringLiteral("您真的要删除操作员 ") + name + QStringLiteral(" 吗？"),
                  msg::Icon::Question, msg::Buttons::YesNo)
        != msg::Answer::Yes)
        return;
    try {
        sys().execute(QStringLiteral("delete from work_caozuo_sm where caozuoyuan_xm = ?"), {name});
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
    // Runs after a failed delete as well, so the list shows what the table holds rather than what
    // the click intended. The selection goes back to the first row in either case.
    refresh();
}

void TFrm_CaoZuoy_WH::resetClick()
{
    if (!ListBox1->currentItem())
        return;
    // The dialog works on the name handed over here, whatever happens to the list meanwhile. No
    // refresh follows, because a reset changes a password and no name.
    TFrm_PasswordDlg1 dlg(ListBox1->currentItem()->text(), nullptr);
    dlg.exec();
}

// --- new operator --------------------------------------------------------------

Tfrm_newcaozuoyuan::Tfrm_newcaozuoyuan(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_newcaozuoyuan"));
    setWindowTitle(QStringLiteral("新操作员"));
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit_name = new QLineEdit(this);
    Edit_name->setObjectName(QStringLiteral("Edit_name"));
    textlimit::limit(Edit_name, 10, QStringLiteral("操作员姓名"));
    Edit_pass = masked(this, QStringLiteral("Edit_pass"), 20, QStringLiteral("操作员密码"));
    Edit_pass2 = masked(this, QStringLiteral("Edit_pass2"), 20, QStringLiteral("确认密码"));
    form->addRow(QStringLiteral("操作员姓名："), Edit_name);
    form->addRow(QStringLiteral("操作员密码："), Edit_pass);
    form->addRow(QStringLiteral("确认密码："), Edit_pass2);
    l->addLayout(form);
    auto *row = new QHBoxLayout;
    BitBtn_ok = button(this, row, QStringLiteral("BitBtn_ok"), QStringLiteral("确定(&K)"));
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tfrm_newcaozuoyuan::okClick);
    connect(button(this, row, QStringLiteral("BitBtn_cancel"), QStringLiteral("取消(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
    // Enter walks from the name to the password, to the confirmation and on to the OK button,
    // which receives the focus without being pressed. The empty qOverload picks the setFocus
    // without arguments, as QWidget has a second one taking a focus reason.
    connect(Edit_name, &QLineEdit::returnPressed, Edit_pass, qOverload<>(&QWidget::setFocus));
    connect(Edit_pass, &QLineEdit::returnPressed, Edit_pass2, qOverload<>(&QWidget::setFocus));
    connect(Edit_pass2, &QLineEdit::returnPressed, BitBtn_ok, qOverload<>(&QWidget::setFocus));
}

void Tfrm_newcaozuoyuan::okClick()
{
    // The trimmed name is used for the empty test, the duplicate test and the insert alike. A name
    // of blanks only is refused as empty, and "Li " is treated as the operator "Li".
    const QString name = Edit_name->text().trimmed();
    if (name.isEmpty()) {
        msg::show(this, kKelvaro, QStringLiteral("操作员姓名不能为空！请重新输入。"), msg::Icon::Error);
        focus_places::atFault(Edit_name);
        return;
    }
    if (Edit_pass->text() != Edit_pass2->text()) {
        msg::show(this, kKelvaro, QStringLiteral("新密码与确认密码不一致！请重新输入。"), msg::Icon::Error);
        focus_places::atFault(Edit_pass2);
        return;
    }
    try {
        // Looked up before the insert so that a duplicate gets its own message and leaves the
        // dialog open for another name, instead of surfacing as a database error.
        if (sys().hasRows(QStringLiteral("select * from work_caozuo_sm where caozuoyuan_xm = ?"), {name})) {
            msg::show(this, kKelvaro, QStringLiteral("此操作员已经存在！请重新输入。"), msg::Icon::Error);
            focus_places::atFault(Edit_name);
            return;
        }
        sys().execute(QStringLiteral("insert into work_caozuo_sm (caozuoyuan_xm, caozuoyuan_password) values (?, ?)"),
                      {name, Edit_pass->text().trimmed()});
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        // The dialog stays open after a database error, so the entries are kept and can be
        // submitted again.
        return;
    }
    msg::show(this, QStringLiteral("操作员维护"), QStringLiteral("操作员 ") + name + QStringLiteral(" 添加成功。"),
              msg::Icon::Information);
    accept();
}

// --- password reset ----------------------------------------------------------

TFrm_PasswordDlg1::TFrm_PasswordDlg1(const QString &operatorName, QWidget *parent)
    : QDialog(parent)
    , m_operator(operatorName)
{
    setObjectName(QStringLiteral("TFrm_PasswordDlg1"));
    setWindowTitle(QStringLiteral("重置操作员密码"));
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("管理员："), new QLabel(admin::g().current_operator_name, this));
    Edit_old = masked(this, QStringLiteral("Edit_old"), 8, QStringLiteral("密码"));
    form->addRow(QStringLiteral("系统要求检验您的身份，请输入您的密码(&O)"), Edit_old);
    form->addRow(new QLabel(QStringLiteral("输入新密码并确认，该操作员密码将被重置。"), this));
    form->addRow(QStringLiteral("被重置操作员姓名："), new QLabel(operatorName, this));
    Edit_new = masked(this, QStringLiteral("Edit_new"), 8, QStringLiteral("新密码"));
    Edit_new2 = masked(this, QStringLiteral("Edit_new2"), 8, QStringLiteral("确认密码"));
    form->addRow(QStringLiteral("输入新密码(&N)"), Edit_new);
    form->addRow(QStringLiteral("确认密码(&G)"), Edit_new2);
    l->addLayout(form);
    auto *row = new QHBoxLayout;
    BitBtn_ok = button(this, row, QStringLiteral("BitBtn_ok"), QStringLiteral("确定"));
    connect(BitBtn_ok, &QPushButton::clicked, this, &TFrm_PasswordDlg1::okClick);
    connect(button(this, row, QStringLiteral("BitBtn_cancel"), QStringLiteral("取消")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
}

// The update is the last database step, so each early return before it leaves the operator's row
// unchanged and the dialog open for another try. One try block covers both the lookup at the start
// and the update at the end, and accept is reached only when neither has thrown.
void TFrm_PasswordDlg1::okClick()
{
    try {
        const QString stored = stored_operator_password(admin::g().current_operator_name);
        if (Edit_new->text() != Edit_new2->text()) {
            msg::show(this, kKelvaro, QStringLiteral("新密码与确认密码不一致！请重新输入。"), msg::Icon::Error);
            return;
        }
        if (Edit_old->text() != stored) {
            msg::show(this, kKelvaro, QStringLiteral("密码输入错误！请重新输入。"), msg::Icon::Error);
            return;
        }
        if (msg::show(this, kKelvaro, QStringLiteral("确认要修改操作员：") + m_operator + QStringLiteral(" 的密码？"),
                      msg::Icon::Question, msg::Buttons::YesNo)
            != msg::Answer::Yes)
            return;
        sys().execute(QStringLiteral("update work_caozuo_sm set caozuoyuan_password = ? where caozuoyuan_xm = ?"),
                      {Edit_new->text(), m_operator});
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    msg::show(this, kKelvaro, QStringLiteral("密码修改成功，请牢记。"), msg::Icon::Information);
    accept();
}

// --- permissions -------------------------------------------------------------

TFrm_QuanXian::TFrm_QuanXian(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_QuanXian"));
    setWindowTitle(QStringLiteral("权限设置"));
    auto *l = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    DBGrid1 = new QTableWidget(0, 1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("姓名")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    body->addWidget(DBGrid1, 1);
    body->addWidget(TreeView1, 2);
    l->addLayout(body);
    auto *row = new QHBoxLayout;
    connect(button(this, row, QStringLiteral("Button_all"), QStringLiteral("全部选中(&A)")), &QPushButton::clicked, this,
            &TFrm_QuanXian::selectAll);
    connect(button(this, row, QStringLiteral("Button_save"), QStringLiteral("保存权限(&R)")), &QPushButton::clicked, this,
            &TFrm_QuanXian::saveRights);
    connect(button(this, row, QStringLiteral("Button_help"), QStringLiteral("帮助(&H)")), &QPushButton::clicked, this, [this] {
        msg::show(this, admin::app_title(), QStringLiteral("没有找到帮助文件。"), msg::Icon::Information);
    });
    connect(button(this, row, QStringLiteral("Button_close"), QStringLiteral("关闭(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
    // A click turns a function on or off; group nodes keep their state.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *item) {
        if (item->childCount() == 0)
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Each change of row reloads the check marks from that operator's stored codes. Marks that
    // were changed but not saved for the previous operator are lost at that moment.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int r) { showOperator(r); });
    try {
        // The tree is built before the operators are listed, because showOperator walks it as soon
        // as a row becomes current. Both loads share one try block: if the functions cannot be
        // read, the operator list stays empty too and a single message appears.
        buildTree();
        QSqlQuery q = sys().exec(QStringLiteral("select caozuoyuan_xm from work_caozuo_sm"));
        while (q.next()) {
            DBGrid1->insertRow(DBGrid1->rowCount());
            DBGrid1->setItem(DBGrid1->rowCount() - 1, 0, new QTableWidgetItem(q.value(0).toString()));
        }
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
}

// Builds three levels in one pass over the functions: a top node per first character of gongn_dm,
// labelled with gongn_ms of its first row, then gongn_lb as category, then gongn_xm as function.
// This depends on the sort by gongn_dm, which brings rows with the same first character together.
// Codes 101, 102 and 201, all of category X, give a top node with one X holding two functions, and
// a second top node with its own X. Database errors go to the constructor.
void TFrm_QuanXian::buildTree()
{
    TreeView1->clear();
    QSqlQuery q = sys().exec(QStringLiteral("select gongn_dm, gongn_ms, gongn_lb, gongn_xm from work_gongneng_sm order by gongn_dm"));
    QTreeWidgetItem *top = nullptr, *category = nullptr;
    QString group, lastCategory;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString first = code.left(1);
        if (!top || first != group) {
            top = new QTreeWidgetItem(TreeView1, {q.value(1).toString()});
            group = first;
            // Forces a new category node under the new group even when its first row has the same
            // gongn_lb as the row before; otherwise the function would be added under the previous
            // group.
            category = nullptr;
        }
        // Compares with the preceding row only. Within a group, categories arriving in the order
        // X, Y, X give three nodes, so one node per category needs its codes to be adjacent in the
        // sort.
        if (!category || q.value(2).toString() != lastCategory) {
            category = new QTreeWidgetItem(top, {q.value(2).toString()});
            lastCategory = q.value(2).toString();
        }
        auto *f = new QTreeWidgetItem(category, {q.value(3).toString()});
        // Setting a state is what makes Qt draw a check box. Groups and categories get none here,
        // so only functions can be ticked.
        f->setCheckState(0, Qt::Unchecked);
    }
    TreeView1->expandAll();
}

// The tree keeps only the displayed name, so the code is looked up again with one query per call.
// The mapping needs gongn_xm to be unique. found must not be null, as it is written on every
// successful lookup; a name with no row, or with a null code, sets it to false and returns an
// empty string.
QString TFrm_QuanXian::codeOf(const QString &functionName, bool *found) const
{
    const QVariant v = sys().scalar(QStringLiteral("select gongn_dm from work_gongneng_sm where gongn_xm = ?"), {functionName});
    *found = !v.isNull();
    return v.toString();
}

void TFrm_QuanXian::showOperator(int row)
{
    // Qt reports row -1 when no cell is current, and there is no operator to look up then.
    if (row < 0)
        return;
    try {
        const QString granted = sys()
                                    .scalar(QStringLiteral("select caozuoyuan_gndm from work_caozuo_sm where caozuoyuan_xm = ?"),
                                            {DBGrid1->item(row, 0)->text()})
                                    .toString();
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            // Skips groups and categories, so only function items are looked up and marked. The
            // same leaf test is used in selectAll and saveRights, and the three have to agree on
            // what counts as a function.
            if ((*it)->childCount() > 0 || !(*it)->parent())
                continue;
            bool found = false;
            // With "101,205," stored, the item for 205 is checked and the one for 301 is not; an
            // item whose name has no code is checked too. The test relies on no code being
            // contained in another, since 20 would be found inside 205.
            const QString code = codeOf((*it)->text(0), &found);
            // A plain substring test, as the granted codes are stored.
            (*it)->setCheckState(0, !found || granted.contains(code) ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
}

void TFrm_QuanXian::selectAll()
{
    // Changes the boxes on screen only. Nothing reaches the database until saveRights runs, and
    // moving to another operator first discards the marks.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->parent())
            (*it)->setCheckState(0, Qt::Checked);
    TreeView1->expandAll();
}

void TFrm_QuanXian::saveRights()
{
    // The current row decides whose rights are written, the same row showOperator loaded the marks
    // for. Without one the click does nothing.
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    try {
        QString codes;
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            if ((*it)->childCount() > 0 || !(*it)->parent() || (*it)->checkState(0) != Qt::Checked)
                continue;
            bool found = false;
            // Each code is followed by a comma, the last one included: ticking 101 and 205 gives
            // "101,205,". Codes follow the order of the tree.
            codes += codeOf((*it)->text(0), &found) + QLatin1Char(',');
        }
        // Overwrites the whole stored list instead of adding to it, so unticking a function
        // withdraws it, and saving with nothing ticked stores an empty string.
        sys().execute(QStringLiteral("update work_caozuo_sm set caozuoyuan_gndm = ? where caozuoyuan_xm = ?"),
                      {codes, DBGrid1->item(row, 0)->text()});
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
    }
}

// --- clearing business data ------------------------------------------------------

TFrm_Shuju_QingchuYewuShuju::TFrm_Shuju_QingchuYewuShuju(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_Shuju_QingchuYewuShuju"));
    setWindowTitle(QStringLiteral("清除业务数据"));
    auto *l = new QVBoxLayout(this);
    auto *warning = new QLabel(QStringLiteral("　　执行该项功能，所有业务数据将全部清空，所以我们强烈建议用户在执行该项功能之前先备份数据。"
                                              "请慎重！慎重！再慎重！！！"),
                               this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color:red;font-size:16px;font-weight:bold;"));
    l->addWidget(warning);
    auto *row = new QHBoxLayout;
    connect(button(this, row, QStringLiteral("Button_help"), QStringLiteral("帮助")), &QPushButton::clicked, this, [this] {
        msg::show(this, admin::app_title(), QStringLiteral("没有找到帮助文件。"), msg::Icon::Information);
    });
    Button_start = button(this, row, QStringLiteral("Button_start"), QStringLiteral("开始清除"));
    connect(Button_start, &QPushButton::clicked, this, &TFrm_Shuju_QingchuYewuShuju::startClick);
    connect(button(this, row, QStringLiteral("Button_cancel"), QStringLiteral("取消")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
}

void TFrm_Shuju_QingchuYewuShuju::startClick()
{
    if (msg::show(this, kKelvaro, QStringLiteral("您真的要清除业务数据吗？"), msg::Icon::Question, msg::Buttons::OkCancel)
        != msg::Answer::Ok)
        return;
    // Second stop before anything is deleted, after the question above. Leaving either dialog
    // without accepting returns with the data untouched and the start button still enabled.
    TFrm_shuju_password prompt(nullptr);
    if (prompt.exec() != QDialog::Accepted)
        return;
    TFrmprogress progress(QStringLiteral("系统正在清除数据，请稍侯...."), 100);
    // Stops a second click from starting another run. Only the success path enables the button
    // again, so after an error a new attempt needs a newly created dialog.
    Button_start->setEnabled(false);
    // The only progress step comes before the call, because wx_deleteall runs as one blocking call
    // with no point in between to report from.
    progress.stepIt(99);
    try {
        sys().call(QStringLiteral("wx_deleteall"));
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return; // the button stays disabled
    }
    msg::show(this, kKelvaro, QStringLiteral("清除业务数据工作完成！"), msg::Icon::Information);
    Button_start->setEnabled(true);
    accept();
}

TFrm_shuju_password::TFrm_shuju_password(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_shuju_password"));
    setWindowTitle(QStringLiteral("请输入您的密码"));
    auto *l = new QVBoxLayout(this);
    auto *notice = new QLabel(QStringLiteral("   您已经被告之此操作的危险性，有意或无意的操作所造成的数据损失，软件提供商不承担任何责任。"), this);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color:red;"));
    l->addWidget(notice);
    auto *form = new QFormLayout;
    Edit_pass = masked(this, QStringLiteral("Edit_pass"), 20, QStringLiteral("密码"));
    form->addRow(QStringLiteral("请输入您的密码："), Edit_pass);
    l->addLayout(form);
    auto *row = new QHBoxLayout;
    BitBtn_ok = button(this, row, QStringLiteral("BitBtn_ok"), QStringLiteral("确定(&K)"));
    // Lets Enter in the password box press this button; the helper that made it had switched
    // auto-default off.
    BitBtn_ok->setDefault(true);
    connect(BitBtn_ok, &QPushButton::clicked, this, &TFrm_shuju_password::okClick);
    connect(button(this, row, QStringLiteral("BitBtn_cancel"), QStringLiteral("取消(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
}

void TFrm_shuju_password::okClick()
{
    try {
        if (Edit_pass->text() == stored_operator_password(admin::g().current_operator_name)) {
            accept();
            return;
        }
    } catch (const db::DbError &e) {
        msg::standard_error(this, admin::refusal_text(e));
        return;
    }
    // Reached on a mismatch. The dialog stays open for another entry, and startClick goes on only
    // once it has been accepted.
    msg::show(this, QStringLiteral("业务数据清除"), QStringLiteral("密码无效！      "), msg::Icon::Error);
}

// --- carry-forward -------------------------------------------------------------

TFrm_system_jiezhuan_dialog::TFrm_system_jiezhuan_dialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_system_jiezhuan_dialog"));
    setWindowTitle(QStringLiteral("期末结转向导"));
    auto *l = new QVBoxLayout(this);
    for (const QString &t : {QStringLiteral("1.清空本期已完成的接待单、派工单、返修单、结算单、收银单，但保留未完成的各种单据,同时完成库房的结转。"),
                             QStringLiteral("2.我们强烈建议在执行期末结转之前先做数据备份。")}) {
        auto *note = new QLabel(t, this);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color:red;"));
        l->addWidget(note);
    }
    auto *row = new QHBoxLayout;
    connect(button(this, row, QStringLiteral("Button_help"), QStringLiteral("帮助")), &QPushButton::clicked, this, [this] {
        msg::show(this, admin::app_title(), QStringLiteral("没有找到帮助文件。"), msg::Icon::Information);
    });
    Button_jiezhuan = button(this, row, QStringLiteral("Button_jiezhuan"), QStringLiteral("结转"));
    Button_jiezhuan->setDefault(true);
    connect(Button_jiezhuan, &QPushButton::clicked, this, [this] {
        // Disabled before the call and not enabled again after an error, so one instance of this
        // dialog starts wx_jiezhuan at most once. The dialog is accepted only when the call
        // returns without a DbError; after an error it stays open and can just be closed.
        Button_jiezhuan->setEnabled(false);
        try {
            sys().call(QStringLiteral("wx_jiezhuan"));
        } catch (const db::DbError &e) {
            msg::standard_error(this, admin::refusal_text(e));
            return;
        }
        msg::show(this, kKelvaro, QStringLiteral("结转成功。"), msg::Icon::Information);
        accept();
    });
    connect(button(this, row, QStringLiteral("Button_close"), QStringLiteral("关闭")), &QPushButton::clicked, this,
            &QDialog::reject);
    l->addLayout(row);
}
