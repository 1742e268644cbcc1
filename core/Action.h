#pragma once

#include <QString>
#include <functional>

class QWidget;
namespace db {
class DbError;
}

// Ends the current command without a message, like a refused action whose
// message was already shown (confirm_exec's failure, for instance).
struct SilentAbort
{
};

// Runs a window command: a SilentAbort ends it quietly; a database error
// (db::DbError), a password-cipher error or another exception shows its
// text in the standard error box. Returns true when the command ran to its end.
bool run_action(QWidget *parent, const std::function<void()> &command);

// A window's own failure text followed by the reason the database gave, so
// that the operator sees both: "保存失败（原因：…）".
QString failure_with_reason(const QString &text, const db::DbError &e);
