// The administration program's part of a clerk's day without the mouse: an
// account set made in 帐套设置 (新建 by its key, the names typed), backed up
// from 数据管理's 数据备份 (Ctrl+O, a file name typed into the file dialog
// and Enter, 开始备份 by its key), a document written after the backup, and
// the set restored from 帐套设置's 数据恢复 (its key, Ctrl+O, the file's name
// typed, 开始恢复 by its key, the question answered by Y): the document is
// gone again. Menus open by their Alt keys and the arrows; message boxes are
// real and answered by keys; no mouse event reaches any widget.
#include "AdminFixture.h"

#include "admin/AdminGlobals.h"
#include "admin/TDM_zhtao.h"
#include "admin/TFrm_Pellgrane.h"
#include "platform/FocusWay.h"
#include "platform/ProgramWindows.h"
#include "platform/QtTranslations.h"
#include "platform/SelectOnEntry.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

using namespace adminfx;

namespace {

QWidget *focus()
{
    return QApplication::focusWidget();
}

// A key where the focus is; with no window active (offscreen, after a
// dialog closed) the top modal window, else `main`, is made active first.
void key(QWidget *main, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (!focus() && !QApplication::activeWindow()) {
        QWidget *modal = QApplication::activeModalWidget();
        QApplication::setActiveWindow(modal ? modal : main);
        (void)QTest::qWaitFor([] { return focus() != nullptr; }, 2000);
    }
    QWidget *to = focus() ? focus() : QApplication::activeWindow();
    QTest::keyClick(to ? to : main, k, mods);
}

// Text typed key by key (characters outside ASCII as the input method sends them).
void type(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(focus(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The Alt key a button's caption shows ("数据恢复[&S]" → S).
QChar keyOf(const QString &caption)
{
    static const QRegularExpression amp(QStringLiteral("&([A-Za-z0-9])"));
    const QRegularExpressionMatch m = amp.match(caption);
    return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

bool alt(QWidget *main, QAbstractButton *b)
{
    const QChar k = b ? keyOf(b->text()) : QChar();
    if (k.isNull()) {
        qWarning("no key: %s", b ? qPrintable(b->text()) : "no button");
        return false;
    }
    key(main, Qt::Key(k.unicode()), Qt::AltModifier);
    return true;
}

// Counts every mouse press, release and double click anywhere.
class NoMouse : public QObject
{
public:
    int events = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
            || e->type() == QEvent::MouseButtonDblClick)
            ++events;
        return false;
    }
};

// The message boxes as the clerk sees them, each answered by a key once it
// is up: Y where it asks, Enter where it tells; their texts in order.
class KeyBoxes
{
public:
    KeyBoxes()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            QTest::keyClick(box, box->button(QMessageBox::Yes) ? Qt::Key_Y : Qt::Key_Return);
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Runs `handle` on the modal dialog of class `cls` once it is up and holds
// the focus (its own loop runs meanwhile: the key that opens it may come
// from the handler of another dialog); a dialog still shown afterwards is
// rejected. Whether one showed.
bool onModal(const char *cls, const std::function<void()> &open, const std::function<void(QDialog *)> &handle)
{
    bool seen = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        QPointer<QDialog> d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->inherits(cls) || !d->isVisible() || seen)
            return;
        seen = true;
        t.stop();
        if (!QTest::qWaitForWindowActive(d, 1000)) {
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowActive(d, 2000);
        }
        (void)QTest::qWaitFor([d] { return focus() && d->isAncestorOf(focus()); }, 2000);
        handle(d);
        if (d && d->isVisible())
            d->reject();
    });
    t.start();
    open();
    (void)QTest::qWaitFor([&] { return seen; }, 3000);
    return seen;
}

} // namespace

class TestAdminDayKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<Install> m_in;
    std::unique_ptr<TDM_zhtao> m_dm;
    QTemporaryDir m_home;
    NoMouse m_mouse;

    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    // A menu item run as the clerk runs it: the menu's Alt key, Down to the
    // item, Enter.
    static bool byMenu(QMainWindow *w, const QString &item)
    {
        auto *target = w->findChild<QAction *>(item);
        QMenu *group = nullptr;
        for (QAction *a : w->menuBar()->actions())
            if (a->menu() && a->menu()->actions().contains(target))
                group = a->menu();
        const QChar k = group ? keyOf(group->title()) : QChar();
        if (k.isNull())
            return false;
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
        key(w, Qt::Key(k.unicode()), Qt::AltModifier);
        if (!QTest::qWaitFor([group] { return QApplication::activePopupWidget() == group; }, 2000))
            return false;
        for (int i = 0; i < 10 && group->activeAction() != target; ++i)
            QTest::keyClick(group, Qt::Key_Down);
        if (group->activeAction() != target)
            return false;
        QTest::keyClick(group, Qt::Key_Return);
        return true;
    }

    // The file dialog that Ctrl+O opens in `owner`: `name` typed into its
    // 文件名称, where it opens, and Enter.
    void chooseFile(QMainWindow *w, const QString &name)
    {
        const bool shown = onModal("QFileDialog", [w] { key(w, Qt::Key_O, Qt::ControlModifier); }, [&](QDialog *d) {
            QTRY_COMPARE(focus() ? focus()->objectName() : QString(), QStringLiteral("fileNameEdit"));
            QCOMPARE(QDir(static_cast<QFileDialog *>(d)->directory()).canonicalPath(), QDir(documents()).canonicalPath());
            type(name);
            key(w, Qt::Key_Return);
            QTRY_VERIFY(!d->isVisible());
        });
        QVERIFY(shown);
    }

    int documentsNamed(const QString &db, const QString &dh) const
    {
        auto c = m_in->connect(db);
        return c->scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu where dh=?"), { dh }).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(documents()));
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toLocal8Bit());
        install_qt_translations();
        program_windows::install();
        select_on_entry::install();
        focus_way::install();
        qApp->installEventFilter(&m_mouse);
    }

    void cleanupTestCase() { qApp->removeEventFilter(&m_mouse); }

    void init()
    {
        admin::reset_globals();
        m_in = std::make_unique<Install>();
        // Real message boxes, answered by keys.
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
    }

    void cleanup()
    {
        set_DM_zhtao(nullptr);
        m_dm.reset();
        m_in.reset();
    }

    void backupAndRestoreByKeys()
    {
        m_in->writeConfig();
        m_dm = std::make_unique<TDM_zhtao>(m_in->dir());
        set_DM_zhtao(m_dm.get());
        m_dm->connectServer();
        admin::g().default_server = current().server;
        KeyBoxes boxes;
        m_mouse.events = 0;

        TFrm_Pellgrane w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString db = QStringLiteral("zt_day");
        const QString after = QStringLiteral("RK-AFTER-BACKUP");

        // A new account set, made the current one.
        bool made = onModal("TFrm_setup_data", [&] { QVERIFY(byMenu(&w, QStringLiteral("Action_setup"))); }, [&](QDialog *m) {
            const bool named = onModal("TFrm_newzt", [&] { QVERIFY(alt(&w, m->findChild<QAbstractButton *>(QStringLiteral("Button_new")))); },
                [&](QDialog *nd) {
                    type(QStringLiteral("日常帐套"));
                    key(&w, Qt::Key_Tab);
                    type(db);
                    QVERIFY(alt(&w, nd->findChild<QAbstractButton *>(QStringLiteral("BitBtn_ok"))));
                    // The set is made once the dialog has closed.
                    QTRY_VERIFY(!nd->isVisible());
                });
            QVERIFY(named);
            QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("创建成功。")), qPrintable(boxes.texts.join(QLatin1Char('|'))), 60000);
            QCOMPARE(m_dm->ADOC_zhtao.scalar(QStringLiteral("select count(*) from work_db_sys where db_name=?"), { db }).toInt(), 1);
            auto *current = m->findChild<QAbstractButton *>(QStringLiteral("BitBtn_yes"));
            QVERIFY(alt(&w, current));
            QTRY_COMPARE(m_dm->ADOC_zhtao.scalar(QStringLiteral("select db_name from work_db_sys where db_current=1")).toString().trimmed(), db);
            key(&w, Qt::Key_Escape);
            QTRY_VERIFY(!m->isVisible());
        });
        QVERIFY(made);

        // Backed up under a typed name into the documents folder.
        const QString file = QDir(documents()).filePath(QStringLiteral("day-end.VRX"));
        bool backedUp = onModal("TFrm_Data_BeiFen", [&] { QVERIFY(byMenu(&w, QStringLiteral("N_beifen"))); }, [&](QDialog *b) {
            chooseFile(&w, QStringLiteral("day-end"));
            QCOMPARE(b->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), file);
            QVERIFY(alt(&w, b->findChild<QAbstractButton *>(QStringLiteral("Button_beifen"))));
            QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("备份成功,请保存好您的备份文件.")), qPrintable(boxes.texts.join(QLatin1Char('|'))), 30000);
        });
        QVERIFY(backedUp);
        QVERIFY(QFileInfo(file).size() > 0);

        // A document written after the backup.
        {
            auto c = m_in->connect(db);
            c->execute(QStringLiteral("insert into jxc_cg_rk_zhu (dh, rq, wid, uid) values (?, ?, 1, (select min(autoid) from csys_user))"),
                { after, QStringLiteral("2026-12-14") });
        }
        QCOMPARE(documentsNamed(db, after), 1);

        // Restored from that file: the document is gone.
        bool restored = onModal("TFrm_setup_data", [&] { QVERIFY(byMenu(&w, QStringLiteral("Action_setup"))); }, [&](QDialog *m) {
            const bool asked = onModal("TFrm_Data_HuiFu", [&] { QVERIFY(alt(&w, m->findChild<QAbstractButton *>(QStringLiteral("Button2")))); },
                [&](QDialog *r) {
                    chooseFile(&w, QStringLiteral("day-end.VRX"));
                    QCOMPARE(r->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), file);
                    QVERIFY(alt(&w, r->findChild<QAbstractButton *>(QStringLiteral("Button_beifen"))));
                    QTRY_VERIFY2_WITH_TIMEOUT(boxes.texts.contains(QStringLiteral("数据恢复成功！")), qPrintable(boxes.texts.join(QLatin1Char('|'))), 30000);
                    QTRY_VERIFY(!r->isVisible());
                });
            QVERIFY(asked);
            key(&w, Qt::Key_Escape);
        });
        QVERIFY(restored);
        QCOMPARE(documentsNamed(db, after), 0);
        QVERIFY2(m_mouse.events == 0, "a mouse event");
    }
};

ADMIN_TEST_MAIN(TestAdminDayKeys)
#include "tst_admin_day_keys.moc"
