/*
 * Gives an administration test its own surroundings: a temporary folder with the scripts and
 * container files, environment variables naming that folder and a message log, and connections to
 * the engine held in current(). main() stores each entry of engines() in current() before it
 * constructs the test class, and Install reads current() whenever it builds connection parameters
 * or a config.ini. A test queues its answers with setAnswers(), arms on_modal() before the call
 * that opens a dialog, and afterwards reads the log through messages() or texts(). When the
 * Install goes, databases that were not on the server at its construction are dropped.
 */
#pragma once
// Fixture of the administration tests: a temporary installation folder with
// the scripts and containers, config.ini for the engine under test, the
// scripted message service, and helpers to answer modal dialogs.

#include "common/ConfigIni.h"
#include "database/Connection.h"
#include "database/Engine.h"
#include "platform/MessageService.h"
#include "tools/zqsetup/Containers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace adminfx {

// Tests compare label as text to choose trigger syntax and screenshots, so renaming a label
// changes which branch runs.
struct EngineConfig
{
    QString label;
    QString server; // config.ini's value; empty: embedded "(local)"
    QString user;
    QString password;
};

// The embedded engine is always in the list, so current() can take the first entry; postgres joins
// only when ZQ_TEST_PG_SERVER is not empty.
inline QList<EngineConfig> engines()
{
    QList<EngineConfig> out{{QStringLiteral("sqlite"), QStringLiteral("(local)"), QStringLiteral("sa"), QStringLiteral("zantrel")}};
    const QString pg = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
    if (!pg.isEmpty())
        out.append({QStringLiteral("postgres"), pg, qEnvironmentVariable("ZQ_TEST_PG_USER"),
                    qEnvironmentVariable("ZQ_TEST_PG_PASSWORD")});
    return out;
}

// The engine the current run of a test class uses (main() loops over engines()).
inline EngineConfig &current()
{
    // constFirst() refers into a temporary list; the copy in c is what outlives it.
    static EngineConfig c = engines().constFirst();
    return c;
}

// The containers are built once per test program and copied into each folder.
inline QString containers_dir()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        // Set before the work, so the build is attempted once per process whatever its outcome.
        made = true;
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QFile::copy(QStringLiteral(ZQ_DIST_DIR "/data/kzv.sql"), dir.filePath(QStringLiteral("data/kzv.sql")));
        zqsetup::make_containers(dir.path());
    }
    return dir.path();
}

class Install
{
public:
    // m_baseline is taken last, because serverDatabases() makes an engine on m_dir and needs the
    // folder in place.
    Install()
    {
        m_dir = m_tmp.filePath(QStringLiteral("install"));
        QDir().mkpath(m_dir + QStringLiteral("/data"));
        // Each Install gets its own copies, so a test may delete or damage one without spoiling
        // the shared folder.
        for (const QString &f : {QStringLiteral("kzv.sql"), QStringLiteral("KZV.Dat"), QStringLiteral("yanshi.dat")})
            QFile::copy(QDir(containers_dir()).filePath(QStringLiteral("data/") + f), dataFile(f));
        QFile::copy(QStringLiteral(ZQ_DIST_DIR "/data/kzv_dataset.sql"), dataFile(QStringLiteral("kzv_dataset.sql")));
        m_log = m_tmp.filePath(QStringLiteral("messages.log"));
        qputenv("ZQ_INSTALL_DIR", m_dir.toLocal8Bit());
        qputenv("ZQ_MESSAGE_LOG", m_log.toLocal8Bit());
        setAnswers(QString());
        m_baseline = serverDatabases();
    }

    // A DbError must not leave the destructor, as that would end the whole test program.
    ~Install()
    {
        // Leave the server as it was: drop what the test created.
        try {
            auto e = db::make_engine(params(QString()), m_dir);
            for (const QString &d : e->databases())
                if (!m_baseline.contains(d))
                    e->dropDatabase(d);
        } catch (const db::DbError &) {
        }
    }

    QString dir() const { return m_dir; }
    QString dataFile(const QString &name) const { return m_dir + QStringLiteral("/data/") + name; }
    QString path(const QString &name) const { return m_tmp.filePath(name); }

    db::ConnectionParams params(const QString &database) const
    {
        db::ConnectionParams p;
        p.server = current().server;
        p.user = current().user;
        p.password = current().password;
        p.database = database;
        return p;
    }

    // QVERIFY returns only from this method: after a failed write the failure is recorded, but the
    // calling test goes on.
    void writeConfig(const QString &password) const
    {
        ConfigIni c;
        c.server = current().server;
        c.user = current().user;
        c.setPassword(password);
        QVERIFY(c.write(m_dir));
    }
    void writeConfig() const { writeConfig(current().password); }

    // The connection lives as long as the returned pointer; tests hold one on purpose to make a
    // set count as in use.
    std::unique_ptr<db::Connection> connect(const QString &database) const
    {
        auto c = std::make_unique<db::Connection>();
        c->open(params(database), m_dir);
        return c;
    }

    // A DbError becomes an empty list, and hasDb() then answers false for every name.
    QStringList serverDatabases() const
    {
        try {
            return db::make_engine(params(QString()), m_dir)->databases();
        } catch (const db::DbError &) {
            return {};
        }
    }

    void setAnswers(const QString &answers) const
    {
        // The variable is replaced before the reset, so the service starts over with the new
        // answers.
        qputenv("ZQ_MESSAGE_ANSWERS", answers.toUtf8());
        msg::reset_scripted_answers();
    }

    // Message lines "caption|icon|text" (program name and answer left out).
    QStringList messages() const
    {
        QFile f(m_log);
        // A log that does not exist means no messages, which is the state after clearMessages().
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Fields are program, caption, icon, text and answer; mid(1, 3) keeps the middle
            // three. Line breaks inside a text are logged as a backslash and an n, so one line is
            // one message.
            const QStringList p = line.split(QLatin1Char('\t'));
            out << p.mid(1, 3).join(QLatin1Char('|'));
        }
        return out;
    }
    // Takes everything from the third field on, so a text with its own bar stays whole:
    // "a|error|x|y" gives "x|y".
    QStringList texts() const
    {
        QStringList out;
        for (const QString &m : messages())
            out << m.section(QLatin1Char('|'), 2);
        return out;
    }
    void clearMessages() const { QFile::remove(m_log); }

private:
    // Deleted after the destructor body has run, so m_dir still exists while databases are
    // dropped.
    QTemporaryDir m_tmp;
    QString m_dir;
    QString m_log;
    QStringList m_baseline;
};

// Runs fn on the next modal widget of type T once it is shown (the caller
// then opens it with exec()).
template<typename T>
void on_modal(std::function<void(T *)> fn)
{
    // The timer needs a running event loop, normally the one inside exec(). A modal widget of
    // another type fails the cast, and polling goes on.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before fn, which may run a nested event loop and would otherwise be entered
            // again. deleteLater() keeps the timer, which owns this running lambda, alive until it
            // returns.
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// All rows of a table, ordered, as text (for comparisons across engines).
inline QStringList table_rows(db::Connection &c, const QString &table, const QStringList &cols)
{
    QStringList quoted;
    for (const QString &col : cols)
        quoted << QLatin1Char('"') + col + QLatin1Char('"');
    QSqlQuery q = c.exec(QStringLiteral("select %1 from \"%2\"").arg(quoted.join(QLatin1Char(',')), table));
    QStringList rows;
    while (q.next()) {
        QStringList vals;
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant v = q.value(i);
            // NULL gets its own word so that it differs from an empty string. Doubles are cut to
            // 15 digits, so 0.1 + 0.2 reads 0.3 and not 0.30000000000000004.
            if (v.isNull())
                vals << QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::Double)
                vals << QString::number(v.toDouble(), 'g', 15);
            else
                vals << v.toString();
        }
        // A separator that is unlikely in data keeps ("a", "bc") apart from ("ab", "c").
        rows << vals.join(QLatin1Char('\x1f'));
    }
    // The query has no order by, so sorting is what makes lists from two engines comparable;
    // duplicate rows stay.
    rows.sort();
    return rows;
}

} // namespace adminfx

// Runs a test class once per engine.
#define ADMIN_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char **argv)                                                                                  \
    {                                                                                                                \
        QApplication app(argc, argv);                                                                                \
        QApplication::setApplicationName(QStringLiteral("系统配置"));                                                 \
        int failures = 0;                                                                                            \
        for (const adminfx::EngineConfig &e : adminfx::engines()) {                                                  \
            adminfx::current() = e;                                                                                  \
            qInfo("== engine %s", qPrintable(e.label));                                                              \
            TestClass t;                                                                                             \
            failures += QTest::qExec(&t, argc, argv);                                                                \
        }                                                                                                            \
        return failures;                                                                                             \
    }
