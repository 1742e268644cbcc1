// Opening stock (list and entry dialog, saved through its procedure) and the
// opening balances of accounts, suppliers and customers.
#include "WhsTestSupport.h"

#include "core/TDM_A.h"
#include "platform/DateEdit.h"
#include "warehouse/OpeningBalances.h"
#include "warehouse/OpeningStock.h"

#include "platform/ColumnSettingsDialog.h"
#include "platform/SpreadsheetExport.h"

#include <QDir>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPushButton>

using namespace whstest;

namespace {
// Gives the folder for screenshots and makes it if needed, so callers can save into it directly.
QString shot_dir()
{
    const QString d = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR") ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
                                                                    : QDir::tempPath() + QStringLiteral("/whs-shots");
    QDir().mkpath(d);
    return d;
}
} // namespace

// Each test gets its own program and message log from init(), so the stock and balances of one
// test are not seen by the next.
class TestWhsOpening : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingStockEntry();
    void openingStockListFiltersAndPrint();
    void headOfficeSavesOutletLine();
    void openingBalancesEdited();
    void saveAfterAnotherProgramCommitted();

private:
    // The log is declared before the program, so it is also destroyed after it.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestWhsOpening::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    start(*m_p);
}

void TestWhsOpening::cleanup()
{
    // The program goes first, while the log can still take its messages.
    m_p.reset();
    m_log.reset();
}

void TestWhsOpening::openingStockEntry()
{
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("存货初始化"));
    QCOMPARE(list->dataset()->rowCount(), 0);
    bool ran = false;
    // Set before the entry dialog is opened at the end of this block, because opening it does not
    // return until the dialog is closed. The list can still be checked from inside the handler.
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("初始化编辑"));
        // The ratio starts at 1, so quantities count in base units until another unit is chosen.
        QCOMPARE(m->combox_jy_h_bv->currentText(), QStringLiteral("1"));
        // Nothing chosen: an unresolved unit is reported first.
        m->combox_ckid->setEditText(QStringLiteral("总仓"));
        QVERIFY(!m->Action_okExecute());
        QCOMPARE(m->lb_err->text(), QStringLiteral("计量单位不存在，请重新选择"));

        // Goods by look-up (quotes removed), then the purchase unit 箱 of 12.
        m->Edit_lr->setText(QStringLiteral("A0'01"));
        m->Edit_lr->setFocus();
        QTest::keyClick(m->Edit_lr, Qt::Key_Return);
        // The hint opens even though the code fits just one kind of goods, so a second Enter is
        // needed to take it; the transfer editor fills its line at once in that case.
        QVERIFY(m->Panel_tishi->isVisible());
        QTest::keyClick(m->DBGridEh_tishi, Qt::Key_Return);
        QCOMPARE(m->Edit_h_codename->text(), QStringLiteral("A001螺丝"));
        m->combox_ckid->setEditText(QStringLiteral("总仓"));
        m->combox_hkid->setEditText(QStringLiteral("无"));
        m->combox_jy_hjid->setEditText(QStringLiteral("箱"));
        // Choosing the unit brings its ratio. The base quantity then follows from ratio and typed
        // quantity, and so its box is locked.
        QCOMPARE(m->combox_jy_h_bv->currentText(), QStringLiteral("12"));
        QVERIFY(!m->Edit_h_sl->isEnabled());
        m->Edit_jy_h_sl->setText(QStringLiteral("2"));
        m->Edit_jy_h_dj->setText(QStringLiteral("60"));
        m->Action_jisuanExecute();
        // 2 boxes × 12 = 24 pieces, 60 ÷ 12 = 5 for one piece, and 24 × 5 = 120, the same as 2 ×
        // 60.
        QCOMPARE(m->Edit_h_sl->text(), QStringLiteral("24"));
        QCOMPARE(m->Edit_h_dj->text(), QStringLiteral("5"));
        QCOMPARE(m->Edit_h_je->text(), QStringLiteral("120"));
        QVERIFY(m->Action_okExecute());
        QCOMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
        // The list behind the dialog has already taken in the new line while the dialog stays
        // open.
        QCOMPARE(list->dataset()->rowCount(), 1);
        QVERIFY(m->grab().save(shot_dir() + QStringLiteral("/opening-stock-dialog.png")));
        // Saving again makes a second line for the same goods, warehouse and attribute: refused.
        QVERIFY(!m->Action_okExecute());
        QCOMPARE(m->lb_err->text(), QStringLiteral("保存失败，仓库，属性，货品 相同的信息已经录入过了"));

        // 增加 prepares the next line; a unit without ratio row (the base unit) is a fixed ratio of 1.
        m->BitBtn3->click();
        // The goods id is empty again, so the next save makes a new line and does not change the
        // last one.
        QVERIFY(m->Edit_hid->text().isEmpty());
        m->Edit_lr->setText(QStringLiteral("C003"));
        // The look-up and the taking of its result are called one after the other, in the order
        // the two Enter keys ran them above.
        m->Action_zl_hp_tishiExecute();
        m->Action_zl_hp_fillExecute();
        // Only the attribute is chosen again. The warehouse stays from the line before, and so
        // C003 is found in the same warehouse at the end.
        m->combox_hkid->setEditText(QStringLiteral("无"));
        m->combox_jy_hjid->setEditText(QStringLiteral("包")); // floating ratio: 比率 typed
        QVERIFY(m->combox_jy_h_bv->isEnabled());
        QVERIFY(!m->Edit_h_sl->isEnabled());
        // With the typed ratio of 40, 3 packs are 120 base units, and the price is 80 ÷ 40 = 2.
        m->combox_jy_h_bv->setEditText(QStringLiteral("40"));
        m->Edit_jy_h_sl->setText(QStringLiteral("3"));
        m->Edit_jy_h_dj->setText(QStringLiteral("80"));
        m->Action_jisuanExecute();
        QCOMPARE(m->Edit_h_sl->text(), QStringLiteral("120"));
        QCOMPARE(m->Edit_h_dj->text(), QStringLiteral("2"));
        QVERIFY(m->Action_okExecute());
        ran = true;
    });
    list->Action_addExecute();
    QVERIFY(ran);
    // Two lines: the refused duplicate left nothing behind.
    QCOMPARE(list->dataset()->rowCount(), 2);
    // Opening stock counts as stock as soon as it is saved; there is no approval step as with the
    // transfer.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 24.0);
    QCOMPARE(stock(*m_p, "C003", "总仓"), 120.0);
    QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));

    // 修改: the stored line is shown and changed through the same procedure.
    list->dataset()->setCurrentRow(0);
    // The line's number is kept because the checks below use it, also to find the stock batch,
    // which carries the same number.
    const QString dh = list->dataset()->field(QStringLiteral("dh")).toString();
    QVERIFY(dh.startsWith(QStringLiteral("CS")));
    ran = false;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QCOMPARE(m->lb_dh->text(), dh);
        QCOMPARE(m->combox_jy_hjid->currentText(), QStringLiteral("箱"));
        QCOMPARE(m->Edit_h_sl->text(), QStringLiteral("24"));
        // Changing the typed quantity alone does not touch the base quantity; the calculation has
        // to run before the save.
        m->Edit_jy_h_sl->setText(QStringLiteral("3"));
        m->Action_jisuanExecute();
        QVERIFY(m->Action_okExecute());
        ran = true;
    });
    list->Action_editExecute();
    QVERIFY(ran);
    // 3 × 12 = 36 takes the place of the earlier 24 and is not added to it. The number of lines
    // stays at two for the same reason.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 36.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun_csh")).toInt(), 2);

    // A closed period and a drawn batch lock the line.
    m_p->c().execute(QStringLiteral("update jxc_kucun set h_sl_c=1 where picino=?"), { dh });
    ran = false;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        // One unit has been marked as drawn from the line's batch, and that alone is enough to
        // refuse a save without any other change.
        QVERIFY(!m->Action_okExecute());
        ran = true;
    });
    list->Action_editExecute();
    QVERIFY(ran);
    QVERIFY(m_log->texts().contains(QStringLiteral("本数据已经被销售，无法反审核。")));
}

void TestWhsOpening::openingStockListFiltersAndPrint()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    opening_stock(*m_p, QStringLiteral("B002"), QStringLiteral("二号仓"), 4, 12);
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QCOMPARE(list->dataset()->rowCount(), 2);
    QCOMPARE(list->DBGridEh1->columnCount(), 19);
    // Column 14 is the base quantity: 10 + 4.
    QCOMPARE(list->DBGridEh1->footerSum(14), 14.0);
    // One search: the box to fill, the text to put in it and the number of lines it must leave.
    struct Case
    {
        QLineEdit *box;
        QString text;
        int rows;
    };
    for (const Case &c : { Case { list->Edit_h_code, QStringLiteral("js"), 1 }, // pinyin initials
             Case { list->Edit_h_name, QStringLiteral("螺"), 1 }, Case { list->Edit_h_qt, QStringLiteral("500"), 1 },
             Case { list->Edit_h_code, QStringLiteral("x'y"), 0 } }) {
        // Conditions in different boxes would add up, so all are cleared before each case.
        list->Action_chongExecute();
        c.box->setText(c.text);
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), c.rows);
    }
    list->Action_chongExecute();
    list->combox_ckid->setEditText(QStringLiteral("二号仓"));
    list->Action_selectExecute();
    // The warehouse box was left alone by the cases above; here it is the only condition and
    // leaves the B002 line.
    QCOMPARE(list->dataset()->rowCount(), 1);
    list->Action_chongExecute();
    // Brings both lines back, because the export and the printout below work on what the list
    // shows.
    list->Action_selectExecute();

    // Export writes what the grid shows.
    QTemporaryDir tmp;
    const QString xlsx = tmp.path() + QStringLiteral("/csh.xlsx");
    // The real chooser would wait for a user. The replacement is global, so it is taken out again
    // after the export.
    spreadsheet::set_path_chooser([xlsx](QWidget *, const QString &) { return xlsx; });
    QCOMPARE(list->Action_excelExecute(), xlsx);
    QVERIFY(QFile::exists(xlsx));
    spreadsheet::set_path_chooser(nullptr);

    // The column dialog rewrites set/jxc_kucun_csh.ini and runs the opening steps again.
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *s = qobject_cast<ColumnSettingsDialog *>(d);
        QVERIFY(s);
        QCOMPARE(s->objectName(), QStringLiteral("frm_csh_kucun_set"));
        QCOMPARE(s->stringGrid()->rowCount(), 19);
        s->stringGrid()->item(0, 1)->setText(QStringLiteral("库房"));
        // Saving writes the layout; the new caption is then checked in the list that stayed open.
        QVERIFY(s->save());
        ran = true;
    });
    list->Action_col_setExecute();
    QVERIFY(ran);
    QCOMPARE(list->DBGridEh1->columnTitle(0), QStringLiteral("库房"));

    const QString pdf = QDir::tempPath() + QStringLiteral("/whs-opening.pdf");
    QVERIFY(list->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(QStringLiteral("库存初始化")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("胶水")));
    // The printout totals what the window's footer totals: the stock
    // quantity, 10 + 4 (not the amounts, 10 × 5 + 4 × 12 = 98.00).
    const QStringList totals = text.split(QLatin1Char('\n')).filter(QStringLiteral("合计"));
    // Exactly one line with a total is expected, which makes taking the first one below certain.
    QCOMPARE(totals.size(), 1);
    // The line is cut into words, so "14" has to stand alone and is not found inside a longer
    // number.
    QVERIFY2(totals.first().split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("14")), qPrintable(totals.first()));
    QVERIFY2(!text.contains(QStringLiteral("98.00")) && !text.contains(QStringLiteral("玖拾捌")), qPrintable(text));

    // Rights apply at opening.
    list->close();
    // The old window must really be gone before the next open, otherwise the rights changed below
    // would meet a window that was set up before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    right_colset = false;
    right_sheji = false;
    list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(!list->tb_set->isEnabled());
    QVERIFY(!list->N_colset->isEnabled());
    QVERIFY(!list->N_sheji->isEnabled());
    // A right that was not taken away leaves its command enabled.
    QVERIFY(list->N_prive->isEnabled());
    set_full_rights();
}

// The head office keeps its outlets' opening stock: a stored line of an
// outlet's warehouse is changed by keys and saved by a click on 保存; the
// line and its batch stay that outlet's.
void TestWhsOpening::headOfficeSavesOutletLine()
{
    m_p->c().execute(QStringLiteral("insert into csys_wd(pid, code, name, pym, bit_en) values (1, '1001001', '东城店', 'DCD', 1)"));
    // The ids are looked up by name because they are given by the database; the warehouse below
    // belongs to the outlet through this one.
    const int east = m_p->id("csys_wd", "name", QStringLiteral("东城店"));
    m_p->c().execute(QStringLiteral("insert into zl_ck(name, wid, bit_en) values ('东城门市仓', ?, 1)"), { east });
    const QString dh = opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("东城门市仓"), 7, 89.1);
    QVERIFY(!dh.isEmpty());
    // The test means something only if the program runs as the head office, which is a different
    // owner from the outlet's.
    QCOMPARE(cur_wid, QStringLiteral("1"));
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QCOMPARE(list->dataset()->rowCount(), 1);
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QVERIFY(m);
        QCOMPARE(m->combox_ckid->currentText(), QStringLiteral("东城门市仓"));
        QTest::mouseClick(m->Edit_jy_h_sl, Qt::LeftButton);
        QTRY_VERIFY(m->Edit_jy_h_sl->hasFocus());
        // Without selecting the old 7 first, the typed 8 would be added to it instead of replacing
        // it.
        m->Edit_jy_h_sl->selectAll();
        QTest::keyClicks(m->Edit_jy_h_sl, QStringLiteral("8"));
        QTest::keyClick(m->Edit_jy_h_sl, Qt::Key_Return);
        // Enter has run the calculation; the line counts in a unit of ratio 1, so 8 typed are 8 in
        // stock.
        QCOMPARE(m->Edit_h_sl->text(), QStringLiteral("8"));
        QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
        QCOMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
        ran = true;
    });
    QTest::mouseClick(list->tb_edit, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));
    // Still one line: the stored one was changed and no second one was made under the head office.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun_csh")).toInt(), 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select jy_h_sl from jxc_kucun_csh where dh=?"), { dh }).toDouble(), 8.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select ckid from jxc_kucun_csh where dh=?"), { dh }).toInt(),
        m_p->id("zl_ck", "name", QStringLiteral("东城门市仓")));
    QCOMPARE(stock(*m_p, "A001", "东城门市仓"), 8.0);
    // Both the opening line and its stock batch must keep the outlet as owner. A save that wrote
    // the id of the one at work would put 1 here.
    for (const char *t : { "jxc_kucun_csh", "jxc_kucun" })
        QCOMPARE(m_p->scalar(QStringLiteral("select wid from %1 where dh=?").arg(QLatin1String(t)), { dh }).toInt(), east);
}

void TestWhsOpening::openingBalancesEdited()
{
    // Gives the accounts window at least one row to work on in the last part of the test.
    m_p->c().execute(QStringLiteral("insert into zl_zhanghu(name,qc_je) values ('工行账户',0)"));
    // Suppliers and customers: date and amount editable, name not.
    for (const char *cls : { "Tfrm_csh_zl_qy_gys", "Tfrm_csh_zl_qy_kehu" }) {
        auto *w = open_editor<OpeningBalanceGrid>(QLatin1String(cls));
        QVERIFY2(w, cls);
        const QString table = QLatin1String(cls) == QLatin1String("Tfrm_csh_zl_qy_gys") ? QStringLiteral("zl_qy_gys")
                                                                                         : QStringLiteral("zl_qy_kehu");
        db::Dataset *ds = w->dataset();
        QVERIFY(ds->rowCount() >= 1);
        QCOMPARE(w->DBGrid1->columnTitle(2), QStringLiteral("初始日期"));
        // Column 0 holds the record id. It is hidden from the user but read below to find the row
        // in the table.
        QVERIFY(!w->DBGrid1->isColumnVisible(0));
        // The & binds before the ?:, so the expression is true when the editable flag is missing.
        QVERIFY(w->DBGrid1->gridModel()->flags(w->DBGrid1->model()->index(0, 1)) & Qt::ItemIsEditable ? false : true);
        QVERIFY(w->DBGrid1->gridModel()->flags(w->DBGrid1->model()->index(0, 2)) & Qt::ItemIsEditable);
        const int id = ds->value(0, 0).toInt();
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 3));
        // setField writes into the current row, which the line above has put on row 0.
        ds->setField(QStringLiteral("qc_rq"), QStringLiteral("2026-01-01"));
        ds->setField(QStringLiteral("qc_je"), 1234.5);
        QVERIFY(w->Action_saveExecute());
        QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));
        QCOMPARE(m_p->scalar(QStringLiteral("select qc_je from %1 where autoid=?").arg(table), { id }).toDouble(), 1234.5);
        QCOMPARE(m_p->scalar(QStringLiteral("select qc_rq from %1 where autoid=?").arg(table), { id }).toString(),
            QStringLiteral("2026-01-01"));
        // A value that is not a number is refused before the database; the edit stays.
        ds->setField(QStringLiteral("qc_je"), QStringLiteral("abc"));
        m_log->clear();
        QVERIFY(!w->Action_saveExecute());
        QVERIFY2(m_log->texts().contains(QStringLiteral("保存失败！（原因：“abc”不是数字）")), qPrintable(m_log->texts().join('|')));
        // The wrong text stays in the row, so it can be corrected instead of typed anew.
        QCOMPARE(ds->field(QStringLiteral("qc_je")).toString(), QStringLiteral("abc"));
        // Enter in 初始金额 appends a row; left empty it stores nothing, typed into it is refused.
        const int before = m_p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        w->DBGrid1->setFocus();
        // The cursor goes to the amount column of the last row, from where Enter leads into a new
        // row.
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(ds->rowCount() - 1, 3));
        ds->setField(QStringLiteral("qc_je"), 1234.5);
        QTest::keyClick(w->DBGrid1, Qt::Key_Return);
        QCOMPARE(w->DBGrid1->selectedColumn(), 1); // the first shown column
        QVERIFY(w->Action_saveExecute()); // the empty new row: nothing to store
        ds->setField(QStringLiteral("qc_je"), 5);
        m_log->clear();
        // Unlike in the accounts window below, a supplier or customer cannot be created here: the
        // amount typed into the new row makes the save fail, and the count of records stays as it
        // was.
        QVERIFY(!w->Action_saveExecute());
        QVERIFY2(m_log->texts().contains(QStringLiteral("保存失败！（原因：新行不能在此保存，请在资料中增加）")),
                 qPrintable(m_log->texts().join('|')));
        QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), before);
        // The refused row is dropped, otherwise it would still be pending in the next step.
        ds->cancel();
        // 退出 drops an edit that was neither left nor saved.
        ds->setCurrentRow(0);
        ds->setField(QStringLiteral("qc_je"), 99);
        w->Action_closeExecute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The 99 was never stored; the table still has the amount saved at the start.
        QCOMPARE(m_p->scalar(QStringLiteral("select qc_je from %1 where autoid=?").arg(table), { id }).toDouble(), 1234.5);
    }

    // Accounts: name and amount editable, the date not; leaving a row stores it.
    auto *w = open_editor<OpeningBalanceGrid>(QStringLiteral("Tfrm_csh_zl_zhanghu"));
    QVERIFY(w->grab().save(shot_dir() + QStringLiteral("/opening-accounts.png")));
    QCOMPARE(w->windowTitle(), QStringLiteral("账户初始"));
    // The flags are the reverse of those above: here the name can be edited and the date cannot.
    QVERIFY(!(w->DBGrid1->gridModel()->flags(w->DBGrid1->model()->index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(w->DBGrid1->gridModel()->flags(w->DBGrid1->model()->index(0, 1)) & Qt::ItemIsEditable);
    db::Dataset *ds = w->dataset();
    const int rows = ds->rowCount();
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 3));
    ds->setField(QStringLiteral("qc_je"), 500);
    QTest::keyClick(w->DBGrid1, Qt::Key_Return); // Enter in 初始金额 appends a row (storing this one)
    QCOMPARE(ds->rowCount(), rows + 1);
    // The 500 is already in the table although no save was called, because Enter left the row.
    QCOMPARE(m_p->scalar(QStringLiteral("select qc_je from zl_zhanghu where autoid=?"), { ds->value(0, 0) }).toDouble(),
        500.0);
    // The appended account is stored once named and left.
    ds->setField(QStringLiteral("name"), QStringLiteral("备用金"));
    // The appended row is the current one after Enter, so name and amount go into it and not into
    // the first account.
    ds->setField(QStringLiteral("qc_je"), 50);
    QVERIFY(w->Action_saveExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select qc_je from zl_zhanghu where name='备用金'")).toDouble(), 50.0);
}

// Two programs on one account set: the list shows the first rows of a long
// list (the rest are read as the grid scrolls), the other program commits,
// and a line saved in the window's dialog is stored; a long refusal wraps
// in the dialog instead of widening it.
void TestWhsOpening::saveAfterAnotherProgramCommitted()
{
    db::Connection &c = m_p->c();
    // 300 goods with an opening line each: more rows than the list's first batch.
    c.execute(QStringLiteral("insert into zl_hp(h_code, h_name, h_xh, h_jid, h_pym) "
                             "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                             "select 'G' || cast(1000 + i as varchar(10)), '批量货品', 'P', 1, 'plhp' from n"));
    // The goods made above have the codes G1001 to G1300, and the condition on 'G' keeps the
    // test's other goods out. Every line gets the quantity 1 and a number built from its code, so
    // all numbers differ.
    c.execute(QStringLiteral("insert into jxc_kucun_csh(dh, rq, hid, ckid, hkid, jy_hjid, jy_h_bv, jy_h_sl, jy_h_dj, h_sl, "
                             "h_dj, h_je, wid, uid) select 'CSG' || H.h_code, '2026-01-01 08:00:00', H.autoid, ?, ?, 1, 1, 1, "
                             "1, 1, 1, 1, 1, 1 from zl_hp H where H.h_code like 'G%'"),
        { m_p->id("zl_ck", "name", QStringLiteral("总仓")), m_p->id("zl_hk", "name", QStringLiteral("无")) });
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    // The window has to be on screen before the list's first batch is judged and before it gets
    // mouse clicks.
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QVERIFY(list->dataset()->rowCount() < 300);
    // This is the condition the test is about: the list has not read all its rows, so its query is
    // still open when the other program writes and when the dialog saves.
    QVERIFY(list->dataset()->canFetchMore());

    // A second connection to the same database plays the other program. It is opened after the
    // list has begun to read, and that order must be kept.
    std::unique_ptr<db::Connection> other = m_p->prog->connect(c.databaseName());
    other->execute(QStringLiteral("insert into zl_qy_kehu(k_code, k_name) values ('C99', '另一程序的客户')"));

    bool ran = false;
    int width = 0;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QVERIFY(m);
        m->Edit_lr->setFocus();
        QTest::keyClicks(m->Edit_lr, QStringLiteral("A001"));
        QTest::keyClick(m->Edit_lr, Qt::Key_Return);
        QTRY_VERIFY(m->Panel_tishi->isVisible());
        QTest::keyClick(m->DBGridEh_tishi, Qt::Key_Return);
        QCOMPARE(m->Edit_h_codename->text(), QStringLiteral("A001螺丝"));
        m->combox_ckid->setEditText(QStringLiteral("总仓"));
        m->combox_hkid->setEditText(QStringLiteral("无"));
        m->combox_jy_hjid->setEditText(QStringLiteral("个"));
        // Each value is typed and left with Enter, as a user would, and that also runs the
        // calculation: 6 × 2.5 = 15.
        for (const auto &[box, text] : { std::pair { m->Edit_jy_h_sl, QStringLiteral("6") },
                 std::pair { m->Edit_jy_h_dj, QStringLiteral("2.5") } }) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(m->Edit_h_je->text(), QStringLiteral("15"));
        // Measured before any message is shown, as the value the long text is compared with.
        width = m->width();
        QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
        QCOMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
        // A refusal with a long reason takes more lines, not more width.
        m->lb_err->setText(QStringLiteral("保存失败（原因：") + QString(40, QChar(0x5FD9)) + QString(300, QLatin1Char('x'))
            + QStringLiteral("）"));
        // Lets the layout react to the new text before the width is read. The text has 300 letters
        // without a space, so a label that breaks only between words would still push the dialog
        // wider.
        QCoreApplication::processEvents();
        QCOMPARE(m->width(), width);
        QVERIFY(m->width() <= m->screen()->availableGeometry().width());
        ran = true;
        QTest::mouseClick(m->BitBtn2, Qt::LeftButton);
    });
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));
    // Read over the other connection, which sees the line only if the save was really committed.
    QCOMPARE(other->scalar(QStringLiteral("select h_sl from jxc_kucun_csh K, zl_hp H where H.autoid = K.hid and H.h_code = 'A001'"))
                 .toDouble(),
        6.0);
    QCOMPARE(stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓")), 6.0);
    // The row count covers only rows already read, so the rest is fetched first: 300 prepared
    // lines and the new one make 301.
    list->dataset()->fetchAll();
    QCOMPARE(list->dataset()->rowCount(), 301);
}

QTEST_MAIN(TestWhsOpening)
#include "tst_whs_opening.moc"
