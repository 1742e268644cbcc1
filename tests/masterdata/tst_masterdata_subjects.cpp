// Accounts, tax rates, auxiliary business subjects and inventory accounting
// methods: the list and its non-modal editor, against the demonstration set.
#include "MasterFixture.h"

#include "masterdata/MasterSupport.h"
#include "masterdata/SubjectForms.h"
#include "platform/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace mdtest;

namespace {

// One list and its editor, described by strings so that the same test body can run over several of
// them. The class names go to show_form and form_variable, the table and column names are put into
// the SQL, and nameEdit is the object name under which the editor's name box is found.
struct Member
{
    const char *list;
    const char *editor;
    const char *table;
    const char *nameColumn;
    // A QLineEdit in two of the editors and a QComboBox (combox_name) in the third, so it is
    // looked up as a plain QWidget and filled through setBox.
    const char *nameEdit;
};

// The members that add, change and delete rows.
const Member kMembers[] = {
    {"Tfrm_zl_zhanghu", "Tfrm_zl_zhanghu_edit", "zl_zhanghu", "name", "Edit_name"},
    {"Tfrm_zl_tv", "Tfrm_zl_tv_edit", "zl_tv", "t_name", "Edit_t_name"},
    {"Tfrm_zl_h_km", "Tfrm_zl_h_km_edit", "zl_h_km", "name", "combox_name"},
};

// Puts text into either kind of box. A null pointer or another widget type fails both casts and is
// ignored, so a misspelt object name shows up only when the save or the stored value is checked.
void setBox(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
    } else if (auto *b = qobject_cast<QComboBox *>(w)) {
        // findText gives -1 when no entry equals the text. The text then goes into the edit line,
        // as for a new name that the drop-down does not hold yet.
        const int i = b->findText(text);
        if (i >= 0)
            b->setCurrentIndex(i);
        else
            b->setEditText(text);
    }
}

// Fills what a member requires for a valid save.
void fillRequired(SubjectEditForm *ed)
{
    // The captions are read from the database because the boxes are filled by shown text, not by
    // id. This needs a running Program.
    const QString outlet = DM->adoc_main.scalar(QStringLiteral("select caption from csys_wd where autoid=1")).toString();
    const QString subject = DM->adoc_main.scalar(QStringLiteral("select allname from czl_km where code='1002'")).toString();
    // Boxes are found by object name and skipped when the editor has none of that name, which lets
    // one function serve all the members.
    if (auto *w = ed->findChild<QComboBox *>(QStringLiteral("combox_wid")))
        setBox(w, outlet);
    for (const char *box : {"combox_kmid", "combox_kmid_ru", "combox_kmid_cun"})
        if (auto *w = ed->findChild<QComboBox *>(QString::fromLatin1(box)))
            setBox(w, subject);
    if (auto *k = ed->findChild<QComboBox *>(QStringLiteral("combox_kind")))
        k->setCurrentIndex(1);
    // The enabled flag may be a check box or a pair of radio buttons, depending on the editor, so
    // both are tried.
    if (auto *c = ed->findChild<QCheckBox *>(QStringLiteral("chk_bit_en")))
        c->setChecked(true);
    if (auto *r = ed->findChild<QRadioButton *>(QStringLiteral("rb_bit_en_1")))
        r->setChecked(true);
}

// Turns a record id into its present row position, or -1 when the list does not hold it. The
// position is good only until the dataset is reloaded or reordered, so callers look it up again
// after a save.
int rowOf(db::Dataset *ds, const QString &id)
{
    // Without this the loop could end before rows that have not been fetched yet.
    ds->fetchAll();
    for (int r = 0; r < ds->rowCount(); ++r)
        if (md::idOrZero(ds->value(r, QStringLiteral("autoid"))) == id)
            return r;
    return -1;
}

} // namespace

// Each test opens a list by its class name, runs one of its actions and then picks up the editor
// through form_variable. Results are checked in two places: the message texts gathered by m_log,
// and the stored rows read by SQL through m_prog.
class TestMasterdataSubjects : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addModifyDelete_data();
    void addModifyDelete();
    void systemRowAndInUseAreRefused_data();
    void systemRowAndInUseAreRefused();
    void accountNeedsOutletBeforeSubject();
    void taxRateTakesOperatorsOutlet();
    void auxiliarySubjectsOnlyChange();
    void subjectBoxSearchesForward();
    void accountEnterMovesAndSaves();

private:
    // Declared before m_prog, so that plain destruction also drops the program first and the log
    // last.
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_prog;
};

void TestMasterdataSubjects::init()
{
    // QtTest calls init before each test function and again for each data row. The log comes first
    // so that it is in place while the program starts.
    m_log = std::make_unique<MessageLog>();
    m_prog = std::make_unique<Program>();
    // A failure here makes QtTest skip the test function, so the bodies can use m_prog without
    // checking it again.
    QVERIFY(m_prog->ok);
}

void TestMasterdataSubjects::cleanup()
{
    // Reverse order of init: the log outlives the program and can still take a message given while
    // it closes.
    m_prog.reset();
    m_log.reset();
}

void TestMasterdataSubjects::addModifyDelete_data()
{
    QTest::addColumn<int>("member");
    // The data row carries only the index into kMembers; a Member itself would have to be declared
    // as a meta type for QFETCH.
    for (int i = 0; i < int(std::size(kMembers)); ++i)
        QTest::newRow(kMembers[i].list) << i;
}

void TestMasterdataSubjects::addModifyDelete()
{
    QFETCH(int, member);
    const Member &m = kMembers[member];
    const QString table = QString::fromLatin1(m.table), nameCol = QString::fromLatin1(m.nameColumn);
    auto *list = show_form<SubjectListForm>(QString::fromLatin1(m.list), nullptr);
    QVERIFY(list);
    const int before = m_prog->scalar(QStringLiteral("select count(*) from ") + table).toInt();
    // Kept to show that the add makes a row of its own: the count must rise by one and row 1 must
    // still have this name.
    const QString row1Name = m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=1").arg(nameCol, table)).toString();

    // 增加 inserts a new row; a quote in the name is stored as typed.
    list->Action_addExecute();
    auto *ed = form_variable<SubjectEditForm>(QString::fromLatin1(m.editor));
    QVERIFY(ed);
    // "0" is the id of a record not stored yet. The real id can be read from the editor only after
    // a successful save.
    QCOMPARE(ed->recordId(), QStringLiteral("0"));
    fillRequired(ed);
    setBox(ed->findChild<QWidget *>(QString::fromLatin1(m.nameEdit)), QStringLiteral("O'Brien 新"));
    QVERIFY(ed->Action_save());
    QCOMPARE(m_log->texts().last(), u8("保存成功！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from ") + table).toInt(), before + 1);
    const QString id = ed->recordId();
    QCOMPARE(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(nameCol, table), {id}).toString(),
             QStringLiteral("O'Brien 新"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=1").arg(nameCol, table)).toString(), row1Name);

    // Modify: the editor stays bound to its row while the list moves.
    db::Dataset *ds = list->query();
    // The test asks for no refresh after the save, so finding the row also shows that the list has
    // taken it in.
    const int r = rowOf(ds, id);
    QVERIFY(r >= 0);
    ds->setCurrentRow(r);
    list->Action_upExecute();
    // Any other row will do: row 0 in general, row 1 when the edited record is itself at 0. If the
    // save followed the list's current row instead of the editor's own record, otherName would be
    // overwritten.
    ds->setCurrentRow(r == 0 ? 1 : 0);
    const QString otherId = md::idOrZero(ds->field(QStringLiteral("autoid")));
    const QString otherName = m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(nameCol, table), {otherId}).toString();
    // ed is still the pointer obtained for the add, so this relies on the modify action loading
    // its row into that same window.
    setBox(ed->findChild<QWidget *>(QString::fromLatin1(m.nameEdit)), QStringLiteral("改名"));
    QVERIFY(ed->Action_save());
    QCOMPARE(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(nameCol, table), {id}).toString(), u8("改名"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select %1 from %2 where autoid=?").arg(nameCol, table), {otherId}).toString(), otherName);

    // Delete after confirmation.
    ds->setCurrentRow(rowOf(ds, id));
    // Set before the action, because the question is asked and answered inside the call.
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("执行成功！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(), 0);
}

void TestMasterdataSubjects::systemRowAndInUseAreRefused_data()
{
    QTest::addColumn<int>("member");
    // The first column picks the entry of kMembers: 0 accounts, 1 tax rates, 2 inventory methods.
    // min(autoid) limits each update to a single existing row.
    QTest::addColumn<QString>("use"); // makes the new row used; '?' = its id
    QTest::newRow("account-by-receipt") << 0 << QStringLiteral("update jxc_cg_rk_zhu set zhid=? where autoid=(select min(autoid) from jxc_cg_rk_zhu)");
    QTest::newRow("account-by-shipment") << 0 << QStringLiteral("update jxc_xs_ck_zhu set zhid=? where autoid=(select min(autoid) from jxc_xs_ck_zhu)");
    // Accounts have no foreign key: every header that names one is counted.
    QTest::newRow("account-by-other-income") << 0 << QStringLiteral("update a_qtsr_zhu set zhid=? where autoid=(select min(autoid) from a_qtsr_zhu)");
    QTest::newRow("account-by-bank-transfer") << 0 << QStringLiteral("update a_bank_zhu set zhid_c=? where autoid=(select min(autoid) from a_bank_zhu)");
    QTest::newRow("tax-by-order") << 1 << QStringLiteral("update jxc_cg_yd_zhu set tid=? where autoid=(select min(autoid) from jxc_cg_yd_zhu)");
    QTest::newRow("method-by-goods") << 2 << QStringLiteral("update zl_hp set h_kmid=? where autoid=(select min(autoid) from zl_hp)");
}

void TestMasterdataSubjects::systemRowAndInUseAreRefused()
{
    QFETCH(int, member);
    QFETCH(QString, use);
    const Member &m = kMembers[member];
    const QString table = QString::fromLatin1(m.table);
    auto *list = show_form<SubjectListForm>(QString::fromLatin1(m.list), nullptr);
    db::Dataset *ds = list->query();

    ds->setCurrentRow(rowOf(ds, QStringLiteral("1")));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("本数据是系统数据，不能删除！"));

    // A copy of row 1 that a document (or goods) uses.
    const QString id = md::saveRecord(table, QStringLiteral("0"), {{QString::fromLatin1(m.nameColumn), QStringLiteral("用过的")}});
    // Of the three members only zl_zhanghu gets past both conditions, which is why the statement
    // can name that table. A further member would enter this branch too and would need a condition
    // of its own.
    if (table != QLatin1String("zl_h_km") && table != QLatin1String("zl_tv"))
        m_prog->db().execute(QStringLiteral("update zl_zhanghu set kmid=1, wid=1 where autoid=?"), {id});
    // On an empty table min(autoid) is null and the update touches 0 rows. The test then stops
    // here instead of failing later with a row that nothing uses.
    QVERIFY(m_prog->db().execute(use, {id}) == 1);
    // The record was written without the list, so the list has to be reloaded before rowOf can
    // find it.
    list->Action_active();
    ds->setCurrentRow(rowOf(ds, id));
    QVERIFY(ds->currentRow() >= 0);
    // With "yes" waiting, a row that is still there was kept by the refusal and not by a declined
    // confirmation.
    m_log->setAnswers(QStringLiteral("yes"));
    list->Action_delExecute();
    QCOMPARE(m_log->texts().last(), u8("本数据已经使用，不能删除！"));
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from %1 where autoid=?").arg(table), {id}).toInt(), 1);
}

void TestMasterdataSubjects::accountNeedsOutletBeforeSubject()
{
    auto *list = show_form<SubjectListForm>(QStringLiteral("Tfrm_zl_zhanghu"), nullptr);
    list->Action_addExecute();
    auto *ed = form_variable<SubjectEditForm>(QStringLiteral("Tfrm_zl_zhanghu_edit"));
    find<QLineEdit>(ed, "Edit_name")->setText(QStringLiteral("无网点"));
    // With outlet and subject both empty the message names the outlet; once the outlet is set, the
    // next refusal names the subject. The id staying "0" shows that neither attempt stored
    // anything.
    QVERIFY(!ed->Action_save());
    QCOMPARE(m_log->texts().last(), u8("请选择分支结构！"));
    setBox(find<QComboBox>(ed, "combox_wid"),
           m_prog->scalar(QStringLiteral("select caption from csys_wd where autoid=1")).toString());
    QVERIFY(!ed->Action_save());
    QCOMPARE(m_log->texts().last(), u8("请选择会计科目！"));
    QCOMPARE(ed->recordId(), QStringLiteral("0"));
}

void TestMasterdataSubjects::taxRateTakesOperatorsOutlet()
{
    m_prog->db().execute(QStringLiteral("insert into csys_wd(pid, code, name) values (1, '1001999', '测试分店')"));
    const QString wid = m_prog->scalar(QStringLiteral("select autoid from csys_wd where code='1001999'")).toString();
    // Every rate is moved to outlet 1 first, so finding the new outlet's id afterwards proves that
    // the save wrote it.
    m_prog->db().execute(QStringLiteral("update zl_tv set wid=1"));
    cur_wid = wid;
    auto *list = show_form<SubjectListForm>(QStringLiteral("Tfrm_zl_tv"), nullptr);
    list->Action_upExecute();
    auto *ed = form_variable<SubjectEditForm>(QStringLiteral("Tfrm_zl_tv_edit"));
    const QString id = ed->recordId();
    QVERIFY(id != QStringLiteral("0"));
    find<QRadioButton>(ed, "rb_bit_ru_0")->setChecked(true);
    QVERIFY(ed->Action_save());
    QCOMPARE(m_prog->scalar(QStringLiteral("select wid from zl_tv where autoid=?"), {id}).toString(), wid);
    QCOMPARE(m_prog->scalar(QStringLiteral("select bit_ru from zl_tv where autoid=?"), {id}).toInt(), 0);
}

void TestMasterdataSubjects::auxiliarySubjectsOnlyChange()
{
    m_prog->db().execute(QStringLiteral("insert into zl_qt_km(name, kind, kmid, wid) values ('运费', '费用', 5, 1)"));
    auto *list = show_form<SubjectListForm>(QStringLiteral("Tfrm_zl_qt_km"), nullptr);
    // isVisibleTo(list) tells whether the button would show when the list does, so the answer does
    // not depend on the window being on screen.
    QVERIFY(!find<QToolButton>(list, "tb_add")->isVisibleTo(list));
    QVERIFY(!find<QToolButton>(list, "tb_del")->isVisibleTo(list));
    QVERIFY(find<QToolButton>(list, "tb_edit")->isVisibleTo(list));
    // Counts on the table being empty before the insert above.
    QCOMPARE(list->query()->rowCount(), 1);
    list->Action_upExecute();
    auto *ed = form_variable<SubjectEditForm>(QStringLiteral("Tfrm_zl_qt_km_edit"));
    QVERIFY(!find<QLineEdit>(ed, "Edit_kind")->isEnabled());
    find<QRadioButton>(ed, "rb_bit_en_0")->setChecked(true);
    QVERIFY(ed->Action_save());
    QCOMPARE(m_prog->scalar(QStringLiteral("select bit_en from zl_qt_km where name='运费'")).toInt(), 0);
}

// One key event per character (Chinese too), as an input method delivers them.
static void type_chinese(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // The character travels in the event's text and the key code stays unknown, since Chinese
        // characters have no Qt key code.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TestMasterdataSubjects::subjectBoxSearchesForward()
{
    auto *list = show_form<SubjectListForm>(QStringLiteral("Tfrm_zl_h_km"), nullptr);
    list->Action_upExecute();
    auto *ed = form_variable<SubjectEditForm>(QStringLiteral("Tfrm_zl_h_km_edit"));
    auto *box = find<QComboBox>(ed, "combox_kmid_ru");
    // Typed as the clerk types: the key finds the first subject holding it.
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // The old name has to be gone before typing; otherwise the key would be joined to it and match
    // nothing.
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    type_chinese(box->lineEdit(), QStringLiteral("收入"));
    // Polled, because the search may finish only after further events are processed.
    QTRY_COMPARE(box->currentText(), m_prog->scalar(QStringLiteral("select allname from czl_km where code='6001'")).toString());
    QVERIFY(box->currentIndex() >= 0);
    // A key that no subject holds selects none.
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    type_chinese(box->lineEdit(), QStringLiteral("不存在的科目"));
    QTRY_COMPARE(box->currentIndex(), -1);
    // A name that matches no subject is stored as subject 0.
    QVERIFY(ed->Action_save());
    QCOMPARE(m_prog->scalar(QStringLiteral("select kmid_ru from zl_h_km where autoid=?"), {ed->recordId()}).toInt(), 0);
}

// The account editor filled by the keyboard alone: Enter goes from box to box
// and, in the last box (银行名称), saves as its default button 保存 does.
void TestMasterdataSubjects::accountEnterMovesAndSaves()
{
    auto *list = show_form<SubjectListForm>(QStringLiteral("Tfrm_zl_zhanghu"), nullptr);
    QTest::mouseClick(find<QToolButton>(list, "tb_add"), Qt::LeftButton);
    auto *ed = form_variable<SubjectEditForm>(QStringLiteral("Tfrm_zl_zhanghu_edit"));
    QVERIFY(ed);
    ed->activateWindow();
    // Focus moves are seen only in the active window; without this wait focusWidget() could be
    // null or belong to another window.
    QVERIFY(QTest::qWaitForWindowActive(ed));
    auto focus = [] { return QApplication::focusWidget(); };
    // focus() is evaluated at each call, so the key goes to whichever box the previous Enter
    // reached.
    auto enter = [&] { QTest::keyClick(focus(), Qt::Key_Return); };
    const QString outlet = m_prog->scalar(QStringLiteral("select caption from csys_wd where autoid=1")).toString();
    const QString subject = m_prog->scalar(QStringLiteral("select allname from czl_km where code='1002'")).toString();
    const int subjectId = m_prog->scalar(QStringLiteral("select autoid from czl_km where code='1002'")).toInt();

    auto *name = find<QLineEdit>(ed, "Edit_name");
    QTest::mouseClick(name, Qt::LeftButton);
    QTRY_COMPARE(focus(), static_cast<QWidget *>(name));
    type_chinese(name, QStringLiteral("农行基本户"));
    enter();
    auto *wid = find<QComboBox>(ed, "combox_wid");
    // Waiting for the focus matters, since the next characters go to the focused widget. The box
    // itself is compared because an editable QComboBox is the focus proxy of its line edit.
    QTRY_COMPARE(focus(), static_cast<QWidget *>(wid));
    type_chinese(focus(), outlet);
    enter();
    auto *kind = find<QComboBox>(ed, "combox_kind");
    QTRY_COMPARE(focus(), static_cast<QWidget *>(kind));
    // Stops at the wanted kind, wherever it stands within three steps of the starting entry; the
    // comparison below catches a list without it.
    for (int i = 0; i < 3 && kind->currentText() != QStringLiteral("银行存款类"); ++i)
        QTest::keyClick(kind, Qt::Key_Down);
    QCOMPARE(kind->currentText(), QStringLiteral("银行存款类"));
    enter();
    auto *km = find<QComboBox>(ed, "combox_kmid");
    QTRY_COMPARE(focus(), static_cast<QWidget *>(km));
    type_chinese(focus(), subject);
    enter();
    QTRY_COMPARE(focus(), static_cast<QWidget *>(find<QLineEdit>(ed, "Edit_bankno")));
    QTest::keyClicks(focus(), QStringLiteral("6228480001"));
    enter();
    QTRY_COMPARE(focus(), static_cast<QWidget *>(find<QLineEdit>(ed, "Edit_bank")));
    // Nothing may be stored yet: the earlier Enters only moved the focus, and only the one in the
    // last box saves.
    QCOMPARE(m_prog->scalar(QStringLiteral("select count(*) from zl_zhanghu where name=?"), {QStringLiteral("农行基本户")}).toInt(), 0);
    type_chinese(focus(), QStringLiteral("农业银行"));
    enter();
    // value() gives an empty string while the log is still empty, where last() would not be
    // allowed. The macro may evaluate this before the message arrives.
    QTRY_COMPARE(m_log->texts().value(m_log->texts().size() - 1), u8("保存成功！"));
    // In SQL, joining with a null gives null, so a single unset column turns the whole result into
    // an empty string. The split then yields one part instead of five and the comparison fails.
    const QStringList row = m_prog->scalar(QStringLiteral("select wid || '|' || kind || '|' || kmid || '|' || bankno || '|' || bank "
                                                          "from zl_zhanghu where name=?"),
                                           {QStringLiteral("农行基本户")})
                                .toString()
                                .split(QLatin1Char('|'));
    QCOMPARE(row, (QStringList{QStringLiteral("1"), QStringLiteral("银行存款类"), QString::number(subjectId),
                               QStringLiteral("6228480001"), QStringLiteral("农业银行")}));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMasterdataSubjects)
#include "tst_masterdata_subjects.moc"
