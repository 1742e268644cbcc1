// The transfer and stock-taking editors driven like an operator: entry by
// code, save through the procedures, approval with the stock check, the
// stock-taking's unapproval guards, delete, rights, query lists, column
// dialogs, printouts and the menu.
#include "WhsTestSupport.h"

#include "warehouse/WarehouseTemplates.h"

#include "common/ChineseText.h"
#include "core/Tfrm_daohang.h"
#include "platform/ColumnLayout.h"
#include "platform/DateEdit.h"
#include <QTableWidget>
#include "platform/ColumnSettingsDialog.h"
#include "documents/lists/DocListFilters.h"
#include "report/ReportRunner.h"

#include <QDir>
#include <QFile>
#include <QMenu>

using namespace whstest;

namespace {

// The incoming attribute of the first line typed over.
void type_attribute_in(StockDocEditor *e, const QString &name)
{
    DataGrid *g = e->DBGridEh1;
    // The column is found by its field name, so the helper still works when columns are moved. Row
    // 0 must already exist. A failed check returns from this helper alone; the test that called it
    // is marked failed but runs on.
    QVERIFY(gridtyping::type_cell(g, 0, gridtyping::column_of(g, QStringLiteral("hk_name_m")), name));
    QCOMPARE(cell(e->lines(), 0, "hk_name_m"), name);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so each test starts with a new
// program and message log. The functions under the plain private section are helpers and are not
// run as tests.
class TestWhsDocuments : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void templatesShippedAndCurrent();
    void transferMovesStock();
    void transferRefusedForLackOfStock();
    void transferChecksAndFills();
    void transferDeleteAndRights();
    void stockTakingPostsSurplusAndDeficit();
    void stockTakingUnapproveGuards();
    void queryListsFilterAndOpen();
    void columnDialogs();
    void printoutsAndScreenshot();
    void menuItemsEnabled();

private:
    // Opens the transfer editor by its class name. After saveTransfer() the same call gives back
    // the editor with the saved document still shown; transferDeleteAndRights and
    // printoutsAndScreenshot build on that.
    Tfrm_jxc_kc_db_zhu *transfer()
    {
        return open_editor<Tfrm_jxc_kc_db_zhu>(QStringLiteral("Tfrm_jxc_kc_db_zhu"));
    }
    Tfrm_jxc_kc_pd_zhu *counting()
    {
        return open_editor<Tfrm_jxc_kc_pd_zhu>(QStringLiteral("Tfrm_jxc_kc_pd_zhu"));
    }
    // Returns the number of the saved transfer, or an empty string when the save is refused.
    QString saveTransfer(const QList<std::pair<QString, double>> &lines, const QString &memo = QString());
    // Members are destroyed in reverse order, so with the log declared first the program goes
    // before it, as in cleanup().
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;
};

void TestWhsDocuments::init()
{
    // The log has to exist before start(), so that messages raised while the program comes up are
    // not missed.
    m_log = std::make_unique<MessageLog>();
    m_p = std::make_unique<Program>();
    start(*m_p);
}

void TestWhsDocuments::cleanup()
{
    // The reverse of init(): the program is taken down while the log is still there.
    m_p.reset();
    m_log.reset();
}

QString TestWhsDocuments::saveTransfer(const QList<std::pair<QString, double>> &lines, const QString &memo)
{
    auto *e = transfer();
    // The editor may still show the document of an earlier call. Starting a new one first makes
    // two calls give two documents, as queryListsFilterAndOpen needs.
    e->Action_addExecute();
    transfer_header(e);
    // Each line is priced at 2. The totals expected elsewhere come from this: quantities 1 and 2
    // give 6 in the query list, and quantity 3 gives the 6 in the printout.
    for (const auto &[code, qty] : lines)
        add_transfer_line(e, code, qty, 2);
    e->Edit_zhaiyao->setText(memo);
    if (!e->Action_saveExecute())
        return QString();
    return e->edit_dh->text();
}

void TestWhsDocuments::templatesShippedAndCurrent()
{
    // ZQ_WRITE_TEMPLATES=<folder> writes them (dist-files/rep is made so).
    const QString out = qEnvironmentVariable("ZQ_WRITE_TEMPLATES");
    // The folder comes from the environment as raw bytes in the system's encoding, hence the
    // conversion. With the variable unset the path shrinks to "/rep" and the existence checks look
    // there.
    const QString rep = QString::fromLocal8Bit(qgetenv("ZQ_DIST_DIR")) + QStringLiteral("/rep");
    if (!out.isEmpty())
        for (const auto &s : warehouse_templates::all())
            QVERIFY(s.tpl.save(out + QLatin1Char('/') + s.file));
    for (const auto &s : warehouse_templates::all()) {
        // The file name is given as the failure text, because the line alone would not tell which
        // template of the loop is absent.
        QVERIFY2(QFile::exists(rep + QLatin1Char('/') + s.file), qPrintable(s.file));
    }
}

void TestWhsDocuments::transferMovesStock()
{
    // The whole test works on these 10 pieces: 6 are transferred, so approval must leave 4 here
    // and put 6 into the second warehouse.
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    auto *e = transfer();
    QCOMPARE(e->windowTitle(), QStringLiteral("调拨单"));
    // A new transfer proposes no supplier and no incoming warehouse, while the department comes
    // with a default.
    QVERIFY(e->combox_kid->currentText().isEmpty());
    QVERIFY(e->combox_ckid_m->currentText().isEmpty());
    QCOMPARE(e->Combox_bmid->currentText(), QStringLiteral("综合部"));
    // The transfer editor hides this command, while menuItemsEnabled finds it visible in a new
    // stock-taking; do not expect the two editors to match here.
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));

    // Header by keyboard: the upper Enter chain ends in the line grid.
    e->combox_ckid->setFocus();
    // Text is typed into whatever has the focus instead of into a named box. That tests the Enter
    // chain itself: one wrong step would put the text into the wrong box and fail a later check.
    type_unicode(QApplication::focusWidget(), QStringLiteral("总仓"));
    key(Qt::Key_Return);
    // The QTRY form keeps the event loop running until the focus has moved, since the move need
    // not be finished when the key call returns.
    QTRY_VERIFY(e->combox_hkid->hasFocus());
    type_unicode(QApplication::focusWidget(), QStringLiteral("无"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("S01-华东五金"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("二号仓"));
    key(Qt::Key_Return);
    type_unicode(QApplication::focusWidget(), QStringLiteral("无"));
    key(Qt::Key_Return);
    // The chain so far was outgoing warehouse, its attribute, supplier, incoming warehouse, its
    // attribute. The contact box is left empty, and Enter passes on all the same.
    QTRY_COMPARE(QApplication::focusWidget(), e->edit_lxr);
    key(Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), e->DBGridEh1);
    // Coming into the grid by Enter has already made the first line; no add command was used.
    QCOMPARE(e->lines()->rowCount(), 1);

    // One match fills the line from the header and moves to the unit.
    type_text(QStringLiteral("A001"));
    key(Qt::Key_Return);
    db::Dataset *l = e->lines();
    QCOMPARE(cell(l, 0, "h_name"), QStringLiteral("螺丝"));
    QCOMPARE(cell(l, 0, "jy_h_jldw"), QStringLiteral("个")); // no unit flagged for sale: the base unit
    QCOMPARE(cell(l, 0, "jy_h_bv"), QStringLiteral("1"));
    QCOMPARE(cell(l, 0, "ck_name_m"), QStringLiteral("二号仓"));
    QCOMPARE(cell(l, 0, "zk_bl"), QStringLiteral("100")); // never transferred: discount 100
    // Column 3 is the unit. It is already filled with the base unit, so one more Enter goes on to
    // the quantity in column 4.
    QCOMPARE(e->DBGridEh1->selectedColumn(), 3);
    key(Qt::Key_Return);
    QCOMPARE(e->DBGridEh1->selectedColumn(), 4);
    type_text(QStringLiteral("6"));
    QVERIFY(e->Panel_sl_tishi->isVisible()); // stock hint on the quantity column
    key(Qt::Key_Return);
    type_text(QStringLiteral("5"));
    key(Qt::Key_Return);
    // The base quantity is the typed quantity times the unit's ratio, 6 × 1 = 6, and the amount is
    // 6 × 5 = 30.
    QCOMPARE(cell(l, 0, "h_sl"), QStringLiteral("6"));
    QCOMPARE(cell(l, 0, "h_je"), QStringLiteral("30"));

    e->Edit_zhaiyao->setFocus();
    key(Qt::Key_Return); // Enter in 摘要 saves
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    const QString dh = e->edit_dh->text();
    // The number is read only after the save, because an unsaved document has none.
    QVERIFY(dh.startsWith(QStringLiteral("DB")));
    QCOMPARE(stock(*m_p, "A001", "总仓"), 10.0); // nothing moves before approval

    // The answer must be waiting before the approval is called, as the question is asked inside
    // that call.
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    // 10 − 6 = 4 stay in the outgoing warehouse and 0 + 6 = 6 arrive in the other, so the total is
    // still 10.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 4.0);
    QCOMPARE(stock(*m_p, "A001", "二号仓"), 6.0);
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_kc_db_zhu where dh=?"), { dh }).toInt(), 1);
    // An approved document must not change, so the commands that save, delete, approve, or add and
    // remove lines are all off.
    for (QToolButton *b : { e->tb_save, e->tb_del, e->tb_bit_en, e->tb_addrow, e->tb_delrow })
        QVERIFY(!b->isEnabled());

    // Shown again: the header shows the stored document with its approver.
    e->Action_addExecute();
    // The new document started just before has emptied the boxes. What is compared below therefore
    // comes from the stored document and is not left over from the typing above.
    e->edit_dh->setText(dh);
    e->Action_showExecute();
    QCOMPARE(e->combox_ckid_m->currentText(), QStringLiteral("二号仓"));
    QCOMPARE(e->Edit_shid->text(), QStringLiteral("系统管理员"));
    QCOMPARE(e->bit_en, 1);
}

void TestWhsDocuments::transferRefusedForLackOfStock()
{
    // 8 pieces against two lines of 6 and 4. Each line alone would fit and only their sum of 10 is
    // too much, so a check made line by line would let this document through.
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 8, 5);
    auto *e = transfer();
    transfer_header(e);
    add_transfer_line(e, QStringLiteral("A001"), 6, 5);
    add_transfer_line(e, QStringLiteral("A001"), 4, 5);
    add_transfer_line(e, QStringLiteral("D004"), 3, 50); // not stock-tracked: never short
    // Its unit has no ratio: the base quantity is typed too (a line of
    // quantity 0 is refused).
    int baseQty = -1;
    // The column is searched by field name without regard to case. The start value −1 marks "not
    // found" and is caught by the check after the loop, before it could be used as an index.
    for (int c = 0; c < e->DBGridEh1->columnCount(); ++c)
        if (e->DBGridEh1->columnFieldName(c).compare(QStringLiteral("h_sl"), Qt::CaseInsensitive) == 0)
            baseQty = c;
    QVERIFY(baseQty >= 0);
    type_in_cell(e, baseQty, QStringLiteral("3"));
    key(Qt::Key_Return);
    // The line just typed is the current one and not row 0, so the value is read from the current
    // row.
    QCOMPARE(e->lines()->value(e->lines()->currentRow(), QStringLiteral("h_sl")).toDouble(), 3.0);
    QVERIFY2(e->Action_saveExecute(), qPrintable(e->Panel_err->text()));
    const QString dh = e->edit_dh->text();

    // Cleared so that the message checks below see only what the approval says.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(!e->Action_enExecute());
    const QString shortText = QStringLiteral("A001>无>总仓>8库存不够。");
    // The text appears twice because both A001 lines are reported. Each shows the full stock of 8,
    // not what the other line would leave, and the D004 line adds nothing.
    QCOMPARE(e->Panel_err->text(), shortText + shortText);
    QVERIFY(m_log->texts().contains(QStringLiteral("存在库存不够的商品，请重新录入后再审核。")));
    QCOMPARE(m_log->messages().last().icon, QStringLiteral("error"));
    // The flag and the stock are both read from the database, to show that the refused approval
    // left nothing half posted.
    QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_kc_db_zhu where dh=?"), { dh }).toInt(), 0);
    QCOMPARE(stock(*m_p, "A001", "总仓"), 8.0);

    // A goods without any stock row counts as stock 0.
    e->Action_addExecute();
    transfer_header(e);
    add_transfer_line(e, QStringLiteral("B002"), 1, 1);
    QVERIFY(!e->Action_enExecute()); // unsaved lines are saved inside the approval: rolled back too
    QCOMPARE(e->Panel_err->text(), QStringLiteral("B002>无>总仓>0库存不够。"));
    // The rollback takes the new document's number back as well, so the editor shows an unsaved
    // document again. The one stored header counted next is the first document of this test.
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kc_db_zhu")).toInt(), 1);

    // The procedure refuses a shortage by itself too (stock taken away
    // between the check and the posting is never overdrawn).
    bool refused = false;
    // The procedure is called directly, past the editor's own check. The first document still asks
    // for 10 of 8, so the call has to throw, which skips the commit and sets the flag in the
    // handler.
    try {
        db::Transaction tr(m_p->c());
        m_p->c().call(QStringLiteral("jxc_kc_db_zhu_en"), { dh, 1, QStringLiteral("2026-01-02 10:00:00") });
        tr.commit();
    } catch (const db::DbError &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(stock(*m_p, "A001", "总仓"), 8.0);
}

void TestWhsDocuments::transferChecksAndFills()
{
    auto *e = transfer();
    // Hint fill needs the whole header; the first empty box is named.
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    // Four of the five header boxes are filled. The incoming attribute is left out on purpose, so
    // it is the one the message has to name.
    e->combox_ckid->setEditText(QStringLiteral("总仓"));
    e->combox_hkid->setEditText(QStringLiteral("无"));
    e->combox_ckid_m->setEditText(QStringLiteral("二号仓"));
    // The header was set without the Enter chain, so the first line has to be added by the button
    // before anything can be typed into row 0.
    QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 0, 0, QStringLiteral("A0'01")));
    QCOMPARE(e->Panel_err->text(), QStringLiteral("调入属性不能为空"));
    QVERIFY(m_log->texts().contains(QStringLiteral("调入属性不能为空！")));
    // The header is checked before the goods are looked up, so the line gets no goods name
    // although the code was typed.
    QVERIFY(cell(e->lines(), 0, "h_name").isEmpty());

    // No match: message, column 0.
    e->combox_hkid_m->setEditText(QStringLiteral("无"));
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 0, 0, QStringLiteral("ZZZ")));
    QVERIFY(m_log->texts().contains(QStringLiteral("货品编码不存在，请重新录入！")));
    // The cursor stays in the code column, where the code can be typed again.
    QCOMPARE(e->DBGridEh1->selectedColumn(), 0);
    // Several matches ("A0" is A001 and A010): the goods hint opens.
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 0, 0, QStringLiteral("A0")));
    QVERIFY(e->Panel_tishi->isVisible());
    QCOMPARE(e->DBGridEh_tishi->dataset()->rowCount(), 2);
    // Enter takes the row the hint stands on, the first of the two.
    QTest::keyClick(e->DBGridEh_tishi, Qt::Key_Return);
    QCOMPARE(cell(e->lines(), 0, "h_code"), QStringLiteral("A001"));

    // Save checks, first failure in the status panel.
    struct Case
    {
        // One failing save: change spoils a single field of a good document, and text is the
        // message the save must then show.
        std::function<void()> change;
        QString text;
    };
    const QList<Case> cases {
        { [&] { e->combox_kid->setEditText(QStringLiteral("无此供应商")); },
            QStringLiteral("供应商为空或不正确,请重新选择") },
        { [&] { e->combox_ckid_m->setEditText(QString()); }, QStringLiteral("调入仓库为空或不正确,请重新选择") },
        { [&] { e->Combox_sellid->setEditText(QStringLiteral("某人")); },
            QStringLiteral("经办人员为空或不正确,请重新选择") },
    };
    // Kept from before the loop because the last case overwrites the staff box. Each round puts it
    // back, fills the header anew and types a valid attribute, so the field spoiled by change() is
    // the only fault.
    const QString staff = e->Combox_sellid->currentText();
    for (const Case &c : cases) {
        transfer_header(e);
        e->Combox_sellid->setEditText(staff);
        type_attribute_in(e, QStringLiteral("无"));
        c.change();
        QVERIFY(!e->Action_saveExecute());
        QCOMPARE(e->Panel_err->text(), c.text);
    }
    // None of the refused saves may leave a header behind.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kc_db_zhu")).toInt(), 0);
    // An attribute the list does not hold is refused as it is typed, not at the save.
    {
        DataGrid *g = e->DBGridEh1;
        // The messages are counted before the typing, so the check asks for exactly one new
        // message, not for an old one that happens to match.
        const qsizetype told = m_log->texts().size();
        QVERIFY(gridtyping::type_cell(g, 0, gridtyping::column_of(g, QStringLiteral("hk_name_m")), QStringLiteral("蓝色")));
        QTRY_COMPARE(m_log->texts().size(), told + 1);
        QVERIFY2(m_log->texts().last().contains(QStringLiteral("“蓝色”")), qPrintable(m_log->texts().last()));
        // The refused text does not reach the line, which keeps the attribute typed in the loop
        // above.
        QCOMPARE(cell(e->lines(), 0, "hk_name_m"), QStringLiteral("无"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    // The goods picker fills the line even with an empty header, discount 100.
    e->Action_addExecute();
    e->Action_rowaddExecute();
    QWidget *picker = open_goods_picker(e, QStringLiteral("仓库调拨"));
    QVERIFY(picker);
    // The picker is opened under a caption, and this mapping leads from the caption to the editor
    // class that receives the chosen goods.
    QCOMPARE(goods_pick_editor_class(QStringLiteral("仓库调拨")), QStringLiteral("Tfrm_jxc_kc_db_zhu"));
    // The query stands in for a choice made in the picker: it fills the picker's result set with
    // B002 alone, and the fill action below copies the current row into the editor's line.
    DM_ZL->adoq_zl_hp_return.open(QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,H.h_color,H.h_chima,"
                                                 "H.h_jia_cg_can,H.h_jia_ls_can from zl_hp H,zl_h_jldw J where "
                                                 "H.h_jid=J.autoid and H.h_code='B002'"));
    DM_ZL->adoq_zl_hp_return.first();
    e->Action_zl_hp_fill_xuanzeExecute(nullptr);
    QCOMPARE(cell(e->lines(), 0, "h_name"), QStringLiteral("胶水"));
    QCOMPARE(cell(e->lines(), 0, "h_dj_zl"), QStringLiteral("12"));
    // The header is empty, so the line gets no warehouse. The fill is allowed all the same, and
    // the save then stops at the supplier, the first header check.
    QVERIFY(cell(e->lines(), 0, "ck_name").isEmpty());
    QVERIFY(!e->Action_saveExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("供应商为空或不正确,请重新选择"));
}

void TestWhsDocuments::transferDeleteAndRights()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    const QString dh = saveTransfer({ { QStringLiteral("A001"), 2 } });
    QVERIFY(!dh.isEmpty());
    auto *e = transfer();
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    // The editor still shows the document it has just approved, and deletion is refused for that
    // reason.
    QVERIFY(!e->Action_delExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("已审核单据,无法删除,请反审核后再删除！")));

    // A closed period refuses approval and deletion.
    const QString dh2 = saveTransfer({ { QStringLiteral("A001"), 1 } });
    // The mark is set in the table while the editor already shows the document. The refusals below
    // thus depend on the stored state and not on what was loaded.
    m_p->c().execute(QStringLiteral("update jxc_kc_db_zhu set bit_jz=1 where dh=?"), { dh2 });
    m_log->clear();
    QVERIFY(!e->Action_enExecute());
    QVERIFY(!e->Action_delExecute());
    // Two messages, one from the approval and one from the deletion; the log was cleared just
    // before them.
    QCOMPARE(m_log->texts().count(QStringLiteral("本数据已经结帐，如要操作请进行反结帐。")), 2);
    m_p->c().execute(QStringLiteral("update jxc_kc_db_zhu set bit_jz=0 where dh=?"), { dh2 });
    m_log->setAnswers(QStringLiteral("yes"));
    // With the mark lifted the same deletion goes through, so nothing else was blocking it.
    QVERIFY(e->Action_delExecute());
    QVERIFY(e->edit_dh->text().isEmpty());
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kc_db_zhu where dh=?"), { dh2 }).toInt(), 0);

    // Rights: without edit right 删除/保存 stay disabled in both states; without print right nothing prints.
    right_edit = false;
    right_print = false;
    right_select = false;
    right_excel = false;
    right_sh = false;
    use_server_date = true; // the date comes from the server and cannot be picked
    // The rights are global flags. Starting a new document makes the open editor apply them again.
    e->Action_addExecute();
    QVERIFY(!e->dtp_rq->isEnabled());
    QVERIFY(!e->tb_select->isEnabled());
    QVERIFY(!e->tb_excel->isEnabled());
    QVERIFY(!e->tb_bit_en->isEnabled());
    // The approval right comes back while the edit right stays off, to show that the approval
    // button follows its own right and not that of saving.
    right_sh = true;
    use_server_date = false;
    e->Action_addExecute();
    QVERIFY(!e->tb_save->isEnabled());
    QVERIFY(!e->tb_del->isEnabled());
    QVERIFY(!e->N_save->isEnabled());
    QVERIFY(e->tb_bit_en->isEnabled());
    for (QAction *a : { e->N_print, e->N_prive, e->N_sheji, e->N_printz })
        QVERIFY(!a->isEnabled());
    QVERIFY(!e->tb_print->isEnabled());
    e->Edit_zhaiyao->setFocus();
    transfer_header(e);
    add_transfer_line(e, QStringLiteral("A001"), 1, 1);
    key(Qt::Key_Return); // Enter in 摘要 does not save without the right
    QVERIFY(e->edit_dh->text().isEmpty());
    // The flags are global and would otherwise stay reduced for whatever runs next.
    set_full_rights();
}

void TestWhsDocuments::stockTakingPostsSurplusAndDeficit()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    opening_stock(*m_p, QStringLiteral("B002"), QStringLiteral("总仓"), 5, 12);
    auto *e = counting();
    QCOMPARE(e->windowTitle(), QStringLiteral("盘点单"));
    // These two members are null in the stock-taking editor, so code that serves both kinds of
    // editor must test them before use.
    QVERIFY(!e->combox_hkid && !e->edit_lxr);
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    e->combox_ckid->setEditText(QStringLiteral("总仓"));

    // The difference of a line: counted minus book, at the price.
    count_line(e, QStringLiteral("C003"), 12, 9, 5);
    // Book 12 and counted 9 give 9 − 12 = −3, and at the price of 5 the amount is −15.
    QCOMPARE(cell(e->lines(), 0, "h_sl"), QStringLiteral("-3"));
    QCOMPARE(cell(e->lines(), 0, "h_je"), QStringLiteral("-15"));
    QCOMPARE(cell(e->lines(), 0, "hk_name"), QStringLiteral("无")); // the default purchase attribute
    QCOMPARE(cell(e->lines(), 0, "h_jldw"), QStringLiteral("米"));
    // The trial line is taken out again, so the totals, the save and the posting below concern
    // only the next two lines.
    e->Action_rowdelExecute();

    count_line(e, QStringLiteral("A001"), 10, 12, 5); // surplus 2
    count_line(e, QStringLiteral("B002"), 5, 3, 12); // deficit 2
    // A non-number typed as the book quantity is refused in its cell.
    int book = -1;
    for (int c = 0; c < e->DBGridEh1->columnCount(); ++c)
        if (e->DBGridEh1->columnFieldName(c).compare(QStringLiteral("kc_sl"), Qt::CaseInsensitive) == 0)
            book = c;
    QVERIFY(book >= 0);
    e->DBGridEh1->setFocus();
    // Row 1 is the B002 line, whose book quantity is 5.
    e->DBGridEh1->setCurrentIndex(e->DBGridEh1->model()->index(1, book));
    type_text(QStringLiteral("abc"));
    key(Qt::Key_Return);
    // value() gives an empty string for an index outside the list, so an empty log fails the
    // comparison instead of stopping the program.
    QCOMPARE(m_log->texts().value(m_log->texts().size() - 1),
        e->DBGridEh1->columnCaption(book) + QStringLiteral("只能输入数字，请重新输入！"));
    // Escape drops the refused text, and the cell shows its old 5 again.
    key(Qt::Key_Escape);
    QCOMPARE(cell(e->lines(), 1, "kc_sl"), QStringLiteral("5"));
    // Column 13 holds the amounts: +2 × 5 = 10 for the surplus and −2 × 12 = −24 for the deficit,
    // together −14.
    QCOMPARE(e->DBGridEh1->footerSum(13), 10.0 - 24.0);
    QVERIFY(e->Action_saveExecute());
    const QString dh = e->edit_dh->text();
    QVERIFY(dh.startsWith(QStringLiteral("PD")));
    // Two stored lines: the C003 line deleted earlier did not reach the table.
    QCOMPARE(m_p->scalar(QStringLiteral("select count(*) from jxc_kc_pd_mx where dh=?"), { dh }).toInt(), 2);

    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    // The posting applies the differences, 10 + 2 = 12 and 5 − 2 = 3. As the book quantities equal
    // the stock here, the result is what was counted.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 12.0);
    QCOMPARE(stock(*m_p, "B002", "总仓"), 3.0);

    // Unapproval gives the posting back and the document can be changed again.
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->tb_bit_shfClick());
    QCOMPARE(e->Panel_err->text(), QStringLiteral("反审核成功"));
    // The same differences are taken back: 12 − 2 = 10 and 3 + 2 = 5.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 10.0);
    QCOMPARE(stock(*m_p, "B002", "总仓"), 5.0);
    QVERIFY(e->tb_save->isEnabled());

    // Re-saving a stored stock-taking keeps its stored date.
    const QString rq = m_p->scalar(QStringLiteral("select rq from jxc_kc_pd_zhu where dh=?"), { dh }).toString();
    // The date box is set to another day and one counted quantity is changed as well, so the save
    // has a real change to write while the stored date must stay.
    e->dtp_rq->setDate(QDate(2020, 5, 5));
    QVERIFY(gridtyping::type_cell(e->DBGridEh1, 0, gridtyping::column_of(e->DBGridEh1, QStringLiteral("pd_sl")),
        QStringLiteral("11")));
    QVERIFY(e->Action_saveExecute());
    QCOMPARE(m_p->scalar(QStringLiteral("select rq from jxc_kc_pd_zhu where dh=?"), { dh }).toString(), rq);

    // A closed period refuses approval with the closed-period box.
    m_p->c().execute(QStringLiteral("update jxc_kc_pd_zhu set bit_jz=1 where dh=?"), { dh });
    m_log->clear();
    QVERIFY(!e->Action_enExecute());
    QVERIFY(m_log->texts().contains(QStringLiteral("本数据已经结帐，如要操作请进行反结帐。")));
}

void TestWhsDocuments::stockTakingUnapproveGuards()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    auto *e = counting();
    e->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    e->combox_ckid->setEditText(QStringLiteral("总仓"));
    // Counted 15 against 10 in the book: the surplus of 5 gets a batch of its own when approved,
    // and the guards below look at that batch.
    count_line(e, QStringLiteral("A001"), 10, 15, 5);
    m_log->setAnswers(QStringLiteral("yes"));
    QVERIFY(e->Action_enExecute()); // saves the shown lines and approves in one unit
    const QString dh = e->edit_dh->text();
    QCOMPARE(stock(*m_p, "A001", "总仓"), 15.0);
    QVERIFY(!e->Action_delExecute());

    // The surplus batch drawn from by a later transfer blocks unapproval.
    const QString batch = m_p->scalar(QStringLiteral("select picino from jxc_kc_pd_mx where dh=?"), { dh }).toString();
    // An empty batch number would find no stock row, and the update below would change nothing
    // without a sign.
    QVERIFY(!batch.isEmpty());
    // Drawing from the batch is written directly into the stock row; no second document is needed
    // for it.
    m_p->c().execute(QStringLiteral("update jxc_kucun set h_sl_c=1 where picino=?"), { batch });
    m_log->clear();
    QVERIFY(!e->tb_bit_shfClick());
    // The whole log is compared, so one message and no confirmation question is allowed. The three
    // obstacles are added one after another and stay in force, which shows their order: of all
    // that apply, only the highest is told.
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已经被销售，无法反审核。") });
    // A voucher comes before it, the closed period first of all.
    m_p->c().execute(QStringLiteral("insert into cpz_zhu(dh,rq,yw_dh) values ('PZ1','2026-01-01',?)"), { dh });
    m_log->clear();
    QVERIFY(!e->tb_bit_shfClick());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。") });
    m_p->c().execute(QStringLiteral("update jxc_kc_pd_zhu set bit_jz=1 where dh=?"), { dh });
    m_log->clear();
    QVERIFY(!e->tb_bit_shfClick());
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("本数据已经结帐，如要操作请进行反结帐。") });
    // After three refusals the surplus is still posted.
    QCOMPARE(stock(*m_p, "A001", "总仓"), 15.0);

    // Without the unapproval right 反审核 is hidden once the state is "not approved".
    right_shf = false;
    // The changed right takes effect when the editor goes into the state of a new document.
    e->Action_addExecute();
    QVERIFY(!e->isCommandVisible(e->tb_bit_shf));
    set_full_rights();
}

void TestWhsDocuments::queryListsFilterAndOpen()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 50, 5);
    // Two lines of the same goods in one document, so that a search by goods has the chance to
    // list it twice.
    const QString a = saveTransfer({ { QStringLiteral("A001"), 1 }, { QStringLiteral("A001"), 2 } }, QStringLiteral("第一批"));
    const QString b = saveTransfer({ { QStringLiteral("B002"), 1 } }, QStringLiteral("第二批'引号"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    auto *e = transfer();
    bool ran = false;
    // The handler must be set before the list is opened, because that call returns only when the
    // dialog is closed. A failed check inside leaves just the handler, and ran then stays false,
    // so the test notices that it did not reach the end.
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<StockDocQueryList *>(d);
        QVERIFY(list);
        QCOMPARE(list->objectName(), QStringLiteral("frm_jxc_kc_db_select"));
        QCOMPARE(list->windowTitle(), QStringLiteral("单据查询"));
        QCOMPARE(list->dataset()->rowCount(), 2); // today's transfers
        QCOMPARE(list->DBGridEh1->columnCount(), 16);
        // Quantities 1 + 2 and 1, each at 2, make 6 + 2 = 8.
        QCOMPARE(list->DBGridEh1->footerSum(7), 3 * 2.0 + 1 * 2.0);
        // A goods condition lists a document once although two lines match.
        list->filters->Edit_hp_info->setText(QStringLiteral("螺丝"));
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), 1);
        QCOMPARE(list->dataset()->value(0, QStringLiteral("dh")).toString(), a);
        list->filters->Edit_hp_info->clear();
        // The quote is part of the searched text and must be found as such; only the second memo
        // contains it.
        list->filters->Edit_zy_info->setText(QStringLiteral("'引号"));
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), 1);
        QCOMPARE(list->dataset()->value(0, QStringLiteral("dh")).toString(), b);
        // Dates before today: nothing; 重置 alone runs no query.
        list->filters->Edit_zy_info->clear();
        // Both documents are of today, so an end date of yesterday leaves none.
        list->filters->dtp_endrq->setDate(QDate::currentDate().addDays(-1));
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), 0);
        list->Action_chongExecute();
        QCOMPARE(list->dataset()->rowCount(), 0);
        list->Action_selectExecute();
        // The reset has cleared the end date condition, but only this query brings the two rows
        // back.
        QCOMPARE(list->dataset()->rowCount(), 2);
        // Row 0 is the document saved first, as the number shown in the editor confirms after the
        // list is closed.
        list->dataset()->setCurrentRow(0);
        list->Action_okExecute();
        ran = true;
    });
    e->Action_selectExecute();
    QVERIFY(ran);
    QCOMPARE(e->edit_dh->text(), a);
    QCOMPARE(e->lines()->rowCount(), 2);

    // The stock-taking list: nine columns, contact condition on contact and telephone.
    auto *c = counting();
    c->combox_kid->setEditText(QStringLiteral("S02-南方化工"));
    c->combox_ckid->setEditText(QStringLiteral("总仓"));
    count_line(c, QStringLiteral("A001"), 50, 49, 5);
    QVERIFY(c->Action_saveExecute());
    // The telephone is written straight into the table, so that "888" can be found only through
    // that field.
    m_p->c().execute(QStringLiteral("update jxc_kc_pd_zhu set tel='0571-888' where dh=?"), { c->edit_dh->text() });
    ran = false;
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<StockDocQueryList *>(d);
        QVERIFY(list);
        QCOMPARE(list->DBGridEh1->columnCount(), 9);
        // Counted 49 against 50 is −1, at the price of 5 an amount of −5.
        QCOMPARE(list->DBGridEh1->footerSum(3), -5.0);
        list->filters->Edit_lx_info->setText(QStringLiteral("888"));
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), 1);
        // The telephone condition is still set and matches. Conditions are joined, so a supplier
        // other than the document's own leaves nothing.
        list->filters->combox_kid->setEditText(QStringLiteral("华东"));
        list->Action_selectExecute();
        QCOMPARE(list->dataset()->rowCount(), 0);
        // An empty list opens a new document.
        list->Action_okExecute();
        ran = true;
    });
    c->Action_selectExecute();
    QVERIFY(ran);
    QVERIFY(c->edit_dh->text().isEmpty());
    QCOMPARE(c->lines()->rowCount(), 0);
}

void TestWhsDocuments::columnDialogs()
{
    auto *e = transfer();
    const QString file = column_layout::path(QStringLiteral("jxc_kc_db"));
    bool ran = false;
    on_modal([&](QDialog *d) {
        auto *s = qobject_cast<ColumnSettingsDialog *>(d);
        QVERIFY(s);
        QCOMPARE(s->objectName(), QStringLiteral("frm_jxc_kc_db_set"));
        // The number of rows is part of what is checked; a column added to the editor's layout has
        // to be counted here too.
        QCOMPARE(s->stringGrid()->rowCount(), 27);
        // Row 1 of the dialog stands for grid column 1, and its second cell holds the caption.
        s->stringGrid()->item(1, 1)->setText(QStringLiteral("品名"));
        QVERIFY(s->save());
        ran = true;
    });
    e->Action_col_setExecute();
    QVERIFY(ran);
    // The new caption shows in the open editor at once, without opening it again.
    QCOMPARE(e->DBGridEh1->columnTitle(1), QStringLiteral("品名"));
    QVERIFY(QFile(file).exists());

    auto *c = counting();
    ran = false;
    on_modal([&](QDialog *d) {
        auto *s = qobject_cast<ColumnSettingsDialog *>(d);
        QCOMPARE(s->objectName(), QStringLiteral("frm_jxc_kc_pd_set"));
        QCOMPARE(s->stringGrid()->rowCount(), 19);
        ran = true;
    });
    c->Action_col_setExecute();
    QVERIFY(ran);

    ran = false;
    on_modal([&](QDialog *d) {
        auto *list = qobject_cast<StockDocQueryList *>(d);
        // The list is itself modal, so the handler for the second dialog has to be set from inside
        // the first, before the click that opens it. As ran is set only here, it proves that both
        // dialogs came up.
        on_modal([&](QDialog *d2) {
            auto *s = qobject_cast<ColumnSettingsDialog *>(d2);
            QCOMPARE(s->objectName(), QStringLiteral("frm_jxc_kc_pd_select_set"));
            QCOMPARE(s->stringGrid()->rowCount(), 9);
            s->stringGrid()->item(2, 1)->setText(QStringLiteral("对方单位"));
            QVERIFY(s->save());
            ran = true;
        });
        list->tb_setClick();
        QCOMPARE(list->DBGridEh1->columnTitle(2), QStringLiteral("对方单位"));
    });
    c->Action_selectExecute();
    QVERIFY(ran);
}

void TestWhsDocuments::printoutsAndScreenshot()
{
    opening_stock(*m_p, QStringLiteral("A001"), QStringLiteral("总仓"), 10, 5);
    const QString dh = saveTransfer({ { QStringLiteral("A001"), 3 } }, QStringLiteral("月底调拨"));
    auto *e = transfer();
    // The printout below is made from the document the editor still shows after the save.
    QCOMPARE(e->edit_dh->text(), dh);
    const QString dir = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR") ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
                                                                      : QDir::tempPath() + QStringLiteral("/whs-shots");
    // mkpath makes missing parent folders too and does not fail when the folder is already there.
    QDir().mkpath(dir);
    e->resize(1100, 620);
    QVERIFY(e->grab().save(dir + QStringLiteral("/transfer-editor.png")));

    const QString pdf = dir + QStringLiteral("/transfer.pdf");
    QVERIFY(e->exportPdf(pdf));
    const QString text = pdf_text(pdf);
    // The whole text of the PDF is the failure message, so a missing word can be judged against
    // what was printed.
    QVERIFY2(text.contains(QStringLiteral("调拨单")), qPrintable(text));
    QVERIFY(text.contains(dh));
    QVERIFY(text.contains(QStringLiteral("螺丝")));
    QVERIFY(text.contains(QStringLiteral("二号仓")));
    // 3 pieces at 2 make 6, printed as an amount in words.
    QVERIFY(text.contains(money_to_capital(6)));

    auto *c = counting();
    c->combox_kid->setEditText(QStringLiteral("S01-华东五金"));
    c->combox_ckid->setEditText(QStringLiteral("总仓"));
    // The book quantity 7 is typed and differs from the stock of 10; saving accepts it.
    count_line(c, QStringLiteral("A001"), 7, 9, 5);
    QVERIFY(c->Action_saveExecute());
    QVERIFY(c->grab().save(dir + QStringLiteral("/count-editor.png")));
    const QString pdf2 = dir + QStringLiteral("/count.pdf");
    QVERIFY(c->exportPdf(pdf2));
    const QString text2 = pdf_text(pdf2);
    QVERIFY2(text2.contains(QStringLiteral("盘点单")), qPrintable(text2));
    QVERIFY(text2.contains(QStringLiteral("螺丝")));
}

void TestWhsDocuments::menuItemsEnabled()
{
    for (const char *item : { "m_910501", "m_910502", "m_920101", "m_920102", "m_920103", "m_920104" }) {
        // The pointer is tested before it is used, so a missing menu item fails with its name and
        // does not crash the test.
        QAction *a = frm_main->menuAction(QLatin1String(item));
        QVERIFY2(a && a->isEnabled(), item);
    }
    // The navigation buttons follow their menu items.
    Tfrm_daohang *nav = Tfrm_daohang::open(frm_main);
    QVERIFY(nav);
    for (const char *button : { "SpeedButton15", "SpeedButton18", "SpeedButton50", "SpeedButton51", "SpeedButton52",
             "SpeedButton53" }) {
        auto *b = nav->findChild<QToolButton *>(QLatin1String(button));
        QVERIFY2(b && b->isEnabled(), button);
    }
    nav->runButton(QStringLiteral("SpeedButton15"));
    // Shows that the button really opened the transfer editor: the form variable is null while no
    // such window exists.
    QVERIFY(form_variable<Tfrm_jxc_kc_db_zhu>(QStringLiteral("Tfrm_jxc_kc_db_zhu")));
    frm_main->menuAction(QStringLiteral("m_910502"))->trigger();
    auto *e = form_variable<Tfrm_jxc_kc_pd_zhu>(QStringLiteral("Tfrm_jxc_kc_pd_zhu"));
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("盘点单"));
    QCOMPARE(e->N12->text(), QStringLiteral("查看货品"));
    QVERIFY(e->isCommandVisible(e->tb_bit_shf));
    e->close();
    // The closed window is deleted by a deferred event. It is sent by force here, since the check
    // below needs the window gone and its form variable null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form_variable<Tfrm_jxc_kc_pd_zhu>(QStringLiteral("Tfrm_jxc_kc_pd_zhu")));
}

// QTEST_MAIN supplies the application object that widgets need. The .moc file has to be included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWhsDocuments)
#include "tst_whs_documents.moc"
