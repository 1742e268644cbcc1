#pragma once

#include "database/Connection.h"

#include <QString>

// The stock ledger: batches (jxc_kucun), draws from batches (jxc_kucun_qu)
// and the running totals per goods, warehouse and attribute (jxc_kucun_hz)
// and per goods (zl_hp.kc_sl, kc_je, kc_dj). Every change of a batch goes
// through here, inside the caller's transaction, so the totals always equal
// what the batches say.
namespace accountdb {

struct Batch
{
    QString picino;
    QString dh;
    QString ywKind;
    QString rq;
    int hid = 0;
    int ckid = 0;
    int hkid = 0;
    double qty = 0;
    double cost = 0;
    QString pihao;
    QString scrq;
    QString yxrq;
    int wid = 0;
};

// False for goods with bit_sell = 1 (not stock-tracked).
bool is_stock_tracked(db::Connection &c, int hid);

// Creates a batch and raises the totals.
void add_batch(db::Connection &c, const Batch &b);

// Removes every batch that document dh created; refuses with
// refusedText when any of them has been drawn from.
void remove_batches(db::Connection &c, const QString &dh, const QString &refusedText);

struct DrawResult
{
    double value = 0;       // stock value taken off (batch costs)
    double cost = 0;        // value by the goods' inventory method
};

// Draws qty of goods hid from warehouse ckid and attribute hkid for document
// dh, by the goods' method (zl_hp.h_cbname); refuses when the stock does not
// cover it. Each batch touched is recorded in jxc_kucun_qu. When onDraw is
// given it is called per batch drawn (picino, quantity, batch cost, batch rq).
using DrawCallback = void (*)(void *ctx, const QString &picino, double qty, double cost, const QString &rq, const QString &pihao);
DrawResult draw_stock(db::Connection &c, const QString &dh, const QString &ywKind, int mxid, int hid, int ckid, int hkid,
                      double qty, const QString &pihao, DrawCallback onDraw = nullptr, void *ctx = nullptr);

// Gives back everything document dh drew.
void undo_draws(db::Connection &c, const QString &dh);

// Takes the row lock of the stock total of a goods/warehouse/attribute
// (creating the row when missing) so concurrent postings serialise on it.
double lock_stock(db::Connection &c, int hid, int ckid, int hkid, double *value = nullptr);

} // namespace accountdb
