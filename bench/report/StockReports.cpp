// The stock reports and document lists on a generated year (see README.md).
//
//   bench_report stock --scale F [--engine sqlite|postgres] [--dir FOLDER]
//                      [--label TEXT] [--results FILE] [--drop]
//   bench_report table FILE
//
// "stock" makes (or reuses) the account set of that size in FOLDER, serves it
// with this build's views, indexes and report definitions, starts the trading
// program in-process and times each stock report window (open, 查询 until its
// first rows are painted, until its footer shows) and the statement the
// window ran (every row fetched), and the
// document lists' statements; each with the peak memory of the process.
// "table" prints the results of several runs side by side with the growth
// from one set to the next.
#include "StockReports.h"

#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_main.h"
#include "common/ConfigIni.h"
#include "database/Connection.h"
#include "database/DbError.h"
#include "database/Engine.h"
#include "database/SqlText.h"
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/StockLedger.h"
#include "documents/goods/GoodsDocDesc.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "reports/RepForm.h"
#include "reports/ReportsForms.h"
#include "tools/zqsetup/DemoData.h"
#include "tools/zqsetup/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZQ_COUNT_WORK 1
#endif

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>

namespace {

struct StockOptions
{
    double scale = 0.01;
    QString engine = QStringLiteral("sqlite");
    QString dir = QDir::tempPath() + QStringLiteral("/zqrepbench");
    QString label = QStringLiteral("build");
    QString results;
    QString adopt; // an embedded set made elsewhere (bench_posting --keep), moved in as this size's set
    bool drop = false;
    bool pair = false; // only the two-report steps (run_pair)
};

void out(const QString &s)
{
    std::fputs(qPrintable(s), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Resident memory of the process now and its peak since the last reset (MB).
long status_mb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

void reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString set_name(double scale)
{
    // 1 → zqrep_1, 0.1 → zqrep_0_1, 0.01 → zqrep_0_01
    return QStringLiteral("zqrep_") + QString::number(scale).replace(QLatin1Char('.'), QLatin1Char('_'));
}

db::ConnectionParams params_of(const QString &installDir, const QString &database)
{
    const ConfigIni c = ConfigIni::read(installDir);
    return db::ConnectionParams{c.server, c.user, c.pass.isEmpty() ? QString() : c.password(), database};
}

QString read_file(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("cannot read ") + path);
    return QString::fromUtf8(f.readAll());
}

// Puts this build's views, indexes and report definitions (from its account
// script) on a set made by any build: views and report rows are replaced,
// indexes the script does not make are dropped, those it makes and the set
// lacks are created. Tables and rows stay as they are.
void serve_with_this_build(db::Connection &c, const QString &script, bool server)
{
    const QRegularExpression view(QStringLiteral("^\\s*create\\s+view\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression index(QStringLiteral("^\\s*create\\s+(unique\\s+)?index\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression repRow(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+rep_set)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression table(QStringLiteral("^\\s*create\\s+table\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList views, repRows;
    QMap<QString, QString> indexes, tables;
    QStringList repTables;
    for (QString s : db::split_sql_script(script)) {
        // Leading comment lines belong to the statement's text.
        QStringList lines = s.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && (lines.first().trimmed().startsWith(QLatin1String("--")) || lines.first().trimmed().isEmpty()))
            lines.removeFirst();
        s = lines.join(QLatin1Char('\n'));
        if (view.match(s).hasMatch())
            views << s;
        else if (auto m = table.match(s); m.hasMatch())
            tables.insert(m.captured(1).toLower(), s);
        else if (auto m = index.match(s); m.hasMatch())
            indexes.insert(m.captured(2).toLower(), s);
        else if (auto r = repRow.match(s); r.hasMatch()) {
            repRows << s;
            if (!repTables.contains(r.captured(1)))
                repTables << r.captured(1);
        }
    }
    db::Transaction t(c);
    QStringList haveViews, haveIndexes;
    {
        QSqlQuery q = c.exec(server ? QStringLiteral("select table_name from information_schema.views where table_schema='public'")
                                    : QStringLiteral("select name from sqlite_master where type='view'"));
        while (q.next())
            haveViews << q.value(0).toString();
    }
    {
        QSqlQuery q = c.exec(server ? QStringLiteral("select indexname from pg_indexes where schemaname='public' and indexname not in "
                                                     "(select conname from pg_constraint)")
                                    : QStringLiteral("select name from sqlite_master where type='index' and sql is not null"));
        while (q.next())
            haveIndexes << q.value(0).toString().toLower();
    }
    for (const QString &v : haveViews)
        c.execute(QStringLiteral("drop view if exists %1%2").arg(v, server ? QStringLiteral(" cascade") : QString()));
    // Tables the set lacks (a set kept from a build before them); the stock
    // movements are written from the batches and draws once indexed.
    QStringList haveTables, madeTables;
    {
        QSqlQuery q = c.exec(server ? QStringLiteral("select table_name from information_schema.tables where table_schema='public'")
                                    : QStringLiteral("select name from sqlite_master where type='table'"));
        while (q.next())
            haveTables << q.value(0).toString().toLower();
    }
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        if (!haveTables.contains(it.key())) {
            c.execute(it.value());
            madeTables << it.key();
        }

    int dropped = 0, made = 0;
    for (const QString &i : haveIndexes)
        if (!indexes.contains(i)) {
            c.execute(QStringLiteral("drop index if exists %1").arg(i));
            ++dropped;
        }
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        if (!haveIndexes.contains(it.key())) {
            c.execute(it.value());
            ++made;
        }
    if (madeTables.contains(QLatin1String("jxc_kucun_ls")))
        accountdb::write_movements(c);
    for (const QString &v : views)
        c.execute(v);
    for (const QString &table : repTables)
        c.execute(QStringLiteral("delete from %1").arg(table));
    for (const QString &r : repRows)
        c.execute(r);
    t.commit();
    if (server)
        c.execute(QStringLiteral("analyze"));
    out(QStringLiteral("  served with this build's script: %1 tables made, %2 views, %3 report rows, %4 indexes dropped, %5 made")
            .arg(madeTables.size())
            .arg(views.size())
            .arg(repRows.size())
            .arg(dropped)
            .arg(made));
}

// The installation folder of an engine and the set of a size in it, made
// (generated through the procedures) when missing, served with this build.
void prepare(const StockOptions &o, const QString &installDir, const QString &name)
{
    const bool server = o.engine == QLatin1String("postgres");
    zqsetup::InstallOptions io;
    io.demoData = false;
    io.accountSetName = name;
    io.dbName = name;
    if (server) {
        io.server = qEnvironmentVariable("ZQ_TEST_PG_SERVER");
        io.user = qEnvironmentVariable("ZQ_TEST_PG_USER");
        io.password = qEnvironmentVariable("ZQ_TEST_PG_PASSWORD");
        if (io.server.isEmpty())
            throw db::DbError(QStringLiteral("ZQ_TEST_PG_SERVER is not set"));
    }
    bool fresh = false;
    if (!QFile::exists(ConfigIni::path(installDir))) {
        // The installation with a small set of its own; the sets of each
        // size are added beside it.
        QDir().mkpath(installDir);
        io.recreate = true;
        io.accountSetName = QStringLiteral("zqrep_base");
        io.dbName = QStringLiteral("zqrep_base");
        zqsetup::create_installation(installDir, io);
    }
    std::unique_ptr<db::Engine> engine = db::make_engine(params_of(installDir, QString()), installDir);
    if (!engine->databaseExists(name)) {
        if (!o.adopt.isEmpty() && !server) {
            // A set generated by the posting benchmark: moved in (same file
            // system) and listed in the system database.
            if (!QFile::rename(o.adopt, installDir + QStringLiteral("/db/") + name + QStringLiteral(".db")))
                throw db::DbError(QStringLiteral("cannot move %1 into %2/db").arg(o.adopt, installDir));
            db::Connection sys;
            sys.open(params_of(installDir, zqsetup::system_database()), installDir);
            sys.execute(QStringLiteral("insert into work_db_sys(zt_name, db_name, db_server, db_createdate, db_current) "
                                       "values (?, ?, ?, ?, 0)"),
                {name, name, ConfigIni::read(installDir).server, QStringLiteral("2026-12-13 00:00:00")});
            out(QStringLiteral("  adopted %1 as %2").arg(o.adopt, name));
        } else {
            zqsetup::create_account_set(installDir, name, name, true, false, true);
            fresh = true;
        }
    }
    {
        // The set of this size is the one the program opens.
        db::Connection sys;
        sys.open(params_of(installDir, zqsetup::system_database()), installDir);
        db::Transaction t(sys);
        sys.execute(QStringLiteral("update work_db_sys set db_current=0 where db_name<>?"), {name});
        sys.execute(QStringLiteral("update work_db_sys set db_current=1 where db_name=?"), {name});
        t.commit();
    }
    db::Connection c;
    c.open(params_of(installDir, name), installDir);
    // The set-up reads with the engine's default page cache: what it read
    // would otherwise stay in this process's memory (freed, but not handed
    // back) and count in every step's peak.
    if (!server)
        c.execute(QStringLiteral("pragma cache_size=-2000"));
    if (fresh) {
        accountdb::register_account_procedures();
        zqsetup::DemoSize size;
        size.goods = std::max(10, int(std::lround(20000 * o.scale)));
        size.months = 12;
        size.documentsPerMonth = std::max(1, int(std::lround(100000 * o.scale / 12)));
        size.linesPerDocument = 10;
        size.until = QDate(2026, 12, 12);
        QElapsedTimer t;
        t.start();
        zqsetup::fill_demo_data(c, size);
        out(QStringLiteral("  generated %1 in %2 s").arg(name).arg(t.elapsed() / 1000.0, 0, 'f', 1));
        if (server)
            c.execute(QStringLiteral("analyze"));
    } else {
        // This build's own script (its dist folder), not the installation's copy.
        serve_with_this_build(c, read_file(zqsetup::find_dist_dir() + QStringLiteral("/data/kzv.sql")), server);
    }
    qint64 lines = 0;
    for (const char *b : {"jxc_cg_yd", "jxc_cg_rk", "jxc_cg_th", "jxc_xs_bj", "jxc_xs_yd", "jxc_xs_ck", "jxc_xs_th", "jxc_kc_db", "jxc_kc_pd"})
        lines += c.scalar(QStringLiteral("select count(*) from %1_mx").arg(QLatin1String(b))).toLongLong();
    out(QStringLiteral("  set %1: %2 document lines, %3 batches, %4 draws")
            .arg(name)
            .arg(lines)
            .arg(c.scalar(QStringLiteral("select count(*) from jxc_kucun")).toLongLong())
            .arg(c.scalar(QStringLiteral("select count(*) from jxc_kucun_qu")).toLongLong()));
}

// Processor time of this process (ms): on a busy machine the wall time
// waits for a core as well.
qint64 cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct Result
{
    QString what;
    double ms = 0; // wall time, to the microsecond (a small statement takes a few ms)
    qint64 cpu = 0;
    long peakMb = 0;
    qint64 rows = 0;
    double check = 0; // the first footer column's sum, or of the statement's rows
};

void write_results(const StockOptions &o, const QList<Result> &results)
{
    if (o.results.isEmpty())
        return;
    QFile f(o.results);
    if (!f.open(QIODevice::Append))
        return;
    for (const Result &r : results)
        f.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                    .arg(o.label, o.engine, QString::number(o.scale), r.what)
                    .arg(r.ms, 0, 'f', 3)
                    .arg(r.cpu)
                    .arg(r.peakMb)
                    .arg(r.rows)
                    .arg(r.check, 0, 'f', 2)
                    .toUtf8());
}

void print(const Result &r)
{
    out(QStringLiteral("  %1: %2 ms (processor %3 ms), peak %4 MB, %5 rows, sum %6")
            .arg(r.what, -34)
            .arg(r.ms, 7, 'f', 1)
            .arg(r.cpu, 6)
            .arg(r.peakMb, 5)
            .arg(r.rows, 8)
            .arg(r.check, 0, 'f', 2));
}

// Every row of a statement fetched, untimed (its pages then in the cache).
void drain(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = DM->adoc_main.exec(sql, binds);
    while (q.next()) {
    }
}

// Every row of a statement fetched (forward only), every value read.
Result fetch_all(const QString &what, const QString &sql, const QVariantList &binds, int sumColumn)
{
    Result r;
    r.what = what;
    reset_peak();
    QElapsedTimer t;
    t.start();
    const qint64 cpu0 = cpu_ms();
#ifdef ZQ_COUNT_WORK
    // Under callgrind (work.sh): the instructions of this step alone, written
    // out under its name. Outside valgrind these do nothing.
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
#endif
    QSqlQuery q = DM->adoc_main.exec(sql, binds);
    const int n = q.record().count();
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            (void)q.value(i);
        if (sumColumn >= 0 && sumColumn < n)
            r.check += q.value(sumColumn).toDouble();
        ++r.rows;
    }
    q.finish();
#ifdef ZQ_COUNT_WORK
    CALLGRIND_DUMP_STATS_AT(what.toUtf8().constData());
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
    r.ms = t.nsecsElapsed() / 1e6;
    r.cpu = cpu_ms() - cpu0;
    r.peakMb = status_mb("VmHWM:");
    return r;
}

void pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct StockRep
{
    const char *cls;
    QString type;
    QString label;
};

QList<Result> run_windows(const QDate &first, const QDate &last)
{
    const StockRep reps[] = {
        {"Tfrm_jxc_kucunrep", QStringLiteral("货品库存汇总"), QStringLiteral("当前库存数量/货品库存汇总")},
        {"Tfrm_jxc_kucunrep", QStringLiteral("批次库存明细"), QStringLiteral("当前库存数量/批次库存明细")},
        {"Tfrm_jxc_kucunjerep", QStringLiteral("货品库存汇总"), QStringLiteral("当前库存金额/货品库存汇总")},
        {"Tfrm_jxc_kucunhisrep", QStringLiteral("货品库存汇总"), QStringLiteral("历史库存金额/货品库存汇总")},
        {"Tfrm_jxc_kucunjxcrep", QStringLiteral("库存进销存表"), QStringLiteral("库存进销存表")},
        {"Tfrm_jxc_xs_ckrep", QStringLiteral("明细表"), QStringLiteral("销售出库报表/明细表")},
    };
    QList<Result> results;
    for (const StockRep &rep : reps) {
        // Opening the window (once per class: a second show brings it back).
        Result open;
        open.what = rep.label + QStringLiteral(" open");
        reset_peak();
        QElapsedTimer t;
        t.start();
        qint64 cpu0 = cpu_ms();
        auto *w = show_form<RepForm>(QString::fromLatin1(rep.cls), frm_main);
        pump();
        open.ms = t.nsecsElapsed() / 1e6;
        open.cpu = cpu_ms() - cpu0;
        open.peakMb = status_mb("VmHWM:");
        if (!w)
            throw db::DbError(QStringLiteral("window %1 did not open").arg(QLatin1String(rep.cls)));
        if (w->dtp_begrq)
            w->dtp_begrq->setDate(first);
        if (w->dtp_endrq)
            w->dtp_endrq->setDate(last);
        w->combox_rep->setEditText(rep.type);
        // 查询 as the operator clicks it, until the footer shows its sum.
        Result win;
        win.what = rep.label + QStringLiteral(" window");
        reset_peak();
        t.restart();
        cpu0 = cpu_ms();
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        // The first rows on screen: the grid painted with what the click
        // read (the footer's sums are asked for after that).
        w->DBGridEh1->viewport()->repaint();
        Result firstRows;
        firstRows.what = rep.label + QStringLiteral(" first rows");
        firstRows.ms = t.nsecsElapsed() / 1e6;
        firstRows.cpu = cpu_ms() - cpu0;
        firstRows.peakMb = status_mb("VmHWM:");
        firstRows.rows = w->dataset()->rowCount();
        // The report's first footer column (the stored definition's sum1).
        const QList<int> sums = w->sumColumns();
        const int sumCol = sums.isEmpty() ? -1 : sums.first();
        QElapsedTimer wait;
        wait.start();
        while (sumCol >= 0 && w->DBGridEh1->footerText(sumCol).isEmpty() && wait.elapsed() < 600000)
            pump();
        pump();
        win.ms = t.nsecsElapsed() / 1e6;
        win.cpu = cpu_ms() - cpu0;
        win.peakMb = status_mb("VmHWM:");
        win.rows = w->dataset()->rowCount();
        win.check = sumCol >= 0 ? w->DBGridEh1->footerSum(sumCol) : 0;
        // ZQ_SCREENSHOT_DIR: the window as it then shows, one PNG per report.
        if (const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR"); !dir.isEmpty()) {
            frm_main->resize(1280, 800);
            w->showMaximized();
            pump();
            frm_main->grab().save(QDir(dir).filePath(QString(rep.label).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".png")));
        }
        if (w->lastSql().isEmpty())
            throw db::DbError(QStringLiteral("%1: no statement ran").arg(rep.label));
        // ZQ_BENCH_SHOW_SQL=1: the statement and its values, to study its plan.
        if (qEnvironmentVariableIntValue("ZQ_BENCH_SHOW_SQL"))
            out(QStringLiteral("  %1 statement: %2\n    values: %3")
                    .arg(rep.label, w->lastSql(),
                         QVariant(w->lastBinds()).toStringList().join(QStringLiteral(", "))));
        // The statement the window ran, every row fetched.
        const int sqlSum = sumCol >= 0 ? sumCol : -1;
        Result whole = fetch_all(rep.label + QStringLiteral(" statement"), w->lastSql(), w->lastBinds(), sqlSum);
        results << open << firstRows << win << whole;
        print(open);
        print(firstRows);
        print(win);
        print(whole);
        // The next window starts from the rows of none (the data modules
        // keep a closed window's dataset open).
        w->dataset()->close();
        w->close();
        pump();
    }
    return results;
}

// Two large reports read to their last row as the operator does (查询, then
// Ctrl+End on the grid; every row read, in builds whose Ctrl+End stops at
// the rows read so far too), and closed with 退出: one after the other (the
// first closed before the second opens), then both open together. Each
// step's peak is the process's highest resident size while it ran; "after
// closing" is the resident size once both windows are closed again.
QList<Result> run_pair(const QDate &first, const QDate &last)
{
    const StockRep pair[] = {
        {"Tfrm_jxc_kucunjxcrep", QStringLiteral("库存进销存表"), QStringLiteral("库存进销存表")},
        {"Tfrm_jxc_xs_ckrep", QStringLiteral("明细表"), QStringLiteral("销售出库报表/明细表")},
    };
    auto readToEnd = [&](const StockRep &rep, Result &r) {
        auto *w = show_form<RepForm>(QString::fromLatin1(rep.cls), frm_main);
        pump();
        if (!w)
            throw db::DbError(QStringLiteral("window %1 did not open").arg(QLatin1String(rep.cls)));
        if (w->dtp_begrq)
            w->dtp_begrq->setDate(first);
        if (w->dtp_endrq)
            w->dtp_endrq->setDate(last);
        w->combox_rep->setEditText(rep.type);
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        pump();
        QTest::keyClick(w->DBGridEh1, Qt::Key_End, Qt::ControlModifier);
        w->dataset()->fetchAll();
        pump();
        r.rows += w->dataset()->rowCount();
        const QList<int> sums = w->sumColumns();
        if (!sums.isEmpty())
            r.check += w->DBGridEh1->footerSum(sums.first());
        return w;
    };
    auto closeWindow = [](RepForm *w) {
        QTest::mouseClick(w->tb_close, Qt::LeftButton);
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pump();
    };
    QList<Result> results;
    for (bool together : {false, true}) {
        Result r;
        r.what = together ? QStringLiteral("two reports open together") : QStringLiteral("two reports one after the other");
        reset_peak();
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = cpu_ms();
        QList<RepForm *> open;
        for (const StockRep &rep : pair) {
            open << readToEnd(rep, r);
            if (!together)
                closeWindow(open.takeLast());
        }
        r.peakMb = status_mb("VmHWM:");
        for (RepForm *w : std::as_const(open))
            closeWindow(w);
        r.ms = t.nsecsElapsed() / 1e6;
        r.cpu = cpu_ms() - cpu0;
        print(r);
        out(QStringLiteral("    resident after closing: %1 MB").arg(status_mb("VmRSS:")));
        results << r;
    }
    return results;
}

QList<Result> run_lists(const QDate &first, const QDate &last)
{
    struct L
    {
        const char *base;
        DocShape shape;
        const char *partner;
        const char *label;
    };
    const L lists[] = {
        {"jxc_cg_yd", DocShape::Order, "zl_qy_gys", "采购订单 单据查询"},
        {"jxc_cg_rk", DocShape::Trading, "zl_qy_gys", "采购入库 单据查询"},
        {"jxc_cg_th", DocShape::Trading, "zl_qy_gys", "采购退货 单据查询"},
        {"jxc_xs_yd", DocShape::Order, "zl_qy_kehu", "销售预定 单据查询"},
        {"jxc_xs_ck", DocShape::Trading, "zl_qy_kehu", "销售出库 单据查询"},
        {"jxc_xs_th", DocShape::Trading, "zl_qy_kehu", "销售退回 单据查询"},
    };
    QList<Result> results;
    for (const L &l : lists) {
        ListFilters f;
        f.begin = first.toString(Qt::ISODate);
        f.end = last.toString(Qt::ISODate);
        QVariantList binds;
        const QString sql = document_list_sql(QLatin1String(l.base), l.shape, QLatin1String(l.partner), f, &binds);
        // Read once before it is timed, as a report's statement is timed
        // after its window read the same rows: at every size the statement
        // then finds its pages in the connection's cache, which holds the
        // 1/10 set whole but not the full year.
        drain(sql, binds);
        Result r = fetch_all(QString::fromUtf8(l.label) + QStringLiteral(" statement"), sql, binds, 7);
        print(r);
        results << r;
    }
    return results;
}

int run_stock(const StockOptions &o)
{
    const QString installDir = o.dir + QLatin1Char('/') + o.engine;
    const QString name = set_name(o.scale);
    out(QStringLiteral("=== %1, %2, scale %3 (%4) ===").arg(o.label, o.engine).arg(o.scale).arg(name));
    prepare(o, installDir, name);

    QTemporaryFile messages;
    messages.open();
    qputenv("ZQ_MESSAGE_LOG", messages.fileName().toLocal8Bit());
    qputenv("ZQ_INSTALL_DIR", installDir.toUtf8());
    qputenv("ZQ_NO_OPEN", "1");
    if (!start_application().offerLogin())
        throw db::DbError(QStringLiteral("the program did not connect"));
    right_select = true; // the administrator's right to query, as a login gives it
    register_reports_forms();
    frm_main->show();
    pump();

    const QDate first = QDate::fromString(
        DM->adoc_main.scalar(QStringLiteral("select min(rq) from jxc_kucun")).toString().left(10), Qt::ISODate);
    const QDate last = QDate(2026, 12, 31);
    out(QStringLiteral("  period %1 .. %2; resident %3 MB after start").arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
            .arg(status_mb("VmRSS:")));
    QList<Result> results;
    if (o.pair) {
        results = run_pair(first, last);
    } else {
        results = run_windows(first, last);
        results += run_lists(first, last);
    }
    write_results(o, results);
    const QByteArray log = read_file(messages.fileName()).toUtf8();
    if (!log.trimmed().isEmpty())
        out(QStringLiteral("  messages shown: ") + QString::fromUtf8(log).trimmed());
    finish_application();
    if (o.drop) {
        std::unique_ptr<db::Engine> engine = db::make_engine(params_of(installDir, QString()), installDir);
        engine->dropDatabase(name);
        out(QStringLiteral("  dropped %1").arg(name));
    }
    return 0;
}

// label, engine, scale, what, ms, processor ms, peak MB, rows, check.
// Several runs of the same build and size: the median time, the highest peak.
int print_table(const QString &file)
{
    struct Cell
    {
        QList<double> ms;
        long mb = 0;
    };
    QMap<QString, QMap<QString, Cell>> table; // what → column (engine label scale) → cell
    QStringList columns, order;
    const QStringList lines = read_file(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() < 9)
            continue;
        const QString col = p[1] + QLatin1Char(' ') + p[0] + QLatin1Char(' ') + p[2];
        if (!columns.contains(col))
            columns << col;
        if (!order.contains(p[3]))
            order << p[3];
        Cell &c = table[p[3]][col];
        c.ms << p[4].toDouble();
        c.mb = std::max(c.mb, p[6].toLong());
    }
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? -1.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    out(QStringLiteral("| what | ") + columns.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
    QString sep = QStringLiteral("|---|");
    for (int i = 0; i < columns.size(); ++i)
        sep += QStringLiteral("---|");
    out(sep);
    for (const QString &what : order) {
        QString row = QStringLiteral("| ") + what + QStringLiteral(" |");
        for (int i = 0; i < columns.size(); ++i) {
            const Cell c = table[what].value(columns[i]);
            const double ms = median(c.ms);
            if (ms < 0) {
                row += QStringLiteral(" |");
                continue;
            }
            // Tenths of a millisecond below 100 ms, where the growth of a whole
            // millisecond would say little.
            QString cell = QStringLiteral(" %1 ms, %2 MB").arg(ms, 0, 'f', ms < 100 ? 1 : 0).arg(c.mb);
            // Growth from the previous column of the same engine and build.
            const QStringList me = columns[i].split(QLatin1Char(' '));
            for (int j = i - 1; j >= 0; --j) {
                const QStringList prev = columns[j].split(QLatin1Char(' '));
                if (prev.value(0) == me.value(0) && prev.value(1) == me.value(1)) {
                    const double p = median(table[what].value(columns[j]).ms);
                    if (p > 0)
                        cell += QStringLiteral(" (×%1)").arg(ms / p, 0, 'f', 1);
                    break;
                }
            }
            row += cell + QStringLiteral(" |");
        }
        out(row);
    }
    if (!lines.isEmpty())
        out(QStringLiteral("(median of the runs of each build and size; peak: the highest)"));
    return 0;
}

} // namespace

int stock_main(const QStringList &args)
{
    if (args.value(1) == QLatin1String("table"))
        return print_table(args.value(2));
    StockOptions o;
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--scale"))
            o.scale = next.toDouble(), ++i;
        else if (a == QLatin1String("--engine"))
            o.engine = next, ++i;
        else if (a == QLatin1String("--dir"))
            o.dir = next, ++i;
        else if (a == QLatin1String("--label"))
            o.label = next, ++i;
        else if (a == QLatin1String("--results"))
            o.results = next, ++i;
        else if (a == QLatin1String("--adopt"))
            o.adopt = next, ++i;
        else if (a == QLatin1String("--drop"))
            o.drop = true;
        else if (a == QLatin1String("--pair"))
            o.pair = true;
        else {
            std::fprintf(stderr, "usage: bench_report stock --scale F [--engine sqlite|postgres] [--dir FOLDER] [--label TEXT] "
                                 "[--results FILE] [--adopt FILE.db] [--drop] [--pair]\n       bench_report table FILE\n");
            return 2;
        }
    }
    try {
        return run_stock(o);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
