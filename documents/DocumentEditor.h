#pragma once

#include "documents/DocumentDesc.h"
#include "platform/EditSnapshot.h"

#include <QHash>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ReportActions;
namespace db {
class Dataset;
class StaleRecord;
}
namespace report {
class ReportRunner;
}

// The one base of the document editors: a business document that an
// operator enters, numbers, saves, approves, unapproves, deletes, prints
// and exports. It owns the window frame (ToolBar1, the header panels Panel2
// and Panel3, Panel_err), the show sequence, the rights pass, the print set,
// the Enter navigation along the header and the save / approve / unapprove /
// delete protocol: each command that writes is one unit of work
// (run_document_unit). A family states its header, its validation and its
// procedure calls through the hooks below; a member states its values.
//
// A derived constructor calls buildWindow() once it is constructed (the
// hooks are virtual).
class DocumentEditor : public QWidget
{
    Q_OBJECT
public:
    DocumentEditor(const DocumentDesc &desc, const EditorRules &rules, QWidget *owner);
    ~DocumentEditor() override;

    const DocumentDesc &document() const { return m_doc; }
    const EditorRules &rules() const { return m_rules; }
    db::Dataset *lines() const { return m_lines; }

    // Header boxes every document has.
    QLineEdit *edit_dh = nullptr;
    DateEdit *dtp_rq = nullptr;
    QLineEdit *Edit_wid = nullptr;
    QComboBox *Combox_bmid = nullptr;
    QComboBox *Combox_sellid = nullptr;
    QLineEdit *Edit_zhaiyao = nullptr;
    QLineEdit *Edit_uid = nullptr;
    QLineEdit *Edit_shid = nullptr;
    QLineEdit *Edit_shrq = nullptr;
    QLabel *Panel_err = nullptr;

    // Commands.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr,
                *tb_bit_en = nullptr, *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_excel = nullptr,
                *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;

    int bit_en = 0; // approved flag of the document shown

    // Whether a tool button is shown (the hidden 反审核 of an operator without the right).
    bool isCommandVisible(QToolButton *button) const;

    // Prints through the template on the given printer (a PDF in tests).
    bool printTo(QPrinter *printer);
    // The same printout written as a PDF file.
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const;

    // The autoid that `sql` (one bind) finds for `text`, "0" when none.
    static QString idOf(const QString &sql, const QString &text);

    // Whether the shown document differs from the stored one.
    bool hasUnsavedChanges() const;
    // Date-time text of the approval time, after resetting dtp_rq to it (not
    // an edit of the header).
    QString resetApprovalTime();
    // After an approval or unapproval: the date, 审核人 and 审核日期 as
    // stored, and the boxes locked or opened for the new state.
    void showApprovalMarks();

    // Lost updates between workstations: the window keeps the version of the
    // stored document it shows (read before its lines); every write's unit
    // of work first claims the document at that version (claimShown, the
    // unit's first statement), and the window takes the raised version once
    // the unit committed (takeClaim). A write refused because another
    // operator changed or deleted the document meanwhile shows why and then
    // what is stored: the document again, or an empty window (showStored).
    void claimShown();
    void takeClaim();
    void showStored(const db::StaleRecord &refusal);

public slots:
    virtual void Action_showExecute();
    // Closes every hint panel of the window (after a command, on another document, Esc).
    void hideHints();
    virtual void Action_show_qxExecute();
    virtual void Action_addExecute();
    void Action_selectExecute();
    virtual bool Action_saveExecute();
    virtual bool Action_enExecute();
    virtual bool tb_bit_shfClick();
    virtual bool Action_delExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Builds the window through the hooks; called by the derived constructor.
    void buildWindow();

    // --- Window hooks.
    // ToolBar1 (and menus). The default: 查询 | 增加 删除 保存 (documentButtons) |
    // 审核 反审核 打印 | 导出 | (lineButtons) 列设置 | 退出.
    virtual void buildCommands();
    virtual void documentButtons(DocumentCommands &) { }
    virtual void lineButtons(DocumentCommands &) { }
    // The upper header panel (Panel2, white); the member's own boxes.
    virtual void buildHeader(QWidget *top) = 0;
    // The lower panel (Panel3); the default is staffRow(bottom, 1).
    virtual void buildFooter(QWidget *bottom);
    // What stands between the header and the lower panel (the line grid).
    virtual void buildBody(QVBoxLayout *) { }
    // After the frame is built (hint panels).
    virtual void afterBuild() { }
    // Enter at the end of the upper panel's boxes (into the lines).
    virtual void enterBody() { }
    // 反审核 clicked (the default: tb_bit_shfClick).
    virtual void unapproveClicked() { tb_bit_shfClick(); }
    // The rights targets of the pass; a line editor adds its row commands.
    virtual RightsTargets rightsTargets();
    // The grids 导出 writes.
    virtual QList<DataGrid *> exportGrids() { return {}; }

    // --- Show hooks (Action_showExecute: beforeShow, showLines, showLayout,
    // showHeader, rights, template).
    virtual void beforeShow() { }
    virtual void showLines() { }
    virtual void showLayout() { }
    virtual void showHeader();
    // Combos and pick lists of the member (showHeader, before the defaults).
    virtual void fillHeaderCombos() { }
    // Dates besides dtp_rq that start at today.
    virtual void setDefaultDates(const QDate &) { }
    // The number whose header is read (a copy reads its source).
    virtual QString headerNumber() const;
    virtual QString headerSql() const = 0;
    // The print statement (one bound number: edit_dh); the default: headerSql().
    virtual QString printSql() const { return headerSql(); }
    // A document without number (or whose header is gone).
    virtual void clearForNew() { }
    // The member's own header fields; `t` reads a field ("" when absent).
    // Returns the approved flag (the default: bit_en).
    virtual int readHeader(const std::function<QString(const char *)> &t);
    virtual void afterHeader() { }
    // After the document's own approval or unapproval went through: a member
    // whose lines show figures the approval moves reads them again.
    virtual void afterApprovalChanged() { }

    // --- Protocol hooks.
    // Checks the document before a save; the text goes to Panel_err.
    virtual bool validate() = 0;
    // Numbering (a new document), the line delete and the line saves, inside
    // the caller's unit of work; throws db::DbError on a refusal.
    virtual void write() = 0;
    // Inside the approval unit, after the save: true stops the approval
    // (rolled back) and shows the shortage box.
    virtual bool stockShort() { return false; }
    virtual void approveCall(const QString &time);
    // Whether RefuseWhenDirty refuses.
    virtual bool changedSinceSave() const;

    // --- Helpers for the families.
    GuardContext guardContext() const;
    bool guardsPass(const QList<Guard> &guards);
    // The staff row of the lower panel; 摘要 spans `memoSpan` columns.
    void staffRow(QWidget *bottom, int memoSpan);
    // The lower panel in three rows: 网点 部门 经办人员, 摘要 (when `memo`;
    // else the member placed it above), 制单人 审核人 审核日期.
    void staffRows(QWidget *bottom, bool memo);
    // A right-aligned label in column c and its box in c + 1, `span` wide.
    static void placeLabelled(QGridLayout *grid, const QString &label, QWidget *w, int r, int c, int span = 1);
    QLineEdit *makeEdit(QWidget *parent, const char *name, bool readOnly = false);
    // An editable header box over a list: a look-up box (lookup::attach).
    QComboBox *makeCombo(QWidget *parent, const char *name);
    DateEdit *makeDate(QWidget *parent, const char *name);
    // The unapproval procedure in its own unit; `third` is its time argument.
    bool unapproveUnit(const QString &third);
    // A write of the document as one unit (run_document_unit) that claims
    // the shown document first; a stale document is shown again after the
    // refusal.
    bool runWrite(QLineEdit *number, const QString &failureText, const std::function<void()> &work);
    // The document date of a save: stored date, server time or dtp_rq now.
    QString documentDateText();
    // Inside a save's unit: the number shown, or a new document numbered
    // (numbering procedure with kid: its partner, or "0") and shown; `rq`
    // receives documentDateText().
    QString documentNumber(const QString &kid, QString *rq);
    // A refused check: the text in Panel_err, the focus to the box it names
    // (focus_places::faults), false.
    bool fail(const QString &text);
    // The same for a check of the current line: the focus to the cell it names.
    bool failOnLine(const QString &text);
    // 部门 and 经办人员 name existing rows.
    bool checkDepartmentAndStaff();
    QString departmentId() const;
    QString staffId() const;
    void markSaved();
    // What is shown is what is stored: an approved document takes no typing
    // in its header boxes or lines; a saved one keeps its stored date, so its
    // date box takes none either. Boxes locked here are opened again when the
    // state allows it; boxes a member made read-only stay so.
    virtual void lockStoredBoxes();
    void showShortageBox();
    // Companion dialogs, created with the editor as owner, shown modally.
    void setCompanions(std::function<QDialog *()> select, std::function<QDialog *()> columns);

    DocumentCommands &commands() { return *m_commands; }

    DocumentDesc m_doc;
    EditorRules m_rules;
    db::Dataset *m_lines = nullptr;
    db::Dataset *m_print = nullptr;
    EditSnapshot m_header; // header boxes as loaded or saved

private:
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_printSet;
    std::function<QDialog *()> m_makeSelect, m_makeColumns;
    void unlockStoredBoxes();
    QWidget *m_top = nullptr, *m_bottom = nullptr;
    // Enter goes from box to box of a panel in the window's way
    // (platform/FocusWay): the upper panel's last box into the body (the
    // lines; without lines on to the lower panel), the lower panel's last
    // box clicks 保存.
    void watchEnter();
    bool enterInHeader(QWidget *w);
    bool m_hasBody = false;
    bool m_shownOnce = false;
    qint64 m_version = -1; // of the stored document shown; -1 for a new one
    qint64 m_claimed = -1; // the version a running write's unit claimed
};
