/*
 * Writes connection parameters as one "key=value;" text, reads such a text back, and works out
 * from a server value which engine to use and where it lives. Building and parsing are two halves
 * of one format: the quoting on the way out must match what split_pairs undoes on the way in, so
 * change them together. Nothing here reports an error; pieces that cannot be used are skipped or
 * replaced by defaults.
 */
#include "database/ConnectionString.h"

#include <QDir>
#include <QList>
#include <QPair>

namespace db {

namespace {

// A value needs quotes when the plain form would read back differently:
// a separator or a quote inside, or blanks at either end (trimmed when unquoted).
bool needs_quotes(const QString &v)
{
    // Must come first, since front() and back() below require a non-empty string.
    if (v.isEmpty())
        return false;
    // A single quote matters only at the start, where split_pairs would take it for an opening
    // quote; inside a value it is plain text.
    return v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.startsWith(QLatin1Char('\''))
        || v.front().isSpace() || v.back().isSpace();
}

QString quoted(const QString &v)
{
    if (!needs_quotes(v))
        return v;
    QString s = v;
    // Double the inner quotes before adding the outer ones: a"b becomes "a""b", which split_pairs
    // reads back as a"b.
    s.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Splits "key=value;key=value" into pairs; a value may be quoted with double
// or single quotes (the quote doubled inside), unquoted values are trimmed.
QList<QPair<QString, QString>> split_pairs(const QString &text)
{
    QList<QPair<QString, QString>> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // key
        int eq = text.indexOf(QLatin1Char('='), i);
        int semi = text.indexOf(QLatin1Char(';'), i);
        // The '=' found belongs to a later piece if a ';' comes before it: in "junk;uid=x" the
        // scan restarts at "uid".
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // a piece without '=': skip it
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i).isSpace() && text.at(i) != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            const QChar q = text.at(i++);
            while (i < n) {
                if (text.at(i) == q) {
                    // A doubled quote is one literal quote and the value goes on; a single one
                    // ends it. Without a closing quote the value runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // anything up to the next ';' after the closing quote is ignored
            int next = text.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? n : next + 1;
        } else {
            int next = text.indexOf(QLatin1Char(';'), i);
            if (next < 0)
                next = n;
            value = text.mid(i, next - i).trimmed();
            // May reach n + 1 after the last piece, which still ends the loop.
            i = next + 1;
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

} // namespace

QString build_connection_string(const ConnectionParams &p)
{
    return QLatin1String("Provider=SQLOLEDB.1;password=") + quoted(p.password)
        + QLatin1String(";Persist Security Info=False;User ID=") + quoted(p.user)
        + QLatin1String(";Initial Catalog=") + quoted(p.database)
        + QLatin1String(";Data Source=") + quoted(p.server);
}

ConnectionParams parse_connection_string(const QString &text)
{
    ConnectionParams p;
    // Keys match in any case and under two spellings each. A repeated key overwrites the earlier
    // value, and unknown ones such as Provider are ignored.
    for (const auto &kv : split_pairs(text)) {
        const QString k = kv.first.toLower();
        if (k == QLatin1String("password") || k == QLatin1String("pwd"))
            p.password = kv.second;
        else if (k == QLatin1String("user id") || k == QLatin1String("uid"))
            p.user = kv.second;
        else if (k == QLatin1String("initial catalog") || k == QLatin1String("database"))
            p.database = kv.second;
        else if (k == QLatin1String("data source") || k == QLatin1String("server"))
            p.server = kv.second;
    }
    return p;
}

ServerAddress ServerAddress::parse(const QString &server, const QString &installDir)
{
    ServerAddress a;
    const QString s = server.trimmed();
    if (s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || s == QLatin1String(".")) {
        a.kind = Kind::Embedded;
        a.folder = QDir::cleanPath(QDir(installDir).absoluteFilePath(QStringLiteral("db")));
        return a;
    }
    if (s.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        a.kind = Kind::Embedded;
        const QString f = s.mid(7);
        // A relative folder is taken from installDir, an absolute one stays as it is.
        a.folder = QDir::cleanPath(QDir(installDir).absoluteFilePath(f.isEmpty() ? QStringLiteral("db") : f));
        return a;
    }
    a.kind = Kind::Postgres;
    QString host = s;
    // "host,port" (the server's own notation) or "host:port"
    int sep = host.lastIndexOf(QLatin1Char(','));
    if (sep < 0) {
        sep = host.lastIndexOf(QLatin1Char(':'));
        // "[v6]:port" or a bare IPv6 address without a port
        if (sep >= 0 && host.count(QLatin1Char(':')) > 1 && !host.startsWith(QLatin1Char('[')))
            sep = -1;
    }
    if (sep >= 0) {
        bool ok = false;
        const int port = host.mid(sep + 1).trimmed().toInt(&ok);
        // For "[::1]" the last colon lies inside the brackets and "1]" is no number, so the host
        // stays whole and the port keeps its default of 5432.
        if (ok && port > 0 && port < 65536) {
            a.port = port;
            host = host.left(sep).trimmed();
        }
    }
    // Only after the port is cut off does "[::1]:5433" end with the bracket, leaving ::1.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    a.host = host.isEmpty() ? QStringLiteral("localhost") : host;
    return a;
}

} // namespace db
