// A restore in a process of its own, for the test that kills a restore at
// each of its steps: restore_child <installation> <database> <backup> <step>
// restores the backup into the database with the connection of the
// installation's config.ini and kills itself (SIGKILL, no clean-up of any
// kind) when the restore reaches <step>.
#include "common/ConfigIni.h"
#include "database/DbError.h"
#include "database/backup/BackupContainer.h"

#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5) {
        std::fprintf(stderr, "usage: restore_child <installation> <database> <backup> <step>\n");
        return 2;
    }
    const QString dir = a.at(1), step = a.at(4);
    const ConfigIni c = ConfigIni::read(dir);
    const db::ConnectionParams server{c.server, c.user, c.password(), QString()};
    db::backup::restore_step_hook = [step](const QString &s) {
        if (s == step)
            ::kill(::getpid(), SIGKILL);
    };
    try {
        db::backup::restore_database(server, dir, a.at(2), a.at(3), QStringLiteral("caiwu_Data"), QStringLiteral("x"),
                                     QStringLiteral("caiwu_Log"), QStringLiteral("y"));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
