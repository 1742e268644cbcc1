#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace db {
class Dataset;
}

// What every query list (单据查询) states about itself: its names, its
// dataset and files, its footers and the few ways the families' lists look
// and end differently. The filters and the statement are the member's own
// (DocumentQueryList's hooks).
struct QueryListDesc
{
    QString className; // Tfrm_jxc_cg_rk_select: the object name is its form variable
    QString caption = QStringLiteral("单据查询");
    std::function<db::Dataset *()> dataset; // the data-module query the list runs on
    QString layoutName; // set/<name>.ini
    QString templateName; // rep/<name>
    QString setClassName; // the column dialog (Tfrm_..._select_set)
    QList<int> footers; // columns with a sum under them

    // How the tool bar and the print menu are divided:
    //  Grouped:    查询 重置 | 打印 导出 | 列设置 | 退出;  打印 | 预览 设计 | 查看单据
    //  BeforeView: no tool-bar separators;              打印 预览 设计 | 查看单据
    //  None:       no separator at all
    enum class Separators { Grouped, BeforeView, None };
    Separators separators = Separators::Grouped;

    // DialogResult: 退出 rejects and opening a document accepts the dialog;
    // Close: both close it.
    enum class Ending { DialogResult, Close };
    Ending ending = Ending::DialogResult;

    bool smallToBig = true; // the report answers SmallTOBig
    bool closeDatasetOnExit = false; // the shared dataset is closed when the list goes
    bool readOnlyGrid = false;
    bool frameless = false; // no margins around tool bar, filters and grid
    QSize size { 1000, 560 };
};
