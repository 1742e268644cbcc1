// The receipt's companion windows: query list, column dialogs, cash
// settlement, the order picker; printing through the shipped templates.
#include "PurchTestSupport.h"

#include "common/ChineseText.h"
#include "platform/DateEdit.h"
#include "platform/SpreadsheetExport.h"
#include "purchasing/PurchaseOrder.h"
#include "purchasing/PurchaseReceipt.h"
#include "documents/lists/DocListFilters.h"
#include "documents/goods/DocTemplates.h"
#include "report/ReportRunner.h"
#include "report/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace purchtest;

namespace {

// Returns the text of a PDF with its columns kept in place, or an empty string when pdftotext does
// not start or cannot read the file.
QString pdf_text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString shot_dir()
{
    // The environment variable takes precedence; without it the pictures go to a fixed folder
    // under the temp path, where a later run overwrites them.
    const QString d = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR")
        ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
        : QDir::tempPath() + QStringLiteral("/purch-shots");
    // Saving a picture does not create folders, so the path is made first. mkpath() also succeeds
    // when the folder already exists.
    QDir().mkpath(d);
    return d;
}

} // namespace

class TestPurchWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void templatesShippedAndCurrent();
    void receiptPrintsToPdf();
    void queryListFilters();
    void columnDialogs();
    void cashSettlement();
    void copyOrderIntoReceipt();

private:
    // An editor that is still open comes back with its document loaded. The tests use this to go
    // on with the receipt that saveReceipt() has just stored.
    Tfrm_jxc_cg_rk_zhu *editor() { return open_editor<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu")); }
    // Each tuple is goods code, quantity and price. The receipt is saved but not approved, and the
    // result is its number, or an empty string if the save was refused.
    QString saveReceipt(const QString &supplier, const QList<std::tuple<QString, double, double>> &lines,
        const QString &memo = QString());
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestPurchWindows::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
}

void TestPurchWindows::cleanup()
{
    // The Program goes first, so messages raised while it shuts down still find the log.
    m_p.reset();
    m_log.reset();
}

QString TestPurchWindows::saveReceipt(
    const QString &supplier, const QList<std::tuple<QString, double, double>> &lines, const QString &memo)
{
    auto *e = editor();
    // The editor may still show the receipt of an earlier call, so a new document is started
    // before the fields are filled.
    e->Action_addExecute();
    fill_header(e, supplier);
    e->Edit_zhaiyao->setText(memo);
    for (const auto &[code, qty, price] : lines)
        add_line(e, code, qty, price);
    // The editor is left open on purpose of the callers' next step: they print, settle or query
    // from the document it shows.
    return e->Action_saveExecute() ? e->edit_dh->text() : QString();
}

void TestPurchWindows::templatesShippedAndCurrent()
{
    // ZQ_WRITE_TEMPLATES=<folder> writes them (dist-files/rep is made so).
    const QString out = qEnvironmentVariable("ZQ_WRITE_TEMPLATES");
    const QString rep = QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/rep");
    // One loop serves two modes. With an output folder set, each template is written and the
    // comparison is skipped; otherwise the file in the rep folder is compared with the template
    // built in code.
    for (const doc_templates::Shipped &s : doc_templates::purchasing()) {
        if (!out.isEmpty()) {
            QVERIFY(s.tpl.save(out + QLatin1Char('/') + s.file));
            continue;
        }
        const QString file = report::findTemplateFile(rep, s.file);
        // An empty result means that no template file was found, and the message names the missing
        // one.
        QVERIFY2(!file.isEmpty(), qPrintable(s.file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so a change to a template in code fails here until the
        // shipped file is written again.
        QCOMPARE(f.readAll(), s.tpl.toXml());
    }
}

void TestPurchWindows::receiptPrintsToPdf()
{
    const QString dh = saveReceipt(
        QStringLiteral("S01-华东五金"), { { QStringLiteral("A001"), 2, 60 }, { QStringLiteral("B002"), 3, 12.5 } });
    QVERIFY(!dh.isEmpty());
    auto *e = editor();
    // Declared outside the handler so that the folder outlives the dialog; it is removed with the
    // list PDF when the test ends.
    QTemporaryDir tmp;
    const QString pdf = QDir::tempPath() + QStringLiteral("/purch-rk.pdf");
    QVERIFY(e->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    // On failure the output shows the logged messages and the template file in use, which tells a
    // missing template from a wrong one.
    QVERIFY2(text.contains(QStringLiteral("采购入库单")),
        qPrintable(m_log->texts().join(QLatin1Char('|')) + e->report()->templateFile()));
    QVERIFY(text.contains(dh));
    QVERIFY(text.contains(QStringLiteral("螺丝")));
    QVERIFY(text.contains(QStringLiteral("500g")));
    QVERIFY(text.contains(QStringLiteral("S01-华东五金")));
    QVERIFY2(text.contains(QStringLiteral("157.50")), qPrintable(text)); // 120 + 37.5
    QVERIFY2(text.contains(money_to_capital(157.5)), qPrintable(money_to_capital(157.5)));

    // The query list prints its rows through its own template.
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<DocQueryList *>(d);
        QVERIFY(list);
        const QString lpdf = tmp.path() + QStringLiteral("/list.pdf");
        QVERIFY(list->exportPdf(lpdf));
        const QString lt = pdf_text(lpdf);
        QVERIFY2(lt.contains(dh), qPrintable(lt));
        QVERIFY(lt.contains(QStringLiteral("采购入库单据查询")));
        // Rejecting closes the list without opening a document in the editor.
        d->reject();
    });
    e->Action_selectExecute();
}

void TestPurchWindows::queryListFilters()
{
    // The two receipts differ in supplier, goods and memo, so each filter below can be told apart
    // by its row count. The second has two lines of the same goods on purpose of the counting
    // case.
    const QString a = saveReceipt(
        QStringLiteral("S01-华东五金"), { { QStringLiteral("A001"), 1, 60 } }, QStringLiteral("首批螺丝"));
    const QString b = saveReceipt(
        QStringLiteral("S02-南方化工"), { { QStringLiteral("B002"), 1, 10 }, { QStringLiteral("B002"), 2, 10 } });
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // A receipt without lines (numbered only) is listed by header filters.
    const QString c
        = m_p->c()
              .call(QStringLiteral("jxc_cg_rk_zhu_dh"),
                  { m_p->id("zl_qy_gys", "k_code", QStringLiteral("S02")),
                      local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 1, 1, QStringLiteral("CR") })
              .value(0)
              .toString();
    auto *e = editor();
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *list = qobject_cast<Tfrm_jxc_cg_rk_select *>(d);
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("frm_jxc_cg_rk_select"));
        db::Dataset *ds = list->dataset();
        // Two saved receipts and the one that was only numbered.
        QCOMPARE(ds->rowCount(), 3);
        QCOMPARE(list->DBGridEh1->columnCount(), 19);
        QCOMPARE(list->DBGridEh1->footerText(0), QStringLiteral("合计"));
        DocListFilters *f = list->filters;
        // One filter box, the text typed into it and the number of documents it should leave.
        struct Case
        {
            QLineEdit *box;
            QString text;
            int rows;
        };
        // B002 stands on two lines of one receipt and still counts as 1, so the list shows
        // documents, not lines. The last text contains a quote and SQL: it has to be taken as
        // words to look for, giving 0 rows and leaving the goods table in place.
        const QList<Case> cases { { f->Edit_hp_info, QStringLiteral("螺丝"), 1 },
            { f->Edit_hp_info, QStringLiteral("B002"), 1 }, { f->Edit_zy_info, QStringLiteral("首批"), 1 },
            { f->Edit_ry_info, QStringLiteral("系统管理员"), 3 }, { f->Edit_dh, b, 1 },
            { f->Edit_hp_info, QStringLiteral("x'); drop table zl_hp; --"), 0 } };
        for (const Case &k : cases) {
            // The filters are cleared before each case; a text left from the case before would
            // narrow the result as well.
            list->Action_chongExecute();
            k.box->setText(k.text);
            list->Action_selectExecute();
            QCOMPARE(ds->rowCount(), k.rows);
        }
        // Supplier by contains; the document without lines is still listed.
        list->Action_chongExecute();
        // Part of the supplier's name is enough. Of the three receipts, the two of S02 remain.
        f->combox_kid->setEditText(QStringLiteral("南方"));
        list->Action_selectExecute();
        QCOMPARE(ds->rowCount(), 2);
        // An end before the start lists nothing; 重置 does not query again.
        f->dtp_endrq->setDate(f->dtp_begrq->date().addDays(-1));
        list->Action_selectExecute();
        QCOMPARE(ds->rowCount(), 0);
        list->Action_chongExecute();
        QCOMPARE(ds->rowCount(), 0);
        QVERIFY(f->combox_kid->currentText().isEmpty());
        list->Action_selectExecute();
        // All three are back, so the reset has restored the dates too: with the end still before
        // the start the list would be empty.
        QCOMPARE(ds->rowCount(), 3);
        // Export of what the list shows.
        QTemporaryDir tmp;
        const QString xlsx = tmp.path() + QStringLiteral("/l.xlsx");
        // The chooser stands in for the file dialog, which would wait for a user. It holds its own
        // copy of the path and is removed again after the export.
        spreadsheet::set_path_chooser([xlsx](QWidget *, const QString &) { return xlsx; });
        QCOMPARE(list->Action_excelExecute(), xlsx);
        QVERIFY(QFile::exists(xlsx));
        spreadsheet::set_path_chooser(nullptr);
        QVERIFY(list->grab().save(shot_dir() + QStringLiteral("/receipt-list.png")));
        // Open one: the editor shows it.
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->value(r, QStringLiteral("dh")).toString() == a)
                list->DBGridEh1->setCurrentIndex(list->DBGridEh1->model()->index(r, 0));
        list->Action_okExecute();
    });
    e->Action_selectExecute();
    QVERIFY(ran);
    // Before the list was opened the editor held the second receipt, the last one saved there. The
    // first one's number, memo and single line show that the whole document was loaded.
    QCOMPARE(e->edit_dh->text(), a);
    QCOMPARE(e->combox_kid->currentText(), QStringLiteral("S01-华东五金"));
    QCOMPARE(e->Edit_zhaiyao->text(), QStringLiteral("首批螺丝"));
    QCOMPARE(e->lines()->rowCount(), 1);
    Q_UNUSED(c);
}

void TestPurchWindows::columnDialogs()
{
    auto *e = editor();
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        QCOMPARE(d->objectName(), QStringLiteral("frm_jxc_cg_rk_set"));
        QCOMPARE(d->windowTitle(), QStringLiteral("列设置"));
        auto *t = d->findChild<QTableWidget *>();
        QVERIFY(t);
        QCOMPARE(t->rowCount(), 30); // one line per grid column
        // The table row is the grid column. Cell 1 holds the title and cell 3 the visible mark:
        // clearing it hides column 2, while the text 否 does not hide column 23.
        t->item(1, 1)->setText(QStringLiteral("名称")); // column 1
        t->item(2, 3)->setText(QString()); // column 2 hidden
        t->item(23, 3)->setText(QStringLiteral("否")); // the memo: stays shown
        // save() stores the settings but leaves the dialog open. The reject() that follows closes
        // it without undoing them.
        QVERIFY(qobject_cast<ColumnSettingsDialog *>(d)->save());
        d->reject();
    });
    e->Action_col_setExecute();
    QVERIFY(ran);
    QVERIFY(m_log->texts().contains(QStringLiteral("设置成功。")));
    // The open grid takes the new titles and visibility at once; the editor is not opened again.
    QCOMPARE(e->DBGridEh1->columnTitle(1), QStringLiteral("名称"));
    QVERIFY(!e->DBGridEh1->isColumnVisible(2));
    QVERIFY(e->DBGridEh1->isColumnVisible(23));

    // The list's dialog queries the list again.
    ran = false;
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<DocQueryList *>(d);
        QVERIFY(list);
        // The second handler is registered inside the first, just before tb_setClick() opens a
        // dialog on top of the list. ran is set in the inner one, so it proves that both dialogs
        // appeared.
        on_modal([&](QDialog *s) {
            ran = true;
            QCOMPARE(s->objectName(), QStringLiteral("frm_jxc_cg_rk_select_set"));
            auto *t = s->findChild<QTableWidget *>();
            QCOMPARE(t->rowCount(), 19);
            t->item(0, 1)->setText(QStringLiteral("单号"));
            QVERIFY(qobject_cast<ColumnSettingsDialog *>(s)->save());
            s->reject();
        });
        list->tb_setClick();
        // The new title is already in the grid when tb_setClick() returns.
        QCOMPARE(list->DBGridEh1->columnTitle(0), QStringLiteral("单号"));
        d->reject();
    });
    e->Action_selectExecute();
    QVERIFY(ran);
}

void TestPurchWindows::cashSettlement()
{
    const QString dh = saveReceipt(QStringLiteral("S01-华东五金"), { { QStringLiteral("A001"), 1, 120 } });
    auto *e = editor();
    // 审核 and 反审核 first: the status line then tells 现款's own result.
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->tb_bit_shfClick());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    e->lines()->setCurrentRow(0);
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(x);
        QCOMPARE(x->windowTitle(), QStringLiteral("现款结算"));
        QCOMPARE(x->Edit_dh->text(), dh);
        // The dialog starts with full payment: 120 due, 120 paid and 0 left over. Edit_zk_je
        // follows as the amount due less the amount paid.
        QCOMPARE(x->Edit_ys_je->text(), QStringLiteral("120"));
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("120"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("0"));
        QCOMPARE(x->combox_zhid->currentText(), QStringLiteral("现金"));
        QCOMPARE(x->combox_fsid->currentText(), QStringLiteral("现金"));
        // Every key counts at once: no lag of one keystroke; letters never appear.
        x->Edit_fk_je->selectAll();
        QTest::keyClicks(x->Edit_fk_je, QStringLiteral("10"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("110"));
        QTest::keyClicks(x->Edit_fk_je, QStringLiteral("0a"));
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("100"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("20"));
        QTest::keyClick(x->Edit_fk_je, Qt::Key_Return);
        // The focus may move only after events are processed, so the comparison is retried for a
        // while instead of made once.
        QTRY_COMPARE(QApplication::focusWidget(), x->Edit_zk_je);
        x->Edit_shifukuan->selectAll();
        QTest::keyClicks(x->Edit_shifukuan, QStringLiteral("150"));
        QCOMPARE(x->Edit_zhaoling->text(), QStringLiteral("50")); // 150 handed over − 100 paid
        QVERIFY(x->grab().save(shot_dir() + QStringLiteral("/receipt-cash.png")));
        // An account that does not exist is refused before anything is sent.
        x->combox_zhid->setEditText(QStringLiteral("没有"));
        m_log->setAnswers(QStringLiteral("yes"));
        QVERIFY(!x->Action_okExecute());
        QVERIFY(m_log->texts().contains(QStringLiteral("账户信息不正确！请重新选择")));
        x->combox_zhid->setEditText(QStringLiteral("现金"));
        m_log->setAnswers(QStringLiteral("yes"));
        QVERIFY(x->Action_okExecute());
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    // Settling also approves the receipt: the flag is set on the screen and in the table, and
    // saving is disabled.
    QCOMPARE(e->bit_en, 1);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("现款结算成功"));
    QVERIFY(!e->tb_save->isEnabled());
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 1);
    // The payment row keeps both parts, 100 paid and 20 in zk_je, which together make the 120 due.
    QCOMPARE(
        m_p->scalar(QStringLiteral("select fk_je from jxc_cg_yy_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        100.0);
    QCOMPARE(
        m_p->scalar(QStringLiteral("select zk_je from jxc_cg_yy_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
        20.0);

    // Opened again: the stored settlement, 确定 disabled.
    ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *x = qobject_cast<CashSettleDialog *>(d);
        QVERIFY(!x->BitBtn1->isEnabled());
        // The amounts come from the stored settlement. A dialog filled afresh would show 120 and 0
        // instead.
        QCOMPARE(x->Edit_fk_je->text(), QStringLiteral("100"));
        QCOMPARE(x->Edit_zk_je->text(), QStringLiteral("20"));
        x->BitBtn2->click();
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    // The settlement refuses unapproval.
    m_log->clear();
    // The same call succeeded at the start of this test, when no payment row existed. Now that row
    // holds the receipt in its approved state until it is deleted.
    QVERIFY(!e->tb_bit_shfClick());
    // value(0) gives an empty string when nothing was logged, so the comparison fails cleanly
    // instead of reading past the list.
    QCOMPARE(m_log->texts().value(0), QStringLiteral("本数据存在应付冲款中使用，请删除应付后才能操作。"));

    // Without the approval right the dialog cannot settle.
    right_sh = false;
    const QString other = saveReceipt(QStringLiteral("S01-华东五金"), { { QStringLiteral("B002"), 1, 5 } });
    ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->isEnabled());
        d->reject();
    });
    e->Action_xkExecute();
    QVERIFY(ran);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { other }).toInt(), 0);
}

void TestPurchWindows::copyOrderIntoReceipt()
{
    // An order, saved in its own editor.
    auto *o = open_editor<Tfrm_jxc_cg_yd_zhu>(QStringLiteral("Tfrm_jxc_cg_yd_zhu"));
    fill_header(o);
    o->edit_jh_dz->setText(QStringLiteral("城东路1号"));
    add_line(o, QStringLiteral("A001"), 2, 60);
    add_line(o, QStringLiteral("B002"), 5, 12);
    QVERIFY(o->Action_saveExecute());
    const QString order = o->edit_dh->text();
    QVERIFY(order.startsWith(QLatin1String("CD")));
    o->close();

    // This receipt stays loaded in the editor, so the copy below has to replace a stored document
    // on the screen without changing it in the database.
    const QString stored = saveReceipt(QStringLiteral("S01-华东五金"), { { QStringLiteral("A010"), 1, 1 } });
    auto *e = editor();
    QCOMPARE(e->edit_dh->text(), stored);
    // Without a supplier the picker does not open.
    e->combox_kid->setEditText(QString());
    e->Action_lk_dhExecute();
    QVERIFY(m_log->texts().contains(QStringLiteral("请选择供应商后再选择订单。")));
    // The supplier must be back before the picker is opened; it is passed on as the picker's own
    // filter, as checked below.
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *p = qobject_cast<PickSourceDialog *>(d);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("选择采购订单"));
        QCOMPARE(p->filters->combox_kid->currentText(), QStringLiteral("S01-华东五金"));
        QCOMPARE(p->DBGridEh_zhu->dataset()->rowCount(), 1);
        p->DBGridEh_zhu->setCurrentIndex(p->DBGridEh_zhu->model()->index(0, 0));
        // The lower grid is filled by a query for the current order, so the row has to be chosen
        // first. The order has two lines.
        p->Action_mx_selectExecute();
        QCOMPARE(p->DBGridEh_mx->dataset()->rowCount(), 2);
        p->Action_okExecute();
    });
    e->Action_lk_dhExecute();
    QVERIFY(ran);
    // A new, unapproved receipt with the order's lines; the stored one is untouched.
    QVERIFY(e->edit_dh->text().isEmpty());
    QVERIFY(e->Edit_old_dh->text().isEmpty());
    QCOMPARE(e->bit_en, 0);
    QCOMPARE(e->lines()->rowCount(), 2);
    QCOMPARE(cell(e->lines(), 0, "old_dh"), order);
    // The ordered 2 of A001 arrive in the small unit: 2 x 12 = 24. Each line also names its order
    // in old_dh.
    QCOMPARE(cell(e->lines(), 0, "old_sl"), QStringLiteral("24"));
    QVERIFY(e->edit_fp_no->text().isEmpty());
    QCOMPARE(e->combox_tid->currentText(), QStringLiteral("收据")); // an order has no type: the default stays
    QVERIFY(e->Action_saveExecute());
    const QString copy = e->edit_dh->text();
    QVERIFY(copy != stored);
    // The stored receipt keeps its one A010 line, and both order lines are found under the new
    // number.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=?"), { stored }).toInt(), 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=? and old_dh=?"), { copy, order })
                 .toInt(),
        2);

    // The editor with lines and its goods hint panel, for a look.
    e->DBGridEh1->setSelectedColumn(0);
    e->Action_zl_hp_tishiExecute();
    // At the size it opens with: resizing the editor alone would clip it in its frame.
    QCoreApplication::processEvents();
    QVERIFY(e->window()->grab().save(shot_dir() + QStringLiteral("/receipt-editor.png")));
}

// Supplies main() and runs the private slots in the order of their declaration, with init() and
// cleanup() around each test.
QTEST_MAIN(TestPurchWindows)
#include "tst_purch_windows.moc"
