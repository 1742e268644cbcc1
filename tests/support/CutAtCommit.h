#pragma once
// The embedded engine's database file moved away from inside the commit of
// the next unit of work on a connection (its write-ahead log hook), once:
// the unit is stored, and the connection's next statement finds it lost,
// as when a session ends right after its commit. Until then the log is not
// folded into the file; the engine's own hook is put back at once (the
// connection opens a new handle once it finds itself lost). Made on a
// connection that is open on its file (not one found lost meanwhile).

#include "database/Connection.h"

#include <QFile>
#include <QSqlDriver>
#include <sqlite3.h>

namespace testdb {

class CutAtCommit
{
public:
    CutAtCommit(db::Connection &c, const QString &file, const QString &away)
        : m_file(file), m_away(away)
    {
        const QVariant handle = c.qdb().driver()->handle();
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
        sqlite3_wal_hook(m_handle, &CutAtCommit::hook, this);
    }
    ~CutAtCommit()
    {
        if (!m_done)
            sqlite3_wal_autocheckpoint(m_handle, 1000);
    }
    CutAtCommit(const CutAtCommit &) = delete;
    CutAtCommit &operator=(const CutAtCommit &) = delete;
    bool done() const { return m_done; }

private:
    static int hook(void *arg, sqlite3 *db, const char *, int)
    {
        auto *self = static_cast<CutAtCommit *>(arg);
        self->m_done = QFile::rename(self->m_file, self->m_away);
        sqlite3_wal_autocheckpoint(db, 1000);
        return SQLITE_OK;
    }
    QString m_file, m_away;
    sqlite3 *m_handle = nullptr;
    bool m_done = false;
};

} // namespace testdb
