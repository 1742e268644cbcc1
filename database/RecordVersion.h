#pragma once

#include "database/DbError.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Connection;

// Every document and every master record a window edits has a version (0
// until first written) that each window write raises, kept in the table
// zq_ver by table and key. A window keeps the version it read; its write
// first claims the record at that version, in the same unit of work, so a
// change stored meanwhile by another workstation is refused instead of
// being overwritten or acted on unseen.

// Makes zq_ver in an account set made before it existed. Run when a program
// opens a set (one catalogue query when it is there).
void upgrade_record_versions(Connection &c);

// The refusal of a write whose record another operator changed (or deleted)
// after the window read it. `text()` says so; the window shows what is stored.
class StaleRecord : public DbError
{
public:
    StaleRecord(const QString &text, bool deleted) : DbError(text), m_deleted(deleted) {}
    bool deleted() const { return m_deleted; }

private:
    bool m_deleted;
};

// The stored version of the record of `table` whose key is `key`.
qint64 read_version(Connection &c, const QString &table, const QVariant &key);

// Inside a unit of work: raises the version of the record of `table` whose
// `keyColumn` is `key` when it is still `version`, else throws StaleRecord
// with `deletedText` when the record is gone, `changedText` otherwise. The
// version's row stays locked to the unit, so of two workstations claiming
// the same version only the first succeeds. Returns the new version.
qint64 claim_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key,
                     qint64 version, const QString &changedText, const QString &deletedText);

// The refusals of a list's write on a master record (a row stored in place,
// a switch, a delete) that another operator changed or deleted meanwhile.
QString record_changed_text();
QString record_deleted_text();

// The versions of the records a list shows, read together just before the
// list's query (one statement). A write on a row then claims that row at
// the version the list read: a row changed after the list was queried is
// refused (a change between this read and the query refuses too, never
// passes). A row written keeps its new version once its unit has
// committed, so the list writes it again without querying.
class RowVersions
{
public:
    explicit RowVersions(QString table, QString keyColumn = QStringLiteral("autoid"))
        : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)) {}

    const QString &table() const { return m_table; }
    // Before the list's query.
    void read(Connection &c);
    qint64 of(const QVariant &key) const;
    // Inside the caller's unit of work: claim_version at the version read.
    // Returns the new version, kept only by keep() (the unit may still fail).
    qint64 claim(Connection &c, const QVariant &key, const QString &changedText = record_changed_text(),
                 const QString &deletedText = record_deleted_text()) const;
    void keep(const QVariant &key, qint64 version);
    // `statements` as one unit of work (Connection::runUnit) after the
    // claim; the new version kept when it has committed.
    void write(Connection &c, const QVariant &key, const std::function<void()> &statements,
               const QString &changedText = record_changed_text(), const QString &deletedText = record_deleted_text());

private:
    QString m_table;
    QString m_keyColumn;
    QHash<QString, qint64> m_versions;
};

} // namespace db
