// Start-up (config.ini, the two connections) and the login dialog, run
// in-process against a temporary installation.
#include "CoreTestSupport.h"

#include "common/IniFile.h"
#include "core/Tfrm_denglu.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace coretest;

// Runs the program's start-up and its login dialog against a temporary folder, then checks what
// the operator is shown and what the login leaves behind. A test first prepares the folder,
// changing config.ini or the databases where its case needs that, then calls start_application()
// and reads the StartupOutcome; the login tests go on to drive a Tfrm_denglu. Message boxes are
// collected in m_log, so their number, order and wording can be compared exactly. The login
// globals such as cur_usercode outlive a test, which is why cleanup() clears them before the next
// one starts.
class TestCoreStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void noConfigShowsHintTwiceAndEnds();
    void wrongDatabasePasswordEnds();
    void noCurrentAccountSetStillOffersLogin();
    void deletedCurrentAccountSetEnds();
    void malformedPasswordEnds_data();
    void malformedPasswordEnds();
    void semicolonsInConfigKeepTheirMeaning();
    void quotedConfigAndSeedOnlyPasswordStart();

    void loginCompletesContextAndWritesOneLogRow();
    void loginRefusals_data();
    void loginRefusals();
    void cancelEndsTheProgram();
    void enterMovesToPasswordThenLogsIn();
    void firstShowingReadsDefaults();

private:
    // Holds the messages of one test. init() makes a new log and cleanup() drops it, so counts
    // such as "exactly two messages" are not upset by an earlier test.
    std::unique_ptr<MessageLog> m_log;
};

// The log has to exist before start_application(), because several cases expect messages that
// appear during start-up itself.
void TestCoreStartup::init()
{
    m_log = std::make_unique<MessageLog>();
}

// The application is finished while m_log still exists, so messages raised during shutdown still
// have their log. Removing ZQ_INSTALL_DIR keeps the next test from starting in a folder that
// belonged to this one.
void TestCoreStartup::cleanup()
{
    finish_application();
    m_log.reset();
    qunsetenv("ZQ_INSTALL_DIR");
    clear_login_context();
}

// An installation folder without config.ini gives the same hint twice, then asks for the program
// to end instead of offering the login.
void TestCoreStartup::noConfigShowsHintTwiceAndEnds()
{
    QTemporaryDir empty;
    // The variable must be set before start_application(), since it is what leads the program to
    // the empty folder.
    qputenv("ZQ_INSTALL_DIR", empty.path().toUtf8());
    const StartupOutcome o = start_application();
    QVERIFY(!o.offerLogin());
    QVERIFY(o.terminate_requested);
    const QList<Message> m = m_log->messages();
    QCOMPARE(m.size(), 2);
    for (const Message &x : m) {
        QCOMPARE(x.text, QStringLiteral("请创建帐套数据。"));
        QCOMPARE(x.caption, QStringLiteral("提示信息"));
        QCOMPARE(x.icon, QStringLiteral("information"));
    }
    // The windows and modules are made all the same.
    QVERIFY(frm_main && DM && DM_A);
    QVERIFY(!DM->adoc_dataset.isOpen());
}

// The password is changed in config.ini alone, so it no longer fits the one the databases were
// installed with. The semicolon in it also has to survive writing and reading the file.
void TestCoreStartup::wrongDatabasePasswordEnds()
{
    InstalledProgram p;
    ConfigIni c = ConfigIni::read(p.dir());
    c.setPassword(QStringLiteral("wrong;password"));
    QVERIFY(c.write(p.dir()));
    const StartupOutcome o = start_application();
    QVERIFY(!o.offerLogin());
    const QList<Message> m = m_log->messages();
    // Two boxes are expected in this order: the program's own sentence first, then the reason
    // given by the driver. The second text depends on the engine, so it is only checked for not
    // being empty.
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].text, QStringLiteral("连接配置数据库失败!"));
    QCOMPARE(m[0].caption, QStringLiteral("提示信息"));
    QCOMPARE(m[1].icon, QStringLiteral("error")); // the driver's text in the standard error box
    QVERIFY(!m[1].text.isEmpty());
    QVERIFY(!DM->adoc_main.isOpen()); // the account-set step never ran
}

// Having no current account set is not fatal: one message is shown, default_db_name stays empty
// and the login is still offered, so the operator can choose a set there.
void TestCoreStartup::noCurrentAccountSetStillOffersLogin()
{
    InstalledProgram p;
    // Without a where clause the update clears db_current in every row, so no set is left as the
    // default.
    p.connect(QStringLiteral("kzv_dataset"))->execute(QStringLiteral("update work_db_sys set db_current=0"));
    const StartupOutcome o = start_application();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("连接帐套数据库失败!请先设置默认的帐套") });
    QVERIFY(o.offerLogin());
    QVERIFY(default_db_name.isEmpty());
}

// Here the default set is still registered but its database is gone. Unlike a missing default,
// this ends the start-up.
void TestCoreStartup::deletedCurrentAccountSetEnds()
{
    InstalledProgram p;
    {
        auto sys = p.connect(QStringLiteral("kzv_dataset"));
        // The surrounding block closes this connection before the program starts, so the test
        // holds nothing open during start-up.
        sys->engine().dropDatabase(QStringLiteral("yanshi"));
    }
    const StartupOutcome o = start_application();
    QVERIFY(!o.offerLogin());
    const QList<Message> m = m_log->messages();
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].text, QStringLiteral("连接帐套数据库失败!"));
    QCOMPARE(m[1].icon, QStringLiteral("error"));
    // The name was read from the configuration database before the connection failed, so it is
    // already filled in although the set cannot be opened.
    QCOMPARE(default_db_name, QStringLiteral("yanshi"));
}

// A pass that is not the cipher's text: told once, naming the file and the
// line, in the standard error box; nothing connects and the file stays.
void TestCoreStartup::malformedPasswordEnds_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not hex") << QStringLiteral("ZZ41") << QStringLiteral("“ZZ”不是两位十六进制数字");
    QTest::newRow("odd") << QStringLiteral("5A1B3") << QStringLiteral("共 5 位数字，是奇数");
    // The digits are counted without the quotes: '5A1B3' is seven characters in the file but is
    // reported as five, with the same reason as the unquoted row.
    QTest::newRow("odd in single quotes") << QStringLiteral("'5A1B3'") << QStringLiteral("共 5 位数字，是奇数");
}

void TestCoreStartup::malformedPasswordEnds()
{
    QFETCH(QString, pass);
    QFETCH(QString, reason);
    InstalledProgram p;
    const QString path = ConfigIni::path(p.dir());
    // The value is written through IniFile and not through ConfigIni::setPassword(), so the
    // malformed text reaches the file as it stands.
    IniFile ini(path);
    ini.setValue(QStringLiteral("pass"), QStringLiteral("pass"), pass);
    QVERIFY(ini.save());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes are kept from before the start so that the last comparison can show that start-up
    // did not rewrite the file.
    const QByteArray before = f.readAll();
    f.close();
    const int line = int(before.left(before.indexOf("pass=")).count('\n')) + 1;
    const StartupOutcome o = start_application();
    QVERIFY(!o.offerLogin());
    const QList<Message> m = m_log->messages();
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].icon, QStringLiteral("error"));
    // The message shows the value without its quotes. For '5A1B3' the size is 7, so mid(1, 5)
    // leaves 5A1B3.
    const QString bare = pass.startsWith(QLatin1Char('\'')) ? pass.mid(1, pass.size() - 2) : pass;
    QVERIFY2(m[0].text.startsWith(QStringLiteral("无法读出 %1 第 %2 行的数据库密码 pass=%3：%4").arg(path).arg(line).arg(bare, reason)),
             qPrintable(m[0].text));
    QVERIFY(!DM->adoc_dataset.isOpen());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// config.ini as people write it: every value in double or in single
// quotes, and an empty password written as a seed alone.
void TestCoreStartup::quotedConfigAndSeedOnlyPasswordStart()
{
    // Replaces config.ini with a hand-made layout. The old values are read first because opening
    // with Truncate empties the file. The pass argument is written as given, so the caller decides
    // on its quotes, while the other values are put between the quote character.
    const auto rewrite = [](const QString &dir, const QByteArray &pass, char quote) {
        const ConfigIni c = ConfigIni::read(dir);
        const QByteArray q(1, quote);
        QFile f(ConfigIni::path(dir));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[server]\r\nserver=" + q + c.server.toUtf8() + q + "\r\n[user]\r\nuser=" + q + c.user.toUtf8()
                + q + "\r\n[pass]\r\npass=" + pass + "\r\n[mdb]\r\nmdb=" + q + "caiwu" + q + "\r\n");
    };
    for (const char quote : {'"', '\''}) {
        InstalledProgram p;
        rewrite(p.dir(), quote + ConfigIni::read(p.dir()).pass.toLatin1() + quote, quote);
        QVERIFY(start_application().offerLogin());
        QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
        // cleanup() runs once per test function, not once per pass of this loop, so the running
        // application must be ended here before the next installation is started.
        finish_application();
    }
    zqsetup::InstallOptions o = testdb::quick_install_options();
    // The installation is made with an empty password, so that the bare seed written below stands
    // for the password the databases expect.
    o.password.clear();
    InstalledProgram p(o);
    rewrite(p.dir(), "5A", '"');
    QVERIFY(start_application().offerLogin());
    QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
}

void TestCoreStartup::semicolonsInConfigKeepTheirMeaning()
{
    // Each value would end its part of the connection string and start
    // another key if it were pasted in unquoted.
    zqsetup::InstallOptions o = testdb::quick_install_options();
    o.server = QStringLiteral("sqlite:db;Initial Catalog=kzv_dataset");
    o.user = QStringLiteral("s;User ID=sa");
    o.password = QStringLiteral("p;Data Source=(local);password=zantrel");
    InstalledProgram p(o);
    // The whole text after "sqlite:" has to be taken as one folder name, including the semicolon
    // and what follows it. If it were cut at the semicolon, this folder would not exist.
    QVERIFY(QDir(p.dir()).exists(QStringLiteral("db;Initial Catalog=kzv_dataset")));
    QVERIFY(start_application().offerLogin());
    QCOMPARE(default_db_name, QStringLiteral("yanshi"));
    Tfrm_denglu dlg;
    dlg.show();
    // The dialog is carried through to a finished login because start-up alone would not show that
    // the connection made at login copes with these values too.
    dlg.combox_dbname->setCurrentIndex(0);
    dlg.Edit_password->setText(QStringLiteral("123"));
    dlg.BitBtn1->click();
    QCOMPARE(m_log->texts(), QStringList());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(login_db_name, QStringLiteral("yanshi"));
    QCOMPARE(log_rows(QStringLiteral("系统登录")), 1);
}

// Follows one successful login from the click to its results: the globals, the status bar and the
// single row in csys_log.
void TestCoreStartup::loginCompletesContextAndWritesOneLogRow()
{
    InstalledProgram p;
    QVERIFY(start_application().offerLogin());
    Tfrm_denglu dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *box = dlg.findChild<QComboBox *>(QStringLiteral("combox_dbname"));
    QVERIFY(box);
    // One set is listed but none is chosen, so the login depends on the index being set below; the
    // operator code, in contrast, is already filled in.
    QCOMPARE(box->currentText(), QString()); // starts empty
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QStringLiteral("演示帐套"));
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("Edit_usercode"))->text(), QStringLiteral("admin"));
    box->setCurrentIndex(0);
    dlg.findChild<QLineEdit *>(QStringLiteral("Edit_password"))->setText(QStringLiteral("123"));
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);

    QCOMPARE(m_log->texts(), QStringList());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(login_db_name, QStringLiteral("yanshi"));
    QCOMPARE(cur_usercode, QStringLiteral("admin"));
    QCOMPARE(cur_username, QStringLiteral("系统管理员"));
    QCOMPARE(cur_wid, QStringLiteral("1"));
    QCOMPARE(cur_wd, QStringLiteral("总部"));
    QCOMPARE(cur_wcode, QStringLiteral("1001"));
    QVERIFY(right_add && right_edit && right_del && right_sh && right_shf);
    // The period depends on the day of the run, so its form is checked and not its value.
    QVERIFY(cur_period.endsWith(QStringLiteral("月")) && cur_period.contains(QStringLiteral("年")));
    QCOMPARE(frm_main->statusPanel(0), QStringLiteral("操作员：系统管理员[总部]"));
    QCOMPARE(frm_main->statusPanel(3), QStringLiteral("帐套信息：yanshi"));
    QVERIFY(frm_main->statusPanel(1).startsWith(QStringLiteral("会计期间：")));
    // The period is written to a panel of width 0, so it is never seen.
    QCOMPARE(frm_main->findChild<QLabel *>(QStringLiteral("StatusBar1_Panel1"))->maximumWidth(), 0);

    // Reads through the program's own adoc_main, which must therefore be open on the chosen set.
    // The final q.next() has to fail, which shows that the login wrote one row and no more.
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select usercode,username,computer,ip,neirong,rq from csys_log"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("系统管理员"));
    QCOMPARE(q.value(2).toString(), local_host_name());
    QCOMPARE(q.value(3).toString(), local_host_ip());
    QVERIFY(q.value(3).toString().endsWith(QLatin1Char('.')));
    QCOMPARE(q.value(4).toString(), QStringLiteral("系统登录"));
    QVERIFY(!q.value(5).toString().isEmpty());
    QVERIFY(!q.next());
}

// The prepare column holds SQL that is run on the account set before start-up, or nothing. The
// message column is the one text the dialog must show.
void TestCoreStartup::loginRefusals_data()
{
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("message");
    const QString wrong = QStringLiteral("此用户编码或密码错误，请重新录入");
    const QString noSet = QStringLiteral("请选择帐套信息!");
    QTest::newRow("wrong password") << "演示帐套"
                                    << "admin"
                                    << "124"
                                    << "" << wrong;
    // Pasted into the query unquoted, this password would turn the condition into one that is true
    // for any row. It has to be compared as plain text and so count as a wrong password.
    QTest::newRow("quote injection") << "演示帐套"
                                     << "admin"
                                     << "' or '1'='1"
                                     << "" << wrong;
    QTest::newRow("quote in code") << "演示帐套"
                                   << "admin' --"
                                   << "123"
                                   << "" << wrong;
    QTest::newRow("no set") << ""
                            << "admin"
                            << "123"
                            << "" << noSet;
    QTest::newRow("unknown set") << "别的帐套"
                                 << "admin"
                                 << "123"
                                 << "" << noSet;
    // The quote must not break the lookup of the set: the answer is the ordinary request to choose
    // one, not a database error.
    QTest::newRow("quote in set") << "演示'帐套"
                                  << "admin"
                                  << "123"
                                  << "" << noSet;
    // From here on the code and password are correct, so the refusal comes from the state of the
    // operator's row, and the text says which state.
    QTest::newRow("disabled operator") << "演示帐套"
                                       << "admin"
                                       << "123"
                                       << "update csys_user set bit_en=0 where usercode='admin'"
                                       << "此操作员已停用，不能登录！";
    QTest::newRow("no role row") << "演示帐套"
                                 << "admin"
                                 << "123"
                                 << "update csys_user set roleid=999 where usercode='admin'"
                                 << "此操作员没有有效的角色或网点，不能登录！请在操作人员中设置其角色和网点。";
    QTest::newRow("no outlet row") << "演示帐套"
                                   << "admin"
                                   << "123"
                                   << "update csys_user set wid=999 where usercode='admin'"
                                   << "此操作员没有有效的角色或网点，不能登录！请在操作人员中设置其角色和网点。";
}

// A refusal leaves the dialog open for another try: one message, no result, no operator or right
// set, and no request to end the program.
void TestCoreStartup::loginRefusals()
{
    QFETCH(QString, setName);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, prepare);
    QFETCH(QString, message);
    InstalledProgram p;
    if (!prepare.isEmpty()) {
        auto c = p.connect(QStringLiteral("yanshi"));
        // A broken reference can only come from outside the program (an
        // older database, a hand edit); make one with the checks off.
        c->qdb().exec(QStringLiteral("pragma foreign_keys=off"));
        c->execute(prepare);
    }
    QVERIFY(start_application().offerLogin());
    Tfrm_denglu dlg;
    dlg.show();
    // The text is typed instead of picked from the list, because some rows name a set that the
    // list does not contain.
    dlg.combox_dbname->setEditText(setName);
    dlg.Edit_usercode->setText(user);
    dlg.Edit_password->setText(password);
    dlg.BitBtn1->click();
    QCOMPARE(m_log->texts(), QStringList { message });
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    QVERIFY(cur_usercode.isEmpty());
    QVERIFY(!right_add);
    // The log can be counted only if the account set is open; otherwise the query would have no
    // connection to run on.
    if (DM->adoc_main.isOpen())
        QCOMPARE(all_log_rows(), 0);
    QVERIFY(!terminate_requested());
}

// Escape closes the dialog and sets the request to end the program, in contrast to a refused
// login, which leaves that request unset.
void TestCoreStartup::cancelEndsTheProgram()
{
    InstalledProgram p;
    QVERIFY(start_application().offerLogin());
    Tfrm_denglu dlg;
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(terminate_requested());
    QVERIFY(cur_usercode.isEmpty());
}

void TestCoreStartup::enterMovesToPasswordThenLogsIn()
{
    InstalledProgram p;
    QVERIFY(start_application().offerLogin());
    Tfrm_denglu dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Keyboard focus is given to widgets of the active window, so the focus checks below would be
    // unreliable before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.combox_dbname->setCurrentIndex(0);
    dlg.Edit_usercode->setFocus();
    QTest::keyClick(dlg.Edit_usercode, Qt::Key_Return);
    // The focus may move a little after the key press, so the comparison is retried until it holds
    // or times out.
    QTRY_COMPARE(QApplication::focusWidget(), dlg.Edit_password);
    QTest::keyClicks(dlg.Edit_password, QStringLiteral("123"));
    QTest::keyClick(dlg.Edit_password, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(log_rows(QStringLiteral("系统登录")), 1);
}

// Shows the main window without a login and checks the defaults it takes from the account set. The
// data must be changed before start-up so that the first showing finds it.
void TestCoreStartup::firstShowingReadsDefaults()
{
    InstalledProgram p;
    {
        auto c = p.connect(QStringLiteral("yanshi"));
        c->execute(QStringLiteral("update sys_set set bit_server_dt=1"));
        c->execute(
            QStringLiteral("insert into zl_ck(name, wid, bit_en, bit_cg, bit_xs) values ('门店仓', 1, 1, 0, 1)"));
        // After this the old row no longer has bit_xs and the new one has it without bit_cg. The
        // two defaults must therefore differ, and reading the wrong flag would show.
        c->execute(QStringLiteral("update zl_ck set bit_xs=0 where name='总仓'"));
    }
    QVERIFY(start_application().offerLogin());
    frm_main->show();
    QCOMPARE(cur_userid, QStringLiteral("0")); // no login: the system operator
    QVERIFY(use_server_date);
    QCOMPARE(default_cg_ckname, QStringLiteral("总仓"));
    QCOMPARE(default_xs_ckname, QStringLiteral("门店仓"));
    QCOMPARE(default_cg_hkname, QStringLiteral("无"));
    QCOMPARE(default_xs_hkname, QStringLiteral("无"));
}

// Creates a QApplication, which the dialog and the main window need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCoreStartup)
#include "tst_core_startup.moc"
