#pragma once

#include <QDate>
#include <QString>

namespace db {
class DbError;
}

// Program-wide values of the administration program.
namespace admin {

// Caption of the program's message boxes.
inline QString caption() { return QStringLiteral("Zantrel系列软件"); }
// The application title (caption of the plain messages and the standard error box).
inline QString app_title() { return QStringLiteral("系统配置"); }
// The vendor's web page (help menu).
inline QString web_address() { return QStringLiteral("https://www.zantrel.example.com"); }

struct Globals
{
    QDate start_date;          // local date when the main window was created
    QString config_server;     // read from config.ini when the main window is shown
    QString config_user;
    QString config_password;   // deciphered
    QString default_server;    // the server the data module connected with at start
    bool systemDbConnected = false; // the connection has moved to kzv_dataset
    bool backupOptionsShown = false; // the backup dialog's option buttons
    QString current_operator_name;  // never set by the program as built
};

Globals &g();
void reset_globals();

// The text of a database refusal for the owner: for a known reason (a set
// that a program has open, a file that cannot be opened, a file that is not
// a backup) first what to do, in Chinese, then the driver's text.
QString refusal_text(const db::DbError &e);

} // namespace admin
