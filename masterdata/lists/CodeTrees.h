#pragma once

#include "core/sysadmin/CodeTree.h"

class QComboBox;
class QRadioButton;

// The code-tree master data: goods categories, areas, income and expense
// categories, each a tree window and its node dialog.

#define ZQ_CODE_TREE(Tree, Dialog)                                                                                     \
    class Tree : public CodeTreeForm                                                                                   \
    {                                                                                                                  \
        Q_OBJECT                                                                                                       \
    public:                                                                                                            \
        explicit Tree(QWidget *owner = nullptr) : CodeTreeForm(owner, treeDesc()) {}                                  \
        static const CodeTreeDesc &treeDesc();                                                                         \
                                                                                                                       \
    protected:                                                                                                         \
        CodeNodeDialog *makeDialog() override;                                                                         \
    };

ZQ_CODE_TREE(Tfrm_zl_h_kind, Tfrm_zl_h_kind_edit) // 货品类别
ZQ_CODE_TREE(Tfrm_zl_qy, Tfrm_zl_qy_edit)         // 区域设置
ZQ_CODE_TREE(Tfrm_zl_shzhi, Tfrm_zl_shzhi_edit)   // 收入支出类别

#undef ZQ_CODE_TREE

class Tfrm_zl_h_kind_edit : public CodeNodeDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_h_kind_edit(CodeTreeForm *tree) : CodeNodeDialog(tree, Tfrm_zl_h_kind::treeDesc()) {}
};

class Tfrm_zl_qy_edit : public CodeNodeDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qy_edit(CodeTreeForm *tree) : CodeNodeDialog(tree, Tfrm_zl_qy::treeDesc()) {}
};

// The income and expense category carries its ledger subject and whether
// it is income or expense.
class Tfrm_zl_shzhi_edit : public CodeNodeDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_shzhi_edit(CodeTreeForm *tree);

    QComboBox *combox_kmid = nullptr;
    QRadioButton *rb_bit_sh = nullptr;   // 收入
    QRadioButton *rb_bit_nosh = nullptr; // 支出
    // Selects the first subject after the selected one that contains `text`.

protected:
    void loadExtras(const QString &code) override;
    bool checkExtras(QString *error) override;
    QList<QPair<QString, QVariant>> extraValues() const override;

private:
    QVariant m_kmid;
};
