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
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <xlsxwriter.h>
#include <zip.h>

#include <list>

namespace spreadsheet {
namespace {

PathChooser &chooser()
{
    static PathChooser c;
    return c;
}

// Sheet names: at most 31 characters, none of []:*?/\ , unique in the book.
QString sheetName(const QString &objectName, int index, QSet<QString> &used)
{
    QString n = objectName.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : objectName;
    for (QChar &c : n)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    n = n.left(31);
    QString candidate = n;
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
        out += xml.mid(pos, a + open.size() - pos);
        const QByteArray value = xml.mid(a + open.size(), b - a - open.size());
        bool ok = false;
        const double d = value.toDouble(&ok); // C locale, whatever the workstation's
        if (ok)
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else
            out += value;
        pos = b;
    }
    out += xml.mid(pos);
    return out;
}

bool rewriteNumbers(const QString &path, QString *error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!z) {
        if (error)
            *error = QStringLiteral("cannot reopen %1 (zip error %2)").arg(path).arg(code);
        return false;
    }
    std::list<QByteArray> kept; // the replaced sheets live until the archive is written
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        if (!name.startsWith(QLatin1String("xl/worksheets/")) || !name.endsWith(QLatin1String(".xml")))
            continue;
        zip_stat_t st;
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
        zip_source_t *src = zip_source_buffer(z, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        if (!src || zip_file_replace(z, zip_uint64_t(i), src, 0) < 0) {
            if (src)
                zip_source_free(src);
            if (error)
                *error = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            return false;
        }
    }
    if (zip_close(z) < 0) {
        if (error)
            *error = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace

void set_path_chooser(PathChooser c) { chooser() = std::move(c); }

bool write_xlsx(const QList<DataGrid *> &grids, const QString &path, QString *error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    QSet<QString> used;
    for (int g = 0; g < grids.size(); ++g) {
        DataGrid *grid = grids.at(g);
        const QByteArray name = sheetName(grid->objectName(), g, used).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "0.00");
        const DatasetModel *m = grid->gridModel();
        const int cols = grid->columnCount();
        for (int c = 0; c < cols; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), grid->columnTitle(c).toUtf8().constData(), nullptr);
        if (db::Dataset *ds = grid->dataset())
            ds->fetchAll();
        const int rows = m->rowCount();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QVariant v = m->rawValue(r, c);
                if (v.isNull() || !v.isValid())
                    continue;
                // Numbers as numbers (typed cells too), rounded as the grid shows them.
                const QVariant n = m->numberValue(r, c);
                if (n.isValid())
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), n.toDouble(),
                                           m->columnScale(c) == kMoneyScale ? money : nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), m->text(r, c).toUtf8().constData(), nullptr);
            }
        }
    }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return rewriteNumbers(path, error);
}

} // namespace spreadsheet

QString grideh_to_excel(const QList<DataGrid *> &grids, QWidget *parent)
{
    bool hasData = !grids.isEmpty();
    for (DataGrid *g : grids)
        if (!g || !g->dataset() || !g->dataset()->isOpen() || g->columnCount() == 0 || g->dataset()->rowCount() == 0)
            hasData = false;
    if (!hasData) {
        msg::information(parent, QStringLiteral("提示"), QStringLiteral("没有可以导出的数据。"));
        return QString();
    }
    QString base = spreadsheet::windowName(grids.first());
    if (base.isEmpty())
        base = grids.first()->objectName().isEmpty() ? QStringLiteral("export") : grids.first()->objectName();
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    const QString suggested = QDir(dir).filePath(base + QStringLiteral(".xlsx"));
    QString path;
    if (spreadsheet::chooser())
        path = spreadsheet::chooser()(parent, suggested);
    else
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), suggested,
                                            QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return QString();
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");

    QString error;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = spreadsheet::write_xlsx(grids, path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        msg::error(parent, QStringLiteral("提示"), QStringLiteral("导出失败：") + error);
        return QString();
    }
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen")
                           || qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
    if (!offscreen && !qEnvironmentVariableIsSet("ZQ_NO_OPEN"))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return path;
}

QString grid_to_excel(const QList<DataGrid *> &grids, QWidget *parent)
{
    return grideh_to_excel(grids, parent);
}
