#pragma once

#include "database/DbError.h"

#include <QVariant>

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

} // namespace db
