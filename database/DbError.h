#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by the database layer. text() is what the window shows
// (the driver's text for a driver error; the procedure's message for a refusal).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, const QString &sql = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql) {}
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }

private:
    QString m_text;
    QString m_sql;
};

// A refusal raised on purpose by a procedure (the document is approved, the
// stock is short, ...). Callers show text() as the Parts show a driver error.
class ProcedureError : public DbError
{
public:
    using DbError::DbError;
};

} // namespace db
