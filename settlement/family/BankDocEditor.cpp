#include "settlement/family/BankDocEditor.h"

#include "core/ClassPub.h"
#include "database/Connection.h"
#include "platform/CellInput.h"
#include "platform/DateEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

BankDocEditor::BankDocEditor(const CashDocDesc &desc, QWidget *owner)
    : CashDocEditor(desc, owner)
{
    build();
    // After the Enter chain: the amount's own filter sees Enter first and
    // keeps the focus on a refused amount.
    cell_input::attach(edit_je, CellInput::amount(), QStringLiteral("金额"));
    resize(760, 300);
}

QWidget *BankDocEditor::buildHeader(QVBoxLayout *v)
{
    auto *top = new QWidget(this);
    auto *g = new QGridLayout(top);
    combox_zhid_c = combo(top, "combox_zhid_c");
    combox_zhid_r = combo(top, "combox_zhid_r");
    edit_je = edit(top, "edit_je");
    put(g, QStringLiteral("转出账户："), combox_zhid_c, 0, 0);
    put(g, QStringLiteral("金额："), edit_je, 0, 2);
    put(g, QStringLiteral("单号："), edit_dh, 0, 4);
    put(g, QStringLiteral("转入账户："), combox_zhid_r, 1, 0);
    put(g, QStringLiteral("发票号码："), edit_fp_no, 1, 2);
    put(g, QStringLiteral("日期："), dtp_rq, 1, 4);
    put(g, QStringLiteral("摘要："), Edit_zhaiyao, 2, 0, 5);
    v->addWidget(top);
    v->addStretch(1);
    m_enterNext = { { combox_zhid_c, edit_je }, { edit_je, combox_zhid_r }, { combox_zhid_r, edit_fp_no },
        { edit_fp_no, Edit_zhaiyao }, { Edit_zhaiyao, Combox_bmid } };
    return top;
}

void BankDocEditor::fillLists()
{
    const QString accounts = QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid");
    fill_combo(combox_zhid_c, accounts);
    fill_combo(combox_zhid_r, accounts);
}

void BankDocEditor::clearForNew()
{
    edit_je->setText(QStringLiteral("0"));
}

void BankDocEditor::readHeader(const std::function<QString(const char *)> &f)
{
    combox_zhid_c->setEditText(f("zh_name_c"));
    combox_zhid_r->setEditText(f("zh_name_r"));
    edit_je->setText(f("je"));
    Combox_bmid->setEditText(f("bm_name"));
    Combox_sellid->setEditText(f("sell_name"));
}

bool BankDocEditor::validate()
{
    const QString out = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_c->currentText() });
    if (out.isEmpty())
        return fail(QStringLiteral("转出账户为空或不正确,请重新选择"));
    const QString in = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_r->currentText() });
    if (in.isEmpty())
        return fail(QStringLiteral("转入账户为空或不正确,请重新选择"));
    if (in == out)
        return fail(QStringLiteral("转出帐号和转入账户不能相同"));
    if (!checkDepartmentAndStaff())
        return false;
    bool ok = false;
    m_je = edit_je->text().trimmed().toDouble(&ok);
    if (!ok || !cell_input::box_text_valid(edit_je))
        return fail(QStringLiteral("金额格式为0.00"));
    return true;
}

void BankDocEditor::write(db::Connection &c)
{
    QString rq;
    const QString number = documentNumber(c, QStringLiteral("0"), &rq);
    c.call(desc().save, { number, rq, edit_fp_no->text(), Edit_zhaiyao->text(), m_je, accountId(combox_zhid_r->currentText()),
                            accountId(combox_zhid_c->currentText()), departmentId(), staffId() });
}
