#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class QAction;
class QToolBar;
class QWidget;
namespace db { class RowVersions; }

// Small pieces shared by the system-administration and master-data windows:
// toolbar actions, the "提示" boxes, confirmed writes that report whether
// they ran, and the delete path with its "in use" refusals.
namespace adminkit {

// A command of a window: a QAction named `objectName` (Action_add, ...)
// with the caption, put on the toolbar when one is given; triggering runs
// the handler through run_action (database errors reach the standard error
// box, SilentAbort ends it quietly).
QAction *make_action(QWidget *owner, QToolBar *bar, const QString &objectName, const QString &caption,
                     const std::function<void()> &handler);

// "提示" with the information icon.
void hint(QWidget *parent, const QString &text);

struct Statement
{
    QString sql;
    QVariantList binds;
};

// The record a list's command acts on, claimed in the command's unit at the
// version the list read (db::RowVersions), before its statements.
struct Claim
{
    db::RowVersions *versions = nullptr;
    QVariant key;
    bool *refused = nullptr; // set when the record was refused as changed
};

// Asks "真的要执行此操作吗？"; on Yes runs the statements as one unit of work
// and shows "执行成功！". Returns false when the operator declined (nothing
// written), or when the claimed record was changed or deleted by another
// operator after the list read it (said so; the caller queries again). A
// failure rolls everything back, shows "执行失败！" (or, with `deleting`,
// "本数据已经使用，不能删除！" when a foreign key refused it) and throws
// SilentAbort, so the caller's command ends there.
bool confirm_run(const QList<Statement> &statements, bool deleting = false, const Claim &claim = {});
bool confirm_run(const QString &sql, const QVariantList &binds = {}, bool deleting = false, const Claim &claim = {});

// A usage check before a delete: "select count(1) as rows from <table> where <column>=?".
struct UseGuard
{
    const char *table;
    const char *column;
};

// True (after "本数据已经使用，不能删除！") when any guard finds a row using `autoid`.
bool refuse_in_use(QWidget *parent, const QList<UseGuard> &guards, const QVariant &autoid);

extern const char *const kInUse;        // 本数据已经使用，不能删除！
extern const char *const kSystemRow;    // 本数据是系统数据，不能删除！
extern const char *const kSystemNoEdit; // 本数据是系统数据，不能修改！
extern const char *const kDefaultRow;   // 本数据是系统默认数据，不能删除！

} // namespace adminkit
