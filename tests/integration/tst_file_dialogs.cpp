// Every file dialog of the trading program, reached by the clerk's own
// commands on the goods list: 导出, the preview's 导出PDF and the designer's
// 另存为. Each opens with the focus in 文件名称 in the clerk's documents folder
// (never among the programs' own files, such as the templates' `rep`); a
// name typed there and Enter saves under that name in that folder.
#include "core/FormRegistry.h"
#include "platform/QtTranslations.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"
#include "support/DemoSession.h"
#include "support/MenuWindows.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs three save commands against a temporary home folder and waits for the file each should
// leave on disk. Each test starts from the goods list window, finds an action by object name (in
// that window, or in the preview or designer it opens) and hands its trigger to one shared helper.
// The helper answers the file dialog from a timer while the command is still running. The
// environment must point at the temporary home before the demonstration session starts, since all
// tests share that session.
class TestFileDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QTemporaryDir m_home;
    demosession::MessageLog m_log;

    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    // Runs `command`; the file dialog it opens must hold the focus in its
    // name box, in the documents folder; `name` is typed and Enter pressed.
    void saveByKeys(const std::function<void()> &command, const QString &name)
    {
        // Filled in by the timer callback and checked only after the command returns: a QVERIFY
        // inside the lambda would leave just the lambda, with the dialog still open.
        bool looked = false;
        QString folder;
        QString focus;
        QTimer t;
        t.setInterval(20);
        connect(&t, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Ticks before the dialog shows are ignored; `looked` also keeps the body from running
            // twice, as the waits below process events.
            if (!d || !d->isVisible() || looked)
                return;
            looked = true;
            t.stop();
            (void)QTest::qWaitForWindowActive(d, 3000);
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            (void)QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit; }, 3000);
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Canonical on both sides of the comparison, so a temporary folder reached through a
            // symbolic link still matches.
            folder = QDir(d->directory()).canonicalPath();
            // Keys sent now would miss the name box, so the dialog is closed to let the command
            // return; the comparison of `focus` then reports where it was.
            if (QApplication::focusWidget() != edit) {
                d->reject();
                return;
            }
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        t.start();
        // Has to block until the dialog is closed: `looked` is checked right after it, and the
        // timer and locals the lambda refers to end with this function.
        command();
        QVERIFY(looked);
        QCOMPARE(focus, QStringLiteral("fileNameEdit"));
        QCOMPARE(folder, QDir(documents()).canonicalPath());
    }

    QWidget *goodsList()
    {
        menuwindows::open(QStringLiteral("m_91020704"));
        QWidget *w = form_variable(QStringLiteral("Tfrm_zl_hp"));
        if (w)
            (void)QTest::qWaitForWindowExposed(w);
        return w;
    }

    static QWidget *topLevel(const char *cls)
    {
        // Hidden windows are passed over, so one that was closed but not yet deleted is not taken
        // for the one just opened.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits(cls) && w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(documents()));
        // On Linux, Qt takes the documents folder from user-dirs.dirs in the config folder and
        // falls back to Documents under HOME; the fresh config folder keeps the developer's own
        // setting out.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
        qputenv("ZQ_NO_OPEN", "1");
        install_qt_translations();
        menuwindows::register_all_forms();
        demosession::start(m_tmp.path(), m_log);
    }

    void cleanupTestCase()
    {
        demosession::stop();
        qunsetenv("ZQ_NO_OPEN");
    }

    // Runs after every test function, including one that a failed check left before its own
    // close().
    void cleanup() { demosession::close_windows(); }

    void exportSavesTheTypedName()
    {
        QWidget *w = goodsList();
        QVERIFY(w);
        auto *excel = w->findChild<QAction *>(QStringLiteral("Action_excel"));
        QVERIFY(excel);
        // Typed without an ending: "goods-list" must arrive on disk as "goods-list.xlsx".
        saveByKeys([excel] { excel->trigger(); }, QStringLiteral("goods-list"));
        QTRY_VERIFY(QFile::exists(QDir(documents()).filePath(QStringLiteral("goods-list.xlsx"))));
    }

    void previewPdfSavesTheTypedName()
    {
        QWidget *w = goodsList();
        QVERIFY(w);
        w->findChild<QAction *>(QStringLiteral("Action_prive"))->trigger();
        QTRY_VERIFY(topLevel("report::ReportPreview"));
        QWidget *preview = topLevel("report::ReportPreview");
        auto *pdf = preview->findChild<QAction *>(QStringLiteral("act_pdf"));
        QVERIFY(pdf);
        saveByKeys([pdf] { pdf->trigger(); }, QStringLiteral("goods-print"));
        QTRY_VERIFY(QFile::exists(QDir(documents()).filePath(QStringLiteral("goods-print.pdf"))));
        preview->close();
    }

    void designerSaveAsSavesTheTypedName()
    {
        QWidget *w = goodsList();
        QVERIFY(w);
        w->findChild<QAction *>(QStringLiteral("Action_sheji"))->trigger();
        QTRY_VERIFY(topLevel("report::ReportDesigner"));
        QWidget *designer = topLevel("report::ReportDesigner");
        auto *saveAs = designer->findChild<QAction *>(QStringLiteral("act_save_as"));
        QVERIFY(saveAs);
        // Here the ending is typed, and the file must keep exactly that name, with no second
        // ".frf".
        saveByKeys([saveAs] { saveAs->trigger(); }, QStringLiteral("my-template.frf"));
        QTRY_VERIFY(QFile::exists(QDir(documents()).filePath(QStringLiteral("my-template.frf"))));
        designer->close();
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
