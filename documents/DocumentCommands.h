#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// The commands of a document window: the tool bar ToolBar1 with its tb_*
// buttons, the print menu PopupMenu_print (N_print / N_prive / N_sheji) under
// 打印, and the line pop-up PopupMenu_main. Every handler runs through
// run_command: the typing in progress is finished first, and a database
// error shows its box. A tool button sits in the tool
// bar through a QAction, which is what hides it: setCommandVisible /
// isCommandVisible.
class DocumentCommands
{
public:
    using Handler = std::function<void()>;

    // Creates ToolBar1 on `window`, and PopupMenu_main when `withLineMenu`.
    DocumentCommands(QWidget *window, bool withLineMenu = true);

    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *lineMenu() const { return m_lineMenu; }

    // A text-only tool button named `name`; no handler leaves it unconnected.
    QToolButton *addButton(const QString &name, const QString &text, Handler handler = {});
    void addSeparator();
    void setCommandVisible(QToolButton *button, bool visible);
    bool isCommandVisible(QToolButton *button) const;

    // PopupMenu_print under `printButton` (打印 / 预览 / 设计, a separator
    // after 打印 when `separated`), the button popping it up beside its click.
    struct PrintMenu
    {
        QMenu *menu = nullptr;
        QAction *print = nullptr, *preview = nullptr, *design = nullptr;
    };
    PrintMenu addPrintMenu(QToolButton *printButton, Handler print, Handler preview, Handler design,
        bool separated = true);

    // An item of PopupMenu_main named `name`.
    QAction *addMenuItem(const QString &name, const QString &text, Handler handler);
    void addMenuSeparator();

private:
    QWidget *m_window;
    QToolBar *m_toolBar;
    QMenu *m_lineMenu = nullptr;
    QHash<QToolButton *, QAction *> m_toolActions;
};

// Runs a command of `window` (through run_action) once the typing in
// progress is finished (typing::finish: the cell or box being typed in is
// taken as leaving it by Enter would take it, the line computed); a refused
// text stops the command. True when the command ran.
bool run_command(QWidget *window, const std::function<void()> &handler);

// The commands a rights pass and the approved state govern. Absent commands
// (nullptr) are skipped: a header-only document has no row commands.
struct RightsTargets
{
    QToolButton *add = nullptr, *del = nullptr, *save = nullptr, *approve = nullptr, *unapprove = nullptr,
                *select = nullptr, *excel = nullptr, *print = nullptr, *addRow = nullptr, *delRow = nullptr;
    QAction *addRowItem = nullptr, *delRowItem = nullptr, *saveItem = nullptr;
    QList<QAction *> printItems; // N_print, N_prive, N_sheji, N_printz
    // Governed by their own rights (right_sheji, right_colset) where a
    // window states them (the prepayment list).
    QAction *design = nullptr;
    QToolButton *columns = nullptr;
};

// How the operator's rights meet the commands.
enum class RightsPass {
    // Each right sets its commands' enabled state, so a command a right
    // grants is enabled again on the next pass (goods and stock documents).
    Grant,
    // A missing right only disables; what the approved state left enabled
    // stays so (settlement and cash documents).
    DenyOnly,
    // A list with a single-record dialog (the prepayment list): 增加, 删除
    // and 修改 (the `save` target) follow right_add, right_del and right_edit
    // whatever the row's state, which governs only 审核; the other rights
    // only disable.
    RecordList
};

// The rights pass of a document window (Action_show_qx): an approved
// document disables delete, save, approve and the row commands; the rights
// add, edit, select, excel, print and sh decide the rest (sheji and colset
// where the window names their targets). 反审核 is hidden for an operator
// without the right while the document is open, and stays hidden (the pass
// never shows it again).
void apply_document_rights(DocumentCommands &commands, const RightsTargets &t, bool approved, RightsPass pass);
