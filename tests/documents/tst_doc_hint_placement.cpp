// Where the hint panels of the line editors open, as the clerk meets them:
// a two-line document typed, then ↓ in a line's first column (the goods,
// document-number or category hint) and a figure typed into the quantity
// (the stock hint). A hint covers neither the current line nor the next
// one, nor the tool bar, and stays inside the window; a click on the next
// line reaches the grid. With ZQ_SCREENSHOT_DIR set, the receipt with its
// stock hint open is saved there (under an X server, the screen's own picture).
#include "DocTestSupport.h"

#include "documents/HintPanel.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>

using namespace familytest;

namespace {

QRect in_parent(const QWidget *w, const QWidget *parent)
{
    return QRect(w->mapTo(parent, QPoint(0, 0)), w->size());
}

// A line's whole width as the grid shows it, in `parent`'s coordinates; the
// line after the last is where 增加行 or ↓ would put it.
QRect line_rect(DataGrid *g, int row, const QWidget *parent)
{
    const int last = g->model()->rowCount() - 1;
    QRect r = g->visualRect(g->model()->index(std::min(row, last), 0));
    if (row > last)
        r.translate(0, (row - last) * g->verticalHeader()->defaultSectionSize());
    r.setLeft(0);
    r.setWidth(g->viewport()->width());
    return QRect(g->viewport()->mapTo(parent, r.topLeft()), r.size());
}

QString text_of(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The panel clear of the current and the next line and of the tool bar, inside its window.
void check_clear(QWidget *panel, DataGrid *lines, int row)
{
    QWidget *parent = panel->parentWidget();
    const QRect p = panel->geometry();
    const QRect current = line_rect(lines, row, parent);
    const QRect next = line_rect(lines, row + 1, parent);
    const QRect bar = in_parent(parent->findChild<QWidget *>(QStringLiteral("ToolBar1")), parent);
    const QString where = QStringLiteral("hint %1, line %2, next %3, tool bar %4, window %5")
                              .arg(text_of(p), text_of(current), text_of(next), text_of(bar), text_of(parent->rect()));
    QVERIFY2(p.height() > 0, qPrintable(where));
    QVERIFY2(!p.intersects(current), qPrintable(where));
    QVERIFY2(!p.intersects(next), qPrintable(where));
    QVERIFY2(!p.intersects(bar), qPrintable(where));
    QVERIFY2(parent->rect().contains(p), qPrintable(where));
}

void screenshot(QWidget *w, const QString &name)
{
    if (!qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
        return;
    const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    QWidget *top = w->window();
    QCoreApplication::processEvents();
    const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
        ? top->screen()->grabWindow(top->winId())
        : top->grab();
    QVERIFY(shot.save(dir + QLatin1Char('/') + name));
}

} // namespace

class TestDocHintPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void firstColumnHint_data();
    void firstColumnHint();
    void stockHint_data();
    void stockHint();

private:
    QWidget *openTwoLines(const QString &cls);
    DocCase m_case;
};

void TestDocHintPlacement::initTestCase()
{
    m_case.start(50);
}

void TestDocHintPlacement::cleanupTestCase()
{
    m_case.stop();
}

void TestDocHintPlacement::cleanup()
{
    close_windows();
}

QWidget *TestDocHintPlacement::openTwoLines(const QString &cls)
{
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    if (!w)
        return nullptr;
    fill_document(*m_case.p, w, cls, 2);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    return grid && grid->model()->rowCount() == 2 ? w : nullptr;
}

// Every editor whose lines have a hint in their first column.
void TestDocHintPlacement::firstColumnHint_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (!w.header && w.family != Family::OpeningStock)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

void TestDocHintPlacement::firstColumnHint()
{
    QFETCH(QString, cls);
    QWidget *w = openTwoLines(cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *panel = w->findChild<QWidget *>(QStringLiteral("Panel_tishi"));
    QVERIFY(panel);
    // On the first line (a next line below) and on the last (the next is to come).
    for (int row : { 0, 1 }) {
        QVERIFY(click_cell(grid, row, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        QTRY_VERIFY(panel->isVisible());
        check_clear(panel, grid, row);
        if (QTest::currentTestFailed())
            return;
        key(Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
    }
}

// Every editor whose lines show the stock beside the quantity, and that column.
void TestDocHintPlacement::stockHint_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("column");
    for (const DocWindow &w : document_windows())
        if (w.family == Family::Goods)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls) << 5;
    QTest::newRow("transfer") << "Tfrm_jxc_kc_db_zhu" << 4;
    QTest::newRow("stock-taking") << "Tfrm_jxc_kc_pd_zhu" << 8;
}

void TestDocHintPlacement::stockHint()
{
    QFETCH(QString, cls);
    QFETCH(int, column);
    QWidget *w = openTwoLines(cls);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *panel = w->findChild<QWidget *>(QStringLiteral("Panel_sl_tishi"));
    QVERIFY(panel);
    QVERIFY(click_cell(grid, 0, column));
    type_text(QStringLiteral("4"));
    QTRY_VERIFY(panel->isVisible());
    check_clear(panel, grid, 0);
    if (QTest::currentTestFailed())
        return;
    if (cls == QLatin1String("Tfrm_jxc_cg_rk_zhu"))
        screenshot(w, QStringLiteral("stock-hint-receipt.png"));
    // The next line, clicked where the clerk sees it, is the grid's.
    const QRect next = grid->visualRect(grid->model()->index(1, column));
    QWidget *under = w->childAt(grid->viewport()->mapTo(w, next.center()));
    QVERIFY2(under && (under == grid->viewport() || grid->viewport()->isAncestorOf(under)),
        qPrintable(under ? under->objectName() : QStringLiteral("nothing")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, next.center());
    QTRY_COMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->dataset()->currentRow(), 1);
    // The typed figure went into the first line as the click left it.
    QCOMPARE(grid->model()->index(0, column).data().toString(), QStringLiteral("4"));
    // The hint follows the line it is on: now beside the second.
    QTRY_VERIFY(panel->isVisible());
    check_clear(panel, grid, 1);
}

QTEST_MAIN(TestDocHintPlacement)
#include "tst_doc_hint_placement.moc"
