// The line arithmetic of the goods documents: unit kinds and amounts.
#include "documents/goods/LineArithmetic.h"

#include <QTest>

// Checks line_math without a window or database: conversion() runs once per row of
// conversion_data(), turning traded quantity and price into base ones, and amounts() follows one
// line through discount and tax.
class TestLineMath : public QObject
{
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void amounts();
};

void TestLineMath::conversion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("unitRatio");
    QTest::addColumn<double>("typedRatio");
    QTest::addColumn<double>("expRatio");
    QTest::addColumn<double>("expQty");
    QTest::addColumn<double>("expPrice");
    // traded quantity 2, traded price 60, typed base quantity 7 and price 9
    QTest::newRow("fixed ratio replaces the typed one")
        << QStringLiteral("固定比例") << 12.0 << 5.0 << 12.0 << 24.0 << 5.0;
    // The 1 is written back to the line here, unlike the floating row with a typed 0, which keeps
    // its 0 and only calculates with 1.
    QTest::newRow("fixed ratio 0 counts as 1") << QStringLiteral("固定比例") << 0.0 << 5.0 << 1.0 << 2.0 << 60.0;
    QTest::newRow("floating uses the typed ratio") << QStringLiteral("浮动比例") << 12.0 << 4.0 << 4.0 << 8.0 << 15.0;
    QTest::newRow("floating typed 0 counts as 1") << QStringLiteral("浮动比例") << 12.0 << 0.0 << 0.0 << 2.0 << 60.0;
    // The ratio becomes 1, yet quantity and price are not derived from it.
    QTest::newRow("no ratio keeps typed base values")
        << QStringLiteral("无比例关系") << 12.0 << 4.0 << 1.0 << 7.0 << 9.0;
    QTest::newRow("unknown unit changes nothing") << QString() << 12.0 << 4.0 << 4.0 << 7.0 << 9.0;
}

void TestLineMath::conversion()
{
    QFETCH(QString, kind);
    QFETCH(double, unitRatio);
    QFETCH(double, typedRatio);
    line_math::Line l;
    l.jy_h_bv = typedRatio;
    l.jy_h_sl = 2;
    l.jy_h_dj = 60;
    // 7 and 9 match no converted result, so a row expecting them proves the base values were left
    // alone.
    l.h_sl = 7;
    l.h_dj = 9;
    line_math::convert(l, kind, unitRatio);
    QTEST(l.jy_h_bv, "expRatio");
    QTEST(l.h_sl, "expQty");
    QTEST(l.h_dj, "expPrice");
}

void TestLineMath::amounts()
{
    line_math::Line l;
    l.h_sl = 10;
    l.h_dj = 5;
    // A percentage to pay: 5 * 90% = 4.5, times 10 is 45, leaving 5 as discount; 17% tax on 45 is
    // 7.65, total 52.65.
    l.zk_bl = 90;
    l.T_lv = 0.17;
    line_math::amounts(l);
    QCOMPARE(l.h_je, 45.0);
    QCOMPARE(l.zk_dj, 4.5);
    QCOMPARE(l.zk_je, 5.0);
    QVERIFY(qFuzzyCompare(l.t_dj, 5.265));
    QVERIFY(qFuzzyCompare(l.t_je, 7.65));
    QVERIFY(qFuzzyCompare(l.HT_je, 52.65));
    QCOMPARE(line_math::text(52.65), QStringLiteral("52.65"));
    // Text that is no number, or empty, yields the second argument.
    QCOMPARE(line_math::number(QStringLiteral("1.2.3"), 7), 7.0);
    QCOMPARE(line_math::number(QString(), 100), 100.0);
}

QTEST_GUILESS_MAIN(TestLineMath)
#include "tst_purch_line_math.moc"
