/*
 * Decides what an operator may reach and compares the rights of roles. Two sources feed it:
 * has_menu() and item_granted() use the role values kept for the login, while role_rights(),
 * operator_administrators() and exceeding() query the account set through DM. Both paths turn the
 * stored menu text into a set with menu_codes(), so a code is matched whole and never as part of a
 * longer one. Role 1 is tested before any list is looked at.
 */
#include "core/Rights.h"

#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "core/MenuTable.h"
#include "platform/MessageService.h"

#include <QSqlQuery>

namespace rights {

const char *const kSystemRoleId = "1";

namespace {

struct FlagName
{
    const char *column;
    const char *caption;
};
// The order here is the order of flag_columns(), and so of the columns selected in role_rights()
// and of the captions exceeding() returns.
const FlagName kFlags[] = { { "bit_add", "增加" }, { "bit_edit", "编辑" }, { "bit_del", "删除" },
    { "bit_select", "查看" }, { "bit_excel", "导出" }, { "bit_print", "打印" }, { "bit_colset", "列设置" },
    { "bit_sh", "审核" }, { "bit_shf", "反审核" }, { "bit_sheji", "打印设计" } };

// Turns "m_910104" into "910104", the form stored for roles; a code without the prefix passes
// unchanged.
QString bare_code(const QString &code)
{
    return code.startsWith(QLatin1String("m_")) ? code.mid(2) : code;
}

} // namespace

// ";910101; 910102;" gives the two entries 910101 and 910102: empty parts are skipped, blanks
// trimmed and duplicates merged by the set.
QSet<QString> menu_codes(const QString &roleJxc)
{
    QSet<QString> out;
    for (const QString &e : roleJxc.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString c = e.trimmed();
        if (!c.isEmpty())
            out.insert(c);
    }
    return out;
}

bool has_menu(const QString &code)
{
    if (cur_roleid.isEmpty())
        return false;
    if (cur_roleid == QLatin1String(kSystemRoleId))
        return true;
    return menu_codes(cur_role_jxc).contains(bare_code(code));
}

bool item_granted(const MenuItem &item)
{
    return item.command == MenuCommand::Exit || has_menu(QLatin1String(item.name));
}

void refuse(QWidget *parent, const QString &caption)
{
    msg::information(parent, QStringLiteral("提示"),
        QStringLiteral("您的角色没有“%1”的权限，请与系统管理员联系！").arg(caption));
}

// Built once, on the first call; later calls return the same list.
const QStringList &flag_columns()
{
    static const QStringList cols = [] {
        QStringList c;
        for (const FlagName &f : kFlags)
            c << QLatin1String(f.column);
        return c;
    }();
    return cols;
}

QString flag_caption(const QString &column)
{
    for (const FlagName &f : kFlags)
        if (column == QLatin1String(f.column))
            return QString::fromUtf8(f.caption);
    return column;
}

RoleRights role_rights(const QVariant &roleId)
{
    RoleRights r;
    r.id = roleId.toString();
    if (r.id.isEmpty() || !DM)
        return r;
    QSqlQuery q = DM->adoc_main.exec(
        QStringLiteral("select name,role_jxc,%1 from csys_role where autoid=?").arg(flag_columns().join(',')),
        { roleId });
    if (!q.next()) {
        r.id.clear(); // no such role: nothing, and not the system role either
        return r;
    }
    r.name = q.value(0).toString();
    r.menus = menu_codes(q.value(1).toString());
    // The flags start at column 2, after name and role_jxc, so bit_edit at index 1 is read from
    // column 3. A NULL reads as 0 and leaves the flag unset.
    for (int i = 0; i < flag_columns().size(); ++i)
        if (q.value(2 + i).toInt() == 1)
            r.flags.insert(flag_columns().at(i));
    return r;
}

bool administers_operators(const RoleRights &r)
{
    return r.system() || r.menus.contains(QStringLiteral("910104"));
}

QStringList operator_administrators(const QString &roleId, const QString &roleJxc)
{
    QStringList out;
    if (!DM)
        return out;
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select U.autoid,U.roleid,R.role_jxc from csys_user U "
                                                    "join csys_role R on R.autoid=U.roleid "
                                                    "where U.bit_en=1 and U.autoid<>0 order by U.autoid"));
    while (q.next()) {
        RoleRights r;
        r.id = q.value(1).toString();
        // For the role being changed the proposed list replaces the stored one. An empty roleJxc
        // with a given roleId therefore counts that role as having no menus, though role 1 still
        // passes through system().
        r.menus = menu_codes(!roleId.isEmpty() && r.id == roleId ? roleJxc : q.value(2).toString());
        if (administers_operators(r))
            out << q.value(0).toString();
    }
    return out;
}

RoleRights own_rights()
{
    return role_rights(cur_roleid.isEmpty() ? QVariant() : QVariant(cur_roleid));
}

// The number is the total, not the remainder: with 76 captions two are named and 76 is shown; with
// one or two there is no number.
QString summary(const QStringList &captions)
{
    QString out = captions.mid(0, 2).join(QStringLiteral("、"));
    if (captions.size() > 2)
        out += QStringLiteral("等 %1 项").arg(captions.size());
    return out;
}

QStringList exceeding(const RoleRights &mine, const RoleRights &other)
{
    // This test has to come first, so that the system role compared with itself gives an empty
    // list.
    if (mine.system())
        return {};
    if (other.system())
        return { QStringLiteral("系统管理员的全部权限") };
    QStringList out;
    const QSet<QString> extraMenus = other.menus - mine.menus;
    if (!extraMenus.isEmpty() && DM) {
        // Named as the role window lists them, in its order.
        QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select m_code,name from csys_menu where kind='jxc' order by code"));
        QSet<QString> named;
        while (q.next()) {
            const QString code = q.value(0).toString().trimmed();
            if (extraMenus.contains(code) && !named.contains(code)) {
                out << q.value(1).toString();
                named.insert(code);
            }
        }
        // Codes without a row in csys_menu are added as bare numbers; otherwise covers() would
        // take them as not exceeding.
        for (const QString &c : extraMenus)
            if (!named.contains(c))
                out << c;
    }
    for (const QString &c : flag_columns())
        if (other.flags.contains(c) && !mine.flags.contains(c))
            out << flag_caption(c);
    return out;
}

} // namespace rights
