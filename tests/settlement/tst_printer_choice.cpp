// The printer the clerk chooses, against a real print service: run by
// run-with-print-service.sh, which starts the Debian print server with two
// queues writing files (ZQ_A, ZQ_B, neither the default). 打印机设置 lists
// the system's default and each printer with its state and its own reason;
// the one chosen there receives an expense document's 打印 with the paper,
// orientation, copies, duplex and colour chosen (page size read back with
// pdfinfo, the job's copies and options as the print service handed them
// to the queue); "系统默认打印机" goes back to the service's default; the
// choice survives a restart of the program; a queue set to refuse jobs, or
// stopped, gives the Chinese message with the queue's reason, for the
// window's 打印 and the preview's alike; with the service stopped both say
// so in Chinese.
#include "SettleTestSupport.h"

#include "report/PrinterChoice.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportPreview.h"
#include "settlement/family/CategoryDocEditor.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

using namespace settletest;

// The settings picked in 打印机设置 by keys (a combo's entry by its text).
struct Settings
{
    // The combo texts here must match the dialog's entries letter for letter, since pick()
    // compares them whole. optionsAreApplied() fills the struct by position, so the order of the
    // fields matters too.
    QString paper = QStringLiteral("按报表模板");
    QString orientation = QStringLiteral("按报表模板");
    int copies = 1;
    QString duplex = QStringLiteral("单面");
    QString color = QStringLiteral("彩色");
};

// Qt Test runs the private slots in the order declared, and these depend on it.
// setupListsThePrinters() needs a service without a default. systemDefaultChoice() leaves ZQ_A as
// the service's default and ZQ_B as the program's choice, which the restart, refusal and state
// tests build on. serviceStoppedIsTold() kills the server and does not start it again, so it has
// to stay last.
class TestPrinterChoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void setupListsThePrinters();
    void chosenPrinterReceivesThePrint();
    void optionsAreApplied_data();
    void optionsAreApplied();
    void systemDefaultChoice();
    void choiceSurvivesRestart();
    void refusingQueueIsTold();
    void queueStatesListed();
    void previewPdfProposesName();
    void serviceStoppedIsTold();

private:
    void start();
    void stop();
    // Null when the dialog does not become visible in time, so callers check the result before
    // using it.
    QDialog *openSetup();
    // 打印机设置 from the menu: the printer picked in the dialog's list by
    // keys, the settings picked, then 确定 clicked (none: closed). `offered`:
    // the rows listed, "name|state|reason".
    void choose(const QString &printer, QStringList *offered = nullptr, const Settings &settings = Settings());
    // Walks the box by keyboard, as a clerk would, and fails when no entry carries exactly this
    // text.
    static void pick(QComboBox *box, const QString &text);
    // The page size of the file's first page in millimetres (pdfinfo).
    static QSizeF pageSizeMm(const QString &pdf);
    // What the print service handed the queue with the job (copies, options).
    QString job(const QString &queue) const
    {
        // The queue's job file sits beside its PDF: for ZQ_A that is ZQ_A.pdf.job in the output
        // directory. A file that cannot be opened gives an empty string, which then fails the
        // caller's startsWith check.
        QFile f(out(queue) + QStringLiteral(".job"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Prints the test expense and returns once both the PDF and the job file of `queue` exist. The
    // message log must be empty beforehand, because it is checked but not cleared here.
    void printExpense(const QString &queue);
    CategoryDocEditor *openExpense();
    QString out(const QString &queue) const { return m_out + QLatin1Char('/') + queue + QStringLiteral(".pdf"); }
    // Runs one of the print service's commands on a printer and requires exit code 0. With a
    // reason it becomes, for example, cupsreject -r 管理员停用 ZQ_B; without one the -r is left out.
    static void queue(const char *command, const QString &printer, const QString &reason = QString())
    {
        QStringList args;
        if (!reason.isEmpty())
            args << QStringLiteral("-r") << reason;
        QCOMPARE(QProcess::execute(QString::fromLatin1(command), args << printer), 0);
    }

    // Both stay null when initTestCase() skips, and cleanupTestCase() still runs then; reset() on
    // a null unique_ptr does nothing.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<coretest::InstalledProgram> m_prog;
    QString m_out;
    // Number of the one expense document inserted by initTestCase(). The tests load it by this
    // number and look for it in the printed text.
    QString m_dh;
};

void TestPrinterChoice::initTestCase()
{
    // A skip here keeps the test functions from running at all, so they may rely on both variables
    // being set.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("ZQ_PRINT_OUT"))
        QSKIP("run through tests/settlement/run-with-print-service.sh (it starts the print service)");
    m_out = qEnvironmentVariable("ZQ_PRINT_OUT");
    qputenv("ZQ_NO_OPEN", "1");
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<coretest::InstalledProgram>();
    start();
    // An expense of two lines to print.
    db::Connection &c = DM->adoc_main;
    // The ids are looked up in the installed program's database instead of being fixed, so the
    // test does not depend on particular autoid values.
    const QVariant kind = c.scalar(QStringLiteral("select autoid from zl_shzhi where bit_sh=0 and bit_en=1 order by code"));
    const QVariant account = c.scalar(QStringLiteral("select autoid from zl_zhanghu where bit_en=1 order by autoid"));
    const QVariant method = c.scalar(QStringLiteral("select autoid from zl_fangshi where bit_en=1 order by autoid"));
    QVERIFY(kind.isValid() && account.isValid() && method.isValid());
    m_dh = QStringLiteral("FY-PRINT-1");
    // The header's total has to equal its two lines: 356.78 + 120.50 = 477.28.
    // chosenPrinterReceivesThePrint() expects the three amounts once each, so they must also stay
    // different from one another.
    c.execute(QStringLiteral("insert into a_fykz_zhu(dh,rq,zhaiyao,zhid,fsid,je,wid,uid,bit_en) values (?,?,'printer',?,?,477.28,1,1,1)"),
        { m_dh, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), account, method });
    c.execute(QStringLiteral("insert into a_fykz_mx(dh,kindid,je,memo) values (?,?,356.78,'a')"), { m_dh, kind });
    c.execute(QStringLiteral("insert into a_fykz_mx(dh,kindid,je,memo) values (?,?,120.50,'b')"), { m_dh, kind });
}

void TestPrinterChoice::cleanupTestCase()
{
    // The application is finished while the installed program and the message log still exist;
    // those two then go in the reverse of the order they were made.
    stop();
    m_prog.reset();
    m_log.reset();
}

// Brings the application up to a shown main window with full rights. It is called again after
// stop() by choiceSurvivesRestart(), so it must work more than once in one process.
void TestPrinterChoice::start()
{
    QVERIFY(start_application().offerLogin());
    coretest::set_admin_context();
    cur_wd = QStringLiteral("总部");
    set_full_rights();
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
    // The helpers wait for hasFocus() before sending keys, and a widget has focus only while its
    // window is the active one.
    QApplication::setActiveWindow(frm_main);
    register_settlement_forms();
}

void TestPrinterChoice::stop()
{
    // No main window means nothing was started, as after the skip in initTestCase().
    if (!frm_main)
        return;
    FormRegistry::instance().closeAll();
    // Windows closed just above may be waiting for deleteLater(). No event loop is running to
    // carry that out, so the deletions are delivered by hand before the application is finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    finish_application();
    clear_login_context();
}

QDialog *TestPrinterChoice::openSetup()
{
    frm_main->menu_click(QStringLiteral("m_910106"));
    QDialog *dlg = nullptr;
    // QTRY_VERIFY returns without a value on failure, which a function returning a pointer cannot
    // do. The lambda takes that return, and the null or hidden dialog then goes to the caller.
    [&] { QTRY_VERIFY((dlg = frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1"))) && dlg->isVisible()); }();
    return dlg;
}

void TestPrinterChoice::pick(QComboBox *box, const QString &text)
{
    QVERIFY(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // Home gives a known start whatever was selected before; Down then steps until the text
    // matches, so the third entry takes two presses. The count bounds the loop when the text is
    // missing, and the comparison below reports it.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

void TestPrinterChoice::choose(const QString &printer, QStringList *offered, const Settings &settings)
{
    QDialog *dlg = openSetup();
    QVERIFY(dlg);
    auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("list_printers"));
    QVERIFY(list);
    // With no `offered` list the condition is false at once and no row is read. The rows are taken
    // before anything is picked, so they show the dialog as it opened.
    for (int i = 0; offered && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        *offered << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    // An empty name only lists the printers: the dialog is left by Escape and `settings` goes
    // unused. The wait matters because openSetup() finds the dialog by its object name and could
    // otherwise pick up the old one next time.
    if (printer.isEmpty()) {
        QTest::keyClick(dlg, Qt::Key_Escape);
        QTRY_VERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
        return;
    }
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // The same walk as in pick(), on the list's first column: from the top row down until the name
    // matches, at most one press per row.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->topLevelItemCount() && list->currentItem()->text(0) != printer; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(0), printer);
    pick(dlg->findChild<QComboBox *>(QStringLiteral("combo_paper")), settings.paper);
    pick(dlg->findChild<QComboBox *>(QStringLiteral("combo_orientation")), settings.orientation);
    auto *copies = dlg->findChild<QSpinBox *>(QStringLiteral("spin_copies"));
    QVERIFY(copies);
    copies->setFocus();
    QTRY_VERIFY(copies->hasFocus());
    // Selecting the whole number first makes the typed digits replace it; otherwise typing 3 would
    // add a digit to the value already there.
    QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(copies, QString::number(settings.copies));
    pick(dlg->findChild<QComboBox *>(QStringLiteral("combo_duplex")), settings.duplex);
    pick(dlg->findChild<QComboBox *>(QStringLiteral("combo_color")), settings.color);
    auto *ok = dlg->findChild<QPushButton *>(QStringLiteral("btn_ok"));
    QVERIFY(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    // The dialog being gone shows that 确定 was accepted, and only then do callers read the saved
    // choice or print.
    QTRY_VERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
}

// A PDF measures in points, 72 to the inch of 25.4 mm: a page of 595 x 842 pts gives 595 * 25.4 /
// 72 = 209.9 by 297.0 mm, which is A4.
QSizeF TestPrinterChoice::pageSizeMm(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { pdf });
    p.waitForFinished(20000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    // Without a page size in the output, as when pdfinfo could not run, the result is an invalid
    // size of -1 x -1. That is far outside the caller's tolerance, so the test fails there.
    if (!m.hasMatch())
        return {};
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

void TestPrinterChoice::printExpense(const QString &queue)
{
    // Old output of both queues goes first. A file found afterwards can then only come from this
    // print, and callers can check that the other queue got nothing.
    for (const QString &q : { QStringLiteral("ZQ_A"), QStringLiteral("ZQ_B") }) {
        QFile::remove(out(q));
        QFile::remove(out(q) + QStringLiteral(".job"));
    }
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    // Both files are awaited, since optionsAreApplied() reads the job file straight after this
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(queue)) && QFileInfo::exists(out(queue) + QStringLiteral(".job")), 30000);
    QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->texts().join('|')));
}

// Opens the expense editor on the test document. Null means either that no editor opened or that
// the document came up without lines, so a caller's QVERIFY covers both.
CategoryDocEditor *TestPrinterChoice::openExpense()
{
    auto *e = open_editor<CategoryDocEditor>(QStringLiteral("Tfrm_a_fykz_zhu"));
    if (!e)
        return nullptr;
    e->edit_dh->setText(m_dh); // as its query list hands a number over
    e->Action_showExecute();
    QCoreApplication::processEvents();
    return e->lines()->rowCount() > 0 ? e : nullptr;
}

void TestPrinterChoice::setupListsThePrinters()
{
    // An empty printer name makes choose() list the rows and close. Rows are "name|state|reason",
    // so a trailing bar stands for an empty reason.
    QStringList offered;
    choose(QString(), &offered);
    // The service's default first (none set here), then each queue with its state.
    QCOMPARE(offered,
        (QStringList { QStringLiteral("系统默认打印机|未设置|"), QStringLiteral("ZQ_A|就绪|"), QStringLiteral("ZQ_B|就绪|") }));
    QVERIFY(m_log->messages().isEmpty());
}

void TestPrinterChoice::chosenPrinterReceivesThePrint()
{
    choose(QStringLiteral("ZQ_B"));
    // The choice is read back from the install directory, which shows that 确定 stored it and did
    // not merely keep it in the dialog.
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QStringLiteral("ZQ_B"));
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->texts().join('|')));
    // Nothing has been printed before this test, so a file for ZQ_A could only mean that the job
    // went to the wrong queue.
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_A"))));
    const QString text = pdf_text(out(QStringLiteral("ZQ_B")));
    QVERIFY2(text.contains(m_dh) && text.contains(QStringLiteral("费用开支")), qPrintable(text));
    // Each line's own amount once, the document's total.
    QCOMPARE(text.count(QStringLiteral("356.78")), 1);
    QCOMPARE(text.count(QStringLiteral("120.50")), 1);
    // The total is also expected in capital numerals below: 477.28 is 肆佰柒拾柒圆 (477), 贰角 (2 tenths),
    // 捌分 (8 hundredths).
    QCOMPARE(text.count(QStringLiteral("477.28")), 1);
    QVERIFY(text.contains(QStringLiteral("肆佰柒拾柒圆贰角捌分")));
}

// Paper and orientation over the template's when chosen (the expense
// document's template is A4 portrait); copies, duplex and colour handed to
// the print service with the job.
void TestPrinterChoice::optionsAreApplied_data()
{
    // The first five columns are what is picked in the dialog. The last three are what must come
    // out: the page in millimetres, and the two option values in the print service's own words.
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("duplex");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QSizeF>("pageMm");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<QString>("colorMode");
    const QString tpl = QStringLiteral("按报表模板");
    QTest::newRow("template's page") << tpl << tpl << 1 << QStringLiteral("单面") << QStringLiteral("彩色") << QSizeF(210, 297)
                                     << QStringLiteral("one-sided") << QStringLiteral("color");
    // Only the orientation is overridden here, so the template's A4 of 210 x 297 must come out
    // turned, as 297 x 210.
    QTest::newRow("landscape") << tpl << QStringLiteral("横向") << 2 << QStringLiteral("双面（长边翻转）") << QStringLiteral("黑白")
                               << QSizeF(297, 210) << QStringLiteral("two-sided-long-edge") << QStringLiteral("monochrome");
    QTest::newRow("A5 portrait") << QStringLiteral("A5（148 × 210 毫米）") << QStringLiteral("纵向") << 3
                                 << QStringLiteral("双面（短边翻转）") << QStringLiteral("彩色") << QSizeF(148, 210)
                                 << QStringLiteral("two-sided-short-edge") << QStringLiteral("color");
    // Paper and orientation are both overridden: A5 is 148 x 210 upright, so 210 x 148 is
    // expected.
    QTest::newRow("A5 landscape") << QStringLiteral("A5（148 × 210 毫米）") << QStringLiteral("横向") << 1
                                  << QStringLiteral("单面") << QStringLiteral("黑白") << QSizeF(210, 148)
                                  << QStringLiteral("one-sided") << QStringLiteral("monochrome");
}

void TestPrinterChoice::optionsAreApplied()
{
    QFETCH(QString, paper);
    QFETCH(QString, orientation);
    QFETCH(int, copies);
    QFETCH(QString, duplex);
    QFETCH(QString, color);
    QFETCH(QSizeF, pageMm);
    QFETCH(QString, sides);
    QFETCH(QString, colorMode);
    // ZQ_A is named explicitly, since the test before this one left ZQ_B chosen. The braces follow
    // the field order of Settings.
    choose(QStringLiteral("ZQ_A"), nullptr, Settings { paper, orientation, copies, duplex, color });
    printExpense(QStringLiteral("ZQ_A"));
    const QSizeF got = pageSizeMm(out(QStringLiteral("ZQ_A")));
    // Page sizes in whole points do not convert to whole millimetres (595 pts is 209.9 mm), so
    // each side may differ by less than 1 mm. That still tells 148 from 210 and 210 from 297.
    QVERIFY2(qAbs(got.width() - pageMm.width()) < 1 && qAbs(got.height() - pageMm.height()) < 1,
        qPrintable(QStringLiteral("%1 x %2 mm").arg(got.width()).arg(got.height())));
    const QString handed = job(QStringLiteral("ZQ_A"));
    // The line break is part of the match: without it an expected copies=1 would also accept
    // copies=10.
    QVERIFY2(handed.startsWith(QStringLiteral("copies=%1\n").arg(copies)), qPrintable(handed));
    QVERIFY2(handed.contains(QStringLiteral("sides=") + sides), qPrintable(handed));
    QVERIFY2(handed.contains(QStringLiteral("print-color-mode=") + colorMode), qPrintable(handed));
    // Whatever the page, the document prints whole.
    const QString text = pdf_text(out(QStringLiteral("ZQ_A")));
    QVERIFY2(text.contains(m_dh) && text.contains(QStringLiteral("477.28")), qPrintable(text));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_B"))));
    // The dialog opens on what was chosen.
    QDialog *dlg = openSetup();
    QVERIFY(dlg);
    QCOMPARE(dlg->findChild<QTreeWidget *>(QStringLiteral("list_printers"))->currentItem()->text(0), QStringLiteral("ZQ_A"));
    QCOMPARE(dlg->findChild<QComboBox *>(QStringLiteral("combo_paper"))->currentText(), paper);
    QCOMPARE(dlg->findChild<QComboBox *>(QStringLiteral("combo_orientation"))->currentText(), orientation);
    QCOMPARE(dlg->findChild<QSpinBox *>(QStringLiteral("spin_copies"))->value(), copies);
    QCOMPARE(dlg->findChild<QComboBox *>(QStringLiteral("combo_duplex"))->currentText(), duplex);
    QCOMPARE(dlg->findChild<QComboBox *>(QStringLiteral("combo_color"))->currentText(), color);
    // The dialog must be gone before the next data row, whose choose() looks it up by the same
    // name.
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
}

// "系统默认打印机" gives the choice back to the print service's default.
void TestPrinterChoice::systemDefaultChoice()
{
    // A named printer is chosen first, so that going back to the default is a real change. The
    // service's default is then set to the other queue, and the queue that receives the job shows
    // which setting was followed.
    choose(QStringLiteral("ZQ_B"));
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QStringLiteral("ZQ_B"));
    QCOMPARE(QProcess::execute(QStringLiteral("lpadmin"), { QStringLiteral("-d"), QStringLiteral("ZQ_A") }), 0);
    QStringList offered;
    choose(QStringLiteral("系统默认打印机"), &offered);
    QCOMPARE(offered.first(), QStringLiteral("系统默认打印机|当前为 ZQ_A|"));
    // The system default is kept as an empty printer name, not as the name of the queue that is
    // the default at the moment.
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QString());
    QFile::remove(out(QStringLiteral("ZQ_B")));
    printExpense(QStringLiteral("ZQ_A"));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_B"))));
    // Back to ZQ_B for what follows.
    choose(QStringLiteral("ZQ_B"));
}

void TestPrinterChoice::choiceSurvivesRestart()
{
    QFile::remove(out(QStringLiteral("ZQ_A")));
    QFile::remove(out(QStringLiteral("ZQ_B")));
    // The program is finished and started again inside this process. m_prog is not recreated, so
    // the second start uses the same installation and must find the choice there.
    stop();
    start();
    // The kept choice is what the dialog shows first, and what 打印 uses.
    QDialog *dlg = openSetup();
    QVERIFY(dlg);
    auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("list_printers"));
    QVERIFY(list);
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("ZQ_B"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QStringLiteral("ZQ_B"));

    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    // The service's default is ZQ_A by now, so a choice lost in the restart would show up as a
    // file here.
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_A"))));
    QVERIFY(m_log->messages().isEmpty());
}

void TestPrinterChoice::refusingQueueIsTold()
{
    // ZQ_B is still the chosen printer from systemDefaultChoice(). Its old file is removed so that
    // the check further down can show that nothing was printed.
    QFile::remove(out(QStringLiteral("ZQ_B")));
    queue("cupsreject", QStringLiteral("ZQ_B"), QStringLiteral("管理员停用"));
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_COMPARE(m_log->messages().size(), 1);
    // A copy is kept, because the log is cleared below while this text is still compared with the
    // preview's message and the stopped queue's.
    const coretest::Message m = m_log->messages().first();
    QCOMPARE(m.caption, QStringLiteral("提示"));
    QCOMPARE(m.icon, QStringLiteral("error"));
    QVERIFY2(m.text.startsWith(QStringLiteral("无法打印：打印机“ZQ_B”拒绝接收打印任务（管理员停用），没有打印。")),
        qPrintable(m.text));

    // The preview's 打印 says the same.
    m_log->clear();
    e->Action_prieveExecute();
    report::ReportPreview *preview = nullptr;
    QTRY_VERIFY((preview = qobject_cast<report::ReportPreview *>(QApplication::activeWindow())) != nullptr
        || !QApplication::topLevelWidgets().isEmpty());
    // The active window need not be the preview, so the visible ReportPreview among the top-level
    // windows is taken.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<report::ReportPreview *>(w); p && p->isVisible())
            preview = p;
    QVERIFY(preview);
    QAction *print = preview->findChild<QAction *>(QStringLiteral("act_print"));
    QVERIFY(print);
    print->trigger();
    QTRY_COMPARE(m_log->messages().size(), 1);
    QCOMPARE(m_log->messages().first().text, m.text);
    preview->close();
    // Covers both attempts, the editor's 打印 and the preview's.
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_B"))));

    // A stopped queue takes jobs but prints none: told as well, with the same close.
    queue("cupsaccept", QStringLiteral("ZQ_B"));
    // The queue was set to accept jobs again just above, so being stopped is its only trouble now
    // and the message must name that reason instead of the refusal.
    queue("cupsdisable", QStringLiteral("ZQ_B"), QStringLiteral("卡纸"));
    m_log->clear();
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_COMPARE(m_log->messages().size(), 1);
    const QString stopped = m_log->messages().first().text;
    QVERIFY2(stopped.startsWith(QStringLiteral("无法打印：打印机“ZQ_B”已停止（卡纸），没有打印。")), qPrintable(stopped));
    // The part of the first message from 请检查打印机 to its end must also end this one. If that phrase
    // were missing, indexOf() would give -1 and mid() the whole first message, which cannot match
    // here, so the check would fail.
    QVERIFY(stopped.endsWith(m.text.mid(m.text.indexOf(QStringLiteral("请检查打印机")))));

    // Accepting and printing again, the same 打印 reaches the printer.
    queue("cupsenable", QStringLiteral("ZQ_B"));
    m_log->clear();
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    QVERIFY(m_log->messages().isEmpty());
}

// Each queue with its state and its own reason; the screenshot shows them.
void TestPrinterChoice::queueStatesListed()
{
    // Each queue gets a different kind of trouble, so a reason shown on the wrong row would be
    // noticed.
    queue("cupsdisable", QStringLiteral("ZQ_A"), QStringLiteral("卡纸"));
    queue("cupsreject", QStringLiteral("ZQ_B"), QStringLiteral("管理员停用"));
    QDialog *dlg = openSetup();
    QVERIFY(dlg);
    auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("list_printers"));
    QVERIFY(list);
    QStringList rows;
    // The rows are read here and not through choose(), which closes the dialog; it has to stay
    // open for the screenshot.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1) + QLatin1Char('|')
                + list->topLevelItem(i)->text(2);
    // ZQ_A appears as the current default because systemDefaultChoice() set it with lpadmin.
    QCOMPARE(rows,
        (QStringList { QStringLiteral("系统默认打印机|当前为 ZQ_A|"), QStringLiteral("ZQ_A|暂停|卡纸"),
            QStringLiteral("ZQ_B|拒绝打印任务|管理员停用") }));
    dlg->grab().save(shot_dir() + QStringLiteral("/printer-setup-states.png"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
    // Each command undoes its own counterpart: enable lifts the disable on ZQ_A, accept lifts the
    // reject on ZQ_B. Swapped, both queues would stay out of use.
    queue("cupsenable", QStringLiteral("ZQ_A"));
    queue("cupsaccept", QStringLiteral("ZQ_B"));
}

// The preview's 导出PDF proposes the window's caption as the spreadsheet
// export does, writes the pages shown and names the file written.
void TestPrinterChoice::previewPdfProposesName()
{
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    m_log->clear();
    e->Action_prieveExecute();
    report::ReportPreview *preview = nullptr;
    // The lambda searches afresh on each try, so the wait ends as soon as a visible preview exists
    // and leaves it in `preview`.
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<report::ReportPreview *>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }());
    QString suggested;
    // The name is given without an ending on purpose: the message and the file checked below must
    // carry the .pdf that the export adds.
    const QString chosen = QFileInfo(m_out).dir().filePath(QStringLiteral("费用"));
    // The chooser answers in place of a file dialog and keeps the name proposed to it. It refers
    // to local variables of this test, so it must be taken out before they go out of scope.
    spreadsheet::set_path_chooser([&](QWidget *, const QString &s) {
        suggested = s;
        return chosen;
    });
    QAction *pdf = preview->findChild<QAction *>(QStringLiteral("act_pdf"));
    QVERIFY(pdf);
    pdf->trigger();
    spreadsheet::set_path_chooser(nullptr);
    QVERIFY2(suggested.endsWith(QLatin1Char('/') + e->windowTitle() + QStringLiteral(".pdf")), qPrintable(suggested));
    QTRY_COMPARE(m_log->texts(), QStringList { QStringLiteral("导出完成，已保存到文件：") + chosen + QStringLiteral(".pdf") });
    QVERIFY(pdf_text(chosen + QStringLiteral(".pdf")).contains(m_dh));
    preview->close();
}

// With the print service stopped 打印机设置 and 打印 say so in Chinese,
// without the service's socket path.
void TestPrinterChoice::serviceStoppedIsTold()
{
    // The server's pid file lies in the directory above the queues' output.
    QFile pidFile(QFileInfo(m_out).dir().filePath(QStringLiteral("cupsd.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    QCOMPARE(QProcess::execute(QStringLiteral("kill"), { pid }), 0);
    // kill only sends the signal. The test waits until the process has left /proc, because a
    // server still shutting down might yet answer the menu or the print below.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/") + pid), 10000);
    m_log->clear();
    frm_main->menu_click(QStringLiteral("m_910106"));
    QTRY_COMPARE(m_log->messages().size(), 1);
    // The whole text is compared, so anything added to it, such as a technical detail from the
    // print library, fails the test.
    QCOMPARE(m_log->messages().first().text,
        QStringLiteral("打印服务没有运行或无法连接，无法列出打印机。请启动打印服务后再进行打印机设置。"));
    QVERIFY(!frm_main->findChild<QDialog *>(QStringLiteral("PrinterSetupDialog1")));
    // Cleared so that the count of one below belongs to 打印 alone and not to the menu's message.
    m_log->clear();
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_COMPARE(m_log->messages().size(), 1);
    QCOMPARE(m_log->messages().first().text, QStringLiteral("无法打印：打印服务没有运行或无法连接。请启动打印服务后再打印。"));
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it; the
// included name follows the source file's name and must change with it.
QTEST_MAIN(TestPrinterChoice)
#include "tst_printer_choice.moc"
