/*
 * Shows a frameless start window whose buttons launch programs from the install folder, with a
 * notification-area icon whose menu offers the same launches. The constructor sets the launch and
 * address-opening functions, then builds the controls and the tray; program clicks go through
 * start_program, which checks the file before launching it. Showing the window also brings the
 * autostart entries and the tick box into line. Minimising hides the window when there is a
 * notification area and otherwise uses the taskbar. closeSystem takes icon and window away, emits
 * systemClosed and ends the application.
 */
#include "launcher/TForm1.h"

#include "common/ConfigIni.h"
#include "platform/Autostart.h"
#include "platform/MessageService.h"
#include "platform/ProgramWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

namespace {

const QString kCaption = QStringLiteral("Zantrel系列软件");

QIcon launcherIcon()
{
    return program_windows::program_icon();
}

} // namespace

// Held as a replaceable function and asked at two points: for the window type at construction and
// again at each minimising, as the answer can change in between.
std::function<bool()> TForm1::trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | (trayAvailable() ? Qt::Tool : Qt::Window))
{
    setObjectName(QStringLiteral("TForm1"));
    // Qt::Tool keeps the window off the taskbar, where the notification-area icon brings it back.
    setFixedSize(634, 459);
    setWindowIcon(launcherIcon());
    // This step and the next are held as functions, so start_program and the link handler can be
    // given another way to launch or open.
    launcher = [](const QString &program, const QString &workDir) {
        // Detached, so a started program keeps running after the launcher has ended.
        return QProcess::startDetached(program, {}, workDir);
    };
    urlOpener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    buildControls();
    buildTray();
    // Without a primary screen the window is not moved. On a 1920 x 1040 work area at 0,0 the
    // centres are 959,519 and 316,229, so the window moves to 643,290.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TForm1::~TForm1()
{
    if (m_tray)
        m_tray->hide();
}

QString TForm1::webAddress()
{
    return QStringLiteral("https://www.zantrel.example.com");
}

QString TForm1::programFolder() const
{
    // Worked out at the first call and kept; the closing slash lets callers append a file name
    // directly.
    if (m_programFolder.isEmpty()) {
        m_programFolder = QDir::cleanPath(install_dir());
        if (!m_programFolder.endsWith(QLatin1Char('/')))
            m_programFolder += QLatin1Char('/');
    }
    return m_programFolder;
}

QString TForm1::currentFolder()
{
    // Read afresh each time, as the process's current directory can change and need not be the
    // install folder. A root such as / already ends in a slash and gets no second one.
    QString f = QDir::currentPath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

bool TForm1::check_program_file(const QString &fileName)
{
    // The name is looked up as given, with no extension added here; a folder of that name does not
    // count.
    if (QFileInfo(programFolder() + fileName).isFile())
        return true;
    msg::show(nullptr, kCaption, QStringLiteral("找不到执行程序 ") + fileName + QStringLiteral(" 。"), msg::Icon::Error);
    return false;
}

void TForm1::start_program(const QString &fileName)
{
    if (!check_program_file(fileName))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    launcher(programFolder() + fileName, programFolder());
    QApplication::restoreOverrideCursor();
}

// Adds a coloured bar and a flat text button at height y. The bar is 26 high and starts 4 below
// the top of the 34 high button, so it sits centred beside it: for y = 106 it runs from 110 to
// 136, the button from 106 to 140.
QToolButton *TForm1::addProgramButton(const QString &objectName, const QString &caption, const QString &program,
                                      const QColor &bar, int y)
{
    auto *marker = new QFrame(this);
    marker->setGeometry(372, y + 4, 8, 26);
    marker->setStyleSheet(QStringLiteral("background:%1;").arg(bar.name()));
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(388, y, 200, 34);
    b->setStyleSheet(QStringLiteral("QToolButton{color:#10306a;font-size:15px;font-weight:bold;text-align:left;}"
                                    "QToolButton:hover{color:#c00000;}"));
    // An empty program name leaves the button unconnected, for a caller that connects its own
    // slot. The name is captured by value because the click comes after this call has returned.
    if (!program.isEmpty())
        connect(b, &QToolButton::clicked, this, [this, program] { start_program(program); });
    return b;
}

void TForm1::buildControls()
{
    auto label = [this](const QString &text, const QRect &geo, const QString &style) {
        auto *l = new QLabel(text, this);
        l->setGeometry(geo);
        l->setStyleSheet(style);
        return l;
    };

    m_labelMin = label(QStringLiteral("将本窗口最小化[M]…"), QRect(506, 10, 124, 20),
                       QStringLiteral("color:blue;text-decoration:underline;"));
    m_labelMin->setObjectName(QStringLiteral("Label_min"));
    m_labelMin->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the mouse release is caught in eventFilter.
    m_labelMin->installEventFilter(this);
    // The link is no button: its key is a shortcut of the window.
    auto *minKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this);
    minKey->setObjectName(QStringLiteral("Shortcut_min"));
    connect(minKey, &QShortcut::activated, this, &TForm1::minimizeToTray);

    label(QStringLiteral("ZantrelQ7Merxon"), QRect(28, 34, 320, 40),
          QStringLiteral("color:white;font-size:28px;font-weight:bold;"));
    label(QStringLiteral("Ver 6.0"), QRect(30, 76, 120, 20), QStringLiteral("color:#ffe27a;font-size:14px;"));
    label(QStringLiteral("欢迎使用Zantrel进销存管理系统！"), QRect(30, 118, 320, 24),
          QStringLiteral("color:white;font-size:15px;font-weight:bold;"));
    const QStringList slogans = {QStringLiteral("◆ 采购、销售、库存一体化管理"), QStringLiteral("◆ 应收应付、现金银行一目了然"),
                                 QStringLiteral("◆ 多门店、多仓库，数据集中"), QStringLiteral("◆ 单据审核、期末结转规范可靠"),
                                 QStringLiteral("◆ 报表丰富，打印导出随心"), QStringLiteral("◆ 简单易用，轻松上手")};
    for (int i = 0; i < slogans.size(); ++i)
        label(slogans.at(i), QRect(40, 156 + i * 26, 300, 22), QStringLiteral("color:#e8f0ff;font-size:13px;"));

    auto *heading = label(QStringLiteral("  功    能"), QRect(372, 70, 230, 24),
                          QStringLiteral("color:white;background:black;font-size:14px;font-weight:bold;"));
    heading->setObjectName(QStringLiteral("Label_gongneng"));

    addProgramButton(QStringLiteral("SpeedButton1"), QStringLiteral("Pellgrane(&A)"), QStringLiteral("Pellgrane"),
                     QColor(0xe0, 0x40, 0x40), 106);
    addProgramButton(QStringLiteral("SpeedButton2"), QStringLiteral("网络设置(&W)"), QStringLiteral("cliconfg"),
                     QColor(0x30, 0xa0, 0x40), 146);
    addProgramButton(QStringLiteral("SpeedButton3"), QStringLiteral("ZantrelQ7(&C)"), QStringLiteral("ZantrelQ7"),
                     QColor(0x30, 0x60, 0xd0), 186);
    QToolButton *close = addProgramButton(QStringLiteral("SpeedButton5"), QStringLiteral("关闭系统(&X)"), QString(),
                                          QColor(0xf0, 0xa0, 0x20), 226);
    connect(close, &QToolButton::clicked, this, &TForm1::closeSystem);

    m_checkWindows = new QCheckBox(QStringLiteral("下次操作系统启动时显示此屏幕(&W)"), this);
    m_checkWindows->setObjectName(QStringLiteral("CheckBox_windows"));
    m_checkWindows->setCursor(Qt::PointingHandCursor);
    m_checkWindows->setGeometry(372, 290, 250, 22);
    // Connected before the first show, so the setChecked in registerRunValues reaches
    // checkBoxChanged.
    connect(m_checkWindows, &QCheckBox::toggled, this, &TForm1::checkBoxChanged);

    label(QStringLiteral("软件销售商：Zantrel软件各地销售服务中心"), QRect(30, 360, 400, 20),
          QStringLiteral("color:#303030;"));
    m_labelEmail = label(QStringLiteral("欢迎您访问：") + webAddress(), QRect(30, 384, 400, 20),
                         QStringLiteral("color:blue;"));
    m_labelEmail->setObjectName(QStringLiteral("Label_email"));
    m_labelEmail->setCursor(Qt::PointingHandCursor);
    m_labelEmail->installEventFilter(this);
    label(QStringLiteral("联系我们：service@zantrel.example.com"), QRect(30, 408, 400, 20),
          QStringLiteral("color:#303030;"));
}

void TForm1::buildTray()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString &objectName, const QString &text, auto slot) {
        QAction *a = m_popup->addAction(text);
        a->setObjectName(objectName);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("N_pellgrane"), QStringLiteral("Pellgrane(&A)"), [this] { start_program(QStringLiteral("Pellgrane")); });
    item(QStringLiteral("N_wangluo"), QStringLiteral("网络设置(&W)"), [this] { start_program(QStringLiteral("cliconfg")); });
    m_popup->addSeparator();
    item(QStringLiteral("N_zantrel"), QStringLiteral("ZantrelQ7(&B)"), [this] { start_program(QStringLiteral("ZantrelQ7")); });
    m_popup->addSeparator();
    QAction *caiwu = item(QStringLiteral("N_caiwu"), QStringLiteral("OstrelQ7财务(&D)"),
                          [this] { start_program(QStringLiteral("Brimlace")); });
    caiwu->setVisible(false);
    // Hidden with the item above it, which it would divide from the window commands.
    m_popup->addSeparator()->setVisible(false);
    item(QStringLiteral("N_restore"), QStringLiteral("恢复窗口(&H)"), [this] { restoreWindow(); });
    item(QStringLiteral("N_minimize"), QStringLiteral("最小化窗口"), [this] { minimizeToTray(); });
    m_popup->addSeparator();
    item(QStringLiteral("N_close"), QStringLiteral("关闭系统(&X)"), [this] { closeSystem(); });

    // Takes the window's icon, which the constructor has to set before calling buildTray.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(QStringLiteral("Zantrel主控程序"));
    // The right button opens the menu (the platform does that); any
    // activation brings the window forward without showing a hidden one.
    m_tray->setContextMenu(m_popup);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason) {
        if (isVisible()) {
            raise();
            activateWindow();
        }
    });
    m_tray->show();
}

void TForm1::registerRunValues()
{
    const QString folder = currentFolder();
    // Existing entries are left as they are, even when they name another folder.
    for (const QString &name : {QStringLiteral("scktsrvr"), QStringLiteral("kzvserver")})
        if (!autostart::exists(name))
            autostart::write(name, folder + name);
    // A change of the tick (this one included) writes or removes the entry,
    // so an existing entry is first rewritten with the current folder.
    m_checkWindows->setChecked(autostart::exists(QStringLiteral("Tesmora")));
}

void TForm1::checkBoxChanged(bool ticked)
{
    // Failures to write are silent, as with a key that cannot be opened.
    if (ticked)
        autostart::write(QStringLiteral("Tesmora"), currentFolder() + QStringLiteral("Tesmora"));
    else
        autostart::remove(QStringLiteral("Tesmora"));
}

void TForm1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Runs at each show, so also when the window comes back from the notification area.
    registerRunValues();
}

void TForm1::minimizeToTray()
{
    if (trayAvailable()) {
        hide();
        return;
    }
    // No notification area (or it went away): a taskbar button brings the
    // window back.
    if (windowFlags().testFlag(Qt::Tool))
        setWindowFlag(Qt::Tool, false);
    // Changing a window flag hides the window, so this call also has to show it again.
    showMinimized();
}

void TForm1::restoreWindow()
{
    // Brings the window back from both states, hidden or minimised.
    showNormal();
    raise();
    activateWindow();
}

void TForm1::closeSystem()
{
    // Icon and window go first; the signal is emitted before quit(), so directly connected
    // receivers run before the application is asked to end.
    m_tray->hide();
    hide();
    emit systemClosed();
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject *watched, QEvent *e)
{
    // The type is tested first, which makes the cast to QMouseEvent valid. A left-button release
    // on one of the two labels is consumed by returning true; everything else goes to the base
    // class.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (watched == m_labelMin) {
            minimizeToTray();
            return true;
        }
        if (watched == m_labelEmail) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            urlOpener(QUrl(webAddress()));
            QApplication::restoreOverrideCursor();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TForm1::paintEvent(QPaintEvent *)
{
    // The window is 634 x 459, so the strip at the foot takes 110 and the two gradients share the
    // 349 above: 350 wide on the left, 284 on the right. The child controls lie over these areas
    // at fixed coordinates, so a change here has to be matched in buildControls.
    QPainter p(this);
    QLinearGradient left(0, 0, 0, height());
    left.setColorAt(0, QColor(0x1f, 0x4e, 0x9c));
    left.setColorAt(1, QColor(0x0b, 0x25, 0x55));
    p.fillRect(QRect(0, 0, 350, height() - 110), left);
    QLinearGradient right(350, 0, width(), 0);
    right.setColorAt(0, QColor(0xf4, 0xf7, 0xfc));
    right.setColorAt(1, QColor(0xdc, 0xe6, 0xf5));
    p.fillRect(QRect(350, 0, width() - 350, height() - 110), right);
    p.fillRect(QRect(0, height() - 110, width(), 110), QColor(0xee, 0xee, 0xee));
    p.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline reaches one pixel past the rectangle's width and height; without the -1
    // the right and bottom lines would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
