#include "common/ChineseText.h"

#include <QTest>

class TestChineseText : public QObject
{
    Q_OBJECT
private slots:
    void capital_data();
    void capital();
    void capitalTooLarge();
    void initials_data();
    void initials();
    void initialSingle();
};

void TestChineseText::capital_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    const struct
    {
        double amount;
        const char *text;
    } rows[] = {
        { 0, "零" },
        { 1, "壹圆整" },
        { 0.5, "伍角整" },
        { 0.05, "零伍分" },
        { 10.5, "壹拾圆伍角整" },
        { 20.05, "贰拾圆零伍分" },
        { 101, "壹佰零壹圆整" },
        { 1005, "壹仟零伍圆整" },
        { 100000, "壹拾万圆整" },
        { 1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分" },
        { -12.3, "负壹拾贰圆叁角整" },
        { 100000000, "壹亿圆整" },
        { 100010000, "壹亿零壹万圆整" },
        { 10000.01, "壹万圆零壹分" },
        { 999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分" },
        // Amounts that round to nothing are 零, never a bare 整.
        { 0.001, "零" },
        { -0.004, "零" },
        { 0.006, "零壹分" },
        { -0.5, "负伍角整" },
        // Half cents round on the decimal amount, away from zero.
        { 1.005, "壹圆零壹分" },
        { 0.015, "零贰分" },
        { 2.675, "贰圆陆角捌分" },
        { -1.005, "负壹圆零壹分" },
        { 0.1 + 0.2, "叁角整" },
    };
    for (const auto &r : rows)
        QTest::newRow(QByteArray::number(r.amount, 'f', 3).constData()) << r.amount << QString::fromUtf8(r.text);
}

void TestChineseText::capital()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    bool tooLarge = true;
    QCOMPARE(money_to_capital(amount, &tooLarge), text);
    QVERIFY(!tooLarge);
}

void TestChineseText::capitalTooLarge()
{
    for (double v : { 1000000000000.0, -1000000000000.0, 999999999999.996, qQNaN() }) {
        bool tooLarge = false;
        QVERIFY(money_to_capital(v, &tooLarge).isEmpty());
        QVERIFY(tooLarge);
    }
    QCOMPARE(money_too_large_text(), QStringLiteral("数据太大了，不对吧"));
}

void TestChineseText::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("mixed") << QStringLiteral("货品 A1") << QStringLiteral("hp a1");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral(" \t ") << QString();
    QTest::newRow("trimmed") << QStringLiteral("  张三\t") << QStringLiteral("zs");
    QTest::newRow("range bounds") << QStringLiteral("啊") << QStringLiteral("a"); // 0xB0A1 = 45217
    QTest::newRow("last first-level") << QStringLiteral("座") << QStringLiteral("z");
    // A symbol and a second-level character have no letter and stay.
    QTest::newRow("symbol") << QStringLiteral("（北京）") << QStringLiteral("（bj）");
    QTest::newRow("second level") << QStringLiteral("亍市") << QStringLiteral("亍s");
    // A GBK character whose trail byte looks like an ASCII capital stays intact.
    QTest::newRow("gbk trail") << QStringLiteral("丄X") << QStringLiteral("丄x");
    QTest::newRow("ascii") << QStringLiteral("ABC-9") << QStringLiteral("abc-9");
}

void TestChineseText::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(pinyin_initials(text), initials);
}

void TestChineseText::initialSingle()
{
    QCOMPARE(pinyin_initial(QStringLiteral("货")), QStringLiteral("H"));
    QCOMPARE(pinyin_initial(QStringLiteral("＃")), QStringLiteral("＃"));
    QCOMPARE(pinyin_initial(QByteArray("\xBB\xF5", 2)), QByteArray("H"));
    QCOMPARE(pinyin_initial(QByteArray("\xA3\xA8", 2)), QByteArray("\xA3\xA8", 2));
}

QTEST_GUILESS_MAIN(TestChineseText)
#include "tst_chinese_text.moc"
