#pragma once

#include "core/sysadmin/AdminKit.h"
#include "database/RecordVersion.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace db { class Dataset; }

// The code-tree family: a tree window over a table whose codes have 4
// digits for a root and 3 more per level (outlets, goods categories, areas,
// income and expense categories) and its modal node dialog with the modes
// "tongji" (add a sibling), "xiaji" (add a child) and "up" (modify). A member
// gives a CodeTreeDesc and, where its dialog has more fields, a dialog
// subclass with the three extra hooks.

struct CodeTreeDesc
{
    QString table;         // csys_wd, zl_h_kind, ...
    QString caption;       // tree window caption
    QString dialogCaption; // node dialog caption
    db::Dataset *(*query)() = nullptr; // the data module's tree query
    QString logText;       // written on each tree load; empty: none
    bool filterDisabled = false; // "显示停用单位" check box (outlets)
    bool codesEditable = false;  // the operator may type over a code
    bool confirmAdd = false;     // adding asks first (outlets)
    // Dialog labels.
    QString codeLabel, nameLabel, pymLabel; // pymLabel empty: no mnemonic box
    // Messages (message line of the dialog, boxes of the tree window).
    QString dupCode, emptyNameAdd, parentDisabledAdd, emptyNameUp, childEnabledUp, parentDisabledUp, hasChildren;
    QList<adminkit::UseGuard> guards;
};

class CodeTreeForm;

class CodeNodeDialog : public QDialog
{
    Q_OBJECT
public:
    CodeNodeDialog(CodeTreeForm *tree, const CodeTreeDesc &desc);

    QLineEdit *Edit_code = nullptr;
    QLabel *lb_minus = nullptr;
    QLineEdit *Edit_subcode = nullptr;
    QLineEdit *Edit_name = nullptr;
    QLineEdit *Edit_pym = nullptr; // null without a mnemonic
    QRadioButton *rb_bit_en = nullptr;
    QRadioButton *rb_bit_noen = nullptr;
    QLabel *lb_err = nullptr;
    QPushButton *BitBtn_ok = nullptr;     // 保存
    QPushButton *BitBtn_cancel = nullptr; // 取消
    QAction *Action_add = nullptr;
    QAction *Action_save = nullptr;
    QAction *Action_cancel = nullptr;

    void Action_showExecute();
    // 保存: Action_add in the add modes, Action_save in mode "up".
    void save();
    QString newCode() const;

protected:
    void showEvent(QShowEvent *e) override;
    // Builds the member's further fields (called by the member's constructor).
    virtual void buildExtras(QFormLayout *) {}
    // Fills them from the selected row (code C).
    virtual void loadExtras(const QString &) {}
    // False with the message-line text when they are not acceptable.
    virtual bool checkExtras(QString *) { return true; }
    // Further columns written by insert and update, with their values.
    virtual QList<QPair<QString, QVariant>> extraValues() const { return {}; }
    QFormLayout *form() const { return m_form; }
    // A box whose text is stored in `column` of the tree's table: it takes
    // the column's size when the dialog is shown, and a save refuses longer
    // text on the message line. Name and mnemonic are registered already.
    void limitText(QLineEdit *box, const QString &column, const QString &label);
    // Adds the message line and the buttons below the member's fields (done
    // on the first showing when the member did not).
    void finishLayout();

private:
    void addNode();
    void updateNode();
    bool fail(const QString &text);
    bool branchHas(const QString &condition, const QString &code);
    bool textsFit(const QString &code);

    CodeTreeForm *m_tree;
    const CodeTreeDesc &m_desc;
    QFormLayout *m_form = nullptr;
    QString m_mode, m_code;
    QVariant m_id, m_pid;
    bool m_shown = false;
    bool m_finished = false;
    bool m_subShown = true;
    struct LimitedText { QLineEdit *box; QString column, label; };
    QList<LimitedText> m_texts;
    QHash<QString, int> m_sizes; // text column sizes of the table
    // The version of the node changed ("up"), read before it: its save
    // claims it.
    db::RowVersions m_version;
    bool m_stale = false;

public:
    // The save was refused: another operator changed or deleted the node.
    bool refusedAsStale() const { return m_stale; }
};

class CodeTreeForm : public QWidget
{
    Q_OBJECT
public:
    CodeTreeForm(QWidget *owner, const CodeTreeDesc &desc);

    QToolBar *ToolBar1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QCheckBox *chk_bit_en = nullptr; // outlets only
    QMenu *PopupMenu1 = nullptr;
    QAction *Action_add_tongji = nullptr;
    QAction *Action_add_xiaji = nullptr;
    QAction *Action_del = nullptr;
    QAction *Action_up = nullptr;
    QAction *Action_treeview_show = nullptr;
    QAction *Action_close = nullptr;

    void Action_treeview_showExecute();
    void Action_delExecute();
    // Opens the node dialog in a mode ("tongji", "xiaji", "up").
    void openNode(const QString &mode);

    const CodeTreeDesc &desc() const { return m_desc; }
    QString mode() const { return m_mode; }
    // Text of the selected node ("code-name"); empty when nothing is selected.
    QString nodeText() const { return m_nodeText; }
    // The code of a node text: the characters before the first hyphen.
    static QString codeOf(const QString &nodeText);

protected:
    void showEvent(QShowEvent *e) override;
    virtual CodeNodeDialog *makeDialog() = 0;

private:
    void rememberNode();
    const CodeTreeDesc &m_desc;
    QString m_nodeText, m_mode;
    bool m_shown = false;
    // The versions of the nodes shown: 删除 claims its node at the version
    // read with the tree.
    db::RowVersions m_versions;
};

