#pragma once

#include <QString>

class DataGrid;

// Column-layout files set/<name>.ini of the installation folder: one
// section per grid column, "columns" + index from 0, keys FieldName, Title,
// Width (whole number) and Visible ("是" shows the column, anything else
// hides it).
namespace column_layout {

// install_dir()/set/<name>.ini; name may already carry ".ini" or a "set\" prefix.
QString path(const QString &name);

enum class Result { Applied, Written, Failed };

// Applies the file to the grid by column index, or, when the file is
// missing, writes it from the grid (titles = field names, present widths,
// all shown) and leaves the grid as it is. A section that is missing leaves
// its column alone; a width that is not a whole number keeps the column's
// present width; an empty FieldName keeps the binding. Failed only when the
// file cannot be written (error says why).
Result apply(DataGrid *grid, const QString &name, QString *error = nullptr);

// Writes the grid's present columns as a fresh file (used when missing).
bool write_from_grid(DataGrid *grid, const QString &filePath, QString *error = nullptr);

// Parses a width as a whole number of pixels (digits only, surrounding
// blanks allowed); false for anything else.
bool parse_width(const QString &text, int *width);

} // namespace column_layout
