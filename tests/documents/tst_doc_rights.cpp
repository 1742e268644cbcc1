// Which commands of each document window an operator can use, right by
// right: every editor family (goods documents of purchasing and sales, the
// transfer and the stock-taking, the opening stock list, the settlement
// editors, the bank, income and expense editors) opened from the main menu
// with one right flag off, its tool buttons and menu items read back.
#include "DocTestSupport.h"

#include "settlement/family/PrepaymentList.h"

using namespace familytest;

namespace {

// What a right flag that is off disables, by family (a flag not listed
// disables nothing in that family).
QHash<QString, QStringList> gates(const DocWindow &w)
{
    const QStringList print { QStringLiteral("tb_print"), QStringLiteral("N_print"), QStringLiteral("N_prive"),
        QStringLiteral("N_sheji") };
    switch (w.family) {
    case Family::Goods:
    case Family::Stock:
    case Family::Settlement:
        return { { QStringLiteral("right_add"), { QStringLiteral("tb_add") } },
            { QStringLiteral("right_edit"), { QStringLiteral("tb_del"), QStringLiteral("tb_save"), QStringLiteral("N_save") } },
            { QStringLiteral("right_select"), { QStringLiteral("tb_select") } },
            { QStringLiteral("right_excel"), { QStringLiteral("tb_excel") } },
            { QStringLiteral("right_print"), print + QStringList { QStringLiteral("N_printz") } },
            { QStringLiteral("right_sh"), { QStringLiteral("tb_bit_en") } } };
    case Family::Cash: {
        QHash<QString, QStringList> g { { QStringLiteral("right_add"), { QStringLiteral("tb_add") } },
            { QStringLiteral("right_edit"), { QStringLiteral("tb_del"), QStringLiteral("tb_save") } },
            { QStringLiteral("right_select"), { QStringLiteral("tb_select") } },
            { QStringLiteral("right_print"), print }, { QStringLiteral("right_sh"), { QStringLiteral("tb_bit_en") } } };
        if (!w.header)
            g.insert(QStringLiteral("right_excel"), { QStringLiteral("tb_excel") });
        return g;
    }
    case Family::OpeningStock:
        return { { QStringLiteral("right_select"), { QStringLiteral("tb_select"), QStringLiteral("N_select") } },
            { QStringLiteral("right_excel"), { QStringLiteral("tb_excel"), QStringLiteral("N_excel") } },
            { QStringLiteral("right_print"), { QStringLiteral("tb_print"), QStringLiteral("N_print") } },
            { QStringLiteral("right_sheji"), { QStringLiteral("N_sheji") } },
            { QStringLiteral("right_colset"), { QStringLiteral("tb_set"), QStringLiteral("N_colset") } } };
    }
    return {};
}

// Tool buttons hidden with every right: 关联项 of the goods editors, 现款 of
// the members without a cash settlement, 反审核 of the transfer.
QStringList hidden_always(const DocWindow &w)
{
    const QString cls = QLatin1String(w.cls);
    if (w.family == Family::Goods) {
        QStringList h { QStringLiteral("tb_link") };
        if (cls.contains(QLatin1String("_yd_")) || cls.contains(QLatin1String("_bj_")))
            h << QStringLiteral("tb_xk");
        return h;
    }
    if (cls == QLatin1String("Tfrm_jxc_kc_db_zhu"))
        return { QStringLiteral("tb_bit_shf") };
    return {};
}

bool has_unapprove(const DocWindow &w)
{
    return w.family != Family::OpeningStock;
}

// Disabled with every right once the document shown is approved.
QStringList approved_disabled(const DocWindow &w)
{
    QStringList d { QStringLiteral("tb_del"), QStringLiteral("tb_save"), QStringLiteral("tb_bit_en") };
    if (w.family == Family::Cash) {
        if (!w.header)
            d << QStringLiteral("tb_addrow") << QStringLiteral("tb_delrow") << QStringLiteral("N_addrow")
              << QStringLiteral("N_delrow"); // the lines' pop-up items too
        return d;
    }
    return d + QStringList { QStringLiteral("tb_addrow"), QStringLiteral("tb_delrow"), QStringLiteral("N_addrow"),
               QStringLiteral("N_delrow"), QStringLiteral("N_save") };
}

// Rows of the matrix: every right, then each right off in turn.
void add_rows(const DocWindow &w, const char *state, const QStringList &base)
{
    const QHash<QString, QStringList> g = gates(w);
    for (const QString &right : QStringList { QString() } + right_names()) {
        QStringList hidden = hidden_always(w);
        if (right == QLatin1String("right_shf") && has_unapprove(w))
            hidden << QStringLiteral("tb_bit_shf");
        const QString name = right.isEmpty() ? QStringLiteral("every right") : QStringLiteral("without ") + right;
        QTest::addRow("%s, %s, %s", w.name, state, qPrintable(name))
            << QString::fromLatin1(w.cls) << right << sorted(base + g.value(right)) << sorted(hidden);
    }
}

} // namespace

class TestDocRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void commandsFollowTheRights_data();
    void commandsFollowTheRights();
    void approvedDocumentCommandsFollowTheRights_data();
    void approvedDocumentCommandsFollowTheRights();
    void enterSavesOnlyWhileSaveIsEnabled_data();
    void enterSavesOnlyWhileSaveIsEnabled();
    void recordListCommandsFollowTheRights_data();
    void recordListCommandsFollowTheRights();

private:
    DocCase m_case;
};

void TestDocRights::initTestCase()
{
    m_case.start(1000);
}

void TestDocRights::cleanupTestCase()
{
    m_case.stop();
}

void TestDocRights::cleanup()
{
    close_windows();
    set_full_rights();
}

void TestDocRights::commandsFollowTheRights_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("right"); // the flag that is off; empty: every right
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("hidden");
    for (const DocWindow &w : document_windows())
        add_rows(w, "new", {});
}

// A new document (or the opening stock list) right after opening, and
// again after 增加 where the operator may use it.
void TestDocRights::commandsFollowTheRights()
{
    QFETCH(QString, cls);
    QFETCH(QString, right);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, hidden);
    const DocWindow dw = document_window(cls);
    set_full_rights();
    if (!right.isEmpty())
        *right_flag(right) = false;
    QWidget *w = open_from_menu(QLatin1String(dw.menu), cls);
    QVERIFY(w);
    CommandStates s = command_states(w);
    QCOMPARE(s.disabled.join(u' '), disabled.join(u' '));
    QCOMPARE(s.hidden.join(u' '), hidden.join(u' '));

    if (dw.family == Family::OpeningStock)
        return; // its 增加 opens the entry dialog
    auto *add = w->findChild<QToolButton *>(QStringLiteral("tb_add"));
    QVERIFY(add);
    if (!add->isEnabled())
        return;
    QTest::mouseClick(add, Qt::LeftButton);
    s = command_states(w);
    QCOMPARE(s.disabled.join(u' '), disabled.join(u' '));
    QCOMPARE(s.hidden.join(u' '), hidden.join(u' '));
}

void TestDocRights::approvedDocumentCommandsFollowTheRights_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("hidden");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock)
            add_rows(w, "approved", approved_disabled(w));
}

// A document saved and approved in the window opened with the rights given
// (whatever the rights, so the commands are run directly here).
void TestDocRights::approvedDocumentCommandsFollowTheRights()
{
    QFETCH(QString, cls);
    QFETCH(QString, right);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, hidden);
    set_full_rights();
    if (!right.isEmpty())
        *right_flag(right) = false;
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    const QString dh = save_document(*m_case.p, w, cls, 1);
    QVERIFY(!dh.isEmpty());
    m_case.log->setAnswers(QStringLiteral("yes"));
    QVERIFY(QMetaObject::invokeMethod(w, "Action_enExecute"));
    const QString header = cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
    QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(header), { dh }).toInt(), 1);
    const CommandStates s = command_states(w);
    QCOMPARE(s.disabled.join(u' '), disabled.join(u' '));
    QCOMPARE(s.hidden.join(u' '), hidden.join(u' '));
}

void TestDocRights::enterSavesOnlyWhileSaveIsEnabled_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("state"); // "new", "new without right_edit", "approved"
    for (const DocWindow &w : document_windows()) {
        if (w.family == Family::OpeningStock)
            continue;
        for (const char *state : { "new", "new without right_edit", "approved" })
            QTest::addRow("%s, %s", w.name, state) << QString::fromLatin1(w.cls) << QString::fromLatin1(state);
    }
}

// Enter in the header box that ends the lower Enter chain (摘要; 经办人员 in
// the bank editor) saves the document while 保存 is enabled, and does
// nothing while it is not.
void TestDocRights::enterSavesOnlyWhileSaveIsEnabled()
{
    QFETCH(QString, cls);
    QFETCH(QString, state);
    set_full_rights();
    if (state == QLatin1String("new without right_edit"))
        right_edit = false;
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *number = w->findChild<QLineEdit *>(QStringLiteral("edit_dh"));
    auto *memo = w->findChild<QLineEdit *>(QStringLiteral("Edit_zhaiyao"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("Panel_err"));
    const QString header = cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
    QString dh;
    if (state == QLatin1String("approved")) {
        dh = save_document(*m_case.p, w, cls, 1);
        QVERIFY(!dh.isEmpty());
        m_case.log->setAnswers(QStringLiteral("yes"));
        QVERIFY(QMetaObject::invokeMethod(w, "Action_enExecute"));
    } else {
        fill_document(*m_case.p, w, cls, 1);
    }
    const int before = m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt();
    status->clear();
    memo->setFocus();
    memo->selectAll();
    type_unicode(memo, QStringLiteral("回车"));
    QWidget *last = cls == QLatin1String("Tfrm_a_bank_zhu") ? w->findChild<QWidget *>(QStringLiteral("Combox_sellid")) : memo;
    QVERIFY(last);
    last->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    const QString stored = m_case.p->scalar(QStringLiteral("select zhaiyao from %1 where dh=?").arg(header), { number->text() }).toString();
    if (state == QLatin1String("new")) {
        QCOMPARE(status->text(), QStringLiteral("保存成功"));
        QVERIFY(!number->text().isEmpty());
        QCOMPARE(stored, QStringLiteral("回车"));
        QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt(), before + 1);
    } else {
        QVERIFY(status->text().isEmpty());
        QCOMPARE(number->text(), dh);
        QVERIFY(stored != QStringLiteral("回车"));
        QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt(), before);
    }
}

void TestDocRights::recordListCommandsFollowTheRights_data()
{
    QTest::addColumn<QString>("right"); // the flag that is off; empty: every right
    QTest::addColumn<QStringList>("disabled"); // on an open row; an approved row adds 审核
    QTest::addColumn<QStringList>("hidden");
    const QHash<QString, QStringList> gates { { QStringLiteral("right_add"), { QStringLiteral("tb_add") } },
        { QStringLiteral("right_edit"), { QStringLiteral("tb_edit") } },
        { QStringLiteral("right_del"), { QStringLiteral("tb_del") } },
        { QStringLiteral("right_select"), { QStringLiteral("tb_select") } },
        { QStringLiteral("right_excel"), { QStringLiteral("tb_excel") } },
        { QStringLiteral("right_print"), { QStringLiteral("N_print"), QStringLiteral("tb_print") } },
        { QStringLiteral("right_sh"), { QStringLiteral("tb_bit_en") } },
        { QStringLiteral("right_sheji"), { QStringLiteral("N_sheji") } },
        { QStringLiteral("right_colset"), { QStringLiteral("tb_set") } } };
    for (const QString &right : QStringList { QString() } + right_names()) {
        const QStringList hidden = right == QLatin1String("right_shf") ? QStringList { QStringLiteral("tb_bit_shf") } : QStringList();
        QTest::newRow(right.isEmpty() ? "every right" : qPrintable(right)) << right << gates.value(right) << hidden;
    }
}

// The advance-receipt list (a list with a single-record dialog): 增加, 删除
// and 修改 follow their own rights whatever the clicked row's state, which
// decides only 审核; 设计 and 列设置 have rights of their own.
void TestDocRights::recordListCommandsFollowTheRights()
{
    QFETCH(QString, right);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, hidden);
    db::Connection &c = m_case.p->c();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    const int kid = m_case.p->id("zl_qy_kehu", "k_code", QStringLiteral("C01"));
    const int account = m_case.p->scalar("select autoid from zl_zhanghu where name='工行'").toInt();
    QString approved, open;
    for (QString *dh : { &approved, &open }) {
        db::Transaction t(c);
        *dh = c.call("jxc_xs_ys_zhu_dh", { kid, today, 1, 1, "XS" }).value(0).toString();
        c.call("jxc_xs_ys_save", { *dh, today, "202612", kid, QStringLiteral("权限"), 20.0, account, 1 });
        t.commit();
    }
    c.call("jxc_xs_ys_zhu_en", { approved, 1, today });

    set_full_rights();
    if (!right.isEmpty())
        *right_flag(right) = false;
    auto *list = open_from_menu<PrepaymentList>(QStringLiteral("m_910603"), QStringLiteral("Tfrm_jxc_xs_ys_zhu"));
    QVERIFY(list);
    db::Dataset *ds = list->dataset();
    for (const auto &[dh, expected] : { std::pair { open, disabled },
             std::pair { approved, sorted(disabled + QStringList { QStringLiteral("tb_bit_en") }) } }) {
        int row = -1;
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->value(r, QStringLiteral("dh")).toString() == dh)
                row = r;
        QVERIFY(row >= 0);
        click_cell(list->DBGridEh1, row, 0);
        const CommandStates s = command_states(list);
        QCOMPARE(s.disabled.join(u' '), sorted(expected).join(u' '));
        QCOMPARE(s.hidden.join(u' '), hidden.join(u' '));
    }
}

QTEST_MAIN(TestDocRights)
#include "tst_doc_rights.moc"
