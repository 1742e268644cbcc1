// What a document window shows is what it stores, for every document kind:
// a saved document keeps its date (its date box takes no typing), an
// approved one takes no typing in its header boxes or its lines, 审核人 and
// 审核日期 follow 审核 and 反审核; Enter in 日期 goes on to the header's
// first box; a quantity below zero is refused when its cell is left. Keys
// and mouse clicks on widgets found by their object names.
#include "DocTestSupport.h"

#include "platform/DateEdit.h"

#include <QAbstractSpinBox>
#include <QDir>
#include <QLabel>

using namespace familytest;

namespace {

QString header_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_zhu");
}

QString lines_of(const QString &cls)
{
    return cls.mid(5, cls.size() - 9) + QStringLiteral("_mx");
}

// The shown boxes of the header panels a clerk could type into (the inner
// line edit of a combo or date box belongs to its box).
QList<QWidget *> header_boxes(QWidget *w)
{
    QList<QWidget *> out;
    for (const char *panel : { "Panel2", "Panel3" }) {
        auto *p = w->findChild<QWidget *>(QLatin1String(panel));
        if (!p)
            continue;
        for (QWidget *b : p->findChildren<QWidget *>()) {
            if (!b->isVisible() || b->objectName().isEmpty())
                continue;
            QWidget *parent = b->parentWidget();
            if (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))
                continue;
            if (qobject_cast<QLineEdit *>(b) || qobject_cast<QComboBox *>(b) || qobject_cast<QAbstractSpinBox *>(b))
                out << b;
        }
    }
    return out;
}

QString shown(QWidget *b)
{
    if (auto *e = qobject_cast<QLineEdit *>(b))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(b))
        return c->currentText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(b))
        return s->text();
    return QString();
}

// Where a click on a box lands (the text of a combo or date box) and where
// its keys go then (the box, which hands them to its line edit).
QWidget *click_target(QWidget *b)
{
    if (auto *c = qobject_cast<QComboBox *>(b); c && c->lineEdit())
        return c->lineEdit();
    if (qobject_cast<QAbstractSpinBox *>(b))
        return b->findChild<QLineEdit *>();
    return b;
}

QWidget *key_target(QWidget *b)
{
    return b;
}

// A click on the box and keys typed there, as a clerk corrects a box.
void type_into(QWidget *b, const QString &keys)
{
    QTest::mouseClick(click_target(b), Qt::LeftButton);
    QWidget *t = key_target(b);
    QTest::keyClick(t, Qt::Key_End);
    QTest::keyClicks(t, keys);
}

// Every value of every line, for comparing what typing left.
QStringList line_values(db::Dataset *l)
{
    QStringList out;
    if (!l)
        return out;
    for (int r = 0; r < l->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < l->fieldCount(); ++c)
            row << l->value(r, c).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// The editable cell a member's lines are typed in: a quantity, else an amount.
int figure_column(DataGrid *g)
{
    for (const char *f : { "jy_h_sl", "pd_sl", "fk_je", "je" })
        if (const int c = gridtyping::column_of(g, QString::fromLatin1(f)); c >= 0 && g->isColumnVisible(c))
            return c;
    return -1;
}


DocumentEditor *editor_of(QWidget *w)
{
    return qobject_cast<DocumentEditor *>(w);
}

} // namespace

class TestDocStored : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void storedBoxesAndApprovalMarks_data();
    void storedBoxesAndApprovalMarks();
    void enterInDateGoesOn_data();
    void enterInDateGoesOn();
    void negativeQuantityRefused_data();
    void negativeQuantityRefused();
    void pickDialogHeadingsEveryOpening_data();
    void pickDialogHeadingsEveryOpening();

private:
    DocCase m_case;
};

void TestDocStored::initTestCase()
{
    m_case.start(1000);
}

void TestDocStored::cleanupTestCase()
{
    m_case.stop();
}

void TestDocStored::cleanup()
{
    close_windows();
}

void TestDocStored::storedBoxesAndApprovalMarks_data()
{
    QTest::addColumn<QString>("cls");
    for (const DocWindow &w : document_windows())
        if (w.family != Family::OpeningStock) // a list with an entry dialog, no document editor
            QTest::newRow(w.name) << QString::fromLatin1(w.cls);
}

void TestDocStored::storedBoxesAndApprovalMarks()
{
    QFETCH(QString, cls);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    DocumentEditor *e = editor_of(w);
    QVERIFY(e);
    DataGrid *g = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(e->dtp_rq->isEnabled()); // a new document takes a date
    const QString dh = save_document(*m_case.p, w, cls, 2);
    QVERIFY(!dh.isEmpty());
    const QString header = header_of(cls);
    auto stored = [&](const QString &column) {
        return m_case.p->scalar(QStringLiteral("select %1 from %2 where dh=?").arg(column, header), { dh }).toString();
    };
    const QString storedDate = stored(QStringLiteral("rq")).left(10);
    QCOMPARE(e->dtp_rq->isoText(), storedDate);

    // Saved: the date box takes no new date (the save would keep the stored one).
    type_into(e->dtp_rq, QStringLiteral("20300101"));
    QTest::keyClick(key_target(e->dtp_rq), Qt::Key_Return);
    QCOMPARE(e->dtp_rq->isoText(), storedDate);
    QVERIFY(!e->hasUnsavedChanges());

    // 审核: the approver and the approval time as stored.
    m_case.log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_en, Qt::LeftButton);
    QTRY_COMPARE(stored(QStringLiteral("bit_en")), QStringLiteral("1"));
    const QString approver = m_case.p->scalar(
        QStringLiteral("select U.username from csys_user U, %1 H where U.autoid=H.shid and H.dh=?").arg(header), { dh })
                                 .toString();
    QVERIFY(!approver.isEmpty());
    QCOMPARE(e->Edit_shid->text(), approver);
    QVERIFY(!stored(QStringLiteral("shrq")).isEmpty());
    QCOMPARE(e->Edit_shrq->text().left(10), stored(QStringLiteral("shrq")).left(10));
    QCOMPARE(e->dtp_rq->isoText(), storedDate);

    // Approved: no header box takes typing ...
    const QList<QWidget *> boxes = header_boxes(w);
    QVERIFY(boxes.size() >= 8);
    for (QWidget *b : boxes) {
        const QString before = shown(b);
        type_into(b, QStringLiteral("7"));
        QVERIFY2(shown(b) == before, qPrintable(b->objectName() + QStringLiteral(" took typing")));
    }
    // ... and no line takes typing, Enter, the down arrow or a new line.
    if (g) {
        const QStringList before = line_values(e->lines());
        QCOMPARE(before.size(), 2);
        const int last = g->columnCount() - 1;
        for (int column : { 0, figure_column(g), last }) {
            QVERIFY(column >= 0);
            if (!g->isColumnVisible(column))
                continue;
            QVERIFY(gridtyping::click_cell(g, 1, column));
            QTest::keyClick(g, Qt::Key_9);
            QVERIFY(!gridtyping::focused_editor(g));
            QTest::keyClick(g, Qt::Key_Return);
            QTest::keyClick(g, Qt::Key_Down);
            QCOMPARE(line_values(e->lines()), before);
        }
        QTest::mouseClick(e->findChild<QToolButton *>(QStringLiteral("tb_addrow")), Qt::LeftButton);
        QCOMPARE(line_values(e->lines()), before);
    }
    QVERIFY(!e->hasUnsavedChanges());
    shot(w, QStringLiteral("approved-") + cls + QStringLiteral(".png"));

    // 反审核 (where the editor offers it): the marks go, the boxes open
    // again, the date stays locked.
    if (!e->isCommandVisible(e->tb_bit_shf))
        return;
    m_case.log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(e->tb_bit_shf, Qt::LeftButton);
    QTRY_COMPARE(stored(QStringLiteral("bit_en")), QStringLiteral("0"));
    QVERIFY(stored(QStringLiteral("shid")).isEmpty() || stored(QStringLiteral("shid")) == QLatin1String("0"));
    QCOMPARE(e->Edit_shid->text(), QString());
    QCOMPARE(e->Edit_shrq->text(), QString());
    QCOMPARE(e->dtp_rq->isoText(), storedDate);
    const QString memo = e->Edit_zhaiyao->text();
    type_into(e->Edit_zhaiyao, QStringLiteral("7"));
    QCOMPARE(e->Edit_zhaiyao->text(), memo + QStringLiteral("7"));
    type_into(e->dtp_rq, QStringLiteral("20300101"));
    QCOMPARE(e->dtp_rq->isoText(), storedDate);
    if (g) {
        const int column = figure_column(g);
        QVERIFY(gridtyping::select_cell(g, 1, column));
        QVERIFY(gridtyping::type_in_current_cell(g, QStringLiteral("9")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

void TestDocStored::enterInDateGoesOn_data()
{
    QTest::addColumn<QString>("cls");
    // Where Enter in 日期 goes on: along the window's way, as Tab does: 日期
    // ends the upper panel's reading order, so into the lines; the bank
    // document (no lines) has 摘要 below it.
    QTest::addColumn<QString>("next");
    for (const DocWindow &w : document_windows()) {
        if (w.family == Family::OpeningStock)
            continue;
        const QString cls = QString::fromLatin1(w.cls);
        const QString next = cls == QLatin1String("Tfrm_a_bank_zhu") ? QStringLiteral("Edit_zhaiyao") : QStringLiteral("DBGridEh1");
        QTest::newRow(w.name) << cls << next;
    }
}

// A new document: the date typed, Enter takes it and goes on.
void TestDocStored::enterInDateGoesOn()
{
    QFETCH(QString, cls);
    QFETCH(QString, next);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    DocumentEditor *e = editor_of(w);
    QVERIFY(e && e->dtp_rq->isEnabled());
    auto *expected = w->findChild<QWidget *>(next);
    QVERIFY(expected);
    const QDate today = e->dtp_rq->date();
    QTest::mouseClick(click_target(e->dtp_rq), Qt::LeftButton);
    QTRY_VERIFY(e->dtp_rq->hasFocus());
    QWidget *t = key_target(e->dtp_rq);
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(t, today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    QTest::keyClick(t, Qt::Key_Return);
    // The lines may open their first cell for typing at once.
    QTRY_VERIFY(QApplication::focusWidget() == expected || QApplication::focusWidget() == key_target(expected)
        || expected->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(e->dtp_rq->date(), today.addDays(-1));
}

void TestDocStored::negativeQuantityRefused_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored"); // the field of the line table
    // What is typed after the refusal: the base quantity of a unit with a
    // ratio follows the traded one (1 of ratio 1), so it is typed as that.
    QTest::addColumn<double>("retyped");
    for (const DocWindow &w : document_windows())
        if (w.family == Family::Goods)
            QTest::newRow(w.name) << QString::fromLatin1(w.cls) << "jy_h_sl"
                                  << "jy_h_sl" << 2.0;
    QTest::newRow("transfer, traded quantity") << "Tfrm_jxc_kc_db_zhu" << "jy_h_sl"
                                               << "jy_h_sl" << 2.0;
    QTest::newRow("transfer, base quantity") << "Tfrm_jxc_kc_db_zhu" << "h_sl"
                                             << "h_sl" << 1.0;
    QTest::newRow("stock-taking count") << "Tfrm_jxc_kc_pd_zhu" << "pd_sl"
                                        << "pd_sl" << 2.0;
}

// The quantity of the first line typed as -2 and left with Enter: refused
// with the goods editors' text naming the column, the line keeps its
// quantity; the quantity typed then is the one stored.
void TestDocStored::negativeQuantityRefused()
{
    QFETCH(QString, cls);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(double, retyped);
    QWidget *w = open_from_menu(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(w);
    auto *e = qobject_cast<LineDocumentEditor *>(w);
    QVERIFY(e);
    fill_document(*m_case.p, w, cls, 1);
    DataGrid *g = e->DBGridEh1;
    const int column = gridtyping::column_of(g, field);
    QVERIFY(column >= 0);
    const QString before = e->lines()->value(0, field).toString();
    m_case.log->clear();
    QVERIFY(gridtyping::select_cell(g, 0, column));
    QVERIFY(gridtyping::type_in_current_cell(g, QStringLiteral("-2")));
    gridtyping::press(g, Qt::Key_Return);
    QTRY_COMPARE(m_case.log->texts(), QStringList { g->columnCaption(column) + QStringLiteral("不能为负数，请重新输入！") });
    QCOMPARE(e->lines()->value(0, field).toString(), before);
    // The cell keeps the focus with its text selected: the clerk types over it.
    QVERIFY(gridtyping::focused_editor(g));
    QCOMPARE(g->currentIndex().column(), column);
    type_text(figure(retyped));
    gridtyping::press(g, Qt::Key_Return);
    QCOMPARE(e->lines()->value(0, field).toDouble(), retyped);
    QTest::mouseClick(e->tb_save, Qt::LeftButton);
    QCOMPARE(e->Panel_err->text(), QStringLiteral("保存成功"));
    QCOMPARE(m_case.p->scalar(QStringLiteral("select %1 from %2 where dh=?").arg(stored, lines_of(cls)), { e->edit_dh->text() })
                 .toDouble(),
        retyped);
}

void TestDocStored::pickDialogHeadingsEveryOpening_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("source");
    QTest::newRow("receipt from an order") << "Tfrm_jxc_cg_rk_zhu"
                                           << "Tfrm_jxc_cg_yd_zhu";
    QTest::newRow("purchase return from a receipt") << "Tfrm_jxc_cg_th_zhu"
                                                    << "Tfrm_jxc_cg_rk_zhu";
    QTest::newRow("shipment from an order") << "Tfrm_jxc_xs_ck_zhu"
                                            << "Tfrm_jxc_xs_yd_zhu";
    QTest::newRow("sales return from a shipment") << "Tfrm_jxc_xs_th_zhu"
                                                  << "Tfrm_jxc_xs_ck_zhu";
}

// The pick-from-source dialog opened twice from the lines' pop-up menu, a
// source double-clicked each time: both grids head their columns with the
// column titles, the same both times, never with field names.
void TestDocStored::pickDialogHeadingsEveryOpening()
{
    QFETCH(QString, cls);
    QFETCH(QString, source);
    QWidget *s = open_from_menu(QLatin1String(document_window(source).menu), source);
    QVERIFY(s);
    const QString sourceDh = save_document(*m_case.p, s, source, 1);
    QVERIFY(!sourceDh.isEmpty());
    m_case.log->setAnswers(QStringLiteral("yes"));
    QTest::mouseClick(s->findChild<QToolButton *>(QStringLiteral("tb_bit_en")), Qt::LeftButton);
    close_windows();

    auto *e = open_from_menu<GoodsDocEditor>(QLatin1String(document_window(cls).menu), cls);
    QVERIFY(e);
    fill_header(e, e->desc().sales ? salestest::kCustomer : QStringLiteral("S01-华东五金"));
    QList<QStringList> openings;
    for (int opening = 0; opening < 2; ++opening) {
        QStringList headings;
        on_modal([&](QDialog *d) {
            auto *zhu = d->findChild<DataGrid *>(QStringLiteral("DBGridEh_zhu"));
            auto *mx = d->findChild<DataGrid *>(QStringLiteral("DBGridEh_mx"));
            QVERIFY(zhu && mx);
            QTRY_VERIFY(zhu->model()->rowCount() > 0);
            for (int pick = 0; pick < 2; ++pick) { // the lines of a source shown again
            double_click_cell(zhu, 0, 0);
            QTRY_VERIFY(mx->model()->rowCount() > 0);
            for (DataGrid *g : { zhu, mx }) {
                for (int c = 0; c < g->columnCount(); ++c) {
                    if (!g->isColumnVisible(c))
                        continue;
                    const QString heading = g->model()->headerData(c, Qt::Horizontal).toString();
                    QVERIFY2(heading.compare(g->columnFieldName(c), Qt::CaseInsensitive) != 0,
                        qPrintable(g->objectName() + QStringLiteral(": ") + heading));
                    headings << heading;
                }
            }
            }
            // The first time the source is taken with 确定, as the clerk does.
            auto *ok = d->findChild<QToolButton *>(QStringLiteral("tb_ok"));
            if (!ok)
                ok = d->findChild<QToolButton *>(QStringLiteral("tb_print"));
            QVERIFY(ok);
            if (opening == 0)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                d->reject();
        });
        e->findChild<QAction *>(QStringLiteral("N4"))->trigger();
        QVERIFY(!headings.isEmpty());
        openings << headings;
    }
    QCOMPARE(openings.at(1), openings.at(0));
}

QTEST_MAIN(TestDocStored)
#include "tst_doc_stored.moc"
