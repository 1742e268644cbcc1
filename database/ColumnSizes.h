#pragma once

#include <QHash>
#include <QString>

namespace db {

class Connection;

// The declared sizes of a table's text columns (varchar(n), char(n)), as the
// account set's or system database's scripts created them, read from the
// engine's catalogue: lower-case column name -> characters. Columns without
// a size (numbers, dates, text) are absent. The windows limit their edit
// boxes and refuse longer input from these, so both engines store the same.
// Cached per server, database and table; throws DbError.
QHash<QString, int> text_column_sizes(Connection &c, const QString &table);

// The size of one column; 0 when it has none (or the table has no such column).
int text_column_size(Connection &c, const QString &table, const QString &column);

} // namespace db
