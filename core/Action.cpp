#include "core/Action.h"

#include "common/PasswordCipher.h"
#include "database/DbError.h"
#include "platform/MessageService.h"

#include <exception>

bool run_action(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const SilentAbort &) {
    } catch (const db::DbError &e) {
        msg::standard_error(parent, e.text());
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
