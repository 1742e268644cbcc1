#pragma once

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

// Thrown inside a document unit to give it up without a failure text (the
// command shows its own message afterwards, the stock check's list for
// instance): everything the unit wrote is rolled back.
struct AbandonUnit
{
};

// Runs one command that writes (save, approval, unapproval, a settlement) as
// one unit of work on the account-set connection, through
// db::Connection::runUnit: an engine conflict runs the whole unit again (up
// to five times, logged). Every attempt starts from the number `number`
// showed before, and a unit that fails or is given up puts that number back:
// a number drawn inside it was never stored. A failure writes `failureText`
// with the database's reason into `status`; a committed unit writes
// `successText` (when not empty). Returns whether the unit was committed.
bool run_document_unit(QLineEdit *number, QLabel *status, const QString &failureText,
    const std::function<void()> &work, const QString &successText = QString());
