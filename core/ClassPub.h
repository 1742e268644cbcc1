#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

class QComboBox;
class QWidget;
namespace db {
class Dataset;
class RowVersions;
}

// Helper routines every window uses for single-value look-ups, list filling,
// code numbering, switching rows on and off, confirmed statements, dates and
// the system log. They run on the shared scratch queries DM->adoq_pub (and
// DM->ADOQ_pub1 for confirm_exec), so a caller reads what it needs from
// adoq_pub before its next helper call. Values travel as bound parameters
// ('?' in the SQL text, values in binds); a failing statement throws
// db::DbError to the caller.

// Field `zhi` of the first row as text; empty when there is no row or the
// value is null.
QString query_value(const QString &sql, const QVariantList &binds = {});
// True when field `rows` of the first row is greater than 0.
bool has_rows(const QString &sql, const QVariantList &binds = {});
// Charges the months of 月均加权法 goods that workstations left marked (a
// busy goods is charged once, later, not at each posting) before a window
// reads a stock value or a cost: nothing a window shows is provisional. The
// reports, the goods list (and so its printout) and the goods dialog call
// it before their reads. A failure is logged and the months stay marked;
// the window's own read that follows tells a fault of the connection.
void charge_marked_months();
// Clears the box (items and text) and adds field `name` of every row; a
// field `code` goes with each item as its record code (lookup::CodeRole).
void fill_combo(QComboBox *box, const QString &sql, const QVariantList &binds = {});
// Asks "真的要执行此操作吗？", then executes the statement. A failure shows
// "执行失败！" and throws SilentAbort so the caller's command ends there.
void confirm_exec(const QString &sql, const QVariantList &binds = {});
// Asks, then switches bit_en of the dataset's current row in `table` (on
// when it is not 1, off otherwise). Reports success or failure; never throws
// for the update itself. With `versions` (those the list read) the row is
// claimed first in the same unit: a row another operator changed or deleted
// since is refused with the reason.
void toggle_bit_en(db::Dataset &ds, const QString &table, db::RowVersions *versions = nullptr);
// The next code after field `maxcode` of the SQL's first row: the number
// plus one, at least three digits ("9" -> "010"); without a code yet "1001"
// for kind "4" (first level) and "001" otherwise.
QString next_code(const QString &sql, const QString &kind, const QVariantList &binds = {});
// The server's present date and time minus `days` (a number as text; "0"
// for the server's present time).
QDateTime server_date_minus(const QString &days);
QDateTime local_now();
// Year and month of the open accounting period; the server's present year
// and month when no period is open.
QString period_year();
QString period_month();
// The workstation's host name and its first IPv4 address followed by ".".
QString local_host_name();
QString local_host_ip();
// One row of the system log csys_log; the database fills the time.
void write_log(
    const QString &usercode, const QString &username, const QString &host, const QString &ip, const QString &text);
// write_log with the login context and this workstation.
void write_log(const QString &text);

// money_to_capital for windows and reports: an amount too large shows
// "数据太大了，不对吧" and gives an empty text.
QString money_to_capital_checked(double amount, QWidget *parent = nullptr);
