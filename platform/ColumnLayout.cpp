/*
 * Carries column settings between a grid and an ini file in the installation folder's set
 * directory. apply turns the name into a path, then either has write_from_grid create the file or
 * reads it into the grid section by section. The column index is the only link between the two, so
 * inserting or moving a grid column hands saved sections to different columns.
 */
#include "platform/ColumnLayout.h"

#include "common/ConfigIni.h"
#include "common/IniFile.h"
#include "platform/DataGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace column_layout {

namespace {
const QString kShown = QStringLiteral("是");
QString section(int i) { return QStringLiteral("columns") + QString::number(i); }
} // namespace

// Backslashes are turned first so that one prefix test covers both spellings: "set\zl_yg" becomes
// "set/zl_yg", then "zl_yg", then "zl_yg.ini".
QString path(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1String("set/"), Qt::CaseInsensitive))
        n = n.mid(4);
    if (!n.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        n += QStringLiteral(".ini");
    return QDir(install_dir()).filePath(QStringLiteral("set/") + n);
}

// At most six digits pass, so toInt cannot overflow: " 120 " gives 120, while "-5", "12.5" and
// "1234567" are refused. A refusal leaves *width untouched, and a null width asks for the check
// alone.
bool parse_width(const QString &text, int *width)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,6})\\s*$"));
    const auto m = digits.match(text);
    if (!m.hasMatch())
        return false;
    if (width)
        *width = m.captured(1).toInt();
    return true;
}

bool write_from_grid(DataGrid *grid, const QString &filePath, QString *error)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    IniFile ini;
    ini.load(filePath);
    for (int i = 0; i < grid->columnCount(); ++i) {
        const QString field = grid->columnFieldName(i);
        ini.setValue(section(i), QStringLiteral("FieldName"), field);
        ini.setValue(section(i), QStringLiteral("Title"), field);
        ini.setValue(section(i), QStringLiteral("Width"), QString::number(grid->layoutWidth(i)));
        ini.setValue(section(i), QStringLiteral("Visible"), kShown);
    }
    return ini.saveAs(filePath, error);
}

Result apply(DataGrid *grid, const QString &name, QString *error)
{
    const QString file = path(name);
    if (!QFileInfo::exists(file))
        return write_from_grid(grid, file, error) ? Result::Written : Result::Failed;
    IniFile ini(file);
    const QStringList present = ini.sections();
    for (int i = 0; i < grid->columnCount(); ++i) {
        const QString s = section(i);
        bool has = false;
        for (const QString &p : present)
            if (p.compare(s, Qt::CaseInsensitive) == 0) {
                has = true;
                break;
            }
        if (!has)
            continue;
        const QString field = ini.value(s, QStringLiteral("fieldname"));
        if (!field.isEmpty() && field != grid->columnFieldName(i))
            grid->setColumnFieldName(i, field);
        grid->setColumnTitle(i, ini.value(s, QStringLiteral("Title")));
        int w = 0;
        // For a hidden column setLayoutWidth only remembers the width; setColumnVisible below
        // applies it if the column is shown.
        if (parse_width(ini.value(s, QStringLiteral("Width")), &w))
            grid->setLayoutWidth(i, w);
        grid->setColumnVisible(i, ini.value(s, QStringLiteral("Visible")) == kShown);
    }
    return Result::Applied;
}

} // namespace column_layout
