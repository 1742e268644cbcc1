#pragma once

#include "documents/DocumentCommands.h"
#include "platform/EditSnapshot.h"
#include "settlement/family/CashDocDesc.h"

#include <QHash>
#include <QWidget>
#include <memory>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class ReportActions;
namespace db {
class Connection;
}
namespace report {
class ReportRunner;
}

// What the cash document editors share: the tool bar and its print menu,
// the lower header (outlet, department, staff, summary, creator, approver),
// the status line, the show sequence, the rights, approval, unapproval,
// delete, print and export. A member (BankDocEditor, CategoryDocEditor)
// builds its own upper header (and lines) and states how it checks and
// writes a document. The database keeps the totals and the balances; each
// command that writes is one unit of work.
class CashDocEditor : public QWidget
{
    Q_OBJECT
public:
    ~CashDocEditor() override;

    const CashDocDesc &desc() const { return m_cash; }

    QComboBox *Combox_bmid = nullptr, *Combox_sellid = nullptr;
    QLineEdit *edit_dh = nullptr, *edit_fp_no = nullptr, *Edit_wid = nullptr, *Edit_zhaiyao = nullptr, *Edit_uid = nullptr,
              *Edit_shid = nullptr, *Edit_shrq = nullptr;
    DateEdit *dtp_rq = nullptr;
    QLabel *Panel_err = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr, *tb_bit_en = nullptr,
                *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;

    int bit_en = 0;

    bool isCommandVisible(QToolButton *b) const;
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const;

public slots:
    void Action_showExecute();
    virtual void Action_show_qx();
    void Action_addExecute();
    void Action_selectExecute();
    bool Action_saveExecute();
    bool Action_enExecute();
    bool Action_shfExecute();
    bool Action_delExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    void Action_closeExecute();

protected:
    CashDocEditor(const CashDocDesc &desc, QWidget *owner);

    // Builds the window through the hooks below; a member's constructor calls it.
    void build();

    // The upper header (and the lines below it) added to v; returns the
    // container of the header boxes. Sets the Enter chain.
    virtual QWidget *buildHeader(QVBoxLayout *v) = 0;
    // Tool buttons between 打印 and 退出.
    virtual void addOwnCommands() {}
    // 摘要 in the lower header (else the member placed it above).
    virtual bool summaryBelow() const { return true; }
    // Show sequence: the lines, the member's lists, a new document's boxes,
    // a loaded document's boxes (f: a field of the header row as text).
    virtual void openLines(const QString &number) { Q_UNUSED(number) }
    virtual void fillLists() = 0;
    virtual void clearForNew() {}
    virtual void readHeader(const std::function<QString(const char *)> &f) = 0;
    // Save: the checks (texts into Panel_err), then the writing inside the unit.
    virtual bool validate() = 0;
    virtual void write(db::Connection &c) = 0;
    virtual bool linesChanged() const { return false; }
    virtual void linesSaved() {}
    // Enter into the line grid from the header.
    virtual void enterGrid() {}
    // The commands the rights pass and the approved state govern.
    virtual RightsTargets rightsTargets();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

    QToolButton *addButton(const QString &name, const QString &text, std::function<void()> handler);
    DocumentCommands &commands() { return *m_commands; }
    static QComboBox *combo(QWidget *parent, const char *name);
    static QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false);
    static void put(QGridLayout *grid, const QString &label, QWidget *w, int r, int c, int span = 1);
    // The autoid that sql (one bind) finds for text, "0" when none.
    static QString idOf(const QString &sql, const QString &text);
    static QString accountId(const QString &name);

    bool fail(const QString &text);
    bool checkDepartmentAndStaff();
    // The stored number and date of the document shown; a new document is
    // numbered (kid: its partner, or "0") and its number shown.
    QString documentNumber(db::Connection &c, const QString &kid, QString *rq);
    // Department and staff ids of the lower header.
    QString departmentId() const;
    QString staffId() const;

    QHash<QObject *, QWidget *> m_enterNext;
    QWidget *m_enterToGrid = nullptr, *m_enterSaves = nullptr;

private:
    void buildToolBar();
    QWidget *buildLowerHeader(QVBoxLayout *v);
    void limitTextInput();
    QString approvalTime();

    CashDocDesc m_cash;
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_printSet;
    EditSnapshot m_header;   // header boxes as loaded or saved
    bool m_shownOnce = false;
};
