#pragma once

#include <QString>
#include <QVector>

// Shared by the stock ledger's sources (StockLedger.cpp, StockMonthly.cpp).
namespace accountdb::stock {

// One stock row in a where clause: binds hid, ckid, hkid.
inline QString key_condition() { return QStringLiteral("(hid = ? and ckid = ? and hkid = ?)"); }

inline const QString kMonthly = QStringLiteral("月均加权法");
// 月均加权法 on the server: a goods another session posted within this many
// seconds is busy; its postings mark their months rather than charge them.
inline constexpr int kBusySeconds = 5;
inline const QString kTransfer = QStringLiteral("调拨");   // a transfer's business kind (its draws and receiving batches)

// Splits total over parts in proportion to weights, to the cent, so that the
// parts add up to total exactly (each part is the change of the rounded
// running share; the last takes what is left).
QVector<double> split_money(double total, const QVector<double> &weights);

} // namespace accountdb::stock
