// Suppliers, customers, staff and warehouses: the searchable list and its
// record dialog, against the demonstration set.
#include "MasterFixture.h"

#include "common/ChineseText.h"
#include "masterdata/MasterSupport.h"
#include "masterdata/PartnerForms.h"
#include "platform/ColumnSettingsDialog.h"
#include "platform/DataGrid.h"
#include "report/ReportRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace mdtest;

namespace {

// One row describes one master list and drives the data-driven tests, so a further list joins them
// by adding an entry. The strings are used as class names, SQL identifiers and widget names, so a
// misspelling shows up at run time and not when compiling.
struct Member
{
    const char *list;
    const char *editor;
    const char *table;
    const char *nameColumn;
    const char *codeColumn; // "" when the dialog has no code rule
    const char *nameFilter;
    const char *use;      // makes row '?' used, as the list's own check sees it
    const char *otherUse; // makes row '?' used by a document no listed check reads
};

// The update statements point the document row with the lowest autoid at the record under test, so
// they need at least one row in that table. The warehouse entry has an empty codeColumn, which
// makes the code check in the add test skip itself.
const Member kMembers[] = {
    {"Tfrm_zl_qy_gys", "Tfrm_zl_qy_gys_edit", "zl_qy_gys", "k_name", "k_code", "edit_k_name",
     "update jxc_cg_rk_zhu set kid=? where autoid=(select min(autoid) from jxc_cg_rk_zhu)",
     "update jxc_cg_yd_zhu set kid=? where autoid=(select min(autoid) from jxc_cg_yd_zhu)"},
    {"Tfrm_zl_qy_kehu", "Tfrm_zl_qy_kehu_edit", "zl_qy_kehu", "k_name", "k_code", "edit_k_name",
     "update jxc_xs_ck_zhu set kid=? where autoid=(select min(autoid) from jxc_xs_ck_zhu)",
     "update jxc_xs_yd_zhu set kid=? where autoid=(select min(autoid) from jxc_xs_yd_zhu)"},
    {"Tfrm_zl_yg", "Tfrm_zl_yg_edit", "zl_yg", "y_name", "y_code", "edit_y_name",
     "update jxc_kucun set sellid=? where autoid=(select min(autoid) from jxc_kucun)",
     "update jxc_xs_ck_mx set sellid=? where autoid=(select min(autoid) from jxc_xs_ck_mx)"},
    {"Tfrm_zl_ck", "Tfrm_zl_ck_edit", "zl_ck", "name", "", "edit_name",
     "update jxc_kucun set ckid=? where autoid=(select min(autoid) from jxc_kucun)",
     "update jxc_kc_db_mx set ckid=? where autoid=(select min(autoid) from jxc_kc_db_mx)"},
};

// The index is passed instead of the struct, so Member needs no metatype registration. The class
// name becomes the row tag, so a failure report tells which list broke.
void addMemberRows()
{
    QTest::addColumn<int>("member");
    for (int i = 0; i < int(std::size(kMembers)); ++i)
        QTest::newRow(kMembers[i].list) << i;
}

// Picks the first entry of every empty look-up box.
void fillLookups(RecordDialog *dlg)
{
    // Boxes that already show a value keep it, so defaults set by the dialog survive. Widgets
    // without the combox_ prefix are left alone.
    for (QComboBox *b : dlg->findChildren<QComboBox *>())
        if (b->objectName().startsWith(QLatin1String("combox_")) && b->currentText().isEmpty())
            b->setCurrentIndex(0);
}

// Returns the row number of the record, or -1 when the current selection does not hold it; the
// tests also use -1 as proof that a filter hid the record. The rows are fetched to the end first,
// because rowCount is the limit of the search.
int rowOf(db::Dataset *ds, const QString &id)
{
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        if (md::idOrZero(ds->value(r, QStringLiteral("autoid"))) == id)
            return r;
    return -1;
}

// Table and column names cannot be bound as SQL parameters, so they are put into the text, while
// the name itself is bound; that is what lets a value such as O'Neil pass. The result is an empty
// string when no record has the name, which the delete check relies on.
QString idOfName(Program &p, const Member &m, const QString &name)
{
    return p.scalar(QStringLiteral("select autoid from %1 where %2=?").arg(QLatin1String(m.table), QLatin1String(m.nameColumn)),
                    {name})
        .toString();
}

} // namespace

class TestMasterdataPartners : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per
    // row. Here that means four runs, one per entry of kMembers.
    void addFindModifyDisableDelete_data() { addMemberRows(); }
    void addFindModifyDisableDelete();
    void inUseAndSystemRowsAreKept_data() { addMemberRows(); }
    void inUseAndSystemRowsAreKept();
    void exportAndPrint_data() { addMemberRows(); }
    void exportAndPrint();
    void areaSelectsItsSubtree();
    void dialogChecksInOrder();
    void customerRightsHideCommands();
    void staffSaveAndNewKeepsLookups();
    void warehouseClearKeepsName();
    void columnSettingsOfEachList();
    void closedDialogLeavesTheListInFront();
    void supplierTypedWithKeys();

private:
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
    // Lives as long as the test object, unlike the two members above, which are made anew for each
    // run. Files of different rows share this directory, so their names must differ.
    QTemporaryDir m_tmp;
};

// Qt Test calls this before each test function and again before each data row, so a run starts
// with its own Program and message log. If the check at the end fails, the test function itself is
// not run.
void TestMasterdataPartners::init()
{
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    QVERIFY(m_prog->ok);
}

void TestMasterdataPartners::cleanup()
{
    // The program goes first, so the log still exists while the program is being torn down. This
    // is the reverse of the order in init.
    m_prog.reset();
    m_log.reset();
}

// Follows one record through its whole life. The steps depend on each other: the id found after
// adding is used to edit, filter and delete, and the name given while editing is the one looked
// for at the end.
void TestMasterdataPartners::addFindModifyDisableDelete()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];
    auto *list = show_form<MasterListForm>(QString::fromLatin1(m.list), nullptr);
    QVERIFY(list);
    QVERIFY(list->query()->isOpen());

    // Add: a quote in the name is stored as typed; the code comes from the name.
    list->Action_addExecute();
    auto *dlg = form_variable<RecordDialog>(QString::fromLatin1(m.editor));
    QVERIFY(dlg);
    // The look-ups must be filled before saving, because the dialog refuses an empty one before it
    // gets to the name; dialogChecksInOrder shows those refusals.
    fillLookups(dlg);
    const QString name = QStringLiteral("O'Neil 新户");
    dlg->setFieldText(QString::fromLatin1(m.nameColumn), name);
    QVERIFY(dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("保存成功！"));
    const QString id = idOfName(*m_prog, m, name);
    QVERIFY(!id.isEmpty());
    if (*m.codeColumn)
        QCOMPARE(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(QLatin1String(m.codeColumn), QLatin1String(m.table)),
                                {id}).toString(),
                 pinyin_initials(name));

    // Find: the filter matches the quote as typed.
    find<QLineEdit>(list, m.nameFilter)->setText(QStringLiteral("O'Neil"));
    list->Action_selectExecute();
    // Exactly one row is expected, so the demonstration set must not gain another record with
    // O'Neil in its name.
    QCOMPARE(list->query()->rowCount(), 1);

    // Modify and disable, through a dialog that stays on its record while the list moves.
    find<QLineEdit>(list, m.nameFilter)->clear();
    // The select is run again with the filter empty so that record 1 is back in the list too; the
    // next steps need both rows.
    list->Action_selectExecute();
    db::Dataset *ds = list->query();
    ds->setCurrentRow(rowOf(ds, id));
    list->Action_editExecute();
    dlg = form_variable<RecordDialog>(QString::fromLatin1(m.editor));
    QCOMPARE(dlg->recordId(), id);
    // The list now stands on record 1 while the dialog still shows the new record. A dialog that
    // saved to the list's current row would change record 1, which the later check on autoid=1
    // would catch.
    ds->setCurrentRow(rowOf(ds, QStringLiteral("1")));
    dlg->setFieldText(QString::fromLatin1(m.nameColumn), QStringLiteral("改过"));
    dlg->findChild<QCheckBox *>(QStringLiteral("chk_bit_en"))->setChecked(false);
    QVERIFY(dlg->Action_okExecute(false));
    QCOMPARE(idOfName(*m_prog, m, u8("改过")), id);
    QCOMPARE(m_prog->scalar(QStringLiteral("select bit_en from %1 where autoid=?").arg(QLatin1String(m.table)), {id}).toInt(), 0);
    QVERIFY(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=1").arg(QLatin1String(m.nameColumn), QLatin1String(m.table)))
                .toString() != u8("改过"));
    // The record was just disabled, so it must appear when the filter asks for 否 and be gone when
    // it asks for 是. Checking both sides shows that the filter really separates the two.
    find<QComboBox>(list, "combox_bit_en")->setCurrentText(u8("否"));
    list->Action_selectExecute();
    QVERIFY(rowOf(list->query(), id) >= 0);
    find<QComboBox>(list, "combox_bit_en")->setCurrentText(u8("是"));
    list->Action_selectExecute();
    QCOMPARE(rowOf(list->query(), id), -1);

    // Delete after confirmation.
    find<QComboBox>(list, "combox_bit_en")->setCurrentText(QString());
    list->Action_selectExecute();
    list->query()->setCurrentRow(rowOf(list->query(), id));
    // The answer has to be in place before the command runs, because the confirmation is asked
    // inside Action_delExecute.
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("执行成功！"));
    QVERIFY(idOfName(*m_prog, m, u8("改过")).isEmpty());
}

// Tries three deletes that must be refused: the system record with autoid 1, a record the list's
// own check finds in use, and one that is refused by the foreign keys. The user sees the same
// message in the last two cases.
void TestMasterdataPartners::inUseAndSystemRowsAreKept()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];
    const QString table = QString::fromLatin1(m.table);
    auto *list = show_form<MasterListForm>(QString::fromLatin1(m.list), nullptr);
    db::Dataset *ds = list->query();

    ds->setCurrentRow(rowOf(ds, QStringLiteral("1")));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("本数据是系统数据，不能删除！"));

    // Used as the list's check sees it, and used by another kind of document
    // (the database's foreign keys refuse that delete).
    int n = 0;
    for (const char *use : {m.use, m.otherUse}) {
        // The id "0" asks for a new record, and the call gives back the id it received. Going past
        // the dialog lets the test set the name alone; the counter makes the names 在用1 and 在用2, so
        // the two records stay distinct.
        const QString id = md::saveRecord(table, QStringLiteral("0"),
                                          {{QString::fromLatin1(m.nameColumn), QStringLiteral("在用%1").arg(++n)}});
        // Exactly one document row must change. A count of 0 would mean the document table is
        // empty and the record is not in use, so the refusal below would prove nothing.
        QCOMPARE(m_prog->db().execute(QString::fromLatin1(use), {id}), 1);
        // The record was written behind the list's back, so the list must select again before
        // rowOf can find it.
        list->Action_selectExecute();
        ds->setCurrentRow(rowOf(ds, id));
        QVERIFY(ds->currentRow() >= 0);
        m_log->setAnswers(QStringLiteral("yes"));
        list->Action_delExecute();
        QCOMPARE(m_log->texts().last(), u8("本数据已经使用，不能删除！"));
        // The message alone does not prove the refusal, so the row is counted in the database as
        // well.
        QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(), 1);
    }
}

void TestMasterdataPartners::exportAndPrint()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];
    auto *list = show_form<MasterListForm>(QString::fromLatin1(m.list), nullptr);
    QVERIFY(list->query()->rowCount() > 0);
    // Sets where the export goes; the command is expected to return the same path. The table name
    // keeps the files of the four rows apart in the shared directory.
    m_prog->exportPath = m_tmp.filePath(QString::fromLatin1(m.table) + QStringLiteral(".xlsx"));
    QCOMPARE(list->Action_excelExecute(), m_prog->exportPath);
    QFile x(m_prog->exportPath);
    QVERIFY(x.open(QIODevice::ReadOnly));
    // An .xlsx file is a ZIP archive, and those begin with the letters PK. This shows that a real
    // workbook container was written, not what its cells hold.
    QCOMPARE(x.read(2), QByteArray("PK"));

    QVERIFY(QFile::exists(list->report()->templateFile()));
    const QString pdf = m_tmp.filePath(QString::fromLatin1(m.table) + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file lets the whole print path run without a printer; the signature %PDF
    // at the start of the file shows that output was produced.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(list->printTo(&printer));
    QFile p(pdf);
    QVERIFY(p.open(QIODevice::ReadOnly));
    QCOMPARE(p.read(4), QByteArray("%PDF"));
}

void TestMasterdataPartners::areaSelectsItsSubtree()
{
    // The area 9001 selects itself and 9001001 below it, never 8009001 (whose code ends alike).
    db::Connection &c = m_prog->db();
    const QStringList codes = {QStringLiteral("9001"), QStringLiteral("9001001"), QStringLiteral("8009001")};
    // The area must be inserted before its supplier and customer, since both take qyid by
    // selecting the area with that code. The areas are inserted with pid 0, so 9001001 being
    // expected under 9001 rests on how its code begins.
    for (const QString &code : codes) {
        c.execute(QStringLiteral("insert into zl_qy(pid, code, name) values (0, ?, ?)"), {code, QString(QStringLiteral("区") + code)});
        c.execute(QStringLiteral("insert into zl_qy_gys(qyid, k_code, k_name, kmid, kmid_yf, wid) "
                                 "select autoid, ?, ?, 6, 4, 1 from zl_qy where code=?"),
                  {QString(QStringLiteral("G") + code), QString(QStringLiteral("户") + code), code});
        c.execute(QStringLiteral("insert into zl_qy_kehu(qyid, k_code, k_name, kmid, kmid_yf, wid) "
                                 "select autoid, ?, ?, 3, 7, 1 from zl_qy where code=?"),
                  {QString(QStringLiteral("K") + code), QString(QStringLiteral("户") + code), code});
    }
    for (const char *cls : {"Tfrm_zl_qy_gys", "Tfrm_zl_qy_kehu"}) {
        auto *list = show_form<MasterListForm>(QString::fromLatin1(cls), nullptr);
        QTreeWidget *tree = list->TreeView1;
        // The dash ends the code, so 9001- matches the node of 9001 but not 9001001-, and 8009001-
        // fails because the match is at the start. The search is recursive because nodes can be
        // nested.
        const QList<QTreeWidgetItem *> nodes = tree->findItems(QStringLiteral("9001-"), Qt::MatchStartsWith | Qt::MatchRecursive);
        QCOMPARE(nodes.size(), 1);
        // Choosing the node is enough: no select command is called afterwards. The node must both
        // set the area box of the filter and refresh the list.
        tree->setCurrentItem(nodes.first());
        QCOMPARE(find<QComboBox>(list, "combox_qyid")->currentText(), u8("9001-区9001"));
        QStringList names;
        db::Dataset *ds = list->query();
        ds->fetchAll();
        for (int r = 0; r < ds->rowCount(); ++r)
            names << ds->value(r, QStringLiteral("k_name")).toString();
        // Sorting takes the list's own row order out of the comparison. 户9001 comes first because
        // it is the beginning of 户9001001.
        names.sort();
        QCOMPARE(names, (QStringList{u8("户9001"), u8("户9001001")}));
    }
}

// Saves a new, untouched dialog of each kind and compares the first complaint. A change to the
// order of a dialog's checks, or to its default values, changes which message comes first.
void TestMasterdataPartners::dialogChecksInOrder()
{
    struct Case { const char *list, *editor, *first; };
    const Case cases[] = {
        {"Tfrm_zl_qy_gys", "Tfrm_zl_qy_gys_edit", "应付科目不正确，请重新选择！"},
        {"Tfrm_zl_qy_kehu", "Tfrm_zl_qy_kehu_edit", "区域名称不正确，请重新选择！"},
        {"Tfrm_zl_yg", "Tfrm_zl_yg_edit", "网点名称不正确，请重新选择！"},
        {"Tfrm_zl_ck", "Tfrm_zl_ck_edit", "网点名称不正确，请重新选择！"},
    };
    for (const Case &k : cases) {
        auto *list = show_form<MasterListForm>(QString::fromLatin1(k.list), nullptr);
        list->Action_addExecute();
        auto *dlg = form_variable<RecordDialog>(QString::fromLatin1(k.editor));
        QVERIFY(!dlg->Action_okExecute(false));
        QCOMPARE(m_log->texts().last(), u8(k.first));
        // The record id is still 0, so the refused save has not turned the dialog into one for a
        // stored record.
        QCOMPARE(dlg->recordId(), QStringLiteral("0"));
    }
    // The name comes last: everything else filled, the name refused.
    auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_yg_edit"));
    fillLookups(dlg);
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("名称不能为空,请重新录入！"));
}

void TestMasterdataPartners::customerRightsHideCommands()
{
    // The rights are global flags, so they are set to a known state first and then two are taken
    // away. This has to happen before show_form, so that the list finds them when it opens.
    set_all_rights(true);
    right_print = false;
    right_del = false;
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_kehu"), nullptr);
    // isVisibleTo asks whether the button would show if the list did, so the result does not
    // depend on the window being on screen. Menu entries carry their own visible flag and are
    // asked directly.
    QVERIFY(!list->tb_print->isVisibleTo(list));
    QVERIFY(!list->N_print->isVisible());
    QVERIFY(list->N_prieve->isVisible());
    QVERIFY(!list->tb_del->isVisibleTo(list));
    QVERIFY(!list->N_del->isVisible());
    QVERIFY(list->tb_add->isVisibleTo(list));
    // Staff follow the flags like the goods list; suppliers and warehouses apply none.
    right_colset = false;
    auto *yg = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_yg"), nullptr);
    QVERIFY(!yg->tb_print->isVisibleTo(yg));
    QVERIFY(!yg->tb_del->isVisibleTo(yg));
    QVERIFY(!yg->tb_colset->isVisibleTo(yg));
    QVERIFY(yg->tb_excel->isVisibleTo(yg));
    // The print and delete rights are still off from above, yet both buttons must show, which
    // proves that these two lists do not apply the flags.
    for (const char *cls : {"Tfrm_zl_qy_gys", "Tfrm_zl_ck"}) {
        auto *list = show_form<MasterListForm>(QString::fromLatin1(cls), nullptr);
        QVERIFY2(list->tb_print->isVisibleTo(list), cls);
        QVERIFY2(list->tb_del->isVisibleTo(list), cls);
    }
}

void TestMasterdataPartners::staffSaveAndNewKeepsLookups()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_yg"), nullptr);
    list->Action_addExecute();
    auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_yg_edit"));
    QVERIFY(dlg->findChild<QCheckBox *>(QStringLiteral("chk_bit_en"))->isChecked());
    fillLookups(dlg);
    dlg->setFieldText(QStringLiteral("y_name"), QStringLiteral("张三"));
    dlg->setFieldText(QStringLiteral("y_brith"), QStringLiteral("1990-05-06"));
    dlg->setFieldText(QStringLiteral("y_gz"), QStringLiteral("3500.5"));
    QCOMPARE(dlg->BitBtn3->text(), u8("新增保存[&X]"));
    // This button saves and then offers an empty record in the same dialog: the id returns to 0
    // and the name is cleared, while the look-ups stay for the next person.
    dlg->BitBtn3->click();
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->recordId(), QStringLiteral("0"));
    QVERIFY(dlg->fieldText(QStringLiteral("y_name")).isEmpty());
    QVERIFY(!find<QComboBox>(dlg, "combox_y_wid")->currentText().isEmpty());
    QCOMPARE(m_prog->scalar(QStringLiteral("select y_brith from zl_yg where y_name='张三'")).toString(), QStringLiteral("1990-05-06"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select y_gz from zl_yg where y_name='张三'")).toDouble(), 3500.5);
    QCOMPARE(m_prog->scalar(QStringLiteral("select y_code from zl_yg where y_name='张三'")).toString(), QStringLiteral("zs"));
    // The second person is a new row, not the first one again.
    dlg->setFieldText(QStringLiteral("y_name"), QStringLiteral("李四"));
    dlg->BitBtn1->click();
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_yg where y_name in ('张三', '李四')")).toInt(), 2);
}

void TestMasterdataPartners::warehouseClearKeepsName()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_ck"), nullptr);
    find<QLineEdit>(list, "edit_name")->setText(QStringLiteral("总"));
    // The boxes are given values first, so that finding them empty afterwards shows the command
    // cleared them. The name filter is the one that must survive.
    find<QComboBox>(list, "combox_wid")->setCurrentIndex(0);
    find<QComboBox>(list, "combox_bit_en")->setCurrentText(u8("是"));
    list->Action_chongluExecute();
    QCOMPARE(find<QLineEdit>(list, "edit_name")->text(), u8("总"));
    QVERIFY(find<QComboBox>(list, "combox_wid")->currentText().isEmpty());
    QVERIFY(find<QComboBox>(list, "combox_bit_en")->currentText().isEmpty());
    QVERIFY(list->tb_print->menu());
    // The warehouse list has no column settings button, so the pointer is null; code shared by the
    // lists must test it before use. The column settings test leaves this list out accordingly.
    QVERIFY(!list->tb_colset);
}

void TestMasterdataPartners::columnSettingsOfEachList()
{
    const struct { const char *list, *dialog, *file; } lists[] = {
        {"Tfrm_zl_qy_gys", "Tfrm_zl_qy_gys_set", "zl_qy_gys"},
        {"Tfrm_zl_qy_kehu", "Tfrm_zl_qy_kehu_set", "zl_qy_kehu"},
        {"Tfrm_zl_yg", "Tfrm_zl_yg_set", "zl_yg"}};
    for (const auto &l : lists) {
        auto *list = show_form<MasterListForm>(QString::fromLatin1(l.list), nullptr);
        // The caller owns the dialog that createColumnSettings returns, so it is held in a
        // unique_ptr and freed at the end of the pass.
        std::unique_ptr<ColumnSettingsDialog> set(list->createColumnSettings());
        QVERIFY2(set, l.list);
        QCOMPARE(set->metaObject()->className(), l.dialog);
        // The grid has to be filled before item(0, 1) is used. That cell holds the title of the
        // first column, which save must carry both to the open list and to the settings file.
        set->fill();
        set->stringGrid()->item(0, 1)->setText(QStringLiteral("第一列"));
        QVERIFY(set->save());
        QCOMPARE(list->DBGridEh1->columnTitle(0), u8("第一列"));
        QFile f(m_prog->dir() + QStringLiteral("/set/%1.ini").arg(QLatin1String(l.file)));
        QVERIFY2(f.open(QIODevice::ReadOnly), l.file);
        QVERIFY(QString::fromUtf8(f.readAll()).contains(u8("第一列")));
    }
}

// The record dialog is a window of the main window's area: when it closes,
// the list it came from is in front again, not the navigation panel.
void TestMasterdataPartners::closedDialogLeavesTheListInFront()
{
    auto *area = frm_main->findChild<QMdiArea *>();
    QVERIFY(area);
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_kehu"), nullptr);
    QVERIFY(list);
    // A form shown in the main window's area is wrapped in a frame, and it is the frame that the
    // area reports as active, so the comparisons are made with the frame.
    QMdiSubWindow *listFrame = qobject_cast<QMdiSubWindow *>(list->parentWidget());
    QVERIFY(listFrame);
    QCOMPARE(area->activeSubWindow(), listFrame);
    // Both ways of leaving the dialog are tried. The second pass opens a new dialog, so the first
    // must be completely gone by then.
    for (const char *button : {"BitBtn2", "Escape"}) {
        QTest::mouseClick(list->tb_add, Qt::LeftButton);
        auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_qy_kehu_edit"));
        QVERIFY(dlg);
        QCOMPARE(area->activeSubWindow()->widget(), dlg);
        // The QPointer turns null when the frame is destroyed, which makes its end visible. No
        // event loop runs here, so the deferred deletions are delivered by hand below, in up to
        // five rounds, since deleting the dialog can post the deletion of its frame.
        QPointer<QMdiSubWindow> dlgFrame = area->activeSubWindow();
        if (qstrcmp(button, "Escape") == 0)
            QTest::keyClick(dlg, Qt::Key_Escape);
        else
            QTest::mouseClick(dlg->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        // The dialog frees itself, then its frame goes.
        for (int i = 0; i < 5 && dlgFrame; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlgFrame);
        QVERIFY(!form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_qy_kehu_edit")));
        QCOMPARE(area->activeSubWindow(), listFrame);
        // In stacking order the topmost window comes last, so this checks that the list is really
        // in front and not merely active.
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).constLast(), listFrame);
    }
}

// A supplier entered from the keyboard only: each look-up box takes the
// typed key (a code, a name or part of one) and shows the item holding it;
// Backspace edits the key; Enter goes from box to box.
static void typeKeys(const QString &text)
{
    // One key event per character (Chinese too) into the focus widget.
    for (const QChar ch : text) {
        // The character travels as the text of the event, because a Chinese character has no key
        // code of its own. The focus widget is asked for again at each event, so the input follows
        // the focus if it moves.
        QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TestMasterdataPartners::supplierTypedWithKeys()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_qy_gys"), nullptr);
    QVERIFY(list);
    QTest::mouseClick(list->tb_add, Qt::LeftButton);
    auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_qy_gys_edit"));
    QVERIFY(dlg);
    // Keyboard focus belongs to the active window; without this, focusWidget could be null and the
    // hasFocus checks below could fail.
    QApplication::setActiveWindow(dlg->window());
    auto *area = find<QComboBox>(dlg, "combox_qyid");
    auto *payable = find<QComboBox>(dlg, "combox_kmid");
    auto *prepaid = find<QComboBox>(dlg, "combox_kmid_yf");
    auto *outlet = find<QComboBox>(dlg, "combox_wid");
    auto *name = find<QLineEdit>(dlg, "Edit_k_name");
    QVERIFY(area && payable && prepaid && outlet && name);

    QTest::mouseClick(area->lineEdit(), Qt::LeftButton);
    // An editable box may hold the focus itself or leave it to its inner line edit, so either is
    // accepted. The check is repeated for a while because focus changes can arrive late.
    QTRY_VERIFY(area->hasFocus() || area->lineEdit()->hasFocus());
    typeKeys(QStringLiteral("华东"));
    QCOMPARE(area->currentText(), u8("1002-华东"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(name->hasFocus());
    typeKeys(QStringLiteral("键盘供应商"));

    // 应付科目: a part of the name, then the code typed over it.
    QTest::mouseClick(payable->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(payable->hasFocus() || payable->lineEdit()->hasFocus());
    typeKeys(QStringLiteral("应付"));
    QCOMPARE(payable->currentText(), u8("2202 应付账款"));
    // The box shows the whole item, but Backspace shortens the typed key. Two strokes remove 应付;
    // then 22 gives 2202, adding 03 makes the key 2203, and two more strokes with 02 lead back to
    // 2202.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("22"));
    QCOMPARE(payable->currentText(), u8("2202 应付账款")); // starts with 22, before 2203
    typeKeys(QStringLiteral("03"));
    QCOMPARE(payable->currentText(), u8("2203 预收账款"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    typeKeys(QStringLiteral("02"));
    QCOMPARE(payable->currentText(), u8("2202 应付账款"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(prepaid->hasFocus() || prepaid->lineEdit()->hasFocus());
    typeKeys(QStringLiteral("预付"));
    QCOMPARE(prepaid->currentText(), u8("1123 预付账款"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(outlet->hasFocus() || outlet->lineEdit()->hasFocus());
    // The outlet is chosen with the arrow key instead of a typed key; whichever entry comes up
    // will do, as long as the box is not empty.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(!outlet->currentText().isEmpty());

    QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_log->texts().last(), u8("保存成功！"));
    const QString id = m_prog->scalar(QStringLiteral("select autoid from zl_qy_gys where k_name=?"), {u8("键盘供应商")}).toString();
    QVERIFY(!id.isEmpty());
    // The supplier row stores ids, so the joins translate them back into what was chosen on
    // screen. Checking 2202 through kmid and 1123 through kmid_yf would also reveal the two
    // accounts being swapped.
    QCOMPARE(m_prog->scalar(QStringLiteral("select QY.caption from zl_qy QY, zl_qy_gys K where QY.autoid=K.qyid and K.autoid=?"), {id})
                 .toString(),
             u8("1002-华东"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select C.code from czl_km C, zl_qy_gys K where C.autoid=K.kmid and K.autoid=?"), {id})
                 .toString(),
             QStringLiteral("2202"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select C.code from czl_km C, zl_qy_gys K where C.autoid=K.kmid_yf and K.autoid=?"), {id})
                 .toString(),
             QStringLiteral("1123"));
}

// Creates the QApplication the widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMasterdataPartners)
#include "tst_masterdata_partners.moc"
