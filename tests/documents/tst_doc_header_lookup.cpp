// The look-up boxes of every document editor's header on a copy of the
// demonstration installation, typed into as a clerk types: a click into the
// box, a code, a part of the name or a pinyin code, then Tab. The box must
// hold the item the key names (worked out here by hand and with the test's
// own SQL) and no message may be raised. And the settlement lines: a number
// fragment that one approved, open document of the partner holds fills the
// line with that document (never another partner's, an unapproved or a
// settled one), and the settlement then saves and is approved.
#include "DocTestSupport.h"
#include "sysadmin/AdminTestSupport.h"

#include "settlement/family/SettlementEditor.h"

#include <QSqlQuery>

using familytest::document_windows;
using familytest::DocWindow;
using familytest::Family;

namespace {

QVariant sql(const QString &statement, const QVariantList &binds = {})
{
    return DM->adoc_main.scalar(statement, binds);
}

// What a key typed into a box of a kind must select.
struct Case
{
    QString key;
    QString expected;
};

// The cases of a kind of box on the demonstration set. The partners are
// "<code>-<city>N号…": the suppliers G001…G010 (G004 深圳4号贸易公司, G006
// 天津6号贸易公司), the customers K001…K020 (K001 深圳1号商店, K003
// 天津3号商店). The pinyin code is the initials of every character's
// reading (天津 "tj", 深圳 "sz", 配送仓 "psc", 工商银行 "gsyx", 刘洋 "ly").
QList<Case> cases_of(const QString &kind)
{
    auto first = [](const QString &statement, const QVariantList &binds) { return sql(statement, binds).toString(); };
    if (kind == QLatin1String("supplier") || kind == QLatin1String("customer")) {
        const QString table = kind == QLatin1String("supplier") ? QStringLiteral("zl_qy_gys") : QStringLiteral("zl_qy_kehu");
        const QString code = kind == QLatin1String("supplier") ? QStringLiteral("G007") : QStringLiteral("K009");
        const QString byCode = first(QStringLiteral("select caption from %1 where k_code=?").arg(table), { code });
        auto firstNamed = [&](const QString &like) {
            return first(QStringLiteral("select caption from %1 where bit_en=1 and k_name like ? order by k_code limit 1").arg(table),
                { like });
        };
        // "sz" is the initials of both 深圳 (圳 of the second level) and
        // 苏州: the first of them in code order.
        const QString sz = first(QStringLiteral("select caption from %1 where bit_en=1 and (k_name like ? or k_name like ?) "
                                                "order by k_code limit 1").arg(table),
            { QStringLiteral("深圳%"), QStringLiteral("苏州%") });
        return { { code, byCode }, { code.toLower(), byCode }, { QStringLiteral("深圳"), firstNamed(QStringLiteral("%深圳%")) },
            { QStringLiteral("tj"), firstNamed(QStringLiteral("天津%")) }, { QStringLiteral("sz"), sz } };
    }
    if (kind == QLatin1String("warehouse")) {
        const QString room = first(QStringLiteral("select name from zl_ck where bit_en=1 and wid=? and name like ? order by autoid limit 1"),
            { cur_wid, QStringLiteral("%配送%") });
        return { { QStringLiteral("配送"), room }, { QStringLiteral("psc"), room }, { QStringLiteral("zc"), QStringLiteral("总仓") } };
    }
    if (kind == QLatin1String("account")) {
        const QString bank = first(QStringLiteral("select name from zl_zhanghu where bit_en=1 and name like ? order by autoid limit 1"),
            { QStringLiteral("%工商%") });
        return { { QStringLiteral("工商"), bank }, { QStringLiteral("gsy"), bank }, { QStringLiteral("xj"), QStringLiteral("现金") } };
    }
    // staff of the operator's outlet: 张伟 and 刘洋
    const QString staff = first(QStringLiteral("select y_name from zl_yg where bit_en=1 and y_wid=? and y_name like ? order by autoid limit 1"),
        { cur_wid, QStringLiteral("%洋%") });
    return { { QStringLiteral("洋"), staff }, { QStringLiteral("ly"), staff }, { QStringLiteral("zw"), QStringLiteral("张伟") } };
}

// The partner a document kind names in combox_kid ("" for none).
QString partner_of(const QString &cls)
{
    if (cls.contains(QLatin1String("_cg_")) || cls.contains(QLatin1String("_kc_")))
        return QStringLiteral("supplier");
    if (cls.contains(QLatin1String("_xs_")) || cls == QLatin1String("Tfrm_a_fykz_zhu"))
        return QStringLiteral("customer");
    return QString();
}

// The header look-up boxes and their kinds.
QList<QPair<QString, QString>> boxes_of(const QString &cls)
{
    QList<QPair<QString, QString>> b;
    if (const QString p = partner_of(cls); !p.isEmpty())
        b << qMakePair(QStringLiteral("combox_kid"), p);
    for (const char *w : { "combox_ckid", "combox_ckid_m" })
        b << qMakePair(QString::fromLatin1(w), QStringLiteral("warehouse"));
    for (const char *a : { "combox_zhid", "combox_zhid_c", "combox_zhid_r" })
        b << qMakePair(QString::fromLatin1(a), QStringLiteral("account"));
    b << qMakePair(QStringLiteral("Combox_sellid"), QStringLiteral("staff"));
    return b;
}

QWidget *open_editor(const QString &menu, const QString &cls)
{
    frm_main->menu_click(menu);
    QWidget *w = form_variable(cls);
    if (w)
        gridtyping::activate(w);
    return w;
}

// A click into the box, the key typed, Tab.
void type_into(QComboBox *box, const QString &key)
{
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return box->lineEdit()->hasFocus(); }, 5000));
    for (QChar ch : key)
        gridtyping::send_char(QApplication::focusWidget(), ch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QTest::qWaitFor([&] { return !box->lineEdit()->hasFocus(); }, 5000));
}

} // namespace

class TestDocHeaderLookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerBoxesFindByCodeNameAndPinyin_data();
    void headerBoxesFindByCodeNameAndPinyin();
    void settlementLineTakesTheApprovedDocument_data();
    void settlementLineTakesTheApprovedDocument();

private:
    std::unique_ptr<admintest::MessageLog> m_log;
    std::unique_ptr<admintest::Program> m_prog;
};

void TestDocHeaderLookup::initTestCase()
{
    QVERIFY(!admintest::template_dir().isEmpty());
    register_core_forms();
    register_purchasing_forms();
    register_sales_forms();
    register_warehouse_forms();
    register_settlement_forms();
}

void TestDocHeaderLookup::init()
{
    m_log = std::make_unique<admintest::MessageLog>();
    m_prog = std::make_unique<admintest::Program>();
    QVERIFY(m_prog->ok);
    purchtest::set_full_rights();
    use_server_date = false;
    frm_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_main));
}

void TestDocHeaderLookup::cleanup()
{
    m_prog.reset();
    m_log.reset();
}

void TestDocHeaderLookup::headerBoxesFindByCodeNameAndPinyin_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < document_windows().size(); ++i) {
        // The opening stock has no header: its boxes are the list's filters
        // and the entry dialog's, not a document's.
        if (document_windows().at(i).family != Family::OpeningStock)
            QTest::newRow(document_windows().at(i).name) << i;
    }
}

void TestDocHeaderLookup::headerBoxesFindByCodeNameAndPinyin()
{
    QFETCH(int, index);
    const DocWindow d = document_windows().at(index);
    QWidget *w = open_editor(QLatin1String(d.menu), QLatin1String(d.cls));
    QVERIFY(w);
    int tried = 0;
    for (const auto &[name, kind] : boxes_of(QLatin1String(d.cls))) {
        auto *box = w->findChild<QComboBox *>(name);
        if (!box) {
            QVERIFY2(name != QLatin1String("combox_kid"), "the partner box is missing");
            continue;
        }
        ++tried;
        for (const Case &c : cases_of(kind)) {
            QVERIFY2(!c.expected.isEmpty(), qPrintable(c.key));
            const int told = int(m_log->texts().size());
            type_into(box, c.key);
            QVERIFY2(box->currentText() == c.expected,
                qPrintable(QStringLiteral("%1 typed %2: %3, not %4").arg(name, c.key, box->currentText(), c.expected)));
            QCOMPARE(box->findText(c.expected), box->currentIndex());
            QCOMPARE(int(m_log->texts().size()), told);
        }
    }
    QVERIFY(tried >= 2);
}

void TestDocHeaderLookup::settlementLineTakesTheApprovedDocument_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("partners");
    QTest::newRow("payable") << "m_910602" << "Tfrm_jxc_cg_yy_zhu" << "vjxc_cg_rkth_zhu" << "zl_qy_gys";
    QTest::newRow("receivable") << "m_910604" << "Tfrm_jxc_xs_ss_zhu" << "vjxc_xs_ckth_zhu" << "zl_qy_kehu";
}

// A partner and a number fragment for which the partner has exactly one
// approved, open document, while the unfiltered list (every state, every
// partner whose caption holds the text) would put another one first.
void TestDocHeaderLookup::settlementLineTakesTheApprovedDocument()
{
    QFETCH(QString, item);
    QFETCH(QString, cls);
    QFETCH(QString, view);
    QFETCH(QString, partners);

    QString partner, fragment, approved;
    auto search = [&] {
        const QStringList captions = [&] {
            QStringList l;
            QSqlQuery q = DM->adoc_main.exec(
                QStringLiteral("select distinct caption from %1 where bit_en=0 order by caption").arg(view));
            while (q.next())
                l << q.value(0).toString();
            return l;
        }();
        for (const QString &p : captions) {
            for (int n = 0; n < 100; ++n) {
                const QString f = n < 10 ? QString::number(n) : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                const QString like = QLatin1Char('%') + f + QLatin1Char('%');
                if (sql(QStringLiteral("select count(*) from %1 where bit_en=1 and ws_je<>0 and caption=? and dh like ?").arg(view),
                        { p, like }).toInt() != 1)
                    continue;
                const QString only = sql(QStringLiteral("select dh from %1 where bit_en=1 and ws_je<>0 and caption=? and dh like ?").arg(view),
                    { p, like }).toString();
                const QString firstOfAll = sql(QStringLiteral("select dh from %1 where caption like ? and dh like ? order by k_name, dh limit 1").arg(view),
                    { QString(QLatin1Char('%') + p + QLatin1Char('%')), like }).toString();
                if (firstOfAll != only) {
                    partner = p;
                    fragment = f;
                    approved = only;
                    return;
                }
            }
        }
    };
    search();
    QVERIFY2(!approved.isEmpty(), "no partner with an unapproved document before its one approved match");
    const double open = sql(QStringLiteral("select ws_je from %1 where dh=?").arg(view), { approved }).toDouble();
    QVERIFY(open != 0);

    auto *e = qobject_cast<SettlementEditor *>(open_editor(item, cls));
    QVERIFY(e);
    const QString code = partner.section(QLatin1Char('-'), 0, 0);
    type_into(e->combox_kid, code);
    QCOMPARE(e->combox_kid->currentText(), partner);
    type_into(e->combox_zhid, QStringLiteral("xj"));
    type_into(e->combox_fsid, QStringLiteral("xj"));
    QCOMPARE(e->combox_zhid->currentText(), QStringLiteral("现金"));
    QCOMPARE(e->combox_fsid->currentText(), QStringLiteral("现金"));

    // Enter in 发票号码 starts the line; the fragment and Enter look it up.
    QTest::mouseClick(e->edit_fp_no, Qt::LeftButton);
    QTRY_VERIFY(e->edit_fp_no->hasFocus());
    QTest::keyClick(e->edit_fp_no, Qt::Key_Return);
    QTRY_COMPARE(e->lines()->rowCount(), 1);
    QTRY_VERIFY(gridtyping::focused_editor(e->DBGridEh1));
    QWidget *cell = gridtyping::focused_editor(e->DBGridEh1);
    if (auto *line = qobject_cast<QLineEdit *>(cell))
        line->selectAll();
    QTest::keyClicks(cell, fragment);
    QTest::keyClick(cell, Qt::Key_Return);
    QTRY_COMPARE(e->lines()->value(0, QStringLiteral("yw_dh")).toString(), approved);
    QCOMPARE(e->lines()->value(0, QStringLiteral("fk_je")).toDouble(), open);
    QVERIFY(!m_log->texts().contains(QStringLiteral("引用单号不存在，请重新录入！")));

    // Saved and approved: the document is settled in full.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    m_log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    QCOMPARE(sql(QStringLiteral("select ws_je from %1 where dh=?").arg(view), { approved }).toDouble(), 0.0);
    QCOMPARE(sql(QStringLiteral("select count(*) from %1_mx where dh=?").arg(cls.mid(5, 9)), { e->edit_dh->text() }).toInt(), 1);
}

QTEST_MAIN(TestDocHeaderLookup)
#include "tst_doc_header_lookup.moc"
