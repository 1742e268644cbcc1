/*
 * Connects a data grid to the dataset behind it: sorting by a clicked title, row colours, pick
 * lists, titles for hint grids, and saving and adding rows. The grid and its dataset hold the
 * state, so each routine reads the current row, edit state and sort afresh. Enter moves through
 * the visible columns and, past the last, hands over to the append, which first posts the pending
 * row. Saving and adding turn refusals into a false result, while the query routines let errors
 * reach their caller.
 */
#include "platform/GridRoutines.h"

#include "database/Dataset.h"
#include "database/DbError.h"
#include "database/RecordVersion.h"
#include "platform/DataGrid.h"
#include "platform/GridSaveFailure.h"
#include "platform/MessageService.h"

#include <QHash>
#include <QKeyEvent>
#include <stdexcept>

namespace {
const QString kUp = QStringLiteral("\u2191");
const QString kDown = QStringLiteral("\u2193");
} // namespace

// The direction comes from the dataset's sort text, not from the arrow in the title. With the sort
// at "rq ASC" a click on rq gives "rq DESC"; the next click finds a text other than "rq ASC" and
// sorts ascending again.
void grideh_title_sort(db::Dataset *ds, DataGrid *grid, int column)
{
    if (!ds || !grid || !ds->isOpen() || column < 0 || column >= grid->columnCount())
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString t = grid->columnTitle(c);
        const QString bare = DataGrid::stripSortMark(t);
        if (bare != t)
            grid->setColumnTitle(c, bare);
    }
    const QString field = grid->columnFieldName(column);
    // By now the marks are gone from every title; a column without a dataset field leaves the sort
    // itself as it was.
    if (ds->fieldIndex(field) < 0)
        return;
    const QString asc = field + QStringLiteral(" ASC");
    // Read after the marks are stripped, so a second click replaces the arrow instead of adding
    // another.
    const QString title = grid->columnTitle(column);
    if (ds->sortText() != asc) {
        ds->setSort(asc);
        grid->setColumnTitle(column, kUp + title);
    } else {
        ds->setSort(field + QStringLiteral(" DESC"));
        grid->setColumnTitle(column, kDown + title);
    }
}

void grid_title_sort(db::Dataset *ds, DataGrid *grid, int column)
{
    grideh_title_sort(ds, grid, column);
}

void grideh_row_color(DataGrid *grid)
{
    grid->setRowColours(DatasetModel::RowColours::SumList);
}

void grid_draw_cell(DataGrid *grid)
{
    grid->setRowColours(DatasetModel::RowColours::DrawCell);
}

void grideh_draw_cell(DataGrid *grid)
{
    grid->setRowColours(DatasetModel::RowColours::DrawCell);
}

void fill_picklist(DataGrid *grid, int column, db::Dataset *query, const QString &sql, const QVariantList &binds)
{
    // Checked first, so a wrong column throws before the query is closed and run again.
    grid->checkColumn(column);
    query->close();
    query->open(sql, binds);
    // The loop below runs to rowCount(), so the rows must all be fetched before it.
    query->fetchAll();
    QStringList items;
    const int f = query->fieldIndex(QStringLiteral("zhi"));
    if (f < 0)
        throw db::DbError(QStringLiteral("%1: field 'zhi' not found").arg(query->objectName()), sql);
    // Values are taken unfiltered: a null becomes an empty entry and duplicates stay.
    for (int r = 0; r < query->rowCount(); ++r)
        items << query->value(r, f).toString();
    grid->setPickList(column, items, true);
}

void open_grid_query(db::Dataset *query, DataGrid *grid, const QString &sql, const QVariantList &binds)
{
    grid->setDataset(query);
    query->close();
    query->open(sql, binds);
}

namespace {

// Writes the dataset's pending row through the grid's writer and ends its
// edit state. Throws db::DbError on a refusal (the row stays pending).
void postPending(DataGrid *grid)
{
    db::Dataset *ds = grid->dataset();
    // A row without pending changes is not written again, so the append goes straight on.
    if (!ds->isEditing())
        return;
    // The writer runs before post(): when it throws, post() is not reached and the edit state
    // stays.
    if (grid->rowWriter())
        grid->rowWriter()(ds, ds->currentRow());
    ds->post();
}

} // namespace

QString grid_save_failure(const db::DbError &e)
{
    return msg::with_reason(QStringLiteral("保存失败！"),
                            e.isUniqueViolation() ? QStringLiteral("名称或编码重复") : e.text());
}

// A missing or closed dataset returns false without a message, unlike grid_post, which reports it.
bool grid_append(DataGrid *grid)
{
    db::Dataset *ds = grid->dataset();
    if (!ds || !ds->isOpen())
        return false;
    try {
        // Shares the try with appendRow(), so a refused row also stops the new one from being
        // added.
        postPending(grid);
        ds->appendRow();
    } catch (const RowRefused &) {
        return false;
    } catch (const db::StaleRecord &e) {
        grid->refuseStale(e);
        return false;
    } catch (const db::DbError &e) {
        // A duplicate is what the operator mends here; any other refusal
        // (a lost connection, a damaged file, ...) says its own reason.
        msg::error(grid, QStringLiteral("提示"),
                   e.isUniqueViolation() ? QStringLiteral("名称或编码重复！请重新录入名称或编码。") : grid_save_failure(e));
        return false;
    }
    grid->setFocus();
    return true;
}

bool grid_post(DataGrid *grid)
{
    db::Dataset *ds = grid->dataset();
    if (!ds || !ds->isOpen() || ds->currentRow() < 0) {
        msg::error(grid, QStringLiteral("提示"), QStringLiteral("保存失败！"));   // no row to save
        return false;
    }
    try {
        // No isEditing() test here, unlike postPending: the current row goes to the writer even
        // when nothing is pending.
        if (grid->rowWriter())
            grid->rowWriter()(ds, ds->currentRow());
        ds->post();
    } catch (const RowRefused &) {
        return false;
    } catch (const db::StaleRecord &e) {
        grid->refuseStale(e);
        return false;
    } catch (const db::DbError &e) {
        msg::error(grid, QStringLiteral("提示"), grid_save_failure(e));
        return false;
    }
    msg::information(grid, QStringLiteral("提示"), QStringLiteral("保存成功！"));
    return true;
}

bool grid_enter_key(DataGrid *grid, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const int col = grid->selectedColumn();
    const int last = grid->columnCount() - 1;
    int next = -1;
    // Hidden columns are skipped: with columns 0 to 4, column 3 hidden and 2 selected, next
    // becomes 4; from 4 it stays -1 and a row is appended.
    for (int c = col + 1; c <= last; ++c)
        if (grid->isColumnVisible(c)) {
            next = c;
            break;
        }
    if (next < 0) {
        // When the append is refused the selection stays put, yet Enter still counts as handled.
        if (grid_append(grid)) {
            int first = 0;
            while (first < last && !grid->isColumnVisible(first))
                ++first;
            // Column 0 is selected; when it is hidden the first shown column takes the cell.
            grid->setSelectedColumn(first);
        }
    } else {
        grid->setSelectedColumn(next);
    }
    return true;
}

namespace {

QString hint_title(const QString &field)
{
    static const QHash<QString, QString> titles{
        { QStringLiteral("h_code"), QStringLiteral("货品编码") },
        { QStringLiteral("h_name"), QStringLiteral("货品名称") },
        { QStringLiteral("h_xh"), QStringLiteral("型号") },
        { QStringLiteral("h_jldw"), QStringLiteral("单位") },
        { QStringLiteral("h_color"), QStringLiteral("颜色") },
        { QStringLiteral("h_chima"), QStringLiteral("尺码") },
        { QStringLiteral("h_danjia"), QStringLiteral("参考价") },
        { QStringLiteral("h_jia_cg_can"), QStringLiteral("参考价") },
        { QStringLiteral("kc_sl"), QStringLiteral("库存") },
        { QStringLiteral("ck_name"), QStringLiteral("仓库") },
        { QStringLiteral("hk_name"), QStringLiteral("属性") },
        { QStringLiteral("jy_h_jlname"), QStringLiteral("单位") },
        { QStringLiteral("jy_h_dj"), QStringLiteral("单价") },
        { QStringLiteral("zk_bl"), QStringLiteral("折扣(%)") },
        { QStringLiteral("kind_code"), QStringLiteral("类别编码") },
        { QStringLiteral("kind_name"), QStringLiteral("类别名称") },
        { QStringLiteral("yw_dh"), QStringLiteral("业务单号") },
        { QStringLiteral("dh"), QStringLiteral("单号") },
        { QStringLiteral("rq"), QStringLiteral("日期") },
    };
    // The keys are lower case, hence toLower(); an unknown field gives an empty string, which
    // set_hint_titles takes as no change.
    return titles.value(field.toLower());
}

void set_hint_titles(DataGrid *grid)
{
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString field = grid->columnFieldName(c);
        const QString title = hint_title(field);
        // Only a title that still equals its field name is replaced: "H_CODE" on field h_code
        // becomes 货品编码, while a title set by hand stays.
        if (!title.isEmpty() && grid->columnTitle(c).compare(field, Qt::CaseInsensitive) == 0)
            grid->setColumnTitle(c, title);
    }
}

} // namespace

void use_hint_titles(DataGrid *grid)
{
    if (!grid)
        return;
    // The grid is the connection's context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, grid, [grid] { set_hint_titles(grid); });
    set_hint_titles(grid);
}
