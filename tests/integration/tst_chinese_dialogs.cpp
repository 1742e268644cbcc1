// The toolkit's dialogs as each program shows them speak Chinese: the file
// dialogs of the trading program's 导出 and of the administration
// program's 数据备份 and 数据恢复 (title, labels, buttons, tool tips, the
// column titles, the type, size and date of each file, the menus), and
// the colour and print dialogs. The programs' set-up is done as their main
// functions do it; the workstation's own locale is left as it is (English
// or C), which is where the English dates and "Folder" came from.
// With ZQ_SCREENSHOT_DIR set (run under xvfb-run with QT_QPA_PLATFORM=xcb),
// the screen is saved with the export's file dialog open.
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "platform/DataGrid.h"
#include "platform/GridTestSupport.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"
#include "platform/SpreadsheetExport.h"
#include "support/WindowWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

// Words in Latin letters that are not English to a Chinese clerk: units,
// formats and the spreadsheet program's name.
const QStringList kAllowed{QStringLiteral("PDF"), QStringLiteral("HTML"), QStringLiteral("KiB"), QStringLiteral("MiB"),
                           QStringLiteral("GiB"), QStringLiteral("Excel")};

bool english(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0); // a menu item's shortcut ("Ctrl+C") is a key name
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        if (!kAllowed.contains(it.next().captured()))
            return true;
    return false;
}

// Every text a clerk reads in a dialog that is English, as "where: text".
// Combo boxes of file dialogs hold paths and our own filters: left out.
QStringList englishTexts(QWidget *dialog)
{
    QStringList out;
    auto check = [&out](const QString &where, const QString &t) {
        if (english(t))
            out << where + QStringLiteral(": ") + t;
    };
    check(QStringLiteral("title"), dialog->windowTitle());
    for (QAction *a : dialog->findChildren<QAction *>()) {
        check(QStringLiteral("action"), a->text());
        check(QStringLiteral("action tip"), a->toolTip() == a->text().remove(QLatin1Char('&')) ? QString() : a->toolTip());
    }
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(dialog))
            continue;
        check(QStringLiteral("tip"), w->toolTip());
        check(QStringLiteral("what's this"), w->whatsThis());
        if (auto *l = qobject_cast<QLabel *>(w))
            check(QStringLiteral("label"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            check(QStringLiteral("button"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            check(QStringLiteral("group"), g->title());
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                check(QStringLiteral("tab"), t->tabText(i));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            check(QStringLiteral("placeholder"), e->placeholderText());
        if (auto *c = qobject_cast<QComboBox *>(w); c && !qobject_cast<QFileDialog *>(dialog))
            for (int i = 0; i < c->count(); ++i)
                check(QStringLiteral("choice"), c->itemText(i));
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            const QAbstractItemModel *m = v->model();
            const QModelIndex root = v->rootIndex();
            for (int c = 0; c < m->columnCount(root); ++c)
                check(QStringLiteral("column title"), m->headerData(c, Qt::Horizontal).toString());
            // The names are the files' own; everything else is the dialog's.
            const int first = qobject_cast<QFileDialog *>(dialog) ? 1 : 0;
            for (int r = 0; r < m->rowCount(root); ++r)
                for (int c = first; c < m->columnCount(root); ++c)
                    check(QStringLiteral("cell"), m->index(r, c, root).data().toString());
        }
    }
    return out;
}

// Runs `open` (which shows a modal dialog and waits) and hands the dialog
// to `look` once it shows; the dialog is then rejected.
void whileShown(const std::function<void()> &open, const std::function<void(QDialog *)> &look)
{
    QVERIFY(windowwalk::while_shown(open, look));
}

} // namespace

class TstChineseDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder; // where the dialogs open: a folder, a backup and a workbook
    QString m_oldCwd;

    // The file dialog's own wording and its listing of m_folder.
    void checkFileDialog(QDialog *d, const QString &title, const QString &acceptText)
    {
        auto *fd = qobject_cast<QFileDialog *>(d);
        QVERIFY(fd);
        QCOMPARE(fd->windowTitle(), title);
        fd->setViewMode(QFileDialog::Detail);
        auto *tree = fd->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(tree);
        const QAbstractItemModel *m = tree->model();
        QTRY_COMPARE(m->rowCount(tree->rootIndex()), 2); // the folder and the one file its filter lists
        QStringList titles;
        for (int c = 0; c < 4; ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("修改日期")}));
        for (int r = 0; r < 2; ++r) {
            const QModelIndex name = m->index(r, 0, tree->rootIndex());
            const QFileInfo info(QDir(m_folder).filePath(name.data().toString()));
            QVERIFY2(info.exists(), qPrintable(name.data().toString()));
            auto cell = [&](int c) { return m->index(r, c, tree->rootIndex()).data().toString(); };
            // 2026/3/5 09:07: the Chinese short form, whatever the workstation's locale.
            QTRY_COMPARE(cell(3), info.lastModified().toString(QStringLiteral("yyyy/M/d HH:mm")));
            if (info.isDir()) {
                QCOMPARE(cell(2), QStringLiteral("文件夹"));
                QCOMPARE(cell(1), QString());
            } else if (info.suffix() == QLatin1String("DAT")) {
                QCOMPARE(cell(1), QStringLiteral("3 字节"));
            } else {
                QCOMPARE(cell(1), QStringLiteral("2.00 KiB"));
            }
        }
        bool accept = false;
        for (auto *b : fd->findChildren<QAbstractButton *>())
            accept = accept || (b->isVisible() && b->text() == acceptText);
        QVERIFY2(accept, qPrintable(acceptText));
        // The menus too: the column list and the list's context menu.
        QStringList actions;
        for (QAction *a : fd->findChildren<QAction *>())
            actions << a->text();
        QVERIFY2(actions.contains(QStringLiteral("显示 大小")), qPrintable(actions.join(QLatin1Char('|'))));
        const QStringList bad = englishTexts(fd);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        // As each program's main does.
        QVERIFY(install_qt_translations());
        program_windows::install();
        // The export proposes <Documents>/<window caption>.xlsx.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        m_folder = QDir(m_home.path()).filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("旧帐"))));
        QFile dat(QDir(m_folder).filePath(QStringLiteral("备份20260305.DAT")));
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write("abc");
        dat.close();
        QFile xlsx(QDir(m_folder).filePath(QStringLiteral("销售汇总-上月.xlsx")));
        QVERIFY(xlsx.open(QIODevice::WriteOnly));
        xlsx.write(QByteArray(2048, 'x'));
        xlsx.close();
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_folder); // the backup and restore dialogs open in the current folder
    }

    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    // ZantrelQ7: 导出 of a window's grid, through the dialog the export opens.
    void exportFileDialog()
    {
        gridtest::Sandbox sandbox;
        spreadsheet::set_path_chooser({});
        auto lines = gridtest::buffer({QStringLiteral("h_name"), QStringLiteral("h_je")}, {{QStringLiteral("螺丝"), 1.5}});
        QWidget window;
        window.setWindowTitle(QStringLiteral("销售汇总"));
        auto *grid = new DataGrid(&window);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->setDataset(lines.get());
        grid->setColumnTitle(0, QStringLiteral("货品名称"));
        grid->setColumnTitle(1, QStringLiteral("金额"));
        window.resize(400, 300);
        window.show();
        whileShown([&] { QVERIFY(grideh_to_excel({grid}, &window).isEmpty()); },
                   [&](QDialog *d) {
                       checkFileDialog(d, QStringLiteral("导出"), QStringLiteral("保存(&S)"));
                       const QString shots = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
                       if (!shots.isEmpty()) {
                           d->move(20, 20);
                           d->raise();
                           d->activateWindow();
                           QVERIFY(QTest::qWaitForWindowExposed(d));
                           QTRY_VERIFY(d->isActiveWindow());
                           QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
                               QDir(shots).filePath(QStringLiteral("export-file-dialog.png"))));
                       }
                   });
        QVERIFY(sandbox.messages().isEmpty());
    }

    // Pellgrane: the file dialogs of 数据备份 and 数据恢复.
    void backupAndRestoreFileDialogs()
    {
        {
            auto *b = new TFrm_Data_BeiFen;
            b->show();
            whileShown([&] { QTest::mouseClick(b->SpeedButton1, Qt::LeftButton); },
                       [&](QDialog *d) { checkFileDialog(d, QStringLiteral("数据备份"), QStringLiteral("保存(&S)")); });
            b->close();
        }
        {
            auto *r = new TFrm_Data_HuiFu;
            r->show();
            whileShown([&] { QTest::mouseClick(r->SpeedButton1, Qt::LeftButton); },
                       [&](QDialog *d) { checkFileDialog(d, QStringLiteral("数据恢复"), QStringLiteral("打开(&O)")); });
            r->close();
        }
    }

    // The other dialogs of the toolkit that the programs may show.
    void colourAndPrintDialogs()
    {
        QColorDialog colour;
        colour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&colour));
        QStringList bad = englishTexts(&colour);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        QPrinter printer;
        QPrintDialog print(&printer);
        print.show();
        QVERIFY(QTest::qWaitForWindowExposed(&print));
        bad = englishTexts(&print);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        // A month's name in a calendar, a day's in a date: the default locale's.
        QCOMPARE(QLocale().monthName(3), QStringLiteral("三月"));
    }
};

QTEST_MAIN(TstChineseDialogs)
#include "tst_chinese_dialogs.moc"
