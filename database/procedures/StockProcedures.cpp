#include "database/Procedures.h"
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/GoodsDocuments.h"
#include "database/procedures/ProcSupport.h"
#include "database/procedures/StockLedger.h"

#include <QSqlQuery>

#include <cmath>

namespace accountdb {

namespace {

// jxc_kucun_csh_save(dh, rq, hid, ckid, hkid, jy_hjid, h_sl, h_dj, h_je,
// h_pihao, h_scrq, h_yxrq, wid, uid, my_head, jy_h_bv, jy_h_dj, jy_h_sl):
// one opening-stock line and its batch (picino = the line's number). A new
// line (empty dh) is numbered; a changed line replaces its batch, which is
// refused once anything has been drawn from it. Any warehouse is taken (the
// head office enters and corrects its outlets' opening stock too); the line
// and its batch belong to the warehouse's outlet, whoever sends them, so the
// stock is counted where it stands. Returns the number.
QVariantList opening_stock_save(db::Connection &c, const QVariantList &args)
{
    const Args a(args);
    // The quantity the clerk typed keeps four decimals, never rounded here.
    typed_number(a, 17, kQuantityScale, QStringLiteral("交易数量"));
    for (int i : {6, 7, 8, 15, 16}) {
        if (!std::isfinite(a.anyNum(i)))
            refuse(number_refusal());
    }
    QString dh = a.text(0).trimmed();
    const QString rq = a.text(1).trimmed().isEmpty() ? now_text(c) : a.text(1).trimmed();
    const int hid = a.id(2), ckid = a.id(3), hkid = a.id(4), jyHjid = a.id(5);
    const double sl = a.num(6), dj = a.num(7);
    // The batch is worth the line's amount (its quantity at its price when
    // no amount is given).
    double je = a.money(8);
    if (is_zero(je))
        je = money_product(sl, dj);
    const int uid = a.id(13);
    const QString prefix = a.text(14).trimmed().isEmpty() ? QStringLiteral("CS") : a.text(14).trimmed();
    const double bv = a.text(15).trimmed().isEmpty() ? 1.0 : a.num(15);
    if (hid == 0 || ckid == 0 || hkid == 0)
        refuse(QStringLiteral("货品、仓库或属性为空或不正确,请重新选择"));
    // The guards of the guard table's opening-stock row.
    const DocGuards &g = guards_of(QStringLiteral("jxc_kucun_csh"));
    if (g.quantity == DocGuards::Quantity::Positive && round_quantity(sl) <= 0)
        refuse(quantity_refusal(g.quantity));
    if (g.price && (round_quantity(dj) < 0 || je < 0 || round_quantity(a.num(16)) < 0))
        refuse(price_refusal());
    const QVariant outlet = c.scalar(QStringLiteral("select wid from zl_ck where autoid = ?"), {ckid});
    if (!outlet.isValid())
        refuse(QStringLiteral("仓库不存在，请重新选择"));
    const int wid = outlet.isNull() ? a.id(12) : outlet.toInt();

    const QVariantList values{rq, hid, ckid, hkid, id_or_null(jyHjid), bv, a.num(17), a.num(16), sl, dj, je,
                              a.text(9), a.text(10), a.text(11), id_or_null(wid), id_or_null(uid)};
    // The stock rows of the line as stored (a changed line may move its
    // batch to other goods or another warehouse) and as sent, locked first.
    StockPosting p(c);
    bool stored = false;
    if (!dh.isEmpty()) {
        c.forEachRow(QStringLiteral("select hid, ckid, hkid from jxc_kucun_csh where dh = ?"), {dh}, [&](const db::Row &q) {
            stored = true;
            p.touch(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
        });
    }
    p.touch(hid, ckid, hkid);
    p.lock();
    if (!stored) {
        if (dh.isEmpty())
            dh = next_number(c, prefix, rq, QStringLiteral("jxc_kucun_csh"));
        c.execute(QStringLiteral("insert into jxc_kucun_csh(rq, hid, ckid, hkid, jy_hjid, jy_h_bv, jy_h_sl, jy_h_dj, h_sl, h_dj, h_je, "
                                 "h_pihao, h_scrq, h_yxrq, wid, uid, dh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList(values) << dh);
    } else {
        p.removeBatches(dh, QStringLiteral("本数据已经被使用，不能修改！"));
        c.execute(QStringLiteral("update jxc_kucun_csh set rq = ?, hid = ?, ckid = ?, hkid = ?, jy_hjid = ?, jy_h_bv = ?, jy_h_sl = ?, "
                                 "jy_h_dj = ?, h_sl = ?, h_dj = ?, h_je = ?, h_pihao = ?, h_scrq = ?, h_yxrq = ?, wid = ?, uid = ?, "
                                 "picino = null where dh = ?"),
                  QVariantList(values) << dh);
    }
    const bool batch = sl > 1e-9 && p.tracked(hid);
    if (batch) {
        Batch b;
        b.picino = dh;
        b.dh = dh;
        b.ywKind = QStringLiteral("期初");
        b.rq = rq;
        b.hid = hid;
        b.ckid = ckid;
        b.hkid = hkid;
        b.qty = sl;
        b.amount = je;
        b.pihao = a.text(9);
        b.scrq = a.text(10);
        b.yxrq = a.text(11);
        b.wid = wid;
        p.addBatch(b);
    }
    p.write();
    if (batch)
        c.execute(QStringLiteral("update jxc_kucun_csh set picino = ? where dh = ?"), {dh, dh});
    return {dh};
}

} // namespace

void register_stock_procedures()
{
    using L = DocType::Layout;
    using S = DocType::Stock;
    using P = DocType::Side;
    register_document_type({QStringLiteral("jxc_kc_db"), QStringLiteral("DB"), QStringLiteral("调拨"), L::Transfer, S::Transfer, P::None, 1, false});
    register_document_type({QStringLiteral("jxc_kc_pd"), QStringLiteral("PD"), QStringLiteral("盘点"), L::Count, S::Count, P::None, 1, false});
    db::register_procedure(QStringLiteral("jxc_kucun_csh_save"), &opening_stock_save);
}

} // namespace accountdb
