/*
 * Writes grids into one .xlsx workbook and tells the user how it went. The entry point checks the
 * grids, gets a path from a dialog or an installed chooser, and hands both to the writer, which
 * builds the book in memory, closes it to disk and only then reopens it as a zip archive to
 * rewrite the numbers in its sheets. One set of used sheet names is shared by the records sheets
 * and totals sheets of a book. Failures travel back as a false result with a Chinese text in an
 * optional error string, which the entry point shows.
 */
#include "platform/SpreadsheetExport.h"

#include "common/Decimal.h"

#include "database/Dataset.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>
#include <zip.h>

#include <list>

namespace spreadsheet {
namespace {

// The one chooser slot of the process, made on first use and empty until set_path_chooser fills
// it; while it is empty, choose_path shows the file dialog.
PathChooser &chooser()
{
    static PathChooser c;
    return c;
}

// Sheet names: at most 31 characters, none of []:*?/\ , unique in the book.
QString sheetName(const QString &objectName, int index, QSet<QString> &used)
{
    // A nameless grid is numbered from its place in the list, so index 0 gives "Sheet1".
    QString n = objectName.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : objectName;
    for (QChar &c : n)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    // Cut before the uniqueness test, since two long names may differ only after the 31st
    // character.
    n = n.left(31);
    QString candidate = n;
    // Names are compared in lower case because Excel treats "Stock" and "stock" as the same sheet.
    // The suffix takes its room from the name: a second sheet with the same 31-character name
    // keeps 29 characters and gets "~2", so the limit still holds.
    for (int k = 2; used.contains(candidate.toLower()); ++k) {
        const QString suffix = QStringLiteral("~%1").arg(k);
        candidate = n.left(31 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

// The caption of the window the grid sits in (an MDI child's own title, not
// the main window's), made fit for a file name.
QString windowName(const QWidget *grid)
{
    QString name;
    // Climbs from the grid through its parents and stops at the first title that is not blank once
    // Qt's "[*]" modified marker is removed. The result is empty when no ancestor has a title, and
    // suggested_path then uses its fallback.
    for (const QWidget *w = grid; w && name.isEmpty(); w = w->parentWidget())
        name = w->windowTitle().remove(QStringLiteral("[*]")).trimmed();
    for (QChar &c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.isSpace())
            c = QLatin1Char('_');
    return name;
}

// The writing library prints every number with 16 significant digits, so a
// value rounded to the cent comes out with binary noise (531.57 is written
// "531.5700000000001"). The sheets' numbers are written again in the
// shortest form that reads back as the same value: what the grid shows.
QByteArray shortestNumbers(const QByteArray &xml)
{
    // Only a bare "<v>" matches, so everything outside the value elements is copied byte for byte.
    static const QByteArray open = "<v>", close = "</v>";
    QByteArray out;
    out.reserve(xml.size());
    qsizetype pos = 0;
    while (true) {
        const qsizetype a = xml.indexOf(open, pos);
        if (a < 0)
            break;
        const qsizetype b = xml.indexOf(close, a + open.size());
        if (b < 0)
            break;
        // Copies everything up to and including the opening tag; the value follows in its new
        // form. For "<v>2.50</v>" the output gets "<v>", then "2.5", and the next copy starts at
        // "</v>".
        out += xml.mid(pos, a + open.size() - pos);
        const QByteArray value = xml.mid(a + open.size(), b - a - open.size());
        bool ok = false;
        const double d = value.toDouble(&ok); // C locale, whatever the workstation's
        if (ok)
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else
            out += value;
        // Continues at the closing tag, not after it, so the tag is copied with the next piece or
        // with the tail after the loop.
        pos = b;
    }
    out += xml.mid(pos);
    return out;
}

// A failure while the file is written, with the library's own words.
QString writeFailure(const QString &path, const QString &detail)
{
    return QStringLiteral("写入文件“%1”时出错（%2）。请重新导出，或选择另一个文件夹。")
        .arg(QDir::toNativeSeparators(path), detail);
}

// Replaces the sheet entries of the finished book with their shortestNumbers form. The book must
// already be closed, as it is opened here as a plain zip archive. An entry that cannot be opened
// or read in full, or that would not change, stays as it is; failing to open the archive, replace
// an entry or save makes the result false.
bool rewriteNumbers(const QString &path, QString *error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!z) {
        if (error)
            *error = writeFailure(path, QStringLiteral("zip %1").arg(code));
        return false;
    }
    // libzip does not copy the buffers given to zip_source_buffer and reads them only in
    // zip_close, so they must outlive the loop. A list never moves its elements when another is
    // added.
    std::list<QByteArray> kept; // the replaced sheets live until the archive is written
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        if (!name.startsWith(QLatin1String("xl/worksheets/")) || !name.endsWith(QLatin1String(".xml")))
            continue;
        zip_stat_t st;
        // The stat comes first because its size determines the buffer that the entry is read into.
        zip_file_t *f = zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(z, zip_uint64_t(i), 0) : nullptr;
        if (!f)
            continue;
        QByteArray xml(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(f, xml.data(), st.size);
        zip_fclose(f);
        if (read != zip_int64_t(st.size))
            continue;
        QByteArray clean = shortestNumbers(xml);
        if (clean == xml)
            continue;
        kept.push_back(std::move(clean));
        // The last argument 0 leaves the buffer's ownership with `kept`; libzip must not free it.
        zip_source_t *src = zip_source_buffer(z, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        if (!src || zip_file_replace(z, zip_uint64_t(i), src, 0) < 0) {
            // A successful replace hands the source to the archive; after a failed one it is still
            // ours and has to be freed here.
            if (src)
                zip_source_free(src);
            if (error)
                *error = writeFailure(path, QString::fromUtf8(zip_strerror(z)));
            zip_discard(z);
            return false;
        }
    }
    // The replacements are written only here. When zip_close fails the archive handle stays open,
    // so it must be discarded to release it.
    if (zip_close(z) < 0) {
        if (error)
            *error = writeFailure(path, QString::fromUtf8(zip_strerror(z)));
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace

// Every later choose_path asks this chooser instead of showing the dialog; an empty one brings the
// dialog back.
void set_path_chooser(PathChooser c) { chooser() = std::move(c); }

// Takes the window's title, else the fallback with the same characters replaced, else "export",
// and places it in the documents folder or, when that is unknown, the home folder. The suffix is
// appended as given, so it must include its dot.
QString suggested_path(const QWidget *widget, const QString &fallback, const QString &suffix)
{
    QString base = widget ? windowName(widget) : QString();
    if (base.isEmpty()) {
        base = fallback.trimmed();
        for (QChar &c : base)
            if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.isSpace())
                c = QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("export");
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(base + suffix);
}

QString choose_path(QWidget *parent, const QString &suggested, const QString &caption, const QString &filter)
{
    // An installed chooser gets only the parent and the suggested path; caption and filter matter
    // to the dialog alone.
    if (chooser())
        return chooser()(parent, suggested);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString exported_text(const QString &path)
{
    return QStringLiteral("导出完成，已保存到文件：%1").arg(QDir::toNativeSeparators(path));
}

QString unwritable_text(const QString &path)
{
    const QFileInfo f(path);
    return QStringLiteral("无法在文件夹“%1”中写入文件“%2”：该文件夹不存在或不允许写入，或同名文件正被占用。\n"
                          "请重新导出，选择另一个文件夹（如“文档”），或换一个文件名。")
        .arg(QDir::toNativeSeparators(f.absolutePath()), f.fileName());
}

// For a new file only the folder counts; an existing one must also be a regular, writable file, so
// a folder bearing the chosen name is refused.
bool writable(const QString &path)
{
    const QFileInfo f(path);
    const QFileInfo dir(f.absolutePath());
    if (!dir.isDir() || !dir.isWritable())
        return false;
    return !f.exists() || (f.isFile() && f.isWritable());
}

// Makes one sheet of records per grid, in list order, plus a totals sheet behind it where the grid
// has a footer to show. The grids must not be null. `error` may be null and is set only on
// failure.
bool write_xlsx(const QList<DataGrid *> &grids, const QString &path, QString *error)
{
    // The library tells a folder it cannot write to in English, and only
    // after the whole book is built: asked first, the clerk hears it in Chinese.
    if (!writable(path)) {
        if (error)
            *error = unwritable_text(path);
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = unwritable_text(path);
        return false;
    }
    QSet<QString> used;
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *boldMoney = workbook_add_format(wb);
    format_set_bold(boldMoney);
    format_set_num_format(boldMoney, "0.00");
    // Columns whose delegates give the same format string share one pair of formats. The workbook
    // owns all formats and frees them when it is closed.
    QHash<QByteArray, QPair<lxw_format *, lxw_format *>> shown; // a delegate's format: cells, footer
    for (int g = 0; g < grids.size(); ++g) {
        DataGrid *grid = grids.at(g);
        const QString sheet = sheetName(grid->objectName(), g, used);
        const QByteArray name = sheet.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        const DatasetModel *m = grid->gridModel();
        const int cols = grid->columnCount();
        // Per column: how a number shows (the grid's amounts, or the delegate's own).
        QList<const SheetNumberFormat *> own(cols, nullptr);
        // A null cell format means the general format; footer cells are bold even in columns
        // without a number format.
        QList<lxw_format *> cellFormat(cols, nullptr), footerFormat(cols, bold);
        for (int c = 0; c < cols; ++c) {
            // The cast gives null for a column without a delegate or with one that has no sheet
            // format. A delegate's own format takes precedence over the money format.
            own[c] = dynamic_cast<const SheetNumberFormat *>(grid->itemDelegateForColumn(c));
            if (own[c]) {
                const QByteArray f = own[c]->sheetFormat();
                auto it = shown.find(f);
                if (it == shown.end()) {
                    lxw_format *cell = workbook_add_format(wb);
                    format_set_num_format(cell, f.constData());
                    lxw_format *foot = workbook_add_format(wb);
                    format_set_num_format(foot, f.constData());
                    format_set_bold(foot);
                    it = shown.insert(f, { cell, foot });
                }
                cellFormat[c] = it->first;
                footerFormat[c] = it->second;
            } else if (m->columnScale(c) == kMoneyScale) {
                cellFormat[c] = money;
                footerFormat[c] = boldMoney;
            }
        }
        // Both sheets of a grid: its columns as wide as the window shows
        // them (a hidden column hidden) under the titles in row 1.
        auto writeTitles = [&](lxw_worksheet *sheetWs) {
            for (int c = 0; c < cols; ++c) {
                lxw_row_col_options hidden {};
                hidden.hidden = 1;
                const bool isHidden = grid->isColumnHidden(c);
                // Hiding affects only the display: the cells of a hidden column are still written
                // below.
                worksheet_set_column_pixels_opt(sheetWs, lxw_col_t(c), lxw_col_t(c),
                    uint32_t(qMax(0, isHidden ? 0 : grid->columnWidth(c))), nullptr, isHidden ? &hidden : nullptr);
                worksheet_write_string(sheetWs, 0, lxw_col_t(c), grid->columnTitle(c).toUtf8().constData(), nullptr);
            }
        };
        // The dataset may hold only part of its records so far, so the rest are fetched before the
        // rows are counted; otherwise the sheet would end early.
        writeTitles(ws);
        if (db::Dataset *ds = grid->dataset())
            ds->fetchAll();
        const int rows = m->rowCount();
        auto number = [&](int c, double v) { return own[c] ? own[c]->sheetValue(v) : v; };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QVariant v = m->rawValue(r, c);
                if (v.isNull() || !v.isValid())
                    continue;
                // Numbers as numbers (typed cells too), rounded as the grid shows them.
                const QVariant n = m->numberValue(r, c);
                // Sheet rows count from 0 and row 0 holds the titles, so record r goes to row r +
                // 1. A value that has no number form is written as the grid's text.
                if (n.isValid())
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), number(c, n.toDouble()), cellFormat[c]);
                else
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), m->text(r, c).toUtf8().constData(), nullptr);
            }
        }
        // The footer row goes on a sheet of its own: beneath the records it
        // would be taken for one more record, and a column's =SUM over the
        // records sheet would count every amount twice.
        bool hasFooter = false;
        // A visible footer with neither a sum nor a text in any column gets no totals sheet.
        for (int c = 0; c < cols && grid->isFooterVisible() && !hasFooter; ++c)
            hasFooter = grid->isFooterSum(c) || !grid->footerText(c).isEmpty();
        if (hasFooter) {
            const QString totalsName = grids.size() == 1 ? QStringLiteral("合计") : QStringLiteral("合计-") + sheet;
            // The totals name goes through the same set of used names: if a single grid is itself
            // named "合计", its totals sheet becomes "合计~2". A prefixed name that grows past 31
            // characters is cut again.
            const QByteArray tn = sheetName(totalsName, g, used).toUtf8();
            lxw_worksheet *tws = workbook_add_worksheet(wb, tn.constData());
            writeTitles(tws);
            for (int c = 0; c < cols; ++c) {
                if (grid->isFooterSum(c)) {
                    worksheet_write_number(tws, 1, lxw_col_t(c), number(c, grid->footerSum(c)), footerFormat[c]);
                } else if (const QString t = grid->footerText(c); !t.isEmpty()) {
                    worksheet_write_string(tws, 1, lxw_col_t(c), t.toUtf8().constData(), bold);
                }
            }
        }
    }
    // The file is written here, and the workbook with its sheets and formats is freed even on an
    // error, so none of them may be used afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = rc == LXW_ERROR_CREATING_XLSX_FILE
                ? unwritable_text(path)
                : writeFailure(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return rewriteNumbers(path, error);
}

} // namespace spreadsheet

// Returns the path of the written file, or an empty string when there was nothing to export, the
// user cancelled, or writing failed.
QString grideh_to_excel(const QList<DataGrid *> &grids, QWidget *parent)
{
    // An open grid without rows still has its titles to export.
    bool hasData = !grids.isEmpty();
    // One grid that is null, closed or without columns stops the whole export, not just its own
    // sheet.
    for (DataGrid *g : grids)
        if (!g || !g->dataset() || !g->dataset()->isOpen() || g->columnCount() == 0)
            hasData = false;
    if (!hasData) {
        msg::information(parent, QStringLiteral("提示"), QStringLiteral("没有可以导出的数据。"));
        return QString();
    }
    const QString fallback = grids.first()->objectName().isEmpty() ? QStringLiteral("export") : grids.first()->objectName();
    const QString suggested = spreadsheet::suggested_path(grids.first(), fallback, QStringLiteral(".xlsx"));
    QString path = spreadsheet::choose_path(parent, suggested, QStringLiteral("导出"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return QString();
    // The ending is added to whatever was typed, so "stock.xls" becomes "stock.xls.xlsx".
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");

    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = spreadsheet::write_xlsx(grids, path, &error);
    // Restored before either message box appears, so the user does not answer it under a wait
    // cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        msg::error(parent, QStringLiteral("提示"), QStringLiteral("导出失败。") + error);
        return QString();
    }
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen")
                           || qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
    msg::information(parent, QStringLiteral("提示"), spreadsheet::exported_text(path));
    // Without a screen there is no desktop to open the file; setting ZQ_NO_OPEN, even to nothing,
    // suppresses the opening as well. The message is shown either way.
    if (!offscreen && !qEnvironmentVariableIsSet("ZQ_NO_OPEN"))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

QString grid_to_excel(const QList<DataGrid *> &grids, QWidget *parent)
{
    return grideh_to_excel(grids, parent);
}
