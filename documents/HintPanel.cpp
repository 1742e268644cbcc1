#include "documents/HintPanel.h"

#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

HintPanel::HintPanel(QWidget *window, const QString &name, const QString &gridName, db::Dataset *dataset,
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
    m_grid->setDataset(dataset);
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
}

void HintPanel::placeUnder(DataGrid *lines, int left, int width)
{
    QWidget *window = parentWidget();
    const int rowHeight = lines->verticalHeader()->defaultSectionSize();
    const int row = std::max(0, lines->selectedRow() - lines->verticalHeader()->visualIndexAt(0));
    const QPoint gridTop = lines->mapTo(window, QPoint(0, 0));
    const int top = gridTop.y() + lines->horizontalHeader()->height() + rowHeight * (row + 1) + 2;
    setGeometry(left, top, width > 0 ? width : this->width(), height());
    raise();
}

void HintPanel::openUnder(DataGrid *lines, int left, int width)
{
    placeUnder(lines, left, width);
    show();
    m_grid->setFocus();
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
