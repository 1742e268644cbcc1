/*
 * Runs reports from template and rows to finished output and checks what comes out. A template and
 * a row source go through ReportEngine, directly or inside a ReportRunner, to a PreparedReport:
 * pages of text items placed in millimetres, which are then written to PDF or printed. The tests
 * look either at those items or at the text read back from the PDF, which shows that painting lost
 * nothing. Messages to the operator are read from a log file named by an environment variable.
 * init() and cleanup() renew that file and its folder around each test and data row, so no result
 * depends on an earlier one.
 */
#include "ReportFixtures.h"

#include "database/Dataset.h"
#include "support/TestDb.h"

#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"
#include "report/DefaultTemplate.h"
#include "report/ReportEngine.h"
#include "report/Renderer.h"
#include "report/ReportRunner.h"
#include "report/TemplateFiles.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Takes out whitespace of every kind, because the gaps in text read from a PDF follow the layout.
// Strings compared with a squeezed page must therefore be written without spaces, and neighbouring
// cells run together: quantity 1235 and amount 1,234,567.89 read as 12351,234,567.89.
QString squeeze(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}

QStringList squeezed(const QStringList &pages)
{
    QStringList out;
    for (const QString &p : pages)
        out << squeeze(p);
    return out;
}

// The four columns are 30 + 70 + 30 + 40 = 170 mm wide, and the subtotal box below spans the same
// 170. Codes print as plain text and the amounts without thousands separators, which the tests
// that search for them rely on.
ReportTemplate linesTemplate()
{
    DefaultTemplateDesc desc;
    desc.title = QStringLiteral("货品明细");
    desc.columns = {{QStringLiteral("h_code"), QStringLiteral("货品编码"), 30, false, false, {}},
                    {QStringLiteral("h_name"), QStringLiteral("货品名称"), 70, false, false, {}},
                    {QStringLiteral("h_sl"), QStringLiteral("数量"), 30, true, true, QStringLiteral("0")},
                    {QStringLiteral("h_je"), QStringLiteral("金额"), 40, true, true, QStringLiteral("0.00")}};
    // Gives the summary its line with the total amount in capitals; reports from this template
    // need smallToBigFunction() to work it out.
    desc.capitalField = QStringLiteral("h_je");
    ReportTemplate t = makeDefaultTemplate(desc);
    // A page subtotal under each page's rows.
    Band &cf = t.band(BandKind::ColumnFooter);
    cf.height = 6;
    ReportObject o;
    o.name = QStringLiteral("PageSum");
    o.rect = QRectF(0, 0, 170, 6);
    // SUM in a column footer covers the rows of its own page only, unlike the same SUM in the
    // summary, which covers the whole run. manyLinesBreakIntoPages() checks this page by page.
    o.text = QStringLiteral("本页小计：[SUM([h_je])]");
    o.format = QStringLiteral("0.00");
    o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    cf.objects << o;
    return t;
}

} // namespace

// Qt Test runs the private slots as tests, feeds a test from the slot of the same name ending in
// _data, and calls init() and cleanup() around each run. A helper such as messages() must stay out
// of the slots section, or it would count as a test.
class TestReportRender : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptToPdf();
    void manyLinesBreakIntoPages();
    void emptyDatasetPrintsHeaders();
    void expressionErrorIsReported_data();
    void expressionErrorIsReported();
    void amountTooLargePrintsEmpty();
    void missingTemplateKeepsPrevious();
    void printAllPagesToPrinter();
    void noPrinterIsReported();
    void datasetRowsPrintInTheirOrder_data();
    void datasetRowsPrintInTheirOrder();
    void longTextStaysInItsBox();
    void textShrinksToFitItsBox_data();
    void textShrinksToFitItsBox();
    void defaultColumnsFitTheirFigures();

private:
    QStringList messages() const;
    // Holds the message log and each file a test writes; replaced by init(), and its folder is
    // deleted when the pointer is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportRender::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Must name a path in the new folder before the test body runs, since messages() reads this
    // same file.
    qputenv("ZQ_MESSAGE_LOG", m_dir->filePath(QStringLiteral("messages.log")).toLocal8Bit());
    qputenv("ZQ_MESSAGE_ANSWERS", "");
    msg::reset_scripted_answers();
}

void TestReportRender::cleanup()
{
    // The variables go before the folder does, so that none is left naming a deleted path.
    qunsetenv("ZQ_MESSAGE_LOG");
    qunsetenv("ZQ_MESSAGE_ANSWERS");
    m_dir.reset();
}

// One entry for each non-empty line of the log, its fields separated by tabs: title at index 1,
// kind at 2, text at 3. A log that cannot be opened gives an empty list, which is what tests
// expecting no message rely on when nothing was written.
QStringList TestReportRender::messages() const
{
    QFile f(m_dir->filePath(QStringLiteral("messages.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestReportRender::receiptToPdf()
{
    ReportRunner runner;
    runner.setTemplate(makeDefaultTemplate(fixtures::receiptDesc()));
    runner.setSource(fixtures::receipt());
    runner.setUserFunction(smallToBigFunction());
    const QString pdf = m_dir->filePath(QStringLiteral("receipt.pdf"));
    QVERIFY(runner.exportPdf(pdf));
    const QStringList pages = squeezed(fixtures::pdfPages(pdf));
    QCOMPARE(pages.size(), 1);
    const QString &p = pages[0];
    // Each needle joins neighbouring cells, so it also proves their order on the line: the HP002
    // needle ends in 40×40 from the name followed by the quantity 234. The totals follow from the
    // lines: 1000 + 234 + 1 = 1235, and 1,000,000.00 + 234,567.00 + 0.89 = 1,234,567.89.
    for (const QString &needle :
         {QStringLiteral("采购入库单"), QStringLiteral("单号：RK20260101001"), QStringLiteral("日期：2026-01-05"),
          QStringLiteral("供应商：华东五金批发公司"), QStringLiteral("仓库：总仓"), QStringLiteral("摘要：一月补货"),
          QStringLiteral("货品编码"), QStringLiteral("金额"),
          // every line: code, name, quantity, price, amount
          QStringLiteral("HP001不锈钢螺丝M6×201000"), QStringLiteral("1,000.001,000,000.00"),
          QStringLiteral("HP002镀锌角铁40×40234"), QStringLiteral("1,002.43234,567.00"),
          QStringLiteral("HP003尼龙扎带1"), QStringLiteral("0.890.89"),
          // sums and the amount in capitals
          QStringLiteral("合计12351,234,567.89"),
          QStringLiteral("合计金额（大写）：壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分"), QStringLiteral("第1页共1页")})
        QVERIFY2(p.contains(needle), qPrintable(needle + QStringLiteral(" not in ") + p));
    QVERIFY(messages().isEmpty());
}

// Checks one prepared report twice: first its items, then the PDF written from it. Both passes
// walk the codes L00001 to L00500 with a counter that runs on across pages, so a missing, repeated
// or misplaced row stops the count or fails a comparison.
void TestReportRender::manyLinesBreakIntoPages()
{
    auto src = fixtures::manyLines(500);
    const ReportTemplate tpl = linesTemplate();
    // The engine is handed a bare pointer, so src keeps ownership and has to outlive the run; it
    // is also read again below for the expected sums.
    const PreparedReport r = ReportEngine(tpl, src.get(), smallToBigFunction()).run();
    QVERIFY2(r.ok(), qPrintable(r.errors.join(QLatin1Char('\n'))));
    QVERIFY(r.pages.size() > 5);

    // Nothing runs into the bottom margin, and each page's subtotal is the
    // sum of the rows printed on it.
    const double bottom = tpl.page.paperSizeMm().height() - tpl.page.marginBottom;
    int nextRow = 1;
    for (int pg = 0; pg < r.pages.size(); ++pg) {
        double pageSum = 0;
        QString subtotal;
        for (const PageItem &it : r.pages[pg].items) {
            // Item rectangles are measured from the top of the paper, so the limit is the paper
            // height less the bottom margin; the 1e-6 mm only absorbs rounding.
            QVERIFY(it.rect.bottom() <= bottom + 1e-6);
            // Recognises a code cell by its shape, L and five digits. Other texts in this template
            // must not begin with L and have six characters, or they would be taken for rows.
            if (it.text.startsWith(QLatin1Char('L')) && it.text.size() == 6) {
                QCOMPARE(it.text, QStringLiteral("L%1").arg(nextRow, 5, 10, QLatin1Char('0')));
                // Codes count from 1 but source rows from 0, so L00001 is row 0; column 3 is the
                // amount.
                pageSum += src->value(nextRow - 1, 3).toDouble();
                ++nextRow;
            }
            if (it.text.startsWith(QStringLiteral("本页小计：")))
                subtotal = it.text;
        }
        // Compared after all items of the page, so it does not matter where among them the
        // subtotal stands. A page without a subtotal fails here too, as the text stays empty.
        QCOMPARE(subtotal, QStringLiteral("本页小计：%1").arg(pageSum, 0, 'f', 2));
    }
    QCOMPARE(nextRow, 501);

    // The same read back from the PDF.
    const QString pdf = m_dir->filePath(QStringLiteral("lines.pdf"));
    QVERIFY(writePdf(r, pdf));
    // A folder it cannot be written to is told as the spreadsheet export tells it.
    QString error;
    const QString nowhere = m_dir->filePath(QStringLiteral("no-such-folder/lines.pdf"));
    QVERIFY(!writePdf(r, nowhere, &error));
    QCOMPARE(error, spreadsheet::unwritable_text(nowhere));
    const QStringList pages = squeezed(fixtures::pdfPages(pdf));
    QCOMPARE(pages.size(), r.pages.size());
    int row = 1;
    for (int pg = 0; pg < pages.size(); ++pg) {
        const QString &p = pages[pg];
        QVERIFY2(p.contains(QStringLiteral("货品编码货品名称数量金额")), qPrintable(QString::number(pg)));
        QVERIFY(p.contains(QStringLiteral("第%1页共%2页").arg(pg + 1).arg(pages.size())));
        // The search for each code starts where the previous one was found, so codes out of order
        // on a page are not matched.
        qsizetype at = 0;
        for (;; ++row) {
            const QString code = QStringLiteral("L%1").arg(row, 5, 10, QLatin1Char('0'));
            const qsizetype found = p.indexOf(code, at);
            // The first code not found ends the page but leaves row as it is, so the next page has
            // to begin with exactly that row.
            if (found < 0)
                break;
            at = found;
            if (row % 7 == 0) { // a wrapped row stays whole on its page
                QVERIFY2(p.contains(QStringLiteral("BEGIN%1").arg(row)), qPrintable(code));
                QVERIFY2(p.contains(QStringLiteral("END%1").arg(row)), qPrintable(code));
            }
        }
    }
    // After L00500 the loop looks for L00501, finds nothing and stops there.
    QCOMPARE(row, 501);
    const QString &last = pages.last();
    double quantity = 0, total = 0;
    for (int i = 0; i < src->rowCount(); ++i) {
        quantity += src->value(i, 2).toDouble();
        total += src->value(i, 3).toDouble();
    }
    // Built with no decimals for the quantity and two for the amount, as the columns' formats 0
    // and 0.00 print them.
    const QString sums = QStringLiteral("合计") + QString::number(quantity, 'f', 0) + QString::number(total, 'f', 2);
    QVERIFY2(last.contains(sums), qPrintable(sums));
    // The summary comes once, after the last row, so its capitals line must not show on the first
    // page.
    QVERIFY(!pages.first().contains(QStringLiteral("合计金额")));
}

// With field names but no rows, every expression still resolves: the page and its headings print,
// header fields stay blank after their captions, and the sum of nothing is 0, written 零 in
// capitals.
void TestReportRender::emptyDatasetPrintsHeaders()
{
    // An unsaved document prints from an empty dataset.
    auto src = std::make_shared<MemorySource>(fixtures::receipt()->fieldNames());
    const PreparedReport r = ReportEngine(makeDefaultTemplate(fixtures::receiptDesc()), src.get(), smallToBigFunction()).run();
    QVERIFY(r.ok());
    QCOMPARE(r.pages.size(), 1);
    QStringList texts;
    for (const PageItem &it : r.pages[0].items)
        texts << it.text;
    QVERIFY(texts.contains(QStringLiteral("采购入库单")));
    QVERIFY(texts.contains(QStringLiteral("单号：")));
    QVERIFY(texts.contains(QStringLiteral("合计金额（大写）：零")));
}

// Each row gives a faulty expression and the part of it that the message has to name, so that
// whoever edits the template can find the place.
void TestReportRender::expressionErrorIsReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("unknown field in SmallTOBig") << QStringLiteral("[SmallTOBig(SUM([nosuch]))]")
                                                  << QStringLiteral("nosuch");
    QTest::newRow("unanswered function") << QStringLiteral("[Daxie([h_je])]") << QStringLiteral("Daxie");
    QTest::newRow("syntax") << QStringLiteral("合计 [h_je +") << QStringLiteral("h_je");
}

void TestReportRender::expressionErrorIsReported()
{
    QFETCH(QString, text);
    QFETCH(QString, mentioned);
    ReportTemplate t = makeDefaultTemplate(fixtures::receiptDesc());
    // Only one object is spoiled; the rest of the template is sound, so a single bad expression is
    // enough to stop the whole report.
    t.band(BandKind::Summary).objects[0].text = text;
    ReportRunner runner;
    runner.setTemplate(t);
    runner.setSource(fixtures::receipt());
    runner.setUserFunction(smallToBigFunction());
    const QString pdf = m_dir->filePath(QStringLiteral("bad.pdf"));
    QVERIFY(!runner.exportPdf(pdf));
    QVERIFY(!QFile::exists(pdf));
    // The preview tells the same and opens no empty window.
    QVERIFY(!runner.preview());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    const QStringList log = messages();
    // One message from exportPdf() and one from preview(). The entries are compared whole, so both
    // ways out have to report the fault in the same words.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[1], log[0]);
    const QStringList f = log[0].split(QLatin1Char('\t'));
    // value() returns an empty string for a missing field, so a short log line fails the
    // comparison instead of reading past the list.
    QCOMPARE(f.value(1), QStringLiteral("提示"));
    QCOMPARE(f.value(2), QStringLiteral("error"));
    QVERIFY2(f.value(3).contains(mentioned), qPrintable(f.value(3)));
}

// An amount beyond what the capitals can express is no error: the report stays ok, the expression
// prints as nothing and the text around it remains, while the operator gets one information
// message. The second half checks that laying out again does not repeat that message.
void TestReportRender::amountTooLargePrintsEmpty()
{
    auto src = std::make_shared<MemorySource>(QStringList{QStringLiteral("h_je")});
    src->addRow({1e12});
    ReportTemplate t;
    t.band(BandKind::Summary).height = 8;
    ReportObject o;
    o.name = QStringLiteral("Cap");
    o.rect = QRectF(0, 0, 150, 8);
    o.text = QStringLiteral("大写：[SmallTOBig([h_je])]。");
    t.band(BandKind::Summary).objects << o;
    const PreparedReport r = ReportEngine(t, src.get(), smallToBigFunction()).run();
    QVERIFY(r.ok());
    QCOMPARE(r.pages.value(0).items.value(0).text, QStringLiteral("大写：。"));
    QStringList log = messages();
    QCOMPARE(log.size(), 1);
    QVERIFY(log[0].contains(QStringLiteral("提示信息\tinformation\t数据太大了，不对吧")));

    // A template that counts its pages is laid out twice, and a summary that
    // does not fit is laid out again on a new page: still one message for
    // each amount too large (the line's and the total's), and the other
    // capitals of the run are right.
    ReportTemplate counted = linesTemplate();
    ReportObject lineCap;
    lineCap.name = QStringLiteral("LineCap");
    lineCap.rect = QRectF(140, 0, 40, 6);
    lineCap.text = QStringLiteral("[SmallTOBig([h_je])]");
    // Puts capitals on every row, so the function is called for many amounts in a run and a result
    // kept for one amount must not turn up under another.
    counted.band(BandKind::MasterData).objects << lineCap;
    counted.band(BandKind::Summary).height = 200; // never fits under the rows
    auto many = fixtures::manyLines(40);
    // Row 41 is too large in itself and makes the total too large as well, hence the two messages
    // expected below.
    many->addRow({QStringLiteral("L99999"), QStringLiteral("大额"), 1.0, 1e12});
    // Drops the message of the first half, so that the count below starts from nothing.
    QFile::remove(m_dir->filePath(QStringLiteral("messages.log")));
    const PreparedReport c = ReportEngine(counted, many.get(), smallToBigFunction()).run();
    QVERIFY(c.ok());
    log = messages();
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].contains(QStringLiteral("数据太大了，不对吧")));
    QCOMPARE(log[1], log[0]);
    QStringList texts;
    for (const PreparedPage &pg : c.pages)
        for (const PageItem &it : pg.items)
            texts << it.text;
    // arg() fills both places with the page count, which gives the last page's own line. It can
    // only be right if the total was known when that page was laid out.
    QVERIFY(texts.contains(QStringLiteral("第%1页  共%1页").arg(c.pages.size())));
    QCOMPARE(texts.count(QStringLiteral("贰拾贰圆伍角整")), 3); // 9 × 2.5, rows 8, 21, 34
    QVERIFY(texts.contains(QStringLiteral("合计金额（大写）：")));
}

// Follows one runner through failed and successful loads. A failed load returns false and shows no
// message; telling the operator is left to the caller.
void TestReportRender::missingTemplateKeepsPrevious()
{
    const QString rep = m_dir->filePath(QStringLiteral("rep"));
    QDir().mkpath(rep);
    ReportRunner runner;
    runner.setRepDir(rep);
    runner.setSource(fixtures::receipt());
    runner.setUserFunction(smallToBigFunction());

    // Before any template: nothing to print, no message, no page.
    QVERIFY(!runner.loadTemplate(QStringLiteral("rep\\JXC_CG_RK.frf")));
    QCOMPARE(runner.templateFile(), rep + QStringLiteral("/JXC_CG_RK.frf"));
    QVERIFY(runner.reportTemplate().isEmpty());
    QVERIFY(runner.prepare().pages.isEmpty());

    // Saved in other letter case than asked for: the lookup ignores case, and templateFile() then
    // gives the name as it stands on disk.
    QVERIFY(makeDefaultTemplate(fixtures::receiptDesc()).save(rep + QStringLiteral("/jxc_cg_rk.FRF")));
    QVERIFY(runner.loadTemplate(QStringLiteral("rep\\JXC_CG_RK.frf")));
    QCOMPARE(runner.templateFile(), rep + QStringLiteral("/jxc_cg_rk.FRF"));
    QCOMPARE(runner.prepare().pages.size(), 1);

    // A missing or unreadable file leaves the loaded template in place.
    QVERIFY(!runner.loadTemplate(QStringLiteral("nosuch.frf")));
    QFile bad(rep + QStringLiteral("/bad.frf"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The length is passed because the data contains a zero byte, at which a write without a
    // length would stop.
    bad.write("FRF2\x00\x01", 6);
    bad.close();
    QVERIFY(!runner.loadTemplate(QStringLiteral("bad.frf")));
    // Compares with a freshly built template, so it also shows that saving and loading brought
    // back an equal one.
    QCOMPARE(runner.reportTemplate(), makeDefaultTemplate(fixtures::receiptDesc()));
    QVERIFY(messages().isEmpty());
}

// print() sets the printer to one collated copy of all pages, whatever was chosen before. The
// printer is set to three copies of page 2 only, so keeping either setting would show. Output goes
// to a PDF file, which needs no real device.
void TestReportRender::printAllPagesToPrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir->filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    printer.setCopyCount(3);
    printer.setFromTo(2, 2);
    ReportRunner runner;
    runner.setTemplate(linesTemplate());
    runner.setSource(fixtures::manyLines(120));
    runner.setUserFunction(smallToBigFunction());
    QVERIFY(runner.print(&printer));
    QCOMPARE(printer.copyCount(), 1);
    QVERIFY(printer.collateCopies());
    QCOMPARE(printer.printRange(), QPrinter::AllPages);
    const QStringList pages = squeezed(fixtures::pdfPages(pdf));
    QCOMPARE(pages.size(), runner.prepare().pages.size());
    QVERIFY(pages.first().contains(QStringLiteral("L00001")));
    QVERIFY(pages.last().contains(QStringLiteral("L00120")));
}

void TestReportRender::noPrinterIsReported()
{
    // A print service that does not answer: the operator is told, nothing is laid out.
    const QByteArray saved = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QDir::temp().filePath(QStringLiteral("zq-no-print-service/cups.sock")).toUtf8());
    ReportRunner runner;
    runner.setTemplate(linesTemplate());
    runner.setSource(fixtures::manyLines(3));
    const bool printed = runner.print();
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // the tests after it would run with the dead socket path.
    if (saved.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", saved);
    QVERIFY(!printed);
    const QStringList log = messages();
    QCOMPARE(log.size(), 1);
    // Said in Chinese, without the service's socket path.
    QVERIFY2(log[0].contains(QStringLiteral("提示\terror\t无法打印：打印服务没有运行或无法连接。请启动打印服务后再打印。")),
        qPrintable(log[0]));
    QVERIFY2(!log[0].contains(QStringLiteral("cups.sock")), qPrintable(log[0]));
}

void TestReportRender::datasetRowsPrintInTheirOrder_data()
{
    testdb::add_server_rows();
}

void TestReportRender::datasetRowsPrintInTheirOrder()
{
    // A data module's query, more rows than one fetch: all of them print,
    // in the query's order, and the dataset's current row is left alone.
    QFETCH(testdb::Server, server);
    testdb::ScratchDatabase scratch(server);
    db::Connection &c = scratch.connection();
    c.execute(QStringLiteral("create table mx (h_code varchar(20), h_name varchar(40), h_sl double precision, "
                             "h_je double precision)"));
    for (int i = 1; i <= 700; ++i)
        c.execute(QStringLiteral("insert into mx values (?, ?, ?, ?)"),
                  {QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i), 1.0, 0.5});
    {
        db::Dataset ds(QStringLiteral("adoq_print"));
        ds.setConnection(&c);
        // The order is the reverse of the inserts, so rows printed in the order they were stored
        // would fail.
        ds.open(QStringLiteral("select * from mx order by h_code desc"));
        // An arbitrary row other than the first or last, so that a printout which walks the
        // dataset by moving its current row is noticed.
        ds.setCurrentRow(3);
        ReportRunner runner;
        runner.setTemplate(linesTemplate());
        runner.setDataset(&ds);
        runner.setUserFunction(smallToBigFunction());
        auto printedCodes = [](const PreparedReport &r) {
            QStringList codes;
            for (const PreparedPage &pg : r.pages)
                for (const PageItem &it : pg.items)
                    if (it.text.startsWith(QLatin1Char('L')) && it.text.size() == 6)
                        codes << it.text;
            return codes;
        };
        const PreparedReport r = runner.prepare();
        QVERIFY(r.ok());
        QStringList codes = printedCodes(r);
        QCOMPARE(codes.size(), 700);
        QCOMPARE(codes.first(), QStringLiteral("L00700"));
        QCOMPARE(codes.last(), QStringLiteral("L00001"));
        QCOMPARE(ds.currentRow(), 3);
        bool found = false;
        // 700 rows of 0.5 make 350, in capitals 叁佰伍拾圆整; a run that stopped after the first fetch
        // would give a smaller sum.
        for (const PageItem &it : r.pages.last().items)
            found = found || it.text == QStringLiteral("合计金额（大写）：叁佰伍拾圆整");
        QVERIFY(found);

        // A sort on the grid (the dataset's rows in memory) carries into the printout.
        ds.setSort(QStringLiteral("h_code ASC"));
        // The same runner prepares again without a new setDataset(), so the rows are read afresh
        // for each run.
        codes = printedCodes(runner.prepare());
        QCOMPARE(codes.size(), 700);
        QCOMPARE(codes.first(), QStringLiteral("L00001"));
        QCOMPARE(codes.last(), QStringLiteral("L00700"));
    }
}

// A single-line text longer than its box is cut at the box: the object
// beside it (the next header field) stays clean.
void TestReportRender::longTextStaysInItsBox()
{
    report::PageItem item;
    // At 4 pixels a millimetre the box covers x 40 to 160 and y 40 to 64. The image is only 60
    // pixels high, which is why inked() also stops at its height.
    item.rect = QRectF(10, 10, 30, 6); // millimetres
    item.wordWrap = false;
    // Without a frame the only ink is the text itself, so a dark pixel to the right can only come
    // from an overrun.
    item.frame = report::FrameNone;
    item.text = QStringLiteral("供应商：华东五金机电设备有限公司第三分公司采购部");
    QImage img(200, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.scale(4, 4); // 4 pixels a millimetre
        report::paintItem(p, item);
    }
    auto inked = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 40; y < 64 && y < img.height(); ++y)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    QVERIFY(inked(40, 160));   // inside the box
    // Starts two pixels, half a millimetre, past the edge at 160. The test asks only that nothing
    // is drawn beyond the box; it does not tell a cut text from a smaller one.
    QVERIFY(!inked(162, 200)); // right of it
}

// A text that does not fit its box is drawn smaller, never cut: a figure on
// one line, a word in a wrapped box, lines taller than the box.
void TestReportRender::textShrinksToFitItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("shrinks");
    // At 9 points a Chinese character is about 3.2 mm wide. The 20 characters of the long name
    // need at least four lines in 20 mm, too many for 6 mm, while 8 characters take two lines and
    // fit in 12 mm. The number in the wrapped cell is a single word, so there its width decides.
    // Sizes are written as 30.0 because a cell's type must match its column's double.
    QTest::newRow("fits") << "382068.50" << 30.0 << 6.0 << false << false;
    QTest::newRow("amount") << "1591700.40" << 14.0 << 6.0 << false << true;
    QTest::newRow("number in a wrapped cell") << "CR202601150001" << 16.0 << 6.0 << true << true;
    QTest::newRow("name taller than its box") << "华东五金机电设备有限公司第三分公司采购部" << 20.0 << 6.0 << true << true;
    QTest::newRow("name that wraps in its box") << "华东五金机电设备" << 20.0 << 12.0 << true << false;
}

void TestReportRender::textShrinksToFitItsBox()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, wrap);
    QFETCH(bool, shrinks);
    FontDesc font;
    font.pointSize = 9;
    const FontDesc f = fittedFont(text, font, QSizeF(width, height), wrap);
    // Checks both directions: a text that fits has to keep its 9 points, and one that does not has
    // to get fewer.
    QCOMPARE(f.pointSize < font.pointSize, shrinks);
    // At the fitted size every line lies inside the box.
    const QFontMetricsF fm(makeFont(f));
    // The box less its padding on both sides, in hundredths of a millimetre, the scale in which
    // the font from makeFont() is measured here.
    const QRectF inner(0, 0, (width - 2 * kTextPadX) * 100, (height - 2 * kTextPadY) * 100);
    // boundingRect() may return more than the rectangle it is given, and that is how a text too
    // large for the box shows itself.
    const QRectF used = fm.boundingRect(inner, textFlags(Qt::AlignLeft | Qt::AlignTop, wrap), text);
    // Leaves 0.3 % and one unit of slack in width, and 3 % and one unit in height, for rounding in
    // the font metrics.
    QVERIFY2(used.width() <= inner.width() * 1.003 + 1, qPrintable(QString::number(used.width())));
    QVERIFY2(used.height() <= inner.height() * 1.03 + 1, qPrintable(QString::number(used.height())));
}

// Default columns are as wide as their widest figure: too many for portrait
// turn the page, and an amount column holds −9999999.99 at the printed size.
void TestReportRender::defaultColumnsFitTheirFigures()
{
    DefaultTemplateDesc d;
    d.title = QStringLiteral("库存进销存表");
    const char *fields[] = { "rq", "dh", "yw_kind", "h_code", "h_name", "ck_name", "hk_name", "sl_r", "je_r", "sl_c",
        "je_c", "wd", "username" };
    for (const char *f : fields) {
        DefaultColumn c;
        c.field = QString::fromLatin1(f);
        c.caption = c.field;
        // The four sl and je fields become numeric columns with a sum. No column is given a width,
        // so the widths checked below are the template's own choice.
        c.numeric = c.sum = c.field.startsWith(QLatin1String("sl")) || c.field.startsWith(QLatin1String("je"));
        d.columns << c;
    }
    const ReportTemplate t = makeDefaultTemplate(d);
    QCOMPARE(t.page.orientation, QPageLayout::Landscape);
    const Band &data = t.band(BandKind::MasterData);
    double right = 0;
    for (const ReportObject &o : data.objects) {
        right = qMax(right, o.rect.right());
        // Takes the field name out of the cell's expression by dropping the brackets: [je_r]
        // becomes je_r.
        const QString field = o.text.mid(1, o.text.size() - 2);
        QString widest;
        if (field.startsWith(QLatin1String("je")))
            widest = formatValue(-9999999.99, o.format);
        else if (field == QLatin1String("rq"))
            widest = QStringLiteral("2026-12-31 23:59:59");
        else if (field == QLatin1String("dh"))
            widest = QStringLiteral("CR202612310000");
        // Getting the same font back means the widest value fits without shrinking. Fields with no
        // sample value skip this check and are only tested for staying on one line.
        if (!widest.isEmpty())
            QVERIFY2(fittedFont(widest, o.font, o.rect.size(), o.wordWrap) == o.font, qPrintable(field));
        // Every cell on one line, names too (a wider name prints smaller, never on two lines).
        QVERIFY2(!o.wordWrap && !o.stretch, qPrintable(field));
    }
    // The right edge of the widest-reaching column must stay within the printable width of the
    // turned page; 0.01 mm allows for rounding.
    QVERIFY(right <= t.page.printableSizeMm().width() + 0.01);
}

// Supplies main() with the application object that fonts, printers and widgets need. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestReportRender)
#include "tst_report_render.moc"
