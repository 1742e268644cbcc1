// System administration windows against a copy of the demonstration
// installation: settings, roles and their menu lists, operators, password
// change, the system log viewer and the outlet tree.
#include "sysadmin/AdminTestSupport.h"

#include "core/sysadmin/Tfrm_csys_log.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "core/sysadmin/Tfrm_csys_wd.h"
#include "core/sysadmin/Tfrm_sys_set.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/SpreadsheetExport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

using namespace admintest;

namespace {

// The menu item is clicked by name and the window is then looked up by class name. T and cls are
// given separately, so both must name the same class.
template<class T>
T *open(const char *item, const char *cls)
{
    frm_main->menu_click(QLatin1String(item));
    return form_variable<T>(QLatin1String(cls));
}

// Actions are found by object name among the window's descendants. QVERIFY2 returns from this
// helper only, so after a missing action the calling test is marked failed but still runs on.
void trigger(QWidget *w, const char *action)
{
    QAction *a = w->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    // The connected slots run before trigger() returns, modal dialogs included. That is why tests
    // set answers and dialog handlers before calling this helper. A disabled action would do
    // nothing here.
    a->trigger();
}

// Turns a role's autoid into its row in the shared dataset, or -1 when the role is not there. Ids
// are compared as text.
int role_row(const QString &id)
{
    db::Dataset &q = DM->adoq_csys_role;
    // The rows are fetched to the end before counting, so a role far down the list is found too.
    q.fetchAll();
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == id)
            return r;
    return -1;
}

// Selects a role as a mouse click would. The dataset row number is used directly as the grid row,
// so grid and dataset must show the same rows in the same order.
void click_role(Tfrm_csys_role *w, const QString &id)
{
    const int r = role_row(id);
    QVERIFY(r >= 0);
    int col = 0;
    // The current cell has to lie in a column the user can see, so leading hidden columns are
    // passed over. At least one column must be visible.
    while (!w->DBGrid1->isColumnVisible(col))
        ++col;
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(r, col));
    // Setting the current index emits no click signal, so the click handler that loads the role's
    // menu list is called by hand.
    w->DBGrid1CellClick();
}

QTreeWidgetItem *node(QTreeWidget *t, const QString &code)
{
    // Node texts start with the code and a dash. The dash is part of the search: "1001-" matches
    // outlet 1001 but not "1001001-...", whose fifth character is a digit. The recursive flag
    // reaches nodes below the roots. No match gives nullptr, which tests also use to prove that a
    // node is absent.
    const auto found = t->findItems(code + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Qt Test runs each test slot between init() and cleanup(), so every test gets its own Program and
// MessageLog, and rows inserted by one test are not relied on by another.
class TestSysadmin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void systemSettingsPostAndReport();
    void roleMenuListMatchesWholeEntries();
    void roleSaveRulesAndDeclinedConfirmation();
    void roleAddFlagsAndDeleteGuards();
    void operatorAddModifyAndUniqueCodes();
    void operatorDeleteGuards();
    void passwordChangeMatchesExactly();
    void logFilterQuotesDatesAndDelete();
    void logExportsXlsx();
    void outletProposalsAndAdd();
    void outletEnableRulesAndModify();
    void outletTypedWithEnter();
    void outletDeleteOrder();
    void screenshots();

private:
    // The message log is created before the program and released after it, so it exists for the
    // program's whole life.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestSysadmin::initTestCase()
{
    // A failure here makes Qt Test skip all test functions, because no program can be set up
    // without the template installation.
    QVERIFY(!template_dir().isEmpty());
    register_core_forms();
}

void TestSysadmin::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    // When the program did not start, the failed init() keeps the test function from running
    // against a half-built main window.
    QVERIFY(m_prog->ok);
    frm_main->show();
}

void TestSysadmin::cleanup()
{
    // Reverse order of init(): the program goes first, while the message log still exists.
    m_prog.reset();
    m_log.reset();
}

void TestSysadmin::systemSettingsPostAndReport()
{
    auto *w = open<Tfrm_sys_set>("m_910102", "Tfrm_sys_set");
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("系统设置"));
    QVERIFY(!w->chk_bit_server_dt->isChecked());
    // Without a change the row is still posted and the message shown.
    trigger(w, "Action_ok");
    QCOMPARE(last_text(*m_log), QStringLiteral("设置成功！设置后请重新登录后生效"));
    // Two flags are ticked and a third is left alone. The queries below read 1, 1 and 0, which
    // shows that posting stores each box in its own column.
    w->chk_bit_server_dt->setChecked(true);
    w->chk_rep_jd->setChecked(true);
    trigger(w, "Action_ok");
    QCOMPARE(scalar(QStringLiteral("select bit_server_dt from sys_set")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select rep_jd from sys_set")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select bit_autopz from sys_set")).toInt(), 0);
    // The running program keeps what it read at its start.
    QVERIFY(!use_server_date);
}

void TestSysadmin::roleMenuListMatchesWholeEntries()
{
    exec(QStringLiteral("delete from csys_menu")); // a small catalogue of our own instead of the base rows
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('9101','系统设置','01','jxc',1)"));
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910101','新增帐套','02','jxc',1)"));
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910102','系统设置','03','jxc',1)"));
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910103','角色','04','pos',1)"));
    // The stored list puts a semicolon before each code. 9101 is the start of 910101, so a plain
    // text search in ";910101" would find it as well; only a comparison of whole entries keeps row
    // 0 unticked.
    exec(QStringLiteral("insert into csys_role(name,role_jxc) values ('店员',';910101')"));
    // The role was just inserted, so the highest autoid is its own.
    const QString id = scalar(QStringLiteral("select max(autoid) from csys_role")).toString();
    auto *w = open<Tfrm_csys_role>("m_910103", "Tfrm_csys_role");
    QVERIFY(w);
    QCOMPARE(w->DBGridEh1->model()->rowCount(), 3); // only kind 'jxc'
    click_role(w, id);
    QCOMPARE(w->currentRoleId(), id);
    QCOMPARE(w->tickedList(), QStringLiteral(";910101"));
    // Column 1 of the menu grid carries the check state. The rows follow the code column: row 0 is
    // 9101, row 1 is 910101 and row 2 is 910102.
    auto ticked = [w](int row) { return w->DBGridEh1->model()->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked; };
    QVERIFY(!ticked(0)); // 9101 is not read as ticked because 910101 is
    QVERIFY(ticked(1));
    QVERIFY(!ticked(2));
    QCOMPARE(coretest::log_rows(QStringLiteral("角色管理")), 2); // the menu command and the window
}

void TestSysadmin::roleSaveRulesAndDeclinedConfirmation()
{
    exec(QStringLiteral("delete from csys_menu"));
    // 910301 is inserted first but has code 02, and 910102 comes second with code 01. A list saved
    // in insertion order would therefore read ;910301;910102 and fail the comparison below.
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910301','采购订单','02','jxc',1)"));
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910102','系统设置','01','jxc',1)"));
    exec(QStringLiteral("insert into csys_role(name,role_jxc) values ('店员','')"));
    const QString id = scalar(QStringLiteral("select max(autoid) from csys_role")).toString();
    auto *w = open<Tfrm_csys_role>("m_910103", "Tfrm_csys_role");
    // Before any role is clicked 保存 does nothing at all.
    trigger(w, "Action_all");
    trigger(w, "Action_save");
    // Neither a confirmation nor an error may appear, so the whole message list is checked and not
    // just its last text.
    QVERIFY(m_log->messages().isEmpty());
    // Role 1's list cannot be saved.
    click_role(w, QStringLiteral("1"));
    trigger(w, "Action_all");
    trigger(w, "Action_save");
    QCOMPARE(last_text(*m_log), QStringLiteral("本数据是系统数据，不能修改！"));
    // Saving in code order; No writes nothing but keeps the ticks shown.
    click_role(w, id);
    trigger(w, "Action_all");
    // The answer is set before the save, because the confirmation is asked while the action is
    // still running.
    m_log->setAnswers(QStringLiteral("no"));
    trigger(w, "Action_save");
    // QCOMPARE treats a null and an empty QString as equal, so this accepts the stored list either
    // as NULL or as an empty text.
    QCOMPARE(scalar(QStringLiteral("select role_jxc from csys_role where autoid=?"), {id}).toString(), QString());
    QCOMPARE(w->tickedList(), QStringLiteral(";910102;910301"));
    // The ticks were kept after the No, so the same list is saved now without ticking anything
    // again.
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_save");
    QCOMPARE(scalar(QStringLiteral("select role_jxc from csys_role where autoid=?"), {id}).toString(),
             QStringLiteral(";910102;910301"));
    QCOMPARE(last_text(*m_log), QStringLiteral("执行成功！"));
    // Nothing ticked stores an empty list.
    trigger(w, "Action_qing");
    trigger(w, "Action_save");
    QCOMPARE(scalar(QStringLiteral("select role_jxc from csys_role where autoid=?"), {id}).toString(), QString());
}

void TestSysadmin::roleAddFlagsAndDeleteGuards()
{
    auto *w = open<Tfrm_csys_role>("m_910103", "Tfrm_csys_role");
    const int before = scalar(QStringLiteral("select count(*) from csys_role")).toInt();
    trigger(w, "Action_add");
    // The window edits this shared dataset, so setting the field here fills the name of the row
    // that Action_add has just begun.
    db::Dataset &q = DM->adoq_csys_role;
    q.setField(QStringLiteral("name"), QStringLiteral("O'Brien 店长"));
    w->findChild<QCheckBox *>(QStringLiteral("chk_bit_edit"))->setChecked(true);
    w->findChild<QCheckBox *>(QStringLiteral("chk_bit_sheji"))->setChecked(true);
    trigger(w, "Action_save"); // posts the row (no role clicked: no list saved)
    // Exactly one row more: the add is written once, and the quote in the name does not break the
    // insert.
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_role")).toInt(), before + 1);
    const QString id = scalar(QStringLiteral("select autoid from csys_role where name=?"), {QStringLiteral("O'Brien 店长")}).toString();
    QVERIFY(!id.isEmpty());
    // Two of the four flags were ticked, so the sum is 1+1+0+0 = 2. The unticked ones have to be
    // stored as 0, since a NULL would make the whole sum NULL.
    QCOMPARE(scalar(QStringLiteral("select bit_edit+bit_sheji+bit_add+bit_del from csys_role where autoid=?"), {id}).toInt(), 2);
    // The test sets no enabled flag, so a new role has to be in use from the start.
    QCOMPARE(scalar(QStringLiteral("select bit_en from csys_role where autoid=?"), {id}).toInt(), 1);

    // Role 1 and a role that an operator has are kept.
    click_role(w, QStringLiteral("1"));
    trigger(w, "Action_del");
    QCOMPARE(last_text(*m_log), QStringLiteral("本数据是系统数据，不能删除！"));
    // The operator is disabled (bit_en 0) and still counts as a user of the role, so the delete
    // has to be refused.
    exec(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('u9','停用者','',1,?,0)"), {id});
    click_role(w, id);
    trigger(w, "Action_del");
    QCOMPARE(last_text(*m_log), QStringLiteral("本数据已经使用，不能删除！"));
    // With the operator gone, the next attempts get past the usage check and reach the
    // confirmation.
    exec(QStringLiteral("delete from csys_user where usercode='u9'"));
    m_log->setAnswers(QStringLiteral("no"));
    click_role(w, id);
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_role where autoid=?"), {id}).toInt(), 1);
    m_log->setAnswers(QStringLiteral("yes"));
    // There is no new click before this second attempt: the declined delete has to leave the role
    // selected.
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_role where autoid=?"), {id}).toInt(), 0);
}

void TestSysadmin::operatorAddModifyAndUniqueCodes()
{
    auto *w = open<Tfrm_csys_user>("m_910104", "Tfrm_csys_user");
    QVERIFY(w);
    // Count before the add. Later exactly one more row is expected, although the dialog is
    // confirmed twice.
    const int listed = DM->adoq_csys_user.rowCount();
    QVERIFY(listed >= 2);
    // Add with quotes everywhere; the dialog stays open after saving.
    bool seen = false;
    // The handler is registered before the action is triggered, because the trigger does not
    // return until the dialog is closed. The seen flag proves that the handler ran; without it, a
    // dialog that never opened would leave these checks unexecuted and unnoticed.
    on_dialog<Tfrm_csys_user_edit>([](Tfrm_csys_user_edit *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("操作员编辑"));
        QVERIFY(d->rb_bit_en->isChecked());
        d->Edit_usercode->setText(QStringLiteral("o'1"));
        d->Edit_username->setText(QStringLiteral("O'Neil"));
        d->Edit_password->setText(QStringLiteral("p'w"));
        // findText gives -1 for a missing name, which would clear the selection, so the
        // demonstration data must contain this outlet and the role below.
        d->combox_wd->setCurrentIndex(d->combox_wd->findText(QStringLiteral("总部")));
        d->combox_role->setCurrentIndex(d->combox_role->findText(QStringLiteral("系统管理员")));
        d->Action_ok->trigger();
        QVERIFY(d->isVisible());
        // Saving again tries the insert again and is refused.
        d->Action_ok->trigger();
    }, &seen);
    trigger(w, "Action_add");
    QVERIFY(seen);
    // The values are bound as parameters, so this finds the row only if the quotes were stored
    // exactly as typed, neither doubled nor dropped.
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_user where usercode=? and username=? and password=?"),
                    {QStringLiteral("o'1"), QStringLiteral("O'Neil"), QStringLiteral("p'w")}).toInt(), 1);
    QCOMPARE(last_text(*m_log), QStringLiteral("用户编码已经存在，请重新录入！"));
    QCOMPARE(DM->adoq_csys_user.rowCount(), listed + 1);

    // Modify: a code that another operator has is refused (the admin's).
    const QString id = scalar(QStringLiteral("select autoid from csys_user where usercode=?"), {QStringLiteral("o'1")}).toString();
    db::Dataset &q = DM->adoq_csys_user;
    // Action_save edits the dataset's current row, so the row of the new operator is made current
    // first.
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == id)
            q.setCurrentRow(r);
    // One dialog goes through three attempts: a code already used by admin, a free code without a
    // role, and a complete entry. A refused attempt has to leave the dialog open for the next one.
    on_dialog<Tfrm_csys_user_edit>([](Tfrm_csys_user_edit *d) {
        QCOMPARE(d->Edit_usercode->text(), QStringLiteral("o'1"));
        QCOMPARE(d->combox_wd->currentText(), QStringLiteral("总部"));
        d->Edit_usercode->setText(QStringLiteral("admin"));
        d->Action_ok->trigger();
        d->Edit_usercode->setText(QStringLiteral("o'2"));
        d->combox_role->setCurrentIndex(-1);
        d->Action_ok->trigger(); // no role
        d->combox_role->setCurrentIndex(0);
        d->rb_bit_noen->setChecked(true);
        d->Action_ok->trigger();
    });
    trigger(w, "Action_save");
    // The refusal came before the last attempt, so it is looked for among all message texts and
    // not in the last one.
    const QStringList texts = m_log->texts();
    QVERIFY(texts.contains(QStringLiteral("角色名称不能为空，请重新选择！")));
    // Still a single admin: the first attempt did not write its duplicate code.
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_user where usercode='admin'")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select usercode from csys_user where autoid=?"), {id}).toString(), QStringLiteral("o'2"));
    QCOMPARE(scalar(QStringLiteral("select bit_en from csys_user where autoid=?"), {id}).toInt(), 0);
    // Operator 0 cannot be modified.
    for (int r = 0; r < q.rowCount(); ++r)
        if (q.value(r, QStringLiteral("autoid")).toString() == QLatin1String("0"))
            q.setCurrentRow(r);
    // This part runs only if the list contains operator 0. When the loop found no such row, the
    // current row is another operator and the check is passed over.
    if (q.field(QStringLiteral("autoid")).toString() == QLatin1String("0")) {
        trigger(w, "Action_save");
        QCOMPARE(last_text(*m_log), QStringLiteral("本数据是系统数据，不能修改！"));
    }
}

void TestSysadmin::operatorDeleteGuards()
{
    exec(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('v1','凭证员','',1,1,1)"));
    const QString id = scalar(QStringLiteral("select autoid from csys_user where usercode='v1'")).toString();
    // A voucher row whose zdrid is the operator's id makes the operator count as used.
    exec(QStringLiteral("insert into cpz_zhu(dh,zdrid) values ('PZ1',?)"), {id});
    auto *w = open<Tfrm_csys_user>("m_910104", "Tfrm_csys_user");
    db::Dataset &q = DM->adoq_csys_user;
    // Makes the operator's row current and then reads the id back, so the result is false when the
    // operator is not in the list and the current row has stayed where it was.
    auto select = [&q](const QString &autoid) {
        for (int r = 0; r < q.rowCount(); ++r)
            if (q.value(r, QStringLiteral("autoid")).toString() == autoid)
                q.setCurrentRow(r);
        return q.field(QStringLiteral("autoid")).toString() == autoid;
    };
    if (select(QStringLiteral("0"))) {
        trigger(w, "Action_del");
        QCOMPARE(last_text(*m_log), QStringLiteral("本数据是系统数据，不能删除！"));
    }
    QVERIFY(select(id));
    trigger(w, "Action_del");
    QCOMPARE(last_text(*m_log), QStringLiteral("本数据已经使用，不能删除！"));
    exec(QStringLiteral("delete from cpz_zhu"));
    // The row is selected again before the second attempt, which now passes the usage check
    // because the voucher is gone.
    QVERIFY(select(id));
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_user where autoid=?"), {id}).toInt(), 0);
}

void TestSysadmin::passwordChangeMatchesExactly()
{
    // Two quotes inside an SQL text stand for one, so the stored password is Ab'c.
    exec(QStringLiteral("update csys_user set password='Ab''c' where autoid=1"));
    auto *w = open<Tfrm_csys_up_pass>("m_910105", "Tfrm_csys_up_pass");
    QVERIFY(w);
    QCOMPARE(w->lb_username->text(), QStringLiteral("系统管理员"));
    QCOMPARE(w->edit_pass->echoMode(), QLineEdit::Password);
    // Each case gives the old password, the new one, its repetition and the expected message. The
    // successful case must stay last, because it changes the stored password that the cases before
    // it compare with.
    const struct {
        const char *old, *neu, *ok, *message;
    } cases[] = {
        {"ab'c", "x", "x", "原密码不正确，请重新录入。"},     // case differs
        {"Ab'c ", "x", "x", "原密码不正确，请重新录入。"},    // trailing blank
        {"' or '1'='1", "x", "x", "原密码不正确，请重新录入。"}, // a quote is a character
        {"Ab'c", "new'1", "new'2", "新密码和确认新密码不一致，请重新录入。"},
        {"Ab'c", "new'1", "new'1", "执行成功！"},
    };
    for (const auto &c : cases) {
        // All three boxes are filled in every round, so a case does not depend on what the window
        // left in them after the previous message.
        w->edit_pass->setText(QString::fromUtf8(c.old));
        w->Edit_passnew->setText(QString::fromUtf8(c.neu));
        w->Edit_passok->setText(QString::fromUtf8(c.ok));
        trigger(w, "Action_ok");
        QCOMPARE(last_text(*m_log), QString::fromUtf8(c.message));
    }
    // Only the last case may have written. Its quote has to arrive as a plain character.
    QCOMPARE(scalar(QStringLiteral("select password from csys_user where autoid=1")).toString(), QStringLiteral("new'1"));
}

void TestSysadmin::logFilterQuotesDatesAndDelete()
{
    // The counts below need a known start, so rows written while the program started are removed.
    exec(QStringLiteral("delete from csys_log"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString old = QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral("insert into csys_log(rq,usercode,username,ip,computer,neirong) values (?,?,?,?,?,?)"),
         {QString(today + QStringLiteral(" 08:00:00")), QStringLiteral("a12"), QStringLiteral("O'Hara"), QStringLiteral("10.0.0.1."), QStringLiteral("pc1"), QStringLiteral("采购入库")});
    // The last second of today checks that the end date covers the whole day and does not stop at
    // midnight when the day begins.
    exec(QStringLiteral("insert into csys_log(rq,usercode,username,ip,computer,neirong) values (?,?,?,?,?,?)"),
         {QString(today + QStringLiteral(" 23:59:59")), QStringLiteral("b123"), QStringLiteral("李四"), QStringLiteral("10.0.0.2."), QStringLiteral("pc2"), QStringLiteral("销售出库")});
    exec(QStringLiteral("insert into csys_log(rq,usercode,username,ip,computer,neirong) values (?,?,?,?,?,?)"),
         {QString(old + QStringLiteral(" 08:00:00")), QStringLiteral("a12"), QStringLiteral("O'Hara"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("旧")});
    auto *w = open<Tfrm_csys_log>("m_910107", "Tfrm_csys_log");
    QVERIFY(w);
    // The window's own log row is written after it opened.
    QCOMPARE(w->dtp_end->date(), QDate::currentDate());
    QCOMPARE(w->dtp_beg->date(), QDate::currentDate().addDays(-7));
    const int openRows = DM->adoq_csys_log.rowCount();
    // The two rows of today are listed. The third row is 30 days old and lies outside the preset
    // range of seven days.
    QCOMPARE(openRows, 2);
    // Filters match parts of a text: "12" finds a12 and b123, "b1" only b123, and a single quote
    // only the O'Hara row of today. The percent sign works as a wildcard and therefore lists
    // everything in the range.
    const struct {
        const char *code, *name;
        int rows;
    } cases[] = {{"12", "", 2}, {"", "O'Hara", 1}, {"", "'", 1}, {"b1", "", 1}, {"%", "", 3}, {"zz", "", 0}}; // "%" also finds the window's own row
    for (const auto &c : cases) {
        w->Action_chongzhiExecute();
        w->edit_usercode->setText(QString::fromUtf8(c.code));
        w->edit_username->setText(QString::fromUtf8(c.name));
        trigger(w, "Action_active");
        QCOMPARE(DM->adoq_csys_log.rowCount(), c.rows);
    }
    // A start after the end lists nothing.
    w->Action_chongzhiExecute();
    w->dtp_beg->setDate(QDate::currentDate().addDays(1));
    trigger(w, "Action_active");
    QCOMPARE(DM->adoq_csys_log.rowCount(), 0);
    // Delete: every row of the range that matches the filters; No keeps them.
    w->dtp_beg->setDate(QDate::currentDate().addDays(-7));
    w->edit_username->setText(QStringLiteral("O'Hara"));
    m_log->setAnswers(QStringLiteral("no"));
    // The list was last loaded with an impossible range and is empty. The delete goes by the dates
    // and filters now in the boxes, not by the rows on display.
    trigger(w, "Action_del");
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_log where username=?"), {QStringLiteral("O'Hara")}).toInt(), 2);
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_del");
    // Of the two O'Hara rows, the one from today is deleted. The one 30 days old is outside the
    // range and stays.
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_log where username=?"), {QStringLiteral("O'Hara")}).toInt(), 1);
    // This row is in the date range but has another user name, so the filter has to spare it.
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_log where username='李四'")).toInt(), 1);
}

void TestSysadmin::logExportsXlsx()
{
    auto *w = open<Tfrm_csys_log>("m_910107", "Tfrm_csys_log");
    trigger(w, "Action_active"); // the window's own log row is written after it opened
    QVERIFY(DM->adoq_csys_log.rowCount() > 0);
    const QString path = m_prog->dir() + QStringLiteral("/log.xlsx");
    // A fixed path replaces the file dialog, which would otherwise wait for a user.
    spreadsheet::set_path_chooser([path](QWidget *, const QString &) { return path; });
    trigger(w, "Action_excel");
    // The chooser is shared by the whole process, so it is taken out again before other tests run.
    spreadsheet::set_path_chooser(nullptr);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and those begin with the letters PK.
    QCOMPARE(f.read(2), QByteArray("PK"));
}

void TestSysadmin::outletProposalsAndAdd()
{
    // 1001 has children 1001001.. (demonstration outlets); give 1001001 a child.
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values ((select autoid from csys_wd where code='1001001'),'1001001001','门店甲','',1)"));
    // Child number 999 uses up the three digits, which sets up the step from 999 to 000 tested
    // below.
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values ((select autoid from csys_wd where code='1001001'),'1001001999','门店乙','',1)"));
    auto *w = open<Tfrm_csys_wd>("m_910201", "Tfrm_csys_wd");
    QVERIFY(w);
    QCOMPARE(coretest::log_rows(QStringLiteral("单位信息")), 1);
    // A code has four digits at the root and three more for each level, so length 7 means the
    // second level. Texts of equal length sort like numbers, which makes max() usable here.
    const QString maxChild = scalar(QStringLiteral("select max(code) from csys_wd where len(code)=7")).toString();
    // The last three digits are raised by one and padded again: 1001005 would give 1001 and 006,
    // so 1001006.
    const QString nextChild = maxChild.left(4) + QString::number(maxChild.mid(4).toInt() + 1).rightJustified(3, QLatin1Char('0'));
    // Each case gives the selected node, the kind of add, the text expected in the read-only code
    // box and the expected three-digit part. With tongji the new outlet is a sibling, with xiaji a
    // child. A null last part means that no fixed text is compared.
    const struct {
        const char *selected, *mode, *code, *sub;
    } cases[] = {
        {"1001", "tongji", "1002", nullptr},                 // largest root plus one
        {"1001", "xiaji", "1001", nullptr},                  // checked below: the next child
        {"1001001", "xiaji", "1001001", "000"},              // after 999 comes 000
        {"1001001001", "tongji", "1001001", "000"},
    };
    for (const auto &c : cases) {
        w->TreeView1->setCurrentItem(node(w->TreeView1, QLatin1String(c.selected)));
        // The case is captured by reference, which works because the trigger below runs the
        // handler within the same round of the loop.
        on_dialog<Tfrm_csys_wd_edit>([&c, &nextChild](Tfrm_csys_wd_edit *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("单位信息编辑"));
            QVERIFY(d->Edit_code->isReadOnly());
            QCOMPARE(d->Edit_code->text(), QLatin1String(c.code));
            // The child of 1001 is tested first, because its null last part would otherwise fall
            // through to the branch that expects the box to be hidden.
            if (QLatin1String(c.mode) == QLatin1String("xiaji") && QLatin1String(c.selected) == QLatin1String("1001"))
                QCOMPARE(d->newCode(), nextChild); // a sibling proposal never takes a grandchild's number
            else if (c.sub)
                QCOMPARE(d->Edit_subcode->text(), QLatin1String(c.sub));
            else
                QVERIFY(d->Edit_subcode->isHidden());
        });
        trigger(w, QLatin1String(c.mode) == QLatin1String("tongji") ? "Action_add_tongji" : "Action_add_xiaji");
    }
    // A sibling of a second-level outlet whose last child has children.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001001")));
    on_dialog<Tfrm_csys_wd_edit>([&nextChild](Tfrm_csys_wd_edit *d) { QCOMPARE(d->newCode(), nextChild); });
    trigger(w, "Action_add_tongji");

    // Add a child with a quote; No writes nothing and keeps the dialog open.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001")));
    // Answers are used up in order. The first save() stops at the empty name without asking, so
    // the No goes to the second save() and the Yes to the third.
    m_log->setAnswers(QStringLiteral("no,yes"));
    on_dialog<Tfrm_csys_wd_edit>([](Tfrm_csys_wd_edit *d) {
        d->Edit_name->clear();
        d->save();
        QCOMPARE(d->lb_err->text(), QStringLiteral("网点名称不能为空"));
        d->Edit_name->setText(QStringLiteral("Joe's 分店"));
        d->tel->setText(QStringLiteral("0'1"));
        d->save();
        QVERIFY(d->isVisible());
        d->save();
        QVERIFY(!d->isVisible());
    });
    trigger(w, "Action_add_xiaji");
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_wd where name=? and tel=?"), {QStringLiteral("Joe's 分店"), QStringLiteral("0'1")}).toInt(), 1);
    // The stored code equals the number calculated at the start, so none of the dialogs opened
    // before this one wrote an outlet.
    QCOMPARE(scalar(QStringLiteral("select code from csys_wd where name=?"), {QStringLiteral("Joe's 分店")}).toString(), nextChild);
    QVERIFY(node(w->TreeView1, nextChild)); // the tree was loaded again
}

// An outlet typed with Enter between the boxes only: Enter goes from the
// name to the mnemonic and on through the eight details, passing over the
// 使用/停用 group; Enter in the remark saves, with every detail stored.
void TestSysadmin::outletTypedWithEnter()
{
    auto *w = open<Tfrm_csys_wd>("m_910201", "Tfrm_csys_wd");
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001")));
    // These values, the boxes in order and the column names further down share one index, so all
    // three lists must keep the same sequence.
    const QStringList typed {QStringLiteral("回车分店"), QStringLiteral("hcfd"), QStringLiteral("赵六"), QStringLiteral("建设银行"),
                             QStringLiteral("91330100"), QStringLiteral("JG-01"), QStringLiteral("310000"), QStringLiteral("0571-1234"),
                             QStringLiteral("西湖路1号"), QStringLiteral("键盘录入")};
    QString code;
    m_log->setAnswers(QStringLiteral("yes"));
    bool seen = false;
    on_dialog<Tfrm_csys_wd_edit>([&](Tfrm_csys_wd_edit *d) {
        // The proposed code is kept for the queries after the dialog has closed.
        code = d->newCode();
        // focusWidget() reports the focus of the active window, so the dialog is made active
        // first. The QTRY checks then wait until the focus has really moved.
        QApplication::setActiveWindow(d);
        QTRY_COMPARE(QApplication::focusWidget(), d->Edit_name);
        const QList<QLineEdit *> order {d->Edit_name, d->Edit_pym, d->faren, d->bank, d->taxno,
                                        d->jgdm, d->post, d->tel, d->dizhi, d->memo};
        for (int i = 0; i < order.size(); ++i) {
            QTRY_COMPARE(QApplication::focusWidget(), order[i]);
            QTest::keyClick(order[i], Qt::Key_A, Qt::ControlModifier); // over the starting values
            for (const QChar ch : typed[i]) { // one key event per character, Chinese too
                QTest::sendKeyEvent(QTest::Press, order[i], Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, order[i], Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            // The dialog must still be open before each Enter, so no Enter in an earlier box may
            // have saved it.
            QVERIFY(d->isVisible());
            QTest::keyClick(order[i], Qt::Key_Return);
        }
        QTRY_VERIFY(!d->isVisible());
    }, &seen);
    trigger(w, "Action_add_xiaji");
    QVERIFY(seen);
    const QStringList columns {QStringLiteral("name"), QStringLiteral("pym"), QStringLiteral("faren"), QStringLiteral("bank"),
                               QStringLiteral("taxno"), QStringLiteral("jgdm"), QStringLiteral("post"), QStringLiteral("tel"),
                               QStringLiteral("dizhi"), QStringLiteral("memo")};
    // A column name cannot be bound as a parameter, so it is put into the text with arg(), while
    // the code is bound.
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(scalar(QStringLiteral("select %1 from csys_wd where code=?").arg(columns[i]), {code}).toString(), typed[i]);
}

void TestSysadmin::outletEnableRulesAndModify()
{
    auto *w = open<Tfrm_csys_wd>("m_910201", "Tfrm_csys_wd");
    // Disabling 1001 is refused while an outlet below is in use.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001")));
    on_dialog<Tfrm_csys_wd_edit>([](Tfrm_csys_wd_edit *d) {
        d->rb_bit_noen->setChecked(true);
        d->save();
        QCOMPARE(d->lb_err->text(), QStringLiteral("下节点存在：使用 网点，本级不能设置为 停用"));
    });
    trigger(w, "Action_up");
    // Disable a leaf, then enabling it under a disabled parent is refused.
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values (0,'2001','北区','',0)"));
    // Parent and child are written directly as disabled, which gives the pair needed for the
    // refusal below.
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values ((select autoid from csys_wd where code='2001'),'2001001','北一','',0)"));
    // With the box unticked the tree leaves out disabled outlets; ticked, it shows them too. Each
    // change takes effect when the tree is loaded by the action that follows.
    w->chk_bit_en->setChecked(false);
    trigger(w, "Action_treeview_show");
    QVERIFY(!node(w->TreeView1, QStringLiteral("2001"))); // only outlets in use
    w->chk_bit_en->setChecked(true);
    trigger(w, "Action_treeview_show");
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("2001001")));
    on_dialog<Tfrm_csys_wd_edit>([](Tfrm_csys_wd_edit *d) {
        // The code is split in the dialog: 2001001 is the parent's 2001 and its own part 001.
        QCOMPARE(d->Edit_subcode->text(), QStringLiteral("001"));
        d->rb_bit_en->setChecked(true);
        d->save();
        QCOMPARE(d->lb_err->text(), QStringLiteral("上节点存在：停用 网点，本级不能设置为 使用"));
    });
    trigger(w, "Action_up");
    // Modify with details; a declined confirmation writes nothing.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("2001001")));
    m_log->setAnswers(QStringLiteral("no"));
    on_dialog<Tfrm_csys_wd_edit>([](Tfrm_csys_wd_edit *d) {
        d->Edit_name->setText(QStringLiteral("北'一"));
        d->faren->setText(QStringLiteral("张'三"));
        d->save();
        QVERIFY(d->isVisible());
    });
    trigger(w, "Action_up");
    // The name is still the inserted one, so the declined save left the row alone.
    QCOMPARE(scalar(QStringLiteral("select name from csys_wd where code='2001001'")).toString(), QStringLiteral("北一"));
    m_log->setAnswers(QStringLiteral("yes"));
    // The handler types both values again, because the declined dialog wrote nothing that could be
    // read back.
    on_dialog<Tfrm_csys_wd_edit>([](Tfrm_csys_wd_edit *d) {
        d->Edit_name->setText(QStringLiteral("北'一"));
        d->faren->setText(QStringLiteral("张'三"));
        d->save();
        QVERIFY(!d->isVisible());
    });
    trigger(w, "Action_up");
    QCOMPARE(scalar(QStringLiteral("select name from csys_wd where code='2001001'")).toString(), QStringLiteral("北'一"));
    QCOMPARE(scalar(QStringLiteral("select faren from csys_wd where code='2001001'")).toString(), QStringLiteral("张'三"));
    // The node is looked up again after saving and has to show the new name, not just the table.
    QVERIFY(node(w->TreeView1, QStringLiteral("2001001"))->text(0).contains(QStringLiteral("北'一")));
}

void TestSysadmin::outletDeleteOrder()
{
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values (0,'3001','南区','',1)"));
    exec(QStringLiteral("insert into csys_wd(pid,code,name,pym,bit_en) values ((select autoid from csys_wd where code='3001'),'3001001','南一','',1)"));
    const QString leaf = scalar(QStringLiteral("select autoid from csys_wd where code='3001001'")).toString();
    // An operator assigned to the leaf makes it count as used.
    exec(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('s1','南一员','',?,1,1)"), {leaf});
    auto *w = open<Tfrm_csys_wd>("m_910201", "Tfrm_csys_wd");
    // 3001 and 1001 are refused for their children, 3001001 for its operator. For 1001 the child
    // check answers before the one for the default outlet, so that second refusal needs the
    // children moved away first.
    const struct {
        const char *code, *message;
    } refusals[] = {{"3001", "本数据存在下级单位，不能删除！"}, {"1001", "本数据存在下级单位，不能删除！"},
                    {"3001001", "本数据已经使用，不能删除！"}};
    for (const auto &r : refusals) {
        w->TreeView1->setCurrentItem(node(w->TreeView1, QLatin1String(r.code)));
        trigger(w, "Action_del");
        QCOMPARE(last_text(*m_log), QString::fromUtf8(r.message));
    }
    // Outlet 1 without children is still the system's default.
    exec(QStringLiteral("update csys_wd set pid=(select autoid from csys_wd where code='3001') where pid=1"));
    // The children were moved in the table only, so the tree is loaded again before its nodes are
    // used.
    trigger(w, "Action_treeview_show");
    QTreeWidgetItem *one = node(w->TreeView1, QStringLiteral("1001"));
    QVERIFY(one && one->childCount() == 0);
    w->TreeView1->setCurrentItem(one);
    trigger(w, "Action_del");
    QCOMPARE(last_text(*m_log), QStringLiteral("本数据是系统默认数据，不能删除！"));
    // The outlets go back under 1001. Outlet 1 itself has a code that matches the pattern and is
    // left out, or it would become its own parent.
    exec(QStringLiteral("update csys_wd set pid=1 where code like '1001%' and autoid<>1"));
    trigger(w, "Action_treeview_show");
    // Without the operator the leaf is neither a parent nor used, so the delete reaches the
    // confirmation.
    exec(QStringLiteral("delete from csys_user where usercode='s1'"));
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("3001001")));
    m_log->setAnswers(QStringLiteral("no"));
    trigger(w, "Action_del");
    QVERIFY(node(w->TreeView1, QStringLiteral("3001001"))); // declined: the node stays
    m_log->setAnswers(QStringLiteral("yes"));
    trigger(w, "Action_del");
    QVERIFY(!node(w->TreeView1, QStringLiteral("3001001")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_wd where code='3001001'")).toInt(), 0);
}

void TestSysadmin::screenshots()
{
    // The menu rows are inserted before the role window opens, so its menu list has entries to
    // show in the picture.
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910301','采购订单','01','jxc',1)"));
    exec(QStringLiteral("insert into csys_menu(m_code,name,code,kind,bit_en) values ('910302','采购入库','02','jxc',1)"));
    auto *wd = open<Tfrm_csys_wd>("m_910201", "Tfrm_csys_wd");
    wd->TreeView1->expandAll();
    // A window with a parent widget is grabbed through that parent, otherwise directly.
    QVERIFY(QFile::exists(grab_to(wd->parentWidget() ? wd->parentWidget() : wd, QStringLiteral("sysadm_outlets.png"))));
    wd->TreeView1->setCurrentItem(node(wd->TreeView1, QStringLiteral("1001")));
    // The path stays empty until the handler has run, so the file check below also fails when the
    // dialog never opened.
    QString dialogShot;
    on_dialog<Tfrm_csys_wd_edit>([&dialogShot](Tfrm_csys_wd_edit *d) { dialogShot = grab_to(d, QStringLiteral("sysadm_outlet_node.png")); });
    trigger(wd, "Action_add_xiaji");
    QVERIFY(QFile::exists(dialogShot));
    auto *role = open<Tfrm_csys_role>("m_910103", "Tfrm_csys_role");
    click_role(role, QStringLiteral("1"));
    QVERIFY(QFile::exists(grab_to(role->parentWidget() ? role->parentWidget() : role, QStringLiteral("sysadm_roles.png"))));
}

// The macro supplies main() with a QApplication. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSysadmin)
#include "tst_sysadmin.moc"
