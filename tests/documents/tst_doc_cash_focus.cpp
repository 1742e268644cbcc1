// The cash dialog (现款) of every goods document that has one opens with the
// focus in 付款金额, its amount selected: the digits the clerk types first
// replace the amount proposed.
#include "DocTestSupport.h"

#include "documents/goods/CashSettleDialog.h"

#include <QLineEdit>

using namespace familytest;

// Runs one check per document class: a saved document with one line, its tb_xk button clicked, and
// the dialog that opens examined from inside a modal handler. The handler passes its findings back
// through two locals, which the test body checks after the click.
class TestDocCashFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_case.start(10); }
    void cleanupTestCase() { m_case.stop(); }
    void cleanup() { close_windows(); }

    void opensInTheAmount_data();
    void opensInTheAmount();

private:
    DocCase m_case;
};

void TestDocCashFocus::opensInTheAmount_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("partner");
    for (const char *cls : { "Tfrm_jxc_cg_rk_zhu", "Tfrm_jxc_xs_ck_zhu", "Tfrm_jxc_xs_th_zhu" }) {
        const QString c = QLatin1String(cls);
        // A class with "_xs_" in its name gets the customer, so only Tfrm_jxc_cg_rk_zhu takes S01.
        QTest::newRow(document_window(c).name)
            << c << (c.contains(QLatin1String("_xs_")) ? salestest::kCustomer : QStringLiteral("S01-华东五金"));
    }
}

void TestDocCashFocus::opensInTheAmount()
{
    QFETCH(QString, cls);
    QFETCH(QString, partner);
    auto *e = open_from_menu<GoodsDocEditor>(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(e);
    e->Action_addExecute();
    fill_header(e, partner);
    add_line(e, QStringLiteral("A001"), 2, 6);
    QVERIFY(e->Action_saveExecute());
    // A disabled button ignores the click below.
    QVERIFY(e->tb_xk && e->tb_xk->isEnabled());

    bool looked = false;
    QString typed;
    on_modal([&](QDialog *d) {
        looked = true;
        auto *amount = d->findChild<QLineEdit *>(QStringLiteral("Edit_fk_je"));
        // A failed check here leaves only the lambda, so typed stays empty.
        QVERIFY(qobject_cast<CashSettleDialog *>(d) && amount);
        QTRY_COMPARE(QApplication::focusWidget(), amount);
        // In an empty box, "5" would result even without a selection.
        QVERIFY(!amount->text().isEmpty());
        QTest::keyClicks(amount, QStringLiteral("5"));
        typed = amount->text();
    });
    QTest::mouseClick(e->tb_xk, Qt::LeftButton);
    QTRY_VERIFY(looked);
    // Had 12 been proposed but not selected, the 5 would join it, as in 125.
    QCOMPARE(typed, QStringLiteral("5"));
}

QTEST_MAIN(TestDocCashFocus)
#include "tst_doc_cash_focus.moc"
