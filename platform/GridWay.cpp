#include "platform/GridWay.h"

#include "platform/DataGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace {

// The shown columns in the order the clerk sees them.
QList<int> shownColumns(const QTableView *t)
{
    QList<int> out;
    const QHeaderView *h = t->horizontalHeader();
    const int n = t->model() ? t->model()->columnCount(t->rootIndex()) : 0;
    for (int v = 0; v < n; ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && !t->isColumnHidden(c))
            out << c;
    }
    return out;
}

QList<int> shownRows(const QTableView *t)
{
    QList<int> out;
    const int n = t->model() ? t->model()->rowCount(t->rootIndex()) : 0;
    for (int r = 0; r < n; ++r)
        if (!t->isRowHidden(r))
            out << r;
    return out;
}

} // namespace

namespace grid_way {

QAbstractItemView *viewOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *v = qobject_cast<QAbstractItemView *>(p))
            return v;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

bool walkedByCells(const QAbstractItemView *view)
{
    auto *t = qobject_cast<const QTableView *>(view);
    if (!t || !t->model() || !t->tabKeyNavigation())
        return false;
    if (auto *g = qobject_cast<const DataGrid *>(view))
        return !g->isReadOnly();
    if (view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    // A grid of ticks or of texts to read has no cell that takes typing.
    const QAbstractItemModel *m = t->model();
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    if (m->rowCount(t->rootIndex()) == 0)
        return true;
    for (int c : shownColumns(t))
        if (m->flags(m->index(row, c, t->rootIndex())) & Qt::ItemIsEditable)
            return true;
    return false;
}

bool atEnd(const QAbstractItemView *view, bool forward)
{
    auto *t = qobject_cast<const QTableView *>(view);
    if (!t)
        return true;
    const QList<int> cols = shownColumns(t);
    const QList<int> rows = shownRows(t);
    if (cols.isEmpty() || rows.isEmpty())
        return true;
    const QModelIndex cur = view->currentIndex();
    if (!cur.isValid())
        return false; // the first Tab goes to the first cell
    if (forward)
        return cur.row() == rows.last() && cur.column() == cols.last()
            && !t->model()->canFetchMore(t->rootIndex());
    return cur.row() == rows.first() && cur.column() == cols.first();
}

void arrived(QAbstractItemView *view, bool forward)
{
    auto *t = qobject_cast<QTableView *>(view);
    if (!t)
        return;
    const QList<int> cols = shownColumns(t);
    const QList<int> rows = shownRows(t);
    if (cols.isEmpty() || rows.isEmpty())
        return;
    if (!walkedByCells(view)) {
        // A list is arrived in on its current row; one that has none yet
        // takes its first, so the arrows and Space act on a row shown.
        const QModelIndex cur = view->currentIndex();
        if (!cur.isValid() || t->isColumnHidden(cur.column()))
            view->setCurrentIndex(t->model()->index(cur.isValid() ? cur.row() : rows.first(), cols.first(), t->rootIndex()));
        return;
    }
    if (forward && view->currentIndex().isValid())
        return; // where the clerk was in the grid
    const QModelIndex to = forward ? t->model()->index(rows.first(), cols.first(), t->rootIndex())
                                   : t->model()->index(rows.last(), cols.last(), t->rootIndex());
    view->setCurrentIndex(to);
}

bool tickRow(QAbstractItemView *view)
{
    const QModelIndex cur = view->currentIndex();
    QAbstractItemModel *m = view->model();
    if (!cur.isValid() || !m)
        return false;
    // The view ticks its current cell itself when that is a tick; a name
    // cell may be checkable without holding a tick.
    if ((m->flags(cur) & Qt::ItemIsUserCheckable) && cur.data(Qt::CheckStateRole).isValid())
        return false;
    QModelIndex tick;
    for (int c = 0; c < m->columnCount(cur.parent()); ++c) {
        const QModelIndex i = m->index(cur.row(), c, cur.parent());
        const Qt::ItemFlags f = m->flags(i);
        if ((f & Qt::ItemIsUserCheckable) && (f & Qt::ItemIsEnabled) && i.data(Qt::CheckStateRole).isValid()) {
            if (tick.isValid())
                return false; // which of several is meant is not known
            tick = i;
        }
    }
    if (!tick.isValid())
        return false;
    const bool on = tick.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return m->setData(tick, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace grid_way
