// The demonstration installation as a user meets it on the day it was made:
// logged in, the main window maximised; the code trees show their node
// images, a document editor opened from the menu shows its whole header and
// the reports, which open on today's date, show rows. Screenshots go to
// <build>/screenshots.
#include "core/CoreForms.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "masterdata/MasterdataForms.h"
#include "platform/MessageService.h"
#include "platform/TreeLoader.h"
#include "purchasing/PurchasingForms.h"
#include "reports/ReportsForms.h"
#include "support/DemoSession.h"
#include "tools/zqsetup/DemoData.h"
#include "tools/zqsetup/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>

// Drives the real program through one shared session: the demonstration set is installed into a
// temporary directory, the login dialog is filled in and clicked, and frm_main then stays
// maximised for the tests that follow. Each test opens its window by a menu code, finds the child
// widgets by object name, checks them and closes the window. The environment variables set at the
// start steer the installation and are cleared again at the end, after the application has
// finished.
class TestDemoWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp{QDir::tempPath() + QStringLiteral("/zqdemo-XXXXXX")};
    QString m_log;

    QString messages() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The path starts from the executable, not the working directory, so the pictures land in the
    // same place wherever the test is started. mkpath also succeeds when the directory exists, so
    // each call may repeat it.
    static QString shots()
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(dir);
        return dir;
    }
    // The menu click hands back no window, so it is looked up afterwards by its form class; null
    // means none was found, which callers must check.
    static QWidget *open(const QString &menuItem, const QString &formClass)
    {
        frm_main->menu_click(menuItem);
        QWidget *w = form_variable(formClass);
        // Runs the event loop for a moment so that pending layout and paint events are handled
        // before a caller measures or grabs the window.
        if (w)
            QTest::qWait(50);
        return w;
    }

private slots:
    void initTestCase()
    {
        register_core_forms();
        register_masterdata_forms();
        register_purchasing_forms();
        register_reports_forms();
        m_log = m_tmp.filePath(QStringLiteral("messages.log"));
        qputenv("ZQ_MESSAGE_LOG", m_log.toLocal8Bit());
        // Made today, as an installation made by the set-up script is.
        qputenv("ZQ_DEMO_DATE", QDate::currentDate().toString(Qt::ISODate).toUtf8());
        demosession::install(m_tmp.filePath(QStringLiteral("install")), demosession::demo_options());
        // Confirms that the variable took effect: the report tests query today's date and would
        // otherwise fail much later with empty grids.
        QCOMPARE(zqsetup::demo_date(), QDate::currentDate());
        QVERIFY(start_application().offerLogin());
        Tfrm_denglu dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // findText gives -1 for a name not in the list, which would leave the box without a
        // selection.
        dlg.combox_dbname->setCurrentIndex(dlg.combox_dbname->findText(QStringLiteral("演示帐套")));
        dlg.Edit_password->setText(QStringLiteral("123"));
        // The dialog was shown with show(), not exec(), so the click returns here once its
        // handlers have run and result() can be read directly.
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The program's own screen size on a small display.
        frm_main->resize(1280, 800);
        frm_main->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(frm_main));
    }

    // Runs before m_tmp is destroyed, so the installation's files still exist while the
    // application shuts down.
    void cleanupTestCase()
    {
        finish_application();
        clear_login_context();
        qunsetenv("ZQ_INSTALL_DIR");
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_DEMO_DATE");
    }

    // Every node of the outlet tree carries the icon of its image index.
    void treesShowNodeImages()
    {
        QWidget *w = open(QStringLiteral("m_910201"), QStringLiteral("Tfrm_csys_wd"));
        QVERIFY(w);
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        QVERIFY(tree);
        QVERIFY(tree->topLevelItemCount() > 0);
        int nodes = 0;
        // The iterator also visits children of collapsed nodes; expandAll further down matters
        // only for the screenshot.
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++nodes) {
            // Must come before the comparison: an index outside the image list yields an empty
            // icon, and two empty images would compare equal.
            QVERIFY(!(*it)->icon(0).isNull());
            // A node without a stored index reads as 0 and is therefore expected to show image 0.
            const int image = (*it)->data(0, tree_loader::ImageRole).toInt();
            QCOMPARE((*it)->icon(0).pixmap(16).toImage(),
                     tree_loader::default_image_list().value(image).pixmap(16).toImage());
        }
        QVERIFY(nodes >= 3); // 总部 with the demonstration outlets
        tree->expandAll();
        QVERIFY(frm_main->grab().save(shots() + QStringLiteral("/tree-outlets.png")));
        w->close();
    }

    // The receipt editor from the menu: every header field lies inside the
    // visible part of the window.
    void documentEditorShowsItsHeader()
    {
        QWidget *w = open(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        QVERIFY(w);
        auto *area = frm_main->findChild<QMdiArea *>();
        QVERIFY(area);
        const QRect visible = area->viewport()->rect();
        for (const char *name : {"combox_kid", "edit_dh", "dtp_rq", "combox_tid", "Edit_zhaiyao", "Edit_shrq"}) {
            auto *field = w->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(field, name);
            // Both rectangles are in viewport coordinates. In a viewport 1200 wide, a field at x
            // 1150 with width 50 ends at pixel 1199 and passes; width 51 fails, as does a negative
            // x or y.
            const QRect r(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
            QVERIFY2(visible.contains(r), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                                         .arg(QLatin1String(name))
                                                         .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                                         .arg(visible.width()).arg(visible.height())));
        }
        QVERIFY(frm_main->grab().save(shots() + QStringLiteral("/receipt-editor.png")));
        w->close();
    }

    // Opened from the menu, a report shows today's business: its dates
    // are today's, and a click on 查询 lists rows.
    void reportsOpenedTodayShowRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        const char *const reports[][2] = {
            {"m_910605", "Tfrm_jxc_cg_yyrep"},  {"m_910606", "Tfrm_jxc_xs_ssrep"},  {"m_910607", "Tfrm_jxc_cg_zhu_rep"},
            {"m_910608", "Tfrm_jxc_xs_zhu_rep"}, {"m_910704", "Tfrm_a_bankrep"},      {"m_910705", "Tfrm_a_qtsrrep"},
            {"m_910706", "Tfrm_a_fykzrep"},      {"m_910707", "Tfrm_a_rijirep"},      {"m_910801", "Tfrm_jxc_cg_ydrep"},
            {"m_910802", "Tfrm_jxc_cg_rkrep"},   {"m_910803", "Tfrm_jxc_cg_threp"},   {"m_910901", "Tfrm_jxc_xs_ydrep"},
            {"m_910902", "Tfrm_jxc_xs_ckrep"},   {"m_910903", "Tfrm_jxc_xs_threp"},   {"m_910904", "Tfrm_jxc_xs_lrrep"},
            {"m_920201", "Tfrm_jxc_kucunrep"},   {"m_920204", "Tfrm_jxc_kucunjxcrep"}, {"m_920205", "Tfrm_jxc_kc_dbrep"},
            {"m_920206", "Tfrm_jxc_kc_pdrep"}};
        // Each pair holds the menu code to click and the class to look up, so the two must belong
        // together. The class also names the row, so a failure shows which report it was.
        for (const auto &r : reports)
            QTest::newRow(r[1]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void reportsOpenedTodayShowRows()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QWidget *w = open(item, cls);
        QVERIFY(w);
        for (const char *name : {"dtp_begrq", "dtp_endrq"}) {
            // A report lacking one of these date fields skips that check but must still list rows.
            if (auto *d = w->findChild<QDateEdit *>(QLatin1String(name)))
                QCOMPARE(d->date(), QDate::currentDate());
        }
        auto *select = w->findChild<QToolButton *>(QStringLiteral("tb_select"));
        auto *grid = w->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
        QVERIFY(select && grid);
        QTest::mouseClick(select, Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(grid->model());
        QVERIFY2(grid->model()->rowCount() > 0, qPrintable(cls));
        // One picture is enough, so only this report of the table is saved.
        if (cls == QLatin1String("Tfrm_jxc_xs_ckrep"))
            QVERIFY(frm_main->grab().save(shots() + QStringLiteral("/sales-report-today.png")));
        w->close();
    }
};

// Creates the QApplication that the widgets need and runs the private slots; the moc include
// follows because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDemoWindows)
#include "tst_demo_windows.moc"
