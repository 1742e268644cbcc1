/*
 * Defines three code trees as tables of values: each treeDesc() takes the common wording from
 * categories() and changes only what differs. The tree window is built on that descriptor, and its
 * makeDialog() creates the node dialog that uses the same one. The income and expense dialog adds
 * a ledger subject box and a radio pair. loadExtras() fills them, checkExtras() turns the
 * subject's caption into its id, and extraValues() hands both out as column values, so the check
 * has to come before the values are asked for.
 */
#include "masterdata/lists/CodeTrees.h"

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "platform/EnterMovesFocus.h"
#include "platform/LookupBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Leaves query, emptyNameAdd and guards unset; each tree has to supply them itself.
CodeTreeDesc categories(const QString &table, const QString &caption, const QString &dialogCaption)
{
    CodeTreeDesc t;
    t.table = table;
    t.caption = caption;
    t.dialogCaption = dialogCaption;
    t.codesEditable = true;
    t.codeLabel = QStringLiteral("类别编码：");
    t.nameLabel = QStringLiteral("类别名称：");
    t.pymLabel = QStringLiteral("类别助记码：");
    t.dupCode = QStringLiteral("类别编码已存在，请调整编码或重新返回，重新录入后再保存！");
    t.parentDisabledAdd = QStringLiteral("上节点存在：停用 类别，本级不能设置为 使用");
    t.emptyNameUp = QStringLiteral("类别名称不能为空");
    t.childEnabledUp = QStringLiteral("下节点存在：使用 类别，本级不能设置为 停用");
    t.parentDisabledUp = QStringLiteral("上节点存在：停用 类别，本级不能设置为 使用");
    t.hasChildren = QStringLiteral("本数据存在下级单位，不能删除！");
    return t;
}

} // namespace

const CodeTreeDesc &Tfrm_zl_h_kind::treeDesc()
{
    // Built once, on the first call, by the lambda run in place; later calls return the same
    // object, so the reference stays valid for window and dialog alike.
    static const CodeTreeDesc s = [] {
        CodeTreeDesc t = categories(QStringLiteral("zl_h_kind"), QStringLiteral("货品类别"), QStringLiteral("货品类别编辑"));
        // A lambda rather than a pointer: DM_ZL is read when the query is asked for, not while the
        // descriptor is being built.
        t.query = [] { return &DM_ZL->adoq_zl_h_kind; };
        t.emptyNameAdd = QStringLiteral("货品类别名称不能为空");
        t.guards = {{"zl_hp", "h_kindid"}};
        return t;
    }();
    return s;
}

CodeNodeDialog *Tfrm_zl_h_kind::makeDialog() { return new Tfrm_zl_h_kind_edit(this); }

const CodeTreeDesc &Tfrm_zl_qy::treeDesc()
{
    static const CodeTreeDesc s = [] {
        CodeTreeDesc t = categories(QStringLiteral("zl_qy"), QStringLiteral("区域设置"), QStringLiteral("区域编辑"));
        t.query = [] { return &DM_ZL->adoq_zl_qy; };
        t.codeLabel = QStringLiteral("区域编码：");
        t.pymLabel = QStringLiteral("区域助记码：");
        t.dupCode = QStringLiteral("区域编码已存在，请调整编码或重新返回，重新录入后再保存！");
        t.emptyNameAdd = QStringLiteral("区域名称不能为空");
        t.parentDisabledAdd = QStringLiteral("上节点存在：停用区域，本级不能设置为 使用");
        t.emptyNameUp = QStringLiteral("区域名称不能为空");
        t.childEnabledUp = QStringLiteral("下节点存在：使用 区域，本级不能设置为 停用");
        t.parentDisabledUp = QStringLiteral("上节点存在：停用 区域，本级不能设置为 使用");
        // Areas are referred to from two tables, so both columns are listed here.
        t.guards = {{"zl_qy_gys", "qyid"}, {"zl_qy_kehu", "qyid"}};
        return t;
    }();
    return s;
}

CodeNodeDialog *Tfrm_zl_qy::makeDialog() { return new Tfrm_zl_qy_edit(this); }

const CodeTreeDesc &Tfrm_zl_shzhi::treeDesc()
{
    static const CodeTreeDesc s = [] {
        CodeTreeDesc t = categories(QStringLiteral("zl_shzhi"), QStringLiteral("收入支出类别"), QStringLiteral("收入支出类别"));
        t.query = [] { return &DM_ZL->adoq_zl_shzhi; };
        t.codesEditable = false;
        // Texts not assigned in this lambda, such as codeLabel and dupCode, keep the wording of
        // categories().
        t.pymLabel.clear();
        t.emptyNameAdd = QStringLiteral("收支类别名称不能为空");
        t.hasChildren = QStringLiteral("本数据存在下级信息，不能删除！");
        t.guards = {{"a_qtsr_mx", "kindid"}, {"a_fykz_mx", "kindid"}};
        return t;
    }();
    return s;
}

CodeNodeDialog *Tfrm_zl_shzhi::makeDialog() { return new Tfrm_zl_shzhi_edit(this); }

Tfrm_zl_shzhi_edit::Tfrm_zl_shzhi_edit(CodeTreeForm *tree)
    : CodeNodeDialog(tree, Tfrm_zl_shzhi::treeDesc())
{
    combox_kmid = new QComboBox(this);
    combox_kmid->setObjectName(QStringLiteral("combox_kmid"));
    combox_kmid->setEditable(true);
    // Text typed into the box is never added to the list of subjects.
    combox_kmid->setInsertPolicy(QComboBox::NoInsert);
    EnterMovesFocus::exclude(combox_kmid);
    form()->addRow(QStringLiteral("会计科目："), combox_kmid);
    // The group box is the parent of both radio buttons, which makes them exclude each other.
    auto *kind = new QGroupBox(QStringLiteral("收入或支出"), this);
    auto *kindLay = new QHBoxLayout(kind);
    rb_bit_sh = new QRadioButton(QStringLiteral("收入"), kind);
    rb_bit_sh->setObjectName(QStringLiteral("rb_bit_sh"));
    rb_bit_nosh = new QRadioButton(QStringLiteral("支出"), kind);
    rb_bit_nosh->setObjectName(QStringLiteral("rb_bit_nosh"));
    // Income is the starting choice; loadExtras() changes it only when it finds a stored row.
    rb_bit_sh->setChecked(true);
    kindLay->addWidget(rb_bit_sh);
    kindLay->addWidget(rb_bit_nosh);
    form()->addRow(kind);
    lookup::attach(combox_kmid);
    finishLayout();
}

// The subject list is filled before the row is looked up, so it is there even when the code has no
// row yet; in that case the radio pair stays as it was.
void Tfrm_zl_shzhi_edit::loadExtras(const QString &code)
{
    fill_combo(combox_kmid, QStringLiteral("select caption as name from czl_km order by code "));
    db::Dataset &p = DM->adoq_pub;
    p.close();
    p.open(QStringLiteral("select kmid,bit_sh from zl_shzhi where code=?"), {code});
    if (p.isEmpty())
        return;
    // Both values are taken out of the shared adoq_pub before the next statement is run.
    const QVariant kmid = p.value(0, QStringLiteral("kmid"));
    const bool income = p.value(0, QStringLiteral("bit_sh")).toInt() == 1;
    (income ? rb_bit_sh : rb_bit_nosh)->setChecked(true);
    const QString caption = query_value(QStringLiteral("select caption as zhi from czl_km where autoid=?"), {kmid});
    // findText() gives -1 for a caption that is not in the list, which clears the box; setting the
    // edit text afterwards still shows the stored subject.
    combox_kmid->setCurrentIndex(combox_kmid->findText(caption));
    combox_kmid->setEditText(caption);
}

// Looks up the text in the box, not the selected index, so a typed caption counts as well as a
// picked one. Without a match m_kmid is left unchanged and false is returned with the message.
bool Tfrm_zl_shzhi_edit::checkExtras(QString *error)
{
    const QString id = query_value(QStringLiteral("select autoid as zhi from czl_km where caption=?"),
                                   {combox_kmid->currentText()});
    if (id.isEmpty()) {
        *error = QStringLiteral("请重新选择会计科目！");
        return false;
    }
    m_kmid = id.toLongLong();
    return true;
}

// m_kmid is the id found by the last successful checkExtras(). bit_sh is 1 for income and 0 for
// expense, the same coding loadExtras() reads.
QList<QPair<QString, QVariant>> Tfrm_zl_shzhi_edit::extraValues() const
{
    return {{QStringLiteral("kmid"), m_kmid}, {QStringLiteral("bit_sh"), rb_bit_sh->isChecked() ? 1 : 0}};
}
