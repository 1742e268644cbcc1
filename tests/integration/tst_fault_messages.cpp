// What the windows say when the engine fails under them (this program also
// runs on the PostgreSQL test server, ctest tst_fault_messages_pg): a report
// window (当前库存数量) and an inline list (部门资料) show each fault of the
// engine, its file or server in its own Chinese words, naming the file or
// the server: never as a mistake in a custom condition, never as a bare
// "保存失败！". A lost connection, a damaged file and a lock held by another
// workstation are made for real where the engine allows it; a full disk, a
// read-only database, and the faults that a read cannot meet, are raised by
// the engine itself with its own code, from a function the statement calls.
// A lost connection met by a command that only reads (a report's 查询 and
// opening, a document list, a master-data list's 查询) says the command did
// not finish, never that something was not saved, and leaves no window
// modal and empty; the next command works.
#include "../masterdata/MasterFixture.h"

#include "core/TDM.h"
#include "core/Tfrm_main.h"
#include "database/SqliteEngine.h"
#include "documents/goods/CashSettleDialog.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/lists/DocumentQueryList.h"
#include "masterdata/MasterListForm.h"
#include "masterdata/lists/InlineGridList.h"
#include "platform/DataGrid.h"
#include "purchasing/PurchasingForms.h"
#include "reports/RepForm.h"
#include "reports/ReportsForms.h"
#include "support/CutAtCommit.h"
#include "support/GridTyping.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QSqlDriver>
#include <QToolBar>
#include <QToolButton>
#include <sqlite3.h>

using namespace mdtest;

namespace {

const QString kCustomCondition = QStringLiteral("自定义查询条件：值或格式不对。日期格式为：0000-00-00。");

// The SQLite function zq_fault() fails its statement with the result code
// in its user data, as the engine itself would.
void sqlite_fault(sqlite3_context *ctx, int, sqlite3_value **)
{
    const int code = int(reinterpret_cast<qintptr>(sqlite3_user_data(ctx)));
    sqlite3_result_error(ctx, "fault made by the test", -1);
    sqlite3_result_error_code(ctx, code);
}

// The fault raised on every connection the program opens from now on (the
// report reads on a connection of its own): zq_fault() and, ahead of the
// set's own objects, a view of the stock totals that calls it and a trigger
// on the departments.
int g_faultCode = 0;

int fault_on_each_connection(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    sqlite3_create_function(db, "zq_fault", 0, SQLITE_UTF8, reinterpret_cast<void *>(qintptr(g_faultCode)), sqlite_fault,
        nullptr, nullptr);
    sqlite3_exec(db,
        "create temp view jxc_kucun_hz as select * from main.jxc_kucun_hz where zq_fault() = 0;"
        "create temp trigger zq_fault before insert on main.zl_bumen begin select zq_fault(); end;",
        nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

sqlite3 *handle_of(db::Connection &c)
{
    const QVariant v = c.qdb().driver()->handle();
    return *static_cast<sqlite3 *const *>(v.constData());
}

QToolButton *button_of(QToolBar *bar, QAction *a)
{
    return qobject_cast<QToolButton *>(bar->widgetForAction(a));
}

} // namespace

class TstFaultMessages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { register_reports_forms(); }
    void init()
    {
        m_log = std::make_unique<MessageLog>();
        m_prog = std::make_unique<Program>();
        QVERIFY(m_prog->ok);
        register_reports_forms();
        register_purchasing_forms();
        m_set = default_db_name;
        auto engine = db::make_engine(config_connection_params(m_set, nullptr), m_prog->dir());
        if (auto *sqlite = dynamic_cast<db::SqliteEngine *>(engine.get()))
            m_file = QFileInfo(sqlite->databaseFile(m_set)).absoluteFilePath();
    }
    void cleanup()
    {
        sqlite3_reset_auto_extension();
        if (QFile::exists(away()))
            QFile::rename(away(), m_file);
        if (!embedded())
            m_prog->inst->connect(QString())->execute(QStringLiteral("alter database ") + m_set
                                                      + QStringLiteral(" allow_connections true"));
        m_prog.reset();
        m_log.reset();
    }

    void engineFaultsAreToldAsTheyAre_data();
    void engineFaultsAreToldAsTheyAre();
    void lostConnectionIsToldAndTheNextCommandReconnects();
    void readAfterACutSavesNothingAndLeavesNoEmptyWindow_data();
    void readAfterACutSavesNothingAndLeavesNoEmptyWindow();
    void approvalMetByALossSaysWhatWasStored();
    void cashSettlementMetByALossSaysWhatWasStored();
    void serverAwayOneCommandOneBox_data();
    void serverAwayOneCommandOneBox();
    void damagedFileIsTold();
    void lockHeldByAnotherWorkstationIsTold();

private:
    bool embedded() const { return !m_file.isEmpty(); }
    QString fileName() const { return QFileInfo(m_file).fileName(); }
    QString away() const { return m_file + QStringLiteral(".away"); }
    std::unique_ptr<db::Connection> look() const { return m_prog->inst->connect(m_set); }

    RepForm *openReport()
    {
        frm_main->menu_click(QStringLiteral("m_920201"));
        auto *w = form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunrep"));
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }
    // 查询 clicked; what the window said (empty when it said nothing).
    QString queryReport(RepForm *w)
    {
        const int before = int(m_log->messages().size());
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        const QList<coretest::Message> m = m_log->messages();
        return m.size() > before ? m.last().icon + QLatin1Char('|') + m.last().text : QString();
    }
    InlineGridList *openDepartments()
    {
        frm_main->menu_click(QStringLiteral("m_910202"));
        auto *w = form_variable<InlineGridList>(QStringLiteral("Tfrm_zl_bumen"));
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }
    // 增加, the name typed into the new row, Enter.
    void addDepartment(InlineGridList *w, const QString &name)
    {
        QTest::mouseClick(button_of(w->ToolBar1, w->Action_add), Qt::LeftButton);
        DataGrid *g = w->DBGrid1;
        const int row = g->dataset()->currentRow();
        QVERIFY(row >= 0);
        QVERIFY(gridtyping::select_cell(g, row, gridtyping::column_of(g, QStringLiteral("name"))));
        QVERIFY(gridtyping::type_in_current_cell(g, name));
        gridtyping::press(g, Qt::Key_Return);
    }
    // 保存 clicked; what the window said.
    QString saveDepartment(InlineGridList *w)
    {
        const int before = int(m_log->messages().size());
        QTest::mouseClick(button_of(w->ToolBar1, w->Action_save), Qt::LeftButton);
        const QList<coretest::Message> m = m_log->messages();
        return m.size() > before ? m.last().icon + QLatin1Char('|') + m.last().text : QString();
    }
    int departments(const QString &name) const
    {
        return look()->scalar(QStringLiteral("select count(*) from zl_bumen where name=?"), { name }).toInt();
    }
    // The report's rows come from jxc_kucun_hz, the list writes zl_bumen:
    // on the program's own connections, both meet zq_fault() raising the
    // fault with the engine's code.
    void raiseOnBothTables(int sqliteCode, const QString &sqlstate)
    {
        db::Connection &c = DM->adoc_main;
        if (embedded()) {
            QCOMPARE(sqlite3_create_function(handle_of(c), "zq_fault", 0, SQLITE_UTF8,
                         reinterpret_cast<void *>(qintptr(sqliteCode)), sqlite_fault, nullptr, nullptr),
                SQLITE_OK);
            // Temporary objects live on this connection only and come
            // before the set's own of the same name; a connection opened
            // later (a report's reading) makes its own.
            c.execute(QStringLiteral("create temp view jxc_kucun_hz as select * from main.jxc_kucun_hz where zq_fault() = 0"));
            c.execute(QStringLiteral("create temp trigger zq_fault before insert on main.zl_bumen begin select zq_fault(); end"));
            g_faultCode = sqliteCode;
            QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(fault_on_each_connection)), SQLITE_OK);
            return;
        }
        const QString raise = QStringLiteral("begin raise exception 'fault made by the test' using errcode = '%1'; end").arg(sqlstate);
        c.execute(QStringLiteral("create function zq_fault() returns integer language plpgsql as $$%1$$").arg(raise));
        c.execute(QStringLiteral("create function zq_fault_row() returns trigger language plpgsql as $$%1$$").arg(raise));
        c.execute(QStringLiteral("create trigger zq_fault before insert on zl_bumen for each row execute function zq_fault_row()"));
        // The report reads on a connection of its own: there a view of the
        // same name in a schema searched first.
        c.execute(QStringLiteral("create schema zq_fault"));
        c.execute(QStringLiteral("create view zq_fault.jxc_kucun_hz as select * from public.jxc_kucun_hz where zq_fault() = 0"));
        c.cursorConnection()->execute(QStringLiteral("set search_path to zq_fault, public"));
    }
    // The fault as told: its phrase, the file on the embedded engine, and
    // not the custom condition's text.
    void checkTold(const QString &shown, const QString &start, const QString &phrase)
    {
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
        QVERIFY2(shown.contains(phrase), qPrintable(shown));
        // The file by its name: no message shows the machine's folders.
        if (embedded()) {
            QVERIFY2(shown.contains(fileName()), qPrintable(shown));
            QVERIFY2(!shown.contains(QFileInfo(m_file).absolutePath()), qPrintable(shown));
        }
        QVERIFY2(!shown.contains(kCustomCondition), qPrintable(shown));
    }

    // The cut: the server ends every session of the set, the program's
    // main and cursor connections alike (as at a restart), or the set's
    // file is moved away.
    void cut()
    {
        if (embedded()) {
            QVERIFY(QFile::rename(m_file, away()));
            return;
        }
        auto admin = m_prog->inst->connect(QString());
        admin->forEachRow(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                         "where datname = ? and pid <> pg_backend_pid()"),
            { m_set }, [](const QSqlQuery &) {});
    }
    void bringBack()
    {
        if (embedded())
            QVERIFY(QFile::rename(away(), m_file));
    }
    // The server stopped (or the file gone) and not back yet: the sessions
    // end and no new one is let in, so that every attempt to open the
    // connection again fails as well.
    void stopServer()
    {
        if (!embedded()) {
            auto admin = m_prog->inst->connect(QString());
            admin->execute(QStringLiteral("alter database ") + m_set + QStringLiteral(" allow_connections false"));
        }
        cut();
    }
    void startServer()
    {
        if (!embedded()) {
            auto admin = m_prog->inst->connect(QString());
            admin->execute(QStringLiteral("alter database ") + m_set + QStringLiteral(" allow_connections true"));
        }
        bringBack();
    }
    QString lostPhrase() const
    {
        return embedded() ? QStringLiteral("与数据库文件 ") + fileName() + QStringLiteral(" 的连接已断开")
                          : QStringLiteral("与服务器的连接已断开");
    }
    // The window a reading command of the cases below works in, opened and
    // read (the report opening: nothing yet).
    void openWindowFor(const QString &command, RepForm *&report, GoodsDocEditor *&editor)
    {
        if (command == QLatin1String("report query")) {
            report = openReport();
            QVERIFY(report);
            QTRY_VERIFY(report->dataset()->rowCount() > 0);
        } else if (command == QLatin1String("master list")) {
            auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_gys"), nullptr);
            QVERIFY(list);
            QVERIFY(QTest::qWaitForWindowExposed(list));
            QTRY_VERIFY(list->query()->rowCount() > 0);
        } else if (command == QLatin1String("documents")) {
            frm_main->menu_click(QStringLiteral("m_910302"));
            editor = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
            QVERIFY(editor);
            QVERIFY(QTest::qWaitForWindowExposed(editor));
        }
    }
    // One reading command of the case; what it said (empty: nothing) and
    // whether its window has its rows (the list: opened and read).
    QString readCommand(const QString &command, RepForm *&report, GoodsDocEditor *editor, bool *read)
    {
        const int before = int(m_log->messages().size());
        *read = false;
        if (command == QLatin1String("master list")) {
            auto *list = form_variable<MasterListForm>(QStringLiteral("Tfrm_zl_qy_gys"));
            QTest::mouseClick(list->tb_select, Qt::LeftButton);
            *read = list->query()->isOpen() && list->query()->rowCount() > 0;
        } else if (command == QLatin1String("documents")) {
            const ListRun run = queryDocuments(editor);
            if (run.leftOpen)
                return QStringLiteral("the list stayed open, modal");
            *read = run.opened && run.rows >= 0;
        } else if (command == QLatin1String("report opening") && !report) {
            // The window opens, or stays closed when its opening could not
            // even log itself.
            report = openReport();
        } else {
            QTest::mouseClick(report->tb_select, Qt::LeftButton);
        }
        if (report)
            *read = report->dataset()->isOpen() && report->dataset()->rowCount() > 0;
        const QList<coretest::Message> m = m_log->messages();
        return m.size() > before ? m.last().icon + QLatin1Char('|') + m.last().text : QString();
    }

    // 查询 of the purchase receipt editor: its document list, modal. Returns
    // whether the list was open, how many rows it had, and whether it was
    // still open (modal, over the editor) after a bounded wait: a list left
    // so is closed here so that the click returns.
    struct ListRun
    {
        bool opened = false, leftOpen = false;
        int rows = -1;
    };
    ListRun queryDocuments(GoodsDocEditor *e)
    {
        ListRun run;
        auto *timer = new QTimer;
        timer->setInterval(20);
        QElapsedTimer since;
        connect(timer, &QTimer::timeout, timer, [&run, &since, timer] {
            auto *list = qobject_cast<DocumentQueryList *>(QApplication::activeModalWidget());
            if (!list || !list->isVisible())
                return;
            if (!run.opened) {
                run.opened = true;
                since.start();
            }
            // An opened list has its rows by now, or said why not and closed.
            if (list->dataset() && list->dataset()->isOpen()) {
                run.rows = list->dataset()->rowCount();
                timer->stop();
                QTest::mouseClick(list->tb_close, Qt::LeftButton);
            } else if (since.elapsed() > 5000) {
                run.leftOpen = true;
                timer->stop();
                list->reject();
            }
        });
        timer->start();
        QTest::mouseClick(e->tb_select, Qt::LeftButton);
        timer->stop();
        delete timer;
        return run;
    }

    // A purchase receipt of one line saved, not approved, by another
    // workstation; its number.
    QString unapprovedReceipt()
    {
        auto other = look();
        const int hid = other->scalar(QStringLiteral("select min(autoid) from zl_hp where bit_sell = 0 and h_cbname = '先进先出法'")).toInt();
        QString month = other->scalar(QStringLiteral("select min(nian * 100 + yue) from csys_qijian where bit_en = 1")).toString();
        if (month.isEmpty() || month == QLatin1String("0"))
            month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
        const QString rq = month.left(4) + QLatin1Char('-') + month.mid(4, 2) + QStringLiteral("-20 09:00:00");
        db::Transaction t(*other);
        const QString dh = other->call(QStringLiteral("jxc_cg_rk_zhu_dh"), {1, rq, 1, 1, QString()}).value(0).toString();
        const double qty = 3, price = 4, je = qty * price;
        other->call(QStringLiteral("jxc_cg_rk_save"),
            {dh, 1, hid, 1, 1, 1, 1, price, price, qty, je, 100, price, 0, 0, price, 0, je, QString(), QString(), QString(),
             QString(), QStringLiteral("0"), rq, 1, QString(), QString(), QString(), rq, QString(), QString(), 0, 1, QString(), 0,
             QStringLiteral("1"), QString::number(price), QString::number(qty)});
        t.commit();
        return dh;
    }
    int approved(const QString &dh) const
    {
        return look()->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh = ?"), {dh}).toInt();
    }
    // 审核 clicked (its question answered 是); the boxes it showed besides
    // the question, and the editor's status line.
    QStringList approve(GoodsDocEditor *e)
    {
        const int before = int(m_log->messages().size());
        QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
        QStringList told;
        for (const coretest::Message &m : m_log->messages().mid(before))
            if (m.icon != QLatin1String("question"))
                told << m.text;
        return told;
    }

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
    QString m_set, m_file;
};

void TstFaultMessages::engineFaultsAreToldAsTheyAre_data()
{
    QTest::addColumn<int>("sqliteCode");
    QTest::addColumn<QString>("sqlstate");
    QTest::addColumn<QString>("embeddedPhrase");
    QTest::addColumn<QString>("serverPhrase");
    QTest::newRow("full disk") << SQLITE_FULL << QStringLiteral("53100") << QStringLiteral("所在的磁盘已满")
                               << QStringLiteral("的磁盘已满");
    QTest::newRow("read-only") << SQLITE_READONLY << QStringLiteral("25006") << QStringLiteral("或其所在的文件夹是只读的")
                               << QStringLiteral("只允许读取");
    QTest::newRow("damaged") << SQLITE_CORRUPT << QStringLiteral("XX001") << QStringLiteral("已损坏。请退出系统")
                             << QStringLiteral("上的数据已损坏");
    QTest::newRow("locked") << SQLITE_BUSY << QStringLiteral("55P03") << QStringLiteral("正忙或被锁定")
                            << QStringLiteral("数据库正忙");
}

void TstFaultMessages::engineFaultsAreToldAsTheyAre()
{
    QFETCH(int, sqliteCode);
    QFETCH(QString, sqlstate);
    QFETCH(QString, embeddedPhrase);
    QFETCH(QString, serverPhrase);
    const QString phrase = embedded() ? embeddedPhrase : serverPhrase;
    RepForm *report = openReport();
    QVERIFY(report);
    QTRY_VERIFY(report->dataset()->rowCount() > 0);
    InlineGridList *list = openDepartments();
    QVERIFY(list);
    raiseOnBothTables(sqliteCode, sqlstate);

    checkTold(queryReport(report), QStringLiteral("error|"), phrase);
    QCOMPARE(report->dataset()->rowCount(), 0);

    const QString name = QStringLiteral("故障部门");
    addDepartment(list, name);
    checkTold(saveDepartment(list), QStringLiteral("error|保存失败！（原因："), phrase);
    QCOMPARE(departments(name), 0);
}

void TstFaultMessages::lostConnectionIsToldAndTheNextCommandReconnects()
{
    RepForm *report = openReport();
    QVERIFY(report);
    QTRY_VERIFY(report->dataset()->rowCount() > 0);
    report->dataset()->fetchAll();
    const int stockRows = report->dataset()->rowCount();
    InlineGridList *list = openDepartments();
    QVERIFY(list);
    const QString name = QStringLiteral("断线部门");
    addDepartment(list, name);

    const QString lost = lostPhrase();

    // The report: 查询 says so; once the file or server is back, the next
    // 查询 opens the connection again and shows the rows.
    cut();
    checkTold(queryReport(report), QStringLiteral("error|") + lost, QStringLiteral("刚才的操作没有完成。"));
    bringBack();
    QCOMPARE(queryReport(report), QString());
    report->dataset()->fetchAll();
    QCOMPARE(report->dataset()->rowCount(), stockRows);

    // The list: 保存 says so and stores nothing; while the file is still
    // away the next 保存 says where it should be; then 保存 stores.
    cut();
    checkTold(saveDepartment(list), QStringLiteral("error|保存失败！（原因：") + lost, QStringLiteral("刚才的操作没有保存。"));
    if (embedded())
        checkTold(saveDepartment(list), QStringLiteral("error|保存失败！（原因：找不到数据库文件 ") + fileName(),
            QStringLiteral("放回原处"));
    bringBack();
    QCOMPARE(departments(name), 0);
    QCOMPARE(saveDepartment(list), QStringLiteral("information|保存成功！"));
    QCOMPARE(departments(name), 1);
}

void TstFaultMessages::readAfterACutSavesNothingAndLeavesNoEmptyWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("report 查询") << QStringLiteral("report query");
    QTest::newRow("report opening") << QStringLiteral("report opening");
    QTest::newRow("document list") << QStringLiteral("documents");
    QTest::newRow("master-data list 查询") << QStringLiteral("master list");
}

// A command that only reads meets the cut: it says the connection is gone
// and that it did not finish, never that something was not saved; no
// window is left modal and empty; once the file or server is back the
// same command works at once (on the server the cut ended the main and the
// cursor connection both).
void TstFaultMessages::readAfterACutSavesNothingAndLeavesNoEmptyWindow()
{
    QFETCH(QString, command);
    RepForm *report = nullptr;
    GoodsDocEditor *editor = nullptr;
    openWindowFor(command, report, editor);
    if (QTest::currentTestFailed())
        return;

    cut();
    bool read = false;
    const QString told = readCommand(command, report, editor, &read);
    checkTold(told, QStringLiteral("error|") + lostPhrase(), QStringLiteral("刚才的操作没有完成"));
    QVERIFY2(!told.contains(QStringLiteral("没有保存")), qPrintable(told));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (report)
        QVERIFY(report->isVisible()); // the report keeps what it showed, or shows nothing

    bringBack();
    QCOMPARE(readCommand(command, report, editor, &read), QString());
    QVERIFY(read);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// 审核 met by a lost connection says what is stored. The sessions ended
// before it: nothing is approved and the one message says it was not done.
// The connection lost right after its commit (the file moved away inside
// the embedded engine's commit; a server gives no hook there): the
// document is approved once, and the box of the loss says it was stored
// and not to repeat it, never that it was not.
void TstFaultMessages::approvalMetByALossSaysWhatWasStored()
{
    const QString dh = unapprovedReceipt();
    right_sh = true;
    frm_main->menu_click(QStringLiteral("m_910302"));
    auto *e = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    e->edit_dh->setText(dh); // as its query list hands a number over
    e->Action_showExecute();
    QCOMPARE(e->bit_en, 0);

    cut();
    QStringList told = approve(e);
    bringBack();
    QCOMPARE(approved(dh), 0);
    QVERIFY2(told.size() <= 1, qPrintable(told.join(QStringLiteral(" | "))));
    const QString said = told.isEmpty() ? e->Panel_err->text() : told.first();
    QVERIFY2(said.contains(lostPhrase()), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("没有保存")) || said.contains(QStringLiteral("没有完成")), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("已经保存")), qPrintable(said));

    if (embedded()) {
        DM->adoc_main.scalar(QStringLiteral("select 1")); // the connection open again, on the file back in place
        testdb::CutAtCommit atCommit(DM->adoc_main, m_file, away());
        told = approve(e);
        QVERIFY(atCommit.done());
        bringBack();
        QCOMPARE(approved(dh), 1);
        // The editor reads the approved document back: that read meets the loss.
        QVERIFY2(told.size() == 1, qPrintable(told.join(QStringLiteral(" | "))));
        const QString loss = told.first();
        QVERIFY2(loss.contains(lostPhrase()) && loss.contains(QStringLiteral("刚才的操作已经保存"))
                     && loss.contains(QStringLiteral("不要重复")),
            qPrintable(loss));
        QVERIFY2(!loss.contains(QStringLiteral("没有保存")) && !loss.contains(QStringLiteral("刚才的操作没有完成")),
            qPrintable(loss));
        // The status line says what was done, as the box does.
        QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
        return;
    }
    // Once the server is back, 审核 works.
    told = approve(e);
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QStringLiteral(" | "))));
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(approved(dh), 1);
}

// 现款 (the cash settlement, which approves the receipt) whose reading back
// after the commit meets the loss: the box says it was stored, and so does
// the editor's status line.
void TstFaultMessages::cashSettlementMetByALossSaysWhatWasStored()
{
    if (!embedded())
        QSKIP("the loss right at the commit is made by moving the set's file");
    const QString dh = unapprovedReceipt();
    right_sh = true;
    frm_main->menu_click(QStringLiteral("m_910302"));
    auto *e = form_variable<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    e->edit_dh->setText(dh); // as its query list hands a number over
    e->Action_showExecute();
    QVERIFY(e->tb_xk && e->tb_xk->isEnabled());

    DM->adoc_main.scalar(QStringLiteral("select 1"));
    testdb::CutAtCommit atCommit(DM->adoc_main, m_file, away());
    const int before = int(m_log->messages().size());
    bool settled = false;
    QString status;
    auto *timer = new QTimer;
    connect(timer, &QTimer::timeout, timer, [&] {
        auto *d = qobject_cast<CashSettleDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        settled = true;
        status = e->Panel_err->text();
        if (d->isVisible())
            d->reject();
    });
    timer->start(20);
    QTest::mouseClick(e->tb_xk, Qt::LeftButton);
    delete timer;
    QVERIFY(settled);
    QVERIFY(atCommit.done());
    bringBack();
    QCOMPARE(approved(dh), 1);
    QStringList told;
    for (const coretest::Message &m : m_log->messages().mid(before))
        if (m.icon != QLatin1String("question"))
            told << m.text;
    QVERIFY2(told.size() == 1 && told.first().contains(QStringLiteral("刚才的操作已经保存")), qPrintable(told.join(QStringLiteral(" | "))));
    QVERIFY2(status.endsWith(QStringLiteral("成功")), qPrintable(status));
}

void TstFaultMessages::serverAwayOneCommandOneBox_data()
{
    readAfterACutSavesNothingAndLeavesNoEmptyWindow_data();
}

// The server stopped (the file gone): a command says so in one box, however
// many reads it would have made; the next one says it again, once; once the
// server is back the command works.
void TstFaultMessages::serverAwayOneCommandOneBox()
{
    QFETCH(QString, command);
    RepForm *report = nullptr;
    GoodsDocEditor *editor = nullptr;
    openWindowFor(command, report, editor);
    if (QTest::currentTestFailed())
        return;
    stopServer();
    for (int round = 0; round < 2; ++round) {
        const int before = int(m_log->messages().size());
        bool read = false;
        readCommand(command, report, editor, &read);
        QList<coretest::Message> told = m_log->messages().mid(before);
        QStringList texts;
        for (const coretest::Message &m : told)
            texts << m.text;
        QVERIFY2(told.size() == 1, qPrintable(texts.join(QStringLiteral(" | "))));
        QCOMPARE(told.first().icon, QStringLiteral("error"));
        QVERIFY2(!told.first().text.contains(QStringLiteral("没有保存")), qPrintable(told.first().text));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
    startServer();
    bool read = false;
    QCOMPARE(readCommand(command, report, editor, &read), QString());
    QVERIFY(read);
}

void TstFaultMessages::damagedFileIsTold()
{
    if (!embedded())
        QSKIP("the damaged pages of a file: the embedded engine (the server's code is raised in engineFaultsAreToldAsTheyAre)");
    RepForm *report = openReport();
    QVERIFY(report);
    QTRY_VERIFY(report->dataset()->rowCount() > 0);
    InlineGridList *list = openDepartments();
    QVERIFY(list);
    const QString name = QStringLiteral("损坏部门");
    addDepartment(list, name);

    // The pages are all in the file, then the first page of each table is
    // overwritten; the program's connection reads the file again.
    // The report's rows are all read, so that no read holds the log open.
    report->dataset()->fetchAll();
    db::Connection &c = DM->adoc_main;
    const int pageSize = c.scalar(QStringLiteral("pragma page_size")).toInt();
    QList<int> roots;
    for (const char *table : { "jxc_kucun_hz", "zl_bumen" })
        roots << c.scalar(QStringLiteral("select rootpage from sqlite_master where type='table' and name=?"),
                     { QLatin1String(table) })
                     .toInt();
    QCOMPARE(c.scalar(QStringLiteral("pragma wal_checkpoint(truncate)")).toInt(), 0);   // not busy
    {
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (const int root : roots) {
            QVERIFY(root > 1);
            QVERIFY(f.seek(qint64(root - 1) * pageSize));
            f.write(QByteArray(pageSize, char(0x5a)));
        }
    }
    c.execute(QStringLiteral("pragma shrink_memory"));

    const QString damaged = QStringLiteral("数据库文件 ") + fileName() + QStringLiteral(" 已损坏。");
    checkTold(queryReport(report), QStringLiteral("error|") + damaged, QStringLiteral("数据恢复"));
    checkTold(saveDepartment(list), QStringLiteral("error|保存失败！（原因：") + damaged, QStringLiteral("数据恢复"));
}

// Another workstation holds what the command needs past the wait the
// engine gives it (made short here).
void TstFaultMessages::lockHeldByAnotherWorkstationIsTold()
{
    InlineGridList *list = openDepartments();
    QVERIFY(list);
    const QString name = QStringLiteral("锁定部门");
    addDepartment(list, name);
    db::Connection &c = DM->adoc_main;
    const QString busy = embedded() ? QStringLiteral("正忙或被锁定") : QStringLiteral("数据库正忙");
    auto other = look();
    {
        db::Transaction held(*other);
        if (embedded()) {
            // The write lock of the file.
            other->execute(QStringLiteral("update zl_bumen set name=name where autoid=1"));
            c.execute(QStringLiteral("pragma busy_timeout = 50"));
        } else {
            other->execute(QStringLiteral("lock table zl_bumen in share row exclusive mode"));
            c.execute(QStringLiteral("set lock_timeout = '50ms'"));
        }
        checkTold(saveDepartment(list), QStringLiteral("error|保存失败！（原因："), busy);
    }   // rolled back: the lock goes
    QCOMPARE(departments(name), 0);
    if (embedded())
        return;
    // A report waits on a lock only where the table itself is locked: the
    // window, opened meanwhile, says so for its first query and for 查询.
    c.cursorConnection()->execute(QStringLiteral("set lock_timeout = '50ms'"));
    db::Transaction table(*other);
    other->execute(QStringLiteral("lock table jxc_kucun_hz in access exclusive mode"));
    const int before = int(m_log->messages().size());
    RepForm *report = openReport();
    QVERIFY(report);
    QTRY_VERIFY(m_log->messages().size() > before);
    checkTold(m_log->messages().last().text, QString(), busy);
    checkTold(queryReport(report), QStringLiteral("error|"), busy);
}

QTEST_MAIN(TstFaultMessages)
#include "tst_fault_messages.moc"
