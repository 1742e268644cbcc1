// Money as the operator reads it on paper and in a spreadsheet. A purchase
// receipt is typed with a price of four decimals; its 导出 while the typed
// lines are unsaved, and the receipt report's 导出, read back (openpyxl) with
// numbers in every numeric column, equal to the grid as shown, in a file the
// save dialog proposes under the window's caption. Saved and approved by its
// buttons, its printout (预览, 导出PDF) and the report's show prices and
// quantities with the decimals they carry and amounts with two; the
// settlement of the receipt shows its amounts with two decimals. Every figure is checked against the
// arithmetic of the typed values: 3 箱 at 12.3456 is 37.04, 2.5 at 7.1 is
// 17.75, together 54.79.
#include "../settlement/SettleTestSupport.h"

#include "platform/DataGrid.h"
#include "platform/DatasetModel.h"
#include "platform/DateEdit.h"
#include "report/ReportPreview.h"
#include "reports/FixedRep.h"
#include "reports/RepForm.h"
#include "settlement/family/CategoryDocEditor.h"
#include "reports/ReportsForms.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace settletest;

namespace {

// Debian's interpreter, where the packaged openpyxl lives (another python3
// may come first on PATH).
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

bool have_openpyxl()
{
    QProcess p;
    p.start(python(), { QStringLiteral("-c"), QStringLiteral("import openpyxl") });
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first sheet as [[value, ...], ...] and its name, and the footer's
// sheet 合计 (when there is one), through openpyxl: numbers stay JSON
// numbers, texts strings, empty cells null.
QJsonObject read_back(const QString &path)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
        "totals = [list(r) for r in wb['合计'].iter_rows(values_only=True)] if '合计' in wb.sheetnames else []\n"
        "sys.stdout.write(json.dumps({'sheet': ws.title, 'rows': rows, 'totals': totals}, ensure_ascii=False))\n");
    QProcess p;
    p.start(python(), { QStringLiteral("-c"), script, path });
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString pdf_layout_text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of the first printed line with `marker` as one of its words, as
// pdftotext lays it out.
QStringList printed_line(const QString &text, const QString &marker)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.contains(marker))
            return words;
    }
    return {};
}

void click_cell(DataGrid *g, int row, int column)
{
    g->scrollTo(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, column)).center());
    QCoreApplication::processEvents();
}

void pdf_page_png(const QString &pdf, const QString &name)
{
    QProcess::execute(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                                                      QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                      shot_dir() + QLatin1Char('/') + name });
}

// Answers the next save dialog as an operator does: reads the name it
// proposes, goes to the folder of `path`, types the file's name over the
// proposal and clicks the save button.
void answer_save_dialog(const QString &path, QString *proposed)
{
    on_modal([path, proposed](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        QVERIFY2(fd, "a save dialog");
        QCOMPARE(fd->acceptMode(), QFileDialog::AcceptSave);
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *box = fd->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(name && box && box->button(QDialogButtonBox::Save));
        QPushButton *save = box->button(QDialogButtonBox::Save);
        *proposed = name->text();
        const QFileInfo target(path);
        fd->setDirectory(target.absolutePath());
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, target.fileName());
        QTRY_VERIFY(name->text() == target.fileName() && save->isEnabled());
        QCOMPARE(QFileInfo(fd->directory().absolutePath()), QFileInfo(target.absolutePath()));
        QTest::mouseClick(save, Qt::LeftButton);
    });
}

// Opens the drop-down of a tool button with the mouse and clicks an item.
void click_menu_item(QToolButton *button, QAction *item)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    timer->start();
    // The arrow part of a MenuButtonPopup button opens its menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    QCoreApplication::processEvents();
}

report::ReportPreview *open_preview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<report::ReportPreview *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// 导出PDF in the open preview, answered with `pdf`; the preview is closed.
bool preview_to_pdf(const QString &pdf)
{
    report::ReportPreview *preview = open_preview();
    if (!preview)
        return false;
    auto *bar = preview->findChild<QToolBar *>(QStringLiteral("toolbar_preview"));
    QAction *act = preview->findChild<QAction *>(QStringLiteral("act_pdf"));
    if (!bar || !act || !bar->widgetForAction(act))
        return false;
    QString proposed;
    answer_save_dialog(pdf, &proposed);
    QTest::mouseClick(bar->widgetForAction(act), Qt::LeftButton);
    QCoreApplication::processEvents();
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QFileInfo(pdf).size() > 0;
}

int column_of(DataGrid *g, const QString &field)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString shown(DataGrid *g, int row, const QString &field)
{
    const int c = column_of(g, field);
    return c < 0 ? QStringLiteral("<no %1>").arg(field) : g->model()->index(row, c).data(Qt::DisplayRole).toString();
}

} // namespace

class TestMoneyPrintExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void receiptPrintsAndExportsAsShown();
    void reportPrintsAndExportsAsShown();
    void settlementShowsTwoDecimals();
    void exportsCarryNoBinaryNoise();

private:
    GoodsDocEditor *typeReceipt();
    // Exports the grid of `window` with its 导出 button; checks the proposed
    // name and that every column of `numeric` reads back as the number shown
    // (amounts, `money`, with two decimals), every other as the text shown.
    void exportReadsBackAsShown(QWidget *window, QToolButton *excel, DataGrid *grid, const QStringList &numeric,
                                const QStringList &money);

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
    QTemporaryDir m_tmp;
    QString m_receipt; // the approved receipt of the first case
};

void TestMoneyPrintExport::initTestCase()
{
    qputenv("ZQ_NO_OPEN", "1");
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    register_settlement_forms();
    register_reports_forms();
    QVERIFY(m_tmp.isValid());
}

void TestMoneyPrintExport::cleanupTestCase()
{
    m_p.reset();
    m_log.reset();
}

void TestMoneyPrintExport::init()
{
    m_log->clear();
    set_full_rights();
}

// The receipt by keys, not yet saved: header, then two lines typed into the grid.
GoodsDocEditor *TestMoneyPrintExport::typeReceipt()
{
    auto *e = open_editor<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    if (!e)
        return {};
    QTest::mouseClick(e->tb_add, Qt::LeftButton);
    e->combox_kid->setFocus();
    type_unicode(QApplication::focusWidget(), QStringLiteral("S01-华东五金"));
    key(Qt::Key_Return); // 联系人
    key(Qt::Key_Return); // 电话
    key(Qt::Key_Return); // 仓库
    type_unicode(QApplication::focusWidget(), QStringLiteral("总仓"));
    key(Qt::Key_Return); // 付款日期
    key(Qt::Key_Return); // 票号
    key(Qt::Key_Return); // 类型
    key(Qt::Key_Return); // into the grid, a first line started
    if (QApplication::focusWidget() != e->DBGridEh1)
        return {};
    // 3 箱 of A001 at 12.3456 a 箱 (12 pieces each).
    type_text(QStringLiteral("A001"));
    key(Qt::Key_Return); // unit
    key(Qt::Key_Return); // quantity (the fixed ratio passed over)
    type_text(QStringLiteral("3"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("12.3456"));
    key(Qt::Key_Return);
    // 2.5 of B002 at 7.1 on a line of its own.
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    click_cell(e->DBGridEh1, 1, 0);
    key(Qt::Key_Return); // into the cell's editor
    type_text(QStringLiteral("B002"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // the base unit's ratio passed over
    type_text(QStringLiteral("2.5"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("7.1"));
    key(Qt::Key_Return);
    return e;
}

void TestMoneyPrintExport::exportReadsBackAsShown(QWidget *window, QToolButton *excel, DataGrid *grid,
                                                  const QStringList &numeric, const QStringList &money)
{
    if (!have_openpyxl())
        QSKIP("python3 with openpyxl is missing here (scripts/setup.sh installs python3-openpyxl)");
    const QString xlsx = m_tmp.filePath(window->objectName().toLower() + QStringLiteral("-export.xlsx"));
    QString proposed;
    answer_save_dialog(xlsx, &proposed);
    QTest::mouseClick(excel, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY2(QFileInfo(xlsx).size() > 0, qPrintable(m_log->texts().join(QLatin1Char('|'))));
    QCOMPARE(QFileInfo(proposed).fileName(), window->windowTitle() + QStringLiteral(".xlsx"));

    const QJsonObject book = read_back(xlsx);
    QCOMPARE(book.value(QStringLiteral("sheet")).toString(), QStringLiteral("DBGridEh1"));
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    const int lines = grid->model()->rowCount();
    QVERIFY(lines > 0);
    // The titles and the lines; the footer row, when the grid shows one,
    // on the sheet 合计 under the same titles.
    bool footer = false;
    for (int c = 0; c < grid->columnCount(); ++c)
        footer = footer || !grid->footerText(c).isEmpty();
    QCOMPARE(rows.size(), lines + 1);
    const QJsonArray totals = book.value(QStringLiteral("totals")).toArray();
    QCOMPARE(totals.size(), footer ? 2 : 0);
    for (const QString &f : numeric)
        QVERIFY2(column_of(grid, f) >= 0, qPrintable(f));
    static const QRegularExpression cents(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    static const QRegularExpression carried(QStringLiteral("^-?\\d+(\\.\\d{0,3}[1-9])?$"));
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString field = grid->columnFieldName(c);
        QCOMPARE(rows.at(0).toArray().at(c).toString(), grid->columnTitle(c));
        const bool isNumber = numeric.contains(field, Qt::CaseInsensitive);
        for (int r = 0; r < lines; ++r) {
            const QJsonValue cell = rows.at(r + 1).toArray().at(c);
            const QString text = grid->model()->index(r, c).data(Qt::DisplayRole).toString();
            const QString where = QStringLiteral("%1 row %2: shown \"%3\", read back %4")
                                      .arg(field).arg(r).arg(text, QString::fromUtf8(QJsonDocument(QJsonArray{cell}).toJson(QJsonDocument::Compact)));
            if (!isNumber) {
                QVERIFY2(cell.isNull() ? text.isEmpty() : cell.isString() && cell.toString() == text, qPrintable(where));
                continue;
            }
            if (text.isEmpty()) {
                QVERIFY2(cell.isNull(), qPrintable(where));
                continue;
            }
            QVERIFY2(cell.isDouble(), qPrintable(where));
            if (money.contains(field, Qt::CaseInsensitive))
                QVERIFY2(cents.match(text).hasMatch(), qPrintable(where));
            else
                QVERIFY2(carried.match(text).hasMatch(), qPrintable(where));
            QVERIFY2(qAbs(cell.toDouble() - text.toDouble()) < 1e-9, qPrintable(where));
        }
        // The footer cell as the grid shows it: a sum as its number, a text as it is.
        if (!footer)
            continue;
        QCOMPARE(totals.at(0).toArray().at(c).toString(), grid->columnTitle(c));
        const QJsonValue cell = totals.at(1).toArray().at(c);
        const QString shown = grid->footerText(c);
        if (shown.isEmpty())
            QVERIFY2(cell.isNull(), qPrintable(field));
        else if (grid->isFooterSum(c))
            QVERIFY2(cell.isDouble() && qAbs(cell.toDouble() - shown.toDouble()) < 1e-9, qPrintable(field + QLatin1Char(' ') + shown));
        else
            QCOMPARE(cell.toString(), shown);
    }
}

void TestMoneyPrintExport::receiptPrintsAndExportsAsShown()
{
    GoodsDocEditor *e = typeReceipt();
    QVERIFY2(e, qPrintable(m_log->texts().join(QLatin1Char('|'))));
    DataGrid *g = e->DBGridEh1;
    QCOMPARE(g->model()->rowCount(), 2);

    // The grid as typed: quantities and prices as carried, amounts to the cent.
    struct Shown { const char *field; QString first, second; };
    const Shown expected[] = {
        { "jy_h_sl", QStringLiteral("3"), QStringLiteral("2.5") },
        { "jy_h_dj", QStringLiteral("12.3456"), QStringLiteral("7.1") },
        { "h_sl", QStringLiteral("36"), QStringLiteral("2.5") },      // 3 箱 of 12
        { "h_dj", QStringLiteral("1.0288"), QStringLiteral("7.1") },  // 12.3456 / 12
        { "zk_bl", QStringLiteral("100"), QStringLiteral("100") },
        { "h_je", QStringLiteral("37.04"), QStringLiteral("17.75") }, // 37.0368 to the cent
    };
    for (const Shown &s : expected) {
        QCOMPARE(shown(g, 0, QLatin1String(s.field)), s.first);
        QCOMPARE(shown(g, 1, QLatin1String(s.field)), s.second);
    }
    // The line grid's figures, shown or hidden: ratios, quantities, prices, rates and amounts.
    const QStringList money{ QStringLiteral("zk_je"), QStringLiteral("h_je"), QStringLiteral("t_je"),
                             QStringLiteral("ht_je"), QStringLiteral("fy_je") };
    exportReadsBackAsShown(e, e->tb_excel, g,
                           money + QStringList{ QStringLiteral("jy_h_bv"), QStringLiteral("jy_h_sl"),
                                                QStringLiteral("jy_h_dj"), QStringLiteral("h_sl"), QStringLiteral("h_dj"),
                                                QStringLiteral("zk_bl"), QStringLiteral("zk_dj"), QStringLiteral("t_lv"),
                                                QStringLiteral("t_dj"), QStringLiteral("old_sl"), QStringLiteral("h_dj_zl") },
                           money);

    // Saved and approved by its buttons: stored to the cent.
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    m_receipt = e->edit_dh->text();
    QCOMPARE(m_p->scalar(QStringLiteral("select sum(h_je) from jxc_cg_rk_mx where dh=?"), { m_receipt }).toDouble(), 54.79);

    // The printout through the preview's 导出PDF.
    click_menu_item(e->tb_print, e->N_prive);
    const QString pdf = m_tmp.filePath(QStringLiteral("receipt.pdf"));
    QVERIFY(preview_to_pdf(pdf));
    const QString text = pdf_layout_text(pdf);
    QVERIFY2(text.contains(m_receipt), qPrintable(text));
    // 数量 单价 折扣% 金额 含税金额 at the end of each line.
    QCOMPARE(printed_line(text, QStringLiteral("A001")).mid(printed_line(text, QStringLiteral("A001")).size() - 5),
             (QStringList{ QStringLiteral("3"), QStringLiteral("12.3456"), QStringLiteral("100"),
                           QStringLiteral("37.04"), QStringLiteral("37.04") }));
    QCOMPARE(printed_line(text, QStringLiteral("B002")).mid(printed_line(text, QStringLiteral("B002")).size() - 5),
             (QStringList{ QStringLiteral("2.5"), QStringLiteral("7.1"), QStringLiteral("100"),
                           QStringLiteral("17.75"), QStringLiteral("17.75") }));
    // Totals: the quantity as carried, the amounts to the cent, in capitals.
    QCOMPARE(printed_line(text, QStringLiteral("合计")).mid(1),
             (QStringList{ QStringLiteral("5.5"), QStringLiteral("54.79"), QStringLiteral("54.79") }));
    QVERIFY2(text.contains(QStringLiteral("伍拾肆圆柒角玖分")), qPrintable(text));
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR")) {
        pdf_page_png(pdf, QStringLiteral("receipt-printout"));
        e->grab().save(shot_dir() + QStringLiteral("/receipt-window.png"));
    }
}

void TestMoneyPrintExport::reportPrintsAndExportsAsShown()
{
    QVERIFY2(!m_receipt.isEmpty(), "the receipt of the first case");
    auto *w = open_editor<RepForm>(QStringLiteral("Tfrm_jxc_cg_rkrep"));
    QVERIFY(w);
    w->combox_rep->setFocus();
    w->combox_rep->lineEdit()->selectAll();
    type_unicode(w->combox_rep->lineEdit(), QStringLiteral("明细表"));
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QVERIFY2(m_log->texts().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
    DataGrid *g = w->DBGridEh1;
    QCOMPARE(g->model()->rowCount(), 2);
    // The report lists the lines in base units: 36 at 1.0288 and 2.5 at 7.1.
    const int first = shown(g, 0, QStringLiteral("h_code")) == QLatin1String("A001") ? 0 : 1;
    QCOMPARE(shown(g, first, QStringLiteral("h_sl")), QStringLiteral("36"));
    QCOMPARE(shown(g, first, QStringLiteral("h_dj")), QStringLiteral("1.0288"));
    QCOMPARE(shown(g, first, QStringLiteral("h_je")), QStringLiteral("37.04"));
    QCOMPARE(shown(g, 1 - first, QStringLiteral("h_sl")), QStringLiteral("2.5"));
    QCOMPARE(shown(g, 1 - first, QStringLiteral("h_je")), QStringLiteral("17.75"));
    QCOMPARE(g->footerText(column_of(g, QStringLiteral("h_je"))), QStringLiteral("54.79"));
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR")) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->resize(1100, 560);
        QCoreApplication::processEvents();
        g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum()); // the amounts
        QCoreApplication::processEvents();
        w->grab().save(shot_dir() + QStringLiteral("/report-window.png"));
    }

    QStringList numeric, money;
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString f = g->columnFieldName(c).toLower();
        if (QStringList{ QStringLiteral("h_sl"), QStringLiteral("h_dj"), QStringLiteral("zk_bl") }.contains(f))
            numeric << f;
        else if (QStringList{ QStringLiteral("h_je"), QStringLiteral("t_je"), QStringLiteral("ht_je"),
                              QStringLiteral("zk_je") }.contains(f))
            numeric << f, money << f;
    }
    QVERIFY2(money.contains(QStringLiteral("h_je")) && numeric.contains(QStringLiteral("h_dj")), qPrintable(numeric.join(QLatin1Char(','))));
    exportReadsBackAsShown(w, w->tb_excel, g, numeric, money);

    click_menu_item(w->tb_print, w->N_prive);
    const QString pdf = m_tmp.filePath(QStringLiteral("report.pdf"));
    QVERIFY(preview_to_pdf(pdf));
    const QString text = pdf_layout_text(pdf);
    const QStringList a = printed_line(text, QStringLiteral("A001"));
    QVERIFY2(a.contains(QStringLiteral("1.0288")) && a.contains(QStringLiteral("36")) && a.contains(QStringLiteral("37.04")),
             qPrintable(a.join(QLatin1Char(' '))));
    QVERIFY2(!a.contains(QStringLiteral("1.03")) && !a.contains(QStringLiteral("36.00")), qPrintable(a.join(QLatin1Char(' '))));
    const QStringList b = printed_line(text, QStringLiteral("B002"));
    QVERIFY2(b.contains(QStringLiteral("7.1")) && b.contains(QStringLiteral("2.5")) && b.contains(QStringLiteral("17.75")),
             qPrintable(b.join(QLatin1Char(' '))));
    QVERIFY2(printed_line(text, QStringLiteral("合计")).contains(QStringLiteral("54.79")), qPrintable(text));
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
        pdf_page_png(pdf, QStringLiteral("report-printout"));
}

// The receipt settled in part with a discount: the line, the footer and the
// open amount to the cent.
void TestMoneyPrintExport::settlementShowsTwoDecimals()
{
    QVERIFY2(!m_receipt.isEmpty(), "the receipt of the first case");
    auto *e = open_editor<SettlementEditor>(QStringLiteral("Tfrm_jxc_cg_yy_zhu"));
    QVERIFY(e);
    DataGrid *g = e->DBGridEh1;
    e->combox_kid->setFocus();
    type_unicode(QApplication::focusWidget(), QStringLiteral("S01-华东五金"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return); // 终止帐月 as proposed
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("现金"));
    key(Qt::Key_Return);
    key(Qt::Key_Return); // into the first line's document number
    type_text(m_receipt);
    key(Qt::Key_Return); // filled, on to the discount
    type_text(QStringLiteral("0.79"));
    key(Qt::Key_Return);
    type_text(QStringLiteral("50"));
    key(Qt::Key_Return);
    QCOMPARE(shown(g, 0, QStringLiteral("zk_je")), QStringLiteral("0.79"));
    QCOMPARE(shown(g, 0, QStringLiteral("fk_je")), QStringLiteral("50.00"));
    QCOMPARE(g->footerText(column_of(g, QStringLiteral("fk_je"))), QStringLiteral("50.00"));
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    // 54.79 - 50 - 0.79 leaves 4.00 open.
    QCOMPARE(m_p->scalar(QStringLiteral("select ws_je from vjxc_cg_rkth_zhu where dh=?"), { m_receipt }).toDouble(), 4.0);
    e->grab().save(shot_dir() + QStringLiteral("/settlement-window.png"));
}

// Amounts whose nearest binary value has noise in its 16th digit (531.57 is
// 531.57000000000005, 89.1 is 89.099999999999994): three reports and two
// documents exported by their 导出 buttons and read back by openpyxl in a
// separate process. No number has more decimals than its column shows (two
// for amounts, at most four for quantities and prices).
void TestMoneyPrintExport::exportsCarryNoBinaryNoise()
{
    if (!have_openpyxl())
        QSKIP("python3 with openpyxl is missing here (scripts/setup.sh installs python3-openpyxl)");
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QVariant kind = m_p->scalar("select autoid from zl_shzhi where bit_sh=0 and bit_en=1 order by code");
    const QVariant account = m_p->scalar("select autoid from zl_zhanghu where bit_en=1 order by autoid");
    const QVariant method = m_p->scalar("select autoid from zl_fangshi where bit_en=1 order by autoid");
    QVERIFY(kind.isValid() && account.isValid() && method.isValid());
    m_p->c().execute("insert into a_fykz_zhu(dh,rq,zhaiyao,zhid,fsid,je,wid,uid,bit_en) values ('FY-NOISE',?,'noise',?,?,620.67,1,1,1)",
        { now, account, method });
    m_p->c().execute("insert into a_fykz_mx(dh,kindid,je,memo) values ('FY-NOISE',?,531.57,'a')", { kind });
    m_p->c().execute("insert into a_fykz_mx(dh,kindid,je,memo) values ('FY-NOISE',?,89.1,'b')", { kind });
    m_p->c().execute("insert into a_bank_zhu(dh,rq,zhaiyao,je,zhid_c,zhid_r,wid,uid,bit_en) values ('BK-NOISE',?,'noise',531.57,?,?,1,1,1)",
        { now, account, m_p->scalar("select max(autoid) from zl_zhanghu") });

    QStringList files;
    const auto exportWith = [&](QWidget *window, QToolButton *excel, const QString &name) {
        const QString xlsx = m_tmp.filePath(name + QStringLiteral(".xlsx"));
        QString proposed;
        answer_save_dialog(xlsx, &proposed);
        QTest::mouseClick(excel, Qt::LeftButton);
        QTRY_VERIFY2(QFileInfo(xlsx).size() > 0, qPrintable(m_log->texts().join(QLatin1Char('|'))));
        files << xlsx;
    };
    for (const char *cls : { "Tfrm_a_bankrep", "Tfrm_a_rijirep" }) {
        auto *w = open_editor<FixedRep>(QString::fromLatin1(cls));
        QVERIFY(w);
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        QTRY_VERIFY(w->dataset()->rowCount() > 0);
        exportWith(w, w->tb_excel, QString::fromLatin1(cls));
    }
    auto *rep = open_editor<RepForm>(QStringLiteral("Tfrm_a_fykzrep"));
    QVERIFY(rep);
    QTest::mouseClick(rep->tb_select, Qt::LeftButton);
    QTRY_VERIFY(rep->DBGridEh1->model()->rowCount() > 0);
    exportWith(rep, rep->tb_excel, QStringLiteral("Tfrm_a_fykzrep"));

    auto *expense = open_editor<CategoryDocEditor>(QStringLiteral("Tfrm_a_fykz_zhu"));
    QVERIFY(expense);
    expense->edit_dh->setText(QStringLiteral("FY-NOISE")); // as its query list hands a number over
    expense->Action_showExecute();
    QTRY_COMPARE(expense->lines()->rowCount(), 2);
    exportWith(expense, expense->tb_excel, QStringLiteral("expense"));
    GoodsDocEditor *receipt = typeReceipt();
    QVERIFY(receipt);
    exportWith(receipt, receipt->tb_excel, QStringLiteral("receipt"));

    // Every number of every sheet: the decimals of its shortest form
    // against those its column shows (0.00 formatted: two; else four).
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "for path in sys.argv[1:]:\n"
        "    seen = []\n"
        "    for ws in openpyxl.load_workbook(path).worksheets:\n"
        "        for row in ws.iter_rows(min_row=2):\n"
        "            for c in row:\n"
        "                if isinstance(c.value, float):\n"
        "                    r = repr(c.value)\n"
        "                    seen.append(r)\n"
        "                    shown = 2 if c.number_format == '0.00' else 4\n"
        "                    places = 99 if 'e' in r else len(r.split('.')[1])\n"
        "                    if places > shown:\n"
        "                        print('BAD', path, ws.title, c.coordinate, r, c.number_format)\n"
        "    print('SEEN', path, ' '.join(seen))\n");
    QProcess p;
    p.start(python(), QStringList{ QStringLiteral("-c"), script } + files);
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY2(!out.contains(QStringLiteral("BAD ")), qPrintable(out));
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QVERIFY(line.startsWith(QStringLiteral("SEEN ")));
        if (!line.contains(QStringLiteral("receipt.xlsx")))
            QVERIFY2(line.contains(QStringLiteral(" 531.57")), qPrintable(line));
    }
    QCOMPARE(out.count(QStringLiteral("SEEN ")), 5);
    QVERIFY2(out.contains(QStringLiteral(" 89.1")), qPrintable(out));

    m_p->c().execute("delete from a_fykz_mx where dh='FY-NOISE'");
    m_p->c().execute("delete from a_fykz_zhu where dh='FY-NOISE'");
    m_p->c().execute("delete from a_bank_zhu where dh='BK-NOISE'");
}

QTEST_MAIN(TestMoneyPrintExport)
#include "tst_money_print_export.moc"
