#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
struct MenuItem;

// What a role may reach: the menu items ticked for it in the role window
// (csys_role.role_jxc, ";code" per item) and its ten right flags. Role 1,
// the system role (系统管理员), has every menu item whatever its row says, so
// the administrator can never lock himself out, and it is above every role
// when rights are compared (its flags still come from its row at login).
namespace rights {

extern const char *const kSystemRoleId; // "1"

// The menu codes of a role_jxc text, as whole entries (";910101" holds 910101, not 9101).
QSet<QString> menu_codes(const QString &roleJxc);

// True when the logged-in operator's role has the menu code ("910104"; an
// item's object name "m_910104" is accepted too). Nobody logged in: false.
bool has_menu(const QString &code);

// True when the operator may use the item: its code is ticked for his role,
// or the item is 退出 (ending the program needs no right).
bool item_granted(const MenuItem &item);

// Tells the operator that his role does not have the item (or window) named by `caption`.
void refuse(QWidget *parent, const QString &caption);

// A role's rights as stored: its menu codes and its flags (bit_add ... bit_sheji).
struct RoleRights
{
    QString id;
    QString name;
    QSet<QString> menus;
    QSet<QString> flags; // column names of the flags set to 1
    bool system() const { return id == QLatin1String(kSystemRoleId); }
};

// The flag columns a role window sets, in its order.
const QStringList &flag_columns();
// The caption of a flag column ("bit_add" -> "增加").
QString flag_caption(const QString &column);

// Reads a role's row (an unknown id gives an empty, non-system role).
RoleRights role_rights(const QVariant &roleId);
// The logged-in operator's role, read afresh from csys_role.
RoleRights own_rights();

// What `other` has that `mine` does not, as captions for a message (menu
// names from csys_menu, flag captions); empty when `mine` covers `other`.
// The system role covers every role; only the system role covers it.
QStringList exceeding(const RoleRights &mine, const RoleRights &other);
// exceeding()'s captions for a refusal: at most the first two by name and
// how many there are in all ("新增帐套、系统设置等 76 项"), never the whole
// list in one box.
QString summary(const QStringList &captions);
inline bool covers(const RoleRights &mine, const RoleRights &other)
{
    return exceeding(mine, other).isEmpty();
}

// A role administers operators when it opens 操作员设置 (the system role always does).
bool administers_operators(const RoleRights &r);
// The enabled operators (the system row aside) whose role administers
// operators, by autoid. With `roleId`, that role counts with the menu list
// `roleJxc` instead of its stored one (a change not yet written).
QStringList operator_administrators(const QString &roleId = {}, const QString &roleJxc = {});

} // namespace rights
