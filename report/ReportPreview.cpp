/*
 * Shows a laid-out report one page at a time and lets the operator turn pages, zoom, search,
 * print, export it and load or save its template. m_template is the source of the pages: refresh()
 * takes it from the runner, loadTemplateFile() from a file, and rebuild() runs ReportEngine over
 * it into m_report. Paging and zooming leave m_report alone and end in updateView(), which hands
 * the current page, paper size and scale to PageView for painting. The constructor lays nothing
 * out, so refresh() or loadTemplateFile() has to run before there are pages to show. Page geometry
 * stays in millimetres until PageView multiplies it by pxPerMm.
 */
#include "report/ReportPreview.h"

#include "common/ConfigIni.h"
#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"
#include "report/PrinterChoice.h"
#include "report/Renderer.h"
#include "report/ReportEngine.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

// Draws the current page on a white sheet with a grey surround.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("page_view")); }
    // Borrowed pointer into ReportPreview::m_report.pages, null for a blank sheet. Replacing
    // m_report invalidates it, so updateView() has to run after each new layout.
    const PreparedPage *page = nullptr;
    QSizeF paperMm{210, 297};
    double pxPerMm = 4;
    // Match rectangle in page millimetres, independent of zoom. A default QRectF is not valid and
    // means that nothing is marked.
    QRectF highlight; // mm

    // The scaled sheet plus kMargin on both sides. With the defaults this is 210 * 4 + 2 * 12 =
    // 864 by 297 * 4 + 2 * 12 = 1212 pixels.
    QSize sizeHint() const override
    {
        return QSize(int(paperMm.width() * pxPerMm) + 2 * kMargin, int(paperMm.height() * pxPerMm) + 2 * kMargin);
    }
    // The fixed size is what the scroll area scrolls over. The explicit update() is needed because
    // another page of the same size causes no resize and so no repaint of its own.
    void relayout() { setFixedSize(sizeHint()); update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QRectF sheet(kMargin, kMargin, paperMm.width() * pxPerMm, paperMm.height() * pxPerMm);
        // Shadow, drawn before the white sheet so that just a 3 pixel edge stays visible at the
        // right and bottom.
        p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(sheet, Qt::white);
        if (!page)
            return;
        // From here the origin is the sheet's top left corner, so page millimetres times pxPerMm
        // give the position directly. The clip keeps objects that reach past the paper off the
        // surround.
        p.translate(sheet.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), sheet.size()));
        paintPageScaled(p, *page, pxPerMm);
        // Painted after the page and half transparent (alpha 90 of 255), so the found text stays
        // readable under it.
        if (highlight.isValid()) {
            const QRectF h(highlight.x() * pxPerMm, highlight.y() * pxPerMm, highlight.width() * pxPerMm,
                           highlight.height() * pxPerMm);
            p.fillRect(h, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 1.5));
            p.drawRect(h);
        }
    }

private:
    // Surround in pixels, the same at every zoom. sizeHint() and paintEvent() must both use it, or
    // the sheet no longer fits the widget.
    static constexpr int kMargin = 12;
};

ReportPreview::ReportPreview(ReportRunner *runner, QWidget *parent) : QWidget(parent, Qt::Window), m_runner(runner)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("预览"));
    // Without a runner the template stays empty until loadTemplateFile() fills it.
    if (runner)
        m_template = runner->reportTemplate();

    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("toolbar_preview"));
    // Adds a toolbar button under a fixed object name; an empty key sequence leaves it without a
    // shortcut. The slots take no argument, so the checked flag of triggered() is dropped.
    auto addAction = [this](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = m_bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("combo_zoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    // The item data 0 stands for page width; pixelsPerMm() tests for it.
    m_zoomBox->addItem(QStringLiteral("页宽"), 0);
    // Index 2 is 100%, matching the initial m_zoom. It is chosen before the signal is connected
    // because onZoomChanged() leads to updateView(), which needs the label and view created
    // further down.
    m_zoomBox->setCurrentIndex(2);
    m_bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, &ReportPreview::onZoomChanged);
    m_bar->addSeparator();

    addAction("act_first", QStringLiteral("首页"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setPage(0); });
    addAction("act_prev", QStringLiteral("上页"), QKeySequence(Qt::Key_PageUp), [this] { setPage(m_page - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("spin_page"));
    // Raising the minimum moves the value from 0 to 1 and would emit valueChanged, so this too
    // comes before the connection to setPage(). The box counts from 1, m_page from 0.
    m_pageBox->setMinimum(1);
    m_bar->addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    m_pagesLabel = new QLabel(this);
    m_pagesLabel->setObjectName(QStringLiteral("label_pages"));
    m_bar->addWidget(m_pagesLabel);
    addAction("act_next", QStringLiteral("下页"), QKeySequence(Qt::Key_PageDown), [this] { setPage(m_page + 1); });
    addAction("act_last", QStringLiteral("末页"), QKeySequence(Qt::CTRL | Qt::Key_End),
              [this] { setPage(pageCount() - 1); });
    m_bar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("edit_find"));
    m_findEdit->setPlaceholderText(QStringLiteral("查找内容"));
    m_findEdit->setMaximumWidth(160);
    m_bar->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findNext(m_findEdit->text()); });
    // Another search text makes the old match position meaningless. With m_findItem at -1 the next
    // findNext() starts at the top of the page being shown.
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] {
        m_findPage = m_page;
        m_findItem = -1;
    });
    addAction("act_find", QStringLiteral("查找"), QKeySequence::Find, [this] {
        if (m_findEdit->text().isEmpty())
            m_findEdit->setFocus();
        else
            findNext(m_findEdit->text());
    });
    m_bar->addSeparator();
    addAction("act_print", QStringLiteral("打印"), QKeySequence::Print, [this] { print(); });
    addAction("act_pdf", QStringLiteral("导出PDF"), QKeySequence(), [this] {
        // Proposed as the spreadsheet export proposes: the window's caption in Documents.
        QWidget *from = m_runner && m_runner->owner() ? m_runner->owner() : this;
        const QString suggested = spreadsheet::suggested_path(from, m_template.title, QStringLiteral(".pdf"));
        QString path = spreadsheet::choose_path(this, suggested, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return;
        // A name typed without the extension gets it: "stock" becomes "stock.pdf", while
        // "stock.PDF" stays as it is. This is done before exporting so that the message names the
        // file actually written.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (exportPdf(path))
            msg::information(this, QStringLiteral("提示"), spreadsheet::exported_text(path));
    });
    addAction("act_load", QStringLiteral("打开"), QKeySequence::Open, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开报表模板"), QString(),
                                                          QStringLiteral("报表模板 (*.frf);;所有文件 (*)"));
        if (!path.isEmpty())
            loadTemplateFile(path);
    });
    addAction("act_save", QStringLiteral("保存"), QKeySequence::Save, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存报表模板"), QString(),
                                                          QStringLiteral("报表模板 (*.frf)"));
        if (!path.isEmpty())
            saveTemplateFile(path);
    });
    addAction("act_help", QStringLiteral("帮助"), QKeySequence::HelpContents, [this] {
        msg::information(this, QStringLiteral("帮助"),
                         QStringLiteral("PgUp/PgDn：上一页/下一页\nCtrl+Home/Ctrl+End：首页/末页\n"
                                        "Ctrl+F：查找，回车查找下一个\nCtrl+P：打印\nEsc：退出"));
    });
    addAction("act_close", QStringLiteral("退出"), QKeySequence(), [this] { close(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll_page"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_bar);
    lay->addWidget(m_scroll);
    resize(1000, 760);
}

ReportPreview::~ReportPreview() = default;

// Goes back to the runner's template, so one loaded through loadTemplateFile() is dropped. If the
// runner is gone, the QPointer is null and the current template is laid out again.
void ReportPreview::refresh()
{
    if (m_runner)
        m_template = m_runner->reportTemplate();
    rebuild();
}

void ReportPreview::rebuild()
{
    if (m_runner) {
        // The preview may show a template loaded here, so it runs the engine
        // itself rather than the runner's prepare().
        // The pages as they print: on the paper and orientation chosen in 打印机设置.
        const PrinterChoice choice = PrinterChoice::load(install_dir());
        // Titles and paper are put into a copy. m_template keeps its field names and its own page
        // settings, and those are what saveTemplateFile() writes.
        ReportTemplate tpl = m_runner->printable(m_template);
        // The paper has to be set before the engine runs because the page breaks depend on it;
        // fitToPaper() afterwards works on finished pages.
        tpl.page = choice.pageFor(tpl.page);
        m_report = ReportEngine(tpl, m_runner->source(), m_runner->userFunction()).run();
        if (!m_report.ok())
            msg::error(this, QStringLiteral("提示"),
                       QStringLiteral("报表表达式无法计算：\n%1").arg(m_report.errors.join(QLatin1Char('\n'))));
        else
            m_report = fitToPaper(std::move(m_report), tpl.page);
    } else {
        m_report = ReportEngine(m_template, nullptr).run();
    }
    if (!m_template.title.isEmpty())
        setWindowTitle(QStringLiteral("预览 - %1").arg(m_template.title));
    // The old page number, match position and highlight refer to the previous layout and may not
    // exist in the new one, so all go back to the start.
    m_page = 0;
    m_findPage = 0;
    m_findItem = -1;
    m_view->highlight = QRectF();
    // setMaximum() can lower the value, and setValue() changes it; either would call setPage()
    // through valueChanged. The maximum stays at least 1 so the box remains valid for a report
    // without pages.
    m_pageBox->blockSignals(true);
    m_pageBox->setMaximum(qMax(1, pageCount()));
    m_pageBox->setValue(1);
    m_pageBox->blockSignals(false);
    updateView();
}

// Accepts any number and clamps it, so the buttons can pass m_page - 1 or m_page + 1 unchecked.
// With 5 pages, 5 becomes 4 and -1 becomes 0; with no pages the result is 0.
void ReportPreview::setPage(int page)
{
    page = qBound(0, page, qMax(0, pageCount() - 1));
    // The highlight's rectangle belongs to the page being left. findNext() therefore sets its
    // highlight after calling setPage().
    if (page != m_page)
        m_view->highlight = QRectF();
    m_page = page;
    m_pageBox->blockSignals(true);
    m_pageBox->setValue(page + 1);
    m_pageBox->blockSignals(false);
    updateView();
}

double ReportPreview::pixelsPerMm() const
{
    if (m_zoom == 0) {
        // The 30 pixels cover the two 12 pixel margins of PageView and leave 6 spare. A viewport
        // 870 wide gives 840 / 210 = 4 pixels per mm on A4. The lower bounds keep the divisor at 1
        // or more and the scale at 0.5 or more.
        const double avail = m_scroll->viewport()->width() - 30;
        return qMax(0.5, avail / qMax(1.0, m_report.paperSizeMm.width()));
    }
    // An inch is 25.4 mm: at 96 dpi, 100% gives about 3.78 pixels per mm and 150% about 5.67.
    return logicalDpiX() / 25.4 * m_zoom / 100.0;
}

void ReportPreview::setZoom(int percent)
{
    const int idx = m_zoomBox->findData(percent);
    // Changing the index emits currentIndexChanged, and onZoomChanged() then sets m_zoom and
    // redraws. If the entry is already current no signal would come, and a percentage such as 110
    // has no entry; both are applied directly below.
    if (idx >= 0 && idx != m_zoomBox->currentIndex()) {
        m_zoomBox->setCurrentIndex(idx);
        return;
    }
    m_zoom = percent;
    updateView();
}

void ReportPreview::onZoomChanged()
{
    m_zoom = m_zoomBox->currentData().toInt();
    updateView();
}

void ReportPreview::updateView()
{
    m_pagesLabel->setText(QStringLiteral(" / %1 页 ").arg(pageCount()));
    // Taken afresh on each call since m_report may have been replaced. With no pages, 0 < 0 fails
    // and the view gets null.
    m_view->page = m_page < pageCount() ? &m_report.pages[m_page] : nullptr;
    m_view->paperMm = m_report.paperSizeMm.isValid() ? m_report.paperSizeMm : QSizeF(210, 297);
    m_view->pxPerMm = pixelsPerMm();
    m_view->relayout();
}

bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty() || pageCount() == 0)
        return false;
    // The whole report is searched: from just after the last match (from the
    // top of the current page for a new search) to the last page, then on
    // from the first page back to where the search began.
    const int n = pageCount();
    const int startPage = m_findItem < 0 ? qBound(0, m_page, n - 1) : m_findPage;
    const int startItem = m_findItem < 0 ? 0 : m_findItem + 1;
    // Runs n + 1 steps so that the starting page is visited twice: first after the last match,
    // finally before and including it. With 3 pages and a last match at page 1, item 4, the order
    // is page 1 from item 5, page 2, page 0, then page 1 items 0 to 4. A sole match is thus found
    // again. For a new search startItem is 0 and the last step is empty.
    for (int k = 0; k <= n; ++k) {
        const int page = (startPage + k) % n;
        const QList<PageItem> &items = m_report.pages[page].items;
        const int from = k == 0 ? startItem : 0;
        const int to = k == n ? qMin(startItem, int(items.size())) : int(items.size());
        for (int item = from; item < to; ++item)
            if (items[item].kind == ObjectKind::Text && items[item].text.contains(text, Qt::CaseInsensitive)) {
                m_findPage = page;
                m_findItem = item;
                setPage(page);
                m_view->highlight = items[item].rect;
                m_view->update();
                // Puts the match about a third of the way down the viewport. At 150 mm, 4 pixels
                // per mm and a viewport 600 high, this is 600 - 200 = 400. The scroll bar clamps
                // negative values to 0 for matches near the top.
                const double y = items[item].rect.y() * m_view->pxPerMm;
                m_scroll->verticalScrollBar()->setValue(int(y) - m_scroll->viewport()->height() / 3);
                return true;
            }
    }
    m_findItem = -1;
    m_findPage = 0;
    msg::information(this, QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(text));
    return false;
}

// Writes the pages as they were last laid out, without running the engine again. A failure is
// shown here; the success message is left to the toolbar action.
bool ReportPreview::exportPdf(const QString &path)
{
    QString error;
    if (!writePdf(m_report, path, &error)) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("导出失败。") + error);
        return false;
    }
    return true;
}

bool ReportPreview::loadTemplateFile(const QString &path)
{
    QString error;
    auto tpl = ReportTemplate::load(path, &error);
    if (!tpl) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("无法打开报表模板 %1：%2").arg(path, error));
        return false;
    }
    // Replaced after a successful read, so a bad file leaves the shown report untouched. The
    // runner's own template does not change. The true returned below means the file was read;
    // rebuild() deals with expression errors itself.
    m_template = *tpl;
    rebuild();
    return true;
}

bool ReportPreview::saveTemplateFile(const QString &path)
{
    QString error;
    if (!m_template.save(path, &error)) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("无法保存报表模板 %1：%2").arg(path, error));
        return false;
    }
    return true;
}

bool ReportPreview::print()
{
    if (!m_runner)
        return false;
    // Print what is shown (the template may have been loaded here).
    ReportTemplate saved = m_runner->reportTemplate();
    // The runner prints its own template, so it is lent this one for the call. No file is passed,
    // which leaves the runner's templateFile() as it was.
    m_runner->setTemplate(m_template);
    const bool ok = m_runner->print();
    // Put back whether or not printing succeeded, so the runner's later commands use its own
    // template again.
    m_runner->setTemplate(saved);
    return ok;
}

void ReportPreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace report
