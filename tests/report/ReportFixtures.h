/*
 * Data shared by the report tests: a small receipt with a matching layout description, a source of
 * chosen length for paging, and a reader that turns a PDF back into text. receiptDesc() refers to
 * fields of receipt() by name, so the two must change together, while manyLines() has a smaller
 * set of fields. Each call builds a new source, so tests never share rows.
 */
#pragma once

#include "report/DataSource.h"
#include "report/DefaultTemplate.h"

#include <QProcess>
#include <QStringList>

#include <memory>

namespace fixtures {

// A purchase receipt as a window prints it: the header joined with its lines.
inline std::shared_ptr<report::MemorySource> receipt()
{
    auto s = std::make_shared<report::MemorySource>(QStringList{
        QStringLiteral("dh"), QStringLiteral("rq"), QStringLiteral("k_name"), QStringLiteral("ck_name"),
        QStringLiteral("zhaiyao"), QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_sl"),
        QStringLiteral("h_dj"), QStringLiteral("h_je")});
    // These five values belong to the first five fields. Adding five line values fills all ten in
    // order, and the header repeats in each row.
    const QVariantList head{QStringLiteral("RK20260101001"), QStringLiteral("2026-01-05"),
                            QStringLiteral("华东五金批发公司"), QStringLiteral("总仓"), QStringLiteral("一月补货")};
    s->addRow(head + QVariantList{QStringLiteral("HP001"), QStringLiteral("不锈钢螺丝 M6×20"), 1000.0, 1000.0,
                                  1000000.0});
    s->addRow(head + QVariantList{QStringLiteral("HP002"), QStringLiteral("镀锌角铁 40×40"), 234.0, 1002.42735,
                                  234567.0});
    s->addRow(head + QVariantList{QStringLiteral("HP003"), QStringLiteral("尼龙扎带"), 1.0, 0.89, 0.89});
    return s;
}

inline report::DefaultTemplateDesc receiptDesc()
{
    report::DefaultTemplateDesc desc;
    desc.title = QStringLiteral("采购入库单");
    desc.header = {{QStringLiteral("单号"), QStringLiteral("dh"), {}},
                   {QStringLiteral("日期"), QStringLiteral("rq"), QStringLiteral("yyyy-MM-dd")},
                   {QStringLiteral("供应商"), QStringLiteral("k_name"), {}},
                   {QStringLiteral("仓库"), QStringLiteral("ck_name"), {}},
                   {QStringLiteral("摘要"), QStringLiteral("zhaiyao"), {}}};
    desc.columns = {{QStringLiteral("h_code"), QStringLiteral("货品编码"), 26, false, false, {}},
                    {QStringLiteral("h_name"), QStringLiteral("货品名称"), 64, false, false, {}},
                    {QStringLiteral("h_sl"), QStringLiteral("数量"), 24, true, true, QStringLiteral("0.##")},
                    {QStringLiteral("h_dj"), QStringLiteral("单价"), 30, true, false, QStringLiteral("#,##0.00")},
                    {QStringLiteral("h_je"), QStringLiteral("金额"), 36, true, true, QStringLiteral("#,##0.00")}};
    desc.capitalField = QStringLiteral("h_je");
    desc.footer = {{QStringLiteral("制单人"), QStringLiteral("zhaiyao"), {}}};
    return desc;
}

// n lines; every seventh has a name long enough to wrap over several lines,
// starting with BEGINnnnn and ending with ENDnnnn.
inline std::shared_ptr<report::MemorySource> manyLines(int n)
{
    auto s = std::make_shared<report::MemorySource>(
        QStringList{QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_sl"), QStringLiteral("h_je")});
    s->reserve(n);
    for (int i = 1; i <= n; ++i) {
        const QString code = QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0'));
        QString name = QStringLiteral("货品%1").arg(i);
        if (i % 7 == 0)
            name = QStringLiteral("BEGIN%1 ").arg(i) + QString(40, QChar(0x6599)) + QStringLiteral(" 长名称货品规格说明 END%1").arg(i);
        s->addRow({code, name, double(i % 13 + 1), (i % 13 + 1) * 2.5});
    }
    return s;
}

// Text of each page of a PDF (pdftotext, layout kept).
inline QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdf, QStringLiteral("-")});
    // The wait fails if the program cannot be started or still runs after 60 seconds; the list is
    // then empty.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x0C));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. Only that one is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace fixtures
