// A receipt and a transfer typed as an operator types them: the goods code
// and Enter (the look-up fills the line), Enter along the line to the
// quantity and the price, each figure followed by Enter (which
// recalculates), 增加行 for the next line, then 保存. The amounts are the
// typed figures' own products. With ZQ_SCREENSHOT_DIR set, each window is
// saved there as a picture once typed.
#include "DocTestSupport.h"

#include <QDir>

using namespace familytest;

class TestDocTypedWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void typedReceipt();
    void typedTransfer();

private:
    DocCase m_case;
};

namespace {

// A header box clicked and typed into, as the operator does.
void type_into_box(QWidget *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }, 5000));
    for (QChar ch : text)
        gridtyping::send_char(box, ch);
}

} // namespace

void TestDocTypedWindows::initTestCase()
{
    m_case.start(50);
}

void TestDocTypedWindows::cleanupTestCase()
{
    m_case.stop();
}

void TestDocTypedWindows::cleanup()
{
    close_windows();
}

void TestDocTypedWindows::typedReceipt()
{
    auto *e = open_from_menu<GoodsDocEditor>(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(e);
    fill_header(e);
    type_into_box(e->Edit_zhaiyao, QStringLiteral("键盘录入"));
    struct Line
    {
        QString code;
        int qty;
        double price;
    };
    const QList<Line> lines { { QStringLiteral("A001"), 2, 60 }, { QStringLiteral("B002"), 3, 12.5 } };
    for (int i = 0; i < lines.size(); ++i) {
        QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
        whstest::type_in_cell(e, 0, lines[i].code);
        key(Qt::Key_Return);
        QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
        key(Qt::Key_Return); // unit -> quantity (a fixed ratio is passed over)
        type_text(QString::number(lines[i].qty));
        key(Qt::Key_Return);
        type_text(QString::number(lines[i].price));
        key(Qt::Key_Return);
        QCOMPARE(e->DBGridEh1->selectedColumn(), 7);
        QCOMPARE(cell(e->lines(), i, "h_je").toDouble(), lines[i].qty * lines[i].price);
    }
    shot(e, QStringLiteral("receipt-typed.png"));
    e->tb_save->click();
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select sum(h_je) from jxc_cg_rk_mx where dh=?"), { e->edit_dh->text() })
                 .toDouble(),
        2 * 60 + 3 * 12.5);
    QCOMPARE(m_case.p->scalar(QStringLiteral("select zhaiyao from jxc_cg_rk_zhu where dh=?"), { e->edit_dh->text() }).toString(),
        QStringLiteral("键盘录入"));
}

void TestDocTypedWindows::typedTransfer()
{
    auto *e = open_from_menu<StockDocEditor>(QStringLiteral("m_910501"), QStringLiteral("Tfrm_jxc_kc_db_zhu"));
    QVERIFY(e);
    whstest::transfer_header(e);
    type_into_box(e->edit_lxr, QStringLiteral("王五"));
    const QList<std::pair<int, double>> lines { { 4, 5 }, { 6, 2.5 } };
    for (int i = 0; i < lines.size(); ++i) {
        QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
        whstest::type_in_cell(e, 0, QStringLiteral("A001"));
        key(Qt::Key_Return);
        QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
        key(Qt::Key_Return); // unit -> quantity
        type_text(QString::number(lines[i].first));
        QVERIFY(e->Panel_sl_tishi->isVisible()); // the stock hint follows the quantity column
        key(Qt::Key_Return);
        type_text(QString::number(lines[i].second));
        key(Qt::Key_Return);
        QCOMPARE(e->DBGridEh1->selectedColumn(), 7); // past the fixed ratio to the warehouse
        QCOMPARE(cell(e->lines(), i, "h_je").toDouble(), lines[i].first * lines[i].second);
    }
    shot(e, QStringLiteral("transfer-typed.png"));
    e->tb_save->click();
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select sum(h_je) from jxc_kc_db_mx where dh=?"), { e->edit_dh->text() })
                 .toDouble(),
        4 * 5 + 6 * 2.5);
    QCOMPARE(m_case.p->scalar(QStringLiteral("select lxr from jxc_kc_db_zhu where dh=?"), { e->edit_dh->text() }).toString(),
        QStringLiteral("王五"));
}

QTEST_MAIN(TestDocTypedWindows)
#include "tst_doc_typed_windows.moc"
