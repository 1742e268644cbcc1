#include "database/SqliteEngine.h"
#include "database/WaitHook.h"

#include "database/DbError.h"
#include "database/SqlText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const char kCatalogueFile[] = "zq-catalogue.json";
const char kCatalogueLock[] = "zq-catalogue.lock";
constexpr int kIterations = 50000;
constexpr int kBusyTimeoutMs = 10000;

// A statement that changes several rows inside a transaction (a multi-row
// insert, an insert or update that fires a trigger) keeps the pages it changes
// in a statement journal, to undo just that statement if it fails. SQLite
// holds that journal in memory up to 64 KiB and then moves it to a temporary
// file (created in /var/tmp, written page by page, deleted) for the rest of
// the transaction: almost every posting, and a long document's plain line
// inserts, crossed that line. The journal now stays in memory: it holds only
// the pages one statement changes, and larger spill thresholds fail to spill
// on this SQLite ("database or disk is full" at the first spill past 128 KiB).
// The setting is process-wide and must precede SQLite's initialisation, hence
// a static initialiser here rather than a pragma per connection.
const int kStatementJournalInMemory = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

// Logins already checked in this process (folder, user, stored hash and a
// quick digest of the password), so that each connection does not pay for
// the slow hash again.
QSet<QString> &verified_logins()
{
    static QSet<QString> set;
    return set;
}

int open_lock_file(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file that exists but may not be written (a read-only folder or
    // file) still takes a flock; the database then says what it cannot do.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        return ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// The file or its folder may not be written by this process (tried, not
// worked out from the modes: the process's rights decide).
bool not_writable(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EROFS || errno == EPERM;
    ::close(fd);
    QTemporaryFile probe(QFileInfo(file).absolutePath() + QLatin1String("/.zq-write-XXXXXX"));
    return !probe.open();
}

// The kind of an SQLite result code (extended codes too) met on file.
DbError::Kind sqlite_fault_kind(int code, const QString &file)
{
    const bool gone = !file.isEmpty() && !QFile::exists(file);
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Conflict;
    case SQLITE_FULL:
        return DbError::Kind::DiskFull;
    case SQLITE_READONLY:
        // The file was moved or deleted under the open connection.
        if (code == SQLITE_READONLY_DBMOVED || gone)
            return DbError::Kind::ConnectionLost;
        return DbError::Kind::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbError::Kind::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        if (gone)
            return DbError::Kind::ConnectionLost;
        if ((code & 0xff) == SQLITE_CANTOPEN && !file.isEmpty() && not_writable(file))
            return DbError::Kind::ReadOnly;
        return DbError::Kind::Other;
    default:
        return DbError::Kind::Other;
    }
}

sqlite3 *sqlite_handle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// flock with a deadline; returns true when the lock was taken.
bool lock_with_deadline(int fd, int op, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, op | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// A held flock, released on scope exit.
class FileLock
{
public:
    FileLock(const QString &path, int op, int timeoutMs)
    {
        m_fd = open_lock_file(path);
        if (m_fd >= 0 && !lock_with_deadline(m_fd, op, timeoutMs)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// --- registered functions -------------------------------------------------

QString arg_text(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void result_text(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Another connection holds the lock: wait in short steps up to the busy
// timeout, ticking the wait hook between them.
int busy_wait(void *, int count)
{
    static thread_local QElapsedTimer waited;
    if (count == 0)
        waited.start();
    if (waited.elapsed() >= kBusyTimeoutMs)
        return 0;
    db::wait_tick();
    sqlite3_sleep(count < 5 ? (1 << count) : 20);
    return 1;
}

int progress_tick(void *)
{
    db::wait_tick();
    return 0;
}

void fn_getdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    result_text(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Characters of the text without its trailing blanks.
void fn_len(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = arg_text(argv[0]);
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    sqlite3_result_int(ctx, int(s.toUcs4().size()));
}

// A piece of an ISO date text 'yyyy-MM-dd...' (from, length); NULL when the
// value is not such a text.
void date_part(sqlite3_context *ctx, sqlite3_value *v, int from, int len)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = arg_text(v);
    static const char shape[] = "dddd-dd-dd";
    if (s.size() < 10) {
        sqlite3_result_null(ctx);
        return;
    }
    for (int i = 0; i < 10; ++i) {
        const bool ok = shape[i] == 'd' ? s.at(i).isDigit() : s.at(i) == QLatin1Char('-');
        if (!ok) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    sqlite3_result_int(ctx, s.mid(from, len).toInt());
}

void fn_year(sqlite3_context *ctx, int, sqlite3_value **argv) { date_part(ctx, argv[0], 0, 4); }
void fn_month(sqlite3_context *ctx, int, sqlite3_value **argv) { date_part(ctx, argv[0], 5, 2); }
void fn_day(sqlite3_context *ctx, int, sqlite3_value **argv) { date_part(ctx, argv[0], 8, 2); }

void fn_isnull(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fn_concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (p)
            out.append(p, sqlite3_value_bytes(argv[i]));
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// like with % and _ (and an optional escape character), comparing
// case-folded Unicode text, so that non-ASCII letters match too.
bool like_match(const QString &pat, const QString &str, QChar esc)
{
    int p = 0, s = 0, starP = -1, starS = 0;
    const int np = int(pat.size()), ns = int(str.size());
    while (s < ns) {
        if (p < np) {
            QChar pc = pat.at(p);
            if (!esc.isNull() && pc == esc && p + 1 < np) {
                if (pat.at(p + 1) == str.at(s)) {
                    p += 2;
                    ++s;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = p++;
                starS = s;
                continue;
            } else if (pc == QLatin1Char('_') || pc == str.at(s)) {
                ++p;
                ++s;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        s = ++starS;
    }
    while (p < np && pat.at(p) == QLatin1Char('%'))
        ++p;
    return p == np;
}

void fn_like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // Without an escape clause a backslash escapes, as on PostgreSQL, so a
    // pattern means the same on both engines.
    QChar esc = QLatin1Char('\\');
    if (argc == 3) {
        const QString e = arg_text(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e.at(0).toCaseFolded();
    }
    // like(pattern, text): SQLite passes the pattern first.
    const QString pat = arg_text(argv[0]).toCaseFolded();
    const QString str = arg_text(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, like_match(pat, str, esc) ? 1 : 0);
}

} // namespace

SqliteEngine::SqliteEngine(const QString &folder, const ConnectionParams &params)
    : m_folder(folder), m_params(params)
{
}

SqliteEngine::~SqliteEngine()
{
    closed();
}

QString SqliteEngine::databaseFile(const QString &name) const
{
    return QDir(m_folder).filePath(name + QLatin1String(".db"));
}

void SqliteEngine::checkLogin(const QString &user, const QString &password)
{
    if (!QDir().mkpath(m_folder))
        throw DbError(QStringLiteral("无法创建数据库文件夹“%1”：请检查它的上级文件夹是否存在、是否有写入权限，"
                                     "或在“服务器设置”中另选一个数据库文件夹。")
                          .arg(QDir::toNativeSeparators(m_folder)));
    const QString catPath = QDir(m_folder).filePath(QLatin1String(kCatalogueFile));
    const DbError refused = DbError::fault(DbError::Kind::LoginFailed, QStringLiteral("Login failed for user '%1'.").arg(user),
                                           m_folder, true);

    FileLock lock(QDir(m_folder).filePath(QLatin1String(kCatalogueLock)), LOCK_EX, kBusyTimeoutMs);
    if (!lock.held())
        throw DbError(QStringLiteral("数据库文件夹“%1”的登录目录正被另一个程序占用：请稍候再试。").arg(QDir::toNativeSeparators(m_folder)));

    QFile f(catPath);
    if (!f.exists()) {
        // First connection to this folder: it records its login.
        QByteArray salt(16, Qt::Uninitialized);
        for (auto &c : salt)
            c = char(QRandomGenerator::system()->bounded(256));
        QJsonObject login;
        login[QLatin1String("user")] = user;
        login[QLatin1String("salt")] = QString::fromLatin1(salt.toHex());
        login[QLatin1String("iterations")] = kIterations;
        login[QLatin1String("hash")] = QString::fromLatin1(derive(password, salt, kIterations).toHex());
        QJsonObject root;
        root[QLatin1String("format")] = 1;
        root[QLatin1String("logins")] = QJsonArray{login};
        QSaveFile out(catPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson()) < 0 || !out.commit())
            throw DbError(QStringLiteral("无法写入登录目录“%1”：请检查数据库文件夹的写入权限和磁盘剩余空间，然后再试。")
                              .arg(QDir::toNativeSeparators(catPath)));
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取登录目录“%1”，它可能已经损坏：请检查数据库文件夹的读取权限，或从备份中找回该文件。")
                          .arg(QDir::toNativeSeparators(catPath)));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonArray logins = root.value(QLatin1String("logins")).toArray();
    if (logins.isEmpty())
        throw DbError(QStringLiteral("无法读取登录目录“%1”，它可能已经损坏：请检查数据库文件夹的读取权限，或从备份中找回该文件。")
                          .arg(QDir::toNativeSeparators(catPath)));
    for (const QJsonValue &v : logins) {
        const QJsonObject l = v.toObject();
        // Login names compare without regard to case, passwords exactly.
        if (l.value(QLatin1String("user")).toString().compare(user, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray salt = QByteArray::fromHex(l.value(QLatin1String("salt")).toString().toLatin1());
        const QString stored = l.value(QLatin1String("hash")).toString();
        const int iterations = l.value(QLatin1String("iterations")).toInt(kIterations);
        const QString key = m_folder + QLatin1Char('\n') + user.toLower() + QLatin1Char('\n') + stored + QLatin1Char('\n')
            + QString::fromLatin1(QCryptographicHash::hash(QByteArray(salt + password.toUtf8()), QCryptographicHash::Sha256).toHex());
        if (verified_logins().contains(key))
            return;
        if (QString::fromLatin1(derive(password, salt, iterations).toHex()) == stored) {
            verified_logins().insert(key);
            return;
        }
        break;
    }
    throw refused;
}

QString SqliteEngine::resolveName(const QString &name) const
{
    // Database names compare without regard to case, as on a server.
    const QString trimmed = name.trimmed();
    if (QFile::exists(databaseFile(trimmed)))
        return trimmed;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (const QString &f : files) {
        const QString base = f.left(f.size() - 3);
        if (base.compare(trimmed, Qt::CaseInsensitive) == 0)
            return base;
    }
    return trimmed;
}

QSqlDatabase SqliteEngine::open(const QString &connectionName, const ConnectionParams &params)
{
    m_params = params;
    m_file.clear();
    m_fileDev = m_fileIno = 0;
    checkLogin(params.user, params.password);
    closed();

    QString file = QStringLiteral(":memory:");
    const QString wanted = params.database.trimmed();
    if (!wanted.isEmpty() && !is_master_database(wanted)) {
        const QString refused = QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(wanted);
        if (!valid_database_name(wanted))
            throw DbError(refused);
        const QString name = resolveName(wanted);
        const QString path = QFileInfo(databaseFile(name)).absoluteFilePath();
        m_lockFd = open_lock_file(QDir(m_folder).filePath(name + QLatin1String(".lock")));
        const int lockErrno = errno;
        if (m_lockFd < 0 || !lock_with_deadline(m_lockFd, LOCK_SH, kBusyTimeoutMs)) {
            const bool blocked = m_lockFd < 0 && (lockErrno == EACCES || lockErrno == EROFS) && QFile::exists(path);
            closed();
            if (blocked)
                throw DbError::fault(DbError::Kind::ReadOnly, QString::fromLocal8Bit(strerror(lockErrno)), path, true);
            throw DbError(refused);
        }
        file = databaseFile(name);
        if (!QFile::exists(file)) {
            closed();
            // A set whose file is gone: the operator is told which file.
            throw DbError::fault(DbError::Kind::Unreachable, refused, path, true);
        }
        m_file = path;
    }

    std::optional<DbError> err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (db.open()) {
            // Extended result codes tell a moved file from a read-only one.
            if (sqlite3 *h = sqlite_handle(db))
                sqlite3_extended_result_codes(h, 1);
            QSqlQuery q(db);
            // A page cache of up to 32 MiB (the default is 2 MiB): a year's
            // report joins its lines to goods and partners over tens of MiB
            // of pages, which would otherwise be read from the file again
            // and again. It grows only as pages are read; beyond 32 MiB the
            // reports gained nothing but the process's size (bench/report).
            const char *pragmas[] = {"pragma journal_mode=WAL", "pragma foreign_keys=ON", "pragma synchronous=FULL",
                                     "pragma cache_size=-32768"};
            for (const char *p : pragmas) {
                if (!q.exec(QLatin1String(p))) {
                    err = failure(q.lastError(), db, QLatin1String(p));
                    break;
                }
            }
            q.finish();
            if (!err) {
                registerFunctions(db);
                struct stat st{};
                if (!m_file.isEmpty() && ::stat(QFile::encodeName(m_file).constData(), &st) == 0) {
                    m_fileDev = st.st_dev;
                    m_fileIno = st.st_ino;
                }
                return db;
            }
            db.close();
        } else {
            err = failure(db.lastError(), db);
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    closed();
    throw *err;
}

DbError::Kind SqliteEngine::errorKind(const QSqlError &e, const QSqlDatabase &db) const
{
    const QString text = e.databaseText();
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return DbError::Kind::ForeignKey;
    if (text.contains(QLatin1String("UNIQUE constraint failed")) || text.contains(QLatin1String("PRIMARY KEY constraint failed")))
        return DbError::Kind::Unique;
    // The driver reports the result code of the failed step (extended, as
    // open() asks); the handle's last code serves when it gives none.
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    if (!ok || code == SQLITE_OK) {
        const sqlite3 *h = sqlite_handle(db);
        code = h ? sqlite3_extended_errcode(const_cast<sqlite3 *>(h)) : SQLITE_OK;
    }
    const DbError::Kind kind = sqlite_fault_kind(code, m_file);
    if (kind == DbError::Kind::Other
        && (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked"))))
        return DbError::Kind::Conflict;
    return kind;
}

namespace {

// A kept write statement on the connection's own handle. Values are bound
// as the driver binds them (its null test included: a null text is NULL),
// texts as UTF-8 kept until the next run.
class SqliteStatement final : public NativeStatement
{
public:
    SqliteStatement(sqlite3 *h, sqlite3_stmt *s) : m_h(h), m_s(s) {}
    ~SqliteStatement() override { sqlite3_finalize(m_s); }

    bool start(const QVariantList &binds) override
    {
        m_error = QSqlError();
        m_texts.clear();
        m_pending = false;
        if (sqlite3_bind_parameter_count(m_s) != binds.size()) {
            m_error = QSqlError(QString(), QStringLiteral("Parameter count mismatch"), QSqlError::StatementError);
            return false;
        }
        for (int i = 0; i < binds.size(); ++i) {
            const int rc = bind(i + 1, binds.at(i));
            if (rc != SQLITE_OK)
                return fail(QStringLiteral("Unable to bind parameters"), rc);
        }
        // The first step runs the statement (a failure shows here, as the driver's exec reports it).
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) {
            m_pending = true;
        } else if (rc != SQLITE_DONE) {
            sqlite3_reset(m_s);
            return fail(QStringLiteral("Unable to fetch row"), rc);
        }
        m_atEnd = !m_pending;
        return true;
    }

    bool next() override
    {
        if (m_pending) {
            m_pending = false;
            return true;
        }
        if (m_atEnd)
            return false;
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        m_atEnd = true;
        if (rc != SQLITE_DONE) {
            sqlite3_reset(m_s);
            fail(QStringLiteral("Unable to fetch row"), rc);
        }
        return false;
    }

    bool failed() const override { return m_error.isValid(); }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_s, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_s, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_s, column));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_s, column)), sqlite3_column_bytes(m_s, column));
        default: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_s, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(m_s, column));
        }
        }
    }

    void reset() override
    {
        sqlite3_reset(m_s);
        m_pending = false;
        m_atEnd = true;
    }

    bool run(const QVariantList &binds, int &changes) override
    {
        m_error = QSqlError();
        m_texts.clear();
        if (sqlite3_bind_parameter_count(m_s) != binds.size()) {
            m_error = QSqlError(QString(), QStringLiteral("Parameter count mismatch"), QSqlError::StatementError);
            return false;
        }
        for (int i = 0; i < binds.size(); ++i) {
            const int rc = bind(i + 1, binds.at(i));
            if (rc != SQLITE_OK)
                return fail(QStringLiteral("Unable to bind parameters"), rc);
        }
        int rc;
        while ((rc = sqlite3_step(m_s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            sqlite3_reset(m_s);
            return fail(QStringLiteral("Unable to fetch row"), rc);
        }
        changes = sqlite3_changes(m_h);
        sqlite3_reset(m_s);
        return true;
    }

    QSqlError lastError() const override { return m_error; }

private:
    int bind(int n, const QVariant &v)
    {
        if (v.isNull())
            return sqlite3_bind_null(m_s, n);
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString *s = static_cast<const QString *>(v.constData());
            if (s->isNull())
                return sqlite3_bind_null(m_s, n);
            return bindText(n, s->toUtf8());
        }
        case QMetaType::QByteArray: {
            const QByteArray *b = static_cast<const QByteArray *>(v.constData());
            if (b->isNull())
                return sqlite3_bind_null(m_s, n);
            m_texts.append(*b);
            return sqlite3_bind_blob(m_s, n, m_texts.last().constData(), int(m_texts.last().size()), SQLITE_STATIC);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(m_s, n, v.toInt());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_s, n, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(m_s, n, v.toDouble());
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            return SQLITE_MISUSE;   // the layer binds these as text (bind_value)
        default:
            return bindText(n, v.toString().toUtf8());
        }
    }

    int bindText(int n, QByteArray utf8)
    {
        m_texts.append(std::move(utf8));
        return sqlite3_bind_text(m_s, n, m_texts.last().constData(), int(m_texts.last().size()), SQLITE_STATIC);
    }

    bool fail(const QString &what, int rc)
    {
        m_error = QSqlError(what, QString::fromUtf8(sqlite3_errmsg(m_h)), QSqlError::StatementError, QString::number(rc));
        return false;
    }

    sqlite3 *m_h;
    sqlite3_stmt *m_s;
    QList<QByteArray> m_texts;   // bound as SQLITE_STATIC: kept until the next run
    bool m_pending = false;       // start() stepped onto the first row, which next() gives
    bool m_atEnd = true;
    QSqlError m_error;
};

} // namespace

std::unique_ptr<NativeStatement> SqliteEngine::prepareNative(const QSqlDatabase &db, const QString &text) const
{
    sqlite3 *h = sqlite_handle(db);
    if (!h)
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *s = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(h, utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK || !s) {
        sqlite3_finalize(s);
        return nullptr;
    }
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(s);
        return nullptr;   // more than one statement: the driver refuses it with its own text
    }
    return std::make_unique<SqliteStatement>(h, s);
}

QString SqliteEngine::lostReason() const
{
    if (m_file.isEmpty() || m_fileIno == 0)
        return QString();
    struct stat st{};
    if (::stat(QFile::encodeName(m_file).constData(), &st) != 0)
        return QStringLiteral("the database file is no longer there");
    if (quint64(st.st_dev) != m_fileDev || quint64(st.st_ino) != m_fileIno)
        return QStringLiteral("another file has taken the database file's place");
    return QString();
}

QString SqliteEngine::place() const
{
    return m_file.isEmpty() ? QDir(m_folder).absolutePath() : m_file;
}

void SqliteEngine::closed()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

QStringList SqliteEngine::databases()
{
    checkLogin(m_params.user, m_params.password);
    QStringList out;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const QString base = f.left(f.size() - 3);
        if (valid_database_name(base))
            out.append(base);
    }
    return out;
}

bool SqliteEngine::databaseExists(const QString &name)
{
    if (!valid_database_name(name.trimmed()))
        return false;
    checkLogin(m_params.user, m_params.password);
    return QFile::exists(databaseFile(resolveName(name)));
}

void SqliteEngine::createDatabase(const QString &name)
{
    const QString n = checked_database_name(name);
    checkLogin(m_params.user, m_params.password);
    if (databaseExists(n))
        throw DbError(QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(n));
    FileLock lock(QDir(m_folder).filePath(n + QLatin1String(".lock")), LOCK_EX, kBusyTimeoutMs);
    if (!lock.held() || databaseExists(n))
        throw DbError(QStringLiteral("Database '%1' already exists. Choose a different database name.").arg(n));
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(databaseFile(n)).constData(), &h,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, "pragma journal_mode=WAL", nullptr, nullptr, nullptr);
    const QString err = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        QFile::remove(databaseFile(n));
        // A full disk or a folder that may not be written is said as at any other statement.
        const QString file = QFileInfo(databaseFile(n)).absoluteFilePath();
        QTemporaryFile probe(QFileInfo(file).absolutePath() + QLatin1String("/.zq-write-XXXXXX"));
        const DbError::Kind kind = (code & 0xff) == SQLITE_FULL ? DbError::Kind::DiskFull
                                   : !probe.open()             ? DbError::Kind::ReadOnly
                                                               : DbError::Kind::Other;
        throw DbError::fault(kind, err, file, true);
    }
}

void SqliteEngine::dropDatabase(const QString &name)
{
    const QString n0 = checked_database_name(name);
    checkLogin(m_params.user, m_params.password);
    const QString n = resolveName(n0);
    if (!QFile::exists(databaseFile(n)))
        throw DbError(QStringLiteral("Cannot drop the database '%1', because it does not exist or you do not have permission.").arg(n0));
    const QString lockPath = QDir(m_folder).filePath(n + QLatin1String(".lock"));
    FileLock lock(lockPath, LOCK_EX, 0);
    if (!lock.held())
        throw DbError(QStringLiteral("Cannot drop database \"%1\" because it is currently in use.").arg(n), QString(),
                      DbError::Kind::DatabaseInUse);
    const QString file = databaseFile(n);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    if (!QFile::remove(file))
        throw DbError(QStringLiteral("Cannot drop database \"%1\": the file cannot be removed.").arg(n));
    QFile::remove(lockPath);
}

bool SqliteEngine::databaseInUse(const QString &name)
{
    const QString n = resolveName(checked_database_name(name));
    if (!QFile::exists(databaseFile(n)))
        return false;
    // Every connection holds the shared lock: the exclusive one, tried
    // without waiting, is refused while any is open.
    FileLock lock(QDir(m_folder).filePath(n + QLatin1String(".lock")), LOCK_EX, 0);
    return !lock.held();
}

void SqliteEngine::renameDatabase(const QString &from, const QString &to)
{
    const QString f0 = checked_database_name(from);
    const QString t = checked_database_name(to);
    checkLogin(m_params.user, m_params.password);
    const QString f = resolveName(f0);
    if (!QFile::exists(databaseFile(f)))
        throw DbError(QStringLiteral("The database '%1' does not exist.").arg(f0));
    const QString fromLock = QDir(m_folder).filePath(f + QLatin1String(".lock"));
    FileLock lockFrom(fromLock, LOCK_EX, 0);
    if (!lockFrom.held())
        throw DbError(QStringLiteral("The database \"%1\" is currently in use and cannot be renamed.").arg(f), QString(),
                      DbError::Kind::DatabaseInUse);
    FileLock lockTo(QDir(m_folder).filePath(t + QLatin1String(".lock")), LOCK_EX, 0);
    if (!lockTo.held() || (databaseExists(t) && f.compare(t, Qt::CaseInsensitive) != 0))
        throw DbError(QStringLiteral("The database name '%1' is already in use.").arg(t));

    // Fold the write-ahead log into the file first, so that one file moves.
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseFile(f)).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(h, "pragma wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(h);

    const QString src = databaseFile(f);
    const QString dst = databaseFile(t);
    QFile::remove(src + QLatin1String("-shm"));
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0)
        throw DbError(QStringLiteral("The database '%1' cannot be renamed to '%2'.").arg(f, t));
    for (const char *suffix : {"-wal", "-journal"}) {
        if (QFile::exists(src + QLatin1String(suffix)))
            ::rename(QFile::encodeName(src + QLatin1String(suffix)).constData(),
                     QFile::encodeName(dst + QLatin1String(suffix)).constData());
    }
    // The old name has no database any more: its lock file goes too.
    if (f.compare(t, Qt::CaseInsensitive) != 0)
        QFile::remove(fromLock);
}

namespace {

// Folds a database's write-ahead log into its file and empties the log, so
// that the file alone is the database. The caller holds its lock exclusively.
void checkpoint(const QString &file)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(h, "pragma wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

} // namespace

void SqliteEngine::replaceDatabase(const QString &from, const QString &to, const std::function<void()> &betweenRenames)
{
    const QString f0 = checked_database_name(from);
    const QString t0 = checked_database_name(to);
    checkLogin(m_params.user, m_params.password);
    const QString f = resolveName(f0);
    const QString t = resolveName(t0);
    if (!QFile::exists(databaseFile(f)))
        throw DbError(QStringLiteral("The database '%1' does not exist.").arg(f0));
    if (!QFile::exists(databaseFile(t)))
        throw DbError(QStringLiteral("The database '%1' does not exist.").arg(t0));
    const QString fromLock = QDir(m_folder).filePath(f + QLatin1String(".lock"));
    FileLock lockTo(QDir(m_folder).filePath(t + QLatin1String(".lock")), LOCK_EX, 0);
    if (!lockTo.held())
        throw DbError(QStringLiteral("Exclusive access could not be obtained because the database \"%1\" is in use.").arg(t),
                      QString(), DbError::Kind::DatabaseInUse);
    FileLock lockFrom(fromLock, LOCK_EX, 0);
    if (!lockFrom.held())
        throw DbError(QStringLiteral("The database \"%1\" is currently in use and cannot be renamed.").arg(f), QString(),
                      DbError::Kind::DatabaseInUse);

    // Each file alone must be its database: an old log left beside the
    // replaced file would be read back into the new one.
    const QString src = databaseFile(f);
    const QString dst = databaseFile(t);
    for (const QString &file : {dst, src}) {
        checkpoint(file);
        const QFileInfo wal(file + QLatin1String("-wal"));
        if (wal.exists() && wal.size() > 0)
            throw DbError(QStringLiteral("The database '%1' cannot replace '%2': a log cannot be folded in.").arg(f, t));
        QFile::remove(wal.filePath());
        QFile::remove(file + QLatin1String("-shm"));
    }
    if (betweenRenames)
        betweenRenames();
    // One rename over the old file: the name never lacks a database, and a
    // process that dies on either side of it leaves a whole one.
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) != 0)
        throw DbError(QStringLiteral("The database '%1' cannot replace '%2'.").arg(f, t));
    QFile::remove(src + QLatin1String("-journal"));
    QFile::remove(fromLock);
}

void SqliteEngine::removeStaleLockFiles()
{
    const QDir folder(m_folder);
    for (const QString &lock : folder.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        const QString base = lock.left(lock.size() - 5);
        if (!valid_database_name(base) || QFile::exists(databaseFile(base)))
            continue;
        FileLock held(folder.filePath(lock), LOCK_EX, 0);
        if (held.held() && !QFile::exists(databaseFile(base)))
            QFile::remove(folder.filePath(lock));
    }
}

QString SqliteEngine::adaptSql(const QString &sql) const
{
    return adapt_sql_text(sql, QStringLiteral("like"), identityColumn(), QStringLiteral("ifnull"), QStringLiteral("real_numeric"));
}

QString SqliteEngine::identityColumn() const
{
    return QStringLiteral("integer primary key autoincrement");
}

void SqliteEngine::registerFunctions(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("The SQLite driver gives no handle."));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        throw DbError(QStringLiteral("The SQLite driver gives no handle."));
    struct Fn
    {
        const char *name;
        int args;
        bool deterministic;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    const Fn fns[] = {
        {"getdate", 0, false, fn_getdate}, {"len", 1, true, fn_len},       {"year", 1, true, fn_year},
        {"month", 1, true, fn_month},      {"day", 1, true, fn_day},       {"isnull", 2, true, fn_isnull},
        {"concat", -1, true, fn_concat},   {"like", 2, true, fn_like},     {"like", 3, true, fn_like},
    };
    for (const Fn &f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function(h, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    // Long waits and long statements show themselves (db::wait_tick); the
    // busy handler keeps the busy timeout the connection was opened with.
    sqlite3_busy_handler(h, busy_wait, nullptr);
    sqlite3_progress_handler(h, 2000, progress_tick, nullptr);
}

// SQLite keeps a real_numeric(p,s) column as a double. So that it holds
// exactly what a decimal column would (sums and comparisons of amounts
// exact to the cent), every table with such columns gets two triggers that
// round a written value to the column's scale: after insert, and after an
// update of those columns. Recursive triggers are off, so the rounding
// update does not fire them again; a value already rounded is not touched.
QStringList SqliteEngine::scriptEpilogue(const QSqlDatabase &db) const
{
    static const QRegularExpression scaled(QStringLiteral("^real_numeric\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
        while (q.next())
            tables << q.value(0).toString();
    }
    // A whole number needs no rounding at any scale: round() (a formatted
    // print and a parse in the engine) is only asked of the others.
    QStringList out;
    for (const QString &table : std::as_const(tables)) {
        QStringList cols, sets, differs;
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table));
        while (q.next()) {
            const QRegularExpressionMatch m = scaled.match(q.value(2).toString().trimmed());
            if (!m.hasMatch())
                continue;
            const QString col = q.value(1).toString();
            cols << col;
            sets << col + QStringLiteral(" = round(%1, %2)").arg(col, m.captured(1));
            differs << QStringLiteral("(new.%1 <> cast(new.%1 as integer) and new.%1 <> round(new.%1, %2))").arg(col, m.captured(1));
        }
        const QString ins = QStringLiteral("zq_round_%1_i").arg(table), upd = QStringLiteral("zq_round_%1_u").arg(table);
        out << QStringLiteral("drop trigger if exists %1").arg(ins) << QStringLiteral("drop trigger if exists %1").arg(upd);
        if (cols.isEmpty())
            continue;
        const QString body = QStringLiteral(" when %1 begin update %2 set %3 where rowid = new.rowid; end")
                                 .arg(differs.join(QLatin1String(" or ")), table, sets.join(QLatin1String(", ")));
        out << QStringLiteral("create trigger %1 after insert on %2").arg(ins, table) + body;
        out << QStringLiteral("create trigger %1 after update of %2 on %3").arg(upd, cols.join(QLatin1String(", ")), table) + body;
    }
    return out;
}

} // namespace db
