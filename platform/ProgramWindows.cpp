#include "platform/ProgramWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <xcb/xcb.h>

namespace program_windows {
namespace {

QPixmap drawIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x9c));
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);
    // A gold bar under the letter: the ledger line of an account book.
    p.setBrush(QColor(0xf2, 0xb7, 0x05));
    p.drawRect(QRectF(s * 0.22, s * 0.76, s * 0.56, qMax(1.0, s * 0.08)));
    // The "Z" as a path, so that it looks the same whatever fonts the
    // workstation has.
    QPainterPath z;
    z.moveTo(s * 0.24, s * 0.18);
    z.lineTo(s * 0.76, s * 0.18);
    z.lineTo(s * 0.76, s * 0.30);
    z.lineTo(s * 0.42, s * 0.58);
    z.lineTo(s * 0.76, s * 0.58);
    z.lineTo(s * 0.76, s * 0.70);
    z.lineTo(s * 0.24, s * 0.70);
    z.lineTo(s * 0.24, s * 0.58);
    z.lineTo(s * 0.58, s * 0.30);
    z.lineTo(s * 0.24, s * 0.30);
    z.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(z);
    return pm;
}

// _MOTIF_WM_HINTS, the property through which X11 window managers learn
// which buttons and functions a window has.
struct MotifHints
{
    quint32 flags = 0;
    quint32 functions = 0;
    quint32 decorations = 0;
    qint32 inputMode = 0;
    quint32 status = 0;
};
constexpr quint32 kDecorBorder = 0x2, kDecorResizeH = 0x4, kDecorTitle = 0x8, kDecorMenu = 0x10;

// The toolkit lists a window's decorations (which buttons its frame
// shows) only when the window has a close, minimise or maximise box; a
// dialog without a close box (the logins) got no list at all, which
// window managers read as "the full frame", minimise and maximise included.
// Every dialog states both lists here: a frame with a title (and the
// window menu and close box where it has a close box), no minimise or
// maximise button; functions move and resize, close where it may close.
void tellWindowManager(QDialog *d)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    const Qt::WindowFlags f = d->windowFlags();
    MotifHints h;
    h.flags = FunctionsGiven | DecorationsGiven;
    h.functions = Move | Resize | (f.testFlag(Qt::WindowCloseButtonHint) ? Close : 0u);
    h.decorations = kDecorBorder | kDecorResizeH | kDecorTitle
                    | (f.testFlag(Qt::WindowSystemMenuHint) || f.testFlag(Qt::WindowCloseButtonHint) ? kDecorMenu : 0u);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(d->winId()), atom, atom, 32, 5, &h);
    xcb_flush(c);
}

class DialogFrames : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The show event comes before the window is mapped, so the window
        // manager reads the list when it first frames the dialog.
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *d = qobject_cast<QDialog *>(o);
            // A frameless dialog (a splash, a pop-up) keeps having no frame.
            if (d && d->isWindow() && !d->windowFlags().testFlag(Qt::FramelessWindowHint)
                && d->windowType() != Qt::Popup && d->windowType() != Qt::SplashScreen)
                tellWindowManager(d);
        }
        return false;
    }
};

} // namespace

QIcon program_icon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 20, 22, 24, 32, 48, 64, 128, 256})
            i.addPixmap(drawIcon(size));
        return i;
    }();
    return icon;
}

void install()
{
    static DialogFrames *filter = nullptr;
    QApplication::setWindowIcon(program_icon());
    if (!filter) {
        filter = new DialogFrames(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace program_windows
