// Settlements, expenses and bank transfers entered as a clerk enters them:
// only key clicks and mouse clicks on the widgets, then the stored rows read
// back with our own statements.
#include "SettleTestSupport.h"

#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "settlement/CashEditors.h"
#include "settlement/PrepaymentLists.h"

#include <QFrame>
#include <QToolButton>
#include <QToolTip>

using namespace settletest;

namespace {

// Gives the widget the focus but types into whatever then holds it, so a box that passes its focus
// on to an inner editor still gets the text. Nothing is selected or cleared first; a caller that
// must replace existing text does that itself.
void type_into(QWidget *w, const QString &text)
{
    w->setFocus();
    type_unicode(QApplication::focusWidget(), text);
}

// Takes row and column as model positions and turns them into a rectangle of the viewport, which
// is why the click goes to the viewport and not to the grid. The cell has to be scrolled into
// view, otherwise its centre is no point a user could hit.
void click_cell(DataGrid *g, int row, int column)
{
    const QRect r = g->visualRect(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// Returns an empty string when nothing was logged yet, so a missing refusal shows up as a failed
// comparison. Only the text is compared: a refusal repeated with the same words can't be told from
// the one before it.
QString last_message(const MessageLog &log)
{
    const QStringList t = log.texts();
    return t.isEmpty() ? QString() : t.last();
}

// The printout of a typed income or expense document, read back from its PDF:
// every line's own amount once, the total and its capitals the document's.
void check_printout(CategoryDocEditor *e, const QString &name, const QStringList &lineAmounts, const QString &total,
    const QString &capital)
{
    // The name keeps the files apart, so the income and the expense printouts don't overwrite each
    // other.
    const QString pdf = shot_dir() + QStringLiteral("/printed-%1.pdf").arg(name);
    // A failing QVERIFY leaves only this helper and the calling test runs on, so both callers have
    // this check as their last step.
    QVERIFY(e->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    // count() finds substrings, so the amounts in a test must not be part of one another or of the
    // total: 8.50 would also be found in 88.50 and 108.50.
    for (const QString &a : lineAmounts)
        QVERIFY2(text.count(a) == 1, qPrintable(a + QStringLiteral(" in\n") + text));
    QVERIFY2(text.count(total) == 1, qPrintable(total + QStringLiteral(" in\n") + text));
    QVERIFY2(text.contains(capital), qPrintable(capital + QStringLiteral(" in\n") + text));
}

} // namespace

// Each test seeds what it needs, opens one of the editors by its class name, drives it through the
// focused widget and then queries the tables over the program's connection. Because keys go to the
// focus, a wrong number of Enters puts later text into the wrong box; the focus and column checks
// between the steps catch that close to where it happens.
class TestSettlementTyping : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and for a data-driven one
    // around each data row, so no test sees the editor or messages of another.
    void init();
    void cleanup();

    void payableSettlementTyped();
    void newSettlementStartsClean();
    void expenseTyped();
    void bankTransferTyped();
    void incomeCategoriesByKeys();
    void textBoxesTakeTheirColumnsSize_data();
    void textBoxesTakeTheirColumnsSize();
    void longTextsStoredToTheLimit();
    void prepaymentTyped();

private:
    // Finds a partner's id by its caption. The caption is bound, but the table name is pasted into
    // the statement because a table can't be a parameter, so pass only literals.
    int kid(const char *table, const QString &caption)
    {
        return m_p->scalar(QStringLiteral("select autoid from %1 where caption=?").arg(QLatin1String(table)), { caption }).toInt();
    }
    // Declared before m_p so that implicit destruction also takes the program down first, the same
    // order cleanup uses.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestSettlementTyping::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    register_settlement_forms();
    qputenv("ZQ_NO_OPEN", "1");
}

void TestSettlementTyping::cleanup()
{
    // The program goes before the log, the reverse of init, so the log is still there while the
    // program shuts down.
    m_p.reset();
    m_log.reset();
}

// Two receipts settled: the first in part with a discount and a memo, the
// second with a payment typed over the proposed one after a mouse click on
// its cell. A non-number and a third decimal are refused in the cell; a
// changed header is refused by approval until it is saved.
void TestSettlementTyping::payableSettlementTyped()
{
    const int k = kid("zl_qy_gys", QStringLiteral("S01-华东五金"));
    // The two documents have different open amounts, so the payment proposed for a line also
    // proves which document was matched.
    const QString d1 = post_document(*m_p, QStringLiteral("jxc_cg_rk"), k, 10, 10);   // 100 open
    const QString d2 = post_document(*m_p, QStringLiteral("jxc_cg_rk"), k, 5, 10);    // 50 open
    auto *e = open_editor<SettlementEditor>(QStringLiteral("Tfrm_jxc_cg_yy_zhu"));
    QVERIFY(e);
    DataGrid *g = e->DBGridEh1;
    db::Dataset *l = e->lines();

    type_into(e->combox_kid, QStringLiteral("S01-华东五金"));
    key(Qt::Key_Return);
    // QTRY_COMPARE keeps processing events until the focus has arrived or its timeout ends, where
    // a plain comparison could look too early.
    QTRY_COMPARE(QApplication::focusWidget(), e->combox_bit_yf);
    key(Qt::Key_Return);
    key(Qt::Key_Return);   // 终止帐月 as proposed
    // From here the test trusts Enter to lead from box to box; the focus check on edit_fp_no below
    // fails if one of these Enters was swallowed or skipped a box.
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_fp_no);
    QTest::keyClicks(e->edit_fp_no, QStringLiteral("FP-77"));
    key(Qt::Key_Return);   // into the first line's document number, editing
    QCOMPARE(l->rowCount(), 1);
    QCOMPARE(g->selectedColumn(), 0);

    type_text(d1);
    key(Qt::Key_Return);   // one match: the line is filled, on to the discount
    QCOMPARE(cell(l, 0, "yw_dh"), d1);
    // The proposal is the whole open amount, 10 x 10 = 100; it is typed over with 30 further down.
    QCOMPARE(l->value(0, QStringLiteral("fk_je")).toDouble(), 100.0);
    // Column 7 is the discount, 8 the payment and 9 the memo, as the values typed below and the
    // fields they end up in show.
    QCOMPARE(g->selectedColumn(), 7);

    // A refusal is checked three ways: by its message, by the value that stays 0 and by the column
    // that is not left. The next text needs no clearing because typing replaces the selected one.
    type_text(QStringLiteral("abc"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), g->columnCaption(7) + QStringLiteral("只能输入数字，请重新输入！"));
    QCOMPARE(l->value(0, QStringLiteral("zk_je")).toDouble(), 0.0);
    QCOMPARE(g->selectedColumn(), 7);   // still in the cell, the text selected
    type_text(QStringLiteral("5.005"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), g->columnCaption(7) + QStringLiteral("最多保留2位小数，请重新输入！"));
    type_text(QStringLiteral("5"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 8);
    type_text(QStringLiteral("30"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 9);
    // The text is also the marker for the first line: it is read back below together with the
    // amounts of d1.
    type_text(QStringLiteral("part"));
    key(Qt::Key_Return);   // the memo's Enter starts the next line
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(g->selectedColumn(), 0);

    type_text(d2);
    key(Qt::Key_Return);
    QCOMPARE(l->value(1, QStringLiteral("fk_je")).toDouble(), 50.0);
    // The Enter after the number left the cursor on the discount. The click goes straight to the
    // payment, so the discount of this line is never typed and must be stored as 0.
    click_cell(g, 1, 8);
    type_text(QStringLiteral("20"));
    key(Qt::Key_Return);
    // 30 + 20. Had the click or the typing missed the cell, the second line would still hold its
    // proposed 50 and the sum would be 80.
    QCOMPARE(g->footerSum(8), 50.0);

    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    // The number is read only after saving; a document that was never saved has an empty one, as
    // newSettlementStartsClean checks after 增加.
    const QString dh = e->edit_dh->text();
    QVERIFY(dh.startsWith(QStringLiteral("YY")));
    // A dataset of its own, so the comparison is with the stored rows and not with what the editor
    // holds in memory. Ordering by autoid returns the lines in the order they were entered.
    db::Dataset rows;
    rows.setConnection(&m_p->c());
    rows.open(QStringLiteral("select yw_dh,zk_je,fk_je,memo from jxc_cg_yy_mx where dh=? order by autoid"), { dh });
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.value(0, 0).toString(), d1);
    QCOMPARE(rows.value(0, 1).toDouble(), 5.0);
    QCOMPARE(rows.value(0, 2).toDouble(), 30.0);
    QCOMPARE(rows.value(0, 3).toString(), QStringLiteral("part"));
    QCOMPARE(rows.value(1, 0).toString(), d2);
    QCOMPARE(rows.value(1, 1).toDouble(), 0.0);
    QCOMPARE(rows.value(1, 2).toDouble(), 20.0);
    QCOMPARE(m_p->scalar("select fp_no from jxc_cg_yy_zhu where dh=?", { dh }).toString(), QStringLiteral("FP-77"));

    // A header changed after saving: approval asks for a save first.
    type_into(e->Edit_zhaiyao, QStringLiteral("付款"));
    // The answer has to be set before the click: mouseClick returns only after the handler has
    // run, with any question it asks. It is set anew before each approval.
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(last_message(*m_log), QStringLiteral("数据已修改，请先保存后再审核! "));
    // The flag is read from the table, so a refusal that showed its message but approved all the
    // same would be caught.
    QCOMPARE(m_p->scalar("select bit_en from jxc_cg_yy_zhu where dh=?", { dh }).toInt(), 0);
    e->Edit_zhaiyao->setFocus();
    key(Qt::Key_Return);   // Enter in 摘要 saves
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(m_p->scalar("select zhaiyao from jxc_cg_yy_zhu where dh=?", { dh }).toString(), QStringLiteral("付款"));
    // What is left open: 100 - 30 - 5 and 50 - 20.
    QCOMPARE(m_p->scalar("select ws_je from vjxc_cg_rkth_zhu where dh=?", { d1 }).toDouble(), 65.0);
    QCOMPARE(m_p->scalar("select ws_je from vjxc_cg_rkth_zhu where dh=?", { d2 }).toDouble(), 30.0);
    e->grab().save(shot_dir() + QStringLiteral("/typed-Tfrm_jxc_cg_yy_zhu.png"));

}

// 增加 after a loaded receivable settlement: the summary, approver and
// approval date of the one shown are gone and not saved with the new one;
// a refused approval shows the procedure's reason.
void TestSettlementTyping::newSettlementStartsClean()
{
    // This document of 50 is posted before the two of 2 and 3 below, so there is stock for them to
    // draw on.
    post_document(*m_p, QStringLiteral("jxc_cg_rk"), 1, 50, 5);
    const int k = kid("zl_qy_kehu", QStringLiteral("C01-城东商店"));
    const QString d1 = post_document(*m_p, QStringLiteral("jxc_xs_ck"), k, 2, 10);
    const QString d2 = post_document(*m_p, QStringLiteral("jxc_xs_ck"), k, 3, 10);
    auto *e = open_editor<SettlementEditor>(QStringLiteral("Tfrm_jxc_xs_ss_zhu"));
    QVERIFY(e);
    // Fills the header and one line of the open editor for the given document. It sets the focus
    // box by box instead of walking with Enter, so it works the same on a fresh editor and after
    // 增加. Enter in the empty edit_fp_no opens the line, and Enter after the number fills it.
    auto pick = [&](const QString &doc) {
        type_into(e->combox_kid, QStringLiteral("C01-城东商店"));
        e->combox_zhid->setFocus();
        type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
        e->combox_fsid->setFocus();
        type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
        e->edit_fp_no->setFocus();
        key(Qt::Key_Return);
        type_text(doc);
        key(Qt::Key_Return);
    };
    pick(d1);
    // Typed after pick, which leaves the invoice number blank, so that there is a value for 增加 to
    // clear.
    QTest::keyClicks(e->edit_fp_no, QStringLiteral("F1"));
    type_into(e->Edit_zhaiyao, QStringLiteral("首款"));
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    const QString first = e->edit_dh->text();
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    // The reload puts the approver and the date into their boxes. Without it the check after 增加
    // could pass on boxes that had been empty all along.
    e->Action_show();   // loaded again: approver and date shown
    QVERIFY(!e->Edit_shid->text().isEmpty() && !e->Edit_shrq->text().isEmpty());
    QCOMPARE(e->Edit_zhaiyao->text(), QStringLiteral("首款"));

    // The same editor instance is kept on purpose: the test is about what the first document
    // leaves behind in it.
    QTest::mouseClick(e->tb_add, Qt::LeftButton);
    QVERIFY(e->edit_dh->text().isEmpty());
    for (QLineEdit *box : { e->Edit_zhaiyao, e->Edit_shid, e->Edit_shrq, e->edit_fp_no })
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName() + QStringLiteral(": ") + box->text()));
    QCOMPARE(e->lines()->rowCount(), 0);
    // Approving it before it is saved: the procedure's reason follows the
    // window's own text.
    m_log->setAnswers(QStringLiteral("yes"));
    // The number is empty at this point, so the procedure finds no document and its own words
    // stand inside the brackets. The steps after it show that the editor can still be filled and
    // saved after the refusal.
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核失败,请重新操作（原因：单据不存在：）"));
    pick(d2);
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString second = e->edit_dh->text();
    // A different number proves that a second document was created and the first one not
    // overwritten.
    QVERIFY(second != first);
    // coalesce lets NULL and an empty text both count as no summary; the approver below is treated
    // alike, with 0.
    QCOMPARE(m_p->scalar("select coalesce(zhaiyao,'') from jxc_xs_ss_zhu where dh=?", { second }).toString(), QString());
    QCOMPARE(m_p->scalar("select coalesce(shid,0) from jxc_xs_ss_zhu where dh=?", { second }).toInt(), 0);
}

// An expense of two categories with their amounts, every value typed; the
// Enter in 摘要 saves.
void TestSettlementTyping::expenseTyped()
{
    // The second line needs another category than 1002. It is stored with bit_sh 0, while the
    // income test stores its categories with 1.
    m_p->c().execute("insert into zl_shzhi(pid,code,name,kmid,bit_sh,bit_en) values (0,'1003','差旅费',13,0,1)");
    auto *e = open_editor<CategoryDocEditor>(QStringLiteral("Tfrm_a_fykz_zhu"));
    QVERIFY(e);
    DataGrid *g = e->DBGridEh1;
    db::Dataset *l = e->lines();
    type_into(e->combox_kid, QStringLiteral("C01-城东商店"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_fp_no);
    QTest::keyClicks(e->edit_fp_no, QStringLiteral("F-9"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), g);
    QCOMPARE(g->selectedColumn(), 0);

    // A code with one match fills the category and moves to column 1. The plain Enter further down
    // then goes on to the amount in column 2.
    type_text(QStringLiteral("1002"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 0, "kind_name"), QStringLiteral("日常费用"));
    QCOMPARE(g->selectedColumn(), 1);
    // The category hint titles its columns in Chinese.
    QCOMPARE(e->DBGridEh_tishi->columnTitle(0), QStringLiteral("类别编码"));
    QCOMPARE(e->DBGridEh_tishi->columnTitle(1), QStringLiteral("类别名称"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 2);
    type_text(QStringLiteral("120.5"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("taxi"));
    key(Qt::Key_Return);   // a new line
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(g->selectedColumn(), 0);
    type_text(QStringLiteral("1003"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 1, "kind_name"), QStringLiteral("差旅费"));
    key(Qt::Key_Return);
    // The digit 8 followed by the letter o. The amount must stay 0: a conversion that kept the
    // leading digits would have stored 8.
    type_text(QStringLiteral("8o"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), g->columnCaption(2) + QStringLiteral("只能输入数字，请重新输入！"));
    QCOMPARE(l->value(1, QStringLiteral("je")).toDouble(), 0.0);
    type_text(QStringLiteral("80"));
    key(Qt::Key_Return);
    // 120.5 + 80. The refused text adds nothing.
    QCOMPARE(g->footerSum(2), 200.5);

    type_into(e->Edit_zhaiyao, QStringLiteral("出差"));
    key(Qt::Key_Return);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    db::Dataset rows;
    rows.setConnection(&m_p->c());
    // The line stores only kindid; joining it to the category table checks the stored id and not
    // just the name the grid displayed.
    rows.open(QStringLiteral("select K.name,M.je,M.memo from a_fykz_mx M join zl_shzhi K on K.autoid=M.kindid where M.dh=? order by M.autoid"),
        { dh });
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("日常费用"));
    QCOMPARE(rows.value(0, 1).toDouble(), 120.5);
    QCOMPARE(rows.value(0, 2).toString(), QStringLiteral("taxi"));
    QCOMPARE(rows.value(1, 0).toString(), QStringLiteral("差旅费"));
    QCOMPARE(rows.value(1, 1).toDouble(), 80.0);
    // The header's amount is nowhere typed, so it must come from the lines.
    QCOMPARE(m_p->scalar("select je from a_fykz_zhu where dh=?", { dh }).toDouble(), 120.5 + 80);
    QCOMPARE(m_p->scalar("select zhaiyao from a_fykz_zhu where dh=?", { dh }).toString(), QStringLiteral("出差"));
    e->grab().save(shot_dir() + QStringLiteral("/typed-Tfrm_a_fykz_zhu.png"));
    // The printout pads to two decimals, so 120.5 is looked for as 120.50. The capitals spell
    // 200.50 as two hundred yuan and five jiao.
    check_printout(e, QStringLiteral("expense"), { QStringLiteral("120.50"), QStringLiteral("80.00") },
        QStringLiteral("200.50"), QStringLiteral("贰佰圆伍角整"));
}

// A transfer between two accounts by keys; the amount box refuses a
// non-number and a third decimal as it is left.
void TestSettlementTyping::bankTransferTyped()
{
    // A transfer needs a second account besides 现金.
    m_p->c().execute("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)");
    auto *e = open_editor<BankDocEditor>(QStringLiteral("Tfrm_a_bank_zhu"));
    QVERIFY(e);
    type_into(e->combox_zhid_c, QStringLiteral("现金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_je);
    // Selected once by hand so that the typing replaces what the box holds. After a refusal the
    // box must select its text itself: otherwise the next entry would read abc300.255 and be
    // refused as a non-number, not for its decimals.
    e->edit_je->selectAll();
    QTest::keyClicks(e->edit_je, QStringLiteral("abc"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), QStringLiteral("金额只能输入数字，请重新输入！"));
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_je);
    QTest::keyClicks(e->edit_je, QStringLiteral("300.255"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), QStringLiteral("金额最多保留2位小数，请重新输入！"));
    QTest::keyClicks(e->edit_je, QStringLiteral("300.25"));
    key(Qt::Key_Return);
    // Reached only when 300.25 was accepted; had the amount box kept the focus, the account's name
    // would be typed into it.
    type_unicode(QApplication::focusWidget(), QStringLiteral("工行"));
    key(Qt::Key_Return);
    QTest::keyClicks(e->edit_fp_no, QStringLiteral("B-1"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("存现"));
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    QCOMPARE(m_p->scalar("select je from a_bank_zhu where dh=?", { dh }).toDouble(), 300.25);
    QCOMPARE(m_p->scalar("select zhaiyao from a_bank_zhu where dh=?", { dh }).toString(), QStringLiteral("存现"));
    e->grab().save(shot_dir() + QStringLiteral("/typed-Tfrm_a_bank_zhu.png"));
}

// An income typed line by line: a code that finds nothing is refused and
// stays in column 0; one that finds several opens the category hint, which
// Esc leaves for column 1 and ↓ in column 0 shows again; ↓ and Enter in the
// hint pick a row. Enter walks columns 1, 2, 3 and appends a line.
void TestSettlementTyping::incomeCategoriesByKeys()
{
    // Together with the existing 1001 these give the prefix 10 three matches, and 1012 on its own
    // exactly one.
    m_p->c().execute("insert into zl_shzhi(pid,code,name,kmid,bit_sh,bit_en) values (0,'1011','利息收入',10,1,1)");
    m_p->c().execute("insert into zl_shzhi(pid,code,name,kmid,bit_sh,bit_en) values (0,'1012','租金收入',10,1,1)");
    auto *e = open_editor<CategoryDocEditor>(QStringLiteral("Tfrm_a_qtsr_zhu"));
    QVERIFY(e);
    // The income form uses the same editor class as the expense form but has no partner box, so
    // this pointer is null here and must not be used.
    QVERIFY(!e->combox_kid);
    DataGrid *g = e->DBGridEh1;
    db::Dataset *l = e->lines();
    type_into(e->combox_zhid, QStringLiteral("现金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->combox_fsid);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_fp_no);
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), g);
    QCOMPARE(g->selectedColumn(), 0);

    // No match: the message appears, the hint stays shut and the cursor doesn't move.
    type_text(QStringLiteral("zz"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), QStringLiteral("其他收入不存在，请重新录入！"));
    QCOMPARE(g->selectedColumn(), 0);
    QVERIFY(e->Panel_tishi->isHidden());

    type_text(QStringLiteral("10"));
    key(Qt::Key_Return);   // 1001, 1011, 1012: the hint opens
    QVERIFY(e->Panel_tishi->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), e->DBGridEh_tishi);
    QCOMPARE(e->DBGridEh_tishi->model()->rowCount(), 3);
    key(Qt::Key_Escape);
    QVERIFY(e->Panel_tishi->isHidden());
    QTRY_COMPARE(QApplication::focusWidget(), g);
    QCOMPARE(g->selectedColumn(), 1);
    // Esc moves the cursor on but chooses nothing, so the line still has no category.
    QCOMPARE(cell(l, 0, "kind_name"), QString());

    key(Qt::Key_Left);
    QCOMPARE(g->selectedColumn(), 0);
    key(Qt::Key_Down);   // the hint as it was left
    QVERIFY(e->Panel_tishi->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), e->DBGridEh_tishi);
    // The hint comes back with its three rows and the first one current, so one step down goes
    // from 1001 to 1011, which is 利息收入.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 0, "kind_name"), QStringLiteral("利息收入"));
    QVERIFY(e->Panel_tishi->isHidden());
    // A pick from the hint lands directly on the amount, whereas a typed code with a single match
    // stops in column 1 first, as the second line shows.
    QCOMPARE(g->selectedColumn(), 2);
    // Goes back to column 1 to show that a plain Enter leads from there to the amount as well.
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 2);
    type_text(QStringLiteral("88.5"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 3);
    type_text(QStringLiteral("rent"));
    key(Qt::Key_Return);   // a new line
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(g->selectedColumn(), 0);

    type_text(QStringLiteral("1012"));
    key(Qt::Key_Return);   // one match: filled, on to column 1
    QCOMPARE(cell(l, 1, "kind_name"), QStringLiteral("租金收入"));
    QCOMPARE(g->selectedColumn(), 1);
    key(Qt::Key_Return);
    type_text(QStringLiteral("20"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 3);
    // 88.5 + 20, the same figure the header must carry once the document is saved.
    QCOMPARE(g->footerSum(2), 108.5);

    type_into(e->Edit_zhaiyao, QStringLiteral("利息"));
    key(Qt::Key_Return);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    db::Dataset rows;
    rows.setConnection(&m_p->c());
    rows.open(QStringLiteral("select K.code,M.je,M.memo from a_qtsr_mx M join zl_shzhi K on K.autoid=M.kindid where M.dh=? order by M.autoid"),
        { dh });
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("1011"));
    QCOMPARE(rows.value(0, 1).toDouble(), 88.5);
    QCOMPARE(rows.value(0, 2).toString(), QStringLiteral("rent"));
    QCOMPARE(rows.value(1, 0).toString(), QStringLiteral("1012"));
    QCOMPARE(rows.value(1, 1).toDouble(), 20.0);
    QCOMPARE(m_p->scalar("select je from a_qtsr_zhu where dh=?", { dh }).toDouble(), 108.5);
    // With 108.50 the tens digit is zero, so the capitals must contain a 零 between the hundreds
    // and the units.
    check_printout(e, QStringLiteral("income"), { QStringLiteral("88.50"), QStringLiteral("20.00") },
        QStringLiteral("108.50"), QStringLiteral("壹佰零捌圆伍角整"));
}

// Qt Test pairs this with the test by the _data suffix. Each box is one string of three parts
// joined by an equals sign, so no part may contain one; edit_fp_no=50=发票号码 reads as object name,
// limit and caption.
void TestSettlementTyping::textBoxesTakeTheirColumnsSize_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("boxes");   // object name, its column's size, the caption of the refusal
    QTest::addColumn<bool>("memo");           // the line grid's memo cell: 200
    const QStringList common{ "edit_fp_no=50=发票号码", "Edit_zhaiyao=200=摘要" };
    QTest::newRow("payable settlement") << "Tfrm_jxc_cg_yy_zhu" << (QStringList{ "edit_rq_ym=6=终止帐月" } + common) << true;
    QTest::newRow("receivable settlement") << "Tfrm_jxc_xs_ss_zhu" << (QStringList{ "edit_rq_ym=6=终止帐月" } + common) << true;
    // The bank form has no line grid, hence no memo cell to check.
    QTest::newRow("bank") << "Tfrm_a_bank_zhu" << common << false;
    QTest::newRow("income") << "Tfrm_a_qtsr_zhu" << common << true;
    QTest::newRow("expense") << "Tfrm_a_fykz_zhu" << common << true;
}

// Every header box that keeps text stops at its column's size while the
// operator types and says so; the memo cells take what their column does.
void TestSettlementTyping::textBoxesTakeTheirColumnsSize()
{
    QFETCH(QString, cls);
    QFETCH(QStringList, boxes);
    QFETCH(bool, memo);
    // Opened as a plain QWidget and searched by object name, because the rows use different editor
    // classes. An object renamed in a form therefore fails here at run time and not when
    // compiling.
    auto *w = open_editor<QWidget>(cls);
    QVERIFY(w);
    for (const QString &b : boxes) {
        const QStringList part = b.split(QLatin1Char('='));
        auto *box = w->findChild<QLineEdit *>(part[0]);
        QVERIFY2(box, qPrintable(part[0]));
        const int max = part[1].toInt();
        box->setFocus();
        box->selectAll();
        // Clears the tip of the box before, so that the text read below can only come from this
        // one.
        QToolTip::hideText();
        // Types 20 more than fit: of 26 characters 6 stay in edit_rq_ym. A Chinese character takes
        // three bytes in UTF-8, so a limit counted in bytes would cut the text too early.
        type_unicode(box, QString(max + 20, QChar(0x8981)));   // 要
        QCOMPARE(box->text(), QString(max, QChar(0x8981)));
        QCOMPARE(QToolTip::text(), QStringLiteral("%1不能超过%2个字符，请重新录入！").arg(part[2]).arg(max));
    }
    auto *g = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    // Checks both directions, a grid where one is expected and none where it isn't; after this g
    // is null exactly when the test returns below.
    QCOMPARE(g != nullptr, memo);
    if (!memo)
        return;
    // The memo column is looked up by its field name because its position differs: 9 in the
    // settlement grid, 3 in the income and expense grids. A value still at -1 means the grid has
    // no such field.
    int memoCol = -1;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->columnFieldName(c).compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0)
            memoCol = c;
    QVERIFY(memoCol >= 0);
    QCOMPARE(g->textLimit(memoCol), 200);
}

// What the boxes let through is stored whole on either engine: a transfer
// with a 200-character summary, an income line whose memo was typed past
// its 200 characters.
void TestSettlementTyping::longTextsStoredToTheLimit()
{
    m_p->c().execute("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)");
    auto *b = open_editor<BankDocEditor>(QStringLiteral("Tfrm_a_bank_zhu"));
    QVERIFY(b);
    type_into(b->combox_zhid_c, QStringLiteral("现金"));
    key(Qt::Key_Return);
    b->edit_je->selectAll();
    QTest::keyClicks(b->edit_je, QStringLiteral("10"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("工行"));
    key(Qt::Key_Return);
    // The focus is in the invoice number here: of 60 characters 50 are to be kept.
    type_text(QString(60, QLatin1Char('f')));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QString(250, QChar(0x8981)));
    QTest::mouseClick(b->tb_save, Qt::LeftButton);
    QCOMPARE(b->Panel_err->text(), QStringLiteral("保存成功"));
    const QString bank = b->edit_dh->text();
    // The stored text is compared whole, so both a column that is too short and a box that let
    // more through would show.
    QCOMPARE(m_p->scalar("select zhaiyao from a_bank_zhu where dh=?", { bank }).toString(), QString(200, QChar(0x8981)));
    QCOMPARE(m_p->scalar("select fp_no from a_bank_zhu where dh=?", { bank }).toString(), QString(50, QLatin1Char('f')));
    b->close();

    auto *e = open_editor<CategoryDocEditor>(QStringLiteral("Tfrm_a_qtsr_zhu"));
    QVERIFY(e);
    type_into(e->combox_zhid, QStringLiteral("现金"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    // The first Enter finds the single match and stops in column 1, the second goes on to the
    // amount.
    type_text(QStringLiteral("1001"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type_text(QStringLiteral("5"));
    key(Qt::Key_Return);
    // The Enter after the amount led to the memo. No Enter follows the 230 characters, so moving
    // the focus away has to store the cell.
    type_text(QString(230, QLatin1Char('m')));
    e->Edit_zhaiyao->setFocus();   // the cell is left
    key(Qt::Key_Return);           // Enter in 摘要 saves
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_p->scalar("select memo from a_qtsr_mx where dh=?", { e->edit_dh->text() }).toString(), QString(200, QLatin1Char('m')));
}

// The prepayment dialog by keys: Enter walks the boxes, the amount box
// refuses a non-number, Enter in 摘要 saves.
void TestSettlementTyping::prepaymentTyped()
{
    m_p->c().execute("insert into zl_zhanghu(name, kind, je) values ('工行', '银行类', 0)");
    auto *list = open_editor<PrepaymentList>(QStringLiteral("Tfrm_jxc_cg_yf_zhu"));
    QVERIFY(list);
    // Filled inside the handler and compared after the dialog is gone: a failing QCOMPARE in the
    // lambda would only leave the lambda and not the test.
    QString saved, refusal, focus;
    // Must be registered before Action_addExecute, which opens the dialog the handler works on.
    // The cast is unchecked, so the dialog has to be a PrepaymentDialog.
    on_modal([&](QDialog *dlg) {
        auto *d = static_cast<PrepaymentDialog *>(dlg);
        // focusWidget() reports the focus of the active window, so the dialog is made active
        // before anything is typed.
        QApplication::setActiveWindow(d);
        type_into(d->combox_kid, QStringLiteral("S01-华东五金"));
        key(Qt::Key_Return);
        type_unicode(QApplication::focusWidget(), QStringLiteral("工行"));
        key(Qt::Key_Return);
        type_unicode(QApplication::focusWidget(), QStringLiteral("转账"));
        key(Qt::Key_Return);
        // Remembers where the three Enters ended. If that isn't the amount box the handler stops,
        // so that no key goes to a wrong widget, and the comparison below reports the name of the
        // one that had the focus.
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        if (QApplication::focusWidget() != d->Edit_je)
            return;
        d->Edit_je->selectAll();
        QTest::keyClicks(d->Edit_je, QStringLiteral("12x"));
        key(Qt::Key_Return);
        refusal = last_message(*m_log);
        // Typed without clearing: the refusal must have left 12x selected, otherwise the amount
        // would be no number.
        QTest::keyClicks(d->Edit_je, QStringLiteral("250.5"));
        key(Qt::Key_Return);
        type_unicode(QApplication::focusWidget(), QStringLiteral("订金"));
        key(Qt::Key_Return);
        // Enter in the summary has saved by now, so the number is there; it stays empty if saving
        // failed, which the test checks before it queries the table.
        saved = d->Edit_dh->text();
    });
    list->Action_addExecute();
    // Compared first because a lost focus also leaves refusal and saved empty; this way the cause
    // is reported and not its consequence.
    QCOMPARE(focus, QStringLiteral("Edit_je"));
    QCOMPARE(refusal, QStringLiteral("金额只能输入数字，请重新输入！"));
    QVERIFY(!saved.isEmpty());
    QCOMPARE(m_p->scalar("select je from jxc_cg_yf_zhu where dh=?", { saved }).toDouble(), 250.5);
    QCOMPARE(m_p->scalar("select zhaiyao from jxc_cg_yf_zhu where dh=?", { saved }).toString(), QStringLiteral("订金"));
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSettlementTyping)
#include "tst_settlement_typing.moc"
