// The program when its database goes away in the middle of a window's work
// (this program also runs on the PostgreSQL test server, ctest
// tst_lost_connection_pg): the server ends every session of the account
// set (as at a restart), or the set's file is moved away. The save says so
// once, in Chinese, and stores nothing; the next save opens the connection
// again and stores; 退出 closes the program, its log row written when the
// database can be reached.
#include "MasterFixture.h"

#include "core/TDM.h"
#include "database/SqliteEngine.h"
#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"
#include "support/CutAtCommit.h"
#include "support/GridTyping.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace mdtest;

class TestLostConnection : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_log = std::make_unique<MessageLog>();
        m_prog = std::make_unique<Program>();
        QVERIFY(m_prog->ok);
        m_set = default_db_name;
        auto engine = db::make_engine(config_connection_params(m_set, nullptr), m_prog->dir());
        if (auto *sqlite = dynamic_cast<db::SqliteEngine *>(engine.get()))
            m_file = QFileInfo(sqlite->databaseFile(m_set)).absoluteFilePath();
    }
    void cleanup()
    {
        if (QFile::exists(away()))
            QFile::rename(away(), m_file);
        m_prog.reset();
        m_log.reset();
    }

    void saveAfterACutTellsOnceStoresNothingAndTheNextSaveStores();
    void lossRightAfterASaveSaysItWasSaved();

private:
    bool embedded() const { return !m_file.isEmpty(); }
    // 增加 in 供应商资料 and a name typed into the new record's dialog.
    RecordDialog *newSupplier(const QString &name)
    {
        auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_gys"), nullptr);
        if (!list)
            return nullptr;
        QTest::mouseClick(list->findChild<QToolButton *>(QStringLiteral("tb_add")), Qt::LeftButton);
        RecordDialog *dlg = nullptr;
        if (!QTest::qWaitFor([&] { return (dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_qy_gys_edit"))) != nullptr; })
            || !QTest::qWaitForWindowExposed(dlg))
            return nullptr;
        auto *nameBox = find<QLineEdit>(dlg, "Edit_k_name");
        nameBox->setFocus();
        for (const QChar ch : name)
            gridtyping::send_char(nameBox, ch);
        for (QComboBox *b : dlg->findChildren<QComboBox *>())
            if (b->objectName().startsWith(QLatin1String("combox_")) && b->currentText().isEmpty())
                b->setCurrentIndex(0);
        return dlg;
    }
    QString away() const { return m_file + QStringLiteral(".away"); }
    // A connection of the test's own, beside the program's.
    std::unique_ptr<db::Connection> look() const { return m_prog->inst->connect(m_set); }
    int rows(const QString &sql, const QVariantList &binds) const { return look()->scalar(sql, binds).toInt(); }

    void cut()
    {
        if (embedded()) {
            QVERIFY(QFile::rename(m_file, away()));
            return;
        }
        // Every session of the set ends, as when the server restarts.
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
    QString lastMessage(int before) const
    {
        const QStringList t = m_log->texts();
        return t.size() == before + 1 ? t.last() : QStringLiteral("%1 messages: ").arg(t.size() - before) + t.join(u8(" | "));
    }

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
    QString m_set, m_file;
};

void TestLostConnection::saveAfterACutTellsOnceStoresNothingAndTheNextSaveStores()
{
    const QString name = u8("断线供应商");
    RecordDialog *dlg = newSupplier(name);
    QVERIFY(dlg);
    const QString count = QStringLiteral("select count(*) from zl_qy_gys where k_name = ?");

    cut();
    int before = int(m_log->texts().size());
    QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    QString shown = lastMessage(before);
    // The file by its name: no message shows the machine's folders.
    const QString fileName = QFileInfo(m_file).fileName();
    const QString lost = embedded() ? u8("与数据库文件 ") + fileName + u8(" 的连接已断开") : u8("与服务器的连接已断开");
    QVERIFY2(shown.contains(lost), qPrintable(shown));
    QVERIFY2(!embedded() || !shown.contains(QFileInfo(m_file).absolutePath()), qPrintable(shown));
    QVERIFY2(shown.contains(u8("重新执行该操作")), qPrintable(shown));

    if (embedded()) {
        // The file still away: the next save says where it should be.
        before = int(m_log->texts().size());
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        shown = lastMessage(before);
        QVERIFY2(shown.contains(u8("找不到数据库文件 ") + fileName), qPrintable(shown));
        QVERIFY2(!shown.contains(QFileInfo(m_file).absolutePath()), qPrintable(shown));
        bringBack();
    }
    QCOMPARE(rows(count, { name }), 0);

    // The server is back: the next save opens the connection again and stores.
    before = int(m_log->texts().size());
    QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    QCOMPARE(lastMessage(before), u8("保存成功！"));
    QCOMPARE(rows(count, { name }), 1);

    // 退出 closes whatever happens to its log row: written when the server
    // answers again, not when the file is still away.
    const QString exitRows = QStringLiteral("select count(*) from csys_log where neirong = ?");
    const int logged = rows(exitRows, { u8("退出系统") });
    cut();
    before = int(m_log->texts().size());
    frm_main->menuAction(QStringLiteral("m_910111"))->trigger();
    QTRY_VERIFY(!frm_main->isVisible());
    QVERIFY(terminate_requested());
    QCOMPARE(int(m_log->texts().size()), before);
    bringBack();
    QCOMPARE(rows(exitRows, { u8("退出系统") }), logged + (embedded() ? 0 : 1));
}

// The connection is lost right after a save was stored: the list's reading
// that shows it meets the loss. The save said it was stored, and the box of
// the loss says so too (and not to repeat it), never that it was not; the
// record is stored once.
void TestLostConnection::lossRightAfterASaveSaysItWasSaved()
{
    if (!embedded())
        QSKIP("the loss is made inside the embedded engine's commit (its log hook); a server gives no hook between "
              "its commit and the next statement");
    const QString name = u8("保存后断线");
    RecordDialog *dlg = newSupplier(name);
    QVERIFY(dlg);
    testdb::CutAtCommit cut(DM->adoc_main, m_file, away());
    const int before = int(m_log->texts().size());
    QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    QVERIFY(cut.done());
    const QStringList told = m_log->texts().mid(before);
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.first(), u8("保存成功！"));
    const QString loss = told.last();
    QVERIFY2(loss.contains(u8("的连接已断开")) && loss.contains(u8("刚才的操作已经保存")) && loss.contains(u8("不要重复")),
        qPrintable(loss));
    QVERIFY2(!loss.contains(u8("没有保存")) && !loss.contains(u8("刚才的操作没有完成")), qPrintable(loss));
    bringBack();
    QCOMPARE(rows(QStringLiteral("select count(*) from zl_qy_gys where k_name = ?"), { name }), 1);
}

QTEST_MAIN(TestLostConnection)
#include "tst_lost_connection.moc"
