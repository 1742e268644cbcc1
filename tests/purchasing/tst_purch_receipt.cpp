// The purchase receipt editor driven like an operator: keyboard entry with
// the goods look-up, save through the procedures, approval and its guards,
// delete, the one-unit save, rights, printing and the companion windows.
#include "PurchTestSupport.h"

#include <QDateTime>
#include <QToolTip>

#include "database/Procedures.h"
#include "purchasing/PurchaseReceipt.h"

#include "platform/DateEdit.h"
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

using namespace purchtest;

class TestPurchReceipt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keyboardEntryAndSave();
    void lookUpOutcomes();
    void saveValidation();
    void approveRaisesStockAndGuards();
    void closedPeriodRefusesEveryCommand();
    void deleteApprovedRefused();
    void saveIsOneUnit();
    void approvalSavesWhatIsShown();
    void enterInMemoHonoursSaveState();
    void rightsAfterStateChanges();
    void withoutEditRightNothingIsStored();
    void baseUnitLineComputes();
    void textsLimitedToTheirColumns();
    void failedSaveEndsTheUnitAndSaysWhy();

private:
    Tfrm_jxc_cg_rk_zhu *editor();
    QString saveReceipt(const QString &code, double qty, double price);
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestPurchReceipt::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
}

void TestPurchReceipt::cleanup()
{
    m_p.reset();
    m_log.reset();
}

Tfrm_jxc_cg_rk_zhu *TestPurchReceipt::editor()
{
    auto *e = open_editor<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    return e;
}

QString TestPurchReceipt::saveReceipt(const QString &code, double qty, double price)
{
    auto *e = editor();
    e->Action_addExecute();
    fill_header(e);
    add_line(e, code, qty, price);
    if (!e->Action_saveExecute())
        return QString();
    return e->edit_dh->text();
}

void TestPurchReceipt::keyboardEntryAndSave()
{
    auto *e = editor();
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("采购入库"));
    QCOMPARE(e->Edit_uid->text(), QStringLiteral("系统管理员"));
    QCOMPARE(e->combox_tid->currentText(), QStringLiteral("收据"));
    QCOMPARE(e->Combox_bmid->currentText(), QStringLiteral("综合部"));

    // Header by keyboard: Enter walks the upper row into the lines.
    e->combox_kid->setFocus();
    type_unicode(QApplication::focusWidget(), QStringLiteral("S01-华东五金"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_lxr);
    type_unicode(e->edit_lxr, QStringLiteral("王经理"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_tel);
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("总仓"));
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->dtp_fk_rq);
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_fp_no);
    QTest::keyClicks(e->edit_fp_no, QStringLiteral("FP-1"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // 类型: into the grid, a first line started
    QTRY_COMPARE(QApplication::focusWidget(), e->DBGridEh1);
    QCOMPARE(e->DBGridEh1->selectedColumn(), 0);
    QCOMPARE(e->lines()->rowCount(), 1);

    // Goods by code: one match fills the line and moves to the unit.
    type_text(QStringLiteral("A001"));
    key(Qt::Key_Return);
    db::Dataset *l = e->lines();
    QCOMPARE(cell(l, 0, "h_name"), QStringLiteral("螺丝"));
    QCOMPARE(cell(l, 0, "jy_h_jldw"), QStringLiteral("箱")); // the purchase unit
    QCOMPARE(cell(l, 0, "jy_h_bv"), QStringLiteral("12"));
    QCOMPARE(cell(l, 0, "hk_name"), QStringLiteral("无"));
    QCOMPARE(cell(l, 0, "ck_name"), QStringLiteral("总仓"));
    QCOMPARE(cell(l, 0, "zk_bl"), QStringLiteral("100"));
    QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
    key(Qt::Key_Return); // unit -> quantity: the fixed ratio (箱 of 12) is no stop
    QCOMPARE(e->DBGridEh1->selectedColumn(), 5);
    type_text(QStringLiteral("2"));
    // The stock hint follows the quantity column; goods with no stock yet give
    // it no rows, and an empty hint stays closed over the lines.
    QCOMPARE(e->DBGridEh_sl_tishi->model()->rowCount(), 0);
    QVERIFY(!e->Panel_sl_tishi->isVisible());
    QCOMPARE(e->DBGridEh_sl_tishi->columnTitle(2), QStringLiteral("库存"));
    key(Qt::Key_Return);
    QCOMPARE(e->DBGridEh1->selectedColumn(), 6);
    type_text(QStringLiteral("60"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 0, "h_sl"), QStringLiteral("24"));
    QCOMPARE(cell(l, 0, "h_dj"), QStringLiteral("5"));
    QCOMPARE(cell(l, 0, "h_je"), QStringLiteral("120"));
    QCOMPARE(e->DBGridEh1->selectedColumn(), 7);
    key(Qt::Key_Return); // attribute -> warehouse
    key(Qt::Key_Return); // warehouse -> base quantity
    key(Qt::Key_Return); // base quantity -> base price
    key(Qt::Key_Return); // base price -> discount
    QCOMPARE(e->DBGridEh1->selectedColumn(), 11);
    type_text(QStringLiteral("90"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 0, "zk_bl"), QStringLiteral("90"));
    QCOMPARE(cell(l, 0, "h_je"), QStringLiteral("108"));
    QCOMPARE(cell(l, 0, "zk_je"), QStringLiteral("12"));
    // The tax columns are hidden while the invoice type has no rate.
    if (e->DBGridEh1->isColumnVisible(15)) {
        QCOMPARE(e->DBGridEh1->selectedColumn(), 15);
        key(Qt::Key_Return);
    }
    QCOMPARE(e->DBGridEh1->selectedColumn(), 19);
    for (int c : { 20, 21, 22, 23 }) {
        key(Qt::Key_Return);
        QCOMPARE(e->DBGridEh1->selectedColumn(), c);
    }
    key(Qt::Key_Return); // memo: a new line
    QCOMPARE(l->rowCount(), 2);
    QCOMPARE(e->DBGridEh1->selectedColumn(), 0);

    // A model shared by two goods opens the hint panel; Down and Enter pick.
    type_text(QStringLiteral("M6"));
    key(Qt::Key_Return);
    QVERIFY(e->Panel_tishi->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), e->DBGridEh_tishi);
    QCOMPARE(e->DBGridEh_tishi->dataset()->rowCount(), 2);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QVERIFY(!e->Panel_tishi->isVisible());
    QCOMPARE(cell(l, 1, "h_code"), QStringLiteral("A010"));
    QCOMPARE(cell(l, 1, "jy_h_jldw"), QStringLiteral("个")); // no purchase unit: the base unit
    QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
    key(Qt::Key_Return); // the base unit's ratio is passed over
    type_text(QStringLiteral("10"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("1.5"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 1, "h_sl"), QStringLiteral("10"));
    QCOMPARE(cell(l, 1, "h_je"), QStringLiteral("15"));

#ifdef PURCH_TEST_MASTERDATA
    // A third line from the goods picker.
    e->Action_rowaddExecute();
    e->Action_lk_hpExecute();
    QWidget *picker = form_variable(QStringLiteral("Tfrm_zl_hp_return"));
    QVERIFY(picker);
    QCoreApplication::processEvents();
    auto *pickGrid = picker->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(pickGrid);
    db::Dataset *pl = pickGrid->dataset();
    QVERIFY(pl && pl->rowCount() > 0);
    int row = -1;
    for (int r = 0; r < pl->rowCount(); ++r)
        if (pl->value(r, QStringLiteral("h_code")).toString() == QLatin1String("C003"))
            row = r;
    QVERIFY(row >= 0);
    pickGrid->setCurrentIndex(pickGrid->model()->index(row, 0));
    QMetaObject::invokeMethod(picker, "DBGridEh1DblClick");
    QCOMPARE(cell(l, 2, "h_code"), QStringLiteral("C003"));
    QCOMPARE(cell(l, 2, "jy_h_jldw"), QStringLiteral("包"));
    QCOMPARE(cell(l, 2, "h_dj_zl"), QStringLiteral("3"));
    // A floating ratio takes the ratio typed in the line.
    l->setField(QStringLiteral("jy_h_bv"), QStringLiteral("40"));
    l->setField(QStringLiteral("jy_h_sl"), QStringLiteral("2"));
    l->setField(QStringLiteral("jy_h_dj"), QStringLiteral("80"));
    e->Action_mouse_clickExecute();
    QCOMPARE(cell(l, 2, "h_sl"), QStringLiteral("80"));
    QCOMPARE(cell(l, 2, "h_dj"), QStringLiteral("2"));
#endif

    // Tax: another invoice type gives new lines its rate and shows the tax columns.
    e->combox_tid->setEditText(QStringLiteral("增值税专用发票"));
    e->combox_tidChange();
    QCOMPARE(e->tax_rate, QStringLiteral("0.13"));
    QVERIFY(e->DBGridEh1->isColumnVisible(15));
    l->setCurrentRow(0);
    l->setField(QStringLiteral("T_lv"), 0.13);
    e->Action_mouse_clickExecute();
    QVERIFY(qFuzzyCompare(l->value(0, QStringLiteral("HT_je")).toDouble(), 108 * 1.13));

    // Enter in the memo saves.
    e->Edit_zhaiyao->setFocus();
    type_unicode(e->Edit_zhaiyao, QStringLiteral("首批"));
    key(Qt::Key_Return);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    QVERIFY2(dh.startsWith(QLatin1String("CR")), qPrintable(dh));
    QCOMPARE(
        m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=?"), { dh }).toInt(), l->rowCount());
    QCOMPARE(m_p->scalar(QStringLiteral("select fp_no from jxc_cg_rk_zhu where dh=?"), { dh }).toString(),
        QStringLiteral("FP-1"));
    QCOMPARE(m_p->scalar(QStringLiteral("select zhaiyao from jxc_cg_rk_zhu where dh=?"), { dh }).toString(),
        QStringLiteral("首批"));
    QVERIFY(qFuzzyCompare(m_p->scalar(QStringLiteral("select h_je from jxc_cg_rk_zhu where dh=?"), { dh }).toDouble(),
        108.0 + 15.0 + (l->rowCount() > 2 ? 160.0 : 0.0)));
    QCOMPARE(
        m_p->scalar(QStringLiteral("select jy_hjid from jxc_cg_rk_mx M join zl_hp H on H.autoid=M.hid where M.dh=? and "
                                   "H.h_code='A001'"),
               { dh })
            .toInt(),
        3);

    // Reopened, the header comes back from the stored document.
    e->Action_showExecute();
    QCOMPARE(e->combox_kid->currentText(), QStringLiteral("S01-华东五金"));
    QCOMPARE(e->edit_lxr->text(), QStringLiteral("王经理"));
    QCOMPARE(e->combox_tid->currentText(), QStringLiteral("增值税专用发票"));
    QCOMPARE(e->lines()->rowCount(), l->rowCount());
}

void TestPurchReceipt::lookUpOutcomes()
{
    auto *e = editor();
    fill_header(e);
    e->Action_rowaddExecute();
    db::Dataset *l = e->lines();
    // No match: the message, column 0 again.
    l->setField(QStringLiteral("h_code"), QStringLiteral("ZZZ"));
    e->DBGridEh1->setSelectedColumn(0);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    QVERIFY(m_log->texts().contains(QStringLiteral("货品编码不存在，请重新录入！")));
    QCOMPARE(e->DBGridEh1->selectedColumn(), 0);
    // A quote is searched without it (and the text is bound).
    l->setField(QStringLiteral("h_code"), QStringLiteral("A0'01"));
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    QCOMPARE(cell(l, 0, "h_code"), QStringLiteral("A001"));
    // By pinyin initials and by barcode.
    e->Action_rowaddExecute();
    l->setField(QStringLiteral("h_code"), QStringLiteral("js"));
    e->DBGridEh1->setSelectedColumn(0);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    QCOMPARE(cell(l, 1, "h_code"), QStringLiteral("B002"));
    QCOMPARE(cell(l, 1, "jy_h_jldw"), QStringLiteral("千克"));
    QCOMPARE(cell(l, 1, "jy_h_bv"), QStringLiteral("1"));
    // An empty text opens the panel with every goods in use; Esc goes to the unit column.
    e->Action_rowaddExecute();
    e->DBGridEh1->setSelectedColumn(0);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Return);
    QVERIFY(e->Panel_tishi->isVisible());
    QCOMPARE(e->DBGridEh_tishi->dataset()->rowCount(), 5);
    QTest::keyClick(e->DBGridEh_tishi, Qt::Key_Escape);
    QVERIFY(!e->Panel_tishi->isVisible());
    QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
    // The down arrow outside column 0 appends a line; in column 0 it opens the panel.
    const int rows = l->rowCount();
    e->DBGridEh1->setSelectedColumn(2);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Down);
    QCOMPARE(l->rowCount(), rows + 1);
    QTest::keyClick(e->DBGridEh1, Qt::Key_Down);
    QVERIFY(e->Panel_tishi->isVisible());
    // A fill without a supplier is refused.
    e->combox_kid->setEditText(QString());
    e->Action_zl_hp_fillExecute();
    QCOMPARE(e->Panel_err->text(), QStringLiteral("供应商不能为空"));
    QVERIFY(m_log->texts().contains(QStringLiteral("供应商不能为空！")));
}

void TestPurchReceipt::saveValidation()
{
    auto *e = editor();
    struct Case
    {
        std::function<void()> prepare;
        QString text;
    };
    const QList<Case> cases {
        { [&] { e->combox_kid->setEditText(QStringLiteral("no such")); },
            QStringLiteral("供应商为空或不正确,请重新选择") },
        { [&] {
             fill_header(e);
             e->combox_ckid->setEditText(QStringLiteral("x"));
         },
            QStringLiteral("仓库名称为空或不正确,请重新选择") },
        { [&] {
             fill_header(e);
             e->Combox_bmid->setEditText(QString());
         },
            QStringLiteral("部门为空或不正确,请重新选择") },
        { [&] {
             fill_header(e);
             e->Combox_sellid->setEditText(QStringLiteral("x"));
         },
            QStringLiteral("经办人员为空或不正确,请重新选择") },
        { [&] {
             fill_header(e);
             e->combox_tid->setEditText(QStringLiteral("x"));
         },
            QStringLiteral("发票类型为空或不正确,请重新选择") },
        { [&] { fill_header(e); }, QStringLiteral("请录入货品信息后再保存") },
        { [&] {
             fill_header(e);
             add_line(e, QStringLiteral("A001"), 0, 1);
         },
            QStringLiteral("存在数量为0的货品，请重新录入") },
    };
    for (const Case &c : cases) {
        e->Action_addExecute();
        c.prepare();
        QVERIFY(!e->Action_saveExecute());
        QCOMPARE(e->Panel_err->text(), c.text);
        QVERIFY(e->edit_dh->text().isEmpty());
    }
    // A unit, attribute or warehouse its cell's list does not hold is
    // refused as it is typed (named, the cell as it was), not at the save.
    const std::pair<const char *, QString> unlisted[] = { { "jy_h_jldw", QStringLiteral("吨") },
        { "hk_name", QStringLiteral("x") }, { "ck_name", QStringLiteral("x") } };
    for (const auto &[field, typed] : unlisted) {
        e->Action_addExecute();
        fill_header(e);
        add_line(e, QStringLiteral("A001"), 1, 1);
        const QString before = cell(e->lines(), 0, field);
        const qsizetype told = m_log->texts().size();
        QVERIFY(type_in_line(e, 0, field, typed));
        QTRY_COMPARE(m_log->texts().size(), told + 1);
        QVERIFY2(m_log->texts().last().contains(QStringLiteral("“") + typed + QStringLiteral("”")), qPrintable(m_log->texts().last()));
        QCOMPARE(cell(e->lines(), 0, field), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 0);
}

void TestPurchReceipt::approveRaisesStockAndGuards()
{
    const QString dh = saveReceipt(QStringLiteral("A001"), 2, 60); // 24 base units
    QVERIFY(!dh.isEmpty());
    auto *e = editor();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(e->bit_en, 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select kc_sl from vjxc_kucun_zhu where h_code='A001' and ck_name='总仓'"))
                 .toDouble(),
        24.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 1);

    // A shipment draws from the batch: unapproval is refused.
    db::Connection &c = m_p->c();
    const int kid = m_p->id("zl_qy_kehu", "k_code", QStringLiteral("C01"));
    // Today: the months before the open accounting period take no documents.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString when = day + QStringLiteral(" 10:00:00");
    const QString xc = c.call(QStringLiteral("jxc_xs_ck_zhu_dh"), { kid, when, 1, 1, QStringLiteral("XC") })
                           .value(0)
                           .toString();
    QVariantList a { xc, 1, m_p->id("zl_hp", "h_code", QStringLiteral("A001")), 1, 1, 1, 1, 0, 8.0, 3.0, 24.0, 100, 8.0,
        0, 0, 8.0, 0, 24.0, QString(), QString(), QString(), QString(), QStringLiteral("0"),
        when, kid, QString(), QString(), QString(), day,
        QString(), QStringLiteral("销售出库"), 0, 4, QString(), 0, QStringLiteral("1"), QStringLiteral("8"),
        QStringLiteral("3") };
    c.call(QStringLiteral("jxc_xs_ck_save"), a);
    c.call(QStringLiteral("jxc_xs_ck_zhu_en"), { xc, 1, when, 0 });
    m_log->clear();
    QVERIFY(!e->tb_bit_shfClick());
    QCOMPARE(m_log->texts().value(0), QStringLiteral("本数据已经被销售，无法反审核。"));
    QCOMPARE(e->bit_en, 1);
    c.call(QStringLiteral("jxc_xs_ck_zhu_en_f"), { xc, 1, when });

    // A voucher refuses it too.
    c.execute(QStringLiteral("insert into cpz_zhu(dh,rq,yw_dh) values ('PZ1','2026-01-01',?)"), { dh });
    m_log->clear();
    QVERIFY(!e->tb_bit_shfClick());
    QCOMPARE(m_log->texts().value(0), QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。"));
    c.execute(QStringLiteral("delete from cpz_zhu"));

    // Without draws, vouchers and settlements it asks and goes back.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->tb_bit_shfClick());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    QCOMPARE(e->bit_en, 0);
    QVERIFY(e->tb_save->isEnabled());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from vjxc_kucun_zhu where h_code='A001'")).toInt(), 0);
}

void TestPurchReceipt::closedPeriodRefusesEveryCommand()
{
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    m_p->c().execute(QStringLiteral("update jxc_cg_rk_zhu set bit_jz=1 where dh=?"), { dh });
    m_log->setAnswers(QStringLiteral("yes,yes,yes,yes,yes,yes"));
    const int rows = e->lines()->rowCount();
    const QString closed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
    m_log->clear();
    QVERIFY(!e->Action_saveExecute());
    QVERIFY(!e->Action_enExecute());
    QVERIFY(!e->tb_bit_shfClick());
    QVERIFY(!e->Action_delExecute());
    e->Action_rowaddExecute();
    e->Action_rowdelExecute();
    QCOMPARE(m_log->texts(), QStringList(6, closed));
    QCOMPARE(e->lines()->rowCount(), rows);
    // The cash settlement refuses it as well.
    m_log->clear();
    on_modal([](QDialog *d) {
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        QVERIFY(ok && ok->isEnabled());
        QMetaObject::invokeMethod(d, "Action_okExecute");
        d->reject();
    });
    e->Action_xkExecute();
    QVERIFY(m_log->texts().contains(closed));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 0);
}

void TestPurchReceipt::deleteApprovedRefused()
{
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    m_log->clear();
    QVERIFY(!e->Action_delExecute());
    QCOMPARE(m_log->messages().value(0).text, QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
    QCOMPARE(m_log->messages().value(0).caption, QStringLiteral("提示"));
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 1);
    // An unapproved one is deleted after the question; the editor starts anew.
    m_log->setAnswers(QStringLiteral("yes,yes"));
    QVERIFY(e->tb_bit_shfClick());
    QVERIFY(e->Action_delExecute());
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 0);
}

void TestPurchReceipt::saveIsOneUnit()
{
    const QString dh = saveReceipt(QStringLiteral("A001"), 1, 12);
    auto *e = editor();
    add_line(e, QStringLiteral("B002"), 2, 10);
    add_line(e, QStringLiteral("A010"), 3, 1);
    // The third line's save is refused by the database.
    const db::ProcedureFn original = *db::find_procedure(QStringLiteral("jxc_cg_rk_save"));
    auto calls = std::make_shared<int>(0);
    db::register_procedure(
        QStringLiteral("jxc_cg_rk_save"), [original, calls](db::Connection &c, const QVariantList &a) {
            if (++*calls == 3)
                throw db::ProcedureError(QStringLiteral("refused"));
            return original(c, a);
        });
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存失败（原因：refused）"));
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=?"), { dh }).toInt(), 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select h_je from jxc_cg_rk_zhu where dh=?"), { dh }).toDouble(), 12.0);

    // A new document whose save fails keeps no number.
    *calls = 0;
    e->Action_addExecute();
    fill_header(e);
    add_line(e, QStringLiteral("B002"), 2, 10);
    add_line(e, QStringLiteral("A010"), 3, 1);
    add_line(e, QStringLiteral("A001"), 1, 12);
    QVERIFY(!e->Action_saveExecute());
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 1);
    db::register_procedure(QStringLiteral("jxc_cg_rk_save"), original);
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(
        m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=?"), { e->edit_dh->text() }).toInt(), 3);
}

void TestPurchReceipt::approvalSavesWhatIsShown()
{
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    // A changed quantity is saved, then approved.
    QVERIFY(type_in_line(e, 0, "jy_h_sl", QStringLiteral("5")));
    // ... and so is a supplier changed on screen.
    e->combox_kid->setFocus();
    e->combox_kid->lineEdit()->selectAll();
    type_unicode(QApplication::focusWidget(), QStringLiteral("S02-南方化工"));
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select h_sl from jxc_cg_rk_mx where dh=?"), { dh }).toDouble(), 5.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select K.k_code from jxc_cg_rk_zhu Z join zl_qy_gys K on K.autoid=Z.kid where Z.dh=?"), { dh })
                 .toString(),
        QStringLiteral("S02"));
    QCOMPARE(m_p->scalar(QStringLiteral("select kc_sl from vjxc_kucun_zhu where h_code='B002'")).toDouble(), 5.0);

    // A change that does not pass validation stops the approval before the question.
    e->Action_addExecute();
    fill_header(e);
    add_line(e, QStringLiteral("A010"), 0, 1);
    m_log->clear();
    QVERIFY(!e->Action_enExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("存在数量为0的货品，请重新录入"));
    QVERIFY(m_log->texts().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 1);
    // An approval that fails takes its save back with it.
    QVERIFY(type_in_line(e, 0, "jy_h_sl", QStringLiteral("2")));
    const db::ProcedureFn original = *db::find_procedure(QStringLiteral("jxc_cg_rk_zhu_en"));
    db::register_procedure(QStringLiteral("jxc_cg_rk_zhu_en"),
        [](db::Connection &, const QVariantList &) -> QVariantList { throw db::ProcedureError(QStringLiteral("no")); });
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!e->Action_enExecute());
    db::register_procedure(QStringLiteral("jxc_cg_rk_zhu_en"), original);
    // The window's text, then the procedure's reason.
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核失败,请重新操作（原因：no）"));
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(e->bit_en, 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 1);
}

void TestPurchReceipt::enterInMemoHonoursSaveState()
{
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    // Approved: 保存 is disabled and Enter in the memo does not reach it.
    e->Edit_zhaiyao->setFocus();
    e->Panel_err->clear();
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_Return);
    QVERIFY(e->Panel_err->text().isEmpty());
    // Without the edit right, neither.
    set_full_rights();
    right_edit = false;
    e->Action_addExecute();
    QVERIFY(!e->tb_save->isEnabled());
    fill_header(e);
    add_line(e, QStringLiteral("B002"), 1, 1);
    e->Panel_err->clear();
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_Return);
    QVERIFY(e->Panel_err->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 1);
    Q_UNUSED(dh);
}

void TestPurchReceipt::rightsAfterStateChanges()
{
    set_full_rights();
    right_shf = false;
    right_print = false;
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf)); // hidden from the first showing on
    QVERIFY(!e->tb_print->isEnabled());
    QVERIFY(!e->N_printz->isEnabled());
    QVERIFY(e->tb_save->isEnabled());
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    for (QToolButton *b : { e->tb_del, e->tb_save, e->tb_bit_en, e->tb_addrow, e->tb_delrow })
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    for (QAction *a : { e->N_addrow, e->N_delrow, e->N_save })
        QVERIFY(!a->isEnabled());
    QVERIFY(e->tb_add->isEnabled());
    QVERIFY(e->tb_xk->isEnabled());
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));
    // 增加 enables them again.
    e->Action_addExecute();
    QVERIFY(e->tb_save->isEnabled());
    QVERIFY(e->N_delrow->isEnabled());
    // Without the approval right 审核 stays off.
    right_sh = false;
    e->Action_show_qxExecute();
    QVERIFY(!e->tb_bit_en->isEnabled());
    Q_UNUSED(dh);
}

// Approval and 现款 store changed lines first: without the edit right they
// refuse instead, and the stored document stays as it was.
void TestPurchReceipt::withoutEditRightNothingIsStored()
{
    set_full_rights();
    const QString dh = saveReceipt(QStringLiteral("B002"), 3, 10);
    auto *e = editor();
    right_edit = false;
    e->Action_show_qxExecute();
    QVERIFY(type_in_line(e, 0, "jy_h_sl", QStringLiteral("7")));
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!e->Action_enExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("数据已修改，请先保存后再审核! ")));
    m_log->clear();
    e->Action_xkExecute(); // no dialog opens: the refusal comes first
    QVERIFY(m_log->texts().contains(QStringLiteral("数据已修改，请先保存后再审核! ")));
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select sum(jy_h_sl) from jxc_cg_rk_mx where dh=?"), { dh }).toDouble(), 3.0);
    // A new document cannot be stored through approval either.
    e->Action_addExecute();
    fill_header(e);
    add_line(e, QStringLiteral("B002"), 1, 1);
    QVERIFY(!e->Action_enExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 1);
}

// Goods without a unit row for its base unit: the line in the base unit
// converts with ratio 1, and the unit pick list offers the base unit.
void TestPurchReceipt::baseUnitLineComputes()
{
    m_p->c().execute("insert into zl_hp(h_code,h_name,h_xh,h_jid,h_jia_cg_can,h_pym) values ('E005','垫圈','M8',1,1,'dq')");
    const int e005 = m_p->id("zl_hp", "h_code", QStringLiteral("E005"));
    auto *e = editor();
    fill_header(e);
    e->Action_rowaddExecute();
    e->DBGridEh1->setSelectedColumn(0);
    type_text(QStringLiteral("E005"));
    key(Qt::Key_Return);
    db::Dataset *l = e->lines();
    QCOMPARE(cell(l, 0, "jy_h_jldw"), QStringLiteral("个"));
    QCOMPARE(e->DBGridEh1->pickList(3), QStringList { QStringLiteral("个") });
    key(Qt::Key_Return); // past the base unit's ratio to the quantity
    type_text(QStringLiteral("3"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("2.5"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 0, "h_sl"), QStringLiteral("3"));
    QCOMPARE(cell(l, 0, "h_dj"), QStringLiteral("2.5"));
    QCOMPARE(cell(l, 0, "h_je"), QStringLiteral("7.5"));
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select h_sl*1000+h_je from jxc_cg_rk_mx where hid=?"), { e005 }).toDouble(), 3007.5);

    // A goods with a purchase unit: after 箱 the base unit is still offered.
    m_p->c().execute("insert into zl_hp_hj(hid,hjid,bv,kind,bit_cg) values (?,3,10,'固定比例',1)", { e005 });
    e->Action_rowaddExecute();
    e->DBGridEh1->setSelectedColumn(0);
    type_text(QStringLiteral("E005"));
    key(Qt::Key_Return);
    QCOMPARE(cell(l, 1, "jy_h_jldw"), QStringLiteral("箱"));
    QCOMPARE(e->DBGridEh1->pickList(3), (QStringList { QStringLiteral("箱"), QStringLiteral("个") }));
}

void TestPurchReceipt::textsLimitedToTheirColumns()
{
    auto *e = editor();
    e->Action_addExecute();
    fill_header(e);
    add_line(e, QStringLiteral("A001"), 1, 12);
    // zhaiyao and h_memo are varchar(200) in the account set's script.
    e->Edit_zhaiyao->setFocus();
    type_unicode(e->Edit_zhaiyao, QString(300, QChar(0x8981))); // 要 x 300
    QCOMPARE(e->Edit_zhaiyao->text(), QString(200, QChar(0x8981)));
    QCOMPARE(QToolTip::text(), QStringLiteral("摘要不能超过200个字符，请重新录入！"));
    int memoCol = -1;
    for (int c = 0; c < e->DBGridEh1->columnCount(); ++c)
        if (e->DBGridEh1->columnFieldName(c).compare(QLatin1String("h_memo"), Qt::CaseInsensitive) == 0)
            memoCol = c;
    QVERIFY(memoCol >= 0);
    QCOMPARE(e->DBGridEh1->textLimit(memoCol), 200);

    // A line memo longer than its column (from a source document, say) is
    // refused before anything is written, naming the column and its limit.
    e->lines()->setField(QStringLiteral("h_memo"), QString(201, QLatin1Char('x')));
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(),
        QStringLiteral("%1不能超过200个字符，请重新录入！").arg(DataGrid::stripSortMark(e->DBGridEh1->columnTitle(memoCol))));
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 0);
    e->lines()->setField(QStringLiteral("h_memo"), QString(200, QLatin1Char('x')));
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    QCOMPARE(m_p->scalar(QStringLiteral("select zhaiyao from jxc_cg_rk_zhu where dh=?"), { dh }).toString(),
        QString(200, QChar(0x8981)));
    QCOMPARE(m_p->scalar(QStringLiteral("select h_memo from jxc_cg_rk_mx where dh=?"), { dh }).toString(),
        QString(200, QLatin1Char('x')));
}

void TestPurchReceipt::failedSaveEndsTheUnitAndSaysWhy()
{
    const QString dh = saveReceipt(QStringLiteral("A001"), 1, 12);
    auto *e = editor();
    add_line(e, QStringLiteral("B002"), 2, 10);
    // A save procedure that swallows a failed statement and carries on: on
    // PostgreSQL everything after it would be refused as "current
    // transaction is aborted". The unit ends at once with the first reason.
    const db::ProcedureFn original = *db::find_procedure(QStringLiteral("jxc_cg_rk_save"));
    db::register_procedure(QStringLiteral("jxc_cg_rk_save"), [original](db::Connection &c, const QVariantList &a) {
        try {
            c.execute(QStringLiteral("insert into zq_no_such_table values (1)"));
        } catch (const db::DbError &) {
        }
        return original(c, a);
    });
    QVERIFY(!e->Action_saveExecute());
    db::register_procedure(QStringLiteral("jxc_cg_rk_save"), original);
    QVERIFY2(e->Panel_err->text().startsWith(QStringLiteral("保存失败（原因：")), qPrintable(e->Panel_err->text()));
    QVERIFY2(e->Panel_err->text().contains(QLatin1String("zq_no_such_table")), qPrintable(e->Panel_err->text()));
    QCOMPARE(DM->adoc_main.transactionDepth(), 0);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_mx where dh=?"), { dh }).toInt(), 1);

    // Another workstation approves the document meanwhile: the save is
    // refused with the procedure's reason and the window goes on working.
    auto other = m_p->prog->connect(QStringLiteral("yanshi"));
    other->call(QStringLiteral("jxc_cg_rk_zhu_en"),
        { dh, 1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 0 });
    other.reset();
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存失败（原因：已审核单据,不能修改,请反审核后再修改！）"));
    e->Action_addExecute();
    fill_header(e);
    add_line(e, QStringLiteral("B002"), 2, 10);
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu")).toInt(), 2);
}

QTEST_MAIN(TestPurchReceipt)
#include "tst_purch_receipt.moc"
