/*
 * Guards records against lost updates with a version counter per table and key in zq_ver. A reader
 * takes the stored version, 0 when there is none, and a writer later claims the record at that
 * version. The claim either raises the counter by one or throws StaleRecord. RowVersions does the
 * same for a whole list, from versions read in one query.
 */
#include "database/RecordVersion.h"

#include "database/Connection.h"
#include "database/Engine.h"

#include <QSqlQuery>

namespace db {

namespace {

QString key_text(const QVariant &key)
{
    // Reading, claiming and the in-memory list must share this form: a key padded with blanks then
    // finds the same version as the bare one.
    return key.toString().trimmed();
}

} // namespace

void upgrade_record_versions(Connection &c)
{
    QSqlQuery q = c.exec(c.engine().columnTypesSql(), {QStringLiteral("zq_ver")});
    if (q.next())
        return;
    // Ends the catalogue read before the same connection creates the table.
    q.finish();
    try {
        c.runUnit([&] {
            c.execute(QStringLiteral("create table zq_ver (tbl varchar(30) not null, id varchar(30) not null, "
                                     "ver integer not null, primary key (tbl, id))"));
        });
    } catch (const DbError &) {
        // Another workstation making it at the same moment wins.
        QSqlQuery again = c.exec(c.engine().columnTypesSql(), {QStringLiteral("zq_ver")});
        // Still missing means the creation failed for another reason, so the first error goes on
        // to the caller.
        if (!again.next())
            throw;
    }
}

qint64 read_version(Connection &c, const QString &table, const QVariant &key)
{
    const QVariant v = c.scalar(QStringLiteral("select ver from zq_ver where tbl=? and id=?"), {table, key_text(key)});
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

qint64 claim_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key,
                     qint64 version, const QString &changedText, const QString &deletedText)
{
    // Only the zq_ver lookups use the trimmed text; the record's own table is compared with the
    // key as given.
    const QString id = key_text(key);
    // The usual case: one statement, which waits for a unit holding the
    // row; a record deleted without a claim (a list's 删除) is not claimed.
    if (c.execute(QStringLiteral("update zq_ver set ver=ver+1 where tbl=? and id=? and ver=? "
                                 "and exists (select 1 from %1 where %2=?)")
                      .arg(table, keyColumn),
                  {table, id, version, key})
        == 1)
        return version + 1;
    // The update matched nothing, so find out why: a missing record is reported as deleted, before
    // versions are considered.
    if (!c.hasRows(QStringLiteral("select 1 from %1 where %2=?").arg(table, keyColumn), {key}))
        throw StaleRecord(deletedText, true);
    if (version == 0 && !c.hasRows(QStringLiteral("select 1 from zq_ver where tbl=? and id=?"), {table, id})) {
        // Never written through a window: its first version. A workstation
        // doing the same meanwhile holds the key; its commit makes this
        // insert fail as a duplicate, which is the same refusal.
        try {
            Transaction t(c);
            c.execute(QStringLiteral("insert into zq_ver(tbl, id, ver) values (?, ?, 1)"), {table, id});
            t.commit();
            return 1;
        } catch (const DbError &e) {
            if (!e.isUniqueViolation())
                throw;
        }
    }
    // Reached when the stored version differs or the first insert met a duplicate. Two windows
    // that both read 3: the first claim stores 4, the second looks for 3, matches no row and ends
    // here.
    throw StaleRecord(changedText, false);
}

QString record_changed_text()
{
    return QStringLiteral("另一操作员已修改了这条资料，本次操作没有执行。现在重新显示已保存的资料，请核对后再操作。");
}

QString record_deleted_text()
{
    return QStringLiteral("另一操作员已删除了这条资料，本次操作没有执行。现在重新显示已保存的资料。");
}

void RowVersions::read(Connection &c)
{
    // Emptied first, so keys no longer in zq_ver fall back to 0.
    m_versions.clear();
    c.forEachRow(QStringLiteral("select id, ver from zq_ver where tbl=?"), {m_table}, [&](const Row &r) {
        m_versions.insert(key_text(r.value(0)), r.value(1).toLongLong());
    });
}

qint64 RowVersions::of(const QVariant &key) const
{
    return m_versions.value(key_text(key), 0);
}

qint64 RowVersions::claim(Connection &c, const QVariant &key, const QString &changedText,
                          const QString &deletedText) const
{
    return claim_version(c, m_table, m_keyColumn, key, of(key), changedText, deletedText);
}

void RowVersions::keep(const QVariant &key, qint64 version)
{
    m_versions.insert(key_text(key), version);
}

void RowVersions::write(Connection &c, const QVariant &key, const std::function<void()> &statements,
                        const QString &changedText, const QString &deletedText)
{
    // Held outside the unit because the new version may be remembered only once runUnit has
    // returned. If the claim or the statements throw, keep() is not reached and the list still has
    // the version it read.
    qint64 claimed = 0;
    c.runUnit([&] {
        claimed = claim(c, key, changedText, deletedText);
        statements();
    });
    keep(key, claimed);
}

} // namespace db
