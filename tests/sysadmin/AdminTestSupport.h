#pragma once
// Shared by the system-administration and master-data list tests: a
// demonstration installation made once per test program and copied afresh
// for every test, the program started on it with the administrator logged
// in, and helpers for modal dialogs and the message log.

#include "core/CoreForms.h"
#include "core/MenuTable.h"
#include "core/Tfrm_main.h"
#include "core/CoreTestSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QTimer>
#include <functional>

namespace admintest {

using coretest::MessageLog;

// The demonstration installation every test starts from (made once).
inline QString template_dir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zqadm-tpl-XXXXXX"));
    static const bool made = [] {
        zqsetup::InstallOptions o; // with demonstration data
        zqsetup::create_installation(dir.path(), o);
        return true;
    }();
    Q_UNUSED(made);
    return dir.path();
}

inline void copy_tree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// A fresh copy of the demonstration installation with the program started.
class Program
{
public:
    Program()
        : m_dir(QDir::tempPath() + QStringLiteral("/zqadm-XXXXXX"))
    {
        copy_tree(template_dir(), m_dir.path());
        qputenv("ZQ_INSTALL_DIR", m_dir.path().toUtf8());
        clear_login_context();
        ok = start_application().offerLogin();
        coretest::set_admin_context();
    }
    ~Program()
    {
        FormRegistry::instance().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finish_application();
        clear_login_context();
        qunsetenv("ZQ_INSTALL_DIR");
    }
    QString dir() const { return m_dir.path(); }
    bool ok = false;

private:
    QTemporaryDir m_dir;
};

inline QVariant scalar(const QString &sql, const QVariantList &binds = {})
{
    return DM->adoc_main.scalar(sql, binds);
}

inline void exec(const QString &sql, const QVariantList &binds = {})
{
    DM->adoc_main.execute(sql, binds);
}

// Runs `fill` on the modal dialog of type T that the next command opens;
// the dialog is rejected afterwards when `fill` left it open.
template<class T>
void on_dialog(const std::function<void(T *)> &fill, bool *seen = nullptr)
{
    QTimer::singleShot(0, [fill, seen] {
        T *d = nullptr;
        for (int i = 0; i < 200 && !d; ++i) {
            d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d)
                QTest::qWait(5);
        }
        if (!d)
            return;
        if (seen)
            *seen = true;
        fill(d);
        if (d->isVisible())
            d->reject();
    });
}

// The last message's text, or empty.
inline QString last_text(const MessageLog &log)
{
    const auto m = log.messages();
    return m.isEmpty() ? QString() : m.last().text;
}

inline QString grab_to(QWidget *w, const QString &name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("ZQ_SCREENSHOT_DIR"));
    const QString path = (dir.isEmpty() ? QDir::tempPath() : dir) + QLatin1Char('/') + name;
    w->grab().save(path);
    return path;
}

} // namespace admintest
