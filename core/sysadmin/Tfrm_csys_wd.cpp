/*
 * Adapts the generic code tree to the table csys_wd. One shared description gives the form and its
 * node dialog their table, texts and rules, and the form creates the dialog on request. The dialog
 * adds eight text boxes whose object names are the column names, so loading and saving both walk
 * one list of boxes.
 */
#include "core/sysadmin/Tfrm_csys_wd.h"

#include "core/DataModules.h"
#include "platform/EnterMovesFocus.h"
#include "platform/TextLimits.h"

#include <QFormLayout>
#include <QLineEdit>

const CodeTreeDesc &Tfrm_csys_wd::treeDesc()
{
    static const CodeTreeDesc s = [] {
        CodeTreeDesc t;
        t.table = QStringLiteral("csys_wd");
        t.caption = QStringLiteral("单位设置");
        t.dialogCaption = QStringLiteral("单位信息编辑");
        // A lambda, so DM is read when the query is needed and not when the description is first
        // built.
        t.query = [] { return &DM->adoq_csys_wd; };
        t.logText = QStringLiteral("单位信息");
        t.filterDisabled = true;
        t.codesEditable = false;
        t.confirmAdd = true;
        t.codeLabel = QStringLiteral("单位编码：");
        t.nameLabel = QStringLiteral("单位名称：");
        t.pymLabel = QStringLiteral("单位助记码：");
        t.dupCode = QStringLiteral("网点编码已存在，请调整编码或重新返回，重新录入后再保存！");
        t.emptyNameAdd = QStringLiteral("网点名称不能为空");
        t.parentDisabledAdd = QStringLiteral("上节点存在：停用 单位，本级不能设置为 使用");
        t.emptyNameUp = QStringLiteral("网点名称不能为空");
        t.childEnabledUp = QStringLiteral("下节点存在：使用 网点，本级不能设置为 停用");
        t.parentDisabledUp = QStringLiteral("上节点存在：停用 网点，本级不能设置为 使用");
        t.hasChildren = QStringLiteral("本数据存在下级单位，不能删除！");
        t.guards = {{"csys_user", "wid"}};
        return t;
    }();
    return s;
}

Tfrm_csys_wd::Tfrm_csys_wd(QWidget *owner)
    : CodeTreeForm(owner, treeDesc())
{
}

CodeNodeDialog *Tfrm_csys_wd::makeDialog()
{
    return new Tfrm_csys_wd_edit(this);
}

Tfrm_csys_wd_edit::Tfrm_csys_wd_edit(CodeTreeForm *tree)
    : CodeNodeDialog(tree, Tfrm_csys_wd::treeDesc())
{
    setObjectName(QStringLiteral("frm_csys_wd_edit"));
    const std::pair<QLineEdit **, const char *> fields[] = {
        {&faren, "faren"}, {&bank, "bank"}, {&taxno, "taxno"}, {&jgdm, "jgdm"},
        {&post, "post"},   {&tel, "tel"},   {&dizhi, "dizhi"}, {&memo, "memo"}};
    const char *labels[] = {"法人代表：", "开户银行：", "纳税账号：", "组织机构代码：",
                            "邮编：",     "电话：",     "地址：",     "备注信息："};
    // One index pairs both arrays, so fields and labels must keep the same order: 0 joins faren
    // with 法人代表. It advances only at its last use in the loop body.
    int i = 0;
    for (const auto &[slot, name] : fields) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        form()->addRow(QString::fromUtf8(labels[i]), e);
        limitText(e, QLatin1String(name), QString::fromUtf8(labels[i++]));
        *slot = e;
        m_details << e;
    }
    finishLayout(); // Enter in the remark, the last box, saves

}

void Tfrm_csys_wd_edit::loadExtras(const QString &code)
{
    db::Dataset &q = DM->adoq_csys_wd_edit;
    q.close();
    // The code is bound as a parameter, and the row found supplies all eight boxes.
    q.open(QStringLiteral("select * from csys_wd where code=?"), {code});
    // Without a row every box is emptied, so no text of a node shown earlier stays behind.
    for (QLineEdit *e : m_details)
        textlimit::setText(e, q.isEmpty() ? QString() : q.value(0, e->objectName()).toString());
}

QList<QPair<QString, QVariant>> Tfrm_csys_wd_edit::extraValues() const
{
    // Pairs each column name with the text as typed, untrimmed, in the order of the constructor's
    // list.
    QList<QPair<QString, QVariant>> out;
    for (QLineEdit *e : m_details)
        out.append({e->objectName(), e->text()});
    return out;
}
