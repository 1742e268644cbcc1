#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// Export of grids to an .xlsx workbook: one sheet per grid named after the
// grid's object name, every column's title in row 1 (hidden columns and
// sort marks included), then one row per record from row 2 in the order
// shown, and nothing else, so that a column's =SUM adds the records alone.
// A grid's footer row (合计 and its sums) goes on a sheet of its own after
// it, "合计" ("合计-<sheet>" when several grids are exported), under the same
// titles in row 1. Numbers are written as numbers in the format the grid
// shows them, everything else as text; columns are as wide as in the window
// (hidden ones hidden).
namespace spreadsheet {

// A column delegate that shows a number otherwise than the model holds it
// (a rate held as 32.5625 and shown "33%") tells the export what the sheet
// holds and how it shows it.
class SheetNumberFormat
{
public:
    virtual ~SheetNumberFormat() = default;
    virtual double sheetValue(double held) const = 0;
    virtual QByteArray sheetFormat() const = 0; // a spreadsheet number format ("00%")
};

// <Documents>/<caption of the window holding `widget`><suffix>; `fallback`
// (else "export") when the window has no caption.
QString suggested_path(const QWidget *widget, const QString &fallback, const QString &suffix);
// The save dialog on `suggested` (or the chooser set for tests); empty when cancelled.
QString choose_path(QWidget *parent, const QString &suggested, const QString &caption, const QString &filter);
// The confirmation after an export, naming the file.
QString exported_text(const QString &path);
// Why a file could not be written there, and what to do: every export
// (spreadsheets, PDF files) tells it alike.
QString unwritable_text(const QString &path);
// Whether `path` can be written: its folder exists and takes new files, and
// a file already there may be replaced.
bool writable(const QString &path);

// Writes the workbook; false with a reason on failure (unwritable_text
// when the file cannot be created there).
bool write_xlsx(const QList<DataGrid *> &grids, const QString &path, QString *error = nullptr);

// Chooses the file: by default a save dialog opened on a sensible name;
// tests and scripted runs replace it. An empty result cancels the export.
using PathChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
void set_path_chooser(PathChooser chooser);

} // namespace spreadsheet

// The windows' export command: asks for the file, writes it under an
// hourglass cursor and opens it with the desktop's program for .xlsx
// (not under QT_QPA_PLATFORM=offscreen or with ZQ_NO_OPEN set); the clerk
// is told the file written (exported_text). An open grid without rows
// exports its titles row; a grid whose data is not open (or that has no
// columns) gets "没有可以导出的数据。"; a failure to write is reported in
// Chinese, saying what to do.
// Returns the file written, or an empty text.
QString grideh_to_excel(const QList<DataGrid *> &grids, QWidget *parent = nullptr);
QString grid_to_excel(const QList<DataGrid *> &grids, QWidget *parent = nullptr);
