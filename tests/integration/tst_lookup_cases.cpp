// Look-up boxes typed as a clerk types, on a fresh copy of the
// demonstration installation per test (staff Y001 张伟 … Y004 刘洋 of the
// head office, its warehouses 总仓 and 配送仓, categories 1002-文具 …
// 1005-五金): the staff box of a document found by the clerk's code and the
// document saved with that clerk; the opening stock's warehouse found by
// its pinyin code and the line saved in it; a goods record's category found
// by a part of its name and saved; a document line's warehouse cell found
// by pinyin; and a text that names no item refused as the box (or the cell)
// is left, in a document header, a record dialog and the opening stock's
// warehouse, with the box named and the focus back in it (the conditions
// of lists and reports filter by what is typed: tst_condition_boxes).
#include "core/CoreForms.h"
#include "purchasing/PurchTestSupport.h"
#include "support/MenuWindows.h"
#include "sysadmin/AdminTestSupport.h"

#include "documents/goods/GoodsDocEditor.h"
#include "masterdata/RecordDialog.h"
#include "settlement/family/BankDocEditor.h"
#include "warehouse/OpeningStock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QVariant sql(const QString &statement, const QVariantList &binds = {})
{
    return DM->adoc_main.scalar(statement, binds);
}

bool hasFocusIn(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// A click into the box, the key typed (Chinese as the input method sends
// it), Tab; true once the box is left.
bool type_into(QComboBox *box, const QString &key)
{
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, QPoint(4, box->lineEdit()->height() / 2));
    if (!QTest::qWaitFor([&] { return hasFocusIn(box); }, 5000))
        return false;
    for (QChar ch : key)
        gridtyping::send_char(QApplication::focusWidget(), ch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QTest::qWaitFor([&] { return !hasFocusIn(box); }, 5000);
}

// Text typed over a line edit's content.
void type_over(QLineEdit *e, const QString &text)
{
    QTest::mouseClick(e, Qt::LeftButton);
    (void)QTest::qWaitFor([e] { return e->hasFocus(); }, 5000);
    e->selectAll();
    for (QChar ch : text)
        gridtyping::send_char(e, ch);
}

template <class T = QWidget> T *open_menu(const QString &item, const QString &cls)
{
    menuwindows::open(item);
    auto *w = qobject_cast<T *>(form_variable(cls));
    if (w)
        gridtyping::activate(w);
    return w;
}

// The record dialog the list's 增加 opens.
RecordDialog *add_record(QWidget *list, const QString &dialogClass)
{
    auto *add = list->findChild<QAbstractButton *>(QStringLiteral("tb_add"));
    if (!add)
        return nullptr;
    QTest::mouseClick(add, Qt::LeftButton);
    auto *d = qobject_cast<RecordDialog *>(form_variable(dialogClass));
    if (d && QTest::qWaitForWindowExposed(d)) {
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d, 5000);
    }
    return d;
}

} // namespace

class TestLookupCases : public QObject
{
    Q_OBJECT

    std::unique_ptr<admintest::MessageLog> m_log;
    std::unique_ptr<admintest::Program> m_prog;

private slots:
    void initTestCase()
    {
        QVERIFY(!admintest::template_dir().isEmpty());
        menuwindows::register_all_forms();
    }

    void init()
    {
        m_log = std::make_unique<admintest::MessageLog>(QStringLiteral(","));
        m_prog = std::make_unique<admintest::Program>();
        QVERIFY(m_prog->ok);
        purchtest::set_full_rights();
        use_server_date = false;
        frm_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm_main));
        frm_main->setGeometry(0, 0, 1366, 768);
        QApplication::setActiveWindow(frm_main);
    }

    void cleanup()
    {
        m_prog.reset();
        m_log.reset();
    }

    // 经办人员 shows the clerks by name; the clerk's code finds one (in
    // either case) and the document is saved with that clerk.
    void staffFoundByCodeIsSaved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("code") << QStringLiteral("Y004");
        QTest::newRow("code in lower case") << QStringLiteral("y004");
    }

    void staffFoundByCodeIsSaved()
    {
        QFETCH(QString, key);
        const QString name = sql(QStringLiteral("select y_name from zl_yg where y_code='Y004'")).toString();
        QCOMPARE(name, QStringLiteral("刘洋"));
        auto *e = open_menu<BankDocEditor>(QStringLiteral("m_910701"), QStringLiteral("Tfrm_a_bank_zhu"));
        QVERIFY(e);
        QVERIFY(type_into(e->combox_zhid_c, QStringLiteral("xj")));
        QCOMPARE(e->combox_zhid_c->currentText(), QStringLiteral("现金"));
        type_over(e->edit_je, QStringLiteral("150"));
        QVERIFY(type_into(e->combox_zhid_r, QStringLiteral("工商")));
        QCOMPARE(e->combox_zhid_r->currentText(), QStringLiteral("工商银行"));
        QVERIFY(type_into(e->Combox_sellid, key));
        QCOMPARE(e->Combox_sellid->currentText(), name);
        QCOMPARE(m_log->texts(), QStringList());
        QTest::mouseClick(e->tb_save, Qt::LeftButton);
        QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
        const QString dh = e->edit_dh->text();
        QVERIFY(!dh.isEmpty());
        QCOMPARE(sql(QStringLiteral("select Y.y_code from a_bank_zhu Z join zl_yg Y on Y.autoid=Z.sellid where Z.dh=?"), { dh })
                     .toString(),
            QStringLiteral("Y004"));
        QCOMPARE(sql(QStringLiteral("select je from a_bank_zhu where dh=?"), { dh }).toDouble(), 150.0);
    }

    // The opening stock's entry: the goods picked, 仓库 found by "psc",
    // the line saved in 配送仓.
    void openingStockWarehouseByPinyin()
    {
        const int room = sql(QStringLiteral("select autoid from zl_ck where name='配送仓' and wid=1")).toInt();
        QVERIFY(room > 0);
        // A goods without an opening line in that warehouse yet.
        const QString code = sql(QStringLiteral("select h_code from zl_hp H where bit_en=1 and not exists (select 1 from "
                                                "jxc_kucun_csh K where K.hid=H.autoid and K.ckid=?) order by h_code limit 1"),
            { room })
                                 .toString();
        QVERIFY(!code.isEmpty());
        auto *list = open_menu<Tfrm_csh_kucun_zhu>(QStringLiteral("m_920101"), QStringLiteral("Tfrm_csh_kucun_zhu"));
        QVERIFY(list);
        bool seen = false;
        QString shown, saved;
        purchtest::on_modal([&](QDialog *dialog) {
            auto *d = qobject_cast<Tfrm_csh_kucun_mx *>(dialog);
            if (!d)
                return;
            seen = true;
            type_over(d->Edit_lr, code);
            QTest::keyClick(d->Edit_lr, Qt::Key_Return);
            DataGrid *hint = d->DBGridEh_tishi;
            if (!QTest::qWaitFor([hint] { return hint->hasFocus(); }, 5000))
                return;
            for (int i = 0; i < hint->dataset()->rowCount(); ++i) {
                if (hint->dataset()->value(hint->currentIndex().row(), QStringLiteral("h_code")).toString() == code)
                    break;
                QTest::keyClick(hint, Qt::Key_Down);
            }
            QTest::keyClick(hint, Qt::Key_Return);
            if (!QTest::qWaitFor([d] { return hasFocusIn(d->combox_ckid); }, 5000))
                return;
            for (QChar ch : QStringLiteral("psc"))
                gridtyping::send_char(QApplication::focusWidget(), ch);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            shown = d->combox_ckid->currentText();
            if (!type_into(d->combox_hkid, QStringLiteral("无")) || d->combox_jy_hjid->count() == 0
                || !type_into(d->combox_jy_hjid, d->combox_jy_hjid->itemText(0)))
                return;
            // Enter in each figure works the line out, as the clerk goes on.
            type_over(d->Edit_jy_h_sl, QStringLiteral("3"));
            QTest::keyClick(d->Edit_jy_h_sl, Qt::Key_Return);
            type_over(d->Edit_jy_h_dj, QStringLiteral("2"));
            QTest::keyClick(d->Edit_jy_h_dj, Qt::Key_Return);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            saved = d->lb_err->text();
        });
        QTest::mouseClick(list->findChild<QAbstractButton *>(QStringLiteral("tb_add")), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(shown, QStringLiteral("配送仓"));
        QCOMPARE(saved, QStringLiteral("保存成功"));
        QCOMPARE(sql(QStringLiteral("select count(*) from jxc_kucun_csh K join zl_hp H on H.autoid=K.hid where H.h_code=? and "
                                    "K.ckid=? and K.jy_h_sl=3"),
                     { code, room })
                     .toInt(),
            1);
    }

    // A new goods record: 类别 found by a part of its name ("金" of
    // 1005-五金), 品牌 and 核算方法 by pinyin, 基本单位 by name; saved
    // with that category.
    void recordCategoryByNamePart()
    {
        auto *list = open_menu(QStringLiteral("m_91020704"), QStringLiteral("Tfrm_zl_hp"));
        QVERIFY(list);
        RecordDialog *d = add_record(list, QStringLiteral("Tfrm_zl_hp_edit"));
        QVERIFY(d);
        auto box = [d](const char *column) { return qobject_cast<QComboBox *>(d->field(QString::fromLatin1(column))); };
        QVERIFY(type_into(box("h_kindid"), QStringLiteral("金")));
        QCOMPARE(box("h_kindid")->currentText(), QStringLiteral("1005-五金"));
        QVERIFY(type_into(box("h_pid"), QStringLiteral("yf")));
        QCOMPARE(box("h_pid")->currentText(), QStringLiteral("永福"));
        QVERIFY(type_into(box("h_jid"), QStringLiteral("箱")));
        QVERIFY(type_into(box("h_kmid"), QStringLiteral("kcsp")));
        QCOMPARE(box("h_kmid")->currentText(), QStringLiteral("库存商品"));
        QVERIFY(type_into(box("h_gid"), QStringLiteral("G003")));
        QCOMPARE(box("h_gid")->currentText(), sql(QStringLiteral("select k_name from zl_qy_gys where k_code='G003'")).toString());
        type_over(qobject_cast<QLineEdit *>(d->field(QStringLiteral("h_name"))), QStringLiteral("六角扳手"));
        type_over(qobject_cast<QLineEdit *>(d->field(QStringLiteral("h_xh"))), QStringLiteral("H8"));
        QCOMPARE(m_log->texts(), QStringList());
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        QTRY_COMPARE(m_log->texts().value(0), QStringLiteral("保存成功！"));
        QCOMPARE(sql(QStringLiteral("select L.code || P.name || J.name || G.k_code from zl_hp H join zl_h_kind L on "
                                    "L.autoid=H.h_kindid join zl_h_pinpai P on P.autoid=H.h_pid join zl_h_jldw J on "
                                    "J.autoid=H.h_jid join zl_qy_gys G on G.autoid=H.h_gid where H.h_name='六角扳手'"))
                     .toString(),
            QStringLiteral("1005永福箱G003"));
    }

    // A line's warehouse cell of a purchase receipt: "psc" finds 配送仓; a
    // text naming no warehouse is refused (named, the cell as it was).
    void lineWarehouseCellByPinyin()
    {
        auto *e = open_menu<GoodsDocEditor>(QStringLiteral("m_910302"), QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        QVERIFY(e);
        const QString code = sql(QStringLiteral("select h_code from zl_hp where bit_en=1 order by h_code limit 1")).toString();
        QVERIFY(type_into(e->combox_kid, QStringLiteral("G001")));
        QVERIFY(type_into(e->combox_ckid, QStringLiteral("总仓")));
        DataGrid *g = e->DBGridEh1;
        gridtyping::activate(g);
        QTest::mouseClick(e->tb_addrow, Qt::LeftButton);
        const int row = e->lines()->currentRow();
        QVERIFY(row >= 0);
        QVERIFY2(purchtest::type_goods(e, row, code), qPrintable(code + QLatin1Char(' ') + m_log->texts().join(QLatin1Char('|'))));
        int column = -1;
        for (int c = 0; c < g->columnCount() && column < 0; ++c)
            if (g->pickList(c).contains(QStringLiteral("配送仓")))
                column = c;
        QVERIFY(column >= 0);
        const QString field = g->columnFieldName(column);
        const QString before = e->lines()->value(row, field).toString();
        const qsizetype told = m_log->texts().size();
        QVERIFY(gridtyping::type_cell(g, row, column, QStringLiteral("zzqq")));
        QTRY_COMPARE(m_log->texts().size(), told + 1);
        const QString said = m_log->texts().last();
        QVERIFY2(said.startsWith(g->columnCaption(column)) && said.contains(QStringLiteral("“zzqq”")), qPrintable(said));
        QCOMPARE(e->lines()->value(row, field).toString(), before);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(gridtyping::type_cell(g, row, column, QStringLiteral("psc")));
        QTRY_COMPARE(e->lines()->value(row, field).toString(), QStringLiteral("配送仓"));
        QCOMPARE(m_log->texts().size(), told + 1);
    }

    // A typed text naming no item, left by Tab: refused at once, the box
    // named, the focus back in the box with the text selected; an item's
    // text then passes without a word.
    void unmatchedTextRefusedWhenLeft_data()
    {
        QTest::addColumn<QString>("item");  // menu item
        QTest::addColumn<QString>("cls");   // window it opens
        QTest::addColumn<QString>("added"); // the record dialog its 增加 opens, or empty
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::newRow("document staff") << "m_910701" << "Tfrm_a_bank_zhu" << "" << "Combox_sellid" << "经办人员";
        QTest::newRow("document account") << "m_910701" << "Tfrm_a_bank_zhu" << "" << "combox_zhid_c" << "转出账户";
        QTest::newRow("record category") << "m_91020704" << "Tfrm_zl_hp" << "Tfrm_zl_hp_edit" << "combox_h_kind" << "类别";
        QTest::newRow("record outlet") << "m_910203" << "Tfrm_zl_yg" << "Tfrm_zl_yg_edit" << "combox_y_wid" << "网点";
        QTest::newRow("opening stock condition") << "m_920101" << "Tfrm_csh_kucun_zhu" << "" << "combox_ckid" << "仓库";
    }

    void unmatchedTextRefusedWhenLeft()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QFETCH(QString, added);
        QFETCH(QString, box);
        QFETCH(QString, label);
        QWidget *w = open_menu(item, cls);
        QVERIFY(w);
        if (!added.isEmpty())
            w = add_record(w, added);
        QVERIFY(w);
        auto *c = w->findChild<QComboBox *>(box);
        QVERIFY(c);
        QVERIFY(c->count() > 1);
        QVERIFY(type_into(c, QStringLiteral("zzqq")));
        QTRY_COMPARE(m_log->texts().size(), 1);
        const QString said = m_log->texts().first();
        QVERIFY2(said.startsWith(label) && said.contains(QStringLiteral("“zzqq”")), qPrintable(said));
        QTRY_VERIFY(hasFocusIn(c));
        QCOMPARE(c->currentText(), QStringLiteral("zzqq"));
        QCOMPARE(c->lineEdit()->selectedText(), QStringLiteral("zzqq"));
        // Typed again, an item's whole text is taken.
        const QString other = c->itemText(c->count() - 1);
        for (QChar ch : other)
            gridtyping::send_char(QApplication::focusWidget(), ch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!hasFocusIn(c));
        QCoreApplication::processEvents();
        QCOMPARE(c->currentText(), other);
        QCOMPARE(m_log->texts().size(), 1);
    }
};

QTEST_MAIN(TestLookupCases)
#include "tst_lookup_cases.moc"
