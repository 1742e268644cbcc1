// Document windows typed as a clerk types them, keys only on widgets found
// by their object names: whole dates into the header and the query list,
// Alt+S, a refused cell answered in a real message box and the typing that
// follows it, negative quantities, and what 增加 and another document leave
// on the screen. With ZQ_SCREENSHOT_DIR set, the screens are saved there.
#include "DocTestSupport.h"

#include "documents/HintPanel.h"
#include "platform/DateEdit.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using namespace familytest;

namespace {

// The message boxes as the clerk sees them (shown, not scripted), each
// answered with Enter once it is up; their texts in order.
class RealBoxes
{
public:
    RealBoxes()
        : m_log(qgetenv("ZQ_MESSAGE_LOG")), m_answers(qgetenv("ZQ_MESSAGE_ANSWERS"))
    {
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }
    ~RealBoxes()
    {
        m_timer.stop();
        qputenv("ZQ_MESSAGE_LOG", m_log);
        qputenv("ZQ_MESSAGE_ANSWERS", m_answers);
        msg::reset_scripted_answers();
    }
    QStringList texts;

private:
    QByteArray m_log, m_answers;
    QTimer m_timer;
};

// A date box clicked, its whole date selected and `text` typed over it, then Enter.
void click_date(DateEdit *d)
{
    QTest::mouseClick(d->findChild<QLineEdit *>(), Qt::LeftButton); // on the text, as the mouse lands
}

void type_date(DateEdit *d, const QString &text)
{
    click_date(d);
    QTRY_VERIFY(d->hasFocus());
    QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d, text);
    QTest::keyClick(d, Qt::Key_Return);
}

QString stored(DocProgram &p, const QString &sql, const QString &dh)
{
    return p.scalar(sql, { dh }).toString().left(10);
}

} // namespace

class TestDocTyping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void headerDateTypedAndSavedWithAltS();
    void queryListDateTyped();
    void negativeQuantityRefused();
    void settlementTypingGoesOnAfterARefusal();
    void stockTakingTypingGoesOnAfterARefusal();
    void incomeTypingGoesOnAfterARefusal();
    void newAndAnotherDocumentLeaveNothingStale();
    void leavingACellComputesTheLine_data();
    void leavingACellComputesTheLine();

private:
    MessageLog &log() { return *m_case.log; }
    DocCase m_case;
};

void TestDocTyping::initTestCase()
{
    m_case.start(50);
}

void TestDocTyping::cleanupTestCase()
{
    m_case.stop();
}

void TestDocTyping::cleanup()
{
    close_windows();
}

// The delivery date of a purchase order typed whole, with and without
// separators, each time saved with Alt+S (which no longer opens the query
// list); an impossible date is refused naming 交货日期 and not stored.
void TestDocTyping::headerDateTypedAndSavedWithAltS()
{
    auto *e = open_from_menu<GoodsDocEditor>(QStringLiteral("m_910301"), QStringLiteral("Tfrm_jxc_cg_yd_zhu"));
    QVERIFY(e);
    QVERIFY(!e->tb_select->text().contains(QStringLiteral("&S")));
    QVERIFY(e->tb_save->text().contains(QStringLiteral("&S")));
    fill_header(e);
    add_line(e, QStringLiteral("A001"), 2, 10);
    // Alt+S must save; a query list opened by it would be closed here and fail the test.
    bool listOpened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            listOpened = true;
            d->reject();
        }
    });
    watch.start(20);
    const QString sql = QStringLiteral("select jh_rq from jxc_cg_yd_zhu where dh=?");

    type_date(e->dtp_jh_rq, QStringLiteral("2026-12-20"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->edit_jh_dz));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    QVERIFY(!dh.isEmpty());
    QCOMPARE(stored(*m_case.p, sql, dh), QStringLiteral("2026-12-20"));

    type_date(e->dtp_jh_rq, QStringLiteral("20270105"));
    QCOMPARE(e->dtp_jh_rq->text(), QStringLiteral("2027-01-05"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(stored(*m_case.p, sql, dh), QStringLiteral("2027-01-05"));

    // Typed over the month only, saved with Alt+S while the box still has the focus.
    click_date(e->dtp_jh_rq);
    QTest::keyClick(e->dtp_jh_rq, Qt::Key_Home);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(e->dtp_jh_rq, Qt::Key_Right);
    QTest::keyClick(e->dtp_jh_rq, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e->dtp_jh_rq, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(e->dtp_jh_rq, QStringLiteral("03"));
    QTest::keyClick(e->dtp_jh_rq, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(stored(*m_case.p, sql, dh), QStringLiteral("2027-03-05"));

    const int before = int(log().texts().size());
    type_date(e->dtp_jh_rq, QStringLiteral("2027-02-30"));
    QTRY_COMPARE(int(log().texts().size()), before + 1);
    QVERIFY2(log().texts().last().startsWith(QStringLiteral("交货日期“2027-02-30”不是有效的日期")), qPrintable(log().texts().last()));
    QCOMPARE(e->dtp_jh_rq->text(), QStringLiteral("2027-03-05"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(stored(*m_case.p, sql, dh), QStringLiteral("2027-03-05"));
    QVERIFY(!listOpened);
}

// The query list's date boxes typed whole: the list follows the dates typed;
// an impossible one is refused naming 起始日期 and the list stays as it was.
void TestDocTyping::queryListDateTyped()
{
    auto *e = open_from_menu<GoodsDocEditor>(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(e);
    const QString dh = save_document(*m_case.p, e, QStringLiteral("Tfrm_jxc_cg_rk_zhu"), 1);
    QVERIFY(!dh.isEmpty());
    const QDate rq = QDate::fromString(stored(*m_case.p, QStringLiteral("select rq from jxc_cg_rk_zhu where dh=?"), dh),
        QStringLiteral("yyyy-MM-dd"));
    QVERIFY(rq.isValid());
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *begin = d->findChild<DateEdit *>(QStringLiteral("dtp_begrq"));
        auto *end = d->findChild<DateEdit *>(QStringLiteral("dtp_endrq"));
        auto *query = d->findChild<QToolButton *>(QStringLiteral("tb_select"));
        auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QVERIFY(begin && end && query && grid);
        auto rows = [&] {
            grid->dataset()->fetchAll();
            int n = 0;
            for (int r = 0; r < grid->dataset()->rowCount(); ++r)
                n += grid->dataset()->value(r, QStringLiteral("dh")).toString() == dh;
            return n;
        };
        type_date(begin, rq.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        type_date(end, rq.addDays(30).toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(begin->date(), rq.addDays(1));
        QCOMPARE(end->date(), rq.addDays(30));
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(rows(), 0);
        type_date(begin, rq.toString(QStringLiteral("yyyyMMdd")));
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(rows(), 1);

        const int before = int(log().texts().size());
        click_date(begin);
        QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(begin, QStringLiteral("20261345"));
        QTest::mouseClick(query, Qt::LeftButton); // the query takes the typed date first
        QTRY_COMPARE(int(log().texts().size()), before + 1);
        QVERIFY2(log().texts().last().startsWith(QStringLiteral("起始日期“20261345”不是有效的日期")), qPrintable(log().texts().last()));
        QCOMPARE(begin->date(), rq);
        QCOMPARE(rows(), 1);
        ran = true;
        d->reject();
    });
    QTest::mouseClick(e->tb_select, Qt::LeftButton);
    QVERIFY(ran);
}

// A negative quantity is refused when its cell is left, naming the column,
// as letters are; the corrected quantity is stored.
void TestDocTyping::negativeQuantityRefused()
{
    auto *e = open_from_menu<GoodsDocEditor>(QStringLiteral("m_910403"), QStringLiteral("Tfrm_jxc_xs_ck_zhu"));
    QVERIFY(e);
    fill_header(e, salestest::kCustomer);
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, QStringLiteral("A001"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // the unit's fixed ratio is passed over
    QCOMPARE(e->DBGridEh1->selectedColumn(), 5);
    const QString caption = e->DBGridEh1->columnCaption(5);
    type_text(QStringLiteral("-5"));
    key(Qt::Key_Return);
    QCOMPARE(log().texts().last(), caption + QStringLiteral("不能为负数，请重新输入！"));
    QCOMPARE(e->DBGridEh1->selectedColumn(), 5);
    QCOMPARE(e->lines()->value(0, QStringLiteral("jy_h_sl")).toDouble(), 0.0);
    type_text(QStringLiteral("5"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("12"));
    key(Qt::Key_Return);
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select jy_h_sl from jxc_xs_ck_mx where dh=?"), { e->edit_dh->text() }).toDouble(), 5.0);
}

// A payable settlement: the discount refused in a real message box (answered
// with Enter), corrected, and the payment typed in the next cell is the one
// stored (not the open amount proposed).
void TestDocTyping::settlementTypingGoesOnAfterARefusal()
{
    auto *e = open_from_menu<SettlementEditor>(QStringLiteral("m_910602"), QStringLiteral("Tfrm_jxc_cg_yy_zhu"));
    QVERIFY(e);
    const int kid = m_case.p->id("zl_qy_gys", "k_code", QStringLiteral("S01"));
    const QString doc = settletest::post_document(*m_case.p, QStringLiteral("jxc_cg_rk"), kid, 10, 197.436);
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    e->combox_zhid->setEditText(QStringLiteral("现金"));
    e->combox_fsid->setEditText(QStringLiteral("现金"));
    DataGrid *g = e->DBGridEh1;
    gridtyping::activate(g);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, doc);
    key(Qt::Key_Return);
    QCOMPARE(e->lines()->value(0, QStringLiteral("fk_je")).toDouble(), 1974.36);
    QCOMPARE(g->selectedColumn(), 7);
    {
        RealBoxes boxes;
        type_text(QStringLiteral("abc"));
        key(Qt::Key_Return);
        QTRY_COMPARE(boxes.texts.size(), 1);
        QCOMPARE(boxes.texts.first(), g->columnCaption(7) + QStringLiteral("只能输入数字，请重新输入！"));
        QTRY_VERIFY(QApplication::focusWidget() && g->isAncestorOf(QApplication::focusWidget()));
        type_text(QStringLiteral("5"));
        key(Qt::Key_Return);
        QCOMPARE(g->selectedColumn(), 8);
        type_text(QStringLiteral("1000"));
        key(Qt::Key_Return);
        QCOMPARE(g->selectedColumn(), 9);
        type_text(QStringLiteral("ok"));
        QCOMPARE(boxes.texts.size(), 1);
    }
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    db::Dataset rows;
    rows.setConnection(&m_case.p->c());
    rows.open(QStringLiteral("select zk_je,fk_je,memo from jxc_cg_yy_mx where dh=? order by autoid"), { e->edit_dh->text() });
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, 0).toDouble(), 5.0);
    QCOMPARE(rows.value(0, 1).toDouble(), 1000.0);
    QCOMPARE(rows.value(0, 2).toString(), QStringLiteral("ok"));
}

// A stock-taking: the book quantity refused, corrected, then the count typed
// after it: stored as typed (a gain of 2, not a write-off).
void TestDocTyping::stockTakingTypingGoesOnAfterARefusal()
{
    auto *e = open_from_menu<StockDocEditor>(QStringLiteral("m_910502"), QStringLiteral("Tfrm_jxc_kc_pd_zhu"));
    QVERIFY(e);
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    e->combox_ckid->setEditText(QStringLiteral("总仓"));
    DataGrid *g = e->DBGridEh1;
    gridtyping::activate(g);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, QStringLiteral("A001"));
    key(Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Return); // unit -> attribute -> warehouse -> book
    const int bookColumn = g->selectedColumn();
    {
        RealBoxes boxes;
        type_text(QStringLiteral("8x"));
        key(Qt::Key_Return);
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().endsWith(QStringLiteral("只能输入数字，请重新输入！")));
        QCOMPARE(g->selectedColumn(), bookColumn);
        type_text(QStringLiteral("8"));
        key(Qt::Key_Return);
        type_text(QStringLiteral("10"));
        key(Qt::Key_Return);
        key(Qt::Key_Return); // difference -> price
        type_text(QStringLiteral("5"));
        key(Qt::Key_Return);
        QCOMPARE(boxes.texts.size(), 1);
    }
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    db::Dataset rows;
    rows.setConnection(&m_case.p->c());
    rows.open(QStringLiteral("select * from jxc_kc_pd_mx where dh=? order by autoid"), { e->edit_dh->text() });
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, QStringLiteral("kc_sl")).toDouble(), 8.0);
    QCOMPARE(rows.value(0, QStringLiteral("pd_sl")).toDouble(), 10.0);
}

// Other income: the amount refused, corrected, the memo typed and its Enter
// still adds a line, which takes the next category and amount.
void TestDocTyping::incomeTypingGoesOnAfterARefusal()
{
    auto *e = open_from_menu<CategoryDocEditor>(QStringLiteral("m_910702"), QStringLiteral("Tfrm_a_qtsr_zhu"));
    QVERIFY(e);
    e->combox_zhid->setEditText(QStringLiteral("工行"));
    e->combox_fsid->setEditText(QStringLiteral("转账"));
    DataGrid *g = e->DBGridEh1;
    db::Dataset *l = e->lines();
    gridtyping::activate(g);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    {
        RealBoxes boxes;
        whstest::type_in_cell(e, 0, QStringLiteral("其他收入"));
        key(Qt::Key_Return);
        QCOMPARE(g->selectedColumn(), 1);
        key(Qt::Key_Return);
        QCOMPARE(g->selectedColumn(), 2);
        type_text(QStringLiteral("8o"));
        key(Qt::Key_Return);
        QTRY_COMPARE(boxes.texts.size(), 1);
        type_text(QStringLiteral("80"));
        key(Qt::Key_Return);
        QCOMPARE(g->selectedColumn(), 3);
        type_text(QStringLiteral("first"));
        key(Qt::Key_Return); // a new line
        QCOMPARE(l->rowCount(), 2);
        QCOMPARE(g->selectedColumn(), 0);
        type_unicode(QApplication::focusWidget(), QStringLiteral("其他收入"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        type_text(QStringLiteral("20"));
        key(Qt::Key_Return);
        QCOMPARE(boxes.texts.size(), 1);
    }
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    db::Dataset rows;
    rows.setConnection(&m_case.p->c());
    rows.open(QStringLiteral("select je,memo from a_qtsr_mx where dh=? order by autoid"), { e->edit_dh->text() });
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.value(0, 0).toDouble(), 80.0);
    QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("first"));
    QCOMPARE(rows.value(1, 0).toDouble(), 20.0);
}

// After save, 增加 and another document loaded, the status line holds no
// earlier command's text and no hint panel is left open.
void TestDocTyping::newAndAnotherDocumentLeaveNothingStale()
{
    auto *e = open_from_menu<GoodsDocEditor>(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(e);
    const QString first = save_document(*m_case.p, e, QStringLiteral("Tfrm_jxc_cg_rk_zhu"), 1);
    QVERIFY(!first.isEmpty());
    auto openHints = [e] {
        QStringList open;
        for (QFrame *f : e->findChildren<QFrame *>())
            if (auto *p = dynamic_cast<HintPanel *>(f); p && p->isVisible())
                open << p->objectName();
        return open.join(QLatin1Char(','));
    };
    // A second document, left with the stock hint open over its quantity.
    QTest::mouseClick(e->tb_add, Qt::LeftButton);
    fill_header(e);
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, QStringLiteral("A001"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // the unit's fixed ratio is passed over
    type_text(QStringLiteral("3"));
    QVERIFY(e->Panel_sl_tishi->isVisible());
    key(Qt::Key_Return);
    QVERIFY2(!e->Panel_dj_tishi->isVisible() || e->DBGridEh2->model()->rowCount() > 0, "an empty price hint opened");
    type_text(QStringLiteral("7"));
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(openHints(), QString());
    const QString second = e->edit_dh->text();
    log().setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));

    QTest::mouseClick(e->tb_add, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QString());
    QCOMPARE(openHints(), QString());
    QVERIFY(e->edit_dh->text().isEmpty());
    shot(e, QStringLiteral("receipt-after-add.png"));

    // A refused save's text and the stock hint on the new document, then another document loaded.
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QVERIFY(!e->Panel_err->text().isEmpty());
    fill_header(e);
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, QStringLiteral("A001"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // the unit's fixed ratio is passed over
    type_text(QStringLiteral("1"));
    QVERIFY(e->Panel_sl_tishi->isVisible());
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        grid->dataset()->fetchAll();
        for (int r = 0; r < grid->dataset()->rowCount(); ++r)
            if (grid->dataset()->value(r, QStringLiteral("dh")).toString() == first) {
                double_click_cell(grid, r, 1);
                ran = true;
            }
    });
    QTest::mouseClick(e->tb_select, Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(e->edit_dh->text(), first);
    QCOMPARE(e->Panel_err->text(), QString());
    QCOMPARE(openHints(), QString());
    shot(e, QStringLiteral("receipt-after-loading-another.png"));
    QVERIFY(second != first);
}

// Every goods and stock editor: the quantity typed and its cell left by
// Tab, Shift+Tab, the down arrow or a click on another cell computes the
// line as Enter does (the base quantity and the amount, the stock-taking's
// difference).
void TestDocTyping::leavingACellComputesTheLine_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("leave"); // a key (Tab, Shift+Tab, ↓), or 0: a click on the goods name
    for (const DocWindow &w : document_windows()) {
        if (w.family != Family::Goods && w.family != Family::Stock)
            continue;
        for (const auto &[how, key] : { std::pair { "Tab", int(Qt::Key_Tab) }, std::pair { "Shift+Tab", int(Qt::Key_Backtab) },
                                        std::pair { "down arrow", int(Qt::Key_Down) }, std::pair { "click", 0 } })
            QTest::addRow("%s, %s", w.name, how) << QString::fromLatin1(w.menu) << QString::fromLatin1(w.cls) << key;
    }
}

void TestDocTyping::leavingACellComputesTheLine()
{
    QFETCH(QString, menu);
    QFETCH(QString, cls);
    QFETCH(int, leave);
    auto *e = open_from_menu<LineDocumentEditor>(menu, cls);
    QVERIFY(e);
    // A new document with its partner and warehouse, as the family tests start one.
    if (auto *goods = qobject_cast<GoodsDocEditor *>(e)) {
        goods->Action_addExecute();
        fill_header(goods, goods->desc().sales ? salestest::kCustomer : QStringLiteral("S01-华东五金"));
    } else if (auto *stock = qobject_cast<StockDocEditor *>(e)) {
        stock->Action_addExecute();
        if (stock->desc().transfer())
            whstest::transfer_header(stock);
        else {
            stock->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
            stock->combox_ckid->setEditText(QStringLiteral("总仓"));
        }
    }
    DataGrid *g = e->DBGridEh1;
    const bool counting = cls == QLatin1String("Tfrm_jxc_kc_pd_zhu");
    const QString qtyField = counting ? QStringLiteral("pd_sl") : QStringLiteral("jy_h_sl");
    const QString priceField = counting ? QStringLiteral("h_dj") : QStringLiteral("jy_h_dj");
    auto col = [g](const QString &f) { return gridtyping::column_of(g, f); };
    auto number = [e](const QString &f) { return line_math::number(e->lines()->value(0, f).toString()); };

    gridtyping::activate(g);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    // The goods typed and Enter: the line gets its name and unit (from the hint where several match).
    if (auto *goods = qobject_cast<GoodsDocEditor *>(e))
        QVERIFY(type_goods(goods, 0, QStringLiteral("A001")));
    else
        QVERIFY(type_goods(qobject_cast<StockDocEditor *>(e), 0, QStringLiteral("A001")));
    if (!counting)
        QVERIFY(!e->lines()->value(0, QStringLiteral("jy_h_jldw")).toString().isEmpty());
    QVERIFY(gridtyping::type_cell(g, 0, col(priceField), QStringLiteral("7.5"), Qt::Key_Tab));
    // The quantity typed, then the cell left without Enter.
    QVERIFY(gridtyping::select_cell(g, 0, col(qtyField)));
    QVERIFY(gridtyping::type_in_current_cell(g, QStringLiteral("4")));
    if (leave)
        gridtyping::press(g, Qt::Key(leave));
    else
        QVERIFY(gridtyping::click_cell(g, 0, 1));
    QTRY_VERIFY(g->currentIndex() != g->model()->index(0, col(qtyField)));
    QCOMPARE(number(qtyField), 4.0);
    if (counting) {
        const double diff = 4 - number(QStringLiteral("kc_sl"));
        QCOMPARE(number(QStringLiteral("h_sl")), diff);
        QCOMPARE(number(QStringLiteral("h_je")), diff * 7.5);
    } else {
        // A001's unit in this line and its ratio to the base unit, read from the set.
        const double ratio = line_math::number(m_case.p->scalar(QStringLiteral(
            "select coalesce((select HJ.bv from zl_hp_hj HJ join zl_hp H on HJ.hid=H.autoid join zl_h_jldw J on "
            "HJ.hjid=J.autoid where H.h_code='A001' and J.name=?), 1)"), { e->lines()->value(0, QStringLiteral("jy_h_jldw")) }).toString());
        QCOMPARE(number(QStringLiteral("h_sl")), 4 * ratio);
        QCOMPARE(number(QStringLiteral("h_je")), 30.0);
    }
    QVERIFY2(log().texts().isEmpty() || !log().texts().last().contains(QStringLiteral("请重新")), qPrintable(log().texts().join(QLatin1Char('|'))));
}

QTEST_MAIN(TestDocTyping)
#include "tst_doc_typing.moc"
