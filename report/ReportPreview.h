#pragma once

#include "report/DataSource.h"
#include "report/Expression.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QAction;

namespace report {

class ReportRunner;
class PageView;

// The preview window: one page at a time with zoom, page navigation, find
// (the next text containing the search, highlighted), print (default
// printer, no dialog, like the print command), export to PDF, and loading
// or saving a template file, after which the pages are laid out again over
// the same rows.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(ReportRunner *runner, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Lays the runner's template out again.
    void refresh();
    const PreparedReport &prepared() const { return m_report; }

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const { return m_page; } // 0-based
    void setPage(int page);
    void setZoom(int percent);   // 0 = page width
    double pixelsPerMm() const;

    bool findNext(const QString &text); // false (and a message) when there is no further match
    bool exportPdf(const QString &path);
    bool loadTemplateFile(const QString &path);
    bool saveTemplateFile(const QString &path);
    bool print();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rebuild();
    void updateView();
    void onZoomChanged();

    QPointer<ReportRunner> m_runner;
    ReportTemplate m_template;
    PreparedReport m_report;
    int m_page = 0;
    int m_zoom = 100;
    int m_findPage = 0;
    int m_findItem = -1;

    QToolBar *m_bar = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pagesLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
};

} // namespace report
