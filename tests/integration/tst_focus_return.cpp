// The focus comes back where the clerk was once a window he opened from a
// list is closed: in every master-data list whose 增加 opens a record
// window, that window closed with Escape gives the focus back to the box
// (the list's opening box) or the grid the clerk was in, so he goes on
// typing or moving through the rows without the mouse; and in every list,
// the message box of 删除 answered by Escape gives it back to the grid.
#include "core/FormRegistry.h"
#include "support/DemoSession.h"
#include "support/FocusExpect.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"

#include "platform/FocusWay.h"
#include "platform/MessageService.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using windowwalk::has_focus_in;

class TestFocusReturn : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    demosession::MessageLog m_log;

    // 增加 pressed as a click on its tool button (which takes no focus),
    // Escape in the record window it opens (a modal dialog, or a window of
    // the main window's area); the focus must then be back in `where`.
    void escapeBackTo(QWidget *list, QWidget *where, const QString &what)
    {
        QToolButton *add = nullptr;
        for (QToolButton *b : list->findChildren<QToolButton *>())
            if (b->text().startsWith(QStringLiteral("增加")) && b->isVisible() && b->isEnabled())
                add = b;
        if (!add)
            QSKIP("no 增加 here");
        QStringList before;
        for (const QString &c : FormRegistry::instance().classNames())
            if (QWidget *f = form_variable(c); f && f->isVisible())
                before << c;
        bool modal = false;
        QTimer t;
        t.setInterval(20);
        connect(&t, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || modal)
                return;
            modal = true;
            t.stop();
            (void)QTest::qWaitForWindowActive(d, 3000);
            (void)QTest::qWaitFor([d] { return d->isAncestorOf(QApplication::focusWidget()); }, 3000);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        });
        t.start();
        QTest::mouseClick(add, Qt::LeftButton);
        t.stop();
        if (!modal) {
            QPointer<QWidget> record;
            (void)QTest::qWaitFor([&] {
                for (const QString &c : FormRegistry::instance().classNames())
                    if (QWidget *f = form_variable(c); f && f->isVisible() && !before.contains(c))
                        record = f;
                return record != nullptr;
            }, 2000);
            if (!record)
                QSKIP("增加 opens no record window here (a new row of the list's own grid)");
            QTRY_VERIFY(record->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == record);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!record || !record->isVisible());
        }
        QVERIFY2(QTest::qWaitFor([where] { return has_focus_in(where); }, 3000),
            qPrintable(what + QStringLiteral(": the focus is in ") + focusexpect::nameOf(QApplication::focusWidget())
                + QStringLiteral(", not in ") + focusexpect::nameOf(where)));
    }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        demosession::start(m_tmp.path(), m_log);
    }

    void cleanupTestCase()
    {
        demosession::stop();
    }

    void init()
    {
        // A row that failed leaves no window behind it active.
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
    }

    void cleanup() { demosession::close_windows(); }

    void messageBoxGivesTheFocusBack_data() { escapedRecordGivesTheFocusBack_data(); }

    void messageBoxGivesTheFocusBack()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        menuwindows::open(item);
        QPointer<QWidget> list = form_variable(cls);
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QToolButton *del = nullptr;
        for (QToolButton *b : list->findChildren<QToolButton *>())
            if (b->text().startsWith(QStringLiteral("删除")) && b->isVisible() && b->isEnabled())
                del = b;
        QAbstractItemView *grid = nullptr;
        for (QAbstractItemView *v : list->findChildren<QAbstractItemView *>())
            if (v->isVisible() && !grid && focus_way::stopOf(v) == v)
                grid = v;
        if (!del || !grid)
            QSKIP("no 删除 or no grid here");
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(has_focus_in(grid));
        QTest::keyClick(grid, Qt::Key_Down);
        // Boxes shown as the clerk sees them, each answered by Escape.
        qunsetenv("ZQ_MESSAGE_ANSWERS");
        msg::reset_scripted_answers();
        int boxes = 0;
        QTimer t;
        t.setInterval(20);
        connect(&t, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !QTest::qWaitForWindowActive(box, 2000))
                return;
            ++boxes;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
        });
        t.start();
        QTest::mouseClick(del, Qt::LeftButton);
        t.stop();
        qputenv("ZQ_MESSAGE_ANSWERS", ",");
        msg::reset_scripted_answers();
        QVERIFY(boxes > 0);
        QVERIFY2(QTest::qWaitFor([grid] { return has_focus_in(grid); }, 3000),
            qPrintable(QStringLiteral("the focus is in ") + focusexpect::nameOf(QApplication::focusWidget())));
    }

    void escapedRecordGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        for (const menuwindows::Window &w : menuwindows::all())
            if (w.cls.startsWith(QLatin1String("Tfrm_zl_")))
                QTest::newRow(qPrintable(w.item + QLatin1Char(' ') + w.cls)) << w.item << w.cls;
    }

    void escapedRecordGivesTheFocusBack()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        menuwindows::open(item);
        QPointer<QWidget> list = form_variable(cls);
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        // Where the list opens.
        QWidget *opening = focusexpect::expectedOpening(list);
        QVERIFY(opening);
        QTRY_VERIFY(has_focus_in(opening));
        escapeBackTo(list, opening, QStringLiteral("from the opening box"));
        // From the list's grid, a row chosen with the arrows.
        QAbstractItemView *grid = nullptr;
        for (QAbstractItemView *v : list->findChildren<QAbstractItemView *>())
            if (v->isVisible() && !grid && focus_way::stopOf(v) == v)
                grid = v;
        if (!grid)
            return;
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(has_focus_in(grid));
        QTest::keyClick(grid, Qt::Key_Down);
        escapeBackTo(list, grid, QStringLiteral("from the grid"));
    }
};

QTEST_MAIN(TestFocusReturn)
#include "tst_focus_return.moc"
