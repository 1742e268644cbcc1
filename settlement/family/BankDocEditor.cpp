/*
 * Implements the bank transfer editor, a document with a header and no lines, on top of
 * DocumentEditor. The build methods lay out the boxes, fillHeaderCombos and clearForNew or
 * readHeader give them their contents, and a save goes through validate and then write. The
 * checked amount travels from validate to write in m_je, so write relies on validate having
 * accepted the same input.
 */
#include "settlement/family/BankDocEditor.h"

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "database/Connection.h"
#include "platform/CellInput.h"
#include "platform/DateEdit.h"
#include "settlement/family/CashDocRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

BankDocEditor::BankDocEditor(const CashDocDesc &desc, QWidget *owner)
    : DocumentEditor(desc, cash_doc::rules(false), owner)
    , m_desc(desc)
{
    // The query list is handed over before the window is built; the second companion is left
    // empty.
    setCompanions(cash_doc::queryList(this, desc.list), {});
    buildWindow();
    // After the Enter chain: the amount's own filter sees Enter first and
    // keeps the focus on a refused amount.
    cell_input::attach(edit_je, CellInput::amount().with(CellInput::Sign::Positive), QStringLiteral("金额"));
}

// Creates the boxes first and places them afterwards. The pairs sit at columns 0, 2 and 4, and the
// summary spans five columns to fill the third row.
void BankDocEditor::buildHeader(QWidget *top)
{
    auto *g = new QGridLayout(top);
    combox_zhid_c = makeCombo(top, "combox_zhid_c");
    edit_je = makeEdit(top, "edit_je");
    edit_dh = makeEdit(top, "edit_dh", true);
    combox_zhid_r = makeCombo(top, "combox_zhid_r");
    edit_fp_no = makeEdit(top, "edit_fp_no");
    dtp_rq = makeDate(top, "dtp_rq");
    Edit_zhaiyao = makeEdit(top, "Edit_zhaiyao");
    placeLabelled(g, QStringLiteral("转出账户："), combox_zhid_c, 0, 0);
    placeLabelled(g, QStringLiteral("金额："), edit_je, 0, 2);
    placeLabelled(g, QStringLiteral("单号："), edit_dh, 0, 4);
    placeLabelled(g, QStringLiteral("转入账户："), combox_zhid_r, 1, 0);
    placeLabelled(g, QStringLiteral("发票号码："), edit_fp_no, 1, 2);
    placeLabelled(g, QStringLiteral("日期："), dtp_rq, 1, 4);
    placeLabelled(g, QStringLiteral("摘要："), Edit_zhaiyao, 2, 0, 5);
}

// There are no lines to show, so a stretch takes the place of the grid and keeps the header at the
// top.
void BankDocEditor::buildBody(QVBoxLayout *v)
{
    v->addStretch(1);
}

void BankDocEditor::buildFooter(QWidget *bottom)
{
    staffRows(bottom, false);
}

void BankDocEditor::beforeShow()
{
    cash_doc::limitText(edit_fp_no, Edit_zhaiyao, m_desc.header());
}

// Both boxes offer the same enabled accounts; choosing one twice is caught in validate, not here.
void BankDocEditor::fillHeaderCombos()
{
    const QString accounts = QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid");
    fill_combo(combox_zhid_c, accounts);
    fill_combo(combox_zhid_r, accounts);
}

void BankDocEditor::clearForNew()
{
    cash_doc::clearHeader(this, edit_fp_no);
    edit_je->setText(QStringLiteral("0"));
}

// Fills the boxes through t, which returns the text of a named column, and hands back the approval
// state of the document as its result.
int BankDocEditor::readHeader(const std::function<QString(const char *)> &t)
{
    combox_zhid_c->setEditText(t("zh_name_c"));
    combox_zhid_r->setEditText(t("zh_name_r"));
    edit_je->setText(t("je"));
    edit_fp_no->setText(t("fp_no"));
    Combox_bmid->setEditText(t("bm_name"));
    Combox_sellid->setEditText(t("sell_name"));
    return t("bit_en").toInt();
}

bool BankDocEditor::validate()
{
    // Looks the name up without asking for bit_en=1, so an older document whose account has since
    // been disabled still passes, although the list no longer offers it.
    const QString out = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_c->currentText() });
    if (out.isEmpty())
        return fail(QStringLiteral("转出账户为空或不正确,请重新选择"));
    const QString in = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_r->currentText() });
    if (in.isEmpty())
        return fail(QStringLiteral("转入账户为空或不正确,请重新选择"));
    // Compares the ids found, not the typed texts.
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

void BankDocEditor::write()
{
    QString rq;
    // Has to run before the call below, because it also fills rq. The kid is passed as 0, as a
    // transfer has no partner.
    const QString number = documentNumber(QStringLiteral("0"), &rq);
    // The receiving account goes before the paying one; both are strings, so a swap would reverse
    // the transfer without an error.
    DM->adoc_main.call(m_desc.save, { number, rq, edit_fp_no->text(), Edit_zhaiyao->text(), m_je,
        cash_doc::accountId(combox_zhid_r->currentText()), cash_doc::accountId(combox_zhid_c->currentText()),
        departmentId(), staffId() });
}
