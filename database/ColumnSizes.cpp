/*
 * Reads the declared sizes of a table's text columns from the engine's catalogue and keeps them
 * for the life of the process. A lookup for one column goes through the same cached table map.
 */
#include "database/ColumnSizes.h"

#include "database/Connection.h"

#include <QMutex>
#include <QRegularExpression>

namespace db {

namespace {

// "varchar(100)", "character varying(100)", "nvarchar(20)", "char(1)", "character(1)".
int declared_size(const QString &type)
{
    // Only the start is anchored: "character varying(100)" gives 100, while "numeric(18,2)" or
    // "varchar(max)" does not match and gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*(n?varchar|character varying|n?char|character)\\s*\\(\\s*(\\d+)\\s*\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(type);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

} // namespace

QHash<QString, int> text_column_sizes(Connection &c, const QString &table)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, int>> cache;
    const ConnectionParams p = c.params();
    // The zero characters keep the parts apart: "ab" with "c" and "a" with "bc" give different
    // keys.
    const QString key = p.server + QChar(0) + p.database.toLower() + QChar(0) + table.toLower();
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QHash<QString, int> sizes;
    // Runs without the lock, so two threads may both read the same table; the later insert just
    // replaces the entry. An exception here leaves nothing cached.
    QSqlQuery q = c.exec(c.engine().columnTypesSql(), { table });
    while (q.next()) {
        const int n = declared_size(q.value(1).toString());
        if (n > 0)
            sizes.insert(q.value(0).toString().toLower(), n);
    }
    q.finish();
    QMutexLocker lock(&mutex);
    cache.insert(key, sizes);
    return sizes;
}

int text_column_size(Connection &c, const QString &table, const QString &column)
{
    return text_column_sizes(c, table).value(column.toLower(), 0);
}

} // namespace db
