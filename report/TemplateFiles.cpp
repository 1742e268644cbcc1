/*
 * Maps a template name, typed with either kind of slash and in any case, to a path under a
 * template folder. nameParts splits and checks the name, findTemplateFile follows the parts
 * through the folders on disk, and templatePath falls back to the name as given.
 */
#include "report/TemplateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace report {

QString defaultRepDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rep");
}

namespace {

// "rep\sub\x.frf" becomes "sub" and "x.frf". A lone "rep" is kept as a name. An empty list means
// there is no usable name.
QStringList nameParts(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > 1 && parts.first().compare(QLatin1String("rep"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // ".." would leave the folder: templates come from rep/ only.
    parts.removeAll(QStringLiteral("."));
    if (parts.contains(QStringLiteral("..")))
        return {};
    return parts;
}

} // namespace

QString findTemplateFile(const QString &repDir, const QString &name)
{
    const QStringList parts = nameParts(name);
    if (parts.isEmpty())
        return {};
    QString dir = repDir;
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QString exact = dir + QLatin1Char('/') + parts[i];
        QFileInfo fi(exact);
        // The exact spelling wins over entries differing in case. Every part but the last must be
        // a folder.
        if (fi.exists() && (last ? fi.isFile() : fi.isDir())) {
            dir = exact;
            continue;
        }
        QString found;
        const QDir d(dir);
        const auto filter = last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot;
        for (const QString &entry : d.entryList(filter | QDir::Hidden))
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        if (found.isEmpty())
            return {};
        dir += QLatin1Char('/') + found;
    }
    return dir;
}

QString templatePath(const QString &repDir, const QString &name)
{
    const QString found = findTemplateFile(repDir, name);
    if (!found.isEmpty())
        return found;
    return repDir + QLatin1Char('/') + nameParts(name).join(QLatin1Char('/'));
}

} // namespace report
