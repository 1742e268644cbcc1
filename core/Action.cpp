#include "core/Action.h"

#include "common/PasswordCipher.h"
#include "core/DataModules.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "platform/MessageService.h"

#include <QList>
#include <QThread>

#include <exception>

namespace {

// The units of work the trading program's connection has stored so far (none
// without one: the administration program).
quint64 stored_units()
{
    return DM ? DM->adoc_main.commitCount() : 0;
}

// The command being run: the units stored before it began, and the event
// loop it runs in. A command run inside another from the same loop (a list
// refreshed after its dialog saved) is part of it; one run from a deeper
// loop (a click in a modal dialog the other opened) is a command of its own.
struct Command
{
    quint64 storedBefore = 0;
    int loopLevel = 0;
};
QList<Command> g_commands;

} // namespace

bool run_action(QWidget *parent, const std::function<void()> &command)
{
    const int loopLevel = QThread::currentThread()->loopLevel();
    if (g_commands.isEmpty() || g_commands.last().loopLevel != loopLevel)
        g_commands.append({stored_units(), loopLevel});
    else
        g_commands.append(g_commands.last());
    const quint64 storedBefore = g_commands.last().storedBefore;
    struct Pop
    {
        ~Pop() { g_commands.removeLast(); }
    } pop;
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
    } catch (const db::DbError &e) {
        // A command whose unit of work was stored and whose reading after it
        // met a lost connection (the window showing what it saved) is done:
        // it is told so, never that it was not.
        const bool afterSave = stored_units() != storedBefore && e.isConnectionLost() && e.work() != db::Work::Write;
        msg::standard_error(parent, afterSave ? e.toldAs(db::Work::ReadAfterSave).text() : e.text());
    } catch (const CipherError &e) {
        msg::standard_error(parent, e.text());
    } catch (const std::exception &e) {
        msg::standard_error(parent, QString::fromUtf8(e.what()));
    }
    return false;
}

QString failure_with_reason(const QString &text, const db::DbError &e)
{
    return msg::with_reason(text, e.text());
}
