// The purchase return (stock check on approval and cash settlement, copy
// of a receipt) and the purchase order (order shape: delivery fields, no
// guards on unapproval); the menu items of the three editors.
#include "PurchTestSupport.h"

#include "core/Tfrm_daohang.h"
#include "core/Tfrm_main.h"
#include "database/Procedures.h"
#include "platform/DateEdit.h"
#include "purchasing/PurchaseOrder.h"
#include "purchasing/PurchaseReceipt.h"
#include "purchasing/PurchaseReturn.h"
#include "documents/lists/DocListFilters.h"

#include "common/ChineseText.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QPushButton>

using namespace purchtest;

namespace {
// The document printed to PDF through its shipped template, as text.
QString printed(GoodsDocEditor *e)
{
    // The file name depends only on desc().base, so two prints of the same kind of document share
    // one path in the temp folder. The text is therefore read back straight after the export.
    const QString pdf = QDir::tempPath() + QStringLiteral("/purch-%1.pdf").arg(e->desc().base);
    if (!e->exportPdf(pdf))
        return QString();
    QProcess p;
    // The "-" sends the text to standard output and -layout keeps the columns side by side. If
    // pdftotext cannot be started the output is empty, and the callers' contains() checks fail.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// QtTest calls init() before and cleanup() after each test slot, so every test begins with a new
// Program and an empty log and none relies on documents made by another.
class TestPurchReturnOrder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuItemsEnabled();
    void returnRefusedForLackOfStock();
    void returnCashChecksStockAfresh();
    void copyReceiptIntoReturn();
    void returnUnapprovalHasNoBatchGuard();
    void orderShape();

private:
    // Returns the number of the approved receipt, or an empty string if approval was refused. The
    // tests use it to put goods in stock before returning them.
    QString approvedReceipt(const QString &code, double qty, double price, const QString &fpNo = QString());
    Tfrm_jxc_cg_th_zhu *returnEditor() { return open_editor<Tfrm_jxc_cg_th_zhu>(QStringLiteral("Tfrm_jxc_cg_th_zhu")); }
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestPurchReturnOrder::init()
{
    // The log is created before the Program and released after it, so it is there for the whole
    // life of the Program, start and shutdown included.
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
}

void TestPurchReturnOrder::cleanup()
{
    m_p.reset();
    m_log.reset();
}

QString TestPurchReturnOrder::approvedReceipt(const QString &code, double qty, double price, const QString &fpNo)
{
    auto *e = open_editor<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    e->Action_addExecute();
    fill_header(e);
    // With the default argument fpNo is a null string, which leaves the invoice box empty.
    e->edit_fp_no->setText(fpNo);
    add_line(e, code, qty, price);
    // The answer has to be waiting before the action runs, because the question is asked inside
    // the call.
    m_log->setAnswers(QStringLiteral("yes"));
    // There is no separate save: approving an unsaved document also stores it and gives it a
    // number, which is why edit_dh can be read just below.
    if (!e->Action_enExecute())
        return QString();
    const QString dh = e->edit_dh->text();
    e->close();
    return dh;
}

void TestPurchReturnOrder::menuItemsEnabled()
{
    for (const char *item : { "m_910301", "m_910302", "m_910303" }) {
        QAction *a = frm_main->menuAction(QLatin1String(item));
        QVERIFY2(a && a->isEnabled(), item);
    }
    frm_main->menuAction(QStringLiteral("m_910303"))->trigger();
    auto *e = form_variable<Tfrm_jxc_cg_th_zhu>(QStringLiteral("Tfrm_jxc_cg_th_zhu"));
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("采购退货"));
    // The ampersand makes K the shortcut letter of the button.
    QCOMPARE(e->tb_xk->text(), QStringLiteral("现款[&K]")); // a key of its own
    QVERIFY(e->N4 && e->N4->text() == QStringLiteral("选择入库单"));
    // The stock report is not there yet: 查看库存 says so.
    e->Action_lk_kcExecute();
    QVERIFY(m_log->texts().contains(QStringLiteral("此功能尚未提供")));
    e->close();
    // Pending deleteLater() calls are carried out here, since the test does not return to the
    // event loop by itself. An editor still waiting for deletion could otherwise satisfy the
    // form_variable() check at the end of this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The navigation buttons of the three items follow them and open their editors.
    Tfrm_daohang *nav = Tfrm_daohang::open(frm_main);
    QVERIFY(nav);
    for (const char *button : { "SpeedButton17", "SpeedButton1", "SpeedButton2" }) {
        auto *b = nav->findChild<QToolButton *>(QLatin1String(button));
        QVERIFY2(b && b->isEnabled(), button);
    }
    // The buttons map to the editors in this order: SpeedButton17 the order, SpeedButton1 the
    // receipt, SpeedButton2 the return.
    nav->runButton(QStringLiteral("SpeedButton17"));
    QVERIFY(form_variable<Tfrm_jxc_cg_yd_zhu>(QStringLiteral("Tfrm_jxc_cg_yd_zhu")));
    nav->runButton(QStringLiteral("SpeedButton1"));
    QVERIFY(form_variable<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu")));
    nav->runButton(QStringLiteral("SpeedButton2"));
    QVERIFY(form_variable<Tfrm_jxc_cg_th_zhu>(QStringLiteral("Tfrm_jxc_cg_th_zhu")));
}

void TestPurchReturnOrder::returnRefusedForLackOfStock()
{
    // One entered unit of A001 is 12 in stock, so a quantity of 2 gives 2 x 12 = 24. The limits
    // below follow from this.
    QVERIFY(!approvedReceipt(QStringLiteral("A001"), 2, 60).isEmpty()); // 24 in stock
    auto *r = returnEditor();
    fill_header(r);
    add_line(r, QStringLiteral("A001"), 3, 60); // 36 > 24
    add_line(r, QStringLiteral("D004"), 5, 50); // not stock-tracked: never short
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!r->Action_enExecute());
    // The panel names the short line with the quantity on hand (24), not the quantity asked for
    // (36). D004 is missing from the text because it is not checked.
    QCOMPARE(r->Panel_err->text(), QStringLiteral("A001>无>总仓>24库存不够。   "));
    QCOMPARE(m_log->messages().last().text, QStringLiteral("存在库存不够的商品，请重新录入后再审核。"));
    QCOMPARE(m_log->messages().last().icon, QStringLiteral("error"));
    QVERIFY(r->stock_short);
    QCOMPARE(r->bit_en, 0);
    // Nothing was stored: the save went back with the refused approval.
    QVERIFY(r->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_th_zhu")).toInt(), 0);
    // A stored return within the stock, then raised on the screen past it:
    // the check covers the quantity shown, and the stored lines stay as they were.
    QVERIFY(type_in_line(r, 0, "jy_h_sl", QStringLiteral("1")));
    QVERIFY(r->Action_saveExecute());
    const QString stored = r->edit_dh->text();
    // The new quantity is on the screen only; there is no save before the approval, so a check of
    // the stored 12 would wrongly pass.
    QVERIFY(type_in_line(r, 0, "jy_h_sl", QStringLiteral("3")));
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!r->Action_enExecute());
    QCOMPARE(r->Panel_err->text(), QStringLiteral("A001>无>总仓>24库存不够。   "));
    QCOMPARE(r->edit_dh->text(), stored);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_th_zhu where dh=?"), { stored }).toInt(), 0);
    // h_sl is kept in the small unit: 12 is the saved quantity of 1, whereas 36 would mean that
    // the refused approval had left its own save behind.
    QCOMPARE(m_p->scalar(QStringLiteral("select h_sl from jxc_cg_th_mx M join zl_hp H on H.autoid=M.hid "
                                        "where M.dh=? and H.h_code='A001'"),
                 { stored })
                 .toDouble(),
        12.0);
    // Exactly the stock passes.
    QVERIFY(type_in_line(r, 0, "jy_h_sl", QStringLiteral("2")));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->Action_enExecute());
    QCOMPARE(r->edit_dh->text(), stored);
    QVERIFY(!r->stock_short);
    QVERIFY(r->edit_dh->text().startsWith(QLatin1String("CT")));
    // Once 24 - 24 leaves nothing, the stock view has no row for A001 at all, so the test counts
    // rows instead of reading a quantity of zero.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from vjxc_kucun_zhu where h_code='A001'")).toInt(), 0);
}

void TestPurchReturnOrder::returnCashChecksStockAfresh()
{
    QVERIFY(!approvedReceipt(QStringLiteral("B002"), 5, 10).isEmpty());
    auto *r = returnEditor();
    fill_header(r);
    add_line(r, QStringLiteral("B002"), 6, 10);
    // Saving accepts 6 although only 5 are in stock. The stock is checked on approval and on cash
    // settlement, not on save.
    QVERIFY(r->Action_saveExecute());
    const QString dh = r->edit_dh->text();
    // Runs one cash settlement and compares its result with expectDone. A QVERIFY inside the
    // handler leaves just the handler, so ran is tested outside to catch a dialog that never
    // opened.
    auto settle = [&](bool expectDone) {
        bool ran = false;
        // The handler is registered before the action, because Action_xkExecute() does not come
        // back until the dialog is finished.
        on_modal([&](QDialog *d) {
            ran = true;
            auto *x = qobject_cast<Tfrm_jxc_cg_th_xk *>(d);
            QVERIFY(x);
            QCOMPARE(x->windowTitle(), QStringLiteral("现款退货"));
            m_log->setAnswers(QStringLiteral("yes"));
            QCOMPARE(x->Action_okExecute(), expectDone);
        });
        r->Action_xkExecute();
        QVERIFY(ran);
    };
    m_log->clear();
    settle(false);
    QVERIFY(m_log->texts().contains(QStringLiteral("存在库存不够的商品，请重新录入后再审核。")));
    QVERIFY(r->stock_short);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_th_zhu where dh=?"), { dh }).toInt(), 0);
    // Corrected and saved: the next check starts afresh and settles.
    QVERIFY(type_in_line(r, 0, "jy_h_sl", QStringLiteral("4")));
    QVERIFY(r->Action_saveExecute());
    settle(true);
    QVERIFY(!r->stock_short);
    QCOMPARE(r->bit_en, 1);
    QCOMPARE(r->Panel_err->text(), QStringLiteral("现款退货成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_th_zhu where dh=?"), { dh }).toInt(), 1);
    // 5 received less 4 returned leaves 1.
    QCOMPARE(m_p->scalar(QStringLiteral("select kc_sl from vjxc_kucun_zhu where h_code='B002'")).toDouble(), 1.0);
    // A cash settlement approves the return and also writes one payment row marked bit_xk=1 that
    // refers to it by yw_dh.
    QCOMPARE(
        m_p->scalar(QStringLiteral("select count(*) from jxc_cg_yy_mx where yw_dh=? and bit_xk=1"), { dh }).toInt(), 1);
    // Opened again, the dialog shows the money paid back as a positive amount.
    bool reopened = false;
    on_modal([&](QDialog *d) {
        reopened = true;
        auto *x = qobject_cast<Tfrm_jxc_cg_th_xk *>(d);
        QVERIFY(x);
        // 4 x 10 = 40, shown without a minus sign. The confirm button is disabled, so a settled
        // return cannot be settled twice.
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("40"));
        QVERIFY(!x->BitBtn1->isEnabled());
    });
    r->Action_xkExecute();
    QVERIFY(reopened);
}

void TestPurchReturnOrder::copyReceiptIntoReturn()
{
    const QString rk = approvedReceipt(QStringLiteral("A001"), 1, 60, QStringLiteral("FP-9"));
    auto *r = returnEditor();
    // With no supplier the action stops at a message. No dialog handler is registered for this
    // call, as no dialog may open.
    r->combox_kid->setEditText(QString());
    r->Action_lk_dhExecute();
    QVERIFY(m_log->texts().contains(QStringLiteral("请选择供应商后再选择入库单。")));
    fill_header(r);
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *p = qobject_cast<Tfrm_jxc_cg_th_rkdh *>(d);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("采购入库单据选择"));
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        // The contact filter matches the invoice number.
        p->filters->Edit_lx_info->setText(QStringLiteral("FP-9"));
        p->Action_selectExecute();
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        // The current row of the upper grid decides which receipt is copied when the dialog is
        // confirmed.
        p->DBGridEh_zhu->setCurrentIndex(p->DBGridEh_zhu->model()->index(0, 0));
        p->Action_okExecute();
    });
    r->Action_lk_dhExecute();
    QVERIFY(ran);
    // The copy is a new document without a number until it is stored. The invoice number goes to
    // the header, while each line keeps the number of its receipt in old_dh.
    QVERIFY(r->edit_dh->text().isEmpty());
    QCOMPARE(r->edit_fp_no->text(), QStringLiteral("FP-9"));
    QCOMPARE(r->lines()->rowCount(), 1);
    QCOMPARE(cell(r->lines(), 0, "old_dh"), rk);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->Action_enExecute());
    const QString th = r->edit_dh->text();
    QCOMPARE(m_p->scalar(QStringLiteral("select fp_no from jxc_cg_th_zhu where dh=?"), { th }).toString(),
        QStringLiteral("FP-9"));
    QCOMPARE(m_p->scalar(QStringLiteral("select old_dh from jxc_cg_th_mx where dh=?"), { th }).toString(), rk);
    const QString text = printed(r);
    QVERIFY2(text.contains(QStringLiteral("采购退货单")) && text.contains(th) && text.contains(QStringLiteral("螺丝")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("60.00")));
    QVERIFY(text.contains(money_to_capital(60)));
}

void TestPurchReturnOrder::returnUnapprovalHasNoBatchGuard()
{
    QVERIFY(!approvedReceipt(QStringLiteral("A001"), 1, 60).isEmpty());
    auto *r = returnEditor();
    fill_header(r);
    add_line(r, QStringLiteral("A001"), 1, 60);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->Action_enExecute());
    // Rows may be added and deleted in a closed period; saving is refused.
    m_p->c().execute(QStringLiteral("update jxc_cg_th_zhu set bit_jz=1"));
    // This changes the flag in the editor alone, while the stored return stays approved. It lets
    // the row commands be tried on a document whose period is closed.
    r->bit_en = 0;
    r->Action_show_qxExecute();
    r->Action_rowaddExecute();
    QCOMPARE(r->lines()->rowCount(), 2);
    r->Action_rowdelExecute();
    m_log->clear();
    QVERIFY(!r->Action_saveExecute());
    // The whole list is compared, so the refusal must come at once, with no question before it.
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已经结帐，如要操作请进行反结帐。") });
    // The period is opened again so that the unapproval below is not judged by the closing flag.
    m_p->c().execute(QStringLiteral("update jxc_cg_th_zhu set bit_jz=0"));
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(r->tb_bit_shfClick());
    // One question and no further message: unapproving a return goes straight on after the yes.
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("真的要反审核吗？请确认数据是否正确") });
    QCOMPARE(r->Panel_err->text(), QStringLiteral("反审核成功"));
}

void TestPurchReturnOrder::orderShape()
{
    auto *o = open_editor<Tfrm_jxc_cg_yd_zhu>(QStringLiteral("Tfrm_jxc_cg_yd_zhu"));
    QCOMPARE(o->windowTitle(), QStringLiteral("采购订单"));
    // Fields that an order lacks are null pointers in its editor, so code shared by the three
    // editors has to test them before use.
    QVERIFY(!o->combox_tid && !o->edit_fp_no && o->edit_jh_dz && o->dtp_jh_rq);
    QVERIFY(!o->isCommandVisible(o->tb_xk));
    fill_header(o);
    o->edit_jh_dz->setText(QStringLiteral("城东路1号"));
    o->dtp_jh_rq->setDate(QDate(2027, 1, 15));
    add_line(o, QStringLiteral("A001"), 0, 60); // an order may hold a zero quantity
    QCOMPARE(cell(o->lines(), 0, "T_lv"), QStringLiteral("0"));
    // The down arrow outside column 0 selects the goods column, no new line.
    o->DBGridEh1->setSelectedColumn(5);
    QTest::keyClick(o->DBGridEh1, Qt::Key_Down);
    // Still one row: the key press did not append a line as it might in column 0.
    QCOMPARE(o->lines()->rowCount(), 1);
    add_line(o, QStringLiteral("B002"), 5, 12);
    QVERIFY(o->Action_saveExecute());
    const QString dh = o->edit_dh->text();
    QVERIFY(dh.startsWith(QLatin1String("CD")));
    QCOMPARE(m_p->scalar(QStringLiteral("select jh_dz from jxc_cg_yd_zhu where dh=?"), { dh }).toString(),
        QStringLiteral("城东路1号"));
    // Only the first ten characters are compared, which leaves out a time part if the database
    // returns one.
    QCOMPARE(m_p->scalar(QStringLiteral("select jh_rq from jxc_cg_yd_zhu where dh=?"), { dh }).toString().left(10),
        QStringLiteral("2027-01-15"));
    // Approval passes the delivery date as its third argument.
    const db::ProcedureFn original = *db::find_procedure(QStringLiteral("jxc_cg_yd_zhu_en"));
    QVariantList seen;
    db::register_procedure(QStringLiteral("jxc_cg_yd_zhu_en"), [&](db::Connection &c, const QVariantList &a) {
        seen = a;
        return original(c, a);
    });
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(o->Action_enExecute());
    // The wrapper refers to local variables of this test, so the original is registered again as
    // soon as the call has been observed.
    db::register_procedure(QStringLiteral("jxc_cg_yd_zhu_en"), original);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.value(2).toString().left(10), QStringLiteral("2027-01-15"));
    o->lines()->setCurrentRow(0);
    const QString text = printed(o);
    QVERIFY2(
        text.contains(QStringLiteral("采购订单")) && text.contains(dh) && text.contains(QStringLiteral("城东路1号"))
            && text.contains(QStringLiteral("螺丝")) && text.contains(QStringLiteral("500g")),
        qPrintable(text));
    // Both lines and the total of 5 x 12.
    QVERIFY(text.contains(QStringLiteral("60.00")));
    // The lines give 0 x 60 + 5 x 12 = 60, and the total must also appear in the form that
    // money_to_capital() produces.
    QVERIFY(text.contains(money_to_capital(60)));
    // Unapproval asks the short question and tests nothing else.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    // A real click gives no return value, unlike tb_bit_shfClick(), so the outcome is read from
    // bit_en in the editor and in the table.
    o->tb_bit_shf->click();
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("真的要反审核吗？") });
    QCOMPARE(o->bit_en, 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_yd_zhu where dh=?"), { dh }).toInt(), 0);
}

// QTEST_MAIN supplies main() with the application object. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPurchReturnOrder)
#include "tst_purch_return_order.moc"
