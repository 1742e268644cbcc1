// (f) A shop of several counters on the server: the posting worker of the
// concurrency test (tst_posting_concurrency --posting-worker: random receipts,
// shipments, returns, transfers and unapprovals over five busy goods, each
// command one unit of work) run by one process and then by eight, each on a
// fresh copy of the demonstration set with February the open period. The
// busy goods G1 is valued once by 月均加权法 and once by 先进先出法 (G3
// 移动加权法, G4 个别指定法, G5 and G6 先进先出法), so that the cost of the
// monthly average shows beside the same run without it.
#include "bench/posting/ShopRun.h"

#include "database/Connection.h"
#include "database/DbError.h"
#include "database/Engine.h"
#include "database/procedures/AccountProcedures.h"
#include "tools/zqsetup/DemoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QString load_average()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The demonstration set as zqsetup makes it, up to February 2026 (its open
// period), with the worker's goods and their opening stock: 40 of each
// goods in each of two warehouses and two attributes. The worker posts on
// outlet 1 between warehouses 1 and 2, so warehouse 2 is made one of outlet 1's.
void make_shop(db::Connection &c, const QString &script, const QString &method)
{
    c.runScript(script);
    zqsetup::DemoSize size;
    size.until = QDate(2026, 2, 27);
    zqsetup::fill_demo_data(c, size);
    c.execute(QStringLiteral("update csys_qijian set bit_en = case when nian = 2026 and yue = 2 then 1 else 0 end"));
    c.execute(QStringLiteral("update zl_ck set wid = 1 where autoid in (1, 2)"));
    if (c.scalar(QStringLiteral("select count(*) from zl_hk where autoid in (1, 2)")).toInt() < 2)
        throw db::DbError(QStringLiteral("the demonstration set has no attributes 1 and 2"));
    const QList<std::pair<const char *, QString>> goods{{"G1", method},
                                                        {"G3", QStringLiteral("移动加权法")},
                                                        {"G4", QStringLiteral("个别指定法")},
                                                        {"G5", QStringLiteral("先进先出法")},
                                                        {"G6", QStringLiteral("先进先出法")}};
    for (const auto &[code, cb] : goods) {
        const int hid = c.insertReturningId(QStringLiteral("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, ?, 0)"),
                                            QVariantList{QString::fromLatin1(code), QString(QStringLiteral("柜台货品") + QString::fromLatin1(code)), cb})
                            .toInt();
        for (int ckid : {1, 2}) {
            for (int hkid : {1, 2}) {
                const double price = 5 + ckid;
                c.call(QStringLiteral("jxc_kucun_csh_save"),
                       {"", "2026-01-01 08:00:00", hid, ckid, hkid, 1, 40, price, 40 * price, "", "", "", 1, 1, "CS", "1", price, 40});
            }
        }
    }
    c.execute(QStringLiteral("vacuum analyze"));
}

struct Run
{
    double commandsPerSec = 0;
    int failed = 0, retried = 0, posted = 0;
    QString firstFailure;
};

// `workers` processes of the worker, `commands` commands each, started at
// once; the clock runs until the last one ends.
Run run_workers(const ShopOptions &o, const db::ConnectionParams &p, const QString &installDir, int workers)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZQ_WORKER_SERVER"), p.server);
    env.insert(QStringLiteral("ZQ_WORKER_USER"), p.user);
    env.insert(QStringLiteral("ZQ_WORKER_PASSWORD"), p.password);
    env.insert(QStringLiteral("ZQ_WORKER_DATABASE"), p.database);
    env.insert(QStringLiteral("ZQ_WORKER_INSTALL"), installDir);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < workers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(o.worker, {QStringLiteral("--posting-worker"), QString::number(w), QString::number(o.commands)});
        processes.push_back(std::move(process));
    }
    Run r;
    for (auto &process : processes) {
        if (!process->waitForFinished(-1) || process->exitCode() != 0)
            throw db::DbError(QStringLiteral("the worker %1 failed to run").arg(o.worker));
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("N ")))
                ++r.posted;
            else if (line.startsWith(QLatin1String("RETRIES ")))
                r.retried += line.mid(8).toInt();
            else if (line.startsWith(QLatin1String("F "))) {
                if (r.failed++ == 0)
                    r.firstFailure = line.mid(2);
            }
        }
    }
    r.commandsPerSec = workers * o.commands / (clock.nsecsElapsed() / 1e9);
    return r;
}

Run shop_run(const ShopOptions &o, const db::ConnectionParams &server, const QString &installDir, const QString &script,
             const QString &method, int workers)
{
    const QString name = QStringLiteral("zqshop_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<db::Engine> engine = db::make_engine(server, installDir);
    if (engine->databaseExists(name))
        engine->dropDatabase(name);
    engine->createDatabase(name);
    db::ConnectionParams p = server;
    p.database = name;
    Run r;
    {
        db::Connection c;
        c.open(p, installDir);
        make_shop(c, script, method);
    }
    try {
        r = run_workers(o, p, installDir, workers);
    } catch (...) {
        engine->dropDatabase(name);
        throw;
    }
    engine->dropDatabase(name);
    return r;
}

} // namespace

int run_shop(const ShopOptions &o, const db::ConnectionParams &server, const QString &installDir, const QString &script)
{
    accountdb::register_account_procedures();
    std::printf("(f) a shop of counters: %d commands a worker (%s), G1 by each method; one process, then %d\n", o.commands,
                qPrintable(o.worker), o.workers);
    std::fflush(stdout);
    const QStringList methods = o.method.isEmpty() ? QStringList{QStringLiteral("月均加权法"), QStringLiteral("先进先出法")} : QStringList{o.method};
    QMap<QString, QVector<double>> ratios, eights;
    for (int round = 1; round <= o.rounds; ++round) {
        for (const QString &method : methods) {
            const Run one = shop_run(o, server, installDir, script, method, 1);
            const Run many = shop_run(o, server, installDir, script, method, o.workers);
            const double ratio = many.commandsPerSec / one.commandsPerSec;
            ratios[method] << ratio;
            eights[method] << many.commandsPerSec;
            std::printf("  round %d, G1 %s: 1 process %.1f commands/s, %d processes %.1f commands/s: %.2fx; posted %d / %d, "
                        "failed %d / %d, units retried %d / %d; load %s\n",
                        round, qPrintable(method), one.commandsPerSec, o.workers, many.commandsPerSec, ratio, one.posted, many.posted,
                        one.failed, many.failed, one.retried, many.retried, qPrintable(load_average()));
            if (!one.firstFailure.isEmpty() || !many.firstFailure.isEmpty())
                std::printf("    first failure: %s\n", qPrintable(one.firstFailure.isEmpty() ? many.firstFailure : one.firstFailure));
            std::fflush(stdout);
        }
    }
    for (const QString &method : methods) {
        const auto [lo, hi] = std::minmax_element(ratios[method].cbegin(), ratios[method].cend());
        std::printf("  G1 %s: %d processes against one %.2fx to %.2fx\n", qPrintable(method), o.workers, *lo, *hi);
    }
    if (methods.size() < 2)
        return 0;
    QStringList share;
    for (int i = 0; i < o.rounds; ++i)
        share << QString::number(eights[methods.at(0)].at(i) / eights[methods.at(1)].at(i) * 100, 'f', 0) + QLatin1Char('%');
    std::printf("  %d processes, 月均加权法 against 先进先出法 in the same round: %s\n", o.workers, qPrintable(share.join(QLatin1String(", "))));
    return 0;
}

