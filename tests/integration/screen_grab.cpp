// screen_grab OUT t1 t2 ...: saves the X server's screen as OUT-<t>.png at t
// milliseconds after the start (for busy-window.sh, while the program it
// looks at is busy and cannot grab itself).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer t;
    t.start();
    for (int i = 2; i < argc; ++i) {
        const qint64 at = QByteArray(argv[i]).toLongLong();
        while (t.elapsed() < at)
            QThread::msleep(10);
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1-%2.png").arg(out).arg(at)))
            return 1;
    }
    return 0;
}
