/*
 * Loads and stores the database login settings in config.ini, leaving the file format to IniFile
 * and the password to PasswordCipher. read() fills a ConfigIni with the text as stored, so pass
 * stays enciphered until password() is called, and setPassword() enciphers into the same field.
 * Changes reach the disk only through write(). The file, readError and passLine set by read() let
 * password() word its errors.
 */
#include "common/ConfigIni.h"

#include "common/IniFile.h"
#include "common/PasswordCipher.h"

#include <QCoreApplication>
#include <QDir>

QString install_dir()
{
    const QByteArray env = qgetenv("ZQ_INSTALL_DIR");
    // A variable set to nothing counts as not set; a relative folder is made absolute against the
    // current directory.
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

namespace {

// One pair of enclosing double or single quotes is dropped, as the
// initialisation-file readers of the older installations did: people write
// server="(local)" or server='(local)'.
QString unquoted(const QString &value)
{
    const QString v = value.trimmed();
    // The length check keeps a lone quote character as it is; only a matching pair around the
    // value is removed.
    for (const QChar q : {QLatin1Char('"'), QLatin1Char('\'')})
        if (v.size() >= 2 && v.startsWith(q) && v.endsWith(q))
            return v.mid(1, v.size() - 2);
    return value;
}

const QString kWhatToDo = QStringLiteral("请在帐套管理程序中用“服务器设置”重新输入数据库密码（config.ini 未作改动）。");

} // namespace

QString ConfigIni::path(const QString &installDir)
{
    return QDir(installDir).filePath(QStringLiteral("config.ini"));
}

ConfigIni ConfigIni::read(const QString &installDir)
{
    IniFile ini(path(installDir));
    ConfigIni c;
    c.exists = ini.existed();
    c.file = ini.path();
    c.readError = ini.readError();
    c.passLine = ini.line(QStringLiteral("pass"), QStringLiteral("pass"));
    c.server = unquoted(ini.value(QStringLiteral("Server"), QStringLiteral("server")));
    c.user = unquoted(ini.value(QStringLiteral("user"), QStringLiteral("user")));
    c.pass = unquoted(ini.value(QStringLiteral("pass"), QStringLiteral("pass")));
    c.mdb = unquoted(ini.value(QStringLiteral("mdb"), QStringLiteral("mdb")));
    return c;
}

bool ConfigIni::write(const QString &installDir, QString *error) const
{
    // Loading the present file first keeps its sections and keys other than these four; its
    // comment lines are lost, because IniFile does not store them.
    IniFile ini(path(installDir));
    ini.setValue(QStringLiteral("server"), QStringLiteral("server"), server);
    ini.setValue(QStringLiteral("user"), QStringLiteral("user"), user);
    ini.setValue(QStringLiteral("pass"), QStringLiteral("pass"), pass);
    ini.setValue(QStringLiteral("mdb"), QStringLiteral("mdb"), QStringLiteral("caiwu"));
    return ini.save(error);
}

QString ConfigIni::password() const
{
    // Tested before pass, because an unreadable file leaves pass empty too and would otherwise
    // look like an empty password.
    if (!readError.isEmpty())
        throw CipherError(QStringLiteral("无法读取 %1：%2。请检查该文件的读取权限（config.ini 未作改动）。").arg(file, readError));
    if (pass.isEmpty())
        return QString();
    try {
        return decode_password(pass, QString::fromLatin1(kPasswordKey));
    } catch (const CipherError &e) {
        const QString where = passLine > 0 ? QStringLiteral("%1 第 %2 行").arg(file).arg(passLine) : file + QStringLiteral(" 中");
        throw CipherError(QStringLiteral("无法读出 %1的数据库密码 pass=%2：%3。").arg(where, pass, e.text()) + kWhatToDo);
    }
}

void ConfigIni::setPassword(const QString &plain)
{
    pass = plain.isEmpty() ? QString() : encode_password(plain, QString::fromLatin1(kPasswordKey));
}
