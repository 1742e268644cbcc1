#include "database/procedures/SettlementProcedures.h"

#include "database/Procedures.h"
#include "database/procedures/ProcSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace accountdb {

namespace {

const QString kClosed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
const QString kApproved = QStringLiteral("已审核单据,不能修改,请反审核后再修改！");
const QString kApprovedDelete = QStringLiteral("已审核单据,无法删除,请反审核后再删除！");

// One cash document type: its tables and what its approval moves.
struct CashType
{
    QString header;          // jxc_cg_yy_zhu, a_bank_zhu, ...
    QString lines;           // empty for header-only documents
    QString prefix;          // number prefix when the caller sends none
    int accountSign = 0;     // +1 money in to zhid, -1 money out of zhid
    bool hasKid = true;      // header keeps a partner id
    QString offsets;         // prepayments: the settlement base whose offsets (bit_yf 1) use them
    QString partners;        // prepayments: the partner table
};

struct Header
{
    bool found = false;
    int bitEn = 0;
    int bitJz = 0;
    QString rq;
};

Header lock_header(db::Connection &c, const CashType &t, const QString &dh)
{
    Header h;
    QSqlQuery q = c.exec(QStringLiteral("select bit_en, bit_jz, rq from %1 where dh = ?").arg(t.header) + for_update(c), {dh});
    if (q.next()) {
        h.found = true;
        h.bitEn = q.value(0).toInt();
        h.bitJz = q.value(1).toInt();
        h.rq = q.value(2).toString();
    }
    q.finish();
    return h;
}

Header existing(db::Connection &c, const CashType &t, const QString &dh)
{
    const Header h = lock_header(c, t, dh);
    if (!h.found)
        refuse(QStringLiteral("单据不存在：%1").arg(dh));
    if (h.bitJz == 1)
        refuse(kClosed);
    return h;
}

// A stored, open document that may be saved: not approved, and dated (as
// sent, else as stored) in the current accounting period or later.
Header editable(db::Connection &c, const CashType &t, const QString &dh, const QString &sentRq = QString())
{
    const Header h = existing(c, t, dh);
    if (h.bitEn == 1)
        refuse(kApproved);
    refuse_before_period(c, sentRq.trimmed().isEmpty() ? h.rq : sentRq, before_period_save());
    return h;
}

void refuse_voucher(db::Connection &c, const QString &dh)
{
    if (c.hasRows(QStringLiteral("select 1 from cpz_zhu where yw_dh = ?"), {dh}))
        refuse(QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。"));
}

// The partner row of a pool of prepayments (advance receipts), locked on the
// server: an offset's approval, which takes from the pool, and a prepayment's
// unapproval, which empties it, take turns (each reads what the other wrote).
// "no key update" leaves the documents that name the partner alone.
void lock_partner(db::Connection &c, const QString &partners, int kid)
{
    if (!for_update(c).isEmpty() && kid != 0)
        c.forEachRow(QStringLiteral("select autoid from %1 where autoid = ? for no key update").arg(partners), {kid}, [](const db::Row &) {});
}

// An approved prepayment (advance receipt) stays approved, and is not
// deleted, while the partner's approved offsets use more than its other
// approved prepayments hold; the refusal names those offsets.
void refuse_used_prepayment(db::Connection &c, const CashType &t, const QString &dh)
{
    if (t.offsets.isEmpty())
        return;
    int kid = 0, bitEn = 0;
    c.forEachRow(QStringLiteral("select kid, bit_en from %1 where dh = ?").arg(t.header), {dh}, [&](const db::Row &q) {
        kid = q.value(0).toInt();
        bitEn = q.value(1).toInt();
    });
    if (bitEn != 1 || kid == 0)
        return;   // an unapproved one is in nobody's pool
    lock_partner(c, t.partners, kid);
    const double others = round_money(
        c.scalar(QStringLiteral("select coalesce(sum(je), 0) from %1 where kid = ? and bit_en = 1 and dh <> ?").arg(t.header), {kid, dh}).toDouble());
    const QString offsetLines = QStringLiteral("from %1_mx M join %1_zhu Z on Z.dh = M.dh where Z.kid = ? and Z.bit_en = 1 and Z.bit_yf = 1").arg(t.offsets);
    const double used = round_money(c.scalar(QStringLiteral("select coalesce(sum(M.fk_je), 0) ") + offsetLines, {kid}).toDouble());
    if (used <= others)
        return;
    QStringList names;
    c.forEachRow(QStringLiteral("select distinct Z.dh ") + offsetLines + QStringLiteral(" order by Z.dh"), {kid},
                 [&](const db::Row &q) { names << q.value(0).toString(); });
    const bool receivable = t.accountSign > 0;
    refuse(QStringLiteral("本%1已被%2单据%3使用，请先反审核该单据后才能操作。")
               .arg(receivable ? QStringLiteral("预收款") : QStringLiteral("预付款"),
                    receivable ? QStringLiteral("预收冲应收") : QStringLiteral("预付冲应付"), names.join(QStringLiteral("、"))));
}

QString number(db::Connection &c, const CashType &t, const Args &a)
{
    const QString rq = a.text(1).trimmed().isEmpty() ? now_text(c) : a.text(1).trimmed();
    const QString prefix = a.text(4).trimmed().isEmpty() ? t.prefix : a.text(4).trimmed();
    refuse_before_period(c, rq, before_period_save());
    const QString dh = next_number(c, prefix, rq, t.header);
    if (t.hasKid && c.qdb().record(t.header).contains(QStringLiteral("kid")))
        c.execute(QStringLiteral("insert into %1(dh, rq, kid, wid, uid, bit_en, bit_jz) values (?, ?, ?, ?, ?, 0, 0)").arg(t.header),
                  {dh, rq, id_or_null(a.id(0)), a.id(2), a.id(3)});
    else
        c.execute(QStringLiteral("insert into %1(dh, rq, wid, uid, bit_en, bit_jz) values (?, ?, ?, ?, 0, 0)").arg(t.header),
                  {dh, rq, a.id(2), a.id(3)});
    return dh;
}

void remove(db::Connection &c, const CashType &t, const QString &dh)
{
    if (dh.isEmpty())
        return;   // never saved: nothing to delete
    const Header h = lock_header(c, t, dh);
    if (!h.found)
        return;
    if (h.bitJz == 1)
        refuse(kClosed);
    refuse_before_period(c, h.rq, before_period_delete());
    refuse_used_prepayment(c, t, dh);
    if (h.bitEn == 1)
        refuse(kApprovedDelete);
    if (!t.lines.isEmpty())
        c.execute(QStringLiteral("delete from %1 where dh = ?").arg(t.lines), {dh});
    c.execute(QStringLiteral("delete from %1 where dh = ?").arg(t.header), {dh});
}

void mark_approved(db::Connection &c, const CashType &t, const QString &dh, int uid)
{
    // The approval time is the database clock, whatever the workstation sent.
    c.execute(QStringLiteral("update %1 set bit_en = 1, shid = ?, shrq = getdate() where dh = ?").arg(t.header), {uid, dh});
}

void mark_unapproved(db::Connection &c, const CashType &t, const QString &dh)
{
    c.execute(QStringLiteral("update %1 set bit_en = 0, shid = null, shrq = null where dh = ?").arg(t.header), {dh});
}

void move_account(db::Connection &c, int zhid, double amount)
{
    amount = round_money(amount);
    if (zhid != 0 && !is_zero(amount))
        c.execute(QStringLiteral("update zl_zhanghu set je = je + ? where autoid = ?"), {amount, zhid});
}

void require_account(db::Connection &c, int zhid, const QString &message)
{
    if (zhid == 0 || !c.hasRows(QStringLiteral("select 1 from zl_zhanghu where autoid = ?"), {zhid}))
        refuse(message);
}

// The typed 金额 of a prepayment, bank transfer, income or expense line
// (argument i): a number of cents, above 0 where the kind's guard says so.
double typed_amount(const CashType &t, const Args &a, int i)
{
    const QString name = QStringLiteral("金额");
    const double je = typed_number(a, i, kMoneyScale, name);
    if (guards_of(t.header).amount == DocGuards::Amount::Positive && je <= 0)
        refuse(positive_refusal(name));
    return je;
}

// Approval takes the amounts as stored, whichever path wrote them: a
// header amount (or a line of a category document) not above 0 is refused.
void refuse_unguarded_amounts(db::Connection &c, const CashType &t, const QString &dh)
{
    if (guards_of(t.header).amount != DocGuards::Amount::Positive)
        return;
    const QString table = t.lines.isEmpty() ? t.header : t.lines;
    if (c.hasRows(QStringLiteral("select 1 from %1 where dh = ? and not (je > 0)").arg(table), {dh}))
        refuse(positive_refusal(QStringLiteral("金额")));
}

// ---------------------------------------------------------------------------
// Payable and receivable settlements
// ---------------------------------------------------------------------------
struct SettleType
{
    CashType cash;
    QString base;                 // jxc_cg_yy
    QString view;                 // vjxc_cg_rkth_zhu
    QString forward, backward;    // receipt / return headers (return amounts count negative)
};

const SettleType &payable()
{
    static const SettleType t{{QStringLiteral("jxc_cg_yy_zhu"), QStringLiteral("jxc_cg_yy_mx"), QStringLiteral("YY"), -1, true},
                              QStringLiteral("jxc_cg_yy"), QStringLiteral("vjxc_cg_rkth_zhu"), QStringLiteral("jxc_cg_rk_zhu"),
                              QStringLiteral("jxc_cg_th_zhu")};
    return t;
}

const SettleType &receivable()
{
    static const SettleType t{{QStringLiteral("jxc_xs_ss_zhu"), QStringLiteral("jxc_xs_ss_mx"), QStringLiteral("SS"), +1, true},
                              QStringLiteral("jxc_xs_ss"), QStringLiteral("vjxc_xs_ckth_zhu"), QStringLiteral("jxc_xs_ck_zhu"),
                              QStringLiteral("jxc_xs_th_zhu")};
    return t;
}

// What a document a settlement line names owes: +1 for a receipt or a
// shipment, -1 for a return (the settlement views list its amounts negative),
// 0 for no such document.
int settled_sign(db::Connection &c, const SettleType &t, const QString &ywDh)
{
    if (c.hasRows(QStringLiteral("select 1 from %1 where dh = ?").arg(t.forward), {ywDh}))
        return 1;
    if (c.hasRows(QStringLiteral("select 1 from %1 where dh = ?").arg(t.backward), {ywDh}))
        return -1;
    return 0;
}

// A line's 本次金额 and 折扣 carry the sign of what its document owes, so a
// line only ever lowers what is open (a return's too), and a line settles
// something: not both 0. Kept at the save and again at the approval, for
// lines written by any path.
void refuse_unsigned_line(const QString &ywDh, int docSign, double fk, double zk)
{
    if (docSign > 0 && (fk < 0 || zk < 0))
        refuse(QStringLiteral("引用单据%1的本次金额和折扣不能为负数，请重新录入。").arg(ywDh));
    if (docSign < 0 && (fk > 0 || zk > 0))
        refuse(QStringLiteral("引用单据%1是退货单，本次金额和折扣应为负数，请重新录入。").arg(ywDh));
    if (is_zero(fk) && is_zero(zk))
        refuse(QStringLiteral("引用单据%1的本次金额和折扣不能都为0，请重新录入。").arg(ywDh));
}

// Parameters: dh, yw_dh, zk_je, fk_je, bmid, sellid, memo, rq, rq_ym, kid,
// fp_no, zhaiyao, zhid, fsid, bit_yf, yw_kind.
QVariantList settle_save(db::Connection &c, const SettleType &t, const Args &a)
{
    const QString dh = a.text(0).trimmed();
    editable(c, t.cash, dh, a.text(7));
    const QString ywDh = a.text(1).trimmed();
    const int kid = a.id(9);
    QSqlQuery q = c.exec(QStringLiteral("select kid, bit_en from %1 where dh = ?").arg(t.view), {ywDh});
    if (!q.next())
        refuse(QStringLiteral("引用单号为空或不正确,请重新选择"));
    const int docKid = q.value(0).toInt();
    const int docEn = q.value(1).toInt();
    q.finish();
    if (kid != 0 && docKid != kid)
        refuse(QStringLiteral("引用单据%1不是本往来单位的单据。").arg(ywDh));
    // A settlement names only approved documents, as its approval requires.
    if (guards_of(t.cash.header).source == DocGuards::Source::Settled && docEn != 1)
        refuse(QStringLiteral("引用单据%1尚未审核，不能冲款。").arg(ywDh));
    const int bitYf = a.id(14);
    if (bitYf != 0 && bitYf != 1)
        refuse(QStringLiteral("冲款类型不正确。"));
    const double zk = typed_number(a, 2, kMoneyScale, QStringLiteral("折扣"));
    const double fk = typed_number(a, 3, kMoneyScale, QStringLiteral("本次金额"));
    if (guards_of(t.cash.header).amount == DocGuards::Amount::Settled)
        refuse_unsigned_line(ywDh, settled_sign(c, t, ywDh), fk, zk);
    c.execute(QStringLiteral("update %1 set rq = coalesce(nullif(?, ''), rq), rq_ym = ?, kid = ?, fp_no = ?, zhaiyao = ?, zhid = ?, fsid = ?, "
                             "bit_yf = ? where dh = ?")
                  .arg(t.cash.header),
              {a.text(7).trimmed(), a.text(8), id_or_null(kid), a.text(10), a.text(11), a.id(12), a.id(13), bitYf, dh});
    c.execute(QStringLiteral("insert into %1(dh, yw_dh, zk_je, fk_je, memo, bmid, sellid, bit_xk) values (?, ?, ?, ?, ?, ?, ?, 0)").arg(t.cash.lines),
              {dh, ywDh, zk, fk, a.text(6), id_or_null(a.id(4)), id_or_null(a.id(5))});
    c.execute(QStringLiteral("update %1 set je = (select coalesce(sum(fk_je), 0) from %2 where dh = ?) where dh = ?").arg(t.cash.header, t.cash.lines),
              {dh, dh});
    return {};
}

// What the partner's approved prepayments (advance receipts) still hold for
// offsets: their amounts less the payments of approved offset settlements,
// the settlement `exceptDh` left out.
double unused_prepayments(db::Connection &c, const SettleType &t, int kid, const QString &exceptDh)
{
    const QString prepayments = t.cash.accountSign < 0 ? QStringLiteral("jxc_cg_yf_zhu") : QStringLiteral("jxc_xs_ys_zhu");
    const double paid = c.scalar(QStringLiteral("select coalesce(sum(je), 0) from %1 where kid = ? and bit_en = 1").arg(prepayments), {kid})
                            .toDouble();
    const double used = c.scalar(QStringLiteral("select coalesce(sum(M.fk_je), 0) from %1 M join %2 Z on Z.dh = M.dh "
                                                "where Z.kid = ? and Z.bit_en = 1 and Z.bit_yf = 1 and Z.dh <> ?")
                                     .arg(t.cash.lines, t.cash.header),
                                 {kid, exceptDh})
                            .toDouble();
    return round_money(paid - used);
}

// Moves every settled document's open amount by sign × its line (approval
// +1, unapproval −1), and the account for settlements paid in money.
// Approval refuses a line that would take a document beyond what is open
// (payment and discount together), and an offset beyond the partner's
// unused prepayments or advance receipts.
void post_settlement(db::Connection &c, const SettleType &t, const QString &dh, int sign)
{
    const bool receivable = t.cash.accountSign > 0;
    struct L { QString ywDh; double zk, fk; };
    QList<L> lines;
    // In document-number order, so two settlements of the same documents
    // take those headers' row locks in the same order.
    QSqlQuery q = c.exec(QStringLiteral("select yw_dh, zk_je, fk_je from %1 where dh = ? order by yw_dh, autoid").arg(t.cash.lines), {dh});
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    q.finish();
    if (sign > 0 && lines.isEmpty())
        refuse(QStringLiteral("单据没有冲款明细，不能审核。"));
    double paid = 0;
    for (const L &l : lines) {
        const int docSign = settled_sign(c, t, l.ywDh);
        if (docSign == 0 && sign > 0)
            refuse(QStringLiteral("引用单号为空或不正确,请重新选择"));
        if (docSign == 0)
            continue;
        const QString table = docSign > 0 ? t.forward : t.backward;
        if (sign > 0 && guards_of(t.cash.header).amount == DocGuards::Amount::Settled)
            refuse_unsigned_line(l.ywDh, docSign, l.fk, l.zk);
        if (sign > 0 && !c.hasRows(QStringLiteral("select 1 from %1 where dh = ? and bit_en = 1").arg(table), {l.ywDh}))
            refuse(QStringLiteral("引用单据%1尚未审核，不能冲款。").arg(l.ywDh));
        // Header amounts of a return are positive; the view lists them negative.
        c.execute(QStringLiteral("update %1 set ss_je = ss_je + ?, dhzk_je = dhzk_je + ? where dh = ?").arg(table),
                  {sign * docSign * l.fk, sign * docSign * l.zk, l.ywDh});
        c.execute(QStringLiteral("update %1 set ws_je = ys_je - ss_je - dhzk_je where dh = ?").arg(table), {l.ywDh});
        if (sign > 0) {
            // The header keeps a return's amounts positive: open below 0 is settled beyond what was due.
            const double open = round_money(c.scalar(QStringLiteral("select ws_je from %1 where dh = ?").arg(table), {l.ywDh}).toDouble());
            // A return owes money back, whichever side: its refund is 退款, what is left 未退.
            const QString what = docSign < 0 ? QStringLiteral("退款") : receivable ? QStringLiteral("收款") : QStringLiteral("付款");
            const QString left = docSign < 0 ? QStringLiteral("未退") : receivable ? QStringLiteral("未收") : QStringLiteral("未付");
            if (open < 0)
                refuse(QStringLiteral("引用单据%1本次%2%3加折让%4，超过%5金额%6，请修改后再审核。")
                           .arg(l.ywDh, what, fixed_text(docSign * l.fk, kMoneyScale), fixed_text(docSign * l.zk, kMoneyScale), left,
                                fixed_text(open + docSign * (l.fk + l.zk), kMoneyScale)));
        }
        paid += l.fk;
    }
    QSqlQuery h = c.exec(QStringLiteral("select bit_yf, zhid, kid from %1 where dh = ?").arg(t.cash.header), {dh});
    h.next();
    const int bitYf = h.value(0).toInt(), zhid = h.value(1).toInt(), kid = h.value(2).toInt();
    h.finish();
    paid = round_money(paid);
    // The pool never goes below nothing: an offset's approval takes from it,
    // and the unapproval of one that gave money back (its return lines
    // outweigh the rest) takes that money out again.
    const double taken = sign * paid;
    if (bitYf == 1 && taken > 0) {
        lock_partner(c, receivable ? QStringLiteral("zl_qy_kehu") : QStringLiteral("zl_qy_gys"), kid);
        const QString offsetName = receivable ? QStringLiteral("预收冲应收") : QStringLiteral("预付冲应付");
        const QString poolName = receivable ? QStringLiteral("该客户预收款") : QStringLiteral("该供应商预付款");
        const double unused = unused_prepayments(c, t, kid, dh);
        if (sign > 0 && paid > unused)
            refuse(QStringLiteral("本次%1金额%2超过%3未冲余额%4，请修改后再审核。")
                       .arg(offsetName, fixed_text(paid, kMoneyScale), poolName, fixed_text(unused, kMoneyScale)));
        // Unapproving: the pool holds `unused` without this document and
        // unused + taken with it.
        if (sign < 0 && unused < 0)
            refuse(QStringLiteral("本单据退回的%1金额%2超过%3未冲余额%4，请先反审核使用该款项的%1单据。")
                       .arg(offsetName, fixed_text(taken, kMoneyScale), poolName, fixed_text(round_money(unused + taken), kMoneyScale)));
    }
    // Money moves only when paid or collected; an offset against prepayments
    // or advance receipts moved its money when those were approved.
    if (bitYf == 0) {
        if (sign > 0)
            require_account(c, zhid, QStringLiteral("账户名称为空或不正确,请重新选择"));
        move_account(c, zhid, sign * t.cash.accountSign * paid);
    }
}

void register_settlement(const SettleType &t)
{
    db::register_procedure(t.cash.header + QLatin1String("_dh"), [t](db::Connection &c, const QVariantList &args) {
        return QVariantList{number(c, t.cash, Args(args))};
    });
    db::register_procedure(t.base + QLatin1String("_save"),
                           [t](db::Connection &c, const QVariantList &args) { return settle_save(c, t, Args(args)); });
    db::register_procedure(t.cash.header + QLatin1String("_en"), [t](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        const QString dh = a.text(0).trimmed();
        const Header h = existing(c, t.cash, dh);
        if (h.bitEn == 1)
            refuse(QStringLiteral("本单据已经审核，不能重复审核。"));
        refuse_before_period(c, h.rq, before_period_approve());
        post_settlement(c, t, dh, +1);
        mark_approved(c, t.cash, dh, a.id(1));
        return QVariantList{};
    });
    db::register_procedure(t.cash.header + QLatin1String("_en_f"), [t](db::Connection &c, const QVariantList &args) {
        const QString dh = Args(args).text(0).trimmed();
        const Header h = existing(c, t.cash, dh);
        if (h.bitEn != 1)
            refuse(QStringLiteral("本单据尚未审核，不能反审核。"));
        refuse_before_period(c, h.rq, before_period_unapprove());
        refuse_voucher(c, dh);
        // A settlement made by a cash settlement is undone here too: the
        // document it settles cannot be unapproved while the settlement names it.
        post_settlement(c, t, dh, -1);
        mark_unapproved(c, t.cash, dh);
        return QVariantList{};
    });
    db::register_procedure(t.cash.header + QLatin1String("_del"), [t](db::Connection &c, const QVariantList &args) {
        remove(c, t.cash, Args(args).text(0).trimmed());
        return QVariantList{};
    });
}

// ---------------------------------------------------------------------------
// Header-only and category-line cash documents
// ---------------------------------------------------------------------------

// How a cash document's approval moves the accounts (sign +1 approve, −1 undo).
using PostFn = void (*)(db::Connection &, const QString &dh, int sign);

void post_prepayment(db::Connection &c, const QString &table, int accountSign, const QString &dh, int sign)
{
    QSqlQuery q = c.exec(QStringLiteral("select zhid, je from %1 where dh = ?").arg(table), {dh});
    q.next();
    const int zhid = q.value(0).toInt();
    const double je = q.value(1).toDouble();
    q.finish();
    if (sign > 0)
        require_account(c, zhid, QStringLiteral("账户为空或不正确,请重新选择"));
    move_account(c, zhid, sign * accountSign * je);
}

void post_bank(db::Connection &c, const QString &dh, int sign)
{
    QSqlQuery q = c.exec(QStringLiteral("select zhid_c, zhid_r, je from a_bank_zhu where dh = ?"), {dh});
    q.next();
    const int out = q.value(0).toInt(), in = q.value(1).toInt();
    const double je = q.value(2).toDouble();
    q.finish();
    if (sign > 0) {
        require_account(c, out, QStringLiteral("转出账户为空或不正确,请重新选择"));
        require_account(c, in, QStringLiteral("转入账户为空或不正确,请重新选择"));
    }
    move_account(c, out, -sign * je);
    move_account(c, in, sign * je);
}

void post_category(db::Connection &c, const QString &header, const QString &lines, int accountSign, const QString &dh, int sign)
{
    if (sign > 0 && !c.hasRows(QStringLiteral("select 1 from %1 where dh = ?").arg(lines), {dh}))
        refuse(QStringLiteral("单据没有明细，不能审核。"));
    QSqlQuery q = c.exec(QStringLiteral("select zhid, je from %1 where dh = ?").arg(header), {dh});
    q.next();
    const int zhid = q.value(0).toInt();
    const double je = q.value(1).toDouble();
    q.finish();
    if (sign > 0)
        require_account(c, zhid, QStringLiteral("账户名称为空或不正确,请重新选择"));
    move_account(c, zhid, sign * accountSign * je);
}

void register_cash(const CashType &t, const QString &numbering, const QString &save, db::ProcedureFn saveFn,
                   std::function<void(db::Connection &, const QString &, int)> post)
{
    db::register_procedure(numbering, [t](db::Connection &c, const QVariantList &args) { return QVariantList{number(c, t, Args(args))}; });
    db::register_procedure(save, std::move(saveFn));
    db::register_procedure(t.header + QLatin1String("_en"), [t, post](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        const QString dh = a.text(0).trimmed();
        const Header h = existing(c, t, dh);
        if (h.bitEn == 1)
            refuse(QStringLiteral("本单据已经审核，不能重复审核。"));
        refuse_before_period(c, h.rq, before_period_approve());
        refuse_unguarded_amounts(c, t, dh);
        post(c, dh, +1);
        mark_approved(c, t, dh, a.id(1));
        return QVariantList{};
    });
    db::register_procedure(t.header + QLatin1String("_en_f"), [t, post](db::Connection &c, const QVariantList &args) {
        const QString dh = Args(args).text(0).trimmed();
        const Header h = existing(c, t, dh);
        if (h.bitEn != 1)
            refuse(QStringLiteral("本单据尚未审核，不能反审核。"));
        refuse_before_period(c, h.rq, before_period_unapprove());
        refuse_voucher(c, dh);
        refuse_used_prepayment(c, t, dh);
        post(c, dh, -1);
        mark_unapproved(c, t, dh);
        return QVariantList{};
    });
    db::register_procedure(t.header + QLatin1String("_del"), [t](db::Connection &c, const QVariantList &args) {
        remove(c, t, Args(args).text(0).trimmed());
        return QVariantList{};
    });
}

// Prepayment / advance receipt: dh, rq, rq_ym, kid, zhaiyao, je, zhid, fsid.
db::ProcedureFn prepayment_save(const CashType &t)
{
    return [t](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        const QString dh = a.text(0).trimmed();
        editable(c, t, dh, a.text(1));
        const double je = typed_amount(t, a, 5);
        c.execute(QStringLiteral("update %1 set rq = coalesce(nullif(?, ''), rq), rq_ym = ?, kid = ?, zhaiyao = ?, je = ?, zhid = ?, fsid = ? "
                                 "where dh = ?")
                      .arg(t.header),
                  {a.text(1).trimmed(), a.text(2), id_or_null(a.id(3)), a.text(4), je, a.id(6), a.id(7), dh});
        return QVariantList{};
    };
}

// Bank transfer: dh, rq, fp_no, zhaiyao, je, zhid_r, zhid_c, bmid, sellid.
QVariantList bank_save(db::Connection &c, const QVariantList &args)
{
    static const CashType t{QStringLiteral("a_bank_zhu"), QString(), QStringLiteral("BK"), 0, false};
    const Args a(args);
    const QString dh = a.text(0).trimmed();
    editable(c, t, dh, a.text(1));
    const int in = a.id(5), out = a.id(6);
    if (in != 0 && in == out)
        refuse(QStringLiteral("转出帐号和转入账户不能相同"));
    const double je = typed_amount(t, a, 4);
    c.execute(QStringLiteral("update a_bank_zhu set rq = coalesce(nullif(?, ''), rq), fp_no = ?, zhaiyao = ?, je = ?, zhid_r = ?, zhid_c = ?, "
                             "bmid = ?, sellid = ? where dh = ?"),
              {a.text(1).trimmed(), a.text(2), a.text(3), je, id_or_null(in), id_or_null(out), id_or_null(a.id(7)),
               id_or_null(a.id(8)), dh});
    return {};
}

// Other income (11 parameters) and expense (12, with kid after memo):
// dh, kindid, je, bmid, sellid, memo, [kid,] fp_no, zhaiyao, zhid, fsid, yw_kind.
db::ProcedureFn category_save(const CashType &t, bool withKid)
{
    return [t, withKid](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        const QString dh = a.text(0).trimmed();
        editable(c, t, dh);
        const int kindid = a.id(1);
        if (!c.hasRows(QStringLiteral("select 1 from zl_shzhi where autoid = ?"), {kindid}))
            refuse(QStringLiteral("收支项目为空或不正确,请重新选择"));
        const double je = typed_amount(t, a, 2);
        const int o = withKid ? 1 : 0;
        // The customer column comes with the settlement part of the account
        // script; an account set made before it keeps no customer.
        if (withKid && c.qdb().record(t.header).contains(QStringLiteral("kid")))
            c.execute(QStringLiteral("update %1 set kid = ? where dh = ?").arg(t.header), {id_or_null(a.id(6)), dh});
        c.execute(QStringLiteral("update %1 set fp_no = ?, zhaiyao = ?, zhid = ?, fsid = ? where dh = ?").arg(t.header),
                  {a.text(6 + o), a.text(7 + o), id_or_null(a.id(8 + o)), id_or_null(a.id(9 + o)), dh});
        c.execute(QStringLiteral("insert into %1(dh, kindid, je, memo, bmid, sellid) values (?, ?, ?, ?, ?, ?)").arg(t.lines),
                  {dh, kindid, je, a.text(5), id_or_null(a.id(3)), id_or_null(a.id(4))});
        c.execute(QStringLiteral("update %1 set je = (select coalesce(sum(je), 0) from %2 where dh = ?) where dh = ?").arg(t.header, t.lines),
                  {dh, dh});
        return QVariantList{};
    };
}

} // namespace

void register_settlement_procedures()
{
    register_settlement(payable());
    register_settlement(receivable());

    const CashType yf{QStringLiteral("jxc_cg_yf_zhu"), QString(), QStringLiteral("CY"), -1, true, QStringLiteral("jxc_cg_yy"),
                      QStringLiteral("zl_qy_gys")};
    register_cash(yf, QStringLiteral("jxc_cg_yf_zhu_dh"), QStringLiteral("jxc_cg_yf_save"), prepayment_save(yf),
                  [](db::Connection &c, const QString &dh, int sign) { post_prepayment(c, QStringLiteral("jxc_cg_yf_zhu"), -1, dh, sign); });
    const CashType ys{QStringLiteral("jxc_xs_ys_zhu"), QString(), QStringLiteral("XS"), +1, true, QStringLiteral("jxc_xs_ss"),
                      QStringLiteral("zl_qy_kehu")};
    register_cash(ys, QStringLiteral("jxc_xs_ys_zhu_dh"), QStringLiteral("jxc_xs_ys_save"), prepayment_save(ys),
                  [](db::Connection &c, const QString &dh, int sign) { post_prepayment(c, QStringLiteral("jxc_xs_ys_zhu"), +1, dh, sign); });

    const CashType bank{QStringLiteral("a_bank_zhu"), QString(), QStringLiteral("BK"), 0, false};
    register_cash(bank, QStringLiteral("a_bank_zhu_dh"), QStringLiteral("a_bank_save"), &bank_save, &post_bank);

    const CashType qtsr{QStringLiteral("a_qtsr_zhu"), QStringLiteral("a_qtsr_mx"), QStringLiteral("QT"), +1, false};
    register_cash(qtsr, QStringLiteral("A_qtsr_zhu_dh"), QStringLiteral("a_qtsr_save"), category_save(qtsr, false),
                  [](db::Connection &c, const QString &dh, int sign) { post_category(c, QStringLiteral("a_qtsr_zhu"), QStringLiteral("a_qtsr_mx"), +1, dh, sign); });
    const CashType fykz{QStringLiteral("a_fykz_zhu"), QStringLiteral("a_fykz_mx"), QStringLiteral("FY"), -1, true};
    register_cash(fykz, QStringLiteral("A_fykz_zhu_dh"), QStringLiteral("a_fykz_save"), category_save(fykz, true),
                  [](db::Connection &c, const QString &dh, int sign) { post_category(c, QStringLiteral("a_fykz_zhu"), QStringLiteral("a_fykz_mx"), -1, dh, sign); });
}

} // namespace accountdb
