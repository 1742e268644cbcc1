// Every window the main menu opens, on the demonstration installation, walked
// with the keys as a clerk walks it: from the first box to the last by Tab
// (a box that Tab does not reach from the one before, past a grid or a
// button, is clicked), never selecting anything himself. Each box arrived in
// must hold its whole content selected; then, without selecting:
// - a date box takes a whole date in three spellings ("2026-06-30",
//   "20260629", "2026/6/28"), each typed after arriving again and read back
//   once the box is left by Tab;
// - a number box takes a number within its decimals;
// - a combo box takes the text of another of its items (an editable one by
//   typing it over, a list by its keyboard search);
// and no message box may follow a valid entry. The windows come from the
// menu table and the form registry, so a new window is walked without an
// edit here. Windows or boxes left out are listed below with the reason.
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/MenuTable.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "platform/CellInput.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "tools/zqsetup/Setup.h"

#include "masterdata/MasterdataForms.h"
#include "purchasing/PurchasingForms.h"
#include "reports/ReportsForms.h"
#include "sales/SalesForms.h"
#include "settlement/SettlementForms.h"
#include "warehouse/WarehouseForms.h"
#if __has_include("core/CoreForms.h")
#include "core/CoreForms.h"
#define ZQ_HAS_CORE_FORMS 1
#endif

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Boxes not typed into, by object name (any window) and the reason.
const QList<QPair<QString, QString>> kBoxesNotTyped = {
    // The header look-ups of the documents and the look-up boxes of master
    // data find by code, name part and pinyin through a search being rebuilt;
    // the walk still arrives in them and checks their selection.
    { QStringLiteral("@lookup"), QStringLiteral("look-up search rebuilt elsewhere; typed in its own tests") },
};

// Windows not walked, by class, and the reason.
const QList<QPair<QString, QString>> kWindowsNotWalked = {
};

QString skipReason(const QList<QPair<QString, QString>> &list, const QString &key)
{
    for (const auto &[k, reason] : list)
        if (k == key)
            return reason;
    return QString();
}

void register_all_forms()
{
#ifdef ZQ_HAS_CORE_FORMS
    register_core_forms();
#endif
    register_masterdata_forms();
    register_purchasing_forms();
    register_sales_forms();
    register_warehouse_forms();
    register_settlement_forms();
    register_reports_forms();
}

bool inGrid(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// The boxes of a window in its Tab order: date, number and text boxes and
// combos that take the focus by Tab, shown and enabled, not cell editors.
QList<QWidget *> boxesInTabOrder(QWidget *top)
{
    QList<QWidget *> out;
    QWidget *w = top;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == top)
            break;
        if (!top->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (inGrid(w, top) || out.contains(w))
            continue;
        // An inner line edit belongs to its combo or date box.
        if (qobject_cast<QLineEdit *>(w) && (qobject_cast<QComboBox *>(w->parentWidget())
                                             || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            continue;
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w))
            out << w;
    }
    return out;
}

QLineEdit *editorOf(QWidget *box)
{
    if (auto *c = qobject_cast<QComboBox *>(box))
        return c->isEditable() ? c->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox *>(box))
        return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return qobject_cast<QLineEdit *>(box);
}

bool hasFocusIn(QWidget *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// A character as the keyboard sends it (Chinese through the input method).
void sendChar(QChar ch)
{
    QWidget *w = QApplication::focusWidget();
    const char latin = ch.toLatin1();
    if (latin > 0x20 && latin < 0x7f)
        QTest::keyClick(w, latin);
    else {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void typeText(const QString &text)
{
    for (const QChar ch : text)
        sendChar(ch);
}

QString nameOf(QWidget *box)
{
    QString n = box->objectName();
    if (auto *d = qobject_cast<DateEdit *>(box))
        n += QLatin1Char('(') + d->caption() + QLatin1Char(')');
    return n.isEmpty() ? QString::fromLatin1(box->metaObject()->className()) : n;
}

// Closes every modal dialog that comes up (none should) and remembers it.
class ModalWatch : public QObject
{
public:
    ModalWatch()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible())
                return;
            closed << QString::fromLatin1(m->metaObject()->className()) + QLatin1Char(':') + m->objectName();
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        m_timer.start();
    }
    QStringList closed;

private:
    QTimer m_timer;
};

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp { QDir::tempPath() + QStringLiteral("/zqkeys-XXXXXX") };
    QString m_log;
    qint64 m_logPos = 0;
    QStringList m_faults; // of the window being walked
    QStringList m_walked; // "window: box kinds" for the log

    QStringList newBoxes()
    {
        QStringList out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        f.seek(m_logPos);
        const QByteArray data = f.readAll();
        m_logPos += data.size();
        for (const QString &l : QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList p = l.split(QLatin1Char('\t'));
            if (p.size() >= 4)
                out << p[2] + QLatin1Char('|') + p[3];
        }
        return out;
    }

    void fault(const QString &box, const QString &what) { m_faults << box + QStringLiteral(": ") + what; }

    // Puts the focus in the box as the clerk does when Tab did not: a click
    // on its text (a list box: a click and Esc for the list it opens).
    bool arrive(QWidget *box)
    {
        if (hasFocusIn(box))
            return true;
        QLineEdit *e = editorOf(box);
        QWidget *target = e ? static_cast<QWidget *>(e) : box;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        if (!e && QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        return QTest::qWaitFor([box] { return hasFocusIn(box); }, 2000);
    }

    // The box just arrived in holds its whole content selected.
    void checkSelected(QWidget *box)
    {
        QLineEdit *e = editorOf(box);
        if (e && !e->isReadOnly() && !e->text().isEmpty() && e->selectedText() != e->text())
            fault(nameOf(box), QStringLiteral("arrived in, “%1” selected of “%2”").arg(e->selectedText(), e->text()));
    }

    // Tab out of the box; what the boxes said meanwhile.
    void leave(QWidget *box, const QString &what)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        (void)QTest::qWaitFor([box] { return !hasFocusIn(box); }, 1000);
        const QStringList said = newBoxes();
        if (!said.isEmpty())
            fault(nameOf(box), what + QStringLiteral(": message ") + said.join(QStringLiteral(" || ")));
    }

    void walkDate(QDateTimeEdit *d)
    {
        const QList<QPair<QString, QDate>> spellings = { { QStringLiteral("2026-06-30"), QDate(2026, 6, 30) },
            { QStringLiteral("20260629"), QDate(2026, 6, 29) }, { QStringLiteral("2026/6/28"), QDate(2026, 6, 28) } };
        for (const auto &[typed, date] : spellings) {
            if (!arrive(d)) {
                fault(nameOf(d), QStringLiteral("cannot be arrived in"));
                return;
            }
            checkSelected(d);
            typeText(typed);
            leave(d, typed);
            if (d->date() != date || d->text() != date.toString(QStringLiteral("yyyy-MM-dd")))
                fault(nameOf(d), QStringLiteral("typed “%1”, holds %2 (%3)").arg(typed, d->date().toString(Qt::ISODate), d->text()));
        }
    }

    void walkNumber(QLineEdit *e, const CellInput &rule)
    {
        const QString typed = rule.decimals == 0 ? QStringLiteral("12") : QStringLiteral("1234.5");
        typeText(typed);
        leave(e, typed);
        if (e->text() != typed)
            fault(nameOf(e), QStringLiteral("typed “%1”, holds “%2”").arg(typed, e->text()));
    }

    void walkCombo(QComboBox *c)
    {
        // Another item than the one shown.
        QString item;
        for (int i = 0; i < c->count() && item.isEmpty(); ++i)
            if (c->itemText(i) != c->currentText() && !c->itemText(i).trimmed().isEmpty())
                item = c->itemText(i);
        if (item.isEmpty()) {
            leave(c, QStringLiteral("no other item"));
            return;
        }
        typeText(item);
        leave(c, item);
        if (c->currentText() != item)
            fault(nameOf(c), QStringLiteral("typed “%1”, shows “%2”").arg(item, c->currentText()));
    }

    void walk(QWidget *w)
    {
        const QList<QWidget *> boxes = boxesInTabOrder(w);
        QStringList kinds;
        for (QWidget *box : boxes) {
            if (!w->isVisible())
                break;
            if (!box->isVisible() || !box->isEnabled())
                continue;   // the window hid or disabled it meanwhile
            if (!arrive(box)) {
                fault(nameOf(box), QStringLiteral("cannot be arrived in"));
                continue;
            }
            newBoxes();
            auto *combo = qobject_cast<QComboBox *>(box);
            if (combo && combo->property("zq_lookup").toBool()) {
                checkSelected(box);
                leave(box, QStringLiteral("passed"));
                kinds << QStringLiteral("lookup(not typed: ") + skipReason(kBoxesNotTyped, QStringLiteral("@lookup")) + QLatin1Char(')');
                continue;
            }
            if (!skipReason(kBoxesNotTyped, box->objectName()).isEmpty()) {
                checkSelected(box);
                leave(box, QStringLiteral("passed"));
                continue;
            }
            if (auto *d = qobject_cast<QDateTimeEdit *>(box)) {
                if (d->isReadOnly()) {
                    leave(box, QStringLiteral("passed"));
                    continue;
                }
                kinds << QStringLiteral("date");
                walkDate(d);
                continue;
            }
            checkSelected(box);
            if (combo) {
                kinds << QStringLiteral("combo");
                walkCombo(combo);
                continue;
            }
            auto *e = qobject_cast<QLineEdit *>(box);
            if (e && !e->isReadOnly()) {
                if (const std::optional<CellInput> rule = cell_input::rule_of(e); rule && rule->kind == CellInput::Kind::Number) {
                    kinds << QStringLiteral("number");
                    walkNumber(e, *rule);
                    continue;
                }
            }
            // Text boxes: arrived in and left; what they take is their window's.
            leave(box, QStringLiteral("passed"));
        }
        m_walked << kinds.join(QLatin1Char(' '));
    }

    static void click(const QString &item)
    {
        if (item == QLatin1String("N21")) {
            frm_main->N21Click();
            return;
        }
        QAction *a = frm_main->menuAction(item);
        if (a && a->isVisible())
            a->trigger();
        else
            frm_main->menu_click(item);
    }

private slots:
    void initTestCase()
    {
        register_all_forms();
        m_log = m_tmp.filePath(QStringLiteral("messages.log"));
        qputenv("ZQ_MESSAGE_LOG", m_log.toLocal8Bit());
        qputenv("ZQ_MESSAGE_ANSWERS", ",");
        msg::reset_scripted_answers();
        zqsetup::InstallOptions o;
        o.distDir = QStringLiteral(ZQ_DIST_DIR);
        o.recreate = true;
        const QString dir = m_tmp.filePath(QStringLiteral("install"));
        zqsetup::install_through_administration(dir, o);
        qputenv("ZQ_INSTALL_DIR", dir.toUtf8());
        QVERIFY(start_application().offerLogin());
        Tfrm_denglu dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.combox_dbname->setCurrentIndex(dlg.combox_dbname->findText(QStringLiteral("演示帐套")));
        QTest::mouseClick(dlg.Edit_usercode, Qt::LeftButton);
        typeText(QStringLiteral("admin"));
        QTest::keyClick(dlg.Edit_usercode, Qt::Key_Tab);
        QTRY_VERIFY(dlg.Edit_password->hasFocus());
        typeText(QStringLiteral("123"));
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        frm_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm_main));
        frm_main->setGeometry(0, 0, 1366, 768);
        QApplication::setActiveWindow(frm_main);
        QVERIFY(QTest::qWaitForWindowActive(frm_main));
        newBoxes();
    }

    void cleanupTestCase()
    {
        if (frm_main)
            FormRegistry::instance().closeAll();
        finish_application();
        clear_login_context();
        qunsetenv("ZQ_INSTALL_DIR");
        qunsetenv("ZQ_MESSAGE_LOG");
        qunsetenv("ZQ_MESSAGE_ANSWERS");
    }

    void cleanup()
    {
        FormRegistry::instance().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        newBoxes();
    }

    void everyWindowTakesTyping_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        for (const MenuItem &i : menu_items()) {
            if (!*i.formClass || !i.visible)
                continue;
            QTest::newRow(i.name) << QString::fromLatin1(i.name) << QString::fromLatin1(i.formClass);
        }
        // Hidden items, opened by their handler.
        QTest::newRow("m_910110") << QStringLiteral("m_910110") << QStringLiteral("Tfrm_rep_set");
        QTest::newRow("N21") << QStringLiteral("N21") << QStringLiteral("Tfrm_rep_lirun_pici_mx");
    }

    void everyWindowTakesTyping()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        if (const QString why = skipReason(kWindowsNotWalked, cls); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(form_registered(cls), qPrintable(cls));
        m_faults.clear();
        ModalWatch modals;
        click(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        newBoxes();
        // The box the window opens with holds its content selected.
        if (QWidget *f = QApplication::focusWidget(); f && w->isAncestorOf(f)) {
            QWidget *box = qobject_cast<QLineEdit *>(f) && f->parentWidget() && f->parentWidget()->focusProxy() != f
                    && (qobject_cast<QComboBox *>(f->parentWidget()) || qobject_cast<QAbstractSpinBox *>(f->parentWidget()))
                ? f->parentWidget()
                : f;
            if (!inGrid(box, w))
                checkSelected(box);
        }
        walk(w);
        qInfo("%s %s: %s", qPrintable(item), qPrintable(cls), qPrintable(m_walked.last()));
        QVERIFY2(modals.closed.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + modals.closed.join(QLatin1Char(' '))));
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
    }

    // 采购入库报表 opens with the focus in 起始日期: the clerk types a whole
    // date at once and Tab; the box holds it, nothing is said. With
    // ZQ_SCREENSHOT_DIR set the window is saved there as it then looks, and
    // the calendar pop-up of 终止日期.
    void reportOpensReadyForATypedStartDate()
    {
        click(QStringLiteral("m_910802"));
        QPointer<QWidget> w = form_variable(QStringLiteral("Tfrm_jxc_cg_rkrep"));
        QVERIFY(w);
        auto *begin = w->findChild<DateEdit *>(QStringLiteral("dtp_begrq"));
        QVERIFY(begin);
        QTRY_VERIFY(hasFocusIn(begin));
        newBoxes();
        typeText(QStringLiteral("20260101"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!hasFocusIn(begin));
        QCOMPARE(begin->date(), QDate(2026, 1, 1));
        QCOMPARE(begin->text(), QStringLiteral("2026-01-01"));
        QCOMPARE(newBoxes(), QStringList());
        const QString shots = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QWidget *frame = w->parentWidget() && qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w.data();
            QVERIFY(frm_main->grab().save(shots + QStringLiteral("/report-typed-start-date.png")));
            QVERIFY(frame->grab().save(shots + QStringLiteral("/report-typed-start-date-window.png")));
        }

        // 终止日期's calendar pop-up opened with the mouse, "20260630" typed
        // in it and Enter: the box holds that day (not 1900-01-01), nothing said.
        auto *end = w->findChild<DateEdit *>(QStringLiteral("dtp_endrq"));
        QVERIFY(end);
        QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 6, end->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        if (!shots.isEmpty())
            QVERIFY(QApplication::activePopupWidget()->grab().save(shots + QStringLiteral("/report-calendar-popup.png")));
        typeText(QStringLiteral("20260630"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(end->date(), QDate(2026, 6, 30));
        QCOMPARE(end->text(), QStringLiteral("2026-06-30"));
        QCOMPARE(newBoxes(), QStringList());
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
