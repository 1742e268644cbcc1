#pragma once

#include <QList>
#include <QString>

class QWidget;

// The messages every document window shares (captions, questions, status
// texts), written once.
namespace doc_text {
inline QString info() { return QStringLiteral("提示信息"); }
inline QString hint() { return QStringLiteral("提示"); }
inline QString approveQuestion() { return QStringLiteral("真的要审核吗？请确认数据是否正确"); }
inline QString unapproveQuestion() { return QStringLiteral("真的要反审核吗？请确认数据是否正确"); }
inline QString deleteQuestion() { return QStringLiteral("真的要删除吗？删除数据将不能恢复"); }
inline QString approvedNoDelete() { return QStringLiteral("已审核单据,无法删除,请反审核后再删除！"); }
inline QString saveFirst() { return QStringLiteral("数据已修改，请先保存后再审核! "); }
inline QString saved() { return QStringLiteral("保存成功"); }
inline QString saveFailed() { return QStringLiteral("保存失败"); }
inline QString approved() { return QStringLiteral("审核成功"); }
inline QString approveFailed() { return QStringLiteral("审核失败,请重新操作"); }
inline QString unapproved() { return QStringLiteral("反审核成功"); }
inline QString unapproveFailed() { return QStringLiteral("反审核失败,请重新操作"); }
inline QString changedElsewhere()
{
    return QStringLiteral("另一操作员已修改了这张单据，本次操作没有执行。现在重新显示已保存的单据，请核对后再操作。");
}
inline QString deletedElsewhere()
{
    return QStringLiteral("另一操作员已删除了这张单据，本次操作没有执行。现在显示空白单据。");
}
inline QString shortageBox() { return QStringLiteral("存在库存不够的商品，请重新录入后再审核。"); }
} // namespace doc_text

// The tests a command of a stored document passes before it asks its
// question. Each guard that refuses shows its own message (caption 提示信息)
// and stops the command; a command lists the guards it runs, in order.
enum class Guard {
    ClosedPeriod, // the document's bit_jz: "本数据已经结帐，如要操作请进行反结帐。"
    AccountingPeriod, // dated before the current accounting period: "本数据小于当前会计期间，无法反审核。"
    Voucher, // a voucher names it (cpz_zhu.yw_dh): "本数据已生成凭证，请删除凭证后才能操作。"
    SettlementLines, // a settlement table names it: the context's settlementMessage
    DrawnBatch // a batch it booked was drawn from: "本数据已经被销售，无法反审核。"
};

// What the guards read: the document's tables and its number.
struct GuardContext
{
    QWidget *window = nullptr;
    QString header; // <base>_zhu
    QString lines; // <base>_mx
    QString dh;
    QString settlementTable; // e.g. jxc_cg_yy_mx
    QString settlementMessage;
};

// Runs the guards in order; false at the first refusal (its message shown).
bool guards_pass(const QList<Guard> &guards, const GuardContext &c);
// One guard: true when it refuses (its message shown).
bool guard_refuses(Guard g, const GuardContext &c);
