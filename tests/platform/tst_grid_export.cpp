// Spreadsheet export of grids: the workbook is read back with openpyxl
// (sheet names, titles with hidden columns and sort marks, texts and
// numbers, Chinese intact, the order shown, the window's column widths,
// number formats; the records alone on the grid's sheet, the footer row on
// a sheet of its own); the clerk is told the file written; an open grid
// without rows exports its titles; a grid without data gets a message
// instead of a file, and so does a folder the file cannot be written to.
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/SpreadsheetExport.h"
#include "GridTestSupport.h"
#include "../support/SheetReadBack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// The workbook as {sheet: [[cell, ...], ...]} through openpyxl.
QJsonObject readBack(const QString &path)
{
    return sheetreadback::workbook(path);
}

// Per sheet: {"rows": cell values, "formats": number formats of the cells,
// "cols": {letter: [width in the sheet's units, hidden]}}.
QJsonObject readBackDetail(const QString &path)
{
    return sheetreadback::run(QStringLiteral(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "out = {}\n"
        "for ws in wb.worksheets:\n"
        "    cols = {k: [d.width, bool(d.hidden)] for k, d in ws.column_dimensions.items()}\n"
        "    out[ws.title] = {'rows': [[c.value for c in row] for row in ws.iter_rows()],\n"
        "                     'formats': [[c.number_format for c in row] for row in ws.iter_rows()],\n"
        "                     'bold': [[bool(c.font.b) for c in row] for row in ws.iter_rows()], 'cols': cols}\n"
        "sys.stdout.write(json.dumps(out, ensure_ascii=False))\n"), path);
}

// A sheet column's width back in screen pixels: the file holds the width in
// digits of the sheet's default font, seven pixels each, padding included.
int sheetPixels(double width)
{
    return qRound(width * 7);
}

// A column shown as a rate: held 32.5625, shown "33%".
class RateDelegate : public QStyledItemDelegate, public spreadsheet::SheetNumberFormat
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    double sheetValue(double held) const override { return held / 100; }
    QByteArray sheetFormat() const override { return QByteArrayLiteral("00%"); }
};

} // namespace

class TstGridExport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_sandbox = std::make_unique<gridtest::Sandbox>();
        m_chosen.clear();
        spreadsheet::set_path_chooser([this](QWidget *, const QString &suggested) {
            m_suggested = suggested;
            return m_chosen;
        });
    }
    void cleanup()
    {
        spreadsheet::set_path_chooser({});
        m_sandbox.reset();
    }

    void exportReadBack();
    void numbersExportAsShown();
    void widthsFormatsAndFooter();
    void sheetSumsEqualFooter();
    void emptyOrClosedGridGivesMessage();
    void emptyGridExportsTitles();
    void unwritableFolderToldInChinese();
    void cancelledDialogWritesNothing();

private:
    std::unique_ptr<gridtest::Sandbox> m_sandbox;
    QString m_chosen;
    QString m_suggested;
};

void TstGridExport::exportReadBack()
{
    auto lines = gridtest::buffer({QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_sl"), QStringLiteral("rq")},
                                  {{QStringLiteral("B01"), QStringLiteral("不锈钢螺丝 M6"), 10.5, QStringLiteral("2024-03-01")},
                                   {QStringLiteral("A02"), QStringLiteral("垫片"), 2, QVariant()}});
    DataGrid grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    grid.setDataset(lines.get());
    grid.setColumnTitle(1, QStringLiteral("货品名称"));
    grid.setColumnVisible(3, false);
    grideh_title_sort(lines.get(), &grid, 0);
    auto other = gridtest::buffer({QStringLiteral("x")}, {{QStringLiteral("y")}});
    DataGrid second;
    second.setObjectName(QStringLiteral("DBGrid1"));
    second.setDataset(other.get());

    m_chosen = m_sandbox->filePath(QStringLiteral("导出"));
    const QString written = grideh_to_excel({&grid, &second});
    QCOMPARE(written, m_chosen + QStringLiteral(".xlsx"));
    QVERIFY(m_suggested.endsWith(QStringLiteral("/DBGridEh1.xlsx")));
    const QJsonObject book = readBack(written);
    QCOMPARE(book.keys(), (QStringList{QStringLiteral("DBGrid1"), QStringLiteral("DBGridEh1")}));
    const QJsonArray rows = book.value(QStringLiteral("DBGridEh1")).toArray();
    QCOMPARE(rows.size(), 3);
    const QJsonArray titles = rows.at(0).toArray();
    QCOMPARE(titles.at(0).toString(), QStringLiteral("\u2191h_code"));
    QCOMPARE(titles.at(1).toString(), QStringLiteral("货品名称"));
    QCOMPARE(titles.at(3).toString(), QStringLiteral("rq")); // hidden, still exported
    // Rows in the order shown (sorted by code).
    QCOMPARE(rows.at(1).toArray().at(0).toString(), QStringLiteral("A02"));
    QCOMPARE(rows.at(2).toArray().at(1).toString(), QStringLiteral("不锈钢螺丝 M6"));
    QCOMPARE(rows.at(2).toArray().at(2).toDouble(), 10.5);
    QCOMPARE(rows.at(2).toArray().at(3).toString(), QStringLiteral("2024-03-01"));
    QVERIFY(rows.at(1).toArray().at(3).isNull());
    QCOMPARE(book.value(QStringLiteral("DBGrid1")).toArray().at(1).toArray().at(0).toString(), QStringLiteral("y"));
    // The clerk is told which file was written.
    const auto msgs = m_sandbox->messages();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.at(0).value(2), QStringLiteral("information"));
    QCOMPARE(msgs.at(0).value(3), QStringLiteral("导出完成，已保存到文件：") + written);
}

// Amounts with two decimals, quantities with theirs; typed cells of numeric
// columns are numbers too; the file is named after the window.
void TstGridExport::numbersExportAsShown()
{
    auto lines = gridtest::buffer({QStringLiteral("h_name"), QStringLiteral("h_sl"), QStringLiteral("h_dj"), QStringLiteral("h_je"), QStringLiteral("n")},
                                  {{QStringLiteral("螺丝"), QStringLiteral("3"), 1.6949999999999998, 5.084999999999999, 7},
                                   {QStringLiteral("垫片"), 0.1 + 0.2, 7036.2309999999998, 5000.0, QStringLiteral("x")}});
    QWidget window;
    window.setWindowTitle(QStringLiteral("采购入库"));
    auto *grid = new DataGrid(&window);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataset(lines.get());
    grid->setFooters({1, 3});
    const QStringList shown{grid->gridModel()->text(0, 1), grid->gridModel()->text(0, 2), grid->gridModel()->text(0, 3),
                            grid->gridModel()->text(1, 1), grid->gridModel()->text(1, 2), grid->gridModel()->text(1, 3)};
    QCOMPARE(shown, (QStringList{"3", "1.695", "5.08", "0.3", "7036.231", "5000.00"}));
    QCOMPARE(grid->footerText(1), QStringLiteral("3.3"));
    QCOMPARE(grid->footerText(3), QStringLiteral("5005.08"));
    for (int c : {1, 2, 3})
        QVERIFY(Qt::Alignment(grid->gridModel()->index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);

    m_chosen = m_sandbox->filePath(QStringLiteral("入库"));
    const QString written = grideh_to_excel({grid});
    QVERIFY2(m_suggested.endsWith(QStringLiteral("/采购入库.xlsx")), qPrintable(m_suggested));
    const QJsonArray rows = readBack(written).value(QStringLiteral("DBGridEh1")).toArray();
    QCOMPARE(rows.size(), 3); // titles and two rows: the footer has a sheet of its own
    // The footer as the grid shows it: 3 + 0.3 and 5.08 + 5000.00.
    const QJsonArray footer = readBack(written).value(QStringLiteral("合计")).toArray().at(1).toArray();
    QCOMPARE(footer.at(0).toString(), QStringLiteral("合计"));
    QCOMPARE(footer.at(1).toDouble(), 3.3);
    QVERIFY(footer.at(2).isNull());
    QCOMPARE(footer.at(3).toDouble(), 5005.08);
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            const QJsonValue v = rows.at(r + 1).toArray().at(c);
            QVERIFY2(v.isDouble(), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            QCOMPARE(v.toDouble(), grid->gridModel()->text(r, c).toDouble());
        }
    QCOMPARE(rows.at(1).toArray().at(4).toDouble(), 7.0);
    QCOMPARE(rows.at(2).toArray().at(4).toString(), QStringLiteral("x"));
}

// The sheet's columns as wide as the window's (a hidden one hidden), amounts
// as "0.00", a rate column as a percent holding the fraction, and the footer
// row in bold on the 合计 sheet, laid out as the records' sheet.
void TstGridExport::widthsFormatsAndFooter()
{
    auto lines = gridtest::buffer({QStringLiteral("dh"), QStringLiteral("h_je"), QStringLiteral("lr_bl"), QStringLiteral("memo")},
                                  {{QStringLiteral("XC202612130001"), 100.5, 32.5625, QStringLiteral("a")},
                                   {QStringLiteral("XC202612130002"), 20.25, 4.5, QStringLiteral("b")},
                                   {QStringLiteral("XC202612130003"), 0.1, -7.25, QStringLiteral("c")}});
    QWidget window;
    window.setWindowTitle(QStringLiteral("销售利润"));
    auto *grid = new DataGrid(&window);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataset(lines.get());
    grid->setItemDelegateForColumn(2, new RateDelegate(grid));
    const QList<int> widths{133, 87, 61, 40};
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setColumnVisible(3, false);
    grid->setFooters({1, 2});

    m_chosen = m_sandbox->filePath(QStringLiteral("利润.xlsx"));
    QCOMPARE(grideh_to_excel({grid}), m_chosen);
    const QJsonObject sheet = readBackDetail(m_chosen).value(QStringLiteral("DBGridEh1")).toObject();
    const QJsonObject cols = sheet.value(QStringLiteral("cols")).toObject();
    for (int c = 0; c < 3; ++c) {
        const QJsonArray col = cols.value(QString(QChar('A' + c))).toArray();
        QCOMPARE(sheetPixels(col.at(0).toDouble()), widths[c]);
        QVERIFY(!col.at(1).toBool());
    }
    QVERIFY(cols.value(QStringLiteral("D")).toArray().at(1).toBool());
    const QJsonArray rows = sheet.value(QStringLiteral("rows")).toArray();
    const QJsonArray formats = sheet.value(QStringLiteral("formats")).toArray();
    QCOMPARE(rows.size(), 4);
    const double held[] = {32.5625, 4.5, -7.25};
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(formats.at(r).toArray().at(1).toString(), QStringLiteral("0.00"));
        QCOMPARE(formats.at(r).toArray().at(2).toString(), QStringLiteral("00%"));
        QCOMPARE(rows.at(r).toArray().at(2).toDouble(), held[r - 1] / 100);
    }
    const QJsonObject totals = readBackDetail(m_chosen).value(QStringLiteral("合计")).toObject();
    const QJsonObject totalCols = totals.value(QStringLiteral("cols")).toObject();
    for (int c = 0; c < 3; ++c)
        QCOMPARE(sheetPixels(totalCols.value(QString(QChar('A' + c))).toArray().at(0).toDouble()), widths[c]);
    QVERIFY(totalCols.value(QStringLiteral("D")).toArray().at(1).toBool());
    QCOMPARE(totals.value(QStringLiteral("rows")).toArray().at(0), rows.at(0)); // the same titles
    const QJsonArray footer = totals.value(QStringLiteral("rows")).toArray().at(1).toArray();
    const QJsonArray footerFormats = totals.value(QStringLiteral("formats")).toArray().at(1).toArray();
    QCOMPARE(footer.at(0).toString(), QStringLiteral("合计"));
    QCOMPARE(footer.at(1).toDouble(), 120.85);
    QCOMPARE(footerFormats.at(1).toString(), QStringLiteral("0.00"));
    QCOMPARE(footer.at(2).toDouble(), (32.5625 + 4.5 - 7.25) / 100);
    QCOMPARE(footerFormats.at(2).toString(), QStringLiteral("00%"));
    for (int c = 0; c < 3; ++c)
        QVERIFY(totals.value(QStringLiteral("bold")).toArray().at(1).toArray().at(c).toBool());
}

// What a clerk does with the file: =SUM a column of the records' sheet. It
// must give the window's footer, so no total row may sit among the records.
// Two grids of one window, each with footer sums over amounts that do not
// add up exactly in binary, and a hidden summed column.
void TstGridExport::sheetSumsEqualFooter()
{
    QList<QList<QVariant>> first, second;
    for (int i = 0; i < 37; ++i) {
        first.append({QStringLiteral("XS%1").arg(i, 4, 10, QLatin1Char('0')), 0.1 * (i % 7) + 1.01, 19.99 + i, 3});
        if (i % 3 == 0)
            second.append({QStringLiteral("货品%1").arg(i), 0.07 * i});
    }
    auto a = gridtest::buffer({QStringLiteral("dh"), QStringLiteral("h_sl"), QStringLiteral("h_je"), QStringLiteral("n")}, first);
    auto b = gridtest::buffer({QStringLiteral("h_name"), QStringLiteral("h_je")}, second);
    QWidget window;
    window.setWindowTitle(QStringLiteral("销售汇总"));
    auto *g1 = new DataGrid(&window);
    g1->setObjectName(QStringLiteral("DBGridEh1"));
    g1->setDataset(a.get());
    g1->setFooters({1, 2, 3});
    g1->setColumnVisible(3, false);
    grideh_title_sort(a.get(), g1, 2);
    grideh_title_sort(a.get(), g1, 2); // descending
    auto *g2 = new DataGrid(&window);
    g2->setObjectName(QStringLiteral("DBGridEh2"));
    g2->setDataset(b.get());
    g2->setFooters({1}, QStringLiteral("小计"));

    m_chosen = m_sandbox->filePath(QStringLiteral("汇总.xlsx"));
    QCOMPARE(grideh_to_excel({g1, g2}), m_chosen);
    const QJsonObject book = readBack(m_chosen);
    QCOMPARE(book.keys(), (QStringList{QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"), QStringLiteral("合计-DBGridEh1"),
                                      QStringLiteral("合计-DBGridEh2")}));
    struct Case
    {
        DataGrid *grid;
        int records;
        QList<int> summed;
        QString label;
    };
    for (const Case &k : {Case{g1, 37, {1, 2, 3}, QStringLiteral("合计")}, Case{g2, 13, {1}, QStringLiteral("小计")}}) {
        const QString name = k.grid->objectName();
        const QJsonArray rows = book.value(name).toArray();
        QCOMPARE(rows.size(), 1 + k.records); // titles, then the records and nothing else
        for (int c = 0; c < k.grid->columnCount(); ++c)
            QCOMPARE(rows.at(0).toArray().at(c).toString(), k.grid->columnTitle(c));
        for (int r = 1; r < rows.size(); ++r)
            QVERIFY2(rows.at(r).toArray().at(0).toString() != k.label, qPrintable(name));
        const QJsonArray totals = book.value(QStringLiteral("合计-") + name).toArray();
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals.at(0), rows.at(0));
        QCOMPARE(totals.at(1).toArray().at(0).toString(), k.label);
        for (int c : k.summed) {
            // =SUM(B2:B<n>) as the spreadsheet adds it, shown with the column's decimals.
            double sum = 0;
            for (int r = 1; r < rows.size(); ++r)
                sum += rows.at(r).toArray().at(c).toDouble();
            const QString shown = k.grid->footerText(c);
            const int decimals = shown.contains(QLatin1Char('.')) ? int(shown.size() - shown.indexOf(QLatin1Char('.')) - 1) : 0;
            QVERIFY2(QString::number(sum, 'f', decimals) == shown,
                     qPrintable(QStringLiteral("%1 column %2: %3 against the footer %4").arg(name).arg(c).arg(sum, 0, 'f', 6).arg(shown)));
            QCOMPARE(QString::number(totals.at(1).toArray().at(c).toDouble(), 'f', decimals), shown);
        }
    }
    // The hand-worked figures the window must show: 37 × 3 and Σ(19.99 + i).
    QCOMPARE(g1->footerText(3), QStringLiteral("111"));
    QCOMPARE(g1->footerText(2), QStringLiteral("1405.63"));
}

void TstGridExport::emptyOrClosedGridGivesMessage()
{
    m_chosen = m_sandbox->filePath(QStringLiteral("none.xlsx"));
    DataGrid unopened;
    QVERIFY(grid_to_excel({&unopened}).isEmpty());
    QVERIFY(!QFile::exists(m_chosen));
    const auto msgs = m_sandbox->messages();
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.at(0).value(2), QStringLiteral("information"));
    QCOMPARE(msgs.at(0).value(3), QStringLiteral("没有可以导出的数据。"));
}

// An open grid without rows exports its titles row (hidden columns too),
// and nothing below it.
void TstGridExport::emptyGridExportsTitles()
{
    m_chosen = m_sandbox->filePath(QStringLiteral("titles.xlsx"));
    auto empty = gridtest::buffer({QStringLiteral("dh"), QStringLiteral("je"), QStringLiteral("memo")}, {});
    DataGrid grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    grid.setDataset(empty.get());
    grid.setColumnTitle(0, QStringLiteral("单据编号"));
    grid.setColumnTitle(1, QStringLiteral("金额"));
    grid.setColumnHidden(2, true);
    QCOMPARE(grideh_to_excel({&grid}), m_chosen);
    const QJsonArray rows = readBack(m_chosen).value(QStringLiteral("DBGridEh1")).toArray();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).toArray(), (QJsonArray{QStringLiteral("单据编号"), QStringLiteral("金额"), QStringLiteral("memo")}));
    QCOMPARE(m_sandbox->messageTexts(), QStringList{spreadsheet::exported_text(m_chosen)});
}

// A folder the file cannot be written to is told in Chinese, saying what to
// do; nothing is written. Missing, and one the system refuses (found only
// when the library creates the file, for a user allowed everything).
void TstGridExport::unwritableFolderToldInChinese()
{
    auto ds = gridtest::buffer({QStringLiteral("a")}, {{1}});
    DataGrid grid;
    grid.setDataset(ds.get());
    const QStringList paths = {m_sandbox->filePath(QStringLiteral("no-such-folder/out.xlsx")), QStringLiteral("/proc/zq-export.xlsx"),
                               m_sandbox->filePath(QStringLiteral("a-folder.xlsx"))};
    QDir(m_sandbox->filePath(QString())).mkpath(QStringLiteral("a-folder.xlsx"));
    for (const QString &path : paths) {
        m_chosen = path;
        QVERIFY(grideh_to_excel({&grid}).isEmpty());
        QVERIFY2(!QFileInfo(path).isFile(), qPrintable(path));
        const auto msgs = m_sandbox->messages();
        QVERIFY(!msgs.isEmpty());
        QCOMPARE(msgs.last().value(2), QStringLiteral("error"));
        const QString text = msgs.last().value(3);
        QCOMPARE(text, QString(QStringLiteral("导出失败。") + spreadsheet::unwritable_text(path)).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        QVERIFY2(text.contains(QStringLiteral("请重新导出，选择另一个文件夹")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Error")) && !text.contains(QStringLiteral("permission")), qPrintable(text));
    }
}

void TstGridExport::cancelledDialogWritesNothing()
{
    auto ds = gridtest::buffer({QStringLiteral("a")}, {{1}});
    DataGrid grid;
    grid.setDataset(ds.get());
    m_chosen.clear();
    QVERIFY(grideh_to_excel({&grid}).isEmpty());
    QVERIFY(m_sandbox->messages().isEmpty());
    // A folder that cannot be written: told, not thrown.
    m_chosen = m_sandbox->filePath(QStringLiteral("no/such/folder/x.xlsx"));
    QVERIFY(grideh_to_excel({&grid}).isEmpty());
    QCOMPARE(m_sandbox->messages().size(), 1);
    QVERIFY(m_sandbox->messageTexts().first().startsWith(QStringLiteral("导出失败。")));
}

QTEST_MAIN(TstGridExport)
#include "tst_grid_export.moc"
