/*
 * Shared plumbing for list and record windows: it turns row values into text, grows the conditions
 * of a select, writes or deletes one record, and wires buttons and menu items to actions. A
 * Statement keeps its text and its bound values in step, so the nth question mark belongs to the
 * nth value. Saving and deleting both run on DM->adoc_main, and when a version is supplied the
 * record is claimed in the same transaction as the write. Save failures leave as exceptions, while
 * database errors inside the delete transaction are caught and shown to the operator.
 */
#include "masterdata/MasterSupport.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/RecordVersion.h"
#include "database/SqlText.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace md {

namespace {

// The dot is allowed so that alias-qualified columns such as "K.k_code" pass; an empty name, a
// leading digit, or a space or quote inside the name fails the match.
bool isIdentifier(const QString &s)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return ident.match(s).hasMatch();
}

void checkIdentifier(const QString &s)
{
    // Table and column names are part of a statement's structure; they come
    // from the windows' own tables, never from input.
    if (!isIdentifier(s))
        throw db::DbError(QStringLiteral("无效的名称: %1").arg(s));
}

} // namespace

QString text(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Doubles are formatted with 15 significant digits, which hides binary noise: 12.0 gives "12"
    // and 0.1+0.2 gives "0.3". From 1e15 upwards the result switches to exponent form.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// Blank text counts as empty too. The "0" returned is the id that saveRecord takes as a request to
// insert.
QString idOrZero(const QVariant &v)
{
    const QString t = text(v).trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QVariant currentField(const db::Dataset *ds, const QString &field)
{
    // The order of the tests matters: the pointer is checked before it is used, and the row and
    // column before the value is read.
    if (!ds || !ds->isOpen() || ds->currentRow() < 0 || ds->fieldIndex(field) < 0)
        return QVariant();
    return ds->field(field);
}

QString codePart(const QString &caption)
{
    // "0102-North" gives "0102", and a caption without a dash is returned whole. Nothing is
    // trimmed, so a space before the dash stays in the code.
    const int dash = caption.indexOf(QLatin1Char('-'));
    return dash < 0 ? caption : caption.left(dash);
}

void attachFindNext(QComboBox *box)
{
    lookup::attach(box);
}

// Expects sql to have a where clause already, because the condition starts with " and ", and
// expects at least one column. The same pattern is bound once per column.
void Statement::likeAny(const QStringList &columns, const QString &t)
{
    if (t.isEmpty())
        return;
    QStringList parts;
    for (const QString &c : columns) {
        checkIdentifier(c);
        parts << c + QStringLiteral(" like ?");
        binds << QVariant(db::contains_pattern(t));
    }
    // The parentheses keep the "or" inside this condition; without them a match on the second
    // column would bypass the conditions already in sql.
    if (columns.size() == 1)
        sql += QStringLiteral(" and ") + parts.first();
    else
        sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// Code "01" binds "01%", which finds 01 itself as well as 0102. An empty code adds no condition,
// so the list stays unrestricted.
void Statement::codePrefix(const QString &column, const QString &code)
{
    if (code.isEmpty())
        return;
    checkIdentifier(column);
    sql += QStringLiteral(" and ") + column + QStringLiteral(" like ?");
    binds << QVariant(code + QStringLiteral("%"));
}

void Statement::codePrefixes(const QString &column, const QStringList &codes)
{
    checkIdentifier(column);
    // Unlike codePrefix, an empty list must find nothing; leaving the condition out would show all
    // records instead.
    if (codes.isEmpty()) {
        sql += QStringLiteral(" and 1=0");
        return;
    }
    QStringList parts;
    for (const QString &code : codes) {
        parts << column + QStringLiteral(" like ?");
        binds << QVariant(code + QStringLiteral("%"));
    }
    sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

void Statement::yesNo(const QString &column, const QString &t)
{
    checkIdentifier(column);
    if (t == QStringLiteral("是"))
        sql += QStringLiteral(" and ") + column + QStringLiteral("=1");
    else if (t == QStringLiteral("否"))
        sql += QStringLiteral(" and ") + column + QStringLiteral("=0");
}

QString changedElsewhere()
{
    return QStringLiteral("另一操作员已修改了这条资料，本次保存没有执行。现在重新显示已保存的资料，请核对后再保存。");
}

QString deletedElsewhere()
{
    return QStringLiteral("另一操作员已删除了这条资料，本次保存没有执行。");
}

// The values are bound in column order and the id last, matching the text: k_name and memo for id
// "7" give "set k_name=?,memo=? where autoid=?" with three binds.
QString saveRecord(const QString &table, const QString &id, const Values &values, qint64 *version)
{
    checkIdentifier(table);
    db::Connection &c = DM->adoc_main;
    QStringList cols;
    QVariantList binds;
    for (const auto &v : values) {
        checkIdentifier(v.first);
        cols << v.first;
        binds << v.second;
    }
    const bool insert = id.isEmpty() || id == QStringLiteral("0");
    if (!insert) {
        QStringList sets;
        for (const QString &col : cols)
            sets << col + QStringLiteral("=?");
        binds << id.toLongLong();
        // Without a version there is no claim and no look at the row count, so the last writer
        // wins.
        if (!version) {
            c.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                          + QStringLiteral(" where autoid=?"),
                      binds);
            return id;
        }
        // The record is claimed at the version the dialog read, and written,
        // in one unit: nothing another workstation stores can come between.
        db::Transaction t(c);
        const qint64 claimed = db::claim_version(c, table, QStringLiteral("autoid"), id.toLongLong(), *version,
                                                 changedElsewhere(), deletedElsewhere());
        // A row count other than one is reported as a deletion, and the throw comes before the
        // commit.
        if (c.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                          + QStringLiteral(" where autoid=?"),
                      binds)
            != 1)
            throw db::StaleRecord(deletedElsewhere(), true);
        t.commit();
        *version = claimed;
        return id;
    }
    // Set before the insert runs, so the caller's version is already 0 even if the insert throws.
    if (version)
        *version = 0;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QVariant newId = c.insertReturningId(QStringLiteral("insert into ") + table + QLatin1Char('(')
                                                   + cols.join(QLatin1Char(',')) + QStringLiteral(") values (")
                                                   + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                               binds);
    return text(newId);
}

QString inUseText()
{
    return QStringLiteral("本数据已经使用，不能删除！");
}

QString systemRowText()
{
    return QStringLiteral("本数据是系统数据，不能删除！");
}

// The checks run from cheapest to final: system row, in-use counts, the operator's answer, then
// the transaction. The id text is converted to a number for each statement, so it must be numeric.
bool deleteRecord(QWidget *parent, const QString &table, const QString &id, const QStringList &inUseCounts,
                  bool systemRow, const QStringList &alsoDelete, db::RowVersions *versions)
{
    checkIdentifier(table);
    const QString caption = QStringLiteral("提示");
    if (systemRow && id == QStringLiteral("1")) {
        msg::information(parent, caption, systemRowText());
        return false;
    }
    db::Connection &c = DM->adoc_main;
    // These counts run before the question and outside the transaction, so a record can come into
    // use afterwards; the foreign key branch below gives the same message in that case.
    for (const QString &sql : inUseCounts) {
        if (c.scalar(sql, {id.toLongLong()}).toLongLong() > 0) {
            msg::information(parent, caption, inUseText());
            return false;
        }
    }
    if (msg::show(parent, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"), msg::Icon::Question,
                  msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return true;
    try {
        db::Transaction t(c);
        if (versions)
            versions->claim(c, id.toLongLong());
        // Dependent rows go first, so that foreign keys from them to this record do not block its
        // deletion.
        for (const QString &sql : alsoDelete)
            c.execute(sql, {id.toLongLong()});
        c.execute(QStringLiteral("delete from ") + table + QStringLiteral(" where autoid=?"), {id.toLongLong()});
        t.commit();
    } catch (const db::StaleRecord &e) {
        msg::information(parent, caption, e.text());
        return true;
    } catch (const db::DbError &e) {
        if (e.isForeignKeyViolation())
            msg::information(parent, caption, inUseText());
        else
            msg::error(parent, caption, QStringLiteral("执行失败！\n") + e.text());
        return false;
    }
    msg::information(parent, caption, QStringLiteral("执行成功！"));
    return true;
}

QAction *makeAction(QWidget *owner, const QString &name, const QString &t)
{
    auto *a = new QAction(t, owner);
    a->setObjectName(name);
    return a;
}

// The button copies the action's text once and is joined to it only by the click, so later changes
// to the action's text or visibility do not reach the button.
QToolButton *addToolButton(QToolBar *bar, const QString &name, QAction *action)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(action->text());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    QAction *slot = bar->addWidget(b);
    // addWidget returns the action that stands for the button's place on the bar. It is kept as a
    // property so that setToolVisible can find it again.
    b->setProperty("zq_bar_action", QVariant::fromValue(static_cast<QObject *>(slot)));
    return b;
}

void setToolVisible(QToolButton *button, bool visible)
{
    // A widget on a tool bar is shown and hidden through its slot action.
    // (The bar lays its widgets out later; the button follows at once.)
    if (auto *slot = qobject_cast<QAction *>(button->property("zq_bar_action").value<QObject *>()))
        slot->setVisible(visible);
    // For a button without the stored property the cast above gives null, and only this line takes
    // effect.
    button->setVisible(visible);
}

// The menu owns the new item, which forwards its trigger to the shared action; hiding or disabling
// the item leaves that action unchanged.
QAction *addPopupItem(QMenu *menu, const QString &name, const QString &t, QAction *action)
{
    QAction *item = menu->addAction(t);
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace md
