// The sales windows around the editors: shipped templates and printouts
// (PDF read back with pdftotext), the query lists with their filters and
// export, the column dialogs of line grids and lists, and a screenshot of
// the shipment editor.
#include "SalesTestSupport.h"

#include "common/ChineseText.h"
#include "platform/ColumnSettingsDialog.h"
#include "platform/DateEdit.h"
#include "platform/SpreadsheetExport.h"
#include "documents/lists/DocListFilters.h"
#include "report/ReportRunner.h"
#include "report/ReportTemplate.h"
#include "report/TemplateFiles.h"
#include "sales/SalesTemplates.h"

#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace salestest;

// Drives the sales editors and the windows they open against a program started afresh for each
// test, then checks what arrives in grids, PDF text and files. Most documents come from saveDoc,
// which leaves its editor filled, so a test can fetch that editor afterwards with form_variable
// and the same class name. Modal windows are worked by a callback given to on_modal before the
// action that opens them. The callback sets a flag which the test checks after the action, because
// a window that did not open would otherwise leave the checks inside it unrun without failing.
class TestSalesWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void templatesShippedAndCurrent();
    void documentsPrintToPdf_data();
    void documentsPrintToPdf();
    void shipmentQueryList();
    void lineColumnDialogsKeepToTheirType();
    void listColumnDialogFeedsThePicker();
    void shipmentScreenshot();

private:
    QString saveDoc(const QString &cls, const QString &customer, const QList<std::tuple<QString, double, double>> &lines,
        const QString &memo = QString(), const QString &fpNo = QString());
    // The log is declared before the program so that, should cleanup not run, reverse destruction
    // still ends the program first.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<SalesProgram> m_p;
};

void TestSalesWindows::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<SalesProgram>();
}

void TestSalesWindows::cleanup()
{
    // The program goes first, so the log is still there for whatever it reports while it shuts
    // down.
    m_p.reset();
    m_log.reset();
}

// Fills and saves one document through its editor and returns the number the editor then shows, or
// a null string when the save is refused. It cannot use QVERIFY itself, since that macro does a
// bare return and this function returns a QString; callers therefore check isEmpty().
QString TestSalesWindows::saveDoc(const QString &cls, const QString &customer,
    const QList<std::tuple<QString, double, double>> &lines, const QString &memo, const QString &fpNo)
{
    auto *e = open_sales(cls);
    fill_sales_header(e, customer);
    // The pointer can be null, and fpNo is then dropped without an error. A test that relies on it
    // needs a class that has the box, as the shipment does.
    if (e->edit_fp_no)
        e->edit_fp_no->setText(fpNo);
    if (e->edit_jh_dz)
        e->edit_jh_dz->setText(QStringLiteral("城东路8号"));
    // Each tuple is goods code, quantity, price, and the lines are entered in the order of the
    // list.
    for (const auto &[code, qty, price] : lines)
        add_sales_line(e, code, qty, price);
    e->Edit_zhaiyao->setText(memo);
    if (!e->Action_saveExecute())
        return QString();
    return e->edit_dh->text();
}

void TestSalesWindows::templatesShippedAndCurrent()
{
    // ZQ_WRITE_TEMPLATES=<folder> writes them (dist-files/rep is made so).
    const QString out = qEnvironmentVariable("ZQ_WRITE_TEMPLATES");
    // With ZQ_DIST_DIR unset this becomes "/rep", so the variable has to be set for the comparing
    // run.
    const QString rep = QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/rep");
    for (const doc_templates::Shipped &s : sales_templates::all()) {
        // In writing mode the templates are saved and the comparison is skipped, so such a run
        // says nothing about the files that were there before.
        if (!out.isEmpty()) {
            QVERIFY(s.tpl.save(out + QLatin1Char('/') + s.file));
            continue;
        }
        const QString file = report::findTemplateFile(rep, s.file);
        QVERIFY2(!file.isEmpty(), qPrintable(s.file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte. A change to a template in the code fails here until its
        // file is written again.
        QCOMPARE(f.readAll(), s.tpl.toXml());
    }
}

// The class name opens the editor and finds it again. The second title is looked for in the PDF of
// the query list, where shipment and return are worded 单据查询 and the other two 单查询. The plain
// literals become QString because QTestData converts them.
void TestSalesWindows::documentsPrintToPdf_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("listTitle");
    QTest::newRow("quotation") << "Tfrm_jxc_xs_bj_zhu"
                               << "销售报价单"
                               << "销售报价单查询";
    QTest::newRow("order") << "Tfrm_jxc_xs_yd_zhu"
                           << "销售订单"
                           << "销售订单查询";
    QTest::newRow("shipment") << "Tfrm_jxc_xs_ck_zhu"
                              << "销售出库单"
                              << "销售出库单据查询";
    QTest::newRow("return") << "Tfrm_jxc_xs_th_zhu"
                            << "销售退货单"
                            << "销售退货单据查询";
}

void TestSalesWindows::documentsPrintToPdf()
{
    QFETCH(QString, cls);
    QFETCH(QString, title);
    QFETCH(QString, listTitle);
    // All four rows bring in the same 10 pieces, against the 2 that the document takes.
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    const QString dh
        = saveDoc(cls, kCustomer, { { QStringLiteral("A001"), 2, 60 }, { QStringLiteral("B002"), 3, 12.5 } });
    QVERIFY(!dh.isEmpty());
    auto *e = form_variable<GoodsDocEditor>(cls);
    QTemporaryDir tmp;
    // The document's PDF goes to the screenshot folder and stays there after the run, while the
    // list's PDF below lies in the temporary folder and is deleted with it.
    const QString pdf = shot_dir() + QStringLiteral("/%1.pdf").arg(e->desc().base);
    QVERIFY(e->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(title) && text.contains(dh), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("螺丝")) && text.contains(QStringLiteral("500g")));
    QVERIFY(text.contains(kCustomer));
    QVERIFY2(text.contains(QStringLiteral("157.50")), qPrintable(text)); // 120 + 37.5
    QVERIFY2(text.contains(money_to_capital(157.5)), qPrintable(text));

    // The query list prints its rows through its own template.
    bool ran = false;
    // A failing QVERIFY in this lambda returns from the lambda alone. The failure is recorded, but
    // the test body carries on behind Action_selectExecute.
    on_modal([&](QDialog *d) {
        ran = true;
        auto *list = qobject_cast<DocQueryList *>(d);
        QVERIFY(list);
        const QString lpdf = tmp.path() + QStringLiteral("/list.pdf");
        QVERIFY(list->exportPdf(lpdf));
        const QString lt = pdf_text(lpdf);
        QVERIFY2(lt.contains(dh) && lt.contains(listTitle), qPrintable(lt));
        QVERIFY(lt.contains(money_to_capital(157.5)));
    });
    e->Action_selectExecute();
    QVERIFY(ran);
}

// Two shipments are made to differ in customer, goods, memo and invoice text, so that a filter's
// row count shows which of them it let through.
void TestSalesWindows::shipmentQueryList()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    const QString a = saveDoc(QStringLiteral("Tfrm_jxc_xs_ck_zhu"), kCustomer, { { QStringLiteral("A001"), 1, 60 } },
        QStringLiteral("首批螺丝"), QStringLiteral("FP-1"));
    // B002 stands on two lines of this document, yet the goods filter below must list the document
    // once, not once per matching line.
    const QString b = saveDoc(QStringLiteral("Tfrm_jxc_xs_ck_zhu"), QStringLiteral("C02-西城超市"),
        { { QStringLiteral("B002"), 1, 10 }, { QStringLiteral("B002"), 2, 10 } });
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *list = qobject_cast<Tfrm_jxc_xs_ck_select *>(d);
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("frm_jxc_xs_ck_select"));
        QCOMPARE(list->windowTitle(), QStringLiteral("单据查询"));
        db::Dataset *ds = list->dataset();
        DocListFilters *f = list->filters;
        // Today's documents of every customer at once; the customer box is empty.
        QCOMPARE(ds->rowCount(), 2);
        QVERIFY(f->combox_kid->currentText().isEmpty());
        // The box starts empty but its choices are already loaded.
        QVERIFY(f->combox_kid->findText(kCustomer) >= 0);
        QCOMPARE(list->DBGridEh1->columnCount(), 19);
        QCOMPARE(list->DBGridEh1->columnTitle(2), QStringLiteral("客户"));
        QCOMPARE(list->DBGridEh1->footerText(0), QStringLiteral("合计"));
        struct Case
        {
            QLineEdit *box;
            QString text;
            int rows;
        };
        // One box is filled per case. 螺丝, 首批 and FP-1 belong to the first document and B002 to the
        // second, so each gives 1 row; 总仓 is common to both and gives 2. The last text contains a
        // quote and SQL words and must be taken as plain search text, which matches nothing.
        const QList<Case> cases { { f->Edit_hp_info, QStringLiteral("螺丝"), 1 },
            { f->Edit_hp_info, QStringLiteral("B002"), 1 }, { f->Edit_zy_info, QStringLiteral("首批"), 1 },
            { f->Edit_lx_info, QStringLiteral("FP-1"), 1 }, { f->Edit_ry_info, QStringLiteral("总仓"), 2 },
            { f->Edit_dh, b, 1 }, { f->Edit_hp_info, QStringLiteral("x'); drop table zl_hp; --"), 0 } };
        for (const Case &k : cases) {
            // The boxes are cleared before each case, because the expected counts hold for one
            // filter at a time.
            list->Action_chongExecute();
            k.box->setText(k.text);
            list->Action_selectExecute();
            QCOMPARE(ds->rowCount(), k.rows);
        }
        list->Action_chongExecute();
        // Part of the name is enough: 西城 finds C02-西城超市 without the code being typed.
        f->combox_kid->setEditText(QStringLiteral("西城"));
        list->Action_selectExecute();
        QCOMPARE(ds->rowCount(), 1);
        QCOMPARE(ds->value(0, QStringLiteral("dh")).toString(), b);
        // Both rows must come back, which shows that the reset clears the customer box too. The
        // search further down for the first document also needs its row to be listed.
        list->Action_chongExecute();
        list->Action_selectExecute();
        QCOMPARE(ds->rowCount(), 2);
        // Export of what the list shows.
        QTemporaryDir tmp;
        const QString xlsx = tmp.path() + QStringLiteral("/l.xlsx");
        // The chooser supplies the path in place of a question to the user. It is set through a
        // free function and outlasts this list, so the lambda copies the path, and the chooser is
        // put back to null after the export.
        spreadsheet::set_path_chooser([xlsx](QWidget *, const QString &) { return xlsx; });
        QCOMPARE(list->Action_excelExecute(), xlsx);
        QVERIFY(QFile::exists(xlsx));
        spreadsheet::set_path_chooser(nullptr);
        // Open one: the editor shows it.
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->value(r, QStringLiteral("dh")).toString() == a)
                list->DBGridEh1->setCurrentIndex(list->DBGridEh1->model()->index(r, 0));
        // The row was found by its document number, so the test does not depend on the sort order
        // of the list.
        list->Action_okExecute();
    });
    e->Action_selectExecute();
    QVERIFY(ran);
    // The second document was saved last, so these values can only come from the row opened in the
    // list. The line count tells them apart as well: the first has 1 line, the second 2.
    QCOMPARE(e->edit_dh->text(), a);
    QCOMPARE(e->combox_kid->currentText(), kCustomer);
    QCOMPARE(e->edit_fp_no->text(), QStringLiteral("FP-1"));
    QCOMPARE(e->Edit_zhaiyao->text(), QStringLiteral("首批螺丝"));
    QCOMPARE(e->lines()->rowCount(), 1);
}

void TestSalesWindows::lineColumnDialogsKeepToTheirType()
{
    // Row n of the dialog's table describes column n of the grid; cell 1 holds the title and cell
    // 3 whether the column is shown. The helper retitles column 1 and expects the grid to follow
    // as soon as the dialog is done.
    auto setColumns = [&](const QString &cls, const QString &dialogName, const QString &title) {
        auto *e = open_sales(cls);
        bool ran = false;
        on_modal([&](QDialog *d) {
            ran = true;
            QCOMPARE(d->objectName(), dialogName);
            QCOMPARE(d->windowTitle(), QStringLiteral("列设置"));
            auto *t = d->findChild<QTableWidget *>();
            QVERIFY(t);
            QCOMPARE(t->rowCount(), e->DBGridEh1->columnCount());
            t->item(1, 1)->setText(title);
            t->item(23, 3)->setText(QStringLiteral("否")); // the memo: stays shown
            if (t->rowCount() == 27)
                t->item(25, 3)->setText(QStringLiteral("否")); // the quotation's fy_je can be hidden
            QVERIFY(qobject_cast<ColumnSettingsDialog *>(d)->save());
        });
        e->Action_col_setExecute();
        QVERIFY(ran);
        QCOMPARE(e->DBGridEh1->columnTitle(1), title);
        QVERIFY(e->DBGridEh1->isColumnVisible(23));
    };
    setColumns(QStringLiteral("Tfrm_jxc_xs_ck_zhu"), QStringLiteral("frm_jxc_xs_ck_set"), QStringLiteral("出库品名"));
    QVERIFY(m_log->texts().contains(QStringLiteral("设置成功。")));
    setColumns(QStringLiteral("Tfrm_jxc_xs_th_zhu"), QStringLiteral("frm_jxc_xs_th_set"), QStringLiteral("退货品名"));
    setColumns(QStringLiteral("Tfrm_jxc_xs_bj_zhu"), QStringLiteral("frm_jxc_xs_bj_set"), QStringLiteral("报价品名"));
    auto *th = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
    auto *bj = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_xs_bj_zhu"));
    QVERIFY(!bj->DBGridEh1->isColumnVisible(25));
    // The return is laid out again after the quotation's dialog was saved. If the types shared one
    // setting, 报价品名 would appear here, and likewise for the shipment below.
    th->Action_showExecute();
    QCOMPARE(th->DBGridEh1->columnTitle(1), QStringLiteral("退货品名"));
    auto *ck = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    ck->Action_showExecute();
    QCOMPARE(ck->DBGridEh1->columnTitle(1), QStringLiteral("出库品名"));
}

void TestSalesWindows::listColumnDialogFeedsThePicker()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    QVERIFY(!saveDoc(QStringLiteral("Tfrm_jxc_xs_ck_zhu"), kCustomer, { { QStringLiteral("A001"), 1, 60 } }).isEmpty());
    auto *e = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<DocQueryList *>(d);
        QVERIFY(list);
        // The inner callback is registered while the list is open, because tb_setClick opens a
        // second dialog on top of it. Only the inner one sets the flag, so the check at the end
        // covers both levels.
        on_modal([&](QDialog *s) {
            ran = true;
            QCOMPARE(s->objectName(), QStringLiteral("frm_jxc_xs_ck_select_set"));
            auto *t = s->findChild<QTableWidget *>();
            QCOMPARE(t->rowCount(), 19);
            t->item(0, 1)->setText(QStringLiteral("出库单号"));
            QVERIFY(qobject_cast<ColumnSettingsDialog *>(s)->save());
        });
        list->tb_setClick();
        QCOMPARE(list->DBGridEh1->columnTitle(0), QStringLiteral("出库单号"));
        QCOMPARE(list->dataset()->rowCount(), 1);
    });
    e->Action_selectExecute();
    QVERIFY(ran);
    // The return's shipment picker lays its list out from the same file.
    auto *r = open_sales(QStringLiteral("Tfrm_jxc_xs_th_zhu"));
    fill_sales_header(r);
    // The flag is used a second time and must start false again, or the earlier dialog would count
    // for the picker.
    ran = false;
    on_modal([&](QDialog *d) {
        ran = true;
        auto *p = qobject_cast<PickSourceDialog *>(d);
        QVERIFY(p);
        QCOMPARE(p->DBGridEh_zhu->columnTitle(0), QStringLiteral("出库单号"));
    });
    r->Action_lk_dhExecute();
    QVERIFY(ran);
}

// Nothing is compared with a reference picture; the test passes when the document saves and the
// image file can be written.
void TestSalesWindows::shipmentScreenshot()
{
    QVERIFY(!m_p->stockIn(QStringLiteral("A001"), 10).isEmpty());
    auto *e = open_sales(QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    fill_sales_header(e);
    e->edit_lxr->setText(QStringLiteral("王经理"));
    add_sales_line(e, QStringLiteral("A001"), 2, 9);
    add_sales_line(e, QStringLiteral("B002"), 1, 15);
    QVERIFY(e->Action_saveExecute());
    e->window()->resize(1200, 600);
    e->resize(1180, 560);
    // Pending layout and resize events are handled before the grab, so that the picture shows the
    // new size.
    QCoreApplication::processEvents();
    QVERIFY(e->grab().save(shot_dir() + QStringLiteral("/shipment-editor.png")));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it.
QTEST_MAIN(TestSalesWindows)
#include "tst_sales_windows.moc"
