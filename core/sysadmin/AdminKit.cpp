/*
 * Gives administration windows their actions, message boxes and confirmed writes. A delete can ask
 * refuse_in_use first and then confirm_run, which puts the question, claims the record and runs
 * the statements in one transaction. A foreign key violation raised there ends in the same message
 * as a guard that found a use.
 */
#include "core/sysadmin/AdminKit.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "database/RecordVersion.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace adminkit {

const char *const kInUse = "本数据已经使用，不能删除！";
const char *const kSystemRow = "本数据是系统数据，不能删除！";
const char *const kSystemNoEdit = "本数据是系统数据，不能修改！";
const char *const kDefaultRow = "本数据是系统默认数据，不能删除！";

QAction *make_action(QWidget *owner, QToolBar *bar, const QString &objectName, const QString &caption,
                     const std::function<void()> &handler)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(objectName);
    QObject::connect(a, &QAction::triggered, owner, [owner, handler] { run_action(owner, handler); });
    if (bar) {
        bar->addAction(a);
        if (QWidget *button = bar->widgetForAction(a))
            button->setObjectName(QStringLiteral("tb_") + objectName);
    }
    // Added to the owner as well, so a shortcut on the action works there even without a toolbar.
    owner->addAction(a);
    return a;
}

void hint(QWidget *parent, const QString &text)
{
    msg::information(parent, QStringLiteral("提示"), text);
}

// The question comes before the transaction starts, and the result boxes appear after the
// transaction object is gone, so none stays open while a box waits for the operator.
bool confirm_run(const QList<Statement> &statements, bool deleting, const Claim &claim)
{
    if (msg::show(nullptr, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"), msg::Icon::Question,
                  msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return false;
    try {
        db::Transaction t(DM->adoc_main);
        const qint64 claimed = claim.versions ? claim.versions->claim(DM->adoc_main, claim.key) : 0;
        DM->ADOQ_pub1.close();
        for (const Statement &s : statements)
            DM->ADOQ_pub1.exec(s.sql, s.binds);
        t.commit();
        // The new version is remembered after the commit; a write that was rolled back must not
        // leave the list holding a version that was not stored.
        if (claim.versions)
            claim.versions->keep(claim.key, claimed);
    } catch (const db::StaleRecord &e) {
        msg::information(nullptr, QStringLiteral("提示"), e.text());
        if (claim.refused)
            *claim.refused = true;
        return false;
    } catch (const db::DbError &e) {
        if (deleting && e.isForeignKeyViolation())
            msg::information(nullptr, QStringLiteral("提示"), QString::fromUtf8(kInUse));
        else
            msg::error(nullptr, QStringLiteral("提示"), msg::with_reason(QStringLiteral("执行失败！"), e.text()));
        throw SilentAbort();
    }
    msg::information(nullptr, QStringLiteral("提示"), QStringLiteral("执行成功！"));
    return true;
}

bool confirm_run(const QString &sql, const QVariantList &binds, bool deleting, const Claim &claim)
{
    return confirm_run(QList<Statement>{{sql, binds}}, deleting, claim);
}

// Stops at the first guard that finds a use, so the operator sees one message. Table and column
// names go into the SQL text, as names cannot be bound; the id is bound.
bool refuse_in_use(QWidget *parent, const QList<UseGuard> &guards, const QVariant &autoid)
{
    for (const UseGuard &g : guards) {
        const QString sql = QStringLiteral("select count(1) as rows from %1 where %2=?")
                                .arg(QLatin1String(g.table), QLatin1String(g.column));
        if (has_rows(sql, {autoid})) {
            hint(parent, QString::fromUtf8(kInUse));
            return true;
        }
    }
    return false;
}

} // namespace adminkit
