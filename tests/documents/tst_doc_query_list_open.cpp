// Every editor's query list (查询) opens the document whose row the operator
// double-clicks: the list closes and the editor shows that number with its
// stored lines.
#include "DocTestSupport.h"

using namespace familytest;

class TestDocQueryListOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void doubleClickOpensTheDocument_data();
    void doubleClickOpensTheDocument();

private:
    DocCase m_case;
};

void TestDocQueryListOpen::initTestCase()
{
    m_case.start(100);
}

void TestDocQueryListOpen::cleanupTestCase()
{
    m_case.stop();
}

void TestDocQueryListOpen::cleanup()
{
    close_windows();
}

void TestDocQueryListOpen::doubleClickOpensTheDocument_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("linesTable"); // empty: a header-only document
    for (const DocWindow &w : document_windows()) {
        if (w.family == Family::OpeningStock)
            continue;
        QString lines;
        const QString cls = QLatin1String(w.cls);
        if (!w.header) {
            // Tfrm_jxc_cg_rk_zhu -> jxc_cg_rk_mx; Tfrm_a_qtsr_zhu -> a_qtsr_mx
            lines = cls.mid(5, cls.size() - 9) + QStringLiteral("_mx");
        }
        QTest::newRow(w.name) << cls << lines;
    }
}

void TestDocQueryListOpen::doubleClickOpensTheDocument()
{
    QFETCH(QString, cls);
    QFETCH(QString, linesTable);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    const QStringList saved { save_document(*m_case.p, w, cls, 1), save_document(*m_case.p, w, cls, 2) };
    QVERIFY2(!saved[0].isEmpty() && !saved[1].isEmpty(),
        qPrintable(w->findChild<QLabel *>(QStringLiteral("Panel_err"))->text()));
    auto *add = w->findChild<QToolButton *>(QStringLiteral("tb_add"));
    QTest::mouseClick(add, Qt::LeftButton);
    auto *number = w->findChild<QLineEdit *>(QStringLiteral("edit_dh"));
    QVERIFY(number->text().isEmpty());

    QString picked;
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QVERIFY(grid);
        QVERIFY(grid->dataset()->rowCount() >= 2);
        // The row of the second document saved, wherever the list puts it.
        int row = -1;
        for (int r = 0; r < grid->dataset()->rowCount(); ++r)
            if (grid->dataset()->value(r, QStringLiteral("dh")).toString() == saved[1])
                row = r;
        QVERIFY(row >= 0);
        picked = saved[1];
        double_click_cell(grid, row, 1);
        QVERIFY(!d->isVisible());
        ran = true;
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_select")), Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(number->text(), picked);
    if (!linesTable.isEmpty()) {
        auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->dataset()->rowCount(),
            m_case.p->scalar(QStringLiteral("select count(*) from %1 where dh=?").arg(linesTable), { picked }).toInt());
        QCOMPARE(grid->dataset()->rowCount(), 2);
    } else {
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edit_je"))->text().toDouble(), 200.0);
    }
}

QTEST_MAIN(TestDocQueryListOpen)
#include "tst_doc_query_list_open.moc"
