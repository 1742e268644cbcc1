/*
 * Saves account sets to a backup file and rebuilds them from it. The file is a magic line followed
 * by sets, each a length-prefixed JSON header and a length-prefixed SQLite image. A backup copies
 * the tables into a temporary image within one transaction, then rewrites the file with the new
 * set at its end or as its sole set. A restore takes the last set, checks its digest, builds a new
 * database from the account script under a temporary name, fills it from the image and swaps it in
 * last. Name prefixes and file locks let a later clean-up tell abandoned work from work in
 * progress.
 */
#include "database/backup/BackupContainer.h"

#include "common/ConfigIni.h"
#include "database/Connection.h"
#include "database/Engine.h"
#include "database/Procedures.h"
#include "database/SqliteEngine.h"
#include "database/procedures/StockLedger.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db::backup {

// Called through step() with "created", "built", "filled", "old-moved" (when an existing database
// is replaced) and "swapped". An exception thrown from it is handled like any other failure at
// that point of restore_database.
std::function<void(const QString &step)> restore_step_hook;

namespace {

const QByteArray kMagic = QByteArrayLiteral("ZQBACKUP1\n");
// One MiB. Bounds how much scan() reads into memory on the word of a length field in the file.
constexpr quint32 kMaxHeader = 1 << 20;

bool embedded(Connection &c)
{
    return c.engine().kind() == ServerAddress::Kind::Embedded;
}

// Identifiers cannot be bound as parameters, so they go into the SQL text in this form. Inner
// quotes are doubled: a"b becomes "a""b".
QString quote_ident(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Maps a declared type of either engine to a column type for the image. The tests are substring
// matches and the first hit wins: bigint gives integer, double precision gives real, and varchar
// or timestamp falls through to text.
QString affinity(const QString &declared)
{
    const QString t = declared.toLower();
    if (t.contains(QLatin1String("int")))
        return QStringLiteral("integer");
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("double")) || t.contains(QLatin1String("float"))
        || t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("decimal")))
        return QStringLiteral("real");
    if (t.contains(QLatin1String("blob")) || t.contains(QLatin1String("bytea")))
        return QStringLiteral("blob");
    return QStringLiteral("text");
}

struct Column
{
    QString name;
    QString type;
};

// Generated columns are left out because the database computes them and refuses inserted values
// for them. The result is in table order, and callers match select lists and bound values by
// position in it.
QList<Column> stored_columns(Connection &c, const QString &table)
{
    QList<Column> out;
    if (embedded(c)) {
        QSqlQuery q = c.exec(QStringLiteral("pragma table_xinfo(%1)").arg(quote_ident(table)));
        while (q.next())
            if (q.value(6).toInt() == 0) // 2 and 3: generated columns
                out.append({q.value(1).toString(), q.value(2).toString()});
    } else {
        QSqlQuery q = c.exec(QStringLiteral("select column_name, data_type from information_schema.columns "
                                            "where table_schema = current_schema() and table_name = ? "
                                            "and is_generated = 'NEVER' order by ordinal_position"),
                             {table});
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
    }
    return out;
}

// Tables in an order in which every table comes after the tables it refers to.
QStringList dependency_order(Connection &c, const QStringList &tables)
{
    // Maps a table to the tables its foreign keys refer to. Referenced names are lower-cased to
    // match table_names(), whose output is the list passed in.
    QHash<QString, QSet<QString>> refs;
    if (embedded(c)) {
        for (const QString &t : tables) {
            QSqlQuery q = c.exec(QStringLiteral("pragma foreign_key_list(%1)").arg(quote_ident(t)));
            while (q.next())
                refs[t].insert(q.value(2).toString().toLower());
        }
    } else {
        QSqlQuery q = c.exec(QStringLiteral("select cl.relname, rf.relname from pg_constraint co "
                                            "join pg_class cl on cl.oid = co.conrelid "
                                            "join pg_class rf on rf.oid = co.confrelid "
                                            "join pg_namespace ns on ns.oid = cl.relnamespace "
                                            "where co.contype = 'f' and ns.nspname = current_schema()"));
        while (q.next())
            refs[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
    }
    QStringList order;
    QSet<QString> done, visiting;
    // Depth first, appending a table after its references. If a refers to b, visit(a) first visits
    // b, which gives b, a; the later visit(b) finds it done.
    std::function<void(const QString &)> visit = [&](const QString &t) {
        if (done.contains(t) || visiting.contains(t))
            return; // a cycle or a self-reference: rows go in key order
        visiting.insert(t);
        for (const QString &r : refs.value(t))
            if (r != t && tables.contains(r))
                visit(r);
        visiting.remove(t);
        done.insert(t);
        order.append(t);
    };
    for (const QString &t : tables)
        visit(t);
    return order;
}

// The time in milliseconds in base 36, then a counter that separates two calls within the same
// millisecond of one process. It yields only lower-case letters and digits, so it can be appended
// to a database name as well as to a connection name.
QString unique_suffix()
{
    static QAtomicInt counter;
    return QString::number(QDateTime::currentMSecsSinceEpoch(), 36) + QString::number(counter.fetchAndAddRelaxed(1), 36);
}

// A plain SQLite connection on an image file (not a database of an engine).
class ImageDb
{
public:
    explicit ImageDb(const QString &file)
        : m_name(QStringLiteral("zq_image_") + unique_suffix())
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(file);
        if (!d.open())
            throw DbError(d.lastError().text());
    }
    ~ImageDb()
    {
        {
            // The inner block ends this handle before removeDatabase, which expects no
            // QSqlDatabase or QSqlQuery to be left on the connection. For the same reason a query
            // obtained from exec() has to end before its ImageDb does.
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QSqlQuery exec(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            throw DbError(q.lastError().text(), sql);
        return q;
    }

private:
    QString m_name;
};

// QDataStream writes big-endian by default, so 300 is stored as the bytes 00 00 01 2C. scan()
// reads the lengths with the same default; changing the byte order or stream settings on one side
// makes existing backups unreadable.
void write_u32(QIODevice &d, quint32 v)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << v;
    d.write(b);
}

void write_u64(QIODevice &d, quint64 v)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << v;
    d.write(b);
}

// Locates one set inside the backup file without loading its image. The offset is absolute and
// holds only while the file stays as it was when scanned.
struct StoredSet
{
    QJsonObject header;
    qint64 imageOffset = 0;
    qint64 imageSize = 0;
};

// Why a file cannot be opened, in words an owner acts on (the system's own
// error text is in English and names no remedy).
QString file_problem(const QString &path, bool writing)
{
    // The order of the checks decides the message: a missing file or folder is reported before a
    // permission problem, since an absent file is also not readable. The last text is for failures
    // that none of the checks explains.
    const QFileInfo fi(path);
    const QFileInfo dir(fi.absolutePath());
    if (!writing && !fi.exists())
        return QStringLiteral("文件不存在");
    if (!dir.exists())
        return QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    if (fi.isDir())
        return QStringLiteral("这是一个文件夹，不是文件");
    // An existing file must itself be writable, while a new one needs a writable folder. For
    // reading, the file's own permission counts.
    if (writing ? (fi.exists() ? !fi.isWritable() : !dir.isWritable()) : !fi.isReadable())
        return QStringLiteral("没有%1该文件的权限").arg(writing ? QStringLiteral("写入") : QStringLiteral("读取"));
    return QStringLiteral("无法访问该文件");
}

DbError cannot_read(const QString &device)
{
    return DbError(QStringLiteral("无法打开备份文件“%1”（%2）：请检查文件名和文件夹是否正确、是否有读取权限，然后再试。")
                       .arg(QDir::toNativeSeparators(device), file_problem(device, false)),
                   QString(), DbError::Kind::FileAccess);
}

DbError cannot_write(const QString &device)
{
    return DbError(QStringLiteral("无法写入备份文件“%1”（%2）：请检查文件夹是否存在、是否有写入权限，或另选一个文件名。")
                       .arg(QDir::toNativeSeparators(device), file_problem(device, true)),
                   QString(), DbError::Kind::FileAccess);
}

DbError cannot_make_temporary()
{
    return DbError(QStringLiteral("无法在临时文件夹“%1”中创建临时文件：请检查该文件夹的剩余空间和写入权限，然后再试。")
                       .arg(QDir::toNativeSeparators(QDir::tempPath())),
                   QString(), DbError::Kind::FileAccess);
}

DbError invalid_name(const QString &name)
{
    return DbError(QStringLiteral("帐套的数据库名“%1”无效：数据库名以字母或下划线开头，只由字母、数字和下划线组成，最长63个字节：请在“帐套设置”中检查该帐套。").arg(name));
}

DbError not_a_backup(const QString &device)
{
    return DbError(QStringLiteral("文件“%1”不是本系统的帐套备份文件，或已经损坏，不能恢复：请选择用“数据备份”保存的备份文件。")
                       .arg(QDir::toNativeSeparators(device)),
                   QString(), DbError::Kind::NotBackup);
}

// Walks the file from set to set, reading the headers and seeking over the images, so the digests
// are not checked here. One malformed set refuses the whole file, including the sets before it.
// The result is in file order and has at least one entry, which lets callers take constLast()
// without a test.
QList<StoredSet> scan(const QString &device)
{
    QFile f(device);
    if (!f.open(QIODevice::ReadOnly))
        throw cannot_read(device);
    if (f.read(kMagic.size()) != kMagic)
        throw not_a_backup(device);
    QList<StoredSet> sets;
    // The stream reads straight from the file and keeps no buffer, so its operators and the direct
    // f.read() and f.seek() calls share one position and can alternate.
    QDataStream s(&f);
    while (!f.atEnd()) {
        quint32 headerLen = 0;
        s >> headerLen;
        // Checked before the read below, so a damaged length cannot ask for more than kMaxHeader
        // bytes.
        if (s.status() != QDataStream::Ok || headerLen == 0 || headerLen > kMaxHeader)
            throw not_a_backup(device);
        const QByteArray headerBytes = f.read(headerLen);
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(headerBytes, &pe);
        if (headerBytes.size() != qint64(headerLen) || pe.error != QJsonParseError::NoError || !doc.isObject())
            throw not_a_backup(device);
        quint64 imageLen = 0;
        s >> imageLen;
        if (s.status() != QDataStream::Ok || qint64(imageLen) > f.size() - f.pos())
            throw not_a_backup(device);
        StoredSet set;
        set.header = doc.object();
        set.imageOffset = f.pos();
        set.imageSize = qint64(imageLen);
        sets.append(set);
        if (!f.seek(f.pos() + qint64(imageLen)))
            throw not_a_backup(device);
    }
    if (sets.isEmpty())
        throw not_a_backup(device);
    return sets;
}

// A missing field, or one of another JSON type, becomes an empty string or list and raises no
// error here. A set whose logical names come out empty is refused later by restore_database.
SetInfo info_of(const QJsonObject &h)
{
    SetInfo i;
    i.database = h.value(QLatin1String("database")).toString();
    for (const QJsonValue &v : h.value(QLatin1String("logicalNames")).toArray())
        i.logicalNames << v.toString();
    i.createdAt = h.value(QLatin1String("createdAt")).toString();
    i.sourceEngine = h.value(QLatin1String("engine")).toString();
    return i;
}

// Has to match the template used in ImageFile, whose XXXXXX is replaced by random characters; if
// the two drift apart, remove_stale_images no longer finds abandoned images.
const QString kImagePattern = QStringLiteral("zq-image-*.db");

// The temporary image of a backup or a restore, "zq-image-XXXXXX.db" in the
// temporary folder, held under a shared flock while this process works on
// it. A process that dies (killed during a restore) leaves it behind, as
// large as the set: remove_restore_leftovers removes the images that no
// process holds.
class ImageFile
{
public:
    ImageFile()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("zq-image-XXXXXX.db")));
            if (!m_file->open())
                throw cannot_make_temporary();
            const QByteArray path = QFile::encodeName(m_file->fileName());
            // The lock has a descriptor of its own because the QTemporaryFile is closed and
            // reopened while the image is in use, and a flock ends with the descriptor that took
            // it. LOCK_SH waits while remove_stale_images holds the exclusive lock; once it is
            // granted, the path may be gone or may name another file, which the inode and device
            // comparison finds out.
            m_lock = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            struct stat byName{}, held{};
            // A clean-up may have removed the file between its creation and
            // the lock: then another name is taken.
            if (m_lock >= 0 && ::flock(m_lock, LOCK_SH) == 0 && ::stat(path.constData(), &byName) == 0
                && ::fstat(m_lock, &held) == 0 && byName.st_ino == held.st_ino && byName.st_dev == held.st_dev)
                return;
            release();
        }
        throw cannot_make_temporary();
    }
    ~ImageFile() { release(); }
    ImageFile(const ImageFile &) = delete;
    ImageFile &operator=(const ImageFile &) = delete;
    QTemporaryFile &file() { return *m_file; }
    QString fileName() const { return m_file->fileName(); }

private:
    // Serves the destructor and a failed attempt in the constructor, so both members may be unset.
    // The image is deleted while the lock is still held, and the descriptor is closed last. The
    // journal goes too, because SQLite may leave one beside the image and QTemporaryFile knows
    // nothing of it.
    void release()
    {
        if (m_file) {
            QFile::remove(m_file->fileName() + QLatin1String("-journal"));
            m_file.reset();   // removes the image
        }
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
    }
    std::unique_ptr<QTemporaryFile> m_file;
    int m_lock = -1;
};

// Removes the images in the temporary folder that no process holds.
void remove_stale_images()
{
    // Covers images left by any earlier process that used the same temporary folder, not only by
    // this one.
    const QDir tmp(QDir::tempPath());
    for (const QString &name : tmp.entryList({kImagePattern}, QDir::Files | QDir::Hidden)) {
        const QString path = tmp.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // LOCK_NB skips an image that someone still holds instead of waiting for it. The lock is
        // kept until the file is removed, so an ImageFile that has just opened this path waits,
        // then sees that its file is gone and takes another name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile::remove(path);
            QFile::remove(path + QLatin1String("-journal"));
        }
        ::close(fd);
    }
}

// Copies the image of a stored set to a temporary file, checking its digest.
void extract_image(const QString &device, const StoredSet &set, QTemporaryFile &out)
{
    QFile f(device);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(set.imageOffset))
        throw cannot_read(device);
    if (!out.open())
        throw cannot_make_temporary();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Copies in pieces of at most 1 MiB, so the size of the set does not decide the memory used:
    // an image of 2.5 MiB takes three reads of 1, 1 and 0.5 MiB. An empty read before the count
    // reaches zero means the file ended early.
    qint64 left = set.imageSize;
    while (left > 0) {
        const QByteArray chunk = f.read(qMin<qint64>(left, 1 << 20));
        if (chunk.isEmpty())
            throw not_a_backup(device);
        hash.addData(chunk);
        out.write(chunk);
        left -= chunk.size();
    }
    // The digest covers the bytes read from the backup and is known only after the last piece, so
    // the output must not be used when this throws. A header without a digest gives an empty
    // string, which never equals the 64 hex digits.
    out.flush();
    if (QString::fromLatin1(hash.result().toHex()) != set.header.value(QLatin1String("sha256")).toString())
        throw DbError(QStringLiteral("备份文件“%1”已经损坏（内容与校验码不符），不能恢复：请选择另一个备份文件。")
                          .arg(QDir::toNativeSeparators(device)),
                      QString(), DbError::Kind::NotBackup);
    out.close();
}

// The parameters come by value, so the caller's copy keeps its database. An empty name is used for
// the connections that create, rename, drop and list databases.
ConnectionParams with_database(ConnectionParams p, const QString &database)
{
    p.database = database;
    return p;
}

void step(const QString &name)
{
    if (restore_step_hook)
        restore_step_hook(name);
}

QString read_account_script(const QString &installDir)
{
    const QString path = QDir(installDir).filePath(QStringLiteral("data/kzv.sql"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("找不到帐套脚本“%1”（%2）：安装文件夹不完整，请重新安装本系统。")
                          .arg(QDir::toNativeSeparators(path), file_problem(path, false)),
                      QString(), DbError::Kind::FileAccess);
    return QString::fromUtf8(f.readAll());
}

// Fills a freshly built account set with the rows of an image.
void fill_from_image(Connection &target, const ImageDb &image)
{
    // The target's table names are lower-case, so the image is looked up by lower-case name and
    // its own spelling is kept for the SQL. An empty result of value() means that the image lacks
    // the table.
    QHash<QString, QString> imageTables; // lower -> name
    {
        QSqlQuery q = image.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"));
        while (q.next())
            imageTables.insert(q.value(0).toString().toLower(), q.value(0).toString());
    }
    const QStringList tables = table_names(target);
    const QStringList order = dependency_order(target, tables);

    // Backups made before batches kept their value (h_je, h_je_c) hold only
    // the unit cost: their batches are given the value they had then, the
    // quantity at that cost, and what is left of it, so the stock keeps its
    // value instead of coming back worth nothing.
    bool batchesWithoutValue = false;
    // Decided from the image's columns, since the target built by the script cannot show what the
    // backup held. An image without the table at all leaves the flag false.
    if (const QString t = imageTables.value(QStringLiteral("jxc_kucun")); !t.isEmpty()) {
        QSqlQuery q = image.exec(QStringLiteral("pragma table_info(%1)").arg(quote_ident(t)));
        bool hasValue = false;
        while (q.next())
            hasValue = hasValue || q.value(1).toString().toLower() == QLatin1String("h_je");
        batchesWithoutValue = !hasValue;
    }

    // The deletes, the inserts and the corrections after them are committed together at the end.
    // Deleting runs through the order backwards, so rows that refer to others go before the rows
    // they refer to; the inserts then run forwards for the same reason.
    Transaction t(target);
    // The script's base rows are replaced by the backup's rows.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        target.execute(QStringLiteral("delete from %1").arg(quote_ident(*it)));

    for (const QString &table : order) {
        const QString imageTable = imageTables.value(table);
        // A table unknown to the backup stays empty here, because its base rows were deleted
        // above.
        if (imageTable.isEmpty())
            continue;
        QSet<QString> imageCols;
        {
            QSqlQuery q = image.exec(QStringLiteral("pragma table_info(%1)").arg(quote_ident(imageTable)));
            while (q.next())
                imageCols.insert(q.value(1).toString().toLower());
        }
        QStringList cols;
        // Only columns present on both sides are copied, compared without regard to case. If the
        // image has a, b, old and the target has a, b, new, the insert names a and b: old is
        // dropped and new gets its default. This is what lets a backup with a different table
        // layout be restored.
        for (const Column &c : stored_columns(target, table))
            if (imageCols.contains(c.name.toLower()))
                cols << quote_ident(c.name);
        if (cols.isEmpty())
            continue;
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // Prepared once per table and executed per row. The insert and the select below are built
        // from the same cols list, so value i of a row belongs to mark i.
        QSqlQuery ins(target.qdb());
        const QString insertSql = QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(quote_ident(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!ins.prepare(insertSql))
            throw DbError(ins.lastError().databaseText().isEmpty() ? ins.lastError().text() : ins.lastError().databaseText(),
                          insertSql);
        // backup_database inserted the rows sorted by their first column, and rowid repeats that
        // sequence. In a table that refers to itself, rows with lower keys therefore arrive first.
        QSqlQuery rows = image.exec(QStringLiteral("select %1 from %2 order by rowid").arg(cols.join(QLatin1Char(',')),
                                                                                         quote_ident(imageTable)));
        while (rows.next()) {
            for (int i = 0; i < cols.size(); ++i)
                ins.bindValue(i, rows.value(i));
            if (!ins.exec())
                throw DbError(ins.lastError().databaseText().isEmpty() ? ins.lastError().text()
                                                                       : ins.lastError().databaseText(),
                              insertSql);
        }
    }

    // What is left is the total minus the drawn part, each rounded, so the two always add up to
    // h_je. With h_sl 3, h_dj 1.002 and h_sl_c 1, h_je is 3.01, the drawn part is 2.00 and h_je_c
    // is 1.01; rounding 1 * 1.002 directly would give 1.00 and lose a cent. It has to run before
    // write_movements, which works from these batches.
    if (batchesWithoutValue)
        target.execute(QStringLiteral("update jxc_kucun set h_je = round(h_sl * h_dj, 2), "
                                      "h_je_c = round(h_sl * h_dj, 2) - round((h_sl - h_sl_c) * h_dj, 2)"));
    // Backups made before the movements were stored get them from their
    // batches and draws.
    if (imageTables.value(QStringLiteral("jxc_kucun_ls")).isEmpty())
        accountdb::write_movements(target);

    // The inserts above supply explicit keys, which do not advance a PostgreSQL sequence. Left
    // alone, the next insert could be given a key that a restored row already has.
    if (!embedded(target)) {
        // Identity columns continue after the restored keys.
        QSqlQuery q = target.exec(QStringLiteral("select table_name, column_name from information_schema.columns "
                                                 "where table_schema = current_schema() "
                                                 "and (is_identity = 'YES' or column_default like 'nextval%')"));
        // Collected first, so that no result is still open on the connection while the loop runs
        // its own statements.
        QList<QPair<QString, QString>> idCols;
        while (q.next())
            idCols.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
        for (const auto &[table, col] : idCols) {
            // The function parses its first argument as an identifier, so the table is quoted, but
            // takes the second as a plain column name. It gives null when the column owns no
            // sequence.
            const QVariant seq = target.scalar(QStringLiteral("select pg_get_serial_sequence(?, ?)"),
                                               {quote_ident(table), col});
            if (seq.isNull() || seq.toString().isEmpty())
                continue;
            // The false makes the next key exactly the value set: with a highest key of 41 it is
            // 42, and an empty table starts at 1.
            target.scalar(QStringLiteral("select setval(?, coalesce((select max(%1) from %2), 0) + 1, false)")
                              .arg(quote_ident(col), quote_ident(table)),
                          {seq.toString()});
        }
    }
    t.commit();
}

} // namespace

// The data name comes first and the log name second. backup_database writes them into every
// header, and restore_database accepts only logical names found there.
QStringList default_logical_names()
{
    const QString mdb = QStringLiteral("caiwu");
    return {mdb + QStringLiteral("_Data"), mdb + QStringLiteral("_Log")};
}

// Names are sorted again after lower-casing, so the order does not depend on the database's
// collation or on how names were spelled. SQLite's own sqlite_ tables are left out, as they cannot
// be created or filled like ordinary ones.
QStringList table_names(Connection &c)
{
    QStringList out;
    QSqlQuery q = embedded(c)
                      ? c.exec(QStringLiteral("select name from sqlite_master where type = 'table' "
                                              "and name not like 'sqlite_%' order by name"))
                      : c.exec(QStringLiteral("select table_name from information_schema.tables "
                                              "where table_schema = current_schema() and table_type = 'BASE TABLE' "
                                              "order by table_name"));
    while (q.next())
        out << q.value(0).toString().toLower();
    out.sort();
    return out;
}

// Lower-case and in table order; generated columns are missing, as in stored_columns.
QStringList column_names(Connection &c, const QString &table)
{
    QStringList out;
    for (const Column &col : stored_columns(c, table))
        out << col.name.toLower();
    return out;
}

// Gives an empty string for an invalid name or a database that does not exist. The embedded engine
// yields a real absolute path; a server yields only a URL-like label that cannot be opened as a
// file.
QString database_file(Connection &server, const QString &name)
{
    const QString n = name.trimmed();
    if (!valid_database_name(n) || !server.engine().databaseExists(n))
        return QString();
    if (auto *sqlite = dynamic_cast<SqliteEngine *>(&server.engine()))
        return QFileInfo(sqlite->databaseFile(n)).absoluteFilePath();
    const ConnectionParams p = server.params();
    return QStringLiteral("postgresql://%1/%2").arg(p.server, n);
}

// Pure text work, no file is touched. The last suffix is replaced, so caiwu.db gives caiwu.ldf and
// a.b.db gives a.b.ldf. A name without a suffix gets one added, and a name that is only a dot and
// a suffix is kept whole: .db gives .db.ldf.
QString log_file(const QString &dataFile)
{
    if (dataFile.isEmpty())
        return QString();
    const QFileInfo fi(dataFile);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty() || fi.fileName() == QLatin1Char('.') + suffix)
        return dataFile + QStringLiteral(".ldf");
    return dataFile.left(dataFile.size() - suffix.size() - 1) + QStringLiteral(".ldf");
}

// With overwrite, or when the device does not exist, the file will hold just this set; otherwise
// the set is added after the existing ones. The image and any earlier content are held in memory
// as a whole, so the memory needed grows with the backup file.
void backup_database(const ConnectionParams &server, const QString &installDir, const QString &name,
                     const QString &device, bool overwrite)
{
    const QString n = name.trimmed();
    if (device.trimmed().isEmpty())
        throw DbError(QStringLiteral("没有指定备份文件：请选择要备份的文件名。"));
    if (!valid_database_name(n))
        throw invalid_name(name);

    Connection source;
    source.open(with_database(server, n), installDir);

    ImageFile imageFile;
    // Closes only Qt's handle: the file and its lock stay until imageFile ends. SQLite opens the
    // file by name and accepts an empty file as an empty database.
    imageFile.file().close();
    {
        ImageDb image(imageFile.fileName());
        // A failed image is thrown away, so it needs neither a journal nor syncing. Both settings
        // have to precede the transaction, because SQLite does not change them inside one.
        image.exec(QStringLiteral("pragma journal_mode=off"));
        image.exec(QStringLiteral("pragma synchronous=off"));
        image.db().transaction();
        // One consistent snapshot of every table.
        Transaction snapshot(source);
        // PostgreSQL accepts this only before the first query of the transaction, so it must
        // precede table_names(). At the default level each statement sees its own snapshot, and a
        // document saved between two selects could be in one table and missing from another.
        if (!embedded(source))
            source.execute(QStringLiteral("set transaction isolation level repeatable read"));
        for (const QString &table : table_names(source)) {
            const QList<Column> cols = stored_columns(source, table);
            if (cols.isEmpty())
                continue;
            QStringList defs, names, marks;
            // The image gets lower-case column names and bare types without keys or constraints,
            // while the select keeps the source's own spelling, which a quoted name needs in
            // PostgreSQL.
            for (const Column &c : cols) {
                defs << quote_ident(c.name.toLower()) + QLatin1Char(' ') + affinity(c.type);
                names << quote_ident(c.name);
                marks << QStringLiteral("?");
            }
            // Created even when the table has no rows. The restore tells a table that was stored
            // empty from one the backup never knew: an empty jxc_kucun_ls, for example, does not
            // make it call write_movements.
            image.exec(QStringLiteral("create table %1 (%2)").arg(quote_ident(table), defs.join(QLatin1Char(','))));
            QSqlQuery ins(image.db());
            ins.prepare(QStringLiteral("insert into %1 values (%2)").arg(quote_ident(table), marks.join(QLatin1Char(','))));
            // Sorting by the first column fixes the rowid order that fill_from_image reads back.
            QSqlQuery rows = source.exec(QStringLiteral("select %1 from %2 order by 1").arg(names.join(QLatin1Char(',')),
                                                                                             quote_ident(table)));
            while (rows.next()) {
                for (int i = 0; i < cols.size(); ++i)
                    ins.bindValue(i, rows.value(i));
                if (!ins.exec())
                    throw DbError(ins.lastError().text());
            }
        }
        snapshot.commit();
        // Until this commit, and the close at the end of the block, the file may lack pages that
        // SQLite still holds. The bytes are therefore read and hashed only after the block.
        if (!image.db().commit())
            throw DbError(image.db().lastError().text());
    }
    const QString engineName = source.engine().kindName();
    source.close();

    QFile img(imageFile.fileName());
    if (!img.open(QIODevice::ReadOnly))
        throw cannot_make_temporary();
    const QByteArray imageBytes = img.readAll();
    img.close();

    QJsonObject h;
    h.insert(QLatin1String("format"), 1);
    h.insert(QLatin1String("database"), n);
    h.insert(QLatin1String("logicalNames"), QJsonArray::fromStringList(default_logical_names()));
    h.insert(QLatin1String("createdAt"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    h.insert(QLatin1String("engine"), engineName);
    h.insert(QLatin1String("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(imageBytes, QCryptographicHash::Sha256).toHex()));
    const QByteArray headerBytes = QJsonDocument(h).toJson(QJsonDocument::Compact);

    QByteArray earlier;
    if (!overwrite && QFileInfo::exists(device)) {
        scan(device); // appending to something that is not a backup is refused
        QFile old(device);
        if (!old.open(QIODevice::ReadOnly))
            throw cannot_read(device);
        earlier = old.readAll();
    }

    // QSaveFile writes to a temporary file and renames it over the device on commit, so an
    // existing backup survives a failed run. It remembers a failed write and then makes commit()
    // fail, which is why the single writes are not checked.
    QSaveFile out(device);
    if (!out.open(QIODevice::WriteOnly))
        throw cannot_write(device);
    // Earlier content already begins with the magic line, so the line is written only at the start
    // of a new file. The existing sets are copied byte for byte ahead of the new one.
    if (earlier.isEmpty())
        out.write(kMagic);
    else
        out.write(earlier);
    write_u32(out, quint32(headerBytes.size()));
    out.write(headerBytes);
    write_u64(out, quint64(imageBytes.size()));
    out.write(imageBytes);
    if (!out.commit())
        throw DbError(QStringLiteral("备份文件“%1”没有写完（%2）：请检查磁盘的剩余空间和写入权限，然后再备份一次。")
                          .arg(QDir::toNativeSeparators(device), file_problem(device, true)),
                      QString(), DbError::Kind::FileAccess);
}

// In file order, the newest addition last. Throws for a file that is unreadable or not a backup,
// so the list is never empty.
QList<SetInfo> read_sets(const QString &device)
{
    QList<SetInfo> out;
    for (const StoredSet &s : scan(device))
        out.append(info_of(s.header));
    return out;
}

// Taken from the last set, the same one that restore_database uses.
QStringList logical_names(const QString &device)
{
    return read_sets(device).constLast().logicalNames;
}

namespace {

// Clean-up goes by the name alone, so no real account set may have a name with either prefix.
// restore_database builds under zq_rst_.
bool leftover_name(const QString &name)
{
    return name.startsWith(QLatin1String("zq_rst_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("zq_old_"), Qt::CaseInsensitive);
}

} // namespace

// Returns the names it dropped; database errors are swallowed, so an unreachable server just gives
// an empty list. Images are removed first because that needs no connection. Each drop has its own
// try, so one database still in use does not keep the others from being removed, and lock files
// are looked at only after the drops.
QStringList remove_restore_leftovers(const ConnectionParams &server, const QString &installDir)
{
    remove_stale_images();
    QStringList dropped;
    try {
        Connection master;
        master.open(with_database(server, QString()), installDir);
        Engine &engine = master.engine();
        for (const QString &name : engine.databases()) {
            if (!leftover_name(name))
                continue;
            try {
                engine.dropDatabase(name); // refused while a restore still works on it
                dropped << name;
            } catch (const DbError &) {
            }
        }
        if (auto *sqlite = dynamic_cast<SqliteEngine *>(&engine))
            sqlite->removeStaleLockFiles();
    } catch (const DbError &) {
        // No server now: the next start tries again.
    }
    return dropped;
}

// Works in three stages: checks that change nothing, building under a temporary name, and the
// swap. The current database is not touched before the swap, so a failure while building costs
// only the new copy.
void restore_database(const ConnectionParams &server, const QString &installDir, const QString &name,
                      const QString &device, const QString &logicalData, const QString &pathData,
                      const QString &logicalLog, const QString &pathLog)
{
    const QString n = name.trimmed();
    if (!valid_database_name(n))
        throw invalid_name(name);
    const QList<StoredSet> sets = scan(device);
    // The last set in the file is the one restored; the earlier sets are validated by scan() but
    // not used.
    const StoredSet &set = sets.constLast();
    const SetInfo info = info_of(set.header);
    for (const QString &logical : {logicalData, logicalLog})
        if (!info.logicalNames.contains(logical, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("备份文件中没有数据文件“%1”，不能恢复到帐套“%2”：请选择该帐套用“数据备份”保存的备份文件。")
                              .arg(logical, n),
                          QString(), DbError::Kind::NotBackup);
    if (pathData.trimmed().isEmpty() || pathLog.trimmed().isEmpty())
        throw DbError(QStringLiteral("没有指定帐套“%1”恢复后的数据文件位置：请在“帐套设置”中检查该帐套的数据库。").arg(n));

    Connection master;
    master.open(with_database(server, QString()), installDir);
    Engine &engine = master.engine();
    // A set that a program has open is refused now, before the copy is
    // built (the swap at the end would refuse it anyway, after all that work).
    if (engine.databaseInUse(n))
        throw DbError(QStringLiteral("帐套“%1”正在被使用，不能恢复：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。")
                          .arg(n),
                      QString(), DbError::Kind::DatabaseInUse);

    // A missing script or a damaged image ends the restore here, before there is a new database to
    // clean up.
    const QString script = read_account_script(installDir);
    ImageFile imageFile;
    extract_image(device, set, imageFile.file());

    // The prefix is what lets remove_restore_leftovers recognise this database if the process dies
    // before the swap.
    const QString aside = QStringLiteral("zq_rst_") + unique_suffix();
    engine.createDatabase(aside);
    try {
        step(QStringLiteral("created"));
        {
            // The block closes both connections before the rename, since an engine refuses to
            // rename or drop a database that is open. When something throws, unwinding closes them
            // before the handler tries to drop the copy.
            Connection target;
            target.open(with_database(server, aside), installDir);
            target.runScript(script);
            step(QStringLiteral("built"));
            ImageDb image(imageFile.fileName());
            fill_from_image(target, image);
            step(QStringLiteral("filled"));
        }
        // Replacing moves the old database away and then gives the new one its name, with the step
        // reported in between; with no old database a single rename is enough.
        if (engine.databaseExists(n))
            engine.replaceDatabase(aside, n, [] { step(QStringLiteral("old-moved")); });
        else
            engine.renameDatabase(aside, n);
        step(QStringLiteral("swapped"));
    } catch (...) {
        // A failing clean-up must not hide the first error, so its own is dropped and the original
        // is rethrown. After a completed swap the temporary name no longer exists, so an exception
        // from the last step drops nothing. A copy that cannot be dropped now is left for
        // remove_restore_leftovers.
        try {
            if (engine.databaseExists(aside))
                engine.dropDatabase(aside);
        } catch (const DbError &) {
        }
        throw;
    }
}

// The procedures take positional arguments. value(i) past the end gives an invalid QVariant, so a
// missing argument reads as an empty string or false; without its third argument wx_backup
// appends. Failures surface as DbError exceptions, and the returned 0 only marks completion.
void register_backup_procedures()
{
    // wx_backup(@databasename, @backup_device, @flag_overexit)
    register_procedure(QStringLiteral("wx_backup"), [](Connection &c, const QVariantList &a) -> QVariantList {
        backup_database(c.params(), install_dir(), a.value(0).toString(), a.value(1).toString(), a.value(2).toBool());
        return {0};
    });
    // wx_restore_logical(@backup_device): the logical names, data first.
    register_procedure(QStringLiteral("wx_restore_logical"), [](Connection &, const QVariantList &a) -> QVariantList {
        QVariantList out;
        for (const QString &n : logical_names(a.value(0).toString()))
            out << n;
        return out;
    });
    // wx_restore(@databasename, @backup_device, @logical_name, @path_name, @logical_log, @path_log)
    register_procedure(QStringLiteral("wx_restore"), [](Connection &c, const QVariantList &a) -> QVariantList {
        // The caller's connection supplies the server and login only; the work is done on
        // connections that restore_database opens itself.
        restore_database(c.params(), install_dir(), a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                         a.value(3).toString(), a.value(4).toString(), a.value(5).toString());
        return {0};
    });
}

} // namespace db::backup
