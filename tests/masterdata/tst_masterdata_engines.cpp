// What must not depend on the engine (this program also runs on the
// PostgreSQL test server, ctest tst_masterdata_engines_pg): lists in key
// order after postings rewrote their rows, text boxes and cells limited to
// what their columns store, required names refused before any statement.
#include "MasterFixture.h"

#include "common/ChineseText.h"
#include "core/sysadmin/Tfrm_csys_role.h"
#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"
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

QTEST_MAIN(TestMasterdataEngines)
#include "tst_masterdata_engines.moc"
