// The clerk's way by keys alone, in the cases testers met: a purchase order
// whose header is entered by Tab from box to box, 列设置 saved by Alt+S,
// 系统设置 confirmed by Alt+O, a cash settlement confirmed by Enter in its
// last box. What was stored is read back by SQL.
#include "PurchTestSupport.h"

#include "core/CoreForms.h"
#include "core/sysadmin/Tfrm_sys_set.h"
#include "documents/goods/CashSettleDialog.h"
#include "platform/ColumnLayout.h"
#include "platform/ColumnSettingsDialog.h"
#include "platform/DateEdit.h"
#include "purchasing/PurchaseReceipt.h"

#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QTableWidget>

using namespace purchtest;

namespace {

bool focusIn(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

QString focusName()
{
    QWidget *f = QApplication::focusWidget();
    if (f && f->parentWidget() && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QStringLiteral("nowhere");
}

} // namespace

class TestPurchKeyWay : public QObject
{
    Q_OBJECT

    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<Program> m_p;

    GoodsDocEditor *open(const char *cls)
    {
        auto *e = open_editor<GoodsDocEditor>(QString::fromLatin1(cls));
        if (e)
            (void)QTest::qWaitForWindowActive(e->window());
        return e;
    }

private slots:
    void init()
    {
        m_log = std::make_unique<MessageLog>();
        m_p = std::make_unique<Program>();
    }
    void cleanup()
    {
        m_p.reset();
        m_log.reset();
    }

    // A new purchase order opens in 供应商; Tab alone walks its header in
    // reading order (passing the read-only 单号), the typed delivery date
    // lands in 交货日期 and 日期 keeps today.
    void purchaseOrderEnteredByTab()
    {
        GoodsDocEditor *e = open("Tfrm_jxc_cg_yd_zhu");
        QVERIFY(e);
        QTRY_VERIFY2(focusIn(e->combox_kid), qPrintable(focusName()));
        // With ZQ_SCREENSHOT_DIR set (under a real X server), the screen as
        // the clerk sees the order just opened.
        if (const QString shots = qEnvironmentVariable("ZQ_SCREENSHOT_DIR"); !shots.isEmpty()) {
            // The sub-window drawn and active before the screen is taken.
            QVERIFY(QTest::qWaitForWindowExposed(e->window()));
            QTRY_VERIFY(e->window()->isActiveWindow());
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/order-opened.png")));
        }
        type_text(QStringLiteral("S01"));
        const QList<std::pair<QWidget *, QString>> steps = {
            { e->edit_lxr, QStringLiteral("王经理") },
            { e->edit_tel, QStringLiteral("12345") },
            { e->combox_ckid, QStringLiteral("总仓") },
            { e->dtp_jh_rq, QStringLiteral("20260715") },
            { e->edit_jh_dz, QStringLiteral("上海路1号") },
            { e->dtp_rq, QString() },
            { e->DBGridEh1, QString() },
        };
        for (const auto &[box, typed] : steps) {
            key(Qt::Key_Tab);
            QTRY_VERIFY2(focusIn(box), qPrintable(box->objectName() + QStringLiteral(" expected, focus in ") + focusName()));
            if (!typed.isEmpty())
                type_unicode(QApplication::focusWidget(), typed);
        }
        add_line(e, QStringLiteral("B002"), 2, 12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!e->edit_dh->text().isEmpty());
        const QString dh = e->edit_dh->text();
        auto stored = [&](const char *field) {
            return m_p->scalar(QStringLiteral("select %1 from jxc_cg_yd_zhu where dh=?").arg(QLatin1String(field)), { dh })
                .toString();
        };
        QCOMPARE(stored("jh_rq").left(10), QStringLiteral("2026-07-15"));
        QCOMPARE(stored("rq").left(10), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(stored("lxr"), QStringLiteral("王经理"));
        QCOMPARE(stored("tel"), QStringLiteral("12345"));
        QCOMPARE(stored("jh_dz"), QStringLiteral("上海路1号"));
        QCOMPARE(m_p->scalar(QStringLiteral("select K.k_code from jxc_cg_yd_zhu Z join zl_qy_gys K on K.autoid=Z.kid "
                                            "where Z.dh=?"),
                     { dh })
                     .toString(),
            QStringLiteral("S01"));
    }

    // 列设置 of a document: a title typed over, saved by Alt+S (the layout
    // file holds it), the dialog left by Alt+C.
    void columnSettingsSavedByAltS()
    {
        GoodsDocEditor *e = open("Tfrm_jxc_cg_yd_zhu");
        QVERIFY(e);
        bool ran = false;
        on_modal([&](QDialog *d) {
            ran = true;
            QVERIFY(qobject_cast<ColumnSettingsDialog *>(d));
            auto *grid = d->findChild<QTableWidget *>(QStringLiteral("StringGrid1"));
            QVERIFY(grid);
            QTRY_VERIFY(focusIn(grid));
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTRY_VERIFY(QApplication::focusWidget() != grid);
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                edit->selectAll();
            type_unicode(QApplication::focusWidget(), QStringLiteral("货品编号X"));
            key(Qt::Key_Return);
            m_log->setAnswers(QStringLiteral("ok"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(m_log->texts().contains(QStringLiteral("设置成功。")));
            QFile f(column_layout::path(QStringLiteral("jxc_cg_yd")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Title=货品编号X")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(!d->isVisible());
        });
        QTest::mouseClick(e->tb_set, Qt::LeftButton);
        QVERIFY(ran);
    }

    // 系统设置 opens in its first check box; Space ticks it, Alt+O stores
    // the settings, Alt+C closes the window.
    void systemSettingsConfirmedByAltO()
    {
        register_core_forms();
        QPointer<QWidget> w = show_form(QStringLiteral("Tfrm_sys_set"), nullptr);
        QVERIFY(w);
        auto *s = qobject_cast<Tfrm_sys_set *>(w);
        QVERIFY(s);
        QApplication::setActiveWindow(s->window());
        QTRY_VERIFY2(focusIn(s->chk_bit_server_dt), qPrintable(focusName()));
        const int before = m_p->scalar(QStringLiteral("select bit_autopz from sys_set")).toInt();
        key(Qt::Key_Tab);
        QTRY_VERIFY(focusIn(s->chk_bit_autopz));
        key(Qt::Key_Space);
        QCOMPARE(s->chk_bit_autopz->isChecked(), before == 0);
        m_log->setAnswers(QStringLiteral("ok"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(m_log->texts().contains(QStringLiteral("设置成功！设置后请重新登录后生效")));
        QCOMPARE(m_p->scalar(QStringLiteral("select bit_autopz from sys_set")).toInt(), before == 0 ? 1 : 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!w || !w->isVisible());
    }

    // 现款 of a saved receipt: the amounts walked by Enter; Enter in the
    // last one (实付款) confirms, as 确定 does: the settlement is stored.
    void cashSettlementClosedByEnter()
    {
        auto *e = open_editor<Tfrm_jxc_cg_rk_zhu>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
        QVERIFY(e);
        e->Action_addExecute();
        fill_header(e);
        add_line(e, QStringLiteral("B002"), 2, 12);
        QVERIFY(e->Action_saveExecute());
        const QString dh = e->edit_dh->text();
        bool ran = false;
        on_modal([&](QDialog *d) {
            ran = true;
            auto *x = qobject_cast<CashSettleDialog *>(d);
            QVERIFY(x);
            // It opens in 付款金额: the amount is what the clerk types first.
            QTRY_VERIFY2(focusIn(x->Edit_fk_je), qPrintable(focusName()));
            key(Qt::Key_Return);
            QTRY_VERIFY(focusIn(x->Edit_zk_je));
            key(Qt::Key_Return);
            QTRY_VERIFY(focusIn(x->Edit_shifukuan));
            m_log->setAnswers(QStringLiteral("yes,ok,ok"));
            key(Qt::Key_Return);
            QTRY_VERIFY(!d->isVisible());
        });
        QTest::mouseClick(e->tb_xk, Qt::LeftButton);
        QVERIFY(ran);
        QCOMPARE(m_p->scalar(QStringLiteral("select bit_en from jxc_cg_rk_zhu where dh=?"), { dh }).toInt(), 1);
        QCOMPARE(
            m_p->scalar(QStringLiteral("select fk_je from jxc_cg_yy_mx where yw_dh=? and bit_xk=1"), { dh }).toDouble(),
            24.0);
    }
};

QTEST_MAIN(TestPurchKeyWay)
#include "tst_purch_keyway.moc"
