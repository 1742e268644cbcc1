// The report windows offscreen against the demonstration installation: every
// report type of every member runs, footers sum their columns, the current
// stock equals the stock view, conditions filter (quotes as typed), printing
// to PDF, rights, menu items, the fixed reports, the column dialog and the
// report-definition editor.
#include "RepTestSupport.h"

#include "core/TDM_JXC_KC.h"
#include "common/Decimal.h"
#include "database/Dataset.h"
#include "platform/ColumnSettingsDialog.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/SpreadsheetExport.h"
#include "purchasing/PurchasingForms.h"
#include "documents/goods/GoodsDocEditor.h"
#include "report/DatasetSource.h"
#include "report/DefaultTemplate.h"
#include "report/ReportRunner.h"
#include "reports/FixedRep.h"
#include "reports/RepForm.h"
#include "reports/RepMembers.h"
#include "reports/RepPercentDelegate.h"
#include "reports/ReportsForms.h"
#include "reports/Tfrm_rep_set.h"
#include "tools/zqsetup/DemoData.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QProcess>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using coretest::MessageLog;

namespace {

const QString kTypeMessage = QStringLiteral("请选择正确的报表类型");
const QString kQueryMessage = QStringLiteral("自定义查询条件：值或格式不对。日期格式为：0000-00-00。");

// The embedded engine's plan of the statement a report window ran, a line
// per step; empty on PostgreSQL.
QStringList sqlite_plan(RepForm *w)
{
    QStringList plan;
    if (qEnvironmentVariable("ZQ_TEST_ENGINE") == QLatin1String("postgres"))
        return plan;
    QSqlQuery p = DM->adoc_main.exec(QStringLiteral("explain query plan ") + w->lastSql(), w->lastBinds());
    while (p.next())
        plan << p.value(3).toString();
    p.finish();
    return plan;
}

void set_rights(bool on)
{
    right_add = right_edit = right_del = right_select = right_excel = right_print = right_sh = right_shf = right_sheji
        = right_colset = on;
}

// The demonstration business: twelve months up to its set-up date (pinned
// for the tests, within 2026), its opening stock on the day before them.
QDate demo_opening_day()
{
    const QDate until = zqsetup::demo_date();
    return QDate(until.year(), until.month(), 1).addMonths(-11).addDays(-1);
}

void demo_dates(QWidget *w)
{
    if (auto *b = w->findChild<DateEdit *>(QStringLiteral("dtp_begrq")))
        b->setDate(demo_opening_day());
    if (auto *e = w->findChild<DateEdit *>(QStringLiteral("dtp_endrq")))
        e->setDate(QDate(2026, 12, 31));
}

double column_sum(db::Dataset *ds, const QString &field)
{
    ds->fetchAll();
    double s = 0;
    for (int r = 0; r < ds->rowCount(); ++r)
        s += ds->value(r, field).toDouble();
    return s;
}

void on_modal(std::function<void(QDialog *)> f)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        f(d);
        if (d->isVisible())
            d->reject();
    });
    timer->start();
}

QString pdf_text(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a printout that are a field name: lower-case ASCII letters,
// digits and underscores, standing alone, that name one of `fields`.
QStringList field_names_printed(const QString &text, const QSet<QString> &fields)
{
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])[a-z][a-z0-9_]*(?![A-Za-z0-9_])"));
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (fields.contains(w) && !found.contains(w))
            found << w;
    }
    return found;
}

// The first page of a printout as a picture, for looking at
// (ZQ_SCREENSHOT_DIR, else a folder in the temporary folder).
void pdf_to_png(const QString &pdf, const QString &name)
{
    const QString dir = qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR") ? qEnvironmentVariable("ZQ_SCREENSHOT_DIR")
                                                                        : QDir::tempPath() + QStringLiteral("/report-shots");
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                      QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                      dir + QLatin1Char('/') + name });
}

} // namespace

class TestReportsWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyReportTypeRuns_data();
    void everyReportTypeRuns();
    void stockReportEqualsStockView();
    void conditionsFilterWithBoundValues();
    void typeAndCustomConditionMessages();
    void outletRestriction();
    void missingDefaultRowAndKinds();
    void tokenLevelAndBalanceForms();
    void stockRowsInKeyOrder();
    void historyEqualsReplayedMovements();
    void batchStockEqualsOpenBatches();
    void reportsShowWholeValues_data();
    void reportsShowWholeValues();
    void movementsOfAMonthEqualTheView();
    void profitReportParts();
    void printsToPdf();
    void exportsWhatTheGridShows();
    void rightsApplied();
    void menuItemsEnabled();
    void fixedReportsRun();
    void documentTablesNetReturns();
    void printoutsHeadInChinese();
    void columnDialogSavesAndReruns();
    void definitionEditor();
    void stockScreenshot();
    void stockReportOwnedByGoodsEditor();
    void conditionDatesTyped();

private:
    template <class T> T *open(const QString &cls)
    {
        auto *w = show_form<T>(cls, frm_main);
        QCoreApplication::processEvents();
        return w;
    }
    RepForm *openRep(const QString &cls)
    {
        auto *w = open<RepForm>(cls);
        if (w) {
            demo_dates(w);
            w->Action_selectExecute();
        }
        return w;
    }
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) { return DM->adoc_main.scalar(sql, binds); }
    void writeShippedFiles(RepForm *w);

    std::unique_ptr<coretest::InstalledProgram> m_prog;
    std::unique_ptr<MessageLog> m_log;
    QHash<QString, bool> m_navEnabled;
};

void TestReportsWindows::initTestCase()
{
    zqsetup::InstallOptions o;
    o.demoData = true;
    // On the engine the test runs on (testdb::on_test_engine).
    m_prog = reptest::start_reports_program(o);
    // The navigation panel's report buttons, as registration left them.
    for (const char *b :
        { "SpeedButton32", "SpeedButton33", "SpeedButton37", "SpeedButton38", "SpeedButton39", "SpeedButton40",
            "SpeedButton44", "SpeedButton41", "SpeedButton42", "SpeedButton43", "SpeedButton45", "SpeedButton46",
            "SpeedButton47", "SpeedButton34", "SpeedButton35", "SpeedButton36", "SpeedButton48", "SpeedButton49" }) {
        QToolButton *nav = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(b))
                nav = qobject_cast<QToolButton *>(w);
        m_navEnabled.insert(QLatin1String(b), nav && nav->isEnabled());
    }
}

void TestReportsWindows::cleanupTestCase()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prog.reset();
}

void TestReportsWindows::init()
{
    m_log = std::make_unique<MessageLog>();
    coretest::set_admin_context();
    cur_wcode = QStringLiteral("1001");
    cur_wd = QStringLiteral("总部");
    set_rights(true);
}

void TestReportsWindows::cleanup()
{
    FormRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_log.reset();
}

void TestReportsWindows::everyReportTypeRuns_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("hasRows");
    for (const RepDesc &s : rep_members()) {
        // The demonstration business has no cash documents.
        const bool rows = s.shape != RepShape::Cash;
        QTest::newRow(qPrintable(s.className)) << s.className << rows;
    }
}

void TestReportsWindows::everyReportTypeRuns()
{
    QFETCH(QString, cls);
    QFETCH(bool, hasRows);
    RepForm *w = openRep(cls);
    QVERIFY(w);
    QVERIFY2(m_log->texts().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
    QVERIFY(w->combox_rep->count() > 0);
    QCOMPARE(w->combox_rep->currentText(), w->desc().defaultType);
    // Every choice of the window's mode box too (综合/销售/退货, the kinds of business).
    QStringList modes { QString() };
    QComboBox *modeBox = w->combox_xt ? w->combox_xt : w->combox_yw_kind;
    for (int m = 0; modeBox && m < modeBox->count(); ++m)
        if (!modeBox->itemText(m).isEmpty())
            modes << modeBox->itemText(m);
    for (int i = 0; i < w->combox_rep->count() * modes.size(); ++i) {
        const QString mode = modes.at(i % modes.size());
        const QString type = w->combox_rep->itemText(i / modes.size()) + QLatin1Char(' ') + mode;
        w->combox_rep->setEditText(w->combox_rep->itemText(i / modes.size()));
        if (modeBox)
            modeBox->setCurrentIndex(modeBox->findText(mode));
        w->Action_selectExecute();
        QVERIFY2(m_log->texts().isEmpty(), qPrintable(type + m_log->texts().join(QLatin1Char('|'))));
        db::Dataset *ds = w->dataset();
        QVERIFY(ds->isOpen());
        ds->fetchAll();
        if (hasRows && mode.isEmpty())
            QVERIFY2(ds->rowCount() > 0, qPrintable(type));
        // Every column the layout binds is a column of the result: one it
        // looks up by a name the statement does not give shows blank.
        for (int c = 0; c < w->DBGridEh1->columnCount(); ++c)
            QVERIFY2(ds->fieldIndex(w->DBGridEh1->columnFieldName(c)) >= 0,
                qPrintable(type + QStringLiteral(": ") + w->DBGridEh1->columnFieldName(c)));
        // Footers: 合计 under column 0, each named column summed over all rows.
        QCOMPARE(w->DBGridEh1->footerText(0), QStringLiteral("合计"));
        QVERIFY(!w->sumColumns().isEmpty());
        for (int c : w->sumColumns()) {
            QVERIFY(w->DBGridEh1->isFooterSum(c));
            const double expected = column_sum(ds, w->DBGridEh1->columnFieldName(c));
            QVERIFY2(qAbs(w->DBGridEh1->footerSum(c) - expected) < 1e-6, qPrintable(type));
        }
        // The layout file exists after the first query of the type.
        QVERIFY(QFileInfo::exists(m_prog->dir() + QStringLiteral("/set/") + w->layoutName()));
        writeShippedFiles(w);
    }
}

// Titles of the shipped column layouts.
QString title_of(const QString &field)
{
    static const QHash<QString, QString> titles { { "dh", "单号" }, { "rq", "日期" }, { "k_name", "往来单位" },
        { "k_code", "单位编码" }, { "ck_name", "仓库" }, { "ckm_name", "调入仓库" }, { "hkm_name", "调入属性" },
        { "h_code", "货品编码" }, { "h_name", "货品名称" }, { "h_xh", "型号" }, { "h_color", "颜色" },
        { "h_chima", "尺码" }, { "hk_name", "属性" }, { "h_sl", "数量" }, { "h_dj", "单价" }, { "zk_bl", "折扣率" },
        { "h_je", "金额" }, { "t_je", "税额" }, { "ht_je", "价税合计" }, { "y_name", "人员" }, { "zhaiyao", "摘要" },
        { "username", "制单人" }, { "cb_je", "成本" }, { "lr_je", "利润" }, { "lr_bl", "利润率" },
        { "kc_sl", "库存数量" }, { "kc_dj", "库存单价" }, { "kc_je", "库存金额" }, { "picino", "自动批号" },
        { "h_pihao", "生产批号" }, { "yw_kind", "业务类型" }, { "sl_r", "入库数量" }, { "je_r", "入库金额" },
        { "sl_c", "出库数量" }, { "je_c", "出库金额" }, { "wd", "网点" }, { "kc_sl", "库存数量" },
        { "pd_sl", "盘点数量" }, { "zhname", "账户" }, { "fsname", "结算方式" }, { "je_yf", "应付金额" },
        { "je_fk", "付款金额" }, { "je_ys", "应收金额" }, { "je_sk", "收款金额" }, { "je_ye", "余额" },
        { "wcode", "网点编码" }, { "kind_code", "类别编码" }, { "kind_name", "类别" }, { "bmname", "部门" },
        { "sellname", "人员" }, { "je", "金额" }, { "memo", "备注" } };
    return titles.value(field, field);
}

// With ZQ_WRITE_REP_FILES set to the source tree, writes the default
// template and the column layout of each report type that ships none yet.
void write_shipped(const QString &tplName, const QString &iniName, db::Dataset *ds, DataGrid *grid,
    const QString &title, const QStringList &sumFields = {}, const QStringList &percentFields = {})
{
    const QString root = qEnvironmentVariable("ZQ_WRITE_REP_FILES");
    if (root.isEmpty())
        return;
    const QString tpl = root + QStringLiteral("/dist-files/rep/") + tplName;
    if (!tplName.isEmpty() && !QFileInfo::exists(tpl)) {
        report::DatasetSource src(ds);
        report::DefaultTemplateDesc desc = report::descFromSource(src, title);
        // Each column is titled as the window shows it and totalled where
        // the window's footer totals it, no others (no balance, price or rate).
        QHash<QString, QString> titles;
        QStringList sums = sumFields;
        for (int i = 0; i < grid->columnCount(); ++i) {
            const QString caption = grid->columnCaption(i);
            if (caption.compare(grid->columnFieldName(i), Qt::CaseInsensitive) != 0)
                titles.insert(grid->columnFieldName(i).toLower(), caption);
            if (sumFields.isEmpty() && grid->isFooterSum(i))
                sums << grid->columnFieldName(i);
        }
        for (report::DefaultColumn &c : desc.columns) {
            c.caption = titles.value(c.field.toLower(), title_of(c.field));
            c.sum = sums.contains(c.field, Qt::CaseInsensitive);
            if (c.sum)
                c.numeric = true; // also when the sample has no rows
            // A computed percentage (the grid shows it whole) prints to two decimals, not as carried.
            if (percentFields.contains(c.field, Qt::CaseInsensitive))
                c.format = QStringLiteral("0.00");
        }
        report::makeDefaultTemplate(desc).save(tpl);
    }
    const QString ini = root + QStringLiteral("/dist-files/set/") + iniName
        + (iniName.endsWith(QStringLiteral(".ini")) ? QString() : QStringLiteral(".ini"));
    if (!iniName.isEmpty() && !QFileInfo::exists(ini)) {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return;
        QString text;
        for (int i = 0; i < grid->columnCount(); ++i)
            text += QStringLiteral("[columns%1]\nFieldName=%2\nTitle=%3\nWidth=%4\nVisible=是\n\n")
                        .arg(i)
                        .arg(grid->columnFieldName(i), title_of(grid->columnFieldName(i)))
                        .arg(grid->columnFieldName(i).startsWith(QStringLiteral("h_name")) ? 160 : 90);
        f.write(text.toUtf8());
    }
}

void TestReportsWindows::writeShippedFiles(RepForm *w)
{
    QStringList sums, percents;
    for (int c : w->sumColumns())
        sums << w->DBGridEh1->columnFieldName(c);
    for (int c = 0; c < w->DBGridEh1->columnCount(); ++c)
        if (qobject_cast<RepPercentDelegate *>(w->DBGridEh1->itemDelegateForColumn(c)))
            percents << w->DBGridEh1->columnFieldName(c);
    // The report is named once when its type has the report's own name.
    const QString title = w->loadedType() == w->desc().caption ? w->desc().caption
                                                                : w->desc().caption + QStringLiteral("——") + w->loadedType();
    write_shipped(w->templateName(), w->layoutName(), w->dataset(), w->DBGridEh1, title, sums, percents);
}

void TestReportsWindows::stockReportEqualsStockView()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunrep"));
    QVERIFY(w);
    QCOMPARE(w->loadedType(), QStringLiteral("货品库存汇总"));
    db::Dataset *ds = w->dataset();
    ds->fetchAll();
    QCOMPARE(ds->rowCount(), scalar(QStringLiteral("select count(*) from vjxc_kucun_zhu")).toInt());
    QHash<QString, double> view;
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select h_code, ck_name, hk_name, kc_sl from vjxc_kucun_zhu"));
    while (q.next())
        view.insert(
            q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString(),
            q.value(3).toDouble());
    q.finish();
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QString key = ds->value(r, QStringLiteral("h_code")).toString() + QLatin1Char('/')
            + ds->value(r, QStringLiteral("ck_name")).toString() + QLatin1Char('/')
            + ds->value(r, QStringLiteral("hk_name")).toString();
        QVERIFY2(view.contains(key), qPrintable(key));
        QCOMPARE(ds->value(r, QStringLiteral("kc_sl")).toDouble(), view.value(key));
    }
    QVERIFY(
        qAbs(w->DBGridEh1->footerSum(7) - scalar(QStringLiteral("select sum(kc_sl) from vjxc_kucun_zhu")).toDouble())
        < 1e-6);
}

void TestReportsWindows::conditionsFilterWithBoundValues()
{
    // A goods name with a quote, matched as typed.
    const QString code = scalar(QStringLiteral("select h_code from vjxc_kucun_zhu order by h_code limit 1")).toString();
    const QString old = scalar(QStringLiteral("select h_name from zl_hp where h_code=?"), { code }).toString();
    DM->adoc_main.execute(
        QStringLiteral("update zl_hp set h_name=? where h_code=?"), { QStringLiteral("O'Neil 扳手"), code });
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunrep"));
    w->Edit_h_name->setText(QStringLiteral("o'neil"));
    w->Action_selectExecute();
    QVERIFY(m_log->texts().isEmpty());
    db::Dataset *ds = w->dataset();
    ds->fetchAll();
    QVERIFY(ds->rowCount() > 0);
    for (int r = 0; r < ds->rowCount(); ++r)
        QCOMPARE(ds->value(r, QStringLiteral("h_code")).toString(), code);
    QVERIFY(!w->lastSql().contains(QStringLiteral("Neil")));
    QVERIFY(w->lastBinds().contains(QStringLiteral("%o'neil%")));
    DM->adoc_main.execute(QStringLiteral("update zl_hp set h_name=? where h_code=?"), { old, code });

    // A warehouse condition narrows to that warehouse; 重录 empties it and keeps the type.
    w->Action_chongExecute();
    const QString ck = scalar(QStringLiteral("select ck_name from vjxc_kucun_zhu order by ck_name limit 1")).toString();
    w->combox_ckid->setEditText(ck);
    w->Action_selectExecute();
    ds->fetchAll();
    QCOMPARE(ds->rowCount(),
        scalar(QStringLiteral("select count(*) from vjxc_kucun_zhu where ck_name like ?"),
            { QString(QLatin1Char('%') + ck + QLatin1Char('%')) })
            .toInt());
    w->Action_chongExecute();
    QVERIFY(w->combox_ckid->currentText().isEmpty());
    QCOMPARE(w->combox_rep->currentText(), QStringLiteral("货品库存汇总"));

    // A partner picked in a sales report filters on the customer.
    RepForm *s = openRep(QStringLiteral("Tfrm_jxc_xs_ckrep"));
    const QString customer
        = scalar(QStringLiteral("select K.k_name from jxc_xs_ck_zhu Z join zl_qy_kehu K on K.autoid=Z.kid "
                                "where Z.bit_en=1 order by Z.dh limit 1"))
              .toString();
    s->combox_kid->setEditText(customer);
    s->Action_selectExecute();
    s->dataset()->fetchAll();
    QVERIFY(s->dataset()->rowCount() > 0);
    for (int r = 0; r < s->dataset()->rowCount(); ++r)
        QVERIFY(s->dataset()->value(r, QStringLiteral("k_name")).toString().contains(customer));
}

void TestReportsWindows::typeAndCustomConditionMessages()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_cg_rkrep"));
    const int rows = w->dataset()->rowCount();
    QVERIFY(rows > 0);
    // A type that exists in no enabled row of this table.
    w->combox_rep->setEditText(QStringLiteral("没有这个报表"));
    w->Action_selectExecute();
    QCOMPARE(m_log->texts(), QStringList { kTypeMessage });
    QVERIFY(w->dataset()->isOpen());
    QCOMPARE(w->dataset()->rowCount(), rows);
    m_log->clear();

    // 单价 = a text that is not a number: the query message and an empty grid.
    w->combox_rep->setEditText(QStringLiteral("明细表"));
    w->combox_link->setCurrentText(QStringLiteral("and"));
    w->combox_field->setCurrentText(QStringLiteral("单价"));
    w->combox_filter->setCurrentText(QStringLiteral("="));
    w->Edit_value->setText(QStringLiteral("abc"));
    w->Action_selectExecute();
    QCOMPARE(m_log->texts(), QStringList { kQueryMessage });
    QVERIFY(!w->dataset()->isOpen());
    m_log->clear();

    // 数量 like 1: compared unquoted with "=".
    w->combox_field->setCurrentText(QStringLiteral("数量"));
    w->combox_filter->setCurrentText(QStringLiteral("like"));
    w->Edit_value->setText(QStringLiteral("1"));
    w->Action_selectExecute();
    QVERIFY(m_log->texts().isEmpty());
    QVERIFY(w->lastSql().contains(QStringLiteral(" and M.h_sl =?")));
    w->dataset()->fetchAll();
    for (int r = 0; r < w->dataset()->rowCount(); ++r)
        QCOMPARE(w->dataset()->value(r, QStringLiteral("h_sl")).toDouble(), 1.0);

    // 五级 asks for category codes of 16 characters: the demonstration's are 4 long.
    w->Edit_value->clear();
    w->combox_jibie->setCurrentText(QStringLiteral("五级"));
    w->Action_selectExecute();
    QVERIFY(w->lastSql().contains(QStringLiteral("len(KD.code)>=16")));
    QCOMPARE(w->dataset()->rowCount(), 0);
}

void TestReportsWindows::outletRestriction()
{
    cur_wcode = QStringLiteral("1001001");
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_cg_rkrep"));
    w->combox_rep->setEditText(QStringLiteral("单据表"));
    w->Action_selectExecute();
    w->dataset()->fetchAll();
    const int expected = scalar(QStringLiteral("select count(*) from jxc_cg_rk_zhu Z join csys_wd W on W.autoid=Z.wid "
                                               "where Z.bit_en=1 and W.code like '1001001%'"))
                             .toInt();
    QVERIFY(expected > 0);
    QCOMPARE(w->dataset()->rowCount(), expected);
}

void TestReportsWindows::missingDefaultRowAndKinds()
{
    // Without an enabled 明细表 row the window opens with the message and then applies the rights.
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_threp_set set bit_en=0 where rep='明细表'"));
    set_rights(false);
    RepForm *w = open<RepForm>(QStringLiteral("Tfrm_jxc_cg_threp"));
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_threp_set set bit_en=1 where rep='明细表'"));
    QCOMPARE(m_log->texts(), QStringList { kTypeMessage });
    QVERIFY(w->lastSql().isEmpty());
    QVERIFY(!w->tb_select->isEnabled());
    QVERIFY(w->combox_rep->findText(QStringLiteral("明细表")) < 0);
    set_rights(true);
    m_log->clear();

    // A type of the transfer kind is no type of the stock-taking report.
    RepForm *pd = openRep(QStringLiteral("Tfrm_jxc_kc_pdrep"));
    QVERIFY(m_log->texts().isEmpty());
    pd->combox_rep->setEditText(QStringLiteral("调拨表"));
    pd->Action_selectExecute();
    QCOMPARE(m_log->texts(), QStringList { kTypeMessage });
    QCOMPARE(pd->combox_field->itemText(0), QString());
    QCOMPARE(pd->combox_field->count(), 7);
}

void TestReportsWindows::tokenLevelAndBalanceForms()
{
    // History: the end date reaches the stored text through its token.
    RepForm *his = openRep(QStringLiteral("Tfrm_jxc_kucunhisrep"));
    QVERIFY(his->loadedSql().contains(QStringLiteral("'2026-12-31 23:59:59'")));
    const double now = scalar(QStringLiteral("select sum(kc_sl) from vjxc_kucun_zhu")).toDouble();
    QVERIFY(qAbs(his->DBGridEh1->footerSum(5) - now) < 1e-6);
    his->dtp_endrq->setDate(demo_opening_day().addDays(-1));
    his->Action_selectExecute();
    QCOMPARE(his->dataset()->rowCount(), 0);

    // In/out: strict bounds on K.rq and the fixed ordering after everything.
    RepForm *jxc = openRep(QStringLiteral("Tfrm_jxc_kucunjxcrep"));
    QVERIFY(jxc->lastSql().contains(QStringLiteral(" and K.rq>? and K.rq<?")));
    QVERIFY(jxc->lastSql().endsWith(QStringLiteral(" order by H.h_code,K.rq,C.name,HK.name,K.dh,K.picino")));

    // Level form: every 4 of the stored text becomes the chosen code length.
    RepForm *cash = openRep(QStringLiteral("Tfrm_a_fykzrep"));
    QVERIFY(cash->loadedSql().contains(QStringLiteral("substr(X.s_code,1,4)")));
    cash->combox_jibie->setCurrentText(QStringLiteral("三级"));
    cash->Action_selectExecute();
    QVERIFY(cash->loadedSql().contains(QStringLiteral("substr(X.s_code,1,10)")));
    QVERIFY(!cash->loadedSql().contains(QLatin1Char('4')));
    QVERIFY(cash->lastBinds().contains(QStringLiteral("1001%")));

    // Balance type: no date condition; a row without grouping text gets the form's ordering.
    RepForm *pay = openRep(QStringLiteral("Tfrm_jxc_cg_yyrep"));
    QVERIFY(pay->lastSql().endsWith(QStringLiteral(" order by k_code,rq asc ")));
    QVERIFY(pay->lastSql().contains(QStringLiteral(" and rq>=? and rq<=?")));
    pay->combox_rep->setEditText(QStringLiteral("供应商余额"));
    // The box and its list show the type whole.
    QCoreApplication::processEvents();
    const int typeWidth = pay->combox_rep->fontMetrics().horizontalAdvance(QStringLiteral("供应商余额"));
    QVERIFY2(pay->combox_rep->lineEdit()->width() >= typeWidth,
        qPrintable(QStringLiteral("%1 < %2").arg(pay->combox_rep->lineEdit()->width()).arg(typeWidth)));
    QVERIFY(pay->combox_rep->view()->minimumWidth() >= typeWidth);
    pay->Action_selectExecute();
    QVERIFY(!pay->lastSql().contains(QStringLiteral(" and rq>=?")));
    QVERIFY(pay->dataset()->rowCount() > 0);
    // Owed = opening amounts and receipts less returns and prepayments of the approved documents; paid = the
    // settlements, where an offset against a prepayment counts only its discount (the prepayment
    // itself is already counted).
    const double owed
        = scalar(QStringLiteral("select coalesce(sum(qc_je),0) from zl_qy_gys")).toDouble()
        + scalar(QStringLiteral("select coalesce(sum(ys_je),0) from jxc_cg_rk_zhu where bit_en=1")).toDouble()
        - scalar(QStringLiteral("select coalesce(sum(ys_je),0) from jxc_cg_th_zhu where bit_en=1")).toDouble()
        - scalar(QStringLiteral("select coalesce(sum(je),0) from jxc_cg_yf_zhu where bit_en=1")).toDouble();
    const double paid
        = scalar(QStringLiteral("select coalesce(sum(case when Z.bit_yf=1 then M.zk_je else M.fk_je+M.zk_je end),0) "
                                "from jxc_cg_yy_mx M join jxc_cg_yy_zhu Z on Z.dh=M.dh where Z.bit_en=1"))
              .toDouble();
    QVERIFY2(qAbs(pay->DBGridEh1->footerSum(4) - (owed - paid)) < 1e-6,
        qPrintable(QStringLiteral("%1 against %2").arg(pay->DBGridEh1->footerSum(4), 0, 'f', 2).arg(owed - paid, 0, 'f', 2)));
    QVERIFY(m_log->texts().isEmpty());
}

// Both engines list the stock reports by goods code, warehouse and attribute
// (movements by goods code and date, then the same keys), whatever order the
// rows are stored in: an update moves a row to the end on PostgreSQL.
void TestReportsWindows::stockRowsInKeyOrder()
{
    DM->adoc_main.execute(QStringLiteral("update jxc_kucun_hz set kc_sl=kc_sl where hid=(select min(hid) from jxc_kucun_hz)"));
    struct Case
    {
        const char *cls;
        QStringList keys;
        bool goodsByGoods; // served goods first: no sort of the whole result
    };
    const Case cases[] = {
        { "Tfrm_jxc_kucunrep", { QStringLiteral("h_code"), QStringLiteral("ck_name"), QStringLiteral("hk_name") }, true },
        { "Tfrm_jxc_kucunjerep", { QStringLiteral("h_code"), QStringLiteral("ck_name"), QStringLiteral("hk_name") }, true },
        { "Tfrm_jxc_kucunhisrep", { QStringLiteral("h_code"), QStringLiteral("ck_name"), QStringLiteral("hk_name") }, false },
        { "Tfrm_jxc_kucunjxcrep",
            { QStringLiteral("h_code"), QStringLiteral("rq"), QStringLiteral("ck_name"), QStringLiteral("hk_name"),
                QStringLiteral("dh") },
            true },
    };
    const QString first = scalar(QStringLiteral("select min(H.h_code) from jxc_kucun_hz S join zl_hp H on H.autoid=S.hid "
                                                "where S.kc_sl>0.0000001 or S.kc_sl<-0.0000001"))
                              .toString();
    for (const Case &c : cases) {
        auto *w = open<RepForm>(QString::fromLatin1(c.cls));
        QVERIFY(w);
        demo_dates(w);
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        db::Dataset *ds = w->dataset();
        QTRY_VERIFY(ds->isOpen());
        ds->fetchAll();
        QVERIFY2(ds->rowCount() > 1, c.cls);
        auto key = [&](int r) {
            QStringList k;
            for (const QString &f : c.keys)
                k << ds->value(r, f).toString();
            return k;
        };
        if (QLatin1String(c.cls) != QLatin1String("Tfrm_jxc_kucunjxcrep"))
            QCOMPARE(ds->value(0, QStringLiteral("h_code")).toString(), first);
        for (int r = 1; r < ds->rowCount(); ++r) {
            const QStringList a = key(r - 1), b = key(r);
            bool ordered = true;
            for (int i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) {
                    ordered = a[i] < b[i];
                    break;
                }
            QVERIFY2(ordered, qPrintable(QStringLiteral("%1 row %2: %3 after %4")
                                             .arg(QLatin1String(c.cls))
                                             .arg(r)
                                             .arg(b.join(QLatin1Char('/')), a.join(QLatin1Char('/')))));
        }
        const QString plan = sqlite_plan(w).join(QLatin1Char('|'));
        if (c.goodsByGoods && !plan.isEmpty()) {
            // The goods in code order, one goods' rows sorted at a time.
            QVERIFY2(plan.contains(QLatin1String("ix_zl_hp_code")), qPrintable(plan));
            QVERIFY2(!plan.contains(QLatin1String("USE TEMP B-TREE FOR ORDER BY")), qPrintable(plan));
        }
        w->close();
    }
}

// 历史库存金额 is served from the stock totals less what moved after the day:
// each row equals the movements up to the day replayed by our own statement.
void TestReportsWindows::historyEqualsReplayedMovements()
{
    const QDate opening = demo_opening_day();
    for (const QDate &day : { opening, opening.addDays(45), opening.addDays(200), QDate(2026, 12, 31) }) {
        auto *w = open<RepForm>(QStringLiteral("Tfrm_jxc_kucunhisrep"));
        QVERIFY(w);
        w->dtp_endrq->setDate(day);
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        db::Dataset *ds = w->dataset();
        QTRY_VERIFY(ds->isOpen());
        ds->fetchAll();
        QVERIFY(w->lastSql().contains(QStringLiteral("jxc_kucun_hz S")));
        // What moved after the day is read through the date index, not by
        // walking every movement of every goods.
        if (const QStringList plan = sqlite_plan(w); !plan.isEmpty())
            QVERIFY2(plan.join(QLatin1Char('\n')).contains(QStringLiteral("USING COVERING INDEX ix_jxc_kucun_ls_rq (rq>? AND rq<?)")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        QHash<QString, QPair<double, double>> expected;
        QSqlQuery q = DM->adoc_main.exec(
            QStringLiteral("select H.h_code, C.name, HK.name, sum(M.sl_r-M.sl_c), sum(M.je_r-M.je_c) from (") + testdb::movements_from_batches()
                + QStringLiteral(") M "
                           "join zl_hp H on H.autoid=M.hid join zl_ck C on C.autoid=M.ckid join zl_hk HK on HK.autoid=M.hkid "
                           "where M.rq<=? group by H.h_code, C.name, HK.name"),
            { QString(day.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")) });
        while (q.next())
            expected.insert(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/')
                    + q.value(2).toString(),
                { q.value(3).toDouble(), q.value(4).toDouble() });
        q.finish();
        QCOMPARE(ds->rowCount(), expected.size());
        for (int r = 0; r < ds->rowCount(); ++r) {
            const QString k = ds->value(r, QStringLiteral("h_code")).toString() + QLatin1Char('/')
                + ds->value(r, QStringLiteral("ck_name")).toString() + QLatin1Char('/')
                + ds->value(r, QStringLiteral("hk_name")).toString();
            QVERIFY2(expected.contains(k), qPrintable(k));
            QVERIFY2(qAbs(ds->value(r, QStringLiteral("kc_sl")).toDouble() - expected[k].first) < 1e-6, qPrintable(k));
            QVERIFY2(qAbs(ds->value(r, QStringLiteral("kc_je")).toDouble() - expected[k].second) < 0.01, qPrintable(k));
        }
        w->close();
    }

    // A condition on a movement's own column (摘要) keeps the replay of the
    // movements: only the movements of the documents with that summary count.
    // (An approved document's summary is fixed; its movements carry the
    // summary it was approved with, so both are set here.)
    const QString dh = scalar(QStringLiteral("select min(dh) from jxc_cg_rk_zhu where bit_en=1")).toString();
    const QVariant memo = scalar(QStringLiteral("select zhaiyao from jxc_cg_rk_zhu where dh=?"), { dh });
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_rk_zhu set zhaiyao=? where dh=?"), { QStringLiteral("季度备货"), dh });
    DM->adoc_main.execute(QStringLiteral("update jxc_kucun_ls set zhaiyao=? where dh=?"), { QStringLiteral("季度备货"), dh });
    auto *w = open<RepForm>(QStringLiteral("Tfrm_jxc_kucunhisrep"));
    QVERIFY(w);
    w->dtp_endrq->setDate(QDate(2026, 12, 31));
    w->edit_h_memo->setFocus();
    for (const QChar ch : QStringLiteral("季度备货")) {
        QTest::sendKeyEvent(QTest::Press, w->edit_h_memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w->edit_h_memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    db::Dataset *ds = w->dataset();
    QTRY_VERIFY(ds->isOpen());
    ds->fetchAll();
    QVERIFY(!w->lastSql().contains(QStringLiteral("jxc_kucun_hz S")));
    const QVariant expected = scalar(QStringLiteral("select sum(h_sl) from jxc_cg_rk_mx where dh=?"), { dh });
    QVERIFY(ds->rowCount() > 0);
    double shown = 0;
    for (int r = 0; r < ds->rowCount(); ++r)
        shown += ds->value(r, QStringLiteral("kc_sl")).toDouble();
    DM->adoc_main.execute(QStringLiteral("update jxc_cg_rk_zhu set zhaiyao=? where dh=?"), { memo, dh });
    DM->adoc_main.execute(QStringLiteral("update jxc_kucun_ls set zhaiyao=? where dh=?"), { memo, dh });
    QVERIFY2(qAbs(shown - expected.toDouble()) < 1e-6, qPrintable(QStringLiteral("%1 / %2").arg(shown).arg(expected.toDouble())));
    w->close();
}

// The shipped layouts in the windows: a report type chosen by typing, queried
// over the demonstration year, shows every document number, date, batch
// number, partner and goods name whole (each value's width in the grid's
// font and the cell's margins within its column). ZQ_SCREENSHOT_DIR keeps
// a picture of each window.
void TestReportsWindows::reportsShowWholeValues_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shot");
    QTest::newRow("批次库存明细") << QStringLiteral("Tfrm_jxc_kucunrep") << QStringLiteral("批次库存明细")
                            << QStringLiteral("report-batch-stock.png");
    QTest::newRow("应付明细表") << QStringLiteral("Tfrm_jxc_cg_yyrep") << QStringLiteral("明细表")
                           << QStringLiteral("report-payable-lines.png");
    QTest::newRow("供应商余额") << QStringLiteral("Tfrm_jxc_cg_yyrep") << QStringLiteral("供应商余额")
                           << QStringLiteral("report-payable-balances.png");
    QTest::newRow("应收明细表") << QStringLiteral("Tfrm_jxc_xs_ssrep") << QStringLiteral("明细表")
                           << QStringLiteral("report-receivable-lines.png");
}

void TestReportsWindows::reportsShowWholeValues()
{
    QFETCH(QString, cls);
    QFETCH(QString, type);
    QFETCH(QString, shot);
    auto *w = open<RepForm>(cls);
    QVERIFY(w);
    demo_dates(w);
    w->combox_rep->setFocus();
    QTRY_VERIFY(w->combox_rep->lineEdit()->hasFocus());
    w->combox_rep->lineEdit()->selectAll();
    for (const QChar ch : type) {
        QTest::sendKeyEvent(QTest::Press, w->combox_rep->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w->combox_rep->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    QTRY_COMPARE(w->loadedType(), type);
    DataGrid *g = w->DBGridEh1;
    QTRY_VERIFY(g->dataset() && g->dataset()->isOpen());
    g->dataset()->fetchAll();
    QVERIFY(g->dataset()->rowCount() > 0);
    const QSet<QString> kinds { "dh", "rq", "picino", "k_name", "h_name", "ck_name", "h_code", "k_code" };
    const QFontMetrics fm(g->font());
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
    QStringList cut;
    int shown = 0;
    for (int c = 0; c < g->columnCount(); ++c) {
        if (g->isColumnHidden(c) || !kinds.contains(g->columnFieldName(c).toLower()))
            continue;
        ++shown;
        for (int r = 0; r < g->dataset()->rowCount(); ++r) {
            const QString text = g->gridModel()->text(r, c);
            if (fm.horizontalAdvance(text) + margins > g->columnWidth(c)) {
                cut << QStringLiteral("%1 \"%2\" in %3 px").arg(g->columnCaption(c), text).arg(g->columnWidth(c));
                break;
            }
        }
    }
    QVERIFY(shown >= 2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR")) {
        w->resize(1180, 560);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->resize(1200, 600);
        QCoreApplication::processEvents();
        w->grab().save(qEnvironmentVariable("ZQ_SCREENSHOT_DIR") + QLatin1Char('/') + shot);
    }
    w->close();
}

// 当前库存数量's 批次库存明细, chosen by typing it: one row per open batch
// with what remains of it, the footer their sum; the open batches are read
// from their index alone (a year's open batches lie all over the table).
void TestReportsWindows::batchStockEqualsOpenBatches()
{
    auto *w = open<RepForm>(QStringLiteral("Tfrm_jxc_kucunrep"));
    QVERIFY(w);
    w->combox_rep->setFocus();
    QTRY_VERIFY(w->combox_rep->lineEdit()->hasFocus());
    w->combox_rep->lineEdit()->selectAll();
    for (const QChar ch : QStringLiteral("批次库存明细")) {
        QTest::sendKeyEvent(QTest::Press, w->combox_rep->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w->combox_rep->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    db::Dataset *ds = w->dataset();
    QTRY_VERIFY(ds->isOpen());
    QTRY_COMPARE(w->loadedType(), QStringLiteral("批次库存明细"));
    QHash<QString, double> open;
    double total = 0;
    QSqlQuery q = DM->adoc_main.exec(QStringLiteral("select picino, h_sl - h_sl_c from jxc_kucun where h_sl > h_sl_c + 0.0000001"));
    while (q.next()) {
        open.insert(q.value(0).toString(), q.value(1).toDouble());
        total += q.value(1).toDouble();
    }
    q.finish();
    QVERIFY(open.size() > 1);
    int sumColumn = -1;
    for (int c : w->sumColumns())
        if (w->DBGridEh1->columnFieldName(c) == QLatin1String("kc_sl"))
            sumColumn = c;
    QVERIFY(sumColumn >= 0);
    QVERIFY2(qAbs(w->DBGridEh1->footerSum(sumColumn) - total) < 1e-6,
             qPrintable(QStringLiteral("%1 / %2").arg(w->DBGridEh1->footerSum(sumColumn)).arg(total)));
    ds->fetchAll();
    QCOMPARE(ds->rowCount(), open.size());
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QString picino = ds->value(r, QStringLiteral("picino")).toString();
        QVERIFY2(open.contains(picino), qPrintable(picino));
        QVERIFY2(qAbs(ds->value(r, QStringLiteral("kc_sl")).toDouble() - open.value(picino)) < 1e-6, qPrintable(picino));
    }
    if (const QStringList plan = sqlite_plan(w); !plan.isEmpty())
        QVERIFY2(plan.join(QLatin1Char('\n')).contains(QStringLiteral("SEARCH K USING COVERING INDEX ix_jxc_kucun_onhand")),
                 qPrintable(plan.join(QLatin1Char('\n'))));
    w->close();
}

// 库存进销存表 over a month, served goods first: its rows are the month's
// movements of the batches and draws (their order: stockRowsInKeyOrder).
void TestReportsWindows::movementsOfAMonthEqualTheView()
{
    const QDate from = demo_opening_day().addDays(60), to = from.addDays(30);
    auto *w = open<RepForm>(QStringLiteral("Tfrm_jxc_kucunjxcrep"));
    QVERIFY(w);
    w->dtp_begrq->setDate(from);
    w->dtp_endrq->setDate(to);
    QTest::mouseClick(w->tb_select, Qt::LeftButton);
    db::Dataset *ds = w->dataset();
    QTRY_VERIFY(ds->isOpen());
    ds->fetchAll();
    QVERIFY(w->lastSql().contains(QStringLiteral("from zl_hp H ")));
    // The embedded engine walks the goods in code order and sorts one goods'
    // movements at a time, never the whole range.
    if (const QStringList plan = sqlite_plan(w); !plan.isEmpty())
        QVERIFY2(plan.value(0).startsWith(QStringLiteral("SCAN H USING INDEX")) && !plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")),
                 qPrintable(plan.join(QLatin1Char('\n'))));
    QStringList shown, expected;
    for (int r = 0; r < ds->rowCount(); ++r) {
        QStringList f;
        for (const char *c : { "rq", "dh", "yw_kind", "h_code", "ck_name", "hk_name", "sl_r", "je_r", "sl_c", "je_c" })
            f << ds->value(r, QLatin1String(c)).toString();
        shown << f.join(QLatin1Char('|'));
    }
    QSqlQuery q = DM->adoc_main.exec(
        QStringLiteral("select M.rq, M.dh, M.yw_kind, H.h_code, C.name, HK.name, M.sl_r, M.je_r, M.sl_c, M.je_c from (")
            + testdb::movements_from_batches() + QStringLiteral(") M "
                       "join zl_hp H on H.autoid=M.hid join zl_ck C on C.autoid=M.ckid join zl_hk HK on HK.autoid=M.hkid "
                       "where M.rq>? and M.rq<?"),
        { QString(from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")),
            QString(to.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")) });
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 10; ++i)
            f << q.value(i).toString();
        expected << f.join(QLatin1Char('|'));
    }
    q.finish();
    QVERIFY(expected.size() > 10);
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    w->close();
}

void TestReportsWindows::profitReportParts()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_xs_lrrep"));
    w->dataset()->fetchAll();
    const int all = w->dataset()->rowCount();
    w->combox_xt->setCurrentText(QStringLiteral("销售"));
    w->Action_selectExecute();
    w->dataset()->fetchAll();
    const int sales = w->dataset()->rowCount();
    w->combox_xt->setCurrentText(QStringLiteral("退货"));
    w->Action_selectExecute();
    w->dataset()->fetchAll();
    const int returns = w->dataset()->rowCount();
    QVERIFY2(sales > 0 && returns > 0, qPrintable(w->lastSql()));
    QCOMPARE(sales + returns, all);
    // The profit rate shows as a whole percentage.
    QVERIFY(qobject_cast<RepPercentDelegate *>(w->DBGridEh1->itemDelegateForColumn(10)));
    QVERIFY(m_log->texts().isEmpty());
}

void TestReportsWindows::printsToPdf()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunrep"));
    const QString pdf = m_prog->dir() + QStringLiteral("/stock.pdf");
    QVERIFY(w->exportPdf(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("当前库存数量")), qPrintable(text.left(300)));
    QVERIFY(text.contains(w->dataset()->value(0, QStringLiteral("h_code")).toString()));
    if (qEnvironmentVariableIsSet("ZQ_SCREENSHOT_DIR"))
        QFile::copy(pdf, qEnvironmentVariable("ZQ_SCREENSHOT_DIR") + QStringLiteral("/reports-stock.pdf"));

    FixedRep *d = open<FixedRep>(QStringLiteral("Tfrm_jxc_cg_zhu_rep"));
    demo_dates(d);
    d->Action_select();
    const QString pdf2 = m_prog->dir() + QStringLiteral("/docs.pdf");
    QVERIFY(d->exportPdf(pdf2));
    QProcess p2;
    p2.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf2, QStringLiteral("-") });
    QVERIFY(p2.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(p2.readAllStandardOutput())
                .contains(d->dataset()->value(0, QStringLiteral("dh")).toString()));
}

// The profit report's 导出 read back: the file named to the clerk, the
// columns as wide as the window's, the profit rate a percent as the grid
// shows it (33% of 32.5625), amounts "0.00"; the records alone on the
// grid's sheet, so that a column's =SUM is the window's footer, and the
// footer row on the sheet 合计.
void TestReportsWindows::exportsWhatTheGridShows()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_xs_lrrep"));
    QVERIFY(w);
    DataGrid *g = w->DBGridEh1;
    w->dataset()->fetchAll();
    const int rows = w->dataset()->rowCount();
    QVERIFY(rows > 0);
    const QString file = m_prog->dir() + QStringLiteral("/profit.xlsx");
    QString suggested;
    spreadsheet::set_path_chooser([file, &suggested](QWidget *, const QString &s) {
        suggested = s;
        return file;
    });
    QTest::mouseClick(w->tb_excel, Qt::LeftButton);
    spreadsheet::set_path_chooser(nullptr);
    QTRY_COMPARE(m_log->texts(), QStringList { QStringLiteral("导出完成，已保存到文件：") + file });
    QVERIFY2(suggested.endsWith(QLatin1Char('/') + w->windowTitle() + QStringLiteral(".xlsx")), qPrintable(suggested));

    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "from openpyxl.utils import get_column_letter as L\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "d = ws.column_dimensions\n"
        "out = {'rows': [[c.value for c in r] for r in ws.iter_rows()],\n"
        "       'totals': [[c.value for c in r] for r in wb['合计'].iter_rows()],\n"
        "       'formats': [[c.number_format for c in r] for r in ws.iter_rows()],\n"
        "       'cols': [[d[L(i)].width, bool(d[L(i)].hidden)] for i in range(1, ws.max_column + 1)]}\n"
        "sys.stdout.write(json.dumps(out, ensure_ascii=False))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, file });
    QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    const QJsonObject book = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray sheet = book.value(QStringLiteral("rows")).toArray();
    const QJsonArray formats = book.value(QStringLiteral("formats")).toArray();
    const QJsonArray cols = book.value(QStringLiteral("cols")).toArray();
    QCOMPARE(sheet.size(), rows + 1); // titles and the rows, nothing under them
    for (int c = 0; c < g->columnCount(); ++c) {
        const QJsonArray col = cols.at(c).toArray();
        QCOMPARE(col.at(1).toBool(), g->isColumnHidden(c));
        if (!g->isColumnHidden(c)) // in digits of seven pixels, padding included
            QCOMPARE(qRound(col.at(0).toDouble() * 7), g->columnWidth(c));
    }
    int rate = -1;
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->columnFieldName(c).compare(QLatin1String("lr_bl"), Qt::CaseInsensitive) == 0)
            rate = c;
    QVERIFY(rate >= 0);
    const QJsonArray totals = book.value(QStringLiteral("totals")).toArray();
    QCOMPARE(totals.size(), 2);
    QCOMPARE(totals.at(0), sheet.at(0));
    const QJsonArray footer = totals.at(1).toArray();
    QCOMPARE(footer.at(0).toString(), QStringLiteral("合计"));
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString field = g->columnFieldName(c);
        if (c == rate) {
            for (int r = 0; r < rows; ++r) {
                const QVariant held = w->dataset()->value(r, field);
                if (held.isNull())
                    continue;
                QCOMPARE(formats.at(r + 1).toArray().at(c).toString(), QStringLiteral("00%"));
                // The rate as the grid holds it (four places), as a fraction.
                QCOMPARE(sheet.at(r + 1).toArray().at(c).toDouble(), std::round(held.toDouble() * 10000) / 10000 / 100);
            }
        } else if (g->gridModel()->columnScale(c) == kMoneyScale) {
            QCOMPARE(formats.at(1).toArray().at(c).toString(), QStringLiteral("0.00"));
        }
        if (!g->isFooterSum(c))
            continue;
        // The footer: the rows added up in ten-thousandths (a rate's as its percent).
        qint64 units = 0;
        for (int r = 0; r < rows; ++r)
            units += qRound64(w->dataset()->value(r, field).toDouble() * 10000);
        QCOMPARE(qRound64(footer.at(c).toDouble() * (c == rate ? 100 : 1) * 10000), units);
        // =SUM of the sheet's column, as the spreadsheet adds it, is the footer the window shows.
        double sum = 0;
        for (int r = 1; r < sheet.size(); ++r)
            sum += sheet.at(r).toArray().at(c).toDouble();
        const QString shown = g->footerText(c).remove(QLatin1Char('%'));
        const int decimals = shown.contains(QLatin1Char('.')) ? int(shown.size() - shown.indexOf(QLatin1Char('.')) - 1) : 0;
        QCOMPARE(QString::number(sum * (c == rate ? 100 : 1), 'f', decimals), shown);
    }
}

void TestReportsWindows::rightsApplied()
{
    set_rights(false);
    RepForm *amount = open<RepForm>(QStringLiteral("Tfrm_jxc_kucunjerep"));
    for (QToolButton *b : { amount->tb_select, amount->tb_excel, amount->tb_print, amount->tb_set })
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    for (QAction *a : { amount->N_select, amount->N_excel, amount->N_print, amount->N_sheji, amount->N_colset })
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(amount->N_prive->isEnabled());
    // The first query ran all the same.
    QVERIFY(amount->dataset()->isOpen());
    // The quantity and stock-taking reports apply no right.
    for (const char *cls : { "Tfrm_jxc_kucunrep", "Tfrm_jxc_kc_pdrep" }) {
        RepForm *w = open<RepForm>(QString::fromLatin1(cls));
        QVERIFY(
            w->tb_select->isEnabled() && w->tb_print->isEnabled() && w->tb_set->isEnabled() && w->N_sheji->isEnabled());
    }
    FixedRep *bank = open<FixedRep>(QStringLiteral("Tfrm_a_bankrep"));
    QVERIFY(!bank->tb_select->isEnabled() && !bank->tb_set->isEnabled() && bank->N_prive->isEnabled());
    FixedRep *balances = open<FixedRep>(QStringLiteral("Tfrm_a_rijiyu"));
    QVERIFY(balances->tb_select->isEnabled() && balances->tb_print->isEnabled());
}

void TestReportsWindows::menuItemsEnabled()
{
    const char *items[] = { "m_910801", "m_910802", "m_910803", "m_910901", "m_910902", "m_910903", "m_910904",
        "m_920201", "m_920202", "m_920203", "m_920204", "m_920205", "m_920206", "m_910605", "m_910606", "m_910705",
        "m_910706", "m_910704", "m_910707", "m_910708", "m_910607", "m_910608" };
    for (const char *i : items) {
        QAction *a = frm_main->menuAction(QLatin1String(i));
        QVERIFY2(a && a->isEnabled(), i);
    }
    QCOMPARE(m_navEnabled.size(), 18);
    for (auto it = m_navEnabled.cbegin(); it != m_navEnabled.cend(); ++it)
        QVERIFY2(it.value(), qPrintable(it.key()));
    // The menu item writes its log row and opens the window; the hidden editor's writes none.
    const int before = coretest::log_rows(QStringLiteral("库存报表"));
    frm_main->menuAction(QStringLiteral("m_920201"))->trigger();
    QCOMPARE(coretest::log_rows(QStringLiteral("库存报表")), before + 1);
    QVERIFY(form_variable(QStringLiteral("Tfrm_jxc_kucunrep")));
    const int all = coretest::all_log_rows();
    frm_main->menuAction(QStringLiteral("m_910110"))->trigger();
    QVERIFY(form_variable(QStringLiteral("Tfrm_rep_set")));
    QCOMPARE(coretest::all_log_rows(), all);
}

void TestReportsWindows::fixedReportsRun()
{
    // The demonstration business has its own transfers and opening amounts: the checks are of
    // what one more transfer and a changed opening amount add to the figures.
    FixedRep *bank = open<FixedRep>(QStringLiteral("Tfrm_a_bankrep"));
    demo_dates(bank);
    bank->Action_select();
    bank->dataset()->fetchAll();
    const int bankRows = bank->dataset()->rowCount();
    const double bankSum = bank->DBGridEh1->footerSum(4);
    FixedRep *balances = open<FixedRep>(QStringLiteral("Tfrm_a_rijiyu"));
    balances->dtp_endrq->setDate(QDate(2026, 12, 31));
    balances->Action_select();
    balances->dataset()->fetchAll();
    const double balanceSum = balances->DBGridEh1->footerSum(1);
    const QVariant oldQcJe = scalar(QStringLiteral("select qc_je from zl_zhanghu where autoid=1"));
    const QVariant oldQcRq = scalar(QStringLiteral("select qc_rq from zl_zhanghu where autoid=1"));

    // Some cash movements: an account's opening amount and a bank transfer.
    DM->adoc_main.execute(
        QStringLiteral("update zl_zhanghu set qc_je=1000, qc_rq='2026-01-01 00:00:00' where autoid=1"));
    const int second = scalar(QStringLiteral("select count(*) from zl_zhanghu")).toInt() > 1 ? 2 : 1;
    DM->adoc_main.execute(
        QStringLiteral("insert into a_bank_zhu(dh, rq, zhaiyao, je, zhid_c, zhid_r, wid, uid, bit_en) "
                       "values ('YH-T1', '2026-02-01 10:00:00', '存款', 200, 1, ?, 1, 1, 1)"),
        { second });
    bank->Action_select();
    bank->dataset()->fetchAll();
    QCOMPARE(bank->dataset()->rowCount(), bankRows + 1);
    QVERIFY(qAbs(bank->DBGridEh1->footerSum(4) - (bankSum + 200.0)) < 1e-6);

    FixedRep *journal = open<FixedRep>(QStringLiteral("Tfrm_a_rijirep"));
    demo_dates(journal);
    journal->Action_select();
    journal->dataset()->fetchAll();
    QVERIFY(journal->dataset()->rowCount() >= 2);
    QCOMPARE(journal->dataset()->fieldCount(), 11);
    // Journal for February only: the first row of account 1 already carries its opening amount.
    journal->dtp_begrq->setDate(QDate(2026, 2, 1));
    journal->combox_yw_kind->setCurrentText(QStringLiteral("现金银行"));
    journal->Action_select();
    journal->dataset()->fetchAll();
    QVERIFY(journal->dataset()->rowCount() >= 1);
    // An opening amount without a date is listed from the earliest date a box can take.
    journal->dtp_begrq->setDate(QDate(2000, 1, 1));
    journal->combox_yw_kind->setCurrentText(QString());
    journal->Action_select();
    journal->dataset()->fetchAll();
    bool undated = false;
    for (int r = 0; r < journal->dataset()->rowCount(); ++r)
        undated = undated
            || (journal->dataset()->value(r, QStringLiteral("yw_kind")).toString() == QStringLiteral("期初金额")
                && journal->dataset()->value(r, QStringLiteral("rq")).toString().startsWith(QStringLiteral("2000-01-01")));
    QVERIFY(undated);

    write_shipped(QStringLiteral("A银行存取款报表.frf"), QStringLiteral("a_bankrep"), bank->dataset(), bank->DBGridEh1,
        QStringLiteral("银行存取款报表"));
    write_shipped(QStringLiteral("A现金银行日记账.frf"), QStringLiteral("a_rijirep"), journal->dataset(),
        journal->DBGridEh1, QStringLiteral("现金银行日记账"));

    balances->Action_select();
    write_shipped(QStringLiteral("A账户余额表.frf"), QString(), balances->dataset(), balances->DBGridEh1,
        QStringLiteral("账户余额表"));
    balances->dataset()->fetchAll();
    // A transfer between two accounts leaves the total where it was.
    QVERIFY2(qAbs(balances->DBGridEh1->footerSum(1) - (balanceSum - oldQcJe.toDouble() + 1000.0)) < 1e-6,
        qPrintable(QStringLiteral("%1 against %2 (before %3, opening %4)")
                       .arg(balances->DBGridEh1->footerSum(1), 0, 'f', 2)
                       .arg(balanceSum - oldQcJe.toDouble() + 1000.0, 0, 'f', 2)
                       .arg(balanceSum, 0, 'f', 2)
                       .arg(oldQcJe.toDouble(), 0, 'f', 2)));
    QCOMPARE(balances->DBGridEh1->columnTitle(0), QStringLiteral("账户名称"));
    QVERIFY(m_log->texts().isEmpty());
    DM->adoc_main.execute(QStringLiteral("delete from a_bank_zhu where dh='YH-T1'"));
    DM->adoc_main.execute(QStringLiteral("update zl_zhanghu set qc_je=?, qc_rq=? where autoid=1"), { oldQcJe, oldQcRq });
}

void TestReportsWindows::documentTablesNetReturns()
{
    for (const char *cls : { "Tfrm_jxc_cg_zhu_rep", "Tfrm_jxc_xs_zhu_rep" }) {
        FixedRep *w = open<FixedRep>(QString::fromLatin1(cls));
        demo_dates(w);
        w->Action_select();
        db::Dataset *ds = w->dataset();
        ds->fetchAll();
        QCOMPARE(ds->fieldCount(), 19);
        write_shipped(w->kind() == FixedRep::Kind::SalesDocs ? QStringLiteral("JXC_XS_ZHU_REP.frf")
                                                             : QStringLiteral("JXC_CG_zhu_rep.frf"),
            QString(), ds, w->DBGridEh1, w->windowTitle());
        const bool sales = w->kind() == FixedRep::Kind::SalesDocs;
        const double in = scalar(sales ? QStringLiteral("select sum(h_je) from jxc_xs_ck_zhu")
                                       : QStringLiteral("select sum(h_je) from jxc_cg_rk_zhu"))
                              .toDouble();
        const double out = scalar(sales ? QStringLiteral("select sum(h_je) from jxc_xs_th_zhu")
                                        : QStringLiteral("select sum(h_je) from jxc_cg_th_zhu"))
                               .toDouble();
        QVERIFY(out > 0);
        QVERIFY(qAbs(w->DBGridEh1->footerSum(7) - (in - out)) < 1e-6);
        QVERIFY(QFileInfo::exists(m_prog->dir()
            + (sales ? QStringLiteral("/set/jxc_xs_ck_select.ini") : QStringLiteral("/set/jxc_cg_rk_select.ini"))));
    }
    // 未结清 keeps only documents with an open amount.
    FixedRep *w = form_variable<FixedRep>(QStringLiteral("Tfrm_jxc_cg_zhu_rep"));
    w->chk_ws->setChecked(true);
    w->Action_select();
    w->dataset()->fetchAll();
    for (int r = 0; r < w->dataset()->rowCount(); ++r)
        QVERIFY(w->dataset()->value(r, QStringLiteral("ws_je")).toDouble() != 0);
    // A goods condition lists a document once however many lines match.
    w->chk_ws->setChecked(false);
    w->Edit_hp_info->setText(QStringLiteral("'"));
    w->Action_select();
    QVERIFY(m_log->texts().isEmpty());
}

void TestReportsWindows::columnDialogSavesAndReruns()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunjerep"));
    bool shown = false;
    on_modal([&](QDialog *d) {
        shown = true;
        QCOMPARE(d->objectName(), QStringLiteral("frm_jxc_kucunjerep_set"));
        auto *grid = d->findChild<QTableWidget *>();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), w->DBGridEh1->columnCount());
        grid->item(0, 1)->setText(QStringLiteral("编码|货品"));
        grid->item(2, 3)->setText(QStringLiteral("否"));
        auto *dialog = qobject_cast<ColumnSettingsDialog *>(d);
        QVERIFY(dialog && dialog->save());
    });
    w->Action_col_setExecute();
    QVERIFY(shown);
    QCOMPARE(m_log->texts(), QStringList { QStringLiteral("设置成功。") });
    QCOMPARE(w->DBGridEh1->columnTitle(0), QStringLiteral("编码|货品"));
    QVERIFY(!w->DBGridEh1->isColumnVisible(2));
}

void TestReportsWindows::definitionEditor()
{
    auto *e = open<Tfrm_rep_set>(QStringLiteral("Tfrm_rep_set"));
    QVERIFY(e);
    QCOMPARE(e->combox_table->currentText(), QStringLiteral("combox_table"));
    m_log->clear();
    e->combox_table->setEditText(QStringLiteral("jxc_xs_lrrep_set"));
    QVERIFY(m_log->texts().isEmpty());
    QVERIFY(e->DBGrid1->dataset()->fieldIndex(QStringLiteral("sqlstr_th")) >= 0);
    QCOMPARE(e->DBEdit[0]->text(), QStringLiteral("明细表"));
    // Changing rep in its edit and leaving the row writes it.
    e->DBEdit[0]->setText(QStringLiteral("明细表2"));
    emit e->DBEdit[0]->editingFinished();
    e->DBGrid1->setCurrentIndex(e->DBGrid1->model()->index(1, 1));
    QCoreApplication::processEvents();
    QCOMPARE(scalar(QStringLiteral("select count(*) from jxc_xs_lrrep_set where rep='明细表2'")).toInt(), 1);
    DM->adoc_main.execute(QStringLiteral("update jxc_xs_lrrep_set set rep='明细表' where rep='明细表2'"));
    // A name that is no table (or not a plain name) ends in the error box.
    e->combox_table->setEditText(QStringLiteral("a_qtsr"));
    QCOMPARE(m_log->messages().size(), 1);
    QCOMPARE(m_log->messages().first().icon, QStringLiteral("error"));
    e->combox_table->setEditText(QStringLiteral("zl_hp;drop table zl_hp"));
    QCOMPARE(m_log->messages().size(), 2);
    QVERIFY(scalar(QStringLiteral("select count(*) from zl_hp")).toInt() > 0);
    e->combox_table->setEditText(QStringLiteral("a_qtsrrep_set"));
    QCOMPARE(e->tableName(), QStringLiteral("a_qtsrrep_set"));
    // A row edited when the table changes: cancel stays on it with the edit,
    // yes writes it before the other table shows.
    m_log->clear();
    m_log->setAnswers(QStringLiteral("cancel,yes"));
    const QString rep = e->DBEdit[0]->text();
    e->DBMemo2->setFocus();
    QTest::keyClicks(e->DBMemo2, QStringLiteral(" order by V.rq"));
    e->combox_table->setEditText(QStringLiteral("jxc_cg_ydrep_set"));
    QCOMPARE(e->tableName(), QStringLiteral("a_qtsrrep_set"));
    QCOMPARE(e->combox_table->currentText(), QStringLiteral("a_qtsrrep_set"));
    QCOMPARE(e->DBMemo2->toPlainText(), QStringLiteral(" order by V.rq"));
    e->combox_table->setEditText(QStringLiteral("jxc_cg_ydrep_set"));
    QCOMPARE(e->tableName(), QStringLiteral("jxc_cg_ydrep_set"));
    QCOMPARE(m_log->messages().size(), 2);
    QCOMPARE(m_log->messages().first().text, QStringLiteral("a_qtsrrep_set 的当前行已修改，是否保存？"));
    QCOMPARE(scalar(QStringLiteral("select groupstr from a_qtsrrep_set where rep=?"), { rep }).toString(),
        QStringLiteral(" order by V.rq"));
    DM->adoc_main.execute(QStringLiteral("update a_qtsrrep_set set groupstr='' where rep=?"), { rep });

    // Typed by the operator: the table is opened when the name is whole, not
    // at each character; a name that is no table is said once, when he leaves the box.
    m_log->clear();
    QApplication::setActiveWindow(e->window());
    QVERIFY(QTest::qWaitForWindowActive(e->window()));
    QTest::mouseClick(e->combox_table->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(e->combox_table->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a_qtsr"));
    QVERIFY(m_log->messages().isEmpty());
    QCOMPARE(e->tableName(), QStringLiteral("jxc_cg_ydrep_set"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(m_log->messages().size(), 1);
    QCOMPARE(m_log->messages().first().icon, QStringLiteral("error"));
}

void TestReportsWindows::stockScreenshot()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_kucunrep"));
    w->resize(1100, 650);
    QCoreApplication::processEvents();
    const QString out
        = qEnvironmentVariable("ZQ_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/reports-stock.png");
    QVERIFY(w->grab().save(out));
}

void TestReportsWindows::stockReportOwnedByGoodsEditor()
{
    register_purchasing_forms();
    auto *editor = open<GoodsDocEditor>(QStringLiteral("Tfrm_jxc_cg_rk_zhu"));
    QVERIFY(editor);
    editor->Action_lk_kcExecute();
    auto *report = form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunrep"));
    QVERIFY(report);
    report->Edit_h_code->setText(QStringLiteral("H0001"));
    // Opened again from the menu: the same window, its conditions kept, no new query.
    const QString sql = report->lastSql();
    frm_main->menuAction(QStringLiteral("m_920201"))->trigger();
    QCOMPARE(form_variable<RepForm>(QStringLiteral("Tfrm_jxc_kucunrep")), report);
    QCOMPARE(report->Edit_h_code->text(), QStringLiteral("H0001"));
    QCOMPARE(report->lastSql(), sql);
    // Closing the editor closes the report.
    QPointer<RepForm> guard(report);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(!form_variable(QStringLiteral("Tfrm_jxc_cg_rk_zhu")));
    QVERIFY(guard.isNull());
    QVERIFY(!form_variable(QStringLiteral("Tfrm_jxc_kucunrep")));
    // The editor keeps its place in the registry for the other tests.
}

// Every fixed report printed to PDF over the demonstration set, and every
// shipped template of the installation printed over rows that carry its
// fields: no heading is a field name of the rows (the window's Chinese
// titles are printed), and no running balance is totalled (the journal's
// footer has the sums of 收入金额 and 支出金额 only).
void TestReportsWindows::printoutsHeadInChinese()
{
    QTemporaryDir tmp;
    // The bank report's template made to head its columns with field names
    // (as an old or designer-made template may): the window's titles print.
    const QString bankTpl = m_prog->dir() + QStringLiteral("/rep/A银行存取款报表.frf");
    const QString bankSaved = tmp.filePath(QStringLiteral("bank-saved.frf"));
    QVERIFY(QFile::copy(bankTpl, bankSaved));
    {
        auto t = report::ReportTemplate::load(bankTpl);
        QVERIFY(t);
        static const QRegularExpression cell(QStringLiteral("^\\[([a-z_0-9]+)\\]$"));
        int named = 0;
        for (report::ReportObject &h : t->band(report::BandKind::ColumnHeader).objects)
            for (const report::ReportObject &d : t->band(report::BandKind::MasterData).objects) {
                const auto m = cell.match(d.text);
                if (h.kind == report::ObjectKind::Text && m.hasMatch() && qAbs(h.rect.x() - d.rect.x()) < 0.01)
                    h.text = m.captured(1), ++named;
            }
        QVERIFY(named >= 5);
        QVERIFY(t->save(bankTpl));
    }
    for (const char *cls : { "Tfrm_a_bankrep", "Tfrm_a_rijirep", "Tfrm_a_rijiyu", "Tfrm_jxc_cg_zhu_rep", "Tfrm_jxc_xs_zhu_rep" }) {
        FixedRep *w = open<FixedRep>(QString::fromLatin1(cls));
        QVERIFY(w);
        w->Action_show(); // reads its template again
        demo_dates(w);
        w->Action_select();
        db::Dataset *ds = w->dataset();
        ds->fetchAll();
        QSet<QString> fields;
        for (const QString &f : ds->fieldNames())
            fields.insert(f.toLower());
        const QString pdf = tmp.filePath(QString::fromLatin1(cls) + QStringLiteral(".pdf"));
        QVERIFY(w->exportPdf(pdf));
        const QString text = pdf_text(pdf);
        QVERIFY2(!text.trimmed().isEmpty(), cls);
        const QStringList named = field_names_printed(text, fields);
        QVERIFY2(named.isEmpty(), qPrintable(QString::fromLatin1(cls) + QStringLiteral(": ") + named.join(QLatin1Char(' '))));
        if (QLatin1String(cls) == QLatin1String("Tfrm_a_rijirep")) {
            QVERIFY(ds->rowCount() > 1);
            QVERIFY2(text.contains(QStringLiteral("收入金额")) && text.contains(QStringLiteral("支出金额"))
                    && !text.contains(QStringLiteral("入库金额")),
                qPrintable(text.left(2000)));
            // The sums of the in and out columns are printed, the sum of the balances is not.
            double in = 0, out = 0, balances = 0;
            for (int r = 0; r < ds->rowCount(); ++r) {
                in += ds->value(r, QStringLiteral("je_r")).toDouble();
                out += ds->value(r, QStringLiteral("je_c")).toDouble();
                balances += ds->value(r, QStringLiteral("je_yu")).toDouble();
            }
            QVERIFY(text.contains(QString::number(in, 'f', 2)));
            QVERIFY(text.contains(QString::number(out, 'f', 2)));
            QVERIFY2(!text.contains(QString::number(balances, 'f', 2)), qPrintable(QString::number(balances, 'f', 2)));
            pdf_to_png(pdf, QStringLiteral("printed-journal"));
        }
        if (QLatin1String(cls) == QLatin1String("Tfrm_a_bankrep")) {
            QVERIFY2(text.contains(QStringLiteral("转出账户")) && text.contains(QStringLiteral("审核日期")), qPrintable(text.left(2000)));
            pdf_to_png(pdf, QStringLiteral("printed-bank-report"));
        }
    }
    QVERIFY(QFile::remove(bankTpl) && QFile::copy(bankSaved, bankTpl));

    // Every shipped template over two rows of its own fields: the column
    // names of the whole account set are the words no heading may be.
    QSet<QString> columns;
    const QSqlDatabase db = DM->adoc_main.qdb();
    for (const QString &t : db.tables(QSql::AllTables)) {
        const QSqlRecord rec = db.record(t);
        for (int i = 0; i < rec.count(); ++i)
            columns.insert(rec.fieldName(i).toLower());
    }
    QVERIFY(columns.contains(QStringLiteral("je_r")) && columns.contains(QStringLiteral("fp_no")));
    static const QRegularExpression expr(QStringLiteral("\\[([^\\[\\]]*)"));
    static const QRegularExpression ident(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    static const QSet<QString> words { QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("page"),
        QStringLiteral("pages"), QStringLiteral("totalpages"), QStringLiteral("date"), QStringLiteral("time"),
        QStringLiteral("line"), QStringLiteral("smalltobig") };
    const QDir rep(m_prog->dir() + QStringLiteral("/rep"));
    const QStringList files = rep.entryList({ QStringLiteral("*.frf") }, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 77);
    for (const QString &file : files) {
        const auto tpl = report::ReportTemplate::load(rep.filePath(file));
        QVERIFY2(tpl, qPrintable(file));
        QStringList fields;
        QString heading;
        for (const report::Band &b : tpl->bands())
            for (const report::ReportObject &o : b.objects) {
                for (auto m = expr.globalMatch(o.text); m.hasNext();)
                    for (auto i = ident.globalMatch(m.next().captured(1)); i.hasNext();) {
                        const QString f = i.next().captured(0);
                        if (!words.contains(f.toLower()) && !fields.contains(f))
                            fields << f;
                    }
                if (b.kind == report::BandKind::ColumnHeader)
                    heading += o.text + QLatin1Char(' ');
            }
        // A running balance or a price is never totalled.
        for (const QString &f : { QStringLiteral("je_yu"), QStringLiteral("h_dj"), QStringLiteral("jy_h_dj"),
                 QStringLiteral("kc_dj"), QStringLiteral("zk_bl"), QStringLiteral("lr_bl") })
            if (file != QStringLiteral("A账户余额表.frf")) // balances of accounts add up to the money held
                QVERIFY2(!tpl->toXml().contains(("SUM([" + f + "])").toUtf8()), qPrintable(file + QStringLiteral(": SUM ") + f));
        auto src = std::make_shared<report::MemorySource>();
        src->setFields(fields);
        src->addRow(QVariantList(fields.size(), QVariant(1)));
        src->addRow(QVariantList(fields.size(), QVariant(2)));
        report::ReportRunner runner;
        runner.setTemplate(*tpl);
        runner.setSource(src);
        runner.setUserFunction([](const report::UserFunctionCall &) -> std::optional<QVariant> { return QVariant(QStringLiteral("壹圆整")); });
        const QString pdf = tmp.filePath(QStringLiteral("tpl.pdf"));
        QVERIFY2(runner.exportPdf(pdf), qPrintable(file + m_log->texts().join(QLatin1Char('|'))));
        const QStringList named = field_names_printed(pdf_text(pdf), columns);
        QVERIFY2(named.isEmpty(), qPrintable(file + QStringLiteral(": ") + named.join(QLatin1Char(' ')) + QStringLiteral(" / ") + heading));
    }
    QVERIFY2(m_log->texts().isEmpty(), qPrintable(m_log->texts().join(QLatin1Char('|'))));
}

// The condition dates typed whole, with and without separators: the query
// follows them; an impossible date is refused naming 起始日期, the query
// does not run and the box keeps its date.
void TestReportsWindows::conditionDatesTyped()
{
    RepForm *w = openRep(QStringLiteral("Tfrm_jxc_xs_ckrep"));
    QVERIFY(w);
    w->dataset()->fetchAll();
    const int all = w->dataset()->rowCount();
    QVERIFY(all > 0);
    auto type = [](DateEdit *d, const QString &text) {
        QTest::mouseClick(d->findChild<QLineEdit *>(), Qt::LeftButton);
        QTRY_VERIFY(d->hasFocus());
        QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d, text);
        QTest::keyClick(d, Qt::Key_Return);
    };
    auto query = [w] {
        QTest::mouseClick(w->tb_select, Qt::LeftButton);
        w->dataset()->fetchAll();
        return w->dataset()->rowCount();
    };
    QApplication::setActiveWindow(w->window());
    type(w->dtp_begrq, QStringLiteral("2027-06-01"));
    type(w->dtp_endrq, QStringLiteral("20270630"));
    QCOMPARE(w->dtp_endrq->date(), QDate(2027, 6, 30));
    QCOMPARE(query(), 0);
    type(w->dtp_begrq, demo_opening_day().toString(QStringLiteral("yyyyMMdd")));
    type(w->dtp_endrq, QStringLiteral("2026-12-31"));
    QCOMPARE(query(), all);

    type(w->dtp_begrq, QStringLiteral("2026-02-29"));
    QTRY_VERIFY(!m_log->texts().isEmpty());
    QVERIFY2(m_log->texts().last().startsWith(QStringLiteral("起始日期“2026-02-29”不是有效的日期")), qPrintable(m_log->texts().last()));
    QCOMPARE(w->dtp_begrq->date(), demo_opening_day());
}

QTEST_MAIN(TestReportsWindows)
#include "tst_reports_windows.moc"
