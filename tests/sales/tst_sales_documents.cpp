// The four sales editors driven like an operator: shapes and menu items,
// save / approve / unapprove with the stock effect of each type, the stock
// check of the shipment, the unapproval guards, the cash sale and refund,
// and copying an order into a shipment and a shipment into a return.
#include "SalesTestSupport.h"

#include "core/Tfrm_daohang.h"
#include "core/Tfrm_main.h"
#include "database/Procedures.h"
#include "platform/DateEdit.h"
#include "documents/lists/DocListFilters.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using namespace salestest;

// Drives the sales editors and checks the result in three places: the editor's own state, the
// messages collected in m_log and the rows in the database. Documents are built with open_sales,
// fill_sales_header and add_sales_line, and the editor's actions are then called directly or
// through keys and clicks. A question is answered from m_log, so the answer has to be set before
// the action that asks it. A dialog runs inside the action that opens it, so its handler goes to
// on_modal first, and a flag set by the handler proves afterwards that the dialog really appeared.
class TestSalesDocuments : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuItemsAndShapes();
    void saveApproveUnapprove_data();
    void saveApproveUnapprove();
    void shipmentStockCheck();
    void unapprovalGuards();
    void cashSaleAndRefund();
    void changeIsHandedOverLessPayment();
    void copyOrderIntoShipment();
    void copyShipmentIntoReturn();
    void orderShapesPassTheDeliveryDate_data();
    void orderShapesPassTheDeliveryDate();
    void rightsFollowTheFlags();
    void saveIsOneUnit();
    void pickerFillUsesSalesDefaults();

private:
    // Returns the dialog's window title, or an empty string when no dialog opened. Whether the
    // settlement went through is not returned but compared with expectDone inside the handler. An
    // empty amount leaves the payment box as the dialog filled it.
    QString settle(GoodsDocEditor *e, bool expectDone, const QString &amount = QString());
    // Declared before m_p because members are destroyed in reverse order: even without cleanup()
    // the program would go first and the log after it.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<SalesProgram> m_p;
};

// Qt Test calls this before each test function and also before each data row, so the four rows of
// saveApproveUnapprove each start with a new program and an empty sales table. The log is created
// first and so already exists while the program is being built.
void TestSalesDocuments::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<SalesProgram>();
}

// The reverse of init(): the program is taken down while the log still exists, so a message raised
// during the shutdown still has somewhere to go.
void TestSalesDocuments::cleanup()
{
    m_p.reset();
    m_log.reset();
}

// Opens the four editors through the main menu and compares each with its row of expected values,
// then opens the quotation and the shipment once more for their labels, invoice types and the
// look-up that is refused without a customer.
void TestSalesDocuments::menuItemsAndShapes()
{
    struct Case
    {
        // copyItem is null for the two shapes that have nothing to copy from. fromUtf8 turns the
        // null into an empty string, which equals the QString() used below when the editor has no
        // N4.
        const char *item, *cls, *caption, *copyItem;
        bool cash;
        int columns;
    };
    const QList<Case> cases { { "m_910401", "Tfrm_jxc_xs_bj_zhu", "销售报价", nullptr, false, 27 },
        { "m_910402", "Tfrm_jxc_xs_yd_zhu", "销售订单", nullptr, false, 30 },
        { "m_910403", "Tfrm_jxc_xs_ck_zhu", "销售出库", "选择订单", true, 30 },
        { "m_910404", "Tfrm_jxc_xs_th_zhu", "销售退货", "选择销售单", true, 30 } };
    for (const Case &k : cases) {
        QAction *a = frm_main->menuAction(QLatin1String(k.item));
        QVERIFY2(a && a->isEnabled(), k.item);
        a->trigger();
        // trigger() returns nothing, so the window it opened is fetched by its class name. A null
        // here means that the menu item opened no window of that class.
        auto *e = form_variable<GoodsDocEditor>(QLatin1String(k.cls));
        QVERIFY2(e, k.cls);
        QCOMPARE(e->windowTitle(), QString::fromUtf8(k.caption));
        QCOMPARE(e->DBGridEh1->columnCount(), k.columns);
        QCOMPARE(e->isCommandVisible(e->tb_xk), k.cash);
        if (k.cash)
            QCOMPARE(e->tb_xk->text(), QStringLiteral("现款[&K]")); // a key of its own
        QCOMPARE(e->N4 ? e->N4->text() : QString(), QString::fromUtf8(k.copyItem));
        QStringList labels;
        for (QLabel *l : e->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("客户名称：")));
        e->close();
    }
    // The navigation buttons of the four items follow them.
    if (frm_daohang) {
        int found = 0;
        for (QToolButton *b : frm_daohang->findChildren<QToolButton *>()) {
            const QString item = b->property("menu_item").toString();
            // The prefix has seven characters and the whole name eight, so exactly one character
            // may follow: m_910401 to m_910404 count, while a longer name such as m_9104011 does
            // not. Another item with a single last digit would count too, which is why the check
            // below asks for at least four.
            if (item.startsWith(QLatin1String("m_91040")) && item.size() == 8) {
                ++found;
                QVERIFY2(b->isEnabled(), qPrintable(item));
            }
        }
        QVERIFY(found >= 4);
    }
    // Wording of each shape.
    auto *bj = open_sales(QStringLiteral("Tfrm_jxc_xs_bj_zhu"));
    QStringList labels;
    for (QLabel *l : bj->findChildren<QLabel *>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("送货日期：")) && labels.contains(QStringLiteral("送货地址：")));
    auto *ck = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    labels.clear();
    for (QLabel *l : ck->findChildren<QLabel *>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("收款日期：")));
    // Sales invoice types only, with the sales default.
    QCOMPARE(ck->combox_tid->currentText(), QStringLiteral("销售收据"));
    // findText matches the whole text by default, so 销售收据 does not count as a hit although it
    // contains 收据. The -1 therefore means that the plain type is not offered.
    QCOMPARE(ck->combox_tid->findText(QStringLiteral("收据")), -1);
    // The look-up needs a customer first.
    ck->combox_kid->setEditText(QString());
    // The warehouse is filled in so that the customer is the field found missing.
    ck->combox_ckid->setEditText(QStringLiteral("总仓"));
    ck->Action_rowaddExecute();
    ck->lines()->setField(QStringLiteral("h_code"), QStringLiteral("A001"));
    // Enter starts the look-up from the goods code, so the first column has to be the selected one
    // before the key is sent.
    ck->DBGridEh1->setSelectedColumn(0);
    QTest::keyClick(ck->DBGridEh1, Qt::Key_Return);
    // The status line and the message box report the same refusal, but only the box's text ends in
    // an exclamation mark, so each is compared with its own string.
    QCOMPARE(ck->Panel_err->text(), QStringLiteral("客户不能为空"));
    QVERIFY(m_log->texts().contains(QStringLiteral("客户不能为空！")));
}

// Qt Test finds this function by its name, the test's name plus _data, and runs the test once for
// each row. A new column needs a value in all four rows and a QFETCH of the same type in the test.
void TestSalesDocuments::saveApproveUnapprove_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<double>("stockAfter"); // 10 in stock, 4 on the document
    // False for the quotation and the order, which move no stock; for these two the test also
    // fills in the delivery address.
    QTest::addColumn<bool>("trading");
    QTest::newRow("quotation") << "Tfrm_jxc_xs_bj_zhu"
                               << "XB" << 10.0 << false;
    QTest::newRow("order") << "Tfrm_jxc_xs_yd_zhu"
                           << "XD" << 10.0 << false;
    // Approval takes the 4 pieces off the 10 in stock and leaves 6; for the return below the same
    // 4 are added, giving 14.
    QTest::newRow("shipment") << "Tfrm_jxc_xs_ck_zhu"
                              << "XC" << 6.0 << true;
    QTest::newRow("return") << "Tfrm_jxc_xs_th_zhu"
                            << "XT" << 14.0 << true;
}

// Takes one document through its whole life: saved, approved, unapproved, saved again and deleted.
// The table names come from the editor's description, so the same queries serve all four types.
void TestSalesDocuments::saveApproveUnapprove()
{
    QFETCH(QString, cls);
    QFETCH(QString, prefix);
    QFETCH(double, stockAfter);
    QFETCH(bool, trading);
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    auto *e = open_sales(cls);
    QVERIFY(e);
    const QString table = e->desc().header();
    fill_sales_header(e);
    if (!trading)
        e->edit_jh_dz->setText(QStringLiteral("城东路8号"));
    // The typed price 9 differs from the stored selling price 8, so the h_dj_zl check below shows
    // that the reference comes from the goods and not from what was typed.
    add_sales_line(e, QStringLiteral("A001"), 4, 9);
    // The sales defaults: the unit sold, the selling price as reference.
    QCOMPARE(cell(e->lines(), 0, "jy_h_jldw"), QStringLiteral("个"));
    QCOMPARE(cell(e->lines(), 0, "h_dj_zl"), QStringLiteral("8"));
    QCOMPARE(cell(e->lines(), 0, "ck_name"), QStringLiteral("总仓"));
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    // The number is read only after the save, because the save assigns it.
    const QString dh = e->edit_dh->text();
    QVERIFY2(dh.startsWith(prefix), qPrintable(dh));
    // The header stores the customer's id, not the text of the box, so the expected value is
    // looked up by the code C01.
    QCOMPARE(m_p->scalar(QStringLiteral("select kid from %1 where dh=?").arg(table), { dh }).toInt(),
        m_p->id("zl_qy_kehu", "k_code", QStringLiteral("C01")));
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(e->desc().lines()), { dh }).toInt(),
        1);
    // Rights of a saved document.
    QVERIFY(e->tb_save->isEnabled() && e->tb_bit_en->isEnabled() && e->tb_del->isEnabled());

    // The list comparison below demands that the question is the only message. Anything left over
    // from the save would make it fail, so the log is emptied first.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("真的要审核吗？请确认数据是否正确") });
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(table), { dh }).toInt(), 1);
    // Approval is the step that moves stock. Saving alone is not expected to, and unapproval
    // further down has to bring the figure back to 10 in either direction.
    QCOMPARE(m_p->stock(QStringLiteral("A001")), stockAfter);
    for (QToolButton *b : { e->tb_save, e->tb_del, e->tb_bit_en, e->tb_addrow, e->tb_delrow })
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!e->N_save->isEnabled());
    QVERIFY(e->tb_bit_shf->isEnabled());
    // Enter in 摘要 does not save an approved document.
    m_log->clear();
    e->Edit_zhaiyao->setFocus();
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_Return);
    // The status line may still show the text of the approval, so it is not required to be empty,
    // only not to report a save.
    QVERIFY(e->Panel_err->text() != QStringLiteral("保存成功"));
    // Deleting an approved document is refused.
    QVERIFY(!e->Action_delExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("已审核单据,无法删除,请反审核后再删除！")));

    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    e->tb_bit_shf->click();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("真的要反审核吗？请确认数据是否正确") });
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    QCOMPARE(e->bit_en, 0);
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 10.0);
    QVERIFY(e->tb_save->isEnabled() && e->tb_bit_en->isEnabled());

    // Re-saving keeps the stored date (one of the open month); deleting
    // removes it and shows a new one.
    const QString stored = QDate::currentDate().toString(QStringLiteral("yyyy-MM-01 00:00:01"));
    // The digits in the format are literals, so the stored date is the first of the current month,
    // one second past midnight. It is written straight to the table, behind the editor, so a save
    // that put in the current time instead would show up as a difference.
    m_p->c().execute(QStringLiteral("update %1 set rq=? where dh=?").arg(table), { stored, dh });
    e->lines()->setCurrentRow(0);
    // A changed memo gives the second save something to write in the line.
    e->lines()->setField(QStringLiteral("h_memo"), QStringLiteral("改"));
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select rq from %1 where dh=?").arg(table), { dh }).toString(), stored);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_delExecute());
    QVERIFY(e->edit_dh->text().isEmpty());
    // The whole table is counted, not just this number: the test made a single document, so
    // nothing may remain.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
}

// Approves without saving first, so the save happens inside the approval and must be undone with
// it when the stock check refuses. The limit itself is allowed: with 5 in stock, 3 + 3 = 6 is
// refused, while 3 + 2 = 5 is approved and leaves 0.
void TestSalesDocuments::shipmentStockCheck()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 5).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    add_sales_line(e, QStringLiteral("A001"), 0, 9);
    // A zero quantity stops the save before anything is written.
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("不能录入数量为0的货品，请重新录入"));
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_zhu")).toInt(), 0);

    // Two lines of the same goods are each compared with their sum.
    QVERIFY(type_in_line(e, 0, "jy_h_sl", QStringLiteral("3")));
    add_sales_line(e, QStringLiteral("A001"), 3, 9);
    add_sales_line(e, QStringLiteral("D004"), 9, 50); // not stock-tracked
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!e->Action_enExecute());
    // There is one entry for each short line, and it names the 5 in stock, not the 1 that is
    // missing. Either line alone would fit with its 3 pieces; both are listed because their sum is
    // 6. D004 adds no entry although 9 are sold and none were brought in. The three spaces after
    // each entry belong to the text.
    QCOMPARE(e->Panel_err->text(), QStringLiteral("A001>无>总仓>5库存不够。   A001>无>总仓>5库存不够。   "));
    // The approval question comes before this box in the log, so the last message is the one
    // compared.
    QCOMPARE(m_log->messages().last().text, QStringLiteral("存在库存不够的商品，请重新录入后再审核。"));
    QCOMPARE(m_log->messages().last().icon, QStringLiteral("error"));
    QVERIFY(e->stock_short);
    QCOMPARE(e->bit_en, 0);
    QVERIFY(e->edit_dh->text().isEmpty()); // the save went back with the refused approval
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_zhu")).toInt(), 0);
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 5.0);

    // Exactly the stock passes; the stock falls.
    QVERIFY(type_in_line(e, 1, "jy_h_sl", QStringLiteral("2")));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    // The flag from the refused attempt must not stick: each check sets it anew, or a corrected
    // shipment would still count as short.
    QVERIFY(!e->stock_short);
    QVERIFY(e->edit_dh->text().startsWith(QLatin1String("XC")));
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 0.0);
}

// Puts one obstacle after another in the way of an approved document and expects tb_bit_shfClick
// to return false. In each case the reason is the only message, so these guards answer before the
// confirmation question is asked.
void TestSalesDocuments::unapprovalGuards()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    add_sales_line(e, QStringLiteral("A001"), 2, 9);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    const QString dh = e->edit_dh->text();

    struct Case
    {
        // tearDown takes back what setUp did, so the next case meets its own obstacle alone. text
        // is the single message expected.
        QString setUp, tearDown, text;
    };
    // The updates need no where clause because only one shipment exists at this point. The voucher
    // is tied to the shipment by its number in yw_dh.
    const QList<Case> cases {
        { QStringLiteral("update jxc_xs_ck_zhu set bit_jz=1"), QStringLiteral("update jxc_xs_ck_zhu set bit_jz=0"),
            QStringLiteral("本数据已经结帐，如要操作请进行反结帐。") },
        { QStringLiteral("insert into cpz_zhu(dh,yw_dh) values ('PZ1','%1')").arg(dh),
            QStringLiteral("delete from cpz_zhu"), QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。") },
    };
    for (const Case &k : cases) {
        m_p->c().execute(k.setUp);
        m_log->clear();
        QVERIFY(!e->tb_bit_shfClick());
        QCOMPARE(m_log->texts(), QStringList { k.text });
        QCOMPARE(e->bit_en, 1);
        m_p->c().execute(k.tearDown);
    }
    // A closed period still allows adding and removing grid lines.
    m_p->c().execute(QStringLiteral("update jxc_xs_ck_zhu set bit_jz=1"));
    // Only the editor's flag is changed; the row in the database stays approved and closed.
    // Action_show_qxExecute then sets the commands again from that flag, as for a document that
    // can be edited.
    e->bit_en = 0;
    e->Action_show_qxExecute();
    const int rows = e->lines()->rowCount();
    e->Action_rowaddExecute();
    QCOMPARE(e->lines()->rowCount(), rows + 1);
    e->Action_rowdelExecute();
    m_log->clear();
    // The closed period stops the save, not the work in the grid, so the refusal comes here and
    // not at the two row commands above.
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已经结帐，如要操作请进行反结帐。") });
    m_p->c().execute(QStringLiteral("update jxc_xs_ck_zhu set bit_jz=0"));

    // A cash sale writes a receivable settlement line: unapproval is refused.
    auto *s = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(s);
    add_sales_line(s, QStringLiteral("A001"), 1, 9);
    QVERIFY(s->Action_saveExecute());
    // Settling in cash also approves the document, which is why its unapproval can be tried next.
    // 8 pieces are left after the first shipment, so the stock check does not interfere.
    settle(s, true);
    m_log->clear();
    QVERIFY(!s->tb_bit_shfClick());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据存在应收冲款中使用，请删除应付后才能操作。") });

    // A return whose goods were sold again cannot be unapproved.
    auto *r = open_sales(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
    fill_sales_header(r);
    // No B002 was ever brought in, so the 3 pieces of this return are the whole stock, and
    // whatever is sold afterwards must come from them.
    add_sales_line(r, QStringLiteral("B002"), 3, 15);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->Action_enExecute());
    const QString th = r->edit_dh->text();
    QCOMPARE(m_p->stock(QStringLiteral("B002")), 3.0);
    auto *again = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(again);
    // Selling 2 of the 3 leaves 1. Unapproving the return would take its 3 back out and bring the
    // stock to -2.
    add_sales_line(again, QStringLiteral("B002"), 2, 15);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(again->Action_enExecute());
    m_log->clear();
    QVERIFY(!r->tb_bit_shfClick());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已经被销售，无法反审核。") });
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_th_zhu where dh=?"), { th }).toInt(), 1);
}

// Opens the cash dialog of the editor and confirms it; true when settled.
QString TestSalesDocuments::settle(GoodsDocEditor *e, bool expectDone, const QString &amount)
{
    QString title;
    bool ran = false;
    // The handler is registered before Action_xkExecute because that call does not come back until
    // the dialog is closed. A failed check in the handler leaves only the handler; the test is
    // marked as failed, but settle() still goes on and returns the title.
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x);
        title = x->windowTitle();
        if (!amount.isEmpty()) {
            // The box already holds a proposed amount. Selecting it makes the typed digits replace
            // it instead of being added to it.
            x->Edit_fk_je->selectAll();
            QTest::keyClicks(x->Edit_fk_je, amount);
        }
        m_log->setAnswers(QStringLiteral("yes"));
        QCOMPARE(x->Action_okExecute(), expectDone);
    });
    e->Action_xkExecute();
    if (!ran)
        return QString();
    return title;
}

// Tries to sell 4 pieces with 3 in stock, corrects the quantity to 3 and settles 30 in cash, then
// refunds other goods. It covers both outcomes of the same dialog on one document, so the first
// refusal must leave nothing behind that disturbs the second attempt.
void TestSalesDocuments::cashSaleAndRefund()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 3).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    add_sales_line(e, QStringLiteral("A001"), 4, 10);
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    // One unit more than the stock: the check's box, then the refusal; nothing settled.
    m_log->clear();
    QCOMPARE(settle(e, false), QStringLiteral("现款销售"));
    const QStringList texts = m_log->texts();
    // Other messages may stand between the two, so their positions are compared instead of the
    // whole list. indexOf gives -1 for a missing text; the first condition rules that out for the
    // check, and the second for the refusal as well.
    const int check = texts.indexOf(QStringLiteral("存在库存不够的商品，请重新录入后再审核。"));
    const int refusal = texts.indexOf(QStringLiteral("存在不够库存数量不够的信息，请检测后操作！"));
    QVERIFY2(check >= 0 && refusal > check, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(e->Panel_err->text(), QStringLiteral("A001>无>总仓>3库存不够。   "));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_ck_zhu where dh=?"), { dh }).toInt(), 0);
    // A refused settlement must leave no line behind, so the whole settlement table is expected to
    // be empty.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ss_mx")).toInt(), 0);
    // Corrected and saved: the next check starts afresh and the sale settles.
    QVERIFY(type_in_line(e, 0, "jy_h_sl", QStringLiteral("3")));
    QVERIFY(e->Action_saveExecute());
    bool surface = false;
    on_modal([&](QDialog *d) {
        surface = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        // The text is set by the program and not typed, and the change stays at 0 until the
        // write-off box is clicked: 40 handed over less 30 due gives 10. Typed keys update it at
        // once, as changeIsHandedOverLessPayment shows.
        x->Edit_shifukuan->setText(QStringLiteral("40"));
        QTest::mouseClick(x, Qt::LeftButton, {}, QPoint(2, 2)); // the surface: nothing is recomputed
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("0"));
        QTest::mouseClick(x->Edit_zk_je, Qt::LeftButton); // the write-off box: the change follows
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("10"));
    });
    // The handler looks at the boxes and never confirms, so this round settles nothing and the
    // dialog can be opened again for the real sale.
    e->Action_xkExecute();
    QVERIFY(surface);
    // 30 is due and 25 is typed, so the dialog itself works out the remaining 5 as the write-off.
    // The two queries below find both amounts in the settlement line.
    QCOMPARE(settle(e, true, QStringLiteral("25")), QStringLiteral("现款销售"));
    QCOMPARE(e->bit_en, 1);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("现款销售成功")); // not the shortage it showed before
    QVERIFY(!e->tb_save->isEnabled());
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_ck_zhu where dh=?"), { dh }).toInt(), 1);
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 0.0);
    QCOMPARE(
        m_p->scalar(QStringLiteral("select fk_je from jxc_xs_ss_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        25.0);
    QCOMPARE(
        m_p->scalar(QStringLiteral("select zk_je from jxc_xs_ss_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        5.0);

    // The refund needs no stock and pays the customer back.
    auto *r = open_sales(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
    fill_sales_header(r);
    add_sales_line(r, QStringLiteral("B002"), 2, 7);
    QVERIFY(r->Action_saveExecute());
    const QString th = r->edit_dh->text();
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        // The cast gives null for any other class, so it proves that a return opens its own refund
        // dialog.
        auto *x = qobject_cast<Tfrm_jxc_xs_th_xk *>(d);
        QVERIFY(x);
        QCOMPARE(x->windowTitle(), QStringLiteral("现款销售退货"));
        QStringList labels;
        for (QLabel *l : x->findChildren<QLabel *>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("付款金额：")) && labels.contains(QStringLiteral("客户名称：")));
        // 2 pieces at 7 make 14, and the payment box starts with the full amount due. With 20
        // handed over the change is therefore 6.
        QCOMPARE(x->Edit_ys_je->text(), QStringLiteral("14"));
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("14"));
        // A click into the write-off box recomputes the change.
        x->Edit_shifukuan->setText(QStringLiteral("20"));
        QTest::mouseClick(x->Edit_zk_je, Qt::LeftButton);
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("6"));
        m_log->setAnswers(QStringLiteral("yes"));
        QVERIFY(x->Action_okExecute());
    });
    r->Action_xkExecute();
    QVERIFY(ran);
    QCOMPARE(r->bit_en, 1);
    QCOMPARE(r->Panel_err->text(), QStringLiteral("现款销售退货成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_th_zhu where dh=?"), { th }).toInt(), 1);
    QCOMPARE(m_p->stock(QStringLiteral("B002")), 2.0);
    // The refund's line goes into the same settlement table as the sale's, told apart only by the
    // document number in yw_dh.
    QCOMPARE(
        m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ss_mx where yw_dh=? and bit_xk=1"), { th }).toInt(), 1);
}

// 找零 is what the customer handed over less what the sale takes: due 360,
// 350 received and 10 written off, 400 handed over gives 50 back (the
// write-off is not taken off twice).
void TestSalesDocuments::changeIsHandedOverLessPayment()
{
    // 36 pieces at 10 make the 360 due, and the stock covers exactly that quantity, so the sale
    // can be approved by the settlement.
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 36).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    add_sales_line(e, QStringLiteral("A001"), 36, 10);
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x);
        QCOMPARE(x->Edit_ys_je->text(), QStringLiteral("360"));
        // Each amount box's text selected with the keys and typed over.
        QTest::mouseClick(x->Edit_fk_je, Qt::LeftButton);
        // End followed by Shift+Home selects the whole text wherever the click placed the cursor,
        // so the digits typed next replace it.
        QTest::keyClick(x->Edit_fk_je, Qt::Key_End);
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(x->Edit_fk_je, QStringLiteral("350"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("10"));
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Return);
        // The focus may move only once events have been processed, so it is polled. The next key
        // must not be sent before the right box has it.
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_zk_je);
        QTest::keyClick(x->Edit_zk_je, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_shifukuan);
        QTest::keyClick(x->Edit_shifukuan, Qt::Key_End);
        QTest::keyClick(x->Edit_shifukuan, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(x->Edit_shifukuan, QStringLiteral("400"));
        // 400 less the 350 received. Taking the 10 written off as well would give 40.
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("50"));
        m_log->setAnswers(QStringLiteral("yes"));
        QTest::mouseClick(x->BitBtn1, Qt::LeftButton);
        QTRY_VERIFY(!x->isVisible());
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_ck_zhu where dh=?"), { dh }).toInt(), 1);
    // Stored as shown: 400 handed over, 50 back, 350 received and 10 written off.
    QCOMPARE(m_p->scalar(QStringLiteral("select shifukuan from jxc_xs_ck_zhu where dh=?"), { dh }).toDouble(), 400.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select zhaoling from jxc_xs_ck_zhu where dh=?"), { dh }).toDouble(), 50.0);
    // The header keeps the cash that changed hands, 400 and 50, while the settlement line keeps
    // what clears the debt: 350 and 10, together the 360 due.
    QCOMPARE(m_p->scalar(QStringLiteral("select fk_je from jxc_xs_ss_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        350.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select zk_je from jxc_xs_ss_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        10.0);
}

// Copies an order into an editor that is showing a stored shipment of another customer with other
// goods, so that anything left over from the old document would be noticed. The copy has to become
// a new document, with each line pointing back to the order.
void TestSalesDocuments::copyOrderIntoShipment()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 20).isEmpty());
    auto *o = open_sales(QStringLiteral("Tfrm_jxc_xs_yd_zhu"));
    fill_sales_header(o);
    o->edit_lxr->setText(QStringLiteral("王经理"));
    o->edit_tel->setText(QStringLiteral("555-0101"));
    o->edit_jh_dz->setText(QStringLiteral("城东路8号"));
    o->dtp_jh_rq->setDate(QDate(2027, 3, 9));
    add_sales_line(o, QStringLiteral("A001"), 6, 9);
    QCOMPARE(cell(o->lines(), 0, "T_lv"), QStringLiteral("0"));
    QVERIFY(o->Action_saveExecute());
    const QString yd = o->edit_dh->text();
    QVERIFY(yd.startsWith(QLatin1String("XD")));

    // A stored shipment is shown when the order is copied: it stays as stored.
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e, QStringLiteral("C02-西城超市"));
    add_sales_line(e, QStringLiteral("B002"), 1, 15);
    QVERIFY(e->Action_saveExecute());
    const QString stored = e->edit_dh->text();
    // Without a customer the action asks for one and opens no selection, so the dialog handler is
    // registered only after this attempt.
    e->combox_kid->setEditText(QString());
    m_log->clear();
    e->Action_lk_dhExecute();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("请选择客户后再选择订单。") });
    // Part of the name is enough to open the selection. The copy then replaces it with the
    // customer's full text, which is compared below.
    e->combox_kid->setEditText(QStringLiteral("城东"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *p = qobject_cast<Tfrm_jxc_xs_ck_yddh *>(d);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("销售订单选择"));
        QVERIFY(p->findChild<QToolButton *>(QStringLiteral("tb_ok")));
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        // The lines are loaded for the current row of the upper grid, so a row has to be made
        // current before Action_mx_selectExecute.
        p->DBGridEh_zhu->setCurrentIndex(p->DBGridEh_zhu->model()->index(0, 0));
        p->Action_mx_selectExecute();
        QCOMPARE(p->DBGridEh_mx->dataset()->rowCount(), 1);
        p->Action_okExecute();
    });
    e->Action_lk_dhExecute();
    QVERIFY(ran);
    // The number of the shipment shown before must be gone. The save below then assigns a new one
    // instead of writing over the stored document.
    QVERIFY(e->edit_dh->text().isEmpty());
    QVERIFY(e->Edit_old_dh->text().isEmpty());
    QCOMPARE(e->bit_en, 0);
    QCOMPARE(e->combox_kid->currentText(), kCustomer);
    QCOMPARE(e->edit_lxr->text(), QStringLiteral("王经理"));
    QCOMPARE(e->edit_tel->text(), QStringLiteral("555-0101"));
    QCOMPARE(e->combox_ckid->currentText(), QStringLiteral("总仓"));
    QCOMPARE(e->dtp_fk_rq->isoText(), QStringLiteral("2027-03-09")); // the order's delivery date
    QVERIFY(e->edit_fp_no->text().isEmpty());
    QCOMPARE(e->combox_tid->currentText(), QStringLiteral("销售收据"));
    QCOMPARE(e->lines()->rowCount(), 1);
    QCOMPARE(cell(e->lines(), 0, "old_dh"), yd);
    QVERIFY(e->Action_saveExecute());
    const QString xc = e->edit_dh->text();
    QVERIFY(xc.startsWith(QLatin1String("XC")) && xc != stored);
    QCOMPARE(m_p->scalar(QStringLiteral("select old_dh from jxc_xs_ck_mx where dh=?"), { xc }).toString(), yd);
    // old_sl holds the quantity of the order line that was copied, here 6.
    QCOMPARE(m_p->scalar(QStringLiteral("select old_sl from jxc_xs_ck_mx where dh=?"), { xc }).toDouble(), 6.0);
    // The shipment shown before still has its own line.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_mx where dh=?"), { stored }).toInt(), 1);
}

// Ships 5 of 20 pieces, copies that shipment into a return and approves it, then tries to
// unapprove the shipment. The reference from the return's line is what blocks this last step.
void TestSalesDocuments::copyShipmentIntoReturn()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 20).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    e->edit_fp_no->setText(QStringLiteral("FP-77"));
    e->dtp_fk_rq->setDate(QDate(2027, 2, 1));
    add_sales_line(e, QStringLiteral("A001"), 5, 9);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    const QString xc = e->edit_dh->text();

    auto *r = open_sales(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
    r->combox_kid->setEditText(QString());
    m_log->clear();
    r->Action_lk_dhExecute();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("请选择客户后再选择订单。") });
    fill_sales_header(r);
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *p = qobject_cast<Tfrm_jxc_xs_th_ckdh *>(d);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("销售出库单选择"));
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        QCOMPARE(p->DBGridEh_zhu->columnCount(), 19);
        // The contact filter matches the invoice number.
        p->filters->Edit_lx_info->setText(QStringLiteral("FP-77"));
        p->Action_selectExecute();
        // Only one shipment exists, so the count is 1 before and after filtering. A filter that
        // passed over the invoice number would leave the list empty.
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        p->DBGridEh_zhu->setCurrentIndex(p->DBGridEh_zhu->model()->index(0, 0));
        // Unlike the order copy above, the lines are not loaded beforehand; confirming with a
        // current row still brings them across.
        p->Action_okExecute();
    });
    r->Action_lk_dhExecute();
    QVERIFY(ran);
    QCOMPARE(r->edit_fp_no->text(), QStringLiteral("FP-77"));
    QCOMPARE(r->dtp_fk_rq->isoText(), QStringLiteral("2027-02-01"));
    QCOMPARE(cell(r->lines(), 0, "old_dh"), xc);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->Action_enExecute());
    const QString th = r->edit_dh->text();
    QVERIFY(th.startsWith(QLatin1String("XT")));
    QCOMPARE(m_p->scalar(QStringLiteral("select old_dh from jxc_xs_th_mx where dh=?"), { th }).toString(), xc);
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 20.0); // 20 in, 5 out, 5 back

    // The shipment stays approved while the approved return names it: the
    // procedure's refusal reaches the status line as other refusals do.
    m_log->setAnswers(QStringLiteral("yes"));
    // The answer is set to yes because this refusal comes from the approval procedure, after the
    // question. The guards in unapprovalGuards stop before the question and use a message box
    // instead.
    QTest::mouseClick(e->tb_bit_shf, Qt::LeftButton);
    QTRY_VERIFY(e->Panel_err->text().startsWith(QStringLiteral("反审核失败")));
    // The reason names the return that blocks the shipment, so the expected text is built with the
    // number stored in th.
    QVERIFY2(e->Panel_err->text().contains(QStringLiteral("本数据已被已审核的退货单%1引用，请反审核该退货单后才能操作。").arg(th)),
        qPrintable(e->Panel_err->text()));
    QCOMPARE(e->bit_en, 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_ck_zhu where dh=?"), { xc }).toInt(), 1);
    QCOMPARE(m_p->stock(QStringLiteral("A001")), 20.0);
}

void TestSalesDocuments::orderShapesPassTheDeliveryDate_data()
{
    QTest::addColumn<QString>("cls");
    QTest::newRow("quotation") << "Tfrm_jxc_xs_bj_zhu";
    QTest::newRow("order") << "Tfrm_jxc_xs_yd_zhu";
}

// Follows the delivery date from the editor into the saved header and on into the approval and
// unapproval procedures. What the procedures receive is seen by wrapping them in a recording
// function that still calls the original.
void TestSalesDocuments::orderShapesPassTheDeliveryDate()
{
    QFETCH(QString, cls);
    auto *e = open_sales(cls);
    const QString header = e->desc().header();
    fill_sales_header(e);
    e->dtp_jh_rq->setDate(QDate(2027, 4, 2));
    e->edit_jh_dz->setText(QStringLiteral("西路3号"));
    add_sales_line(e, QStringLiteral("B002"), 0, 15); // a zero quantity is saved
    QCOMPARE(cell(e->lines(), 0, "T_lv"), QStringLiteral("0"));
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    QCOMPARE(m_p->scalar(QStringLiteral("select jh_dz from %1 where dh=?").arg(header), { dh }).toString(),
        QStringLiteral("西路3号"));
    // left(10) keeps the date part, 2027-04-02, and drops a time that may follow it.
    QCOMPARE(m_p->scalar(QStringLiteral("select jh_rq from %1 where dh=?").arg(header), { dh }).toString().left(10),
        QStringLiteral("2027-04-02"));
    // Approval and unapproval hand the procedures the delivery date.
    QVariantList seen;
    // Copies the registered procedure before replacing it, since registering under the same name
    // takes its place. The wrapper holds the original by value because it lives on after this
    // helper returns, but it writes to the test's local seen by reference. The original is
    // returned so that it can be registered again.
    auto spy = [&](const QString &name) {
        const db::ProcedureFn original = *db::find_procedure(name);
        db::register_procedure(name, [&seen, original](db::Connection &c, const QVariantList &a) {
            seen = a;
            return original(c, a);
        });
        return original;
    };
    // The procedures are named after the header table: _en approves and _en_f takes the approval
    // back.
    const QString en = header + QStringLiteral("_en"), enf = header + QStringLiteral("_en_f");
    const db::ProcedureFn enOriginal = spy(en), enfOriginal = spy(enf);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.value(2).toString().left(10), QStringLiteral("2027-04-02"));
    // Both wrappers write to the same list, so it is emptied; otherwise the approval's arguments
    // could pass for those of the unapproval.
    seen.clear();
    // The editor tests nothing before its question; a refusal of the
    // database (a voucher here) shows the failure text and the reason.
    m_p->c().execute(QStringLiteral("insert into cpz_zhu(dh,yw_dh) values ('PZ9',?)"), { dh });
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    e->tb_bit_shf->click();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("真的要反审核吗？请确认数据是否正确") });
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核失败,请重新操作（原因：本数据已生成凭证，请删除凭证后才能操作。）"));
    QCOMPARE(e->bit_en, 1);
    m_p->c().execute(QStringLiteral("delete from cpz_zhu"));
    // The wrapper notes the arguments before it calls the original, so even a refused attempt can
    // leave them here. Clearing makes the check below apply to the attempt that succeeds.
    seen.clear();
    m_log->setAnswers(QStringLiteral("yes"));
    e->tb_bit_shf->click();
    // The registry does not belong to the fixture, and the wrappers refer to a local variable of
    // this test, so the originals go back before the remaining checks.
    db::register_procedure(en, enOriginal);
    db::register_procedure(enf, enfOriginal);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.value(2).toString().left(10), QStringLiteral("2027-04-02"));
    QCOMPARE(e->bit_en, 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(header), { dh }).toInt(), 0);
}

// Switches off one right after another and looks at the same saved shipment each time. The rights
// are global flags, so each part calls Action_show_qxExecute to apply the change to the open
// editor.
void TestSalesDocuments::rightsFollowTheFlags()
{
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    // D004 is not stock-tracked, so the approval at the end passes without any goods being brought
    // in.
    add_sales_line(e, QStringLiteral("D004"), 1, 50);
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();

    // Without the approval right: 审核 is disabled and the cash sale cannot settle.
    right_sh = false;
    e->Action_show_qxExecute();
    QVERIFY(!e->tb_bit_en->isEnabled());
    QVERIFY(e->tb_xk->isEnabled()); // 现款 itself is never disabled
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x && !x->BitBtn1->isEnabled());
        // The action is called directly as well, because a disabled button alone would not prove
        // that the right is tested when the settlement runs.
        QVERIFY(!x->Action_okExecute());
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_xs_ck_zhu where dh=?"), { dh }).toInt(), 0);
    // Given back before the next part, so that only the edit right is missing there.
    right_sh = true;

    // Without the edit right nothing saves, not even Enter in 摘要.
    right_edit = false;
    e->Action_show_qxExecute();
    QVERIFY(!e->tb_save->isEnabled() && !e->tb_del->isEnabled() && !e->N_save->isEnabled());
    // Emptied so that any text found after Enter must come from that key.
    e->Panel_err->clear();
    e->Edit_zhaiyao->setText(QStringLiteral("不应保存"));
    e->Edit_zhaiyao->setFocus();
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_Return);
    QVERIFY(e->Panel_err->text().isEmpty());
    QVERIFY(m_p->scalar(QStringLiteral("select zhaiyao from jxc_xs_ck_zhu where dh=?"), { dh }).toString().isEmpty());
    right_edit = true;

    // Without the unapproval right 反审核 is hidden and stays hidden.
    right_shf = false;
    e->Action_show_qxExecute();
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));
    m_log->setAnswers(QStringLiteral("yes"));
    // Approval is the point at which tb_bit_shf becomes usable, as saveApproveUnapprove shows, so
    // its visibility is tested again after it.
    QVERIFY(e->Action_enExecute());
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));
    // Approved: 现款 and 选择订单 stay available.
    QVERIFY(e->tb_xk->isEnabled() && e->N4->isEnabled());
}

// Lets the third of three lines fail and expects the first two and the header to vanish with it.
// No stock is brought in because saving, unlike approving, does not compare quantities with the
// stock.
void TestSalesDocuments::saveIsOneUnit()
{
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    add_sales_line(e, QStringLiteral("A001"), 1, 9);
    add_sales_line(e, QStringLiteral("B002"), 2, 15);
    add_sales_line(e, QStringLiteral("D004"), 3, 50);
    // The third line's save is refused by the database.
    const QString name = QStringLiteral("jxc_xs_ck_save");
    const db::ProcedureFn original = *db::find_procedure(name);
    db::register_procedure(name, [original](db::Connection &c, const QVariantList &a) {
        // The third argument is the goods id. Only the D004 line is refused; the other two reach
        // the original procedure, so there is written data to take back.
        if (a.value(2).toInt() == c.scalar(QStringLiteral("select autoid from zl_hp where h_code='D004'")).toInt())
            throw db::ProcedureError(QStringLiteral("refused"));
        return original(c, a);
    });
    const bool saved = e->Action_saveExecute();
    // The result is kept in a variable and the original is registered again before the first
    // check, because a failed QVERIFY leaves the function at once and would leave the replacement
    // in place.
    db::register_procedure(name, original);
    QVERIFY(!saved);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存失败（原因：refused）"));
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_zhu")).toInt(), 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_mx")).toInt(), 0);
    // Saved again: one number, three lines.
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_xs_ck_mx where dh=?"), { e->edit_dh->text() }).toInt(),
        3);
}

// Picks goods through the picker window instead of typing the code and checks which values the
// line receives. Without PURCH_TEST_MASTERDATA the test is reported as skipped, not as passed.
void TestSalesDocuments::pickerFillUsesSalesDefaults()
{
#ifdef PURCH_TEST_MASTERDATA
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_yd_zhu"));
    e->combox_kid->setEditText(kCustomer);
    e->combox_ckid->setEditText(QString());
    // Differs from the main warehouse used elsewhere, so the line can have got this name only from
    // the sales default while the header's warehouse is empty.
    default_xs_ckname = QStringLiteral("二号仓");
    e->Action_rowaddExecute();
    e->Action_lk_hpExecute();
    QWidget *picker = form_variable(QStringLiteral("Tfrm_zl_hp_return"));
    QVERIFY(picker);
    // Gives the picker a chance to handle its pending events before its grid is read.
    QCoreApplication::processEvents();
    auto *pickGrid = picker->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(pickGrid);
    db::Dataset *pl = pickGrid->dataset();
    int row = -1;
    for (int r = 0; r < pl->rowCount(); ++r)
        if (pl->value(r, QStringLiteral("h_code")).toString() == QLatin1String("A001"))
            row = r;
    QVERIFY(row >= 0);
    // The double-click slot is called without arguments, so the chosen goods have to be the
    // current row beforehand.
    pickGrid->setCurrentIndex(pickGrid->model()->index(row, 0));
    // The picker is known here only as a QWidget, so the slot is called by name. A wrong name
    // would not stop the compiler; it would show only in the checks below.
    QMetaObject::invokeMethod(picker, "DBGridEh1DblClick");
    db::Dataset *l = e->lines();
    QCOMPARE(cell(l, 0, "h_code"), QStringLiteral("A001"));
    QCOMPARE(cell(l, 0, "jy_h_jldw"), QStringLiteral("个")); // the unit sold
    QCOMPARE(cell(l, 0, "h_dj_zl"), QStringLiteral("8")); // the selling price
    QCOMPARE(cell(l, 0, "ck_name"), QStringLiteral("二号仓")); // no header warehouse: the sales default
    QCOMPARE(cell(l, 0, "jy_h_dj"), QStringLiteral("0")); // never sold: price 0, discount 100
    QCOMPARE(cell(l, 0, "zk_bl"), QStringLiteral("100"));
    QCOMPARE(cell(l, 0, "T_lv"), QStringLiteral("0"));
#else
    QSKIP("the goods picker is not built");
#endif
}

// Supplies main(). The include after it brings in the output of moc, needed because the Q_OBJECT
// class is declared in this .cpp and not in a header.
QTEST_MAIN(TestSalesDocuments)
#include "tst_sales_documents.moc"
