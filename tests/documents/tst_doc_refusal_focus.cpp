// A line filled while a header box it needs is empty is refused, in every
// document editor with lines: the message names the box, and the focus goes
// to that box (out of the hint panel and the line grid), so the clerk types
// the missing value at once. The editors' other required boxes hold an item.
#include "DocTestSupport.h"

#include <QComboBox>

using namespace familytest;

class TestDocRefusalFocus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_case.start(); }
    void cleanupTestCase() { m_case.stop(); }
    void cleanup() { close_windows(); }

    void focusGoesToTheEmptyBox_data();
    void focusGoesToTheEmptyBox();

private:
    DocCase m_case;
};

void TestDocRefusalFocus::focusGoesToTheEmptyBox_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("filled"); // boxes given their first item
    QTest::addColumn<QString>("empty");      // the box left empty
    QTest::addColumn<QString>("message");

    const QStringList partner { QStringLiteral("combox_kid") };
    for (const DocWindow &w : document_windows()) {
        const QString cls = QLatin1String(w.cls);
        if (w.family == Family::Goods || cls == QLatin1String("Tfrm_jxc_kc_pd_zhu"))
            QTest::newRow(w.name) << cls << partner << "combox_ckid" << "仓库不能为空！";
    }
    QTest::newRow("transfer") << "Tfrm_jxc_kc_db_zhu"
                              << QStringList { "combox_kid", "combox_ckid", "combox_hkid", "combox_hkid_m" }
                              << "combox_ckid_m" << "调入仓库不能为空！";
    for (const char *cls : { "Tfrm_jxc_cg_yy_zhu", "Tfrm_jxc_xs_ss_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name)
            << cls << QStringList { "combox_kid", "combox_fsid" } << "combox_zhid" << "账户不能为空！";
    for (const char *cls : { "Tfrm_a_qtsr_zhu", "Tfrm_a_fykz_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name)
            << cls << QStringList { "combox_kid", "combox_zhid" } << "combox_fsid" << "结算方式不能为空！";
}

void TestDocRefusalFocus::focusGoesToTheEmptyBox()
{
    QFETCH(QString, cls);
    QFETCH(QStringList, filled);
    QFETCH(QString, empty);
    QFETCH(QString, message);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    for (const QString &name : filled) {
        auto *c = w->findChild<QComboBox *>(name);
        if (!c || !c->isVisible())
            continue; // an editor without that box (the expense has no customer)
        int i = 0;
        while (i < c->count() && c->itemText(i).isEmpty())
            ++i;
        QVERIFY2(i < c->count(), qPrintable(name + QStringLiteral(" offers no item")));
        c->setCurrentIndex(i);
    }
    auto *box = w->findChild<QComboBox *>(empty);
    QVERIFY(box);
    box->setCurrentIndex(-1);
    box->setEditText(QString());

    // A line, its look-up column, the hint panel by the down arrow, Enter there.
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    auto *hint = w->findChild<DataGrid *>(QStringLiteral("DBGridEh_tishi"));
    auto *addRow = w->findChild<QToolButton *>(QStringLiteral("tb_addrow"));
    QVERIFY(grid && hint && addRow);
    QTest::mouseClick(addRow, Qt::LeftButton);
    QVERIFY(click_cell(grid, 0, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), hint);
    m_case.log->clear();
    QTest::keyClick(hint, Qt::Key_Return);

    QTRY_COMPARE(m_case.log->texts(), QStringList { message });
    auto inBox = [box] {
        QWidget *f = QApplication::focusWidget();
        return f && (f == box || box->isAncestorOf(f));
    };
    QTRY_VERIFY2(inBox(),
        qPrintable(QStringLiteral("focus in ") + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())));
}

QTEST_MAIN(TestDocRefusalFocus)
#include "tst_doc_refusal_focus.moc"
