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
    void searchInitials_data();
    void searchInitials();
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
        // The written style: 圆 after any whole part, 整 when there are no cents,
        // 零 alone, 负 in front; worked out by hand.
        { 0, "零" },
        { 0.01, "零壹分" },
        { 0.05, "零伍分" },
        { 0.1, "壹角整" },
        { 0.5, "伍角整" },
        { 1, "壹圆整" },
        { 9.99, "玖圆玖角玖分" },
        { 10, "壹拾圆整" },
        { 10.5, "壹拾圆伍角整" },
        { 15, "壹拾伍圆整" },
        { 20.05, "贰拾圆零伍分" },
        { 30.03, "叁拾圆零叁分" },
        { 50.6, "伍拾圆陆角整" },
        { 100.5, "壹佰圆伍角整" },
        { 101, "壹佰零壹圆整" },
        { 110, "壹佰壹拾圆整" },
        { 477.28, "肆佰柒拾柒圆贰角捌分" },
        { 812.34, "捌佰壹拾贰圆叁角肆分" },
        { 1001, "壹仟零壹圆整" },
        { 1005, "壹仟零伍圆整" },
        { 1010, "壹仟零壹拾圆整" },
        { 1680.32, "壹仟陆佰捌拾圆叁角贰分" },
        { 2000.2, "贰仟圆贰角整" },
        { 10000.01, "壹万圆零壹分" },
        { 10001, "壹万零壹圆整" },
        { 100000, "壹拾万圆整" },
        { 100100, "壹拾万零壹佰圆整" },
        { 107000.53, "壹拾万零柒仟圆伍角叁分" },
        { 1000000.07, "壹佰万圆零柒分" },
        { 1001000, "壹佰万零壹仟圆整" },
        { 1010000, "壹佰零壹万圆整" },
        { 1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分" },
        { 10000000, "壹仟万圆整" },
        // Zeros across the 万 and 亿 groups: one 零 for each gap.
        { 100000000, "壹亿圆整" },
        { 100000001, "壹亿零壹圆整" },
        { 100001000, "壹亿零壹仟圆整" },
        { 100010000, "壹亿零壹万圆整" },
        { 101000000, "壹亿零壹佰万圆整" },
        { 110000000, "壹亿壹仟万圆整" },
        { 1000000001.1, "壹拾亿零壹圆壹角整" },
        { 100000000000, "壹仟亿圆整" },
        { 100200300400.5, "壹仟零贰亿零叁拾万零肆佰圆伍角整" },
        { 999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分" },
        // Negative amounts: 负 before the words of the absolute value.
        { -0.5, "负伍角整" },
        { -12.3, "负壹拾贰圆叁角整" },
        { -100001000, "负壹亿零壹仟圆整" },
        // Decided on the amount rounded to the cent (half away from zero on
        // the decimal value): what rounds to a whole yuan has its 圆.
        { 0.001, "零" },
        { -0.004, "零" },
        { 0.006, "零壹分" },
        { 0.015, "零贰分" },
        { 0.994, "玖角玖分" },
        { 0.995, "壹圆整" },
        { 0.999, "壹圆整" },
        { -0.995, "负壹圆整" },
        { 1.005, "壹圆零壹分" },
        { -1.005, "负壹圆零壹分" },
        { 2.675, "贰圆陆角捌分" },
        { 9.995, "壹拾圆整" },
        { 0.1 + 0.2, "叁角整" },
    };
    for (const auto &r : rows)
        QTest::newRow(QByteArray::number(r.amount, 'f', 4).constData()) << r.amount << QString::fromUtf8(r.text);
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

// The search initials, each letter worked out by hand from the characters'
// readings: 深 shen, 圳 zhen (second level of GB2312), 亍 chu (second level),
// 𠀀 he (beyond the BMP), 重庆 chong qing (重 alone: zhong), 货品 huo pin.
void TestChineseText::searchInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("second level") << QStringLiteral("深圳") << QStringLiteral("sz");
    QTest::newRow("alone") << QStringLiteral("圳") << QStringLiteral("z");
    QTest::newRow("mixed") << QStringLiteral("A1深圳") << QStringLiteral("a1sz");
    QTest::newRow("partner caption") << QStringLiteral("G004-深圳4号贸易公司") << QStringLiteral("g004-sz4hmygs");
    QTest::newRow("trimmed, blank kept") << QStringLiteral("  货品 亍市\t") << QStringLiteral("hp cs");
    QTest::newRow("symbols stay") << QStringLiteral("（深圳）＃") << QStringLiteral("（sz）＃");
    QTest::newRow("phrase") << QStringLiteral("重庆") << QStringLiteral("cq");
    QTest::newRow("single reading") << QStringLiteral("重") << QStringLiteral("z");
    QTest::newRow("beyond the BMP") << QStringLiteral("𠀀A") << QStringLiteral("ha");
    // The iteration mark has no reading of its own and stays.
    QTest::newRow("no reading") << QStringLiteral("人々") << QStringLiteral("r々");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral(" \t ") << QString();
}

void TestChineseText::searchInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(search_initials(text), initials);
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
