// The text layer of a PDF printout reads back as the characters printed:
// the CJK fonts share glyphs between common characters and look-alikes of
// lower codes (radicals, extension A), which the PDF writer would name
// instead (胶 as 㬵, 户 as ⼾).
#include "report/Renderer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

PreparedReport one_page(const QStringList &lines, bool bold = false)
{
    PreparedReport r;
    r.title = QStringLiteral("text");
    r.paperSizeMm = QSizeF(210, 297);
    PreparedPage page;
    double y = 10;
    for (const QString &line : lines) {
        PageItem item;
        item.rect = QRectF(10, y, 190, 8);
        item.text = line;
        item.font.bold = bold;
        item.font.pointSize = 12;
        page.items << item;
        y += 10;
    }
    r.pages << page;
    return r;
}

// The page's text by pdftotext, one entry per non-empty line, blanks removed.
QStringList read_back(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed")};
    QStringList out;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char(' ')).remove(QChar(0x0C));
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QString codes(const QString &s)
{
    QStringList c;
    for (const QChar ch : s)
        c << QString::number(ch.unicode(), 16);
    return c.join(QLatin1Char(' '));
}

} // namespace

class TestPdfText : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void readsBackWhatWasPrinted_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("bold");
        const QStringList goods{QStringLiteral("胶水户页角纸笔墨盒箱瓶袋包"), QStringLiteral("胶带 门户 页码 角钢 纸箱 铅笔 墨水 饭盒 木箱 瓶盖 纸袋 包装"),
                                QStringLiteral("单据编号HP000001 金额¥1,234.50 数量12箱")};
        QTest::newRow("goods words") << goods << false;
        QTest::newRow("goods words bold") << goods << true;
        // A look-alike printed on purpose stays itself.
        QTest::newRow("radical alone") << QStringList{QStringLiteral("部首⼾与⻚")} << false;
        QTest::newRow("extension A alone") << QStringList{QStringLiteral("古字㬵")} << false;
    }
    void readsBackWhatWasPrinted()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, bold);
        const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(writePdf(one_page(lines, bold), pdf));
        QStringList expected;
        for (QString l : lines)
            expected << l.remove(QLatin1Char(' '));
        const QStringList got = read_back(pdf);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i] == expected[i], qPrintable(got[i] + QStringLiteral(" [") + codes(got[i]) + QStringLiteral("] != ") + expected[i]));
    }

    // Both a character and its look-alike on one page: the one map entry
    // names the common character.
    void commonCharacterWinsOverItsLookAlike()
    {
        const QHash<QByteArray, QByteArray> fixes = pdfTextFixes(one_page({QStringLiteral("胶水"), QStringLiteral("㬵")}));
        QCOMPARE(fixes.value("3B35"), QByteArray("80F6"));
        QVERIFY(pdfTextFixes(one_page({QStringLiteral("ABC 123")})).isEmpty());
    }
};

QTEST_MAIN(TestPdfText)
#include "tst_pdf_text.moc"
