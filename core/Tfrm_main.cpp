/*
 * Runs the frame around the program's windows: it builds the menu from the menu tables and turns a
 * chosen item into a window, a log row or a system command. Clicks and calls from other windows
 * meet in menu_click, which checks availability and role before openForm or another helper does
 * the work. Menu objects are found again by object name, so buildMenu must run before
 * refreshMenuState and applyRights. Availability drives the enabled state and the role drives
 * visibility, independently of each other. The first showing loads the defaults, and closing
 * requests the end of the program.
 */
#include "core/Tfrm_main.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/MenuTable.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "core/Tfrm_abort.h"
#include "core/Tfrm_daohang.h"
#include "database/DbError.h"
#include "platform/Desktop.h"
#include "platform/MessageService.h"
#include "platform/TreeLoader.h"
#include "report/PrinterChoice.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <exception>

Tfrm_main *frm_main = nullptr;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

Tfrm_main::Tfrm_main(QWidget *parent)
    : QMainWindow(parent)
{
    frm_main = this;
    setObjectName(QStringLiteral("frm_main"));
    // The code trees of every window (outlets, categories, areas, income
    // and expense) take their node images from this list.
    tree_loader::set_image_list(tree_loader::default_image_list());
    setWindowTitle(QStringLiteral("ZantrelQ7Merxon"));
    resize(1100, 760);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("Image1"));
    // When a window closes, the one used before it comes in front (a list
    // after its record dialog), not the first one opened (the navigation panel).
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    QLinearGradient g(0, 0, 0, 900);
    g.setColorAt(0, QColor(0x2b, 0x5f, 0x9e));
    g.setColorAt(1, QColor(0xb8, 0xd4, 0xf0));
    m_area->setBackground(g);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    FormRegistry::instance().setMdiArea(m_area);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    // Position i here is the panel number setStatusPanel takes; the widths add up to 900, within
    // the starting width of 1100.
    const int widths[] = { 200, 0, 200, 400, 100 };
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        l->setFixedWidth(widths[i]);
        if (widths[i] == 0)
            l->setContentsMargins(0, 0, 0, 0);
        bar->addWidget(l);
        m_panels << l;
    }

    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BitBtn1->setToolTip(QStringLiteral("导航"));
    BitBtn1->setAutoRaise(true);
    connect(BitBtn1, &QToolButton::clicked, this, &Tfrm_main::BitBtn1Click);

    buildMenu();
    menuBar()->setCornerWidget(BitBtn1, Qt::TopRightCorner);
    // A window class registered or removed later changes its menu item at once, without the menu
    // being built again.
    connect(&FormRegistry::instance(), &FormRegistry::registered, this, &Tfrm_main::refreshMenuState);
    connect(&FormRegistry::instance(), &FormRegistry::removed, this, &Tfrm_main::refreshMenuState);
    refreshMenuState();
}

// The registry and the global are cleared only while they still point at this window, so one
// created later keeps its own entries.
Tfrm_main::~Tfrm_main()
{
    if (FormRegistry::instance().mdiArea() == m_area)
        FormRegistry::instance().setMdiArea(nullptr);
    if (frm_main == this)
        frm_main = nullptr;
}

// Builds the groups first and the items second. The group table must list a parent before its
// sub-groups: the parent is looked up among the groups already made, and one not found puts the
// sub-group on the menu bar.
void Tfrm_main::buildMenu()
{
    QHash<QString, QMenu *> groups;
    QHash<QMenu *, QMenu *> pendingSubGroups; // sub-group -> its parent, placed before its first item
    for (const MenuGroup &g : menu_groups()) {
        QMenu *parentMenu = groups.value(QLatin1String(g.parent));
        QMenu *m = nullptr;
        if (parentMenu) {
            m = new QMenu(u8(g.caption), parentMenu);
            pendingSubGroups.insert(m, parentMenu);
        } else {
            m = menuBar()->addMenu(u8(g.caption));
        }
        m->setObjectName(QLatin1String(g.name));
        m->menuAction()->setVisible(g.visible);
        groups.insert(QLatin1String(g.name), m);
    }
    for (const MenuItem &i : menu_items()) {
        QMenu *m = groups.value(QLatin1String(i.group));
        // take() hands out a waiting sub-group once, so it joins its parent at the position of its
        // first item; a sub-group without items is left unattached.
        if (QMenu *parentMenu = pendingSubGroups.take(m))
            parentMenu->addMenu(m);
        auto *a = new QAction(u8(i.caption), this);
        a->setObjectName(QLatin1String(i.name));
        a->setVisible(i.visible);
        const QString name = QLatin1String(i.name);
        connect(a, &QAction::triggered, this, [this, name] { menu_click(name); });
        m->addAction(a);
    }
}

QAction *Tfrm_main::menuAction(const QString &itemName) const
{
    return findChild<QAction *>(itemName);
}

QMenu *Tfrm_main::menuGroup(const QString &groupName) const
{
    return findChild<QMenu *>(groupName);
}

// Can run again at any time, as both outcomes are written out in full. Items without a window
// class are skipped and keep their state.
void Tfrm_main::refreshMenuState()
{
    for (const MenuItem &i : menu_items()) {
        QAction *a = menuAction(QLatin1String(i.name));
        if (!a || !*i.formClass)
            continue;
        const bool available = form_registered(QLatin1String(i.formClass));
        a->setEnabled(available);
        a->setStatusTip(available ? QString() : menu_unavailable_tip());
        a->setToolTip(available ? a->text() : menu_unavailable_tip());
    }
}

void Tfrm_main::applyRights()
{
    // Starts from the table's flag, not from what is shown now, so a later login with a wider role
    // gets its items back.
    for (const MenuItem &i : menu_items())
        if (QAction *a = menuAction(QLatin1String(i.name)))
            a->setVisible(i.visible && rights::item_granted(i));
    // A group stays only while it holds a shown item; sub-groups first.
    const QList<MenuGroup> &groups = menu_groups();
    // Walks the table backwards because parents stand before their sub-groups: a sub-group's own
    // entry is hidden first, and the parent then counts it as not shown. A sub-group with all its
    // items hidden can thus empty its parent too.
    for (auto g = groups.crbegin(); g != groups.crend(); ++g) {
        QMenu *m = menuGroup(QLatin1String(g->name));
        if (!m)
            continue;
        bool any = false;
        for (QAction *a : m->actions())
            any = any || (a->isVisible() && !a->isSeparator());
        m->menuAction()->setVisible(g->visible && any);
    }
}

void Tfrm_main::setStatusPanel(int index, const QString &text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

QString Tfrm_main::statusPanel(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

// An unknown name and an unregistered window return silently, a missing right is told to the
// operator, and then the command runs. The three Open commands differ in when the log row is
// written: before the window, after it, or not at all.
void Tfrm_main::menu_click(const QString &itemName)
{
    const MenuItem *i = find_menu_item(itemName);
    if (!i)
        return;
    if (*i->formClass && !form_registered(QLatin1String(i->formClass)))
        return; // not available yet; the item is disabled
    if (!rights::item_granted(*i)) {
        // Reached without the menu (another window's command): the role decides all the same.
        rights::refuse(this, u8(i->caption));
        return;
    }
    switch (i->command) {
    case MenuCommand::Open:
        openForm(QLatin1String(i->formClass), u8(i->logText), false);
        break;
    case MenuCommand::OpenLogAfter:
        openForm(QLatin1String(i->formClass), u8(i->logText), true);
        break;
    case MenuCommand::OpenNoLog:
        openForm(QLatin1String(i->formClass), QString(), false);
        break;
    case MenuCommand::NewAccountSet:
        newAccountSet();
        break;
    case MenuCommand::PrinterSetup:
        printerSetup();
        break;
    case MenuCommand::Exit:
        // The program ends whatever happens to its log row: with the server
        // away the operator could not leave otherwise. A session lost since
        // the last command is opened again once for the row.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            try {
                write_log(QStringLiteral("退出系统"));
                // Leaves the retry loop, not the switch, so close() below still runs.
                break;
            } catch (const db::DbError &e) {
                // A lost connection on attempt 1 falls through to attempt 2; another error, or a
                // second loss, is noted as a warning and ends the loop.
                if (e.kind() != db::DbError::Kind::ConnectionLost || attempt == 2) {
                    qWarning("exit not logged: %s", qPrintable(e.text()));
                    break;
                }
            } catch (const std::exception &e) {
                qWarning("exit not logged: %s", e.what());
                break;
            }
        }
        close();
        break;
    case MenuCommand::Help:
        openHelp();
        break;
    case MenuCommand::WebPage:
        openWebPage();
        break;
    case MenuCommand::About:
        about();
        break;
    case MenuCommand::None:
        break;
    }
}

void Tfrm_main::N21Click()
{
    // No menu item leads here, so the availability check of menu_click is made by hand; for an
    // unregistered window nothing happens.
    if (form_registered(QStringLiteral("Tfrm_rep_lirun_pici_mx")))
        openForm(QStringLiteral("Tfrm_rep_lirun_pici_mx"), QStringLiteral("先进先出明细表"), false);
}

// Opens a window and writes its log row inside one run_action. With logAfter a failing row comes
// too late to stop the window, which is already open; an empty logText writes no row.
void Tfrm_main::openForm(const QString &formClass, const QString &logText, bool logAfter)
{
    run_action(this, [&] {
        try {
            if (!logText.isEmpty() && !logAfter)
                write_log(logText); // a failure here keeps the window closed
            show_form(formClass, this);
            if (!logText.isEmpty() && logAfter)
                write_log(logText);
        } catch (const db::DbError &e) {
            // Opening a window stores none of the operator's work (its log
            // row is the program's own): a fault is told as a read's.
            if (e.toldAs(db::Work::Read).text() == e.text())
                throw;
            // Reached when the read wording differs; where the text is the same, the bare throw
            // above passes on the original object with its full type.
            throw e.toldAs(db::Work::Read);
        }
    });
}

void Tfrm_main::newAccountSet()
{
    if (msg::show(this, QStringLiteral("Ostrel系列软件"), QStringLiteral("新增帐套会关闭当前系统。确定新增帐套吗？"),
            msg::Icon::Question, msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return;
    QString error;
    if (!desktop::start_program(QStringLiteral("Pellgrane"), &error)) {
        // Ending now would leave the operator with neither program.
        msg::error(this, QStringLiteral("提示"),
            QStringLiteral("无法启动帐套管理程序 Pellgrane：%1。本系统继续运行。").arg(error));
        return;
    }
    // Requested before close(), so closeEvent finds the request made and does not repeat it.
    request_terminate();
    close();
}

void Tfrm_main::printerSetup()
{
    // The log row comes first: when it cannot be written, the setup does not open.
    if (!run_action(this, [] { write_log(QStringLiteral("打印机设置")); }))
        return;
    // The system's printers with their page settings; the choice is kept in
    // config.ini and every 打印 and print preview uses it.
    report::openPrinterSetup(this, install_dir());
}

QString Tfrm_main::helpFilePath()
{
    return QDir(install_dir()).filePath(QStringLiteral("zantrel_q7.chm"));
}

QString Tfrm_main::webAddress()
{
    return QStringLiteral("https://www.dunvik.example.com/");
}

void Tfrm_main::openHelp()
{
    QString error;
    if (!desktop::open_file(helpFilePath(), &error))
        msg::information(this, QStringLiteral("提示"), QStringLiteral("帮助文件不存在或无法打开：%1").arg(error));
}

void Tfrm_main::openWebPage()
{
    QString error;
    if (!desktop::open_url(QUrl(webAddress()), &error))
        msg::information(this, QStringLiteral("提示"), error);
}

void Tfrm_main::about()
{
    Tfrm_abort box(this);
    box.exec();
}

void Tfrm_main::BitBtn1Click()
{
    Tfrm_daohang::open(this);
}

// Show events can come again, for instance after the window was hidden; the flag, set before the
// call, keeps FormShow to the first one.
void Tfrm_main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        FormShow();
    }
}

// Fills the program-wide settings and defaults. Without an open connection it returns after
// setting the user id, and the other globals keep their values. An error part way leaves the later
// defaults as they were.
void Tfrm_main::FormShow()
{
    if (cur_userid.isEmpty())
        cur_userid = QStringLiteral("0");
    if (!DM || !DM->adoc_main.isOpen())
        return;
    run_action(this, [] {
        db::Dataset &q = DM->adoq_pub;
        q.close();
        q.open(QStringLiteral("select * from sys_set"));
        // Both flags are read before the helper below reopens the same dataset; an empty sys_set
        // gives false for both.
        use_server_date = !q.isEmpty() && q.value(0, QStringLiteral("bit_server_dt")).toInt() == 1;
        auto_voucher = !q.isEmpty() && q.value(0, QStringLiteral("bit_autopz")).toInt() == 1;
        // Takes the first row, which by the ordering is the lowest autoid: with matching rows 3
        // and 7 the id becomes 3. No row gives an empty id and name.
        auto first = [&q](const QString &sql, QString &id, QString &name) {
            q.close();
            q.open(sql);
            id = q.isEmpty() ? QString() : q.value(0, QStringLiteral("autoid")).toString();
            name = q.isEmpty() ? QString() : q.value(0, QStringLiteral("name")).toString();
        };
        first(QStringLiteral("select autoid,name from zl_hk where bit_en=1 and bit_cg=1 order by autoid"), default_cg_hkid,
            default_cg_hkname);
        first(QStringLiteral("select autoid,name from zl_hk where bit_en=1 and bit_xs=1 order by autoid"), default_xs_hkid,
            default_xs_hkname);
        first(QStringLiteral("select autoid,name from zl_ck where bit_en=1 and bit_cg=1 order by autoid"), default_cg_ckid,
            default_cg_ckname);
        first(QStringLiteral("select autoid,name from zl_ck where bit_en=1 and bit_xs=1 order by autoid"), default_xs_ckid,
            default_xs_ckname);
    });
}

void Tfrm_main::closeEvent(QCloseEvent *event)
{
    // The child windows close with the frame, which asks no question.
    m_area->closeAllSubWindows();
    // Accepted even when a child window refused to close, so the frame goes in any case.
    event->accept();
    if (!terminate_requested())
        request_terminate();
}
