// The printer the clerk chooses, against a real print service: run by
// run-with-print-service.sh, which starts the Debian print server with two
// queues writing files (ZQ_A, ZQ_B, neither the default). 打印机设置 offers
// the system's printers; the one chosen there receives an expense
// document's 打印; the choice survives a restart of the program; a queue set
// to refuse jobs, or stopped, gives the Chinese message, for the window's
// 打印 and the preview's alike.
#include "SettleTestSupport.h"

#include "report/PrinterChoice.h"
#include "report/ReportPreview.h"
#include "settlement/family/CategoryDocEditor.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>

using namespace settletest;

class TestPrinterChoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void setupListsThePrinters();
    void chosenPrinterReceivesThePrint();
    void choiceSurvivesRestart();
    void refusingQueueIsTold();

private:
    void start();
    void stop();
    // 打印机设置 from the menu: the printer picked in the dialog's list by
    // keys, then 确定 clicked (none: closed). `offered`: the names listed.
    void choose(const QString &printer, QStringList *offered = nullptr);
    CategoryDocEditor *openExpense();
    QString out(const QString &queue) const { return m_out + QLatin1Char('/') + queue + QStringLiteral(".pdf"); }
    static void queue(const char *command, const QString &printer)
    {
        QCOMPARE(QProcess::execute(QString::fromLatin1(command), { printer }), 0);
    }

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<coretest::InstalledProgram> m_prog;
    QString m_out;
    QString m_dh;
};

void TestPrinterChoice::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("ZQ_PRINT_OUT"))
        QSKIP("run through tests/settlement/run-with-print-service.sh (it starts the print service)");
    m_out = qEnvironmentVariable("ZQ_PRINT_OUT");
    qputenv("ZQ_NO_OPEN", "1");
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<coretest::InstalledProgram>();
    start();
    // An expense of two lines to print.
    db::Connection &c = DM->adoc_main;
    const QVariant kind = c.scalar(QStringLiteral("select autoid from zl_shzhi where bit_sh=0 and bit_en=1 order by code"));
    const QVariant account = c.scalar(QStringLiteral("select autoid from zl_zhanghu where bit_en=1 order by autoid"));
    const QVariant method = c.scalar(QStringLiteral("select autoid from zl_fangshi where bit_en=1 order by autoid"));
    QVERIFY(kind.isValid() && account.isValid() && method.isValid());
    m_dh = QStringLiteral("FY-PRINT-1");
    c.execute(QStringLiteral("insert into a_fykz_zhu(dh,rq,zhaiyao,zhid,fsid,je,wid,uid,bit_en) values (?,?,'printer',?,?,477.28,1,1,1)"),
        { m_dh, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), account, method });
    c.execute(QStringLiteral("insert into a_fykz_mx(dh,kindid,je,memo) values (?,?,356.78,'a')"), { m_dh, kind });
    c.execute(QStringLiteral("insert into a_fykz_mx(dh,kindid,je,memo) values (?,?,120.50,'b')"), { m_dh, kind });
}

void TestPrinterChoice::cleanupTestCase()
{
    stop();
    m_prog.reset();
    m_log.reset();
}

void TestPrinterChoice::start()
{
    QVERIFY(start_application().offerLogin());
    coretest::set_admin_context();
    cur_wd = QStringLiteral("总部");
    set_full_rights();
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
    QApplication::setActiveWindow(frm_main);
    register_settlement_forms();
}

void TestPrinterChoice::stop()
{
    if (!frm_main)
        return;
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    finish_application();
    clear_login_context();
}

void TestPrinterChoice::choose(const QString &printer, QStringList *offered)
{
    frm_main->menu_click(QStringLiteral("m_910106"));
    QPrintDialog *dlg = nullptr;
    QTRY_VERIFY((dlg = frm_main->findChild<QPrintDialog *>(QStringLiteral("PrinterSetupDialog1"))) && dlg->isVisible());
    auto *list = dlg->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(list);
    for (int i = 0; offered && i < list->count(); ++i)
        *offered << list->itemText(i);
    if (printer.isEmpty()) {
        QTest::keyClick(dlg, Qt::Key_Escape);
        QTRY_VERIFY(!frm_main->findChild<QPrintDialog *>(QStringLiteral("PrinterSetupDialog1")));
        return;
    }
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->count() && list->currentText() != printer; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), printer);
    auto *box = dlg->findChild<QDialogButtonBox *>();
    QPushButton *ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
    QVERIFY(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!frm_main->findChild<QPrintDialog *>(QStringLiteral("PrinterSetupDialog1")));
}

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
    QStringList offered;
    choose(QString(), &offered);
    QVERIFY2(offered.contains(QStringLiteral("ZQ_A")) && offered.contains(QStringLiteral("ZQ_B")), qPrintable(offered.join(',')));
    QVERIFY(m_log->messages().isEmpty());
}

void TestPrinterChoice::chosenPrinterReceivesThePrint()
{
    choose(QStringLiteral("ZQ_B"));
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QStringLiteral("ZQ_B"));
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->texts().join('|')));
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_A"))));
    const QString text = pdf_text(out(QStringLiteral("ZQ_B")));
    QVERIFY2(text.contains(m_dh) && text.contains(QStringLiteral("费用开支")), qPrintable(text));
    // Each line's own amount once, the document's total.
    QCOMPARE(text.count(QStringLiteral("356.78")), 1);
    QCOMPARE(text.count(QStringLiteral("120.50")), 1);
    QCOMPARE(text.count(QStringLiteral("477.28")), 1);
    QVERIFY(text.contains(QStringLiteral("肆佰柒拾柒圆贰角捌分")));
}

void TestPrinterChoice::choiceSurvivesRestart()
{
    QFile::remove(out(QStringLiteral("ZQ_B")));
    stop();
    start();
    // The kept choice is what the dialog shows first, and what 打印 uses.
    frm_main->menu_click(QStringLiteral("m_910106"));
    QPrintDialog *dlg = nullptr;
    QTRY_VERIFY((dlg = frm_main->findChild<QPrintDialog *>(QStringLiteral("PrinterSetupDialog1"))) && dlg->isVisible());
    auto *list = dlg->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(list);
    QCOMPARE(list->currentText(), QStringLiteral("ZQ_B"));
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTRY_VERIFY(!frm_main->findChild<QPrintDialog *>(QStringLiteral("PrinterSetupDialog1")));
    QCOMPARE(report::PrinterChoice::load(install_dir()).printer, QStringLiteral("ZQ_B"));

    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_A"))));
    QVERIFY(m_log->messages().isEmpty());
}

void TestPrinterChoice::refusingQueueIsTold()
{
    QFile::remove(out(QStringLiteral("ZQ_B")));
    queue("cupsreject", QStringLiteral("ZQ_B"));
    CategoryDocEditor *e = openExpense();
    QVERIFY(e);
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_COMPARE(m_log->messages().size(), 1);
    const coretest::Message m = m_log->messages().first();
    QCOMPARE(m.caption, QStringLiteral("提示"));
    QCOMPARE(m.icon, QStringLiteral("error"));
    QVERIFY2(m.text.startsWith(QStringLiteral("无法打印：打印机“ZQ_B”拒绝接收打印任务")), qPrintable(m.text));

    // The preview's 打印 says the same.
    m_log->clear();
    e->Action_prieveExecute();
    report::ReportPreview *preview = nullptr;
    QTRY_VERIFY((preview = qobject_cast<report::ReportPreview *>(QApplication::activeWindow())) != nullptr
        || !QApplication::topLevelWidgets().isEmpty());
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
    QVERIFY(!QFileInfo::exists(out(QStringLiteral("ZQ_B"))));

    // A stopped queue takes jobs but prints none: told as well, with the same close.
    queue("cupsaccept", QStringLiteral("ZQ_B"));
    queue("cupsdisable", QStringLiteral("ZQ_B"));
    m_log->clear();
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_COMPARE(m_log->messages().size(), 1);
    const QString stopped = m_log->messages().first().text;
    QVERIFY2(stopped.startsWith(QStringLiteral("无法打印：打印机“ZQ_B”已停止")), qPrintable(stopped));
    QVERIFY(stopped.endsWith(m.text.mid(m.text.indexOf(QStringLiteral("请检查打印机")))));

    // Accepting and printing again, the same 打印 reaches the printer.
    queue("cupsenable", QStringLiteral("ZQ_B"));
    m_log->clear();
    QTest::mouseClick(e->tb_print, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out(QStringLiteral("ZQ_B"))), 30000);
    QVERIFY(m_log->messages().isEmpty());
}

QTEST_MAIN(TestPrinterChoice)
#include "tst_printer_choice.moc"
