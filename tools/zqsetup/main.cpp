// Set-up tool for the scripts and the tests: assembles an installation
// folder (config.ini, the system database and the demonstration account set).
#include "common/ConfigIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 4 || args.at(1) != QLatin1String("demo") || args.at(2) != QLatin1String("--install")) {
        err << "usage: zqsetup demo --install DIR\n";
        return 2;
    }
    const QString dir = QDir(args.at(3)).absolutePath();
    QDir().mkpath(dir);
    ConfigIni c;
    c.server = QStringLiteral("(local)");
    c.user = QStringLiteral("sa");
    c.setPassword(QStringLiteral("zantrel"));
    QString e;
    if (!c.write(dir, &e)) {
        err << "cannot write config.ini: " << e << "\n";
        return 1;
    }
    return 0;
}
