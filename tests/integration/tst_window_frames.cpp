// Every window of the programs carries the programs' own icon, and every
// dialog offers the window manager neither minimise nor maximise: the
// login dialogs, the server, backup, restore and about dialogs, a question
// box, the toolkit's file dialog, each menu window's MDI sub-window of the
// trading program (its title bar drawn with our icon, not the toolkit's
// logo) and the column-settings dialog each of them opens. The programs'
// set-up is done as their main functions do it.
// Under X11 (the _x11 copy runs under xvfb-run) the window manager's view
// is read back from the windows' properties: _MOTIF_WM_HINTS (the window
// functions) and _NET_WM_ICON (the icon's pixels).
#include "admin/ServerDialogs.h"
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "admin/TFrm_system_About.h"
#include "admin/TFrm_system_Denglu.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "platform/MessageService.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"
#include "support/DemoSession.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"
#include "tools/zqsetup/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace {

xcb_connection_t *x11()
{
    auto *x = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
}

// A window property as 32-bit items; empty when the window has none.
QList<quint32> property(QWidget *w, const char *name)
{
    xcb_connection_t *c = x11();
    xcb_intern_atom_reply_t *a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr);
    if (!a)
        return {};
    const xcb_atom_t atom = a->atom;
    free(a);
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(w->winId()), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
    if (!r)
        return {};
    QList<quint32> out;
    if (r->format == 32) {
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
        out = QList<quint32>(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

// The share of an image's pixels near a colour.
double share(const QImage &img, QColor colour)
{
    int near = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            near += qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green()) + qAbs(p.blue() - colour.blue()) < 40;
        }
    return img.isNull() ? 0 : double(near) / (img.width() * img.height());
}

const QColor kOurBlue(0x1f, 0x4e, 0x9c);
const QColor kToolkitGreen(0x41, 0xcd, 0x52); // the toolkit's logo

// What the window manager and the clerk see of a top-level window.
void checkWindow(QWidget *w, bool dialog)
{
    const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle();
    QVERIFY2(w->windowIcon().cacheKey() == program_windows::program_icon().cacheKey(), qPrintable(name));
    if (dialog) {
        QVERIFY2(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)), qPrintable(name));
        // No label cut short: each is given at least the room it asks for.
        for (QLabel *l : w->findChildren<QLabel *>()) {
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            const bool fits = l->wordWrap() ? l->height() >= l->heightForWidth(l->width()) : l->width() >= l->sizeHint().width();
            QVERIFY2(fits, qPrintable(name + QStringLiteral(": ") + l->text()));
        }
    }
    if (!x11())
        return;
    if (dialog) {
        const QList<quint32> hints = property(w, "_MOTIF_WM_HINTS");
        QVERIFY2(hints.size() >= 3, qPrintable(name));
        // Lists left out are read as "everything" by window managers.
        QVERIFY2(hints[0] & program_windows::FunctionsGiven, qPrintable(name + QStringLiteral(": no list of functions")));
        QVERIFY2(hints[0] & program_windows::DecorationsGiven, qPrintable(name + QStringLiteral(": no list of buttons")));
        QVERIFY2(!(hints[1] & (program_windows::Minimize | program_windows::Maximize)), qPrintable(name));
        QVERIFY2(!(hints[2] & (program_windows::MinimizeButton | program_windows::MaximizeButton)), qPrintable(name));
        QVERIFY2(hints[1] & program_windows::Move, qPrintable(name));
        QCOMPARE(bool(hints[1] & program_windows::Close), w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }
    // _NET_WM_ICON: width, height, then ARGB pixels, for each size; the 32 × 32 one is ours.
    const QList<quint32> icon = property(w, "_NET_WM_ICON");
    const QImage ours = program_windows::program_icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    bool found = false;
    for (qsizetype i = 0; i + 2 <= icon.size() && !found;) {
        const quint32 width = icon[i], height = icon[i + 1];
        if (width == 32 && height == 32 && i + 2 + 32 * 32 <= icon.size()) {
            found = true;
            for (int p = 0; p < 32 * 32 && found; ++p)
                found = icon[i + 2 + p] == ours.pixel(p % 32, p / 32);
        }
        i += 2 + qsizetype(width) * height;
    }
    QVERIFY2(found, qPrintable(name + QStringLiteral(": not our icon")));
}

} // namespace

class TstWindowFrames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir;

private slots:
    void initTestCase()
    {
        // As the programs' main functions do.
        install_qt_translations();
        program_windows::install();
        menuwindows::register_all_forms();
        demosession::log_messages(m_tmp.filePath(QStringLiteral("messages.log")));
        m_dir = m_tmp.filePath(QStringLiteral("install"));
        demosession::install(m_dir, demosession::demo_options());
        // The login dialog is one of the dialogs looked at.
        demosession::log_in({}, [](Tfrm_denglu *dlg) { checkWindow(dlg, true); });
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(false);
        if (QTest::currentTestFailed())
            return;
        checkWindow(frm_main, false);
    }

    void cleanupTestCase()
    {
        demosession::finish();
        demosession::forget_environment();
    }

    void cleanup() { FormRegistry::instance().closeAll(); }

    // The administration program's dialogs, a question box and the toolkit's file dialog.
    void dialogs_data()
    {
        QTest::addColumn<int>("which");
        const char *names[] = {"TFrm_system_Denglu", "TFrm_system_denglu_server", "Tfrm_server_set", "TFrm_Data_BeiFen",
                               "TFrm_Data_HuiFu", "TFrm_system_About", "question box", "file dialog"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void dialogs()
    {
        QFETCH(int, which);
        std::unique_ptr<QDialog> d;
        switch (which) {
        case 0: d = std::make_unique<TFrm_system_Denglu>(m_dir); break;
        case 1: d = std::make_unique<TFrm_system_denglu_server>(m_dir); break;
        case 2: d = std::make_unique<Tfrm_server_set>(m_dir); break;
        case 3: d = std::make_unique<TFrm_Data_BeiFen>(); break;
        case 4: d = std::make_unique<TFrm_Data_HuiFu>(); break;
        case 5: d = std::make_unique<TFrm_system_About>(); break;
        case 6: d = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("系统配置"), QStringLiteral("确认删除吗？"),
                                                  QMessageBox::Yes | QMessageBox::No);
            break;
        default: d = std::make_unique<QFileDialog>(nullptr, QStringLiteral("导出")); break;
        }
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        checkWindow(d.get(), true);
        d->hide();
    }

    // Each menu window of the trading program: its sub-window's title bar
    // shows our icon; its column-settings dialog, where it has one, too.
    void menuWindows_data() { menuwindows::add_rows(); }
    void menuWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        menuwindows::open(item);
        QMdiSubWindow *sub = nullptr;
        QTRY_VERIFY((sub = FormRegistry::instance().subWindowOf(cls)) && sub->isVisible());
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        opt.titleBarFlags = sub->windowFlags();
        opt.titleBarState = int(sub->windowState());
        opt.subControls = QStyle::SC_TitleBarSysMenu;
        opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
        const QRect iconRect = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarSysMenu, sub);
        QVERIFY(!iconRect.isEmpty());
        const QImage drawn = sub->grab(iconRect).toImage();
        QVERIFY2(share(drawn, kOurBlue) > 0.2, qPrintable(cls));
        QCOMPARE(share(drawn, kToolkitGreen), 0.0);
        QWidget *form = sub->widget();
        auto *set = form ? form->findChild<QToolButton *>(QStringLiteral("tb_set")) : nullptr;
        if (set && set->isVisible() && set->isEnabled())
            windowwalk::while_shown([&] { QTest::mouseClick(set, Qt::LeftButton); }, [](QDialog *d) { checkWindow(d, true); }, true);
    }
};

QTEST_MAIN(TstWindowFrames)
#include "tst_window_frames.moc"
