// The order in which each editor's 反审核 tests what stands against taking
// an approval back: every refusal is made to stand at once, the operator
// clicks 反审核, the refusal shown is taken away, and so on until the
// question is asked and the approval goes. Refusals that the editor does not
// test itself come from the database after the question.
#include "DocTestSupport.h"

#include <QSqlQuery>

using namespace familytest;

namespace {

const QString kQuestion = QStringLiteral("真的要反审核吗？请确认数据是否正确");

QString header_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
}

QString lines_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_mx");
}

} // namespace

class TestDocUnapproveGuards : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void refusalsInTheirOrder_data();
    void refusalsInTheirOrder();

private:
    // Makes the refusal `guard` stand against the document, or takes it away.
    void setGuard(const QString &guard, const QString &cls, const QString &dh, bool on);
    DocCase m_case;
    QList<QVariantList> m_openPeriods;
};

void TestDocUnapproveGuards::initTestCase()
{
    m_case.start(1000);
}

void TestDocUnapproveGuards::cleanupTestCase()
{
    m_case.stop();
}

void TestDocUnapproveGuards::cleanup()
{
    close_windows();
}

void TestDocUnapproveGuards::setGuard(const QString &guard, const QString &cls, const QString &dh, bool on)
{
    db::Connection &c = m_case.p->c();
    if (guard == QLatin1String("closed")) {
        c.execute(QStringLiteral("update %1 set bit_jz=? where dh=?").arg(header_of(cls)), { on ? 1 : 0, dh });
    } else if (guard == QLatin1String("voucher")) {
        if (on)
            c.execute(QStringLiteral("insert into cpz_zhu(dh,rq,yw_dh) values (?,'2026-01-01',?)"),
                { QString(QStringLiteral("PZ-") + dh), dh });
        else
            c.execute(QStringLiteral("delete from cpz_zhu where yw_dh=?"), { dh });
    } else if (guard == QLatin1String("settlement")) {
        // A settlement (not approved) whose line names the document.
        const QString base = cls.contains(QLatin1String("_xs_")) ? QStringLiteral("jxc_xs_ss") : QStringLiteral("jxc_cg_yy");
        const QString sdh = QStringLiteral("SE-") + dh;
        if (on) {
            c.execute(QStringLiteral("insert into %1_zhu(dh,rq) values (?,'2026-01-01 00:00:00')").arg(base), { sdh });
            c.execute(QStringLiteral("insert into %1_mx(dh,yw_dh) values (?,?)").arg(base), { sdh, dh });
        } else {
            c.execute(QStringLiteral("delete from %1_mx where dh=?").arg(base), { sdh });
            c.execute(QStringLiteral("delete from %1_zhu where dh=?").arg(base), { sdh });
        }
    } else if (guard == QLatin1String("batch")) {
        // Part of a stock batch that the document made has been drawn.
        c.execute(QStringLiteral("update jxc_kucun set h_sl_c=? where picino in (select picino from %1 where dh=?)")
                      .arg(lines_of(cls)),
            { on ? 1 : 0, dh });
    } else if (guard == QLatin1String("period")) {
        // The open accounting period moves to next month, after the document.
        const QDate next = QDate::currentDate().addMonths(1);
        if (on) {
            m_openPeriods.clear();
            QSqlQuery q = c.exec(QStringLiteral("select nian, yue from csys_qijian where bit_en=1"));
            while (q.next())
                m_openPeriods << QVariantList { q.value(0), q.value(1) };
            c.execute(QStringLiteral("update csys_qijian set bit_en=0"));
            c.execute(QStringLiteral("insert into csys_qijian(nian, yue, bit_en) values (?, ?, 1)"), { next.year(), next.month() });
        } else {
            c.execute(QStringLiteral("delete from csys_qijian where nian=? and yue=?"), { next.year(), next.month() });
            for (const QVariantList &p : std::as_const(m_openPeriods))
                c.execute(QStringLiteral("update csys_qijian set bit_en=1 where nian=? and yue=?"), p);
        }
    }
}

void TestDocUnapproveGuards::refusalsInTheirOrder_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("guards"); // made to stand at once, in the order they are reported
    QTest::addColumn<QStringList>("texts"); // the editor's box for each; empty: the database refuses after the question
    QTest::addColumn<QString>("question");

    const QString closed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
    const QString voucher = QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。");
    const QString payable = QStringLiteral("本数据存在应付冲款中使用，请删除应付后才能操作。");
    const QString receivable = QStringLiteral("本数据存在应收冲款中使用，请删除应付后才能操作。");
    const QString drawn = QStringLiteral("本数据已经被销售，无法反审核。");
    const QStringList fourGuards { "closed", "voucher", "settlement", "batch" };
    const QStringList threeGuards { "closed", "voucher", "settlement" };
    QTest::newRow("purchase receipt") << "Tfrm_jxc_cg_rk_zhu" << fourGuards << QStringList { closed, voucher, payable, drawn } << kQuestion;
    QTest::newRow("purchase return") << "Tfrm_jxc_cg_th_zhu" << threeGuards << QStringList { closed, voucher, payable } << kQuestion;
    QTest::newRow("sales shipment") << "Tfrm_jxc_xs_ck_zhu" << threeGuards << QStringList { closed, voucher, receivable } << kQuestion;
    QTest::newRow("sales return") << "Tfrm_jxc_xs_th_zhu" << fourGuards << QStringList { closed, voucher, receivable, drawn } << kQuestion;
    // The order shape tests nothing itself; the purchase order asks in fewer words.
    QTest::newRow("purchase order") << "Tfrm_jxc_cg_yd_zhu" << QStringList { "closed" } << QStringList { QString() }
                                    << QStringLiteral("真的要反审核吗？");
    for (const char *cls : { "Tfrm_jxc_xs_yd_zhu", "Tfrm_jxc_xs_bj_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name)
            << QString::fromLatin1(cls) << QStringList { "closed" } << QStringList { QString() } << kQuestion;
    QTest::newRow("stock-taking") << "Tfrm_jxc_kc_pd_zhu" << QStringList { "closed", "voucher", "batch" }
                                  << QStringList { closed, voucher, drawn } << kQuestion;
    // Settlements test the accounting period only.
    for (const char *cls : { "Tfrm_jxc_cg_yy_zhu", "Tfrm_jxc_xs_ss_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name)
            << QString::fromLatin1(cls) << QStringList { "period", "closed" }
            << QStringList { QStringLiteral("本数据小于当前会计期间，无法反审核。"), QString() } << kQuestion;
    // The bank, income and expense editors test nothing themselves.
    for (const char *cls : { "Tfrm_a_bank_zhu", "Tfrm_a_qtsr_zhu", "Tfrm_a_fykz_zhu" })
        QTest::newRow(document_window(QLatin1String(cls)).name)
            << QString::fromLatin1(cls) << QStringList { "closed" } << QStringList { QString() } << kQuestion;
}

void TestDocUnapproveGuards::refusalsInTheirOrder()
{
    QFETCH(QString, cls);
    QFETCH(QStringList, guards);
    QFETCH(QStringList, texts);
    QFETCH(QString, question);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    const QString dh = save_document(*m_case.p, w, cls, 1);
    QVERIFY(!dh.isEmpty());
    m_case.log->setAnswers(QStringLiteral("yes"));
    QVERIFY(QMetaObject::invokeMethod(w, "Action_enExecute"));
    const QString header = header_of(cls);
    auto approved = [&] {
        return m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(header), { dh }).toInt();
    };
    QCOMPARE(approved(), 1);
    if (guards.contains(QLatin1String("batch")))
        QVERIFY(m_case.p->scalar(QStringLiteral("select count(*) from jxc_kucun where picino in (select picino from %1 where dh=?)")
                                .arg(lines_of(cls)),
                    { dh })
                    .toInt()
            > 0);
    for (const QString &g : guards)
        setGuard(g, cls, dh, true);

    auto *unapprove = w->findChild<QToolButton *>(QStringLiteral("tb_bit_shf"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("Panel_err"));
    QVERIFY(unapprove && unapprove->isVisible() && unapprove->isEnabled());
    for (int i = 0; i < guards.size(); ++i) {
        m_case.log->clear();
        m_case.log->setAnswers(QStringLiteral("yes"));
        status->clear();
        QTest::mouseClick(unapprove, Qt::LeftButton);
        if (texts[i].isEmpty()) {
            QCOMPARE(m_case.log->texts(), QStringList { question });
            // The window's failure text, then the database's reason.
            QVERIFY2(status->text().startsWith(QStringLiteral("反审核失败,请重新操作（原因：")), qPrintable(status->text()));
        } else {
            QCOMPARE(m_case.log->texts(), QStringList { texts[i] });
            QVERIFY(status->text().isEmpty());
        }
        QCOMPARE(approved(), 1);
        setGuard(guards[i], cls, dh, false);
    }
    m_case.log->clear();
    m_case.log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(unapprove, Qt::LeftButton);
    QCOMPARE(m_case.log->texts(), QStringList { question });
    QCOMPARE(status->text(), QStringLiteral("反审核成功"));
    QCOMPARE(approved(), 0);
    // Every command is open again to an operator with every right.
    QCOMPARE(command_states(w).disabled.join(u' '), QString());
}

QTEST_MAIN(TestDocUnapproveGuards)
#include "tst_doc_unapprove_guards.moc"
