// Every condition box of every list and report window filters by what is
// typed. On the demonstration installation, every window the main menu
// opens is searched for its condition boxes (the combo boxes of its filter
// group that offer records); each is typed into as a clerk types (a click
// into it, the keys, Tab) and 查询 clicked:
// - a part of the names of two or more of its entries stays as typed, and
//   the result holds the rows of every entry holding it: at least as many
//   as each of those entries picked from the list gives, and (where no
//   entry lies below another, as categories and areas do) at least their
//   sum, so a box that took the first holder alone is caught wherever two
//   holders have rows;
// - an entry picked from the list by the arrow keys gives no more rows
//   than the part of its name (it is matched by containment too: a whole
//   entry that another entry's name holds finds both, a table of every
//   list × condition over such records);
// - a text no record holds gives no row.
// Nothing is ever said. An empty result is exported as its titles row
// alone (导出 of every window and query list that has it). The named cases
// of the lists (a part of a partner's caption, of a brand, of an account)
// are counted by our own SQL.
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "core/Tfrm_main.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/SpreadsheetExport.h"
#include "support/DemoSession.h"
#include "support/GridTyping.h"
#include "support/MenuWindows.h"
#include "support/SheetReadBack.h"
#include "support/WindowWalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using windowwalk::has_focus_in;
using windowwalk::in_grid;
using windowwalk::ModalWatch;

namespace {

// Boxes whose result rows are not the rows of one record each, by window
// class and object name, with the reason: there the rows of two holders
// need not add up.
const QList<QPair<QString, QString>> kGrouped = {
    { QStringLiteral("Tfrm_a_rijiyu/combox_wid"), QStringLiteral("one balance row per account, whatever outlets move it") },
};

// The name part of an entry: after the code of a "code-name" caption.
QString namePart(const QString &item)
{
    const int dash = item.indexOf(QLatin1Char('-'));
    if (dash > 0 && item.at(0).isLetterOrNumber() && item.left(dash).at(dash - 1).isDigit())
        return item.mid(dash + 1);
    return item;
}

// The code part of a "code-name" caption; empty for a plain name.
QString codePart(const QString &item)
{
    const QString name = namePart(item);
    return name.size() == item.size() ? QString() : item.left(item.size() - name.size() - 1);
}

// A part of two or more entries' names (no digits, not held by every
// entry), with the entries holding it; the longest such part, and of those
// the one most entries hold; empty when the names share none.
QPair<QString, QList<int>> sharedPart(const QComboBox *c)
{
    QStringList names;
    for (int i = 0; i < c->count(); ++i)
        names << namePart(c->itemText(i));
    QPair<QString, QList<int>> best;
    for (int len = 4; len >= 1 && best.first.isEmpty(); --len)
        for (const QString &n : names)
            for (int at = 0; at + len <= n.size(); ++at) {
                const QString part = n.mid(at, len);
                bool plain = part.trimmed().size() == len;
                for (const QChar ch : part)
                    plain = plain && !ch.isDigit() && ch != QLatin1Char('-');
                if (!plain)
                    continue;
                QList<int> holders;
                for (int j = 0; j < names.size(); ++j)
                    if (names.at(j).contains(part, Qt::CaseInsensitive))
                        holders << j;
                if (holders.size() >= 2 && holders.size() < names.size() && holders.size() > best.second.size())
                    best = { part, holders };
            }
    return best;
}

} // namespace

class TestConditionBoxes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp { QDir::tempPath() + QStringLiteral("/zqcond-XXXXXX") };
    demosession::MessageLog m_log;
    QStringList m_faults;
    QStringList m_walked;
    int m_heldTwice = 0; // boxes where two holders of the typed part had rows
    int m_exportedEmpty = 0; // windows whose empty result exported its titles

    QStringList said()
    {
        QStringList out;
        for (const QStringList &p : m_log.newLines())
            out << p[2] + QLatin1Char('|') + p[3];
        return out;
    }

    bool arrive(QComboBox *c)
    {
        if (has_focus_in(c))
            return true;
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton, {}, QPoint(4, c->lineEdit()->height() / 2));
        return QTest::qWaitFor([c] { return has_focus_in(c); }, 2000);
    }

    // Empties the box and types `text`, then leaves it with Tab.
    bool type(QComboBox *c, const QString &text)
    {
        if (!arrive(c))
            return false;
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        for (const QChar ch : text)
            gridtyping::send_char(QApplication::focusWidget(), ch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QTest::qWaitFor([c] { return !has_focus_in(c); }, 1000);
    }

    // Picks entry `i` with the arrow keys (from wherever the box stands).
    bool pickByKeys(QComboBox *c, int i)
    {
        if (!arrive(c))
            return false;
        if (c->currentIndex() == i) // one away and back, so the entry is chosen afresh
            QTest::keyClick(c, i > 0 ? Qt::Key_Up : Qt::Key_Down);
        for (int n = 0; c->currentIndex() != i && n <= c->count(); ++n)
            QTest::keyClick(c, c->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
        const bool ok = c->currentIndex() == i && c->currentText() == c->itemText(i);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return ok;
    }

    // 查询 clicked: the rows of the window's result grid; -1 when it has none.
    int query(QWidget *w)
    {
        auto *select = w->findChild<QAbstractButton *>(QStringLiteral("tb_select"));
        if (!select || !select->isEnabled())
            return -1;
        QTest::mouseClick(select, Qt::LeftButton);
        QCoreApplication::processEvents();
        for (DataGrid *g : w->findChildren<DataGrid *>())
            if (g->isVisible() && g->dataset() && g->dataset()->isOpen()) {
                g->dataset()->fetchAll();
                return g->dataset()->rowCount();
            }
        return -1;
    }

    void fault(const QString &where, const QString &what) { m_faults << where + QStringLiteral(": ") + what; }

    // The window's dates span the whole demonstration business.
    static void widenDates(QWidget *w)
    {
        if (auto *b = w->findChild<DateEdit *>(QStringLiteral("dtp_begrq")))
            b->setDate(QDate(2000, 1, 1));
        if (auto *e = w->findChild<DateEdit *>(QStringLiteral("dtp_endrq")))
            e->setDate(QDate::currentDate().addYears(2));
    }

    void walkBox(QWidget *w, QComboBox *c, const QString &where)
    {
        // Shown whole, so a clerk can see and click it.
        if (c->height() < c->minimumSizeHint().height())
            fault(where, QStringLiteral("squeezed to %1 of %2 pixels").arg(c->height()).arg(c->minimumSizeHint().height()));
        const auto [part, holders] = sharedPart(c);
        if (part.isEmpty()) {
            m_walked << c->objectName() + QStringLiteral("(no shared part)");
            return;
        }
        said();
        // Each holder picked (at most four of them).
        QList<int> rowsOf;
        for (int k = 0; k < holders.size() && k < 4; ++k) {
            if (!pickByKeys(c, holders.at(k))) {
                fault(where, QStringLiteral("entry %1 cannot be picked by the arrow keys").arg(c->itemText(holders.at(k))));
                return;
            }
            rowsOf << query(w);
        }
        if (!type(c, part)) {
            fault(where, QStringLiteral("cannot be typed into"));
            return;
        }
        if (c->currentText() != part)
            fault(where, QStringLiteral("typed “%1”, shows “%2”").arg(part, c->currentText()));
        const int rows = query(w);
        if (rows < 0) {
            m_walked << c->objectName() + QStringLiteral("(no result grid)");
            return;
        }
        // Entries below another (a tree's codes) overlap, and so do names
        // held by another's (a picked "现金" lists "现金备用" too); others do not.
        bool tree = false;
        for (int i : holders)
            for (int j : holders)
                if (i != j
                    && ((!codePart(c->itemText(i)).isEmpty() && codePart(c->itemText(j)).startsWith(codePart(c->itemText(i))))
                        || namePart(c->itemText(j)).contains(namePart(c->itemText(i)), Qt::CaseInsensitive)))
                    tree = true;
        int sum = 0, most = 0, withRows = 0;
        for (int r : rowsOf) {
            sum += qMax(r, 0);
            most = qMax(most, r);
            withRows += r > 0;
        }
        bool grouped = false;
        for (const auto &[box, why] : kGrouped)
            grouped = grouped || where.endsWith(box);
        if (rows < most || (!tree && !grouped && rows < sum))
            fault(where, QStringLiteral("“%1” gives %2 rows; its holders picked give %3")
                             .arg(part)
                             .arg(rows)
                             .arg([&] {
                                 QStringList l;
                                 for (int r : rowsOf)
                                     l << QString::number(r);
                                 return l.join(QLatin1Char('+'));
                             }()));
        if (withRows >= 2)
            ++m_heldTwice;
        if (!type(c, QStringLiteral("无此记录Qz")) || query(w) != 0)
            fault(where, QStringLiteral("a text no record holds gives rows"));
        type(c, QString());
        if (const QStringList s = said(); !s.isEmpty())
            fault(where, QStringLiteral("said ") + s.join(QStringLiteral(" || ")));
        m_walked << QStringLiteral("%1 “%2”: %3 rows").arg(c->objectName(), part).arg(rows);
    }

    // The condition box of that name in the window (an editor's header box
    // of the same name is none).
    static QComboBox *conditionBox(QWidget *w, const QString &name)
    {
        for (QComboBox *c : w->findChildren<QComboBox *>(name))
            if (c->property("zq_condition").toBool())
                return c;
        return nullptr;
    }

    // A condition no record holds, 查询, then 导出 clicked: the empty result
    // is exported as its titles row alone.
    void exportEmpty(QWidget *w, QComboBox *c, const QString &where)
    {
        auto *excel = w->findChild<QAbstractButton *>(QStringLiteral("tb_excel"));
        if (!excel || !excel->isVisible() || !excel->isEnabled() || !type(c, QStringLiteral("无此记录Qz")) || query(w) != 0)
            return;
        DataGrid *grid = nullptr;
        for (DataGrid *g : w->findChildren<DataGrid *>())
            if (!grid && g->isVisible() && g->dataset() && g->dataset()->isOpen())
                grid = g;
        const QString file = m_tmp.filePath(QString(where).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"))
                                            + QStringLiteral(".xlsx"));
        spreadsheet::set_path_chooser([file](QWidget *, const QString &) { return file; });
        QTest::mouseClick(excel, Qt::LeftButton);
        spreadsheet::set_path_chooser({});
        const QStringList s = said();
        if (s != QStringList { QStringLiteral("information|") + spreadsheet::exported_text(file) }) {
            fault(where, QStringLiteral("an empty result exported says ") + s.join(QStringLiteral(" || ")));
        } else {
            const QJsonArray rows = sheetreadback::workbook(file).value(grid ? grid->objectName() : QString()).toArray();
            QJsonArray titles;
            for (int i = 0; grid && i < grid->columnCount(); ++i)
                titles << grid->columnTitle(i);
            if (rows.size() != 1 || rows.at(0).toArray() != titles)
                fault(where, QStringLiteral("an empty result exported %1 rows, not its titles alone").arg(rows.size()));
            else
                ++m_exportedEmpty;
        }
        type(c, QString());
    }

    // Walks the window's condition boxes; whether it has any. The first is
    // used again for exporting an empty result.
    bool walkWindow(QWidget *w, const QString &where)
    {
        widenDates(w);
        QComboBox *first = nullptr;
        for (QComboBox *c : w->findChildren<QComboBox *>()) {
            if (!c->property("zq_condition").toBool() || !c->isVisible() || !c->isEnabled() || in_grid(c, w))
                continue;
            if (!first)
                first = c;
            walkBox(w, c, where + QLatin1Char('/') + c->objectName());
        }
        if (first)
            exportEmpty(w, first, where);
        return first;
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
        said();
    }

    void cleanupTestCase()
    {
        demosession::finish();
        demosession::forget_environment();
    }

    void cleanup()
    {
        demosession::close_windows();
        said();
    }

    void everyConditionFiltersByContainment_data() { menuwindows::add_rows(); }

    void everyConditionFiltersByContainment()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        m_faults.clear();
        m_walked.clear();
        ModalWatch modals;
        // The main window active again after the last window's dialogs.
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY2(w, qPrintable(cls + QStringLiteral(" did not open")));
        QTRY_VERIFY(w->isVisible());
        QCoreApplication::processEvents();
        said();
        if (!walkWindow(w, cls)) {
            // A document editor: its 查询 opens its query list, a dialog.
            auto *select = w->findChild<QAbstractButton *>(QStringLiteral("tb_select"));
            if (select && select->isVisible() && select->isEnabled()) {
                bool opened = false;
                modals.take = [&](QDialog *d) {
                    opened = true;
                    (void)QTest::qWaitForWindowActive(d, 2000);
                    QCoreApplication::processEvents();
                    said();
                    walkWindow(d, cls + QLatin1Char('>') + QString::fromLatin1(d->metaObject()->className()));
                    if (d->isVisible())
                        d->reject();
                };
                QTest::mouseClick(select, Qt::LeftButton);
                modals.take = nullptr;
                if (!opened)
                    m_walked.clear();
            }
        }
        if (m_walked.isEmpty())
            QSKIP("no condition box");
        qInfo("%s %s: %s", qPrintable(item), qPrintable(cls), qPrintable(m_walked.join(QStringLiteral("; "))));
        QVERIFY2(modals.closed.isEmpty(), qPrintable(QStringLiteral("dialogs: ") + modals.closed.join(QLatin1Char(' '))));
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
    }

    // Named cases of the lists, typed by keys and counted by our own SQL;
    // a fixture gives two records the shared part where the demonstration
    // set has none.
    void namedListCases_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QString>("expected"); // rows and records holding the text; one bind, %text%
        QTest::newRow("payables settlements, a part of suppliers' captions")
            << "m_910602" << "Tfrm_jxc_cg_yy_zhu" << "combox_kid" << QStringLiteral("杭州") << QStringList()
            << "select count(*), count(distinct K.autoid) from jxc_cg_yy_zhu Z join zl_qy_gys K on K.autoid=Z.kid "
               "where K.caption like ?";
        QTest::newRow("goods, a part of two brands")
            << "m_91020704" << "Tfrm_zl_hp" << "combox_h_pinpai" << QStringLiteral("uang")
            << QStringList { "insert into zl_h_pinpai(name) values ('Huang皇')", "insert into zl_h_pinpai(name) values ('Guang光')",
                   "update zl_hp set h_pid=(select autoid from zl_h_pinpai where name='Huang皇') where autoid=(select min(autoid) from zl_hp)",
                   "update zl_hp set h_pid=(select autoid from zl_h_pinpai where name='Guang光') where autoid=(select max(autoid) from zl_hp)" }
            << "select count(*), count(distinct P.autoid) from zl_hp H join zl_h_pinpai P on P.autoid=H.h_pid where P.name like ?";
        QTest::newRow("expenses, a part of two accounts")
            << "m_910703" << "Tfrm_a_fykz_zhu" << "combox_zhid" << QStringLiteral("农行")
            << QStringList { "insert into zl_zhanghu(name) values ('农行东城支行')", "insert into zl_zhanghu(name) values ('农行西城支行')",
                   "update a_fykz_zhu set zhid=(select autoid from zl_zhanghu where name='农行东城支行') where dh=(select min(dh) from a_fykz_zhu)",
                   "update a_fykz_zhu set zhid=(select autoid from zl_zhanghu where name='农行西城支行') where dh=(select max(dh) from a_fykz_zhu)" }
            << "select count(*), count(distinct A.autoid) from a_fykz_zhu Z join zl_zhanghu A on A.autoid=Z.zhid where A.name like ?";
    }

    void namedListCases()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, fixture);
        QFETCH(QString, expected);
        for (const QString &sql : fixture)
            DM->adoc_main.execute(sql);
        QSqlQuery q = DM->adoc_main.exec(expected, { QString(QLatin1Char('%') + text + QLatin1Char('%')) });
        QVERIFY(q.next());
        const int want = q.value(0).toInt(), holders = q.value(1).toInt();
        q.finish();
        QVERIFY2(holders >= 2, qPrintable(QStringLiteral("%1 records hold “%2”").arg(holders).arg(text)));
        ModalWatch modals;
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        said();
        int rows = -2;
        auto run = [&](QWidget *list) {
            widenDates(list);
            auto *c = conditionBox(list, box);
            if (!c || !type(c, text) || c->currentText() != text)
                return;
            rows = query(list);
        };
        if (conditionBox(w, box)) {
            run(w);
        } else {
            modals.take = [&](QDialog *d) {
                (void)QTest::qWaitForWindowActive(d, 2000);
                QCoreApplication::processEvents();
                run(d);
                d->reject();
            };
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("tb_select")), Qt::LeftButton);
            modals.take = nullptr;
        }
        QCOMPARE(rows, want);
        QCOMPARE(said(), QStringList());
        QVERIFY2(modals.closed.isEmpty(), qPrintable(modals.closed.join(QLatin1Char(' '))));
    }

    // Every list × condition over records named by a text another name
    // holds: an account "Qz现金" and an account "Qz现金备用", each with a
    // document. Typed whole by keys (it is then exactly an entry of the
    // list), the condition still matches by containment: the rows of both,
    // counted by our own SQL.
    void entryTypedWholeFindsEveryHolder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("documents"); // table.column naming the record
        QTest::addColumn<QString>("records");   // table.name column
        QTest::addColumn<QString>("expected");  // the rows, one bind: %text%; empty: one per document
        const QString accounts = QStringLiteral("zl_zhanghu.name"), methods = QStringLiteral("zl_fangshi.name");
        const struct
        {
            const char *item, *cls, *box, *documents;
            QString records;
            const char *expected;
        } rows[] = {
            { "m_910602", "Tfrm_jxc_cg_yy_zhu", "combox_zhid", "jxc_cg_yy_zhu.zhid", accounts, "" },
            { "m_910602", "Tfrm_jxc_cg_yy_zhu", "combox_fsid", "jxc_cg_yy_zhu.fsid", methods, "" },
            { "m_910604", "Tfrm_jxc_xs_ss_zhu", "combox_zhid", "jxc_xs_ss_zhu.zhid", accounts, "" },
            { "m_910604", "Tfrm_jxc_xs_ss_zhu", "combox_fsid", "jxc_xs_ss_zhu.fsid", methods, "" },
            { "m_910702", "Tfrm_a_qtsr_zhu", "combox_zhid", "a_qtsr_zhu.zhid", accounts, "" },
            { "m_910702", "Tfrm_a_qtsr_zhu", "combox_fsid", "a_qtsr_zhu.fsid", methods, "" },
            { "m_910703", "Tfrm_a_fykz_zhu", "combox_zhid", "a_fykz_zhu.zhid", accounts, "" },
            { "m_910703", "Tfrm_a_fykz_zhu", "combox_fsid", "a_fykz_zhu.fsid", methods, "" },
            { "m_910701", "Tfrm_a_bank_zhu", "combox_zhid_r", "a_bank_zhu.zhid_r", accounts, "" },
            { "m_910701", "Tfrm_a_bank_zhu", "combox_zhid_c", "a_bank_zhu.zhid_c", accounts, "" },
            { "m_910601", "Tfrm_jxc_cg_yf_zhu", "combox_zhid", "jxc_cg_yf_zhu.zhid", accounts, "" },
            { "m_910601", "Tfrm_jxc_cg_yf_zhu", "combox_fsid", "jxc_cg_yf_zhu.fsid", methods, "" },
            { "m_910603", "Tfrm_jxc_xs_ys_zhu", "combox_zhid", "jxc_xs_ys_zhu.zhid", accounts, "" },
            { "m_910603", "Tfrm_jxc_xs_ys_zhu", "combox_fsid", "jxc_xs_ys_zhu.fsid", methods, "" },
            { "m_910704", "Tfrm_a_bankrep", "combox_zhid_r", "a_bank_zhu.zhid_r", accounts, "" },
            { "m_910707", "Tfrm_a_rijirep", "combox_zhid", "a_fykz_zhu.zhid", accounts,
                "select count(*) from va_rijirep where zhname like ?" },
            { "m_910707", "Tfrm_a_rijirep", "combox_fsid", "a_fykz_zhu.fsid", methods,
                "select count(*) from va_rijirep where fsname like ?" },
            { "m_91020704", "Tfrm_zl_hp", "combox_h_pinpai", "zl_hp.h_pid", QStringLiteral("zl_h_pinpai.name"), "" },
        };
        for (const auto &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(r.cls), QLatin1String(r.box))))
                << QString::fromLatin1(r.item) << QString::fromLatin1(r.cls) << QString::fromLatin1(r.box)
                << QString::fromLatin1(r.documents) << r.records << QString::fromLatin1(r.expected);
    }

    void entryTypedWholeFindsEveryHolder()
    {
        QFETCH(QString, item);
        QFETCH(QString, cls);
        QFETCH(QString, box);
        QFETCH(QString, documents);
        QFETCH(QString, records);
        QFETCH(QString, expected);
        const QString docs = documents.section(QLatin1Char('.'), 0, 0), ref = documents.section(QLatin1Char('.'), 1);
        const QString table = records.section(QLatin1Char('.'), 0, 0), name = records.section(QLatin1Char('.'), 1);
        const QString key = docs.endsWith(QLatin1String("_zhu")) ? QStringLiteral("dh") : QStringLiteral("autoid");
        // Two records, the one's name held by the other's, each with a document.
        const QString text = QStringLiteral("Qz现金");
        for (const QString &n : { text, QString(text + QStringLiteral("备用")) })
            if (!DM->adoc_main.hasRows(QStringLiteral("select 1 from %1 where %2=?").arg(table, name), { n }))
                DM->adoc_main.execute(QStringLiteral("insert into %1(%2) values (?)").arg(table, name), { n });
        // Approved ones, which every list and report shows.
        const QString point
            = QStringLiteral("update %1 set %2=(select autoid from %3 where %4=?) where %5=(select %6(%5) from %1 where bit_en=1)");
        DM->adoc_main.execute(point.arg(docs, ref, table, name, key, QStringLiteral("min")), { text });
        DM->adoc_main.execute(point.arg(docs, ref, table, name, key, QStringLiteral("max")), { QString(text + QStringLiteral("备用")) });
        if (expected.isEmpty())
            expected = QStringLiteral("select count(*) from %1 D join %2 R on R.autoid=D.%3 where R.%4 like ?").arg(docs, table, ref, name);
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        const int want = DM->adoc_main.scalar(expected, { pattern }).toInt();
        const int whole = DM->adoc_main.scalar(QString(expected).replace(QStringLiteral(" like ?"), QStringLiteral("=?")), { text }).toInt();
        QVERIFY2(want > whole && whole > 0, qPrintable(QStringLiteral("%1 rows hold it, %2 name it").arg(want).arg(whole)));
        ModalWatch modals;
        QApplication::setActiveWindow(frm_main);
        (void)QTest::qWaitForWindowActive(frm_main, 2000);
        menuwindows::open(item);
        QPointer<QWidget> w = form_variable(cls);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        said();
        int rows = -2;
        QString shown;
        auto run = [&](QWidget *list) {
            widenDates(list);
            auto *c = conditionBox(list, box);
            if (!c || !type(c, text))
                return;
            shown = c->currentText();
            rows = query(list);
        };
        if (conditionBox(w, box)) {
            run(w);
        } else {
            modals.take = [&](QDialog *d) {
                (void)QTest::qWaitForWindowActive(d, 2000);
                QCoreApplication::processEvents();
                run(d);
                d->reject();
            };
            QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("tb_select")), Qt::LeftButton);
            modals.take = nullptr;
        }
        QCOMPARE(shown, text);
        QCOMPARE(rows, want);
        QCOMPARE(said(), QStringList());
        QVERIFY2(modals.closed.isEmpty(), qPrintable(modals.closed.join(QLatin1Char(' '))));
    }

    // Over the whole walk, the lists and reports exported an empty result.
    void emptyResultsExported()
    {
        if (m_heldTwice == 0)
            QSKIP("runs after the walk");
        QVERIFY2(m_exportedEmpty >= 20, qPrintable(QString::number(m_exportedEmpty)));
    }

    // Over the whole walk, typed parts found the rows of two holders in
    // many boxes (a walk where no two holders had rows proves nothing).
    void twoHoldersSeenOften()
    {
        if (m_heldTwice == 0)
            QSKIP("runs after the walk");
        QVERIFY2(m_heldTwice >= 10, qPrintable(QString::number(m_heldTwice)));
    }
};

QTEST_MAIN(TestConditionBoxes)
#include "tst_condition_boxes.moc"
