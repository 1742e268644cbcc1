// The statements of the administration windows and of the master-data
// families on every engine: bound codes and lengths in the tree proposals,
// exact passwords, quotes in filters and names, duplicate and foreign-key
// refusals inside a unit of work.
#include "core/CoreTestSupport.h"

#include "core/Action.h"
#include "core/sysadmin/AdminKit.h"
#include "core/sysadmin/Tfrm_csys_log.h"
#include "core/sysadmin/Tfrm_csys_user.h"
#include "core/sysadmin/Tfrm_csys_wd.h"
#include "masterdata/lists/CodeTrees.h"
#include "masterdata/lists/InlineLists.h"
#include "platform/DataGrid.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace coretest;

namespace {

// Reads the SQL script below the folder named in ZQ_DIST_DIR. A file that can't be opened gives an
// empty string, which openAccountSet turns into a test failure.
QString account_script()
{
    QFile f(QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/data/kzv.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Reads through DM->adoc_main, so openAccountSet has to run first. The tests use it to check what
// reached the database, apart from what a window shows.
QVariant scalar(const QString &sql, const QVariantList &binds = {})
{
    return DM->adoc_main.scalar(sql, binds);
}

// Must be called before the step that opens the dialog: a modal exec() blocks its caller, so the
// queued timer does the filling from inside the dialog's own event loop. It polls up to 200 times,
// 5 ms apart, for an active modal window of type T, and gives up after about a second without
// calling fill.
template<class T>
void on_dialog(const std::function<void(T *)> &fill)
{
    QTimer::singleShot(0, [fill] {
        T *d = nullptr;
        for (int i = 0; i < 200 && !d; ++i) {
            d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d)
                QTest::qWait(5);
        }
        if (!d)
            return;
        fill(d);
        // A dialog that fill has left open, for example after a refused save, is rejected here so
        // that the blocked exec() returns and the test goes on.
        if (d->isVisible())
            d->reject();
    });
}

QTreeWidgetItem *node(QTreeWidget *t, const QString &code)
{
    // Item texts start with the code and a hyphen. Searching for "1001-" finds the node 1001 and
    // passes over "1001001-…", which a plain prefix would also match.
    const auto found = t->findItems(code + QLatin1Char('-'), Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Qt Test runs each test once for every row of its _data function, with init and cleanup around
// every run, so each server row starts with new data modules and its own scratch database.
class TestSysadminEngines : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void codeTreeStatements_data() { testdb::add_server_rows(); }
    void codeTreeStatements();
    void inlineListRefusals_data() { testdb::add_server_rows(); }
    void inlineListRefusals();
    void passwordsAndFilters_data() { testdb::add_server_rows(); }
    void passwordsAndFilters();
    void operatorDeleteRefusals_data() { testdb::add_server_rows(); }
    void operatorDeleteRefusals();

private:
    void openAccountSet(const testdb::Server &server);
    // Stays null until openAccountSet, because the server is known only once the test has fetched
    // its row.
    std::unique_ptr<testdb::ScratchDatabase> m_db;
    std::unique_ptr<MessageLog> m_log;
};

void TestSysadminEngines::init()
{
    // The queued answers reply to the questions the windows ask, so no run waits for a person.
    m_log = std::make_unique<MessageLog>(QStringLiteral("yes,yes,yes,yes,yes,yes,yes,yes"));
    create_data_modules();
    set_admin_context();
}

void TestSysadminEngines::cleanup()
{
    // The data modules go first, because DM->adoc_main was opened on the database that m_db stands
    // for. Resetting m_db is harmless when a test stopped before creating it.
    destroy_data_modules();
    m_db.reset();
    m_log.reset();
    clear_login_context();
}

void TestSysadminEngines::openAccountSet(const testdb::Server &server)
{
    m_db = std::make_unique<testdb::ScratchDatabase>(server, QStringLiteral("zqadm"));
    const QString script = account_script();
    QVERIFY2(!script.isEmpty(), "kzv.sql not found in the dist folder");
    m_db->connection().runScript(script);
    // The scratch connection only loads the script. It is closed before the application's own
    // connection opens the same database with the same parameters.
    m_db->closeConnection();
    DM->adoc_main.open(m_db->params(), server.installDir);
}

void TestSysadminEngines::codeTreeStatements()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    DM->adoc_main.execute(QStringLiteral("insert into zl_qy(pid,code,name,pym) values (1,'1001001','甲','')"));
    // The grandchild ends in 005 on purpose: a proposal taken from the highest code anywhere below
    // 1001 would continue from 1001001005, while one taken from the direct children continues from
    // 1001001.
    DM->adoc_main.execute(QStringLiteral("insert into zl_qy(pid,code,name,pym) values ((select autoid from zl_qy where code='1001001'),'1001001005','甲一','')"));
    // Ties a customer to the grandchild, which is what makes its deletion fail further down.
    DM->adoc_main.execute(QStringLiteral("insert into zl_qy_kehu(qyid,k_code,k_name,kmid,kmid_yf,wid) values ((select autoid from zl_qy where code='1001001005'),'K1','客''户',3,7,1)"));
    auto *w = new Tfrm_zl_qy;
    w->show();
    QVERIFY(node(w->TreeView1, QStringLiteral("1001001005")));
    // The next child of 1001 is 1001002, not a number after the grandchild.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001")));
    on_dialog<CodeNodeDialog>([](CodeNodeDialog *d) {
        QCOMPARE(d->newCode(), QStringLiteral("1001002"));
        d->Edit_name->setText(QStringLiteral("O'Hara"));
        d->save();
    });
    w->Action_add_xiaji->trigger();
    QCOMPARE(scalar(QStringLiteral("select name from zl_qy where code='1001002'")).toString(), QStringLiteral("O'Hara"));
    // A changed code that another node has is refused.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001002")));
    // The edited part is the last three digits: 1001 plus 001 gives the existing 1001001, so the
    // first save leaves the dialog open with the error in lb_err. The second save in the same
    // dialog gives the free code 1001003.
    on_dialog<CodeNodeDialog>([](CodeNodeDialog *d) {
        d->Edit_subcode->setText(QStringLiteral("001"));
        d->save();
        QCOMPARE(d->lb_err->text(), QStringLiteral("区域编码已存在，请调整编码或重新返回，重新录入后再保存！"));
        d->Edit_subcode->setText(QStringLiteral("003"));
        d->save();
    });
    w->Action_up->trigger();
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_qy where code='1001003'")).toInt(), 1);
    // A customer's area is kept; the database's refusal says the same.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001001005")));
    w->Action_del->trigger();
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    // The renamed node has no customer, so the same action deletes it. This shows that the refusal
    // above came from the use of the area.
    w->TreeView1->setCurrentItem(node(w->TreeView1, QStringLiteral("1001003")));
    w->Action_del->trigger();
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_qy where code='1001003'")).toInt(), 0);
    delete w;
}

void TestSysadminEngines::inlineListRefusals()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    auto *w = new Tfrm_zl_h_jldw;
    w->show();
    db::Dataset *q = w->DBGrid1->dataset();
    const int rows = q->rowCount();
    w->Action_add->trigger();
    q->setField(QStringLiteral("name"), QStringLiteral("个"));
    // The refused row stays in the dataset as the current one. The next setField therefore
    // corrects that row without a second Action_add, and the count ends at rows + 1.
    w->Action_save->trigger(); // a duplicate name
    QCOMPARE(m_log->texts().last(), QStringLiteral("保存失败！（原因：名称或编码重复）"));
    q->setField(QStringLiteral("name"), QStringLiteral("打'"));
    w->Action_save->trigger();
    QCOMPARE(m_log->texts().last(), QStringLiteral("保存成功！"));
    const QVariant id = scalar(QStringLiteral("select autoid from zl_h_jldw where name=?"), {QStringLiteral("打'")});
    // After saving, the dataset's row must carry the key that the database generated, since later
    // actions on the row depend on it.
    QCOMPARE(q->field(QStringLiteral("autoid")).toString(), id.toString());
    QCOMPARE(q->rowCount(), rows + 1);
    // A unit in use by a goods' units is kept.
    DM->adoc_main.execute(QStringLiteral("insert into zl_hp(h_code,h_name) values ('G1','货')"));
    DM->adoc_main.execute(QStringLiteral("insert into zl_hp_hj(hid,hjid) values ((select autoid from zl_hp where h_code='G1'),?)"), {id});
    // Action_del works on the current row, so the unit is looked up by its key and made current
    // first.
    for (int r = 0; r < q->rowCount(); ++r)
        if (q->value(r, QStringLiteral("autoid")).toString() == id.toString())
            q->setCurrentRow(r);
    w->Action_del->trigger();
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    // With the check out of the way the foreign key still refuses, in the same words.
    bool aborted = false;
    // confirm_run reports the refusal itself and then throws SilentAbort. The log already ends
    // with the same text from the check above, so the flag is what proves that this call was
    // refused too.
    try {
        adminkit::confirm_run(QStringLiteral("delete from zl_h_jldw where autoid=?"), {id}, true);
    } catch (const SilentAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from zl_h_jldw where autoid=?"), {id}).toInt(), 1);
    delete w;
}

void TestSysadminEngines::passwordsAndFilters()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    // Mixed case and a quote together: the comparison has to be exact even on an engine whose text
    // comparison ignores case, and the quote must not break the statement.
    DM->adoc_main.execute(QStringLiteral("update csys_user set password=? where autoid=1"), {QStringLiteral("Ab'c")});
    auto *p = new Tfrm_csys_up_pass;
    p->show();
    // The order matters: the two spellings with the wrong case come first, because the successful
    // last case replaces the password with "n".
    const struct {
        const char *old, *message;
    } cases[] = {{"ab'c", "原密码不正确，请重新录入。"}, {"AB'C", "原密码不正确，请重新录入。"}, {"Ab'c", "执行成功！"}};
    for (const auto &c : cases) {
        p->edit_pass->setText(QString::fromUtf8(c.old));
        p->Edit_passnew->setText(QStringLiteral("n"));
        p->Edit_passok->setText(QStringLiteral("n"));
        p->Action_ok->trigger();
        QCOMPARE(m_log->texts().last(), QString::fromUtf8(c.message));
    }
    delete p;

    DM->adoc_main.execute(QStringLiteral("insert into csys_log(usercode,username,ip,computer,neirong) values ('a1','O''Hara','1.','pc','甲')"));
    DM->adoc_main.execute(QStringLiteral("insert into csys_log(usercode,username,ip,computer,neirong) values ('b2','李四','1.','PC','乙')"));
    auto *log = new Tfrm_csys_log;
    log->show();
    QCOMPARE(DM->adoq_csys_log.rowCount(), 2);
    log->edit_username->setText(QStringLiteral("o'h")); // a quote, and any case
    log->Action_active->trigger();
    QCOMPARE(DM->adoq_csys_log.rowCount(), 1);
    // Clears the user name filter first. Left in place, it would still hide the second row, and
    // the computer filter could not find both "pc" and "PC".
    log->Action_chongzhiExecute();
    log->edit_computer->setText(QStringLiteral("pc"));
    log->Action_active->trigger();
    QCOMPARE(DM->adoq_csys_log.rowCount(), 2);
    delete log;

    // Operators: a code changed to another operator's is refused on modifying.
    auto *list = new Tfrm_csys_user;
    list->show();
    DM->adoc_main.execute(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values ('u''1','U','',1,1,1)"));
    // The edit dialog takes the operator to load from the list's currentUserId, so setting it here
    // stands in for selecting a row.
    list->currentUserId = scalar(QStringLiteral("select autoid from csys_user where usercode=?"), {QStringLiteral("u'1")}).toString();
    on_dialog<Tfrm_csys_user_edit>([](Tfrm_csys_user_edit *d) {
        QCOMPARE(d->Edit_usercode->text(), QStringLiteral("u'1"));
        d->Edit_usercode->setText(QStringLiteral("admin"));
        d->Action_ok->trigger();
    });
    {
        // The inner block destroys the dialog before the list it was built on is deleted. The
        // handler queued above runs during exec().
        Tfrm_csys_user_edit dlg(list);
        dlg.exec();
    }
    QCOMPARE(m_log->texts().last(), QStringLiteral("用户编码已经存在，请重新录入！"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from csys_user where usercode='admin'")).toInt(), 1);
    delete list;
}

// Operators whom a document, a settlement's approval or the system log
// names, and the one logged in, are kept; the foreign keys refuse what the
// checks would let through. The list sorts names in pinyin order.
void TestSysadminEngines::operatorDeleteRefusals()
{
    QFETCH(testdb::Server, server);
    openAccountSet(server);
    // Names and codes pair up by index, so 刘 is "doc" and 杨 is "free". The names stand in Unicode
    // order, which differs from pinyin order, so the sort check at the end can tell the two apart.
    const QStringList names{QStringLiteral("刘"), QStringLiteral("张"), QStringLiteral("李"),
                            QStringLiteral("杨"), QStringLiteral("王"), QStringLiteral("陈")};
    const QStringList codes{QStringLiteral("doc"), QStringLiteral("appr"), QStringLiteral("log"),
                            QStringLiteral("free"), QStringLiteral("w5"), QStringLiteral("w6")};
    for (int i = 0; i < codes.size(); ++i)
        DM->adoc_main.execute(QStringLiteral("insert into csys_user(usercode,username,password,wid,roleid,bit_en) values (?,?,'',1,1,1)"),
                              {codes.at(i), names.at(i)});
    // Queries afresh on each call. A null result means that the operator is gone, which the
    // deletion checks below rely on.
    const auto id = [](const QString &code) {
        return scalar(QStringLiteral("select autoid from csys_user where usercode=?"), {code});
    };
    DM->adoc_main.execute(QStringLiteral("insert into jxc_xs_ck_zhu(dh,rq,wid,uid) values ('XS1','2026-01-05',1,?)"),
                          {id(QStringLiteral("doc"))});
    // Here uid is another operator and "appr" appears only in shid, so this row tests the approval
    // reference alone.
    DM->adoc_main.execute(QStringLiteral("insert into a_bank_zhu(dh,rq,uid,shid) values ('BK1','2026-01-05',1,?)"),
                          {id(QStringLiteral("appr"))});
    // The log names its operator by code and not by key, so this case depends on a check that
    // compares codes.
    DM->adoc_main.execute(QStringLiteral("insert into csys_log(usercode,username,neirong) values ('log','李','系统登录')"));

    auto *list = new Tfrm_csys_user;
    list->resize(700, 400);
    list->show();
    DataGrid *grid = list->DBGrid1;
    db::Dataset &q = DM->adoq_csys_user;
    // Selects a row with a real mouse click and returns true only if the dataset's current row
    // then has the wanted code. A missing row or a click that lands elsewhere gives false, so no
    // deletion is tried on the wrong operator.
    const auto clickRow = [&](const QString &code) {
        for (int r = 0; r < q.rowCount(); ++r)
            if (q.value(r, QStringLiteral("usercode")).toString() == code) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->gridModel()->index(r, 1)).center());
                return q.field(QStringLiteral("usercode")).toString() == code;
            }
        return false;
    };
    QWidget *delButton = list->ToolBar1->widgetForAction(list->Action_del);
    for (const QString &kept : {QStringLiteral("admin"), QStringLiteral("doc"), QStringLiteral("appr"), QStringLiteral("log")}) {
        QVERIFY2(clickRow(kept), qPrintable(kept));
        // With the log emptied for each operator, comparing the whole list proves that exactly one
        // message appeared.
        m_log->clear();
        QTest::mouseClick(delButton, Qt::LeftButton);
        QCOMPARE(m_log->texts(), QStringList{QStringLiteral("本数据已经使用，不能删除！")});
        QVERIFY(!id(kept).isNull());
    }
    // Past the checks, the database itself keeps a document's operator.
    bool aborted = false;
    try {
        adminkit::confirm_run(QStringLiteral("delete from csys_user where usercode='doc'"), {}, true);
    } catch (const SilentAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    QVERIFY(!id(QStringLiteral("doc")).isNull());

    QVERIFY(clickRow(QStringLiteral("free")));
    // No row refers to "free", so its deletion gets as far as the question, and this is the answer
    // to it.
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(delButton, Qt::LeftButton);
    QVERIFY(id(QStringLiteral("free")).isNull());

    // A click on the name column's title: pinyin order (陈 chen, 李 li, 刘 liu, 王 wang, 系统 xi, 张 zhang).
    int nameCol = -1;
    // The column is found by its field name, so the test doesn't depend on the order of the grid's
    // columns.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(QLatin1String("username"), Qt::CaseInsensitive) == 0)
            nameCol = c;
    QVERIFY(nameCol >= 0);
    QHeaderView *h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(nameCol) + 5, h->height() / 2));
    QStringList shown;
    // Reads the grid's model and not the table, since the order shown after the click is what
    // counts.
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
        shown << grid->gridModel()->text(r, nameCol);
    // 杨 is missing because "free" was deleted above. Unicode order would have put 刘 first, and 系统
    // comes before the longer name that begins with it.
    QCOMPARE(shown, (QStringList{QStringLiteral("陈"), QStringLiteral("李"), QStringLiteral("刘"), QStringLiteral("王"),
                                 QStringLiteral("系统"), QStringLiteral("系统管理员"), QStringLiteral("张")}));
    // The picture is optional and taken for one engine, so the other server rows don't overwrite
    // the same file.
    const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
    if (!dir.isEmpty() && server.label == QLatin1String("sqlite"))
        QVERIFY(list->grab().save(QDir(dir).filePath(QStringLiteral("operators-sorted-by-name.png"))));
    delete list;
}

// QTEST_MAIN supplies the QApplication that the windows need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSysadminEngines)
#include "tst_sysadmin_engines.moc"
