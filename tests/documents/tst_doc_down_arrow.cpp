// The down arrow in the line grid of every line-document editor: in the
// look-up column it opens the hint panel and moves the focus into it (Esc
// closes it again and selects the family's column); in
// another column the receipt-shaped goods documents append a line, the
// order-shaped ones and the stock documents go to the goods column of the
// next line, the settlement and category editors move down in the column.
// The list the arrow opens is the editor's own last look-up, whatever
// another window looked up since. The lines' pop-up menu offers its
// commands under the keys the tool bar shows for them.
#include "DocTestSupport.h"

#include "platform/Mnemonics.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace familytest;

class TestDocDownArrow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void downArrow_data();
    void downArrow();
    void listIsTheEditorsOwn_data();
    void listIsTheEditorsOwn();
    void popupKeysAreTheToolBars_data();
    void popupKeysAreTheToolBars();

private:
    DocCase m_case;
};

void TestDocDownArrow::initTestCase()
{
    m_case.start();
}

void TestDocDownArrow::cleanupTestCase()
{
    m_case.stop();
}

void TestDocDownArrow::cleanup()
{
    close_windows();
}

void TestDocDownArrow::downArrow_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("column"); // a column other than the look-up column
    QTest::addColumn<bool>("appends"); // there the arrow appends a line
    QTest::addColumn<int>("columnAfter"); // selected after the arrow on the first of two lines
    QTest::addColumn<int>("escColumn"); // selected when Esc closes the hint panel

    // Receipt-shaped goods documents: a line is added as by 增加行.
    for (const char *cls : { "Tfrm_jxc_cg_rk_zhu", "Tfrm_jxc_cg_th_zhu", "Tfrm_jxc_xs_ck_zhu", "Tfrm_jxc_xs_th_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name) << QString::fromLatin1(cls) << 2 << true << 0 << 3;
    // Order-shaped goods documents and the stock documents: the goods column, then the grid moves.
    for (const char *cls : { "Tfrm_jxc_cg_yd_zhu", "Tfrm_jxc_xs_yd_zhu", "Tfrm_jxc_xs_bj_zhu", "Tfrm_jxc_kc_db_zhu",
             "Tfrm_jxc_kc_pd_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name) << QString::fromLatin1(cls) << 2 << false << 0 << 3;
    // Settlement and category lines: the panel hides and the grid moves.
    QTest::newRow("payable settlement") << "Tfrm_jxc_cg_yy_zhu" << 7 << false << 7 << 3;
    QTest::newRow("receivable settlement") << "Tfrm_jxc_xs_ss_zhu" << 7 << false << 7 << 3;
    QTest::newRow("other income") << "Tfrm_a_qtsr_zhu" << 2 << false << 2 << 1;
    QTest::newRow("expense") << "Tfrm_a_fykz_zhu" << 2 << false << 2 << 1;
}

void TestDocDownArrow::downArrow()
{
    QFETCH(QString, cls);
    QFETCH(int, column);
    QFETCH(bool, appends);
    QFETCH(int, columnAfter);
    QFETCH(int, escColumn);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *panel = w->findChild<QWidget *>(QStringLiteral("Panel_tishi"));
    auto *hint = w->findChild<DataGrid *>(QStringLiteral("DBGridEh_tishi"));
    auto *addRow = w->findChild<QToolButton *>(QStringLiteral("tb_addrow"));
    QVERIFY(grid && panel && hint && addRow);
    db::Dataset *lines = grid->dataset();
    QTest::mouseClick(addRow, Qt::LeftButton);
    QTest::mouseClick(addRow, Qt::LeftButton);
    QCOMPARE(lines->rowCount(), 2);

    // In the look-up column: the hint panel, with the focus; no new line.
    click_cell(grid, 1, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(panel->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), hint);
    QCOMPARE(lines->rowCount(), 2);
    QTest::keyClick(hint, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->selectedColumn(), escColumn);

    // In another column of the first line.
    click_cell(grid, 0, column);
    QCOMPARE(grid->selectedColumn(), column);
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(!panel->isVisible());
    if (appends) {
        QCOMPARE(lines->rowCount(), 3);
        QCOMPARE(lines->currentRow(), 2);
        QCOMPARE(grid->selectedColumn(), 0);
        // The same on the last line.
        click_cell(grid, 2, column);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(lines->rowCount(), 4);
        QCOMPARE(lines->currentRow(), 3);
    } else {
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->currentRow(), 1);
        QCOMPARE(grid->selectedColumn(), columnAfter);
    }
}

void TestDocDownArrow::listIsTheEditorsOwn_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family == Family::Goods || w.family == Family::Stock)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

namespace {

// The goods codes a hint grid lists, in its order.
QStringList listed(DataGrid *hint)
{
    QStringList codes;
    db::Dataset *ds = hint->dataset();
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        codes << ds->value(r, QStringLiteral("h_code")).toString();
    return codes;
}

// Goods in use whose code, pinyin, name, model or barcode holds `text`,
// by the test's own statement.
QStringList goods_matching(DocCase &c, const QString &text)
{
    QStringList codes;
    const QString p = QLatin1Char('%') + text + QLatin1Char('%');
    const QString sql = QStringLiteral("select h_code from zl_hp where bit_en=1 and (h_code like ? or h_pym like ? or "
                                       "h_name like ? or h_xh like ? or h_tm like ?) order by h_code");
    db::Dataset ds;
    ds.setConnection(&c.p->c());
    ds.open(sql, { p, p, p, p, p });
    ds.fetchAll();
    for (int r = 0; r < ds.rowCount(); ++r)
        codes << ds.value(r, 0).toString();
    return codes;
}

} // namespace

// The clerk looks up "A0" in a line of this editor (two goods), then every
// goods in another editor; back in the first line, the down arrow in the
// goods column lists the two of this editor's look-up again.
void TestDocDownArrow::listIsTheEditorsOwn()
{
    QFETCH(QString, cls);
    const QStringList own = goods_matching(m_case, QStringLiteral("A0"));
    const QStringList every = goods_matching(m_case, QString());
    QVERIFY(own.size() > 1 && every.size() > own.size());

    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *hint = w->findChild<DataGrid *>(QStringLiteral("DBGridEh_tishi"));
    QVERIFY(grid && hint);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_addrow")), Qt::LeftButton);
    QVERIFY(gridtyping::type_cell(grid, 0, 0, QStringLiteral("A0")));
    QTRY_COMPARE(QApplication::focusWidget(), hint);
    QCOMPARE(listed(hint), own);
    QTest::keyClick(hint, Qt::Key_Escape);

    const QString otherCls = cls == QLatin1String("Tfrm_jxc_cg_rk_zhu") ? QStringLiteral("Tfrm_jxc_xs_ck_zhu")
                                                                       : QStringLiteral("Tfrm_jxc_cg_rk_zhu");
    QWidget *other = open_from_menu(QLatin1String(document_window(otherCls).menu), otherCls);
    QVERIFY(other && other != w);
    auto *otherGrid = other->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *otherHint = other->findChild<DataGrid *>(QStringLiteral("DBGridEh_tishi"));
    QVERIFY(otherGrid && otherHint);
    QTest::mouseClick(other->findChild<QToolButton *>(QStringLiteral("tb_addrow")), Qt::LeftButton);
    QVERIFY(click_cell(otherGrid, 0, 0));
    QTest::keyClick(otherGrid, Qt::Key_Return); // an empty text: every goods
    QTRY_COMPARE(QApplication::focusWidget(), otherHint);
    QCOMPARE(listed(otherHint), every);
    QTest::keyClick(otherHint, Qt::Key_Escape);

    QApplication::setActiveWindow(w->window());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->mdiArea()->setActiveSubWindow(sub);
    QVERIFY(click_cell(grid, 0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), hint);
    QCOMPARE(listed(hint), own);
    QCOMPARE(listed(otherHint), every);
}

void TestDocDownArrow::popupKeysAreTheToolBars_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock && !w.header)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

// The pop-up of the lines (the menu key in the grid): each item that the
// tool bar offers too (增加行, 删除行, 保存, 打印 …) shows the tool bar's key.
void TestDocDownArrow::popupKeysAreTheToolBars()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(grid && bar);
    QHash<QString, QChar> barKeys;
    for (QToolButton *b : bar->findChildren<QToolButton *>())
        if (b->isVisible() && !mnemonics::keyOf(b->text()).isNull())
            barKeys.insert(mnemonics::withoutKey(b->text()).trimmed(), mnemonics::keyOf(b->text()));
    grid->setFocus();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(grid->viewport(), &menuKey);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QStringList both, differ;
    for (QAction *a : menu->actions()) {
        const QString plain = mnemonics::withoutKey(a->text()).trimmed();
        if (a->isSeparator() || !barKeys.contains(plain))
            continue;
        both << plain;
        if (mnemonics::keyOf(a->text()) != barKeys.value(plain))
            differ << a->text() + QStringLiteral(" / ") + QString(barKeys.value(plain));
    }
    menu->close();
    QVERIFY2(both.contains(QStringLiteral("增加行")) && both.contains(QStringLiteral("删除行")), qPrintable(both.join(u' ')));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestDocDownArrow)
#include "tst_doc_down_arrow.moc"
