#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// What the command that met an engine fault was doing: writing (nothing of
// its unit of work was stored) or only reading. The fault's sentence says
// "没有保存" only for a write. ReadAfterSave: a read of a command whose unit
// of work had been stored already (a window showing what it saved): the
// sentence says the command was saved and must not be repeated. Fetch: the
// rest of a window's rows, read as its grid scrolls, outside any command.
enum class Work { Read, Write, ReadAfterSave, Fetch };

// A failure reported by the database layer. text() is what the window shows
// (the driver's text for a driver error; the procedure's message for a
// refusal; for an engine fault the Chinese sentence of its kind, naming the
// file or server, with the engine's own text in brackets).
class DbError : public std::runtime_error
{
public:
    // What kind of refusal a driver error is, on either engine, so that a
    // window can show its own text for a row in use or a duplicate key, or
    // tell the owner what to do about an administration command refused:
    // a database that a program has open, a file that cannot be opened, a
    // file that is not a backup.
    // Conflict: the engine gave the unit of work up because of another
    // session (deadlock, serialization failure, database busy or locked);
    // running the whole unit again may succeed.
    // The engine faults (each with its sentence, fault_sentence()):
    // ConnectionLost: the server closed the session (restart, network cut,
    // the session ended) or the embedded database file was moved away; the
    // connection opens again at the next unit of work.
    // Unreachable: no server answers (not started, network down), or the
    // embedded database file is not there.
    // DiskFull, ReadOnly (file or folder not writable), Damaged (a damaged
    // database file), LoginFailed (user or password refused), HostNotFound
    // (the server's name does not resolve).
    enum class Kind {
        Other, ForeignKey, Unique, DatabaseInUse, FileAccess, NotBackup, Conflict,
        ConnectionLost, Unreachable, DiskFull, ReadOnly, Damaged, LoginFailed, HostNotFound
    };

    explicit DbError(const QString &text, const QString &sql = QString(), Kind kind = Kind::Other)
        : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql), m_kind(kind) {}
    // The same error with another statement named (a dataset's own).
    DbError withSql(const QString &sql) const;
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    // A row that other rows refer to (declared foreign key) was to be deleted
    // or changed, or a reference names a row that does not exist.
    bool isForeignKeyViolation() const { return m_kind == Kind::ForeignKey; }
    bool isUniqueViolation() const { return m_kind == Kind::Unique; }
    bool isConflict() const { return m_kind == Kind::Conflict; }
    // The session is gone (or could not be made again): nothing of the unit
    // of work that met it was stored.
    bool isConnectionLost() const { return m_kind == Kind::ConnectionLost || m_kind == Kind::Unreachable; }

    // An engine fault: text() is fault_sentence(kind, place, embedded)
    // followed by the engine's own text in brackets; kinds without a
    // sentence keep the engine's text alone.
    static DbError fault(Kind kind, const QString &engineText, const QString &place, bool embedded,
                         const QString &sql = QString(), Work work = Work::Write);
    // The fault told for a command that wrote or one that only read (the
    // connection picks one from the statement and the open unit of work; a
    // caller that knows better says so). Other errors come back unchanged.
    DbError toldAs(Work work) const;
    Work work() const { return m_work; }

private:
    QString m_text;
    QString m_sql;
    Kind m_kind = Kind::Other;
    // An engine fault keeps what its sentence is made of, so that it can be
    // told again for another kind of work.
    bool m_fault = false;
    QString m_engineText, m_place;
    bool m_embedded = false;
    Work m_work = Work::Write;
};

// The one Chinese sentence of each engine fault kind, saying what happened
// and what to do; place is the database file (embedded engine) or the
// server. Empty for kinds that windows word themselves (Other, ForeignKey,
// Unique, DatabaseInUse, FileAccess, NotBackup). A lost connection and a
// full disk say "没有保存" for a write and "没有完成" for a read; after a
// save, that it was saved; for a grid's rows, that they were not read.
QString fault_sentence(DbError::Kind kind, const QString &place, bool embedded, Work work = Work::Write);

// A text without the machine's folders: each absolute path in it is cut to
// its last part (a database file to its name), so that no message shows
// where the programs and the data lie.
QString without_folders(const QString &text);

// A refusal raised on purpose by a procedure (the document is approved, the
// stock is short, ...). Callers show text() the way a driver error is shown.
class ProcedureError : public DbError
{
public:
    using DbError::DbError;
};

} // namespace db
