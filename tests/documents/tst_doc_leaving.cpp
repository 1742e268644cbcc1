// What the clerk sees is what is stored, however a typed cell is left. Every
// line editor, with a saved document of one line: each column a clerk types
// (quantity, price, discount, amount) typed anew and left by Enter, Tab, a
// click on the empty grid area or on another cell, Alt+Z (增加行), Alt+S, a
// click on 保存, closing the window and Alt+O (审核). After the leave the line
// on the screen holds the arithmetic of its own figures (worked out here: base
// quantity and price from the unit's ratio, discount, amounts, tax; the
// stock-taking's difference); once stored, every figure stored is the one
// the screen shows. One window per editor serves all its cases.
#include "DocTestSupport.h"

#include "core/FormRegistry.h"
#include "documents/goods/CashSettleDialog.h"
#include "platform/Mnemonics.h"
#include "settlement/PrepaymentLists.h"
#include "warehouse/OpeningStock.h"

#include <QMdiSubWindow>
#include <QPushButton>

using namespace familytest;

namespace {

enum class Way { Enter, Tab, ClickEmpty, ClickCell, AltZ, AltS, ToolBar };

const QList<std::pair<Way, const char *>> kWays { { Way::Enter, "Enter" }, { Way::Tab, "Tab" },
    { Way::ClickEmpty, "a click on the empty grid area" }, { Way::ClickCell, "a click on another cell" },
    { Way::AltZ, "Alt+Z" }, { Way::AltS, "Alt+S" }, { Way::ToolBar, "a click on 保存" } };

bool is_amount(const QString &field)
{
    return field.endsWith(QLatin1String("je"), Qt::CaseInsensitive);
}

// A figure as the grid shows it.
double shown(DataGrid *g, int row, const QString &field)
{
    const int c = gridtyping::column_of(g, field);
    return c < 0 ? 0 : line_math::number(g->model()->index(row, c).data(Qt::DisplayRole).toString());
}

bool same(const QString &field, double a, double b)
{
    return std::abs(a - b) < (is_amount(field) ? 0.0051 : 0.00051);
}

// The key a command's button shows (保存[&S] → S).
QChar key_of(QAbstractButton *b)
{
    return mnemonics::keyOf(b->text());
}

void alt(QChar k)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.toUpper().unicode()), Qt::AltModifier);
}

// How a dialog's box is left: keys, or a click on the dialog's surface or on another box.
enum class BoxWay { Enter, Tab, ClickSurface, ClickBox, AltKey, ClickButton };

const QList<std::pair<BoxWay, const char *>> kBoxWays { { BoxWay::Enter, "Enter" }, { BoxWay::Tab, "Tab" },
    { BoxWay::ClickSurface, "a click on the dialog" }, { BoxWay::ClickBox, "a click on another box" },
    { BoxWay::AltKey, "the command's Alt key" }, { BoxWay::ClickButton, "a click on the command" } };

// The box's text replaced by `text`, as a clerk does: a click, select all, the keys.
void retype(QLineEdit *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(box, text);
}

// A point of the dialog's own surface, on no box or button.
QPoint surface_of(QWidget *d)
{
    for (int y = d->height() - 3; y > 0; y -= 4)
        for (int x = 3; x < d->width(); x += 8)
            if (!d->childAt(x, y))
                return { x, y };
    return {};
}

// Leaves `box` by `way`; `other` is another box, `command` the dialog's button.
void leave(QWidget *d, QLineEdit *box, BoxWay way, QWidget *other, QAbstractButton *command)
{
    switch (way) {
    case BoxWay::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case BoxWay::Tab:
        QTest::keyClick(box, Qt::Key_Tab);
        break;
    case BoxWay::ClickSurface:
        QTest::mouseClick(d, Qt::LeftButton, {}, surface_of(d));
        break;
    case BoxWay::ClickBox:
        QTest::mouseClick(other, Qt::LeftButton);
        break;
    case BoxWay::AltKey:
        mnemonics::complete(d);
        alt(mnemonics::keyOf(command->text()));
        break;
    case BoxWay::ClickButton:
        QTest::mouseClick(command, Qt::LeftButton);
        break;
    }
}

bool stores(BoxWay way)
{
    return way == BoxWay::AltKey || way == BoxWay::ClickButton;
}

} // namespace

class TestDocLeaving : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void typedCellReachesItsLineHoweverLeft_data();
    void typedCellReachesItsLineHoweverLeft();
    void openingStockDerivesHoweverLeft();
    void cashDialogDerivesHoweverLeft_data();
    void cashDialogDerivesHoweverLeft();
    void prepaymentTakesTheTypedAmount_data();
    void prepaymentTakesTheTypedAmount();
    void keysOfDisabledCommandsDoNothing();

private:
    // The kind of the editor under test, and its figures.
    struct Kind
    {
        QString cls;
        QStringList typed;   // the fields a clerk types
        QStringList derived; // the fields the line computes from them
        bool counting = false;
        double ratio = 1;
    };
    // The line's derived figures from the screen's own, by this test's arithmetic.
    QHash<QString, double> expected(const Kind &k, DataGrid *g) const;
    // Where the line on the screen and its arithmetic part: empty when they agree.
    QString lineFaults(const Kind &k, DataGrid *g) const;
    // Where what is stored and what the screen shows part.
    QString storedFaults(const Kind &k, LineDocumentEditor *e) const;
    LineDocumentEditor *reopen(const QString &cls, const QString &dh) const;

    DocCase m_case;
};

void TestDocLeaving::initTestCase()
{
    m_case.start(500);
}

void TestDocLeaving::cleanupTestCase()
{
    m_case.stop();
}

void TestDocLeaving::cleanup()
{
    close_windows();
    set_full_rights();
}

QHash<QString, double> TestDocLeaving::expected(const Kind &k, DataGrid *g) const
{
    auto s = [g](const char *f) { return shown(g, 0, QString::fromLatin1(f)); };
    QHash<QString, double> x;
    if (k.counting) {
        x[QStringLiteral("h_sl")] = s("pd_sl") - s("kc_sl");
        x[QStringLiteral("h_je")] = (s("pd_sl") - s("kc_sl")) * s("h_dj");
        return x;
    }
    if (k.derived.isEmpty())
        return x;
    const double q = s("jy_h_sl"), p = s("jy_h_dj"), zk = s("zk_bl") / 100, t = s("T_lv");
    const double sl = q * k.ratio, dj = p / k.ratio;
    x[QStringLiteral("h_sl")] = sl;
    x[QStringLiteral("h_dj")] = dj;
    x[QStringLiteral("h_je")] = zk * sl * dj;
    x[QStringLiteral("zk_dj")] = zk * dj;
    x[QStringLiteral("zk_je")] = (1 - zk) * dj * sl;
    x[QStringLiteral("t_dj")] = dj * zk * (1 + t);
    x[QStringLiteral("t_je")] = dj * sl * zk * t;
    x[QStringLiteral("HT_je")] = dj * sl * zk * (1 + t);
    return x;
}

QString TestDocLeaving::lineFaults(const Kind &k, DataGrid *g) const
{
    QStringList out;
    const QHash<QString, double> x = expected(k, g);
    for (auto it = x.cbegin(); it != x.cend(); ++it)
        if (gridtyping::column_of(g, it.key()) >= 0 && !same(it.key(), shown(g, 0, it.key()), it.value()))
            out << QStringLiteral("%1 shows %2, its arithmetic %3").arg(it.key()).arg(shown(g, 0, it.key())).arg(it.value());
    return out.join(QStringLiteral("; "));
}

QString TestDocLeaving::storedFaults(const Kind &k, LineDocumentEditor *e) const
{
    db::Dataset rows;
    rows.setConnection(&m_case.p->c());
    rows.open(QStringLiteral("select * from %1 where dh=? order by autoid").arg(e->document().lines()),
        { e->edit_dh->text() });
    if (rows.rowCount() != 1)
        return QStringLiteral("%1 lines stored").arg(rows.rowCount());
    QStringList out;
    for (const QString &f : k.typed + k.derived) {
        if (rows.fieldIndex(f) < 0 || gridtyping::column_of(e->DBGridEh1, f) < 0)
            continue;
        const double stored = rows.value(0, f).toDouble(), screen = shown(e->DBGridEh1, 0, f);
        if (!same(f, stored, screen))
            out << QStringLiteral("%1 stored %2, shown %3").arg(f).arg(stored).arg(screen);
    }
    return out.join(QStringLiteral("; "));
}

LineDocumentEditor *TestDocLeaving::reopen(const QString &cls, const QString &dh) const
{
    auto *e = open_from_menu<LineDocumentEditor>(QLatin1String(document_window(cls).menu), cls);
    if (!e)
        return nullptr;
    e->Action_addExecute();
    e->edit_dh->setText(dh);
    e->Action_showExecute();
    return e;
}

void TestDocLeaving::typedCellReachesItsLineHoweverLeft_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock && !w.header)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

void TestDocLeaving::typedCellReachesItsLineHoweverLeft()
{
    QFETCH(QString, cls);
    LineDocumentEditor *e = open_from_menu<LineDocumentEditor>(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(e);
    const QString dh = save_document(*m_case.p, e, cls, 1);
    QVERIFY2(!dh.isEmpty(), qPrintable(e->Panel_err->text()));

    Kind k;
    k.cls = cls;
    if (qobject_cast<GoodsDocEditor *>(e) || cls == QLatin1String("Tfrm_jxc_kc_db_zhu")) {
        k.typed = QStringList { QStringLiteral("jy_h_sl"), QStringLiteral("jy_h_dj"), QStringLiteral("zk_bl") };
        k.derived = QStringList { QStringLiteral("h_sl"), QStringLiteral("h_dj"), QStringLiteral("h_je"), QStringLiteral("zk_dj"),
            QStringLiteral("zk_je"), QStringLiteral("t_dj"), QStringLiteral("t_je"), QStringLiteral("HT_je") };
        k.ratio = line_math::number(m_case.p->scalar(QStringLiteral(
            "select coalesce((select HJ.bv from zl_hp_hj HJ join zl_hp H on HJ.hid=H.autoid join zl_h_jldw J on "
            "HJ.hjid=J.autoid where H.h_code='A001' and J.name=?), 1)"), { e->lines()->value(0, QStringLiteral("jy_h_jldw")) })
                                      .toString(), 1);
    } else if (cls == QLatin1String("Tfrm_jxc_kc_pd_zhu")) {
        k.counting = true;
        k.typed = QStringList { QStringLiteral("pd_sl"), QStringLiteral("h_dj") };
        k.derived = QStringList { QStringLiteral("h_sl"), QStringLiteral("h_je") };
    } else if (qobject_cast<SettlementEditor *>(e)) {
        k.typed = QStringList { QStringLiteral("zk_je"), QStringLiteral("fk_je") };
    } else {
        k.typed = QStringList { QStringLiteral("je") };
    }
    DataGrid *g = e->DBGridEh1;
    // The cells a clerk types that this editor shows and takes typing in.
    QStringList typed;
    for (const QString &f : std::as_const(k.typed)) {
        const int c = gridtyping::column_of(g, f);
        if (c >= 0 && g->isColumnVisible(c) && (g->model()->index(0, c).flags() & Qt::ItemIsEditable))
            typed << f;
    }
    QVERIFY2(!typed.isEmpty(), "no column to type");
    // A cell of the line that is neither typed here nor the look-up column.
    int other = -1;
    for (int c = 1; c < g->columnCount() && other < 0; ++c)
        if (g->isColumnVisible(c) && !k.typed.contains(g->columnFieldName(c), Qt::CaseInsensitive)
            && !k.derived.contains(g->columnFieldName(c), Qt::CaseInsensitive))
            other = c;
    QVERIFY(other > 0);
    const QChar save = key_of(e->tb_save), addRow = key_of(e->tb_addrow), approve = key_of(e->tb_bit_en);
    QCOMPARE(QString(save), QStringLiteral("S"));
    QCOMPARE(QString(approve), QStringLiteral("O"));
    QVERIFY(!addRow.isNull());

    // A new figure for the field each time: quantities and prices grow, the
    // discount steps down from 100, a settlement's amounts stay within what is open.
    int step = 0;
    auto figureFor = [&](const QString &f) {
        ++step;
        if (f == QLatin1String("zk_bl"))
            return QString::number(99 - step);
        if (f == QLatin1String("zk_je"))
            return QString::number(0.25 * (step % 8 + 1));
        if (f == QLatin1String("fk_je"))
            return QString::number(1.5 + 0.25 * (step % 12));
        if (f == QLatin1String("pd_sl"))
            return QString::number(100 + step % 7 + 1);
        return QString(QString::number(2 + step % 9) + QStringLiteral(".25"));
    };
    auto typeInto = [&](const QString &f, const QString &text) {
        QVERIFY(gridtyping::select_cell(g, 0, gridtyping::column_of(g, f)));
        QVERIFY(gridtyping::type_in_current_cell(g, text));
    };
    auto checkStored = [&](const QString &where) {
        const QString faults = storedFaults(k, e);
        QVERIFY2(faults.isEmpty(), qPrintable(where + QStringLiteral(": ") + faults));
    };

    for (const QString &f : std::as_const(typed)) {
        for (const auto &[way, wayName] : kWays) {
            const QString where = QStringLiteral("%1 typed, left by %2").arg(f, QLatin1String(wayName));
            const QString text = figureFor(f);
            typeInto(f, text);
            m_case.log->clear();
            e->Panel_err->clear(); // the status line tells this case's save alone
            switch (way) {
            case Way::Enter:
                gridtyping::press(g, Qt::Key_Return);
                break;
            case Way::Tab:
                gridtyping::press(g, Qt::Key_Tab);
                break;
            case Way::ClickEmpty: {
                const QRect last = g->visualRect(g->model()->index(g->model()->rowCount() - 1, other));
                const QPoint below(last.center().x(), last.bottom() + 2 * last.height());
                QVERIFY(!g->indexAt(below).isValid());
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, below);
                break;
            }
            case Way::ClickCell:
                QVERIFY(gridtyping::click_cell(g, 0, other));
                break;
            case Way::AltZ:
                alt(addRow);
                // The line computed, a blank line added, the current cell on it.
                QTRY_COMPARE(e->lines()->rowCount(), 2);
                QCOMPARE(g->currentIndex().row(), 1);
                QVERIFY2(lineFaults(k, g).isEmpty(), qPrintable(where + QStringLiteral(": ") + lineFaults(k, g)));
                // Escape takes the blank line back.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_COMPARE(e->lines()->rowCount(), 1);
                break;
            case Way::AltS:
                alt(save);
                break;
            case Way::ToolBar:
                QTest::mouseClick(e->tb_save, Qt::LeftButton);
                break;
            }
            auto saved = [&] {
                // A button's key clicks it a moment later, as the toolkit animates the press.
                QTRY_VERIFY2(e->Panel_err->text() == QStringLiteral("保存成功"),
                    qPrintable(where + QStringLiteral(": ") + e->Panel_err->text() + QLatin1Char(' ')
                        + m_case.log->texts().join(QLatin1Char('|'))));
            };
            if (way == Way::AltS || way == Way::ToolBar)
                saved();
            // Enter at the end of the line adds one: Escape takes it back.
            if (e->lines()->rowCount() > 1) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_COMPARE(e->lines()->rowCount(), 1);
            }
            // (Tab opens the next cell for typing, as the toolkit does.)
            if (QWidget *open = gridtyping::focused_editor(g))
                QVERIFY2(g->indexAt(open->geometry().center()).column() != gridtyping::column_of(g, f),
                    qPrintable(where + QStringLiteral(": the cell is still being typed in")));
            QVERIFY2(same(f, shown(g, 0, f), text.toDouble()),
                qPrintable(where + QStringLiteral(": shows %1").arg(shown(g, 0, f))));
            QVERIFY2(lineFaults(k, g).isEmpty(), qPrintable(where + QStringLiteral(": ") + lineFaults(k, g)));
            if (way != Way::AltS && way != Way::ToolBar) {
                gridtyping::activate(g);
                alt(save);
                saved();
            }
            checkStored(where);
        }
    }

    // A figure the cell refuses stops the command: told, the cell still
    // being typed in, nothing stored; Escape takes the typing back.
    {
        const QString f = typed.first();
        const QString sql = QStringLiteral("select %1 from %2 where dh=?").arg(f, e->document().lines());
        const double before = m_case.p->scalar(sql, { dh }).toDouble();
        typeInto(f, QStringLiteral("1x"));
        m_case.log->clear();
        e->Panel_err->clear();
        alt(save);
        QTRY_COMPARE(m_case.log->texts().size(), 1);
        QVERIFY2(m_case.log->texts().first().startsWith(g->columnCaption(gridtyping::column_of(g, f))), qPrintable(m_case.log->texts().first()));
        QVERIFY(e->Panel_err->text().isEmpty());
        QTRY_VERIFY(gridtyping::focused_editor(g));
        QCOMPARE(m_case.p->scalar(sql, { dh }).toDouble(), before);
        QTest::keyClick(gridtyping::focused_editor(g), Qt::Key_Escape);
        QTRY_VERIFY(!gridtyping::focused_editor(g));
        QVERIFY(same(f, shown(g, 0, f), before));
    }

    // Closing the window while a figure is being typed: the window goes,
    // nothing is refused, and what is stored is a whole line as it was.
    {
        const QString f = typed.first();
        const QString sql = QStringLiteral("select %1 from %2 where dh=?").arg(f, e->document().lines());
        const double before = m_case.p->scalar(sql, { dh }).toDouble();
        typeInto(f, figureFor(f));
        QPointer<LineDocumentEditor> gone = e;
        auto *sub = qobject_cast<QMdiSubWindow *>(e->parentWidget());
        QVERIFY(sub);
        sub->close();
        QTRY_VERIFY(!gone || !gone->isVisible());
        QCOMPARE(m_case.p->scalar(sql, { dh }).toDouble(), before);
        close_windows();
        e = reopen(cls, dh);
        QVERIFY(e);
        g = e->DBGridEh1;
        QVERIFY2(lineFaults(k, g).isEmpty(), qPrintable(QStringLiteral("after closing: ") + lineFaults(k, g)));
        checkStored(QStringLiteral("after closing"));
    }

    // Alt+O while a figure is being typed: the approved line is the one typed.
    const QString f = typed.last();
    const QString text = figureFor(f);
    typeInto(f, text);
    m_case.log->setAnswers(QStringLiteral("yes"));
    m_case.log->clear();
    e->Panel_err->clear();
    alt(approve);
    const QString saveFirst = QStringLiteral("数据已修改，请先保存后再审核! ");
    QTRY_VERIFY(e->Panel_err->text() == QStringLiteral("审核成功") || m_case.log->texts().contains(saveFirst));
    if (e->Panel_err->text() != QStringLiteral("审核成功")) {
        // The settlement and cash documents approve only what is stored: the
        // typed figure is in the line, nothing approved, and 保存 then 审核 go on.
        QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(e->document().header()), { dh }).toInt(), 0);
        QVERIFY(same(f, shown(g, 0, f), text.toDouble()));
        alt(save);
        QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
        alt(approve);
        QTRY_COMPARE(e->Panel_err->text(), QStringLiteral("审核成功"));
    }
    m_case.log->setAnswers(QString());
    QCOMPARE(m_case.p->scalar(QStringLiteral("select bit_en from %1 where dh=?").arg(e->document().header()), { dh }).toInt(), 1);
    QVERIFY(same(f, shown(g, 0, f), text.toDouble()));
    QVERIFY2(lineFaults(k, g).isEmpty(), qPrintable(QStringLiteral("approved: ") + lineFaults(k, g)));
    checkStored(QStringLiteral("approved"));
}

// 库存初始化's entry dialog, a stored line in 箱 (12 each) opened by 修改:
// 交易数量 or 交易价 typed and left any way, 库存数量, 成本价 and 库存金额
// follow (the base quantity, the price per base unit, their product), and
// 保存 stores what the boxes show, the batch too.
void TestDocLeaving::openingStockDerivesHoweverLeft()
{
    DocProgram &p = *m_case.p;
    const QVariantList out = p.c().call(QStringLiteral("jxc_kucun_csh_save"),
        { QString(), QStringLiteral("2026-01-01 08:00:00"), p.id("zl_hp", "h_code", QStringLiteral("A001")),
            p.id("zl_ck", "name", QStringLiteral("二号仓")), p.id("zl_hk", "name", QStringLiteral("无")),
            p.id("zl_h_jldw", "name", QStringLiteral("箱")), 24, 5, 120, QString(), QString(), QString(), 1, 1,
            QStringLiteral("CS"), 12, 60, 2 });
    const QString dh = out.value(0).toString();
    QVERIFY(!dh.isEmpty());
    auto *list = open_from_menu<Tfrm_csh_kucun_zhu>(QLatin1String(document_window(QStringLiteral("Tfrm_csh_kucun_zhu")).menu),
        QStringLiteral("Tfrm_csh_kucun_zhu"));
    QVERIFY(list);
    int step = 0;
    for (const char *boxName : { "Edit_jy_h_sl", "Edit_jy_h_dj" }) {
        for (const auto &[way, wayName] : kBoxWays) {
            const QString where = QStringLiteral("%1 typed, left by %2").arg(QLatin1String(boxName), QLatin1String(wayName));
            list->Action_selectExecute();
            DataGrid *g = list->DBGridEh1;
            g->dataset()->fetchAll();
            int row = -1;
            for (int r = 0; r < g->dataset()->rowCount(); ++r)
                if (g->dataset()->value(r, QStringLiteral("dh")).toString() == dh)
                    row = r;
            QVERIFY(row >= 0);
            g->setCurrentIndex(g->model()->index(row, 1));
            bool ran = false;
            on_modal([&](QDialog *d) {
                auto *m = qobject_cast<Tfrm_csh_kucun_mx *>(d);
                QVERIFY(m);
                QCOMPARE(m->combox_jy_h_bv->currentText(), QStringLiteral("12"));
                auto *box = m->findChild<QLineEdit *>(QLatin1String(boxName));
                const QString text = QString::number(++step + 2) + QStringLiteral(".5");
                retype(box, text);
                leave(m, box, way, m->Edit_h_pihao, m->BitBtn1);
                auto n = [](QLineEdit *e) { return e->text().toDouble(); };
                if (!stores(way)) {
                    // The boxes follow already; then 保存.
                    QTRY_VERIFY2(std::abs(n(m->Edit_h_sl) - 12 * n(m->Edit_jy_h_sl)) < 1e-9
                            && std::abs(n(m->Edit_h_dj) - std::round(n(m->Edit_jy_h_dj) / 12 * 10000) / 10000) < 1e-9,
                        qPrintable(where + QStringLiteral(": 库存数量 ") + m->Edit_h_sl->text() + QStringLiteral(", 成本价 ")
                            + m->Edit_h_dj->text()));
                    QTest::mouseClick(m->BitBtn1, Qt::LeftButton);
                }
                QTRY_COMPARE(m->lb_err->text(), QStringLiteral("保存成功"));
                QCOMPARE(box->text().toDouble(), text.toDouble());
                const double q = n(m->Edit_jy_h_sl), price = n(m->Edit_jy_h_dj);
                QVERIFY2(std::abs(n(m->Edit_h_sl) - 12 * q) < 1e-9, qPrintable(where + QStringLiteral(": 库存数量 ") + m->Edit_h_sl->text()));
                // The price per piece as it is stored: four decimals.
                QVERIFY2(std::abs(n(m->Edit_h_dj) - std::round(price / 12 * 10000) / 10000) < 1e-9,
                    qPrintable(where + QStringLiteral(": 成本价 ") + m->Edit_h_dj->text()));
                QVERIFY2(std::abs(n(m->Edit_h_je) - q * price) < 0.005, qPrintable(where + QStringLiteral(": 库存金额 ") + m->Edit_h_je->text()));
                db::Dataset stored;
                stored.setConnection(&p.c());
                stored.open(QStringLiteral("select jy_h_sl,jy_h_dj,h_sl,h_dj,h_je from jxc_kucun_csh where dh=?"), { dh });
                QCOMPARE(stored.rowCount(), 1);
                const QList<QLineEdit *> boxes { m->Edit_jy_h_sl, m->Edit_jy_h_dj, m->Edit_h_sl, m->Edit_h_dj, m->Edit_h_je };
                for (int i = 0; i < boxes.size(); ++i)
                    QVERIFY2(std::abs(stored.value(0, i).toDouble() - n(boxes[i])) < (i == 4 ? 0.005 : 0.00005),
                        qPrintable(where + QStringLiteral(": %1 stored %2, shown %3").arg(boxes[i]->objectName())
                                               .arg(stored.value(0, i).toDouble()).arg(boxes[i]->text())));
                QCOMPARE(p.scalar(QStringLiteral("select h_sl from jxc_kucun where dh=?"), { dh }).toDouble(), n(m->Edit_h_sl));
                ran = true;
            });
            QTest::mouseClick(list->tb_edit, Qt::LeftButton);
            QTRY_VERIFY2(ran, qPrintable(where));
        }
    }
}

void TestDocLeaving::cashDialogDerivesHoweverLeft_data()
{
    QTest::addColumn<QString>("cls");
    // Orders and quotations settle nothing.
    for (const DocWindow &w : document_windows())
        if (w.family == Family::Goods && !QByteArray(w.cls).contains("_yd_") && !QByteArray(w.cls).contains("_bj_"))
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

// Every cash dialog (现款, a document of 12 due): 付款金额, 整单抹零 and 实付
// typed and left any way, 整单抹零 and 找零 follow; 确定 by its key or a
// click settles what the boxes show.
void TestDocLeaving::cashDialogDerivesHoweverLeft()
{
    QFETCH(QString, cls);
    auto *e = open_from_menu<GoodsDocEditor>(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(e);
    QVERIFY(e->isCommandVisible(e->tb_xk));
    const QString settlement = e->desc().sales ? QStringLiteral("jxc_xs_ss_mx") : QStringLiteral("jxc_cg_yy_mx");
    auto cents = [](QLineEdit *b) { return qRound64(b->text().toDouble() * 100); };
    for (const auto &[way, wayName] : kBoxWays) {
        e->Action_addExecute();
        fill_header(e, e->desc().sales ? salestest::kCustomer : QStringLiteral("S01-华东五金"));
        add_line(e, QStringLiteral("A001"), 2, 6);
        QVERIFY(e->Action_saveExecute());
        const QString dh = e->edit_dh->text();
        bool ran = false;
        on_modal([&](QDialog *d) {
            auto *c = qobject_cast<CashSettleDialog *>(d);
            QVERIFY(c);
            QCOMPARE(cents(c->Edit_ys_je), 1200);
            const QList<QLineEdit *> boxes { c->Edit_fk_je, c->Edit_zk_je, c->Edit_shifukuan };
            const QStringList texts { QStringLiteral("10.5"), QStringLiteral("1.5"), QStringLiteral("20") };
            for (int i = 0; i < boxes.size(); ++i) {
                const QString where = QStringLiteral("%1 typed, left by %2").arg(boxes[i]->objectName(), QLatin1String(wayName));
                retype(boxes[i], texts[i]);
                if (stores(way) && i < boxes.size() - 1)
                    QTest::keyClick(boxes[i], Qt::Key_Return);
                else
                    leave(c, boxes[i], way, i == 0 ? c->Edit_shifukuan : c->Edit_fk_je, c->BitBtn1);
                if (stores(way) && i == boxes.size() - 1) {
                    QTRY_VERIFY2(!c->isVisible(), qPrintable(where + QStringLiteral(": not settled ") + m_case.log->texts().join(QLatin1Char('|'))));
                    break;
                }
                QVERIFY2(cents(boxes[i]) == qRound64(texts[i].toDouble() * 100), qPrintable(where + QStringLiteral(": ") + boxes[i]->text()));
                if (i == 0)
                    QVERIFY2(cents(c->Edit_zk_je) == 1200 - 1050, qPrintable(where + QStringLiteral(": 整单抹零 ") + c->Edit_zk_je->text()));
                QVERIFY2(cents(c->Edit_zhaoling) == cents(c->Edit_shifukuan) - cents(c->Edit_fk_je),
                    qPrintable(where + QStringLiteral(": 找零 ") + c->Edit_zhaoling->text()));
            }
            ran = true;
        });
        m_case.log->setAnswers(QStringLiteral("yes"));
        QTest::mouseClick(e->tb_xk, Qt::LeftButton);
        QTRY_VERIFY(ran);
        m_case.log->setAnswers(QString());
        if (!stores(way))
            continue;
        const QString where = QStringLiteral("settled by ") + QLatin1String(wayName);
        QVERIFY2(e->Panel_err->text().endsWith(QStringLiteral("成功")), qPrintable(where + QStringLiteral(": ") + e->Panel_err->text()));
        db::Dataset stored;
        stored.setConnection(&m_case.p->c());
        // A return's settlement line holds its amounts negative.
        stored.open(QStringLiteral("select M.fk_je,M.zk_je from %1 M where M.bit_xk=1 and M.yw_dh=?").arg(settlement), { dh });
        QCOMPARE(stored.rowCount(), 1);
        QCOMPARE(qAbs(qRound64(stored.value(0, 0).toDouble() * 100)), 1050);
        QCOMPARE(qAbs(qRound64(stored.value(0, 1).toDouble() * 100)), 150);
        stored.open(QStringLiteral("select shifukuan,zhaoling from %1 where dh=?").arg(e->document().header()), { dh });
        QCOMPARE(qRound64(stored.value(0, 0).toDouble() * 100), 2000);
        QCOMPARE(qRound64(stored.value(0, 1).toDouble() * 100), 2000 - 1050);
    }
}

void TestDocLeaving::prepaymentTakesTheTypedAmount_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::newRow("采购预付") << "m_910601" << "Tfrm_jxc_cg_yf_zhu" << "jxc_cg_yf_zhu";
    QTest::newRow("预收单") << "m_910603" << "Tfrm_jxc_xs_ys_zhu" << "jxc_xs_ys_zhu";
}

// The prepayment entry dialogs: the amount typed and 确定 at once, by its key
// or a click, or after leaving the box: what is stored is what was typed.
void TestDocLeaving::prepaymentTakesTheTypedAmount()
{
    QFETCH(QString, menu);
    QFETCH(QString, cls);
    QFETCH(QString, table);
    auto *list = open_from_menu<PrepaymentList>(menu, cls);
    QVERIFY(list);
    int step = 0;
    for (const auto &[way, wayName] : kBoxWays) {
        const QString where = QStringLiteral("金额 typed, left by ") + QLatin1String(wayName);
        const QString text = QString::number(++step * 10) + QStringLiteral(".25");
        QString dh;
        bool ran = false;
        on_modal([&](QDialog *d) {
            for (const char *name : { "combox_kid", "combox_zhid", "combox_fsid" }) {
                auto *c = d->findChild<QComboBox *>(QLatin1String(name));
                QVERIFY(c);
                int i = 0;
                while (i < c->count() && c->itemText(i).isEmpty())
                    ++i;
                QVERIFY(i < c->count());
                c->setCurrentIndex(i);
            }
            auto *je = d->findChild<QLineEdit *>(QStringLiteral("Edit_je"));
            auto *save = d->findChild<QPushButton *>(QStringLiteral("btn_save"));
            auto *memo = d->findChild<QLineEdit *>(QStringLiteral("Edit_zhaiyao"));
            QVERIFY(je && save && memo);
            retype(je, text);
            leave(d, je, way, memo, save);
            if (!stores(way))
                QTest::mouseClick(save, Qt::LeftButton);
            auto *number = d->findChild<QLineEdit *>(QStringLiteral("Edit_dh"));
            QTRY_VERIFY2(!number->text().isEmpty(), qPrintable(where + QStringLiteral(": ") + m_case.log->texts().join(QLatin1Char('|'))));
            dh = number->text();
            QCOMPARE(je->text(), text);
            ran = true;
        });
        QTest::mouseClick(list->tb_add, Qt::LeftButton);
        QTRY_VERIFY2(ran, qPrintable(where));
        QCOMPARE(m_case.p->scalar(QStringLiteral("select je from %1 where dh=?").arg(table), { dh }).toDouble(), text.toDouble());
    }
}

// Every document editor of an operator without the rights to print, approve
// and export: the keys of those commands, and of no command at all, typed in
// the partner box and in a line's cell being typed in, leave both as they were.
void TestDocLeaving::keysOfDisabledCommandsDoNothing()
{
    for (const DocWindow &w : document_windows()) {
        if (w.family == Family::OpeningStock)
            continue;
        set_full_rights();
        for (const char *right : { "right_print", "right_sh", "right_excel" })
            *right_flag(QLatin1String(right)) = false;
        auto *e = open_from_menu<DocumentEditor>(QLatin1String(w.menu), QLatin1String(w.cls));
        QVERIFY(e);
        e->Action_addExecute();
        QList<QChar> keys;
        for (QToolButton *b : { e->tb_print, e->tb_bit_en, e->tb_excel }) {
            if (!b || !e->isCommandVisible(b))
                continue;
            QVERIFY2(!b->isEnabled(), qPrintable(QLatin1String(w.name) + QLatin1Char(' ') + b->objectName()));
            keys << mnemonics::keyOf(b->text());
        }
        keys << QLatin1Char('J') << QLatin1Char('7');
        QList<QWidget *> boxes;
        if (auto *partner = e->findChild<QComboBox *>(QStringLiteral("combox_kid")); partner && partner->isVisible())
            boxes << partner;
        else
            boxes << e->Edit_zhaiyao;
        for (QWidget *box : std::as_const(boxes)) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MR"));
            auto text = [box] {
                auto *c = qobject_cast<QComboBox *>(box);
                return c ? c->currentText() : static_cast<QLineEdit *>(box)->text();
            };
            const QString before = text();
            for (QChar k : std::as_const(keys))
                alt(k);
            QVERIFY2(text() == before, qPrintable(QLatin1String(w.name) + QStringLiteral(": ") + before + QStringLiteral(" became ") + text()));
        }
        if (auto *le = qobject_cast<LineDocumentEditor *>(e)) {
            DataGrid *g = le->DBGridEh1;
            QVERIFY(le->ensureLine());
            int c = 1;
            while (c < g->columnCount() && (!g->isColumnVisible(c) || !(g->model()->index(0, c).flags() & Qt::ItemIsEditable)))
                ++c;
            QVERIFY(gridtyping::select_cell(g, 0, c));
            QWidget *editor = gridtyping::type_in_current_cell(g, QStringLiteral("12"));
            QVERIFY(editor);
            for (QChar k : std::as_const(keys))
                alt(k);
            auto *line = qobject_cast<QLineEdit *>(editor);
            if (!line)
                line = editor->findChild<QLineEdit *>();
            QVERIFY(line);
            QVERIFY2(line->text() == QStringLiteral("12"), qPrintable(QLatin1String(w.name) + QStringLiteral(": the cell became ") + line->text()));
        }
        close_windows();
    }
}

QTEST_MAIN(TestDocLeaving)
#include "tst_doc_leaving.moc"
