#pragma once

#include <QString>
#include <QVariantList>

namespace db { class Dataset; }
class DataGrid;

// The shared grid routines of the windows. The two families of the old
// code (plain grids and the grids with footers) are one DataGrid here; both
// names are kept so that each window reads like its description.

// Title click: removes the sort mark from every title, then sorts the
// dataset by the column's field ascending and marks the title "↑", or, when
// it is already sorted so, descending with "↓". Nothing happens while the
// dataset is closed. The rows themselves are reordered, so printing and
// export follow the order shown.
void grideh_title_sort(db::Dataset *ds, DataGrid *grid, int column);
void grid_title_sort(db::Dataset *ds, DataGrid *grid, int column);

// Row colours: odd record numbers white and even cream, selection unchanged.
void grideh_row_color(DataGrid *grid);
// Odd record numbers cream and even white, the selected cell black on aqua.
void grid_draw_cell(DataGrid *grid);
void grideh_draw_cell(DataGrid *grid);

// Runs sql on query and makes field "zhi" of every row, in order, the pick
// list of the column: records (warehouses, attributes, units), edited in a
// look-up box and taken only as listed. A column the grid does not have throws
// std::out_of_range (the caller's standard error box shows it).
void fill_picklist(DataGrid *grid, int column, db::Dataset *query, const QString &sql,
                   const QVariantList &binds = {});

// Hint grids (goods, stock, prices, categories, documents): every column
// still titled with its field name gets the field's Chinese title, now and
// whenever the grid's query opens again.
void use_hint_titles(DataGrid *grid);

// Binds the grid to the query, then (re)opens the query with sql.
void open_grid_query(db::Dataset *query, DataGrid *grid, const QString &sql, const QVariantList &binds = {});

// Inline-edited lists. grid_append posts the pending row (through the
// grid's row writer) and appends an empty row; a duplicate name or code
// shows "名称或编码重复！请重新录入名称或编码。", any other refusal
// "保存失败！（原因：…）" with the database's reason, and nothing is
// appended. grid_post writes the current row and shows "保存成功！", or
// "保存失败！（原因：…）" on a refusal. Both return whether they succeeded.
// After a lost connection the next command opens it again (db::Connection);
// the text of a refused row is grid_save_failure (GridSaveFailure.h).
bool grid_append(DataGrid *grid);
bool grid_post(DataGrid *grid);
// Enter in an inline grid: in the last column append a row and select
// column 0, elsewhere select the next column. Returns true for Enter (the
// key was handled), false for any other key.
bool grid_enter_key(DataGrid *grid, int key);
