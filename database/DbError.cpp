#include "database/DbError.h"

#include <QRegularExpression>

namespace db {

QString fault_sentence(DbError::Kind kind, const QString &place, bool embedded, Work work)
{
    using K = DbError::Kind;
    // What became of the command, and what to do once the file or server
    // is back: a command that only read has nothing unsaved (it did not
    // finish); one whose unit was stored before a read failed is done and
    // must not be repeated; a grid's rows read as it scrolls are no command.
    QString notDone = QStringLiteral("刚才的操作没有完成");
    QString again = QStringLiteral("然后重新执行该操作");
    switch (work) {
    case Work::Write:
        notDone = QStringLiteral("刚才的操作没有保存");
        break;
    case Work::ReadAfterSave:
        notDone = QStringLiteral("刚才的操作已经保存，只是保存之后的读取没有完成");
        again = QStringLiteral("然后重新打开或查询该窗口，查看已保存的数据（不要重复刚才的操作）");
        break;
    case Work::Fetch:
        notDone = QStringLiteral("表格其余的行没有读出");
        again = QStringLiteral("然后重新查询");
        break;
    case Work::Read:
        break;
    }
    const QString saved = work == Work::ReadAfterSave ? QStringLiteral("刚才的操作已经保存（不要重复），只是保存之后的读取没有完成：")
                                                      : QString();
    switch (kind) {
    case K::ConnectionLost:
        return embedded ? QStringLiteral("与数据库文件 %1 的连接已断开（文件已被移走、改名或删除），%2。"
                                         "请把文件放回原处，%3（系统将自动重新打开文件）；也可以退出系统。")
                              .arg(place, notDone, again)
                        : QStringLiteral("与服务器的连接已断开，%2。请确认数据库服务器 %1 已启动、网络已接通，"
                                         "%3（系统将自动重新连接）；如果仍然不行，请退出系统后重新登录。")
                              .arg(place, notDone, again);
    case K::Unreachable:
        return saved
            + (embedded ? QStringLiteral("找不到数据库文件 %1。请把文件放回原处，或用帐套管理程序恢复备份后再试。").arg(place)
                        : QStringLiteral("无法连接数据库服务器 %1：服务器没有启动，或网络不通。请确认服务器已启动、网络已接通后再试。")
                              .arg(place));
    case K::DiskFull:
    {
        const QString lost = work == Work::Write ? QStringLiteral("数据没有保存") : notDone;
        return embedded ? QStringLiteral("数据库文件 %1 所在的磁盘已满，%2。请清理该磁盘的空间后重试。").arg(place, lost)
                        : QStringLiteral("数据库服务器 %1 的磁盘已满，%2。请清理服务器的磁盘空间后重试。").arg(place, lost);
    }
    case K::ReadOnly:
        return embedded ? QStringLiteral("数据库文件 %1 或其所在的文件夹是只读的，数据无法写入。"
                                         "请给该文件和文件夹加上写权限（或把文件复制到可以写入的位置）后重试。")
                              .arg(place)
                        : QStringLiteral("数据库服务器 %1 只允许读取，数据无法写入。请与数据库管理员联系。").arg(place);
    case K::Damaged:
        return embedded ? QStringLiteral("数据库文件 %1 已损坏。请退出系统，用帐套管理程序的“数据恢复”恢复最近的备份。").arg(place)
                        : QStringLiteral("数据库服务器 %1 上的数据已损坏。请退出系统，用帐套管理程序的“数据恢复”恢复最近的备份。")
                              .arg(place);
    case K::Conflict:
        return embedded ? QStringLiteral("数据库文件 %1 正忙或被锁定：其他程序正在使用相同的数据，操作没有完成。请稍后重试。").arg(place)
                        : QStringLiteral("数据库正忙：其他工作站正在使用相同的数据，操作没有完成。请稍后重试。");
    case K::LoginFailed:
        return embedded ? QStringLiteral("登录数据库文件夹 %1 失败：用户名或密码不正确。请检查 config.ini 中的用户名和密码。").arg(place)
                        : QStringLiteral("登录数据库服务器 %1 失败：用户名或密码不正确。请检查 config.ini 中的用户名和密码。").arg(place);
    case K::HostNotFound:
        return QStringLiteral("找不到数据库服务器 %1：服务器名称无法解析。请检查 config.ini 中的服务器名称和网络设置。").arg(place);
    case K::Other:
    case K::ForeignKey:
    case K::Unique:
    case K::DatabaseInUse:
    case K::FileAccess:
    case K::NotBackup:
        break;
    }
    return QString();
}

QString without_folders(const QString &text)
{
    // An absolute path's folders: a slash at the start of a word, then
    // parts each ending in a slash; what follows the last one stays.
    static const QRegularExpression folders(QStringLiteral("(?<![\\w.~-])(?:[A-Za-z]:)?[/\\\\](?:[^/\\\\\\s'\"（）()<>]+[/\\\\])+"));
    QString out = text;
    out.replace(folders, QString());
    return out;
}

DbError DbError::fault(Kind kind, const QString &givenText, const QString &givenPlace, bool embedded, const QString &sql,
                       Work work)
{
    // Every driver failure of the layer is made here: the file, the socket
    // folder and the paths in the engine's text are named without the
    // machine's folders.
    const QString engineText = without_folders(givenText);
    const QString place = without_folders(givenPlace);
    const QString sentence = fault_sentence(kind, place, embedded, work);
    const QString reason = engineText.simplified();
    if (sentence.isEmpty())
        return DbError(engineText, sql, kind);
    DbError e(reason.isEmpty() ? sentence : sentence + QStringLiteral("（") + reason + QStringLiteral("）"), sql, kind);
    e.m_fault = true;
    e.m_engineText = engineText;
    e.m_place = place;
    e.m_embedded = embedded;
    e.m_work = work;
    return e;
}

DbError DbError::toldAs(Work work) const
{
    if (!m_fault || work == m_work)
        return *this;
    return fault(m_kind, m_engineText, m_place, m_embedded, m_sql, work);
}

DbError DbError::withSql(const QString &sql) const
{
    DbError e(*this);
    e.m_sql = sql;
    return e;
}

} // namespace db
