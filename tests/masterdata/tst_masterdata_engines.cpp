// What must not depend on the engine (this program also runs on the
// PostgreSQL test server, ctest tst_masterdata_engines_pg): lists in key
// order after postings rewrote their rows, text boxes and cells limited to
// what their columns store, required names refused before any statement.
#include "MasterFixture.h"

#include "common/ChineseText.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"
#include "masterdata/SubjectForms.h"
#include "platform/DataGrid.h"
#include "support/GridTyping.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

using namespace mdtest;

namespace {

// Any text (Chinese too) into a widget, one key event per character.
void type_unicode(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QStringList column_texts(DataGrid *grid, const QString &field)
{
    QStringList out;
    int col = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            col = c;
    if (col < 0)
        return out;
    grid->dataset()->fetchAll();
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data().toString();
    return out;
}


} // namespace

class TestMasterdataEngines : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsInKeyOrderAfterPostings_data();
    void listsInKeyOrderAfterPostings();
    void supplierTextsLimitedToTheirColumns();
    void roleNameRequiredAndLimited();
    void openingBalancesKeepTheirRows_data();
    void openingBalancesKeepTheirRows();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestMasterdataEngines::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
}

void TestMasterdataEngines::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

void TestMasterdataEngines::listsInKeyOrderAfterPostings_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("touch"); // what a posting writes into the row
    QTest::newRow("goods") << "Tfrm_zl_hp" << "zl_hp" << "h_code" << "kc_sl=kc_sl+0";
    QTest::newRow("suppliers") << "Tfrm_zl_qy_gys" << "zl_qy_gys" << "k_code" << "qc_je=qc_je+0";
    QTest::newRow("customers") << "Tfrm_zl_qy_kehu" << "zl_qy_kehu" << "k_code" << "qc_je=qc_je+0";
}

void TestMasterdataEngines::listsInKeyOrderAfterPostings()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(QString, touch);
    // Approvals rewrite the rows they touch; the server then returns them
    // in a new storage order. Every second row, from the first.
    const int rows = m_prog->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    QVERIFY(rows >= 3);
    m_prog->db().execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + touch
        + QStringLiteral(" where autoid % 2 = 1"));
    QStringList expected;
    QSqlQuery q = m_prog->db().exec(QStringLiteral("select %1 from %2 order by %1").arg(code, table));
    while (q.next())
        expected << q.value(0).toString();
    auto *w = show_form<MasterListForm>(list, nullptr);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(grid);
    QCOMPARE(column_texts(grid, code), expected);
}

void TestMasterdataEngines::supplierTextsLimitedToTheirColumns()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_gys"), nullptr);
    QVERIFY(list);
    list->Action_addExecute();
    auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_qy_gys_edit"));
    QVERIFY(dlg);
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // k_name varchar(100), memo varchar(200) in the account set's script.
    auto *name = find<QLineEdit>(dlg, "Edit_k_name");
    auto *memo = find<QLineEdit>(dlg, "Edit_memo");
    QCOMPARE(name->maxLength(), 100);
    QCOMPARE(memo->maxLength(), 200);
    const QString typed = QString(120, QChar(0x534E)); // 华 x 120
    name->setFocus();
    type_unicode(name, typed);
    QCOMPARE(name->text(), typed.left(100));
    QCOMPARE(QToolTip::text(), u8("名称不能超过100个字符，请重新录入！"));
    memo->setFocus();
    type_unicode(memo, QString(300, QLatin1Char('m')));
    QCOMPARE(memo->text().size(), 200);
    QCOMPARE(QToolTip::text(), u8("备注不能超过200个字符，请重新录入！"));
    for (QComboBox *b : dlg->findChildren<QComboBox *>())
        if (b->objectName().startsWith(QLatin1String("combox_")) && b->currentText().isEmpty())
            b->setCurrentIndex(0);
    QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_log->texts().last(), u8("保存成功！"));
    // The code made from the name takes what k_code varchar(50) holds.
    QCOMPARE(find<QLineEdit>(dlg, "Edit_k_code")->text(), pinyin_initials(typed.left(100)).left(50));
    // What the boxes showed is what both engines store.
    QCOMPARE(m_prog->scalar(QStringLiteral("select memo from zl_qy_gys where k_name=?"), { typed.left(100) }).toString(),
        QString(200, QLatin1Char('m')));
}

void TestMasterdataEngines::roleNameRequiredAndLimited()
{
    auto *w = new Tfrm_csys_role(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    auto *grid = w->DBGrid1;
    const int before = m_prog->scalar(QStringLiteral("select count(*) from csys_role")).toInt();

    // 增加 and 保存 with no name: refused before any statement.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_Action_add")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_Action_save")), Qt::LeftButton);
    QCOMPARE(m_log->texts().last(), u8("角色名称不能为空，请重新录入！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from csys_role")).toInt(), before);

    // The name cell takes what csys_role.name varchar(50) stores.
    const int row = grid->dataset()->rowCount() - 1;
    int col = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->isColumnVisible(c))
            col = c;
    // The first click makes the new row current (its role is loaded), the
    // double click then edits the name.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit *editor = gridtyping::open_cell_editor(grid, row, col);
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), 50);
    type_unicode(editor, QString(70, QChar(0x89D2))); // 角 x 70
    QCOMPARE(editor->text().size(), 50);
    QCOMPARE(QToolTip::text(), u8("角色名称不能超过50个字符，请重新录入！"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_Action_save")), Qt::LeftButton);
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from csys_role where name=?"), { QString(50, QChar(0x89D2)) })
                 .toInt(),
        1);
    w->close();
}

void TestMasterdataEngines::openingBalancesKeepTheirRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("add");      // a row with an opening balance and nothing else
    QTest::addColumn<QString>("balance");  // adds the opening balance of row ?
    QTest::addColumn<QString>("clear");    // takes it away again
    QTest::newRow("supplier") << "Tfrm_zl_qy_gys" << "zl_qy_gys"
                              << "insert into zl_qy_gys(qyid, k_code, k_name, wid) values (1, 'QC01', '期初供应商', 1)"
                              << "update zl_qy_gys set qc_rq='2025-01-01', qc_je=500 where autoid=?"
                              << "update zl_qy_gys set qc_je=0 where autoid=?";
    QTest::newRow("customer") << "Tfrm_zl_qy_kehu" << "zl_qy_kehu"
                              << "insert into zl_qy_kehu(qyid, k_code, k_name, wid) values (1, 'QC01', '期初客户', 1)"
                              << "update zl_qy_kehu set qc_rq='2025-01-01', qc_je=-0.01 where autoid=?"
                              << "update zl_qy_kehu set qc_je=0 where autoid=?";
    QTest::newRow("account") << "Tfrm_zl_zhanghu" << "zl_zhanghu"
                             << "insert into zl_zhanghu(name, kind, kmid, wid, bit_en) values ('期初账户', '现金类', 2, 1, 1)"
                             << "update zl_zhanghu set qc_rq='2025-01-01', qc_je=80.25 where autoid=?"
                             << "update zl_zhanghu set qc_je=0 where autoid=?";
    // Goods kept out of stock: opening stock makes no batch for them.
    QTest::newRow("goods") << "Tfrm_zl_hp" << "zl_hp"
                           << "insert into zl_hp(h_code, h_name, h_kindid, h_pid, h_jid, h_kmid, h_cbname, bit_sell, bit_en) "
                              "select 'QC01', '期初货品', h_kindid, h_pid, h_jid, h_kmid, h_cbname, 1, bit_en from zl_hp where autoid=1"
                           << "insert into jxc_kucun_csh(dh, rq, hid, ckid, hkid, h_sl, h_dj, h_je) values ('CSQC01', '2025-01-01', ?, 1, 1, 10, 50, 500)"
                           << "delete from jxc_kucun_csh where hid=?";
}

// A supplier, customer, account or goods with an opening balance is in use:
// 删除 (clicked on its row) shows the in-use text and keeps the row; without
// the balance it is deleted.
void TestMasterdataEngines::openingBalancesKeepTheirRows()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, add);
    QFETCH(QString, balance);
    QFETCH(QString, clear);
    db::Connection &c = m_prog->db();
    c.execute(add);
    const qlonglong id = c.scalar(QStringLiteral("select max(autoid) from %1").arg(table)).toLongLong();
    c.execute(balance, {id});
    auto count = [&] { return c.scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(); };

    QWidget *w = show_form<QWidget>(list, nullptr);
    QVERIFY(w);
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *del = w->findChild<QToolButton *>(QStringLiteral("tb_del"));
    QVERIFY(grid && del);
    auto clickRow = [&] {
        db::Dataset *ds = grid->dataset();
        ds->fetchAll();
        int row = -1;
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->value(r, QStringLiteral("autoid")).toLongLong() == id)
                row = r;
        QVERIFY(row >= 0);
        int col = 0;
        while (col < grid->columnCount() && !grid->isColumnVisible(col))
            ++col;
        const QModelIndex at = grid->model()->index(row, col);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        QTRY_COMPARE(ds->currentRow(), row);
    };
    clickRow();
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(del, Qt::LeftButton);
    QTRY_VERIFY(!m_log->texts().isEmpty());
    QCOMPARE(m_log->texts().last(), QStringLiteral("本数据已经使用，不能删除！"));
    QCOMPARE(count(), 1);

    c.execute(clear, {id});
    clickRow();
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(del, Qt::LeftButton);
    QTRY_COMPARE(count(), 0);
}

QTEST_MAIN(TestMasterdataEngines)
#include "tst_masterdata_engines.moc"
