// The cash dialogs of the four goods documents that settle in cash, typed
// into with the keys: every computed box holds an exact amount of cents,
// and an amount typed with a third decimal is refused in its own box.
#include "SalesTestSupport.h"

#include "documents/goods/CashSettleDialog.h"

#include <QPushButton>
#include <QRegularExpression>

using namespace salestest;

class TestCashExact : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void computedBoxesAreExactCents_data();
    void computedBoxesAreExactCents();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<SalesProgram> m_p;
};

void TestCashExact::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<SalesProgram>();
}

void TestCashExact::cleanup()
{
    m_p.reset();
    m_log.reset();
}

void TestCashExact::computedBoxesAreExactCents_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("amountName");
    QTest::addColumn<QString>("paidName");
    QTest::newRow("采购入库") << "Tfrm_jxc_cg_rk_zhu" << "jxc_cg_rk" << "jxc_cg_yy" << "S01-华东五金" << "付款金额" << "实付";
    QTest::newRow("采购退货") << "Tfrm_jxc_cg_th_zhu" << "jxc_cg_th" << "jxc_cg_yy" << "S01-华东五金" << "收款金额" << "实收";
    QTest::newRow("销售出库") << "Tfrm_jxc_xs_ck_zhu" << "jxc_xs_ck" << "jxc_xs_ss" << kCustomer << "收款金额" << "实收";
    QTest::newRow("销售退货") << "Tfrm_jxc_xs_th_zhu" << "jxc_xs_th" << "jxc_xs_ss" << kCustomer << "付款金额" << "实付";
}

// 1630.00 due, 1625.55 paid: 4.45 written off (163000 − 162555 cents), 1700
// handed over, 74.45 back. A third decimal in 付款金额 or 实付 is refused
// where it was typed, naming that box, and nothing is stored until it is
// put right.
void TestCashExact::computedBoxesAreExactCents()
{
    QFETCH(QString, cls);
    QFETCH(QString, base);
    QFETCH(QString, settlement);
    QFETCH(QString, partner);
    QFETCH(QString, amountName);
    QFETCH(QString, paidName);
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 20000).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the receipt's editor, closed
    auto *e = open_sales(cls);
    QVERIFY(e);
    fill_header(e, partner);
    add_line(e, QStringLiteral("A001"), 163, 10);
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    static const QRegularExpression cents(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x);
        QCOMPARE(x->Edit_ys_je->text(), QStringLiteral("1630"));
        auto typeOver = [&](QLineEdit *box, const QString &text) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
            for (const QChar ch : text) {
                QTest::keyClicks(box, QString(ch));
                for (QLineEdit *computed : { x->Edit_zk_je, x->Edit_zhaoling })
                    QVERIFY2(cents.match(computed->text()).hasMatch(), qPrintable(box->text() + QStringLiteral(" -> ") + computed->text()));
            }
        };
        typeOver(x->Edit_fk_je, QStringLiteral("1625.555"));
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("1625.555"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("4.45"));   // as for 1625.55: no third decimal shown
        m_log->clear();
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Return);
        QCOMPARE(m_log->texts(), QStringList { amountName + QStringLiteral("最多保留2位小数，请重新输入！") });
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_fk_je);
        QTest::keyClick(x->Edit_fk_je, Qt::Key_End);
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Backspace);
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("4.45"));
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_zk_je);
        QTest::keyClick(x->Edit_zk_je, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_shifukuan);

        typeOver(x->Edit_shifukuan, QStringLiteral("1700.505"));
        m_log->clear();
        QTest::keyClick(x->Edit_shifukuan, Qt::Key_Return);   // would confirm: refused first
        QCOMPARE(m_log->texts(), QStringList { paidName + QStringLiteral("最多保留2位小数，请重新输入！") });
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_shifukuan);
        QVERIFY(x->isVisible());
        QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from %1_zhu where dh=?").arg(base), { dh }).toInt(), 0);
        typeOver(x->Edit_shifukuan, QStringLiteral("1700"));
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("74.45"));
        m_log->setAnswers(QStringLiteral("yes"));
        QTest::keyClick(x->Edit_shifukuan, Qt::Key_Return);
        QTRY_VERIFY2(!x->isVisible(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    QCOMPARE(e->bit_en, 1);
    // Stored as typed and computed, to the cent: a settlement line of the
    // document's sign (a return's is negative) and the header's cash figures.
    const int sign = base.endsWith(QLatin1String("_th")) ? -1 : 1;
    QSqlQuery q = m_p->c().exec(QStringLiteral("select M.fk_je*100, M.zk_je*100, Z.shifukuan*100, Z.zhaoling*100 from %1_mx M, %2_zhu Z "
                                               "where M.yw_dh=Z.dh and M.bit_xk=1 and Z.dh=?")
                                    .arg(settlement, base),
                                { dh });
    QVERIFY(q.next());
    QCOMPARE(qRound64(q.value(0).toDouble()), sign * 162555);
    QCOMPARE(qRound64(q.value(1).toDouble()), sign * (163000 - 162555));
    QCOMPARE(qRound64(q.value(2).toDouble()), 170000);
    QCOMPARE(qRound64(q.value(3).toDouble()), 170000 - 162555);
}

QTEST_MAIN(TestCashExact)
#include "tst_cash_exact.moc"
