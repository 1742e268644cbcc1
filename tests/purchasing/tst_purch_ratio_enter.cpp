// The Enter chain of a goods line past the unit: 换算率 is a stop only where
// the unit's ratio is typed (a floating ratio); a fixed one (a unit of the
// goods or its base unit) and a unit without ratio go on to the quantity,
// where the typed digits are kept. The line is started by typing its code
// into the empty grid.
#include "PurchTestSupport.h"

#include "platform/FocusWay.h"

using namespace purchtest;

class TestPurchRatioEnter : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;

private slots:
    void init()
    {
        m_log = std::make_unique<MessageLog>();
        m_p = std::make_unique<Program>();
    }
    void cleanup()
    {
        m_p.reset();
        m_log.reset();
    }

    void enterPassesAFixedRatio_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("ratioStop");
        QTest::newRow("a unit of fixed ratio") << "A001" << "箱" << false;
        QTest::newRow("the base unit without a unit row") << "A010" << "个" << false;
        QTest::newRow("a floating ratio") << "C003" << "包" << true;
        QTest::newRow("a unit without ratio") << "D004" << "件" << false;
    }

    void enterPassesAFixedRatio()
    {
        QFETCH(QString, code);
        QFETCH(QString, unit);
        QFETCH(bool, ratioStop);
        auto *e = open_editor<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        QVERIFY(e);
        fill_header(e);
        DataGrid *g = e->DBGridEh1;
        const int unitCol = gridtyping::column_of(g, QStringLiteral("jy_h_jldw"));
        const int ratioCol = gridtyping::column_of(g, QStringLiteral("jy_h_bv"));
        const int qtyCol = gridtyping::column_of(g, QStringLiteral("jy_h_sl"));
        QVERIFY(unitCol >= 0 && ratioCol >= 0 && qtyCol >= 0);

        // Into the empty grid by Tab; the code typed starts the line.
        focus_way::next(g, false)->setFocus(Qt::OtherFocusReason);
        key(Qt::Key_Tab);
        QTRY_VERIFY(g->hasFocus());
        type_text(code);
        QCOMPARE(e->lines()->rowCount(), 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(g->selectedColumn(), unitCol);
        QCOMPARE(cell(e->lines(), 0, "jy_h_jldw"), unit);

        key(Qt::Key_Return);
        QTRY_COMPARE(g->selectedColumn(), ratioStop ? ratioCol : qtyCol);
        if (ratioStop) {
            type_text(QStringLiteral("40"));
            key(Qt::Key_Return);
            QTRY_COMPARE(g->selectedColumn(), qtyCol);
        }
        type_text(QStringLiteral("3"));
        key(Qt::Key_Return);
        QTRY_VERIFY(g->selectedColumn() != qtyCol);
        QCOMPARE(cell(e->lines(), 0, "jy_h_sl"), QStringLiteral("3"));
        // The base quantity from the ratio the unit has (the typed one where it floats).
        const double ratio = ratioStop ? 40
            : m_p->scalar(QStringLiteral("select coalesce(max(HJ.bv),1) from zl_hp_hj HJ join zl_hp H on H.autoid=HJ.hid "
                                         "join zl_h_jldw J on J.autoid=HJ.hjid where H.h_code=? and J.name=? "
                                         "and HJ.kind='固定比例'"),
                  { code, unit }).toDouble();
        if (code != QLatin1String("D004"))
            QCOMPARE(line_math::number(cell(e->lines(), 0, "h_sl")), 3 * ratio);
        e->close();
    }
};

QTEST_MAIN(TestPurchRatioEnter)
#include "tst_purch_ratio_enter.moc"
