// The administration program's read-only grids on the clerk's way: the
// account-set manager's list is one stop, Tab and Shift+Tab leave it at the
// first key and the arrows move inside, so its commands are reached by keys.
#include "AdminFixture.h"
#include "admin/AccountSets.h"
#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_setup_data.h"
#include "platform/FocusWay.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace adminfx;

class TestAdminGridWay : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    std::unique_ptr<TDM_zhtao> m_dm;

    static bool focusIn(QWidget *w)
    {
        QWidget *f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }

private slots:
    void init()
    {
        admin::reset_globals();
        m_in = std::make_unique<Install>();
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        admin::g().default_server = current().server;
        focus_way::install(); // as the program's start-up does
    }

    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void setListIsOneStop()
    {
        TFrm_setup_data m;
        for (const char *zt : { "甲帐套", "乙帐套", "丙帐套" }) {
            on_modal<TFrm_newzt>([zt](TFrm_newzt *d) {
                d->Edit_zt_name->setText(QString::fromUtf8(zt));
                d->Edit_db_name->setText(QStringLiteral("zt_") + QString::number(qHash(QString::fromUtf8(zt)) % 100000));
                d->BitBtn_ok->click();
                if (d->isVisible())
                    d->reject();
            });
            m.Button_new->click();
        }
        m.show();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTableView *grid = m.DBGrid_zhtao;
        QTRY_COMPARE(grid->model()->rowCount(), 3);
        grid->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        // The arrows move inside: to the last row and up one.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTRY_COMPARE(grid->currentIndex().row(), 2);
        QTest::keyClick(grid, Qt::Key_Up);
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        for (Qt::Key k : { Qt::Key_Tab, Qt::Key_Backtab }) {
            grid->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(grid->hasFocus());
            QTest::keyClick(grid, k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QTRY_VERIFY2(!focusIn(grid), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
            // On a command or box of the manager, and back by the other key.
            QVERIFY(QApplication::focusWidget() && m.isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), k == Qt::Key_Tab ? Qt::Key_Backtab : Qt::Key_Tab,
                k == Qt::Key_Tab ? Qt::ShiftModifier : Qt::NoModifier);
            QTRY_VERIFY(grid->hasFocus());
            QCOMPARE(grid->currentIndex().row(), 1); // the row the clerk was on
        }
        m.close();
    }
};

ADMIN_TEST_MAIN(TestAdminGridWay)
#include "tst_admin_grid_way.moc"
