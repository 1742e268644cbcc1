/*
 * Manages session autostart entries as .desktop files and keeps nothing in memory. Every call
 * works out the path afresh from the environment, so the functions agree on a file only while
 * those variables stay the same. write() stores the program path through quoteExec() and value()
 * gets it back through unquoteExec(), so a change to one needs the matching change in the other.
 */
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace autostart {

// A variable set to an empty text counts as unset. ZQ_AUTOSTART_DIR is taken as the folder itself,
// while "autostart" is added to XDG_CONFIG_HOME: /tmp/a gives /tmp/a for the first and
// /tmp/a/autostart for the second.
QString folder()
{
    const QString env = qEnvironmentVariable("ZQ_AUTOSTART_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart"));
}

QString entryPath(const QString &name)
{
    return QDir(folder()).filePath(name + QStringLiteral(".desktop"));
}

bool exists(const QString &name)
{
    return QFile::exists(entryPath(name));
}

// Desktop-entry string values escape '\' as "\\"; inside the Exec key a
// quoted argument escapes '"', '`', '$' and '\' with a backslash.
QString quoteExec(const QString &path)
{
    // An empty path is not plain, so it is written as a pair of quotes and not as nothing.
    bool plain = !path.isEmpty();
    for (QChar c : path)
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+,").contains(c)))
            plain = false;
    QString arg;
    if (plain) {
        arg = path;
    } else {
        arg = QStringLiteral("\"");
        for (QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    }
    // A single % starts a field code in an Exec value, so a literal one is doubled.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString escaped;
    // This second layer runs over the finished argument, so it also doubles the backslashes added
    // by the quoting: /opt/a$b becomes "/opt/a\$b" above and "/opt/a\\$b" here.
    for (QChar c : arg) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else
            escaped += c;
    }
    return escaped;
}

// Undoes the layers of quoteExec() in reverse order: string escapes, doubled %, then the quotes.
// Anything after the program, such as arguments, is dropped.
QString unquoteExec(const QString &exec)
{
    QString s;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar n = exec.at(++i);
            s += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            s += exec.at(i);
        }
    }
    s.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!s.startsWith(QLatin1Char('"')))
        return s.section(QLatin1Char(' '), 0, 0);
    QString out;
    for (int i = 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size())
            out += s.at(++i);
        else if (c == QLatin1Char('"'))
            break;
        else
            out += c;
    }
    return out;
}

QString value(const QString &name)
{
    QFile f(entryPath(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The test is on the start of the line, so the TryExec line is not taken for Exec. The first
    // match wins.
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("Exec=")))
            return unquoteExec(line.mid(5));
    return QString();
}

bool write(const QString &name, const QString &programPath)
{
    if (!QDir().mkpath(folder()))
        return false;
    // QSaveFile replaces the old entry only in commit(), so a failed write leaves it as it was;
    // commit() also reports an earlier write error, which is why write() is not checked.
    QSaveFile f(entryPath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString exec = quoteExec(programPath);
    // TryExec holds a bare file path, not a command line, so it gets the string escape for
    // backslashes but no quotes.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name
                         + QStringLiteral("\nExec=") + exec + QStringLiteral("\nTryExec=")
                         + QString(programPath).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                         + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    f.write(text.toUtf8());
    return f.commit();
}

bool remove(const QString &name)
{
    const QString p = entryPath(name);
    return !QFile::exists(p) || QFile::remove(p);
}

} // namespace autostart
