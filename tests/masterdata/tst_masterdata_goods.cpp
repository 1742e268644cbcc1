// Goods list, goods record dialog with units and attributes, the goods
// picker and its call-back into a document editor, menu and navigation,
// shipped templates; against the demonstration set.
#include "MasterFixture.h"

#include "common/ChineseText.h"
#include "core/MenuTable.h"
#include "core/Tfrm_daohang.h"
#include "masterdata/GoodsForms.h"
#include "masterdata/GoodsPickTarget.h"
#include "masterdata/ListTemplates.h"
#include "masterdata/MasterSupport.h"
#include "platform/DataGrid.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace mdtest;

namespace {

// A goods document editor as the document subsystems will have it.
class TestPickEditor : public QWidget, public GoodsPickTarget
{
    Q_OBJECT
public:
    explicit TestPickEditor(QWidget *owner) : QWidget(owner) { resize(300, 200); }
    // Counts the call before asking for the goods, so a test can tell a picker that never called
    // back from one that called with nothing picked. When picked_goods returns false, line keeps
    // what it held, which for a new editor is an empty PickedGoods.
    void Action_zl_hp_fill_xuanzeExecute(QObject *sender) override
    {
        ++calls;
        senderName = sender ? sender->objectName() : QString();
        PickedGoods g;
        if (picked_goods(&g, this))
            line = g;
    }
    // Holds the last successful pick; an empty h_code is how the tests see that nothing was
    // filled.
    PickedGoods line;
    int calls = 0;
    // Object name of the widget handed over as sender, or empty when the sender is null.
    QString senderName;
};

// Form names under which init registers TestPickEditor and cleanup removes it. The tests pair the
// first with the kind 采购入库 and the second with 销售出库, so the picker's choice of editor by kind can
// be checked.
const char *const kReceipt = "Tfrm_jxc_cg_rk_zhu";
const char *const kShipment = "Tfrm_jxc_xs_ck_zhu";

// Finds the row whose autoid, as text, equals id, or -1 when there is none. A row number holds
// only until the dataset is read again, so callers look it up right before setCurrentRow.
int rowOf(db::Dataset *ds, const QString &id)
{
    // The loop runs to rowCount, so the remaining rows are fetched first; otherwise a goods far
    // down the list could be missed.
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        if (md::idOrZero(ds->value(r, QStringLiteral("autoid"))) == id)
            return r;
    return -1;
}

// Fills the required boxes of a goods dialog.
void fillGoods(RecordDialog *dlg, const QString &name, const QString &model)
{
    // The first entry of each box is chosen by position, so the tests don't depend on the names
    // the demonstration set uses for kinds, brands and accounts.
    for (const char *box : {"combox_h_kind", "combox_h_pinpai", "combox_h_km"})
        dlg->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(0);
    // h_code is left alone on purpose: the goods dialog makes it from the name, while the picker's
    // dialog refuses to save without it. Callers that want a given code set it afterwards.
    dlg->setFieldText(QStringLiteral("h_jid"), QStringLiteral("个"));
    dlg->setFieldText(QStringLiteral("h_name"), name);
    // An empty model is allowed here; dialogRefusals passes one to provoke the refusal for 型号.
    dlg->setFieldText(QStringLiteral("h_xh"), model);
}

// Screenshots go to ZQ_SCREENSHOT_DIR when it is set.
QString shotPath(const QString &name)
{
    // An unset variable reads as an empty string, which selects the temporary directory. With the
    // variable set to /shots, zq-goods-list.png becomes /shots/zq-goods-list.png.
    const QString dir = QString::fromLocal8Bit(qgetenv("ZQ_SCREENSHOT_DIR"));
    return (dir.isEmpty() ? QDir::tempPath() : dir) + QLatin1Char('/') + name;
}

} // namespace

// Drives the goods windows as a clerk would and checks three things after each step: the last text
// in the message log, the state of the form, and what a direct query finds in the tables. Forms
// are opened by name with show_form, their dialogs are looked up by name with form_variable, and
// each test function or data row runs between its own init and cleanup.
class TestMasterdataGoods : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultTemplatesAreShipped();
    void addsGoodsOfEachUnitKind_data();
    void addsGoodsOfEachUnitKind();
    void saveAndNewStartsAFreshGoods();
    void dialogRefusals();
    void deleteKeepsGoodsInUse();
    void exportAndPrintTheGoodsList();
    void rightsOfTheGoodsList();
    void pickerFindsAndFills_data();
    void pickerFindsAndFills();
    void pickerWithEmptyListOrClosedEditor();
    void pickerDialogNeedsCode();
    void columnSettingsSharedWithPicker();
    void shippedLayoutsMatchTheLists();
    void menuAndNavigationOpenWindows();
    void screenshots();
    void attributesGoTogetherOrNotAtAll();
    void listAndDialogShowChargedStockValues();

private:
    // Declared before m_prog, so that if both are destroyed with the object the program goes
    // first, the same order that cleanup uses.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestMasterdataGoods::init()
{
    // The log is made before the program and outlives it, so messages shown while the program
    // starts or shuts down have somewhere to go.
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    // A failure here returns from init, and Qt Test then skips the test function instead of
    // running it against a program that didn't start.
    QVERIFY(m_prog->ok);
    // Both names get the same class, so the picker tests can open two editors at once and tell
    // them apart by the name they were opened under.
    register_form<TestPickEditor>(QString::fromLatin1(kReceipt));
    register_form<TestPickEditor>(QString::fromLatin1(kShipment));
}

void TestMasterdataGoods::cleanup()
{
    // The program is taken down while the editor names are still registered and the log still
    // exists; only then are those removed.
    m_prog.reset();
    FormRegistry::instance().remove(QString::fromLatin1(kReceipt));
    FormRegistry::instance().remove(QString::fromLatin1(kShipment));
    m_log.reset();
}

void TestMasterdataGoods::defaultTemplatesAreShipped()
{
    // ZQ_WRITE_TEMPLATES=1 rewrites the shipped files from the makers.
    const bool write = qEnvironmentVariableIsSet("ZQ_WRITE_TEMPLATES");
    // Each entry pairs a template's file name with the description it is made from, so a newly
    // added report is checked here without a change to this test.
    for (const auto &[name, desc] : masterdata_report_descs()) {
        const report::ReportTemplate tpl = report::makeDefaultTemplate(desc);
        const QString path = QStringLiteral(ZQ_SOURCE_DIR "/dist-files/rep/") + name;
        // The file is written before it is read back below, so a run with the variable set
        // refreshes the files and then compares them with what was just saved.
        if (write)
            QVERIFY(tpl.save(path));
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        // The comparison is byte for byte: a change to a description or to the template maker
        // fails here until the shipped files are rewritten.
        QCOMPARE(f.readAll(), tpl.toXml());
    }
}

void TestMasterdataGoods::addsGoodsOfEachUnitKind_data()
{
    // kind is the text chosen in the dialog, ratio what is typed into Edit_bv, and stored the
    // value expected in zl_hp_hj.bv.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<double>("stored");
    QTest::newRow("fixed") << u8("固定比例") << QStringLiteral("12") << 12.0;
    QTest::newRow("floating") << u8("浮动比例") << QStringLiteral("2.5") << 2.5;
    // The typed 6 must not survive: a unit of the kind 无比例关系 is stored with ratio 1, whatever the
    // box says.
    QTest::newRow("none") << u8("无比例关系") << QStringLiteral("6") << 1.0;
}

// Runs one goods through its life in the dialog for each kind of unit: saved as new, opened again
// through the list, given a unit and an attribute, then stripped of both. Later steps need the id
// that the first save produced.
void TestMasterdataGoods::addsGoodsOfEachUnitKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, ratio);
    QFETCH(double, stored);
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    list->Action_addExecute();
    auto *dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    QVERIFY(dlg);
    QVERIFY(dlg->findChild<QCheckBox *>(QStringLiteral("chk_bit_en"))->isChecked());
    // The kind is part of the name, so the data rows yield different names and different codes
    // made from them.
    const QString name = u8("测试货品") + kind;
    // The apostrophe in the model shows that the text reaches the table unchanged; it would end a
    // string literal early if it were pasted into a statement.
    fillGoods(dlg, name, QStringLiteral("X'1"));
    QVERIFY(dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("保存成功！"));
    const QString id = m_prog->scalar(QStringLiteral("select autoid from zl_hp where h_name=?"), {name}).toString();
    QVERIFY(!id.isEmpty());
    // No code was typed, so both the code and the search text h_pym must have been made from the
    // name's pinyin initials.
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_code from zl_hp where autoid=?"), {id}).toString(), pinyin_initials(name));
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_pym from zl_hp where autoid=?"), {id}).toString(), pinyin_initials(name));
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_xh from zl_hp where autoid=?"), {id}).toString(), QStringLiteral("X'1"));
    // The list's dialog also fills h_kjid with the basic unit. pickerDialogNeedsCode checks the
    // opposite for the picker's dialog, which leaves h_kjid null.
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_kjid from zl_hp where autoid=?"), {id}),
             m_prog->scalar(QStringLiteral("select h_jid from zl_hp where autoid=?"), {id}));

    // Units and attributes through 修改 on the new goods.
    db::Dataset *ds = list->query();
    // 修改 opens the current row, so the new goods has to be made current first; the id shown in the
    // dialog confirms that the right one was opened.
    ds->setCurrentRow(rowOf(ds, id));
    list->Action_editExecute();
    dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    QCOMPARE(dlg->Edit_h_autoid->text(), id);
    dlg->Button1Click();
    dlg->combox_hjname->setCurrentText(QStringLiteral("箱"));
    dlg->dbcombox_kind->setCurrentText(kind);
    dlg->chk_hj_bit_cg->setChecked(true);
    // Only the kinds that use a ratio can refuse 0; 无比例关系 ignores the box, so the refusal isn't
    // tried for it.
    if (kind != u8("无比例关系")) {
        // A ratio of 0 is the dialog's own failure with the reason, captioned 提示.
        dlg->Edit_bv->setText(QStringLiteral("0"));
        QVERIFY(!dlg->Button3Click());
        QCOMPARE(m_log->messages().last().caption, u8("提示"));
        QCOMPARE(m_log->texts().last(), u8("多计量单位保存失败！（原因：换算比率必须大于0）"));
    }
    dlg->Edit_bv->setText(ratio);
    // Same unit and kind as in the refused try, now with the ratio of the data row: only Edit_bv
    // was changed, so the ratio alone decided the refusal.
    QVERIFY(dlg->Button3Click());
    QCOMPARE(m_log->texts().last(), u8("多计量单位保存成功！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select kind from zl_hp_hj where hid=?"), {id}).toString(), kind);
    QCOMPARE(m_prog->scalar(QStringLiteral("select bv from zl_hp_hj where hid=?"), {id}).toDouble(), stored);
    // The dialog's unit list is the shared dataset in DM_ZL. One row means that the save refreshed
    // it and that the refused try with ratio 0 left nothing behind.
    QCOMPARE(DM_ZL->adoq_zl_hj.rowCount(), 1);

    // DBGridEh_hk1 lists the attributes on offer and DBGridEh_hp_hk those the goods has. In both,
    // column 1 carries the tick that SpeedButton2 (add) and SpeedButton1 (remove) act on.
    dlg->DBGridEh_hk1->item(0, 1)->setCheckState(Qt::Checked);
    dlg->SpeedButton2Click();
    dlg->DBGridEh_hk1->item(0, 1)->setCheckState(Qt::Checked);
    dlg->SpeedButton2Click(); // an attribute is added once
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), {id}).toInt(), 1);
    QCOMPARE(dlg->DBGridEh_hp_hk->rowCount(), 1);
    // The tick is gone after adding, even though the second try added no row.
    QCOMPARE(dlg->DBGridEh_hk1->item(0, 1)->checkState(), Qt::Unchecked);
    dlg->DBGridEh_hp_hk->item(0, 1)->setCheckState(Qt::Checked);
    dlg->SpeedButton1Click();
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), {id}).toInt(), 0);

    // Button2Click deletes the unit that is current in the shared dataset, and the answer must be
    // queued before the call because the question is asked inside it.
    DM_ZL->adoq_zl_hj.setCurrentRow(0);
    m_log->setAnswers(QStringLiteral("yes"));
    dlg->Button2Click();
    QCOMPARE(m_log->messages().last().text, u8("真的要删除:箱 吗?"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hj where hid=?"), {id}).toInt(), 0);
}

// Checks that saving with BitBtn3 leaves a dialog that belongs to no goods yet: units and
// attributes are refused until the next save, and neither the goods opened earlier nor the one
// just saved receives any.
void TestMasterdataGoods::saveAndNewStartsAFreshGoods()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    // Open on an existing goods first, so a stale id would show.
    list->query()->setCurrentRow(0);
    const QString oldId = md::idOrZero(list->query()->field(QStringLiteral("autoid")));
    // The older goods may already have units, so the check at the end compares with this count
    // rather than with zero.
    const int oldUnits = m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hj where hid=?"), {oldId}).toInt();
    list->Action_addExecute();
    auto *dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    fillGoods(dlg, QStringLiteral("甲货"), QStringLiteral("A"));
    dlg->BitBtn3->click();
    QVERIFY(dlg->isVisible());
    // Id 0 stands for a goods not yet saved. The name is emptied while the basic unit 个 is carried
    // over to the next goods.
    QCOMPARE(dlg->Edit_h_autoid->text(), QStringLiteral("0"));
    QVERIFY(dlg->fieldText(QStringLiteral("h_name")).isEmpty());
    QCOMPARE(dlg->fieldText(QStringLiteral("h_jid")), u8("个"));
    // No unit or attribute can go to any goods before the new one is saved.
    dlg->combox_hjname->setCurrentText(QStringLiteral("箱"));
    dlg->Edit_bv->setText(QStringLiteral("10"));
    // Unit and ratio are both filled in, so the missing goods id is the one reason left for the
    // refusal.
    QVERIFY(!dlg->Button3Click());
    QCOMPARE(m_log->texts().last(), u8("请先保存货品资料后在设置多计量单位！"));
    dlg->DBGridEh_hk1->item(0, 1)->setCheckState(Qt::Checked);
    dlg->SpeedButton2Click();
    QCOMPARE(m_log->texts().last(), u8("货品资料没保存或请重新选择货品资料后操作！"));
    fillGoods(dlg, QStringLiteral("乙货"), QStringLiteral("B"));
    QVERIFY(dlg->Action_okExecute(false));
    // Both names are present, so BitBtn3 really saved the first goods and the second save inserted
    // another instead of overwriting it.
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp where h_name in ('甲货','乙货')")).toInt(), 2);
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hj where hid=?"), {oldId}).toInt(), oldUnits);
    const QString firstId = m_prog->scalar(QStringLiteral("select autoid from zl_hp where h_name='甲货'")).toString();
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hj where hid=?"), {firstId}).toInt(), 0);
}

// Walks one dialog through its refusals in the order it checks them, mending one field at a time,
// so each message can only come from the next check. The dialog stays open throughout and must
// still be able to save at the end.
void TestMasterdataGoods::dialogRefusals()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    list->Action_addExecute();
    auto *dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    // Each refusal takes the clerk to the box it names, from any page.
    auto refusedIn = [dlg](const char *box) {
        QWidget *named = dlg->findChild<QWidget *>(QString::fromLatin1(box));
        QWidget *f = dlg->window()->focusWidget();
        return named && named->isVisible() && f && (f == named || named->isAncestorOf(f));
    };
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("类别不能为空,请选择！"));
    // Tried repeatedly, because the focus may arrive only after events have been processed.
    QTRY_VERIFY(refusedIn("combox_h_kind"));
    fillGoods(dlg, QStringLiteral("丙货"), QString());
    auto *pages = dlg->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // Starts from the last page, so the refusal must turn back to page 0 to show the model box.
    pages->setCurrentIndex(pages->count() - 1);
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("型号不能为空,请重新录入！"));
    QTRY_VERIFY(refusedIn("Edit_h_xh"));
    QCOMPARE(pages->currentIndex(), 0);
    // The code is already made from the name although the save was refused: 丙货 gives b and h,
    // hence bh.
    QCOMPARE(dlg->fieldText(QStringLiteral("h_code")), QStringLiteral("bh"));
    dlg->setFieldText(QStringLiteral("h_xh"), QStringLiteral("C"));
    // A text that is no cost method; the dialog must compare the entry with the methods it knows
    // rather than store what was typed.
    dlg->setFieldText(QStringLiteral("h_cbname"), QStringLiteral("随便"));
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("请重新选成本方法！"));
    dlg->setFieldText(QStringLiteral("h_cbname"), u8("月均加权法"));
    // A code that certainly exists, so the insert meets the duplicate rule whatever the
    // demonstration set contains.
    const QString taken = m_prog->scalar(QStringLiteral("select min(h_code) from zl_hp")).toString();
    dlg->setFieldText(QStringLiteral("h_code"), taken);
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("保存失败，编码重复！"));
    // The id stays 0 after a failed insert; otherwise the next save would try to change a record
    // that doesn't exist.
    QCOMPARE(dlg->recordId(), QStringLiteral("0"));
    // Any other refusal of the database is reported as what it is, not as a duplicate code.
    if (testdb::on_test_server()) {
        m_prog->db().execute(QStringLiteral("create function zq_refuse_goods() returns trigger language plpgsql as "
                                            "$$ begin raise exception 'goods refused by a rule'; end $$"));
        m_prog->db().execute(QStringLiteral("create trigger t_refuse_goods before insert on zl_hp "
                                            "for each row execute function zq_refuse_goods()"));
    } else {
        m_prog->db().execute(QStringLiteral("create trigger t_refuse_goods before insert on zl_hp "
                                            "begin select raise(abort, 'goods refused by a rule'); end"));
    }
    // A code not used before, so the trigger is the only thing left to refuse the insert; its
    // apostrophe also tests the quoting.
    dlg->setFieldText(QStringLiteral("h_code"), QStringLiteral("NEW'01"));
    QVERIFY(!dlg->Action_okExecute(false));
    QVERIFY(m_log->texts().last().startsWith(u8("保存失败！")));
    QVERIFY(m_log->texts().last().contains(QStringLiteral("goods refused by a rule")));
    QCOMPARE(dlg->recordId(), QStringLiteral("0"));
    // PostgreSQL names the table when a trigger is dropped; the embedded engine doesn't take that
    // clause.
    m_prog->db().execute(testdb::on_test_server() ? QStringLiteral("drop trigger t_refuse_goods on zl_hp")
                                                  : QStringLiteral("drop trigger t_refuse_goods"));
    // The unchanged dialog saves once the trigger is gone, which shows that the refusals left
    // neither an open transaction nor a half-stored record in its way.
    QVERIFY(dlg->Action_okExecute(false));
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_cbname from zl_hp where h_code=?"), {QStringLiteral("NEW'01")}).toString(),
             u8("月均加权法"));
}

// Covers three outcomes of 删除: refused because the goods has stock, refused because another table
// refers to it, and carried out together with the goods' own units and attributes.
void TestMasterdataGoods::deleteKeepsGoodsInUse()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    db::Dataset *ds = list->query();
    // Taken from the stock table itself, so the goods is known to be in use.
    const QString used = m_prog->scalar(QStringLiteral("select min(hid) from jxc_kucun")).toString();
    ds->setCurrentRow(rowOf(ds, used));
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("本数据已经使用，不能删除！"));

    // Goods that only a sales order line names (no stock row, no listed check): the database refuses.
    const QString ordered = md::saveRecord(QStringLiteral("zl_hp"), QStringLiteral("0"),
                                           {{QStringLiteral("h_code"), QStringLiteral("ORD1")}, {QStringLiteral("h_name"), QStringLiteral("只订过")}});
    // Exactly one order line must change. This also proves that the set has an order line; without
    // one the goods would be unused and the check below would mean nothing.
    QCOMPARE(m_prog->db().execute(QStringLiteral("update jxc_xs_yd_mx set hid=? where autoid=(select min(autoid) from jxc_xs_yd_mx)"),
                                  {ordered}),
             1);
    // Makes sure that the order line, and not a stock row, is what keeps this goods.
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from jxc_kucun where hid=?"), {ordered}).toInt(), 0);
    // The goods was stored behind the list's back, so the list is read again before its row is
    // looked up.
    list->Action_selectExecute();
    ds->setCurrentRow(rowOf(ds, ordered));
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("本数据已经使用，不能删除！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp where autoid=?"), {ordered}).toInt(), 1);

    // A goods with its own units and attributes but no documents goes, with them.
    const QString id = md::saveRecord(QStringLiteral("zl_hp"), QStringLiteral("0"),
                                      {{QStringLiteral("h_code"), QStringLiteral("DEL1")}, {QStringLiteral("h_name"), QStringLiteral("待删")}});
    // Given one unit and one attribute, so the deletion has dependent rows to take along.
    m_prog->db().call(QStringLiteral("zl_hp_hj_save"), {id, 3, "10", false, false, false, u8("固定比例")});
    m_prog->db().execute(QStringLiteral("insert into zl_hp_hk(hid, hkid) values (?, 1)"), {id});
    list->Action_selectExecute();
    ds->setCurrentRow(rowOf(ds, id));
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("执行成功！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hj where hid=?"), {id}).toInt(), 0);
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_hp where autoid=?"), {id}).toInt(), 0);
}

void TestMasterdataGoods::exportAndPrintTheGoodsList()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    QVERIFY(list->query()->rowCount() > 0);
    QTemporaryDir tmp;
    // The export takes its target from the fixture and returns the path it wrote.
    m_prog->exportPath = tmp.filePath(QStringLiteral("zl_hp.xlsx"));
    QCOMPARE(list->Action_excelExecute(), m_prog->exportPath);
    QFile x(m_prog->exportPath);
    QVERIFY(x.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive and so begins with PK; this tells a real workbook from an
    // empty or plain text file.
    QCOMPARE(x.read(2), QByteArray("PK"));

    QVERIFY(QFile::exists(list->report()->templateFile()));
    const QString dir = QString::fromLocal8Bit(qgetenv("ZQ_SCREENSHOT_DIR"));
    // With ZQ_SCREENSHOT_DIR set the PDF stays there to be looked at; otherwise it goes with the
    // temporary directory when the test ends.
    const QString pdf = (dir.isEmpty() ? tmp.path() : dir) + QStringLiteral("/zq-goods-list.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(list->printTo(&printer));
    QFile p(pdf);
    QVERIFY(p.open(QIODevice::ReadOnly));
    QCOMPARE(p.read(4), QByteArray("%PDF"));
}

void TestMasterdataGoods::rightsOfTheGoodsList()
{
    // The rights are set before the list is opened, because the checks below look at the buttons
    // as the form first shows them.
    set_all_rights(false);
    right_print = true;
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    // isVisibleTo asks whether a button would show inside the list, so the result depends on the
    // button's own state and not on whether the window is on screen.
    for (QToolButton *b : {list->tb_add, list->tb_del, list->tb_edit, list->tb_excel, list->tb_select, list->tb_colset})
        QVERIFY2(!b->isVisibleTo(list), qPrintable(b->objectName()));
    QVERIFY(list->tb_print->isVisibleTo(list));
    QVERIFY(!list->N_sheji->isVisible());
    QVERIFY(list->N_prieve->isVisible());
    // This button remains although printing is the one right granted.
    QVERIFY(find<QToolButton>(list, "tb_chonglu")->isVisibleTo(list));
    // A double click still opens the record.
    list->query()->setCurrentRow(0);
    list->DBGridEh1DblClick();
    QVERIFY(form_variable(QStringLiteral("Tfrm_zl_hp_edit")));
}

void TestMasterdataGoods::pickerFindsAndFills_data()
{
    // box is the search field typed into and column the zl_hp column whose value is typed.
    // edit_h_code has to find goods by code, by barcode and by pinyin, edit_h_name by name.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::newRow("code") << QStringLiteral("edit_h_code") << QStringLiteral("h_code");
    QTest::newRow("barcode") << QStringLiteral("edit_h_code") << QStringLiteral("h_tm");
    QTest::newRow("pinyin") << QStringLiteral("edit_h_code") << QStringLiteral("h_pym");
    QTest::newRow("name") << QStringLiteral("edit_h_name") << QStringLiteral("h_name");
}

void TestMasterdataGoods::pickerFindsAndFills()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    // Gives one goods a barcode, pinyin text and name of its own, so each search should leave
    // exactly that row. The purchase price 8.5 lets the test see that prices travel with the pick.
    m_prog->db().execute(QStringLiteral("update zl_hp set h_tm='6901234567892', h_pym='zyhp', h_name='专用货品', "
                                        "h_jia_cg_can=8.5 where autoid=(select max(autoid) from zl_hp)"));
    const QString code = m_prog->scalar(QStringLiteral("select h_code from zl_hp where h_name='专用货品'")).toString();
    // A column name can't be bound as a parameter, so it is put into the statement text; it comes
    // from the fixed data rows above.
    const QString value = m_prog->scalar(QStringLiteral("select %1 from zl_hp where h_name='专用货品'").arg(column)).toString();

    auto *editor = show_form<TestPickEditor>(QString::fromLatin1(kReceipt), nullptr);
    // Counted before the picker opens, so the check can ask for exactly one more entry.
    const int logRows = coretest::log_rows(u8("货品资料"));
    auto *picker = qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(editor, u8("采购入库")));
    QVERIFY(picker);
    QCOMPARE(coretest::log_rows(u8("货品资料")), logRows + 1);
    QCOMPARE(picker->caller_kind, u8("采购入库"));
    find<QLineEdit>(picker, qPrintable(box))->setText(value);
    picker->Action_selectExecute();
    QCOMPARE(picker->query()->rowCount(), 1);
    // The double click is sent to the viewport, since an item view takes its mouse events there,
    // and aimed at the first cell of the one row found.
    QTest::mouseDClick(picker->DBGridEh1->viewport(), Qt::LeftButton, {},
                       picker->DBGridEh1->visualRect(picker->DBGridEh1->model()->index(0, 0)).center());
    QCOMPARE(editor->calls, 1);
    // The picker names its grid as the sender, so an editor can tell which control the pick came
    // from.
    QCOMPARE(editor->senderName, QStringLiteral("DBGridEh1"));
    QCOMPARE(editor->line.h_code, code);
    QCOMPARE(editor->line.h_name, u8("专用货品"));
    QCOMPARE(editor->line.h_jia_cg_can, 8.5);
    QVERIFY(!editor->line.h_jldw.isEmpty());
    // The picker closes itself after a successful pick; the check is repeated because the window
    // may go only when events are processed.
    QTRY_VERIFY(!form_variable(QStringLiteral("Tfrm_zl_hp_return")));
}

// Follows which editor the single picker serves. It belongs to whoever opened it last, and a pick
// must never reach another editor, even when the one it belongs to has been closed.
void TestMasterdataGoods::pickerWithEmptyListOrClosedEditor()
{
    auto *receipt = show_form<TestPickEditor>(QString::fromLatin1(kReceipt), nullptr);
    auto *shipment = show_form<TestPickEditor>(QString::fromLatin1(kShipment), nullptr);
    auto *picker = qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(receipt, u8("采购入库")));
    // A second editor takes the picker over.
    QCOMPARE(qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(shipment, u8("销售出库"))), picker);
    QCOMPARE(picker->caller_kind, u8("销售出库"));

    // Empty list: the editor reports it and fills nothing.
    find<QLineEdit>(picker, "edit_h_name")->setText(QStringLiteral("没有这种货"));
    picker->Action_selectExecute();
    QCOMPARE(picker->query()->rowCount(), 0);
    // Called directly because there is no row to click. The editor is still called once, but
    // picked_goods gives it nothing.
    picker->DBGridEh1DblClick();
    QCOMPARE(shipment->calls, 1);
    QCOMPARE(m_log->texts().last(), u8("货品编码不存在，请重新录入！"));
    QVERIFY(shipment->line.h_code.isEmpty());
    QCOMPARE(receipt->calls, 0);

    // The editor of the kind was closed: a double click does nothing and the picker stays usable.
    picker = qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(receipt, u8("采购入库")));
    open_goods_picker(shipment, u8("销售出库"));
    delete shipment;
    QVERIFY(!form_variable(QString::fromLatin1(kShipment)));
    find<QLineEdit>(picker, "edit_h_name")->clear();
    picker->Action_selectExecute();
    // The list must have rows again; otherwise the silent double click could be blamed on an empty
    // list.
    QVERIFY(picker->query()->rowCount() > 0);
    picker->DBGridEh1DblClick();
    QVERIFY(form_variable(QStringLiteral("Tfrm_zl_hp_return")));
    QCOMPARE(receipt->calls, 0);
    // Opening the picker again for the receipt is enough to redirect it, and the next double click
    // fills that editor.
    open_goods_picker(receipt, u8("采购入库"));
    picker->DBGridEh1DblClick();
    QCOMPARE(receipt->calls, 1);
    QVERIFY(!receipt->line.h_code.isEmpty());
}

void TestMasterdataGoods::pickerDialogNeedsCode()
{
    auto *editor = show_form<TestPickEditor>(QString::fromLatin1(kReceipt), nullptr);
    auto *picker = qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(editor, u8("采购入库")));
    picker->Action_addExecute();
    auto *dlg = form_variable<RecordDialog>(QStringLiteral("Tfrm_zl_hp_return_edit"));
    QVERIFY(dlg);
    // This dialog has no box for the cost method, which sets it apart from the one the goods list
    // opens.
    QVERIFY(!dlg->findChild<QWidget *>(QStringLiteral("Edit_h_cbname")));
    fillGoods(dlg, QStringLiteral("丁货"), QStringLiteral("D"));
    dlg->setFieldText(QStringLiteral("h_color"), QStringLiteral("红"));
    // fillGoods leaves the code empty, and here it isn't made from the name, so the save is
    // refused.
    QVERIFY(!dlg->Action_okExecute(false));
    QCOMPARE(m_log->texts().last(), u8("编码不能为空,请重新录入！"));
    dlg->setFieldText(QStringLiteral("h_code"), QStringLiteral("DH1"));
    QVERIFY(dlg->Action_okExecute(false));
    QCOMPARE(m_prog->scalar(QStringLiteral("select h_color from zl_hp where h_code='DH1'")).toString(), u8("红"));
    QVERIFY(m_prog->scalar(QStringLiteral("select h_kjid from zl_hp where h_code='DH1'")).isNull());
}

void TestMasterdataGoods::columnSettingsSharedWithPicker()
{
    auto *editor = show_form<TestPickEditor>(QString::fromLatin1(kReceipt), nullptr);
    auto *picker = qobject_cast<Tfrm_zl_hp_return *>(open_goods_picker(editor, u8("采购入库")));
    // Created without being run, so the test can fill, change and save it by calls; the unique_ptr
    // deletes it at the end.
    std::unique_ptr<ColumnSettingsDialog> set(picker->createColumnSettings());
    QCOMPARE(set->metaObject()->className(), "Tfrm_zl_hp_set");
    // Must come before the grid is touched: the next line uses the item of row 0 without a check,
    // and fill is what puts the columns there.
    set->fill();
    set->stringGrid()->item(0, 1)->setText(QStringLiteral("货品编码"));
    QVERIFY(set->save());
    // The open picker takes the new title at once, while the goods list, opened afterwards, shows
    // it as a setting kept for both.
    QCOMPARE(picker->DBGridEh1->columnTitle(0), u8("货品编码"));
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    QCOMPARE(list->DBGridEh1->columnTitle(0), u8("货品编码"));
}

void TestMasterdataGoods::shippedLayoutsMatchTheLists()
{
    // A layout file binds columns by index: its field names must follow the
    // list statement's columns exactly.
    const struct { const char *cls, *file; } lists[] = {
        {"Tfrm_zl_hp", "zl_hp"}, {"Tfrm_zl_qy_gys", "zl_qy_gys"}, {"Tfrm_zl_qy_kehu", "zl_qy_kehu"}, {"Tfrm_zl_yg", "zl_yg"}};
    for (const auto &l : lists) {
        auto *list = show_form<MasterListForm>(QString::fromLatin1(l.cls), nullptr);
        const QStringList fields = list->query()->fieldNames();
        QFile f(QStringLiteral(ZQ_SOURCE_DIR "/dist-files/set/%1.ini").arg(QLatin1String(l.file)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList shipped;
        // FieldName= is ten characters long, so mid(10) leaves the name; trimmed also drops a
        // carriage return from files with Windows line ends. For example, FieldName=H_Code gives
        // h_code.
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("FieldName="))
                shipped << QString::fromUtf8(line.mid(10)).trimmed().toLower();
        QStringList actual;
        for (const QString &field : fields)
            actual << field.toLower();
        // Lists are compared as a whole, so a missing, extra or swapped column fails; case is
        // levelled first because it doesn't matter for field names.
        QCOMPARE(shipped, actual);
        int nameColumn = -1;
        for (const char *n : {"h_name", "k_name", "y_name"})
            if (actual.contains(QLatin1String(n)))
                nameColumn = actual.indexOf(QLatin1String(n));
        // Checks the binding by its effect as well: if the file were off by one column, 名称 would
        // stand over a different field.
        QCOMPARE(list->DBGridEh1->columnTitle(nameColumn), u8("名称"));
    }
}

void TestMasterdataGoods::menuAndNavigationOpenWindows()
{
    // The windows of the master data that must be reachable both from the menu and, for most of
    // them, from the navigation window.
    const QStringList mine = {
        QStringLiteral("Tfrm_zl_zhanghu"), QStringLiteral("Tfrm_zl_tv"),     QStringLiteral("Tfrm_zl_qt_km"),
        QStringLiteral("Tfrm_zl_h_km"),    QStringLiteral("Tfrm_zl_hp"),     QStringLiteral("Tfrm_zl_qy_gys"),
        QStringLiteral("Tfrm_zl_qy_kehu"), QStringLiteral("Tfrm_zl_yg"),     QStringLiteral("Tfrm_zl_ck")};
    QStringList opened;
    for (const MenuItem &i : menu_items()) {
        const QString cls = QString::fromLatin1(i.formClass);
        // Items of other subsystems and hidden ones are passed over. A window whose only item is
        // hidden would therefore be missing from opened and fail below.
        if (!mine.contains(cls) || !i.visible)
            continue;
        QAction *a = frm_main->menuAction(QString::fromLatin1(i.name));
        QVERIFY2(a && a->isEnabled(), i.name);
        const int logRows = coretest::log_rows(QString::fromUtf8(i.logText));
        frm_main->menu_click(QString::fromLatin1(i.name));
        QWidget *w = form_variable(cls);
        QVERIFY2(w, i.name);
        // Opening through the menu writes exactly one log entry with the text of that menu item.
        QCOMPARE(coretest::log_rows(QString::fromUtf8(i.logText)), logRows + 1);
        // Closed and waited for, so a later lookup can't find this window in place of a newly
        // opened one.
        w->close();
        QTRY_VERIFY(!form_variable(cls));
        opened << cls;
    }
    for (const QString &cls : mine)
        QVERIFY2(opened.contains(cls), qPrintable(cls));

    int buttons = 0;
    // Uses the navigation window that is already open, if there is one, instead of making a
    // second.
    Tfrm_daohang *nav = frm_daohang ? frm_daohang : Tfrm_daohang::open(frm_main);
    // The numbers have gaps and many buttons lead elsewhere, so a name without a menu item, or
    // with another window's, is skipped.
    for (int n = 1; n < 120; ++n) {
        const QString button = QStringLiteral("SpeedButton%1").arg(n);
        const MenuItem *item = find_menu_item(Tfrm_daohang::menuItemOf(button));
        if (!item || !mine.contains(QString::fromLatin1(item->formClass)))
            continue;
        nav->runButton(button);
        QVERIFY2(form_variable(QString::fromLatin1(item->formClass)), qPrintable(button));
        ++buttons;
    }
    // Guards the loop above: if the button names or the mapping changed so that nothing matched,
    // it would otherwise pass without running a single button.
    QVERIFY(buttons >= 8);
}

void TestMasterdataGoods::screenshots()
{
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    list->window()->resize(1100, 620);
    // Gives the resized window time to lay out and paint before it is grabbed.
    QTest::qWait(50);
    QVERIFY(list->grab().save(shotPath(QStringLiteral("zq-goods-list.png"))));
    list->query()->setCurrentRow(0);
    list->Action_editExecute();
    auto *dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    QTest::qWait(50);
    QVERIFY(dlg->grab().save(shotPath(QStringLiteral("zq-goods-edit.png"))));
    dlg->PageControl1->setCurrentIndex(1);
    QTest::qWait(50);
    QVERIFY(dlg->grab().save(shotPath(QStringLiteral("zq-goods-units.png"))));
}

// Ticked attributes are added to a goods together: when one of them cannot
// be stored, none is, and the window says why. The clerk turns to the page
// by its tab, ticks by Space and adds by the >> button.
void TestMasterdataGoods::attributesGoTogetherOrNotAtAll()
{
    // A non-empty forUpdate text marks the server engine, whose triggers are written differently
    // from the one below.
    if (!DM->adoc_main.engine().forUpdate().isEmpty())
        QSKIP("the failure is made by a trigger of the embedded engine");
    DM->adoc_main.execute(QStringLiteral("insert into zl_hk(name) values ('测试甲')"));
    DM->adoc_main.execute(QStringLiteral("insert into zl_hk(name) values ('测试乙')"));
    // Only 测试乙 is refused. 测试甲 would be stored without trouble, so its absence later shows that it
    // was taken back.
    const int refused = DM->adoc_main.scalar(QStringLiteral("select autoid from zl_hk where name = '测试乙'")).toInt();
    DM->adoc_main.execute(QStringLiteral("create trigger zq_test_refuse before insert on zl_hp_hk when new.hkid = %1 "
                                         "begin select raise(abort, '磁盘已满'); end")
                              .arg(refused));
    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    list->query()->setCurrentRow(0);
    const QString id = md::idOrZero(list->query()->field(QStringLiteral("autoid")));
    // Queries anew at each call, so the count reflects what is in the table and not what the
    // dialog shows.
    const auto stored = [&] { return m_prog->scalar(QStringLiteral("select count(*) from zl_hp_hk where hid=?"), {id}).toInt(); };
    const int before = stored();
    list->Action_editExecute();
    auto *dlg = form_variable<Tfrm_zl_hp_edit>(QStringLiteral("Tfrm_zl_hp_edit"));
    QVERIFY(dlg);
    QTabBar *tabs = dlg->PageControl1->tabBar();
    const int page = dlg->PageControl1->indexOf(dlg->DBGridEh_hk1->parentWidget()->parentWidget());
    // The grid lies two parents below its page. If the layout changes, indexOf gives -1 and this
    // fails, as it does for page 0, which is already shown and would need no click.
    QVERIFY(page > 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QTRY_COMPARE(dlg->PageControl1->currentIndex(), page);
    QTableWidget *all = dlg->DBGridEh_hk1;
    int ticked = 0;
    for (int r = 0; r < all->rowCount(); ++r) {
        const QString name = all->item(r, 0)->text();
        if (name != QStringLiteral("测试甲") && name != QStringLiteral("测试乙"))
            continue;
        // Clicks just inside the lower right corner of the tick cell, away from the check box, so
        // the click makes the row current without switching the tick and Space then switches it
        // once.
        QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(all->item(r, 1)).bottomRight() - QPoint(2, 2));
        QTRY_COMPARE(all->currentRow(), r);
        QTest::keyClick(all, Qt::Key_Space);
        QTRY_COMPARE(all->item(r, 1)->checkState(), Qt::Checked);
        ++ticked;
    }
    // Makes sure both attributes were offered; with 测试甲 alone nothing would be refused, and with
    // 测试乙 alone nothing would need taking back.
    QCOMPARE(ticked, 2);
    QTest::mouseClick(dlg->SpeedButton2, Qt::LeftButton);
    QTRY_VERIFY(!m_log->texts().isEmpty());
    QVERIFY2(m_log->texts().last().contains(QStringLiteral("磁盘已满")), qPrintable(m_log->texts().last()));
    QCOMPARE(stored(), before);   // 测试甲 went back out with 测试乙
    // Without the fault both go in.
    DM->adoc_main.execute(QStringLiteral("drop trigger zq_test_refuse"));
    for (int r = 0; r < all->rowCount(); ++r) {
        const QString name = all->item(r, 0)->text();
        // Space switches a tick, so a row still ticked after the failure is left alone; pressing
        // it there would untick it.
        if ((name == QStringLiteral("测试甲") || name == QStringLiteral("测试乙")) && all->item(r, 1)->checkState() != Qt::Checked) {
            QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(all->item(r, 1)).bottomRight() - QPoint(2, 2));
            QTRY_COMPARE(all->currentRow(), r);
            QTest::keyClick(all, Qt::Key_Space);
        }
    }
    QTest::mouseClick(dlg->SpeedButton2, Qt::LeftButton);
    QTRY_COMPARE(stored(), before + 2);
}

// A goods by 月均加权法 that two workstations post in turns is left marked on
// the server (its month charged later, once); the goods list, its printout
// and the goods dialog show the month's charged figures all the same, not
// the running averages its draws met. Hand-worked: receipts 10 at 5.00, 10
// at 7.00 and 10 at 9.00, shipments of 3 and 5: the month's average is
// 210.00 / 30 = 7.00, the stock 22 units worth 154.00. Then a shipment of 2
// and a receipt of 10 at 10.00: 310.00 / 40 = 7.75, the stock 30 units
// worth 232.50.
void TestMasterdataGoods::listAndDialogShowChargedStockValues()
{
    db::Connection &c = m_prog->db();
    // A second connection to the same database plays the second workstation.
    std::unique_ptr<db::Connection> other = m_prog->inst->connect(c.params().database);
    const bool server = c.engine().kind() != db::ServerAddress::Kind::Embedded;
    c.execute(QStringLiteral("insert into zl_hp(h_code, h_name, h_cbname, bit_sell, h_kindid) "
                             "values ('YJ01', '月均货品', '月均加权法', 0, (select min(autoid) from zl_h_kind))"));
    const int hid = m_prog->scalar(QStringLiteral("select autoid from zl_hp where h_code = 'YJ01'")).toInt();
    // Year and month as one number, 2025 and 3 giving 202503, so min finds the earliest period
    // still marked. With no such period the result is null and reads as empty, and the current
    // month is taken.
    QString month = m_prog->scalar(QStringLiteral("select min(nian * 100 + yue) from csys_qijian where bit_en = 1")).toString();
    if (month.isEmpty() || month == QLatin1String("0"))
        month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    // Posts one document line over the given connection: gets a document number, saves the line
    // and posts the document, in one transaction. For month 202503 and day 3 the time is
    // 2025-03-03 09:00:00; the day is padded to two digits so that dates sort as text.
    const auto post = [&](db::Connection &on, const QString &base, double qty, double price, int day) {
        const QString rq = QStringLiteral("%1-%2-%3 09:00:00").arg(month.left(4), month.mid(4, 2)).arg(day, 2, 10, QLatin1Char('0'));
        db::Transaction t(on);
        const QString dh = on.call(base + QStringLiteral("_zhu_dh"), {1, rq, 1, 1, QString()}).value(0).toString();
        const double je = qty * price;
        // Matched by position, and both the receipt and the shipment procedure take this same
        // list, so an entry can't be moved or dropped for one of them alone.
        const QVariantList args{dh, 1, hid, 1, 1, 1, 1, price, price, qty, je, 100, price, 0, 0, price, 0, je, QString(),
                                QString(), QString(), QString(), QStringLiteral("0"), rq, 1, QString(), QString(), QString(), rq,
                                QString(), QString(), 0, 1, QString(), 0, QStringLiteral("1"), QString::number(price),
                                QString::number(qty)};
        on.call(base + QStringLiteral("_save"), args);
        on.call(base + QStringLiteral("_zhu_en"), {dh, 1, rq, 0});
        t.commit();
    };
    // True while the goods has a row in jxc_kucun_yj with a date in rq, the sign that its month is
    // still to be charged.
    const auto marked = [&] {
        return m_prog->scalar(QStringLiteral("select count(*) from jxc_kucun_yj where hid = ? and rq is not null"), {hid}).toInt() > 0;
    };
    const QString receipt = QStringLiteral("jxc_cg_rk"), shipment = QStringLiteral("jxc_xs_ck");
    // The postings alternate between the connections, since the goods is left marked only when two
    // workstations take turns. The shipments' price of 12 is a selling price and doesn't enter the
    // stock value.
    post(c, receipt, 10, 5, 1);
    post(c, receipt, 10, 7, 2);
    post(*other, shipment, 3, 12, 3);
    post(c, shipment, 5, 12, 4);
    post(*other, receipt, 10, 9, 5);
    if (server) {
        // What the draws met: 210 less 48.00, not the month's 56.00.
        QVERIFY(marked());
        // The running average is (50 + 70) / 20 = 6.00 when goods leave, so 3 and 5 units take
        // 18.00 and 30.00. That leaves 120 - 48 + 90 = 162.00, where the month's average would
        // take 8 x 7.00.
        QCOMPARE(m_prog->scalar(QStringLiteral("select kc_je from zl_hp where autoid = ?"), {hid}).toDouble(), 162.0);
    }

    auto *list = show_form<MasterListForm>(QStringLiteral("Tfrm_zl_hp"), nullptr);
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    auto *code = qobject_cast<QLineEdit *>(list->filterBox(QStringLiteral("edit_h_code")));
    QVERIFY(code);
    code->clear();
    QTest::keyClicks(code, QStringLiteral("YJ01"));
    QTest::mouseClick(list->tb_select, Qt::LeftButton);
    db::Dataset *rows = list->query();
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->value(0, QStringLiteral("kc_sl")).toDouble(), 22.0);
    QCOMPARE(rows->value(0, QStringLiteral("kc_dj")).toDouble(), 7.0);
    QCOMPARE(rows->value(0, QStringLiteral("kc_je")).toDouble(), 154.0);
    // Reading the list charged the month, so the mark is gone; it isn't merely a figure worked out
    // for display.
    QVERIFY(!marked());
    // The printout prints the rows the list read.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("goods.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(list->printTo(&printer));
    QProcess text;
    // Needs the pdftotext program on the path; if it can't be started, waitForFinished returns
    // false and the test fails here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    QVERIFY2(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("154.00")), "the printout's 库存金额");

    // Marked again; the dialog opened from the list (修改) reads the record anew.
    post(*other, shipment, 2, 12, 6);
    // Posted while the list is still open, so its rows hold the old 22 units. The dialog has to
    // fetch 30 units and 7.75 x 30 = 232.50 itself.
    post(c, receipt, 10, 10, 7);
    if (server)
        QVERIFY(marked());
    rows->setCurrentRow(0);
    QTest::mouseClick(list->tb_edit, Qt::LeftButton);
    auto *dlg = qobject_cast<RecordDialog *>(form_variable(QStringLiteral("Tfrm_zl_hp_edit")));
    QVERIFY(dlg);
    QCOMPARE(dlg->fieldText(QStringLiteral("kc_sl")).toDouble(), 30.0);
    QCOMPARE(dlg->fieldText(QStringLiteral("kc_je")).toDouble(), 232.5);
    QVERIFY(!marked());
    // The charged value is now in the goods' own row too, so later readers of zl_hp find the same
    // figure as the dialog.
    QCOMPARE(m_prog->scalar(QStringLiteral("select kc_je from zl_hp where autoid = ?"), {hid}).toDouble(), 232.5);
    dlg->close();
}

// Supplies main with a QApplication, which the widgets need. The moc file follows because the
// Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestMasterdataGoods)
#include "tst_masterdata_goods.moc"
