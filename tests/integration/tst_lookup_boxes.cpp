// Every box that offers records is the look-up box. On the demonstration
// installation, every window the main menu opens and what its 增加 (or, in
// a list without it, 修改) opens is searched for combo boxes, tab pages
// included; a box whose every item is a record of one table (staff,
// outlets, departments, categories, brands, units, suppliers, customers,
// warehouses, accounts, areas, attributes, subjects, methods …, read here
// with the test's own SQL) must be a look-up box, unless it is listed below
// with the reason. Each such box is typed into as a clerk types: a click
// into it, the key, Tab. It must then show and hold the item the key names,
// with nothing said, for three keys, each naming another item than the one
// shown: the record's code (from the table, also where the item shows only
// the name; the whole name where the table has no codes), a part of the
// name that is not its start, and the pinyin initials of the name. A key is
// used only where it names that one item alone (no other item's text
// starts with or holds it, no other record's code starts with it); a
// spelling no item of the list allows is passed over and said so in the
// log. Grid cells, text boxes and the condition boxes of lists and reports
// are not walked here: the record cells of the document grids are typed in
// tst_lookup_cases, the conditions in tst_condition_boxes.
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/DataModules.h"
#include "core/Startup.h"
#include "core/Tfrm_denglu.h"
#include "core/Tfrm_main.h"
#include "platform/MessageService.h"
#include "support/DemoSession.h"
#include "support/GridTyping.h"
#include "support/LookupKeys.h"
#include "support/MenuWindows.h"
#include "support/WindowWalk.h"
#include "tools/zqsetup/Setup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lookupkeys;
using windowwalk::has_focus_in;
using windowwalk::in_grid;
using windowwalk::ModalWatch;

namespace {

// Boxes that offer records and are no look-up box, by window class and
// object name, with the reason.
const QList<QPair<QString, QString>> kNotLookups = {
    { QStringLiteral("Tfrm_csys_user_edit/combox_wd"),
        QStringLiteral("单位名称 of an operator: a fixed list chosen from, not typed into (the operator window's own)") },
};

// A record table as boxes show it: its code column (empty: none) and its
// name column. Items are the name, or the code and the name joined by "-",
// a blank or nothing.
struct Table
{
    const char *table;
    const char *code;
    const char *name;
};

// In the order a box is matched: a narrower table before a wider one that
// holds its names too (核算方法 "库存商品" is a subject's name as well).
const Table kTables[] = {
    { "zl_yg", "y_code", "y_name" },
    { "csys_wd", "code", "name" },
    { "zl_bumen", "", "name" },
    { "zl_h_kind", "code", "name" },
    { "zl_h_pinpai", "", "name" },
    { "zl_h_jldw", "", "name" },
    { "zl_qy_gys", "k_code", "k_name" },
    { "zl_qy_kehu", "k_code", "k_name" },
    { "zl_ck", "", "name" },
    { "zl_zhanghu", "", "name" },
    { "zl_fangshi", "", "name" },
    { "zl_qy", "code", "name" },
    { "zl_hk", "", "name" },
    { "zl_h_km", "", "name" },
    { "zl_shzhi", "code", "name" },
    { "zl_tv", "", "t_name" },
    { "czl_km", "code", "name" },
};

// Item text -> record code ("" for a table without codes), per table.
using Catalogue = QList<QPair<QString, QHash<QString, QString>>>;

Catalogue readCatalogue()
{
    Catalogue out;
    for (const Table &t : kTables) {
        const bool coded = *t.code;
        const QString sql = QStringLiteral("select %1, %2 from %3")
                                .arg(coded ? QString::fromLatin1(t.code) : QStringLiteral("''"),
                                    QString::fromLatin1(t.name), QString::fromLatin1(t.table));
        QHash<QString, QString> shown;
        QSqlQuery q = DM->adoc_main.exec(sql);
        while (q.next()) {
            const QString code = q.value(0).toString(), name = q.value(1).toString();
            if (name.isEmpty())
                continue;
            shown.insert(name, code);
            if (coded)
                for (const QString &sep : { QStringLiteral("-"), QStringLiteral(" "), QString() })
                    shown.insert(code + sep + name, code);
        }
        out.append({ QString::fromLatin1(t.table), shown });
    }
    return out;
}

} // namespace

class TestLookupBoxes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp { QDir::tempPath() + QStringLiteral("/zqlookup-XXXXXX") };
    demosession::MessageLog m_log;
    Catalogue m_catalogue;
    QStringList m_faults;
    QStringList m_walked;  // the boxes and what was typed, for the log
    QString m_where;       // the window being walked
    QSet<QString> m_spelled; // "table/spelling" typed somewhere

    QStringList newBoxes()
    {
        QStringList out;
        for (const QStringList &p : m_log.newLines())
            out << p[2] + QLatin1Char('|') + p[3];
        return out;
    }

    void fault(const QString &box, const QString &what) { m_faults << m_where + QLatin1Char('/') + box + QStringLiteral(": ") + what; }

    // The table all of the box's items are records of; empty for a box
    // of anything else (or of no items).
    QString tableOf(const QComboBox *c, QHash<QString, QString> *codes) const
    {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            if (!c->itemText(i).trimmed().isEmpty())
                items << c->itemText(i);
        if (items.isEmpty())
            return QString();
        for (const auto &[table, shown] : m_catalogue) {
            bool all = true;
            for (const QString &t : items)
                all = all && shown.contains(t);
            if (all) {
                *codes = shown;
                return table;
            }
        }
        return QString();
    }

    // The key of the spelling that finds items[i] alone, the record codes
    // of the items beside their texts; empty when none does.
    static QString keyOf(const QStringList &items, const QStringList &codes, int i, Spelling s)
    {
        auto codeStarts = [&](int j, const QString &key) {
            return !codes.at(j).isEmpty() && codes.at(j).startsWith(key, Qt::CaseInsensitive);
        };
        if (s == Spelling::Code) {
            const QString key = codes.at(i).isEmpty() ? items.at(i) : codes.at(i);
            for (int j = 0; j < items.size(); ++j)
                if (j != i && (items.at(j).startsWith(key) || items.at(j).contains(key) || codeStarts(j, key)))
                    return QString();
            return key;
        }
        // A name part or the initials: no item's record code may start with it either.
        const QString key = keyFor(items, i, s);
        if (key.isEmpty())
            return QString();
        for (int j = 0; j < items.size(); ++j)
            if (j != i && codeStarts(j, key))
                return QString();
        return key;
    }

    // A click into the box as the clerk puts the focus there.
    bool arrive(QComboBox *c)
    {
        if (has_focus_in(c))
            return true;
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton, {}, QPoint(4, c->lineEdit()->height() / 2));
        return QTest::qWaitFor([c] { return has_focus_in(c); }, 2000);
    }

    // The three spellings typed into a look-up box of `table`. A spelling
    // no item allows while the box shows one item may allow one once it
    // shows another: those are tried again after the others.
    QString typeSpellings(QComboBox *c, const QString &table, const QHash<QString, QString> &shown)
    {
        QStringList done;
        QList<Spelling> order { Spelling::Code, Spelling::NamePart, Spelling::Pinyin };
        QSet<int> typed;
        for (int round = 0; round < order.size(); ++round) {
            const Spelling s = order.at(round);
            if (typed.contains(int(s)))
                continue;
            QStringList items, codes;
            for (int i = 0; i < c->count(); ++i) {
                items << c->itemText(i);
                codes << shown.value(c->itemText(i));
            }
            int item = -1;
            QString key;
            for (int n = 0; n < items.size() && item < 0; ++n) {
                const int i = (items.size() / 2 + n) % items.size();
                if (i == c->currentIndex() || items.at(i) == c->currentText() || items.at(i).trimmed().isEmpty())
                    continue;
                key = keyOf(items, codes, i, s);
                if (!key.isEmpty())
                    item = i;
            }
            if (item < 0) {
                if (round < 3 && items.size() >= 2)
                    order << s; // once more after the others
                else
                    done << spellingName(s) + QStringLiteral(" passed over: ")
                            + (items.size() < 2 ? QStringLiteral("no other item") : passedOverReason(s));
                continue;
            }
            typed << int(s);
            if (!c->isVisible() || !c->isEnabled() || !arrive(c)) {
                fault(c->objectName(), QStringLiteral("cannot be clicked into"));
                break;
            }
            newBoxes();
            const QString text = items.at(item);
            for (const QChar ch : key)
                gridtyping::send_char(QApplication::focusWidget(), ch);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            (void)QTest::qWaitFor([c] { return !has_focus_in(c); }, 1000);
            QCoreApplication::processEvents(); // a refusal comes once the focus change is over
            const QStringList said = newBoxes();
            if (!said.isEmpty())
                fault(c->objectName(), QStringLiteral("%1 “%2”: message %3").arg(spellingName(s), key, said.join(QStringLiteral(" || "))));
            if (c->currentText() != text || c->currentIndex() < 0 || c->itemText(c->currentIndex()) != text)
                fault(c->objectName(), QStringLiteral("typed %1 “%2” for “%3”, shows “%4” (item %5)")
                                           .arg(spellingName(s), key, text, c->currentText())
                                           .arg(c->currentIndex()));
            m_spelled << table + QLatin1Char('/') + spellingName(s);
            done << spellingName(s) + QStringLiteral(" “") + key + QStringLiteral("”");
        }
        return done.join(QStringLiteral("; "));
    }

    void walkBoxes(QWidget *w, QSet<QComboBox *> &seen)
    {
        for (QComboBox *c : w->findChildren<QComboBox *>()) {
            // A condition box filters by what is typed (tst_condition_boxes).
            if (seen.contains(c) || !c->isVisible() || in_grid(c, w) || c->property("zq_condition").toBool())
                continue;
            seen << c;
            QHash<QString, QString> shown;
            const QString table = tableOf(c, &shown);
            if (table.isEmpty())
                continue;
            const QString name = c->objectName();
            const QString listed = m_where + QLatin1Char('/') + name;
            bool excused = false;
            for (const auto &[box, why] : kNotLookups)
                if (box == listed) {
                    m_walked << name + QStringLiteral("=") + table + QStringLiteral(" not a look-up: ") + why;
                    excused = true;
                }
            if (excused)
                continue;
            if (!c->property("zq_lookup").toBool()) {
                fault(name, QStringLiteral("offers records of %1 and is no look-up box").arg(table));
                continue;
            }
            if (!c->isEnabled() || !c->lineEdit() || c->lineEdit()->isReadOnly()) {
                m_walked << name + QStringLiteral("=") + table + QStringLiteral(" (closed to typing here)");
                continue;
            }
            m_walked << name + QStringLiteral("=") + table + QStringLiteral("(") + typeSpellings(c, table, shown)
                    + QLatin1Char(')');
        }
    }

    // The window's boxes, then those of every other page of its tabs
    // (reached by a click on the tab).
    void walk(QWidget *w)
    {
        QSet<QComboBox *> seen;
        walkBoxes(w, seen);
        for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == tabs->currentIndex() || !tabs->isTabEnabled(i) || !w->isVisible())
                    continue;
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                if (QTest::qWaitFor([tabs, i] { return tabs->currentIndex() == i; }, 1000))
                    walkBoxes(w, seen);
            }
        }
    }

    // What the window's 增加 opens (修改 in a list without 增加): a dialog it
    // waits on, or a registered window it shows; walked, then closed.
    void walkAdded(QWidget *w, ModalWatch &modals)
    {
        auto command = [w](const char *name, const QString &caption) {
            auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
            return b && b->isVisible() && b->isEnabled() && b->text().startsWith(caption) ? b : nullptr;
        };
        // The lists of the command bar name their buttons after the actions.
        QAbstractButton *add = command("tb_add", QStringLiteral("增加"));
        if (!add)
            add = command("tb_Action_add", QStringLiteral("增加"));
        if (!add)
            add = command("tb_Action_add_tongji", QStringLiteral("增加")); // a code tree's 增加同级
        if (const auto *shown = w->findChild<QAbstractButton *>(QStringLiteral("tb_add")); !add && (!shown || !shown->isVisible()))
            add = command("tb_edit", QStringLiteral("修改"));
        if (!add)
            return;
        QStringList before;
        for (const QString &cls : FormRegistry::instance().classNames())
            if (QWidget *f = form_variable(cls); f && f->isVisible())
                before << cls;
        const QString outer = m_where;
        modals.take = [&](QDialog *d) {
            (void)QTest::qWaitForWindowActive(d, 2000);
            QCoreApplication::processEvents();
            newBoxes();
            m_where = QString::fromLatin1(d->metaObject()->className());
            walk(d);
            m_where = outer;
            if (d->isVisible())
                d->reject();
        };
        QTest::mouseClick(add, Qt::LeftButton);
        modals.take = nullptr;
        QCoreApplication::processEvents();
        for (const QString &cls : FormRegistry::instance().classNames()) {
            QPointer<QWidget> f = form_variable(cls);
            if (!f || !f->isVisible() || before.contains(cls))
                continue;
            newBoxes();
            m_where = cls;
            walk(f);
            m_where = outer;
            if (f) {
                auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
                sub ? sub->close() : f->close();
            }
        }
        newBoxes();
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
    }

private slots:
    void initTestCase()
    {
        menuwindows::register_all_forms();
        m_log.path = m_tmp.filePath(QStringLiteral("messages.log"));
        demosession::log_messages(m_log.path);
        demosession::install(m_tmp.filePath(QStringLiteral("install")), demosession::demo_options());
        demosession::log_in([](QWidget *box, const QString &text) { QTest::keyClicks(box, text); });
        if (QTest::currentTestFailed())
            return;
        demosession::show_main(true);
        if (QTest::currentTestFailed())
            return;
        m_catalogue = readCatalogue();
        newBoxes();
    }

    void cleanupTestCase()
    {
        demosession::finish();
        demosession::forget_environment();
    }

    void cleanup()
    {
        demosession::close_windows();
        newBoxes();
    }

    void everyRecordBoxIsALookup_data() { menuwindows::add_rows(); }

    void everyRecordBoxIsALookup()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QVERIFY2(form_registered(cls), qPrintable(cls));
        m_faults.clear();
        m_walked.clear();
        ModalWatch modals;
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        newBoxes();
        m_where = cls;
        walk(w);
        walkAdded(w, modals);
        qInfo("%s %s: %s", qPrintable(item), qPrintable(cls), qPrintable(m_walked.join(QLatin1Char(' '))));
        QVERIFY2(modals.closed.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + modals.closed.join(QLatin1Char(' '))));
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
    }

    // Over the whole walk, the record tables the document headers, record
    // dialogs and conditions offer were each found by all three spellings
    // somewhere (a walk that passed every box over proves nothing).
    void everySpellingTypedSomewhere()
    {
        if (m_spelled.isEmpty())
            QSKIP("runs after the walk");
        QStringList missed;
        for (const char *table : { "zl_yg", "csys_wd", "zl_h_kind", "zl_qy_gys", "zl_qy_kehu", "zl_ck", "zl_bumen",
                 "zl_h_pinpai", "zl_h_jldw", "zl_zhanghu" })
            for (const Spelling s : { Spelling::Code, Spelling::NamePart, Spelling::Pinyin })
                if (!m_spelled.contains(QString::fromLatin1(table) + QLatin1Char('/') + spellingName(s)))
                    missed << QString::fromLatin1(table) + QLatin1Char('/') + spellingName(s);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestLookupBoxes)
#include "tst_lookup_boxes.moc"
