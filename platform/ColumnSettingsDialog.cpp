/*
 * Lets the user edit a grid's column layout as a table of text and saves it to the ini file that
 * column_layout::apply reads. The constructor only builds the widgets; the first showing calls
 * fill, which takes each line from the file or, failing that, from the owner's grid. save checks
 * the widths, writes each line back under the section of its row number and then calls rerunOwner.
 * Nothing here changes the owner's grid directly; that is left to the subclass's step.
 */
#include "platform/ColumnSettingsDialog.h"

#include "common/IniFile.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The shown mark and the section names must stay the same as those in ColumnLayout.cpp, or apply
// would not find what is saved here.
const QString kShown = QStringLiteral("是");
QString section(int i) { return QStringLiteral("columns") + QString::number(i); }
} // namespace

ColumnSettingsDialog::ColumnSettingsDialog(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("列设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(345, 480);

    auto *coolBar = new QWidget(this);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    m_toolBar = new QToolBar(coolBar);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *coolLayout = new QVBoxLayout(coolBar);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    coolLayout->addWidget(m_toolBar);

    QAction *saveAction = m_toolBar->addAction(QStringLiteral("保存[&S]"));
    m_toolBar->widgetForAction(saveAction)->setObjectName(QStringLiteral("ToolButton3"));
    m_toolBar->addSeparator();
    QAction *closeAction = m_toolBar->addAction(QStringLiteral("退出[&C]"));
    m_toolBar->widgetForAction(closeAction)->setObjectName(QStringLiteral("ToolButton4"));
    // The result of save is dropped: it has already told the user of success or failure, and the
    // dialog stays open either way.
    connect(saveAction, &QAction::triggered, this, [this] { save(); });
    connect(closeAction, &QAction::triggered, this, &QDialog::close);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("标题名称"), QStringLiteral("宽度"),
                                       QStringLiteral("是否显示")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(1, 152);
    m_grid->setColumnWidth(2, 52);
    m_grid->setColumnWidth(3, 63);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every trigger but arriving in a cell: the dialog opens with no editor
    // open, so the arrows move between cells and a typed key replaces the
    // cell the clerk went to.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(coolBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
}

// Filling waits until here because ownerGrid and layoutName are pure virtual and cannot be called
// from the base constructor. Showing the dialog again does not refill it, so cells already typed
// are kept.
void ColumnSettingsDialog::showEvent(QShowEvent *e)
{
    if (!m_filled)
        fill();
    QDialog::showEvent(e);
}

// Sets the flag itself, so a call made before the dialog is shown also counts and showEvent does
// not fill again. Calling it later replaces the typed cells with the stored values.
void ColumnSettingsDialog::fill()
{
    m_filled = true;
    DataGrid *grid = ownerGrid();
    // Without a grid the table gets no rows, so the loop below never touches the null pointer.
    const int n = grid ? grid->columnCount() : 0;
    m_grid->setRowCount(n);
    const QString file = column_layout::path(layoutName());
    IniFile ini;
    // A file that exists but does not load is treated as missing, and the lines then come from the
    // grid.
    const bool exists = QFileInfo::exists(file) && ini.load(file);
    const QStringList sections = exists ? ini.sections() : QStringList();
    for (int i = 0; i < n; ++i) {
        bool has = false;
        for (const QString &s : sections)
            has = has || s.compare(section(i), Qt::CaseInsensitive) == 0;
        QStringList cells;
        // The choice is made column by column: if the file has only columns0 and the grid has two
        // columns, the first line comes from the file and the second from the grid. The sort arrow
        // is stripped from a grid title so that it is not saved as part of the name.
        if (has) {
            cells << ini.value(section(i), QStringLiteral("fieldname")) << ini.value(section(i), QStringLiteral("Title"))
                  << ini.value(section(i), QStringLiteral("Width")) << ini.value(section(i), QStringLiteral("Visible"));
        } else {
            // No file (or no section for this column): what the grid shows now.
            cells << grid->columnFieldName(i) << DataGrid::stripSortMark(grid->columnTitle(i))
                  << QString::number(grid->layoutWidth(i))
                  << (grid->isColumnVisible(i) ? kShown : QStringLiteral("否"));
        }
        for (int c = 0; c < 4; ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    // The field names travel through the dialog unseen.
    m_grid->setColumnWidth(0, 0);
    // Hiding the column keeps its items, and save reads the field names back from them.
    m_grid->setColumnHidden(0, true);
}

// Moving the focus to the table makes an open cell editor give up its text first, so the cells
// read below include it. All widths are checked before anything is written, so a refused line
// leaves the file as it was.
bool ColumnSettingsDialog::save()
{
    // A pending cell edit counts as typed.
    if (QWidget *editor = m_grid->focusWidget(); editor && editor != m_grid)
        m_grid->setFocus();
    auto cell = [this](int r, int c) {
        // A cell without an item reads as empty text, which the width check refuses.
        const QTableWidgetItem *it = m_grid->item(r, c);
        return it ? it->text() : QString();
    };
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!column_layout::parse_width(cell(r, 2), nullptr)) {
            m_grid->setCurrentCell(r, 2);
            msg::warning(this, QStringLiteral("提示"),
                         QStringLiteral("第%1行的宽度“%2”不是整数，请重新录入。").arg(r + 1).arg(cell(r, 2)));
            return false;
        }
    }
    const QString file = column_layout::path(layoutName());
    QDir().mkpath(QFileInfo(file).absolutePath());
    IniFile ini;
    ini.load(file);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        ini.setValue(section(r), QStringLiteral("FieldName"), cell(r, 0));
        ini.setValue(section(r), QStringLiteral("Title"), cell(r, 1));
        // The check allows blanks around the digits, so " 80 " passes and is stored as "80".
        ini.setValue(section(r), QStringLiteral("Width"), cell(r, 2).trimmed());
        ini.setValue(section(r), QStringLiteral("Visible"), cell(r, 3));
    }
    // Must follow the loop, since it overrides whatever was typed in that line's last cell. The
    // cell itself is not updated.
    if (forcedVisibleColumn() >= 0)
        ini.setValue(section(forcedVisibleColumn()), QStringLiteral("Visible"), kShown);
    QString error;
    if (!ini.saveAs(file, &error)) {
        msg::error(this, QStringLiteral("提示"), QStringLiteral("写入列设置文件失败：") + error);
        return false;
    }
    msg::information(this, QStringLiteral("提示"), QStringLiteral("设置成功。"));
    // Reached only once the file is written, so the owner's step can read the new settings from
    // it.
    rerunOwner();
    return true;
}
