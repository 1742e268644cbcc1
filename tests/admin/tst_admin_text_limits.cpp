// The administration program's boxes hold what their columns of the system
// database store, on every engine: typed text stops at the size with the
// refusal at the box, a longer value that comes from config.ini is shown
// whole and refused, never cut, and what is stored is what the box showed.
#include "AdminFixture.h"

#include "admin/AccountSets.h"
#include "admin/AdminGlobals.h"
#include "admin/OperatorDialogs.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_setup_data.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolTip>

using namespace adminfx;

namespace {

QString refusal(const QString &field, int max)
{
    return QStringLiteral("%1不能超过%2个字符，请重新录入！").arg(field).arg(max);
}

} // namespace

class TestAdminTextLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    std::unique_ptr<TDM_zhtao> m_dm;

    // work_db_sys's rows as "zt_name|db_name|db_server".
    QStringList setRows()
    {
        QStringList out;
        auto c = m_in->connect(QStringLiteral("kzv_dataset"));
        QSqlQuery q = c->exec(QStringLiteral("select zt_name, db_name, db_server from work_db_sys order by id"));
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(QLatin1Char('|'));
        return out;
    }

private slots:
    void init()
    {
        admin::reset_globals();
        m_in = std::make_unique<Install>();
    }

    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void newSetBoxesAndALongServerFromTheSettings()
    {
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        // The server as config.ini gives it, longer than work_db_sys.db_server (200).
        const QString longServer = current().server + QString(250, QLatin1Char('s'));
        admin::g().default_server = longServer;
        TFrm_setup_data m;
        m.show();
        QVERIFY(admin::g().systemDbConnected);

        QStringList boxes;
        on_modal<TFrm_newzt>([&](TFrm_newzt *d) {
            const auto guard = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QApplication::setActiveWindow(d);
            // Shown whole, not cut to the box's size.
            QCOMPARE(d->Edit_db_server->text(), longServer);
            QCOMPARE(d->Edit_zt_name->maxLength(), 20);
            d->Edit_zt_name->setFocus();
            QToolTip::hideText();
            QTest::keyClicks(d->Edit_zt_name, QString(30, QLatin1Char('z')));
            QCOMPARE(d->Edit_zt_name->text(), QString(20, QLatin1Char('z')));
            QCOMPARE(QToolTip::text(), refusal(QStringLiteral("帐套名称"), 20));
            QTest::keyClicks(d->Edit_db_name, QStringLiteral("zt_long"));
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
            QCOMPARE(m_in->texts().value(0), refusal(QStringLiteral("服务器名称"), 200));
            QVERIFY(d->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), d->Edit_db_server);
            // The operator mends it; what the boxes show now is stored.
            QTest::keyClick(d->Edit_db_server, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(current().server);
            QTest::keyClick(d->Edit_db_server, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(d->Edit_db_server->maxLength(), 200);
            boxes = QStringList{d->Edit_zt_name->text(), d->Edit_db_name->text(), d->Edit_db_server->text()};
            QTest::mouseClick(d->BitBtn_ok, Qt::LeftButton);
        });
        m.Button_new->click();
        QCOMPARE(m_in->texts().last(), QStringLiteral("创建成功。"));
        QCOMPARE(setRows(), QStringList{boxes.join(QLatin1Char('|'))});
        m.close();

        // Whoever stores a row, a longer value is refused with its column's
        // size on both engines (one would keep it whole, the other refuse it).
        try {
            admin::sets::add_set_row(m_dm->ADOC_zhtao, QStringLiteral("另一个"), QStringLiteral("zt_other"), longServer,
                                     QStringLiteral("2026-01-01 00:00:00"));
            QFAIL("a server longer than its column was stored");
        } catch (const db::DbError &e) {
            QCOMPARE(e.text(), refusal(QStringLiteral("服务器名称"), 200));
        }
        QCOMPARE(setRows().size(), 1);
    }

    void operatorDialogBoxesShowTheirLimit()
    {
        Tfrm_newcaozuoyuan d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QApplication::setActiveWindow(&d);
        QGuiApplication::clipboard()->setText(QString(200, QChar(0x540D)));
        const struct { QLineEdit *box; int size; const char *field; } cases[] = {
            {d.Edit_name, 10, "操作员姓名"}, {d.Edit_pass, 20, "操作员密码"}, {d.Edit_pass2, 20, "确认密码"}};
        for (const auto &c : cases) {
            c.box->setFocus();
            QToolTip::hideText();
            QTest::keyClick(c.box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(c.box->text(), QString(c.size, QChar(0x540D)));
            QCOMPARE(QToolTip::text(), refusal(QString::fromUtf8(c.field), c.size));
        }
    }
};

ADMIN_TEST_MAIN(TestAdminTextLimits)
#include "tst_admin_text_limits.moc"
