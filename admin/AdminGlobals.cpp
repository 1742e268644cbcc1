#include "admin/AdminGlobals.h"

#include "database/DbError.h"

namespace admin {

Globals &g()
{
    static Globals globals;
    return globals;
}

void reset_globals()
{
    g() = Globals{};
}

} // namespace admin

namespace admin {

QString refusal_text(const db::DbError &e)
{
    // Our own refusals are Chinese sentences that already say what to do;
    // an engine's or a server's own text (English) gets a Chinese sentence first.
    const QString text = e.text();
    for (const QChar c : text)
        if (c.script() == QChar::Script_Han)
            return text;
    QString advice;
    switch (e.kind()) {
    case db::DbError::Kind::DatabaseInUse:
        advice = QStringLiteral("该帐套正在被使用：请先退出所有使用该帐套的程序（包括其他电脑上的ZantrelQ7），然后再试。");
        break;
    case db::DbError::Kind::FileAccess:
        advice = QStringLiteral("无法打开该文件：请检查文件名和文件夹是否存在、是否有读写权限，然后再试。");
        break;
    case db::DbError::Kind::NotBackup:
        advice = QStringLiteral("该文件不是本系统的帐套备份文件，或已经损坏：请选择用“数据备份”保存的备份文件。");
        break;
    default:
        advice = QStringLiteral("数据库拒绝了这个操作，什么也没有改变：请按下面数据库给出的原因处理后再试。");
        break;
    }
    return advice + QLatin1Char('\n') + text;
}

} // namespace admin
