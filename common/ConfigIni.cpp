#include "common/ConfigIni.h"

#include "common/IniFile.h"
#include "common/PasswordCipher.h"

#include <QCoreApplication>
#include <QDir>

QString install_dir()
{
    const QByteArray env = qgetenv("ZQ_INSTALL_DIR");
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

namespace {

// One pair of enclosing double quotes is dropped, as the initialisation-file
// reader of the older installations did: people write server="(local)".
QString unquoted(const QString &value)
{
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return value;
}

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
    c.server = unquoted(ini.value(QStringLiteral("Server"), QStringLiteral("server")));
    c.user = unquoted(ini.value(QStringLiteral("user"), QStringLiteral("user")));
    c.pass = unquoted(ini.value(QStringLiteral("pass"), QStringLiteral("pass")));
    c.mdb = unquoted(ini.value(QStringLiteral("mdb"), QStringLiteral("mdb")));
    return c;
}

bool ConfigIni::write(const QString &installDir, QString *error) const
{
    IniFile ini(path(installDir));
    ini.setValue(QStringLiteral("server"), QStringLiteral("server"), server);
    ini.setValue(QStringLiteral("user"), QStringLiteral("user"), user);
    ini.setValue(QStringLiteral("pass"), QStringLiteral("pass"), pass);
    ini.setValue(QStringLiteral("mdb"), QStringLiteral("mdb"), QStringLiteral("caiwu"));
    return ini.save(error);
}

QString ConfigIni::password() const
{
    if (pass.isEmpty())
        return QString();
    return decode_password(pass, QString::fromLatin1(kPasswordKey));
}

void ConfigIni::setPassword(const QString &plain)
{
    pass = plain.isEmpty() ? QString() : encode_password(plain, QString::fromLatin1(kPasswordKey));
}
