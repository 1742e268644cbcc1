// The administration program's windows, offscreen, against a real server:
// first run and start-up failures, the administrator login, the account-set
// manager, backup and restore.
#include "AdminFixture.h"

#include "admin/AccountSets.h"
#include "admin/AdminGlobals.h"
#include "admin/OperatorDialogs.h"
#include "admin/ServerDialogs.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "admin/TFrm_Pellgrane.h"
#include "admin/TFrm_setup_data.h"
#include "admin/TFrm_system_Denglu.h"
#include "common/PasswordCipher.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "support/FileFaults.h"
#include "platform/QtTranslations.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

using namespace adminfx;

// Drives the administration program's windows with clicks and keys and checks what they leave
// behind: logged messages, config.ini and the databases on the server. init() gives every test a
// new Install, and cleanup() takes it down again. Tests of the account-set windows start with
// connectedDm(), make sets through createSet() and read the stored rows back with setRows() over a
// separate connection, so that they do not depend on what the window shows. A dialog that blocks
// its caller is answered by an on_modal() callback, which has to be armed before the click that
// opens it.
class TestAdmin : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    // Declared after m_in and therefore destroyed before it, the same order that cleanup() keeps.
    std::unique_ptr<TDM_zhtao> m_dm;

    // Connects without going through startup(), so no login dialog appears, and default_server has
    // to be filled in by hand. config.ini must be written before connectServer() is called, and
    // the module is published through set_DM_zhtao() because the windows are constructed without
    // being handed it.
    TDM_zhtao &connectedDm()
    {
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        admin::g().default_server = current().server;
        return *m_dm;
    }

    // Runs the whole new-set dialog for one pair of names. The click on Button_new blocks until
    // the dialog has closed, so the callback is armed first and the result can be checked as soon
    // as this method returns.
    static void createSet(TFrm_setup_data &m, const QString &zt, const QString &dbName)
    {
        on_modal<TFrm_newzt>([zt, dbName](TFrm_newzt *d) {
            d->Edit_zt_name->setText(zt);
            d->Edit_db_name->setText(dbName);
            d->BitBtn_ok->click();
            // A refused name leaves the dialog open; without the reject() its modal loop would
            // never end and the click on Button_new would not return.
            if (d->isVisible())
                d->reject();
        });
        m.Button_new->click();
    }

    // Rows of work_db_sys as "zt_name|db_name|db_current", in id order.
    QStringList setRows()
    {
        QStringList out;
        // A new connection for each call reads what is stored in the database, independent of the
        // manager's own connection. The mark is the last field, so "甲|zt_a|1" is a set that is
        // current.
        auto c = m_in->connect(QStringLiteral("kzv_dataset"));
        QSqlQuery q = c->exec(QStringLiteral("select zt_name, db_name, db_current from work_db_sys order by id"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
        return out;
    }

    // Compares without regard to case, so a database listed as ZT_A also counts as zt_a.
    bool hasDb(const QString &name) const
    {
        for (const QString &d : m_in->serverDatabases())
            if (d.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Marking, deleting and loading demonstration data act on the selected row, so tests choose
    // the row here first. Rows count from 0.
    void selectRow(TFrm_setup_data &m, int row) { m.DBGrid_zhtao->selectRow(row); }

private slots:
    void init()
    {
        // Globals such as systemDbConnected and default_server outlive a test and would carry its
        // state into the next one.
        admin::reset_globals();
        m_in = std::make_unique<Install>();
    }

    // The order matters: the global pointer is cleared before its module is destroyed, and the
    // module goes before the Install, whose destructor drops databases that an open connection
    // could still hold in use.
    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void firstRunWritesConfigAndConnects()
    {
        // Without config.ini, startup() takes the first-run path and opens the server dialog.
        QFile::remove(ConfigIni::path(m_in->dir()));
        TDM_zhtao dm(m_in->dir());
        // The same button is clicked three times: with no server, with no user, and with
        // everything filled in. Each of the first two clicks must be refused with its own message
        // and leave the dialog open for the next.
        on_modal<TFrm_system_denglu_server>([](TFrm_system_denglu_server *d) {
            d->BitBtn1->click(); // empty server
            d->ComboBox_server->setEditText(current().server);
            d->BitBtn1->click(); // empty user
            d->edit_user->setText(current().user);
            d->edit_pass->setText(current().password);
            d->BitBtn1->click();
            // startup() opens the login after the server dialog has closed, so its callback is
            // armed from inside this one, while the test itself is still blocked in startup().
            on_modal<TFrm_system_Denglu>([](TFrm_system_Denglu *l) {
                l->edit_user->setText(current().user);
                l->edit_pass->setText(current().password);
                l->BitBtn_ok->click();
            });
        });
        // Returns only after both dialogs have been answered.
        QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Continue);
        QVERIFY(dm.isConnected());
        // The texts come in click order: two refusals, then the success message and the request to
        // log in again.
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("服务器名不能为空"), QStringLiteral("数据库用户不能为空"),
                                             QStringLiteral("设置成功。"), QStringLiteral("配置文件已创建，请重新登录创建帐套")}));
        const ConfigIni c = ConfigIni::read(m_in->dir());
        QCOMPARE(c.server, current().server);
        QCOMPARE(c.user, current().user);
        QCOMPARE(c.mdb, QStringLiteral("caiwu"));
        QVERIFY(c.pass != current().password);
        // The stored form is two characters longer than two per UTF-8 byte: a password of 7 bytes
        // gives 2 + 2 * 7 = 16 characters. Together with the decoding below, this shows that the
        // file holds the enciphered text.
        QCOMPARE(c.pass.size(), 2 + 2 * current().password.toUtf8().size());
        QCOMPARE(decode_password(c.pass), current().password);
        QCOMPARE(admin::g().default_server, current().server);

        // with the file in place, the first-run button does nothing more
        TFrm_system_denglu_server again(m_in->dir());
        // A server that differs from the stored one is typed, so that a rewrite of the file would
        // show in the last comparison.
        again.ComboBox_server->setEditText(QStringLiteral("elsewhere"));
        again.edit_user->setText(QStringLiteral("x"));
        again.BitBtn1->click();
        QCOMPARE(ConfigIni::read(m_in->dir()).server, current().server);
    }

    // The first-run dialog filled with the keyboard only, as it opens: Enter
    // goes server -> user -> password -> 确定. A password that does not
    // connect is told, nothing is written and the dialog takes the corrected
    // one; config.ini then holds the enciphered password.
    void firstRunFilledWithEnterOnly()
    {
        QFile::remove(ConfigIni::path(m_in->dir()));
        TDM_zhtao dm(m_in->dir());
        // Set inside the callback and checked after startup(), so the test also fails if the
        // callback never got as far as the wrong password.
        bool wrongTold = false;
        on_modal<TFrm_system_denglu_server>([&](TFrm_system_denglu_server *d) {
            // A failed check below must not leave the dialog waiting.
            const auto close = qScopeGuard([d] {
                if (d->isVisible())
                    d->done(TFrm_system_denglu_server::EndProgram);
            });
            d->activateWindow();
            // Focus is only given in an active window, and every step below depends on where the
            // focus is.
            QVERIFY(QTest::qWaitForWindowActive(d));
            // An editable combo box may hold the focus itself or pass it to its line edit, so
            // either one is accepted.
            QTRY_VERIFY(QApplication::focusWidget() == d->ComboBox_server
                        || QApplication::focusWidget() == d->ComboBox_server->lineEdit());
            // Keys go to whatever has the focus instead of to a named box, which proves that the
            // dialog opens ready for typing.
            QTest::keyClicks(QApplication::focusWidget(), current().server);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->edit_user));
            QTest::keyClicks(d->edit_user, current().user);
            QTest::keyClick(d->edit_user, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->edit_pass));
            // Enter in the first two boxes only moves on; nothing may be written before the
            // password has been entered.
            QVERIFY(!QFile::exists(ConfigIni::path(m_in->dir())));
            QTest::keyClicks(d->edit_pass, current().password + QStringLiteral("-wrong"));
            // In the password box Enter submits the dialog. The message is logged by the time
            // keyClick() returns, so the next line can read it directly.
            QTest::keyClick(d->edit_pass, Qt::Key_Return);
            wrongTold = m_in->texts() == QStringList{QStringLiteral("服务器，数据库名或密码等不对，请重新设置。")};
            QVERIFY(!QFile::exists(ConfigIni::path(m_in->dir())));
            QVERIFY(d->isVisible());
            // The password box has the focus with its text selected: typing replaces it.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->edit_pass));
            // Armed only now, before the correct password is submitted, because that submission
            // closes this dialog and lets the login follow.
            on_modal<TFrm_system_Denglu>([](TFrm_system_Denglu *l) {
                // If a check below fails, the lambda returns early; the guard then rejects the
                // login so that startup() is not left waiting.
                const auto close = qScopeGuard([l] {
                    if (l->isVisible())
                        l->reject();
                });
                l->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(l));
                QTest::keyClicks(l->edit_user, current().user);
                QTest::keyClick(l->edit_user, Qt::Key_Return);
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(l->edit_pass));
                QTest::keyClicks(l->edit_pass, current().password);
                QTest::keyClick(l->edit_pass, Qt::Key_Return); // on to 确定
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(l->BitBtn_ok));
                QTest::keyClick(l->BitBtn_ok, Qt::Key_Return);
            });
            // The box is not cleared first. If its old text were not selected, the correct
            // password would be joined to the wrong one and the connection would fail again.
            QTest::keyClicks(d->edit_pass, current().password);
            QTest::keyClick(d->edit_pass, Qt::Key_Return);
        });
        // Blocks while both callbacks run. The QVERIFY calls inside them return only from the
        // lambdas, so the results are checked once more below.
        QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Continue);
        QVERIFY(wrongTold);
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("服务器，数据库名或密码等不对，请重新设置。"),
                                             QStringLiteral("设置成功。"), QStringLiteral("配置文件已创建，请重新登录创建帐套")}));
        QVERIFY(dm.isConnected());
        const ConfigIni c = ConfigIni::read(m_in->dir());
        QCOMPARE(c.server, current().server);
        QCOMPARE(c.user, current().user);
        QVERIFY(c.pass != current().password);
        QCOMPARE(c.pass.size(), 2 + 2 * current().password.toUtf8().size());
        QCOMPARE(decode_password(c.pass), current().password);
    }

    void failedConnectionDeletesConfigAndAsksAgain()
    {
        // The file is well formed and its password can be deciphered, but the server refuses it;
        // this is the one kind of bad config.ini that gets deleted.
        m_in->writeConfig(current().password + QStringLiteral("-wrong"));
        {
            TDM_zhtao dm(m_in->dir());
            // A failed connection does not end the program: startup() reports Continue, and only
            // isConnected() tells the difference.
            QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Continue);
            QVERIFY(!dm.isConnected());
        }
        const QStringList m = m_in->messages();
        // Exactly two messages: a general notice under the product caption, then the reason as an
        // error under the program's caption.
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.at(0), QStringLiteral("Zantrel系列软件|information|联接失败!请重新设置服务器。"));
        QVERIFY(m.at(1).startsWith(QStringLiteral("系统配置|error|")));
        // In Chinese first, whatever the engine's own words.
        QCOMPARE(m.at(1).at(QStringLiteral("系统配置|error|").size()).script(), QChar::Script_Han);
        QVERIFY(!QFile::exists(ConfigIni::path(m_in->dir())));

        // the next start asks for the server again; its 关闭 ends the program
        TDM_zhtao dm(m_in->dir());
        // Quit alone would not prove that the server dialog came up, so the callback records that
        // it ran.
        bool asked = false;
        on_modal<TFrm_system_denglu_server>([&asked](TFrm_system_denglu_server *d) {
            asked = true;
            d->BitBtn2->click();
        });
        QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Quit);
        QVERIFY(asked);
    }

    // A config.ini that cannot be read (a pass that is not the cipher's
    // text, a file without read permission) is told, naming the file and
    // the line of pass, and kept: only a readable one that fails to connect
    // is deleted.
    void unreadableConfigIsToldAndKept_data()
    {
        // An empty pass stands for the permission case; the other rows give the text written after
        // "pass=".
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("start");
        QTest::newRow("odd in single quotes") << QStringLiteral("'5A1B3'") << QStringLiteral("无法读出 %1 第 6 行的数据库密码 pass=5A1B3：共 5 位数字，是奇数");
        QTest::newRow("not hex") << QStringLiteral("5A1BXY") << QStringLiteral("无法读出 %1 第 6 行的数据库密码 pass=5A1BXY：“XY”不是两位十六进制数字");
        // Only the beginning is given, because the system's own reason follows the colon.
        QTest::newRow("no read permission") << QString() << QStringLiteral("无法读取 %1：");
    }

    void unreadableConfigIsToldAndKept()
    {
        QFETCH(QString, pass);
        QFETCH(QString, start);
        const QString path = ConfigIni::path(m_in->dir());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand instead of through ConfigIni, which would encipher the password and
        // could not produce these broken values.
        f.write("[server]\r\nserver='" + current().server.toUtf8() + "'\r\n[user]\r\nuser=" + current().user.toUtf8()
                + "\r\n[pass]\r\npass=" + pass.toUtf8() + "\r\n[mdb]\r\nmdb=caiwu\r\n");
        f.close();
        // Read before the permissions are changed, to be compared byte for byte with what is left
        // after startup().
        const QByteArray bytes = [&] { QFile r(path); return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray(); }();
        {
            // A root user reads a file whatever its permissions say, so the permission row needs
            // this in force until startup() has returned.
            faults::WithoutRootOverride asUser;
            // Write permission alone remains for the owner, so opening the file for reading fails.
            if (pass.isEmpty())
                QFile::setPermissions(path, QFile::WriteOwner);
            TDM_zhtao dm(m_in->dir());
            QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Continue);
            QVERIFY(!dm.isConnected());
            // Read permission is given back so that the comparison at the end can open the file.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        const QStringList m = m_in->messages();
        // One message only, unlike a refused connection, which gives a notice and a reason.
        QCOMPARE(m.size(), 1);
        QVERIFY2(m.at(0).startsWith(QStringLiteral("系统配置|error|") + start.arg(path)), qPrintable(m.at(0)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must be kept exactly as it was, including its quotes and line ends.
        QCOMPARE(f.readAll(), bytes);
    }

    // Values in single quotes, as in double quotes, are read without them.
    void singleQuotedConfigConnects()
    {
        // This object only enciphers the password. The file is written by hand, because the quotes
        // around every value are what the test is about.
        ConfigIni c;
        c.setPassword(current().password);
        QFile f(ConfigIni::path(m_in->dir()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[server]\r\nserver='" + current().server.toUtf8() + "'\r\n[user]\r\nuser='" + current().user.toUtf8()
                + "'\r\n[pass]\r\npass='" + c.pass.toLatin1() + "'\r\n[mdb]\r\nmdb='caiwu'\r\n");
        f.close();
        TDM_zhtao dm(m_in->dir());
        // Called directly, so that no login dialog has to be answered.
        dm.connectServer();
        QVERIFY(dm.isConnected());
    }

    void loginAcceptsOnlyTheStoredLogin_data()
    {
        // "*" stands for the stored user or password and "*upper" for the user in capitals. The
        // rows stay the same for each engine, while the test fills in the login of the current
        // one.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty user") << "" << "x" << "操作员不能为空！";
        QTest::newRow("other user") << "postgres" << "zantrel" << "用户或密码错误";
        // "nope" must not be the current engine's password, or this row would log in.
        QTest::newRow("wrong password") << "*" << "nope" << "用户或密码错误";
        QTest::newRow("case differs") << "*upper" << "*" << "用户或密码错误";
        // An empty message means that the login has to be accepted without a word.
        QTest::newRow("stored login") << "*" << "*" << "";
    }

    void loginAcceptsOnlyTheStoredLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        m_in->writeConfig();
        // Replaced at run time, when current() is known: with the user sa, "*" becomes sa and
        // "*upper" becomes SA.
        if (user == QLatin1String("*"))
            user = current().user;
        if (user == QLatin1String("*upper"))
            user = current().user.toUpper();
        if (password == QLatin1String("*"))
            password = current().password;
        TFrm_system_Denglu login(m_in->dir());
        // Shown without exec(), so the test keeps control and can read result() straight after the
        // click.
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QTest::keyClicks(login.edit_user, user);
        QTest::keyClick(login.edit_user, Qt::Key_Return);
        // Enter in the user box must hand the focus to the password box before any password is
        // typed.
        QTRY_COMPARE(QApplication::focusWidget(), login.edit_pass);
        QTest::keyClicks(login.edit_pass, password);
        login.BitBtn_ok->click();
        // result() is Rejected until a dialog is accepted, so a login that stays open after a
        // refusal counts here as not accepted.
        QCOMPARE(login.result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(m_in->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void loginWithEmptyStoredPasswordAndCancel()
    {
        ConfigIni c;
        c.server = current().server;
        c.user = QStringLiteral("sa");
        // An empty password is stored as an empty string and not as a bare two-character prefix;
        // the read below checks that.
        c.setPassword(QString());
        QVERIFY(c.write(m_in->dir()));
        QCOMPARE(ConfigIni::read(m_in->dir()).pass, QString());
        TFrm_system_Denglu login(m_in->dir());
        login.edit_user->setText(QStringLiteral("sa"));
        // The password box is left untouched, so an empty entry has to match the empty stored
        // password.
        login.BitBtn_ok->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));

        // 取消 in the login ends the program
        m_in->writeConfig();
        TDM_zhtao dm(m_in->dir());
        on_modal<TFrm_system_Denglu>([](TFrm_system_Denglu *l) { l->BitBtn_cancel->click(); });
        QCOMPARE(dm.startup(nullptr), TDM_zhtao::StartResult::Quit);
    }

    void serverSettingsWriteOnlyWorkingValues()
    {
        m_in->writeConfig();
        // The enciphered text as stored, to show later that a refused change did not touch the
        // file.
        const QString before = ConfigIni::read(m_in->dir()).pass;
        Tfrm_server_set dlg(m_in->dir());
        dlg.show();
        // The dialog opens with the values of config.ini, the password already deciphered.
        QCOMPARE(dlg.ComboBox_server->currentText(), current().server);
        QCOMPARE(dlg.edit_pass->text(), current().password);
        dlg.edit_pass->setText(QStringLiteral("wrong"));
        dlg.BitBtn1->click();
        // The values are tried against the server before they are saved, so a wrong password
        // leaves the old one in place.
        QCOMPARE(ConfigIni::read(m_in->dir()).pass, before);
        dlg.edit_pass->setText(current().password);
        dlg.BitBtn1->click();
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("服务器，数据库名或密码等不对，请重新设置。"),
                                             QStringLiteral("设置成功。如无法登陆，请检查数据库密码是否正确")}));
        const ConfigIni after = ConfigIni::read(m_in->dir());
        // Compared after decoding: what counts is the password it holds, not the exact enciphered
        // text.
        QCOMPARE(decode_password(after.pass), current().password);
        QCOMPARE(after.mdb, QStringLiteral("caiwu"));
        // A config.ini that cannot be written: what to do, in Chinese, then the system's reason.
        const QString file = ConfigIni::path(m_in->dir());
        QVERIFY(QFile::remove(file));
        // A folder now has the name of config.ini, so opening the file for writing fails even for
        // a user whom permissions do not stop.
        QVERIFY(QDir().mkdir(file));
        m_in->clearMessages();
        dlg.BitBtn1->click();
        QCOMPARE(m_in->texts().size(), 1);
        const QString told = m_in->texts().constFirst();
        // The comparison stops at the opening bracket, after which the system's own reason
        // follows.
        QVERIFY2(told.startsWith(QStringLiteral("无法保存配置文件“%1”：请检查安装文件夹是否有写入权限、磁盘是否已满，然后再试。（").arg(file)),
                 qPrintable(told));
        // rmdir() succeeds only on an empty folder, so this also shows that nothing was left
        // inside it.
        QVERIFY(QDir().rmdir(file));
    }

    void managerCreatesTheSystemDatabaseAndSets()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        // No button has been pressed yet: opening the manager is enough to create kzv_dataset and
        // connect to it.
        QVERIFY(admin::g().systemDbConnected);
        QVERIFY(hasDb(QStringLiteral("kzv_dataset")));
        QCOMPARE(m.DBGrid_zhtao->model()->rowCount(), 0);

        // The blanks around the database name must be trimmed; the row and the server below show
        // plain zt_a.
        createSet(m, QStringLiteral("测试帐套"), QStringLiteral("  zt_a "));
        QCOMPARE(m_in->texts(), QStringList{QStringLiteral("创建成功。")});
        QCOMPARE(setRows(), QStringList{QStringLiteral("测试帐套|zt_a|0")});
        QVERIFY(hasDb(QStringLiteral("zt_a")));
        {
            // Opens the new set directly to see that it holds the template's tables and at least
            // one user. The block closes the connection again at once.
            auto set = m_in->connect(QStringLiteral("zt_a"));
            QVERIFY(set->hasRows(QStringLiteral("select * from csys_user")));
        }
        QCOMPARE(m.DBGrid_zhtao->model()->rowCount(), 1);
        // Column 4 shows the mark: 否 for a stored 0 and 是 for a stored 1.
        QCOMPARE(m.DBGrid_zhtao->model()->index(0, 4).data().toString(), QStringLiteral("否"));

        // refusals: nothing is created and the dialog stays
        struct Case { QString zt, db, message; };
        // These cover a leading digit, a database or set name already taken, characters outside
        // the allowed ones, a name that is too long and an empty set name. An empty message means
        // that the dialog refuses without saying anything.
        const QList<Case> refused = {
            {QStringLiteral("a"), QStringLiteral("1abc"), QStringLiteral("数据库名称不能以数字开头。")},
            {QStringLiteral("b"), QStringLiteral("zt_a"), QStringLiteral("该数据库已存在。")},
            {QStringLiteral("c"), QStringLiteral("kzv_dataset"), QStringLiteral("该数据库已存在。")},
            {QStringLiteral("测试帐套"), QStringLiteral("zt_new"), QStringLiteral("该帐套名称已存在。")},
            {QStringLiteral("d"), QStringLiteral("a-b;drop"), QStringLiteral("数据库名称只能由字母、数字和下划线组成，且不能超过63个字节。")},
            {QStringLiteral("e"), QString(22, QChar(0x5E10)), // 66 bytes: longer than the engines accept
             QStringLiteral("数据库名称只能由字母、数字和下划线组成，且不能超过63个字节。")},
            {QStringLiteral("f"), QStringLiteral("x\"; drop database kzv_dataset; --"),
             QStringLiteral("数据库名称只能由字母、数字和下划线组成，且不能超过63个字节。")},
            {QStringLiteral(""), QStringLiteral("zt_e"), QString()},
        };
        for (const Case &c : refused) {
            m_in->clearMessages();
            // createSet() rejects the dialog after the refusal, so every case starts with a newly
            // opened one.
            createSet(m, c.zt, c.db);
            QCOMPARE(m_in->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        }
        QCOMPARE(setRows(), QStringList{QStringLiteral("测试帐套|zt_a|0")});
        // Of the refused cases, these two had valid and unused database names and were turned down
        // for the set name alone, so a database created too early would show up here.
        QVERIFY(!hasDb(QStringLiteral("zt_new")) && !hasDb(QStringLiteral("zt_e")));

        // a1 (digit not first) and a CJK name are accepted
        m_in->clearMessages();
        createSet(m, QStringLiteral("第二"), QStringLiteral("a1"));
        createSet(m, QStringLiteral("第三"), QStringLiteral("帐套三"));
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("创建成功。"), QStringLiteral("创建成功。")}));
        QVERIFY(hasDb(QStringLiteral("a1")) && hasDb(QStringLiteral("帐套三")));

        // by keyboard alone: Enter moves through the boxes, and on 确定(&O) presses it
        m_in->clearMessages();
        on_modal<TFrm_newzt>([](TFrm_newzt *d) {
            // never leave the test waiting on the dialog, whatever fails below
            const auto guard = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QApplication::setActiveWindow(d);
            // Sets the starting point by hand; from here on only Enter moves from box to box.
            d->Edit_zt_name->setFocus();
            QTest::keyClicks(d->Edit_zt_name, QStringLiteral("jianpan"));
            QTest::keyClick(d->Edit_zt_name, Qt::Key_Return);
            QTest::keyClicks(d->Edit_db_name, QStringLiteral("zt_kb"));
            QTest::keyClick(d->Edit_db_name, Qt::Key_Return);
            // The third Enter passes through the server box, which keeps its preset value, and
            // brings the focus to the button.
            QTest::keyClick(d->Edit_db_server, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), d->BitBtn_ok);
            // Creates the set and closes the dialog, after which the guard finds it hidden and
            // does nothing.
            QTest::keyClick(d->BitBtn_ok, Qt::Key_Return);
        });
        m.Button_new->click();
        QCOMPARE(m_in->texts(), QStringList{QStringLiteral("创建成功。")});
        QVERIFY(hasDb(QStringLiteral("zt_kb")));
    }

    void failedCreationLeavesNeitherRowNorDatabase_data()
    {
        // spoiled names the data file to damage. shown lists the expected texts without the last
        // one, which depends on the engine.
        QTest::addColumn<QString>("spoiled");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("template missing") << "KZV.Dat"
                                          << QStringList{QStringLiteral("创建不成功，请断开联接再试。"),
                                                         QStringLiteral("新建没有成功，请重试。")};
        // With the template in place, the failure comes later and only the general message appears
        // before the reason.
        QTest::newRow("script fails half-way") << "kzv.sql" << QStringList{QStringLiteral("新建没有成功，请重试。")};
    }

    void failedCreationLeavesNeitherRowNorDatabase()
    {
        QFETCH(QString, spoiled);
        QFETCH(QStringList, shown);
        connectedDm();
        TFrm_setup_data m;
        m.show();
        if (spoiled == QLatin1String("KZV.Dat")) {
            // A missing template stops the creation.
            QFile::remove(m_in->dataFile(spoiled));
        } else {
            QFile f(m_in->dataFile(spoiled));
            QVERIFY(f.open(QIODevice::Append));
            // Added at the end, so the statements before it have already run when the script
            // fails, and a partly filled database has to be undone. The file object closes at the
            // end of the block, which writes the line out before the set is created.
            f.write("\ncreate table broken (;\n");
        }
        createSet(m, QStringLiteral("坏帐套"), QStringLiteral("zt_bad"));
        const QStringList t = m_in->texts();
        // mid() drops the last text, the engine's own reason, which the next line checks by its
        // caption and icon only.
        QCOMPARE(t.mid(0, t.size() - 1), shown);
        QVERIFY(m_in->messages().constLast().startsWith(QStringLiteral("系统配置|error|")));
        // Row, list and server are checked separately, since a failure between the steps could
        // leave any one of them behind.
        QCOMPARE(setRows(), QStringList());
        QCOMPARE(m.DBGrid_zhtao->model()->rowCount(), 0);
        QVERIFY(!hasDb(QStringLiteral("zt_bad")));
    }

    void failedSystemScriptLeavesNoSystemDatabase()
    {
        connectedDm();
        // Damaged before the first manager is opened, because its constructor runs this script.
        QFile f(m_in->dataFile(QStringLiteral("kzv_dataset.sql")));
        QVERIFY(f.open(QIODevice::Append));
        f.write("\ncreate table broken (;\n");
        f.close();
        {
            // Constructed and destroyed again at once; the attempt to create the system database
            // is part of opening the window.
            TFrm_setup_data m;
        }
        // value(0) gives an empty string when nothing was logged, so the comparison fails cleanly
        // instead of stopping the program.
        QCOMPARE(m_in->texts().value(0), QStringLiteral("新建帐套失败，请与管理员联系。"));
        QVERIFY(!hasDb(QStringLiteral("kzv_dataset")));
        QVERIFY(!admin::g().systemDbConnected);
        // the next opening tries again
        QFile::remove(m_in->dataFile(QStringLiteral("kzv_dataset.sql")));
        QFile::copy(QStringLiteral(ZQ_DIST_DIR "/data/kzv_dataset.sql"), m_in->dataFile(QStringLiteral("kzv_dataset.sql")));
        TFrm_setup_data m;
        QVERIFY(admin::g().systemDbConnected);
        QVERIFY(hasDb(QStringLiteral("kzv_dataset")));
    }

    void markCurrentAndDeleteActOnTheSelectedRow()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        // Created in this order, the three sets get rows 0, 1 and 2, on which every selectRow()
        // below relies.
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        createSet(m, QStringLiteral("乙"), QStringLiteral("zt_b"));
        createSet(m, QStringLiteral("丙"), QStringLiteral("zt_c"));
        QCOMPARE(m.DBGrid_zhtao->model()->rowCount(), 3);

        selectRow(m, 1);
        m.BitBtn_yes->click();
        // The mark belongs to one set at a time: setting it on a row must clear it on the others.
        QCOMPARE(setRows(), (QStringList{QStringLiteral("甲|zt_a|0"), QStringLiteral("乙|zt_b|1"), QStringLiteral("丙|zt_c|0")}));
        // The list has changed after marking, and the selection must still be on the same row, or
        // the next button would act on another set.
        QCOMPARE(m.DBGrid_zhtao->currentIndex().row(), 1);
        selectRow(m, 2);
        m.BitBtn_yes->click();
        QCOMPARE(setRows(), (QStringList{QStringLiteral("甲|zt_a|0"), QStringLiteral("乙|zt_b|0"), QStringLiteral("丙|zt_c|1")}));
        QCOMPARE(m.DBGrid_zhtao->model()->index(2, 4).data().toString(), QStringLiteral("是"));
        // a row that is gone by the time it is marked leaves the mark where it was
        admin::sets::mark_current(m_dm->ADOC_zhtao, 9999);
        QCOMPARE(setRows(), (QStringList{QStringLiteral("甲|zt_a|0"), QStringLiteral("乙|zt_b|0"), QStringLiteral("丙|zt_c|1")}));

        // 否 keeps everything
        m_in->clearMessages();
        // Answers the confirmation with no, so the question is the only message and all three rows
        // stay.
        m_in->setAnswers(QStringLiteral("no"));
        selectRow(m, 1);
        m.Button_del->click();
        QCOMPARE(m_in->messages(), QStringList{QStringLiteral("Zantrel系列软件|error|此操作会删除帐套数据，无法恢复!\\n\\n您真要删除帐套“乙”吗?")});
        QCOMPARE(setRows().size(), 3);

        // a set that a program has open is refused and nothing is lost
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        {
            // A second connection to zt_b makes the set count as in use until the end of this
            // block.
            auto open = m_in->connect(QStringLiteral("zt_b"));
            selectRow(m, 1);
            m.Button_del->click();
            // Text 0 is the confirmation question, so the refusal is text 1.
            QCOMPARE(m_in->texts().value(1), QStringLiteral("刚创建的帐套无法删除,你可以重新登陆后在删除!"));
            QCOMPARE(setRows().size(), 3);
            QVERIFY(hasDb(QStringLiteral("zt_b")));
            // The connection held open must still be able to read its tables after the refused
            // delete.
            QVERIFY(open->hasRows(QStringLiteral("select * from csys_user")));
        }

        // Queued again, because the refused attempt has already been asked its question. With the
        // block left, nothing holds zt_b open and the same click succeeds.
        m_in->setAnswers(QStringLiteral("yes"));
        selectRow(m, 1);
        m.Button_del->click();
        // Row and database of 乙 are both gone, and the mark on 丙 has survived the delete.
        QCOMPARE(setRows(), (QStringList{QStringLiteral("甲|zt_a|0"), QStringLiteral("丙|zt_c|1")}));
        QVERIFY(!hasDb(QStringLiteral("zt_b")));
        QVERIFY(hasDb(QStringLiteral("zt_a")) && hasDb(QStringLiteral("zt_c")));
    }

    // 默认帐套 moves the mark forward, back to an earlier set and forward
    // again; the mark is on the chosen set alone, nothing is said, and the
    // trading program's start-up offers and opens that set.
    void currentMarkMovesEveryWay()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
        const QStringList dbs{QStringLiteral("zt_a"), QStringLiteral("zt_b"), QStringLiteral("zt_c")};
        for (int i = 0; i < names.size(); ++i)
            createSet(m, names.at(i), dbs.at(i));
        m_in->writeConfig();
        // forward, back past the set before, back to the first, forward twice
        for (const int row : {1, 2, 1, 0, 1, 2}) {
            m_in->clearMessages();
            // Each pass starts from the mark left by the pass before, so the sequence covers moves
            // in both directions.
            selectRow(m, row);
            m.BitBtn_yes->click();
            QCOMPARE(m_in->messages(), QStringList());
            // Builds the whole expected table. For row 1 it is "甲|zt_a|0", "乙|zt_b|1", "丙|zt_c|0",
            // so a second mark left behind would fail the comparison.
            QStringList want;
            for (int i = 0; i < names.size(); ++i)
                want << names.at(i) + QLatin1Char('|') + dbs.at(i) + (i == row ? QStringLiteral("|1") : QStringLiteral("|0"));
            QCOMPARE(setRows(), want);
            QCOMPARE(m.DBGrid_zhtao->model()->index(row, 4).data().toString(), QStringLiteral("是"));

            // Runs the trading program's start-up inside this process, against the same
            // installation folder.
            const StartupOutcome o = start_application();
            // Copied before the two clean-up calls below, which end the state that these values
            // come from. With no DM the name of the opened set stays empty.
            const QString offered = default_db_name;
            const QString opened = DM ? DM->adoc_main.databaseName() : QString();
            finish_application();
            clear_login_context();
            // Checked only after the clean-up: a failing check returns from the test and would
            // otherwise leave the started application behind for the next one.
            QVERIFY(o.offerLogin());
            QCOMPARE(offered, dbs.at(row));
            QCOMPARE(opened, dbs.at(row));
        }
    }

    // A refused 默认帐套 says so in Chinese and leaves the mark where it was.
    void refusedCurrentMarkIsToldInChinese()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        createSet(m, QStringLiteral("乙"), QStringLiteral("zt_b"));
        selectRow(m, 0);
        // 甲 becomes current before the trigger exists, so there is a mark that can be lost.
        m.BitBtn_yes->click();
        // Another administrator's session holds a trigger that refuses any change of the mark.
        {
            auto sys = m_in->connect(QStringLiteral("kzv_dataset"));
            // The engines need different forms: postgres wants a trigger function first, while the
            // embedded one takes the statement inside the trigger itself.
            if (current().label == QLatin1String("postgres")) {
                sys->execute(QStringLiteral("create function zq_refuse() returns trigger language plpgsql as "
                                            "$$ begin raise exception 'mark refused'; end $$"));
                sys->execute(QStringLiteral("create trigger zq_refuse_mark before update on work_db_sys "
                                            "for each row execute function zq_refuse()"));
            } else {
                sys->execute(QStringLiteral("create trigger zq_refuse_mark before update on work_db_sys "
                                            "begin select raise(abort, 'mark refused'); end"));
            }
        }
        m_in->clearMessages();
        selectRow(m, 1);
        m.BitBtn_yes->click();
        const QStringList texts = m_in->texts();
        QCOMPARE(texts.size(), 1);
        // The engine's own reason may follow this sentence, so only the beginning is compared.
        QVERIFY2(texts.first().startsWith(QStringLiteral("设置默认帐套失败！默认帐套没有改变，请重试。")), qPrintable(texts.first()));
        // The old mark has to survive as well: clearing 甲 and then failing on 乙 would leave no
        // current set.
        QCOMPARE(setRows(), (QStringList{QStringLiteral("甲|zt_a|1"), QStringLiteral("乙|zt_b|0")}));
    }

    void demoDataBackupAndRestore()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        createSet(m, QStringLiteral("乙"), QStringLiteral("zt_b"));

        // no current set yet
        m_in->clearMessages();
        TFrm_Data_BeiFen *b = new TFrm_Data_BeiFen;
        b->Edit1->setText(m_in->path(QStringLiteral("none.DAT")));
        b->Button_beifen->click();
        // Without a current set the backup stops with this one message, although a file name has
        // been given.
        QCOMPARE(m_in->texts(), QStringList{QStringLiteral("没有选中有效的帐套。")});
        QVERIFY(b->Button_beifen->isEnabled());
        b->close();

        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        TFrm_Data_HuiFu *r0 = new TFrm_Data_HuiFu;
        r0->Edit1->setText(m_in->dataFile(QStringLiteral("KZV.Dat")));
        r0->Button_beifen->click();
        // With no current set, the question cannot name one and uses a general wording; after a
        // yes, the restore still refuses.
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("确认将当前选中的帐套进行数据恢复吗？"),
                                             QStringLiteral("没有选中有效的帐套!，不能恢复。"),
                                             QStringLiteral("数据恢复没有成功，请关闭已经连接的用户！")}));
        r0->close();

        // demonstration data into the selected (second) set
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        // Demonstration data goes into the selected row, not the current set; nothing is marked
        // current at this point.
        selectRow(m, 1);
        m.Button1->click();
        QCOMPARE(m_in->texts().value(0), QStringLiteral("此操作将使本帐套的数据恢复成演示数据，\\n\\n原有的数据将全部丢失，且不可恢复!\\n\\n您确认要将帐套“乙”恢复为演示数据吗?"));
        QCOMPARE(m_in->texts().value(1), QStringLiteral("恢复成功。"));

        // mark the first set current, back it up, spoil it, restore it
        selectRow(m, 0);
        m.BitBtn_yes->click();
        {
            auto c = m_in->connect(QStringLiteral("zt_a"));
            // This row is the proof for the rest of the test: it goes into the backup, is deleted
            // afterwards, and must be there again after the restore. The block closes the
            // connection, since an open one would make the restore refuse.
            c->execute(QStringLiteral("insert into zl_bit (kind, bitid, name) values ('备份前', 1, '有')"));
        }
        m_in->clearMessages();
        QCOMPARE(TFrm_Data_BeiFen::defaultFileName(), QStringLiteral("备份") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        TFrm_Data_BeiFen *b2 = new TFrm_Data_BeiFen;
        QString suggested;
        // Stands in for the file dialog: it records the proposed name and returns a path in the
        // temporary folder, so nothing modal opens.
        b2->chooseFile = [&](const QString &s) {
            suggested = s;
            return m_in->path(QStringLiteral("zt_a.DAT"));
        };
        b2->SpeedButton1->click();
        QCOMPARE(suggested, TFrm_Data_BeiFen::defaultFileName());
        // b2 itself is never shown, so isVisible() would be false in any case. isVisibleTo(b2)
        // tells whether the button would appear together with its dialog.
        QVERIFY(!b2->RadioButton1->isVisibleTo(b2));
        b2->Button1->click();
        QVERIFY(b2->RadioButton1->isVisibleTo(b2) && b2->RadioButton1->isChecked());
        b2->Button_beifen->click();
        QCOMPARE(m_in->texts(), QStringList{QStringLiteral("备份成功,请保存好您的备份文件.")});
        QVERIFY(QFile::exists(m_in->path(QStringLiteral("zt_a.DAT"))));

        {
            auto c = m_in->connect(QStringLiteral("zt_a"));
            // Makes the set differ from its backup, otherwise a restore that did nothing would
            // pass.
            c->execute(QStringLiteral("delete from zl_bit where kind = '备份前'"));
        }
        // the restore takes the current set, whatever row the manager shows
        selectRow(m, 1);
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        TFrm_Data_HuiFu *r = new TFrm_Data_HuiFu;
        r->Edit1->setText(m_in->path(QStringLiteral("zt_a.DAT")));
        {
            // while a program has the set open, the restore is refused and the set stays
            auto open = m_in->connect(QStringLiteral("zt_a"));
            r->Button_beifen->click();
            QCOMPARE(m_in->texts().value(0), QStringLiteral("确认将当前帐套“甲”进行数据恢复吗？"));
            // which set, and what to do
            QCOMPARE(m_in->messages().value(1),
                     QStringLiteral("系统配置|error|帐套“zt_a”正在被使用，不能恢复：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。"));
            // Only the question and the refusal; a third text would mean that the restore had gone
            // on.
            QCOMPARE(m_in->texts().size(), 2);
            QVERIFY(r->Button_beifen->isEnabled());
            // The open connection still works and still lacks the deleted row, so the refused
            // restore has changed nothing.
            QVERIFY(!open->hasRows(QStringLiteral("select * from zl_bit where kind = '备份前'")));
        }
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        // The same dialog is used again. The block above has closed the connection to zt_a, and
        // this time the restore goes through.
        r->Button_beifen->click();
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("确认将当前帐套“甲”进行数据恢复吗？"), QStringLiteral("数据恢复成功！")}));
        auto c = m_in->connect(QStringLiteral("zt_a"));
        QVERIFY(c->hasRows(QStringLiteral("select * from zl_bit where kind = '备份前'")));
    }

    // A backup saved under the backup dialog's proposal (备份<date> with its
    // default suffix .VRX) is listed by the restore dialog's file chooser and
    // restores.
    void restoreDialogListsDefaultNamedBackups()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        selectRow(m, 0);
        m.BitBtn_yes->click();
        const QString folder = m_in->path(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        // The proposed name carries no suffix of its own, so .VRX is added here.
        const QString saved = QDir(folder).filePath(TFrm_Data_BeiFen::defaultFileName() + QStringLiteral(".VRX"));
        TFrm_Data_BeiFen *b = new TFrm_Data_BeiFen;
        // Ignores the proposal and returns the prepared path, so the place of the backup does not
        // depend on a file dialog.
        b->chooseFile = [&](const QString &) { return saved; };
        b->SpeedButton1->click();
        m_in->clearMessages();
        b->Button_beifen->click();
        QCOMPARE(m_in->texts(), QStringList{QStringLiteral("备份成功,请保存好您的备份文件.")});
        {
            // A file of another kind in the same folder, which the restore dialog's filter has to
            // leave out.
            QFile other(QDir(folder).filePath(QStringLiteral("说明.txt")));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }

        install_qt_translations(); // as the program does: the file dialog in Chinese
        const QString oldCwd = QDir::currentPath();
        // The file dialog is expected to open in the current folder. That folder belongs to the
        // whole process, so it is put back as soon as the dialog has closed.
        QDir::setCurrent(folder);
        TFrm_Data_HuiFu *r = new TFrm_Data_HuiFu;
        r->show();
        QStringList listed;
        bool shot = false;
        on_modal<QFileDialog>([&](QFileDialog *d) {
            d->resize(640, 400);
            // This is the name of the list inside Qt's own file dialog. If it is not found, listed
            // stays empty and the comparison after the dialog fails.
            auto *view = d->findChild<QListView *>(QStringLiteral("listView"));
            if (!view) {
                QMetaObject::invokeMethod(d, "reject");
                return;
            }
            // Counts only entries that can be chosen; one that is shown but disabled is no use to
            // the operator.
            const auto shown = [view] {
                QStringList names;
                for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
                    const QModelIndex ix = view->model()->index(i, 0, view->rootIndex());
                    if (ix.flags() & Qt::ItemIsEnabled)
                        names << ix.data().toString();
                }
                return names;
            };
            // The folder is read in the background.
            (void)QTest::qWaitFor([&] { return !shown().isEmpty(); }, 20000);
            listed = shown();
            const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
            if (!dir.isEmpty() && current().label == QLatin1String("sqlite"))
                shot = d->grab().save(QDir(dir).filePath(QStringLiteral("restore-dialog-lists-default-backup.png")));
            // As the operator does: click the file in the list, then 打开.
            // (selectFile leaves the name box alone while it has the focus.)
            for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
                const QModelIndex ix = view->model()->index(i, 0, view->rootIndex());
                if (ix.data().toString() != QFileInfo(saved).fileName())
                    continue;
                // visualRect() is relative to the viewport, so the entry must be scrolled into
                // view before its centre can be clicked.
                view->scrollTo(ix);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(ix).center());
                if (auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                    QTest::mouseClick(box->button(QDialogButtonBox::Open), Qt::LeftButton);
                break;
            }
            if (d->isVisible()) // never leave the test waiting on the dialog
                QMetaObject::invokeMethod(d, "reject");
        });
        // Blocks until the file dialog has closed, so listed and Edit1 are final on the next
        // lines.
        QTest::mouseClick(r->SpeedButton1, Qt::LeftButton);
        QDir::setCurrent(oldCwd);
        // Exactly one entry: the backup is offered and the text file is not.
        QCOMPARE(listed, QStringList{QFileInfo(saved).fileName()});
        QCOMPARE(QFileInfo(r->Edit1->text()).fileName(), QFileInfo(saved).fileName());
        Q_UNUSED(shot);
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        r->Button_beifen->click();
        QCOMPARE(m_in->texts().value(1), QStringLiteral("数据恢复成功！"));
    }

    // The refusals of backup, restore, demonstration data and delete that the
    // main paths above do not meet; none of them changes a set.
    void backupRestoreAndDemoDataRefusals()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        selectRow(m, 0);
        m.BitBtn_yes->click();
        {
            auto c = m_in->connect(QStringLiteral("zt_a"));
            // As long as this row can be read, the set has not been overwritten by any of the
            // attempts below.
            c->execute(QStringLiteral("insert into zl_bit (kind, bitid, name) values ('标记', 1, '原有')"));
        }
        // Opens and closes its own connection on each call, so the check itself does not keep zt_a
        // in use for the step that follows.
        const auto marked = [this] {
            auto c = m_in->connect(QStringLiteral("zt_a"));
            return c->hasRows(QStringLiteral("select * from zl_bit where kind = '标记'"));
        };

        // backup: no file chosen; a folder that cannot be written (the dialog stays, no file)
        m_in->clearMessages();
        // A QPointer turns null when its dialog is deleted, so the later checks can tell a dialog
        // that stayed from one that went away.
        QPointer<TFrm_Data_BeiFen> b = new TFrm_Data_BeiFen;
        b->Button_beifen->click();
        QCOMPARE(m_in->messages(), QStringList{QStringLiteral("Zantrel系列软件|question|请选择要备份的文件名！")});
        m_in->clearMessages();
        // The folders in this path do not exist, so the file cannot be created.
        const QString unwritable = m_in->path(QStringLiteral("no/such/folder/a.DAT"));
        b->Edit1->setText(unwritable);
        b->Button_beifen->click();
        QCOMPARE(m_in->messages().size(), 1);
        QCOMPARE(m_in->messages().constFirst(),
                 QStringLiteral("系统配置|error|无法写入备份文件“%1”（文件夹“%2”不存在）：请检查文件夹是否存在、是否有写入权限，或另选一个文件名。")
                     .arg(unwritable, QFileInfo(unwritable).absolutePath()));
        // The dialog must stay usable after the refusal, so that another name can be chosen.
        QVERIFY(b && b->Button_beifen->isEnabled());
        QVERIFY(!QFile::exists(unwritable));
        b->close();

        // restore: no file is no question; a file that is not a backup ends with the driver's text
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        QPointer<TFrm_Data_HuiFu> r = new TFrm_Data_HuiFu;
        r->Button_beifen->click();
        // With no file chosen nothing is asked, so the queued yes is not needed.
        QCOMPARE(m_in->messages(), QStringList());
        const QString junk = m_in->path(QStringLiteral("junk.DAT"));
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Plain text without the form of a backup, so the restore must recognise it before it
            // touches the set.
            f.write("not a backup");
        }
        r->Edit1->setText(junk);
        r->Button_beifen->click();
        QCOMPARE(m_in->texts().value(0), QStringLiteral("确认将当前帐套“甲”进行数据恢复吗？"));
        // Two texts, the question and the reason; the reason names the file and says what to
        // choose instead.
        QCOMPARE(m_in->texts().size(), 2);
        QCOMPARE(m_in->messages().value(1),
                 QStringLiteral("系统配置|error|文件“%1”不是本系统的帐套备份文件，或已经损坏，不能恢复：请选择用“数据备份”保存的备份文件。").arg(junk));
        QVERIFY(r && r->Button_beifen->isEnabled());
        QVERIFY(marked());
        // a file that is not there
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        r->Edit1->setText(m_in->path(QStringLiteral("missing.DAT")));
        r->Button_beifen->click();
        // The question comes first here too, so the missing file is reported as message 1.
        QCOMPARE(m_in->messages().value(1),
                 QStringLiteral("系统配置|error|无法打开备份文件“%1”（文件不存在）：请检查文件名和文件夹是否正确、是否有读取权限，然后再试。")
                     .arg(m_in->path(QStringLiteral("missing.DAT"))));
        QVERIFY(marked());

        // demonstration data over a set that a program has open: refused, the set stays
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        {
            auto open = m_in->connect(QStringLiteral("zt_a"));
            m.Button1->click();
            // Three messages follow here: the question, a general failure text, and an error
            // naming the set that is in use.
            QCOMPARE(m_in->texts().value(1), QStringLiteral("恢复没有成功，请断开联接再试。"));
            QCOMPARE(m_in->messages().value(2),
                     QStringLiteral("系统配置|error|帐套“zt_a”正在被使用，不能恢复：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。"));
        }
        QVERIFY(marked());

        // the set's database has gone from the server (dropped outside the program)
        db::make_engine(m_in->params(QString()), m_in->dir())->dropDatabase(QStringLiteral("zt_a"));
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        m.Button1->click();
        // The row in the manager outlives its database, so the missing database is found only
        // after the question has been answered.
        QCOMPARE(m_in->texts().value(1), QStringLiteral("没有该数据库文件。"));
        QCOMPARE(m_in->texts().size(), 2);

        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        // The file is a proper container this time, so the missing database is the only reason
        // left for the refusal.
        r->Edit1->setText(m_in->dataFile(QStringLiteral("KZV.Dat")));
        r->Button_beifen->click();
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("确认将当前帐套“甲”进行数据恢复吗？"),
                                             QStringLiteral("系统找不到此数据库文件。"),
                                             QStringLiteral("数据恢复没有成功，请关闭已经连接的用户！")}));
        r->close();
        // A refused restore must not create the database that it could not find.
        QVERIFY(!hasDb(QStringLiteral("zt_a")));

        m_in->clearMessages();
        b = new TFrm_Data_BeiFen;
        b->Edit1->setText(m_in->path(QStringLiteral("gone.DAT")));
        b->Button_beifen->click();
        QCOMPARE(m_in->messages().size(), 1);
        QVERIFY(m_in->messages().constFirst().startsWith(QStringLiteral("系统配置|error|")));
        // A backup that fails because its database is missing must not leave a file that looks
        // like a backup.
        QVERIFY(!QFile::exists(m_in->path(QStringLiteral("gone.DAT"))));
        // Trying to open the missing set for the backup must not create it either.
        QVERIFY(!hasDb(QStringLiteral("zt_a")));
        b->close();

        // deleting that row removes it without a drop
        m_in->clearMessages();
        m_in->setAnswers(QStringLiteral("yes"));
        selectRow(m, 0);
        m.Button_del->click();
        // The one text is the confirmation; a failed attempt to drop the missing database would
        // have added another.
        QCOMPARE(m_in->texts().size(), 1);
        QCOMPARE(setRows(), QStringList());
    }

    void operatorDialogsWorkOnTheConnectedSet()
    {
        connectedDm();
        TFrm_setup_data m;
        m.show();
        createSet(m, QStringLiteral("甲"), QStringLiteral("zt_a"));
        m_in->clearMessages();
        // without a connection every action ends with the driver's text
        {
            // The constructor already tries to read from the set, so the error is logged without a
            // click.
            TFrm_CaoZuoy_WH w;
            QVERIFY(m_in->messages().value(0).startsWith(QStringLiteral("系统配置|error|")));
        }
        {
            auto c = m_in->connect(QStringLiteral("zt_a"));
            // A newly created set does not have this table yet, so the test adds it before the
            // operator dialogs use it. The block closes this connection before the program opens
            // its own.
            c->execute(QStringLiteral("create table work_caozuo_sm (caozuoyuan_xm varchar(10), caozuoyuan_password varchar(20), "
                                      "caozuoyuan_gndm varchar(2000))"));
        }
        m_in->setAnswers(QStringLiteral("ok"));
        m.BitBtn1Click(); // not current yet
        QCOMPARE(m_in->texts().last(), QStringLiteral("当前帐套没有被选中!"));
        // With the only set marked current, the same call now connects, and the dialogs below work
        // on that connection.
        m.BitBtn_yes->click();
        m_in->setAnswers(QStringLiteral("ok"));
        m.BitBtn1Click();
        QCOMPARE(m_in->texts().last(), QStringLiteral("联接成功!"));

        m_in->clearMessages();
        Tfrm_newcaozuoyuan n;
        // The blanks must be trimmed, as the success message below names the operator without
        // them.
        n.Edit_name->setText(QStringLiteral(" 张三 "));
        n.Edit_pass->setText(QStringLiteral("a1"));
        n.Edit_pass2->setText(QStringLiteral("b2"));
        n.BitBtn_ok->click();
        n.Edit_pass2->setText(QStringLiteral("a1"));
        n.BitBtn_ok->click();
        // Three clicks give three results: the passwords differ, the operator is added, and the
        // same name is refused as a duplicate.
        n.BitBtn_ok->click();
        QCOMPARE(m_in->texts(), (QStringList{QStringLiteral("新密码与确认密码不一致！请重新输入。"),
                                             QStringLiteral("操作员 张三 添加成功。"), QStringLiteral("此操作员已经存在！请重新输入。")}));
        // with no operator logged in, only an empty password passes the prompt
        TFrm_shuju_password p;
        p.Edit_pass->setText(QStringLiteral("a1"));
        p.BitBtn_ok->click();
        // A wrong password leaves the prompt open, so the same dialog can be tried again with an
        // empty one.
        QVERIFY(p.result() != QDialog::Accepted);
        p.Edit_pass->clear();
        p.BitBtn_ok->click();
        QCOMPARE(p.result(), int(QDialog::Accepted));
        // The dialogs' connection to zt_a is closed here, so that it does not stand in the way
        // when the Install drops the database.
        DM_zhtao()->ADOC_SYS.close();
    }

    void storeErrorsAreNamedOrReported_data()
    {
        // The engines word the same refusal differently, so each kind has one row for either
        // wording. The texts are given as data, which lets every run check both.
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sqlite unique") << "UNIQUE constraint failed: work_db_sys.zt_name" << "帐套已存在，请输入其它帐套。";
        QTest::newRow("pg unique") << "ERROR:  duplicate key value violates unique constraint" << "帐套已存在，请输入其它帐套。";
        QTest::newRow("sqlite not null") << "NOT NULL constraint failed: work_db_sys.db_name" << "数据不能为空，请重新输入。";
        QTest::newRow("pg not null") << "null value in column \"db_name\" violates not-null constraint" << "数据不能为空，请重新输入。";
        // Any other driver text comes after a Chinese sentence saying what to do.
        QTest::newRow("other") << "disk I/O error"
                               << "数据库拒绝了这个操作，什么也没有改变：请按下面数据库给出的原因处理后再试。\\ndisk I/O error";
    }

    void storeErrorsAreNamedOrReported()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, shown);
        TDM_zhtao dm(m_in->dir());
        // The error is made up and handed over directly, so this needs neither a connection nor a
        // real violation.
        dm.showStoreError(nullptr, db::DbError(driverText));
        QCOMPARE(m_in->texts(), QStringList{shown});
        QVERIFY(!m_in->texts().contains(QStringLiteral("操作完毕。")));
    }

    void mainWindowWithholdsTheOperatorActionsAndShows()
    {
        connectedDm();
        TFrm_Pellgrane w;
        w.resize(1000, 700);
        w.show();
        for (const char *name : {"Action_caozuo", "Action_quanxian", "Action_qingchu", "Action_jiezhuan", "Action_beifen"})
            QVERIFY2(!w.findChild<QAction *>(QLatin1String(name))->isEnabled(), name);
        // Restore is offered from the start, while the five actions above are withheld.
        QVERIFY(w.findChild<QAction *>(QStringLiteral("Action_huifu"))->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Zantrel系列软件【系统设置】"));
        // The first panel takes what the fixed 450 leave over: a bar 1000 wide gives it 550, one
        // of 1200 gives 750.
        QCOMPARE(w.statusPanel(0)->width(), w.statusBar()->width() - 450);
        QCOMPARE(w.statusPanel(1)->width(), 168);
        w.resize(1200, 700);
        // Checked again after the resize, because the width has to be worked out anew whenever the
        // window changes.
        QCOMPARE(w.statusPanel(0)->width(), w.statusBar()->width() - 450);
        QCOMPARE(admin::g().config_password, current().password);

        // Created with the main window as parent, which therefore owns it.
        auto *m = new TFrm_setup_data(&w);
        m->show();
        createSet(*m, QStringLiteral("演示帐套"), QStringLiteral("yanshi"));
        createSet(*m, QStringLiteral("门店二"), QStringLiteral("md2"));
        // Marks the first set and then selects the second, so that current and selected row differ
        // in the pictures below.
        m->DBGrid_zhtao->selectRow(0);
        m->BitBtn_yes->click();
        m->DBGrid_zhtao->selectRow(1); // the current set in red, the selected row apart
        const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
        // Pictures are taken for one engine only; a second run would write the same file names
        // again.
        if (!dir.isEmpty() && current().label == QLatin1String("sqlite")) {
            QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("Pellgrane-main.png"))));
            QVERIFY(m->grab().save(QDir(dir).filePath(QStringLiteral("Pellgrane-setup.png"))));
            // The manager as the operator sees it, over the main window.
            QPixmap both = w.grab();
            {
                // The manager is grabbed by itself and painted into the centre: with 1200 for the
                // main window and 800 for the manager, it starts at (1200 - 800) / 2 = 200. The
                // painter has to end with this block before the picture is saved.
                const QPixmap manager = m->grab();
                QPainter p(&both);
                p.drawPixmap((both.width() - manager.width()) / 2, (both.height() - manager.height()) / 2, manager);
                p.setPen(Qt::darkGray);
                // The frame lies one pixel outside the manager's picture. An outline is drawn one
                // pixel beyond its width and height, so only the left and top edges need moving.
                p.drawRect(QRect(QPoint((both.width() - manager.width()) / 2, (both.height() - manager.height()) / 2),
                                 manager.size()).adjusted(-1, -1, 0, 0));
            }
            QVERIFY(both.save(QDir(dir).filePath(QStringLiteral("Pellgrane-main-with-manager.png"))));
        }
        m->close();
    }
};

// Runs the whole class once per engine with a new TestAdmin each time. The exit code is the sum of
// the failures, so 0 means that the run passed on every engine listed.
ADMIN_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
