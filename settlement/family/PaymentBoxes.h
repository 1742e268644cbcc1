#pragma once

#include <QString>
#include <functional>

class QComboBox;

// The 账户名称 / 结算方式 pair of the settlement, income and expense editors.
namespace payment_boxes {

// The active accounts and methods as pick lists.
void fill(QComboBox *account, QComboBox *method);
// The names of a loaded header (zh_name, fs_name).
void read(QComboBox *account, QComboBox *method, const std::function<QString(const char *)> &t);
// The refusal when either box names no row; empty when both do.
QString refusal(QComboBox *account, QComboBox *method);

} // namespace payment_boxes
