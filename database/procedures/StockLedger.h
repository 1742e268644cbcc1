#pragma once

#include "database/Connection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <set>

// The stock ledger: batches (jxc_kucun), draws from batches (jxc_kucun_qu)
// and the running totals per goods, warehouse and attribute (jxc_kucun_hz)
// and per goods (zl_hp.kc_sl, kc_je, kc_dj). Every change of a batch goes
// through a StockPosting, inside the caller's transaction, so the totals
// always equal what the batches say.
//
// Lock order (the same for every posting and unposting of every document
// type, so two workstations cannot wait on each other): the document's own
// header row first, then every goods row (zl_hp) the posting touches in
// ascending autoid, those by 月均加权法 last. Nothing of the stock is changed before the goods rows are
// all locked, except by a posting that only adds batches at amounts of its
// own (lockAtWrite()): its new batches (and, when no goods of it is
// average-cost, their movements) go in first, its goods rows are locked just
// before the totals. New rows are seen by no other posting until the commit,
// which comes after those locks.
// The stock totals and batches of a goods are only changed by a posting that
// holds its goods row by its commit, so they take no lock of their own; they
// are read in statements of their own after the goods rows are locked.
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
    double amount = 0;      // the value it comes in with, to the cent
    QString inRq;           // the day it came in when not rq (a transfer's batch keeps its source's age in rq)
    QString pihao;
    QString scrq;
    QString yxrq;
    int wid = 0;
};

struct StockKey
{
    int hid = 0, ckid = 0, hkid = 0;
    auto operator<=>(const StockKey &) const = default;
};

struct DrawResult
{
    double cost = 0;        // what the draw was charged, to the cent: the stock value it took off
};

// One batch drawn from: its number, the quantity taken, what that was charged, date and batch number.
struct DrawnBatch
{
    QString picino;
    double qty = 0;
    double value = 0;
    QString rq;
    QString pihao;
};

// The stock changes of one posting (or unposting): declare the rows with
// touch(), take the locks with lock(), queue the changes, then write() them
// with a few set-based statements.
class StockPosting
{
public:
    explicit StockPosting(db::Connection &c) : m_c(c) {}

    void touch(int hid, int ckid, int hkid);
    // Locks every goods row touched, in key order; the goods row guards its
    // stock totals and batches.
    void lock();
    // For a posting that only adds batches at amounts of its own (a purchase
    // receipt): on the server the goods rows are read without a lock, and
    // write() locks them after the batches are in, just before the totals,
    // so they are held for the last statements of the unit only (with
    // 月均加权法 goods at the start of write(): the month's draws are charged
    // again under the locks). Goods whose settings changed in between make
    // the unit of work run again (a conflict). Anything that reads the stock
    // (a draw, an undoing) takes the locks first. On the embedded engine,
    // whose writers take turns anyway, the same as lock().
    void lockAtWrite();

    // For a posting that values stock at what it is worth now (a sales
    // return at its shipment's charge or the goods' average, a stock-taking
    // surplus at the average): lock() first charges the months of its
    // 月均加权法 goods that postings left to be charged (settle_monthly).
    void settleFirst() { m_settleFirst = true; }
    // Charges the months marked for the goods hids (all when empty) in full
    // and removes their marks: the posting of settle_monthly.
    void settleMarked(const QVector<int> &hids);
    // After settleFirst: how much the draws of document dh for goods hid
    // will be charged more (or less) than stored once their months are
    // charged (0 when nothing of them was marked).
    double settledChargeChange(const QString &dh, int hid) const { return m_settledChange.value(dh + QLatin1Char('|') + QString::number(hid)); }

    // False for goods with bit_sell = 1 (not stock-tracked).
    bool tracked(int hid) const;
    // qty of the goods at its average cost, to the cent: its stock value ×
    // qty ÷ its stock quantity, as this posting leaves them (0.00 for stock
    // worth nothing); with no stock, the amount of everything that came in
    // (its batches but transfers' receiving ones) × qty ÷ their quantity;
    // `none` when nothing ever came in.
    double averageValue(int hid, double qty, double none);

    // Creates a batch and raises the totals.
    void addBatch(const Batch &b);
    // Draws qty of goods hid from warehouse ckid and attribute hkid for
    // document dh dated rq, by the goods' method (zl_hp.h_cbname); refuses
    // when the stock does not cover it. Each batch touched is recorded in
    // jxc_kucun_qu with what it was charged; onDraw is called per batch drawn.
    DrawResult draw(const QString &dh, const QString &ywKind, int mxid, int hid, int ckid, int hkid, double qty, const QString &pihao,
                    const QString &rq, const std::function<void(const DrawnBatch &)> &onDraw = {});
    // Removes every batch that document dh created, taking off the amount
    // each came in with; refuses with refusedText when any of them has been
    // drawn from, and for average-cost goods while a draw charged an average
    // including it stands (naming that draw's document): under 移动加权法 a
    // draw of the row posted after it, under 月均加权法 one dated in a later
    // month (the draws of its own month are charged again).
    void removeBatches(const QString &dh, const QString &refusedText);
    // Gives back everything document dh drew.
    void undoDraws(const QString &dh);

    // Writes the queued changes: removals, new batches, batch remainders,
    // draws, stock totals and goods totals.
    void write();

private:
    struct Goods
    {
        bool tracked = true;
        QString method;
        double sl = 0, je = 0, dj = 0;   // zl_hp as locked
        double dSl = 0, dJe = 0;         // this posting's change
        // 月均加权法 on the server: another session posted the goods within
        // the last seconds (its months are marked, not charged, by this
        // posting), and the first month left marked (empty: none).
        bool busy = false;
        QString marked;
        bool stamped = false;   // ... this session stamped them moments ago
    };
    struct Totals
    {
        double sl = 0, je = 0;
        double dSl = 0, dJe = 0;
    };
    struct Open
    {
        QString picino;
        double rem = 0;
        double value = 0;   // what is left of it, to the cent
        QString rq;
        QString pihao;
        qint64 order = 0;
        double inQty = 0, inAmount = 0;   // what it came in with (0: not read)
    };
    struct Draw
    {
        QString dh, ywKind, picino, rq;
        int mxid = 0;
        StockKey key;
        double qty = 0, value = 0;
    };
    // This posting's change of a stored (or new) batch: drawn quantity and
    // value gone out (h_sl_c, h_je_c), and its state afterwards when known.
    struct Change
    {
        double dSl = 0, dJe = 0;
        double rem = 0, value = 0;
        bool known = false;
    };

    void lockLate(const StockKey &k);
    // For refusals: the goods' code and the warehouse's name.
    QPair<QString, QString> rowNames(const StockKey &k);
    // The goods rows touched, read (with the lock clause when `locking`).
    QHash<int, Goods> readGoods(bool locking);
    // lockAtWrite()'s locks, taken now (before anything reads the stock).
    void lockDeferred();
    void readTotals(const StockKey &k);
    void storedTotals(const StockKey &k, double sl, double je);
    void move(const StockKey &k, double qty, double value);
    QVector<Open> &openBatches(const StockKey &k, double need, bool all);
    void changeBatch(Open &o, double dQty, double dValue);
    // Average methods: what a draw of qty from the row is charged (under
    // 月均加权法 until chargeMonths() charges the month again).
    double averageCharge(double qty, double stockQty, double stockValue);
    // 月均加权法: the row's draws from rq's month on are charged again before
    // write(); byDraw: marked by a draw of this posting (nothing else changed
    // the month).
    void markMonth(const StockKey &k, const QString &rq, bool byDraw = false);
    void chargeMonths();
    // A row whose month this posting changed is marked to be charged after
    // the commit (settle_monthly) rather than charged now; the stock its
    // own draws take is checked against each month's stock all the same.
    void deferMonth(const StockKey &k, const QString &from);
    void writeMonthMarks();
    // settleFirst(): the goods' marked months charged in memory, their
    // totals and the charges of their draws (settledChargeChange) as the
    // charge will leave them.
    void chargeMarkedInMemory(const QVector<int> &hids);
    void settleAfterCommit();
    // checkOnly: only the stock of each month is checked against its draws.
    void chargeMonthsOf(const StockKey &k, const QString &from, bool checkOnly = false);
    // A draw of a month as chargeMonthsOf sees it (index: in m_draws, this
    // posting's; else the stored row autoid), and a row's draws from a month
    // on with what came in later and the pool of that month.
    struct MonthDraw
    {
        qint64 autoid = 0;
        int index = -1;
        QString dh, rq, ywKind;
        int mxid = 0;
        double qty = 0, value = 0;
    };
    struct MonthPool
    {
        QVector<MonthDraw> draws;
        std::map<QString, QPair<double, double>> later;   // month -> quantity, value
        std::set<QString> months;
        double qty = 0, value = 0;
    };
    MonthPool monthPool(const StockKey &k, const QString &from);
    // Rows that send each other stock within a month: the exact pool of row
    // k (qty, value: its pool; draws: its draws of the month), and for each
    // of those draws the one that takes what rounding leaves of a pool the
    // month empties (rest: its index in draws).
    struct ExactPool
    {
        long double value = 0;
        int rest = -1;
    };
    std::optional<ExactPool> exactPool(const StockKey &k, const QString &month, double qty, double value, const QVector<MonthDraw> &draws);
    // The rows chargeMonthsOf reads, for every row to charge again at once
    // (two statements instead of two a row): the row's draws from its month
    // on, and the batches that came in from the month after.
    struct MonthDrawRow { qint64 autoid = 0; QString dh, rq, ywKind; int mxid = 0; double qty = 0, value = 0; };
    struct MonthInRow { QString rq, picino, dh; double qty = 0, value = 0; };
    struct MonthRows { QString from; QVector<MonthDrawRow> draws; QVector<MonthInRow> later; };
    void readMonths(const std::map<StockKey, QString> &rows);
    std::map<StockKey, MonthRows> m_monthRows;
    // A row whose month only gains draws of this posting, dated after every
    // stored one, with nothing dated in a later month: its stored draws keep
    // their charges, so the month's totals are read instead of its draws
    // (MonthSums), and only this posting's draws are charged (false: the
    // row is charged in full).
    struct MonthSums { QString from; int count = 0; double qty = 0, value = 0; QString lastRq; bool later = false; };
    bool onlyDrawsAdded(const StockKey &k, const QString &from) const;
    void readMonthSums(const std::map<StockKey, QString> &rows);
    bool chargeAddedDraws(const StockKey &k, const QString &from);
    std::map<StockKey, MonthSums> m_monthSums;
    std::set<StockKey> m_monthChanged;   // rows marked by something other than a draw of this posting
    std::map<StockKey, QString> m_coverFrom;   // rows that lose batches: from that month on, each month covers its draws
    // A transfer's draw charged again by delta: its receiving batch n of line mxid follows.
    void followTransfer(const QString &dh, int mxid, int n, const QString &rq, double delta);
    // The stored receiving batches of transfers (their row and what is left
    // of them, as stored), read for all the transfers a charge moves at once
    // rather than a statement for each of their draws; kept for the posting's
    // chargeMonths() (nothing is written before it ends).
    struct TransferIn { StockKey key; double rem = 0; };
    void readTransferIns(const QStringList &dhs);
    QHash<QString, TransferIn> m_transferIns;   // picino -> its row and stored remainder
    QSet<QString> m_transferInsOf;              // transfers whose batches are in m_transferIns
    // The row's open batches add up to its value again.
    void holdRow(const StockKey &k);
    void refuseAveragedDraws(const StockKey &k, const QString &method, const QString &dh, const QString &inRq);
    // Average methods: after a draw the row's open batches add up to its
    // value, those the draw took from at the average (drawn: their indexes).
    void holdAverage(QVector<Open> &open, double value, const QSet<int> &drawn);
    // The same for a row whose open batches were read only in part (the
    // oldest few, m_open, and its newest stored one, m_newest): the batches
    // not read keep their values, so the value of them all is the row's
    // value less what was read. False (nothing changed) when it cannot hold
    // the row that way: the caller reads the row in full.
    // qty: the row's quantity, value: its value (after the draw).
    bool holdAverageInPart(const StockKey &k, QVector<Open> &open, double qty, double value, const QSet<int> &drawn);
    // The newest stored open batch of each row, as this posting leaves it.
    void loadNewest(const QVector<StockKey> &keys);
    // withTotals: the rows' stock totals come in the same statement.
    void loadOpen(const QVector<StockKey> &keys, int perKey, bool withTotals = false);
    QVector<StockKey> trackedKeys() const;

    db::Connection &m_c;
    bool m_settleFirst = false;
    bool m_settling = false;                       // settleMarked(): the months are charged in full now
    bool m_dry = false;                            // ... in memory only: what a charge would give, nothing written
    QHash<QString, double> m_settledChange;        // settledChargeChange(): "dh|hid" -> change
    std::map<StockKey, QString> m_deferredMonths;   // rows marked to be charged after the commit, from that month
    std::map<StockKey, QString> m_heldLater;        // rows of a busy goods marked for their batches to be held by the charge
    std::set<StockKey> m_chargedMonths;             // rows of the server whose months this posting charged: their marks cleared
    std::set<int> m_marksTaken;                     // goods whose marks takeMarkedMonths() took
    // Rows of goods that are not busy whose months other postings left
    // marked: charged by this posting from those months on.
    void takeMarkedMonths();
    std::map<StockKey, QString> takeMarks(const QVector<int> &hids);
    std::set<int> m_hids;
    std::set<StockKey> m_keys;
    bool m_locked = false;
    bool m_lockAtWrite = false;   // lockAtWrite(): the goods rows are read, not locked yet
    QHash<int, Goods> m_goods;
    std::map<StockKey, Totals> m_totals;    // stored values (once read) and this posting's changes
    std::set<StockKey> m_totalsRead;
    std::set<StockKey> m_openKeys;       // rows whose open batches are in m_open
    std::set<StockKey> m_completeKeys;   // ... all of them, not only the oldest
    std::map<StockKey, QVector<Open>> m_open;
    std::map<StockKey, Open> m_newest;   // rows read in part: the newest stored open batch
    static constexpr qint64 kFirstNewOrder = Q_INT64_C(1) << 60;   // after every stored autoid
    qint64 m_nextOrder = kFirstNewOrder;
    QVector<Batch> m_newBatches;
    QHash<QString, Change> m_changes;   // picino -> this posting's change
    std::map<StockKey, QString> m_monthlyFrom;   // rows to charge again, from that month ("yyyy-MM-01")
    std::set<StockKey> m_revalued;               // rows whose value chargeMonths() moved
    struct Recharge { QString dh; double qty = 0, value = 0, stored = 0; int hid = 0; };   // stored: its charge before this posting
    QHash<qint64, Recharge> m_recharged;         // stored draws charged again (jxc_kucun_qu.autoid)
    QHash<QString, double> m_inChanges;          // picino -> change of the amount a stored batch came in with
    QString m_periodStart;
    QHash<QString, QPair<StockKey, Open>> m_givenBack;   // used-up batches a draw undone gave back to, as stored
    QVector<Draw> m_draws;
    QStringList m_removedBatchesOf, m_undoneDrawsOf;
};

// 月均加权法: a posting that changes a month of a row beyond adding draws
// after the stored ones marks the row (jxc_kucun_yj: the first month to
// charge) and leaves its draws at what they met; the marked months are
// charged in full once its unit of work has committed, in a unit of their
// own that takes the goods rows' locks again, so that postings of a busy
// goods do not each charge the month. One charge serves every posting
// marked before it. Reports and the move of the accounting period call it
// first as well, and so does a posting that values stock at what it is
// worth (settleFirst). hids: the goods to charge (all when empty). Inside
// a unit of work it runs in it; outside, in one of its own.
void settle_monthly(db::Connection &c, const QVector<int> &hids = {});
// The same once a posting's unit has committed; on the server a session
// that finds another charging the same goods leaves its marks to it.
void settle_monthly_after_commit(db::Connection &c, const QVector<int> &hids);
// Creates jxc_kucun_yj in an account set made before it.
void upgrade_monthly_marks(db::Connection &c);

// The stock movements that the reports read (jxc_kucun_ls): writes the
// movement of every batch and draw of document dh that has none yet, dated
// and labelled by the document's header (a batch or draw of no header by its
// batch). An empty dh writes those of every document: for a set restored or
// kept from before the movements were stored.
void write_movements(db::Connection &c, const QString &dh = QString());
// The movements of a posting's own batches (or draws) of document dh, none
// of which has one yet: one statement, without looking for existing ones.
enum class MovementsOf { Batches, Draws };
void write_new_movements(db::Connection &c, const QString &dh, MovementsOf what);

} // namespace accountdb
