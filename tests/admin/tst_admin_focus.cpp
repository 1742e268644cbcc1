// The administration program's focus: every dialog its menu opens, and what
// the account-set manager's 新建 and 数据恢复 open, opens in its place (the
// table of named places, else the first box typed in; the backup dialog,
// whose file box is read-only, not on that box); a refused login and a
// refused connection test put the focus in the password, selected, so the
// password typed again replaces it; the backup and restore file dialogs
// open in 文件名称 in the clerk's documents folder, and a name typed there
// with Enter is the file chosen.
#include "AdminFixture.h"

#include "admin/AdminGlobals.h"
#include "admin/ServerDialogs.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Data_BeiFen.h"
#include "admin/TFrm_Data_HuiFu.h"
#include "admin/TFrm_Pellgrane.h"
#include "admin/TFrm_setup_data.h"
#include "admin/TFrm_system_Denglu.h"
#include "platform/FocusWay.h"
#include "platform/QtTranslations.h"
#include "platform/SelectOnEntry.h"
#include "support/FocusExpect.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace adminfx;
using namespace focusexpect;

namespace {

bool focusIn(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// Runs `open`, which shows a modal dialog and waits, and hands the dialog
// to `look` once it is active; a dialog still shown afterwards is rejected.
bool inspect(const std::function<void()> &open, const std::function<void(QDialog *)> &look)
{
    bool looked = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QPointer<QDialog> d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || looked)
            return;
        looked = true;
        t.stop();
        (void)QTest::qWaitForWindowActive(d, 3000);
        look(d);
        if (d && d->isVisible())
            d->reject();
    });
    t.start();
    open();
    return looked;
}

} // namespace

class TestAdminFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    std::unique_ptr<TDM_zhtao> m_dm;
    QTemporaryDir m_home;
    QStringList m_faults;

    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    TDM_zhtao &connectedDm()
    {
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        admin::g().default_server = current().server;
        return *m_dm;
    }

    void check(QDialog *d, const QString &where)
    {
        QWidget *expected = expectedOpening(d);
        if (!expected) {
            // The opening focus is set once the window is shown and polished.
            (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 1000);
            if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()); e && e->isReadOnly())
                m_faults << where + QStringLiteral(": opens on the read-only ") + nameOf(e);
            return;
        }
        if (!QTest::qWaitFor([expected] { return focusIn(expected); }, 3000))
            m_faults << where + QStringLiteral(": opens in ") + nameOf(QApplication::focusWidget())
                    + QStringLiteral(", not in ") + nameOf(expected);
    }

    // The file dialog the window's Ctrl+O opens: in 文件名称, in the
    // documents folder; `name` typed and Enter.
    void chooseByKeys(QWidget *owner, const QString &name)
    {
        const bool looked = inspect([owner] { QTest::keyClick(owner->focusWidget() ? owner->focusWidget() : owner, Qt::Key_O, Qt::ControlModifier); },
            [&](QDialog *d) {
                auto *f = qobject_cast<QFileDialog *>(d);
                QVERIFY(f);
                auto *edit = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(edit);
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
                QCOMPARE(QDir(f->directory()).canonicalPath(), QDir(documents()).canonicalPath());
                QTest::keyClicks(edit, name);
                QTest::keyClick(edit, Qt::Key_Return);
            });
        QVERIFY(looked);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(documents()));
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
        install_qt_translations();
        select_on_entry::install();
        focus_way::install();
    }

    void init()
    {
        admin::reset_globals();
        m_in = std::make_unique<Install>();
        m_faults.clear();
    }

    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void everyDialogOpensInItsPlace()
    {
        connectedDm();
        TFrm_Pellgrane w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (const char *name : { "Action_setup", "N_server", "N_beifen", "N_about" }) {
            QAction *a = w.findChild<QAction *>(QLatin1String(name));
            QVERIFY2(a, name);
            const bool looked = inspect([a] { a->trigger(); }, [&](QDialog *d) {
                const QString where = QLatin1String(name) + QStringLiteral(" › ") + QLatin1String(d->metaObject()->className());
                check(d, where);
                if (auto *m = qobject_cast<TFrm_setup_data *>(d)) {
                    for (QPushButton *b : { m->Button_new, m->Button2 }) {
                        const bool inner = inspect([b] { b->click(); },
                            [&](QDialog *n) { check(n, where + QStringLiteral(" › ") + QLatin1String(n->metaObject()->className())); });
                        if (!inner)
                            m_faults << where + QStringLiteral(" › ") + b->text() + QStringLiteral(": opened no dialog");
                    }
                }
            });
            QVERIFY2(looked, name);
        }
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QLatin1Char('\n'))));
    }

    void refusedLoginSelectsThePassword()
    {
        m_in->writeConfig();
        TFrm_system_Denglu login(m_in->dir());
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QTRY_COMPARE(QApplication::focusWidget(), login.edit_user);
        QTest::keyClicks(login.edit_user, current().user);
        QTest::keyClick(login.edit_user, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), login.edit_pass);
        QTest::keyClicks(login.edit_pass, QStringLiteral("wrong"));
        QTest::keyClick(login.edit_pass, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(login.BitBtn_ok));
        QTest::keyClick(login.BitBtn_ok, Qt::Key_Space);
        QTRY_COMPARE(m_in->texts(), QStringList { QStringLiteral("用户或密码错误") });
        QTRY_COMPARE(QApplication::focusWidget(), login.edit_pass);
        QCOMPARE(login.edit_pass->selectedText(), QStringLiteral("wrong"));
        // Typed again, the password replaces what was refused.
        QTest::keyClicks(login.edit_pass, current().password);
        QCOMPARE(login.edit_pass->text(), current().password);
        QTest::keyClick(login.edit_pass, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(login.result(), int(QDialog::Accepted));
    }

    void refusedConnectionTestSelectsThePassword()
    {
        m_in->writeConfig();
        Tfrm_server_set dlg(m_in->dir());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.edit_pass->setText(QStringLiteral("wrong"));
        dlg.edit_pass->setFocus();
        QTest::keyClick(dlg.edit_pass, Qt::Key_Return); // presses 确定
        QTRY_COMPARE(m_in->texts(), QStringList { QStringLiteral("服务器，数据库名或密码等不对，请重新设置。") });
        QTRY_COMPARE(QApplication::focusWidget(), dlg.edit_pass);
        QCOMPARE(dlg.edit_pass->selectedText(), QStringLiteral("wrong"));
        QTest::keyClicks(dlg.edit_pass, current().password);
        QCOMPARE(dlg.edit_pass->text(), current().password);
    }

    void backupAndRestoreFilesChosenByTypedNames()
    {
        connectedDm();
        {
            auto *b = new TFrm_Data_BeiFen;
            b->show();
            QVERIFY(QTest::qWaitForWindowActive(b));
            chooseByKeys(b, QStringLiteral("month-end"));
            QCOMPARE(b->Edit1->text(), QDir(documents()).filePath(QStringLiteral("month-end.VRX")));
            b->close();
        }
        QFile old(QDir(documents()).filePath(QStringLiteral("old-backup.DAT")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // The open dialog keeps the folder it is given (none: the working one).
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(documents());
        auto *r = new TFrm_Data_HuiFu(nullptr);
        r->show();
        QVERIFY(QTest::qWaitForWindowActive(r));
        QTRY_COMPARE(QApplication::focusWidget(), r->Edit1);
        chooseByKeys(r, QStringLiteral("old-backup.DAT"));
        QDir::setCurrent(cwd);
        QCOMPARE(r->Edit1->text(), old.fileName());
        r->close();
    }
};

ADMIN_TEST_MAIN(TestAdminFocus)
#include "tst_admin_focus.moc"
