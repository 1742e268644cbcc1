// The payable and receivable settlement editors and their query lists,
// driven offscreen against a temporary installation.
#include "SettleTestSupport.h"
#include "support/GridTyping.h"

#include "platform/ColumnSettingsDialog.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "report/ReportRunner.h"
#include "report/TemplateFiles.h"
#include "settlement/SettlementTemplates.h"

#include <QTableWidget>
#include <QTemporaryDir>

using namespace settletest;

namespace {

// Runs the payable and receivable settlement editors through one set of tests, with each side's
// class name, tables, partner and view taken from a small record chosen by name. Every test
// function, and every data row of one, starts on a new installation and message log that init()
// builds and cleanup() drops. A test posts receipts or shipments, picks them into settlement lines
// through fill(), then saves, approves, unapproves or deletes. Results are checked three ways: in
// the window's widgets, in the message log and by SQL against the database.
struct Side
{
    QString cls, forward, backward, partnerTable, partner, view;
};

// Only the exact name "payable" gives the purchase side; any other name falls through to the sales
// side. The values are positional, so their order must follow the fields of the struct.
Side side(const QString &name)
{
    if (name == QLatin1String("payable"))
        return { "Tfrm_jxc_cg_yy_zhu", "jxc_cg_rk", "jxc_cg_th", "zl_qy_gys", "S01-华东五金", "vjxc_cg_rkth_zhu" };
    return { "Tfrm_jxc_xs_ss_zhu", "jxc_xs_ck", "jxc_xs_th", "zl_qy_kehu", "C01-城东商店", "vjxc_xs_ckth_zhu" };
}

} // namespace

// Qt Test runs the private slots in declared order, except init, cleanup and the _data slots,
// which it calls around them. The class is declared in a .cpp file, so the moc include at the end
// is needed for Q_OBJECT to link.
class TestSettlementWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void settlesTwoDocumentsAndAReturn_data();
    void settlesTwoDocumentsAndAReturn();
    // Reuses the payable and receivable rows, so a side added there is run by both tests.
    void linesShowWhatIsStored_data() { settlesTwoDocumentsAndAReturn_data(); }
    void linesShowWhatIsStored();
    void saveChecks_data();
    void saveChecks();
    void queryListFilters();
    void menuItemsEnabled();
    void templatesShippedAndCurrent();
    void keysAndPeriod();
    void rights();

private:
    SettlementEditor *open(const Side &s)
    {
        return open_editor<SettlementEditor>(s.cls);
    }
    // Looks up the partner's id by the same caption that fill() types into the editor, so posted
    // documents and the settlement belong to one partner.
    int kid(const Side &s) { return m_p->scalar(QStringLiteral("select autoid from %1 where caption=?").arg(s.partnerTable), { s.partner }).toInt(); }
    // Fills the header and picks each document into a line by its number.
    void fill(SettlementEditor *e, const Side &s, const QStringList &docs);
    // The column and view names are put into the SQL text because identifiers cannot be bound; the
    // document number is bound as a parameter.
    double viewValue(const Side &s, const QString &column, const QString &dh)
    {
        return m_p->scalar(QStringLiteral("select %1 from %2 where dh=?").arg(column, s.view), { dh }).toDouble();
    }
    // Declared before the program, so implicit destruction also takes the program down first, the
    // same order as cleanup().
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

// The log is created first so that it is in place while the program starts up. The settlement
// forms are registered before any test opens one by class name.
void TestSettlementWindows::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    register_settlement_forms();
}

// Qt Test calls this after a failed test too. The program goes first, while the log still exists.
void TestSettlementWindows::cleanup()
{
    m_p.reset();
    m_log.reset();
}

// The partner has to be set before the lines, since the editor warns when a line is typed without
// one. setField() takes no row number and writes to the current line, so each document needs its
// own new line first; lookUp() then completes that line from the number, including the proposed
// amount.
void TestSettlementWindows::fill(SettlementEditor *e, const Side &s, const QStringList &docs)
{
    e->combox_kid->setEditText(s.partner);
    e->combox_zhid->setEditText(QStringLiteral("现金"));
    e->combox_fsid->setEditText(QStringLiteral("现金"));
    for (const QString &dh : docs) {
        e->Action_rowaddExecute();
        e->lines()->setField(QStringLiteral("yw_dh"), dh);
        e->lookUp();
    }
}

void TestSettlementWindows::settlesTwoDocumentsAndAReturn_data()
{
    QTest::addColumn<QString>("sideName");
    QTest::newRow("payable") << QStringLiteral("payable");
    QTest::newRow("receivable") << QStringLiteral("receivable");
}

void TestSettlementWindows::settlesTwoDocumentsAndAReturn()
{
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    const bool receivable = sideName == QLatin1String("receivable");
    const int k = kid(s);
    if (receivable)   // stock for the shipments
        post_document(*m_p, QStringLiteral("jxc_cg_rk"), 1, 50, 5);
    // The last two arguments multiply to the document's amount: d1 is 10 x 10 = 100, d2 is 5 x 10
    // = 50, and the return r1 is 2 x 10 = 20.
    const QString d1 = post_document(*m_p, s.forward, k, 10, 10);
    const QString d2 = post_document(*m_p, s.forward, k, 5, 10);
    const QString r1 = post_document(*m_p, s.backward, k, 2, 10);
    // Later checks compare against this balance, so the test does not depend on what the account
    // starts with.
    const double cashBefore = m_p->scalar("select je from zl_zhanghu where name='现金'").toDouble();

    auto *e = open(s);
    QVERIFY(e);
    fill(e, s, { d1, d2, r1 });
    QCOMPARE(e->lines()->rowCount(), 3);
    QCOMPARE(e->lines()->value(0, QStringLiteral("fk_je")).toDouble(), 100.0);   // the open amount proposed
    QCOMPARE(e->lines()->value(2, QStringLiteral("fk_je")).toDouble(), -20.0);
    // The second document is settled only in part: of its 50, 30 is paid and 5 is discounted,
    // which must leave 15 open after approval.
    e->lines()->setValue(1, QStringLiteral("fk_je"), 30.0);
    e->lines()->setValue(1, QStringLiteral("zk_je"), 5.0);
    // Single and doubled quotes must come back from the database exactly as typed; the same text
    // is compared again after the reload.
    e->Edit_zhaiyao->setText(QStringLiteral("结 'O''Neil'"));
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    QVERIFY(dh.startsWith(receivable ? "SS" : "YY"));
    // Saving alone settles nothing: the document's settled amount stays 0 until the settlement is
    // approved.
    QCOMPARE(viewValue(s, "ss_je", d1), 0.0);

    // Reloaded from the database, with the invoice numbers now shown.
    e->Action_show();
    QCOMPARE(e->lines()->rowCount(), 3);
    QCOMPARE(e->lines()->value(0, QStringLiteral("fp_no")).toString(), QStringLiteral("FP-") + d1);
    QCOMPARE(e->Edit_zhaiyao->text(), QStringLiteral("结 'O''Neil'"));
    // The footer adds the paid amounts 100 + 30 - 20 = 110; the discount of 5 is not part of it.
    QCOMPARE(e->DBGridEh1->footerSum(8), 110.0);

    // The confirmation is asked inside the call that follows, so its answer has to be set
    // beforehand.
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(viewValue(s, "ss_je", d1), 100.0);
    QCOMPARE(viewValue(s, "ws_je", d1), 0.0);
    // 50 - 30 paid - 5 discount = 15. The other two lines were settled in full and drop to 0.
    QCOMPARE(viewValue(s, "ws_je", d2), 15.0);
    QCOMPARE(viewValue(s, "ws_je", r1), 0.0);
    // Only the 110 of paid amounts moves the account, into it for a receivable and out of it for a
    // payable. The discount does not touch cash.
    QCOMPARE(m_p->scalar("select je from zl_zhanghu where name='现金'").toDouble(), cashBefore + (receivable ? 110 : -110));
    // Approval locks the document: save, delete and a second approval go off, and unapproval
    // becomes the way back.
    QVERIFY(!e->tb_save->isEnabled() && !e->tb_del->isEnabled() && !e->tb_bit_en->isEnabled());
    QVERIFY(e->tb_bit_shf->isEnabled());

    // The settled receipt / shipment cannot be unapproved now.
    bool refused = false;
    try {
        // Calls the database routine directly, without a window, so the refusal must come from the
        // database itself. The flag is set only when the error text names this side's settlement;
        // no error, or one with other words, fails the check below.
        m_p->c().call(s.forward + QStringLiteral("_zhu_en_f"), { d1, 1, QString() });
    } catch (const db::DbError &err) {
        refused = err.text().contains(receivable ? QStringLiteral("应收冲款") : QStringLiteral("应付冲款"));
    }
    QVERIFY(refused);

    e->grab().save(shot_dir() + QStringLiteral("/%1.png").arg(s.cls));
    const QString pdf = QDir::tempPath() + QStringLiteral("/settle-%1.pdf").arg(sideName);
    QVERIFY(e->exportPdf(pdf));
    // The text is read back out of the PDF, which must carry this side's title, the settlement's
    // number and a settled document's number.
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(receivable ? QStringLiteral("应收冲款单") : QStringLiteral("应付冲款单")), qPrintable(text));
    QVERIFY2(text.contains(dh) && text.contains(d2), qPrintable(text));

    // Deleting an approved settlement is refused; unapproval restores.
    QVERIFY(!e->Action_delExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("已审核单据,无法删除,请反审核后再删除！")));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_shfExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    // Unapproval gives back both the payment and the discount, 15 + 30 + 5 = 50, and the return is
    // open at -20 again.
    QCOMPARE(viewValue(s, "ws_je", d2), 50.0);
    QCOMPARE(viewValue(s, "ws_je", r1), -20.0);
    QCOMPARE(m_p->scalar("select je from zl_zhanghu where name='现金'").toDouble(), cashBefore);
    QVERIFY(e->tb_save->isEnabled());

    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_delExecute());
    // After the delete the editor holds no document number, and the header row must be gone from
    // this side's table as well.
    QVERIFY(e->edit_dh->text().isEmpty());
    QVERIFY(!m_p->c().hasRows(QStringLiteral("select 1 from %1 where dh=?").arg(receivable ? "jxc_xs_ss_zhu" : "jxc_cg_yy_zhu"), { dh }));
}

// After the window's own 审核 and 反审核 (by their tool buttons) the lines
// show the settled documents' paid and open amounts as stored, read by SQL of
// the test's own; an over-settled return is refused in the words of a refund.
void TestSettlementWindows::linesShowWhatIsStored()
{
    QFETCH(QString, sideName);
    const Side s = side(sideName);
    const int k = kid(s);
    if (sideName == QLatin1String("receivable"))
        post_document(*m_p, QStringLiteral("jxc_cg_rk"), 1, 50, 5);
    const QString d1 = post_document(*m_p, s.forward, k, 10, 10);   // 100.00 due
    const QString r1 = post_document(*m_p, s.backward, k, 2, 10);   // 20.00 back
    auto *e = open(s);
    QVERIFY(e);
    fill(e, s, { d1, r1 });
    // 60.00 typed into the first line's amount, saved by 保存.
    const int fk = gridtyping::column_of(e->DBGridEh1, QStringLiteral("fk_je"));
    // Typed into the grid cell by keys instead of set on the dataset, so the grid's own editing
    // has to carry the value into the line.
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 0, fk, QStringLiteral("60")));
    QCOMPARE(e->lines()->value(0, QStringLiteral("fk_je")).toDouble(), 60.0);
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    // Compares the settled and open amounts of each line with the document's own header table. The
    // label passed in says at which stage a mismatch arose. QVERIFY2 returns from the lambda only,
    // so a mismatch is recorded as a failure while the test function goes on.
    auto linesAsStored = [&](const QByteArray &when) {
        for (int r = 0; r < e->lines()->rowCount(); ++r) {
            const QString yw = e->lines()->value(r, QStringLiteral("yw_dh")).toString();
            for (const char *f : { "ss_je", "ws_je" }) {
                // With two documents in the test, anything that is not d1 is the return and is
                // read from the return table.
                const QString sql = QStringLiteral("select %1 from %2_zhu where dh=?").arg(QLatin1String(f), yw == d1 ? s.forward : s.backward);
                // The view lists a return's amounts negative; its header keeps them positive.
                const double stored = m_p->scalar(sql, { yw }).toDouble() * (yw == d1 ? 1 : -1);
                QVERIFY2(qAbs(e->lines()->value(r, QLatin1String(f)).toDouble() - stored) < 0.001,
                         qPrintable(QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(when), yw, QLatin1String(f))));
            }
        }
    };
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    // 100 due less the 60 paid leaves 40 open.
    QCOMPARE(m_p->scalar(QStringLiteral("select ws_je from %1_zhu where dh=?").arg(s.forward), { d1 }).toDouble(), 40.0);
    linesAsStored("approved");
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_shf, Qt::LeftButton);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select ws_je from %1_zhu where dh=?").arg(s.forward), { d1 }).toDouble(), 100.0);
    linesAsStored("unapproved");
    // The line on screen must be refreshed too, not just the header table, so the open amount is
    // back at 100 without reopening the window.
    QCOMPARE(e->lines()->value(0, QStringLiteral("ws_je")).toDouble(), 100.0);

    // 30.00 back on a return that owes 20.00: a refund beyond what is left to refund.
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 1, fk, QStringLiteral("-30")));
    QCOMPARE(e->lines()->value(1, QStringLiteral("fk_je")).toDouble(), -30.0);
    // Saving accepts the excessive amount; the limit is enforced at approval.
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QTRY_VERIFY(e->Panel_err->text().contains(QStringLiteral("未退")));
    // The message shows amounts without their sign: -30 typed reads as a refund of 30.00, against
    // 20.00 left to refund.
    QVERIFY2(e->Panel_err->text().contains(QStringLiteral("本次退款30.00加折让0.00，超过未退金额20.00")), qPrintable(e->Panel_err->text()));
    // The words for unpaid and uncollected amounts belong to ordinary documents and must not
    // appear for a return on either side.
    QVERIFY(!e->Panel_err->text().contains(QStringLiteral("未付")) && !e->Panel_err->text().contains(QStringLiteral("未收")));
    // The refused approval leaves the settlement unapproved, and the stored amounts checked next
    // must still match the lines.
    QCOMPARE(e->bit_en, 0);
    linesAsStored("refused");
}

// Each row spoils one field of an otherwise valid settlement and names the text expected in the
// message panel. The offset row is the exception that must save. The month row expects no panel
// text because its message goes to the log.
void TestSettlementWindows::saveChecks_data()
{
    QTest::addColumn<QString>("sideName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The code alone, without the rest of the caption, does not count as a partner.
    QTest::newRow("partner") << "payable" << "partner" << "S01" << "供应商为空或不正确,请重新选择";
    QTest::newRow("department") << "payable" << "bmid" << "无此部门" << "部门为空或不正确,请重新选择";
    QTest::newRow("staff") << "payable" << "sellid" << "" << "经办人员为空或不正确,请重新选择";
    QTest::newRow("type empty") << "receivable" << "type" << "" << "收款类型不能为空";
    QTest::newRow("type wrong") << "payable" << "type" << "现金" << "付款类型不正确，请重新选择";
    QTest::newRow("account") << "payable" << "zhid" << "无" << "账户名称为空或不正确,请重新选择";
    QTest::newRow("method") << "receivable" << "fsid" << "无" << "结算方式为空或不正确,请重新选择";
    QTest::newRow("offset needs no account") << "payable" << "offset" << "" << "保存成功";
    QTest::newRow("line") << "receivable" << "line" << "0" << "引用单号为空或不正确,请重新选择";
    QTest::newRow("month") << "payable" << "month" << "202613" << "";
}

// Each failed check writes its text and stores nothing.
void TestSettlementWindows::saveChecks()
{
    QFETCH(QString, sideName);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const Side s = side(sideName);
    if (sideName == QLatin1String("receivable"))
        post_document(*m_p, QStringLiteral("jxc_cg_rk"), 1, 50, 5);
    const QString d1 = post_document(*m_p, s.forward, kid(s), 1, 10);
    auto *e = open(s);
    fill(e, s, { d1 });
    QCOMPARE(e->lines()->rowCount(), 1);
    if (field == "partner")
        e->combox_kid->setEditText(value);
    else if (field == "bmid")
        e->Combox_bmid->setEditText(value);
    else if (field == "sellid")
        e->Combox_sellid->setEditText(value);
    else if (field == "type")
        e->combox_bit_yf->setEditText(value);
    else if (field == "zhid")
        e->combox_zhid->setEditText(value);
    else if (field == "fsid")
        e->combox_fsid->setEditText(value);
    else if (field == "offset") {
        // This type needs neither account nor settlement method, so both boxes are emptied and the
        // save must still succeed.
        e->combox_bit_yf->setCurrentIndex(1);
        e->combox_zhid->setEditText(QString());
        e->combox_fsid->setEditText(QString());
    } else if (field == "line")
        e->Action_rowaddExecute();   // the new line's "0" is no document
    else if (field == "month")
        e->edit_rq_ym->setText(value);
    const bool saved = e->Action_saveExecute();
    // Success is expected only where the row's text is the success message, so the month row with
    // its empty text also expects a refusal.
    QCOMPARE(saved, expected == QStringLiteral("保存成功"));
    if (field == "month")
        QVERIFY(m_log->texts().contains(QStringLiteral("终止帐月格式为yyyymm格式！")));
    else
        QCOMPARE(e->Panel_err->text(), expected);
    const QString table = sideName == QLatin1String("receivable") ? QStringLiteral("jxc_xs_ss_zhu") : QStringLiteral("jxc_cg_yy_zhu");
    // The installation is new for each row, so the whole table can be counted: one header if
    // saved, none if refused.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), saved ? 1 : 0);
    if (field == "offset")
        QCOMPARE(m_p->scalar(QStringLiteral("select zhid from %1").arg(table)).toInt(), 0);
}

// Builds two settlements that differ in amount, summary, line memo and month, so that each filter
// can pick out exactly one of them.
void TestSettlementWindows::queryListFilters()
{
    const Side s = side(QStringLiteral("payable"));
    const QString d1 = post_document(*m_p, s.forward, kid(s), 1, 10);
    const QString d2 = post_document(*m_p, s.forward, kid(s), 2, 10);
    auto *e = open(s);
    fill(e, s, { d1 });
    e->Edit_zhaiyao->setText(QStringLiteral("alpha"));
    QVERIFY(e->Action_saveExecute());
    const QString first = e->edit_dh->text();
    // Starts a new settlement in the same window; the header and lines are then filled in again.
    e->Action_addExecute();
    fill(e, s, { d2 });
    // "beta" stands only in the line's memo and the header summary is cleared, so finding it
    // proves that the text filter searches the lines as well.
    e->lines()->setValue(0, QStringLiteral("memo"), QStringLiteral("beta"));
    e->Edit_zhaiyao->clear();
    e->edit_rq_ym->setText(QStringLiteral("202501"));
    QVERIFY(e->Action_saveExecute());
    const QString second = e->edit_dh->text();

    SettlementQueryList list(e->desc(), e);
    list.show();
    QCoreApplication::processEvents();
    db::Dataset *ds = list.dataset();
    // Showing the list already runs the query: both settlements are there before any filter is
    // set.
    QCOMPARE(ds->rowCount(), 2);
    QCOMPARE(list.DBGridEh1->footerSum(4), 20.0 + 10.0);
    struct Case { QLineEdit *box; QString text; QString expect; };
    // Text and document number match on a part, "alp" or the last four characters. The month must
    // match whole: "202501" finds the second settlement, "2025" finds nothing.
    const QList<Case> cases = { { list.Edit_zy_info, QStringLiteral("alp"), first }, { list.Edit_zy_info, QStringLiteral("bet"), second },
        { list.Edit_rq_ym, QStringLiteral("202501"), second }, { list.Edit_rq_ym, QStringLiteral("2025"), QString() },
        { list.Edit_dh, second.right(4), second } };
    for (const Case &c : cases) {
        // Clears the boxes so that each case filters alone and not on top of the one before.
        list.Action_chongExecute();
        c.box->setText(c.text);
        list.Action_selectExecute();
        QCOMPARE(ds->rowCount(), c.expect.isEmpty() ? 0 : 1);
        if (!c.expect.isEmpty())
            QCOMPARE(ds->value(0, QStringLiteral("dh")).toString(), c.expect);
    }
    list.Action_chongExecute();
    // A range of tomorrow only, which must exclude both settlements made today.
    list.dtp_begrq->setDate(QDate::currentDate().addDays(1));
    list.dtp_endrq->setDate(QDate::currentDate().addDays(1));
    list.Action_selectExecute();
    QCOMPARE(ds->rowCount(), 0);
    // Brings the rows back after the empty result, as the PDF and the steps after it need them.
    list.Action_chongExecute();
    list.Action_selectExecute();
    const QString pdf = QDir::tempPath() + QStringLiteral("/settle-list.pdf");
    QVERIFY(list.exportPdf(pdf));
    QVERIFY(pdf_text(pdf).contains(first));
    // The list's column dialog retitles a column and runs the list again.
    QString dialogName;
    // The dialog is modal and blocks tb_setClick() until it closes. The timer is therefore set up
    // first and fires in the dialog's own event loop, where it edits, saves and accepts.
    QTimer::singleShot(0, &list, [&] {
        auto *d = qobject_cast<ColumnSettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        dialogName = d->objectName();
        // Row 2 of the dialog stands for grid column 2, and its cell 1 holds the title; the grid's
        // title is checked after the dialog closes.
        d->stringGrid()->item(2, 1)->setText(QStringLiteral("往来单位"));
        QVERIFY(d->save());
        d->accept();
    });
    list.tb_setClick();
    QCOMPARE(dialogName, QStringLiteral("frm_jxc_cg_yy_select_set"));
    QCOMPARE(list.DBGridEh1->columnTitle(2), QStringLiteral("往来单位"));
    // Opening the row loads it in the editor.
    ds->setCurrentRow(0);
    // Read before opening, so that the editor is compared with the row that was chosen.
    const QString chosen = ds->value(0, QStringLiteral("dh")).toString();
    list.Action_okExecute();
    QCOMPARE(e->edit_dh->text(), chosen);
    QCOMPARE(e->lines()->rowCount(), 1);
}

// Both menu items must be enabled, and triggering the second must open the receivable editor with
// the sales wording in its title and menu.
void TestSettlementWindows::menuItemsEnabled()
{
    for (const char *item : { "m_910602", "m_910604" }) {
        QAction *a = frm_main->menuAction(QLatin1String(item));
        QVERIFY2(a && a->isEnabled(), item);
    }
    frm_main->menuAction(QStringLiteral("m_910604"))->trigger();
    auto *e = form_variable<SettlementEditor>(QStringLiteral("Tfrm_jxc_xs_ss_zhu"));
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("应收冲款单"));
    QCOMPARE(e->N12->text(), QStringLiteral("选择销售单据"));
}

// Works in two modes. With the variable set, each template is written to that folder and nothing
// is compared. Otherwise each shipped file must exist and equal, byte for byte, the XML the code
// produces now, so a change to a template in code needs the files written anew.
void TestSettlementWindows::templatesShippedAndCurrent()
{
    // ZQ_WRITE_TEMPLATES=<folder> writes them (dist-files/rep is made so).
    const QString out = qEnvironmentVariable("ZQ_WRITE_TEMPLATES");
    const QString rep = qEnvironmentVariable("ZQ_DIST_DIR") + QStringLiteral("/rep");
    for (const settlement_templates::Shipped &t : settlement_templates::all()) {
        if (!out.isEmpty()) {
            QVERIFY(t.tpl.save(out + QLatin1Char('/') + t.file));
            continue;
        }
        const QString file = report::findTemplateFile(rep, t.file);
        QVERIFY2(!file.isEmpty(), qPrintable(t.file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), t.tpl.toXml());
    }
}

// Enter in 发票号码 starts a line, Enter in column 0 looks the document
// up; typing without a supplier warns; an approved settlement of a month
// before the open period stays approved.
void TestSettlementWindows::keysAndPeriod()
{
    const Side s = side(QStringLiteral("payable"));
    const QString d1 = post_document(*m_p, s.forward, kid(s), 3, 10);
    auto *e = open(s);
    // No partner is chosen yet, so the key press must bring up the warning.
    QTest::keyClick(e->DBGridEh1, Qt::Key_A);
    QVERIFY(m_log->texts().contains(QStringLiteral("请选择供应商！")));
    e->combox_kid->setEditText(s.partner);
    e->combox_zhid->setEditText(QStringLiteral("现金"));
    e->combox_fsid->setEditText(QStringLiteral("现金"));
    // Closes and reloads the lines, so that the single line counted below comes from the Enter
    // key.
    e->lines()->close();
    e->Action_show();
    e->combox_kid->setEditText(s.partner);
    e->combox_zhid->setEditText(QStringLiteral("现金"));
    e->combox_fsid->setEditText(QStringLiteral("现金"));
    e->edit_fp_no->setFocus();
    QTest::keyClick(e->edit_fp_no, Qt::Key_Return);
    QCOMPARE(e->lines()->rowCount(), 1);
    QCOMPARE(e->DBGridEh1->selectedColumn(), 0);
    // Only the last six characters are entered; the lookup must complete them to the full document
    // number.
    e->lines()->setField(QStringLiteral("yw_dh"), d1.right(6));
    // If the focus is in another widget, such as a cell editor, it is moved to the grid so that
    // the grid itself has the focus when Enter is sent.
    if (QWidget *ed = QApplication::focusWidget(); ed && ed != e->DBGridEh1)
        e->DBGridEh1->setFocus();
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    QCOMPARE(e->lines()->field(QStringLiteral("yw_dh")).toString(), d1);
    QCOMPARE(e->lines()->field(QStringLiteral("fk_je")).toDouble(), 30.0);
    // After a successful lookup the cursor jumps from column 0 to column 7. The proposed amount is
    // the full 3 x 10 = 30.
    QCOMPARE(e->DBGridEh1->selectedColumn(), 7);
    QVERIFY(e->Action_saveExecute());
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());

    // addMonths() carries over the year, so a run in December opens January of the next year.
    const QDate next = QDate::currentDate().addMonths(1);
    // Every period is switched off first, leaving next month as the only open one. The settlement
    // approved just now then lies before the open period.
    m_p->c().execute("update csys_qijian set bit_en=0");
    m_p->c().execute("insert into csys_qijian(nian, yue, bit_en) values (?, ?, 1)", { next.year(), next.month() });
    QVERIFY(!e->Action_shfExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("本数据小于当前会计期间，无法反审核。")));
    // The refusal must also hold in the database, where the approval flag stays 1.
    QCOMPARE(m_p->scalar("select bit_en from jxc_cg_yy_zhu where dh=?", { e->edit_dh->text() }).toInt(), 1);
}

// The rights are global flags and are cleared before the window opens. A missing unapproval right
// hides its button, while missing edit and print rights only disable theirs. Adding lines,
// approving and starting a new settlement stay available without the edit right.
void TestSettlementWindows::rights()
{
    right_shf = false;
    right_edit = false;
    right_print = false;
    auto *e = open(side(QStringLiteral("receivable")));
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));
    QVERIFY(!e->tb_save->isEnabled() && !e->N_save->isEnabled() && !e->tb_del->isEnabled());
    QVERIFY(e->tb_addrow->isEnabled() && e->tb_bit_en->isEnabled() && e->tb_add->isEnabled());
    QVERIFY(!e->tb_print->isEnabled() && !e->N_prive->isEnabled());
    // Enter in 摘要 saves only while 保存 is enabled.
    e->Edit_zhaiyao->setFocus();
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_Return);
    // A save attempt that ran would write its result into this panel, so an empty text shows that
    // Enter did not start one.
    QVERIFY(e->Panel_err->text().isEmpty());
    // The flags are globals that cleanup() does not reset, so they are restored here for whatever
    // runs next.
    set_full_rights();
}

QTEST_MAIN(TestSettlementWindows)
#include "tst_settlement_windows.moc"
