#include "database/procedures/StockLedger.h"

#include "database/procedures/ProcSupport.h"

#include <QSqlQuery>
#include <QVector>

namespace accountdb {

namespace {

// value is rounded to the cent here, so that what a posting adds and what its
// undoing takes away are the same amount.
void move_totals(db::Connection &c, int hid, int ckid, int hkid, double qty, double value)
{
    qty = round_quantity(qty);
    value = round_money(value);
    c.execute(QStringLiteral("update jxc_kucun_hz set kc_sl = kc_sl + ?, kc_je = kc_je + ? where hid = ? and ckid = ? and hkid = ?"),
              {qty, value, hid, ckid, hkid});
    c.execute(QStringLiteral("update zl_hp set kc_sl = kc_sl + ?, kc_je = kc_je + ? where autoid = ?"), {qty, value, hid});
    c.execute(QStringLiteral("update zl_hp set kc_dj = case when kc_sl > 0.0000001 then kc_je / kc_sl else kc_dj end where autoid = ?"),
              {hid});
}

} // namespace

bool is_stock_tracked(db::Connection &c, int hid)
{
    return c.scalar(QStringLiteral("select bit_sell from zl_hp where autoid = ?"), {hid}).toInt() != 1;
}

double lock_stock(db::Connection &c, int hid, int ckid, int hkid, double *value)
{
    c.execute(QStringLiteral("insert into jxc_kucun_hz(hid, ckid, hkid, kc_sl, kc_je) values (?, ?, ?, 0, 0) "
                             "on conflict (hid, ckid, hkid) do nothing"),
              {hid, ckid, hkid});
    QSqlQuery q = c.exec(QStringLiteral("select kc_sl, kc_je from jxc_kucun_hz where hid = ? and ckid = ? and hkid = ?") + for_update(c),
                         {hid, ckid, hkid});
    double sl = 0;
    if (q.next()) {
        sl = q.value(0).toDouble();
        if (value)
            *value = q.value(1).toDouble();
    }
    q.finish();
    return sl;
}

void add_batch(db::Connection &c, const Batch &batch)
{
    // The batch keeps its cost to four decimals; its value is counted at that cost.
    Batch b = batch;
    b.qty = round_quantity(b.qty);
    b.cost = round_quantity(b.cost);
    lock_stock(c, b.hid, b.ckid, b.hkid);
    c.execute(QStringLiteral("insert into jxc_kucun(picino, dh, yw_kind, rq, hid, ckid, hkid, h_sl, h_sl_c, h_dj, h_pihao, h_scrq, h_yxrq, wid) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
              {b.picino, b.dh, b.ywKind, b.rq, b.hid, b.ckid, b.hkid, b.qty, b.cost, b.pihao, b.scrq, b.yxrq, id_or_null(b.wid)});
    move_totals(c, b.hid, b.ckid, b.hkid, b.qty, b.qty * b.cost);
}

void remove_batches(db::Connection &c, const QString &dh, const QString &refusedText)
{
    struct Row { int hid, ckid, hkid; double qty, cost; };
    QVector<Row> rows;
    bool drawn = false;
    {
        QSqlQuery q = c.exec(QStringLiteral("select hid, ckid, hkid, h_sl, h_dj, h_sl_c from jxc_kucun where dh = ? order by hid, ckid, hkid")
                                 + for_update(c),
                             {dh});
        while (q.next()) {
            if (!is_zero(q.value(5).toDouble()))
                drawn = true;
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(), q.value(4).toDouble()});
        }
        q.finish();
    }
    if (drawn)
        refuse(refusedText);
    for (const Row &r : rows) {
        lock_stock(c, r.hid, r.ckid, r.hkid);
        move_totals(c, r.hid, r.ckid, r.hkid, -r.qty, -r.qty * r.cost);
    }
    c.execute(QStringLiteral("delete from jxc_kucun where dh = ?"), {dh});
}

DrawResult draw_stock(db::Connection &c, const QString &dh, const QString &ywKind, int mxid, int hid, int ckid, int hkid, double qty,
                      const QString &pihao, DrawCallback onDraw, void *ctx)
{
    DrawResult result;
    if (qty <= 0)
        return result;
    double stockValue = 0;
    const double inStock = lock_stock(c, hid, ckid, hkid, &stockValue);
    if (inStock + 1e-9 < qty) {
        const QString code = c.scalar(QStringLiteral("select h_code from zl_hp where autoid = ?"), {hid}).toString();
        const QString ck = c.scalar(QStringLiteral("select name from zl_ck where autoid = ?"), {ckid}).toString();
        refuse(QStringLiteral("货品 %1 在仓库 %2 的库存数量不够（库存 %3，需要 %4），无法审核。")
                   .arg(code, ck, QString::number(inStock), QString::number(qty)));
    }
    const QString method = c.scalar(QStringLiteral("select h_cbname from zl_hp where autoid = ?"), {hid}).toString();
    const bool average = method == QStringLiteral("移动加权法") || method == QStringLiteral("月均加权法");
    const bool specific = method == QStringLiteral("个别指定法") && !pihao.isEmpty();
    const double avgCost = inStock > 1e-9 ? stockValue / inStock : 0;

    struct Open { QString picino; double rem; double cost; QString rq; QString pihao; };
    QVector<Open> open;
    {
        // Oldest first; for specific identification the named batch number first.
        const QString order = specific ? QStringLiteral(" order by case when h_pihao = ? then 0 else 1 end, rq, autoid")
                                       : QStringLiteral(" order by rq, autoid");
        QVariantList binds{hid, ckid, hkid};
        if (specific)
            binds << pihao;
        QSqlQuery q = c.exec(QStringLiteral("select picino, h_sl - h_sl_c, h_dj, rq, h_pihao from jxc_kucun "
                                            "where hid = ? and ckid = ? and hkid = ? and h_sl - h_sl_c > 0.0000001")
                                 + order,
                             binds);
        double need = qty;
        while (need > 1e-9 && q.next()) {
            Open o{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toString(), q.value(4).toString()};
            need -= o.rem;
            open.append(o);
        }
        q.finish();
    }
    double need = qty;
    for (const Open &o : open) {
        if (need <= 1e-9)
            break;
        const double take = need < o.rem ? need : o.rem;
        need -= take;
        const double drawCost = round_quantity(average ? avgCost : o.cost);
        c.execute(QStringLiteral("update jxc_kucun set h_sl_c = h_sl_c + ? where picino = ?"), {take, o.picino});
        c.execute(QStringLiteral("insert into jxc_kucun_qu(dh, yw_kind, mxid, picino, hid, ckid, hkid, h_sl, h_dj, h_je) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {dh, ywKind, id_or_null(mxid), o.picino, hid, ckid, hkid, take, drawCost, round_money(take * drawCost)});
        // Each draw counts at its batch's value to the cent, as undo_draws gives it back.
        result.value += round_money(take * o.cost);
        result.cost += round_money(take * drawCost);
        if (onDraw)
            onDraw(ctx, o.picino, take, o.cost, o.rq, o.pihao);
    }
    if (need > 1e-9)
        refuse(QStringLiteral("库存批次与库存数量不一致，无法审核。"));
    result.value = round_money(result.value);
    result.cost = round_money(result.cost);
    move_totals(c, hid, ckid, hkid, -qty, -result.value);
    return result;
}

void undo_draws(db::Connection &c, const QString &dh)
{
    struct Row { QString picino; int hid, ckid, hkid; double qty, cost; };
    QVector<Row> rows;
    {
        QSqlQuery q = c.exec(QStringLiteral("select D.picino, D.hid, D.ckid, D.hkid, D.h_sl, K.h_dj from jxc_kucun_qu D "
                                            "join jxc_kucun K on K.picino = D.picino where D.dh = ? order by D.hid, D.ckid, D.hkid"),
                             {dh});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toDouble(),
                         q.value(5).toDouble()});
        q.finish();
    }
    for (const Row &r : rows) {
        lock_stock(c, r.hid, r.ckid, r.hkid);
        c.execute(QStringLiteral("update jxc_kucun set h_sl_c = h_sl_c - ? where picino = ?"), {r.qty, r.picino});
        move_totals(c, r.hid, r.ckid, r.hkid, r.qty, r.qty * r.cost);
    }
    c.execute(QStringLiteral("delete from jxc_kucun_qu where dh = ?"), {dh});
}

} // namespace accountdb
