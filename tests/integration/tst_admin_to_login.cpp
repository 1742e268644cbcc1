// From the administration program to the trading program: an account set
// created and marked current with the administration program's code (its
// account-set manager, and the set-up tool that uses the same steps) is the
// set the trading program starts on; the login succeeds and logs itself.
#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_setup_data.h"
#include "common/ConfigIni.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "database/Connection.h"
#include "database/Engine.h"
#include "platform/MessageService.h"
#include "support/TestDb.h"
#include "tools/zqsetup/Containers.h"
#include "tools/zqsetup/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// config.ini's values for a test server: the embedded engine in the
// installation's own db/ folder, as an installation uses it.
zqsetup::InstallOptions options_for(const testdb::Server &s, const QString &setName, const QString &dbName)
{
    zqsetup::InstallOptions o;
    if (s.label != QLatin1String("sqlite")) {
        o.server = s.params.server;
        o.user = s.params.user;
        o.password = s.params.password;
    }
    o.accountSetName = setName;
    o.dbName = dbName;
    o.recreate = true;
    o.distDir = QStringLiteral(ZQ_DIST_DIR);
    return o;
}

db::ConnectionParams params_of(const QString &dir, const QString &database)
{
    const ConfigIni c = ConfigIni::read(dir);
    return db::ConnectionParams{c.server, c.user, c.password(), database};
}

// Runs fn on the next modal dialog of type T once it is shown.
template<typename T>
void on_modal(std::function<void(T *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

} // namespace

class TestAdminToLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;
    QString m_log;
    QStringList m_dropAtEnd; // server databases of the test (PostgreSQL keeps them otherwise)

    QString messages() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The trading program's start-up and login of admin on the installation's current set.
    void logIn(const QString &setName, const QString &dbName)
    {
        qputenv("ZQ_INSTALL_DIR", m_dir.toUtf8());
        const StartupOutcome o = start_application();
        QVERIFY2(o.offerLogin(), qPrintable(messages()));
        QCOMPARE(default_db_name, dbName);
        Tfrm_denglu dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const int item = dlg.combox_dbname->findText(setName);
        QVERIFY(item >= 0);
        dlg.combox_dbname->setCurrentIndex(item);
        QCOMPARE(dlg.Edit_usercode->text(), QStringLiteral("admin"));
        dlg.Edit_password->setText(QStringLiteral("123"));
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        QVERIFY2(messages().isEmpty(), qPrintable(messages()));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(login_db_name, dbName);
        QCOMPARE(cur_usercode, QStringLiteral("admin"));
    }

    // The login must pass and leave exactly its one "系统登录" row.
    void startAndLogIn(const QString &setName, const QString &dbName)
    {
        logIn(setName, dbName);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(DM->adoc_main.scalar(QStringLiteral("select count(*) from csys_log where neirong = ? and usercode = ?"),
                                      {QStringLiteral("系统登录"), QStringLiteral("admin")})
                     .toInt(),
                 1);
    }

    // A login as above (after any number of earlier ones); then the program ends.
    void logInAndEnd(const QString &setName, const QString &dbName)
    {
        QFile::remove(m_log);
        logIn(setName, dbName);
        finish_application();
        clear_login_context();
    }

    // The rows of work_db_sys as "zt_name|db_name|db_current".
    QStringList setRows()
    {
        db::Connection sys;
        sys.open(params_of(m_dir, QStringLiteral("kzv_dataset")), m_dir);
        QSqlQuery q = sys.exec(QStringLiteral("select zt_name, db_name, db_current from work_db_sys order by id"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
        return out;
    }

private slots:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zqint-XXXXXX"));
        m_dir = m_tmp->filePath(QStringLiteral("install"));
        m_log = m_tmp->filePath(QStringLiteral("messages.log"));
        qputenv("ZQ_MESSAGE_LOG", m_log.toLocal8Bit());
        qputenv("ZQ_MESSAGE_ANSWERS", QByteArray());
        msg::reset_scripted_answers();
        clear_login_context();
        admin::reset_globals();
    }

    void cleanup()
    {
        finish_application();
        clear_login_context();
        if (QFile::exists(ConfigIni::path(m_dir))) {
            try {
                auto engine = db::make_engine(params_of(m_dir, QString()), m_dir);
                for (const QString &d : m_dropAtEnd)
                    if (engine->databaseExists(d))
                        engine->dropDatabase(d);
            } catch (const db::DbError &e) {
                qWarning("not dropped: %s", qPrintable(e.text()));
            }
        }
        m_dropAtEnd.clear();
        qunsetenv("ZQ_INSTALL_DIR");
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        m_tmp.reset();
    }

    // The demonstration installation of the scripts: the set-up tool takes
    // the manager's steps (new set from the template, demonstration data,
    // current mark); the trading program then starts on that set.
    void demoInstallationStartsAndLogsIn_data() { testdb::add_server_rows(); }
    void demoInstallationStartsAndLogsIn()
    {
        QFETCH(testdb::Server, server);
        const QString dbName = testdb::unique_name(QStringLiteral("demo"));
        m_dropAtEnd << dbName << QStringLiteral("kzv_dataset");
        zqsetup::install_through_administration(m_dir, options_for(server, QStringLiteral("演示帐套"), dbName));
        QCOMPARE(setRows(), QStringList{QStringLiteral("演示帐套|") + dbName + QStringLiteral("|1")});
        {
            db::Connection set;
            set.open(params_of(m_dir, dbName), m_dir);
            // The demonstration business arrived through the restore.
            QVERIFY(set.scalar(QStringLiteral("select count(*) from zl_hp")).toInt() > 0);
            QVERIFY(set.scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt() > 0);
        }
        startAndLogIn(QStringLiteral("演示帐套"), dbName);
    }

    // The manager's window: 新建 a set, then 默认帐套 on it; a set created
    // before stays but is no longer current.
    void managerSetStartsAndLogsIn_data() { testdb::add_server_rows(); }
    void managerSetStartsAndLogsIn()
    {
        QFETCH(testdb::Server, server);
        const QString first = testdb::unique_name(QStringLiteral("old"));
        const QString second = testdb::unique_name(QStringLiteral("shop"));
        m_dropAtEnd << first << second << QStringLiteral("kzv_dataset");
        zqsetup::InstallOptions o = options_for(server, QStringLiteral("旧帐套"), first);
        o.demoData = false;
        zqsetup::create_installation(m_dir, o);
        zqsetup::make_containers(m_dir);
        qputenv("ZQ_INSTALL_DIR", m_dir.toUtf8());
        {
            TDM_zhtao dm(m_dir);
            set_DM_zhtao(&dm);
            dm.connectServer();
            admin::g().default_server = ConfigIni::read(m_dir).server;
            TFrm_setup_data manager;
            manager.show();
            QVERIFY(QTest::qWaitForWindowExposed(&manager));
            on_modal<TFrm_newzt>([second](TFrm_newzt *d) {
                d->Edit_zt_name->setText(QStringLiteral("门店帐套"));
                d->Edit_db_name->setText(second);
                d->BitBtn_ok->click();
                if (d->isVisible())
                    d->reject();
            });
            manager.Button_new->click();
            QVERIFY2(messages().contains(QStringLiteral("创建成功。")), qPrintable(messages()));
            QCOMPARE(setRows(), (QStringList{QStringLiteral("旧帐套|") + first + QStringLiteral("|1"),
                                             QStringLiteral("门店帐套|") + second + QStringLiteral("|0")}));
            manager.DBGrid_zhtao->selectRow(1);
            manager.BitBtn_yes->click();
            QCOMPARE(setRows(), (QStringList{QStringLiteral("旧帐套|") + first + QStringLiteral("|0"),
                                             QStringLiteral("门店帐套|") + second + QStringLiteral("|1")}));
            manager.close();
            set_DM_zhtao(nullptr);
        }
        QFile::remove(m_log);
        startAndLogIn(QStringLiteral("门店帐套"), second);
    }

    // A restore killed (SIGKILL) at each of its steps, between the two halves
    // of the swap included, leaves the set under its name, old or restored
    // as a whole: the trading program logs in on it, and its start removes
    // what the restore left (the copy being built, lock files, the image of
    // the backup in the temporary folder).
    void killedRestoreLeavesASetToLogInTo_data() { testdb::add_server_rows(); }
    void killedRestoreLeavesASetToLogInTo()
    {
        QFETCH(testdb::Server, server);
        const QString dbName = testdb::unique_name(QStringLiteral("kill"));
        m_dropAtEnd << dbName << QStringLiteral("kzv_dataset");
        zqsetup::install_through_administration(m_dir, options_for(server, QStringLiteral("演示帐套"), dbName));
        const QString backup = QDir(m_dir).filePath(QStringLiteral("data/KZV.Dat"));
        const struct
        {
            const char *step;
            bool restored;
        } steps[] = {{"created", false}, {"built", false}, {"filled", false}, {"old-moved", false}, {"swapped", true}};
        int marker = 100;
        // The restore and the program share a temporary folder of their own.
        const QString temp = QDir(m_tmp->path()).filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        const auto images = [&] { return QDir(temp).entryList({QStringLiteral("zq-image-*")}, QDir::Files | QDir::Hidden); };
        for (const auto &st : steps) {
            const QString step = QString::fromLatin1(st.step);
            {
                db::Connection set;
                set.open(params_of(m_dir, dbName), m_dir);
                set.execute(QStringLiteral("insert into zl_bit (kind, bitid, name) values ('恢复前', ?, ?)"), {++marker, step});
            }
            QProcess child;
            child.start(QStringLiteral(ZQ_RESTORE_CHILD), {m_dir, dbName, backup, step});
            QVERIFY(child.waitForFinished(120000));
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(step + QString::fromUtf8(child.readAllStandardError())));
            QVERIFY2(st.restored || !images().isEmpty(), qPrintable(step));   // what the next start must remove

            logInAndEnd(QStringLiteral("演示帐套"), dbName);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(images().isEmpty(), qPrintable(step + QLatin1Char(' ') + images().join(QLatin1Char(' '))));
            {
                db::Connection set;
                set.open(params_of(m_dir, dbName), m_dir);
                const bool marked = set.hasRows(QStringLiteral("select * from zl_bit where kind = '恢复前' and name = ?"), {step});
                QVERIFY2(marked != st.restored, qPrintable(step));
            }
            auto engine = db::make_engine(params_of(m_dir, QString()), m_dir);
            for (const QString &d : engine->databases())
                QVERIFY2(!d.startsWith(QLatin1String("zq_rst_")) && !d.startsWith(QLatin1String("zq_old_")),
                         qPrintable(step + QLatin1Char(' ') + d));
            if (server.label == QLatin1String("sqlite")) {
                const QDir folder(QDir(m_dir).filePath(QStringLiteral("db")));
                for (const QString &lock : folder.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
                    const QString base = lock.left(lock.size() - 5);
                    QVERIFY2(base == QLatin1String("zq-catalogue") || folder.exists(base + QStringLiteral(".db")),
                             qPrintable(step + QLatin1Char(' ') + lock));
                }
            }
        }
    }
};

QTEST_MAIN(TestAdminToLogin)
#include "tst_admin_to_login.moc"
