// Set-up tool for the scripts and the tests: assembles an installation
// folder (config.ini, the account-set containers, then the system database
// and the demonstration account set through the administration program's code).
//   zqsetup demo --install DIR [--server S] [--user U] [--password P] [--dist DIST]
#include "database/DbError.h"
#include "tools/zqsetup/Setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QString usage = QStringLiteral("usage: zqsetup demo --install DIR [--server S] [--user U] [--password P] [--dist DIST]\n");
    if (args.size() < 2 || args.at(1) != QLatin1String("demo")) {
        err << usage;
        return 2;
    }
    QString dir;
    zqsetup::InstallOptions o;
    o.recreate = true; // running it again starts afresh
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (i + 1 >= args.size()) {
            err << usage;
            return 2;
        }
        const QString v = args.at(++i);
        if (a == QLatin1String("--install"))
            dir = v;
        else if (a == QLatin1String("--server"))
            o.server = v;
        else if (a == QLatin1String("--user"))
            o.user = v;
        else if (a == QLatin1String("--password"))
            o.password = v;
        else if (a == QLatin1String("--dist"))
            o.distDir = v;
        else {
            err << usage;
            return 2;
        }
    }
    if (dir.isEmpty()) {
        err << usage;
        return 2;
    }
    dir = QDir(dir).absolutePath();
    try {
        // The administration program's own steps: system database, new set
        // from the template, demonstration data, current mark.
        zqsetup::install_through_administration(dir, o);
    } catch (const zqsetup::SetupError &e) {
        err << "zqsetup: " << e.text() << "\n";
        return 1;
    } catch (const db::DbError &e) {
        err << "zqsetup: " << e.text() << "\n";
        return 1;
    }
    out << "installation folder " << dir << ": account set " << o.accountSetName << " (" << o.dbName << ") on "
        << o.server << "\n";
    return 0;
}
