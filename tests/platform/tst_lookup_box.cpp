// A look-up box typed into as a clerk types: a click into the box, the keys,
// Tab. Which item the key must select is worked out here by hand from the
// names' readings (深圳 shen zhen, 苏州 su zhou, 重庆 chong qing, 长城 chang
// cheng, 总店 zong dian), in the box's order of preference: the text starts
// with the key, else the record code of an item that shows none starts
// with it (either case), else the text contains it, else the initials start
// with it, else contain it; the first item in the list wins within each.
// And a typed text that names no item, refused as the box is left.
#include "support/GridTyping.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A look-up box (labelled 供应商) and a box after it, shown.
struct Window
{
    explicit Window(const QStringList &items, const QStringList &codes = {},
                    lookup::Leaving leaving = lookup::Leaving::Refuse)
    {
        box = new QComboBox(&window);
        box->setObjectName(QStringLiteral("combox_kid"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        for (int i = 0; i < codes.size(); ++i)
            box->setItemData(i, codes.at(i), lookup::CodeRole);
        box->setCurrentIndex(-1);
        lookup::attach(box, leaving);
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("edit_next"));
        auto *layout = new QFormLayout(&window);
        layout->addRow(QStringLiteral("供应商："), box);
        layout->addRow(QStringLiteral("备注："), next);
        window.show();
        if (QTest::qWaitForWindowExposed(&window))
            gridtyping::activate(&window);
    }

    // A click into the box, the key ("\b": Backspace), Tab; true once the box is left.
    bool type(const QString &key)
    {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return box->lineEdit()->hasFocus(); }, 5000))
            return false;
        for (QChar ch : key) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else
                gridtyping::send_char(QApplication::focusWidget(), ch);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QTest::qWaitFor([this] { return next->hasFocus(); }, 5000);
    }

    QWidget window;
    QComboBox *box = nullptr;
    QLineEdit *next = nullptr;
};

} // namespace

class TestLookupBox : public QObject
{
    Q_OBJECT
    QTemporaryFile m_log;

    QStringList said() const
    {
        QFile f(m_log.fileName());
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (const QList<QByteArray> p = line.split('\t'); p.size() >= 4)
                    out << QString::fromUtf8(p.at(3));
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(m_log.open());
        m_log.resize(0);
        qputenv("ZQ_MESSAGE_LOG", m_log.fileName().toLocal8Bit());
        qputenv("ZQ_MESSAGE_ANSWERS", ",");
        msg::reset_scripted_answers();
    }
    void typedKeySelects_data();
    void typedKeySelects();
    void unlistedTextRefusedWhenLeft();
    void textNotTypedOrCheckedElsewherePasses();
};

void TestLookupBox::typedKeySelects_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("codes"); // record codes of the items (lookup::CodeRole)
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString shenzhen = QStringLiteral("G004-深圳4号贸易公司");
    const QString suzhou = QStringLiteral("G008-苏州8号贸易公司");
    const QString shop = QStringLiteral("深圳总店");
    // 圳 is beyond the first level of GB2312; its initial counts all the same.
    QTest::newRow("second-level character") << QStringList{shenzhen, suzhou} << QStringList{} << "sz" << shenzhen;
    QTest::newRow("initials of the whole name first") << QStringList{suzhou, shop} << QStringList{} << "sz" << shop;
    QTest::newRow("either case") << QStringList{suzhou, shop} << QStringList{} << "SZZ" << shop;
    QTest::newRow("initials within, list order") << QStringList{suzhou, shenzhen} << QStringList{} << "sz" << suzhou;
    QTest::newRow("initials and digit") << QStringList{suzhou, shenzhen} << QStringList{} << "sz4" << shenzhen;
    QTest::newRow("text before initials") << QStringList{shop, QStringLiteral("仓库sz")} << QStringList{} << "sz" << "仓库sz";
    QTest::newRow("text start before text within") << QStringList{QStringLiteral("北深圳"), shop} << QStringList{} << "深圳" << shop;
    QTest::newRow("code before initials") << QStringList{shop, shenzhen} << QStringList{} << "G004" << shenzhen;
    // A name read as a phrase; the stored quick-search code (zq, cc) finds it too.
    QTest::newRow("phrase reading") << QStringList{QStringLiteral("南京1号"), QStringLiteral("重庆2号商店")} << QStringList{} << "cq"
                                    << "重庆2号商店";
    QTest::newRow("stored code, phrase") << QStringList{QStringLiteral("南京1号"), QStringLiteral("重庆2号商店")} << QStringList{} << "zq"
                                         << "重庆2号商店";
    QTest::newRow("stored code, other reading") << QStringList{shop, QStringLiteral("长城商店")} << QStringList{} << "cc" << "长城商店";
    // Clerks shown by name, found by their code.
    const QStringList staff{QStringLiteral("张伟"), QStringLiteral("刘洋")};
    const QStringList staffCodes{QStringLiteral("Y001"), QStringLiteral("Y004")};
    QTest::newRow("record code") << staff << staffCodes << "Y004" << "刘洋";
    QTest::newRow("record code, either case") << staff << staffCodes << "y00" << "张伟";
    QTest::newRow("text start before record code")
        << QStringList{QStringLiteral("刘洋"), QStringLiteral("Y店")} << QStringList{QStringLiteral("Y004"), QString()}
        << "Y" << "Y店";
    QTest::newRow("record code before text within")
        << QStringList{QStringLiteral("店Y0"), QStringLiteral("刘洋")} << QStringList{QString(), QStringLiteral("Y004")}
        << "Y0" << "刘洋";
}

void TestLookupBox::typedKeySelects()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, codes);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    Window w(items, codes);
    QVERIFY(w.type(key));
    QCOMPARE(w.box->currentText(), expected);
    QCOMPARE(w.box->currentIndex(), int(items.indexOf(expected)));
    QCOMPARE(said(), QStringList());
}

// A key that names no item: when the box is left (Tab, Enter through the
// focus chain, a click elsewhere) the clerk is told, the box named by its
// label, and is back in the box with the text selected; an item typed then
// is taken without a word.
void TestLookupBox::unlistedTextRefusedWhenLeft()
{
    Window w({QStringLiteral("G004-深圳4号贸易公司"), QStringLiteral("深圳总店")});
    QVERIFY(w.type(QStringLiteral("sx")));
    QTRY_COMPARE(said().size(), 1);
    QVERIFY2(said().first().startsWith(QStringLiteral("供应商“sx”")), qPrintable(said().first()));
    QTRY_VERIFY(w.box->lineEdit()->hasFocus());
    QCOMPARE(w.box->currentIndex(), -1);
    QCOMPARE(w.box->lineEdit()->selectedText(), QStringLiteral("sx"));
    // Left by a click on the next box: told again.
    QTest::mouseClick(w.next, Qt::LeftButton);
    QTRY_COMPARE(said().size(), 2);
    QTRY_VERIFY(w.box->lineEdit()->hasFocus());
    for (QChar ch : QStringLiteral("G004"))
        gridtyping::send_char(QApplication::focusWidget(), ch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(w.next->hasFocus());
    QCoreApplication::processEvents();
    QCOMPARE(w.box->currentText(), QStringLiteral("G004-深圳4号贸易公司"));
    QCOMPARE(said().size(), 2);
}

// Nothing is said for a text the window put there (a stored name no longer
// listed) that the clerk passes through, for a typed text taken back to
// nothing, nor for a box whose owner checks the text itself (a grid's cell
// editor).
void TestLookupBox::textNotTypedOrCheckedElsewherePasses()
{
    {
        Window w({QStringLiteral("张伟"), QStringLiteral("刘洋")});
        w.box->setEditText(QStringLiteral("王芳"));
        QVERIFY(w.type(QString()));
        QVERIFY(w.type(QStringLiteral("x\b")));
        QCoreApplication::processEvents();
        QVERIFY(w.next->hasFocus());
        QCOMPARE(w.box->currentText(), QString());
        QCOMPARE(said(), QStringList());
    }
    Window w({QStringLiteral("张伟"), QStringLiteral("刘洋")}, {}, lookup::Leaving::Keep);
    QVERIFY(w.type(QStringLiteral("x")));
    QCoreApplication::processEvents();
    QCOMPARE(w.box->currentText(), QStringLiteral("x"));
    QVERIFY(w.next->hasFocus());
    QCOMPARE(said(), QStringList());
}

QTEST_MAIN(TestLookupBox)
#include "tst_lookup_box.moc"
