// Opens a 100,000-row query in the data grid on the embedded engine,
// scrolls it from the first row to the last page by page, then sums a
// footer column over the whole result. Prints the time of each step.
//   bench_grid [rows]
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/Engine.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    db::ConnectionParams params;
    params.server = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("db"));
    params.user = QStringLiteral("sa");
    params.password = QStringLiteral("zantrel");
    // The database has to exist before it is named in the parameters that the connection opens
    // with.
    db::make_engine(params, dir.path())->createDatabase(QStringLiteral("bench"));
    params.database = QStringLiteral("bench");
    db::Connection c;
    c.open(params, dir.path());
    c.runScript(QStringLiteral("create table jxc_cg_rk_mx (autoid IDENTITY, dh varchar(20), h_code varchar(20), "
                               "h_name varchar(40), ck_name varchar(20), h_sl double precision, h_dj double precision, "
                               "h_je double precision, h_memo varchar(60))"));
    QElapsedTimer t;
    t.start();
    double expected = 0;
    {
        // One transaction around the whole fill spares a commit for each row.
        db::Transaction tr(c);
        for (int i = 0; i < rows; ++i) {
            // Quantities run from 1 to 13 and prices from 1 to 25 in steps of 0.25. Row 14 gets 2
            // at 4.50, so 9.00. Quarters are exact in binary, so the sums carry no rounding error
            // at this size.
            const double sl = i % 13 + 1, dj = (i % 97) * 0.25 + 1;
            expected += sl * dj;
            // Twenty rows share a document number and the goods repeat after 5000: row 40 is in
            // CR00000002, and row 5001 has goods H00001 again.
            c.execute(QStringLiteral("insert into jxc_cg_rk_mx (dh, h_code, h_name, ck_name, h_sl, h_dj, h_je, h_memo) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("CR%1").arg(i / 20, 8, 10, QLatin1Char('0')), QStringLiteral("H%1").arg(i % 5000, 5, 10, QLatin1Char('0')),
                       QStringLiteral("货品名称%1").arg(i % 5000), QStringLiteral("总仓"), sl, dj, sl * dj, QStringLiteral("备注")});
        }
        tr.commit();
    }
    // restart() returns the time since the last start and begins the next measurement, so each
    // printed step covers only its own work.
    std::printf("fill %d rows: %lld ms\n", rows, t.restart());

    db::Dataset ds(QStringLiteral("adoq_bench"));
    ds.setConnection(&c);
    DataGrid grid;
    grid.resize(1000, 700);
    grid.show();
    open_grid_query(&ds, &grid, QStringLiteral("select * from jxc_cg_rk_mx order by autoid"));
    app.processEvents();
    std::printf("open and first paint: %lld ms (%d rows fetched)\n", t.restart(), ds.rowCount());

    // Scroll end to end a page at a time, painting each page.
    QScrollBar *bar = grid.verticalScrollBar();
    int pages = 0;
    qint64 worst = 0;
    QElapsedTimer page;
    while (true) {
        page.start();
        bar->setValue(bar->value() + bar->pageStep());
        grid.viewport()->repaint();
        app.processEvents();
        worst = std::max(worst, page.elapsed());
        ++pages;
        // Reaching the bottom of the bar is not enough: while the dataset can still fetch, more
        // rows may come and move the maximum further down.
        if (bar->value() >= bar->maximum() && !ds.canFetchMore())
            break;
    }
    std::printf("scroll to the end: %lld ms, %d pages, slowest page %lld ms, %d rows\n", t.restart(), pages, worst, ds.rowCount());

    // Opening the query afresh drops the rows fetched by scrolling, so that the first footer sum
    // has to fetch the rest itself.
    ds.close();
    open_grid_query(&ds, &grid, QStringLiteral("select * from jxc_cg_rk_mx order by autoid"));
    // The result is discarded to leave the reopening out of the footer time.
    t.restart();
    // Columns count from 0 in table order, with autoid first, so 7 is h_je.
    grid.setFooters({7});
    const double sum = grid.footerSum(7);
    std::printf("footer sum over %d rows (fetching the rest): %lld ms, sum %.2f (expected %.2f)\n", ds.rowCount(), t.restart(), sum, expected);
    grid.setFooters({7});
    grid.footerSum(7);
    std::printf("footer sum again (all rows in memory): %lld ms\n", t.restart());
    grideh_title_sort(&ds, &grid, 2);
    std::printf("title sort by h_code: %lld ms\n", t.restart());
    // Exact equality works here because the amounts are multiples of 0.25; prices in other
    // fractions would need a tolerance. A mismatch makes the exit code 1.
    return sum == expected ? 0 : 1;
}
