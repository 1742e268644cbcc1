// Random sequences of stock documents, approved and unapproved in any
// order, for every cost method, checked after every step against a model
// of the valuation rules written here (not the procedures' code): every
// charge, every refusal, every row's quantity and value, and the books.
//
// The sequences come from fixed seeds, a row each; ZQ_SCENARIO_SEED=<n>
// runs that seed instead, ZQ_SCENARIO_COUNT=<n> more or fewer sequences per
// method.
#include "AccountFixture.h"

#include <QSqlQuery>
#include <QtTest>

#include <map>
#include <random>
#include <set>

using namespace accttest;

namespace {

// Indexed by Method, so the two lists must keep the same order. The text is stored on each test
// goods as its cost method and printed by where().
const char *const kMethods[] = {"先进先出法", "个别指定法", "移动加权法", "月均加权法"};
enum Method { Fifo, Specific, Moving, Monthly };

// Amounts are compared as whole cents and quantities as whole ten-thousandths, so binary fractions
// in the doubles can't make equal figures differ.
qint64 cents(double v) { return qRound64(v * 100); }
qint64 units(double q) { return qRound64(q * 10000); }

// value × part ÷ whole to the cent, half away from zero, on whole numbers.
double share(double value, double part, double whole)
{
    // The ten-thousandths of part and whole cancel, which leaves cents. 10.00 × 1 ÷ 3 is 1000 ×
    // 10000 ÷ 30000 = 333, or 3.33. The product is taken in 128 bits because it could outgrow 64.
    const __int128 n = __int128(cents(value)) * units(part);
    const __int128 d = units(whole);
    // A zero whole has nothing to share out, and the division below would fail on it.
    if (d == 0)
        return 0;
    // The sign is taken off before dividing and put back at the end, so negative values round away
    // from zero just as positive ones do.
    const __int128 a = n < 0 ? -n : n;
    __int128 q = a / d;
    // Half a cent rounds up: 0.01 × 1 ÷ 2 gives quotient 0 and remainder 10000 of 20000, which
    // becomes 0.01.
    if (2 * (a % d) >= d)
        ++q;
    return double(n < 0 ? -q : q) / 100.0;
}

// Applied after each sum of amounts, so the error of adding doubles never builds up to a cent.
double money(double v) { return double(qRound64(v * 100)) / 100.0; }

double qty4(double v) { return double(qRound64(v * 10000)) / 10000.0; }

// total split over parts in proportion to weights: the change of the running share.
QVector<double> split(double total, const QVector<double> &weights)
{
    // Rounding the running share instead of each part keeps the sum exact: 10.00 over weights 1,
    // 1, 1 runs 3.33, 6.67, 10.00, so the parts are 3.33, 3.34, 3.33.
    double sum = 0;
    for (double w : weights)
        sum = qty4(sum + w);
    QVector<double> out;
    double cum = 0, given = 0;
    for (int i = 0; i < weights.size(); ++i) {
        cum = qty4(cum + weights.at(i));
        // The last part closes on the total itself, so the parts add up to it whatever was rounded
        // before.
        const double upTo = i + 1 == weights.size() ? total : share(total, cum, sum);
        out << money(upTo - given);
        given = upTo;
    }
    return out;
}

enum class Kind { Receive, Opening, Ship, PurchaseReturn, SalesReturn, Transfer, Surplus, Deficit };

// A transfer is left out although it makes batches: it has to draw from the issuing warehouse
// first, so post() sends it down the drawing branch.
bool comesIn(Kind k) { return k == Kind::Receive || k == Kind::Opening || k == Kind::SalesReturn || k == Kind::Surplus; }

// A document is known by its index in Model::docs. Batch::doc, Draw::doc and source all hold that
// index, so documents are appended and never removed.
struct Doc
{
    Kind kind = Kind::Receive;
    double qty = 0, amount = 0;
    int ckid = 1;
    // Dates are text with the year first, so comparing strings compares dates, and the first seven
    // characters are the month.
    QString rq, pihao;
    int source = -1;     // a sales return's shipment
    // Both are filled in by Sequence::create(). base stays empty for opening stock, which has no
    // approval procedure here.
    QString dh, base;
    bool approved = false;
    bool closed = false;   // dated in a month closed since
};

// qty and amount are what came in; rem and value are what is left after draws. Unposting a draw
// adds its takes back to rem and value.
struct Batch
{
    int doc = 0;
    // Taken from Model::counter. It identifies the batch for Take, since positions in the list
    // shift when a batch is removed.
    qint64 order = 0;
    // rq is the age used to choose the oldest batch, inMonth the month the stock reached this
    // warehouse. They differ for a transfer, whose batches keep the age of the ones they were
    // drawn from.
    QString rq, inMonth, pihao;
    int ckid = 1;
    double qty = 0, rem = 0, amount = 0, value = 0;
};

struct Take
{
    qint64 batch = 0;   // Batch::order
    double qty = 0, value = 0;
};

// One posted document's issue from one warehouse, with a take for each batch it touched. seq comes
// from the same counter as Batch::order, so comparing the two tells which was posted first.
struct Draw
{
    int doc = 0;
    qint64 seq = 0;
    QString rq;
    int ckid = 1;
    QVector<Take> takes;
    double charge() const
    {
        double s = 0;
        for (const Take &t : takes)
            s += t.value;
        return money(s);
    }
};

// The valuation rules, as a bookkeeper states them.
struct Model
{
    Method method = Fifo;
    // The open period. Batches and draws of earlier months count as opening stock, and recharge()
    // leaves those draws' charges as they are.
    QString periodMonth = QStringLiteral("2026-01");
    qint64 counter = 0;
    QVector<Doc> docs;
    QVector<Batch> batches;   // standing, in the order made
    QVector<Draw> draws;      // standing, in the order posted
    // Read only by the average methods. addBatch() and unpost() change it for every method but
    // draw() only for those two, so it means nothing for the others.
    std::map<int, double> rowValue;   // average methods: the row's value

    bool averaged() const { return method == Moving || method == Monthly; }
    double rowQty(int ckid) const
    {
        double q = 0;
        for (const Batch &b : batches)
            if (b.ckid == ckid)
                q += b.rem;
        return qty4(q);
    }
    double value(int ckid) const
    {
        // The average methods value the row as a whole; the other two add up what their batches
        // still hold.
        if (averaged())
            return money(rowValue.count(ckid) ? rowValue.at(ckid) : 0);
        double v = 0;
        for (const Batch &b : batches)
            if (b.ckid == ckid)
                v += b.value;
        return money(v);
    }
    // Both warehouses together, because average() prices returns and surpluses over all of the
    // goods' stock.
    double goodsQty() const { return qty4(rowQty(1) + rowQty(2)); }
    double goodsValue() const { return money(value(1) + value(2)); }
    // The pointer holds only until batches is next appended to or has an entry removed.
    Batch *batch(qint64 order)
    {
        for (Batch &b : batches)
            if (b.order == order)
                return &b;
        return nullptr;
    }
    double chargeOf(int doc) const
    {
        double s = 0;
        for (const Draw &d : draws)
            if (d.doc == doc)
                s += d.charge();
        return money(s);
    }

    // qty at the goods' average: its value over its quantity; with no stock,
    // what came in (transfers in aside) over its quantity; when nothing came
    // in, `none`.
    double average(double qty, double none) const
    {
        if (goodsQty() > 0)
            return share(goodsValue(), qty, goodsQty());
        double inQty = 0, inValue = 0;
        for (const Batch &b : batches) {
            // A transfer only moves stock that already came in once, so counting its batches would
            // count that stock twice.
            if (docs.at(b.doc).kind != Kind::Transfer) {
                inQty += b.qty;
                inValue += b.amount;
            }
        }
        return qty4(inQty) > 0 ? share(money(inValue), qty, qty4(inQty)) : none;
    }

    // 月均加权法: from the draw's month on, every month's draws are covered
    // by its opening stock and what came in during it (without the batches
    // of document `without`: an unapproval).
    bool monthCovers(int ckid, const QString &month, double qty, int without = -1) const
    {
        // Quantity held when the open period begins: what came in before it less what was drawn
        // before it.
        double held = 0;
        std::map<QString, double> change;
        for (const Batch &b : batches) {
            if (b.ckid != ckid || b.doc == without)
                continue;
            if (b.inMonth < periodMonth)
                held += b.qty;
            else
                change[b.inMonth] += b.qty;
        }
        for (const Draw &w : draws) {
            if (w.ckid != ckid)
                continue;
            for (const Take &t : w.takes) {
                if (w.rq.left(7) < periodMonth)
                    held -= t.qty;
                else
                    change[w.rq.left(7)] -= t.qty;
            }
        }
        // This also makes an entry for the month when nothing else happened in it, so the loop
        // below tests that month too.
        change[month] -= qty;
        // The map runs in month order. With 10 in during March and 5 in April, a March draw of 12
        // passes the row's 15 but leaves March at -2 and is refused.
        for (const auto &[m, dq] : change) {
            held = qty4(held + dq);
            if (m >= month && held < -1e-9)
                return false;
        }
        return true;
    }

    // rq is the batch's age and inRq the day it reached the warehouse. Each call uses up one
    // counter value, so batches made later have a higher order even when their ages are equal.
    void addBatch(int doc, int ckid, const QString &rq, const QString &inRq, double qty, double amount, const QString &pihao)
    {
        batches.append({doc, ++counter, rq, inRq.left(7), pihao, ckid, qty, qty, amount, amount});
        rowValue[ckid] = money(rowValue[ckid] + amount);
    }

    // Empty when posted, else why refused.
    QString post(int i)
    {
        // Every refusal below returns before a batch, draw or value is touched, so a refused
        // document leaves the model as it was.
        Doc &d = docs[i];
        if (comesIn(d.kind)) {
            double amount = d.amount;
            // Goods come back at the cost they left with: 1 returned of a shipment of 4 charged
            // 10.00 comes in at 2.50. The amount is fixed at this moment; recharge() later changes
            // only the batches of transfers.
            if (d.kind == Kind::SalesReturn && d.source >= 0) {
                double shipped = docs.at(d.source).qty;
                amount = share(chargeOf(d.source), d.qty, shipped);
                // Returns already approved against the same shipment count too: with 4 shipped and
                // 3 returned, another 2 is refused.
                double returned = 0;
                for (int j = 0; j < docs.size(); ++j)
                    if (j != i && docs.at(j).approved && docs.at(j).kind == Kind::SalesReturn && docs.at(j).source == d.source)
                        returned += docs.at(j).qty;
                if (!docs.at(d.source).approved)
                    return QStringLiteral("source not approved");
                if (returned + d.qty > shipped + 1e-9)
                    return QStringLiteral("returned beyond the shipment");
            } else if (d.kind == Kind::SalesReturn) {
                amount = average(d.qty, d.amount);   // the line's amount when nothing came in
            } else if (d.kind == Kind::Surplus && d.amount == 0) {
                // A surplus entered without an amount is valued at the goods' average, or at
                // nothing when no stock ever came in.
                amount = average(d.qty, 0);
            }
            addBatch(i, d.ckid, d.rq, d.rq, d.qty, amount, d.pihao);
        } else {
            if (rowQty(d.ckid) + 1e-9 < d.qty)
                return QStringLiteral("stock short");
            // The row may hold enough today only because of receipts in a later month, so this
            // method also checks the months one by one.
            if (method == Monthly && !monthCovers(d.ckid, d.rq.left(7), d.qty))
                return QStringLiteral("a month short");
            draw(i);
        }
        d.approved = true;
        // One more document can change the average of its month and so the charges of draws
        // already posted in it.
        recharge();
        return {};
    }

    // Takes quantities from batches first, then prices them by the method. post() has already made
    // sure that the warehouse holds enough; without that the takes would fall short of the
    // quantity.
    void draw(int i)
    {
        const Doc &d = docs.at(i);
        // Quantities: oldest first (date, then made), the named batch number first.
        QVector<int> order;
        for (int j = 0; j < batches.size(); ++j)
            if (batches.at(j).ckid == d.ckid && batches.at(j).rem > 1e-9)
                order << j;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return batches.at(a).rq != batches.at(b).rq ? batches.at(a).rq < batches.at(b).rq : batches.at(a).order < batches.at(b).order;
        });
        // The partition is stable, so both the named batches and the rest stay oldest first. The
        // rest are still drawn from when the named ones run out.
        if (method == Specific && !d.pihao.isEmpty())
            std::stable_partition(order.begin(), order.end(), [&](int j) { return batches.at(j).pihao == d.pihao; });
        // The number is taken before a transfer makes its receiving batches, so those always come
        // after their own draw.
        Draw w{i, ++counter, d.rq, d.ckid, {}};
        double need = d.qty;
        for (int j : order) {
            if (need <= 1e-9)
                break;
            const double take = qty4(std::min(need, batches.at(j).rem));
            need = qty4(need - take);
            w.takes.append({batches.at(j).order, take, 0});
        }
        if (averaged()) {
            const double held = rowQty(d.ckid), val = value(d.ckid);
            // A draw that empties the row takes its whole value, so no odd cent stays behind
            // without stock. Otherwise 2 of 3 units worth 10.00 are charged 6.67, which split()
            // divides among the batches.
            const double charge = d.qty + 1e-9 >= held ? val : share(val, d.qty, held);
            QVector<double> weights;
            for (const Take &t : w.takes)
                weights << t.qty;
            const QVector<double> parts = split(charge, weights);
            for (int n = 0; n < w.takes.size(); ++n)
                w.takes[n].value = parts.at(n);
            rowValue[d.ckid] = money(rowValue[d.ckid] - charge);
        }
        for (Take &t : w.takes) {
            Batch &b = *batch(t.batch);
            // Priced from what the batch still holds, the last take getting the rest: 3 units for
            // 10.00 drawn one at a time are charged 3.33, 3.34 and 3.33.
            if (!averaged())
                t.value = t.qty + 1e-9 >= b.rem ? b.value : share(b.value, t.qty, b.rem);
            b.rem = qty4(b.rem - t.qty);
            b.value = money(b.value - t.value);
        }
        draws.append(w);
        if (d.kind == Kind::Transfer) {
            // One receiving batch for each take, in the same order; recharge() pairs them by
            // position. The source batch is looked up anew each time because addBatch() can move
            // the list in memory.
            for (const Take &t : std::as_const(w.takes)) {
                const Batch &from = *batch(t.batch);
                addBatch(i, 2, from.rq, d.rq, t.qty, t.value, from.pihao);
            }
        }
    }

    // As in post(), every reason to refuse is tested before anything is changed.
    QString unpost(int i)
    {
        Doc &d = docs[i];
        for (int j = 0; j < docs.size(); ++j)
            if (docs.at(j).approved && docs.at(j).kind == Kind::SalesReturn && docs.at(j).source == i)
                return QStringLiteral("named by an approved return");
        for (const Batch &b : std::as_const(batches)) {
            if (b.doc != i)
                continue;
            // Stock that has been issued can't be taken back. This also means that a batch named
            // by a standing take is never removed, which the unchecked batch() lookups rely on.
            if (b.rem + 1e-9 < b.qty)
                return QStringLiteral("drawn from");
            for (const Draw &w : std::as_const(draws)) {
                if (w.ckid != b.ckid || w.doc == i)
                    continue;
                // A later draw was priced with this batch in its average. For the moving average
                // that is a draw posted after the batch, for the monthly one a draw in a later
                // month, which had the batch in its opening stock.
                if ((method == Moving && w.seq > b.order) || (method == Monthly && w.rq.left(7) > b.inMonth))
                    return QStringLiteral("in the average of a draw");
            }
            // Its month's draws may have taken other batches (a transfer's,
            // older by age) while its stock was counted for them.
            if (method == Monthly && !monthCovers(b.ckid, b.inMonth, 0, i))
                return QStringLiteral("a month short without it");
        }
        // Runs backwards so that a removal doesn't shift entries still to be visited. Nothing was
        // drawn from these batches, so their full amount leaves the row.
        for (int j = batches.size() - 1; j >= 0; --j) {
            if (batches.at(j).doc == i) {
                rowValue[batches.at(j).ckid] = money(rowValue[batches.at(j).ckid] - batches.at(j).amount);
                batches.removeAt(j);
            }
        }
        for (int j = draws.size() - 1; j >= 0; --j) {
            if (draws.at(j).doc != i)
                continue;
            // Quantity and value go back to the very batches they came from, at what was charged
            // when they were drawn.
            for (const Take &t : draws.at(j).takes) {
                Batch &b = *batch(t.batch);
                b.rem = qty4(b.rem + t.qty);
                b.value = money(b.value + t.value);
            }
            rowValue[draws.at(j).ckid] = money(rowValue[draws.at(j).ckid] + draws.at(j).charge());
            draws.removeAt(j);
        }
        d.approved = false;
        recharge();
        return {};
    }

    // 月均加权法: each month from the open period on, the draws (in date and
    // posting order) are charged the running share of (the month's opening
    // value + what came in during it) over the same quantities. A transfer's
    // receiving batches follow what its draws were charged, so the issuing
    // warehouse comes first.
    void recharge()
    {
        // The other methods fix a charge when the draw is posted and don't revise it.
        if (method != Monthly)
            return;
        for (int ckid : {1, 2}) {
            double poolQty = 0, poolValue = 0;
            std::map<QString, QPair<double, double>> ins;
            for (const Batch &b : std::as_const(batches)) {
                if (b.ckid != ckid)
                    continue;
                // Stock from before the open period forms the opening pool, lessened below by the
                // earlier draws at the charges they already carry.
                if (b.inMonth < periodMonth) {
                    poolQty += b.qty;
                    poolValue += b.amount;
                } else {
                    ins[b.inMonth].first += b.qty;
                    ins[b.inMonth].second += b.amount;
                }
            }
            QVector<int> order;
            for (int j = 0; j < draws.size(); ++j) {
                if (draws.at(j).ckid != ckid)
                    continue;
                if (draws.at(j).rq.left(7) < periodMonth) {
                    for (const Take &t : draws.at(j).takes) {
                        poolQty -= t.qty;
                        poolValue -= t.value;
                    }
                } else {
                    order << j;
                }
            }
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return draws.at(a).rq != draws.at(b).rq ? draws.at(a).rq < draws.at(b).rq : draws.at(a).seq < draws.at(b).seq;
            });
            // A sorted set, so months run in order, including those that only have receipts or
            // only have draws.
            std::set<QString> months;
            for (const auto &[m, in] : ins)
                months.insert(m);
            for (int j : order)
                months.insert(draws.at(j).rq.left(7));
            // Moves on across the months without starting over, which works because order and
            // months are both sorted by date.
            int next = 0;
            for (const QString &m : months) {
                poolQty = qty4(poolQty + (ins.count(m) ? ins[m].first : 0));
                poolValue = money(poolValue + (ins.count(m) ? ins[m].second : 0));
                double cum = 0, before = 0;
                for (; next < order.size() && draws.at(order.at(next)).rq.left(7) == m; ++next) {
                    Draw &w = draws[order.at(next)];
                    for (Take &t : w.takes) {
                        cum = qty4(cum + t.qty);
                        // A pool of 3 units worth 8.00 drawn one at a time runs 2.67, 5.33, 8.00,
                        // so the charges are 2.67, 2.66 and 2.67. Once the pool is used up its
                        // whole value is charged.
                        const double upTo = cum + 1e-9 >= poolQty ? poolValue : share(poolValue, cum, poolQty);
                        t.value = money(upTo - before);
                        before = upTo;
                    }
                    if (docs.at(w.doc).kind == Kind::Transfer) {
                        int n = 0;
                        for (Batch &b : batches) {
                            // The nth receiving batch takes the new charge of the nth take. This
                            // happens while warehouse 1 is handled, so warehouse 2 then adds up
                            // the new amounts.
                            if (b.doc == w.doc && b.ckid == 2)
                                b.amount = w.takes.at(n++).value;
                        }
                    }
                }
                // What the month leaves over is the next month's opening stock.
                poolQty = qty4(poolQty - cum);
                poolValue = money(poolValue - before);
            }
            // Replaces the running figure kept by addBatch(), draw() and unpost(), which was based
            // on charges that may just have changed.
            rowValue[ckid] = poolValue;
        }
    }
};

// Takes one goods through the stored procedures and the model side by side. A document is created
// first, which gives it its number, then posted in the model and approved in the database; check()
// compares the two afterwards.
struct Sequence
{
    db::Connection &c;
    Model m;
    QString code;
    int hid = 0;
    QStringList log;

    QString base(Kind k) const
    {
        switch (k) {
        case Kind::Receive: return QStringLiteral("jxc_cg_rk");
        case Kind::Ship: return QStringLiteral("jxc_xs_ck");
        case Kind::PurchaseReturn: return QStringLiteral("jxc_cg_th");
        case Kind::SalesReturn: return QStringLiteral("jxc_xs_th");
        case Kind::Transfer: return QStringLiteral("jxc_kc_db");
        // Surplus and deficit are the same stocktaking document; create() tells them apart by the
        // sign of the quantity.
        case Kind::Surplus:
        case Kind::Deficit: return QStringLiteral("jxc_kc_pd");
        case Kind::Opening: return {};
        }
        return {};
    }

    // The procedure's refusal text, empty when it was accepted.
    template<typename F>
    static QString attempt(F f)
    {
        // Only a procedure's own refusal counts as an answer. Any other error passes through to
        // the test.
        try {
            f();
        } catch (const db::ProcedureError &e) {
            // A refusal without text still has to differ from the empty string that means
            // accepted.
            return e.text().isEmpty() ? QStringLiteral("?") : e.text();
        }
        return {};
    }

    QString create(int i)
    {
        Doc &d = m.docs[i];
        // Opening stock is saved by a single call that returns its number, with no approval to
        // follow.
        if (d.kind == Kind::Opening) {
            d.dh = c.call("jxc_kucun_csh_save", {"", d.rq, hid, d.ckid, 1, 1, d.qty, 0, d.amount, d.pihao, "", "", 1, 1, "CS", "1", 0, d.qty})
                       .value(0)
                       .toString();
            return {};
        }
        d.base = base(d.kind);
        Line l;
        l.code = code;
        l.qty = d.kind == Kind::Deficit ? -d.qty : d.qty;
        l.amount = d.amount;
        // The 30 is unknown to the model, so a cost worked out from this price instead of from the
        // stock would show up in check().
        l.price = d.kind == Kind::Receive || d.kind == Kind::Surplus || d.kind == Kind::Deficit ? 0 : 30;
        l.ckid = d.ckid;
        // Must be the warehouse that Model::draw() puts transferred stock into.
        l.ckidM = 2;
        l.pihao = d.pihao;
        l.bookQty = 100;
        if (d.source >= 0)
            l.oldDh = m.docs.at(d.source).dh;
        d.dh = make_document(c, d.base, {l}, d.rq);
        return {};
    }

    QString approveDoc(int i)
    {
        // Opening stock already counts once create() has saved it, so there is nothing to approve.
        const Doc &d = m.docs.at(i);
        if (d.kind == Kind::Opening)
            return {};
        return attempt([&] { approve(c, d.base, d.dh); });
    }
    QString unapproveDoc(int i)
    {
        const Doc &d = m.docs.at(i);
        return attempt([&] { c.call(d.base + "_zhu_en_f", {d.dh, 1, ""}); });
    }

    QString where() const { return QStringLiteral("%1 (%2):\n  %3").arg(code, QString::fromUtf8(kMethods[m.method]), log.join("\n  ")); }

    // The stored books against the model, and against themselves.
    void check()
    {
        for (int ckid : {1, 2}) {
            QSqlQuery q = c.exec("select coalesce(sum(kc_sl), 0), coalesce(sum(kc_je), 0) from jxc_kucun_hz where hid = ? and ckid = ?", {hid, ckid});
            q.next();
            const double sl = q.value(0).toDouble(), je = q.value(1).toDouble();
            q.finish();
            QVERIFY2(units(sl) == units(m.rowQty(ckid)), qPrintable(QStringLiteral("warehouse %1 quantity %2, model %3\n%4").arg(ckid).arg(sl).arg(m.rowQty(ckid)).arg(where())));
            QVERIFY2(cents(je) == cents(m.value(ckid)), qPrintable(QStringLiteral("warehouse %1 value %2, model %3\n%4").arg(ckid).arg(je).arg(m.value(ckid)).arg(where())));
            QVERIFY2(sl < -1e-9 || je > -0.001, qPrintable(QStringLiteral("warehouse %1 worth %2 for %3\n%4").arg(ckid).arg(je).arg(sl).arg(where())));
            // When the stock is gone its value must be gone as well, to the cent.
            QVERIFY2(units(sl) != 0 || cents(je) == 0, qPrintable(QStringLiteral("warehouse %1 worth %2 without stock\n%3").arg(ckid).arg(je).arg(where())));
            // Totals are the batches; what came in less what was charged is what is left.
            const double batches = c.scalar("select coalesce(sum(h_je - h_je_c), 0) from jxc_kucun where hid = ? and ckid = ?", {hid, ckid}).toDouble();
            const double batchQty = c.scalar("select coalesce(sum(h_sl - h_sl_c), 0) from jxc_kucun where hid = ? and ckid = ?", {hid, ckid}).toDouble();
            const double in = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun where hid = ? and ckid = ?", {hid, ckid}).toDouble();
            const double out = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_qu where hid = ? and ckid = ?", {hid, ckid}).toDouble();
            // The totals row and the batches hold the same stock twice over, so they must agree in
            // both value and quantity.
            QVERIFY2(cents(batches) == cents(je) && units(batchQty) == units(sl), qPrintable(QStringLiteral("warehouse %1 batches %2, totals %3\n%4").arg(ckid).arg(batches).arg(je).arg(where())));
            QVERIFY2(cents(in - out) == cents(je), qPrintable(QStringLiteral("warehouse %1 in %2 - charged %3 != %4\n%5").arg(ckid).arg(in).arg(out).arg(je).arg(where())));
            // Totals can agree while single batches are wrong, one below zero and another above,
            // so each batch is tested by itself.
            QVERIFY2(!c.hasRows("select 1 from jxc_kucun where hid = ? and ckid = ? and (h_je - h_je_c < -0.001 or (h_sl - h_sl_c < 0.0000001 and abs(h_je - h_je_c) > 0.001))",
                                {hid, ckid}),
                     qPrintable(QStringLiteral("warehouse %1: a batch worth less than nothing, or something when used up\n%2").arg(ckid).arg(where())));
        }
        // Every batch came in at the model's amount: receipts and opening
        // stock at their lines', returns at their shipment's charge,
        // transfers at what their draws were charged.
        for (int i = 0; i < m.docs.size(); ++i) {
            // A document that isn't approved has no batches in the model, so it must have none
            // stored either.
            const Doc &d = m.docs.at(i);
            double model = 0;
            for (const Batch &b : std::as_const(m.batches))
                if (b.doc == i)
                    model += b.amount;
            const double stored = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun where dh = ?", {d.dh}).toDouble();
            QVERIFY2(cents(stored) == cents(model), qPrintable(QStringLiteral("%1 came in at %2, model %3\n%4").arg(d.dh).arg(stored).arg(model).arg(where())));
        }
        // Every draw charged what the model charges.
        for (int i = 0; i < m.docs.size(); ++i) {
            const Doc &d = m.docs.at(i);
            // The charges of documents that aren't approved are caught by the in less charged test
            // above.
            if (!d.approved || comesIn(d.kind))
                continue;
            const double stored = c.scalar("select coalesce(sum(h_je), 0) from jxc_kucun_qu where dh = ?", {d.dh}).toDouble();
            QVERIFY2(cents(stored) == cents(m.chargeOf(i)),
                     qPrintable(QStringLiteral("%1 charged %2, model %3\n%4").arg(d.dh).arg(stored).arg(m.chargeOf(i)).arg(where())));
        }
    }
};

} // namespace

class TestStockScenarios : public QObject
{
    Q_OBJECT

private slots:
    void randomSequencesAgreeWithTheModel_data();
    void randomSequencesAgreeWithTheModel();
};

// Each seed is a row; ZQ_SCENARIO_SEED=<n> runs that one instead.
void TestStockScenarios::randomSequencesAgreeWithTheModel_data()
{
    testdb::add_server_column();
    QTest::addColumn<quint32>("seed");
    bool ok = false;
    const quint32 chosen = qEnvironmentVariable("ZQ_SCENARIO_SEED").toUInt(&ok);
    // When the variable is unset or isn't a number, ok stays false and the two fixed seeds run.
    const QList<quint32> seeds = ok ? QList<quint32>{chosen} : QList<quint32>{20261213u, 20261214u};
    for (const testdb::Server &server : testdb::servers())
        for (quint32 seed : seeds)
            QTest::addRow("%s-%u", qPrintable(server.label), seed) << server << seed;
}

// Each step picks or makes a document, lets the model and the database decide on it separately,
// and compares first the verdicts and then the books. All sequences of a row share one account
// set, but each has a goods of its own, so their stock doesn't mix.
void TestStockScenarios::randomSequencesAgreeWithTheModel()
{
    QFETCH(testdb::Server, server);
    QFETCH(quint32, seed);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const quint32 used = seed;
    const int count = qEnvironmentVariableIsSet("ZQ_SCENARIO_COUNT") ? qEnvironmentVariableIntValue("ZQ_SCENARIO_COUNT") : 60;
    qInfo("seed %u, %d sequences per method", used, count);
    // The standard fixes this generator's output, and pick() uses a plain remainder instead of a
    // library distribution, whose results may differ between compilers. Adding or dropping a pick
    // changes everything drawn after it.
    std::mt19937 rng(used);
    const auto pick = [&](int n) { return int(rng() % quint32(n)); };
    const auto amount = [&] { return double(1 + pick(50000)) / 100.0; };
    // Whole units, quarters, and now and then a quantity of four decimals
    // (what is left of a batch after such a draw is a sliver).
    const auto quantity = [&] {
        // Two in eight are quarters from 0.25 to 10, one in eight runs from 0.0001 to 2, and the
        // other five are whole numbers from 1 to 12.
        const int k = pick(8);
        return k < 2 ? double(1 + pick(40)) / 4.0 : k == 2 ? double(1 + pick(20000)) / 10000.0 : double(1 + pick(12));
    };

    for (int method = 0; method < 4; ++method) {
        for (int n = 0; n < count; ++n) {
            const QString code = QStringLiteral("R%1-%2").arg(method).arg(n);
            c.execute("insert into zl_hp(h_code, h_name, h_cbname, bit_sell) values (?, ?, ?, 0)", {code, code, QString::fromUtf8(kMethods[method])});
            Sequence s{c, {}, code, set.goods(code), {}};
            s.m.method = Method(method);
            // Every fourth sequence goes on into April after March is closed,
            // another fourth dates its documents in March and April at random.
            const bool twoMonths = n % 4 == 3;
            const bool spread = n % 4 == 1;
            // Half of those receive a unit or two at 1.00 to 1.02 and ship all but
            // 0.0001 of the oldest batch now and then: an average a cent
            // above the batch's own price charges it a cent more than it holds.
            const bool close = n % 8 == 5;
            const int steps = 14;
            QString month = QStringLiteral("2026-03");
            for (int step = 0; step < steps; ++step) {
                if (twoMonths && step == steps / 2) {
                    // The model's period must move together with the table's. From here on March's
                    // stock is opening stock, and its documents are no longer picked for approval
                    // or unapproval.
                    c.execute("update csys_qijian set bit_en = 0");
                    c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 4, 1)");
                    s.m.periodMonth = QStringLiteral("2026-04");
                    month = QStringLiteral("2026-04");
                    for (Doc &d : s.m.docs)
                        d.closed = true;
                    s.log << QStringLiteral("March closed");
                }
                // Days stop at 28, so the date exists in any month. Dates are random and not in
                // the order of posting, which is what puts age and posting order at odds.
                const QString rq = QStringLiteral("%1-%2 %3:00:00").arg(spread && pick(2) ? QStringLiteral("2026-04") : month).arg(1 + pick(28), 2, 10, QLatin1Char('0')).arg(8 + pick(10), 2, 10, QLatin1Char('0'));
                // Unapprove or approve again a document of the open month, or make a new one.
                QVector<int> open;
                // Opening stock is left out because it has no procedure to approve or unapprove
                // it.
                for (int i = 0; i < s.m.docs.size(); ++i)
                    if (!s.m.docs.at(i).closed && s.m.docs.at(i).kind != Kind::Opening)
                        open << i;
                const int r = pick(20);
                QString refused, expected;
                int i = -1;
                if (r < 6 && !open.isEmpty()) {
                    i = open.at(pick(int(open.size())));
                    Doc &d = s.m.docs[i];
                    if (d.approved) {
                        s.log << QStringLiteral("unapprove %1").arg(d.dh);
                        // The model changes its state here without knowing the procedure's answer.
                        // If the two disagree, the test ends at the comparison below, so they
                        // never run on out of step.
                        expected = s.m.unpost(i);
                        refused = s.unapproveDoc(i);
                    } else {
                        s.log << QStringLiteral("approve %1 again").arg(d.dh);
                        expected = s.m.post(i);
                        refused = s.approveDoc(i);
                    }
                } else {
                    Doc d;
                    d.rq = rq;
                    const int k = pick(16);
                    // Of 16 draws 5 are receipts, 4 shipments and 2 transfers, the other kinds one
                    // each, so that there is usually stock to issue.
                    d.kind = k < 5 ? Kind::Receive : k < 9 ? Kind::Ship : k < 10 ? Kind::PurchaseReturn : k < 11 ? Kind::SalesReturn
                           : k < 13 ? Kind::Transfer : k < 14 ? Kind::Surplus : k < 15 ? Kind::Deficit : Kind::Opening;
                    // Opening stock is dated January, which is closed by then, so a receipt takes
                    // its place.
                    if (d.kind == Kind::Opening && twoMonths && month != QLatin1String("2026-03"))
                        d.kind = Kind::Receive;
                    d.qty = quantity();
                    // Receipts into either warehouse: the receiving one of a transfer then holds
                    // stock of its own beside the transfer's batches, which are older by age.
                    d.ckid = d.kind == Kind::Ship || d.kind == Kind::PurchaseReturn || d.kind == Kind::Deficit || d.kind == Kind::Receive
                                 ? 1 + pick(2)
                                 : 1;
                    // Half of the surpluses keep an amount of zero, which makes post() value them
                    // at the average.
                    if (d.kind == Kind::Receive || d.kind == Kind::Opening || (d.kind == Kind::Surplus && pick(2)))
                        d.amount = d.kind == Kind::Receive && pick(10) == 0 ? 0.0 : amount();   // some free of charge
                    if (close && d.kind == Kind::Receive) {
                        d.qty = 1 + pick(2);
                        d.amount = money(d.qty * (1 + pick(3) / 100.0));
                    }
                    if (close && d.kind == Kind::Ship && pick(2)) {
                        const Batch *oldest = nullptr;
                        for (const Batch &b : std::as_const(s.m.batches)) {
                            // The same order as in Model::draw(), date and then order, so this is
                            // the batch that a shipment naming no batch number draws from first.
                            if (b.ckid == d.ckid && b.rem > 1e-9 && (!oldest || b.rq < oldest->rq || (b.rq == oldest->rq && b.order < oldest->order)))
                                oldest = &b;
                        }
                        if (oldest && oldest->rem > 0.0002)
                            d.qty = qty4(oldest->rem - 0.0001);
                    }
                    if (d.kind == Kind::Opening)
                        d.rq = QStringLiteral("2026-01-01 08:00:00");
                    if (d.kind == Kind::Receive || d.kind == Kind::Opening)
                        d.pihao = pick(2) ? QStringLiteral("P1") : QStringLiteral("P2");
                    if (d.kind == Kind::Ship && pick(2))
                        d.pihao = pick(2) ? QStringLiteral("P1") : QStringLiteral("P2");
                    if (d.kind == Kind::SalesReturn) {
                        QVector<int> shipped;
                        for (const int j : open)
                            if (s.m.docs.at(j).kind == Kind::Ship && s.m.docs.at(j).approved)
                                shipped << j;
                        if (!shipped.isEmpty() && pick(3)) {
                            d.source = shipped.at(pick(int(shipped.size())));
                            // One return alone never exceeds its shipment, but several together
                            // can, which brings out that refusal.
                            d.qty = std::min(d.qty, s.m.docs.at(d.source).qty);
                        } else {
                            d.amount = amount();   // taken only when nothing came in
                        }
                    }
                    i = int(s.m.docs.size());
                    s.m.docs.append(d);
                    // Has to follow the append, since it writes the document's number into the
                    // model's copy; the local d never gets one.
                    s.create(i);
                    s.log << QStringLiteral("%1 %2 %3 × %4 in %5 for %6%7 on %8")
                                 .arg(int(d.kind)).arg(s.m.docs.at(i).dh).arg(d.qty).arg(d.pihao).arg(d.ckid).arg(d.amount)
                                 .arg(d.source >= 0 ? QStringLiteral(" of ") + s.m.docs.at(d.source).dh : QString()).arg(d.rq);
                    expected = s.m.post(i);
                    refused = d.kind == Kind::Opening ? QString() : s.approveDoc(i);
                }
                if (!refused.isEmpty())
                    s.log << QStringLiteral("  refused: %1").arg(refused);
                // Only whether it was refused is compared, since the model's reasons are worded
                // differently from the procedures'.
                QVERIFY2(refused.isEmpty() == expected.isEmpty(),
                         qPrintable(QStringLiteral("refused \"%1\", the model: \"%2\"\n%3").arg(refused, expected, s.where())));
                if (!expected.isEmpty() && s.m.method == Moving && expected == QLatin1String("in the average of a draw"))
                    QVERIFY2(refused.contains(QStringLiteral("加权平均成本")), qPrintable(refused));
                // Also runs after a refusal, which must have left the stored books as they were.
                s.check();
                if (QTest::currentTestFailed()) {
                    qWarning("seed %u", used);
                    return;
                }
            }
            if (twoMonths) {
                // The period table belongs to the whole account set, so January is opened again
                // for the next sequence, whose model starts from 2026-01.
                c.execute("delete from csys_qijian where yue = 4");
                c.execute("update csys_qijian set bit_en = 1 where yue = 1");
            }
        }
    }
}

// Runs without a window system, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestStockScenarios)
#include "tst_stock_scenarios.moc"
