// A line filled while a header box it needs is empty is refused, in every
// document editor with lines: the message names the box, and the focus goes
// to that box (out of the hint panel and the line grid), so the clerk types
// the missing value at once. The editors' other required boxes hold an item.
// The same for a save refused by Alt+S: every header box the refusal names
// (emptied), and the cell of the line it names (a line left empty); after the
// refusal that another operator changed the document the clerk stays where he
// was.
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
    void refusedSaveGoesToTheBox_data();
    void refusedSaveGoesToTheBox();
    void staleSaveStaysWhereTheClerkWas_data();
    void staleSaveStaysWhereTheClerkWas();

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

namespace {

// The editors' windows with a save (the opening stock is a list with a dialog).
void editor_rows()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

bool focus_in(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

QString focus_name()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() + QLatin1Char('/') + QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nothing");
}

void alt_s()
{
    QWidget *f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, Qt::Key_S, Qt::AltModifier);
}

} // namespace

void TestDocRefusalFocus::refusedSaveGoesToTheBox_data()
{
    editor_rows();
}

// A complete new document; each header box the save checks, emptied in
// turn, and Alt+S from 摘要: refused (nothing stored), the focus in that box.
// Then a line left empty: the focus in its first cell the save checks.
void TestDocRefusalFocus::refusedSaveGoesToTheBox()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *e = qobject_cast<DocumentEditor *>(w);
    QVERIFY(e);
    fill_document(*m_case.p, w, cls, 1);
    const QString header = cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
    const int stored = m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt();

    const QStringList boxes { QStringLiteral("combox_kid"), QStringLiteral("combox_ckid"), QStringLiteral("combox_hkid"),
        QStringLiteral("combox_ckid_m"), QStringLiteral("combox_hkid_m"), QStringLiteral("combox_bit_yf"),
        QStringLiteral("combox_zhid"), QStringLiteral("combox_fsid"), QStringLiteral("combox_zhid_c"),
        QStringLiteral("combox_zhid_r"), QStringLiteral("combox_tid"), QStringLiteral("Combox_bmid"),
        QStringLiteral("Combox_sellid"), QStringLiteral("edit_je") };
    int tried = 0;
    for (const QString &name : boxes) {
        QWidget *box = w->findChild<QWidget *>(name);
        if (!box || !box->isVisible() || !box->isEnabled())
            continue;
        auto *combo = qobject_cast<QComboBox *>(box);
        auto *edit = qobject_cast<QLineEdit *>(box);
        if (!combo && !edit)
            continue;
        if (name == QLatin1String("combox_kid") && cls.startsWith(QLatin1String("Tfrm_a_")))
            continue; // the income and expense customer may stay empty
        const QString was = combo ? combo->currentText() : edit->text();
        if (combo) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        } else {
            edit->clear();
        }
        e->Edit_zhaiyao->setFocus();
        QTRY_VERIFY(e->Edit_zhaiyao->hasFocus());
        alt_s();
        QTRY_VERIFY2(focus_in(box),
            qPrintable(name + QStringLiteral(": ") + e->Panel_err->text() + QStringLiteral(", focus in ") + focus_name()));
        QVERIFY2(e->Panel_err->text() != QStringLiteral("保存成功"), qPrintable(name));
        QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt(), stored);
        if (combo)
            combo->setEditText(was);
        else
            edit->setText(was);
        ++tried;
    }
    QVERIFY(tried >= 4);

    // A line left empty: the refusal names its goods code, document or category.
    if (!e->findChild<QToolButton *>(QStringLiteral("tb_addrow")))
        return;
    auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(grid);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("tb_addrow")), Qt::LeftButton);
    const int empty = grid->dataset()->rowCount() - 1;
    e->Edit_zhaiyao->setFocus();
    QTRY_VERIFY(e->Edit_zhaiyao->hasFocus());
    alt_s();
    QTRY_VERIFY2(grid->hasFocus(), qPrintable(e->Panel_err->text() + QStringLiteral(", focus in ") + focus_name()));
    QCOMPARE(grid->currentIndex().row(), empty);
    const QString field = grid->columnFieldName(grid->currentIndex().column()).toLower();
    QVERIFY2(QStringList({ QStringLiteral("h_code"), QStringLiteral("yw_dh"), QStringLiteral("kind_name") }).contains(field),
        qPrintable(field + QStringLiteral(": ") + e->Panel_err->text()));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select count(*) from %1").arg(header)).toInt(), stored);
}

void TestDocRefusalFocus::staleSaveStaysWhereTheClerkWas_data()
{
    editor_rows();
}

// A stored document another operator changed meanwhile (its version moved
// on); the clerk types into 摘要 and saves by Alt+S: refused, the stored
// document shown again, and the focus still in 摘要.
void TestDocRefusalFocus::staleSaveStaysWhereTheClerkWas()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *e = qobject_cast<DocumentEditor *>(w);
    QVERIFY(e);
    const QString dh = save_document(*m_case.p, w, cls, 1);
    QVERIFY(!dh.isEmpty());
    const QString header = cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
    // Another operator's write: the version moves on (a document saved once has none yet).
    if (m_case.p->c().execute(QStringLiteral("update zq_ver set ver=ver+1 where tbl=? and id=?"), { header, dh }) == 0)
        m_case.p->c().execute(QStringLiteral("insert into zq_ver(tbl, id, ver) values (?, ?, 1)"), { header, dh });

    QTest::mouseClick(e->Edit_zhaiyao, Qt::LeftButton);
    QTRY_VERIFY(e->Edit_zhaiyao->hasFocus());
    QTest::keyClick(e->Edit_zhaiyao, Qt::Key_End);
    QTest::keyClicks(e->Edit_zhaiyao, QStringLiteral("B"));
    m_case.log->clear();
    alt_s();
    QTRY_VERIFY(m_case.log->texts().join(QLatin1Char('\n')).contains(QStringLiteral("另一操作员已修改了这张单据")));
    QTRY_VERIFY2(e->Edit_zhaiyao->hasFocus(), qPrintable(focus_name()));
    QCOMPARE(e->Edit_zhaiyao->text(),
        m_case.p->scalar(QStringLiteral("select zhaiyao from %1 where dh=?").arg(header), { dh }).toString());
}

QTEST_MAIN(TestDocRefusalFocus)
#include "tst_doc_refusal_focus.moc"
