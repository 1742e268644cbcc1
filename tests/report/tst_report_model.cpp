/*
 * Tests the report parts that work without a window: templates as XML and on disk, expressions
 * inside object texts, value formats and a Qt model as data source. The expression tests go
 * through evalText(), which parses a text, evaluates its bracketed parts against the single row of
 * RowContext and joins the results. A method ending in _data fills a table, and QtTest runs the
 * method of the same name once for each of its rows. Only the last test lays out pages with
 * ReportEngine.
 */
#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/ReportEngine.h"
#include "report/ReportTemplate.h"
#include "report/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Evaluates an expression against one row of a small source.
class RowContext : public EvalContext
{
public:
    MemorySource src{{QStringLiteral("je"), QStringLiteral("name"), QStringLiteral("sl"), QStringLiteral("rq")}};
    // Empty unless a test sets it, and then no function name is known.
    UserFunction uf;
    // The values are chosen so that results can be worked out by hand: je is 12.5 and sl is 4.
    RowContext() { src.addRow({12.5, QStringLiteral("螺丝"), 4, QStringLiteral("2026-01-05")}); }
    QVariant identifier(const QString &name, bool) override
    {
        // An unknown name gives a negative index. It is turned into an error here, before a value
        // is asked for at that index.
        const int i = src.fieldIndex(name);
        if (i < 0)
            throw ExpressionError(QStringLiteral("字段不存在：%1").arg(name));
        return src.value(0, i);
    }
    // A fixed 99 shows that aggregates are asked of the context, without any rows to add up.
    QVariant aggregate(const Node &) override { return 99.0; }
    std::optional<QVariant> userFunction(const UserFunctionCall &c) override
    {
        // No value means that the function is unknown, which ends in an ExpressionError, as the
        // tests below check.
        return uf ? uf(c) : std::nullopt;
    }
};

QString evalText(const QString &text, RowContext &ctx, const QString &format = QString())
{
    QString out;
    // A part without an expression is literal text and is copied as it stands; the format applies
    // to expression results only.
    for (const TextPart &p : parseText(text))
        out += p.expr ? formatValue(evaluate(*p.expr, ctx), format) : p.literal;
    return out;
}

ReportTemplate sampleTemplate()
{
    // Spreads a text, a line and a picture over three bands, so the round trip covers the
    // attributes of each of them.
    ReportTemplate t;
    t.title = QStringLiteral("样例");
    t.page.orientation = QPageLayout::Landscape;
    t.page.marginLeft = 10;
    Band &b = t.band(BandKind::MasterData);
    b.height = 7;
    ReportObject o;
    o.name = QStringLiteral("Text1");
    o.rect = QRectF(1.5, 0, 40, 7);
    // The angle brackets, ampersand, quotes and line break are there because XML has to escape or
    // preserve them; the text must come back exactly.
    o.text = QStringLiteral("金额：[je] <&> \"引号\"\n第二行");
    o.font.bold = true;
    o.font.pointSize = 11.5;
    o.alignment = Qt::AlignRight | Qt::AlignBottom;
    o.frame = FrameLeft | FrameBottom;
    o.format = QStringLiteral("#,##0.00");
    o.wordWrap = false;
    b.objects << o;
    ReportObject line;
    line.name = QStringLiteral("Line1");
    line.kind = ObjectKind::Line;
    line.rect = QRectF(0, 6.5, 180, 0);
    line.lineWidth = 0.5;
    line.color = QColor(Qt::red);
    t.band(BandKind::PageFooter).height = 5;
    t.band(BandKind::PageFooter).objects << line;
    ReportObject pic;
    pic.name = QStringLiteral("Picture1");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(0, 0, 10, 10);
    // The byte 0x89 and 14 characters make 15. That byte is not valid UTF-8 by itself, so the
    // picture cannot pass through the file as plain text.
    pic.picture = QByteArray("\x89PNG fake bytes", 15);
    t.band(BandKind::ReportTitle).height = 12;
    t.band(BandKind::ReportTitle).objects << pic;
    return t;
}

} // namespace

class TestReportModel : public QObject
{
    Q_OBJECT
private slots:
    void templateXmlRoundTrip();
    void templateBadFiles_data();
    void templateBadFiles();
    void findTemplateIgnoresCase();
    void expressions_data();
    void expressions();
    void expressionErrors_data();
    void expressionErrors();
    void formats_data();
    void formats();
    void userFunctionGetsArgumentText();
    void modelSourceReadsHeadersAndFetchesAll();
};

void TestReportModel::templateXmlRoundTrip()
{
    QTemporaryDir dir;
    const ReportTemplate t = sampleTemplate();
    const QString path = dir.filePath(QStringLiteral("x.frf"));
    QString error;
    QVERIFY2(t.save(path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(xml.contains(QStringLiteral("金额：[je]").toUtf8())); // readable UTF-8, not escaped
    const auto back = ReportTemplate::load(path, &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(*back == t);
    // Writing the loaded template again must give the same bytes, so saving an unchanged report
    // leaves its file as it was.
    QCOMPARE(back->toXml(), xml);
}

void TestReportModel::templateBadFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The rows fail at different depths: no XML at all, a wrong root element, a tag cut off in the
    // middle, an unknown band kind and a height that is no number.
    QTest::newRow("not xml") << QByteArray("FRF2 binary");
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html/>");
    QTest::newRow("truncated") << QByteArray("<report><band kind=\"MasterData\" height=\"5\"><text name=\"a\"");
    QTest::newRow("unknown band") << QByteArray("<report><band kind=\"Footer2\" height=\"5\"/></report>");
    QTest::newRow("bad number") << QByteArray("<report><band kind=\"MasterData\" height=\"abc\"/></report>");
}

void TestReportModel::templateBadFiles()
{
    QFETCH(QByteArray, xml);
    QString error;
    QVERIFY(!ReportTemplate::fromXml(xml, &error));
    // A null result alone is not enough; the caller must also get a text to show.
    QVERIFY(!error.isEmpty());
}

void TestReportModel::findTemplateIgnoresCase()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Sub"));
    // The files stay empty, since only their names matter to the search.
    for (const QString &name : {QStringLiteral("JXC_CG_RK.frf"), QStringLiteral("Sub/A采购应付查询.FRF")}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString rk = dir.filePath(QStringLiteral("JXC_CG_RK.frf"));
    QCOMPARE(findTemplateFile(dir.path(), QStringLiteral("jxc_cg_rk.FRF")), rk);
    // A leading rep folder is dropped and a backslash separates folders, so a name in Windows
    // style is found. The result has the spelling used on disk, not that of the request.
    QCOMPARE(findTemplateFile(dir.path(), QStringLiteral("rep\\JXC_CG_RK.frf")), rk);
    QCOMPARE(findTemplateFile(dir.path(), QStringLiteral("sub\\a采购应付查询.frf")),
             dir.filePath(QStringLiteral("Sub/A采购应付查询.FRF")));
    QVERIFY(findTemplateFile(dir.path(), QStringLiteral("missing.frf")).isEmpty());
    // A path that leads out of the folder gives an empty result, like a missing file.
    QVERIFY(findTemplateFile(dir.path(), QStringLiteral("../x.frf")).isEmpty());
    // Unlike the search, templatePath() gives a path for a file that does not exist yet, as needed
    // for saving a new template.
    QCOMPARE(templatePath(dir.path(), QStringLiteral("rep\\New.frf")), dir.path() + QStringLiteral("/New.frf"));
}

void TestReportModel::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("literal") << QStringLiteral("合计") << QStringLiteral("合计");
    QTest::newRow("field") << QStringLiteral("[je]") << QStringLiteral("12.5");
    QTest::newRow("bracketed field") << QStringLiteral("[[name]]") << QStringLiteral("螺丝");
    QTest::newRow("case") << QStringLiteral("[NAME]") << QStringLiteral("螺丝");
    QTest::newRow("mixed") << QStringLiteral("品名：[name]，数量[sl]件") << QStringLiteral("品名：螺丝，数量4件");
    // 12.5 * 4 + 1 is 51, printed without decimals.
    QTest::newRow("arithmetic") << QStringLiteral("[je * sl + 1]") << QStringLiteral("51");
    // The brackets go first and the minus belongs to the 3: 3 * -3 is -9, and half of it is -4.5.
    QTest::newRow("precedence") << QStringLiteral("[(1 + 2) * -3 / 2]") << QStringLiteral("-4.5");
    // With text on one side, plus joins instead of adding, and the number is turned into text.
    QTest::newRow("concat") << QStringLiteral("[name + '-' + sl]") << QStringLiteral("螺丝-4");
    // A closing bracket inside quotes must not end the expression.
    QTest::newRow("quoted bracket") << QStringLiteral("['a]b' + name]") << QStringLiteral("a]b螺丝");
    QTest::newRow("aggregate") << QStringLiteral("[SUM([je])]") << QStringLiteral("99");
}

void TestReportModel::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RowContext ctx;
    QCOMPARE(evalText(text, ctx), expected);
}

void TestReportModel::expressionErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown field") << QStringLiteral("[nosuch]");
    // An opening bracket without its partner is an error and is not printed as literal text.
    QTest::newRow("unclosed") << QStringLiteral("金额 [je");
    QTest::newRow("syntax") << QStringLiteral("[je +]");
    QTest::newRow("division by zero") << QStringLiteral("[je / 0]");
    // The name field holds a word that cannot be read as a number.
    QTest::newRow("text as number") << QStringLiteral("[name * 2]");
    QTest::newRow("unknown function") << QStringLiteral("[Nosuch(je)]");
    QTest::newRow("empty") << QStringLiteral("[]");
}

void TestReportModel::expressionErrors()
{
    QFETCH(QString, text);
    RowContext ctx;
    // The whole of evalText() is inside the check, so it does not matter whether parsing or
    // evaluating throws.
    QVERIFY_THROWS_EXCEPTION(ExpressionError, evalText(text, ctx));
}

void TestReportModel::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << QVariant(1234567.891) << QStringLiteral("#,##0.00") << QStringLiteral("1,234,567.89");
    QTest::newRow("negative grouped") << QVariant(-1234.5) << QStringLiteral("#,##0.00") << QStringLiteral("-1,234.50");
    // Rounding gives zero, and the sign must go with it.
    QTest::newRow("no minus zero") << QVariant(-0.001) << QStringLiteral("0.00") << QStringLiteral("0.00");
    QTest::newRow("optional decimals") << QVariant(2.5) << QStringLiteral("0.##") << QStringLiteral("2.5");
    QTest::newRow("whole") << QVariant(3.0) << QStringLiteral("0.##") << QStringLiteral("3");
    QTest::newRow("integer") << QVariant(2.6) << QStringLiteral("0") << QStringLiteral("3");
    // Text that reads as a number is formatted like one, while the next row shows other text
    // passing through unchanged.
    QTest::newRow("numeric text") << QVariant(QStringLiteral("12")) << QStringLiteral("0.00") << QStringLiteral("12.00");
    QTest::newRow("text in number column") << QVariant(QStringLiteral("无")) << QStringLiteral("0.00")
                                           << QStringLiteral("无");
    QTest::newRow("null") << QVariant() << QStringLiteral("0.00") << QString();
    QTest::newRow("iso date text") << QVariant(QStringLiteral("2026-01-05 13:04:00")) << QStringLiteral("yyyy年M月d日")
                                   << QStringLiteral("2026年1月5日");
    QTest::newRow("date") << QVariant(QDate(2026, 2, 3)) << QStringLiteral("yyyy-MM-dd") << QStringLiteral("2026-02-03");
    // The sum is stored as slightly more than 0.3; the extra digits must not be printed.
    QTest::newRow("no format double") << QVariant(0.1 + 0.2) << QString() << QStringLiteral("0.3");
}

void TestReportModel::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatValue(value, format), expected);
}

void TestReportModel::userFunctionGetsArgumentText()
{
    RowContext ctx;
    QString seenName, seenText;
    // The return type is spelled out because the two returns, nullopt and a QVariant, would not
    // agree on one.
    ctx.uf = [&](const UserFunctionCall &c) -> std::optional<QVariant> {
        if (c.name.compare(QLatin1String("smalltobig"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        seenName = c.name;
        seenText = c.argumentTexts.value(0);
        // Evaluating the argument goes back through the context: SUM gives the fixed 99, and
        // adding 1 makes 100.
        return QVariant(QStringLiteral("值%1").arg(toNumber(c.evaluate(0))));
    };
    QCOMPARE(evalText(QStringLiteral("[SmallTOBig(SUM([je]) + 1)]"), ctx), QStringLiteral("值100"));
    QCOMPARE(seenName, QStringLiteral("SmallTOBig"));
    // The handler gets the argument as it was written, besides its value.
    QCOMPARE(seenText, QStringLiteral("SUM([je]) + 1"));
    // A name the handler leaves unanswered is an error, not empty output.
    QVERIFY_THROWS_EXCEPTION(ExpressionError, evalText(QStringLiteral("[Other(1)]"), ctx));
}

void TestReportModel::modelSourceReadsHeadersAndFetchesAll()
{
    QStandardItemModel m(2, 2);
    m.setHorizontalHeaderLabels({QStringLiteral("h_code"), QStringLiteral("h_je")});
    m.setData(m.index(0, 0), QStringLiteral("A"));
    m.setData(m.index(0, 1), 1.5);
    m.setData(m.index(1, 0), QStringLiteral("B"));
    m.setData(m.index(1, 1), 2.5);
    // The source holds a pointer to the model, so the model is declared first and outlives it.
    ModelSource src(&m);
    QCOMPARE(src.fieldNames(), (QStringList{QStringLiteral("h_code"), QStringLiteral("h_je")}));
    QCOMPARE(src.fieldIndex(QStringLiteral("H_JE")), 1);
    ReportTemplate t;
    t.band(BandKind::Summary).height = 6;
    ReportObject o;
    o.name = QStringLiteral("s");
    o.rect = QRectF(0, 0, 50, 6);
    // COUNT() takes no argument and counts the two rows; SUM adds 1.5 and 2.5 to 4.
    o.text = QStringLiteral("[COUNT()]行 [SUM(h_je)]");
    t.band(BandKind::Summary).objects << o;
    const PreparedReport r = ReportEngine(t, &src).run();
    QVERIFY(r.ok());
    QCOMPARE(r.pages.size(), 1);
    // An amount field printed without a format of its own shows two decimals.
    QCOMPARE(r.pages[0].items.value(0).text, QStringLiteral("2行 4.00"));
}

// The moc output has to follow the class, which is declared in this source file.
QTEST_MAIN(TestReportModel)
#include "tst_report_model.moc"
