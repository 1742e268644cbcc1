/*
 * Works on two datasets shared through DM: adoq_csys_role holds the role rows with their flags,
 * adoq_csys_menu the menu rows whose bit_check ticks stand for the list role_jxc. Names and flags
 * go from the grid and the check boxes into the role dataset, and writeRole stores them when the
 * row is posted. The ticks are stored separately by Action_saveExecute, which posts the row first.
 * m_roleId names the role the ticks belong to, so the two have to change together. Row versions
 * are read before the roles are listed, and updates and deletes claim a role at that version.
 */
#include "core/sysadmin/Tfrm_csys_role.h"

#include "database/ColumnSizes.h"
#include "platform/TextLimits.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/Rights.h"
#include "core/sysadmin/AdminKit.h"
#include "core/sysadmin/CommandBar.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace adminkit;

namespace {

// Pairs a flag column of csys_role with the caption of its check box. Captions are UTF-8 and need
// QString::fromUtf8; the column names are plain ASCII and go through QLatin1String.
struct Flag
{
    const char *column;
    const char *caption;
};
// This order is the order of the check boxes and of the columns in writeRole's statements. The
// checks on rights walk rights::flag_columns() instead, so a flag added here has to be known there
// too, or it is written without being compared.
const Flag kFlags[] = {{"bit_add", "增加"},   {"bit_edit", "编辑"},   {"bit_del", "删除"},   {"bit_select", "查看"},
                       {"bit_excel", "导出"}, {"bit_print", "打印"}, {"bit_colset", "列设置"}, {"bit_sh", "审核"},
                       {"bit_shf", "反审核"}, {"bit_sheji", "打印设计"}};

// The order by code also fixes the order of the codes in a saved list, since tickedList walks the
// rows as they come. A code of role_jxc without a row in this result gets no tick and so is not in
// the list the next 保存 writes.
const QString kMenuSql = QStringLiteral("select *  from csys_menu where bit_en=1 and kind='jxc' order by code ");

} // namespace

// The menu grid: 菜单名称 and the tick column 选择 over adoq_csys_menu. Ticks
// change bit_check in memory only; the table is never written.
class MenuTickModel : public QAbstractTableModel
{
public:
    explicit MenuTickModel(db::Dataset *ds, QObject *parent)
        : QAbstractTableModel(parent), m_ds(ds)
    {
        // Closing and reopening the dataset reaches the view as one model reset. Qt wants
        // beginResetModel and endResetModel in pairs, so these two connections belong together.
        connect(ds, &db::Dataset::aboutToReset, this, [this] { beginResetModel(); });
        // The remaining rows are fetched before the reset ends, because the model announces no
        // inserted rows: the view would not learn of rows that arrive later.
        connect(ds, &db::Dataset::resetDone, this, [this] {
            m_ds->fetchAll();
            endResetModel();
        });
        // Both cells of the row are repainted whatever column changed, since the dataset's column
        // number means nothing in this two-column model.
        connect(ds, &db::Dataset::valueChanged, this, [this](int row, int) {
            emit dataChanged(index(row, 0), index(row, 1));
        });
    }
    // A valid parent gives 0, as table cells have no children. A closed dataset also counts as
    // empty, so the view asks for no values between close and open.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() || !m_ds->isOpen() ? 0 : m_ds->rowCount(); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (i.column() == 0 && role == Qt::DisplayRole)
            return m_ds->value(i.row(), QStringLiteral("name"));
        // Any nonzero bit_check shows as ticked; a null converts to 0 and shows as clear.
        if (i.column() == 1 && role == Qt::CheckStateRole)
            return m_ds->value(i.row(), QStringLiteral("bit_check")).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        // Only the check state of column 1 is editable. The view learns of the change through the
        // valueChanged connection made in the constructor, so no dataChanged is emitted here.
        if (i.column() != 1 || role != Qt::CheckStateRole)
            return false;
        // Qt::Checked has the value 2, so the state is mapped to 1 or 0 rather than stored as it
        // comes.
        m_ds->setValue(i.row(), QStringLiteral("bit_check"), v.toInt() == Qt::Checked ? 1 : 0);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (i.column() == 1)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return s == 0 ? QStringLiteral("菜单名称") : QStringLiteral("选择");
        return QAbstractTableModel::headerData(s, o, role);
    }

private:
    // Not owned. The form reopens and ticks the same dataset directly, and the model follows by
    // the signals connected above.
    db::Dataset *m_ds;
};

// Builds the widgets and their connections only; the first showEvent reads the roles. The menu
// dataset may still be closed here, which the model shows as no rows.
Tfrm_csys_role::Tfrm_csys_role(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("角色管理"));
    auto *lay = new QVBoxLayout(this);
    CommandBar bar(this, lay);
    ToolBar1 = bar.toolBar();
    Action_add = bar.add(QStringLiteral("Action_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    Action_del = bar.add(QStringLiteral("Action_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    Action_save = bar.add(QStringLiteral("Action_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    Action_all = bar.add(QStringLiteral("Action_all"), QStringLiteral("全选[&L]"), [this] { Action_allExecute(); });
    Action_qing = bar.add(QStringLiteral("Action_qing"), QStringLiteral("全清[&Q]"), [this] { Action_qingExecute(); });
    Action_close = bar.add(QStringLiteral("Action_close"), QStringLiteral("退出[&C]"), [this] { close(); });

    auto *body = new QHBoxLayout;
    lay->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    left->addWidget(DBGrid1, 1);
    GroupBox_flags = new QGroupBox(QStringLiteral("操作设置"), this);
    GroupBox_flags->setObjectName(QStringLiteral("GroupBox_flags"));
    auto *flagLay = new QVBoxLayout(GroupBox_flags);
    for (const Flag &f : kFlags) {
        auto *c = new QCheckBox(QString::fromUtf8(f.caption), GroupBox_flags);
        c->setObjectName(QStringLiteral("chk_") + QLatin1String(f.column));
        // The box carries its column name, so the handler below and syncFlagBoxes find the field
        // without an index into kFlags.
        c->setProperty("zq_field", QLatin1String(f.column));
        flagLay->addWidget(c);
        flagBoxes << c;
        // A toggle changes the current row in memory; the table follows when the row is posted.
        // m_syncing holds back the toggles syncFlagBoxes causes itself, which would otherwise come
        // back as edits of the role just shown.
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            db::Dataset &q = DM->adoq_csys_role;
            if (m_syncing || !q.isOpen() || q.currentRow() < 0)
                return;
            q.setField(c->property("zq_field").toString(), on ? 1 : 0);
        });
    }
    body->addWidget(GroupBox_flags);
    auto *menuBox = new QGroupBox(QStringLiteral("菜单设置"), this);
    auto *menuLay = new QVBoxLayout(menuBox);
    DBGridEh1 = new QTableView(menuBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_menuModel = new MenuTickModel(&DM->adoq_csys_menu, this);
    DBGridEh1->setModel(m_menuModel);
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->setStyleSheet(QStringLiteral("QTableView{background:#ffffff;alternate-background-color:#fff0ca;}"));
    DBGridEh1->verticalHeader()->setDefaultSectionSize(20);
    // Widths can be set only for sections the header already has, so this follows setModel. It
    // works before the first open because columnCount is 2 even for a closed dataset.
    DBGridEh1->setColumnWidth(0, 222);
    DBGridEh1->setColumnWidth(1, 40);
    menuLay->addWidget(DBGridEh1);
    body->addWidget(menuBox, 1);

    grid_draw_cell(DBGrid1);
    // Posting a row from the grid runs the same checks and statements as postRole. The dataset
    // argument is ignored, as writeRole goes to DM->adoq_csys_role itself.
    DBGrid1->setRowWriter([this](db::Dataset *, int row) { writeRole(row); });
    connect(DBGrid1, &DataGrid::storedRowsChanged, this, [this] { run_action(this, [this] { showStored(); }); });
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { run_action(this, [this] { DBGrid1CellClick(); }); });
    // The load waits in a zero timer until the grid has dealt with the key; run at once, it would
    // find the row being left. Returning false passes the key on to the grid.
    DBGrid1->setKeyHook([this](QKeyEvent *e) {
        // Moving with the keyboard loads the role as a click does.
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp
            || e->key() == Qt::Key_PageDown)
            QTimer::singleShot(0, this, [this] { run_action(this, [this] { DBGrid1CellClick(); }); });
        return false;
    });
    // The boxes follow the dataset's current row, not the click, so a row chosen by code, as in
    // showStored, refreshes them too.
    connect(&DM->adoq_csys_role, &db::Dataset::currentRowChanged, this, [this] { syncFlagBoxes(); });
    resize(760, 480);
}

// Qt sends a show event at every showing. m_shown limits the load to the first, and it is set
// beforehand, so a load that failed is not repeated at the next showing.
void Tfrm_csys_role::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        run_action(this, [this] { Action_showExecute(); });
    }
}

void Tfrm_csys_role::closeEvent(QCloseEvent *e)
{
    // Flags or a name typed for the current role are not lost on closing.
    if (!run_action(this, [this] { postRole(); })) {
        // Ignoring the event keeps the window open, so the operator can correct the refused row.
        // Only the role row is posted on closing; menu ticks wait for 保存.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void Tfrm_csys_role::Action_showExecute()
{
    // The versions come before the rows. A role changed between the two reads then has new data
    // under an old version and its write is refused; the other way round, old data would pass
    // under a new version.
    m_versions.read(DM->adoc_main);
    open_grid_query(&DM->adoq_csys_role, DBGrid1, QStringLiteral("select * from csys_role order by autoid"));
    DBGrid1->setReadOnly(false);
    DBGrid1->setTextLimits(db::text_column_sizes(DM->adoc_main, QStringLiteral("csys_role")));
    // Only the name is visible and editable in the grid. The hidden columns stay in the dataset,
    // where autoid and the flags are read by field name.
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        const bool isName = DBGrid1->columnFieldName(c).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
        DBGrid1->setColumnVisible(c, isName);
        DBGrid1->setColumnReadOnly(c, !isName);
        if (isName) {
            DBGrid1->setColumnTitle(c, QStringLiteral("角色名称"));
            DBGrid1->setLayoutWidth(c, 114);
            DBGrid1->setSelectedColumn(c);
        }
    }
    db::Dataset &m = DM->adoq_csys_menu;
    // Opens the menu without ticking any role's list. A caller that goes on showing a role has to
    // tick it afterwards, as showStored does.
    m.close();
    m.open(kMenuSql);
    m.fetchAll();
    m.first();
    syncFlagBoxes();
    write_log(QStringLiteral("角色管理"));
}

void Tfrm_csys_role::showStored()
{
    const QString shown = m_roleId;
    Action_showExecute();
    // The role is looked up again by autoid, not by row number, because rows may have come or
    // gone. If it is no longer there, m_roleId stays empty and 保存 has no role to write to.
    m_roleId.clear();
    db::Dataset &q = DM->adoq_csys_role;
    q.fetchAll();
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == shown) {
            q.setCurrentRow(r);
            m_roleId = shown;
            tickFromList(query_value(QStringLiteral("select role_jxc as zhi from csys_role where autoid=?"), {shown}));
            break;
        }
}

void Tfrm_csys_role::syncFlagBoxes()
{
    db::Dataset &q = DM->adoq_csys_role;
    const bool has = q.isOpen() && q.currentRow() >= 0;
    // setChecked emits toggled whenever the state changes. With m_syncing set, showing a role does
    // not start an edit of it.
    m_syncing = true;
    for (QCheckBox *c : flagBoxes) {
        c->setEnabled(has);
        c->setChecked(has && q.field(c->property("zq_field").toString()).toInt() != 0);
    }
    m_syncing = false;
}

// Checks in this order: name, length, the operator's right to touch the role, his right to grant
// its flags; only then comes the insert or update. A refusal leaves by RowRefused. role_jxc is not
// among the columns written.
void Tfrm_csys_role::writeRole(int row)
{
    db::Dataset &q = DM->adoq_csys_role;
    // Refused before any statement, with the operator kept on the row.
    const QString name = q.value(row, QStringLiteral("name")).toString();
    // Trimmed for the test only: a name of blanks is refused, while blanks around a real name are
    // stored as typed.
    if (name.trimmed().isEmpty()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("角色名称不能为空，请重新录入！"));
        throw RowRefused();
    }
    if (!textlimit::fits(this, QStringLiteral("角色名称"), name,
            db::text_column_size(DM->adoc_main, QStringLiteral("csys_role"), QStringLiteral("name"))))
        throw RowRefused();
    const QVariant rowId = q.value(row, QStringLiteral("autoid"));
    const bool stored = !rowId.isNull() && !rowId.toString().isEmpty();
    if (stored && unchanged(row))
        return; // a box ticked and unticked again: nothing to write, nothing to refuse
    const rights::RoleRights mine = rights::own_rights();
    if (stored && !mayChange(mine, rowId.toString(), false)) {
        refuseRow(row);
        throw RowRefused();
    }
    // Only flags are compared here, as the ticks have their own check in Action_saveExecute.
    // Example: an operator with bit_excel but without bit_sh who posts a role with both is refused
    // because of bit_sh.
    rights::RoleRights wanted;
    for (const QString &c : rights::flag_columns())
        if (q.value(row, c).toInt() != 0)
            wanted.flags.insert(c);
    if (const QStringList more = rights::exceeding(mine, wanted); !more.isEmpty()) {
        hint(this, QStringLiteral("您不能授予自己没有的权限（%1）！").arg(rights::summary(more)));
        refuseRow(row);
        throw RowRefused();
    }
    // values runs parallel to cols, the name first and then the ten flags, so both statements bind
    // eleven values by position. The update appends the id as the twelfth, for its where.
    QStringList cols{QStringLiteral("name")};
    QVariantList values{q.value(row, QStringLiteral("name"))};
    for (const Flag &f : kFlags) {
        cols << QLatin1String(f.column);
        values << (q.value(row, QLatin1String(f.column)).toInt() != 0 ? 1 : 0);
    }
    const QVariant id = q.value(row, QStringLiteral("autoid"));
    if (id.isNull() || id.toString().isEmpty()) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        const QVariant newId = DM->adoc_main.insertReturningId(
            QStringLiteral("insert into csys_role(%1) values(%2)").arg(cols.join(','), marks.join(',')), values);
        // With the new id in the row, the next post takes the update branch instead of inserting
        // the role a second time.
        q.setValue(row, QStringLiteral("autoid"), newId);
        q.setValue(row, QStringLiteral("bit_en"), 1);
        // The ticks shown since 增加 are the new role's: 保存 writes its list there.
        m_roleId = newId.toString();
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=?");
        // The update runs under the version read with the list. A role stored by somebody else
        // meanwhile ends in db::StaleRecord, which postRole catches.
        m_versions.write(DM->adoc_main, id, [&] {
            DM->adoc_main.execute(QStringLiteral("update csys_role set %1 where autoid=?").arg(sets.join(',')),
                                  values + QVariantList{id});
        });
    }
}

void Tfrm_csys_role::refuseRow(int row)
{
    // A refused change leaves on the screen what is stored: a stored role
    // shows its stored name and flags again, a new one (nothing stored yet)
    // keeps its typed name but loses the flags it may not have.
    db::Dataset &q = DM->adoq_csys_role;
    const QVariant id = q.value(row, QStringLiteral("autoid"));
    if (!id.isNull() && !id.toString().isEmpty()) {
        // The pending edit is dropped before the stored values are put in, and only when it is
        // this row that is being edited.
        if (q.isEditing() && q.currentRow() == row)
            q.cancel();
        const rights::RoleRights was = rights::role_rights(id);
        q.setValue(row, QStringLiteral("name"), was.name);
        for (const QString &c : rights::flag_columns())
            q.setValue(row, c, was.flags.contains(c) ? 1 : 0);
        // Ends the edit in the dataset alone; writing the table is writeRole's work. The row now
        // equals what is stored, so a later postRole finds nothing to do.
        q.post();
    } else {
        const rights::RoleRights mine = rights::own_rights();
        // Example: with bit_add of his own and both bit_add and bit_del ticked, the operator keeps
        // bit_add and bit_del goes back to 0. For a system operator nothing is cleared.
        for (const QString &c : rights::flag_columns())
            if (!mine.system() && !mine.flags.contains(c))
                q.setValue(row, c, 0);
    }
    syncFlagBoxes();
}

bool Tfrm_csys_role::unchanged(int row) const
{
    db::Dataset &q = DM->adoq_csys_role;
    const rights::RoleRights was = rights::role_rights(q.value(row, QStringLiteral("autoid")));
    // An empty id means the role was not found in the table; the row then counts as changed and
    // goes through the full checks.
    if (was.id.isEmpty() || was.name != q.value(row, QStringLiteral("name")).toString())
        return false;
    for (const QString &c : rights::flag_columns())
        if (was.flags.contains(c) != (q.value(row, c).toInt() != 0))
            return false;
    return true;
}

bool Tfrm_csys_role::mayChange(const rights::RoleRights &mine, const QString &roleId, bool deleting)
{
    if (mine.system())
        return true;
    if (!deleting && roleId == cur_roleid) { // deleting it: he uses it, so it is in use
        hint(this, QStringLiteral("不能修改自己所属的角色！请由系统管理员修改。"));
        return false;
    }
    // Measured on the role as stored, not as edited on the screen. One right the operator lacks
    // closes the whole role to him, even for a change of its name.
    if (const QStringList more = rights::exceeding(mine, rights::role_rights(roleId)); !more.isEmpty()) {
        hint(this, (deleting ? QStringLiteral("此角色有您没有的权限（%1），您不能删除它！")
                             : QStringLiteral("此角色有您没有的权限（%1），您不能修改它！"))
                       .arg(rights::summary(more)));
        return false;
    }
    return true;
}

void Tfrm_csys_role::postRole()
{
    db::Dataset &q = DM->adoq_csys_role;
    // No pending edit counts as success, so closing and 保存 simply go on.
    if (!q.isOpen() || !q.isEditing() || q.currentRow() < 0)
        return;
    // The operator has been told the reason by the time either exception arrives. SilentAbort then
    // ends the calling command without q.post(), so a refused row is not taken as written.
    try {
        writeRole(q.currentRow());
    } catch (const RowRefused &) {
        throw SilentAbort();
    } catch (const db::StaleRecord &e) {
        DBGrid1->refuseStale(e);
        throw SilentAbort();
    }
    q.post();
}

void Tfrm_csys_role::Action_addExecute()
{
    // The role shown before is posted (or refused) first; the new row then
    // belongs to no stored role: no current role id, every menu row clear,
    // so nothing of it can be written onto the role shown before.
    if (!grid_append(DBGrid1))
        return;
    m_roleId.clear();
    db::Dataset &m = DM->adoq_csys_menu;
    m.close();
    m.open(kMenuSql);
    m.fetchAll();
    // An empty list holds no code, so this sets bit_check to 0 in every row, whatever the query
    // brought along.
    tickFromList(QString());
    syncFlagBoxes();
}

void Tfrm_csys_role::DBGrid1CellClick()
{
    db::Dataset &q = DM->adoq_csys_role;
    const int row = DBGrid1->selectedRow();
    if (!q.isOpen() || row < 0)
        return;
    // A click that did not move the role being edited (its row was refused)
    // leaves the operator on it.
    if (q.isEditing() && q.currentRow() != row)
        return;
    if (q.currentRow() != row)
        q.setCurrentRow(row);
    const QVariant id = q.field(QStringLiteral("autoid"));
    m_roleId = id.isNull() ? QString() : id.toString();
    // Read from the table rather than from the loaded row, because 保存 updates role_jxc there
    // without touching the copy in q. An appended row has no id yet and gets an empty list.
    const QString list = m_roleId.isEmpty()
                             ? QString()
                             : query_value(QStringLiteral("select role_jxc as zhi from csys_role where autoid=?"), {id});
    db::Dataset &m = DM->adoq_csys_menu;
    m.close();
    m.open(kMenuSql);
    m.fetchAll();
    tickFromList(list);
}

void Tfrm_csys_role::tickFromList(const QString &list)
{
    // A code is ticked when it is a whole entry of the list: 9101 is not
    // ticked because 910101 is.
    const QStringList entries = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Example: ";9101;910101" splits into 9101 and 910101; the empty part before the first
    // semicolon is skipped, and a code listed twice does no harm in a set.
    const QSet<QString> codes(entries.begin(), entries.end());
    db::Dataset &m = DM->adoq_csys_menu;
    for (int r = 0; r < m.rowCount(); ++r)
        m.setValue(r, QStringLiteral("bit_check"), codes.contains(m.value(r, QStringLiteral("m_code")).toString().trimmed()) ? 1 : 0);
    // These ticks are the stored state and not an edit, so the changes the loop made are marked as
    // saved.
    m.markSaved();
    m.first();
}

void Tfrm_csys_role::setAllTicks(bool on)
{
    db::Dataset &m = DM->adoq_csys_menu;
    if (!m.isOpen())
        return;
    // Covers the whole menu because the rows were all fetched when it was opened. The ticks change
    // in memory; 保存 stores them.
    for (int r = 0; r < m.rowCount(); ++r)
        m.setValue(r, QStringLiteral("bit_check"), on ? 1 : 0);
}

QString Tfrm_csys_role::tickedList() const
{
    QString list;
    db::Dataset &m = DM->adoq_csys_menu;
    if (!m.isOpen())
        return list;
    // Each code gets a semicolon in front: ticks on 91 and 9101 give ";91;9101", and no ticks give
    // an empty string. tickFromList reads this form back.
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.value(r, QStringLiteral("bit_check")).toInt() != 0)
            list += QLatin1Char(';') + m.value(r, QStringLiteral("m_code")).toString().trimmed();
    return list;
}

void Tfrm_csys_role::Action_saveExecute()
{
    // Has to come first: for a new role, writeRole inserts the row and puts its id into m_roleId.
    // A refusal leaves by exception, so no ticks are stored for a row that was not.
    postRole();
    if (m_roleId.isEmpty())
        return;
    if (m_roleId == QLatin1String("1")) {
        hint(this, QString::fromUtf8(kSystemNoEdit));
        return;
    }
    const QString list = tickedList();
    const rights::RoleRights mine = rights::own_rights();
    if (!mayChange(mine, m_roleId, false))
        return;
    // Only the menus are compared here; the flags were checked when the row was posted.
    rights::RoleRights wanted;
    wanted.menus = rights::menu_codes(list);
    if (const QStringList more = rights::exceeding(mine, wanted); !more.isEmpty()) {
        hint(this, QStringLiteral("您不能授予自己没有的权限（%1）！").arg(rights::summary(more)));
        return;
    }
    // Somebody must stay who can open 操作员设置.
    if (!rights::operator_administrators().isEmpty() && rights::operator_administrators(m_roleId, list).isEmpty()) {
        // The first call gives the administrators as things stand, the second as they would be
        // with this role holding the new list. Only a change from some to none is refused; if
        // there are none already, saving is not blocked.
        hint(this, QStringLiteral("此角色的操作员是最后能设置操作员的有效操作员，不能去掉此角色的“操作员设置”权限！"
                                  "请先让其他有效的操作员拥有该权限。"));
        return;
    }
    // A declined confirmation writes nothing; the ticks are shown from the list all the same.
    bool stale = false;
    confirm_run(QStringLiteral("update csys_role set role_jxc=? where autoid=?"), {list, m_roleId}, false,
                {&m_versions, m_roleId, &stale});
    // The ticks on the screen give way to the stored ones. Going on would tick the refused list
    // again.
    if (stale)
        return showStored();
    db::Dataset &m = DM->adoq_csys_menu;
    m.close();
    m.open(kMenuSql);
    m.fetchAll();
    tickFromList(list);
}

void Tfrm_csys_role::Action_delExecute()
{
    db::Dataset &q = DM->adoq_csys_role;
    if (!q.isOpen() || q.currentRow() < 0)
        return;
    const QVariant id = q.field(QStringLiteral("autoid"));
    if (id.isNull() || id.toString().isEmpty()) {
        // A role appended but never posted: drop it from the grid.
        const int row = q.currentRow();
        // cancel() may or may not drop the row, and the count tells which. Example: with 5 rows
        // before, 4 afterwards means it is gone; still 5 means removeRow has to take it, and no
        // second role is lost.
        const int count = q.rowCount();
        q.cancel(); // drops a row appended and typed into
        if (q.rowCount() == count)
            q.removeRow(row);
        return;
    }
    if (id.toString() == QLatin1String("1")) {
        hint(this, QString::fromUtf8(kSystemRow));
        return;
    }
    if (!mayChange(rights::own_rights(), id.toString(), true))
        return;
    // A role that operators still have stays: the operator list joins csys_role and would lose
    // their rows.
    if (refuse_in_use(this, {{"csys_user", "roleid"}}, id))
        return;
    bool stale = false;
    // False means declined or stale, and the flag tells them apart: only a stale role makes the
    // list be read again here.
    if (!confirm_run(QStringLiteral("delete from csys_role where autoid=?"), {id}, true, {&m_versions, id, &stale})) {
        if (stale)
            showStored();
        return;
    }
    // The ticks on the screen belonged to the deleted role. Without an id, 保存 does nothing until
    // another role is loaded.
    if (m_roleId == id.toString())
        m_roleId.clear();
    Action_showExecute();
}
