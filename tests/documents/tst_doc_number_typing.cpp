// Every number a clerk types into a document window, typed with keys: a
// wrong sign, 0 where the document does not take it, too many decimals and
// a text that is no number are refused when the cell (or box) is left by
// Enter or Tab, with the message naming the column; the clerk stays in the
// cell and nothing reaches the line. The expected rules are this test's own
// table, one row per window; the settlement lines take the sign of the
// document they settle (a return's negative).
#include "DocTestSupport.h"

#include "settlement/family/BankDocEditor.h"
#include "settlement/family/PrepaymentDialog.h"
#include "settlement/family/PrepaymentList.h"
#include "warehouse/OpeningStock.h"

using namespace familytest;

namespace {

enum class Sign { NotNegative, Positive, NotPositive };

struct Bad
{
    QString text;
    QString suffix;   // the message after the column's caption
};

// The refusals of a number of `decimals` decimals that takes `sign`.
QList<Bad> refusals(Sign sign, int decimals)
{
    QList<Bad> out;
    switch (sign) {
    case Sign::NotNegative:
        out << Bad{ QStringLiteral("-5"), QStringLiteral("不能为负数，请重新输入！") };
        break;
    case Sign::Positive:
        out << Bad{ QStringLiteral("-5"), QStringLiteral("不能为负数，请重新输入！") }
            << Bad{ QStringLiteral("0"), QStringLiteral("必须大于0，请重新输入！") };
        break;
    case Sign::NotPositive:
        out << Bad{ QStringLiteral("20"), QStringLiteral("应为负数或0，请重新输入！") };
        break;
    }
    out << Bad{ decimals == 2 ? QStringLiteral("1.005") : QStringLiteral("1.00005"),
        QStringLiteral("最多保留%1位小数，请重新输入！").arg(decimals) }
        << Bad{ QStringLiteral("12a"), QStringLiteral("只能输入数字，请重新输入！") };
    return out;
}

struct Field
{
    QString name;
    Sign sign;
    int decimals = 4;
    int row = 0;   // the line typed into
};

using Fields = QList<Field>;

Fields goods_fields(Sign quantity)
{
    return { { QStringLiteral("jy_h_sl"), quantity }, { QStringLiteral("jy_h_dj"), Sign::NotNegative },
        { QStringLiteral("h_sl"), quantity }, { QStringLiteral("h_dj"), Sign::NotNegative },
        { QStringLiteral("zk_bl"), Sign::NotNegative } };
}

} // namespace

Q_DECLARE_METATYPE(Fields)

class TestDocNumberTyping : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_case.start(50); }
    void cleanup()
    {
        close_windows();
        m_case.stop();
    }

    void lineCellsRefuseWhatTheSaveWould_data();
    void lineCellsRefuseWhatTheSaveWould();
    void bankAmountRefusedInItsBox();
    void prepaymentAmountRefusedInItsBox_data();
    void prepaymentAmountRefusedInItsBox();
    void openingStockBoxesRefuse();

private:
    MessageLog &log() { return *m_case.log; }
    // A return of the settlement's partner on a second line of the open settlement.
    void addReturnLine(SettlementEditor *e, const QString &cls);
    DocCase m_case;
};

void TestDocNumberTyping::lineCellsRefuseWhatTheSaveWould_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<Fields>("fields");
    const Fields settled { { QStringLiteral("zk_je"), Sign::NotNegative, 2 }, { QStringLiteral("fk_je"), Sign::NotNegative, 2 },
        { QStringLiteral("zk_je"), Sign::NotPositive, 2, 1 }, { QStringLiteral("fk_je"), Sign::NotPositive, 2, 1 } };
    const struct
    {
        const char *cls;
        Fields fields;
    } rows[] = {
        { "Tfrm_jxc_cg_yd_zhu", goods_fields(Sign::NotNegative) },
        { "Tfrm_jxc_cg_rk_zhu", goods_fields(Sign::Positive) },
        { "Tfrm_jxc_cg_th_zhu", goods_fields(Sign::Positive) },
        { "Tfrm_jxc_xs_bj_zhu", goods_fields(Sign::NotNegative) },
        { "Tfrm_jxc_xs_yd_zhu", goods_fields(Sign::NotNegative) },
        { "Tfrm_jxc_xs_ck_zhu", goods_fields(Sign::Positive) },
        { "Tfrm_jxc_xs_th_zhu", goods_fields(Sign::Positive) },
        { "Tfrm_jxc_kc_db_zhu", { { QStringLiteral("jy_h_sl"), Sign::Positive }, { QStringLiteral("h_sl"), Sign::Positive },
                                    { QStringLiteral("jy_h_dj"), Sign::NotNegative } } },
        // The book and the counted quantity; the difference may be below 0.
        { "Tfrm_jxc_kc_pd_zhu", { { QStringLiteral("kc_sl"), Sign::NotNegative }, { QStringLiteral("pd_sl"), Sign::NotNegative },
                                    { QStringLiteral("h_dj"), Sign::NotNegative } } },
        { "Tfrm_jxc_cg_yy_zhu", settled },
        { "Tfrm_jxc_xs_ss_zhu", settled },
        { "Tfrm_a_qtsr_zhu", { { QStringLiteral("je"), Sign::Positive, 2 } } },
        { "Tfrm_a_fykz_zhu", { { QStringLiteral("je"), Sign::Positive, 2 } } },
    };
    for (const auto &r : rows)
        QTest::newRow(r.cls) << QString::fromLatin1(r.cls) << r.fields;
}

void TestDocNumberTyping::addReturnLine(SettlementEditor *e, const QString &cls)
{
    const bool payable = cls == QLatin1String("Tfrm_jxc_cg_yy_zhu");
    const int kid = payable ? m_case.p->id("zl_qy_gys", "k_code", QStringLiteral("S01"))
                            : m_case.p->id("zl_qy_kehu", "k_code", QStringLiteral("C01"));
    const QString doc
        = settletest::post_document(*m_case.p, payable ? QStringLiteral("jxc_cg_th") : QStringLiteral("jxc_xs_th"), kid, 2, 10);
    gridtyping::activate(e->DBGridEh1);
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    whstest::type_in_cell(e, 0, doc);
    key(Qt::Key_Return);
    QTRY_COMPARE(e->lines()->value(1, QStringLiteral("ys_je")).toDouble(), -20.0);
    QCOMPARE(e->lines()->value(1, QStringLiteral("fk_je")).toDouble(), -20.0);
}

void TestDocNumberTyping::lineCellsRefuseWhatTheSaveWould()
{
    QFETCH(QString, cls);
    QFETCH(Fields, fields);
    const DocWindow win = document_window(cls);
    auto *e = open_from_menu<LineDocumentEditor>(QString::fromLatin1(win.menu), cls);
    QVERIFY(e);
    fill_document(*m_case.p, e, cls, 1);
    if (auto *s = qobject_cast<SettlementEditor *>(e))
        addReturnLine(s, cls);
    if (QTest::currentTestFailed())
        return;
    DataGrid *g = e->DBGridEh1;
    db::Dataset *lines = e->lines();
    for (const Field &f : fields) {
        const int column = gridtyping::column_of(g, f.name);
        QVERIFY2(column >= 0 && !g->isColumnHidden(column), qPrintable(f.name));
        const QString caption = g->columnCaption(column);
        const QVariant before = lines->value(f.row, f.name);
        QVERIFY2(gridtyping::select_cell(g, f.row, column), qPrintable(f.name));
        int leave = 0;
        for (const Bad &b : refusals(f.sign, f.decimals)) {
            const QString what = QStringLiteral("%1 %2 “%3”").arg(cls, f.name, b.text);
            const int n = int(log().texts().size());
            QVERIFY2(gridtyping::type_in_current_cell(g, b.text), qPrintable(what));
            // Left by Enter and by Tab in turn.
            gridtyping::press(g, leave++ % 2 ? Qt::Key_Tab : Qt::Key_Return);
            QTRY_VERIFY2(int(log().texts().size()) == n + 1, qPrintable(what));
            QVERIFY2(log().texts().last() == caption + b.suffix, qPrintable(what + QStringLiteral(": ") + log().texts().last()));
            // Still in the cell, typing, and the line as it was.
            QTRY_VERIFY2(gridtyping::focused_editor(g), qPrintable(what));
            QVERIFY2(g->currentIndex() == g->model()->index(f.row, column), qPrintable(what));
            QVERIFY2(lines->value(f.row, f.name) == before, qPrintable(what));
        }
        // Esc drops the typing; the cell keeps what it held.
        gridtyping::press(g, Qt::Key_Escape);
        QTRY_VERIFY(!gridtyping::focused_editor(g));
        QCOMPARE(lines->value(f.row, f.name), before);
    }
    // Nothing was saved on the way.
    QCOMPARE(e->findChild<QLineEdit *>(QStringLiteral("edit_dh"))->text(), QString());
}

// Each refused text typed into the box and the box left by Enter and Tab in
// turn: the message names the box, which keeps the focus and the text.
void walk_box(MessageLog &log, QLineEdit *box, const QString &caption, const QList<Bad> &bad)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY2(box->hasFocus(), qPrintable(caption));
    int leave = 0;
    for (const Bad &b : bad) {
        const int n = int(log.texts().size());
        box->selectAll();
        QTest::keyClicks(box, b.text);
        QTest::keyClick(box, leave++ % 2 ? Qt::Key_Tab : Qt::Key_Return);
        QTRY_VERIFY2(int(log.texts().size()) == n + 1, qPrintable(b.text));
        QCOMPARE(log.texts().last(), caption + b.suffix);
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->text(), b.text);
    }
}

// The bank transfer's 金额 is a box: the refusals when it is left; corrected,
// it is saved.
void TestDocNumberTyping::bankAmountRefusedInItsBox()
{
    auto *e = open_from_menu<BankDocEditor>(QStringLiteral("m_910701"), QStringLiteral("Tfrm_a_bank_zhu"));
    QVERIFY(e);
    fill_document(*m_case.p, e, QStringLiteral("Tfrm_a_bank_zhu"), 1);
    walk_box(log(), e->edit_je, QStringLiteral("金额"), refusals(Sign::Positive, 2));
    if (QTest::currentTestFailed())
        return;
    // Corrected, the amount is taken and saved.
    e->edit_je->selectAll();
    QTest::keyClicks(e->edit_je, QStringLiteral("100"));
    QTest::keyClick(e->edit_je, Qt::Key_Tab);
    QTRY_VERIFY(!e->edit_je->hasFocus());
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select je from a_bank_zhu where dh=?"), { e->edit_dh->text() }).toDouble(), 100.0);
}

void TestDocNumberTyping::prepaymentAmountRefusedInItsBox_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("cls");
    QTest::newRow("prepayment") << "m_910601" << "Tfrm_jxc_cg_yf_zhu";
    QTest::newRow("advance receipt") << "m_910603" << "Tfrm_jxc_xs_ys_zhu";
}

// The prepayment dialog's 金额: the same refusals, and nothing is stored.
void TestDocNumberTyping::prepaymentAmountRefusedInItsBox()
{
    QFETCH(QString, menu);
    QFETCH(QString, cls);
    auto *list = open_from_menu<PrepaymentList>(menu, cls);
    QVERIFY(list);
    bool walked = false;
    on_modal([&](QDialog *dlg) {
        auto *d = qobject_cast<PrepaymentDialog *>(dlg);
        QVERIFY(d);
        walk_box(log(), d->Edit_je, QStringLiteral("金额"), refusals(Sign::Positive, 2));
        walked = !QTest::currentTestFailed();
    });
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    QVERIFY(walked);
    const QString table = cls.mid(5);   // Tfrm_<table>
    QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
}

// The opening-stock dialog's quantity (above 0, as its procedure keeps it)
// and price (not below 0), each box walked; nothing is stored.
void TestDocNumberTyping::openingStockBoxesRefuse()
{
    auto *list = open_from_menu<Tfrm_csh_kucun_zhu>(QStringLiteral("m_920101"), QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    const QString count = QStringLiteral("select count(*) from jxc_kucun_csh");
    const int before = m_case.p->scalar(count).toInt();
    bool walked = false;
    on_modal([&](QDialog *dlg) {
        auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(dlg);
        QVERIFY(m);
        const struct
        {
            QLineEdit *box;
            QString caption;
            Sign sign;
        } boxes[] = {
            { m->Edit_jy_h_sl, QStringLiteral("交易数量"), Sign::Positive },
            { m->Edit_jy_h_dj, QStringLiteral("交易价"), Sign::NotNegative },
        };
        // 库存数量 and 成本价 follow the unit's ratio and take typing only
        // for a unit without one.
        QVERIFY(!m->Edit_h_sl->isEnabled() && !m->Edit_h_dj->isEnabled());
        for (const auto &b : boxes) {
            walk_box(log(), b.box, b.caption, refusals(b.sign, 4));
            if (QTest::currentTestFailed())
                return;
            b.box->selectAll();
            QTest::keyClicks(b.box, QStringLiteral("2"));   // taken: on to the next box
        }
        walked = true;
    });
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    QVERIFY(walked);
    QCOMPARE(m_case.p->scalar(count).toInt(), before);
}

QTEST_MAIN(TestDocNumberTyping)
#include "tst_doc_number_typing.moc"
