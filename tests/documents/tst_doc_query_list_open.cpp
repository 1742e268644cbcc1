// Every editor's query list (查询) opens the document whose row the operator
// double-clicks: the list closes and the editor shows that number with its
// stored lines. Each family's list keeps its commands, their order and
// dividers, and what 退出 leaves of the list's dataset; the single-record
// lists open the record of the row double-clicked in their dialog.
#include "DocTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace familytest;

// Saves documents through their editors, then works the modal lists and dialogs that show them.
// One case is started for the whole class and only the windows are closed between rows, so stored
// documents outlive the row that saved them. Each modal step follows one order: a handler is
// handed to on_modal, then a click opens the dialog and the handler works in it. A failed check
// inside a handler leaves only the handler, so the tests carry results out in captured variables
// and check them after the click.
class TestDocQueryListOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void doubleClickOpensTheDocument_data();
    void doubleClickOpensTheDocument();
    void commandsAndExit_data();
    void commandsAndExit();
    void doubleClickOpensTheRecord_data();
    void doubleClickOpensTheRecord();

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

// Qt Test runs this after each data row, a failed one included, so the next row opens its window
// anew while the stored data stays.
void TestDocQueryListOpen::cleanup()
{
    close_windows();
}

void TestDocQueryListOpen::doubleClickOpensTheDocument_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("linesTable"); // empty: a header-only document
    for (const DocWindow &w : document_windows()) {
        // The opening stock is a list with a dialog, without an editor to load a document into.
        if (w.family == Family::OpeningStock)
            continue;
        QString lines;
        const QString cls = QLatin1String(w.cls);
        // The 9 taken off is the five characters of Tfrm_ plus the four of _zhu: the 18 characters
        // of Tfrm_jxc_cg_rk_zhu give mid(5, 9), jxc_cg_rk.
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
    // A braced list is evaluated left to right, so saved[1] is surely the document saved second.
    // An empty number means a save did not go through, and the check below then prints the
    // editor's message.
    const QStringList saved { save_document(*m_case.p, w, cls, 1), save_document(*m_case.p, w, cls, 2) };
    QVERIFY2(!saved[0].isEmpty() && !saved[1].isEmpty(),
        qPrintable(w->findChild<QLabel *>(QStringLiteral("Panel_err"))->text()));
    // Blanks the editor first; otherwise it would still show the second document, and the number
    // check at the end would pass without the list having loaded anything.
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
        // The double click alone must have closed the list; nothing here closes it.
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
        // The comparison above would also pass with 0 on both sides; the fixed 2 rules that out.
        QCOMPARE(grid->dataset()->rowCount(), 2);
    } else {
        // Without lines to count, the amount identifies the document: 200 is the second one's.
        QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edit_je"))->text().toDouble(), 200.0);
    }
}

// The entries of a tool bar or menu in order: object names, "|" for a divider.
static QString entries(const QList<QAction *> &actions, QToolBar *bar = nullptr)
{
    // A tool bar's names sit on the buttons made for its actions, a menu's on the actions
    // themselves; hence the optional bar. Two buttons, a divider and a third give "tb_select
    // tb_add | tb_print".
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : bar ? bar->widgetForAction(a)->objectName() : a->objectName());
    return out.join(QLatin1Char(' '));
}

void TestDocQueryListOpen::commandsAndExit_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("toolBar");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("openAfterExit"); // the list's dataset once 退出 has ended the list
    // Compared as whole strings with what entries() builds, so order, single spaces and each
    // divider count.
    const QString grouped = QStringLiteral("tb_select tb_add | tb_print tb_excel | tb_set | tb_close");
    const QString plain = QStringLiteral("tb_select tb_add tb_print tb_excel tb_set tb_close");
    for (const DocWindow &w : document_windows()) {
        // Goods and stock lists group their buttons and end with a closed dataset; settlement and
        // cash lists have no tool bar dividers and leave it open, differing only in the divider
        // before N3. Other families get no row.
        switch (w.family) {
        case Family::Goods:
        case Family::Stock:
            QTest::newRow(w.name) << QString::fromLatin1(w.cls) << grouped
                                  << QStringLiteral("N_print | N_prive N_sheji | N3") << false;
            break;
        case Family::Settlement:
            QTest::newRow(w.name) << QString::fromLatin1(w.cls) << plain
                                  << QStringLiteral("N_print N_prive N_sheji | N3") << true;
            break;
        case Family::Cash:
            QTest::newRow(w.name) << QString::fromLatin1(w.cls) << plain
                                  << QStringLiteral("N_print N_prive N_sheji N3") << true;
            break;
        default:
            break;
        }
    }
}

void TestDocQueryListOpen::commandsAndExit()
{
    QFETCH(QString, cls);
    QFETCH(QString, toolBar);
    QFETCH(QString, menu);
    QFETCH(bool, openAfterExit);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    // Gives the list at least one row and the editor a number that must survive the exit.
    const QString saved = save_document(*m_case.p, w, cls, 1);
    QVERIFY(!saved.isEmpty());

    // Fetched inside the dialog but asked after the list has ended, so the dataset has to outlive
    // the list's closing.
    db::Dataset *ds = nullptr;
    bool ran = false;
    on_modal([&](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("单据查询"));
        auto *bar = d->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        QVERIFY(bar);
        QCOMPARE(entries(bar->actions(), bar), toolBar);
        QStringList texts;
        // Dividers are skipped because their widget is no QToolButton and the cast would be
        // invalid.
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                texts << static_cast<QToolButton *>(bar->widgetForAction(a))->text();
        QCOMPARE(texts.join(QLatin1Char(' ')), QStringLiteral("查询[&S] 重置[&Z] 打印[&P] 导出[&E] 列设置[&L] 退出[&C]"));
        auto *print = d->findChild<QMenu *>(QStringLiteral("PopupMenu_print"));
        QVERIFY(print);
        QCOMPARE(entries(print->actions()), menu);
        QCOMPARE(d->findChild<QAction *>(QStringLiteral("N3"))->text(), QStringLiteral("查看单据[&C]"));
        auto *grid = d->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        ds = grid->dataset();
        QVERIFY(ds->rowCount() >= 1);
        // Optional picture, taken while the list is still on screen; lists sharing an object name
        // overwrite each other's file.
        if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
            d->grab().save(qEnvironmentVariable("ZQ_SCREENSHOT_DIR") + QLatin1Char('/') + d->objectName() + QStringLiteral(".png"));
        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("tb_close")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        ran = true;
    });
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_select")), Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(ds->isOpen(), openAfterExit);
    // 退出 opens nothing: the editor keeps the document it showed.
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edit_dh"))->text(), saved);
}

void TestDocQueryListOpen::doubleClickOpensTheRecord_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("partner");
    QTest::newRow("prepayment") << "m_910601" << "Tfrm_jxc_cg_yf_zhu" << "S01-华东五金";
    QTest::newRow("advance receipt") << "m_910603" << "Tfrm_jxc_xs_ys_zhu" << "C01-城东商店";
}

// Two records saved through the dialog's boxes and 确定; a double click on
// the second one's row opens the dialog on that record.
void TestDocQueryListOpen::doubleClickOpensTheRecord()
{
    QFETCH(QString, menu);
    QFETCH(QString, cls);
    QFETCH(QString, partner);
    QWidget *list = open_from_menu(menu, cls);
    QVERIFY(list);
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QStringList saved;
    for (const QString amount : { QStringLiteral("100"), QStringLiteral("250") }) {
        bool ran = false;
        on_modal([&](QDialog *d) {
            // From the partner box, Enter by Enter to 摘要, whose Enter saves.
            for (const QString &text : { partner, QStringLiteral("工行"), QStringLiteral("转账"), amount, QString() }) {
                // Asked anew for each text, since Enter moves the focus on. The texts must
                // therefore follow the dialog's box order: on the second pass 250 goes into the
                // fourth box, and the empty fifth text just presses Enter.
                QWidget *box = d->focusWidget();
                QVERIFY(box);
                type_unicode(box, text);
                QTest::keyClick(box, Qt::Key_Return);
            }
            // Read after the last Enter and before the dialog is closed, when the saved record's
            // number is in the box.
            saved << d->findChild<QLineEdit *>(QStringLiteral("Edit_dh"))->text();
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("Panel_err"))->text(), QStringLiteral("保存成功"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btn_close")), Qt::LeftButton);
            ran = true;
        });
        QTest::mouseClick(list->findChild<QToolButton *>(QStringLiteral("tb_add")), Qt::LeftButton);
        QVERIFY(ran);
    }
    QCOMPARE(saved.size(), 2);
    QVERIFY(!saved[0].isEmpty() && saved[0] != saved[1]);
    // Exactly two, so the list must have held no record before this row.
    QCOMPARE(grid->dataset()->rowCount(), 2);
    int row = -1;
    for (int r = 0; r < 2; ++r)
        if (grid->dataset()->value(r, QStringLiteral("dh")).toString() == saved[1])
            row = r;
    QVERIFY(row >= 0);

    QString shown, amount;
    // Needs no flag: if the dialog never opened, the amount would stay empty and read as 0, not
    // 250.
    on_modal([&](QDialog *d) {
        shown = d->findChild<QLineEdit *>(QStringLiteral("Edit_dh"))->text();
        amount = d->findChild<QLineEdit *>(QStringLiteral("Edit_je"))->text();
        d->reject();
    });
    double_click_cell(grid, row, 1);
    QCOMPARE(shown, saved[1]);
    // Here only Tfrm_ is cut and _zhu stays, because the record is in the header table:
    // Tfrm_jxc_cg_yf_zhu gives jxc_cg_yf_zhu.
    QCOMPARE(amount.toDouble(),
        m_case.p->scalar(QStringLiteral("select je from %1 where dh=?").arg(cls.mid(5, cls.size() - 5)), { saved[1] })
            .toDouble());
    QCOMPARE(amount.toDouble(), 250.0);
}

QTEST_MAIN(TestDocQueryListOpen)
#include "tst_doc_query_list_open.moc"
