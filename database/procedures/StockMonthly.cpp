// 月均加权法: the draws of a month charged again at the month's average
// whenever the month changes (see database/procedures/README.md, Stock).
#include "database/procedures/StockLedger.h"
#include "database/procedures/StockLedgerInternal.h"

#include "database/procedures/ProcSupport.h"
#include "database/Engine.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace accountdb {

namespace {

constexpr int kMaxTurns = 1000;   // charges of one row in one posting (see chargeMonths)

// value × part ÷ whole to the cent, half away from zero, for a value that
// is no whole number of cents (the exact pool of rows solved together):
// on whole numbers of ten-thousandths, as money_share.
double share_of(long double value, double part, double whole)
{
    const long double w = std::llround(whole * 10000.0);
    if (w == 0)
        return 0;
    const long double cents = value * 100.0L * std::llround(part * 10000.0) / w;
    const long double r = cents < 0 ? -std::floor(-cents + 0.5L) : std::floor(cents + 0.5L);
    return r == 0 ? 0.0 : double(r / 100.0L);
}

// The first day of the month after the one of `from` ("yyyy-MM-01").
QString next_month(const QString &from)
{
    int year = QStringView(from).left(4).toInt(), month = QStringView(from).mid(5, 2).toInt() + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-01", year, month);
    return QString::fromLatin1(text);
}

using MonthKeys = QVector<std::pair<StockKey, QString>>;   // a row and the first day of its month

// One statement per 16 rows: the parts that `part` makes for each row (adding
// its binds; the row's "from" and the first day of the month after), joined
// by "union all", then `tail`. Rows padded to a power of two with a key that
// matches nothing, so that few statement texts are kept prepared.
template<typename Part>
void for_month_parts(db::Connection &c, const MonthKeys &keys, Part part, const QString &tail, const std::function<void(const db::Row &)> &eachRow)
{
    constexpr int kPerStatement = 16;
    for (int first = 0; first < int(keys.size()); first += kPerStatement) {
        const int count = std::min<int>(kPerStatement, int(keys.size()) - first);
        int size = 1;
        while (size < count)
            size *= 2;
        QVariantList binds;
        QStringList parts;
        for (int i = 0; i < size; ++i) {
            const auto &[k, from] = i < count ? keys.at(first + i) : std::pair<StockKey, QString>{StockKey{-1, -1, -1}, QString()};
            parts << part(k, from, from.isEmpty() ? QString() : next_month(from), binds);
        }
        c.forEachRow(parts.join(QLatin1String(" union all ")) + tail, binds, eachRow);
    }
}

} // namespace

using stock::key_condition;
using stock::kMonthly;
using stock::kTransfer;

void StockPosting::markMonth(const StockKey &k, const QString &rq, bool byDraw)
{
    if (rq.size() < 7 || !tracked(k.hid) || m_goods.value(k.hid).method != kMonthly)
        return;
    if (!byDraw)
        m_monthChanged.insert(k);
    const QString month = rq.left(7) + QStringLiteral("-01");
    const auto it = m_monthlyFrom.find(k);
    if (it == m_monthlyFrom.end() || month < it->second)
        m_monthlyFrom[k] = month;
}

void StockPosting::chargeMonths()
{
    if (!m_monthlyFrom.empty() && m_periodStart.isEmpty())
        m_periodStart = period_start(m_c);
    // On the embedded engine, whose writers take turns, and on the server
    // for goods nobody else is posting, the posting charges its months
    // itself (and those left marked before); on the server a busy goods'
    // months are marked (deferMonth).
    const bool server = !m_c.engine().forUpdate().isEmpty();
    if (server && !m_settling)
        takeMarkedMonths();
    const auto charging = [&](const StockKey &k) { return m_settling || !server || !m_goods.value(k.hid).busy; };
    {
        std::map<StockKey, QString> first, sums;
        for (const auto &[k, from] : m_monthlyFrom) {
            const QString start = std::max(from, m_periodStart);
            if (onlyDrawsAdded(k, start))
                sums[k] = start;
            else if (charging(k))
                first[k] = start;
            else if (m_coverFrom.count(k)
                     || std::any_of(m_draws.cbegin(), m_draws.cend(), [&, k = k](const Draw &d) { return d.key == k && d.rq >= start; }))
                sums[k] = start;   // its months checked: first whether it has any later month
        }
        readMonthSums(sums);
        readMonths(first);
    }
    // A transfer charged again moves its receiving row, whose draws are then
    // charged again in turn. Rows that feed each other in a month take their
    // transfers from the exact solution of their averages (exactPool), which
    // depends only on the documents: a row's transfers do not move once its
    // month's opening is final, so the turns end, whatever the order the
    // rows come in (database/procedures/README.md, Stock). Every row marked
    // is charged: none is left waiting.
    std::map<StockKey, QString> charged;   // rows charged in this posting, from that month
    std::map<StockKey, int> turns;
    while (!m_monthlyFrom.empty()) {
        const auto it = m_monthlyFrom.begin();
        const StockKey k = it->first;
        const QString from = std::max(it->second, m_periodStart);   // closed months are never charged again
        m_monthlyFrom.erase(it);
        const auto before = charged.find(k);
        if (!charging(k) && (before != charged.end() || !onlyDrawsAdded(k, from))) {
            deferMonth(k, from);
            charged[k] = before == charged.end() ? from : std::min(before->second, from);
            continue;
        }
        // The turns end (see exactPool on what rounding leaves); a row charged
        // this often means they would not, and the posting is refused rather
        // than leave a charge undone.
        if (++turns[k] > kMaxTurns) {
            const auto [code, ck] = rowNames(k);
            refuse(QStringLiteral("货品 %1 在仓库 %2 的月均加权法成本没能算完（调拨单互相往返），本次操作没有保存。请把情况告诉系统管理员。")
                       .arg(code, ck));
        }
        auto &at = charged[k];
        at = at.isEmpty() ? from : std::min(at, from);
        if (server && !m_settling && charging(k))
            m_chargedMonths.insert(k);
        if (!chargeAddedDraws(k, from)) {
            if (charging(k))
                chargeMonthsOf(k, from);
            else
                deferMonth(k, from);
        }
    }
    // Every row this posting changed holds its open batches by the rule of
    // holdRow, now or, for a busy goods, when its month is charged: the row
    // is marked (in the stamp's statement) and its draws' own batches keep
    // what the draws left them meanwhile.
    for (const auto &[k, month] : charged) {
        if (m_deferredMonths.count(k))
            continue;
        if (server && !m_settling && !charging(k))
            m_heldLater[k] = month;
        else
            m_revalued.insert(k);
    }
    m_monthlyFrom.clear();
    m_monthRows.clear();
    m_monthSums.clear();
    m_monthChanged.clear();
    m_coverFrom.clear();
    m_transferIns.clear();
    m_transferInsOf.clear();
    // A row marked to be charged is held when it is charged (a charge in
    // memory only holds nothing).
    QVector<StockKey> unread;   // their open batches read in full at once, not a statement a row
    for (const StockKey &k : std::as_const(m_revalued)) {
        if (!m_deferredMonths.count(k) && !m_heldLater.count(k) && !m_dry && m_completeKeys.find(k) == m_completeKeys.end())
            unread.append(k);
    }
    if (!unread.isEmpty())
        loadOpen(unread, 0);
    for (const StockKey &k : std::as_const(m_revalued)) {
        if (!m_deferredMonths.count(k) && !m_heldLater.count(k) && !m_dry)
            holdRow(k);
    }
    m_revalued.clear();
}

void StockPosting::takeMarkedMonths()
{
    QVector<int> hids;
    for (auto it = m_goods.begin(); it != m_goods.end(); ++it) {
        if (it->method == kMonthly && it->tracked && !it->busy && !it->marked.isEmpty()) {
            hids.append(it.key());
            it->marked.clear();
            m_marksTaken.insert(it.key());
        }
    }
    takeMarks(hids);
}

// The marks of goods hids (whose rows this posting holds) taken into its
// charge: their rows charged from the marked months on, and held.
std::map<StockKey, QString> StockPosting::takeMarks(const QVector<int> &hids)
{
    std::map<StockKey, QString> marks;
    for (int hid : hids) {
        m_c.forEachRow(QStringLiteral("select hid, ckid, hkid, rq from jxc_kucun_yj where hid = ? and rq is not null"), {hid},
                       [&](const db::Row &q) { marks[{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}] = q.value(3).toString(); });
    }
    if (marks.empty())
        return marks;
    // A month marked while it was open is charged though the accounting
    // period has moved on since (by the clock): its final figures.
    if (m_periodStart.isEmpty())
        m_periodStart = period_start(m_c);
    for (const auto &[k, from] : marks) {
        touch(k.hid, k.ckid, k.hkid);
        m_periodStart = std::min(m_periodStart, from);
    }
    for (const auto &[k, from] : marks) {
        markMonth(k, from);
        if (m_goods.value(k.hid).method == kMonthly && tracked(k.hid))
            m_revalued.insert(k);   // its batches were left for the charge to hold
    }
    return marks;
}

void StockPosting::deferMonth(const StockKey &k, const QString &from)
{
    const bool own = std::any_of(m_draws.cbegin(), m_draws.cend(), [&](const Draw &d) { return d.key == k && d.rq >= from; });
    if (own || m_coverFrom.count(k)) {
        // Within one month with nothing of the row dated later, the month
        // covers its draws as long as the row's stock is not below nothing,
        // which the draws checked: the month's draws are not read.
        const QString next = next_month(from);
        bool later = std::any_of(m_draws.cbegin(), m_draws.cend(), [&](const Draw &d) { return d.key == k && d.rq >= next; })
                     || std::any_of(m_newBatches.cbegin(), m_newBatches.cend(), [&](const Batch &b) {
                            return StockKey{b.hid, b.ckid, b.hkid} == k && (b.inRq.isEmpty() ? b.rq : b.inRq) >= next;
                        });
        if (!later) {
            auto sums = m_monthSums.find(k);
            if (sums == m_monthSums.end() || sums->second.from != from) {
                readMonthSums({{k, from}});
                sums = m_monthSums.find(k);
            }
            later = sums->second.later || sums->second.lastRq >= next;
            m_monthSums.erase(sums);
        }
        if (later)
            chargeMonthsOf(k, from, true);
    }
    const auto it = m_deferredMonths.find(k);
    if (it == m_deferredMonths.end() || from < it->second)
        m_deferredMonths[k] = from;
}

void StockPosting::writeMonthMarks()
{
    if (!m_deferredMonths.empty())
        settleAfterCommit();
    // Every posting of such goods on the server leaves its stamp on the rows
    // (the session, the time; when sessions took turns): a mark for the
    // rows it left to charge, none for those it charged (with every month
    // marked before). Under the goods rows' locks: nobody else writes them
    // meanwhile.
    const bool server = !m_c.engine().forUpdate().isEmpty();
    std::map<StockKey, QString> rows = m_deferredMonths;
    for (const auto &[k, from] : m_heldLater) {
        if (!rows.count(k))
            rows[k] = from;
    }
    m_heldLater.clear();
    for (const StockKey &k : m_chargedMonths) {
        // Stamped by this session moments ago, with nothing marked: as it stands.
        if (!m_goods.value(k.hid).stamped || m_marksTaken.count(k.hid))
            rows.emplace(k, QString());
    }
    m_marksTaken.clear();
    m_deferredMonths.clear();
    m_chargedMonths.clear();
    if (rows.empty())
        return;
    QVariantList binds;
    for (const auto &[k, from] : rows)
        binds << k.hid << k.ckid << k.hkid << (from.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(from));
    const QString clock = server ? QStringLiteral("cast(extract(epoch from clock_timestamp()) as integer)") : QStringLiteral("0");
    m_c.execute(QStringLiteral("insert into jxc_kucun_yj(hid, ckid, hkid, rq, pid, shared, at) values %1 on conflict (hid, ckid, hkid) do update "
                               "set rq = case when excluded.rq is null then null else %2(coalesce(jxc_kucun_yj.rq, excluded.rq), excluded.rq) end, "
                               "shared = case when jxc_kucun_yj.pid = excluded.pid then jxc_kucun_yj.shared else %3 end, pid = excluded.pid, "
                               "at = excluded.at")
                    .arg(QStringList(int(rows.size()), QStringLiteral("(?, ?, ?, cast(? as varchar(10)), %1, 0, %2)")
                                                           .arg(server ? QStringLiteral("pg_backend_pid()") : QStringLiteral("0"), clock))
                             .join(QLatin1String(", ")),
                         server ? QStringLiteral("least") : QStringLiteral("min"), clock),
                binds);
}

void StockPosting::settleAfterCommit()
{
    // On the server every posting of such goods looks for marks after its
    // commit (see settle_monthly_after_commit); on the embedded engine the
    // one that marked.
    QVector<int> hids;
    for (const auto &[k, from] : m_deferredMonths) {
        if (!hids.contains(k.hid))
            hids.append(k.hid);
    }
    if (hids.isEmpty())
        return;
    std::sort(hids.begin(), hids.end());
    QStringList key;
    for (int hid : std::as_const(hids))
        key << QString::number(hid);
    db::Connection *c = &m_c;
    m_c.afterCommit(QStringLiteral("jxc_kucun_yj ") + key.join(QLatin1Char(',')), [c, hids] { settle_monthly_after_commit(*c, hids); });
}

void StockPosting::settleMarked(const QVector<int> &hids)
{
    m_settling = true;
    QVector<int> goods = hids;
    if (goods.isEmpty()) {
        // Every goods marked now; one marked later waits for the next charge.
        m_c.forEachRow(QStringLiteral("select distinct hid from jxc_kucun_yj where rq is not null order by hid"), {},
                       [&](const db::Row &q) { goods.append(q.value(0).toInt()); });
    }
    if (goods.isEmpty())
        return;
    for (int hid : std::as_const(goods))
        m_hids.insert(hid);
    lock();
    // Read under the goods rows' locks: the marks of every posting that held them before.
    const std::map<StockKey, QString> marks = takeMarks(goods);
    if (marks.empty())
        return;
    if (m_dry) {
        chargeMonths();
        return;
    }
    write();
    for (const auto &[k, from] : marks)
        m_c.execute(QStringLiteral("update jxc_kucun_yj set rq = null where hid = ? and ckid = ? and hkid = ?"), {k.hid, k.ckid, k.hkid});
}

namespace {

bool any_marked(db::Connection &c, const QVector<int> &hids)
{
    bool any = false;
    if (hids.isEmpty()) {
        any = c.hasRows(QStringLiteral("select 1 from jxc_kucun_yj where rq is not null"));
    } else {
        for (int first = 0; first < hids.size() && !any; first += 32) {
            const QVector<int> part = hids.mid(first, 32);
            QVariantList binds;
            for (int hid : part)
                binds << hid;
            QStringList marks(part.size(), QStringLiteral("?"));
            any = c.hasRows(QStringLiteral("select 1 from jxc_kucun_yj where hid in (%1) and rq is not null").arg(marks.join(QLatin1String(", "))),
                            binds);
        }
    }
    return any;
}

} // namespace

void StockPosting::chargeMarkedInMemory(const QVector<int> &hids)
{
    if (!any_marked(m_c, hids))
        return;
    // Charged in memory, not written: the months stay marked, and their
    // charge later gives the same figures (it starts from the same stored
    // rows and what came in at them). So a sales return in a busy month
    // does not write the month's every draw.
    StockPosting charge(m_c);
    charge.m_dry = true;
    charge.settleMarked(hids);
    for (int hid : hids) {
        const auto it = charge.m_goods.constFind(hid);
        if (it == charge.m_goods.cend())
            continue;
        Goods &g = m_goods[hid];
        g.sl = round_quantity(it->sl + it->dSl);
        g.je = round_money(it->je + it->dJe);
    }
    for (const Recharge &r : std::as_const(charge.m_recharged))
        m_settledChange[r.dh + QLatin1Char('|') + QString::number(r.hid)] += r.value - r.stored;
}

void settle_monthly(db::Connection &c, const QVector<int> &hids)
{
    // Nothing marked (as a rule): one read, no lock.
    if (!any_marked(c, hids))
        return;
    const auto work = [&] {
        StockPosting p(c);
        p.settleMarked(hids);
    };
    if (c.transactionDepth() > 0)
        work();
    else
        c.runUnit(work);
}

void settle_monthly_after_commit(db::Connection &c, const QVector<int> &hids)
{
    if (c.engine().forUpdate().isEmpty()) {
        // The embedded engine's writers take turns: charged now.
        settle_monthly(c, hids);
        return;
    }
    // On the server a session charges after its commit the months it
    // marked, when no other session has marked the goods' rows within the
    // last kBusySeconds and the goods rows are free. Months of a goods that
    // several workstations are posting stay marked meanwhile: their
    // postings go on without charging the month each time, and the month
    // is charged once, by the next report, the next posting that values
    // stock at what it is worth, or the first posting after the goods has
    // been quiet that long. A lock for no key update waits for no document
    // line naming the goods; one held by another posting leaves the charge
    // to a later one.
    using stock::kBusySeconds;
    QVariantList binds;
    for (int hid : hids)
        binds << hid;
    const QString in = QStringList(hids.size(), QStringLiteral("?")).join(QLatin1String(", "));
    const QString clock = QStringLiteral("cast(extract(epoch from clock_timestamp()) as integer)");
    const int busy = c.scalar(QStringLiteral("select coalesce(max(case when shared > %2 - ? or (pid <> pg_backend_pid() and at > %2 - ?) then 1 "
                                             "else 0 end), -1) from jxc_kucun_yj where hid in (%1)")
                                  .arg(in, clock),
                              QVariantList{kBusySeconds, kBusySeconds} + binds)
                         .toInt();
    if (busy != 0 || !any_marked(c, hids))
        return;   // nothing marked, or a busy goods
    c.runUnit([&] {
        QVector<int> free;
        c.forEachRow(QStringLiteral("select autoid from zl_hp where autoid in (%1) order by autoid for no key update skip locked").arg(in), binds,
                     [&](const db::Row &q) { free.append(q.value(0).toInt()); });
        if (free.isEmpty())
            return;
        StockPosting p(c);
        p.settleMarked(free);
    });
}

void upgrade_monthly_marks(db::Connection &c)
{
    QSqlQuery q = c.exec(c.engine().columnTypesSql(), {QStringLiteral("jxc_kucun_yj")});
    if (q.next())
        return;
    q.finish();
    try {
        c.runUnit([&] {
            c.execute(QStringLiteral("create table jxc_kucun_yj (hid integer not null, ckid integer not null, hkid integer not null, "
                                     "rq varchar(10), pid integer not null default 0, shared integer not null default 0, at integer not null default 0, "
                                     "primary key (hid, ckid, hkid))"));
        });
    } catch (const db::DbError &) {
        // Another workstation making it at the same moment wins.
        QSqlQuery again = c.exec(c.engine().columnTypesSql(), {QStringLiteral("jxc_kucun_yj")});
        if (!again.next())
            throw;
    }
}

// The row's draws from the month of `from` on, in date and posting order,
// with what this posting changed laid over the stored rows, what came in
// after that month, and the pool of that month (its opening stock and what
// came in during it).
StockPosting::MonthPool StockPosting::monthPool(const StockKey &k, const QString &from)
{
    auto read = m_monthRows.find(k);
    if (read == m_monthRows.end() || read->second.from != from) {
        readMonths({{k, from}});
        read = m_monthRows.find(k);
    }
    // Kept should the row be charged again in this posting: nothing is
    // written before chargeMonths() ends, and what it changed of the stored
    // rows is laid over them (m_recharged, m_inChanges, the lists of undone
    // and removed documents).
    const MonthRows &rows = read->second;
    MonthPool pool;
    QVector<MonthDraw> &draws = pool.draws;
    for (const MonthDrawRow &r : rows.draws) {
        if (m_undoneDrawsOf.contains(r.dh))
            continue;
        const auto re = m_recharged.constFind(r.autoid);
        draws.append({r.autoid, -1, r.dh, r.rq, r.ywKind, r.mxid, r.qty, re != m_recharged.cend() ? re->value : r.value});
    }
    for (int i = 0; i < m_draws.size(); ++i) {
        const Draw &d = m_draws.at(i);
        if (d.key == k && d.rq >= from)
            draws.append({0, i, d.dh, d.rq, d.ywKind, d.mxid, d.qty, d.value});
    }
    if (draws.isEmpty())
        return pool;
    std::stable_sort(draws.begin(), draws.end(), [](const MonthDraw &a, const MonthDraw &b) { return a.rq < b.rq; });

    // What came into the row in the months after the first: no part of its average.
    const QString next = next_month(from);
    std::map<QString, QPair<double, double>> &later = pool.later;
    for (const MonthInRow &r : rows.later) {
        if (m_removedBatchesOf.contains(r.dh))
            continue;
        auto &in = later[r.rq.left(7)];
        in.first += r.qty;
        in.second += r.value + m_inChanges.value(r.picino);
    }
    for (const Batch &b : std::as_const(m_newBatches)) {
        const QString inRq = b.inRq.isEmpty() ? b.rq : b.inRq;
        if (StockKey{b.hid, b.ckid, b.hkid} == k && inRq >= next) {
            auto &in = later[inRq.left(7)];
            in.first += b.qty;
            in.second += b.amount;
        }
    }

    if (m_totalsRead.find(k) == m_totalsRead.end())
        readTotals(k);
    const Totals &t = m_totals[k];
    double poolQty = t.sl + t.dSl, poolValue = t.je + t.dJe;
    std::set<QString> &months = pool.months;
    months.insert(from.left(7));
    for (const MonthDraw &d : std::as_const(draws)) {
        poolQty += d.qty;
        poolValue += d.value;
        months.insert(d.rq.left(7));
    }
    for (const auto &[month, in] : later) {
        poolQty -= in.first;
        poolValue -= in.second;
        months.insert(month);
    }
    pool.qty = round_quantity(poolQty);
    pool.value = round_money(poolValue);
    return pool;
}

// 月均加权法: every draw of a month is charged the month's average, (the
// row's value at the start of the month + what came in during it) ÷ (the
// same quantities), the draws in date and posting order each taking the
// change of the rounded share of the running quantity, so that the last
// one of the month takes what remains. The value at the start of a month
// is what is stored now, less what came in later, plus what was drawn
// since; from that month on, each month's closing value opens the next.
void StockPosting::chargeMonthsOf(const StockKey &k, const QString &from, bool checkOnly)
{
    MonthPool pool = monthPool(k, from);
    const QVector<MonthDraw> &draws = pool.draws;
    if (draws.isEmpty())
        return;
    std::map<QString, QPair<double, double>> &later = pool.later;
    double poolQty = pool.qty, poolValue = pool.value;
    // A draw of this posting is covered by the stock of its month: a month
    // whose draws took more than its opening stock and what came in during
    // it would charge stock of a later month at an average without it
    // (nothing, for a month without stock). From its month on, each month
    // must cover its draws.
    QString ownFrom;
    for (const MonthDraw &d : std::as_const(draws)) {
        if (d.index >= 0 && (ownFrom.isEmpty() || d.rq.left(7) < ownFrom))
            ownFrom = d.rq.left(7);
    }
    // Stock taken away (an unapproval, a changed opening line) must leave
    // every month from the one it came in covering its draws as well: the
    // draws of that month may have taken other batches (a transfer's older
    // one) while the month's own stock was counted for them.
    const auto away = m_coverFrom.find(k);
    const QString awayFrom = away == m_coverFrom.end() ? QString() : away->second.left(7);
    if (!awayFrom.isEmpty() && (ownFrom.isEmpty() || awayFrom < ownFrom))
        ownFrom = awayFrom;
    QVector<double> charges(draws.size());
    int i = 0;
    for (const QString &month : pool.months) {
        if (month != from.left(7) && later.count(month)) {
            poolQty = round_quantity(poolQty + later[month].first);
            poolValue = round_money(poolValue + later[month].second);
        }
        double cum = 0, before = 0;
        for (int j = i; j < draws.size() && draws.at(j).rq.left(7) == month; ++j)
            cum = round_quantity(cum + draws.at(j).qty);
        if (!ownFrom.isEmpty() && month >= ownFrom && cum > poolQty + 0.00000005) {
            const auto [code, ck] = rowNames(k);
            if (!awayFrom.isEmpty()) {
                QString drawDh;   // the month's last draw
                for (int j = i; j < draws.size() && draws.at(j).rq.left(7) == month; ++j)
                    drawDh = draws.at(j).dh;
                refuse(QStringLiteral("货品 %1 在仓库 %2 %3年%4月的库存数量将不够该月出库（该月可用 %5，该月出库 %6），月均加权法不能用以后月份入库的货品出库。"
                                      "请先反审核单据%7后才能操作。")
                           .arg(code, ck, month.left(4), month.mid(5, 2), QString::number(std::max(poolQty, 0.0)), QString::number(cum),
                                drawDh));
            }
            refuse(QStringLiteral("货品 %1 在仓库 %2 %3年%4月的库存数量不够（该月可用 %5，该月出库 %6），月均加权法不能用以后月份入库的货品出库，"
                                  "无法审核。请先审核该月及以前日期的入库单据，或把本单据的日期改到货品入库以后。")
                       .arg(code, ck, month.left(4), month.mid(5, 2), QString::number(std::max(poolQty, 0.0)), QString::number(cum)));
        }
        // Transfers to rows that send stock back in the month are charged
        // the shares of the exact pool of those rows solved together (the
        // others: of this row's pool); every other draw takes the rounded
        // share of the pool up to it less what the draws before it took, and
        // the draw that empties the pool what is left, so the month adds up.
        // Where that draw sends stock back into the circle, it too takes its
        // exact share, and what is left goes to the draw exactPool names: a
        // cent left over would otherwise go round the circle for ever.
        int last = i;
        while (last < draws.size() && draws.at(last).rq.left(7) == month)
            ++last;
        std::optional<ExactPool> exact;
        if (!checkOnly && std::any_of(draws.cbegin() + i, draws.cbegin() + last, [](const MonthDraw &d) { return d.ywKind == kTransfer && d.mxid != 0; }))
            exact = exactPool(k, month + QStringLiteral("-01"), poolQty, poolValue, draws.mid(i, last - i));
        const int first = i;
        const auto exactShare = [&](int n) { return exact && draws.at(n).ywKind == kTransfer && draws.at(n).mxid != 0; };
        const bool restElsewhere = exact && exact->rest >= 0;
        cum = 0;
        for (; i < last; ++i) {
            const double was = cum;
            cum = round_quantity(cum + draws.at(i).qty);
            double charge = 0;
            if (cum + 1e-9 >= poolQty && !(restElsewhere && exactShare(i)))
                charge = poolValue - before;
            else if (exactShare(i))
                charge = share_of(exact->value, cum, poolQty) - share_of(exact->value, was, poolQty);
            else
                charge = money_share(poolValue, cum, poolQty) - before;
            charges[i] = round_money(charge);
            before = round_money(before + charges.at(i));
        }
        if (restElsewhere && last > first && cum + 1e-9 >= poolQty) {
            const double rest = round_money(poolValue - before);
            charges[first + exact->rest] = round_money(charges.at(first + exact->rest) + rest);
            before = round_money(before + rest);
        }
        poolQty = round_quantity(poolQty - cum);
        poolValue = round_money(poolValue - before);
    }
    if (checkOnly)
        return;

    // The receiving batches of the transfers whose charge moves, read at once.
    QStringList transfers;
    for (int n = 0; n < draws.size(); ++n) {
        const MonthDraw &d = draws.at(n);
        if (d.ywKind == kTransfer && d.mxid != 0 && d.index < 0 && !m_transferInsOf.contains(d.dh) && !transfers.contains(d.dh)
            && !is_zero(round_money(charges.at(n) - d.value)))
            transfers << d.dh;
    }
    readTransferIns(transfers);
    double moved = 0;
    QHash<QPair<QString, int>, int> ranks;   // transfer line -> its draws so far
    for (int n = 0; n < draws.size(); ++n) {
        const MonthDraw &d = draws.at(n);
        // The receiving batches of a transfer line are numbered in the order of its draws.
        const int rank = d.ywKind == kTransfer && d.mxid != 0 ? ++ranks[{d.dh, d.mxid}] : 0;
        const double delta = round_money(charges.at(n) - d.value);
        if (is_zero(delta))
            continue;
        if (d.index >= 0)
            m_draws[d.index].value = charges.at(n);
        else if (const auto re = m_recharged.find(d.autoid); re != m_recharged.end())
            re->value = charges.at(n);
        else
            m_recharged.insert(d.autoid, {d.dh, d.qty, charges.at(n), d.value, k.hid});
        moved += delta;
        if (rank > 0)
            followTransfer(d.dh, d.mxid, rank, d.rq, delta);
    }
    if (!is_zero(moved)) {
        move(k, 0, -moved);
        m_revalued.insert(k);
    }
}

// The pool of row k in month `month` (its first day), solved with the rows
// it sends stock to that send some back within the month (directly or by
// way of others): each such row's pool is what it holds and receives from
// outside them (its stored pool less the transfers from them, at their
// charges now) plus, for every transfer from one of them, the transfer's
// part of that row's pool (its quantity over the row's pool quantity),
// unrounded. The rows' pools are then found together from these linear
// equations, not round by round, so they depend only on the documents.
// None: k sends nothing that comes back (its own pool stands).
//
// When the month empties k, rounding leaves a cent or so that one draw must
// take. Its last draw that leaves the circle takes it (a sale, a transfer
// elsewhere); a row that only sends into the circle passes it on by its last
// transfer to the row nearest to one that has such a draw, so it leaves the
// circle within as many charges as the circle has rows.
std::optional<StockPosting::ExactPool> StockPosting::exactPool(const StockKey &k, const QString &month, double qty, double value,
                                                               const QVector<MonthDraw> &draws)
{
    struct Node
    {
        double qty = 0, value = 0;
        std::map<StockKey, QPair<double, double>> out;   // row sent to -> quantity, charges now
        bool other = false;                              // a draw that is not a transfer to a row read
    };
    std::map<StockKey, Node> nodes;
    // Each draw's receiving row, where it is a transfer.
    const auto edges = [&](Node &n, const QVector<MonthDraw> &sent) {
        QVector<std::optional<StockKey>> targets(sent.size());
        QStringList unread;
        for (const MonthDraw &d : sent) {
            if (d.ywKind == kTransfer && d.mxid != 0 && !m_transferInsOf.contains(d.dh) && !unread.contains(d.dh))
                unread << d.dh;
        }
        readTransferIns(unread);
        QHash<QPair<QString, int>, int> ranks;   // the receiving batches of a line, in the order of its draws
        for (int i = 0; i < sent.size(); ++i) {
            const MonthDraw &d = sent.at(i);
            if (d.ywKind != kTransfer || d.mxid == 0) {
                n.other = true;
                continue;
            }
            const QString picino = QStringLiteral("%1-%2-%3").arg(d.dh).arg(d.mxid).arg(++ranks[{d.dh, d.mxid}]);
            std::optional<StockKey> to;
            for (const Batch &b : std::as_const(m_newBatches)) {
                if (b.picino == picino)
                    to = StockKey{b.hid, b.ckid, b.hkid};
            }
            if (!to) {
                const auto stored = m_transferIns.constFind(picino);
                if (stored == m_transferIns.cend()) {
                    n.other = true;
                    continue;
                }
                to = stored->key;
            }
            targets[i] = to;
            auto &e = n.out[*to];
            e.first = round_quantity(e.first + d.qty);
            e.second = round_money(e.second + d.value);
        }
        return targets;
    };
    nodes[k] = Node{qty, value, {}};
    const QVector<std::optional<StockKey>> targets = edges(nodes[k], draws);
    QVector<StockKey> queue{k};
    for (int at = 0; at < queue.size(); ++at) {
        const auto out = nodes[queue.at(at)].out;
        for (const auto &[to, sent] : out) {
            if (nodes.count(to))
                continue;
            const MonthPool pool = monthPool(to, month);
            QVector<MonthDraw> ofMonth;
            for (const MonthDraw &d : pool.draws) {
                if (d.rq.left(7) == month.left(7))
                    ofMonth.append(d);
            }
            Node n{pool.qty, pool.value, {}};
            edges(n, ofMonth);
            nodes[to] = n;
            queue.append(to);
        }
    }
    // The rows that send back to k, by way of any of them.
    std::set<StockKey> circle{k};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[row, n] : nodes) {
            if (circle.count(row))
                continue;
            if (std::any_of(n.out.cbegin(), n.out.cend(), [&](const auto &e) { return circle.count(e.first) > 0; })) {
                circle.insert(row);
                grew = true;
            }
        }
    }
    if (circle.size() < 2)
        return std::nullopt;
    // (I - M) v = b, in key order, by elimination with the largest pivot.
    const QVector<StockKey> rows(circle.cbegin(), circle.cend());
    const int size = int(rows.size());
    std::vector<std::vector<long double>> a(size, std::vector<long double>(size + 1, 0.0L));
    for (int r = 0; r < size; ++r) {
        a[r][r] = 1;
        a[r][size] = nodes[rows.at(r)].value;
    }
    for (int s = 0; s < size; ++s) {
        const Node &from = nodes[rows.at(s)];
        for (const auto &[to, sent] : from.out) {
            const int r = int(rows.indexOf(to));
            if (r < 0 || from.qty <= 0)
                continue;
            a[r][size] -= sent.second;   // the pool less what comes from the circle at its charges now
            a[r][s] -= static_cast<long double>(std::llround(sent.first * 10000.0)) / std::llround(from.qty * 10000.0);
        }
    }
    for (int col = 0; col < size; ++col) {
        int pivot = col;
        for (int r = col + 1; r < size; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        if (std::fabs(a[pivot][col]) < 1e-12L)
            return std::nullopt;   // rows that only send to each other: nothing to solve
        std::swap(a[col], a[pivot]);
        for (int r = 0; r < size; ++r) {
            if (r == col || a[r][col] == 0)
                continue;
            const long double f = a[r][col] / a[col][col];
            for (int j = col; j <= size; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    const int mine = int(rows.indexOf(k));
    ExactPool exact{a[mine][size] / a[mine][mine], -1};

    // Which draw takes what rounding leaves: the last that leaves the
    // circle; else the last transfer to the row fewest steps from one with
    // such a draw.
    const auto intoCircle = [&](const std::optional<StockKey> &to) { return to && circle.count(*to) > 0; };
    for (int i = int(draws.size()) - 1; i >= 0 && exact.rest < 0; --i) {
        if (!intoCircle(targets.at(i)))
            exact.rest = i;
    }
    if (exact.rest >= 0)
        return exact;
    std::map<StockKey, int> steps;   // from each row of the circle to one whose draws leave it
    for (const StockKey &row : circle) {
        const Node &n = nodes[row];
        if (n.other || std::any_of(n.out.cbegin(), n.out.cend(), [&](const auto &e) { return circle.count(e.first) == 0; }))
            steps[row] = 0;
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const StockKey &row : circle) {
            for (const auto &[to, sent] : nodes[row].out) {
                const auto there = steps.find(to);
                if (there == steps.end())
                    continue;
                const auto here = steps.find(row);
                if (here == steps.end() || here->second > there->second + 1) {
                    steps[row] = there->second + 1;
                    grew = true;
                }
            }
        }
    }
    int nearest = std::numeric_limits<int>::max();
    for (int i = int(draws.size()) - 1; i >= 0; --i) {
        const auto at = targets.at(i) ? steps.find(*targets.at(i)) : steps.end();
        if (at != steps.end() && at->second < nearest) {
            nearest = at->second;
            exact.rest = i;
        }
    }
    return exact;
}

// Nothing but this posting's draws changed the row's month, and they all
// fall in the month charged from (the stored rows are checked by
// chargeAddedDraws).
bool StockPosting::onlyDrawsAdded(const StockKey &k, const QString &from) const
{
    if (m_monthChanged.count(k) || !m_undoneDrawsOf.isEmpty() || !m_removedBatchesOf.isEmpty() || !m_recharged.isEmpty()
        || !m_inChanges.isEmpty())
        return false;
    for (const Batch &b : m_newBatches) {
        if (StockKey{b.hid, b.ckid, b.hkid} == k)
            return false;
    }
    bool any = false;
    for (const Draw &d : m_draws) {
        if (d.key != k)
            continue;
        if (d.rq.left(7) != from.left(7))
            return false;
        any = true;
    }
    return any;
}

// Per row: its stored draws from the month on (how many, their quantity and
// value, the last date), and whether a batch came in from the month after.
// Keys padded with a row that matches nothing, as in readMonths.
void StockPosting::readMonthSums(const std::map<StockKey, QString> &rows)
{
    for (const auto &[k, from] : rows)
        m_monthSums[k] = MonthSums{from, 0, 0, 0, QString(), false};
    const auto part = [](const StockKey &k, const QString &from, const QString &next, QVariantList &binds) {
        binds << k.hid << k.ckid << k.hkid << k.hid << k.ckid << k.hkid << next << kTransfer << next << k.hid << k.ckid << k.hkid << k.hid
              << k.ckid << k.hkid << from;
        return QStringLiteral("select cast(? as integer), cast(? as integer), cast(? as integer), count(*), coalesce(sum(Q.h_sl), 0), "
                              "coalesce(sum(Q.h_je), 0), max(Q.rq), case when exists (select 1 from jxc_kucun B where (B.hid = ? and "
                              "B.ckid = ? and B.hkid = ?) and B.rq >= ? and coalesce(B.yw_kind, '') <> ?) or exists (select 1 from "
                              "jxc_kc_db_zhu T join jxc_kucun B on B.dh = T.dh where T.rq >= ? and B.hid = ? and B.ckid = ? and "
                              "B.hkid = ?) then 1 else 0 end from jxc_kucun_qu Q where (Q.hid = ? and Q.ckid = ? and Q.hkid = ?) and Q.rq >= ?");
    };
    for_month_parts(m_c, MonthKeys(rows.begin(), rows.end()), part, QString(), [&](const db::Row &q) {
        const auto it = m_monthSums.find({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
        if (it == m_monthSums.end())
            return;
        MonthSums &m = it->second;
        m.count = q.value(3).toInt();
        m.qty = round_quantity(q.value(4).toDouble());
        m.value = round_money(q.value(5).toDouble());
        m.lastRq = q.value(6).toString();
        m.later = q.value(7).toInt() != 0;
    });
}

// The fast way of chargeMonthsOf for a row of onlyDrawsAdded: the month's
// average is the row's value now plus everything drawn in the month, over
// the same quantities; the stored draws, all dated before this posting's,
// keep their charges (the rounded share of the running quantity) as long as
// they add up to the share of their quantity, and this posting's draws take
// the next shares in turn. False when the stored rows do not allow it.
bool StockPosting::chargeAddedDraws(const StockKey &k, const QString &from)
{
    const auto found = m_monthSums.find(k);
    if (found == m_monthSums.end() || found->second.from != from || !onlyDrawsAdded(k, from))
        return false;
    const MonthSums sums = found->second;   // kept for deferMonth() should the row not be charged here
    const QString next = next_month(from);
    if (sums.later || (!sums.lastRq.isEmpty() && sums.lastRq >= next))
        return false;
    QVector<int> added;
    for (int i = 0; i < m_draws.size(); ++i) {
        const Draw &d = m_draws.at(i);
        if (d.key == k && d.rq >= from) {
            if (d.rq < sums.lastRq)
                return false;   // dated among the stored draws: they are charged again
            if (d.ywKind == kTransfer && d.mxid != 0)
                return false;   // a transfer may send stock that comes back: its month solved in full
            added.append(i);
        }
    }
    std::stable_sort(added.begin(), added.end(), [&](int a, int b) { return m_draws.at(a).rq < m_draws.at(b).rq; });

    if (m_totalsRead.find(k) == m_totalsRead.end())
        readTotals(k);
    const Totals &t = m_totals[k];
    double poolQty = t.sl + t.dSl + sums.qty, poolValue = t.je + t.dJe + sums.value;
    for (int i : std::as_const(added)) {
        poolQty += m_draws.at(i).qty;
        poolValue += m_draws.at(i).value;
    }
    poolQty = round_quantity(poolQty);
    poolValue = round_money(poolValue);
    const auto upTo = [&](double cum) { return cum + 1e-9 >= poolQty ? poolValue : money_share(poolValue, cum, poolQty); };
    double cum = sums.qty;
    double before = sums.count > 0 ? upTo(cum) : 0.0;
    if (!is_zero(round_money(before - sums.value)))
        return false;   // the stored draws are not at the month's average: all charged again
    double moved = 0;
    for (int n = 0; n < added.size(); ++n) {
        Draw &d = m_draws[added.at(n)];
        cum = round_quantity(cum + d.qty);
        const double now = upTo(cum);
        const double charge = round_money(now - before);
        before = now;
        const double delta = round_money(charge - d.value);
        if (is_zero(delta))
            continue;
        d.value = charge;
        moved += delta;
        if (d.ywKind == kTransfer && d.mxid != 0) {
            // The receiving batches of a transfer line are numbered in the order of its draws.
            int rank = 1;
            for (int j = 0; j < n; ++j) {
                const Draw &e = m_draws.at(added.at(j));
                if (e.dh == d.dh && e.mxid == d.mxid)
                    ++rank;
            }
            followTransfer(d.dh, d.mxid, rank, d.rq, delta);
        }
    }
    if (!is_zero(moved)) {
        move(k, 0, -moved);
        m_revalued.insert(k);
    }
    m_monthSums.erase(k);
    return true;
}

void StockPosting::readMonths(const std::map<StockKey, QString> &rows)
{
    // Each row's part through its index (the draws' ix_jxc_kucun_qu_stock,
    // the batches' ix_jxc_kucun_stock). What came in later is read only for
    // rows with draws to charge.
    for (const auto &[k, from] : rows)
        m_monthRows[k] = MonthRows{from, {}, {}};
    const auto drawPart = [](const StockKey &k, const QString &from, const QString &, QVariantList &binds) {
        binds << k.hid << k.ckid << k.hkid << from;
        return QStringLiteral("select hid, ckid, hkid, autoid, dh, rq, h_sl, h_je, mxid, yw_kind from jxc_kucun_qu where %1 and rq >= ?")
            .arg(key_condition());
    };
    for_month_parts(m_c, MonthKeys(rows.begin(), rows.end()), drawPart, QStringLiteral(" order by 1, 2, 3, 6, 4"), [&](const db::Row &q) {
        const auto it = m_monthRows.find({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
        if (it != m_monthRows.end())
            it->second.draws.append({q.value(3).toLongLong(), q.value(4).toString(), q.value(5).toString(), q.value(9).toString(),
                                     q.value(8).toInt(), q.value(6).toDouble(), q.value(7).toDouble()});
    });
    MonthKeys drawn;
    for (const auto &[k, from] : rows) {
        const bool own = std::any_of(m_draws.cbegin(), m_draws.cend(), [&, k = k, from = from](const Draw &d) { return d.key == k && d.rq >= from; });
        if (own || !m_monthRows[k].draws.isEmpty())
            drawn.append({k, from});
    }
    const auto laterPart = [](const StockKey &k, const QString &, const QString &next, QVariantList &binds) {
        binds << k.hid << k.ckid << k.hkid << next << kTransfer << next << k.hid << k.ckid << k.hkid;
        return QStringLiteral("select B.hid, B.ckid, B.hkid, B.rq, B.h_sl, B.h_je, B.picino, B.dh from jxc_kucun B "
                              "where (B.hid = ? and B.ckid = ? and B.hkid = ?) and B.rq >= ? and coalesce(B.yw_kind, '') <> ? "
                              "union all select B.hid, B.ckid, B.hkid, T.rq, B.h_sl, B.h_je, B.picino, B.dh from jxc_kc_db_zhu T "
                              "join jxc_kucun B on B.dh = T.dh where T.rq >= ? and B.hid = ? and B.ckid = ? and B.hkid = ?");
    };
    for_month_parts(m_c, drawn, laterPart, QString(), [&](const db::Row &q) {
        const auto it = m_monthRows.find({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
        if (it != m_monthRows.end())
            it->second.later.append({q.value(3).toString(), q.value(6).toString(), q.value(7).toString(), q.value(4).toDouble(),
                                     q.value(5).toDouble()});
    });
}

void StockPosting::followTransfer(const QString &dh, int mxid, int n, const QString &rq, double delta)
{
    const QString picino = QStringLiteral("%1-%2-%3").arg(dh).arg(mxid).arg(n);
    StockKey in;
    bool found = false;
    bool isNew = false;
    double rem = 0;
    for (Batch &b : m_newBatches) {
        if (b.picino == picino) {
            b.amount = round_money(b.amount + delta);
            in = {b.hid, b.ckid, b.hkid};
            found = isNew = true;
        }
    }
    if (!found) {
        if (!m_transferInsOf.contains(dh))
            readTransferIns({dh});
        const auto stored = m_transferIns.constFind(picino);
        if (stored == m_transferIns.cend())
            return;
        in = stored->key;
        rem = round_quantity(stored->rem - m_changes.value(picino).dSl);
        m_inChanges[picino] += delta;
    }
    if (m_goods.contains(in.hid))
        m_keys.insert(in);
    else
        lockLate(in);
    Open *loaded = nullptr;
    if (m_openKeys.find(in) != m_openKeys.end()) {
        for (Open &o : m_open[in]) {
            if (o.picino == picino)
                loaded = &o;
        }
    }
    if (loaded) {
        loaded->value = round_money(loaded->value + delta);
        loaded->inAmount = round_money(loaded->inAmount + delta);
    } else if (!isNew && rem <= 0.0000001) {
        // Used up: it stays worth nothing; its row's open batches take the change.
        Open o{picino, rem, delta, {}, {}, 0};
        changeBatch(o, 0, delta);
    }
    move(in, 0, delta);
    m_revalued.insert(in);
    markMonth(in, rq);
}

void StockPosting::readTransferIns(const QStringList &dhs)
{
    constexpr int kPerStatement = 32;
    for (int first = 0; first < dhs.size(); first += kPerStatement) {
        const int count = std::min<int>(kPerStatement, int(dhs.size()) - first);
        int size = 1;   // padded to a power of two: few statement texts kept prepared
        while (size < count)
            size *= 2;
        QVariantList binds;
        for (int i = 0; i < size; ++i)
            binds << dhs.at(first + std::min(i, count - 1));
        m_c.forEachRow(QStringLiteral("select picino, hid, ckid, hkid, h_sl - h_sl_c from jxc_kucun where dh in (%1)")
                           .arg(QStringList(size, QStringLiteral("?")).join(QLatin1String(", "))),
                       binds, [&](const db::Row &q) {
                           m_transferIns.insert(q.value(0).toString(), {{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()},
                                                                        q.value(4).toDouble()});
                       });
        for (int i = 0; i < count; ++i)
            m_transferInsOf.insert(dhs.at(first + i));
    }
}

void StockPosting::holdRow(const StockKey &k)
{
    if (m_totalsRead.find(k) == m_totalsRead.end())
        readTotals(k);
    const Totals &t = m_totals[k];
    const double value = round_money(t.je + t.dJe);
    QVector<Open> &open = openBatches(k, 0, true);
    if (m_goods.value(k.hid).method == kMonthly) {
        // Every open batch but the newest holds its own share of what it came
        // in with (amount × left ÷ quantity), the newest what is left of the
        // row's value; should that be below nothing, the open batches take the
        // running shares of the value. Either way what they hold depends on the
        // row's value and the documents only, not on the postings that led
        // there (one workstation or several, a month charged at once or
        // later), and only the batches drawn from and the newest change.
        QVector<int> order(open.size());   // in the order draws take them (a batch made now may be older)
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::tie(open.at(a).rq, open.at(a).order) < std::tie(open.at(b).rq, open.at(b).order);
        });
        int newest = -1;
        for (int i : std::as_const(order)) {
            if (open.at(i).rem > 0.0000001)
                newest = i;
        }
        QVector<double> targets(open.size());
        double held = 0;
        for (int i = 0; i < open.size(); ++i) {
            const Open &o = open.at(i);
            if (o.rem <= 0.0000001 || i == newest)
                continue;
            targets[i] = o.inQty > 0 ? money_share(o.inAmount, o.rem, o.inQty) : o.value;
            held = round_money(held + targets.at(i));
        }
        if (newest >= 0)
            targets[newest] = round_money(value - held);
        if (newest >= 0 && targets.at(newest) < 0) {
            QVector<double> rems;
            for (int i : std::as_const(order))
                rems.append(open.at(i).rem > 0.0000001 ? open.at(i).rem : 0);
            const QVector<double> shares = stock::split_money(value, rems);
            for (int n = 0; n < order.size(); ++n)
                targets[order.at(n)] = shares.at(n);
        }
        for (int i = 0; i < open.size(); ++i) {
            if (!is_zero(targets.at(i) - open.at(i).value))
                changeBatch(open[i], 0, open.at(i).value - targets.at(i));
        }
        return;
    }
    // A batch left below nothing (a transfer charged again, value taken
    // back from it with a batch taken away) is set to the average; the
    // others keep their values, the newest takes the rest.
    QSet<int> below;
    for (int i = 0; i < open.size(); ++i) {
        if (open.at(i).rem > 0.0000001 && open.at(i).value < 0)
            below.insert(i);
    }
    holdAverage(open, value, below);
}

} // namespace accountdb
