/*
 * Starting a program or opening a file first checks that the target exists, then either appends a
 * line to one process-wide list or hands the target to Qt, as recording() decides at that moment.
 * Refusals return false and fill the caller's error text if a pointer was given; success leaves
 * that text untouched. The list has no lock, so the functions expect to be called from one thread.
 */
#include "platform/Desktop.h"

#include "common/ConfigIni.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace desktop {
namespace {

QStringList &requests()
{
    static QStringList list;
    return list;
}

} // namespace

bool recording()
{
    // Presence alone counts, so the variable set to an empty value also turns recording on.
    if (qEnvironmentVariableIsSet("ZQ_NO_OPEN"))
        return true;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return true;
    // Catches the platform chosen by the -platform argument, which leaves the environment variable
    // unset.
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QStringList recorded_requests()
{
    return requests();
}

void clear_recorded_requests()
{
    requests().clear();
}

bool start_program(const QString &fileName, QString *error)
{
    QString name = fileName;
    // "Tool.EXE" becomes "Tool"; one suffix is cut, whatever its case.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    const QString path = QDir(install_dir()).filePath(name);
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        if (error)
            *error = QStringLiteral("找不到程序 %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!fi.isExecutable()) {
        if (error)
            *error = QStringLiteral("程序 %1 不能执行").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Placed after the checks, so a recording run still refuses a missing or non-executable
    // program.
    if (recording()) {
        requests() << QStringLiteral("start ") + fi.absoluteFilePath();
        return true;
    }
    if (!QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath())) {
        if (error)
            *error = QStringLiteral("程序 %1 启动失败").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool open_file(const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (error)
            *error = QStringLiteral("文件 %1 不存在").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (recording()) {
        requests() << QStringLiteral("open ") + fi.absoluteFilePath();
        return true;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()))) {
        if (error)
            *error = QStringLiteral("没有能打开文件 %1 的程序").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool open_url(const QUrl &url, QString *error)
{
    if (recording()) {
        requests() << QStringLiteral("url ") + url.toString();
        return true;
    }
    if (!QDesktopServices::openUrl(url)) {
        if (error)
            *error = QStringLiteral("无法打开网址 %1").arg(url.toString());
        return false;
    }
    return true;
}

} // namespace desktop
