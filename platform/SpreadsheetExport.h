#pragma once

#include <QList>
#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// Export of grids to an .xlsx workbook: one sheet per grid named after the
// grid's object name, every column's title in row 1 (hidden columns and
// sort marks included), then one row per record from row 2 in the order
// shown. Numbers are written as numbers, everything else as text.
namespace spreadsheet {

// Writes the workbook; false with a reason on failure.
bool write_xlsx(const QList<DataGrid *> &grids, const QString &path, QString *error = nullptr);

// Chooses the file: by default a save dialog opened on a sensible name;
// tests and scripted runs replace it. An empty result cancels the export.
using PathChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
void set_path_chooser(PathChooser chooser);

} // namespace spreadsheet

// The windows' export command: asks for the file, writes it under an
// hourglass cursor and opens it with the desktop's program for .xlsx
// (not under QT_QPA_PLATFORM=offscreen or with ZQ_NO_OPEN set). A grid
// without data gets "没有可以导出的数据。"; a failure to write is reported.
// Returns the file written, or an empty text.
QString grideh_to_excel(const QList<DataGrid *> &grids, QWidget *parent = nullptr);
QString grid_to_excel(const QList<DataGrid *> &grids, QWidget *parent = nullptr);
