// The main window's menu table, show_form, the navigation panel and the
// special commands, against a temporary installation.
#include "report/PrinterChoice.h"
#include "CoreTestSupport.h"

#include "common/LicenceViewer.h"
#include "core/CoreForms.h"
#include "core/MenuTable.h"
#include "core/Tfrm_abort.h"
#include "core/Tfrm_daohang.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_h_chong.h"
#include "platform/DataGrid.h"
#include "platform/DatasetModel.h"
#include "platform/Desktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace coretest;

namespace {

// Stands in for a window class of another subsystem.
class TestForm : public QWidget
{
    Q_OBJECT
public:
    explicit TestForm(QWidget *owner)
        : QWidget(owner)
    {
        resize(420, 300);
    }
};

// Collects each window class of the menu table once, since several items may open the same class.
// Items with an empty class are commands and add nothing. Registering and unregistering both use
// this list, so they stay in step.
QStringList window_classes()
{
    QStringList out;
    for (const MenuItem &i : menu_items())
        if (*i.formClass && !out.contains(QLatin1String(i.formClass)))
            out << QLatin1String(i.formClass);
    // N21Click() opens this class, so it is added by hand to what the table gives.
    out << QStringLiteral("Tfrm_rep_lirun_pici_mx");
    return out;
}

// Gives every class a factory for a TestForm titled with the class name. Tests call it after the
// program has started, which also enables the matching menu items.
void register_test_forms()
{
    // The factory captures the class name by value because it is kept in the registry after this
    // loop has ended.
    for (const QString &cls : window_classes())
        register_form(cls, [cls](QWidget *owner) -> QWidget * {
            auto *w = new TestForm(owner);
            w->setWindowTitle(cls);
            return w;
        });
}

void unregister_test_forms()
{
    for (const QString &cls : window_classes())
        FormRegistry::instance().remove(cls);
}

// Counts the frames whose content carries the class name in its zq_form_class property. The title
// would not do, as real windows have captions of their own. A frame without content is skipped.
int open_instances(const QString &cls)
{
    int n = 0;
    for (QMdiSubWindow *s : frm_main->mdiArea()->subWindowList())
        if (s->widget() && s->widget()->property("zq_form_class").toString() == cls)
            ++n;
    return n;
}

// The menu table holds its captions and log texts as UTF-8 char pointers.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Every test gets its own installation, a program started against it and a message log, so log
// rows can be counted from zero and tables dropped without touching the next test.
class TestCoreMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unavailableItemsAreDisabled();
    void everyMenuItemLogsOnceAndOpensOneInstance();
    void closedWindowClearsItsVariable();
    void minimisedWindowComesBack();
    void logFailureKeepsWindowClosed();
    void hiddenItemsAndUnboundHandler();
    void memberTopUpWindow();
    void aboutBoxShowsLicence();
    void aboutBoxWithoutLicenceFile();
    void helpAndWebPage();
    void newAccountSet();
    void printerSetupAndExit();
    void navigationPanel();
    void screenshots();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<InstalledProgram> m_prog;
};

// The log and the installation set their environment variables before start_application() runs.
// The login data is filled in after the start, because InstalledProgram clears it on construction.
void TestCoreMainWindow::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<InstalledProgram>();
    // Recorded requests belong to the process and not to the installation, so those of an earlier
    // test are dropped here.
    desktop::clear_recorded_requests();
    QVERIFY(start_application().offerLogin());
    set_admin_context();
    frm_main->show();
    // Visibility, focus and the active subwindow are checked later, and these need a window that
    // is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
}

// Resetting m_prog shuts the application down and clears the login data. The message log goes
// last, so a message shown during the shutdown still meets the scripted log.
void TestCoreMainWindow::cleanup()
{
    unregister_test_forms();
    m_prog.reset();
    m_log.reset();
}

void TestCoreMainWindow::unavailableItemsAreDisabled()
{
    int checked = 0;
    for (const MenuItem &i : menu_items()) {
        QAction *a = frm_main->menuAction(QLatin1String(i.name));
        QVERIFY2(a, i.name);
        QCOMPARE(a->text(), u8(i.caption));
        QCOMPARE(a->isVisible(), i.visible);
        // Commands without a window work without registration, and hidden items are covered by a
        // test of their own.
        if (!*i.formClass || !i.visible)
            continue;
        ++checked;
        QVERIFY2(!a->isEnabled(), i.name);
        QCOMPARE(a->statusTip(), QStringLiteral("此功能尚未提供"));
        // Triggering a disabled action must do nothing; the empty log and the lone navigation
        // panel below confirm it for all items together.
        a->trigger();
    }
    // Guards against a loop that skipped nearly everything and so proved nothing.
    QVERIFY(checked > 60);
    QCOMPARE(all_log_rows(), 0);
    QCOMPARE(frm_main->mdiArea()->subWindowList().size(), 1); // the navigation panel only
    auto *nav = frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    QVERIFY(nav && !nav->isEnabled());
    // Registering the window enables its item and its buttons.
    register_form<TestForm>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    // The item reacts to the registration at once, without a restart: it is enabled and loses its
    // tip, and the panel's button follows.
    QVERIFY(frm_main->menuAction(QStringLiteral("m_910302"))->isEnabled());
    QVERIFY(frm_main->menuAction(QStringLiteral("m_910302"))->statusTip().isEmpty());
    QVERIFY(nav->isEnabled());
}

// Triggers each visible window item twice. Both times add one log row, but the second reuses the
// window opened by the first.
void TestCoreMainWindow::everyMenuItemLogsOnceAndOpensOneInstance()
{
    register_test_forms();
    for (const MenuItem &i : menu_items()) {
        if (!i.visible || !*i.formClass)
            continue;
        const QString cls = QLatin1String(i.formClass);
        const QString text = u8(i.logText);
        QAction *a = frm_main->menuAction(QLatin1String(i.name));
        QVERIFY2(a->isEnabled(), i.name);
        // Counts are taken before the trigger and compared as differences, since rows from earlier
        // items remain and items may share a log text.
        const int before = log_rows(text);
        const int allBefore = all_log_rows();
        a->trigger();
        QCOMPARE(log_rows(text), before + 1);
        QCOMPARE(all_log_rows(), allBefore + 1); // one row, and no other
        QWidget *w = form_variable(cls);
        QVERIFY2(w, i.name);
        QCOMPARE(w->objectName(), form_variable_name(cls));
        QCOMPARE(open_instances(cls), 1);
        // The window must sit directly in its frame, because closing and restoring reach the frame
        // through parentWidget().
        QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        QCOMPARE(frm_main->mdiArea()->activeSubWindow(), w->parentWidget());
        a->trigger();
        QCOMPARE(log_rows(text), before + 2);
        QCOMPARE(form_variable(cls), w);
        QCOMPARE(open_instances(cls), 1);
    }
    QVERIFY(m_log->messages().isEmpty());
}

// Closing works from both sides, by the frame and by the window itself. Either way the window is
// deleted and its variable cleared, so the next menu click creates a new one.
void TestCoreMainWindow::closedWindowClearsItsVariable()
{
    register_test_forms();
    const QString cls = QStringLiteral("Tfrm_zl_yg");
    frm_main->menu_click(QStringLiteral("m_910203"));
    QPointer<QWidget> first = form_variable(cls);
    QVERIFY(first);
    first->parentWidget()->close(); // the frame's close button
    // The deletion may wait for the event loop, so the check is retried until the QPointer turns
    // null.
    QTRY_VERIFY(!first);
    QVERIFY(!form_variable(cls));
    QCOMPARE(open_instances(cls), 0);
    // A window that closes itself takes its frame along.
    frm_main->menu_click(QStringLiteral("m_910203"));
    QPointer<QWidget> second = form_variable(cls);
    QVERIFY(second);
    QPointer<QWidget> frame = second->parentWidget();
    second->close();
    QTRY_VERIFY(!second);
    QTRY_VERIFY(!frame);
    QVERIFY(!form_variable(cls));
    // One row for each of the two openings; closing adds none under this text.
    QCOMPARE(log_rows(QStringLiteral("员工资料")), 2);
}

void TestCoreMainWindow::minimisedWindowComesBack()
{
    register_test_forms();
    frm_main->menu_click(QStringLiteral("m_910206"));
    QWidget *w = form_variable(QStringLiteral("Tfrm_zl_ck"));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    // The position is noted before minimising: bringing the window back must restore it where it
    // was and not place it anew.
    const QPoint centred = sub->pos();
    sub->showMinimized();
    QVERIFY(sub->isMinimized());
    frm_main->menu_click(QStringLiteral("m_910206"));
    QVERIFY(!sub->isMinimized());
    QCOMPARE(form_variable(QStringLiteral("Tfrm_zl_ck")), w);
    QCOMPARE(sub->pos(), centred);
}

// The log row is written before the window is created, so a failed insert stops the command before
// anything opens.
void TestCoreMainWindow::logFailureKeepsWindowClosed()
{
    register_test_forms();
    // A quote in the operator's name is stored as it is and the window opens.
    cur_username = QStringLiteral("O'Neil");
    frm_main->menu_click(QStringLiteral("m_910302"));
    QVERIFY(form_variable(QStringLiteral("Tfrm_jxc_cg_rk_zhu")));
    QCOMPARE(DM->adoc_main.scalar(QStringLiteral("select username from csys_log where neirong=?"), { "采购入库" })
                 .toString(),
        QStringLiteral("O'Neil"));
    // Without a log the command ends with the driver's text and opens nothing.
    DM->adoc_main.execute(QStringLiteral("drop table csys_log"));
    frm_main->menu_click(QStringLiteral("m_910303"));
    QVERIFY(!form_variable(QStringLiteral("Tfrm_jxc_cg_th_zhu")));
    const QList<Message> m = m_log->messages();
    // The single message comes from the second command; the first, with the quote in the name,
    // showed none.
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].icon, QStringLiteral("error"));
}

void TestCoreMainWindow::hiddenItemsAndUnboundHandler()
{
    register_test_forms();
    QVERIFY(!frm_main->menuAction(QStringLiteral("m_910110"))->isVisible());
    QVERIFY(!frm_main->menuGroup(QStringLiteral("m_9117"))->menuAction()->isVisible());
    // Hiding removes an item from view only: calling it by name still opens its window. This item
    // writes no log row, unlike the visible ones.
    frm_main->menu_click(QStringLiteral("m_910110"));
    QVERIFY(form_variable(QStringLiteral("Tfrm_rep_set")));
    QCOMPARE(all_log_rows(), 0);
    frm_main->N21Click();
    QVERIFY(form_variable(QStringLiteral("Tfrm_rep_lirun_pici_mx")));
    QCOMPARE(log_rows(QStringLiteral("先进先出明细表")), 1);
    // The handlers other windows call by name behave as the items.
    frm_main->m_920201Click();
    frm_main->m_910607Click();
    frm_main->m_910608Click();
    QVERIFY(form_variable(QStringLiteral("Tfrm_jxc_kucunrep")));
    QCOMPARE(log_rows(QStringLiteral("库存报表")), 1);
    QCOMPARE(log_rows(QStringLiteral("采购单据表")), 1);
    QCOMPARE(log_rows(QStringLiteral("销售单据表")), 1);
}

// 会员充值: a window of controls without commands; closing it only
// minimises it and the next opening brings the same window back.
void TestCoreMainWindow::memberTopUpWindow()
{
    register_core_forms();
    QVERIFY(!frm_main->menuAction(QStringLiteral("m_911701"))->isVisible());
    frm_main->menu_click(QStringLiteral("m_911701"));
    auto *w = qobject_cast<Tfrm_h_chong *>(form_variable(QStringLiteral("Tfrm_h_chong")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u8("会员充值"));
    QCOMPARE(log_rows(u8("会员充值")), 1);
    QStringList captions;
    // Only direct children are wanted. Buttons without a text, such as the toolbar's own extension
    // button, are left out of the comparison.
    for (QToolButton *b : w->ToolBar1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (!b->text().isEmpty())
            captions << b->text();
    // One command per key: 查询 keeps Alt+S and 导出 Alt+Q; 修改, 重录 and 列设置 take free letters.
    QCOMPARE(captions, (QStringList{u8("增加[&A]"), u8("删除[&D]"), u8("修改[&X]"), u8("打印[&L]"), u8("导出[&Q]"),
                                    u8("查询[&S]"), u8("重录[&Z]"), u8("列设置[&B]"), u8("退出[&C]")}));
    QCOMPARE(w->GroupBox1->title(), u8("查询条件"));

    // Typing moves along the boxes; no button does anything.
    const int rows = all_log_rows();
    // Keyboard focus moves only within the active window, so the main window is activated before
    // typing.
    QApplication::setActiveWindow(frm_main);
    w->edit_card->setFocus();
    QTest::keyClicks(w->edit_card, QStringLiteral("A001"));
    QTest::keyClick(w->edit_card, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), w->edit_name);
    QTest::keyClicks(w->edit_name, QStringLiteral("zhang"));
    for (QToolButton *b : w->ToolBar1->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        QTest::mouseClick(b, Qt::LeftButton);
    // Alt+A and Alt+C belong to 增加 and 退出. Neither may log, show a message or close the window,
    // just as with the mouse clicks above.
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(m_log->messages().size(), 0);
    QCOMPARE(all_log_rows(), rows);
    QVERIFY(w->isVisible());
    QCOMPARE(w->DBGridEh1->gridModel()->rowCount(), 0);

    // Closing minimises it; the menu item brings back the same window as it was.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    // Other windows are deleted on closing; this one stays alive as a minimised frame and keeps
    // its variable.
    sub->close();
    QVERIFY(sub->isMinimized());
    QCOMPARE(form_variable(QStringLiteral("Tfrm_h_chong")), w);
    frm_main->menu_click(QStringLiteral("m_911701"));
    QVERIFY(!sub->isMinimized());
    QCOMPARE(form_variable(QStringLiteral("Tfrm_h_chong")), w);
    // The typed text survives, so the item restored the old window with its contents and did not
    // build a fresh one.
    QCOMPARE(w->edit_card->text(), QStringLiteral("A001"));
    QCOMPARE(w->edit_name->text(), QStringLiteral("zhang"));
}

// The about box and the licence viewer are modal, so menu_click() does not return while they are
// open. Timers queued beforehand carry out the steps inside the dialogs' event loops and copy out
// what is checked afterwards.
void TestCoreMainWindow::aboutBoxShowsLicence()
{
    // The viewer reads readme.txt from the installation folder, so the file is put there first.
    // QFile::copy() does not overwrite and would fail if one were already present.
    QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/readme.txt"),
        QDir(m_prog->dir()).filePath(QStringLiteral("readme.txt"))));
    QString caption, licence, viewerCaption;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<Tfrm_abort *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        // Has to be queued before SpeedButton2 is clicked, because that click blocks until the
        // viewer is closed.
        QTimer::singleShot(0, this, [&, box] {
            auto *viewer = qobject_cast<Tfrm_readme *>(QApplication::activeModalWidget());
            QVERIFY(viewer);
            viewerCaption = viewer->windowTitle();
            licence = viewer->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            viewer->close();
            // The box is closed from a further timer, after the viewer has closed. With the box as
            // its context, the timer is dropped if the box is already gone.
            QTimer::singleShot(0, box, [box] { box->SpeedButton1->click(); });
        });
        box->SpeedButton2->click();
    });
    frm_main->menu_click(QStringLiteral("m_920303"));
    QCOMPARE(caption, QStringLiteral("关于..."));
    QCOMPARE(viewerCaption, QStringLiteral("最终用户许可协议"));
    QVERIFY(licence.contains(QStringLiteral("最终用户许可协议")));
    // The variable of the about box is cleared once the box has closed.
    QVERIFY(!frm_abort);
    QCOMPARE(all_log_rows(), 0);
    QVERIFY(m_log->messages().isEmpty());
}

void TestCoreMainWindow::aboutBoxWithoutLicenceFile()
{
    // The marker tells a viewer that opened empty from a step that never ran: only the former
    // turns it into an empty text.
    QString licence = QStringLiteral("unset");
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<Tfrm_abort *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QTimer::singleShot(0, this, [&, box] {
            auto *viewer = qobject_cast<Tfrm_readme *>(QApplication::activeModalWidget());
            QVERIFY(viewer);
            licence = viewer->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            viewer->close();
            QTimer::singleShot(0, box, [box] { box->close(); });
        });
        box->SpeedButton2->click();
    });
    frm_main->menu_click(QStringLiteral("m_920303"));
    QCOMPARE(licence, QString()); // the viewer opened empty after the error
    const QList<Message> m = m_log->messages();
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].icon, QStringLiteral("error"));
    QVERIFY(m[0].text.contains(QStringLiteral("readme.txt")));
}

void TestCoreMainWindow::helpAndWebPage()
{
    // Without the help file the command shows an error naming it and passes nothing to the
    // desktop.
    frm_main->menu_click(QStringLiteral("m_920301"));
    QCOMPARE(m_log->messages().size(), 1);
    QVERIFY(m_log->messages()[0].text.contains(QStringLiteral("zantrel_q7.chm")));
    QVERIFY(desktop::recorded_requests().isEmpty());

    QFile help(Tfrm_main::helpFilePath());
    // An empty file is enough, since the test double records the request and the content is never
    // read.
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    m_log->clear();
    frm_main->menu_click(QStringLiteral("m_920301"));
    frm_main->menu_click(QStringLiteral("m_920302"));
    // The requests appear in the order of the clicks, the help file first and then the web page.
    QCOMPARE(desktop::recorded_requests(),
        (QStringList { QStringLiteral("open ") + QFileInfo(help).absoluteFilePath(),
            QStringLiteral("url ") + Tfrm_main::webAddress() }));
    QVERIFY(m_log->messages().isEmpty());
    QCOMPARE(all_log_rows(), 0);
}

// Walks through three outcomes: the question refused, confirmed without the administration
// program, and confirmed with it in place. Only the last may end the program.
void TestCoreMainWindow::newAccountSet()
{
    const QString question = QStringLiteral("新增帐套会关闭当前系统。确定新增帐套吗？");
    m_log->setAnswers(QStringLiteral("no"));
    frm_main->menu_click(QStringLiteral("m_910101"));
    QCOMPARE(m_log->texts(), QStringList { question });
    QCOMPARE(m_log->messages()[0].caption, QStringLiteral("Ostrel系列软件"));
    QVERIFY(frm_main->isVisible());

    // The administration program is missing: say so and keep running.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    frm_main->menu_click(QStringLiteral("m_910101"));
    // The question and the error that names the absent program.
    QCOMPARE(m_log->messages().size(), 2);
    QVERIFY(m_log->messages()[1].text.contains(QStringLiteral("Pellgrane")));
    QCOMPARE(m_log->messages()[1].icon, QStringLiteral("error"));
    QVERIFY(frm_main->isVisible());
    QVERIFY(!terminate_requested());
    QVERIFY(desktop::recorded_requests().isEmpty());

    QFile admin(QDir(m_prog->dir()).filePath(QStringLiteral("Pellgrane")));
    QVERIFY(admin.open(QIODevice::WriteOnly));
    admin.write("#!/bin/sh\n");
    admin.close();
    // The program must be executable and not merely present, so the owner's execute bit is added
    // to the small script.
    admin.setPermissions(admin.permissions() | QFileDevice::ExeOwner);
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    frm_main->menu_click(QStringLiteral("m_910101"));
    QCOMPARE(
        desktop::recorded_requests(), QStringList { QStringLiteral("start ") + QFileInfo(admin).absoluteFilePath() });
    // Ending shows as a request flag and a hidden main window, so the test process itself keeps
    // running.
    QVERIFY(terminate_requested());
    QVERIFY(!frm_main->isVisible());
    QCOMPARE(all_log_rows(), 0);
}

void TestCoreMainWindow::printerSetupAndExit()
{
    // Queued before the command because the setup dialog is modal. Where no dialog appears,
    // findChild() returns null and the timer does nothing.
    QTimer::singleShot(0, this, [] {
        if (auto *dlg = frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")))
            dlg->reject();
    });
    frm_main->menu_click(QStringLiteral("m_910106"));
    QCOMPARE(log_rows(QStringLiteral("打印机设置")), 1);
    const QList<Message> m = m_log->messages();
    report::PrintFailure why;
    // Asks for the printers again to learn the reason on this machine, so the expected text fits
    // both a missing printer and a missing print service.
    report::installedPrinters(&why);
    if (!m.isEmpty()) { // a machine without a printer or without a print service: told why, as 打印 tells it
        QVERIFY(why);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].text, report::printerSetupFailureText(why));
        if (why.kind == report::PrintFailure::NoPrinter)
            QCOMPARE(m[0].text, QStringLiteral("没有找到打印机，请检查打印机是否已安装或联机！"));
        QCOMPARE(m[0].caption, QStringLiteral("提示"));
        QCOMPARE(m[0].icon, QStringLiteral("error"));
    }
    // If no dialog ran an event loop, the timer is still waiting; it fires here, before the next
    // command closes the main window.
    QTest::qWait(10);

    frm_main->menu_click(QStringLiteral("m_910111"));
    QCOMPARE(log_rows(QStringLiteral("退出系统")), 1);
    QVERIFY(!frm_main->isVisible());
    QVERIFY(terminate_requested());
}

void TestCoreMainWindow::navigationPanel()
{
    QVERIFY(frm_daohang);
    auto *frame = qobject_cast<QMdiSubWindow *>(frm_daohang->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(0, 0, 926, 587));
    QCOMPARE(frm_daohang->windowTitle(), QStringLiteral("导航"));
    QVERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_cg"))->isVisible());

    auto *bt_ck = frm_daohang->findChild<QToolButton *>(QStringLiteral("bt_ck"));
    QCOMPARE(bt_ck->text(), QStringLiteral("  仓库管理    "));
    // A section button shows its own panel, hides the previous one and puts its caption into the
    // label.
    bt_ck->click();
    QVERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_ck"))->isVisible());
    QVERIFY(!frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_cg"))->isVisible());
    QCOMPARE(frm_daohang->findChild<QLabel *>(QStringLiteral("lb_ck"))->text(), QStringLiteral("  仓库管理    "));

    // Every button runs an existing menu item and follows its enabled state.
    const auto buttons = frm_daohang->findChildren<QToolButton *>();
    int commands = 0;
    QSet<QString> items;
    for (QToolButton *b : buttons) {
        // The menu_item property names the item a button runs. Buttons without it, such as those
        // that switch sections, are not counted.
        const QString item = b->property("menu_item").toString();
        if (item.isEmpty())
            continue;
        ++commands;
        items.insert(item);
        QVERIFY2(frm_main->menuAction(item), qPrintable(item));
        QCOMPARE(b->isEnabled(), frm_main->menuAction(item)->isEnabled());
    }
    QCOMPARE(commands, 74);
    // 74 buttons share 59 items, so some items can be reached from more than one button.
    QCOMPARE(items.size(), 59);

    // Two buttons of one item open the one window, each with its log row.
    register_test_forms();
    // Both buttons stand for the transfer report: two clicks write two rows but leave one window.
    auto *b19 = frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton19"));
    auto *b46 = frm_daohang->findChild<QToolButton *>(QStringLiteral("SpeedButton46"));
    QVERIFY(b19->isEnabled() && b46->isEnabled());
    b19->click();
    b46->click();
    QCOMPARE(log_rows(QStringLiteral("调拨报表")), 2);
    QCOMPARE(open_instances(QStringLiteral("Tfrm_jxc_kc_dbrep")), 1);

    // Closed and brought back by the main window's button: a fresh panel.
    QPointer<Tfrm_daohang> old = frm_daohang;
    // Closing deletes the panel and clears frm_daohang, so the button below has to create a new
    // one.
    frame->close();
    QTRY_VERIFY(!old);
    QVERIFY(!frm_daohang);
    frm_main->findChild<QToolButton *>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(frm_daohang);
    QCOMPARE(frm_daohang->parentWidget()->geometry(), QRect(0, 0, 926, 587));
    // The new panel starts with its first section again, although the old one was left on
    // Panel_ck.
    QVERIFY(frm_daohang->findChild<QWidget *>(QStringLiteral("Panel_cg"))->isVisible());
}

// Saves pictures of the login dialog and the main window to a screenshots folder beside the one
// that holds the test program.
void TestCoreMainWindow::screenshots()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    {
        // The inner block destroys the login dialog before the main window is captured.
        Tfrm_denglu dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.combox_dbname->setCurrentIndex(0);
        QVERIFY(dlg.grab().save(dir + QStringLiteral("/login.png")));
    }
    // The status texts are written by hand because this test never passes through the login
    // dialog.
    frm_main->setStatusPanel(0, QStringLiteral("操作员：系统管理员[总部]"));
    frm_main->setStatusPanel(2, QStringLiteral("业务日期：") + QDate::currentDate().toString(Qt::ISODate));
    frm_main->setStatusPanel(3, QStringLiteral("帐套信息：yanshi"));
    frm_main->resize(1100, 720);
    // Gives the resized window time to lay itself out and repaint before it is captured.
    QTest::qWait(50);
    QVERIFY(frm_main->grab().save(dir + QStringLiteral("/main.png")));
    frm_daohang->findChild<QToolButton *>(QStringLiteral("bt_zl"))->click();
    QTest::qWait(20);
    QVERIFY(frm_main->grab().save(dir + QStringLiteral("/main-zl.png")));
}

QTEST_MAIN(TestCoreMainWindow)
#include "tst_core_mainwindow.moc"
