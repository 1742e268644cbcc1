// Report figures against our own SQL, the operator's way: conditions typed
// and picked in the windows, 查询 clicked. An "or" in the custom condition
// keeps the outlet and the stored conditions; a supplier, category, area or
// expense category picked from its list finds its rows; stock history dates
// a transfer at its own day; five reports' figures equal independent sums;
// a text typed into a condition (a part of several names, a branch's
// warehouse, a text nothing holds) lists every holder's rows; the profit
// report in 综合, 销售 and 退货, the payables and receivables in every 业务,
// the journal in every 类型 and the document tables with and without 未结清
// add up to our own totals;
// the widest report and a document with a long partner name print to PDF
// without a text running into another and with every total in full.
// ZQ_REPORTS_FIGURES_ENGINE=postgres (ctest: tst_reports_figures_pg) runs the
// same on the PostgreSQL test server.
#include "RepTestSupport.h"

#include "core/ClassPub.h"

#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/ReportEngine.h"
#include "report/ReportTemplate.h"
#include "report/Renderer.h"
#include "report/ReportRunner.h"
#include "reports/FixedRep.h"
#include "reports/RepForm.h"
#include "reports/ReportsForms.h"
#include "database/procedures/StockLedger.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using coretest::MessageLog;

namespace {

// A text of the PDF's text layer with its box (points).
struct Word
{
    // The word as pdftotext writes it between its tags; entities such as &amp; are not decoded, so
    // a text holding one would not compare equal to the database value.
    QString text;
    // x0 <= x1 and y0 <= y1. The overlap test subtracts these directly and gets a negative number
    // for boxes that are apart.
    double x0, y0, x1, y1;
    // Counted from 1, because the chunk before the first page tag uses up the 0.
    int page;
};

// Reads the PDF back through the external pdftotext, whose -bbox output gives one tagged box per
// word. An empty list stands for both a failure and a PDF without text, so a caller has to check
// for words: overlaps() of an empty list finds nothing and would pass.
QList<Word> pdf_words(const QString &pdf)
{
    QProcess p;
    // The closing "-" sends the result to standard output, so there is no temporary file to
    // remove.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             pdf, QStringLiteral("-") });
    // A pdftotext that is not installed ends up here as well, since waitForFinished() returns
    // false for a process that never started.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Static, so it is compiled once. The order of the groups (xMin, yMin, xMax, yMax, text) is
    // what the Word built below relies on.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    int page = 0;
    // Splitting at the page tag gives the words their page number: chunk 0 is the document's head,
    // chunk 1 the first page, and so on.
    for (const QString &chunk : html.split(QStringLiteral("<page "))) {
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            out << Word { m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                m.captured(4).toDouble(), page };
        }
        ++page;
    }
    return out;
}

// Texts on one line (their boxes share most of their height) that overlap
// across: a value running into its neighbour, or a cut one whose hidden
// part still lies under the next cell.
QStringList overlaps(const QList<Word> &words)
{
    QStringList found;
    // Each pair is compared once, with j starting after i. That is quadratic in the number of
    // words, which is acceptable for the few pages of a report.
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size(); ++j) {
            const Word &a = words[i], &b = words[j];
            // Coordinates start again on every page, so boxes of different pages may coincide
            // without touching.
            if (a.page != b.page)
                continue;
            // The height both boxes cover, negative when one lies below the other. Boxes at
            // 100–110 and 104–114 share 6 of 10 points and count as one line; at 100–110 and
            // 106–116 they share 4, less than half, and the pair is skipped.
            const double shared = qMin(a.y1, b.y1) - qMax(a.y0, b.y0);
            if (shared < 0.5 * qMin(a.y1 - a.y0, b.y1 - b.y0))
                continue;
            // The width both boxes cover; negative is the gap between them. A text ending at 120.5
            // beside one starting at 120.0 gives 0.5 and is reported, while 0.2 stays within the
            // 0.3 points allowed for boxes that merely touch.
            const double across = qMin(a.x1, b.x1) - qMax(a.x0, b.x0);
            if (across > 0.3)
                found << QStringLiteral("%1 | %2 (page %3)").arg(a.text, b.text).arg(a.page);
        }
    return found;
}

// Types a text of any script, one key event per character.
void type_text(QWidget *w, const QString &text)
{
    // Goes through UTF-16 units, so a character outside the basic plane would arrive as two
    // separate halves.
    for (const QChar ch : text) {
        // Key_unknown together with the text lets Chinese characters in without an input method:
        // the widgets insert the event's text and do not need a key code.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The format the template prints a column's total with.
QString total_format(const report::ReportTemplate &tpl, const QString &field)
{
    // The whole text of the object has to be the sum expression; a total printed inside a longer
    // text is not found. The first match decides, and "?" is returned for a field without such a
    // total.
    for (const report::ReportObject &o : tpl.band(report::BandKind::Summary).objects)
        if (o.text == QStringLiteral("[SUM([%1])]").arg(field))
            return o.format;
    return QStringLiteral("?");
}

// Chooses an entry as an operator does, by opening the list and clicking the row, and types it if
// the click had no effect. The result tells whether the box shows the text in the end, so callers
// wrap the call in QVERIFY. The text must be an entry already: findText() compares whole texts
// with their case, and a part of a name returns false before anything is opened.
bool pick(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i < 0)
        return false;
    // The popup has to be open first, because the rows get their places only when the view is
    // shown.
    box->showPopup();
    QAbstractItemView *view = box->view();
    const QModelIndex index = view->model()->index(i, box->modelColumn());
    // A row further down a long list would otherwise lie outside the viewport, and the click on
    // its rectangle would miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QCoreApplication::processEvents();
    if (box->currentText() != text) {
        // The list did not take the click (no window system): type it.
        box->hidePopup();
        // With everything selected, the first typed character replaces the old text; without it
        // the entry would be added to what the box held.
        if (box->isEditable()) {
            box->lineEdit()->selectAll();
            type_text(box->lineEdit(), text);
        } else {
            // A box that is not editable takes typed characters as a search in its list, which
            // moves it to the entry that starts with them.
            box->setFocus();
            type_text(box, text);
        }
    }
    return box->currentText() == text;
}

// Leaves exactly the given text in the field. Deleting first matters for an empty text:
// type_text() would send no key, and the old content would stay.
void type_into(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    type_text(e, text);
}

// Sets the date directly instead of typing it. The focus goes to the field first, as it would for
// an operator.
void type_date(DateEdit *e, const QDate &d)
{
    e->setFocus();
    e->setDate(d); // the date picker's own keyboard entry is tested with the widget
}

} // namespace

// All tests share one installed program with the demonstration business, and Qt Test runs the
// slots in the order of their declaration. What a test writes to the database is therefore there
// for the later ones: the first test changes quantities of receipt lines, and the last one adds
// goods and documents of its own. Each test opens its windows anew and compares what they list
// with SQL that goes to the documents' tables, mostly with the same two date binds from period().
class TestReportsFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Runs first and leaves its changed quantities in the database. It alters h_sl alone, so the
    // amounts and the document headers that later tests add up stay as they were.
    void orConditionKeepsOutletAndApproval();
    void pickedListEntriesMatch();
    void expenseSubcategoryAtDefaultLevel();
    void historyDatesTransferAtItsDay();
    void typedTextFindsEveryHolder_data();
    void typedTextFindsEveryHolder();
    // Qt Test pairs a _data slot with its test by name, so it may stand apart from the test, which
    // is declared further down and runs at that place.
    void profitReportAddsUpInEveryMode_data();
    void ledgerAddsUpInEveryKind_data();
    void ledgerAddsUpInEveryKind();
    void journalAddsUpInEveryKind_data();
    void journalAddsUpInEveryKind();
    void documentTablesAddUp_data();
    void documentTablesAddUp();
    void profitReportAddsUpInEveryMode();
    void figuresEqualIndependentSums_data();
    void figuresEqualIndependentSums();
    void widestReportPrintsEveryFigure();
    void longPartnerNamePrintsWhole();
    // Declared last so that it runs last: the goods and documents it posts stay in the shared
    // database and would enter the sums of the other tests.
    void stockReportChargesMarkedMonths();

private:
    // Opens a report window over the whole test period and, if asked, switches it to a report
    // type. It returns null when the form could not be shown. Nothing is queried yet, so a test
    // can still set its conditions before it calls query().
    RepForm *openRep(const QString &cls, const QString &type = QString())
    {
        auto *w = show_form<RepForm>(cls, frm_main);
        QCoreApplication::processEvents();
        if (!w)
            return nullptr;
        // A window without a start date is left alone. Where there is a start date, an end date is
        // expected too.
        if (w->dtp_begrq)
            type_date(w->dtp_begrq, m_first), type_date(w->dtp_endrq, m_last);
        // An empty type keeps the report the window opens with. The name is typed over the
        // selected old one, one key event per character.
        if (!type.isEmpty()) {
            w->combox_rep->lineEdit()->selectAll();
            type_text(w->combox_rep->lineEdit(), type);
        }
        return w;
    }
    // Clicks 查询 and then fetches the whole result. The tests loop to rowCount() and compare sums,
    // so a result fetched in part would give figures that are too small.
    void query(RepForm *w)
    {
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        QCoreApplication::processEvents();
        w->dataset()->fetchAll();
    }
    // First column of the first row on the program's own main connection. The binds fill the
    // question marks from left to right.
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) { return DM->adoc_main.scalar(sql, binds); }
    // The two binds for "rq>=? and rq<=?", start first. The times make both days count in full: a
    // document at 18:30 on the last day is still before 23:59:59. Further binds are appended, so
    // in the SQL their question marks must follow the dates.
    QVariantList period() const
    {
        return { QString(m_first.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")),
            QString(m_last.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")) };
    }
    // The PDFs are written into the installed test program's own directory.
    QString pdfPath(const QString &name) const { return m_prog->dir() + QLatin1Char('/') + name; }
    void keepScreens(const QString &pdf, const QString &prefix);

    // Owns the installed program and with it the database the tests query. It is released in
    // cleanupTestCase(), after the windows are gone.
    std::unique_ptr<coretest::InstalledProgram> m_prog;
    // Renewed for each test and each data row. cleanup() requires it to be empty, which makes any
    // message raised during a test a failure.
    std::unique_ptr<MessageLog> m_log;
    QDate m_first, m_last; // the demonstration business's first and last day
};

void TestReportsFigures::initTestCase()
{
    zqsetup::InstallOptions o;
    o.demoData = true;
    // Without the variable the tests run on the engine the install options choose by default.
    if (qgetenv("ZQ_REPORTS_FIGURES_ENGINE") == "postgres") {
        // A skip in initTestCase() skips the whole program, so a machine without a test server
        // reports no failure.
        if (!qEnvironmentVariableIsSet("ZQ_TEST_PG_SERVER"))
            QSKIP("no PostgreSQL test server (ZQ_TEST_PG_SERVER)");
        // The server has to be in the options before the program is installed from them in the
        // next step.
        reptest::use_test_server(o, QStringLiteral("repfigs"));
    }
    m_prog = reptest::start_reports_program(o);
    // The period starts 40 days before the earliest purchase receipt, which leaves room for
    // documents dated before it. left(10) cuts the time off the stored date. Without receipts the
    // date is invalid, stays so after addDays(), and fails the check below.
    m_first = QDate::fromString(scalar(QStringLiteral("select min(rq) from jxc_cg_rk_zhu")).toString().left(10), Qt::ISODate)
                  .addDays(-40);
    // A year past today, so documents dated after today are inside the period too.
    m_last = QDate::currentDate().addYears(1);
    QVERIFY(m_first.isValid());
}

void TestReportsFigures::cleanupTestCase()
{
    // The windows go before the program they work on. Closing may only schedule their deletion, so
    // the deferred deletes are delivered here by hand; no event loop is running that would do it.
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prog.reset();
}

// Runs before each test and each data row, and so undoes what a test changed in the global
// settings, such as the outlet the first test switches to.
void TestReportsFigures::init()
{
    m_log = std::make_unique<MessageLog>();
    coretest::set_admin_context();
    // The head outlet. Several of the expected sums are limited to codes that start with 1001, and
    // they match the windows only while this is the current outlet.
    cur_wcode = QStringLiteral("1001");
    // All rights are granted, so the tests depend on the figures and not on what an operator may
    // do.
    right_select = right_excel = right_print = right_sheji = right_colset = true;
}

// Closes what the test left open, also after a failed check that returned early, and then looks at
// the messages. The log is read after the windows are closed, so a message raised while closing
// counts as well.
void TestReportsFigures::cleanup()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(m_log->texts().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
    m_log.reset();
}

// An operator of a branch outlet adds "or 数量 = 5": he still sees only his
// outlet's approved lines (those of the level condition or of quantity 5).
void TestReportsFigures::orConditionKeepsOutletAndApproval()
{
    // Any outlet other than the head office will do; the highest code is taken to have the same
    // one on each run.
    const QString wcode = scalar(QStringLiteral("select max(code) from csys_wd where code<>'1001'")).toString();
    cur_wcode = wcode;
    // A line of quantity 5 on an unapproved receipt and one at another outlet.
    const QString open = scalar(QStringLiteral("select min(dh) from jxc_cg_rk_zhu where bit_en=0")).toString();
    QVERIFY2(!open.isEmpty(), "the demonstration business has an unapproved receipt");
    // Both updates plant a bait. If the typed condition were joined as "outlet and approved and
    // level or 数量 = 5" without brackets, the "or" would stand beside all the others and let these
    // lines in. This one satisfies the quantity but belongs to an unapproved receipt.
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_rk_mx set h_sl=5 where dh=?"), { open });
    // The second bait is approved but belongs to an outlet whose code does not start with the
    // operator's. The lowest autoid makes the choice repeatable.
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_rk_mx set h_sl=5 where autoid=(select min(M.autoid) from "
                                         "jxc_cg_rk_mx M join jxc_cg_rk_zhu Z on Z.dh=M.dh join csys_wd W on W.autoid=Z.wid "
                                         "where Z.bit_en=1 and W.code not like ?)"),
        { QString(wcode + QLatin1Char('%')) });

    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_cg_rkrep"), QStringLiteral("明细表"));
    // The link is picked together with field, operator and value before the click on 查询, so that
    // the window builds its condition from all four.
    QVERIFY(pick(w->combox_link, QStringLiteral("or")));
    QVERIFY(pick(w->combox_field, QStringLiteral("数量")));
    QVERIFY(pick(w->combox_filter, QStringLiteral("=")));
    type_into(w->Edit_value, QStringLiteral("5"));
    query(w);
    QVariantList binds = period();
    binds << QString(wcode + QLatin1Char('%'));
    // The bracket holds the two alternatives, while period, approval and outlet stay outside it.
    // Because of the left join a line of goods without a category has no code length; it can still
    // count through its quantity of 5.
    const int expected = scalar(QStringLiteral(
        "select count(*) from jxc_cg_rk_mx M join jxc_cg_rk_zhu Z on Z.dh=M.dh join csys_wd W on W.autoid=Z.wid "
        "join zl_hp H on H.autoid=M.hid left join zl_h_kind KD on KD.autoid=H.h_kindid "
        "where Z.rq>=? and Z.rq<=? and Z.bit_en=1 and W.code like ? and (length(KD.code)>=4 or M.h_sl=5)"),
        binds).toInt();
    // Zero expected rows would make the comparison pass for a window that lists nothing at all.
    QVERIFY(expected > 0);
    QCOMPARE(w->dataset()->rowCount(), expected);
    // An equal count could still hide one wrong line in place of a right one, so each row is
    // checked for its document and its outlet.
    for (int r = 0; r < w->dataset()->rowCount(); ++r) {
        const QString dh = w->dataset()->value(r, QStringLiteral("dh")).toString();
        QVERIFY2(dh != open, qPrintable(dh));
        // Compares the start of the code because outlets below the operator's belong to him too:
        // with an outlet 1002, a line of 100201 is his as well.
        QCOMPARE(scalar(QStringLiteral("select W.code from jxc_cg_rk_zhu Z join csys_wd W on W.autoid=Z.wid where Z.dh=?"),
                     { dh }).toString().left(wcode.size()),
            wcode);
    }
}

// A supplier, a goods category and an area picked from their lists find the
// rows our own SQL finds.
void TestReportsFigures::pickedListEntriesMatch()
{
    // The last member is the SQL that stands for the picked entry. It uses the aliases K, KD and
    // QY of the query below and holds exactly one question mark, for the caption.
    struct Case
    {
        QString cls, box, caption, where;
    };
    // Taken from a supplier with an approved receipt, so that the pick has rows to find.
    const QString supplier = scalar(QStringLiteral(
        "select min(K.caption) from zl_qy_gys K join jxc_cg_rk_zhu Z on Z.kid=K.autoid where Z.bit_en=1")).toString();
    // Joined through the receipt lines for the same reason: a category nobody bought from would
    // prove nothing.
    const QString category = scalar(QStringLiteral(
        "select min(KD.caption) from zl_h_kind KD join zl_hp H on H.h_kindid=KD.autoid join jxc_cg_rk_mx M on M.hid=H.autoid"))
                                 .toString();
    const QString area = scalar(QStringLiteral(
        "select max(QY.caption) from zl_qy QY join zl_qy_kehu K on K.qyid=QY.autoid join jxc_xs_ck_zhu Z on Z.kid=K.autoid"))
                             .toString();
    QVERIFY(supplier.contains(QLatin1Char('-')) && !category.isEmpty() && !area.isEmpty());
    // A supplier is matched by its caption, a category and an area by the start of their code, so
    // that picking a category also takes in everything below it: 0102 finds goods under 0102 and
    // under 010203.
    const QList<Case> cases {
        { QStringLiteral("Tfrm_jxc_cg_rkrep"), QStringLiteral("combox_kid"), supplier,
            QStringLiteral("K.caption=?") },
        { QStringLiteral("Tfrm_jxc_cg_rkrep"), QStringLiteral("combox_h_kindid"), category,
            QStringLiteral("KD.code like (select code from zl_h_kind where caption=?)||'%'") },
        { QStringLiteral("Tfrm_jxc_xs_ckrep"), QStringLiteral("combox_qyid"), area,
            QStringLiteral("QY.code like (select code from zl_qy where caption=?)||'%'") },
    };
    for (const Case &c : cases) {
        RepForm *w = openRep(c.cls, QStringLiteral("明细表"));
        auto *box = w->findChild<QComboBox *>(c.box);
        QVERIFY2(pick(box, c.caption), qPrintable(c.caption));
        query(w);
        // The class name decides which documents are read: with "xs" the shipments and the
        // customers, otherwise the receipts and the suppliers.
        const bool sales = c.cls.contains(QLatin1String("xs"));
        const QString doc = sales ? QStringLiteral("jxc_xs_ck") : QStringLiteral("jxc_cg_rk");
        QVariantList binds = period();
        binds << c.caption;
        // The condition of the case is appended after arg() has filled in the table names, and the
        // caption's bind follows the two dates in the same order. The length of 4 repeats the
        // category level the window applies by itself.
        const int expected = scalar(QStringLiteral("select count(*) from %1_mx M join %1_zhu Z on Z.dh=M.dh "
                                                   "join %2 K on K.autoid=Z.kid left join zl_qy QY on QY.autoid=K.qyid "
                                                   "join zl_hp H on H.autoid=M.hid left join zl_h_kind KD on KD.autoid=H.h_kindid "
                                                   "where Z.rq>=? and Z.rq<=? and Z.bit_en=1 and length(KD.code)>=4 and ")
                                        .arg(doc, sales ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys"))
                                        + c.where,
            binds).toInt();
        QVERIFY2(expected > 0, qPrintable(c.caption));
        QVERIFY2(w->dataset()->rowCount() == expected,
            qPrintable(QStringLiteral("%1: %2 rows, expected %3").arg(c.caption).arg(w->dataset()->rowCount()).arg(expected)));
        // Two cases use the same window class. The window has to be really deleted before the next
        // one is opened, or the supplier picked first could still limit the category's rows.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The payables report matches the picked supplier too.
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_cg_yyrep"), QStringLiteral("明细表"));
    // This report reads a view that knows the supplier by code, so our SQL looks the code up from
    // the picked caption.
    QVERIFY(pick(w->combox_kid, supplier));
    query(w);
    QVariantList binds = period();
    binds << supplier;
    QCOMPARE(w->dataset()->rowCount(),
        scalar(QStringLiteral("select count(*) from vrep_cg_yy where rq>=? and rq<=? and k_code=(select k_code from zl_qy_gys where caption=?)"),
            binds).toInt());
    // Shows that the equal counts above were not two zeros.
    QVERIFY(w->dataset()->rowCount() > 0);
}

// A text typed into a condition box (a part of a name, a warehouse of
// another outlet, a text no record holds) filters by containment: the
// window lists the rows of every record that holds it, as our own SQL
// counts and sums them, and says nothing.
void TestReportsFigures::typedTextFindsEveryHolder_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("amount"); // the result's field summed
    QTest::addColumn<QString>("expected"); // count, sum and holders over the period, our own SQL
    QTest::addColumn<int>("holders");      // at least this many records hold the text
    // Count, sum and number of distinct partners over the approved lines at the head outlet. Four
    // binds: the two dates, then the text once for the code and once for the name, as either may
    // hold it. %1 is the document, %2 the partner table.
    const QString lines = QStringLiteral(
        "select count(*), coalesce(sum(M.h_je),0), count(distinct K.autoid) from %1_mx M join %1_zhu Z on Z.dh=M.dh "
        "join %2 K on K.autoid=Z.kid join csys_wd W on W.autoid=Z.wid join zl_hp H on H.autoid=M.hid "
        "left join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=? "
        "and W.code like '1001%' and length(KD.code)>=4 and (K.k_code like ? or K.k_name like ?)");
    QTest::newRow("shipments, a part of customers' names")
        << QStringLiteral("Tfrm_jxc_xs_ckrep") << QStringLiteral("combox_kid") << QStringLiteral("深圳")
        << QStringLiteral("h_je") << lines.arg(QStringLiteral("jxc_xs_ck"), QStringLiteral("zl_qy_kehu")) << 2;
    QTest::newRow("receipts, a part of suppliers' names")
        << QStringLiteral("Tfrm_jxc_cg_rkrep") << QStringLiteral("combox_kid") << QStringLiteral("上海")
        << QStringLiteral("h_je") << lines.arg(QStringLiteral("jxc_cg_rk"), QStringLiteral("zl_qy_gys")) << 2;
    // The window has to come up empty: no rows and a sum of 0. Falling back to the unfiltered list
    // would fail here.
    QTest::newRow("receipts, a text no supplier holds")
        << QStringLiteral("Tfrm_jxc_cg_rkrep") << QStringLiteral("combox_kid") << QStringLiteral("无此供应商")
        << QStringLiteral("h_je") << lines.arg(QStringLiteral("jxc_cg_rk"), QStringLiteral("zl_qy_gys")) << 0;
    // The document table lists receipts and returns, approved or not.
    const QString docs = QStringLiteral(
        "select count(*), coalesce(sum(T.h_je),0), count(distinct T.kid) from (select Z.dh, Z.h_je, Z.kid from jxc_cg_rk_zhu Z "
        "where Z.rq>=? and Z.rq<=? union all select Z.dh, -Z.h_je, Z.kid from jxc_cg_th_zhu Z where Z.rq>=? and Z.rq<=?) T "
        "join zl_qy_gys K on K.autoid=T.kid where K.caption like ? and K.caption like ?");
    // This SQL has six question marks, two dates for the receipts, two for the returns and two for
    // the text. The caption is compared twice just to take both text binds.
    QTest::newRow("purchase document table, a part of suppliers' names")
        << QStringLiteral("Tfrm_jxc_cg_zhu_rep") << QStringLiteral("combox_kid") << QStringLiteral("上海")
        << QStringLiteral("h_je") << docs << 2;
    // The stock reports list every warehouse: one of a branch, typed at the head office.
    QTest::newRow("current stock, a branch's warehouse")
        << QStringLiteral("Tfrm_jxc_kucunrep") << QStringLiteral("combox_ckid") << QStringLiteral("东城门市仓")
        << QStringLiteral("kc_sl")
        << QStringLiteral("select count(*), coalesce(sum(S.kc_sl),0), count(distinct C.autoid) from jxc_kucun_hz S "
                          "join zl_ck C on C.autoid=S.ckid join zl_hp H on H.autoid=S.hid "
                          "left join zl_h_kind KD on KD.autoid=H.h_kindid where (S.kc_sl>0.0000001 or S.kc_sl<-0.0000001) "
                          "and length(KD.code)>=4 and ? <> '' and ? <> '' and C.name like ? and C.name like ?")
        << 1;
}

void TestReportsFigures::typedTextFindsEveryHolder()
{
    QFETCH(QString, cls);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QFETCH(int, holders);
    // Opened as a plain QWidget because the rows name windows of two different classes. That is
    // why the controls are looked up by their object names.
    QWidget *w = show_form<QWidget>(cls, frm_main);
    QVERIFY(w);
    QCoreApplication::processEvents();
    // Windows without a period, such as current stock, simply have no such fields and are passed
    // over.
    for (const char *name : { "dtp_begrq", "dtp_endrq" })
        if (auto *d = w->findChild<DateEdit *>(QString::fromLatin1(name)))
            type_date(d, QByteArray(name) == "dtp_begrq" ? m_first : m_last);
    auto *c = w->findChild<QComboBox *>(box);
    QVERIFY(c);
    // A text equal to an entry could be taken as a picked entry and would not test the
    // containment. The row with one holder is exempt from this, as it types a whole warehouse
    // name.
    QVERIFY2(c->findText(text) < 0 || holders == 1, "the text is a part, not an entry of the list");
    c->lineEdit()->setFocus();
    type_text(c->lineEdit(), text);
    // Leaving the box is the moment at which it could swap the typed text for an entry, so the
    // text is checked after the Tab and before the query.
    QTest::keyClick(c->lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(c->currentText(), text); // kept as typed, not replaced by an entry
    auto *select = w->findChild<QToolButton *>(QStringLiteral("tb_select"));
    QVERIFY(select);
    QTest::mouseClick(select, Qt::LeftButton);
    QCoreApplication::processEvents();
    // RepForm and FixedRep each have a dataset() of their own, so the cast finds out which of the
    // two was opened.
    db::Dataset *ds = qobject_cast<RepForm *>(w) ? qobject_cast<RepForm *>(w)->dataset() : qobject_cast<FixedRep *>(w)->dataset();
    QVERIFY(ds);
    ds->fetchAll();
    QVariantList binds = period();
    // Tells the two forms of the SQL apart by their question marks: four need the period once, six
    // need it twice, before the two text binds.
    if (expected.count(QLatin1Char('?')) == 6)
        binds += period();
    const QString like = QLatin1Char('%') + text + QLatin1Char('%');
    binds << like << like;
    QSqlQuery q = DM->adoc_main.exec(expected, binds);
    QVERIFY(q.next());
    const int rows = q.value(0).toInt(), holding = q.value(2).toInt();
    // Sums are compared as whole ten-thousandths, 12.3456 as 123456, so that adding many doubles
    // cannot leave a tiny difference.
    const qint64 sum = qRound64(q.value(1).toDouble() * 10000);
    // Ends the statement before the database is used again.
    q.finish();
    QVERIFY2(holding >= holders, qPrintable(QStringLiteral("%1 records hold “%2”").arg(holding).arg(text)));
    qint64 shown = 0;
    for (int r = 0; r < ds->rowCount(); ++r)
        shown += qRound64(ds->value(r, amount).toDouble() * 10000);
    // Rows and sum are compared together: equal counts with another sum would mean that different
    // rows were found.
    QVERIFY2(ds->rowCount() == rows && shown == sum,
        qPrintable(QStringLiteral("%1 rows / %2, expected %3 / %4").arg(ds->rowCount()).arg(shown / 10000.0, 0, 'f', 4)
                       .arg(rows).arg(sum / 10000.0, 0, 'f', 4)));
    // Where holders are expected they need documents as well, or the comparison was between two
    // empty results.
    if (holders > 0)
        QVERIFY(rows > 0);
}

// 销售利润报表 in each of 综合, 销售 and 退货, for both report types: the
// footer's 数量, 金额, 成本 and 利润 equal our own sums over the approved
// shipments (cost: their draws) and returns (cost: the batches they made),
// returns negative; every row's profit is its amount less its cost.
void TestReportsFigures::profitReportAddsUpInEveryMode_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("unnamed"); // the returns statement stored without column names
    for (const char *type : { "明细表", "货品汇总表" }) {
        // Four rows for each report type: the three modes with the statement as installed, and 退货
        // once more with the column names taken out.
        for (const char *mode : { "综合", "销售", "退货" })
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(type), QString::fromUtf8(mode))))
                << QString::fromUtf8(type) << QString::fromUtf8(mode) << false;
        // As account sets made earlier store it.
        QTest::newRow(qPrintable(QStringLiteral("%1 退货, stored unnamed").arg(QString::fromUtf8(type))))
            << QString::fromUtf8(type) << QStringLiteral("退货") << true;
    }
}

void TestReportsFigures::profitReportAddsUpInEveryMode()
{
    QFETCH(QString, type);
    QFETCH(QString, mode);
    QFETCH(bool, unnamed);
    QString storedTh;
    if (unnamed) {
        // The statement is kept as it was found, so that it can be put back whatever the test does
        // with it.
        storedTh = query_value(QStringLiteral("select sqlstr_th as zhi from jxc_xs_lrrep_set where rep=?"), { type });
        QString bare = storedTh;
        // The space before the name matters: it matches an alias like "... h_je," but not the
        // column in "M.h_je,", which has a dot in front.
        for (const char *alias : { " h_sl,", " h_je,", " cb_je,", " lr_je," })
            bare.replace(QString::fromLatin1(alias), QStringLiteral(","));
        // The last column is followed by "from" and not by a comma, so it needs a replacement of
        // its own.
        bare.replace(QStringLiteral(" lr_bl from"), QStringLiteral(" from"));
        // If the stored statement were written differently nothing would be replaced, and the row
        // would test the named statement a second time.
        QVERIFY(bare != storedTh);
        DM->adoc_main.exec(QStringLiteral("update jxc_xs_lrrep_set set sqlstr_th=? where rep=?"), { bare, type });
    }
    // Runs on every way out, also when a failed QVERIFY returns early; otherwise the later rows
    // would meet the stripped statement. It refers to the locals above, which are declared before
    // it and so outlive it.
    auto restore = qScopeGuard([&] {
        if (unnamed)
            DM->adoc_main.exec(QStringLiteral("update jxc_xs_lrrep_set set sqlstr_th=? where rep=?"), { storedTh, type });
    });
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_xs_lrrep"), type);
    QVERIFY(pick(w->combox_xt, mode));
    query(w);
    // Quantity, amount and cost of one side, in ten-thousandths and cents.
    const QString where = QStringLiteral(
        " join %1_zhu Z on Z.dh=M.dh join csys_wd W on W.autoid=Z.wid join zl_hp H on H.autoid=M.hid "
        "left join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=? "
        "and W.code like '1001%' and length(KD.code)>=4");
    // Gives quantity in ten-thousandths, amount and cost in cents, all with the sign they are
    // stored with. The caller decides whether they add or subtract.
    auto side = [&](const QString &doc, const QString &costTable) {
        QSqlQuery q = DM->adoc_main.exec(
            QStringLiteral("select coalesce(sum(M.h_sl),0), coalesce(sum(M.h_je),0) from %1_mx M").arg(doc)
                + where.arg(doc),
            period());
        q.next();
        const qint64 sl = qRound64(q.value(0).toDouble() * 10000), je = qRound64(q.value(1).toDouble() * 100);
        q.finish();
        // Cost: what the documents' lines drew, or what the returns brought in.
        q = DM->adoc_main.exec(QStringLiteral("select coalesce(sum(B.h_je),0) from %2 B where exists (select 1 from %1_mx M")
                                       .arg(doc, costTable)
                + where.arg(doc) + QStringLiteral(" and M.dh=B.dh and M.hid=B.hid and M.ckid=B.ckid)"),
            period());
        q.next();
        const qint64 cost = qRound64(q.value(0).toDouble() * 100);
        return std::array<qint64, 3> { sl, je, cost };
    };
    // 综合 is neither of the two names and so switches both sides on.
    const bool sales = mode != QStringLiteral("退货"), returns = mode != QStringLiteral("销售");
    std::array<qint64, 3> want { 0, 0, 0 };
    if (sales) {
        const auto s = side(QStringLiteral("jxc_xs_ck"), QStringLiteral("jxc_kucun_qu"));
        for (int i = 0; i < 3; ++i)
            want[i] += s[i];
    }
    // Returns are stored as positive numbers and count against the sales. Shipments of 10 pieces,
    // 100.00, cost 60.00 and returns of 2 pieces, 20.00, cost 12.00 make 8 pieces, 80.00 and 48.00
    // in 综合, a profit of 32.00. In 退货 alone the footer shows -2, -20.00 and -12.00.
    if (returns) {
        const auto t = side(QStringLiteral("jxc_xs_th"), QStringLiteral("jxc_kucun"));
        QVERIFY2(t[0] > 0 && t[2] > 0, "the demonstration business has approved sales returns");
        for (int i = 0; i < 3; ++i)
            want[i] -= t[i];
    }
    // Looks a column up by its field, ignoring case, and gives -1 if the grid has none.
    auto column = [&](const char *field) {
        for (int c = 0; c < w->DBGridEh1->columnCount(); ++c)
            if (w->DBGridEh1->columnFieldName(c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    const int cSl = column("h_sl"), cJe = column("h_je"), cCb = column("cb_je"), cLr = column("lr_je");
    // Asks for more than 0, which rejects the -1 of a missing column and also the first column.
    QVERIFY2(cSl > 0 && cJe > 0 && cCb > 0 && cLr > 0, "the layout finds 数量, 金额, 成本 and 利润 in the result");
    // The footer's sums may not be ready right after the query, so the check is repeated for a
    // while before it fails.
    QTRY_VERIFY(w->DBGridEh1->footerSumsReady());
    const qint64 sl = qRound64(w->DBGridEh1->footerSum(cSl) * 10000), je = qRound64(w->DBGridEh1->footerSum(cJe) * 100),
                 cb = qRound64(w->DBGridEh1->footerSum(cCb) * 100), lr = qRound64(w->DBGridEh1->footerSum(cLr) * 100);
    // The profit is not queried separately: it has to equal amount less cost, computed in whole
    // cents.
    QVERIFY2(sl == want[0] && je == want[1] && cb == want[2] && lr == want[1] - want[2],
        qPrintable(QStringLiteral("footer %1 / %2 / %3 / %4, expected %5 / %6 / %7 / %8")
                       .arg(sl / 10000.0).arg(je / 100.0, 0, 'f', 2).arg(cb / 100.0, 0, 'f', 2).arg(lr / 100.0, 0, 'f', 2)
                       .arg(want[0] / 10000.0).arg(want[1] / 100.0, 0, 'f', 2).arg(want[2] / 100.0, 0, 'f', 2)
                       .arg((want[1] - want[2]) / 100.0, 0, 'f', 2)));
    QVERIFY(w->dataset()->rowCount() > 0);
    // Looks at every seventh row (0, 7, 14 and so on), which keeps a long list quick. The totals
    // above already cover all rows.
    for (int r = 0; r < w->dataset()->rowCount(); r += 7) {
        const qint64 rowJe = qRound64(w->dataset()->value(r, QStringLiteral("h_je")).toDouble() * 100),
                     rowCb = qRound64(w->dataset()->value(r, QStringLiteral("cb_je")).toDouble() * 100),
                     rowLr = qRound64(w->dataset()->value(r, QStringLiteral("lr_je")).toDouble() * 100);
        QVERIFY2(rowLr == rowJe - rowCb, qPrintable(QString::number(r)));
        // A row's text is shown in its column, not left blank.
        QVERIFY(!w->DBGridEh1->model()->index(r, cJe).data().toString().isEmpty());
    }
}

// The payables and receivables reports (明细表) in every choice of 业务:
// what is owed and what was paid sum to our own totals over the approved
// documents of the period, from the documents' own tables.
void TestReportsFigures::ledgerAddsUpInEveryKind_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("owed"); // owed and paid: our own totals (two date binds each)
    QTest::addColumn<QString>("paid");
    // For documents with their amount in the header. %1 is the full table name, %2 the amount with
    // its sign.
    const QString header = QStringLiteral("select coalesce(sum(%2),0) from %1 Z where Z.bit_en=1 and Z.rq>=? and Z.rq<=?");
    // For settlements, whose amounts are in the lines. Here %1 is the name without _mx or _zhu,
    // and %3 the value of bit_yf that tells offsets from ordinary settlements.
    const QString lines = QStringLiteral("select coalesce(sum(%2),0) from %1_mx M join %1_zhu Z on Z.dh=M.dh "
                                         "where Z.bit_en=1 and Z.bit_yf=%3 and Z.rq>=? and Z.rq<=?");
    // The side of the ledger a kind does not touch. It gives 0 but still takes the two dates, so
    // that the test can bind all the SQL alike.
    const QString none = QStringLiteral("select 0 where ? <> '' and ? <> ''");
    struct Side
    {
        // The first three tables are full header names, while setTable is the bare name, as the
        // two SQL patterns need them.
        const char *cls, *in, *out, *advance, *offset, *settle, *inTable, *outTable, *advTable, *setTable;
    };
    // Payables and receivables mirror each other, so one loop makes the five kinds of each, ten
    // rows in all.
    for (const Side &d : { Side { "Tfrm_jxc_cg_yyrep", "采购入库", "采购退货", "预付款", "预付冲应付", "应付冲款", "jxc_cg_rk_zhu",
                               "jxc_cg_th_zhu", "jxc_cg_yf_zhu", "jxc_cg_yy" },
             Side { "Tfrm_jxc_xs_ssrep", "销售出库", "销售退货", "预收款", "预收冲应收", "应收冲款", "jxc_xs_ck_zhu",
                 "jxc_xs_th_zhu", "jxc_xs_ys_zhu", "jxc_xs_ss" } }) {
        const QString cls = QString::fromLatin1(d.cls);
        const QString settleAmount = QStringLiteral("M.fk_je+M.zk_je");
        QTest::newRow(d.in) << cls << QString::fromUtf8(d.in) << header.arg(QString::fromLatin1(d.inTable), QStringLiteral("Z.ys_je")) << none;
        // A return lowers what is owed, so its amount is expected as negative.
        QTest::newRow(d.out) << cls << QString::fromUtf8(d.out)
                             << header.arg(QString::fromLatin1(d.outTable), QStringLiteral("-Z.ys_je")) << none;
        QTest::newRow(d.advance) << cls << QString::fromUtf8(d.advance) << none
                                 << header.arg(QString::fromLatin1(d.advTable), QStringLiteral("Z.je"));
        // An offset settles a debt with money paid in advance: bit_yf is 1 and zk_je alone counts.
        // An ordinary settlement, below, has bit_yf 0 and counts what was paid together with
        // zk_je.
        QTest::newRow(d.offset) << cls << QString::fromUtf8(d.offset) << none
                                << lines.arg(QString::fromLatin1(d.setTable), QStringLiteral("M.zk_je"), QStringLiteral("1"));
        QTest::newRow(d.settle) << cls << QString::fromUtf8(d.settle) << none
                                << lines.arg(QString::fromLatin1(d.setTable), settleAmount, QStringLiteral("0"));
    }
}

void TestReportsFigures::ledgerAddsUpInEveryKind()
{
    QFETCH(QString, cls);
    QFETCH(QString, kind);
    QFETCH(QString, owed);
    QFETCH(QString, paid);
    RepForm *w = openRep(cls, QStringLiteral("明细表"));
    QVERIFY(pick(w->combox_yw_kind, kind));
    query(w);
    // The two windows have the same layout of figures but name the fields differently, which the
    // class name decides.
    const bool payables = cls.contains(QLatin1String("cg"));
    const QString owedField = payables ? QStringLiteral("je_yf") : QStringLiteral("je_ys"),
                  paidField = payables ? QStringLiteral("je_fk") : QStringLiteral("je_sk");
    qint64 shownOwed = 0, shownPaid = 0;
    for (int r = 0; r < w->dataset()->rowCount(); ++r) {
        // A row of another 业务 fails at once, even if its amounts are zero and would not show in
        // the sums.
        QCOMPARE(w->dataset()->value(r, QStringLiteral("yw_kind")).toString(), kind);
        // Rounded to cents row by row, so the total is exact in whole numbers.
        shownOwed += qRound64(w->dataset()->value(r, owedField).toDouble() * 100);
        shownPaid += qRound64(w->dataset()->value(r, paidField).toDouble() * 100);
    }
    const qint64 wantOwed = qRound64(scalar(owed, period()).toDouble() * 100),
                 wantPaid = qRound64(scalar(paid, period()).toDouble() * 100);
    QVERIFY2(w->dataset()->rowCount() > 0, qPrintable(kind));
    QVERIFY2(shownOwed == wantOwed && shownPaid == wantPaid,
        qPrintable(QStringLiteral("%1 / %2, expected %3 / %4").arg(shownOwed / 100.0, 0, 'f', 2).arg(shownPaid / 100.0, 0, 'f', 2)
                       .arg(wantOwed / 100.0, 0, 'f', 2).arg(wantPaid / 100.0, 0, 'f', 2)));
    // The footer shows the same sums.
    QTRY_VERIFY(w->DBGridEh1->footerSumsReady());
    // Compares the columns that are summed in the footer and hold one of the two amounts; the
    // other columns are passed over.
    for (int c = 0; c < w->DBGridEh1->columnCount(); ++c) {
        const QString f = w->DBGridEh1->columnFieldName(c);
        if (w->DBGridEh1->isFooterSum(c) && (f == owedField || f == paidField))
            QCOMPARE(qRound64(w->DBGridEh1->footerSum(c) * 100), f == owedField ? wantOwed : wantPaid);
    }
}

// 现金银行日记账 in every choice of 类型: money in and out sum to our own
// totals over the approved documents of the period (the money lines of the
// settlements, the lines of expenses and other income), with an account.
void TestReportsFigures::journalAddsUpInEveryKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("in");  // our own totals (two date binds each)
    QTest::addColumn<QString>("out");
    // As in the ledger test, a zero that still takes the two dates, for the direction in which a
    // kind moves no money.
    const QString none = QStringLiteral("select 0 where ? <> '' and ? <> ''");
    // The join to the accounts leaves out a document without one, as the journal lists movements
    // of an account. %2 names the header column that holds the account.
    const QString header = QStringLiteral("select coalesce(sum(Z.je),0) from %1 Z join zl_zhanghu A on A.autoid=Z.%2 "
                                          "where Z.bit_en=1 and Z.rq>=? and Z.rq<=?");
    // For documents whose amounts are in the lines; the account comes from the header. %3 is a
    // further condition and may be empty.
    const QString lines = QStringLiteral("select coalesce(sum(M.%2),0) from %1_mx M join %1_zhu Z on Z.dh=M.dh "
                                         "join zl_zhanghu A on A.autoid=Z.zhid where Z.bit_en=1%3 and Z.rq>=? and Z.rq<=?");
    // A bank document moves money between two accounts, so the same amount is expected once as
    // income through zhid_r and once as outgoing through zhid_c.
    const QString bank = header.arg(QStringLiteral("a_bank_zhu"), QStringLiteral("zhid_r"));
    // An account without a date for its opening amount is dated 2000-01-01. It counts here only if
    // the period reaches back that far.
    QTest::newRow("期初金额") << QStringLiteral("期初金额")
                          << QStringLiteral("select coalesce(sum(qc_je),0) from zl_zhanghu where qc_je<>0 and "
                                            "coalesce(qc_rq,'2000-01-01 00:00:00')>=? and coalesce(qc_rq,'2000-01-01 00:00:00')<=?")
                          << none;
    QTest::newRow("采购预付") << QStringLiteral("采购预付") << none << header.arg(QStringLiteral("jxc_cg_yf_zhu"), QStringLiteral("zhid"));
    // Only fk_je is money that moved. bit_yf=0 leaves out the offsets, which the ledger test
    // counts under 预付冲应付 and which touch no account.
    QTest::newRow("采购付款") << QStringLiteral("采购付款") << none
                          << lines.arg(QStringLiteral("jxc_cg_yy"), QStringLiteral("fk_je"), QStringLiteral(" and Z.bit_yf=0"));
    QTest::newRow("销售预收") << QStringLiteral("销售预收") << header.arg(QStringLiteral("jxc_xs_ys_zhu"), QStringLiteral("zhid")) << none;
    QTest::newRow("销售收款") << QStringLiteral("销售收款")
                          << lines.arg(QStringLiteral("jxc_xs_ss"), QStringLiteral("fk_je"), QStringLiteral(" and Z.bit_yf=0")) << none;
    QTest::newRow("现金银行") << QStringLiteral("现金银行") << bank
                          << header.arg(QStringLiteral("a_bank_zhu"), QStringLiteral("zhid_c"));
    QTest::newRow("费用开支") << QStringLiteral("费用开支") << none
                          << lines.arg(QStringLiteral("a_fykz"), QStringLiteral("je"), QString());
    QTest::newRow("其他收入") << QStringLiteral("其他收入") << lines.arg(QStringLiteral("a_qtsr"), QStringLiteral("je"), QString())
                          << none;
}

// A kind without any movement passes when our own sums are zero as well; unlike the ledger test,
// this one does not ask for rows.
void TestReportsFigures::journalAddsUpInEveryKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    auto *w = show_form<FixedRep>(QStringLiteral("Tfrm_a_rijirep"), frm_main);
    QVERIFY(w);
    QCoreApplication::processEvents();
    type_date(w->findChild<DateEdit *>(QStringLiteral("dtp_begrq")), m_first);
    type_date(w->findChild<DateEdit *>(QStringLiteral("dtp_endrq")), m_last);
    QVERIFY(pick(w->findChild<QComboBox *>(QStringLiteral("combox_yw_kind")), kind));
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QCoreApplication::processEvents();
    db::Dataset *ds = w->dataset();
    ds->fetchAll();
    qint64 shownIn = 0, shownOut = 0;
    for (int r = 0; r < ds->rowCount(); ++r) {
        // Checked row by row, because a row of another kind could cancel out in the sums.
        QCOMPARE(ds->value(r, QStringLiteral("yw_kind")).toString(), kind);
        shownIn += qRound64(ds->value(r, QStringLiteral("je_r")).toDouble() * 100);
        shownOut += qRound64(ds->value(r, QStringLiteral("je_c")).toDouble() * 100);
    }
    const qint64 wantIn = qRound64(scalar(in, period()).toDouble() * 100), wantOut = qRound64(scalar(out, period()).toDouble() * 100);
    QVERIFY2(shownIn == wantIn && shownOut == wantOut,
        qPrintable(QStringLiteral("%1 / %2, expected %3 / %4").arg(shownIn / 100.0, 0, 'f', 2).arg(shownOut / 100.0, 0, 'f', 2)
                       .arg(wantIn / 100.0, 0, 'f', 2).arg(wantOut / 100.0, 0, 'f', 2)));
}

// 采购单据表 and 销售单据表, with 未结清 and without: one row per document
// (receipts or shipments, and returns negated), amounts due and open summed
// to our own totals from the documents' headers.
void TestReportsFigures::documentTablesAddUp_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("sql"); // rows, due and open (four date binds)
    // Takes four date binds, two for each half of the union. %3 is put into both halves, so the
    // condition for open documents applies to returns as well. Approval is not asked for, as the
    // table lists unapproved documents too.
    const QString sql = QStringLiteral(
        "select count(*), coalesce(sum(T.ys),0), coalesce(sum(T.ws),0) from (select Z.ys_je ys, Z.ws_je ws from %1_zhu Z "
        "where Z.rq>=? and Z.rq<=?%3 union all select -Z.ys_je, -Z.ws_je from %2_zhu Z where Z.rq>=? and Z.rq<=?%3) T");
    for (const bool open : { false, true }) {
        // An amount that is not zero is open, whatever its sign.
        const QString cond = open ? QStringLiteral(" and Z.ws_je<>0") : QString();
        QTest::newRow(open ? "purchases, open" : "purchases")
            << "Tfrm_jxc_cg_zhu_rep" << open << sql.arg(QStringLiteral("jxc_cg_rk"), QStringLiteral("jxc_cg_th"), cond);
    }
    // The sales table has no 未结清.
    QTest::newRow("sales") << "Tfrm_jxc_xs_zhu_rep" << false << sql.arg(QStringLiteral("jxc_xs_ck"), QStringLiteral("jxc_xs_th"), QString());
}

void TestReportsFigures::documentTablesAddUp()
{
    QFETCH(QString, cls);
    QFETCH(bool, open);
    QFETCH(QString, sql);
    auto *w = show_form<FixedRep>(cls, frm_main);
    QVERIFY(w);
    QCoreApplication::processEvents();
    type_date(w->findChild<DateEdit *>(QStringLiteral("dtp_begrq")), m_first);
    type_date(w->findChild<DateEdit *>(QStringLiteral("dtp_endrq")), m_last);
    // One click ticks the box, provided it starts unticked; the comparison after it confirms the
    // state.
    if (open)
        QTest::mouseClick(w->chk_ws, Qt::LeftButton);
    // The sales window has no such box. The pointer is then null, the left side false, and the
    // row's "open" is false as well.
    QCOMPARE(w->chk_ws && w->chk_ws->isChecked(), open);
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QCoreApplication::processEvents();
    db::Dataset *ds = w->dataset();
    ds->fetchAll();
    qint64 due = 0, owed = 0;
    for (int r = 0; r < ds->rowCount(); ++r) {
        due += qRound64(ds->value(r, QStringLiteral("ys_je")).toDouble() * 100);
        owed += qRound64(ds->value(r, QStringLiteral("ws_je")).toDouble() * 100);
    }
    // The period is given twice, for the receipts or shipments and for the returns.
    QSqlQuery q = DM->adoc_main.exec(sql, period() + period());
    QVERIFY(q.next());
    const int rows = q.value(0).toInt();
    const qint64 wantDue = qRound64(q.value(1).toDouble() * 100), wantOwed = qRound64(q.value(2).toDouble() * 100);
    q.finish();
    QVERIFY(rows > 0);
    // Count and both sums have to agree: the sums alone would miss a document that appears with
    // zero amounts.
    QVERIFY2(ds->rowCount() == rows && due == wantDue && owed == wantOwed,
        qPrintable(QStringLiteral("%1 rows %2 / %3, expected %4 rows %5 / %6").arg(ds->rowCount()).arg(due / 100.0, 0, 'f', 2)
                       .arg(owed / 100.0, 0, 'f', 2).arg(rows).arg(wantDue / 100.0, 0, 'f', 2).arg(wantOwed / 100.0, 0, 'f', 2)));
}

// A second-level expense category picked at the default level finds its lines.
void TestReportsFigures::expenseSubcategoryAtDefaultLevel()
{
    // A code of 7 characters is a second-level category; its first 4 are the first level, as the
    // last check uses. It is taken from an approved expense, so there are lines to find.
    const QString code = scalar(QStringLiteral("select min(S.code) from a_fykz_mx M join zl_shzhi S on S.autoid=M.kindid "
                                               "join a_fykz_zhu Z on Z.dh=M.dh where Z.bit_en=1 and length(S.code)=7"))
                             .toString();
    QVERIFY2(!code.isEmpty(), "the demonstration business has expenses of a second-level category");
    // The list shows code and name joined without anything between them, and pick() needs the
    // entry's exact text.
    const QString item = code + scalar(QStringLiteral("select name from zl_shzhi where code=?"), { code }).toString();
    RepForm *w = openRep(QStringLiteral("Tfrm_a_fykzrep"), QStringLiteral("明细表"));
    // The empty level box is the default this test is about. With a deeper level chosen, the last
    // check would expect another code.
    QVERIFY(w->combox_jibie->currentText().isEmpty());
    QVERIFY(pick(w->combox_kindid, item));
    query(w);
    QVariantList binds = period();
    binds << QString(code + QLatin1Char('%'));
    // Compares by the start of the code, so categories below the picked one count too.
    const QVariant expected = scalar(QStringLiteral("select count(*) from a_fykz_mx M join a_fykz_zhu Z on Z.dh=M.dh "
                                                    "join zl_shzhi S on S.autoid=M.kindid where Z.bit_en=1 and Z.rq>=? "
                                                    "and Z.rq<=? and S.code like ?"),
        binds);
    QVERIFY(expected.toInt() > 0);
    QCOMPARE(w->dataset()->rowCount(), expected.toInt());
    // The rows show the category at the chosen (first) level.
    QCOMPARE(w->dataset()->value(0, QStringLiteral("kind_code")).toString(), code.left(4));
}

// 历史库存金额 as of the day before a transfer leaves the transferred goods
// out of the receiving warehouse; as of its day they count, and the change
// is what that day's documents moved there.
void TestReportsFigures::historyDatesTransferAtItsDay()
{
    // Takes the earliest approved transfer. ckid_m is the warehouse that receives the goods, ckid
    // the one that gives them.
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral(
        "select Z.rq, M.hid, M.ckid_m, H.h_code, C.name, Z.dh from jxc_kc_db_zhu Z join jxc_kc_db_mx M on M.dh=Z.dh "
        "join zl_hp H on H.autoid=M.hid join zl_ck C on C.autoid=M.ckid_m where Z.bit_en=1 order by Z.rq, M.autoid"));
    QVERIFY(q.next());
    const QDate day = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
    const int hid = q.value(1).toInt(), ck = q.value(2).toInt();
    const QString hCode = q.value(3).toString(), ckName = q.value(4).toString(), dh = q.value(5).toString();
    q.finish();
    // Stock of the goods in the receiving warehouse at the end of the given day, read from a new
    // window each time so that no earlier condition remains.
    auto stock = [&](const QDate &asOf) {
        RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunhisrep"));
        type_date(w->dtp_endrq, asOf);
        type_into(w->Edit_h_code, hCode);
        w->combox_ckid->lineEdit()->selectAll();
        type_text(w->combox_ckid->lineEdit(), ckName);
        query(w);
        double s = 0;
        // Typed conditions match by containment and could bring in similar codes or names, so just
        // the rows that equal both are added.
        for (int r = 0; r < w->dataset()->rowCount(); ++r)
            if (w->dataset()->value(r, QStringLiteral("h_code")).toString() == hCode
                && w->dataset()->value(r, QStringLiteral("ck_name")).toString() == ckName)
                s += w->dataset()->value(r, QStringLiteral("kc_sl")).toDouble();
        // Closed and deleted here, so the second call starts with a window of its own.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return s;
    };
    // The day before and the day itself: the difference is what the one day brought.
    const double before = stock(day.addDays(-1)), at = stock(day);
    // What the day's approved documents moved into and out of the warehouse.
    const QString d0 = day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
                  d1 = day.toString(Qt::ISODate) + QStringLiteral(" 23:59:59");
    // Quantity of one kind of approved document on that day, for the goods and the warehouse. The
    // column is given by name because a transfer has two warehouses.
    auto sumOf = [&](const QString &doc, const QString &ckCol, const QString &qty) {
        return scalar(QStringLiteral("select coalesce(sum(%3),0) from %1_mx M join %1_zhu Z on Z.dh=M.dh where Z.bit_en=1 "
                                     "and Z.rq>=? and Z.rq<=? and M.hid=? and M.%2=?")
                          .arg(doc, ckCol, qty),
            { d0, d1, hid, ck })
            .toDouble();
    };
    // Receipts, sales returns and incoming transfers add; shipments, purchase returns and outgoing
    // transfers subtract; stock-takings carry their own sign. With 5 in stock the day before, 10
    // transferred in and 3 shipped, delta is 7 and the report has to show 12.
    const double delta = sumOf(QStringLiteral("jxc_kc_db"), QStringLiteral("ckid_m"), QStringLiteral("M.h_sl"))
        - sumOf(QStringLiteral("jxc_kc_db"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"))
        + sumOf(QStringLiteral("jxc_cg_rk"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"))
        - sumOf(QStringLiteral("jxc_cg_th"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"))
        - sumOf(QStringLiteral("jxc_xs_ck"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"))
        + sumOf(QStringLiteral("jxc_xs_th"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"))
        + sumOf(QStringLiteral("jxc_kc_pd"), QStringLiteral("ckid"), QStringLiteral("M.h_sl"));
    // Other movements of the day could cancel the transfer out, and then a report that ignored it
    // would pass.
    QVERIFY(delta > 0);
    // Quantities are doubles here, so the comparison allows a millionth.
    QVERIFY2(qAbs(at - before - delta) < 1e-6,
        qPrintable(QStringLiteral("%1 → %2, moved %3").arg(before).arg(at).arg(delta)));
    // The in/out report lists the transfer under its own day.
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunjxcrep"));
    type_into(w->Edit_h_code, hCode);
    query(w);
    bool seen = false;
    // Looks for the transfer's number in the receiving warehouse, since the giving warehouse may
    // list the same document.
    for (int r = 0; r < w->dataset()->rowCount(); ++r)
        if (w->dataset()->value(r, QStringLiteral("dh")).toString() == dh
            && w->dataset()->value(r, QStringLiteral("ck_name")).toString() == ckName
            && w->dataset()->value(r, QStringLiteral("h_code")).toString() == hCode) {
            QCOMPARE(w->dataset()->value(r, QStringLiteral("rq")).toString().left(10), day.toString(Qt::ISODate));
            seen = true;
        }
    QVERIFY(seen);
}

void TestReportsFigures::figuresEqualIndependentSums_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sql"); // our own total over the period (two date binds) at the head outlet
    // The inner joins leave out lines whose goods have no category, in line with the category
    // level the windows apply.
    QTest::newRow("purchase receipts by goods")
        << "Tfrm_jxc_cg_rkrep" << "货品编码汇总表" << "h_je"
        << "select sum(M.h_je) from jxc_cg_rk_mx M join jxc_cg_rk_zhu Z on Z.dh=M.dh join zl_hp H on H.autoid=M.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("sales shipments by document")
        << "Tfrm_jxc_xs_ckrep" << "单据表" << "ht_je"
        << "select sum(M.ht_je) from jxc_xs_ck_mx M join jxc_xs_ck_zhu Z on Z.dh=M.dh join zl_hp H on H.autoid=M.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    // The stock is not limited to a period. With "or" between them the two dates let every dated
    // batch through and merely take up the binds. A batch's remaining value is what came in less
    // what was drawn.
    QTest::newRow("stock amount")
        << "Tfrm_jxc_kucunjerep" << "货品库存汇总" << "kc_je"
        << "select sum(B.h_je-B.h_je_c) from jxc_kucun B join zl_hp H on H.autoid=B.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where B.rq>=? or B.rq<=?";
    // The outgoing amount is read from the draws and not from the documents, again with both dates
    // letting all batches through.
    QTest::newRow("stock movements out")
        << "Tfrm_jxc_kucunjxcrep" << "库存进销存表" << "je_c"
        << "select sum(Q.h_je) from jxc_kucun_qu Q join jxc_kucun B on B.picino=Q.picino join zl_hp H on H.autoid=B.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where B.rq>=? or B.rq<=?";
    QTest::newRow("expenses")
        << "Tfrm_a_fykzrep" << "明细表" << "je"
        << "select sum(M.je) from a_fykz_mx M join a_fykz_zhu Z on Z.dh=M.dh where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    // The same total as for the single lines: grouping by category must neither lose nor repeat an
    // amount.
    QTest::newRow("expenses by category")
        << "Tfrm_a_fykzrep" << "类别汇总表" << "je"
        << "select sum(M.je) from a_fykz_mx M join a_fykz_zhu Z on Z.dh=M.dh where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("other income")
        << "Tfrm_a_qtsrrep" << "明细表" << "je"
        << "select sum(M.je) from a_qtsr_mx M join a_qtsr_zhu Z on Z.dh=M.dh where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("other income by category")
        << "Tfrm_a_qtsrrep" << "类别汇总表" << "je"
        << "select sum(M.je) from a_qtsr_mx M join a_qtsr_zhu Z on Z.dh=M.dh where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("transfers")
        << "Tfrm_jxc_kc_dbrep" << "调拨表" << "h_je"
        << "select sum(M.h_je) from jxc_kc_db_mx M join jxc_kc_db_zhu Z on Z.dh=M.dh join zl_hp H on H.autoid=M.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("transfers by goods")
        << "Tfrm_jxc_kc_dbrep" << "货品调拨汇总" << "h_sl"
        << "select sum(M.h_sl) from jxc_kc_db_mx M join jxc_kc_db_zhu Z on Z.dh=M.dh join zl_hp H on H.autoid=M.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    QTest::newRow("stock-takings")
        << "Tfrm_jxc_kc_pdrep" << "盘点表" << "h_je"
        << "select sum(M.h_je) from jxc_kc_pd_mx M join jxc_kc_pd_zhu Z on Z.dh=M.dh join zl_hp H on H.autoid=M.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where Z.bit_en=1 and Z.rq>=? and Z.rq<=?";
    // The quantity still left in the batches, the counterpart of the stock amount further up.
    QTest::newRow("stock quantity")
        << "Tfrm_jxc_kucunrep" << "货品库存汇总" << "kc_sl"
        << "select sum(B.h_sl-B.h_sl_c) from jxc_kucun B join zl_hp H on H.autoid=B.hid "
           "join zl_h_kind KD on KD.autoid=H.h_kindid where B.rq>=? or B.rq<=?";
}

void TestReportsFigures::figuresEqualIndependentSums()
{
    QFETCH(QString, cls);
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QString, sql);
    RepForm *w = openRep(cls, type);
    query(w);
    double shown = 0;
    for (int r = 0; r < w->dataset()->rowCount(); ++r)
        shown += w->dataset()->value(r, field).toDouble();
    const double expected = scalar(sql, period()).toDouble();
    // A query without rows gives null, which reads as 0 and fails here instead of matching an
    // empty report.
    QVERIFY(expected != 0);
    // The rows are added as doubles, so anything below half a cent counts as equal.
    QVERIFY2(qAbs(shown - expected) < 0.005, qPrintable(QStringLiteral("%1 != %2").arg(shown, 0, 'f', 2).arg(expected, 0, 'f', 2)));
}

// Keeps pictures of the first two pages for a person to look at, if ZQ_SCREENSHOT_DIR is set. The
// result of pdftoppm is not checked, so a test does not fail for want of it.
void TestReportsFigures::keepScreens(const QString &pdf, const QString &prefix)
{
    const QString dir = qEnvironmentVariable("ZQ_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                      QStringLiteral("-l"), QStringLiteral("2"), pdf, dir + QLatin1Char('/') + prefix });
}

// 库存进销存表 over the whole business: no text runs into another on any
// line and each footer total prints in full.
void TestReportsFigures::widestReportPrintsEveryFigure()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunjxcrep"));
    query(w);
    QVERIFY(w->dataset()->rowCount() > 0);
    const QString pdf = pdfPath(QStringLiteral("inout.pdf"));
    QVERIFY(w->exportPdf(pdf));
    const QList<Word> words = pdf_words(pdf);
    // Must come before the overlap check, which finds nothing in an empty list.
    QVERIFY(!words.isEmpty());
    const QStringList bad = overlaps(words);
    // Ten pairs are enough to see the pattern; a shifted column would list one for each row.
    QVERIFY2(bad.isEmpty(), qPrintable(bad.mid(0, 10).join(QLatin1Char('\n'))));
    // Each summed column's total, formatted as the template prints it.
    auto tpl = report::ReportTemplate::load(m_prog->dir() + QStringLiteral("/rep/") + w->templateName());
    QVERIFY(tpl);
    QStringList texts;
    // Kept as separate words, because a total counts as printed in full only if one word equals it
    // entirely; a figure that was cut would not match.
    for (const Word &wd : words)
        texts << wd.text;
    int totals = 0;
    for (const report::ReportObject &o : tpl->band(report::BandKind::Summary).objects) {
        // Accepts an object that is nothing but the sum of one field and captures the field's
        // name.
        static const QRegularExpression sumOf(QStringLiteral("^\\[SUM\\(\\[(\\w+)\\]\\)\\]$"));
        const auto m = sumOf.match(o.text);
        if (!m.hasMatch())
            continue;
        // Added up again from the dataset, so the printed total is compared with the rows and not
        // with the report engine's own sum.
        const double sum = [&] {
            double s = 0;
            for (int r = 0; r < w->dataset()->rowCount(); ++r)
                s += w->dataset()->value(r, m.captured(1)).toDouble();
            return s;
        }();
        // Goes through the template's own format, as the texts in the PDF carry its separators and
        // decimals.
        const QString printed = report::formatValue(sum, o.format);
        QVERIFY2(texts.contains(printed), qPrintable(m.captured(1) + QStringLiteral(" total ") + printed));
        ++totals;
    }
    // Makes sure the loop checked something: if the template changed its sum expressions, no total
    // would match the pattern and none would be compared.
    QCOMPARE(totals, 4);
    keepScreens(pdf, QStringLiteral("inout"));
}

// A purchase receipt whose supplier has a 40-character name, through the
// shipped template: the name prints whole and nothing overlaps.
void TestReportsFigures::longPartnerNamePrintsWhole()
{
    auto tpl = report::ReportTemplate::load(m_prog->dir() + QStringLiteral("/rep/JXC_CG_RK.frf"));
    QVERIFY(tpl);
    const QString partner = QStringLiteral("G9001-浙江省杭州市西湖区文三路华星科技大厦五金机电设备批发有限公司第三分公司华东采购部");
    // mid(6) drops the code and its hyphen, "G9001-", and leaves the name alone.
    QCOMPARE(partner.mid(6).size(), 40);
    // The fields are matched to the values of addRow() by position, so both lists have to keep the
    // same order and length.
    report::MemorySource source({ QStringLiteral("dh"), QStringLiteral("rq"), QStringLiteral("caption"),
                                    QStringLiteral("lxr"), QStringLiteral("tel"), QStringLiteral("ck_name"),
                                    QStringLiteral("h_code"), QStringLiteral("h_name"), QStringLiteral("h_xh"),
                                    QStringLiteral("jy_h_jldw"), QStringLiteral("jy_h_sl"), QStringLiteral("jy_h_dj"),
                                    QStringLiteral("zk_bl"), QStringLiteral("mx_h_je"), QStringLiteral("HT_je"),
                                    QStringLiteral("zhaiyao"), QStringLiteral("username"), QStringLiteral("shname"),
                                    QStringLiteral("fp_no"), QStringLiteral("t_name"), QStringLiteral("fk_rq") });
    // The amounts fall by 1 from row to row, so the three lines differ: i is 0, 1 and 2, which
    // takes 3 off three times the amount. The totals checked below are built the same way.
    for (int i = 0; i < 3; ++i)
        source.addRow({ QStringLiteral("CR202612310001"), QStringLiteral("2026-12-31 23:59:00"), partner,
            QStringLiteral("欧阳建国"), QStringLiteral("0571-88886666"), QStringLiteral("杭州中心仓库"),
            QStringLiteral("H00%1").arg(i), QStringLiteral("不锈钢多功能组合工具箱（专业级）"), QStringLiteral("XL-2000"),
            QStringLiteral("箱"), 12345.5, 987654.32, 100.0, 2345678.9 - i, 2744444.31 - i, QStringLiteral("年末补货"),
            QStringLiteral("系统管理员"), QStringLiteral("系统管理员"), QStringLiteral("FP2026123100000001"),
            QStringLiteral("增值税专用发票"), QStringLiteral("2027-01-31") });
    // Runs without a window or a query. The function passed along is one the template's
    // expressions may call.
    const report::PreparedReport prepared
        = report::ReportEngine(*tpl, &source, report::smallToBigFunction()).run();
    QVERIFY(prepared.ok());
    const QString pdf = pdfPath(QStringLiteral("receipt.pdf"));
    QVERIFY(report::writePdf(prepared, pdf));
    const QList<Word> words = pdf_words(pdf);
    const QStringList bad = overlaps(words);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    // The words are joined without spaces because a long name may be wrapped or split into several
    // words; the whole name is then found across the breaks.
    QString all;
    for (const Word &wd : words)
        all += wd.text;
    // Also catches a PDF that could not be read, since an empty text does not contain the name.
    QVERIFY2(all.contains(partner.mid(6)), qPrintable(all));
    // 2744444.31 × 3 − 3 = 8233329.93 and 2345678.9 × 3 − 3 = 7037033.70, each in the format of
    // its own total.
    for (const QString &figure : { report::formatValue(2744444.31 * 3 - 3, total_format(*tpl, QStringLiteral("HT_je"))),
             report::formatValue(2345678.9 * 3 - 3, total_format(*tpl, QStringLiteral("mx_h_je"))) })
        QVERIFY2(all.contains(figure), qPrintable(figure));
    keepScreens(pdf, QStringLiteral("receipt"));
}

// Creates the QApplication the windows need. The generated code included next needs just the class
// declaration, so the last test can be defined below it.
QTEST_MAIN(TestReportsFigures)
#include "tst_reports_figures.moc"

// Two workstations post a goods by 月均加权法 in turns in the open month. On
// the server the month stays marked after the last posting (another
// workstation marked it moments before): the value stored is what the draws
// met. The stock report charges the month before it reads, so it shows what
// the month's average leaves: (50 + 70 + 90) ÷ 30 = 7.00 a piece, 22 left,
// 154.00.
void TestReportsFigures::stockReportChargesMarkedMonths()
{
    db::Connection &c = DM->adoc_main;
    // A second connection to the same database plays the other workstation; each posting below
    // says which of the two it goes through.
    std::unique_ptr<db::Connection> other = m_prog->connect(c.params().database);
    c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell, h_kindid) "
              "values ('YJ01', '月均货品', '月均加权法', 0, (select min(autoid) from zl_h_kind))");
    // The posted lines, the stored value and the mark are all looked up by this id.
    const int hid = scalar("select autoid from zl_hp where h_code = 'YJ01'").toInt();
    // The earliest open month as one number, for example 2024 × 100 + 3 = 202403. Without an open
    // period min() gives null, and the current month is used.
    QString month = scalar("select min(nian * 100 + yue) from csys_qijian where bit_en = 1").toString();
    if (month.isEmpty() || month == QLatin1String("0"))
        month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    // Posts one document the way a window does: get a number, save the line, approve. The three
    // calls share a transaction on the given connection, so the other workstation sees the
    // document either complete or not at all.
    const auto post = [&](db::Connection &on, const QString &base, double qty, double price, int day) {
        // The parts of the month and the padded day make the date: 202403 and day 3 give
        // 2024-03-03 09:00:00.
        const QString rq = QStringLiteral("%1-%2-%3 09:00:00").arg(month.left(4), month.mid(4, 2)).arg(day, 2, 10, QLatin1Char('0'));
        db::Transaction t(on);
        const QString dh = on.call(base + "_zhu_dh", {1, rq, 1, 1, ""}).value(0).toString();
        const double je = qty * price;
        // The values are passed by position, so their order is that of the procedure's parameters.
        // Price and quantity go in as numbers and again as texts at the end.
        QVariantList args{dh, 1, hid, 1, 1, 1, 1, price, price, qty, je, 100, price, 0, 0, price, 0, je, "", "", "", "", "0",
                          rq, 1, "", "", "", rq, "", "", 0, 1, "", 0, "1", QString::number(price), QString::number(qty)};
        on.call(base + "_save", args);
        on.call(base + "_zhu_en", {dh, 1, rq, 0});
        t.commit();
    };
    // The first two receipts bring 50 and 70 for 20 pieces, an average of 6.00. The shipments of 3
    // and 5 pieces meet that average and take 8 × 6.00 = 48.00. The last receipt adds 90
    // afterwards, which is why the order of these five lines matters.
    post(c, "jxc_cg_rk", 10, 5, 1);
    post(c, "jxc_cg_rk", 10, 7, 2);
    post(*other, "jxc_xs_ck", 3, 12, 3);
    post(c, "jxc_xs_ck", 5, 12, 4);
    post(*other, "jxc_cg_rk", 10, 9, 5);
    // Read anew at each call, because the value is expected to change when the report runs.
    const auto stored = [&] { return scalar("select kc_je from zl_hp where autoid = ?", {hid}).toDouble(); };
    if (qgetenv("ZQ_REPORTS_FIGURES_ENGINE") == "postgres") {
        // The mark has to be there before the report opens; without it the report would have
        // nothing to charge and the test would not show what it is for.
        QVERIFY(scalar("select count(*) from jxc_kucun_yj where hid = ? and rq is not null", {hid}).toInt() > 0);
        QCOMPARE(stored(), 162.0);   // 210 less the 48.00 the shipments met
    }
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunjerep"), QStringLiteral("货品库存汇总"));
    QVERIFY(w);
    query(w);
    double shown = 0;
    // The report lists all goods, so the rows of this one are picked out by code and added,
    // however many there are.
    for (int r = 0; r < w->dataset()->rowCount(); ++r) {
        if (w->dataset()->value(r, QStringLiteral("h_code")).toString() == QLatin1String("YJ01"))
            shown += w->dataset()->value(r, QStringLiteral("kc_je")).toDouble();
    }
    // Over the whole month 210 ÷ 30 = 7.00, so the 8 shipped pieces cost 56.00 and 154.00 remain,
    // where the draws as first posted left 162.00.
    QCOMPARE(shown, 154.0);
    // The report's run has also brought the stored value to the month's average, so the list and
    // the goods record agree.
    QCOMPARE(stored(), 154.0);
    // Left as the other tests found it: the goods' stock out again.
    post(c, "jxc_xs_ck", 22, 12, 6);
}
