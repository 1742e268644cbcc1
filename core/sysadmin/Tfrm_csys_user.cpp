/*
 * Lists the operators, edits one of them in a modal dialog, and lets the logged-in operator change
 * his own password. The list hands its choice to the dialog through currentUserId, where an empty
 * id stands for a new operator. The dialog reads that operator afresh, checks the input against
 * the rights of whoever is logged in, writes csys_user and has the list read again. The dialog and
 * the password window both use the shared dataset adoq_pub, so each closes it before opening its
 * own query. Versions are read before the data they cover, so an update can be refused when the
 * operator was stored by someone else meanwhile.
 */
#include "core/sysadmin/Tfrm_csys_user.h"

#include "core/Action.h"
#include "platform/FocusPlaces.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Rights.h"
#include "core/sysadmin/AdminKit.h"
#include "core/sysadmin/CommandBar.h"
#include "database/ColumnSizes.h"
#include "platform/DataGrid.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/TextLimits.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace adminkit;

namespace {

// These are inner joins: an operator whose outlet, state or role has no matching row is missing
// from the list. U.* also brings autoid and roleid, which are not shown but which the commands
// read.
const QString kListSql = QStringLiteral(
    "select  U.*,W.name wd,E.bit_name,R.name rolename from csys_user U,czl_bit_en E,csys_wd W,csys_role R "
    "where U.wid=W.autoid and U.bit_en=E.bit_en and U.roleid=R.autoid order by U.autoid");

// Title and width for a column of the list query. Action_activeExecute matches field without
// regard to case and hides columns that have no entry.
struct Col
{
    const char *field;
    const char *title;
    int width;
};
// The order here does not arrange the grid, whose columns come as the query gives them; the
// entries are only looked up by name.
const Col kCols[] = {{"usercode", "操作员编号", 95}, {"username", "操作员名称", 84}, {"password", "密码", 95},
                     {"wd", "单位", 89},             {"rolename", "角色", 78},      {"bit_name", "有效", 51}};

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The operator's boxes and the columns of csys_user they are stored in.
struct UserText
{
    // The box belongs to its form and is only borrowed. column finds the size in csys_user, field
    // is the name the operator reads in a refusal.
    QLineEdit *box;
    const char *column;
    const char *field;
};

// Limits each box to its column's size; false (after the refusal) when a
// box holds more than its column stores.
bool limit_user_texts(QWidget *parent, std::initializer_list<UserText> texts, bool check)
{
    const QHash<QString, int> sizes = db::text_column_sizes(DM->adoc_main, QStringLiteral("csys_user"));
    for (const UserText &t : texts) {
        textlimit::limit(t.box, sizes.value(QLatin1String(t.column)), QString::fromUtf8(t.field));
        // Stops at the first box that does not fit, so the operator gets one message at a time.
        // Without check the loop only sets the limits and the result is true.
        if (check && !textlimit::fits(parent, t.box))
            return false;
    }
    return true;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Every column that names an operator by id (entered by, approved by, voucher maker).
QList<UseGuard> operatorUses()
{
    // These three are written out because their id columns do not follow the pattern of the
    // headers below, each of which has uid and shid: 3 + 16 * 2 = 35 guards. A table that names
    // operators and has no entry here does not hold back a delete.
    QList<UseGuard> out{{"cpz_zhu", "zdrid"}, {"cpz_zhu", "shid"}, {"jxc_kucun_csh", "uid"}};
    static const char *const headers[] = {"jxc_cg_yd_zhu", "jxc_cg_rk_zhu", "jxc_cg_th_zhu", "jxc_xs_bj_zhu",
                                          "jxc_xs_yd_zhu", "jxc_xs_ck_zhu", "jxc_xs_th_zhu", "jxc_kc_db_zhu",
                                          "jxc_kc_pd_zhu", "jxc_cg_yy_zhu", "jxc_xs_ss_zhu", "jxc_cg_yf_zhu",
                                          "jxc_xs_ys_zhu", "a_bank_zhu",    "a_qtsr_zhu",    "a_fykz_zhu"};
    for (const char *h : headers) {
        out.append(UseGuard{h, "uid"});
        out.append(UseGuard{h, "shid"});
    }
    return out;
}

// True when the logged-in operator's role covers the role `roleId`: nobody
// reads the password of, changes or deletes an operator who may do more than
// he may (he could log in as that operator).
bool within_own_rights(const rights::RoleRights &mine, const QVariant &roleId)
{
    return rights::covers(mine, rights::role_rights(roleId));
}

// Somebody must stay who can open 操作员设置: refuses (and returns true)
// when the operator `id` is the last enabled one who can, and `what` (停用,
// 删除, ...) would end that.
bool refuse_last_administrator(QWidget *parent, const QString &id, const QString &what)
{
    // True only if the list is exactly this one id. Example: with administrators {3}, operator 3
    // is held; with {3, 7} neither is; with an empty list nobody is.
    if (rights::operator_administrators() != QStringList{id})
        return false;
    hint(parent, QStringLiteral("此操作员是最后一个能设置操作员的有效操作员，不能%1！请先让其他有效的操作员拥有“操作员设置”的权限。")
                     .arg(what));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
Tfrm_csys_user::Tfrm_csys_user(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("操作员设置"));
    auto *lay = new QVBoxLayout(this);
    CommandBar bar(this, lay);
    ToolBar1 = bar.toolBar();
    Action_add = bar.add(QStringLiteral("Action_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    Action_del = bar.add(QStringLiteral("Action_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    Action_save = bar.add(QStringLiteral("Action_save"), QStringLiteral("修改[&S]"), [this] { Action_saveExecute(); });
    Action_close = bar.add(QStringLiteral("Action_close"), QStringLiteral("退出[&C]"), [this] { close(); });
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    grid_draw_cell(DBGrid1);
    lay->addWidget(DBGrid1, 1);
    // Triggers the action instead of calling its method, so a double click runs just as the button
    // does and nothing happens while the action is disabled.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Action_save->trigger(); });
    resize(640, 420);
}

void Tfrm_csys_user::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        // Set before the load, so the list is read by itself once only; later reads come from the
        // commands and the dialog.
        m_shown = true;
        run_action(this, [this] { Action_activeExecute(); });
    }
}

void Tfrm_csys_user::closeEvent(QCloseEvent *e)
{
    // Nothing has to be posted first, since operators are written by the dialog's own statements
    // and not through this dataset.
    DM->adoq_csys_user.close();
    QWidget::closeEvent(e);
}

void Tfrm_csys_user::Action_activeExecute()
{
    // Read ahead of the rows, so the version 删除 claims is not newer than the operator on the
    // screen.
    m_versions.read(DM->adoc_main);
    open_grid_query(&DM->adoq_csys_user, DBGrid1, kListSql);
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        const QString f = DBGrid1->columnFieldName(c);
        bool shown = false;
        for (const Col &col : kCols)
            if (f.compare(QLatin1String(col.field), Qt::CaseInsensitive) == 0) {
                DBGrid1->setColumnTitle(c, QString::fromUtf8(col.title));
                DBGrid1->setLayoutWidth(c, col.width);
                shown = true;
            }
        DBGrid1->setColumnVisible(c, shown);
    }
    // The passwords of operators above the logged-in one are not shown.
    db::Dataset &q = DM->adoq_csys_user;
    // The loop below works by rowCount, so all rows have to be loaded for it to reach every
    // operator.
    q.fetchAll();
    const rights::RoleRights mine = rights::own_rights();
    // Remembers the answer per role, as operators share roles: ten operators with three roles need
    // three comparisons instead of ten.
    QHash<QString, bool> within;
    for (int r = 0; r < q.rowCount(); ++r) {
        const QString role = q.value(r, QStringLiteral("roleid")).toString();
        if (!within.contains(role))
            within.insert(role, within_own_rights(mine, role));
        // Only the loaded copy changes. The dialog reads the operator from the table again, so the
        // stars do not find their way into an update.
        if (!within.value(role))
            q.setValue(r, QStringLiteral("password"), QStringLiteral("******"));
    }
    // The stars are not edits, so the rows are marked as unchanged again.
    q.markSaved();
    write_log(QStringLiteral("操作人员"));
}

void Tfrm_csys_user::openEditDialog()
{
    // The dialog reads currentUserId when it is first shown, inside exec(), so the caller has to
    // set the id before calling this. exec() returns once the dialog is closed.
    Tfrm_csys_user_edit dlg(this);
    dlg.exec();
}

void Tfrm_csys_user::Action_addExecute()
{
    // An id left from an earlier 修改 would make the dialog open that operator and update him
    // instead of inserting a new one.
    currentUserId.clear();
    openEditDialog();
}

void Tfrm_csys_user::Action_saveExecute()
{
    db::Dataset &q = DM->adoq_csys_user;
    if (!q.isOpen() || q.currentRow() < 0)
        return;
    const QString id = q.field(QStringLiteral("autoid")).toString();
    // The operator with autoid 0 cannot be changed here by anybody, so this comes before the
    // comparison of rights. Action_delExecute refuses him in the same way.
    if (id == QLatin1String("0")) {
        hint(this, QString::fromUtf8(kSystemNoEdit));
        return;
    }
    if (!within_own_rights(rights::own_rights(), q.field(QStringLiteral("roleid")))) {
        hint(this, QStringLiteral("此操作员的权限比您的多，您不能修改他！"));
        return;
    }
    // Set only after the refusals above, so the dialog opens just for an operator who may be
    // changed.
    currentUserId = id;
    openEditDialog();
}

void Tfrm_csys_user::Action_delExecute()
{
    db::Dataset &q = DM->adoq_csys_user;
    if (!q.isOpen() || q.currentRow() < 0)
        return;
    const QVariant id = q.field(QStringLiteral("autoid"));
    if (id.toString() == QLatin1String("0")) {
        hint(this, QString::fromUtf8(kSystemRow));
        return;
    }
    if (!within_own_rights(rights::own_rights(), q.field(QStringLiteral("roleid")))) {
        hint(this, QStringLiteral("此操作员的权限比您的多，您不能删除他！"));
        return;
    }
    // The operator who is logged in, and one whom documents, settlements,
    // vouchers or the system log name, stay: deleting them would hide those
    // rows from every list that joins the operator.
    if (id.toString() == cur_userid
        || has_rows(QStringLiteral("select count(1) as rows from csys_log where usercode=?"),
                    {q.field(QStringLiteral("usercode"))})) {
        // csys_log names operators by usercode and not by autoid, which is why it is counted
        // separately and is not among operatorUses().
        hint(this, QString::fromUtf8(kInUse));
        return;
    }
    if (refuse_in_use(this, operatorUses(), id))
        return;
    // Disabled operators and those without the right to 操作员设置 pass; only the last one who can
    // still administer operators is kept.
    if (refuse_last_administrator(this, id.toString(), QStringLiteral("删除")))
        return;
    confirm_run(QStringLiteral("delete from csys_user where autoid=?"), {id}, true, {&m_versions, id});
    // The list is read again whether the delete was done, declined or refused as stale. This also
    // renews the versions.
    Action_activeExecute();
}

// ---------------------------------------------------------------------------
Tfrm_csys_user_edit::Tfrm_csys_user_edit(Tfrm_csys_user *list)
    : QDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("frm_csys_user_edit"));
    setWindowTitle(QStringLiteral("操作员编辑"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lay->addLayout(form);
    Edit_usercode = line(this, "Edit_usercode");
    Edit_username = line(this, "Edit_username");
    Edit_password = line(this, "Edit_password");
    combox_wd = new QComboBox(this);
    combox_wd->setObjectName(QStringLiteral("combox_wd"));
    combox_role = new QComboBox(this);
    combox_role->setObjectName(QStringLiteral("combox_role"));
    form->addRow(QStringLiteral("操作员编码："), Edit_usercode);
    form->addRow(QStringLiteral("操作员名称："), Edit_username);
    form->addRow(QStringLiteral("操作员密码："), Edit_password);
    form->addRow(QStringLiteral("单位名称："), combox_wd);
    form->addRow(QStringLiteral("角色名称："), combox_role);
    auto *state = new QGroupBox(QStringLiteral("是否使用"), this);
    auto *stateLay = new QHBoxLayout(state);
    rb_bit_en = new QRadioButton(QStringLiteral("使用"), state);
    rb_bit_en->setObjectName(QStringLiteral("rb_bit_en"));
    rb_bit_noen = new QRadioButton(QStringLiteral("停用"), state);
    rb_bit_noen->setObjectName(QStringLiteral("rb_bit_noen"));
    // A new operator starts as enabled; for a stored one Action_showExecute sets the button that
    // fits. The two buttons exclude each other because they share the parent state.
    rb_bit_en->setChecked(true);
    stateLay->addWidget(rb_bit_en);
    stateLay->addWidget(rb_bit_noen);
    lay->addWidget(state);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_ok = button(this, "BitBtn_ok", "保存");
    BitBtn_cancel = button(this, "BitBtn_cancel", "取消");
    BitBtn_ok->setDefault(true);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    lay->addLayout(buttons);
    Action_ok = make_action(this, nullptr, QStringLiteral("Action_ok"), QStringLiteral("保存"),
                            [this] { Action_okExecute(); });
    Action_cancel = make_action(this, nullptr, QStringLiteral("Action_cancel"), QStringLiteral("取消"),
                                [this] { reject(); });
    // The buttons only trigger the actions, so saving and cancelling each have a single path.
    connect(BitBtn_ok, &QPushButton::clicked, Action_ok, &QAction::trigger);
    connect(BitBtn_cancel, &QPushButton::clicked, Action_cancel, &QAction::trigger);
    new EnterMovesFocus(this);
}

void Tfrm_csys_user_edit::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Loaded at the first showing only, so showing the dialog again does not overwrite what was
    // typed.
    if (!m_shown) {
        m_shown = true;
        run_action(this, [this] { Action_showExecute(); });
    }
}

// One list of boxes serves both uses: loading passes false and just sets the limits, saving passes
// true and also refuses a text that is too long for its column.
bool Tfrm_csys_user_edit::limitTexts(bool check)
{
    return limit_user_texts(this,
        {{Edit_usercode, "usercode", "操作员编码"}, {Edit_username, "username", "操作员名称"},
         {Edit_password, "password", "操作员密码"}},
        check);
}

void Tfrm_csys_user_edit::Action_showExecute()
{
    limitTexts(false);
    fill_combo(combox_wd, QStringLiteral("select name from csys_wd order by autoid "));
    fill_combo(combox_role, QStringLiteral("select name from csys_role where bit_en=1 order by autoid "));
    const QString id = m_list->currentUserId;
    // For a new operator the boxes stay empty and no version is kept, as there is no stored row to
    // claim.
    if (id.isEmpty())
        return;
    // The dialog claims the operator at a version of its own, because the list may have been read
    // long before. It is taken ahead of the row, so a change that lands between the two reads is
    // refused at saving and not overwritten.
    m_version.keep(id, db::read_version(DM->adoc_main, QStringLiteral("csys_user"), id));
    db::Dataset &p = DM->adoq_pub;
    p.close();
    p.open(QStringLiteral("select * from csys_user where autoid=?"), {id});
    if (p.isEmpty())
        return;
    textlimit::setText(Edit_usercode, p.field(QStringLiteral("usercode")).toString());
    textlimit::setText(Edit_username, p.field(QStringLiteral("username")).toString());
    textlimit::setText(Edit_password, p.field(QStringLiteral("password")).toString());
    (p.field(QStringLiteral("bit_en")).toInt() == 1 ? rb_bit_en : rb_bit_noen)->setChecked(true);
    // Both ids are taken out of the row before the lookups run, so these do not depend on adoq_pub
    // staying on it.
    const QVariant wid = p.field(QStringLiteral("wid"));
    const QVariant roleid = p.field(QStringLiteral("roleid"));
    const QString wd = query_value(QStringLiteral("select name as zhi from csys_wd where autoid=?"), {wid});
    const QString role = query_value(QStringLiteral("select name as zhi from csys_role where autoid=?"), {roleid});
    // A role disabled since still shows its name.
    if (combox_role->findText(role) < 0 && !role.isEmpty())
        combox_role->addItem(role);
    // findText gives -1 for an outlet that is not in the list, and index -1 leaves the box with
    // nothing picked. Saving like that binds a null outlet.
    combox_wd->setCurrentIndex(combox_wd->findText(wd));
    combox_role->setCurrentIndex(combox_role->findText(role));
    // Nobody changes his own role (the save refuses it too).
    combox_role->setEnabled(id != cur_userid);
}

void Tfrm_csys_user_edit::Action_okExecute()
{
    const QString wdName = combox_wd->currentText();
    // The boxes hold names only, so the ids are looked up by name at saving. A name that finds
    // nothing leaves the id empty, and it is bound as null further down.
    const QString wid = query_value(QStringLiteral("select autoid as zhi from csys_wd where name=?"), {wdName});
    if (combox_role->currentText().isEmpty()) {
        hint(this, QStringLiteral("角色名称不能为空，请重新选择！"));
        return;
    }
    const QString roleid =
        query_value(QStringLiteral("select autoid as zhi from csys_role where name=?"), {combox_role->currentText()});
    if (!limitTexts(true))
        return;
    const QString id = m_list->currentUserId;
    // Compared with the role in the table, so the operator can still save his own name or password
    // as long as his role stays the same.
    if (!id.isEmpty() && id == cur_userid
        && query_value(QStringLiteral("select roleid as zhi from csys_user where autoid=?"), {id}) != roleid) {
        hint(this, QStringLiteral("不能修改自己的角色！请由系统管理员修改。"));
        return;
    }
    // No operator is given more than the one who gives it has.
    const QStringList more = rights::exceeding(rights::own_rights(), rights::role_rights(roleid));
    // A role whose id was not found is not judged here; it goes on as a null role id.
    if (!roleid.isEmpty() && !more.isEmpty()) {
        hint(this, QStringLiteral("角色“%1”有您没有的权限（%2），您不能把它分配给操作员！请选择其他角色。")
                       .arg(combox_role->currentText(), rights::summary(more)));
        return;
    }
    const int bitEn = rb_bit_en->isChecked() ? 1 : 0;
    // A new operator cannot be the last administrator, so only a stored one needs these two
    // checks: one for disabling him, one for giving him a role that cannot administer operators.
    if (!id.isEmpty()) {
        if (bitEn == 0 && refuse_last_administrator(this, id, QStringLiteral("停用")))
            return;
        // Looks at the role just chosen. The last administrator may still move to another role,
        // provided that role has the right too.
        if (!rights::administers_operators(rights::role_rights(roleid))
            && refuse_last_administrator(this, id, QStringLiteral("改为没有“操作员设置”权限的角色")))
            return;
    }
    const QString code = Edit_usercode->text();
    // Operator codes are unique: also a changed code must not be another operator's.
    const QString sameCode = id.isEmpty()
        ? query_value(QStringLiteral("select count(1) as zhi from csys_user where usercode=?"), {code})
        : query_value(QStringLiteral("select count(1) as zhi from csys_user where usercode=? and autoid<>?"), {code, id});
    // The count comes back as text, and anything but "0" refuses. For a stored operator his own
    // row is left out by autoid<>?, so keeping his code is no duplicate.
    if (sameCode != QLatin1String("0")) {
        hint(this, QStringLiteral("用户编码已经存在，请重新录入！"));
        return;
    }
    // No outlet picked binds a null outlet, which the table refuses ("执行失败！").
    const QVariant widValue = wid.isEmpty() ? QVariant() : QVariant(wid.toLongLong());
    // The ids arrive as text and are bound as numbers; an empty one becomes a null and not 0,
    // which would be taken for a real id.
    const QVariant roleValue = roleid.isEmpty() ? QVariant() : QVariant(roleid.toLongLong());
    // Bound by position, so this order has to match the column lists of both statements: usercode,
    // username, password, wid, roleid, bit_en. The update adds the id for its where.
    const QVariantList common{code, Edit_username->text(), Edit_password->text(), widValue, roleValue, bitEn};
    // The registered list window is preferred; the one that opened the dialog is read again only
    // when none is registered.
    auto reload = [this] {
        if (auto *list = form_variable<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user")))
            list->Action_activeExecute();
        else
            m_list->Action_activeExecute();
    };
    // Declined or done, the list is read again; a failure ends the command.
    // Refused as changed by another operator: the stored one is shown.
    bool stale = false;
    // Only the update claims a version and can come back stale; an insert has no earlier row to
    // compare with.
    if (!id.isEmpty())
        confirm_run(QStringLiteral("update csys_user set usercode=?,username=?,password=?,wid=?,roleid=?,bit_en=? "
                                   "where autoid=?"),
                    common + QVariantList{id}, false, {&m_version, id, &stale});
    else
        confirm_run(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) "
                                   "values(?,?,?,?,?,?)"),
                    common);
    reload();
    // Fills the boxes with the stored operator and keeps his new version, so a second 保存 is
    // measured against what is now shown.
    if (stale)
        Action_showExecute();
}

// ---------------------------------------------------------------------------
Tfrm_csys_up_pass::Tfrm_csys_up_pass(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("修改密码"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    lay->addLayout(form);
    lb_username = new QLabel(this);
    lb_username->setObjectName(QStringLiteral("lb_username"));
    edit_pass = line(this, "edit_pass");
    Edit_passnew = line(this, "Edit_passnew");
    Edit_passok = line(this, "Edit_passok");
    for (QLineEdit *e : {edit_pass, Edit_passnew, Edit_passok}) {
        // All three boxes hide what is typed; the style sheet then sets the character drawn in its
        // place, given by its code.
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    form->addRow(QStringLiteral("用户名称："), lb_username);
    form->addRow(QStringLiteral("原密码："), edit_pass);
    form->addRow(QStringLiteral("新密码："), Edit_passnew);
    form->addRow(QStringLiteral("确认新密码："), Edit_passok);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_ok = button(this, "BitBtn_ok", "确定");
    BitBtn_cancel = button(this, "BitBtn_cancel", "取消");
    BitBtn_ok->setDefault(true);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    lay->addLayout(buttons);
    Action_ok = make_action(this, nullptr, QStringLiteral("Action_ok"), QStringLiteral("确定"),
                            [this] { Action_okExecute(); });
    Action_canel = make_action(this, nullptr, QStringLiteral("Action_canel"), QStringLiteral("取消"), [this] { close(); });
    connect(BitBtn_ok, &QPushButton::clicked, Action_ok, &QAction::trigger);
    connect(BitBtn_cancel, &QPushButton::clicked, Action_canel, &QAction::trigger);
    // Tab runs from the old password through the new one and its repetition to 确定.
    setTabOrder(edit_pass, Edit_passnew);
    setTabOrder(Edit_passnew, Edit_passok);
    setTabOrder(Edit_passok, BitBtn_ok);
    new EnterMovesFocus(this);
    resize(320, 180);
}

void Tfrm_csys_up_pass::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // There is no first-show test in this window: the name is set at every showing, so it is that
    // of the operator logged in at the time.
    lb_username->setText(cur_username);
    run_action(this, [this] {
        // The box for the old password gets no limit, as its text is compared and not stored.
        limit_user_texts(this, {{Edit_passnew, "password", "新密码"}, {Edit_passok, "password", "确认新密码"}}, false);
    });
    edit_pass->setFocus();
}

void Tfrm_csys_up_pass::Action_okExecute()
{
    // The version before the password read: a change of the operator stored
    // meanwhile (his dialog in 操作员设置) refuses this one, never lost.
    db::RowVersions version(QStringLiteral("csys_user"));
    version.keep(cur_userid, db::read_version(DM->adoc_main, QStringLiteral("csys_user"), cur_userid));
    // Compared here, character for character, whatever the engine's collation.
    db::Dataset &p = DM->adoq_pub;
    p.close();
    p.open(QStringLiteral("select password from csys_user where autoid=?"), {cur_userid});
    // Tells a missing row from an empty stored password. Both leave stored empty, so without this
    // test an empty box would match an operator who is no longer there.
    const bool known = !p.isEmpty();
    const QString stored = known ? p.value(0, QStringLiteral("password")).toString() : QString();
    if (!known || stored != edit_pass->text()) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("原密码不正确，请重新录入。"));
        focus_places::atFault(edit_pass);
        return;
    }
    // Comes after the old password, so a wrong one is reported first and the new ones are compared
    // only for an operator who knows it.
    if (Edit_passnew->text() != Edit_passok->text()) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("新密码和确认新密码不一致，请重新录入。"));
        focus_places::atFault(Edit_passok);
        return;
    }
    // Both boxes hold the same text by now, so either could be bound. The update goes out under
    // the version kept at the start of the command.
    confirm_run(QStringLiteral("update csys_user set password=? where autoid=?"), {Edit_passok->text(), cur_userid},
                false, {&version, cur_userid});
}
