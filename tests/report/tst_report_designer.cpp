/*
 * Tests the report designer, runner and preview through their widgets, which are found by object
 * name. The designer tests load the default template made from receiptDesc(), act on it by mouse,
 * key, panel or direct call, and check the template, the undo stack or the modified flag. The
 * runner tests follow a template between file, designer and laid-out pages. Message boxes are
 * steered by environment variables: one holds the scripted answers, the other names a log from
 * which the shown texts are read back.
 */
#include "ReportFixtures.h"

#include "platform/MessageService.h"
#include "report/DefaultTemplate.h"
#include "report/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "report/ReportRunner.h"
#include "report/Renderer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace report;

// QtTest calls init() before and cleanup() after each of the test slots, so no test sees the
// folder, log or answers of another. The two helpers are not slots, which keeps them from being
// run as tests.
class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addMoveEditUndoSave();
    void propertiesAndBandHeight();
    void deleteWithKeyAndUndo();
    void resizeByCornerAndKeys();
    void runnerDesignsMissingTemplateAndSavesBack();
    void closeAsksBeforeLosingChanges();
    void previewNavigatesFindsAndExports();

private:
    QStringList messages() const;
    void shot(QWidget *w, const QString &name);
    // Holds the log, templates and PDFs of the running test. It is null outside init() to
    // cleanup(), so messages() must not be called there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportDesigner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("ZQ_MESSAGE_LOG", m_dir->filePath(QStringLiteral("messages.log")).toLocal8Bit());
    // Set before the reset, the same order closeAsksBeforeLosingChanges() uses for its own
    // answers.
    qputenv("ZQ_MESSAGE_ANSWERS", "");
    msg::reset_scripted_answers();
}

void TestReportDesigner::cleanup()
{
    qunsetenv("ZQ_MESSAGE_LOG");
    qunsetenv("ZQ_MESSAGE_ANSWERS");
    m_dir.reset();
}

QStringList TestReportDesigner::messages() const
{
    // Without a log file the list is empty, which lets a test check with isEmpty() that no message
    // came up.
    QFile f(m_dir->filePath(QStringLiteral("messages.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One message per line, its fields separated by tabs. Counted from 0, fields 1 to 4 are title,
    // kind, text and answer.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Screenshots for a person to look at: set ZQ_REPORT_SHOTS to a folder.
void TestReportDesigner::shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZQ_REPORT_SHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents(); // pending layout requests (toolbar texts change)
    // The folder is not created here, and a failed save does not fail the test.
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

namespace {

// Matches the object name kept in data slot 0 of the scene items. The result is null when no item
// has that name, so callers check it first.
QGraphicsItem *itemOf(ReportDesigner &d, const QString &name)
{
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("view_design"));
    for (QGraphicsItem *it : view->scene()->items())
        if (it->data(0).toString() == name)
            return it;
    return nullptr;
}

// Drags an object by the mouse from its middle, or from its bottom-right
// corner (the resize handle).
void drag(ReportDesigner &d, const QString &name, QPointF byMm, bool fromCorner = false)
{
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("view_design"));
    QGraphicsItem *it = itemOf(d, name);
    QVERIFY(it);
    const QRectF r = it->boundingRect().adjusted(3, 3, -3, -3); // without the selection margin
    // The item's own rectangle is used as scene coordinates, which relies on both systems being
    // the same for design items. The corner is gripped one unit inside the object.
    const QPoint from = view->mapFromScene(fromCorner ? r.bottomRight() - QPointF(1, 1) : r.center());
    // Millimetres become pixels by kScale alone, so the view must not be zoomed.
    const QPoint to = from + (byMm * ReportDesigner::kScale).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // Moves in quarters of the way, as a hand would: a shift of 80 pixels passes 20, 40 and 60
    // before it ends at 80.
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (to - from) * step / 4;
        // A move has no button of its own; the held left button goes into the buttons argument,
        // which tells a drag from hovering.
        QMouseEvent move(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
}

PreparedReport render(const ReportTemplate &t)
{
    // The engine gets a bare pointer, so src has to live until run() returns.
    auto src = fixtures::receipt();
    return ReportEngine(t, src.get(), smallToBigFunction()).run();
}

} // namespace

void TestReportDesigner::addMoveEditUndoSave()
{
    const QString file = m_dir->filePath(QStringLiteral("JXC_CG_RK.frf"));
    ReportDesigner d;
    d.setSource(fixtures::receipt());
    d.setUserFunction(smallToBigFunction());
    d.setTemplate(makeDefaultTemplate(fixtures::receiptDesc()), file);
    d.show();
    // Mouse positions and keyboard focus need a window that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // One entry for each of the ten fields of receipt().
    QCOMPARE(d.findChild<QListWidget *>(QStringLiteral("list_fields"))->count(), 10);
    auto *undo = d.findChild<QAction *>(QStringLiteral("act_undo"));
    auto *text = d.findChild<QLineEdit *>(QStringLiteral("edit_text"));

    // Add a text object to the summary band.
    auto *band = d.findChild<QComboBox *>(QStringLiteral("combo_band"));
    band->setCurrentIndex(band->findText(bandCaption(BandKind::Summary)));
    QCOMPARE(d.currentBand(), BandKind::Summary);
    d.findChild<QAction *>(QStringLiteral("act_add_text"))->trigger();
    const QString name = d.selectedObject();
    QVERIFY(!name.isEmpty());
    BandKind in;
    ReportTemplate t = d.reportTemplate();
    // A copy of the object as it was added; its place is the base for the comparisons after each
    // move. The pointer from findObject() leads into t, which therefore stays a local.
    const ReportObject added = *t.findObject(name, &in);
    QCOMPARE(in, BandKind::Summary);
    QCOMPARE(text->text(), QStringLiteral("文本"));

    // Move it with the mouse, then one grid step with the arrow key.
    drag(d, name, QPointF(20, 1));
    // Retries while events are handled, since the change may arrive after drag() has returned.
    QTRY_COMPARE(d.reportTemplate().band(BandKind::Summary).objects.last().rect.topLeft(),
                 added.rect.topLeft() + QPointF(20, 1));
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("view_design"));
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_Right);
    // The 20 of the drag plus a key step of 0.5.
    QCOMPARE(d.reportTemplate().band(BandKind::Summary).objects.last().rect.x(), added.rect.x() + 20.5);

    // Change its text through the property panel.
    text->setFocus();
    text->selectAll();
    text->insert(QStringLiteral("经手人：[zhaiyao]")); // keyClicks takes ASCII only
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(d.reportTemplate().band(BandKind::Summary).objects.last().text, QStringLiteral("经手人：[zhaiyao]"));
    // One entry each for adding, dragging, the key move and the text edit. The four mouse moves of
    // drag() count as one.
    QCOMPARE(d.undoStack()->count(), 4);

    // Undo the edit, then the key move: text and place come back.
    undo->trigger();
    QCOMPARE(d.reportTemplate().band(BandKind::Summary).objects.last().text, QStringLiteral("文本"));
    QCOMPARE(text->text(), QStringLiteral("文本"));
    undo->trigger();
    QCOMPARE(d.reportTemplate().band(BandKind::Summary).objects.last().rect.x(), added.rect.x() + 20);
    // Brings back the key move but not the text edit, so the template saved below has the object
    // 20.5 to the right with its first text.
    d.findChild<QAction *>(QStringLiteral("act_redo"))->trigger();
    shot(&d, QStringLiteral("designer"));

    // Save, load again: the same template, and the same pages.
    QVERIFY(d.isModified());
    QSignalSpy saved(&d, &ReportDesigner::saved);
    d.findChild<QAction *>(QStringLiteral("act_save"))->trigger();
    QCOMPARE(saved.count(), 1);
    QVERIFY(!d.isModified());
    const auto back = ReportTemplate::load(file);
    QVERIFY(back);
    QCOMPARE(*back, d.reportTemplate());
    const PreparedReport a = render(d.reportTemplate());
    const PreparedReport b = render(*back);
    // Checked before the pages are compared, because two failed reports without pages would be
    // equal as well.
    QVERIFY(a.ok());
    QCOMPARE(a.pages.size(), b.pages.size());
    QVERIFY(a.pages == b.pages);
    const QString pa = m_dir->filePath(QStringLiteral("a.pdf")), pb = m_dir->filePath(QStringLiteral("b.pdf"));
    QVERIFY(writePdf(a, pa));
    QVERIFY(writePdf(b, pb));
    QCOMPARE(fixtures::pdfPages(pa), fixtures::pdfPages(pb));
    QVERIFY(messages().isEmpty());
}

void TestReportDesigner::propertiesAndBandHeight()
{
    ReportDesigner d;
    d.setSource(fixtures::receipt());
    d.setTemplate(makeDefaultTemplate(fixtures::receiptDesc()), QString());
    d.show();
    // State before the edits, needed for the expected width and for the check after undoing.
    const ReportObject first = d.reportTemplate().band(BandKind::MasterData).objects.first();
    d.selectObject(first.name);
    QCOMPARE(d.currentBand(), BandKind::MasterData);

    d.findChild<QDoubleSpinBox *>(QStringLiteral("spin_w"))->setValue(first.rect.width() + 5);
    d.findChild<QCheckBox *>(QStringLiteral("check_bold"))->setChecked(true);
    auto *h = d.findChild<QComboBox *>(QStringLiteral("combo_halign"));
    // Picks the entry by its data, so the order and captions of the list do not matter.
    h->setCurrentIndex(h->findData(int(Qt::AlignHCenter)));
    d.findChild<QCheckBox *>(QStringLiteral("check_frame"))->setChecked(false);
    // setText() does not emit editingFinished, so the signal is sent by hand on the next line to
    // make the panel apply the format.
    d.findChild<QLineEdit *>(QStringLiteral("edit_format"))->setText(QStringLiteral("0.000"));
    emit d.findChild<QLineEdit *>(QStringLiteral("edit_format"))->editingFinished();
    d.findChild<QDoubleSpinBox *>(QStringLiteral("spin_band_height"))->setValue(12);

    const Band &band = d.reportTemplate().band(BandKind::MasterData);
    const ReportObject &o = band.objects.first();
    QCOMPARE(o.rect.width(), first.rect.width() + 5);
    QVERIFY(o.font.bold);
    // Masks out the vertical bits, which this test does not set.
    QCOMPARE(o.alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(o.frame, int(FrameNone));
    QCOMPARE(o.format, QStringLiteral("0.000"));
    QCOMPARE(band.height, 12.0);
    // Width, bold, alignment, frame, format and band height make one entry each; selecting the
    // object adds none.
    QCOMPARE(d.undoStack()->count(), 6);
    while (d.undoStack()->canUndo())
        d.undoStack()->undo();
    // A second template from the same description is the reference: after all undos no trace of
    // the edits may remain, and the panel must follow too.
    QCOMPARE(d.reportTemplate(), makeDefaultTemplate(fixtures::receiptDesc()));
    QCOMPARE(d.findChild<QDoubleSpinBox *>(QStringLiteral("spin_w"))->value(), first.rect.width());
}

void TestReportDesigner::deleteWithKeyAndUndo()
{
    ReportDesigner d;
    d.setTemplate(makeDefaultTemplate(fixtures::receiptDesc()), QString());
    d.show();
    const ReportObject title = d.reportTemplate().band(BandKind::ReportTitle).objects.first();
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("view_design"));
    QGraphicsItem *it = itemOf(d, title.name);
    QVERIFY(it);
    // Selects by a real click on the view instead of selectObject(), so the Delete key acts on
    // what the mouse picked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(it->boundingRect().center()));
    QCOMPARE(d.selectedObject(), title.name);
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    ReportTemplate t = d.reportTemplate();
    QVERIFY(!t.findObject(title.name));
    // Deleting also clears the selection, so no name of a removed object is left behind.
    QVERIFY(d.selectedObject().isEmpty());
    d.undoStack()->undo();
    t = d.reportTemplate();
    QVERIFY(t.findObject(title.name));
}

void TestReportDesigner::resizeByCornerAndKeys()
{
    ReportDesigner d;
    d.setTemplate(makeDefaultTemplate(fixtures::receiptDesc()), QString());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const ReportObject title = d.reportTemplate().band(BandKind::ReportTitle).objects.first();
    // Copies the template at each call, so QTRY_COMPARE sees changes made while it waits. The
    // title must still exist, as the result of findObject() is used unchecked.
    auto rectOf = [&d, &title] {
        ReportTemplate t = d.reportTemplate();
        return t.findObject(title.name)->rect;
    };
    d.selectObject(title.name);
    drag(d, title.name, QPointF(-20, 3), true);
    // The top-left corner stays in place; only the size follows the mouse, 20 narrower and 3
    // higher.
    QTRY_COMPARE(rectOf(),
                 QRectF(title.rect.topLeft(), title.rect.size() + QSizeF(-20, 3)));
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("view_design"));
    view->setFocus();
    // With Shift the arrow keys resize by 0.5 instead of moving: Down brings the height to 3 + 0.5
    // = 3.5 more, Left the width to 20 + 0.5 = 20.5 less.
    QTest::keyClick(view->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view->viewport(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(rectOf().size(), title.rect.size() + QSizeF(-20.5, 3.5));
    QCOMPARE(d.findChild<QDoubleSpinBox *>(QStringLiteral("spin_h"))->value(), title.rect.height() + 3.5);
    QCOMPARE(d.undoStack()->count(), 3);
    while (d.undoStack()->canUndo())
        d.undoStack()->undo();
    QCOMPARE(rectOf(), title.rect);
}

void TestReportDesigner::runnerDesignsMissingTemplateAndSavesBack()
{
    const QString rep = m_dir->filePath(QStringLiteral("rep"));
    QDir().mkpath(rep);
    QWidget owner;
    ReportRunner runner(&owner);
    runner.setRepDir(rep);
    runner.setSource(fixtures::receipt());
    // The file does not exist yet, so loading fails, but the name is kept. The designer opened
    // next is empty and already has the path to save to, without a second rep folder in it.
    QVERIFY(!runner.loadTemplate(QStringLiteral("rep\\JXC_CG_RK_SELECT.frf")));
    QPointer<ReportDesigner> d = runner.design();
    QVERIFY(d);
    QVERIFY(d->reportTemplate().isEmpty()); // an empty report to start from
    QCOMPARE(d->fileName(), rep + QStringLiteral("/JXC_CG_RK_SELECT.frf"));
    d->setCurrentBand(BandKind::MasterData);
    auto *fields = d->findChild<QListWidget *>(QStringLiteral("list_fields"));
    // Sends the list's signal in place of a double click. The field lands as a text object in the
    // current band, so the band is chosen first.
    emit fields->itemDoubleClicked(fields->item(0));
    QVERIFY(d->save());
    // Saving also hands the template to the runner, even before the file is loaded again under a
    // name in lower case.
    QCOMPARE(runner.reportTemplate(), d->reportTemplate());
    QVERIFY(runner.loadTemplate(QStringLiteral("jxc_cg_rk_select.frf")));
    ReportTemplate t = runner.reportTemplate();
    QCOMPARE(t.band(BandKind::MasterData).objects.value(0).text, QStringLiteral("[dh]"));
    // value(0) gives an empty page or item when there is none, so a failed layout shows up as a
    // failed comparison and not as a crash.
    QCOMPARE(runner.prepare().pages.value(0).items.value(0).text, QStringLiteral("RK20260101001"));
    d->close();
    QTRY_VERIFY(!d);
}

void TestReportDesigner::closeAsksBeforeLosingChanges()
{
    // Must be on the heap, since WA_DeleteOnClose deletes the window after an accepted close. The
    // guard turns null when that happens.
    auto *d = new ReportDesigner;
    d->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ReportDesigner> guard(d);
    d->setTemplate(makeDefaultTemplate(fixtures::receiptDesc()), m_dir->filePath(QStringLiteral("x.frf")));
    d->show();
    d->addObject(ObjectKind::Line);
    // Answers are used in order, one per question: the first close gets cancel, the second no.
    qputenv("ZQ_MESSAGE_ANSWERS", "cancel,no");
    msg::reset_scripted_answers();
    QVERIFY(!d->close()); // cancel keeps the window and the change
    QVERIFY(guard && d->isModified());
    QVERIFY(d->close());
    QTRY_VERIFY(!guard);
    // Answering no drops the added line, so nothing is written.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("x.frf"))));
    const QStringList log = messages();
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].contains(QStringLiteral("提示\tquestion\t报表模板已修改，是否保存？\tcancel")));
    QVERIFY(log[1].endsWith(QStringLiteral("\tno")));
}

void TestReportDesigner::previewNavigatesFindsAndExports()
{
    QWidget owner;
    ReportRunner runner(&owner);
    ReportTemplate t = makeDefaultTemplate(fixtures::receiptDesc());
    runner.setTemplate(t);
    runner.setSource(fixtures::receipt());
    runner.setUserFunction(smallToBigFunction());
    QPointer<ReportPreview> p = runner.preview();
    QVERIFY(p);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    QCOMPARE(p->pageCount(), 1);
    shot(p, QStringLiteral("preview-receipt"));
    p->close();
    QTRY_VERIFY(!p);

    // One line is enough here, as the description is reused for the 150 lines below, which have
    // the same four fields.
    DefaultTemplateDesc desc = descFromSource(*fixtures::manyLines(1), QStringLiteral("货品明细"));
    runner.setTemplate(makeDefaultTemplate(desc));
    runner.setSource(fixtures::manyLines(150));
    p = runner.preview();
    const int pages = p->pageCount();
    QVERIFY(pages > 3);
    p->findChild<QAction *>(QStringLiteral("act_next"))->trigger();
    QCOMPARE(p->currentPage(), 1);
    p->findChild<QAction *>(QStringLiteral("act_last"))->trigger();
    QCOMPARE(p->currentPage(), pages - 1);
    // The spin box counts pages from 1 and currentPage() from 0.
    p->findChild<QSpinBox *>(QStringLiteral("spin_page"))->setValue(2);
    QCOMPARE(p->currentPage(), 1);
    p->findChild<QAction *>(QStringLiteral("act_first"))->trigger();
    QCOMPARE(p->currentPage(), 0);

    // Find searches the whole report: from the current page to the end, then
    // on from the first page; only a text found nowhere is reported.
    auto *find = p->findChild<QLineEdit *>(QStringLiteral("edit_find"));
    // Gives the first page with an item of exactly this text, or -1. It reads the laid-out pages
    // itself, so the expected page does not depend on the search being tested.
    auto pageHolding = [&](const QString &text) {
        for (int i = 0; i < pages; ++i)
            for (const PageItem &item : p->prepared().pages[i].items)
                if (item.text == text)
                    return i;
        return -1;
    };
    auto typeAndFind = [&](const QString &text) {
        find->setFocus();
        find->selectAll();
        QTest::keyClicks(find, text);
        QTest::keyClick(find, Qt::Key_Return);
    };
    const int holding = pageHolding(QStringLiteral("L00140"));
    // Far enough on that the search, started on page 0, has to leave its page.
    QVERIFY(holding > 1);
    typeAndFind(QStringLiteral("L00140"));
    QCOMPARE(p->currentPage(), holding);
    // Found again, the only match, after passing the end.
    p->findChild<QAction *>(QStringLiteral("act_find"))->trigger();
    QCOMPARE(p->currentPage(), holding);
    // From the last page, a text of the first page.
    p->findChild<QAction *>(QStringLiteral("act_last"))->trigger();
    QCOMPARE(pageHolding(QStringLiteral("L00002")), 0);
    typeAndFind(QStringLiteral("L00002"));
    QCOMPARE(p->currentPage(), 0);
    QVERIFY(messages().isEmpty());
    typeAndFind(QStringLiteral("ZZZ999"));
    // Compares title, kind and text only; the fields before and after them are left out.
    QCOMPARE(messages().value(0).section(QLatin1Char('\t'), 1, 3),
             QStringLiteral("提示\tinformation\t找不到“ZZZ999”。"));
    QCOMPARE(p->currentPage(), 0);

    auto *zoom = p->findChild<QComboBox *>(QStringLiteral("combo_zoom"));
    zoom->setCurrentIndex(zoom->findData(200));
    // At 96 dots per inch a millimetre is about 3.78 pixels, and double that is 7.56.
    QVERIFY(p->pixelsPerMm() > 7);

    const QString pdf = m_dir->filePath(QStringLiteral("preview.pdf"));
    QVERIFY(p->exportPdf(pdf));
    // Needs pdftotext to be installed, as pdfPages() otherwise gives an empty list.
    QCOMPARE(fixtures::pdfPages(pdf).size(), pages);

    // A template loaded in the preview is laid out over the same rows.
    const QString other = m_dir->filePath(QStringLiteral("other.frf"));
    QVERIFY(makeDefaultTemplate(fixtures::receiptDesc()).save(other));
    QVERIFY(p->loadTemplateFile(other));
    QVERIFY(p->pageCount() != pages);
    p->close();
}

// The test class is declared in a source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestReportDesigner)
#include "tst_report_designer.moc"
