// A look-up box typed into as a clerk types: a click into the box, the keys,
// Tab. Which item the key must select is worked out here by hand from the
// names' readings (深圳 shen zhen, 苏州 su zhou, 重庆 chong qing, 长城 chang
// cheng, 总店 zong dian), in the box's order of preference: the text starts
// with the key, else contains it, else the initials start with it, else
// contain it; the first item in the list wins within each.
#include "support/GridTyping.h"
#include "platform/LookupBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestLookupBox : public QObject
{
    Q_OBJECT
private slots:
    void typedKeySelects_data();
    void typedKeySelects();
};

void TestLookupBox::typedKeySelects_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // empty: no item, the box shows the key

    const QString shenzhen = QStringLiteral("G004-深圳4号贸易公司");
    const QString suzhou = QStringLiteral("G008-苏州8号贸易公司");
    const QString shop = QStringLiteral("深圳总店");
    // 圳 is beyond the first level of GB2312; its initial counts all the same.
    QTest::newRow("second-level character") << QStringList{shenzhen, suzhou} << "sz" << shenzhen;
    QTest::newRow("initials of the whole name first") << QStringList{suzhou, shop} << "sz" << shop;
    QTest::newRow("either case") << QStringList{suzhou, shop} << "SZZ" << shop;
    QTest::newRow("initials within, list order") << QStringList{suzhou, shenzhen} << "sz" << suzhou;
    QTest::newRow("initials and digit") << QStringList{suzhou, shenzhen} << "sz4" << shenzhen;
    QTest::newRow("text before initials") << QStringList{shop, QStringLiteral("仓库sz")} << "sz" << "仓库sz";
    QTest::newRow("text start before text within") << QStringList{QStringLiteral("北深圳"), shop} << "深圳" << shop;
    QTest::newRow("code before initials") << QStringList{shop, shenzhen} << "G004" << shenzhen;
    // A name read as a phrase; the stored quick-search code (zq, cc) finds it too.
    QTest::newRow("phrase reading") << QStringList{QStringLiteral("南京1号"), QStringLiteral("重庆2号商店")} << "cq"
                                    << "重庆2号商店";
    QTest::newRow("stored code, phrase") << QStringList{QStringLiteral("南京1号"), QStringLiteral("重庆2号商店")} << "zq"
                                         << "重庆2号商店";
    QTest::newRow("stored code, other reading") << QStringList{shop, QStringLiteral("长城商店")} << "cc" << "长城商店";
    QTest::newRow("nothing") << QStringList{shenzhen, shop} << "sx" << "";
}

void TestLookupBox::typedKeySelects()
{
    QFETCH(QStringList, items);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QWidget window;
    auto *box = new QComboBox(&window);
    box->setObjectName(QStringLiteral("combox_kid"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    lookup::attach(box);
    auto *next = new QLineEdit(&window);
    next->setObjectName(QStringLiteral("edit_next"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    gridtyping::activate(&window);

    auto *found = window.findChild<QComboBox *>(QStringLiteral("combox_kid"));
    QTest::mouseClick(found->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(found->lineEdit()->hasFocus(), 5000);
    for (QChar ch : key)
        gridtyping::send_char(QApplication::focusWidget(), ch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QLineEdit *>(QStringLiteral("edit_next"))->hasFocus(), 5000);

    if (expected.isEmpty()) {
        QCOMPARE(found->currentIndex(), -1);
        QCOMPARE(found->currentText(), key);
    } else {
        QCOMPARE(found->currentText(), expected);
        QCOMPARE(found->currentIndex(), int(items.indexOf(expected)));
    }
}

QTEST_MAIN(TestLookupBox)
#include "tst_lookup_box.moc"
