// Prepayment and advance-receipt lists with their dialogs, bank transfers,
// other income and expenses with their query lists, offscreen.
#include "SettleTestSupport.h"

#include "core/Tfrm_daohang.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/TreeLoader.h"
#include "settlement/CashEditors.h"
#include "settlement/PrepaymentLists.h"
#include "settlement/family/CashQueryList.h"

#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>

using namespace settletest;

// Works the prepayment and advance-receipt lists, the bank transfer and the income and expense
// editors as a user would, and checks the account balances in the database after approval and
// unapproval. Documents mostly go through refused saves, a good save, approval, printing and a
// search in a list; approval is what moves the money. Answers to questions are placed in the
// message log before the action that asks them. Tests share the account 工行, which init creates
// with a balance of 0, so its balance afterwards equals what the test itself posted.
class TestCashWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void prepaymentListAndDialog_data();
    void prepaymentListAndDialog();
    void prepaymentListFilters();
    void bankTransferMovesBalances();
    void incomeAndExpense_data();
    void incomeAndExpense();
    void menuItemsEnabled();

private:
    // Reads the table anew on each call, so it shows what was posted and not what a window
    // displays.
    double balance(const QString &account) { return m_p->scalar("select je from zl_zhanghu where name=?", { account }).toDouble(); }
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestCashWindows::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    // The settlement windows must be registered before a test opens one by its class name.
    register_settlement_forms();
    // Starting from 0 lets the tests compare this account with plain amounts. 现金 is not set here,
    // so the transfer test remembers its balance and compares against that.
    m_p->c().execute("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)");
}

void TestCashWindows::cleanup()
{
    // Same order as the member declarations imply: the program ends while the log still exists.
    m_p.reset();
    m_log.reset();
}

// The sign is the direction in which approval moves the account: a prepayment of 300 takes it from
// 0 to -300, an advance receipt to 300.
void TestCashWindows::prepaymentListAndDialog_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("partner");
    QTest::addColumn<double>("sign");
    QTest::newRow("prepayment") << "Tfrm_jxc_cg_yf_zhu" << "S01-华东五金" << -1.0;
    QTest::newRow("advance receipt") << "Tfrm_jxc_xs_ys_zhu" << "C01-城东商店" << 1.0;
}

// 增加 in the dialog, saved twice (one prepayment, its first date), approved
// (the account moves, the list's flag and rights follow), refused deletion,
// unapproval and deletion from the list; printing.
void TestCashWindows::prepaymentListAndDialog()
{
    QFETCH(QString, cls);
    QFETCH(QString, partner);
    QFETCH(double, sign);
    auto *list = open_editor<PrepaymentList>(cls);
    QVERIFY(list);
    // Derived from the class name: Tfrm_jxc_xs_ys_zhu contains _xs_, Tfrm_jxc_cg_yf_zhu does not.
    // The advance-receipt list shows the tb_bit_en command and has no Edit_dh; the prepayment list
    // is the other way round.
    const bool receipt = cls.contains(QStringLiteral("_xs_"));
    QCOMPARE(list->isCommandVisible(list->tb_bit_en), receipt);
    QCOMPARE(list->Edit_dh == nullptr, receipt);
    QVERIFY(list->TreeView1->topLevelItemCount() > 0);
    // These lists show a title with "|" as typed, not as two levels.
    QVERIFY(!list->DBGridEh1->multiLevelTitles());

    QString saved;
    // The hook is called with the dialog before it runs, so the work is put into a zero timer that
    // fires in the dialog's own event loop. The inner lambda copies d, because the parameter is
    // gone by then, while the other locals are still alive in the waiting test. With d as context,
    // the timer is dropped if the dialog is destroyed first.
    list->beforeDialog = [&](QDialog *dlg) {
        auto *d = static_cast<PrepaymentDialog *>(dlg);
        QTimer::singleShot(0, d, [&, d] {
            d->combox_kid->setEditText(partner);
            d->combox_zhid->setEditText(QStringLiteral("工行"));
            d->combox_fsid->setEditText(QStringLiteral("转账"));
            d->Edit_je->setText(QStringLiteral("abc"));
            QVERIFY(!d->Action_saveExecute());
            QCOMPARE(d->Panel_err->text(), QStringLiteral("金额为空或不正确,请重新选择"));
            d->Edit_je->setText(QStringLiteral("300"));
            // A badly formed month is reported through the message log, unlike the bad amount
            // above, which appears in the dialog's error panel.
            d->Edit_rq_ym->setText(QStringLiteral("2024-1"));
            QVERIFY(!d->Action_saveExecute());
            QVERIFY(m_log->texts().contains(QStringLiteral("终止帐月格式为yyyymm格式！")));
            d->Edit_rq_ym->setText(QDate::currentDate().toString(QStringLiteral("yyyyMM")));
            d->Edit_zhaiyao->setText(QStringLiteral("订金 'A'"));
            QVERIFY(d->Action_saveExecute());
            saved = d->Edit_dh->text();
            // The second save carries a date three days back. Afterwards the table must still hold
            // one row, dated today.
            d->dtp_rq->setDate(QDate::currentDate().addDays(-3));
            QVERIFY(d->Action_saveExecute());   // the same one again, its date kept
            // The answer has to be waiting before the approval asks its question.
            m_log->setAnswers(QStringLiteral("yes"));
            QVERIFY(d->Action_enExecute());
            QVERIFY(!d->btn_save->isEnabled() && !d->btn_en->isEnabled());
            // Closing the dialog ends its event loop and lets Action_addExecute return to the
            // test.
            d->reject();
        });
    };
    list->Action_addExecute();
    // The number's prefix depends on the kind of document: XS for the advance receipt, CY for the
    // prepayment.
    QVERIFY(saved.startsWith(receipt ? "XS" : "CY"));
    const QString table = receipt ? QStringLiteral("jxc_xs_ys_zhu") : QStringLiteral("jxc_cg_yf_zhu");
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select substr(rq,1,10) from %1").arg(table)).toString(),
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(m_p->scalar(QStringLiteral("select zhaiyao from %1").arg(table)).toString(), QStringLiteral("订金 'A'"));
    // 300 moved once, although the document was saved twice before approval.
    QCOMPARE(balance(QStringLiteral("工行")), sign * 300);
    QCOMPARE(list->bit_en, 1);
    QCOMPARE(list->dataset()->rowCount(), 1);   // the list ran again after the save
    QCOMPARE(list->DBGridEh1->footerSum(4), 300.0);

    const QString pdf = QDir::tempPath() + QStringLiteral("/settle-%1.pdf").arg(cls);
    list->dataset()->setCurrentRow(0);
    QVERIFY(list->exportPdf(pdf));
    QVERIFY(pdf_text(pdf).contains(saved));

    // 修改 on the approved row (the list queried again: the advance receipt's
    // dialog takes the state the list shows): the dialog opens read-only.
    list->Action_selectExecute();
    list->dataset()->setCurrentRow(0);
    // Starts false, so the check below also fails when the dialog does not open at all.
    bool readOnly = false;
    list->beforeDialog = [&](QDialog *dlg) {
        auto *d = static_cast<PrepaymentDialog *>(dlg);
        QTimer::singleShot(0, d, [&, d] {
            readOnly = !d->btn_save->isEnabled() && !d->btn_en->isEnabled() && d->Edit_dh->text() == saved;
            d->reject();
        });
    };
    list->Action_editExecute();
    QVERIFY(readOnly);

    // Deletion is refused while the document is approved. It has to be unapproved first, which
    // also returns the 300 to the account, and only then does the same action succeed.
    QVERIFY(!list->Action_delExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("本单是审核过的数据，请反审核后才能删除。")));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(list->tb_bit_shfClick());
    QVERIFY(m_log->texts().contains(QStringLiteral("反审核成功。")));
    QCOMPARE(balance(QStringLiteral("工行")), 0.0);
    QCOMPARE(list->bit_en, 0);
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_selectExecute();
    QVERIFY(list->Action_delExecute());
    QCOMPARE(list->dataset()->rowCount(), 0);
}

void TestCashWindows::prepaymentListFilters()
{
    db::Connection &c = m_p->c();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // The code 0010001 ends in 0001, which the area case below depends on.
    c.execute("insert into zl_qy(pid, code, name) values (0, '0010001', '远郊')");
    const int far = m_p->scalar("select autoid from zl_qy where code='0010001'").toInt();
    c.execute("insert into zl_qy_gys(k_code, k_name, qyid) values ('S09', '远郊供应', ?)", { far });
    const int s01 = m_p->scalar("select autoid from zl_qy_gys where k_code='S01'").toInt();
    const int s09 = m_p->scalar("select autoid from zl_qy_gys where k_code='S09'").toInt();
    QStringList numbers;
    // The two documents differ in supplier, memo and, after the approval below, state, so most
    // filters single out one of them. They are made through the procedures and not through the
    // dialog.
    for (const auto &[kid, memo] : { std::pair{ s01, "甲" }, std::pair{ s09, "乙" } }) {
        // Drawing the number and saving under it form one transaction, so an error in between
        // leaves neither behind.
        db::Transaction t(c);
        const QString dh = c.call("jxc_cg_yf_zhu_dh", { kid, today, 1, 1, "CY" }).value(0).toString();
        c.call("jxc_cg_yf_save", { dh, today, "202612", kid, QString::fromUtf8(memo), 50.0, 1, 1 });
        t.commit();
        numbers << dh;
    }
    // Approving the first alone is what separates choices 1 and 2 of combox_bit_en in the cases
    // below.
    c.call("jxc_cg_yf_zhu_en", { numbers[0], 1, today });

    auto *list = open_editor<PrepaymentList>(QStringLiteral("Tfrm_jxc_cg_yf_zhu"));
    db::Dataset *ds = list->dataset();
    list->Action_chongluExecute();
    list->Action_selectExecute();
    QCOMPARE(ds->rowCount(), 2);
    // The setter fills one filter, and the numbers are compared themselves, not just counted. No
    // case expects more than one number, so the sort order does not matter.
    struct Case { std::function<void()> set; QStringList expect; };
    // Text filters match parts: 乙 finds the memo and the last four characters find the number. The
    // month does not, since both documents carry 202612 and 2026 finds nothing.
    const QList<Case> cases = {
        { [&] { list->combox_bit_en->setCurrentIndex(1); }, { numbers[0] } },
        { [&] { list->combox_bit_en->setCurrentIndex(2); }, { numbers[1] } },
        { [&] { list->edit_zhaiyao->setText(QStringLiteral("乙")); }, { numbers[1] } },
        { [&] { list->Edit_dh->setText(numbers[0].right(4)); }, { numbers[0] } },
        // Area 0001: the areas whose code ends with it (0010001), not those below it.
        { [&] { list->combox_qyid->setEditText(QStringLiteral("0001-x")); }, { numbers[1] } },
        { [&] { list->Edit_rq_ym->setText(QStringLiteral("2026")); }, {} },
    };
    for (const Case &k : cases) {
        list->Action_chongluExecute();
        k.set();
        list->Action_selectExecute();
        QStringList got;
        for (int r = 0; r < ds->rowCount(); ++r)
            got << ds->value(r, QStringLiteral("dh")).toString();
        QCOMPARE(got, k.expect);
    }
    // Choosing an area in the tree shows it in 区域 and runs the list.
    list->Action_chongluExecute();
    QTreeWidgetItem *node = tree_loader::node_for_id(QString::number(far));
    QVERIFY(node);
    // The selection is cleared first so that choosing the node is a change of current item even if
    // it was current already; without a change the tree sends no signal.
    list->TreeView1->setCurrentItem(nullptr);
    list->TreeView1->setCurrentItem(node);
    QCOMPARE(list->combox_qyid->currentText(), QStringLiteral("0010001-远郊"));
    // The list is not queried explicitly here, so the single row shows that the selection ran it.
    QCOMPARE(ds->rowCount(), 1);
    QCOMPARE(ds->value(0, QStringLiteral("dh")).toString(), numbers[1]);
}

void TestCashWindows::bankTransferMovesBalances()
{
    auto *e = open_editor<BankDocEditor>(QStringLiteral("Tfrm_a_bank_zhu"));
    QVERIFY(e);
    // A transfer has no lines, and its editor lacks the buttons for adding a row and for the
    // spreadsheet.
    QVERIFY(!e->findChild<QToolButton *>(QStringLiteral("tb_excel")) && !e->findChild<QToolButton *>(QStringLiteral("tb_addrow")));
    e->combox_zhid_c->setEditText(QStringLiteral("现金"));
    e->combox_zhid_r->setEditText(QStringLiteral("现金"));
    // The amount is valid here, so the refusal can only come from the two equal accounts. Next the
    // accounts are put right and the amount spoiled, which tests the other message by itself.
    e->edit_je->setText(QStringLiteral("500"));
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("转出帐号和转入账户不能相同"));
    e->combox_zhid_r->setEditText(QStringLiteral("工行"));
    e->edit_je->setText(QStringLiteral("5x"));
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("金额格式为0.00"));
    e->edit_je->setText(QStringLiteral("500"));
    e->Edit_zhaiyao->setText(QStringLiteral("存现"));
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    QVERIFY(dh.startsWith("BK"));
    // Read before the approval, since the opening balance of 现金 is not set by this test.
    const double cash = balance(QStringLiteral("现金"));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(balance(QStringLiteral("现金")), cash - 500);
    QCOMPARE(balance(QStringLiteral("工行")), 500.0);
    QVERIFY(!e->tb_save->isEnabled() && !e->tb_del->isEnabled());
    e->grab().save(shot_dir() + QStringLiteral("/Tfrm_a_bank_zhu.png"));
    const QString pdf = QDir::tempPath() + QStringLiteral("/settle-bank.pdf");
    QVERIFY(e->exportPdf(pdf));
    // 伍佰 is 500 in capital numerals, so the printout must also carry the amount in words.
    QVERIFY(pdf_text(pdf).contains(QStringLiteral("伍佰")));

    // The query list finds it by the in-account and hands it to the editor.
    e->Action_addExecute();
    // The list is created directly and shown without being modal, so the test can go on using it
    // in line. Its callback receives the chosen number and makes the editor load that document.
    CashQueryList list(e->desc().list, e, [e](const QString &n) {
        e->edit_dh->setText(n);
        e->Action_showExecute();
    });
    list.show();
    QCoreApplication::processEvents();
    QCOMPARE(list.dataset()->rowCount(), 1);
    // 现金 is the account the money left, so a filter on the receiving account must not find it
    // there.
    list.setFilterText(QStringLiteral("combox_zhid_r"), QStringLiteral("现金"));
    list.Action_selectExecute();
    QCOMPARE(list.dataset()->rowCount(), 0);
    list.Action_chongExecute();
    // One character of 工行 is enough to match.
    list.setFilterText(QStringLiteral("combox_zhid_r"), QStringLiteral("工"));
    list.Action_selectExecute();
    QCOMPARE(list.dataset()->rowCount(), 1);
    list.dataset()->setCurrentRow(0);
    list.Action_okExecute();
    // Action_add had started a new document, so the number and amount are back only because the
    // list handed them over.
    QCOMPARE(e->edit_dh->text(), dh);
    QCOMPARE(e->edit_je->text().toDouble(), 500.0);
    QCOMPARE(e->bit_en, 1);

    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_shfExecute());
    // Unapproval undoes both sides of the transfer, bringing the accounts back to 0 and to the
    // remembered balance.
    QCOMPARE(balance(QStringLiteral("工行")), 0.0);
    QCOMPARE(balance(QStringLiteral("现金")), cash);
}

void TestCashWindows::incomeAndExpense_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<double>("sign");
    QTest::newRow("income") << "Tfrm_a_qtsr_zhu" << 1.0;
    QTest::newRow("expense") << "Tfrm_a_fykz_zhu" << -1.0;
}

// Lines picked by category, saved, approved (the account moves), found in
// the query list with the right sum, printed; refusals of the save.
void TestCashWindows::incomeAndExpense()
{
    QFETCH(QString, cls);
    QFETCH(double, sign);
    const bool income = sign > 0;
    auto *e = open_editor<CategoryDocEditor>(cls);
    QVERIFY(e);
    // Saving checks the account before the lines: the empty editor complains about the account,
    // and once that is filled, about the missing lines.
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("账户名称为空或不正确,请重新选择"));
    e->combox_zhid->setEditText(QStringLiteral("工行"));
    e->combox_fsid->setEditText(QStringLiteral("转账"));
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), income ? QStringLiteral("请录入其他收入信息后再保存") : QStringLiteral("请录入费用开支信息后再保存"));
    // The pointer may be null in an editor without a partner box.
    if (e->combox_kid)
        e->combox_kid->setEditText(QStringLiteral("C01-城东商店"));

    // The category by part of its name; the other kind's category is refused.
    const QString mine = income ? QStringLiteral("其他收入") : QStringLiteral("日常费用");
    const QString other = income ? QStringLiteral("日常费用") : QStringLiteral("其他收入");
    e->Action_rowaddExecute();
    // The first two characters, 其他 or 日常, are put into the code field, and lookUp must complete
    // them to the full category name.
    e->lines()->setField(QStringLiteral("kind_code"), mine.left(2));
    e->lookUp();
    QCOMPARE(e->lines()->field(QStringLiteral("kind_name")).toString(), mine);
    e->lines()->setField(QStringLiteral("je"), 120.0);
    e->Action_rowaddExecute();
    // The name is set directly without lookUp, so here it is the save that has to refuse the wrong
    // kind.
    e->lines()->setField(QStringLiteral("kind_name"), other);
    e->lines()->setField(QStringLiteral("je"), 1.0);
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), income ? QStringLiteral("其他收入为空或不正确,请重新选择") : QStringLiteral("费用开支为空或不正确,请重新选择"));
    // An unknown code is reported by lookUp through the message log, before any save. The fields
    // set next repair this same second row, which leaves lines of 120 and 30.
    e->lines()->setField(QStringLiteral("kind_code"), QStringLiteral("zz-none"));
    e->lookUp();
    QVERIFY(m_log->texts().contains(income ? QStringLiteral("其他收入不存在，请重新录入！") : QStringLiteral("费用类别不存在，请重新录入！")));
    e->lines()->setField(QStringLiteral("kind_name"), mine);
    e->lines()->setField(QStringLiteral("je"), 30.0);
    e->Edit_zhaiyao->setText(QStringLiteral("杂项"));
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    QVERIFY(dh.startsWith(income ? "QT" : "FY"));
    const QString header = income ? QStringLiteral("a_qtsr_zhu") : QStringLiteral("a_fykz_zhu");
    // The header stores the sum of the lines, 120 + 30 = 150; the refused 1.0 was overwritten.
    QCOMPARE(m_p->scalar(QStringLiteral("select je from %1 where dh=?").arg(header), { dh }).toDouble(), 150.0);
    // The partner is checked only if the expense table has a kid column, which is asked of the
    // database itself.
    if (!income && m_p->c().qdb().record(QStringLiteral("a_fykz_zhu")).contains(QStringLiteral("kid")))
        QCOMPARE(m_p->scalar("select K.k_code from a_fykz_zhu Z join zl_qy_kehu K on K.autoid=Z.kid").toString(), QStringLiteral("C01"));

    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(balance(QStringLiteral("工行")), sign * 150);
    e->grab().save(shot_dir() + QStringLiteral("/%1.png").arg(cls));
    const QString pdf = QDir::tempPath() + QStringLiteral("/settle-%1.pdf").arg(cls);
    QVERIFY(e->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(dh) && text.contains(mine), qPrintable(text));

    CashQueryList list(e->desc().list, e, [e](const QString &n) {
        e->edit_dh->setText(n);
        e->Action_showExecute();
    });
    list.show();
    QCoreApplication::processEvents();
    QCOMPARE(list.dataset()->rowCount(), 1);
    // The amount stands one column further right in the expense list, hence 5 in place of 4.
    QCOMPARE(list.DBGridEh1->footerSum(income ? 4 : 5), 150.0);
    list.setFilterText(QStringLiteral("edit_zhaiyao"), QStringLiteral("项"));
    list.Action_selectExecute();
    QCOMPARE(list.dataset()->rowCount(), 1);
    // The memo filter is still set at this point. The document was booked on 工行, so asking for 现金
    // leaves no row.
    list.setFilterText(QStringLiteral("combox_zhid"), QStringLiteral("现金"));
    list.Action_selectExecute();
    QCOMPARE(list.dataset()->rowCount(), 0);
    const QString listPdf = QDir::tempPath() + QStringLiteral("/settle-list-%1.pdf").arg(cls);
    // Both filters are cleared and the list run again, as it would otherwise print without the
    // document.
    list.Action_chongExecute();
    list.Action_selectExecute();
    QVERIFY(list.exportPdf(listPdf));
    QVERIFY(pdf_text(listPdf).contains(dh));
    list.dataset()->setCurrentRow(0);
    list.Action_okExecute();
    // Both lines return with the document, and because it is approved the button for adding rows
    // is disabled.
    QCOMPARE(e->lines()->rowCount(), 2);
    QCOMPARE(e->bit_en, 1);
    QVERIFY(!e->tb_addrow->isEnabled());
}

void TestCashWindows::menuItemsEnabled()
{
    for (const char *item : { "m_910601", "m_910603", "m_910701", "m_910702", "m_910703" }) {
        QAction *a = frm_main->menuAction(QLatin1String(item));
        QVERIFY2(a && a->isEnabled(), item);
    }
    // Their navigation buttons (and those of the two settlement editors) follow them.
    QVERIFY(frm_daohang);
    QStringList enabled;
    // A button names its menu item in the property menu_item. Disabled buttons are left out, so an
    // item missing from the list means either no button or one that is not enabled.
    for (QToolButton *b : frm_daohang->findChildren<QToolButton *>())
        if (b->isEnabled())
            enabled << b->property("menu_item").toString();
    for (const char *item : { "m_910601", "m_910602", "m_910603", "m_910604", "m_910701", "m_910702", "m_910703" })
        QVERIFY2(enabled.contains(QLatin1String(item)), item);
    // Triggering the menu item has to create the window, since form_variable looks it up right
    // afterwards.
    frm_main->menuAction(QStringLiteral("m_910603"))->trigger();
    auto *l = form_variable<PrepaymentList>(QStringLiteral("Tfrm_jxc_xs_ys_zhu"));
    QVERIFY(l);
    QCOMPARE(l->windowTitle(), QStringLiteral("预收管理"));
    frm_main->menuAction(QStringLiteral("m_910703"))->trigger();
    auto *e = form_variable<CategoryDocEditor>(QStringLiteral("Tfrm_a_fykz_zhu"));
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("费用开支"));
}

// As the test class is defined in this .cpp, its moc output is included here to be compiled with
// it.
QTEST_MAIN(TestCashWindows)
#include "tst_cash_windows.moc"
