#include "documents/HintPanel.h"

#include "core/DataModules.h"
#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

HintPanel::HintPanel(QWidget *window, const QString &name, const QString &gridName, const QString &datasetName,
    const QString &colour, const QSize &size)
    : QFrame(window)
{
    setObjectName(name);
    setFrameShape(QFrame::Box);
    if (!colour.isEmpty())
        setStyleSheet(QStringLiteral("QFrame#%1{background:%2}").arg(name, colour));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setFooterVisible(false);
    // Made after the grid, so the grid (a child made before it) goes first.
    m_dataset = new db::Dataset(datasetName, this);
    m_dataset->setConnection(&DM->adoc_main);
    m_grid->setDataset(m_dataset);
    use_hint_titles(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(m_grid);
    // Each column wide enough for the widest figure it shows.
    QObject::connect(m_grid->model(), &QAbstractItemModel::modelReset, this, [this] {
        QTimer::singleShot(0, this, [this] {
            for (int c = 0; c < m_grid->model()->columnCount(); ++c)
                if (!m_grid->isColumnHidden(c))
                    if (const int need = static_cast<QAbstractItemView *>(m_grid)->sizeHintForColumn(c); need > m_grid->columnWidth(c))
                        m_grid->setColumnWidth(c, need);
        });
    });
    hide();
    resize(size);
    m_height = size.height();
}

void HintPanel::follow(DataGrid *lines, int column)
{
    if (m_lines) {
        QObject::disconnect(m_lines->verticalScrollBar(), nullptr, this, nullptr);
        QObject::disconnect(m_lines->selectionModel(), nullptr, this, nullptr);
    }
    m_lines = lines;
    m_column = column;
    // The lines scroll under an open hint (to bring the current cell into
    // view, a line appended): it moves with them.
    QObject::connect(lines->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (isVisible())
            place();
    });
    // And with the current line (a click on another line, an arrow key).
    QObject::connect(lines->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (isVisible())
            place();
    });
    // So does it when the lines move in the window (a status line above
    // them shown, a header taller once filled): a move of the grid or of any
    // box it lies in.
    for (QWidget *w = lines; w && w != parentWidget(); w = w->parentWidget())
        w->installEventFilter(this);
}

bool HintPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void HintPanel::place()
{
    QWidget *window = parentWidget();
    DataGrid *lines = m_lines;
    if (!window || !lines)
        return;
    // What the panel may cover: the window below its tool bars.
    QRect area = window->rect();
    const int linesTop = lines->mapTo(window, QPoint(0, 0)).y();
    for (const QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->isVisible()) {
            const QRect r(bar->mapTo(window, QPoint(0, 0)), bar->size());
            if (r.top() < linesTop)
                area.setTop(std::max(area.top(), r.bottom() + 1));
        }
    // The band of the current line and the next one (the line ↓ or 增加行
    // would make when the current is the last), in window coordinates.
    QHeaderView *rows = lines->verticalHeader();
    QWidget *vp = lines->viewport();
    const int row = lines->currentIndex().isValid() ? lines->currentIndex().row() : -1;
    const int defaultHeight = rows->defaultSectionSize();
    int bandTop;
    int bandBottom;
    if (row >= 0) {
        // Through visualRect: it lays out the rows still waiting to be laid
        // out first (a line just appended), as the clerk will see them.
        const QRect cell = lines->visualRect(lines->model()->index(row, std::max(0, m_column)));
        const int y = cell.isValid() ? cell.top() : rows->sectionViewportPosition(row);
        bandTop = vp->mapTo(window, QPoint(0, y)).y();
        const int next = row + 1 < lines->model()->rowCount() ? rows->sectionSize(row + 1) : defaultHeight;
        bandBottom = bandTop + rows->sectionSize(row) + next;
    } else {
        bandTop = vp->mapTo(window, QPoint(0, 0)).y();
        bandBottom = bandTop + defaultHeight;
    }
    int h = m_height;
    int top;
    const int below = area.bottom() + 1 - (bandBottom + 1);
    const int above = bandTop - 1 - area.top();
    if (h <= below)
        top = bandBottom + 1;
    else if (h <= above)
        top = bandTop - 1 - h;
    else if (below >= above)
        h = std::max(below, 0), top = bandBottom + 1;
    else
        h = above, top = area.top();
    const int cellLeft = vp->mapTo(window, QPoint(lines->columnViewportPosition(std::max(0, m_column)), 0)).x();
    const int left = std::max(area.left(), std::min(cellLeft, area.right() + 1 - width()));
    setGeometry(left, top, width(), h);
    raise();
}

void HintPanel::open()
{
    show();
    place();
    m_grid->setFocus();
}

void HintPanel::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    place();
}

void HintPanel::onKeys(std::function<void()> take, std::function<void()> escape)
{
    m_grid->setKeyHook([take, escape](QKeyEvent *e) {
        if (take && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            take();
            return true;
        }
        if (escape && e->key() == Qt::Key_Escape) {
            escape();
            return true;
        }
        return false;
    });
    if (take)
        QObject::connect(m_grid, &QAbstractItemView::doubleClicked, this, [take] { take(); });
}

void HintPanel::focusFirstRow()
{
    m_grid->setFocus();
    db::Dataset *ds = m_grid->dataset();
    if (ds && ds->isOpen() && !ds->isEmpty() && !m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}
