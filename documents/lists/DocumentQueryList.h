#pragma once

#include "documents/lists/QueryListDesc.h"

#include <QDialog>
#include <QVariantList>
#include <functional>
#include <memory>

class DataGrid;
class DocumentCommands;
class ReportActions;
class QAction;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
namespace report {
class ReportRunner;
}

// The base of every query list (单据查询): the tool bar 查询 重置 打印 导出
// 列设置 退出 with the print menu (打印 预览 设计 查看单据), the list grid, the
// opening sequence that runs once when the window is first shown, the list
// query, the print set over the list's dataset, the column dialog and
// 查看单据, which hands the current row's number to the `open` step the
// editor gives. A member adds its filter box (setFilters) and states its
// statement (listSql) and filter handling (showFilters, resetFilters).
class DocumentQueryList : public QDialog
{
    Q_OBJECT
public:
    using OpenDocument = std::function<void(const QString &dh)>;

    DocumentQueryList(const QueryListDesc &desc, QWidget *owner, OpenDocument open);
    ~DocumentQueryList() override;

    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr, *N3 = nullptr;

    const QueryListDesc &queryDesc() const { return m_listDesc; }
    db::Dataset *dataset() const { return m_ds; }
    report::ReportRunner *report() const;
    QString layoutName() const { return m_listDesc.layoutName; }
    QString templateName() const { return m_listDesc.templateName; }
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_chongExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    void Action_okExecute();
    QString Action_excelExecute();
    void tb_setClick();
    void Action_closeExecute();

protected:
    // Puts the member's filter box under the tool bar and the grid under it;
    // a member calls it once, in its constructor.
    void setFilters(QWidget *box);
    // Opening: fill the filter lists, both dates today, focus the first date.
    virtual void showFilters() = 0;
    // 重置: both dates today, every other filter empty.
    virtual void resetFilters() = 0;
    // The list statement for the current filters (binds appended).
    virtual QString listSql(QVariantList &binds) const = 0;
    // The column dialog (null: none); by default the DocColumnSettings of the
    // description's set class, which runs the list again after saving.
    virtual QDialog *makeColumnSettings();

    void showEvent(QShowEvent *e) override;

private:
    QueryListDesc m_listDesc;
    OpenDocument m_open;
    QVBoxLayout *m_layout = nullptr;
    db::Dataset *m_ds = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_print;
    bool m_shown = false;
};
