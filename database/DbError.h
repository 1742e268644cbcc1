#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by the database layer. text() is what the window shows
// (the driver's text for a driver error; the procedure's message for a refusal).
class DbError : public std::runtime_error
{
public:
    // What kind of refusal a driver error is, on either engine, so that a
    // window can show its own text for a row in use or a duplicate key, or
    // tell the owner what to do about an administration command refused:
    // a database that a program has open, a file that cannot be opened, a
    // file that is not a backup.
    // Conflict: the engine gave the unit of work up because of another
    // session (deadlock, serialization failure, database busy); running the
    // whole unit again may succeed.
    enum class Kind { Other, ForeignKey, Unique, DatabaseInUse, FileAccess, NotBackup, Conflict };

    explicit DbError(const QString &text, const QString &sql = QString(), Kind kind = Kind::Other)
        : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql), m_kind(kind) {}
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }
    // A row that other rows refer to (declared foreign key) was to be deleted
    // or changed, or a reference names a row that does not exist.
    bool isForeignKeyViolation() const { return m_kind == Kind::ForeignKey; }
    bool isUniqueViolation() const { return m_kind == Kind::Unique; }
    bool isConflict() const { return m_kind == Kind::Conflict; }

private:
    QString m_text;
    QString m_sql;
    Kind m_kind = Kind::Other;
};

// A refusal raised on purpose by a procedure (the document is approved, the
// stock is short, ...). Callers show text() the way a driver error is shown.
class ProcedureError : public DbError
{
public:
    using DbError::DbError;
};

} // namespace db
