// Lays out and writes a 10,000-row report to PDF and reports the time of
// each step and the peak memory of the process.
//
//   bench_report [rows] [output.pdf]
//
// The stock reports and document lists on a generated year:
//
//   bench_report stock --scale F ...   and   bench_report table FILE
//
// (StockReports.cpp).
#include "StockReports.h"
#include "report/DataSource.h"
#include "report/DefaultTemplate.h"
#include "report/ReportEngine.h"
#include "report/ReportRunner.h"
#include "report/Renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

using namespace report;

// Runs the stock and table modes through stock_main; otherwise it reads the first argument as a
// row count and times one report. Synthetic rows go into a MemorySource, a template is derived
// from that source, ReportEngine turns both into a PreparedReport, and writePdf saves it. One
// timer is restarted between phases, so each figure covers its own phase. A layout or PDF error
// goes to stderr with exit code 1, and no figures are printed.
int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin; a value already set
    // in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("stock") || mode == QLatin1String("table"))
        return stock_main(app.arguments());
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("bench_report.pdf");

    QElapsedTimer t;
    t.start();
    auto src = std::make_shared<MemorySource>(QStringList{
        QStringLiteral("dh"), QStringLiteral("rq"), QStringLiteral("k_name"), QStringLiteral("h_code"),
        QStringLiteral("h_name"), QStringLiteral("h_sl"), QStringLiteral("h_dj"), QStringLiteral("h_je")});
    src->reserve(rows);
    for (int i = 1; i <= rows; ++i) {
        // For i = 10, sl is 11 and dj is 13.5, so the amount is 148.5.
        const double sl = i % 17 + 1, dj = 3.5 + i % 11;
        QString name = QStringLiteral("货品名称%1 规格 %2×%3").arg(i).arg(i % 50).arg(i % 9 + 1);
        // Every tenth name is longer, so row heights vary.
        if (i % 10 == 0)
            name += QStringLiteral(" 加长说明：这是一段需要自动换行的较长文字，用来检查行高");
        // Rows 1 to 24 share XS00000001; row 25 starts XS00000002.
        src->addRow({QStringLiteral("XS%1").arg(i / 25 + 1, 8, 10, QLatin1Char('0')), QStringLiteral("2026-01-05"),
                     QStringLiteral("客户%1").arg(i % 40), QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')), name,
                     sl, dj, sl * dj});
    }
    const qint64 tData = t.restart();

    DefaultTemplateDesc desc = descFromSource(*src, QStringLiteral("销售明细"));
    desc.capitalField = QStringLiteral("h_je");
    const ReportTemplate tpl = makeDefaultTemplate(desc);
    const PreparedReport r = ReportEngine(tpl, src.get(), smallToBigFunction()).run();
    // Includes building the description and template, not just the engine run.
    const qint64 tLayout = t.restart();
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errors.join(QLatin1Char('\n'))));
        return 1;
    }
    QString error;
    if (!writePdf(r, out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 tPdf = t.elapsed();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // The total leaves out data generation; ru_maxrss is in KiB on Linux, hence the division by
    // 1024.
    QTextStream(stdout) << "rows " << rows << ", pages " << r.pages.size() << ", pdf "
                        << QFileInfo(out).size() / 1024 << " KiB\n"
                        << "data " << tData << " ms, layout " << tLayout << " ms, pdf " << tPdf << " ms, total "
                        << tLayout + tPdf << " ms\n"
                        << "peak memory " << ru.ru_maxrss / 1024 << " MiB\n";
    return 0;
}
