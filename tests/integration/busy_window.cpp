// A look at the busy indicator in a real window (not a test: run under an X
// server by busy-window.sh, which takes the screenshots). The trading program
// starts on the demonstration set, with the indicator installed as the
// program installs it; another workstation holds what a command needs for a
// few seconds while the operator starts that command:
//   report   the stock table locked; 库存报表 → 当前库存数量 from the menu
//            (the report runs its query when it opens)
//   list     the set's write lock held (on the server: the table); 部门资料:
//            增加, a name, 保存
// With ZQ_TEST_ENGINE=postgres the set is on the PostgreSQL test server.
// Prints "command started" when the command starts and "command over" when
// the event loop runs again.
#include "../core/CoreTestSupport.h"

#include "core/Tfrm_main.h"
#include "masterdata/MasterdataForms.h"
#include "masterdata/lists/InlineGridList.h"
#include "platform/BusyIndicator.h"
#include "platform/DataGrid.h"
#include "reports/ReportsForms.h"
#include "support/GridTyping.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// Another workstation: holds the lock from `lock` until `seconds` have passed.
class OtherWorkstation
{
public:
    OtherWorkstation(const testdb::Installation &inst, const QString &set, const QStringList &lock, int seconds)
    {
        m_thread = std::thread([&inst, set, lock, seconds, this] {
            auto c = inst.connect(set);
            db::Transaction t(*c);
            for (const QString &s : lock)
                c->execute(s);
            {
                std::lock_guard g(m_mutex);
                m_held = true;
            }
            m_cv.notify_all();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            t.commit();
        });
        std::unique_lock g(m_mutex);
        m_cv.wait(g, [this] { return m_held; });
    }
    ~OtherWorkstation() { m_thread.join(); }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_held = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString scene = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("report");
    zqsetup::InstallOptions o; // with the demonstration data
    coretest::InstalledProgram prog(o);
    qputenv("ZQ_NO_OPEN", "1");
    // Message boxes answer themselves (and go to the log) when the command is over.
    QTemporaryDir logDir;
    qputenv("ZQ_MESSAGE_LOG", logDir.filePath(QStringLiteral("messages.log")).toUtf8());
    qputenv("ZQ_MESSAGE_ANSWERS", "ok");
    if (!start_application().offerLogin())
        return 2;
    coretest::set_admin_context();
    register_masterdata_forms();
    register_reports_forms();
    busy::install();
    frm_main->resize(1024, 720);
    frm_main->show();
    const bool server = testdb::on_test_server();
    const QString set = default_db_name;

    std::unique_ptr<OtherWorkstation> other;
    QTimer::singleShot(1500, [&] {
        if (scene == QLatin1String("report")) {
            other = std::make_unique<OtherWorkstation>(*prog.inst, set,
                QStringList{ server ? QStringLiteral("lock table jxc_kucun_hz in access exclusive mode")
                                    : QStringLiteral("update jxc_kucun_hz set kc_sl=kc_sl") },
                8);
            // The operator opens 库存报表 and clicks 当前库存数量.
            QMenu *menu = frm_main->menuGroup(QStringLiteral("m_9202"));
            QMenuBar *bar = frm_main->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
            QTimer::singleShot(800, [menu] {
                QAction *item = frm_main->menuAction(QStringLiteral("m_920201"));
                QTimer::singleShot(0, [] { say("command over"); });
                say("command started");
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            });
            return;
        }
        frm_main->menu_click(QStringLiteral("m_910202"));
        auto *w = form_variable<InlineGridList>(QStringLiteral("Tfrm_zl_bumen"));
        QTest::mouseClick(qobject_cast<QToolButton *>(w->ToolBar1->widgetForAction(w->Action_add)), Qt::LeftButton);
        DataGrid *g = w->DBGrid1;
        gridtyping::select_cell(g, g->dataset()->currentRow(), gridtyping::column_of(g, QStringLiteral("name")));
        gridtyping::type_in_current_cell(g, QStringLiteral("等待部门"));
        gridtyping::press(g, Qt::Key_Return);
        other = std::make_unique<OtherWorkstation>(*prog.inst, set,
            QStringList{ server ? QStringLiteral("lock table zl_bumen in share row exclusive mode")
                                : QStringLiteral("update zl_bumen set name=name where autoid=1") },
            8);
        QTimer::singleShot(800, [w] {
            QTimer::singleShot(0, [] { say("command over"); });
            say("command started");
            QTest::mouseClick(qobject_cast<QToolButton *>(w->ToolBar1->widgetForAction(w->Action_save)), Qt::LeftButton);
        });
    });
    QTimer::singleShot(16000, &app, &QApplication::quit);
    const int rc = app.exec();
    other.reset();
    QFile log(logDir.filePath(QStringLiteral("messages.log")));
    if (log.open(QIODevice::ReadOnly))
        std::printf("%s", log.readAll().constData());
    FormRegistry::instance().closeAll();
    return rc;
}
