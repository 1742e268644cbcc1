// Opening stock and opening balances entered as a clerk enters them: only
// key clicks and mouse clicks on the widgets, then the stored rows read back
// with our own statements.
#include "WhsTestSupport.h"

#include "platform/DataGrid.h"
#include "warehouse/OpeningBalances.h"
#include "warehouse/OpeningStock.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace whstest;

namespace {

void click_cell(DataGrid *g, int row, int column)
{
    const QRect r = g->visualRect(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
}

QString last_message(const MessageLog &log)
{
    const QStringList t = log.texts();
    return t.isEmpty() ? QString() : t.last();
}

// Any text (Chinese too), each character to whatever has the focus then (a
// grid hands the keys to its cell editor once the first one opened it).
void type_chars(const QString &text)
{
    for (const QChar ch : text)
        type_unicode(QApplication::focusWidget(), QString(ch));
}

// Replaces what the focused box shows, as a clerk does: select all, type.
void retype(const QString &text)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type_unicode(QApplication::focusWidget(), text);
}

} // namespace

class TestWhsOpeningTyping : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingStockTyped();
    void openingStockRefusalsFocusTheirBox_data();
    void openingStockRefusalsFocusTheirBox();
    void openingBalancesTyped();
    void openingDateTypedAsTheDateBoxesRead_data();
    void openingDateTypedAsTheDateBoxesRead();
    void accountNameCellHoldsItsColumn();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestWhsOpeningTyping::init()
{
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    start(*m_p);
}

void TestWhsOpeningTyping::cleanup()
{
    m_p.reset();
    m_log.reset();
}

// A line in the purchase unit 箱 (12 each) typed from the goods look-up to
// the batch number, whose Enter saves. "abc" as the quantity is refused in
// the box and by 保存, and nothing is stored until it is mended.
void TestWhsOpeningTyping::openingStockTyped()
{
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QVERIFY(m);
        // Keys go to the focus widget: the dialog must be the active window first.
        QVERIFY(QTest::qWaitForWindowActive(m));
        QTest::mouseClick(m->Edit_lr, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_lr);
        QTest::keyClicks(m->Edit_lr, QStringLiteral("A001"));
        key(Qt::Key_Return);   // the look-up opens on the matches
        QVERIFY(m->Panel_tishi->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), m->DBGridEh_tishi);
        key(Qt::Key_Return);   // the first match is taken
        QCOMPARE(m->Edit_h_codename->text(), QStringLiteral("A001螺丝"));
        QTRY_VERIFY(m->combox_ckid->hasFocus());
        type_unicode(QApplication::focusWidget(), QStringLiteral("总仓"));
        key(Qt::Key_Return);
        QTRY_VERIFY(m->combox_hkid->hasFocus());
        type_unicode(QApplication::focusWidget(), QStringLiteral("无"));
        key(Qt::Key_Return);
        QTRY_VERIFY(m->combox_jy_hjid->hasFocus());
        type_unicode(QApplication::focusWidget(), QStringLiteral("箱"));
        QCOMPARE(m->combox_jy_hjid->currentText(), QStringLiteral("箱"));
        key(Qt::Key_Return);   // a fixed ratio: straight on to the quantity
        QCOMPARE(m->combox_jy_h_bv->currentText(), QStringLiteral("12"));
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_sl);

        retype(QStringLiteral("abc"));
        key(Qt::Key_Return);
        QCOMPARE(last_message(*m_log), QStringLiteral("交易数量只能输入数字，请重新输入！"));
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_sl);   // Enter does not travel on
        QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
        QCOMPARE(m->lb_err->text(), QStringLiteral("交易数量只能输入数字，请重新输入！"));
        QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun_csh")).toInt(), 0);
        QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun")).toInt(), 0);
        // A quantity below zero is refused the same way, as in the documents' lines.
        QTest::mouseClick(m->Edit_jy_h_sl, Qt::LeftButton);
        retype(QStringLiteral("-2"));
        key(Qt::Key_Return);
        QCOMPARE(last_message(*m_log), QStringLiteral("交易数量不能为负数，请重新输入！"));
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_sl);

        QTest::mouseClick(m->Edit_jy_h_sl, Qt::LeftButton);
        retype(QStringLiteral("2"));
        key(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_dj);
        retype(QStringLiteral("60"));
        key(Qt::Key_Return);   // 库存数量 and 成本价 follow the ratio: on to the batch
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_h_pihao);
        QCOMPARE(m->Edit_h_sl->text(), QStringLiteral("24"));
        QCOMPARE(m->Edit_h_dj->text(), QStringLiteral("5"));
        QTest::keyClicks(m->Edit_h_pihao, QStringLiteral("P-01"));
        key(Qt::Key_Return);   // Enter in 生产批号 saves
        QCOMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
        ran = true;
    });
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));

    db::Dataset rows;
    rows.setConnection(&m_p->c());
    rows.open(QStringLiteral("select C.h_sl,C.h_dj,C.h_je,C.jy_h_sl,C.jy_h_dj,C.jy_h_bv,C.h_pihao,H.h_code,K.name,"
                             "J.name from jxc_kucun_csh C,zl_hp H,zl_ck K,zl_h_jldw J where C.hid=H.autoid and "
                             "C.ckid=K.autoid and C.jy_hjid=J.autoid"));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, 0).toDouble(), 24.0);
    QCOMPARE(rows.value(0, 1).toDouble(), 5.0);
    QCOMPARE(rows.value(0, 2).toDouble(), 120.0);   // 24 x 5
    QCOMPARE(rows.value(0, 3).toDouble(), 2.0);
    QCOMPARE(rows.value(0, 4).toDouble(), 60.0);
    QCOMPARE(rows.value(0, 5).toDouble(), 12.0);
    QCOMPARE(rows.value(0, 6).toString(), QStringLiteral("P-01"));
    QCOMPARE(rows.value(0, 7).toString(), QStringLiteral("A001"));
    QCOMPARE(rows.value(0, 8).toString(), QStringLiteral("总仓"));
    QCOMPARE(rows.value(0, 9).toString(), QStringLiteral("箱"));
    QCOMPARE(stock(*m_p, "A001", "总仓"), 24.0);
}

// Each refusal of 保存 in the entry dialog, met after a line typed by keys
// with one box spoiled: the status line says it and the focus is in the box
// to mend; nothing more is stored.
void TestWhsOpeningTyping::openingStockRefusalsFocusTheirBox_data()
{
    QTest::addColumn<QString>("spoiled");   // the box typed wrong ("" for none; lr: the goods not looked up)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");
    QTest::newRow("warehouse") << "combox_ckid" << "无此仓库" << "仓库不存在，请重新选择" << "combox_ckid";
    QTest::newRow("unit") << "combox_jy_hjid" << "无此单位" << "计量单位不存在，请重新选择" << "combox_jy_hjid";
    QTest::newRow("attribute") << "combox_hkid" << "无此属性" << "属性不存在，请重新选择" << "combox_hkid";
    QTest::newRow("goods") << "lr" << "" << "货品不存在，请重新选择" << "Edit_lr";
    QTest::newRow("price") << "Edit_jy_h_dj" << "abc" << "交易价只能输入数字，请重新输入！" << "Edit_jy_h_dj";
    QTest::newRow("line already there") << "" << "" << "保存失败，仓库，属性，货品 相同的信息已经录入过了" << "combox_ckid";
}

void TestWhsOpeningTyping::openingStockRefusalsFocusTheirBox()
{
    QFETCH(QString, spoiled);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    auto *list = open_editor<Tfrm_csh_kucun_zhu>(QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowActive(m));
        if (spoiled == QLatin1String("lr")) {
            QTest::mouseClick(m->combox_ckid->lineEdit(), Qt::LeftButton);
        } else {
            QTest::mouseClick(m->Edit_lr, Qt::LeftButton);
            QTRY_COMPARE(QApplication::focusWidget(), m->Edit_lr);
            QTest::keyClicks(m->Edit_lr, QStringLiteral("A001"));
            key(Qt::Key_Return);
            QVERIFY(m->Panel_tishi->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), m->DBGridEh_tishi);
            key(Qt::Key_Return);
        }
        QTRY_VERIFY(m->combox_ckid->hasFocus());
        for (const QString &text : {QStringLiteral("总仓"), QStringLiteral("无"), QStringLiteral("箱")}) {
            type_unicode(QApplication::focusWidget(), text);
            key(Qt::Key_Return);
        }
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_sl);
        retype(QStringLiteral("2"));
        key(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_jy_h_dj);
        retype(QStringLiteral("60"));
        key(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), m->Edit_h_pihao);
        int stored = 0;
        if (spoiled.isEmpty()) {
            QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
            QCOMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
            stored = 1;
        } else if (spoiled != QLatin1String("lr")) {
            QWidget *box = m->findChild<QWidget *>(spoiled);
            QVERIFY(box);
            auto *combo = qobject_cast<QComboBox *>(box);
            QTest::mouseClick(combo ? combo->lineEdit() : box, Qt::LeftButton);
            retype(typed);
        }
        QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
        QCOMPARE(m->lb_err->text(), refusal);
        QWidget *atFault = m->findChild<QWidget *>(focus);
        QVERIFY(atFault);
        QTRY_VERIFY2(atFault->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun_csh")).toInt(), stored);
        QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kucun")).toInt(), stored);
        ran = true;
    });
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    QVERIFY(ran);
}


// A supplier's opening date and amount typed into the grid (an impossible
// date and "abc" refused in their cells, nothing stored), then an account
// named and given its amount in an appended row, each saved with 保存.
void TestWhsOpeningTyping::openingBalancesTyped()
{
    auto *w = open_editor<OpeningBalanceGrid>(QStringLiteral("Tfrm_csh_zl_qy_gys"));
    QVERIFY(w);
    DataGrid *g = w->DBGrid1;
    db::Dataset *ds = w->dataset();
    QVERIFY(ds->rowCount() >= 1);
    const int id = ds->value(0, 0).toInt();
    const int suppliers = m_p->scalar(QStringLiteral("select count(*) from zl_qy_gys")).toInt();
    auto stored = [&](const char *field) {
        return m_p->scalar(QStringLiteral("select %1 from zl_qy_gys where autoid=?").arg(QLatin1String(field)), { id });
    };
    const double before = stored("qc_je").toDouble();

    g->setFocus();
    click_cell(g, 0, 2);
    type_text(QStringLiteral("2026-13-45"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), g->columnCaption(2) + QStringLiteral("“2026-13-45”不是有效的日期，请按“年-月-日”（如 2026-03-15）重新输入！"));
    QCOMPARE(g->selectedColumn(), 2);
    type_text(QStringLiteral("2026-01-01"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 3);
    type_text(QStringLiteral("abc"));
    key(Qt::Key_Return);
    QCOMPARE(last_message(*m_log), g->columnCaption(3) + QStringLiteral("只能输入数字，请重新输入！"));
    QCOMPARE(g->selectedColumn(), 3);
    QCOMPARE(stored("qc_je").toDouble(), before);
    QVERIFY(stored("qc_rq").toString() != QStringLiteral("2026-01-01"));
    type_text(QStringLiteral("1234.5"));
    key(Qt::Key_Return);   // the last column: a new row is started
    QTest::mouseClick(w->tb_save, Qt::LeftButton);
    QVERIFY(m_log->texts().contains(QStringLiteral("保存成功！")));
    QCOMPARE(stored("qc_je").toDouble(), 1234.5);
    QCOMPARE(stored("qc_rq").toString().left(10), QStringLiteral("2026-01-01"));
    // The appended row was left empty: no supplier is made from it.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from zl_qy_gys")).toInt(), suppliers);
    w->close();

    // Accounts: Enter in the last row's 初始金额 appends a row to name a new one.
    m_p->c().execute(QStringLiteral("insert into zl_zhanghu(name,qc_je) values ('工行账户',0)"));
    auto *a = open_editor<OpeningBalanceGrid>(QStringLiteral("Tfrm_csh_zl_zhanghu"));
    QVERIFY(a);
    g = a->DBGrid1;
    ds = a->dataset();
    const int accounts = ds->rowCount();
    QVERIFY(accounts >= 1);
    g->setFocus();
    click_cell(g, accounts - 1, 3);
    key(Qt::Key_Return);
    QCOMPARE(ds->rowCount(), accounts + 1);
    QCOMPARE(g->selectedColumn(), 1);
    type_chars(QStringLiteral("备用金"));
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 2);   // 初始日期 is not the accounts' to type
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 3);
    type_text(QStringLiteral("80.25"));
    QTest::mouseClick(a->tb_save, Qt::LeftButton);
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from zl_zhanghu where name='备用金'")).toInt(), 1);
    QCOMPARE(m_p->scalar(QStringLiteral("select qc_je from zl_zhanghu where name='备用金'")).toDouble(), 80.25);
}

// The opening date cell reads a typed date as the date boxes do: with
// dashes, slashes or digits only, stored as that day.
void TestWhsOpeningTyping::openingDateTypedAsTheDateBoxesRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("digits only") << "20251231" << "2025-12-31";
    QTest::newRow("slashes, one-digit month") << "2025/6/30" << "2025-06-30";
    QTest::newRow("dashes") << "2025-11-02" << "2025-11-02";
    QTest::newRow("full-width digits") << QStringLiteral("２０２５０３０１") << "2025-03-01";
}

void TestWhsOpeningTyping::openingDateTypedAsTheDateBoxesRead()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    auto *w = open_editor<OpeningBalanceGrid>(QStringLiteral("Tfrm_csh_zl_qy_gys"));
    QVERIFY(w);
    DataGrid *g = w->DBGrid1;
    const int id = w->dataset()->value(0, 0).toInt();
    const int boxes = int(m_log->texts().size());
    g->setFocus();
    click_cell(g, 0, 2);
    type_chars(typed);
    key(Qt::Key_Return);
    QCOMPARE(g->selectedColumn(), 3);
    QTest::mouseClick(w->tb_save, Qt::LeftButton);
    QCOMPARE(m_log->texts().mid(boxes), QStringList { QStringLiteral("保存成功！") });
    QCOMPARE(m_p->scalar(QStringLiteral("select qc_rq from zl_qy_gys where autoid=?"), { id }).toString().left(10), stored);
}

// The account's name cell holds what zl_zhanghu.name (100) stores: typed
// or pasted text stops there with the refusal at the cell, and the engine
// stores what the cell shows.
void TestWhsOpeningTyping::accountNameCellHoldsItsColumn()
{
    m_p->c().execute(QStringLiteral("insert into zl_zhanghu(name,qc_je) values ('工行账户',0)"));
    auto *a = open_editor<OpeningBalanceGrid>(QStringLiteral("Tfrm_csh_zl_zhanghu"));
    QVERIFY(a);
    DataGrid *g = a->DBGrid1;
    const int row = a->dataset()->rowCount() - 1;
    QCOMPARE(g->model()->index(row, 1).data().toString(), QStringLiteral("工行账户"));
    g->setFocus();
    click_cell(g, row, 1);
    QTest::keyClick(g, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 100);
    QToolTip::hideText();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString(130, QLatin1Char('k')));
    QCOMPARE(editor->text(), QString(100, QLatin1Char('k')));
    QCOMPARE(QToolTip::text(), QStringLiteral("名称不能超过100个字符，请重新录入！"));
    const QString pasted(200, QChar(0x8D26)); // 账 x 200
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), pasted.left(100));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(a->tb_save, Qt::LeftButton);
    QCOMPARE(m_p->scalar(QStringLiteral("select name from zl_zhanghu where autoid=?"),
                 { a->dataset()->value(row, 0) }).toString(),
        pasted.left(100));
    QCOMPARE(g->model()->index(row, 1).data().toString(), pasted.left(100));
}

QTEST_MAIN(TestWhsOpeningTyping)
#include "tst_whs_opening_typing.moc"
