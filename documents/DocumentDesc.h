#pragma once

#include "documents/DocumentCommands.h"
#include "documents/DocumentGuards.h"

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace db {
class Dataset;
}

// How 审核 treats a document whose screen differs from what is stored.
enum class ApprovalPolicy {
    // Saves the shown document in the approval's unit of work; a validation
    // text stops it, and without the edit right "数据已修改，请先保存后再审核! ".
    SaveThenApprove,
    // The same save, but a validation failure shows "数据已修改…" instead
    // of its text, and an empty new document approves nothing.
    ValidateThenApprove,
    // Refuses with "数据已修改…" while anything changed; saves nothing.
    RefuseWhenDirty
};

// The guards each command runs before its question (DocumentGuards.h).
struct CommandGuards
{
    QList<Guard> save, approve, unapprove, remove, rows;
};

// What every document editor states about itself: names, tables, the
// template and layout, the data-module datasets, the window's size, how the
// rights meet the commands, the approval policy and the guards per command.
// A family's description (GoodsDocDesc, StockDocDesc, ...) extends it.
struct DocumentDesc
{
    QString className; // Tfrm_jxc_cg_rk_zhu
    QString caption; // 采购入库
    QString base; // tables <base>_zhu / <base>_mx; procedures <base>_zhu_dh, <base>_save, <base>_zhu_en ...
    QString prefix; // number prefix, "CR"
    QString ywKind; // business kind of the save procedure
    QString pickerKind; // goods-picker caller kind
    QString templateName; // rep/<name>
    QString layoutName; // set/<name>.ini of the line grid
    QString numbering; // numbering procedure; empty: <base>_zhu_dh

    // Data module queries (line buffer, print rows).
    std::function<db::Dataset *()> lineDataset;
    std::function<db::Dataset *()> printDataset;

    // The table and message of the settlement-lines guard.
    QString settlementTable = QStringLiteral("jxc_cg_yy_mx");
    QString settlementMessage = QStringLiteral("本数据存在应付冲款中使用，请删除应付后才能操作。");

    QString header() const { return base + QStringLiteral("_zhu"); }
    QString lines() const { return base + QStringLiteral("_mx"); }
    QString numberingCall() const { return numbering.isEmpty() ? header() + QStringLiteral("_dh") : numbering; }
};

// The tool bar and menus of an editor (DocumentEditor::buildCommands).
struct CommandRules
{
    bool excel = true; // 导出
    bool columns = true; // 列设置
    bool excelSeparated = true; // a separator between 打印 and 导出
    bool printMenuSeparated = true; // a separator after 打印 in PopupMenu_print
    // The line pop-up PopupMenu_main; without it the line grid's context
    // menu is the print menu.
    bool lineMenu = true;
};

// The window-side values of an editor, set by its family.
struct EditorRules
{
    QSize size { 1000, 620 };
    RightsPass rights = RightsPass::Grant;
    ApprovalPolicy approval = ApprovalPolicy::SaveThenApprove;
    CommandGuards guards;
    bool fitIntoWorkspace = false; // maximised in a multiple-document area smaller than the window
    int comboMinWidth = 100;
    QList<int> footers; // line grid columns with a sum in the footer
    CommandRules commands;
    QString readOnlyColour = QStringLiteral("#e8e8e8"); // background of read-only boxes
    // The header panel on the window's grey instead of white, the panels two
    // pixels apart (settlement and cash editors).
    bool plainHeader = false;
};
