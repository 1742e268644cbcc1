// Where the focus is when a window or dialog opens, on the demonstration
// installation: every window of the main menu, and the dialogs and windows
// its 增加, 修改, 列设置 and 查询 buttons open. A window whose description
// names its box (the table in platform/FocusPlaces) opens there; any other
// opens in its first box to type in (an editable box or a list box) in the
// clerk's reading order, not on a read-only box, a check box or a grid
// before it; a window without such a box opens on its first other stop.
// 列设置 opens with no cell editor, so the arrows move between the cells.
// The login dialog opens in 帐套 and Enter there goes on to the user code.
#include "core/FormRegistry.h"
#include "platform/FocusPlaces.h"
#include "platform/FocusWay.h"
#include "support/DemoSession.h"
#include "support/FocusExpect.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

using windowwalk::has_focus_in;
using windowwalk::ModalWatch;
using namespace focusexpect;

// The buttons pressed to reach the dialogs a window opens: none of them
// writes anything.
const QStringList kOpeners = { QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("列设置"),
    QStringLiteral("查询") };

} // namespace

class TestOpeningFocus : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    demosession::MessageLog m_log;
    QStringList m_faults;

    void check(QWidget *form, const QString &where)
    {
        QWidget *expected = expectedOpening(form);
        qInfo("  %s: %s", qPrintable(where), qPrintable(nameOf(expected)));
        if (!expected) {
            // No box at all: never a read-only box.
            // The opening focus is set once the window is shown and polished.
            (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 1000);
            if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()); e && e->isReadOnly())
                m_faults << where + QStringLiteral(": opens on the read-only ") + nameOf(e);
            return;
        }
        if (!QTest::qWaitFor([expected] { return has_focus_in(expected); }, 3000))
            m_faults << where + QStringLiteral(": opens in ") + nameOf(QApplication::focusWidget())
                    + QStringLiteral(", not in ") + nameOf(expected);
        // 列设置: no cell editor open, the arrows move between the cells.
        if (auto *grid = form->findChild<QTableWidget *>(QStringLiteral("StringGrid1")); grid && has_focus_in(grid)) {
            const QModelIndex before = grid->currentIndex();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            if (grid->currentIndex().row() != before.row() + 1 || QApplication::focusWidget() != grid)
                m_faults << where + QStringLiteral(": the down arrow does not move to the next line");
        }
    }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        m_log.path = m_tmp.filePath(QStringLiteral("messages.log"));
        demosession::log_messages(m_log.path);
        demosession::install(m_tmp.filePath(QStringLiteral("install")), demosession::demo_options());
        // The login dialog opens in 帐套; Enter there goes to the user code.
        demosession::log_in({}, [](Tfrm_denglu *d) {
            QTRY_VERIFY(has_focus_in(d->combox_dbname));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Edit_usercode));
            QCOMPARE(d->Edit_usercode->selectedText(), d->Edit_usercode->text());
        });
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(true);
    }

    void cleanupTestCase()
    {
        demosession::finish();
        demosession::forget_environment();
    }

    void cleanup() { demosession::close_windows(); }

    void everyWindowOpensInItsPlace_data() { menuwindows::add_rows(); }

    void everyWindowOpensInItsPlace()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        m_faults.clear();
        ModalWatch modals;
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        check(w, cls);
        QWidget *frame = focus_way::scopeOf(w);
        QList<QPointer<QAbstractButton>> openers;
        for (QAbstractButton *b : frame->findChildren<QAbstractButton *>()) {
            QString caption = b->text();
            caption.remove(QLatin1Char('&'));
            for (const QString &o : kOpeners)
                if (caption.startsWith(o) && b->isVisible() && b->isEnabled() && focus_way::scopeOf(b) == frame)
                    openers << b;
        }
        for (const QPointer<QAbstractButton> &b : openers) {
            if (!b || !w || !b->isVisible() || !b->isEnabled())
                continue;
            const QString where = cls + QStringLiteral(" › ") + b->text().remove(QLatin1Char('&'));
            QStringList before;
            for (const QString &c : FormRegistry::instance().classNames())
                if (QWidget *f = form_variable(c); f && f->isVisible())
                    before << c;
            modals.take = [&](QDialog *d) {
                (void)QTest::qWaitForWindowActive(d, 2000);
                check(d, where + QStringLiteral(" › ") + QString::fromLatin1(d->metaObject()->className()));
                if (d->isVisible())
                    d->reject();
            };
            QTest::mouseClick(b, Qt::LeftButton);
            modals.take = nullptr;
            QCoreApplication::processEvents();
            for (const QString &c : FormRegistry::instance().classNames()) {
                QPointer<QWidget> f = form_variable(c);
                if (!f || !f->isVisible() || before.contains(c))
                    continue;
                check(f, where + QStringLiteral(" › ") + c);
                if (f) {
                    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
                    sub ? sub->close() : f->close();
                }
            }
            QApplication::setActiveWindow(frm_main);
            (void)QTest::qWaitForWindowActive(frm_main, 2000);
        }
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestOpeningFocus)
#include "tst_opening_focus.moc"
