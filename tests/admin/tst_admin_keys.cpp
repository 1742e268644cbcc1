// The administration program by keys: every window and dialog it shows
// (the main window, 帐套管理 and the new-set dialog, 服务器设置 and the
// login dialogs, 数据备份 and 数据恢复, the operator, role, clearing and
// closing dialogs, the about box and its licence viewer) opens in its place,
// each command shows a key of its own and Alt+key presses it, and Tab and
// Shift+Tab leave every grid. A new set made by keys alone: what is typed
// right after Alt+N reaches the dialog, a refused name takes the clerk back
// into its box.
#include "AdminFixture.h"

#include "admin/AdminGlobals.h"
#include "admin/OperatorDialogs.h"
#include "admin/ServerDialogs.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "admin/TFrm_Pellgrane.h"
#include "admin/TFrm_setup_data.h"
#include "admin/TFrm_system_About.h"
#include "admin/TFrm_system_Denglu.h"
#include "common/LicenceViewer.h"
#include "platform/FocusWay.h"
#include "platform/QtTranslations.h"
#include "platform/SelectOnEntry.h"
#include "platform/TypeAhead.h"
#include "support/CommandKeys.h"
#include "support/FocusExpect.h"

#include <QPointer>
#include <QScopeGuard>
#include <QRegularExpression>

using namespace adminfx;

class TestAdminKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    std::unique_ptr<TDM_zhtao> m_dm;
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
        install_qt_translations();
        select_on_entry::install();
        type_ahead::install();
        focus_way::install(); // as the program's start-up does
    }

    void init()
    {
        admin::reset_globals();
        m_in = std::make_unique<Install>();
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        admin::g().default_server = current().server;
    }

    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void everyWindowByKeys()
    {
        const QString dir = m_in->dir();
        TDM_zhtao *dm = m_dm.get();
        const QList<QPair<QString, std::function<QWidget *()>>> windows = {
            { QStringLiteral("main window"), [] { return new TFrm_Pellgrane; } },
            { QStringLiteral("帐套管理"), [] { return new TFrm_setup_data; } },
            { QStringLiteral("new set"), [dm] { return new TFrm_newzt(dm); } },
            { QStringLiteral("服务器设置"), [dir] { return new Tfrm_server_set(dir); } },
            { QStringLiteral("login server"), [dir] { return new TFrm_system_denglu_server(dir); } },
            { QStringLiteral("login"), [dir] { return new TFrm_system_Denglu(dir); } },
            { QStringLiteral("数据备份"), [] { return new TFrm_Data_BeiFen; } },
            { QStringLiteral("数据恢复"), [] { return new TFrm_Data_HuiFu; } },
            { QStringLiteral("operators"), [] { return new TFrm_CaoZuoy_WH; } },
            { QStringLiteral("new operator"), [] { return new Tfrm_newcaozuoyuan; } },
            { QStringLiteral("password reset"), [] { return new TFrm_PasswordDlg1(QStringLiteral("张三")); } },
            { QStringLiteral("roles"), [] { return new TFrm_QuanXian; } },
            { QStringLiteral("clearing"), [] { return new TFrm_Shuju_QingchuYewuShuju; } },
            { QStringLiteral("clearing password"), [] { return new TFrm_shuju_password; } },
            { QStringLiteral("closing"), [] { return new TFrm_system_jiezhuan_dialog; } },
            { QStringLiteral("about"), [] { return new TFrm_system_About; } },
            { QStringLiteral("licence"), [] { return new Tfrm_readme; } },
        };
        QStringList faults;
        QHash<QString, QStringList> pressed;
        for (const auto &[where, make] : windows) {
            QPointer<QWidget> w = make();
            w->show();
            QVERIFY2(QTest::qWaitForWindowActive(w), qPrintable(where));
            if (QWidget *expected = focusexpect::expectedOpening(w);
                expected && !QTest::qWaitFor([expected] { return windowwalk_focus_in(expected); }, 2000))
                faults << where + QStringLiteral(": opens in ") + focusexpect::nameOf(QApplication::focusWidget())
                        + QStringLiteral(", not in ") + focusexpect::nameOf(expected);
            const QStringList ran = commandkeys::walkKeys(w, where, faults);
            for (const QString &c : ran)
                pressed[where] << QString(c).remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\[&?.\\]")));
            if (w) {
                w->hide();
                delete w;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The commands that had no key before are among those pressed.
        QCOMPARE(pressed.value(QStringLiteral("帐套管理")), (QStringList { QStringLiteral("新建"), QStringLiteral("删除"),
            QStringLiteral("恢复演示数据"), QStringLiteral("数据恢复"), QStringLiteral("默认帐套"), QStringLiteral("退出") }));
        QCOMPARE(pressed.value(QStringLiteral("about")), (QStringList { QStringLiteral("查看最终用户许可协议"), QStringLiteral("确定") }));
        QCOMPARE(pressed.value(QStringLiteral("closing")).size(), 3);
        QCOMPARE(pressed.value(QStringLiteral("clearing")).size(), 3);
    }

    // 帐套管理 by keys: Alt+N and the set's name typed at once, Tab, a
    // database name starting with a digit and Alt+O: refused, the focus
    // back in that box with the name selected, so the name typed next
    // replaces it; Alt+O makes the set. Checked by SQL.
    void newSetByKeys()
    {
        QPointer<TFrm_setup_data> w = new TFrm_setup_data;
        auto closeIt = qScopeGuard([&w] { delete w; });
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
        m_in->clearMessages();
        const QString refusal = QStringLiteral("数据库名称不能以数字开头。");
        bool seen = false;
        QString typedAhead;
        on_modal<TFrm_newzt>([&](TFrm_newzt *d) {
            seen = true;
            auto leave = qScopeGuard([d] {
                if (QTest::currentTestFailed() && d->isVisible())
                    d->reject();
            });
            QTRY_COMPARE(d->Edit_zt_name->text(), QStringLiteral("kbset"));
            typedAhead = d->Edit_zt_name->text();
            QTRY_VERIFY(d->Edit_zt_name->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY(d->Edit_db_name->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9kb"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(m_in->texts().contains(refusal));
            QTRY_VERIFY(d->Edit_db_name->hasFocus());
            QCOMPARE(d->Edit_db_name->selectedText(), QStringLiteral("9kb"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kbday"));
            QTRY_COMPARE(d->Edit_db_name->text(), QStringLiteral("kbday"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kbset"));
        QTRY_VERIFY(seen);
        QCOMPARE(typedAhead, QStringLiteral("kbset"));
        QTRY_COMPARE(m_dm->ADOC_zhtao
                         .scalar(QStringLiteral("select count(*) from work_db_sys where zt_name=? and db_name=?"),
                             { QStringLiteral("kbset"), QStringLiteral("kbday") })
                         .toInt(),
            1);
        QVERIFY(m_dm->ADOC_zhtao.engine().databaseExists(QStringLiteral("kbday")));
    }

private:
    static bool windowwalk_focus_in(QWidget *box)
    {
        QWidget *f = QApplication::focusWidget();
        return f && (f == box || box->isAncestorOf(f));
    }
};

ADMIN_TEST_MAIN(TestAdminKeys)
#include "tst_admin_keys.moc"
