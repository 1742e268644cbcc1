#pragma once

#include "database/DbError.h"

#include <QStringList>
#include <QVariant>

namespace db {

class Connection;

// Every document header and every master record a window edits carries a
// version (`ver`, 0 when made) that each window write raises. A window keeps
// the version it read; its write first claims the record at that version, in
// the same unit of work, so a change stored meanwhile by another workstation
// is refused instead of being overwritten or acted on unseen.

// The tables that carry `ver` (the document headers and the master records
// edited in a dialog).
const QStringList &versioned_tables();

// Adds `ver` to the tables of an account set made before it existed (one
// catalogue query when nothing is missing). Run when a program opens a set.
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

// The stored version of the record whose `keyColumn` is `key`; -1 when there
// is no such record.
qint64 read_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key);

// Inside a unit of work: raises the record's version when it is still
// `version`, else throws StaleRecord with `changedText` or `deletedText`.
// On the server the record stays locked to the unit, so two workstations
// claiming the same version cannot both succeed. Returns the new version.
qint64 claim_version(Connection &c, const QString &table, const QString &keyColumn, const QVariant &key,
                     qint64 version, const QString &changedText, const QString &deletedText);

} // namespace db
