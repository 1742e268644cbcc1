#pragma once
// Shared by the core tests: the scripted message log, a temporary
// installation with the program's start-up run against it, and log rows.

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_main.h"
#include "platform/MessageService.h"
#include "support/TestInstall.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <memory>

namespace coretest {

struct Message
{
    QString caption, icon, text, answer;
};

// ZQ_MESSAGE_LOG in a temporary file, ZQ_MESSAGE_ANSWERS as given.
class MessageLog
{
public:
    explicit MessageLog(const QString &answers = QString())
    {
        m_file.open();
        m_file.close();
        qputenv("ZQ_MESSAGE_LOG", m_file.fileName().toLocal8Bit());
        setAnswers(answers);
    }
    ~MessageLog()
    {
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
    }
    void setAnswers(const QString &answers)
    {
        qputenv("ZQ_MESSAGE_ANSWERS", answers.toUtf8());
        msg::reset_scripted_answers();
    }
    QList<Message> messages() const
    {
        QList<Message> out;
        QFile f(m_file.fileName());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList p = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (p.size() >= 5)
                out.append({ p[1], p[2], p[3], p[4] });
        }
        return out;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Message &m : messages())
            t << m.text;
        return t;
    }
    void clear()
    {
        QFile f(m_file.fileName());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

private:
    QTemporaryFile m_file;
};

// A temporary installation (embedded engine, empty account set "演示帐套"
// in database yanshi, current) that install_dir() points at.
class InstalledProgram
{
public:
    explicit InstalledProgram(const zqsetup::InstallOptions &options = testdb::quick_install_options())
        : inst(std::make_unique<testdb::Installation>(options))
    {
        qputenv("ZQ_INSTALL_DIR", inst->dir().toUtf8());
        clear_login_context();
    }
    ~InstalledProgram()
    {
        finish_application();
        clear_login_context();
        qunsetenv("ZQ_INSTALL_DIR");
    }
    QString dir() const { return inst->dir(); }
    std::unique_ptr<db::Connection> connect(const QString &database) const { return inst->connect(database); }

    std::unique_ptr<testdb::Installation> inst;
};

// Rows of csys_log with the given text, through the program's own connection.
inline int log_rows(const QString &text)
{
    return DM->adoc_main.scalar(QStringLiteral("select count(*) from csys_log where neirong=?"), { text }).toInt();
}

inline int all_log_rows()
{
    return DM->adoc_main.scalar(QStringLiteral("select count(*) from csys_log")).toInt();
}

// Logs in as the demonstration administrator without the dialog's window.
inline void set_admin_context()
{
    cur_usercode = QStringLiteral("admin");
    cur_username = QStringLiteral("系统管理员");
    cur_userid = QStringLiteral("1");
    cur_roleid = QStringLiteral("1");
    cur_wid = QStringLiteral("1");
    login_db_name = QStringLiteral("yanshi");
}

} // namespace coretest
