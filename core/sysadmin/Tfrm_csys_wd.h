/*
 * Declares the tree form for csys_wd and its node dialog; the form creates the dialog, which loads
 * and returns the extra columns of a row.
 */
#pragma once

#include "core/sysadmin/CodeTree.h"

class QLineEdit;

// 单位设置: the outlet tree of csys_wd.
class Tfrm_csys_wd : public CodeTreeForm
{
    Q_OBJECT
public:
    explicit Tfrm_csys_wd(QWidget *owner = nullptr);
    static const CodeTreeDesc &treeDesc();

protected:
    CodeNodeDialog *makeDialog() override;
};

// 单位信息编辑: the node dialog with the outlet's details.
class Tfrm_csys_wd_edit : public CodeNodeDialog
{
    Q_OBJECT
public:
    explicit Tfrm_csys_wd_edit(CodeTreeForm *tree);

    // These boxes are set in the constructor; each has its member name as object name, which is
    // also its column.
    QLineEdit *faren = nullptr;
    QLineEdit *bank = nullptr;
    QLineEdit *taxno = nullptr;
    QLineEdit *jgdm = nullptr;
    QLineEdit *post = nullptr;
    QLineEdit *tel = nullptr;
    QLineEdit *dizhi = nullptr;
    QLineEdit *memo = nullptr;

protected:
    void loadExtras(const QString &code) override;
    QList<QPair<QString, QVariant>> extraValues() const override;

private:
    // Filled once by the constructor; the dialog owns the boxes as their Qt parent.
    QList<QLineEdit *> m_details;
};
