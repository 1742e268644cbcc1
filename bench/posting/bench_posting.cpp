// Posting benchmark of the account set, on each engine:
//  (a) generates a year of a busy business through the procedures
//      (full size: 20,000 goods, 100,000 documents, about 1,000,000 lines)
//      and reports documents/s and lines/s;
//  (b) times the save-and-approve of a 10-line document as a window does it
//      (number, delete the lines, 10 line saves, approval, one transaction)
//      against plain inserts of the same rows into the same tables, in the
//      same run, and prints the ratio;
//  (c) times a full read of the current-stock view and look-ups by goods;
//  (d) times a 1,000-line document saved and approved against plain
//      inserts of the same 1,000 lines;
//  (e) on PostgreSQL, documents/s of 8 clients against one client, on
//      distinct goods and on 10 hot goods;
//  (f) with --shop, on PostgreSQL only: the concurrency test's posting
//      worker as a shop of counters, one process against eight, with a
//      busy goods by 月均加权法 and by 先进先出法 (ShopRun.cpp).
//
//   bench_posting [--scale F] [--engine sqlite|postgres|all] [--docs N]
//                 [--lookups N] [--dir FOLDER] [--keep] [--generate-only]
//                 [--analyze|--no-analyze]
//   bench_posting --shop [--worker PATH] [--commands N] [--rounds N] [--workers N] [--method M]
//
// --scale 1 is the full size, 0.1 a tenth of it. PostgreSQL runs when
// ZQ_TEST_PG_SERVER, ZQ_TEST_PG_USER and ZQ_TEST_PG_PASSWORD are set.
#include "bench/posting/ShopRun.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "database/Engine.h"
#include "database/procedures/AccountProcedures.h"
#include "tools/zqsetup/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>
#include <atomic>
#include <functional>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZQ_COUNT_WORK 1
#endif

namespace {

struct Options
{
    double scale = 1.0;
    QString engine = QStringLiteral("all");
    int docs = 200;
    int lookups = 1000;
    QString dir;
    bool keep = false;
    bool generateOnly = false; // stop after (a): the set holds the generated year only
    // Refresh the planner's statistics after the generation: by default on a
    // server, whose autovacuum does so within a minute of that many rows
    // (the generation takes seconds), and vacuums the tables too (it does so
    // after inserts since PostgreSQL 13), which marks their pages all-visible
    // and lets the planner read an index alone; not on the embedded engine,
    // which keeps none unless asked. --analyze and --no-analyze decide for both.
    int analyze = -1;
    int clientDocs = 60;    // documents per client in (e)
};

struct Target
{
    QString label;
    db::ConnectionParams params;
    QString installDir;
    bool server = false;
};

long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void out(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void out(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

// The account-set script as the build assembles it for the installation
// folder (tables, then each area's views, columns and report definitions),
// so a kept set is a whole account set that every window can open.
QString account_script()
{
    QFile f(QStringLiteral(ZQ_DIST_DIR "/data/kzv.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("data/kzv.sql not found under " ZQ_DIST_DIR " (build the zq_account_script target)"));
    return QString::fromUtf8(f.readAll());
}

const char *const kBases[] = {"jxc_cg_yd", "jxc_cg_rk", "jxc_cg_th", "jxc_xs_bj", "jxc_xs_yd",
                              "jxc_xs_ck", "jxc_xs_th", "jxc_kc_db", "jxc_kc_pd"};

// ---------------------------------------------------------------- (a)

struct Generated
{
    qint64 ms = 0;
    int documents = 0, approved = 0;
    qint64 lines = 0;
};

Generated generate(db::Connection &c, double scale)
{
    zqsetup::DemoSize size;
    size.goods = std::max(10, int(std::lround(20000 * scale)));
    size.months = 12;
    size.documentsPerMonth = std::max(1, int(std::lround(100000 * scale / 12)));
    size.linesPerDocument = 10;
    size.unitPerDocument = true; // committed one by one, as the windows post
    out("  asking for %d goods, %d documents (%d a month), about %d lines a document\n", size.goods,
        size.documentsPerMonth * size.months, size.documentsPerMonth, size.linesPerDocument);
    // The generation writes through a small page cache: the connection's
    // own (up to 128 MiB, for the reports' reads) would fill with a year's
    // pages written once, and the process would hold them to the end. It
    // comes back for (b) to (e), which measure the connection as the
    // programs open it.
    const bool embedded = c.engine().kind() == db::ServerAddress::Kind::Embedded;
    const QVariant pageCache = embedded ? c.scalar(QStringLiteral("pragma cache_size")) : QVariant();
    if (embedded)
        c.execute(QStringLiteral("pragma cache_size=-8192"));
    QElapsedTimer t;
    t.start();
    zqsetup::fill_demo_data(c, size);
    Generated g;
    g.ms = t.elapsed();
    if (embedded)
        c.execute(QStringLiteral("pragma cache_size=%1").arg(pageCache.toInt()));
    for (const char *b : kBases) {
        const QString base = QString::fromLatin1(b);
        g.documents += c.scalar(QStringLiteral("select count(*) from %1_zhu").arg(base)).toInt();
        g.approved += c.scalar(QStringLiteral("select count(*) from %1_zhu where bit_en = 1").arg(base)).toInt();
        g.lines += c.scalar(QStringLiteral("select count(*) from %1_mx").arg(base)).toLongLong();
    }
    return g;
}

// ---------------------------------------------------------------- (b)

struct LineValues
{
    int hid = 0, ckid = 0;
    double qty = 1, price = 10;
};

// A time on the set-up date: the generated set's open accounting period
// takes no earlier month.
QString posting_time(const QString &time)
{
    return zqsetup::demo_date().toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

// The arguments a window sends to <base>_save for one goods line.
QVariantList save_args(const QString &dh, const LineValues &l, const QString &rq, int kid, const QString &ywKind)
{
    const double je = l.qty * l.price;
    return {dh, l.ckid, l.hid, 1, 1, 1, 1,
            // h_dj_zl .. bit_zp
            l.price, l.price, l.qty, je, 100, l.price, 0, 0, l.price, 0, je, QString(), QString(), QString(), QString(), QStringLiteral("0"),
            // rq, kid, lxr, tel, fp_no, fk_rq, zhaiyao, yw_kind, fy_je, tid, old_dh, old_sl, jy_h_bv, jy_h_dj, jy_h_sl
            rq, kid, QStringLiteral("联系人"), QStringLiteral("0571-88001234"), QString(), rq, QStringLiteral("基准单据"), ywKind, 0, 1,
            QString(), 0, QStringLiteral("1"), QString::number(l.price), QString::number(l.qty)};
}

// Save and approve as one unit of work, the way a document window does it.
void window_save_and_approve(db::Connection &c, const QString &base, const QVector<LineValues> &lines, const QString &rq, int kid,
                             const QString &ywKind)
{
    c.runUnit([&] {
        const QString dh = c.call(base + QStringLiteral("_zhu_dh"), {kid, rq, 1, 1, QString()}).value(0).toString();
        c.execute(QStringLiteral("delete from %1_mx where dh = ?").arg(base), {dh});
        for (const LineValues &l : lines)
            c.call(base + QStringLiteral("_save"), save_args(dh, l, rq, kid, ywKind));
        c.call(base + QStringLiteral("_zhu_en"), {dh, 1, rq, 0});
    });
}

// The same header and lines, written by plain inserts in one transaction.
void plain_inserts(db::Connection &c, const QString &base, const QString &dh, const QVector<LineValues> &lines, const QString &rq,
                   int kid, const QString &ywKind, bool batchNumbers)
{
    double total = 0;
    for (const LineValues &l : lines)
        total += l.qty * l.price;
    db::Transaction t(c);
    c.execute(QStringLiteral("insert into %1_zhu(dh, rq, kid, wid, uid, shid, shrq, tid, lxr, tel, fp_no, fk_rq, zhaiyao, yw_kind, "
                             "h_je, t_je, zk_je, ys_je, ws_je, bit_en, bit_jz) "
                             "values (?, ?, ?, 1, 1, 1, ?, 1, ?, ?, null, ?, ?, ?, ?, 0, 0, ?, ?, 1, 0)")
                  .arg(base),
              {dh, rq, kid, rq, QStringLiteral("联系人"), QStringLiteral("0571-88001234"), rq, QStringLiteral("基准单据"), ywKind, total, total, total});
    const QString insertLine = QStringLiteral("insert into %1_mx(dh, ckid, hid, hkid, jy_hjid, bmid, sellid, h_dj_zl, h_dj, h_sl, h_je, "
                                              "zk_bl, zk_dj, zk_je, t_lv, t_dj, t_je, ht_je, h_memo, h_pihao, h_scrq, h_yxrq, bit_zp, "
                                              "fy_je, old_dh, old_sl, jy_h_bv, jy_h_dj, jy_h_sl, picino) "
                                              "values (?, ?, ?, 1, 1, 1, 1, ?, ?, ?, ?, 100, ?, 0, 0, ?, 0, ?, null, null, '2000-01-01', "
                                              "'2000-01-01', '0', 0, '', 0, 1, ?, ?, ?)")
                                   .arg(base);
    int n = 0;
    for (const LineValues &l : lines) {
        const double je = l.qty * l.price;
        c.execute(insertLine, {dh, l.ckid, l.hid, l.price, l.price, l.qty, je, l.price, l.price, je, l.price, l.qty,
                               batchNumbers ? QVariant(QStringLiteral("%1-%2").arg(dh).arg(++n)) : QVariant(QMetaType::fromType<QString>())});
    }
    t.commit();
}

struct Stats
{
    double mean = 0, median = 0, p95 = 0;
};

Stats stats_of(QVector<double> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / v.size();
    s.median = v.at(v.size() / 2);
    s.p95 = v.at(std::min<int>(v.size() - 1, int(v.size() * 0.95)));
    return s;
}

struct Comparison
{
    Stats posted, plain;
    double postedCpu = 0, plainCpu = 0;   // processor time of this thread, ms in all
};

// Processor time of the calling thread, ms: on a machine whose cores are all
// busy the wall clock mostly counts the waits for a core (a short plain
// insert often runs within one time slice, a posting seldom), while this
// counts the work (on the embedded engine all of it; on a server the
// client's share only).
double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Kind
{
    const char *base;
    const char *plainPrefix;   // numbers of the plain-insert documents
    const char *ywKind;
    const char *what;
    double qty;
};

// Under callgrind (work.sh): the instructions of each counted save-and-approve
// and each counted set of plain inserts, one dump each, named "<what> posted"
// or "<what> plain" (work.sh adds them up). Outside valgrind these do nothing.
template<typename F>
void counted(const QString &name, bool count, F f)
{
#ifdef ZQ_COUNT_WORK
    if (count && RUNNING_ON_VALGRIND) {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        f();
        CALLGRIND_DUMP_STATS_AT(name.toUtf8().constData());
        CALLGRIND_STOP_INSTRUMENTATION;
        return;
    }
#else
    Q_UNUSED(name);
    Q_UNUSED(count);
#endif
    f();
}

Comparison compare_posting(db::Connection &c, const Kind &kind, const QVector<LineValues> &pool, int docs, int kid, int linesPerDoc = 10)
{
    const QString base = QString::fromLatin1(kind.base);
    const QString ywKind = QString::fromUtf8(kind.ywKind);
    const bool batchNumbers = base == QLatin1String("jxc_cg_rk");
    const double qty = kind.qty;
    const QString rq = posting_time(QStringLiteral("10:00:00"));
    auto lines_for = [&](int d) {
        QVector<LineValues> lines;
        for (int i = 0; i < linesPerDoc; ++i) {
            LineValues l = pool.at((d * linesPerDoc + i) % pool.size());
            l.qty = qty;
            lines.append(l);
        }
        return lines;
    };
    const int warmup = linesPerDoc > 10 ? 1 : std::min(10, docs);
    QVector<double> posted, plain;
    double postedCpu = 0, plainCpu = 0;
    QElapsedTimer t;
    for (int d = 0; d < warmup + docs; ++d) {
        const QVector<LineValues> lines = lines_for(d);
        const QString dh = QString::fromLatin1(kind.plainPrefix) + QString::number(linesPerDoc) + QLatin1Char('-')
                           + QString::number(d).rightJustified(6, QLatin1Char('0'));
        double a = 0, b = 0;
        const QString what = QStringLiteral("%1 %2-line").arg(base).arg(linesPerDoc);
        const bool count = d >= warmup;
        auto post = [&] {
            const double cpu0 = thread_cpu_ms();
            t.start();
            counted(what + QStringLiteral(" posted"), count, [&] { window_save_and_approve(c, base, lines, rq, kid, ywKind); });
            a = t.nsecsElapsed() / 1e6;
            if (count)
                postedCpu += thread_cpu_ms() - cpu0;
        };
        auto insert = [&] {
            const double cpu0 = thread_cpu_ms();
            t.start();
            counted(what + QStringLiteral(" plain"), count, [&] { plain_inserts(c, base, dh, lines, rq, kid, ywKind, batchNumbers); });
            b = t.nsecsElapsed() / 1e6;
            if (count)
                plainCpu += thread_cpu_ms() - cpu0;
        };
        // Alternate which one runs first so neither gets the warmer cache.
        if (d % 2 == 0) {
            post();
            insert();
        } else {
            insert();
            post();
        }
        if (d >= warmup) {
            posted.append(a);
            plain.append(b);
        }
    }
    return {stats_of(posted), stats_of(plain), postedCpu, plainCpu};
}

// What one small bound statement costs through db::Connection (a look-up by
// key inside a transaction): the floor under every statement a procedure runs.
double statement_floor_ms(db::Connection &c, const QVector<LineValues> &pool)
{
    const int n = 2000;
    db::Transaction t(c);
    QElapsedTimer timer;
    timer.start();
    double sink = 0;
    for (int i = 0; i < n; ++i) {
        const LineValues &l = pool.at(i % pool.size());
        sink += c.scalar(QStringLiteral("select kc_sl from jxc_kucun_hz where hid = ? and ckid = ? and hkid = ?"), {l.hid, l.ckid, 1}).toDouble();
    }
    const double ms = timer.nsecsElapsed() / 1e6 / n;
    t.commit();
    return sink < 0 ? -ms : ms;
}

// Goods with stock in a warehouse of outlet 1 (the documents' outlet: a
// document names its own outlet's warehouses only), for lines that a
// shipment can draw.
QVector<LineValues> goods_pool(db::Connection &c)
{
    QVector<LineValues> pool;
    QSqlQuery q = c.exec(QStringLiteral("select S.hid, S.ckid, H.h_jia_cg_can from jxc_kucun_hz S join zl_hp H on H.autoid = S.hid "
                                        "join zl_ck K on K.autoid = S.ckid and K.wid = 1 "
                                        "where S.hkid = 1 and S.kc_sl > 30 and H.bit_sell = 0 order by S.hid, S.ckid limit 400"));
    while (q.next()) {
        LineValues l;
        l.hid = q.value(0).toInt();
        l.ckid = q.value(1).toInt();
        l.price = std::max(1.0, std::round(q.value(2).toDouble() * 100) / 100);
        pool.append(l);
    }
    q.finish();
    return pool;
}

// ---------------------------------------------------------------- (c)

void stock_view(db::Connection &c, int lookups)
{
    const int rowsInView = c.scalar(QStringLiteral("select count(*) from vjxc_kucun_zhu")).toInt();
    QVector<double> full;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = c.exec(QStringLiteral("select * from vjxc_kucun_zhu"));
        const int cols = q.record().count();
        int rows = 0;
        double sum = 0;
        qint64 chars = 0;
        while (q.next()) {
            for (int k = 0; k < cols; ++k) {
                const QVariant v = q.value(k);
                chars += v.toString().size();
            }
            sum += q.value(3).toDouble();
            ++rows;
        }
        q.finish();
        full.append(t.nsecsElapsed() / 1e6);
        if (rows != rowsInView)
            out("  !! full read gave %d rows, count(*) %d\n", rows, rowsInView);
        (void)chars;
        (void)sum;
    }
    std::sort(full.begin(), full.end());
    out("  (c) select * from vjxc_kucun_zhu: %d rows, every value read: best %.1f ms, worst %.1f ms (3 reads)\n", rowsInView, full.first(),
        full.last());

    QStringList codes;
    {
        QSqlQuery q = c.exec(QStringLiteral("select h_code from zl_hp order by autoid"));
        while (q.next())
            codes << q.value(0).toString();
        q.finish();
    }
    QVector<double> each;
    int found = 0;
    for (int i = 0; i < lookups && !codes.isEmpty(); ++i) {
        const QString &code = codes.at(int((qint64(i) * 7919) % codes.size()));
        QElapsedTimer t;
        t.start();
        QSqlQuery q = c.exec(QStringLiteral("select * from vjxc_kucun_zhu where h_code = ?"), {code});
        while (q.next())
            ++found;
        q.finish();
        each.append(t.nsecsElapsed() / 1e6);
    }
    const Stats s = stats_of(each);
    out("  (c) select * from vjxc_kucun_zhu where h_code = ?: %d look-ups, %d rows, mean %.3f ms, median %.3f ms, p95 %.3f ms\n",
        int(each.size()), found, s.mean, s.median, s.p95);
}

// ---------------------------------------------------------------- (e)

struct Throughput
{
    double docsPerSec = 0;
    int failed = 0, retried = 0;
};

// `clients` connections, each in a thread of its own, post `docsEach`
// documents of 5 lines (receipts and shipments in turn) as windows do, each
// one unit of work; goods from `goodsOf(client)`. The clock starts when every
// client has posted a first receipt (connections open, statements prepared).
Throughput run_clients(const db::ConnectionParams &params, const QString &installDir, int clients, int docsEach,
                       const std::function<QVector<LineValues>(int)> &goodsOf)
{
    std::atomic<int> failed{0}, retried{0}, ready{0};
    std::atomic<bool> go{false};
    QList<QThread *> threads;
    for (int k = 0; k < clients; ++k) {
        threads << QThread::create([&, k] {
            db::Connection c;
            c.open(params, installDir);
            const QVector<LineValues> goods = goodsOf(k);
            // A workstation already at work: its connections open and its
            // statements prepared by one receipt that is not counted.
            try {
                QVector<LineValues> lines;
                for (int i = 0; i < 5; ++i) {
                    LineValues l = goods.at((i * 3 + k) % goods.size());
                    l.qty = 1;
                    lines.append(l);
                }
                window_save_and_approve(c, QStringLiteral("jxc_cg_rk"), lines, posting_time(QStringLiteral("09:00:00")), 1,
                                        QStringLiteral("采购入库"));
            } catch (const db::DbError &e) {
                if (failed++ == 0)
                    out("        first failure: %s\n", qPrintable(e.text().simplified()));
            }
            ++ready;
            while (!go)
                QThread::usleep(100);
            for (int d = 0; d < docsEach; ++d) {
                // Each shipment takes out what the client's receipt before it
                // brought in, so stock never runs short however long the run.
                QVector<LineValues> lines;
                for (int i = 0; i < 5; ++i) {
                    LineValues l = goods.at(((d / 2) * 5 + i * 3 + k) % goods.size());
                    l.qty = 1;
                    lines.append(l);
                }
                const bool receipt = d % 2 == 0;
                try {
                    window_save_and_approve(c, receipt ? QStringLiteral("jxc_cg_rk") : QStringLiteral("jxc_xs_ck"), lines,
                                            posting_time(QStringLiteral("10:00:00")), 1, receipt ? QStringLiteral("采购入库") : QStringLiteral("销售出库"));
                } catch (const db::DbError &e) {
                    if (failed++ == 0)
                        out("        first failure: %s\n", qPrintable(e.text().simplified()));
                }
            }
            retried += c.unitRetries();
        });
    }
    for (QThread *t : threads)
        t->start();
    while (ready < clients)
        QThread::usleep(200);
    QElapsedTimer timer;
    timer.start();
    go = true;
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    Throughput r;
    r.docsPerSec = clients * docsEach / (timer.nsecsElapsed() / 1e9);
    r.failed = failed;
    r.retried = retried;
    return r;
}

void concurrent_clients(const db::ConnectionParams &params, const QString &installDir, const QVector<LineValues> &pool, int docsEach)
{
    const int clients = 8;
    const int slice = int(pool.size()) / clients;
    if (slice < 5) {
        out("  (e) skipped: too few stocked goods for distinct slices\n");
        return;
    }
    // Distinct goods: each client its own slice of the pool (the one client
    // works on slice 0, as each of the eight does on its own).
    auto distinct = [&](int k) { return pool.mid(k * slice, slice); };
    auto hot = [&](int) { return pool.mid(0, 10); };
    struct Case { const char *what; std::function<QVector<LineValues>(int)> goods; };
    const Case cases[] = {{"distinct goods", distinct}, {"10 hot goods", hot}};
    for (const Case &cs : cases) {
        const Throughput one = run_clients(params, installDir, 1, docsEach, cs.goods);
        const Throughput eight = run_clients(params, installDir, clients, docsEach, cs.goods);
        out("  (e) %s: 1 client %.1f documents/s; %d clients %.1f documents/s (%.2fx); failed %d/%d, units retried %d/%d\n", cs.what,
            one.docsPerSec, clients, eight.docsPerSec, eight.docsPerSec / one.docsPerSec, one.failed, eight.failed, one.retried, eight.retried);
    }
}

// ---------------------------------------------------------------- driver

void keep_or_drop(db::Engine &engine, const QString &name, const Options &o)
{
    if (!o.keep)
        engine.dropDatabase(name);
    else
        out("  kept database %s\n", qPrintable(name));
}

void run_on(const Target &target, const Options &o)
{
    out("\n=== %s, scale %g ===\n", qPrintable(target.label), o.scale);
    const QString name = QStringLiteral("zqbench_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<db::Engine> engine = db::make_engine(target.params, target.installDir);
    if (engine->databaseExists(name))
        engine->dropDatabase(name);
    engine->createDatabase(name);
    {
        db::ConnectionParams p = target.params;
        p.database = name;
        db::Connection c;
        c.open(p, target.installDir);
        accountdb::register_account_procedures();
        QElapsedTimer t;
        t.start();
        c.runScript(account_script());
        out("  account set created: %lld ms\n", t.elapsed());

        const Generated g = generate(c, o.scale);
        const double secs = g.ms / 1000.0;
        out("  (a) generated %d documents (%d approved), %lld lines in %.1f s: %.0f documents/s, %.0f lines/s; peak memory so far %ld MB\n",
            g.documents, g.approved, g.lines, secs, g.documents / secs, g.lines / secs, peak_rss_mb());
        if (o.scale < 0.999)
            out("  (a) EXTRAPOLATED to full size (x%.0f, linear): about %.0f s (%.1f min)\n", 1 / o.scale, secs / o.scale, secs / o.scale / 60);

        if (o.analyze > 0 || (o.analyze < 0 && target.server)) {
            t.restart();
            const QString what = target.server ? QStringLiteral("vacuum analyze") : QStringLiteral("analyze");
            c.execute(what);
            out("  %s after the generation: %lld ms\n", qPrintable(what), t.elapsed());
        }
        // --generate-only: the set keeps the generated year and nothing else.
        if (!o.generateOnly) {
            const QVector<LineValues> pool = goods_pool(c);
            if (pool.size() < 10)
                throw db::DbError(QStringLiteral("too few goods with stock for the posting comparison"));
            out("  (b) %d documents of 10 lines each, goods from a pool of %d stocked goods/warehouse pairs\n", o.docs, int(pool.size()));
            const Kind kinds[] = {{"jxc_cg_rk", "PLRK", "采购入库", "purchase receipt (makes batches)", 5},
                                  {"jxc_xs_ck", "PLXS", "销售出库", "sales shipment (draws batches first-in-first-out)", 1}};
            for (const Kind &k : kinds) {
                const Comparison r = compare_posting(c, k, pool, o.docs, 1);
                out("  (b) %s, %s:\n", k.base, k.what);
                out("        save+approve: mean %.3f ms, median %.3f ms, p95 %.3f ms\n", r.posted.mean, r.posted.median, r.posted.p95);
                out("        plain inserts: mean %.3f ms, median %.3f ms, p95 %.3f ms\n", r.plain.mean, r.plain.median, r.plain.p95);
                out("        RATIO (means) %.2fx, (medians) %.2fx\n", r.posted.mean / r.plain.mean, r.posted.median / r.plain.median);
                out("        processor time of this process: %.3f / %.3f ms a document, RATIO %.2fx\n", r.postedCpu / o.docs,
                    r.plainCpu / o.docs, r.plainCpu > 0 ? r.postedCpu / r.plainCpu : 0.0);
            }
            out("  (b) one bound key look-up through db::Connection: %.3f ms (mean of 2000)\n", std::abs(statement_floor_ms(c, pool)));
            const Kind big[] = {{"jxc_cg_rk", "PLRK", "采购入库", "purchase receipt", 5}, {"jxc_xs_ck", "PLXS", "销售出库", "sales shipment", 0.01}};
            for (const Kind &k : big) {
                const Comparison r = compare_posting(c, k, pool, 4, 1, 1000);
                out("  (d) 1,000-line %s (%s), 4 documents: save+approve mean %.1f ms, plain inserts mean %.1f ms, RATIO %.2fx; "
                    "processor time RATIO %.2fx\n", k.what, k.base, r.posted.mean, r.plain.mean, r.posted.mean / r.plain.mean,
                    r.plainCpu > 0 ? r.postedCpu / r.plainCpu : 0.0);
            }
            stock_view(c, o.lookups);
            out("  peak memory of this process so far: %ld MB\n", peak_rss_mb());
            if (engine->kind() == db::ServerAddress::Kind::Postgres && o.clientDocs > 0)
                concurrent_clients(p, target.installDir, pool, o.clientDocs);
        }
    }
    keep_or_drop(*engine, name, o);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    ShopOptions shop;
    bool shopRun = false;
    shop.worker = QCoreApplication::applicationDirPath() + QStringLiteral("/../tests-bin/tst_posting_concurrency");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--scale")) {
            o.scale = next.toDouble();
            ++i;
        } else if (a == QLatin1String("--engine")) {
            o.engine = next;
            ++i;
        } else if (a == QLatin1String("--docs")) {
            o.docs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--lookups")) {
            o.lookups = next.toInt();
            ++i;
        } else if (a == QLatin1String("--dir")) {
            o.dir = next;
            ++i;
        } else if (a == QLatin1String("--client-docs")) {
            o.clientDocs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--shop")) {
            shopRun = true;
        } else if (a == QLatin1String("--worker")) {
            shop.worker = next;
            ++i;
        } else if (a == QLatin1String("--commands")) {
            shop.commands = next.toInt();
            ++i;
        } else if (a == QLatin1String("--method")) {
            shop.method = next;
            ++i;
        } else if (a == QLatin1String("--workers")) {
            shop.workers = next.toInt();
            ++i;
        } else if (a == QLatin1String("--rounds")) {
            shop.rounds = next.toInt();
            ++i;
        } else if (a == QLatin1String("--analyze")) {
            o.analyze = 1;
        } else if (a == QLatin1String("--no-analyze")) {
            o.analyze = 0;
        } else if (a == QLatin1String("--keep")) {
            o.keep = true;
        } else if (a == QLatin1String("--generate-only")) {
            o.generateOnly = true;
        } else {
            std::fprintf(stderr, "usage: bench_posting [--scale F] [--engine sqlite|postgres|all] [--docs N] [--lookups N] [--dir FOLDER] [--keep] [--generate-only] [--analyze|--no-analyze] [--client-docs N]\n"
                         "       bench_posting --shop [--worker PATH] [--commands N] [--rounds N] [--workers N] [--method M]\n");
            return 2;
        }
    }
    if (shopRun) {
        const QString pg = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
        if (pg.isEmpty() || shop.commands <= 0 || shop.rounds <= 0 || shop.workers <= 0) {
            std::fprintf(stderr, "--shop needs ZQ_TEST_PG_SERVER, ZQ_TEST_PG_USER, ZQ_TEST_PG_PASSWORD and positive counts\n");
            return 2;
        }
        db::ConnectionParams p;
        p.server = pg;
        p.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
        p.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
        QTemporaryDir folder;
        try {
            return run_shop(shop, p, folder.path(), account_script());
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
            return 1;
        }
    }
    if (o.scale <= 0 || o.docs <= 0) {
        std::fprintf(stderr, "scale and docs must be positive\n");
        return 2;
    }

    std::unique_ptr<QTemporaryDir> temp;
    QString folder = o.dir;
    if (folder.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zqbench-XXXXXX"));
        folder = temp->path();
        // A kept set stays where it was made.
        temp->setAutoRemove(!o.keep);
        if (o.keep)
            out("embedded engine's folder: %s/db\n", qPrintable(folder));
    }
    QDir().mkpath(folder);

    QList<Target> targets;
    if (o.engine == QLatin1String("all") || o.engine == QLatin1String("sqlite")) {
        Target s;
        s.label = QStringLiteral("SQLite");
        s.params.server = QStringLiteral("sqlite:") + folder + QStringLiteral("/db");
        s.params.user = QStringLiteral("sa");
        s.params.password = QStringLiteral("zantrel");
        s.installDir = folder;
        targets.append(s);
    }
    if (o.engine == QLatin1String("all") || o.engine == QLatin1String("postgres")) {
        const QString pg = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
        if (pg.isEmpty()) {
            out("PostgreSQL skipped: ZQ_TEST_PG_SERVER is not set\n");
        } else {
            Target p;
            p.label = QStringLiteral("PostgreSQL");
            p.params.server = pg;
            p.params.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
            p.params.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
            p.installDir = folder;
            p.server = true;
            targets.append(p);
        }
    }

    try {
        for (const Target &t : targets)
            run_on(t, o);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
        return 1;
    }
    out("\npeak memory of the process: %ld MB\n", peak_rss_mb());
    return 0;
}
