/*
 * Builds the administration program's main window: an MDI area, a two-panel status bar and a menu
 * bar whose commands open modal dialogs. The status labels must exist before a resize event
 * arrives, because the resize handler sets the width of the first one. The first show, not the
 * constructor, reads the configuration into the shared admin globals, so code that needs the
 * server, user or password has to run after that. Closing the window closes the data module's list
 * and connections before the base class handles the event.
 */
#include "admin/TFrm_Pellgrane.h"

#include "admin/AdminGlobals.h"
#include "admin/OperatorDialogs.h"

#include "admin/ServerDialogs.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_setup_data.h"
#include "admin/TFrm_system_About.h"
#include "common/ConfigIni.h"
#include "common/PasswordCipher.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QUrl>

TFrm_Pellgrane::TFrm_Pellgrane(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrm_Pellgrane"));
    setWindowTitle(QStringLiteral("Zantrel系列软件【系统设置】"));
    admin::g().start_date = QDate::currentDate();
    // The web menu item calls through this member when it is clicked, so a replacement assigned
    // after construction still takes effect.
    urlOpener = [](const QUrl &u) { QDesktopServices::openUrl(u); };

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);

    m_status1 = new QLabel(QStringLiteral("◇就绪。"), this);
    m_status1->setObjectName(QStringLiteral("StatusPanel1"));
    m_status2 = new QLabel(QStringLiteral("电话：400-800-6600"), this);
    m_status2->setObjectName(QStringLiteral("StatusPanel2"));
    m_status2->setFixedWidth(168);
    statusBar()->addWidget(m_status1);
    statusBar()->addWidget(m_status2);
    statusBar()->setSizeGripEnabled(false);
    buildMenu();
    resize(1024, 700);
}

TFrm_Pellgrane::~TFrm_Pellgrane() = default;

QLabel *TFrm_Pellgrane::statusPanel(int i) const
{
    // Index 0 gives the first panel; any other value, negative ones included, gives the second.
    return i == 0 ? m_status1 : m_status2;
}

void TFrm_Pellgrane::buildMenu()
{
    // The menu owns the action, while the window is the connection's context, so the slot is
    // disconnected when the window is destroyed. The action is returned for callers that keep it
    // or give it a shortcut.
    auto add = [this](QMenu *menu, const QString &objectName, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(objectName);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *sys = menuBar()->addMenu(QStringLiteral("系统(&A)"));
    sys->setObjectName(QStringLiteral("N_system"));
    add(sys, QStringLiteral("N_exit"), QStringLiteral("&1.退出(&X)"), [this] { close(); });

    QMenu *sets = menuBar()->addMenu(QStringLiteral("帐套设置(&B)"));
    sets->setObjectName(QStringLiteral("N_zhtao"));
    Action_setup = add(sets, QStringLiteral("Action_setup"), QStringLiteral("&1.帐套设置"), [this] { openAccountSets(); });
    add(sets, QStringLiteral("N_server"), QStringLiteral("2.服务器设置"), [this] { openServerSettings(); });

    QMenu *data = menuBar()->addMenu(QStringLiteral("数据管理(&C)"));
    data->setObjectName(QStringLiteral("N_data"));
    add(data, QStringLiteral("N_beifen"), QStringLiteral("1.数据备份"), [this] { openBackup(); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("N_help"));
    QAction *contents = add(help, QStringLiteral("HelpContents1"), QStringLiteral("1.帮助主题"), [this] {
        // No help file ships with the program.
        msg::show(this, admin::app_title(), QStringLiteral("没有找到帮助文件。"), msg::Icon::Information);
    });
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    help->addSeparator();
    add(help, QStringLiteral("N_web"), QStringLiteral("2.Dunvik官网"), [this] { urlOpener(QUrl(admin::web_address())); });
    help->addSeparator();
    add(help, QStringLiteral("N_about"), QStringLiteral("3.关于"), [this] { openAbout(); });

    // Actions of the action list that no menu item, button or shortcut uses;
    // those tagged 2 are disabled when the window is created.
    auto action = [this](const QString &name, const QString &text, int tag, auto slot) {
        // No menu owns these actions, so the window is their parent and deletes them.
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setData(tag);
        connect(a, &QAction::triggered, this, slot);
        // Only tag 2 switches an action off: Action_huifu carries 3 and stays enabled.
        if (tag == 2)
            a->setEnabled(false);
        return a;
    };
    Action_caozuo = action(QStringLiteral("Action_caozuo"), QStringLiteral("&1.操作员维护"), 2, [this] {
        (new TFrm_CaoZuoy_WH(this))->exec();
    });
    Action_quanxian = action(QStringLiteral("Action_quanxian"), QStringLiteral("&2.权限设置"), 2, [this] {
        TFrm_QuanXian dlg(this);
        dlg.exec();
    });
    Action_qingchu = action(QStringLiteral("Action_qingchu"), QStringLiteral("&3.清除业务数据"), 2, [] {
        TFrm_Shuju_QingchuYewuShuju dlg(nullptr);
        dlg.exec();
    });
    Action_jiezhuan = action(QStringLiteral("Action_jiezhuan"), QStringLiteral("&2.经营期末结转"), 2, [] {
        TFrm_system_jiezhuan_dialog dlg(nullptr);
        dlg.exec();
    });
    Action_beifen = action(QStringLiteral("Action_beifen"), QStringLiteral("&1.数据备份"), 2, [] {});
    Action_huifu = action(QStringLiteral("Action_huifu"), QStringLiteral("&2.数据恢复"), 3, [] {});
}

void TFrm_Pellgrane::openAccountSets()
{
    auto *w = new TFrm_setup_data(this);
    w->exec();
}

void TFrm_Pellgrane::openServerSettings()
{
    // The install directory comes from the data module when there is one and from install_dir()
    // otherwise, so this dialog can open without a data module.
    Tfrm_server_set dlg(DM_zhtao() ? DM_zhtao()->installDir() : install_dir(), this);
    dlg.exec();
}

void TFrm_Pellgrane::openBackup()
{
    auto *dlg = new TFrm_Data_BeiFen(this);
    dlg->exec();
}

void TFrm_Pellgrane::openAbout()
{
    auto *dlg = new TFrm_system_About(this);
    dlg->exec();
}

void TFrm_Pellgrane::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // A window can receive several show events, for example after being hidden; the flag limits
    // the configuration load and the background setup to the first.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const ConfigIni c = ConfigIni::read(DM_zhtao() ? DM_zhtao()->installDir() : install_dir());
    admin::g().config_server = c.server;
    admin::g().config_user = c.user;
    // A password that cannot be deciphered is replaced by an empty one; the server and user read
    // above are kept and the window still opens.
    try {
        admin::g().config_password = c.password();
    } catch (const CipherError &) {
        admin::g().config_password.clear();
    }
    // The gradient runs vertically over 900 units; beyond that the default pad spread continues
    // the end colour.
    QLinearGradient grad(0, 0, 0, 900);
    grad.setColorAt(0, QColor(0x2a, 0x5c, 0xaa));
    grad.setColorAt(1, QColor(0x0b, 0x25, 0x55));
    m_mdi->setBackground(QBrush(grad));
}

void TFrm_Pellgrane::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    layoutStatus();
}

void TFrm_Pellgrane::layoutStatus()
{
    // Leaves 450 pixels for the rest of the bar: a bar 1024 wide gives this panel 574. Below 450
    // the difference is negative, so qMax holds the width at 0.
    m_status1->setFixedWidth(qMax(0, statusBar()->width() - 450));
}

void TFrm_Pellgrane::closeEvent(QCloseEvent *e)
{
    // Without a data module there is nothing to close, and the window closes normally.
    if (TDM_zhtao *dm = DM_zhtao()) {
        dm->ADOC_SYS.close();
        dm->ADOQuery_zhtao.close();
        dm->ADOC_zhtao.close();
    }
    QMainWindow::closeEvent(e);
}
