#include "database/procedures/StockLedger.h"
#include "database/procedures/StockLedgerInternal.h"

#include "database/procedures/ProcSupport.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <QDate>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace accountdb {

using stock::key_condition;
using stock::kMonthly;
using stock::kTransfer;

namespace {

// Set-based statements take at most this many rows or keys; chunk sizes are
// powers of two (short lists padded by repeating their last item, which
// changes nothing in an "in" list or a "case"), so that few statement texts
// are kept prepared per connection.
constexpr int kChunk = 64;

int padded_size(int n)
{
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Calls f(first, count, size) for consecutive chunks of n items; count items
// are real, size - count are padding. (Inserts cannot be padded: they go
// through db::Connection::insertRows.)
template<typename F>
void for_lists(int n, F f)
{
    for (int i = 0; i < n; i += kChunk) {
        const int count = std::min(kChunk, n - i);
        f(i, count, padded_size(count));
    }
}

QString repeated(const QString &piece, int n, const QString &separator)
{
    QStringList parts;
    parts.reserve(n);
    for (int i = 0; i < n; ++i)
        parts << piece;
    return parts.join(separator);
}

QString lock_clause(db::Connection &c)
{
    // "No key update": a line or batch insert elsewhere only holds a key-share
    // lock on the goods row it refers to, which this does not wait for.
    return for_update(c).isEmpty() ? QString() : QStringLiteral(" for no key update");
}

bool averaged_method(const QString &method)
{
    return method == QStringLiteral("移动加权法") || method == QStringLiteral("月均加权法");
}

// The unit cost shown for a batch or a draw: derived from its value, never
// the other way round.
double unit_of(double value, double qty)
{
    return qty > 0.0000001 ? round_quantity(value / qty) : 0;
}

// Whether an open batch held at the average is set to it: one within a cent
// of it keeps its value (so that a draw rewrites few batches), but never a
// value below nothing (a draw that leaves a batch a sliver of its quantity
// at an average charged up by half a cent).
bool away_from_average(double value, double average)
{
    return std::abs(value - average) > 0.01 + 1e-9 || (value < 0 && value < average);
}

} // namespace

namespace stock {

// Splits total over parts in proportion to weights, to the cent, so that the
// parts add up to total exactly (each part is the change of the rounded
// running share).
QVector<double> split_money(double total, const QVector<double> &weights)
{
    double sum = 0;
    for (double w : weights)
        sum = round_quantity(sum + w);
    QVector<double> parts;
    double cum = 0, given = 0;
    for (int i = 0; i < weights.size(); ++i) {
        cum = round_quantity(cum + weights.at(i));
        const double upTo = i + 1 == weights.size() || sum <= 0 ? total : money_share(total, cum, sum);
        parts.append(round_money(upTo - given));
        given = upTo;
    }
    return parts;
}

} // namespace stock

using stock::split_money;

void StockPosting::touch(int hid, int ckid, int hkid)
{
    m_hids.insert(hid);
    m_keys.insert({hid, ckid, hkid});
}

QHash<int, StockPosting::Goods> StockPosting::readGoods(bool locking)
{
    QHash<int, Goods> goods;
    const bool server = !m_c.engine().forUpdate().isEmpty();
    const QVector<int> hids(m_hids.begin(), m_hids.end());
    for_lists(int(hids.size()), [&](int first, int count, int size) {
        QVariantList binds;
        for (int i = 0; i < size; ++i)
            binds << hids.at(first + std::min(i, count - 1));
        // Goods by 月均加权法 are locked last: a posting holds such a row
        // for its month's charges, and waits for no other goods while it holds it.
        binds << stock::kMonthly;
        // On the server, for goods by 月均加权法: whether another session
        // posted them within the last kBusySeconds (the last one to mark was
        // another, or sessions took turns), and the first month left marked.
        // And whether this session stamped them in the last two seconds
        // (its stamp need not be written again).
        QString marks = QStringLiteral(", 0, null, 0");
        if (server) {
            binds = QVariantList{stock::kMonthly, stock::kBusySeconds, stock::kBusySeconds, stock::kMonthly, stock::kMonthly} + binds;
            marks = QStringLiteral(", case when h_cbname = ? then (select coalesce(max(case when Y.shared > %1 - ? or (Y.pid <> "
                                   "pg_backend_pid() and Y.at > %1 - ?) then 1 else 0 end), 0) from jxc_kucun_yj Y where Y.hid = "
                                   "zl_hp.autoid) else 0 end, case when h_cbname = ? then (select min(Y.rq) from jxc_kucun_yj Y where "
                                   "Y.hid = zl_hp.autoid) end, case when h_cbname = ? then (select coalesce(max(case when Y.pid = "
                                   "pg_backend_pid() and Y.at > %1 - 2 then 1 else 0 end), 0) from jxc_kucun_yj Y where Y.hid = "
                                   "zl_hp.autoid) else 0 end")
                        .arg(QStringLiteral("cast(extract(epoch from clock_timestamp()) as integer)"));
        }
        m_c.forEachRow(QStringLiteral("select autoid, bit_sell, h_cbname, kc_sl, kc_je, kc_dj%2 from zl_hp where autoid in (%1) "
                                      "order by case when h_cbname = ? then 1 else 0 end, autoid")
                               .arg(repeated(QStringLiteral("?"), size, QStringLiteral(", ")), marks)
                           + (locking ? lock_clause(m_c) : QString()),
                       binds, [&](const db::Row &q) {
                           Goods g;
                           g.tracked = q.value(1).toInt() != 1;
                           g.method = q.value(2).toString();
                           g.sl = q.value(3).toDouble();
                           g.je = q.value(4).toDouble();
                           g.dj = q.value(5).toDouble();
                           g.busy = q.value(6).toInt() != 0;
                           g.marked = q.value(7).toString();
                           g.stamped = q.value(8).toInt() != 0;
                           goods.insert(q.value(0).toInt(), g);
                       });
    });
    return goods;
}

void StockPosting::lock()
{
    if (m_locked)
        return;
    if (m_lockAtWrite) {
        lockDeferred();
        return;
    }
    m_locked = true;
    const QHash<int, Goods> goods = readGoods(true);
    for (auto it = goods.cbegin(); it != goods.cend(); ++it) {
        if (!m_goods.contains(it.key()))
            m_goods.insert(it.key(), it.value());
    }
    if (m_settleFirst && !m_settling) {
        // What the stock of its 月均加权法 goods is worth once their marked
        // months are charged, before this posting reads it.
        QVector<int> monthly;
        for (auto it = m_goods.cbegin(); it != m_goods.cend(); ++it) {
            if (it->tracked && it->method == kMonthly)
                monthly.append(it.key());
        }
        std::sort(monthly.begin(), monthly.end());
        if (!monthly.isEmpty())
            chargeMarkedInMemory(monthly);
    }
}

void StockPosting::lockAtWrite()
{
    if (m_locked || m_lockAtWrite)
        return;
    if (for_update(m_c).isEmpty()) {
        lock();
        return;
    }
    m_lockAtWrite = true;
    m_goods = readGoods(false);
}

void StockPosting::lockDeferred()
{
    if (!m_lockAtWrite)
        return;
    m_lockAtWrite = false;
    m_locked = true;
    const QHash<int, Goods> now = readGoods(true);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        auto was = m_goods.find(it.key());
        if (was == m_goods.end()) {
            m_goods.insert(it.key(), it.value());
            continue;
        }
        // Posted by the settings read before the lock: changed meanwhile,
        // the unit of work runs again with the new ones.
        if (was->tracked != it->tracked || was->method != it->method)
            throw db::DbError(QStringLiteral("货品的成本方法或库存核算方式刚被其他工作站修改，请重新审核本单据。"), QString(),
                              db::DbError::Kind::Conflict);
        was->sl = it->sl;
        was->je = it->je;
        was->dj = it->dj;
        was->busy = it->busy;
        was->marked = it->marked;
        was->stamped = it->stamped;
    }
}

// The stock totals take no lock of their own: the totals and batches of a
// goods are only ever changed by a posting that holds its goods row, taken by
// lock(). They are read, when a draw first needs them, in a statement of
// their own, which sees what the postings that held those rows before
// committed (a join in the locking statement would give the totals as they
// were before it waited). A posting that only adds never reads them: write()
// adds its changes to the stored rows, creating the missing ones.
QVector<StockKey> StockPosting::trackedKeys() const
{
    QVector<StockKey> keys;
    for (const StockKey &key : m_keys) {
        if (tracked(key.hid))
            keys.append(key);
    }
    return keys;
}

void StockPosting::readTotals(const StockKey &k)
{
    QVector<StockKey> keys;
    if (m_totalsRead.empty())
        keys = trackedKeys();
    if (m_totalsRead.find(k) == m_totalsRead.end() && !keys.contains(k))
        keys.append(k);
    for_lists(int(keys.size()), [&](int first, int count, int size) {
        QVariantList binds;
        for (int i = 0; i < size; ++i) {
            const StockKey &key = keys.at(first + std::min(i, count - 1));
            binds << key.hid << key.ckid << key.hkid;
        }
        m_c.forEachRow(QStringLiteral("select hid, ckid, hkid, kc_sl, kc_je from jxc_kucun_hz where %1")
                           .arg(repeated(key_condition(), size, QStringLiteral(" or "))),
                       binds, [&](const db::Row &q) {
                           storedTotals({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}, q.value(3).toDouble(),
                                        q.value(4).toDouble());
                       });
    });
    // A row not stored yet holds nothing.
    for (const StockKey &key : std::as_const(keys))
        m_totalsRead.insert(key);
}

void StockPosting::storedTotals(const StockKey &k, double sl, double je)
{
    if (m_totalsRead.find(k) != m_totalsRead.end())
        return;
    // Changes queued before the read stay.
    Totals &t = m_totals[k];
    t.sl = sl;
    t.je = je;
}

void StockPosting::lockLate(const StockKey &k)
{
    if ((m_locked || m_lockAtWrite) && m_goods.contains(k.hid) && m_keys.find(k) != m_keys.end())
        return;
    lockDeferred();
    if (m_locked && m_goods.contains(k.hid) && m_keys.find(k) != m_keys.end())
        return;
    // A row the caller did not declare: take it now (out of the global
    // order, so declare every row before lock() in new code).
    qWarning("stock row %d/%d/%d locked late", k.hid, k.ckid, k.hkid);
    const std::set<int> hids = m_hids;
    m_locked = false;
    m_hids = {k.hid};
    lock();
    m_hids = hids;
    m_hids.insert(k.hid);
    m_keys.insert(k);
}

QPair<QString, QString> StockPosting::rowNames(const StockKey &k)
{
    return {m_c.scalar(QStringLiteral("select h_code from zl_hp where autoid = ?"), {k.hid}).toString(),
            m_c.scalar(QStringLiteral("select name from zl_ck where autoid = ?"), {k.ckid}).toString()};
}

bool StockPosting::tracked(int hid) const
{
    auto it = m_goods.find(hid);
    return it == m_goods.end() || it->tracked;
}

double StockPosting::averageValue(int hid, double qty, double none)
{
    auto it = m_goods.find(hid);
    if (it == m_goods.end())
        return none;
    // From the goods' value and quantity, not from the four-decimal kc_dj.
    const double sl = round_quantity(it->sl + it->dSl);
    if (sl > 0.0000001)
        return money_share(round_money(it->je + it->dJe), qty, sl);
    // No stock: the average of everything that came in, exactly (not kc_dj:
    // four decimals, and the average of the last stock there was, which
    // depends on what the method charged before). A transfer's receiving
    // batches moved stock the goods already had.
    double inQty = 0, inValue = 0;
    m_c.forEachRow(QStringLiteral("select dh, h_sl, h_je from jxc_kucun where hid = ? and coalesce(yw_kind, '') <> ?"), {hid, kTransfer},
                   [&](const db::Row &q) {
                       if (m_removedBatchesOf.contains(q.value(0).toString()))
                           return;
                       inQty += q.value(1).toDouble();
                       inValue += q.value(2).toDouble();
                   });
    for (const Batch &b : std::as_const(m_newBatches)) {
        if (b.hid == hid && b.ywKind != kTransfer) {
            inQty += b.qty;
            inValue += b.amount;
        }
    }
    inQty = round_quantity(inQty);
    return inQty > 0.0000001 ? money_share(round_money(inValue), qty, inQty) : none;
}

// Every movement counts to four decimals of quantity and to the cent of
// value, so that what a posting adds and what its undoing takes away are the
// same amounts.
void StockPosting::move(const StockKey &k, double qty, double value)
{
    qty = round_quantity(qty);
    value = round_money(value);
    Totals &t = m_totals[k];
    t.dSl += qty;
    t.dJe += value;
    Goods &g = m_goods[k.hid];
    g.dSl += qty;
    g.dJe += value;
}

// A draw takes the oldest open batches first and rarely needs more than one
// or two of them, while a row may have dozens open; the first read brings the
// oldest few of each row, and a row whose need they do not cover is read again
// with more (kOpenMore), in full only when those do not cover it either.
constexpr int kOpenPerKey = 3;
constexpr int kOpenMore = 32;

void StockPosting::loadOpen(const QVector<StockKey> &keys, int perKey, bool withTotals)
{
    std::map<StockKey, int> stored;
    for (const StockKey &k : keys) {
        m_open[k].clear();
        m_newest.erase(k);
        stored[k] = 0;
    }
    const QString columns =
        QStringLiteral("picino, hid, ckid, hkid, h_sl - h_sl_c as rem, h_je - h_je_c as val, rq, h_pihao, autoid, dh, h_sl, h_je");
    const QString open = QStringLiteral("h_sl - h_sl_c > 0.0000001");   // as ix_jxc_kucun_onhand has it
    for_lists(int(keys.size()), [&](int first, int count, int size) {
        QVariantList binds;
        QString sql;
        if (perKey > 0) {
            // The oldest few of each row, each through the open-batch index
            // (one row's part stops after perKey); padding keys match nothing.
            for (int i = 0; i < size; ++i) {
                const StockKey key = i < count ? keys.at(first + i) : StockKey{-1, -1, -1};
                binds << key.hid << key.ckid << key.hkid;
            }
            sql = repeated(QStringLiteral("select * from (select %1 from jxc_kucun where %2 and %3 order by rq, autoid limit %4) B")
                               .arg(columns, key_condition(), open)
                               .arg(perKey),
                           size, QStringLiteral(" union all "));
            if (withTotals) {
                // The rows' totals, told apart by an empty batch number.
                sql += QStringLiteral(" union all select '', hid, ckid, hkid, kc_sl, kc_je, '', '', 0, '', 0, 0 from jxc_kucun_hz where %1")
                           .arg(repeated(key_condition(), size, QStringLiteral(" or ")));
                const QVariantList keyBinds = binds;
                binds += keyBinds;
            }
        } else {
            for (int i = 0; i < size; ++i) {
                const StockKey key = i < count ? keys.at(first + i) : StockKey{-1, -1, -1};   // padding matches nothing
                binds << key.hid << key.ckid << key.hkid;
            }
            // Every open batch of the rows, each row through the open-batch index.
            sql = repeated(QStringLiteral("select %1 from jxc_kucun where %2 and %3").arg(columns, key_condition(), open), size,
                           QStringLiteral(" union all "));
        }
        m_c.forEachRow(sql, binds, [&](const db::Row &q) {
            const StockKey k{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
            const QString picino = q.value(0).toString();
            if (picino.isEmpty()) {
                storedTotals(k, q.value(4).toDouble(), q.value(5).toDouble());
                return;
            }
            ++stored[k];
            if (m_removedBatchesOf.contains(q.value(9).toString()))
                return;
            // What this posting changed of it already counts.
            const Change ch = m_changes.value(picino);
            m_open[k].append({picino, round_quantity(q.value(4).toDouble() - ch.dSl),
                              round_money(q.value(5).toDouble() + m_inChanges.value(picino) - ch.dJe), q.value(6).toString(),
                              q.value(7).toString(), q.value(8).toLongLong(), q.value(10).toDouble(),
                              round_money(q.value(11).toDouble() + m_inChanges.value(picino))});
        });
    });
    if (withTotals) {
        // A row not stored yet holds nothing.
        for (const StockKey &k : keys)
            m_totalsRead.insert(k);
    }
    // Batches this posting made and has not written yet, after the stored ones of their date.
    for (const StockKey &k : keys) {
        for (auto it = m_givenBack.cbegin(); it != m_givenBack.cend(); ++it) {
            if (!(it->first == k) || std::any_of(m_open[k].cbegin(), m_open[k].cend(), [&](const Open &o) { return o.picino == it.key(); }))
                continue;
            const Change ch = m_changes.value(it.key());
            Open o = it->second;
            o.rem = round_quantity(o.rem - ch.dSl);
            o.value = round_money(o.value + m_inChanges.value(it.key()) - ch.dJe);
            m_open[k].append(o);
        }
        m_openKeys.insert(k);
        if (perKey <= 0 || stored[k] < perKey)
            m_completeKeys.insert(k);
        // The rows come in any order (no sort in the statement): sorted here, by date and entry.
        QVector<Open> &v = m_open[k];
        for (const Batch &b : std::as_const(m_newBatches)) {
            if (StockKey{b.hid, b.ckid, b.hkid} == k) {
                const Change ch = m_changes.value(b.picino);
                v.append({b.picino, round_quantity(b.qty - ch.dSl), round_money(b.amount - ch.dJe), b.rq, b.pihao, ++m_nextOrder, b.qty, b.amount});
            }
        }
        std::stable_sort(v.begin(), v.end(), [](const Open &a, const Open &b) { return a.rq != b.rq ? a.rq < b.rq : a.order < b.order; });
    }
}

void StockPosting::loadNewest(const QVector<StockKey> &keys)
{
    const QString columns =
        QStringLiteral("picino, hid, ckid, hkid, h_sl - h_sl_c as rem, h_je - h_je_c as val, rq, h_pihao, autoid, dh, h_sl, h_je");
    for_lists(int(keys.size()), [&](int first, int count, int size) {
        QVariantList binds;
        for (int i = 0; i < size; ++i) {
            const StockKey key = i < count ? keys.at(first + i) : StockKey{-1, -1, -1};   // padding matches nothing
            binds << key.hid << key.ckid << key.hkid;
        }
        // Each row's part through the open-batch index, backwards, stopping at the first.
        const QString sql = repeated(QStringLiteral("select * from (select %1 from jxc_kucun where %2 and h_sl - h_sl_c > 0.0000001 "
                                                    "order by rq desc, autoid desc limit 1) B")
                                         .arg(columns, key_condition()),
                                     size, QStringLiteral(" union all "));
        m_c.forEachRow(sql, binds, [&](const db::Row &q) {
            if (m_removedBatchesOf.contains(q.value(9).toString()))
                return;
            const QString picino = q.value(0).toString();
            const Change ch = m_changes.value(picino);
            m_newest[{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()}] =
                Open{picino, round_quantity(q.value(4).toDouble() - ch.dSl), round_money(q.value(5).toDouble() + m_inChanges.value(picino) - ch.dJe),
                     q.value(6).toString(), q.value(7).toString(), q.value(8).toLongLong(), q.value(10).toDouble(),
                     round_money(q.value(11).toDouble() + m_inChanges.value(picino))};
        });
    });
}

bool StockPosting::holdAverageInPart(const StockKey &k, QVector<Open> &open, double qty, double value, const QSet<int> &drawn)
{
    auto it = m_newest.find(k);
    if (it == m_newest.end()) {
        loadNewest({k});
        it = m_newest.find(k);
    }
    if (it == m_newest.end())
        return false;
    Open &stored = it->second;
    if (std::any_of(open.cbegin(), open.cend(), [&](const Open &o) { return o.picino == stored.picino; }))
        return false;
    // As holdAverage's first pass: the batches drawn from at the average
    // (used up: nothing), the others as they are, the newest (of those read
    // and the stored newest, by date and entry) takes the rest of the value.
    // The batches not read are worth the row's value less those read.
    const auto later = [](const Open &a, const Open &b) { return a.rq != b.rq ? a.rq > b.rq : a.order > b.order; };
    int newest = -1;   // in open; -2: the stored newest
    if (stored.rem > 0.0000001)
        newest = -2;
    double readValue = stored.value;
    for (int i = 0; i < open.size(); ++i) {
        readValue += open.at(i).value;
        if (open.at(i).rem <= 0.0000001)
            continue;
        if (newest == -1 || (newest == -2 ? later(open.at(i), stored) : later(open.at(i), open.at(newest))))
            newest = i;
    }
    if (newest == -1)
        return false;
    const double unread = round_money(value - readValue);
    QVector<double> targets;
    double held = unread + (newest == -2 ? 0 : stored.value);
    for (int i = 0; i < open.size(); ++i) {
        const Open &o = open.at(i);
        double target = o.value;
        if (o.rem <= 0.0000001)
            target = 0;
        else if (drawn.contains(i) && away_from_average(o.value, money_share(value, o.rem, qty)))
            target = money_share(value, o.rem, qty);
        targets.append(target);
        if (i != newest)
            held += target;
    }
    const double rest = round_money(value - held);
    if (rest < 0)
        return false;   // the newest would be left below nothing: every open batch goes to the average
    if (newest >= 0)
        targets[newest] = rest;
    for (int i = 0; i < open.size(); ++i) {
        if (!is_zero(targets.at(i) - open.at(i).value))
            changeBatch(open[i], 0, open.at(i).value - targets.at(i));
    }
    if (newest == -2 && !is_zero(rest - stored.value))
        changeBatch(stored, 0, stored.value - rest);
    return true;
}

QVector<StockPosting::Open> &StockPosting::openBatches(const StockKey &k, double need, bool all)
{
    if (m_openKeys.empty())
        loadOpen(trackedKeys(), kOpenPerKey);   // the oldest open batches of every row of the posting at once
    if (m_openKeys.find(k) == m_openKeys.end())
        loadOpen({k}, kOpenPerKey);
    // Only stored batches count: one made by this posting may be newer
    // than stored ones not read yet. A named batch may be any of them.
    const auto short_of = [&] {
        if (m_completeKeys.find(k) != m_completeKeys.end())
            return false;
        double held = 0;
        for (const Open &o : std::as_const(m_open[k])) {
            if (o.order < kFirstNewOrder && o.rem > 0)
                held += o.rem;
        }
        return all || held + 1e-9 < need;
    };
    if (short_of()) {
        // More of the row's oldest, and all of them only when those do not cover the draw either.
        if (!all)
            loadOpen({k}, kOpenMore);
        if (short_of())
            loadOpen({k}, 0);
    }
    return m_open[k];
}

void StockPosting::addBatch(const Batch &batch)
{
    // The batch is worth the amount it comes in with.
    Batch b = batch;
    b.qty = round_quantity(b.qty);
    b.amount = round_money(b.amount);
    const StockKey k{b.hid, b.ckid, b.hkid};
    lockLate(k);
    m_newBatches.append(b);
    move(k, b.qty, b.amount);
    markMonth(k, b.inRq.isEmpty() ? b.rq : b.inRq);
    if (m_openKeys.find(k) != m_openKeys.end()) {
        QVector<Open> &v = m_open[k];
        const Open o{b.picino, b.qty, b.amount, b.rq, b.pihao, ++m_nextOrder, b.qty, b.amount};
        auto at = std::upper_bound(v.begin(), v.end(), o, [](const Open &a, const Open &x) {
            return a.rq != x.rq ? a.rq < x.rq : a.order < x.order;
        });
        v.insert(at, o);
    }
}

void StockPosting::changeBatch(Open &o, double dQty, double dValue)
{
    // dQty and dValue are what leaves the batch (drawn; negative: given back).
    o.rem = round_quantity(o.rem - dQty);
    o.value = round_money(o.value - dValue);
    Change &ch = m_changes[o.picino];
    ch.dSl += dQty;
    ch.dJe += dValue;
    ch.rem = o.rem;
    ch.value = o.value;
    ch.known = true;
}

// The row's average at the moment of the draw: its value × drawn ÷ held (a
// draw of all the stock takes all its value), never more than it is worth.
// Under 月均加权法 chargeMonths() then charges every draw of the month again
// at the month's average.
double StockPosting::averageCharge(double qty, double stockQty, double stockValue)
{
    if (qty + 1e-9 >= stockQty)
        return stockValue;
    const double charge = money_share(stockValue, qty, stockQty);
    return std::clamp(charge, std::min(0.0, stockValue), std::max(0.0, stockValue));
}

void StockPosting::holdAverage(QVector<Open> &open, double value, const QSet<int> &drawn)
{
    // The batches the draw took from are left at the average (used up:
    // nothing), and the newest open batch takes what is left of the row's
    // value, so the batches add up to it exactly. The other open batches
    // keep their values until a draw reaches them: holding every one at the
    // average would rewrite all of a row's batches at the first draw after
    // each receipt. Should the newest be left below nothing, every open
    // batch is set to the average (within a cent); should the newest still
    // be left below nothing (the cents kept went beyond the value), the
    // open batches take the running shares of the value, none below nothing.
    double qty = 0;
    int newest = -1;
    for (int i = 0; i < open.size(); ++i) {
        if (open.at(i).rem > 0.0000001) {
            qty += open.at(i).rem;
            newest = i;
        }
    }
    qty = round_quantity(qty);
    for (bool all : {false, true}) {
        QVector<double> targets;
        double held = 0;
        for (int i = 0; i < open.size(); ++i) {
            const Open &o = open.at(i);
            double target = o.value;
            if (o.rem <= 0.0000001)
                target = 0;
            else if ((all || drawn.contains(i)) && away_from_average(o.value, money_share(value, o.rem, qty)))
                target = money_share(value, o.rem, qty);
            targets.append(target);
            if (i != newest)
                held += target;
        }
        if (newest >= 0)
            targets[newest] = round_money(value - held);
        if (!all && newest >= 0 && targets.at(newest) < 0)
            continue;
        if (newest >= 0 && targets.at(newest) < 0 && value >= 0) {
            QVector<double> rems;
            for (const Open &o : std::as_const(open))
                rems.append(o.rem > 0.0000001 ? o.rem : 0);
            targets = split_money(value, rems);
        }
        for (int i = 0; i < open.size(); ++i) {
            if (!is_zero(targets.at(i) - open.at(i).value))
                changeBatch(open[i], 0, open.at(i).value - targets.at(i));
        }
        return;
    }
}

DrawResult StockPosting::draw(const QString &dh, const QString &ywKind, int mxid, int hid, int ckid, int hkid, double qty,
                              const QString &pihao, const QString &rq, const std::function<void(const DrawnBatch &)> &onDraw)
{
    DrawResult result;
    qty = round_quantity(qty);
    if (qty <= 0)
        return result;
    lockDeferred();   // a draw reads the stock: under the locks
    const StockKey k{hid, ckid, hkid};
    lockLate(k);
    if (m_totalsRead.empty() && m_openKeys.empty()) {
        // The first draw of the posting: the totals and the oldest open
        // batches of all its rows, in one statement.
        QVector<StockKey> keys = trackedKeys();
        if (!keys.contains(k))
            keys.append(k);
        loadOpen(keys, kOpenPerKey, true);
        // Rows of average-cost goods need all their open batches: those not
        // read in full yet come in one more statement, not one per row.
        QVector<StockKey> averaged;
        for (const StockKey &key : std::as_const(keys)) {
            if (averaged_method(m_goods.value(key.hid).method) && m_completeKeys.find(key) == m_completeKeys.end())
                averaged.append(key);
        }
        if (!averaged.isEmpty())
            loadNewest(averaged);
    }
    if (m_totalsRead.find(k) == m_totalsRead.end())
        readTotals(k);
    const Totals &t = m_totals[k];
    const double inStock = t.sl + t.dSl;
    if (inStock + 1e-9 < qty) {
        const auto [code, ck] = rowNames(k);
        refuse(QStringLiteral("货品 %1 在仓库 %2 的库存数量不够（库存 %3，需要 %4），无法审核。")
                   .arg(code, ck, QString::number(inStock), QString::number(qty)));
    }
    const QString method = m_goods.value(hid).method;
    const bool monthly = method == QStringLiteral("月均加权法");
    const bool average = averaged_method(method);
    const bool specific = method == QStringLiteral("个别指定法") && !pihao.isEmpty();

    // An average draw reads the oldest batches it takes from; the row's
    // value and quantity are its totals, and its newest open batch takes
    // what the draw leaves of the value (holdAverageInPart).
    QVector<Open> &open = openBatches(k, qty, specific);
    const bool inPart = m_completeKeys.find(k) == m_completeKeys.end();
    // Quantities: oldest first; for specific identification the named batch number first.
    QVector<int> order;
    for (int i = 0; i < open.size(); ++i)
        order.append(i);
    if (specific)
        std::stable_partition(order.begin(), order.end(), [&](int i) { return open.at(i).pihao == pihao; });
    QVector<QPair<int, double>> takes;
    double need = qty;
    for (int i : order) {
        if (need <= 1e-9)
            break;
        const Open &o = open.at(i);
        if (o.rem <= 0.0000001)
            continue;
        const double take = round_quantity(need < o.rem ? need : o.rem);
        need = round_quantity(need - take);
        takes.append({i, take});
    }
    if (need > 1e-9)
        refuse(QStringLiteral("库存批次与库存数量不一致，无法审核。"));

    // Values: a batch drawn by first-in-first-out or specific identification
    // is charged the change of its value, the part drawn of what is left of
    // it (so its last draw takes the remainder); an average draw charges the
    // average and the batches are then held at it.
    QVector<double> charges;
    double stockValue = 0;
    double stockQty = 0;
    if (average) {
        if (inPart) {
            stockQty = t.sl + t.dSl;
            stockValue = t.je + t.dJe;
        } else {
            for (const Open &o : std::as_const(open)) {
                stockQty += o.rem;
                stockValue += o.value;
            }
        }
        stockValue = round_money(stockValue);
        QVector<double> weights;
        for (const auto &tk : std::as_const(takes))
            weights.append(tk.second);
        stockQty = round_quantity(stockQty);
        charges = split_money(averageCharge(qty, stockQty, stockValue), weights);
        if (monthly)
            markMonth(k, rq, true);
    } else {
        for (const auto &[i, take] : std::as_const(takes)) {
            const Open &o = open.at(i);
            charges.append(take + 0.0000001 >= o.rem ? o.value : money_share(o.value, take, o.rem));
        }
    }
    for (int n = 0; n < takes.size(); ++n) {
        Open &o = open[takes.at(n).first];
        const double take = takes.at(n).second, charge = charges.at(n);
        changeBatch(o, take, charge);
        m_draws.append({dh, ywKind, o.picino, rq, mxid, k, take, charge});
        result.cost += charge;
        if (onDraw)
            onDraw({o.picino, take, charge, o.rq, o.pihao});
    }
    result.cost = round_money(result.cost);
    if (average) {
        QSet<int> drawn;
        for (const auto &tk : std::as_const(takes))
            drawn.insert(tk.first);
        const double value = round_money(stockValue - result.cost);
        if (!inPart || !holdAverageInPart(k, open, round_quantity(stockQty - qty), value, drawn)) {
            if (inPart) {
                // Read the row in full; the batches drawn from are found again by number.
                QSet<QString> drawnBatches;
                for (int i : std::as_const(drawn))
                    drawnBatches.insert(open.at(i).picino);
                openBatches(k, 0, true);
                drawn.clear();
                for (int i = 0; i < open.size(); ++i) {
                    if (drawnBatches.contains(open.at(i).picino))
                        drawn.insert(i);
                }
            }
            holdAverage(open, value, drawn);
        }
    }
    move(k, -qty, -result.cost);
    return result;
}

void StockPosting::removeBatches(const QString &dh, const QString &refusedText)
{
    lockDeferred();
    m_newest.clear();   // read again when needed, with this change
    struct Row { QString picino; StockKey key; double qty, amount, moved; QString inRq; };
    QVector<Row> rows;
    bool drawn = false;
    // The day each came in: a transfer's receiving batch keeps its source's age in rq.
    m_c.forEachRow(QStringLiteral("select B.picino, B.hid, B.ckid, B.hkid, B.h_sl, B.h_je, B.h_sl_c, B.h_je_c, coalesce(T.rq, B.rq) "
                                  "from jxc_kucun B left join jxc_kc_db_zhu T on T.dh = B.dh where B.dh = ? order by B.hid, B.ckid, B.hkid"),
                   {dh}, [&](const db::Row &q) {
                       const QString picino = q.value(0).toString();
                       const Change ch = m_changes.value(picino);
                       if (!is_zero(q.value(6).toDouble() + ch.dSl))
                           drawn = true;
                       rows.append({picino, {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()}, q.value(4).toDouble(),
                                    round_money(q.value(5).toDouble() + m_inChanges.value(picino)), round_money(q.value(7).toDouble() + ch.dJe),
                                    q.value(8).toString()});
                   });
    if (drawn)
        refuse(refusedText);
    std::set<StockKey> checked;
    for (const Row &r : rows) {
        lockLate(r.key);
        const QString method = m_goods.value(r.key.hid).method;
        if (averaged_method(method) && checked.insert(r.key).second)
            refuseAveragedDraws(r.key, method, dh, r.inRq);
    }
    m_removedBatchesOf << dh;
    for (const Row &r : rows) {
        // The row loses what the batch brought in.
        move(r.key, -r.qty, -r.amount);
        if (m_openKeys.find(r.key) != m_openKeys.end()) {
            for (Open &o : m_open[r.key]) {
                if (o.picino == r.picino)
                    o.rem = o.value = 0;
            }
        }
        if (m_goods.value(r.key.hid).method == kMonthly) {
            // The month's draws are charged again without it, and the row's
            // open batches are then held at what is left.
            markMonth(r.key, r.inRq);
            const QString month = r.inRq.left(7) + QStringLiteral("-01");
            const auto cover = m_coverFrom.find(r.key);
            if (cover == m_coverFrom.end() || month < cover->second)
                m_coverFrom[r.key] = month;
            m_revalued.insert(r.key);
            continue;
        }
        // Value an average draw moved out of it (or into it) is taken from
        // (or given to) the row's other open batches: they are held at the
        // row's value again at write(). With none left it would stay behind
        // without stock: refused.
        if (is_zero(r.moved))
            continue;
        const QVector<Open> &open = openBatches(r.key, 0, true);
        if (std::none_of(open.cbegin(), open.cend(), [&](const Open &o) { return o.picino != r.picino && o.rem > 0.0000001; }))
            refuse(refusedText);
        m_revalued.insert(r.key);
    }
}

// A batch of average-cost goods stays while a draw that was charged an
// average including it stands: under 移动加权法 every draw of the row posted
// after it (in the order of the movements), under 月均加权法 every draw dated
// in a later month than it came in (those of its own month are charged again).
void StockPosting::refuseAveragedDraws(const StockKey &k, const QString &method, const QString &dh, const QString &inRq)
{
    QString drawDh;
    const auto take = [&](const db::Row &q) {
        if (drawDh.isEmpty() && !m_undoneDrawsOf.contains(q.value(0).toString()))
            drawDh = q.value(0).toString();
    };
    if (method == kMonthly) {
        const QDate first = QDate::fromString(inRq.left(7) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (!first.isValid())
            return;
        m_c.forEachRow(QStringLiteral("select dh from jxc_kucun_qu where %1 and rq >= ? order by rq, autoid").arg(key_condition()),
                       {k.hid, k.ckid, k.hkid, first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))}, take);
    } else {
        // The movements give the posting order. Those of this unit of work
        // are written at its commit: its draws' documents come after every
        // stored movement, and after this document's batches when these are
        // pending too.
        const QString batchesKey = QStringLiteral("jxc_kucun_ls batches ") + dh;
        const QStringList pending = m_c.deferredKeys(QStringLiteral("jxc_kucun_ls "));
        const qsizetype ownAt = pending.indexOf(batchesKey);
        if (ownAt < 0)
            m_c.forEachRow(QStringLiteral("select Q.dh from jxc_kucun_qu Q join jxc_kucun_ls L on L.dh = Q.dh and L.qid = Q.autoid "
                                          "where Q.hid = ? and Q.ckid = ? and Q.hkid = ? and L.autoid > (select min(autoid) from jxc_kucun_ls "
                                          "where dh = ? and qid is null and hid = ? and ckid = ? and hkid = ?) order by L.autoid"),
                           {k.hid, k.ckid, k.hkid, dh, k.hid, k.ckid, k.hkid}, take);
        const QString drawsKey = QStringLiteral("jxc_kucun_ls draws ");
        for (qsizetype i = ownAt + 1; drawDh.isEmpty() && i < pending.size(); ++i) {
            if (!pending.at(i).startsWith(drawsKey))
                continue;
            const QString drawn = pending.at(i).mid(drawsKey.size());
            m_c.forEachRow(QStringLiteral("select dh from jxc_kucun_qu where dh = ? and %1").arg(key_condition()),
                           {drawn, k.hid, k.ckid, k.hkid}, take);
        }
    }
    if (!drawDh.isEmpty())
        refuse(QStringLiteral("本数据已计入单据%1出库的加权平均成本，请反审核该单据后才能操作。").arg(drawDh));
}

void StockPosting::undoDraws(const QString &dh)
{
    lockDeferred();
    m_newest.clear();   // read again when needed, with this change
    struct Row { QString picino; StockKey key; double qty, value, storedRem, storedValue; QString rq; Open batch; };
    QVector<Row> rows;
    m_c.forEachRow(QStringLiteral("select D.picino, D.hid, D.ckid, D.hkid, D.h_sl, D.h_je, K.h_sl - K.h_sl_c, K.h_je - K.h_je_c, D.rq, "
                                  "K.rq, K.h_pihao, K.autoid, K.h_sl, K.h_je "
                                  "from jxc_kucun_qu D join jxc_kucun K on K.picino = D.picino where D.dh = ? order by D.hid, D.ckid, D.hkid"),
                   {dh}, [&](const db::Row &q) {
                       rows.append({q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()},
                                    q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(),
                                    q.value(7).toDouble() + m_inChanges.value(q.value(0).toString()), q.value(8).toString(),
                                    {q.value(0).toString(), q.value(6).toDouble(), q.value(7).toDouble(), q.value(9).toString(),
                                     q.value(10).toString(), q.value(11).toLongLong(), q.value(12).toDouble(),
                                     round_money(q.value(13).toDouble() + m_inChanges.value(q.value(0).toString()))}});
                   });
    for (const Row &r : rows) {
        lockLate(r.key);
        markMonth(r.key, r.rq);
        // Exactly what the draw took comes back: its quantity and its charge.
        move(r.key, r.qty, r.value);
        Open *loaded = nullptr;
        if (m_openKeys.find(r.key) != m_openKeys.end()) {
            for (Open &o : m_open[r.key]) {
                if (o.picino == r.picino)
                    loaded = &o;
            }
        }
        if (loaded) {
            changeBatch(*loaded, -r.qty, -r.value);
        } else {
            // Used up as stored (so not read with the open ones): open again,
            // it is read with them from now on.
            m_givenBack.insert(r.picino, {r.key, r.batch});
            const Change before = m_changes.value(r.picino);
            Open o = r.batch;
            o.rem = round_quantity(r.storedRem - before.dSl);
            o.value = round_money(r.storedValue - before.dJe);
            changeBatch(o, -r.qty, -r.value);
            if (m_openKeys.find(r.key) != m_openKeys.end()) {
                QVector<Open> &v = m_open[r.key];
                v.append(o);
                std::stable_sort(v.begin(), v.end(), [](const Open &a, const Open &b) { return a.rq != b.rq ? a.rq < b.rq : a.order < b.order; });
            }
        }
    }
    m_undoneDrawsOf << dh;
}

void StockPosting::write()
{
    // The month's draws are read and charged again under the locks. A
    // posting that only adds batches (lockAtWrite) charges no month: it
    // marks its months, under the locks it takes for the totals.
    if (!m_monthlyFrom.empty()
        && (m_settling || !m_lockAtWrite
            || std::any_of(m_monthlyFrom.cbegin(), m_monthlyFrom.cend(), [&](const auto &row) { return !m_goods.value(row.first.hid).busy; })))
        lockDeferred();
    chargeMonths();
    for (const QString &dh : std::as_const(m_undoneDrawsOf)) {
        m_c.execute(QStringLiteral("delete from jxc_kucun_ls where dh = ? and qid is not null"), {dh});
        m_c.execute(QStringLiteral("delete from jxc_kucun_qu where dh = ?"), {dh});
    }
    for (const QString &dh : std::as_const(m_removedBatchesOf)) {
        m_c.execute(QStringLiteral("delete from jxc_kucun_ls where dh = ? and qid is null"), {dh});
        m_c.execute(QStringLiteral("delete from jxc_kucun where dh = ?"), {dh});
    }

    QVariantList batchBinds;
    for (const Batch &b : std::as_const(m_newBatches))
        batchBinds << b.picino << b.dh << b.ywKind << b.rq << b.hid << b.ckid << b.hkid << b.qty << b.amount << unit_of(b.amount, b.qty)
                   << b.pihao << b.scrq << b.yxrq << id_or_null(b.wid);
    m_c.insertRows(QStringLiteral("insert into jxc_kucun(picino, dh, yw_kind, rq, hid, ckid, hkid, h_sl, h_sl_c, h_je, h_je_c, h_dj, h_pihao, h_scrq, "
                                  "h_yxrq, wid) values "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?, ?, ?)"), int(m_newBatches.size()), batchBinds);

    // A posting that only adds (lockAtWrite()) locks its goods rows here, for
    // the totals. The movements of its batches go in before, unless a goods
    // of them is average-cost: the movements' order is the posting order
    // that an unapproval of such a batch checks its draws against.
    QStringList writtenMovements;
    if (m_lockAtWrite) {
        const bool averaged = std::any_of(m_newBatches.cbegin(), m_newBatches.cend(),
                                          [&](const Batch &b) { return averaged_method(m_goods.value(b.hid).method); });
        for (const Batch &b : std::as_const(m_newBatches)) {
            if (averaged || writtenMovements.contains(b.dh))
                continue;
            write_new_movements(m_c, b.dh, MovementsOf::Batches);
            writtenMovements << b.dh;
        }
        lockDeferred();
    }

    // Batches drawn from, given back or revalued: what is left of them and
    // the unit cost shown for it (unchanged when they are used up).
    struct Remainder { QString picino; Change change; };
    QVector<Remainder> remainders;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        if (!is_zero(it->dSl) || !is_zero(it->dJe))
            remainders.append({it.key(), it.value()});
    }
    std::sort(remainders.begin(), remainders.end(), [](const Remainder &a, const Remainder &b) { return a.picino < b.picino; });
    for_lists(int(remainders.size()), [&](int first, int count, int size) {
        QVariantList binds;
        for (int i = 0; i < size; ++i) {
            const Remainder &r = remainders.at(first + std::min(i, count - 1));
            binds << r.picino << round_quantity(r.change.dSl) << round_money(r.change.dJe)
                  << (r.change.known && r.change.rem > 0.0000001 ? QVariant(unit_of(r.change.value, r.change.rem))
                                                                  : QVariant(QMetaType::fromType<double>()));
        }
        // Joined to the changes by batch number, as the goods rows below.
        m_c.execute(QStringLiteral("update jxc_kucun set h_sl_c = jxc_kucun.h_sl_c + V.column2, h_je_c = jxc_kucun.h_je_c + V.column3, "
                                   "h_dj = coalesce(V.column4, jxc_kucun.h_dj) from (values %1) V where jxc_kucun.picino = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as varchar(40)), cast(? as numeric(18,4)), cast(? as numeric(18,2)), "
                                                     "cast(? as numeric(18,4)))"),
                                      size, QStringLiteral(", "))),
                    binds);
    });

    // Stored draws charged again (月均加权法), and their movements.
    // Those whose charge came back to what is stored (transfers both ways
    // settling in turns) are not written.
    QList<qint64> recharged;
    for (auto it = m_recharged.cbegin(); it != m_recharged.cend(); ++it) {
        if (!is_zero(round_money(it->value - it->stored)))
            recharged.append(it.key());
    }
    std::sort(recharged.begin(), recharged.end());
    for_lists(int(recharged.size()), [&](int first, int count, int size) {
        QVariantList draws, movements;
        for (int i = 0; i < size; ++i) {
            const qint64 id = recharged.at(first + std::min(i, count - 1));
            const Recharge &r = m_recharged[id];
            draws << id << r.value << unit_of(r.value, r.qty);
            movements << id << r.dh << r.value;
        }
        // Joined to the changes by key (a "case" over the list would compare
        // every row with every key).
        m_c.execute(QStringLiteral("update jxc_kucun_qu set h_je = V.column2, h_dj = V.column3 from (values %1) V "
                                   "where jxc_kucun_qu.autoid = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as bigint), cast(? as numeric(18,2)), cast(? as numeric(18,4)))"), size,
                                      QStringLiteral(", "))),
                    draws);
        m_c.execute(QStringLiteral("update jxc_kucun_ls set je_c = V.column3 from (values %1) V "
                                   "where jxc_kucun_ls.dh = V.column2 and jxc_kucun_ls.qid = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as bigint), cast(? as varchar(30)), cast(? as numeric(18,2)))"), size,
                                      QStringLiteral(", "))),
                    movements);
    });
    // Receiving batches of transfers charged again: the amount they came in with follows.
    QStringList inChanged;
    for (auto it = m_inChanges.cbegin(); it != m_inChanges.cend(); ++it) {
        if (!is_zero(round_money(it.value())))
            inChanged.append(it.key());
    }
    std::sort(inChanged.begin(), inChanged.end());
    for_lists(int(inChanged.size()), [&](int first, int count, int size) {
        QVariantList batches, movements;
        for (int i = 0; i < size; ++i) {
            const QString &picino = inChanged.at(first + std::min(i, count - 1));
            const double change = round_money(m_inChanges.value(picino));
            batches << picino << change;
            movements << picino << picino.section(QLatin1Char('-'), 0, -3) << change;   // "<transfer>-<line>-<n>"
        }
        // Joined to the changes by key, as the draws above (padded with the
        // last change again: a row joined twice is updated once).
        m_c.execute(QStringLiteral("update jxc_kucun set h_je = jxc_kucun.h_je + V.column2 from (values %1) V where jxc_kucun.picino = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as varchar(40)), cast(? as numeric(18,2)))"), size, QStringLiteral(", "))),
                    batches);
        m_c.execute(QStringLiteral("update jxc_kucun_ls set je_r = jxc_kucun_ls.je_r + V.column3 from (values %1) V "
                                   "where jxc_kucun_ls.dh = V.column2 and jxc_kucun_ls.qid is null and jxc_kucun_ls.picino = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as varchar(40)), cast(? as varchar(30)), cast(? as numeric(18,2)))"), size,
                                      QStringLiteral(", "))),
                    movements);
    });

    QVariantList drawBinds;
    for (const Draw &d : std::as_const(m_draws))
        drawBinds << d.dh << d.ywKind << id_or_null(d.mxid) << d.picino << d.rq << d.key.hid << d.key.ckid << d.key.hkid << d.qty
                  << unit_of(d.value, d.qty) << d.value;
    m_c.insertRows(QStringLiteral("insert into jxc_kucun_qu(dh, yw_kind, mxid, picino, rq, hid, ckid, hkid, h_sl, h_dj, h_je) values "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), int(m_draws.size()), drawBinds);

    // The movements of what was made and drawn, by document, written when
    // the unit of work commits: after the header fields its line saves put
    // off until then (a document saved and approved in one unit), so they
    // carry the header as it is stored. Nothing is written for batches and
    // draws that the unit removed again.
    // One statement per document and kind: a receipt writes no draws' movements,
    // a shipment no batches'. Every batch and draw of the document is this
    // posting's own (approval refuses a posted document, unapproval removes
    // them all), so none has its movement yet.
    QStringList madeBatches, tookDraws;
    for (const Batch &b : std::as_const(m_newBatches))
        if (!madeBatches.contains(b.dh) && !writtenMovements.contains(b.dh))
            madeBatches << b.dh;
    for (const Draw &d : std::as_const(m_draws))
        if (!tookDraws.contains(d.dh))
            tookDraws << d.dh;
    for (const QString &dh : std::as_const(madeBatches))
        m_c.deferUntilCommit(QStringLiteral("jxc_kucun_ls batches ") + dh,
                             [c = &m_c, dh] { write_new_movements(*c, dh, MovementsOf::Batches); });
    for (const QString &dh : std::as_const(tookDraws))
        m_c.deferUntilCommit(QStringLiteral("jxc_kucun_ls draws ") + dh,
                             [c = &m_c, dh] { write_new_movements(*c, dh, MovementsOf::Draws); });

    QVariantList totalsBinds;
    int totalsRows = 0;
    for (const auto &[k, t] : m_totals) {
        if (is_zero(t.dSl) && is_zero(t.dJe))
            continue;
        totalsBinds << k.hid << k.ckid << k.hkid << round_quantity(t.dSl) << round_money(t.dJe);
        ++totalsRows;
    }
    // Added to the stored rows, the missing ones created.
    m_c.insertRows(QStringLiteral("insert into jxc_kucun_hz(hid, ckid, hkid, kc_sl, kc_je) values "), QStringLiteral("(?, ?, ?, ?, ?)"),
                   totalsRows, totalsBinds,
                   QStringLiteral(" on conflict (hid, ckid, hkid) do update "
                                  "set kc_sl = jxc_kucun_hz.kc_sl + excluded.kc_sl, kc_je = jxc_kucun_hz.kc_je + excluded.kc_je"));

    QVector<QPair<int, Goods>> goods;
    for (auto it = m_goods.cbegin(); it != m_goods.cend(); ++it) {
        if (!is_zero(it->dSl) || !is_zero(it->dJe))
            goods.append({it.key(), it.value()});
    }
    std::sort(goods.begin(), goods.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for_lists(int(goods.size()), [&](int first, int count, int size) {
        QVariantList binds;
        for (int i = 0; i < size; ++i) {
            const auto &[hid, g] = goods.at(first + std::min(i, count - 1));
            binds << hid << round_quantity(g.dSl) << round_money(g.dJe);
        }
        // Joined to the changes by key (a "case" over the list would compare
        // every row with every key). The average cost from the new quantity
        // and value as the columns keep them (four decimals, to the cent), in
        // the same statement.
        m_c.execute(QStringLiteral("update zl_hp set kc_sl = zl_hp.kc_sl + V.column2, kc_je = zl_hp.kc_je + V.column3, "
                                   "kc_dj = case when round(zl_hp.kc_sl + V.column2, 4) > 0.0000001 "
                                   "then round(zl_hp.kc_je + V.column3, 2) / round(zl_hp.kc_sl + V.column2, 4) else zl_hp.kc_dj end "
                                   "from (values %1) V where zl_hp.autoid = V.column1")
                        .arg(repeated(QStringLiteral("(cast(? as integer), cast(? as numeric(18,4)), cast(? as numeric(18,2)))"), size,
                                      QStringLiteral(", "))),
                    binds);
    });

    writeMonthMarks();

    // Queued work is written; the in-memory totals now hold the stored values.
    for (auto &entry : m_totals) {
        entry.second.sl += entry.second.dSl;
        entry.second.je += entry.second.dJe;
        entry.second.dSl = entry.second.dJe = 0;
    }
    for (auto it = m_goods.begin(); it != m_goods.end(); ++it) {
        it->sl += it->dSl;
        it->je += it->dJe;
        if (!is_zero(it->dSl) || !is_zero(it->dJe))
            it->dj = it->sl > 0.0000001 ? it->je / it->sl : it->dj;
        it->dSl = it->dJe = 0;
    }
    m_undoneDrawsOf.clear();
    m_removedBatchesOf.clear();
    m_newBatches.clear();
    m_changes.clear();
    m_recharged.clear();
    m_inChanges.clear();
    m_givenBack.clear();
    m_draws.clear();
    m_open.clear();
    m_newest.clear();
    m_openKeys.clear();
    m_completeKeys.clear();
}

namespace {

QString movements_sql(MovementsOf what, bool fresh, bool oneDoc)
{
    // The header of a batch's document (receipt, sales return, transfer,
    // count) or of a draw's (shipment, purchase return, transfer, count):
    // one index look-up per table.
    const auto headers = [](const QString &on, std::initializer_list<const char *> tables) {
        QString joins;
        int n = 0;
        for (const char *t : tables)
            joins += QStringLiteral(" left join %1 D%2 on D%2.dh = %3").arg(QLatin1String(t)).arg(++n).arg(on);
        return joins;
    };
    const QString of = QStringLiteral("coalesce(D1.%1, D2.%1, D3.%1, D4.%1)");
    const QString columns = QStringLiteral(
        "insert into jxc_kucun_ls(rq, dh, yw_kind, picino, qid, hid, ckid, hkid, sl_r, je_r, sl_c, je_c, h_pihao, h_yxrq, zhaiyao, wid, uid, "
        "sellid) ");
    const QString alias = what == MovementsOf::Batches ? QStringLiteral("B") : QStringLiteral("Q");
    QString sql = columns;
    if (what == MovementsOf::Batches) {
        sql += QStringLiteral("select coalesce(%1, B.rq), B.dh, B.yw_kind, B.picino, null, B.hid, B.ckid, B.hkid, B.h_sl, B.h_je, 0, 0, "
                              "B.h_pihao, B.h_yxrq, %2, coalesce(%3, B.wid), %4, B.sellid from jxc_kucun B")
                   .arg(of.arg(QStringLiteral("rq")), of.arg(QStringLiteral("zhaiyao")), of.arg(QStringLiteral("wid")),
                        of.arg(QStringLiteral("uid")))
               + headers(QStringLiteral("B.dh"), {"jxc_cg_rk_zhu", "jxc_xs_th_zhu", "jxc_kc_db_zhu", "jxc_kc_pd_zhu"})
               + (fresh ? QStringLiteral(" where 1 = 1")
                        : QStringLiteral(" where not exists (select 1 from jxc_kucun_ls L where L.dh = B.dh and L.picino = B.picino "
                                         "and L.qid is null)"));
    } else {
        sql += QStringLiteral("select coalesce(%1, B.rq), Q.dh, Q.yw_kind, Q.picino, Q.autoid, Q.hid, Q.ckid, Q.hkid, 0, 0, Q.h_sl, "
                              "Q.h_je, B.h_pihao, B.h_yxrq, %2, coalesce(%3, B.wid), %4, B.sellid from jxc_kucun_qu Q "
                              "join jxc_kucun B on B.picino = Q.picino")
                   .arg(of.arg(QStringLiteral("rq")), of.arg(QStringLiteral("zhaiyao")), of.arg(QStringLiteral("wid")),
                        of.arg(QStringLiteral("uid")))
               + headers(QStringLiteral("Q.dh"), {"jxc_xs_ck_zhu", "jxc_cg_th_zhu", "jxc_kc_db_zhu", "jxc_kc_pd_zhu"})
               + (fresh ? QStringLiteral(" where 1 = 1")
                        : QStringLiteral(" where not exists (select 1 from jxc_kucun_ls L where L.dh = Q.dh and L.qid = Q.autoid)"));
    }
    if (oneDoc)
        sql += QStringLiteral(" and %1.dh = ?").arg(alias);
    return sql;
}

// The movements of batches made (or draws taken) as an insert from a select:
// of document dh, or of every document when dh is empty; those that have one
// already are left out unless `fresh` says none has. The texts are made once.
void insert_movements(db::Connection &c, const QString &dh, MovementsOf what, bool fresh)
{
    static const QString texts[2][2][2] = {
        {{movements_sql(MovementsOf::Batches, false, false), movements_sql(MovementsOf::Batches, false, true)},
         {movements_sql(MovementsOf::Batches, true, false), movements_sql(MovementsOf::Batches, true, true)}},
        {{movements_sql(MovementsOf::Draws, false, false), movements_sql(MovementsOf::Draws, false, true)},
         {movements_sql(MovementsOf::Draws, true, false), movements_sql(MovementsOf::Draws, true, true)}}};
    const bool oneDoc = !dh.isEmpty();
    c.execute(texts[what == MovementsOf::Draws][fresh][oneDoc], oneDoc ? QVariantList{dh} : QVariantList());
}

} // namespace

void write_movements(db::Connection &c, const QString &dh)
{
    insert_movements(c, dh, MovementsOf::Batches, false);
    insert_movements(c, dh, MovementsOf::Draws, false);
}

void write_new_movements(db::Connection &c, const QString &dh, MovementsOf what)
{
    insert_movements(c, dh, what, true);
}

} // namespace accountdb
