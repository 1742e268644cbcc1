// Rights as the administrator set them, seen by operators who log in through
// the login window: the menu and the navigation panel show what the role has
// ticked, the administration windows open only for a role that has them, and
// nobody raises his own role or gives more than he has.
#include "sysadmin/AdminTestSupport.h"

#include "core/Tfrm_daohang.h"
#include "core/Tfrm_denglu.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "platform/DataGrid.h"
#include "support/GridTyping.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

using namespace admintest;

namespace {

// The clerk's role: purchase orders and receipts, the current stock and the
// password change (with the groups they sit in, as the role window ticks them).
const QString kClerkMenus = QStringLiteral(";9101;910105;9103;910301;910302;9202;920201");
// The supervisor's: the clerk's, the purchase order report, roles and operators.
const QString kBossMenus = QStringLiteral(";9101;910103;910104;910105;9103;910301;910302;9108;910801;9202;920201");

QSet<QString> visible_items()
{
    QSet<QString> out;
    for (const MenuItem &i : menu_items()) {
        QAction *a = frm_main->menuAction(QLatin1String(i.name));
        QMenu *group = frm_main->menuGroup(QLatin1String(i.group));
        if (a && a->isVisible() && group && group->menuAction()->isVisible())
            out.insert(QLatin1String(i.name));
    }
    return out;
}

QSet<QString> visible_groups()
{
    QSet<QString> out;
    for (const MenuGroup &g : menu_groups())
        if (QMenu *m = frm_main->menuGroup(QLatin1String(g.name)); m && m->menuAction()->isVisible())
            out.insert(QLatin1String(g.name));
    return out;
}

// Command buttons of the navigation panel that are shown (their section aside).
QSet<QString> shown_buttons(const QString &prefix)
{
    QSet<QString> out;
    for (QToolButton *b : frm_daohang->findChildren<QToolButton *>())
        if (b->objectName().startsWith(prefix) && !b->isHidden())
            out.insert(b->objectName());
    return out;
}

// The column headings that the 报表分析 section shows, once the operator
// has clicked it.
QStringList shown_report_headings()
{
    QTest::mouseClick(frm_daohang->findChild<QToolButton *>(QStringLiteral("bt_rep")), Qt::LeftButton);
    if (!QTest::qWaitFor([] { return frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_rep"))->isVisible(); }))
        return { QStringLiteral("报表分析 not shown") };
    QStringList out;
    for (const char *name : { "lb_rep_cg", "lb_rep_xs", "lb_rep_kc", "lb_rep_kx" })
        if (auto *l = frm_daohang->findChild<QLabel *>(QLatin1String(name)); l && l->isVisible())
            out << l->text();
    return out;
}

// Picks an entry of a list-only combo box with the arrow keys.
void choose(QComboBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

void type_text(QWidget *w, const QString &text)
{
    for (QChar ch : text)
        gridtyping::send_char(w, ch);
}

void type_into(QLineEdit *e, const QString &text)
{
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    type_text(e, text);
}

// Opens a menu of the menu bar and clicks one of its items, as with the mouse.
void click_menu(const char *group, const char *item)
{
    QMenu *m = frm_main->menuGroup(QLatin1String(group));
    QAction *a = frm_main->menuAction(QLatin1String(item));
    QVERIFY(m && a && a->isVisible());
    QMenuBar *bar = frm_main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
    QTRY_VERIFY(m->isVisible());
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    QTRY_VERIFY(!m->isVisible());
}

void click_tool(QWidget *w, QAction *a)
{
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the grid row of the dataset row whose autoid is `id`.
void click_row(DataGrid *grid, db::Dataset &q, const QString &id)
{
    q.fetchAll();
    int row = -1;
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == id)
            row = r;
    QVERIFY2(row >= 0, qPrintable(id));
    int col = 0;
    while (!grid->isColumnVisible(col))
        ++col;
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(q.currentRow(), row);
}

// Opens 角色管理 from the menu, clicks the role, 全选 and 保存.
Tfrm_csys_role *ticking_all_of(const QString &roleId)
{
    click_menu("m_9101", "m_910103");
    auto *roles = form_variable<Tfrm_csys_role>(QStringLiteral("Tfrm_csys_role"));
    if (!roles)
        return nullptr;
    click_row(roles->DBGrid1, DM->adoq_csys_role, roleId);
    if (!QTest::qWaitFor([&] { return roles->currentRoleId() == roleId; }))
        return nullptr;
    click_tool(roles, roles->Action_all);
    click_tool(roles, roles->Action_save);
    return roles;
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clerkSeesOnlyHisItemsAndButtons();
    void clerkCannotReachAdministration();
    void supervisorCannotRaiseHisOwnRole();
    void supervisorGivesNoRoleMoreThanHeHas();
    void administratorSeesEverything();
    void administratorsTicksApplyAtTheNextLogin();
    void somebodyStaysWhoAdministersOperators();

private:
    void login(const QString &user, const QString &password);
    QString id(const QString &sql) { return scalar(sql).toString(); }

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
    QString m_clerkRole, m_bossRole, m_clerk, m_boss;
};

void TestRights::initTestCase()
{
    QVERIFY(!template_dir().isEmpty());
    register_core_forms();
}

void TestRights::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
    exec(QStringLiteral("insert into csys_role(name,bit_en,role_jxc,bit_add,bit_edit,bit_select,bit_print) "
                        "values ('店员',1,?,1,1,1,1)"),
         {kClerkMenus});
    exec(QStringLiteral("insert into csys_role(name,bit_en,role_jxc,bit_add,bit_edit,bit_del,bit_select,bit_print,bit_sh) "
                        "values ('店长',1,?,1,1,1,1,1,1)"),
         {kBossMenus});
    m_clerkRole = id(QStringLiteral("select autoid from csys_role where name='店员'"));
    m_bossRole = id(QStringLiteral("select autoid from csys_role where name='店长'"));
    exec(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('c01','小王','456',1,?,1)"),
         {m_clerkRole});
    exec(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('b01','老李','789',1,?,1)"),
         {m_bossRole});
    m_clerk = id(QStringLiteral("select autoid from csys_user where usercode='c01'"));
    m_boss = id(QStringLiteral("select autoid from csys_user where usercode='b01'"));
}

void TestRights::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

// Logs in through the login window with the keyboard, then shows the main window.
void TestRights::login(const QString &user, const QString &password)
{
    clear_login_context();
    Tfrm_denglu dlg;
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    type_text(dlg.combox_dbname->lineEdit(), QStringLiteral("演示帐套"));
    type_into(dlg.Edit_usercode, user);
    QTest::keyClick(dlg.Edit_usercode, Qt::Key_Return);
    QTRY_VERIFY(dlg.Edit_password->hasFocus());
    type_text(dlg.Edit_password, password);
    QTest::keyClick(dlg.Edit_password, Qt::Key_Return);
    QTRY_COMPARE(dlg.result(), int(QDialog::Accepted));
    frm_main->show();
    frm_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm_main));
    frm_main->resize(1280, 760);
}

void TestRights::clerkSeesOnlyHisItemsAndButtons()
{
    login(QStringLiteral("c01"), QStringLiteral("456"));
    QCOMPARE(cur_roleid, m_clerkRole);
    // 退出 is no right: every operator can end the program.
    QCOMPARE(visible_items(), (QSet<QString>{ "m_910105", "m_910111", "m_910301", "m_910302", "m_920201" }));
    QCOMPARE(visible_groups(), (QSet<QString>{ "m_9101", "m_9103", "m_9202" }));
    // What the 系统设置 menu shows when opened.
    QMenu *sys = frm_main->menuGroup(QStringLiteral("m_9101"));
    QMenuBar *bar = frm_main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(sys->menuAction()).center());
    QTRY_VERIFY(sys->isVisible());
    QStringList shown;
    for (QAction *a : sys->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    QCOMPARE(shown, (QStringList{ "修改口令", "退出" }));
    QTest::keyClick(sys, Qt::Key_Escape);
    QTRY_VERIFY(!sys->isVisible());

    // The navigation panel: only the buttons of those items, only their sections.
    QVERIFY(frm_daohang);
    QCOMPARE(shown_buttons(QStringLiteral("SpeedButton")),
        (QSet<QString>{ "SpeedButton17", "SpeedButton1", "SpeedButton21", "SpeedButton41" }));
    QCOMPARE(shown_buttons(QStringLiteral("bt_")), (QSet<QString>{ "bt_cg", "bt_ck", "bt_rep" }));
    auto *stock = frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton21"));
    QTest::mouseClick(frm_daohang->findChild<QToolButton *>(QStringLiteral("bt_ck")), Qt::LeftButton);
    QTRY_VERIFY(stock->isVisible());
    QVERIFY(!frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton19"))->isVisible());
    grab_to(frm_main, QStringLiteral("rights-clerk.png"));
    // 报表分析 heads only the column he has an item of (当前库存数量).
    QCOMPARE(shown_report_headings(), QStringList{ QStringLiteral("库存报表") });
    // Closed and brought back with the main window's button, the panel is made
    // anew after the login: the same buttons, on the first section that has one.
    frm_daohang->close();
    QTRY_VERIFY(!frm_daohang);
    QTest::mouseClick(frm_main->findChild<QToolButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QTRY_VERIFY(frm_daohang);
    QCOMPARE(shown_buttons(QStringLiteral("SpeedButton")),
        (QSet<QString>{ "SpeedButton17", "SpeedButton1", "SpeedButton21", "SpeedButton41" }));
    QTRY_VERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_cg"))->isVisible());
}

void TestRights::clerkCannotReachAdministration()
{
    login(QStringLiteral("c01"), QStringLiteral("456"));
    // Neither from the menu nor from the panel nor from any other window.
    for (const char *item : { "m_910102", "m_910103", "m_910104", "m_910107" })
        QVERIFY2(!frm_main->menuAction(QLatin1String(item))->isVisible(), item);
    QVERIFY(frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton75"))->isHidden());
    const struct
    {
        const char *cls;
        const char *caption;
    } windows[] = { { "Tfrm_csys_user", "操作人员" }, { "Tfrm_csys_role", "角色管理" }, { "Tfrm_csys_log", "系统日志" },
        { "Tfrm_sys_set", "系统设置" } };
    for (const auto &w : windows) {
        m_log->clear();
        QVERIFY(!show_form(QLatin1String(w.cls), frm_main));
        QVERIFY(!form_variable(QLatin1String(w.cls)));
        QCOMPARE(last_text(*m_log), QStringLiteral("您的角色没有“%1”的权限，请与系统管理员联系！").arg(QString::fromUtf8(w.caption)));
    }
    // Another window's command for an item the role lacks is refused the same way.
    m_log->clear();
    frm_main->menu_click(QStringLiteral("m_910201"));
    QCOMPARE(last_text(*m_log), QStringLiteral("您的角色没有“网点资料”的权限，请与系统管理员联系！"));
    QVERIFY(!form_variable(QStringLiteral("Tfrm_csys_wd")));
    // What the role has opens.
    click_menu("m_9101", "m_910105");
    QVERIFY(form_variable(QStringLiteral("Tfrm_csys_up_pass")));
}

void TestRights::supervisorCannotRaiseHisOwnRole()
{
    login(QStringLiteral("b01"), QStringLiteral("789"));
    click_menu("m_9101", "m_910104");
    auto *list = form_variable<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"));
    QVERIFY(list);
    db::Dataset &users = DM->adoq_csys_user;

    // The administrator is above him: his password is not shown, he is not modified.
    int pwCol = -1;
    for (int c = 0; c < list->DBGrid1->columnCount(); ++c)
        if (list->DBGrid1->columnFieldName(c) == QLatin1String("password"))
            pwCol = c;
    QVERIFY(pwCol >= 0);
    click_row(list->DBGrid1, users, QStringLiteral("1"));
    QCOMPARE(list->DBGrid1->model()->index(users.currentRow(), pwCol).data().toString(), QStringLiteral("******"));
    click_tool(list, list->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("此操作员的权限比您的多，您不能修改他！"));
    click_tool(list, list->Action_del);
    QCOMPARE(last_text(*m_log), QStringLiteral("此操作员的权限比您的多，您不能删除他！"));
    // The clerk is below him: shown as stored.
    click_row(list->DBGrid1, users, m_clerk);
    QCOMPARE(list->DBGrid1->model()->index(users.currentRow(), pwCol).data().toString(), QStringLiteral("456"));

    // His own row: the role box cannot be changed.
    bool seen = false;
    on_dialog<Tfrm_csys_user_edit>(
        [](Tfrm_csys_user_edit *d) {
            QCOMPARE(d->combox_role->currentText(), QStringLiteral("店长"));
            QVERIFY(!d->combox_role->isEnabled());
            QTest::mouseClick(d->BitBtn_cancel, Qt::LeftButton);
        },
        &seen);
    click_row(list->DBGrid1, users, m_boss);
    click_tool(list, list->Action_save);
    QTRY_VERIFY2(seen, qPrintable(last_text(*m_log)));
    QCOMPARE(id(QStringLiteral("select roleid from csys_user where usercode='b01'")), m_bossRole);

    // In the role window neither his own role nor the administrator's changes.
    Tfrm_csys_role *roles = ticking_all_of(m_bossRole);
    QVERIFY(roles);
    db::Dataset &rq = DM->adoq_csys_role;
    QCOMPARE(last_text(*m_log), QStringLiteral("不能修改自己所属的角色！请由系统管理员修改。"));
    QCOMPARE(id(QStringLiteral("select role_jxc from csys_role where name='店长'")), kBossMenus);
    // A flag on his own role is refused when the row is written.
    auto *sheji = roles->findChild<QCheckBox *>(QStringLiteral("chk_bit_sheji"));
    QTest::mouseClick(sheji, Qt::LeftButton);
    QVERIFY(sheji->isChecked());
    click_tool(roles, roles->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("不能修改自己所属的角色！请由系统管理员修改。"));
    QCOMPARE(scalar(QStringLiteral("select bit_sheji from csys_role where name='店长'")).toInt(), 0);
    QVERIFY(!sheji->isChecked()); // the refused tick is not shown: the box shows what is stored
    click_row(roles->DBGrid1, rq, QStringLiteral("1"));
    QTRY_COMPARE(roles->currentRoleId(), QStringLiteral("1"));
    auto *add = roles->findChild<QCheckBox *>(QStringLiteral("chk_bit_add"));
    QTest::mouseClick(add, Qt::LeftButton); // off on the administrator's role
    click_tool(roles, roles->Action_save);
    QVERIFY(last_text(*m_log).startsWith(QStringLiteral("此角色有您没有的权限（系统管理员的全部权限），您不能修改它！")));
    QCOMPARE(scalar(QStringLiteral("select bit_add from csys_role where autoid=1")).toInt(), 1);
    QVERIFY(add->isChecked());
}

void TestRights::supervisorGivesNoRoleMoreThanHeHas()
{
    login(QStringLiteral("b01"), QStringLiteral("789"));
    click_menu("m_9101", "m_910104");
    auto *list = form_variable<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"));
    QVERIFY(list);

    // A new operator: the administrator's role is refused, the clerk's is given.
    bool seen = false;
    on_dialog<Tfrm_csys_user_edit>(
        [this](Tfrm_csys_user_edit *d) {
            type_into(d->Edit_usercode, QStringLiteral("c02"));
            type_into(d->Edit_username, QStringLiteral("小张"));
            type_into(d->Edit_password, QStringLiteral("1"));
            choose(d->combox_wd, QStringLiteral("总部"));
            choose(d->combox_role, QStringLiteral("系统管理员"));
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
            QCOMPARE(last_text(*m_log),
                QStringLiteral("角色“系统管理员”有您没有的权限（系统管理员的全部权限），您不能把它分配给操作员！请选择其他角色。"));
            // A demonstration role with items he has not.
            choose(d->combox_role, QStringLiteral("销售员"));
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
            QVERIFY(last_text(*m_log).startsWith(QStringLiteral("角色“销售员”有您没有的权限（")));
            QCOMPARE(scalar(QStringLiteral("select count(*) from csys_user where usercode='c02'")).toInt(), 0);
            choose(d->combox_role, QStringLiteral("店员"));
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
            QTest::mouseClick(d->BitBtn_cancel, Qt::LeftButton);
        },
        &seen);
    click_tool(list, list->Action_add);
    QTRY_VERIFY(seen);
    QCOMPARE(id(QStringLiteral("select roleid from csys_user where usercode='c02'")), m_clerkRole);

    // The clerk's role may lose items, but gains none he lacks, nor a flag he lacks.
    Tfrm_csys_role *roles = ticking_all_of(m_clerkRole);
    QVERIFY(roles);
    // The refusal names the first two items he lacks and how many there are,
    // not the whole list: every enabled item outside his own role.
    QStringList bossCodes;
    for (const QString &c : kBossMenus.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        bossCodes << QLatin1Char('\'') + c + QLatin1Char('\'');
    const int lacking = scalar(QStringLiteral("select count(distinct m_code) from csys_menu where kind='jxc' and bit_en=1 "
                                              "and m_code not in (%1)").arg(bossCodes.join(QLatin1Char(','))))
                            .toInt();
    QVERIFY(lacking > 2);
    QCOMPARE(last_text(*m_log), QStringLiteral("您不能授予自己没有的权限（新增帐套、系统设置等 %1 项）！").arg(lacking));
    QCOMPARE(id(QStringLiteral("select role_jxc from csys_role where name='店员'")), kClerkMenus);
    auto *sheji = roles->findChild<QCheckBox *>(QStringLiteral("chk_bit_sheji"));
    QTest::mouseClick(sheji, Qt::LeftButton);
    click_tool(roles, roles->Action_qing);
    click_tool(roles, roles->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("您不能授予自己没有的权限（打印设计）！"));
    QCOMPARE(scalar(QStringLiteral("select bit_sheji from csys_role where name='店员'")).toInt(), 0);
    QVERIFY(!sheji->isChecked()); // as stored; the menu ticks of 全清 stay for the next 保存
    click_tool(roles, roles->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("执行成功！"));
    QCOMPARE(id(QStringLiteral("select role_jxc from csys_role where name='店员'")), QString());

    // A new role with a flag he lacks: refused, nothing stored, the box no
    // longer ticked and the typed name kept; the next 保存 stores the role
    // without that flag.
    db::Dataset &rq = DM->adoq_csys_role;
    const int roles_before = scalar(QStringLiteral("select count(*) from csys_role")).toInt();
    const QString clerkRow = scalar(QStringLiteral("select name || '|' || role_jxc from csys_role where name='店员'")).toString();
    click_tool(roles, roles->Action_add);
    QTRY_COMPARE(roles->DBGrid1->currentIndex().row(), rq.rowCount() - 1);
    QVERIFY(gridtyping::type_in_current_cell(roles->DBGrid1, QStringLiteral("临时工")));
    QTest::mouseClick(sheji, Qt::LeftButton);
    QVERIFY(sheji->isChecked());
    click_tool(roles, roles->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("您不能授予自己没有的权限（打印设计）！"));
    QVERIFY(!sheji->isChecked());
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_role")).toInt(), roles_before);
    QCOMPARE(rq.value(rq.currentRow(), QStringLiteral("name")).toString(), QStringLiteral("临时工"));
    click_tool(roles, roles->Action_save);
    QTRY_COMPARE(scalar(QStringLiteral("select count(*) from csys_role where name='临时工' and bit_sheji=0")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select name || '|' || role_jxc from csys_role where name='店员'")).toString(), clerkRow);
}

void TestRights::administratorSeesEverything()
{
    login(QStringLiteral("admin"), QStringLiteral("123"));
    QSet<QString> all;
    for (const MenuItem &i : menu_items())
        if (i.visible)
            all.insert(QLatin1String(i.name));
    QCOMPARE(visible_items(), all);
    QSet<QString> groups;
    for (const MenuGroup &g : menu_groups())
        if (g.visible)
            groups.insert(QLatin1String(g.name));
    QCOMPARE(visible_groups(), groups);
    QCOMPARE(shown_buttons(QStringLiteral("SpeedButton")).size(), 74);
    QCOMPARE(shown_buttons(QStringLiteral("bt_")).size(), 9);
    QVERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_cg"))->isVisible());
    QCOMPARE(shown_report_headings(), (QStringList{ QStringLiteral("采购报表"), QStringLiteral("销售报表"),
                                          QStringLiteral("库存报表"), QStringLiteral("款项报表") }));
    click_menu("m_9101", "m_910104");
    QVERIFY(form_variable(QStringLiteral("Tfrm_csys_user")));
    grab_to(frm_main, QStringLiteral("rights-admin.png"));
}

void TestRights::administratorsTicksApplyAtTheNextLogin()
{
    login(QStringLiteral("admin"), QStringLiteral("123"));
    // The administrator clears the clerk's role and ticks 销售出库 alone.
    Tfrm_csys_role *roles = ticking_all_of(m_clerkRole);
    QVERIFY(roles);
    click_tool(roles, roles->Action_qing);
    db::Dataset &menus = DM->adoq_csys_menu;
    int row = -1;
    for (int r = 0; r < menus.rowCount(); ++r)
        if (menus.value(r, QStringLiteral("m_code")).toString() == QLatin1String("910403"))
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex tick = roles->DBGridEh1->model()->index(row, 1);
    roles->DBGridEh1->scrollTo(tick);
    QTest::mouseClick(roles->DBGridEh1->viewport(), Qt::LeftButton, {}, roles->DBGridEh1->visualRect(tick).center());
    QTRY_COMPARE(roles->DBGridEh1->currentIndex(), tick);
    QTest::keyClick(roles->DBGridEh1, Qt::Key_Space);
    QTRY_COMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    click_tool(roles, roles->Action_save);
    QCOMPARE(id(QStringLiteral("select role_jxc from csys_role where name='店员'")), QStringLiteral(";910403"));
    roles->close();

    // The clerk's next login shows that item and 退出, nothing else.
    login(QStringLiteral("c01"), QStringLiteral("456"));
    QCOMPARE(visible_items(), (QSet<QString>{ "m_910111", "m_910403" }));
    QCOMPARE(visible_groups(), (QSet<QString>{ "m_9101", "m_9104" }));
    QCOMPARE(shown_buttons(QStringLiteral("SpeedButton")), (QSet<QString>{ "SpeedButton8" }));
    QCOMPARE(shown_buttons(QStringLiteral("bt_")), (QSet<QString>{ "bt_xs" }));
    QTRY_VERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_xs"))->isVisible());
}

// Whoever can open 操作员设置 may be disabled, deleted or moved to a role
// without it only while another enabled operator keeps it: otherwise nobody
// could administer operators again.
void TestRights::somebodyStaysWhoAdministersOperators()
{
    login(QStringLiteral("admin"), QStringLiteral("123"));
    click_menu("m_9101", "m_910104");
    auto *list = form_variable<Tfrm_csys_user>(QStringLiteral("Tfrm_csys_user"));
    QVERIFY(list);
    db::Dataset &users = DM->adoq_csys_user;
    const QString admin = id(QStringLiteral("select autoid from csys_user where usercode='admin'"));
    const QString last = QStringLiteral("此操作员是最后一个能设置操作员的有效操作员，不能%1！请先让其他有效的操作员拥有“操作员设置”的权限。");
    auto enabled = [](const QString &code) {
        return scalar(QStringLiteral("select bit_en from csys_user where usercode=?"), {code}).toInt();
    };
    // Opens the operator's edit dialog with 修改, clicks a state or picks a
    // role, then 保存; the dialog is closed with 取消.
    auto edit = [&](const QString &userId, QRadioButton *Tfrm_csys_user_edit::*state, const QString &role) {
        bool seen = false;
        on_dialog<Tfrm_csys_user_edit>(
            [&](Tfrm_csys_user_edit *d) {
                if (state)
                    QTest::mouseClick(d->*state, Qt::LeftButton);
                if (!role.isEmpty())
                    choose(d->combox_role, role);
                QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
                QTest::mouseClick(d->BitBtn_cancel, Qt::LeftButton);
            },
            &seen);
        click_row(list->DBGrid1, users, userId);
        click_tool(list, list->Action_save);
        QTRY_VERIFY(seen);
    };

    // With the supervisor (whose role has 操作员设置) enabled, either may be disabled...
    edit(m_boss, &Tfrm_csys_user_edit::rb_bit_noen, QString());
    QCOMPARE(last_text(*m_log), QStringLiteral("执行成功！"));
    QCOMPARE(enabled(QStringLiteral("b01")), 0);
    // ...but not the administrator himself once he is the last one.
    edit(admin, &Tfrm_csys_user_edit::rb_bit_noen, QString());
    QCOMPARE(last_text(*m_log), last.arg(QStringLiteral("停用")));
    QCOMPARE(enabled(QStringLiteral("admin")), 1);
    edit(m_boss, &Tfrm_csys_user_edit::rb_bit_en, QString());
    QCOMPARE(enabled(QStringLiteral("b01")), 1);
    edit(admin, &Tfrm_csys_user_edit::rb_bit_noen, QString());
    QCOMPARE(last_text(*m_log), QStringLiteral("执行成功！"));
    QCOMPARE(enabled(QStringLiteral("admin")), 0);

    // Now the supervisor is the last: not disabled, not given a role without
    // the item, not deleted...
    m_log->clear();
    edit(m_boss, &Tfrm_csys_user_edit::rb_bit_noen, QString());
    QCOMPARE(last_text(*m_log), last.arg(QStringLiteral("停用")));
    edit(m_boss, nullptr, QStringLiteral("店员"));
    QCOMPARE(last_text(*m_log), last.arg(QStringLiteral("改为没有“操作员设置”权限的角色")));
    click_row(list->DBGrid1, users, m_boss);
    click_tool(list, list->Action_del);
    QCOMPARE(last_text(*m_log), last.arg(QStringLiteral("删除")));
    QCOMPARE(id(QStringLiteral("select roleid from csys_user where usercode='b01'")), m_bossRole);
    QCOMPARE(enabled(QStringLiteral("b01")), 1);

    // ...and his role keeps 操作员设置 in the role window.
    click_menu("m_9101", "m_910103");
    auto *roles = form_variable<Tfrm_csys_role>(QStringLiteral("Tfrm_csys_role"));
    QVERIFY(roles);
    click_row(roles->DBGrid1, DM->adoq_csys_role, m_bossRole);
    QTRY_COMPARE(roles->currentRoleId(), m_bossRole);
    db::Dataset &menus = DM->adoq_csys_menu;
    int row = -1;
    for (int r = 0; r < menus.rowCount(); ++r)
        if (menus.value(r, QStringLiteral("m_code")).toString() == QLatin1String("910104"))
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex tick = roles->DBGridEh1->model()->index(row, 1);
    roles->DBGridEh1->scrollTo(tick);
    QTest::mouseClick(roles->DBGridEh1->viewport(), Qt::LeftButton, {}, roles->DBGridEh1->visualRect(tick).center());
    QTRY_COMPARE(roles->DBGridEh1->currentIndex(), tick);
    QTest::keyClick(roles->DBGridEh1, Qt::Key_Space);
    QTRY_COMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    click_tool(roles, roles->Action_save);
    QCOMPARE(last_text(*m_log), QStringLiteral("此角色的操作员是最后能设置操作员的有效操作员，不能去掉此角色的“操作员设置”权限！"
                                               "请先让其他有效的操作员拥有该权限。"));
    QCOMPARE(id(QStringLiteral("select role_jxc from csys_role where name='店长'")), kBossMenus);
}

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
