/*
 * Runs a command's work in one database unit and turns a given-up or refused unit into a false
 * return.
 */
#include "documents/DocumentUnit.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "database/Connection.h"
#include "database/DbError.h"

#include <QLabel>
#include <QLineEdit>

bool run_document_unit(QLineEdit *number, QLabel *status, const QString &failureText,
    const std::function<void()> &work, const QString &successText)
{
    const QString before = number ? number->text() : QString();
    auto restore = [&] {
        if (number)
            number->setText(before);
    };
    try {
        DM->adoc_main.runUnit([&] {
            // Without this, a rerun would find the rolled-back number in the box, and
            // documentNumber would skip its numbering call.
            restore();
            work();
        });
    } catch (const AbandonUnit &) {
        // The status label stays untouched, keeping text the work wrote.
        restore();
        return false;
    } catch (const db::DbError &e) {
        restore();
        if (status)
            status->setText(failure_with_reason(failureText, e));
        return false;
    }
    if (status && !successText.isEmpty())
        status->setText(successText);
    return true;
}
