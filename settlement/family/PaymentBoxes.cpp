/*
 * Fills, loads and checks the account and payment method boxes, which hold names rather than ids;
 * callers look up the ids themselves when writing.
 */
#include "settlement/family/PaymentBoxes.h"

#include "core/ClassPub.h"

#include <QComboBox>

namespace payment_boxes {

void fill(QComboBox *account, QComboBox *method)
{
    fill_combo(account, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(method, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
}

void read(QComboBox *account, QComboBox *method, const std::function<QString(const char *)> &t)
{
    account->setEditText(t("zh_name"));
    method->setEditText(t("fs_name"));
}

// An empty result means both names exist; the account is tested first. Disabled entries pass,
// unlike in fill, so an old document using one can still be saved.
QString refusal(QComboBox *account, QComboBox *method)
{
    if (query_value(QStringLiteral("select count(1) as zhi from zl_zhanghu where name=?"), { account->currentText() }).toInt() <= 0)
        return QStringLiteral("账户名称为空或不正确,请重新选择");
    if (query_value(QStringLiteral("select count(1) as zhi from zl_fangshi where name=?"), { method->currentText() }).toInt() <= 0)
        return QStringLiteral("结算方式为空或不正确,请重新选择");
    return QString();
}

} // namespace payment_boxes
