// Every document kind against every guard its procedures keep: a quantity
// that must be above (or not below) 0, prices and amounts not below 0, a
// date before the accounting period (save, approval, unapproval, deletion),
// a source that is not approved, a warehouse of another outlet. Each refusal
// says why in the words below, and nothing of the refused call is stored.
// The kinds and the expected texts are this test's own table.
#include "AccountFixture.h"

#include "database/Engine.h"
#include "database/procedures/SettlementProcedures.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <tuple>

using namespace accttest;

namespace {

const QString kQtyPositive = QStringLiteral("存在数量小于或等于0的货品，请重新录入。");
const QString kQtyNotNegative = QStringLiteral("存在数量小于0的货品，请重新录入。");
const QString kCounted = QStringLiteral("账面数量和盘点数量不能小于0，请重新录入。");
const QString kPrice = QStringLiteral("存在单价或金额小于0的货品，请重新录入。");
const QString kNumber = QStringLiteral("存在数量、单价或金额不是有效数字的货品，请重新录入。");
constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const QString kWarehouse = QStringLiteral("仓库为空或不正确,请重新选择");
const QString kFromWarehouse = QStringLiteral("调出仓库为空或不正确,请重新选择");
const QString kToWarehouse = QStringLiteral("调入仓库为空或不正确,请重新选择");
const QString kOpeningWarehouse = QStringLiteral("仓库不存在，请重新选择");

const QString kJanuary = QStringLiteral("2026-01-20 10:00:00");
const QString kFebruary = QStringLiteral("2026-02-03 10:00:00");

QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::DbError &e) {
        return e.text();
    }
    return QString();
}

// Every table a refused call could have written, as text.
QString stored(db::Connection &c)
{
    QString out = ledger_snapshot(c);
    for (const char *t : {"jxc_cg_yd_zhu", "jxc_cg_yd_mx", "jxc_cg_rk_zhu", "jxc_cg_rk_mx", "jxc_cg_th_zhu", "jxc_cg_th_mx", "jxc_xs_bj_zhu",
                          "jxc_xs_bj_mx", "jxc_xs_yd_zhu", "jxc_xs_yd_mx", "jxc_xs_ck_zhu", "jxc_xs_ck_mx", "jxc_xs_th_zhu", "jxc_xs_th_mx",
                          "jxc_kc_db_zhu", "jxc_kc_db_mx", "jxc_kc_pd_zhu", "jxc_kc_pd_mx", "jxc_kucun_csh", "jxc_cg_yy_zhu", "jxc_cg_yy_mx",
                          "jxc_xs_ss_zhu", "jxc_xs_ss_mx", "jxc_cg_yf_zhu", "jxc_xs_ys_zhu", "a_bank_zhu", "a_qtsr_zhu", "a_qtsr_mx",
                          "a_fykz_zhu", "a_fykz_mx"}) {
        out += QString::fromLatin1(t) + QLatin1Char(' ') + c.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toString();
        if (QByteArray(t).endsWith("_zhu"))
            out += QLatin1Char('/') + c.scalar(QStringLiteral("select coalesce(sum(bit_en), 0) from %1").arg(QLatin1String(t))).toString();
        out += QLatin1Char('\n');
    }
    // What the documents owe and what the accounts hold.
    for (const char *t : {"jxc_cg_rk_zhu", "jxc_cg_th_zhu", "jxc_xs_ck_zhu", "jxc_xs_th_zhu"})
        out += QString::fromLatin1(t) + QLatin1Char(' ')
               + c.scalar(QStringLiteral("select coalesce(sum(ss_je), 0) || '/' || coalesce(sum(dhzk_je), 0) || '/' || coalesce(sum(ws_je), 0) from %1")
                              .arg(QLatin1String(t)))
                     .toString()
               + QLatin1Char('\n');
    c.forEachRow("select autoid, je from zl_zhanghu order by autoid", {}, [&](const db::Row &q) {
        out += QStringLiteral("account %1 %2\n").arg(q.value(0).toInt()).arg(q.value(1).toDouble(), 0, 'f', 2);
    });
    return out;
}

// One document kind: how a document of it is numbered and given a line.
struct Kind
{
    QString name;        // for messages
    QString header;      // header table; its procedures are <header>_en ...
    QString numbering;
    QString lines;       // line table, empty for a header-only document
    std::function<void(const QString &dh, const QString &rq, const Line &l)> save;
    // The guards this kind keeps, with the expected refusal (empty: none).
    QString quantityText;     // a line of quantity -5 (and 0 where it must be above 0)
    bool zeroQuantityRefused = false;
    bool price = false;       // a line at price -5
    QString sourceText;       // a source that is not approved (%1: its number)
    QString warehouseText;    // a warehouse of another outlet
    QString toWarehouseText;  // a transfer's receiving warehouse of another outlet
};

} // namespace

class TestDocumentGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { accountdb::register_settlement_procedures(); }
    void everyKindKeepsEveryGuard_data() { testdb::add_server_rows(); }
    void everyKindKeepsEveryGuard();
    void openingStockKeepsItsGuards_data() { testdb::add_server_rows(); }
    void openingStockKeepsItsGuards();
    void everyTypedNumberIsGuarded_data() { testdb::add_server_rows(); }
    void everyTypedNumberIsGuarded();
    void storedRowsAreRefusedAtApproval_data() { testdb::add_server_rows(); }
    void storedRowsAreRefusedAtApproval();
};

void TestDocumentGuards::everyKindKeepsEveryGuard()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int bank = set.addBank();
    const int income = set.category("1001");
    const int expense = set.category("1002");
    // Another outlet with a warehouse of its own.
    c.execute("insert into csys_wd(pid, code, name, pym, bit_en) values (1, '1001001', '东城店', 'DCD', 1)");
    const int east = c.scalar("select autoid from csys_wd where name = '东城店'").toInt();
    c.execute("insert into zl_ck(name, wid, bit_en) values ('东城仓库', ?, 1)", {east});
    const int eastRoom = c.scalar("select autoid from zl_ck where name = '东城仓库'").toInt();
    opening_stock(c, "G1", 500, 5);
    // Sources: an approved receipt and shipment, and unapproved ones.
    const QString rk = make_document(c, "jxc_cg_rk", {Line{}}, kJanuary);
    const QString ck = make_document(c, "jxc_xs_ck", {Line{}}, kJanuary);
    approve(c, "jxc_cg_rk", rk);
    approve(c, "jxc_xs_ck", ck);
    const QString rkDraft = make_document(c, "jxc_cg_rk", {Line{}}, kJanuary);
    const QString ckDraft = make_document(c, "jxc_xs_ck", {Line{}}, kJanuary);

    auto goods = [&](const QString &base) {
        return [&c, base](const QString &dh, const QString &rq, const Line &l) {
            Line line = l;
            if (base == QLatin1String("jxc_kc_pd") && line.bookQty == 0 && line.qty > 0)
                line.bookQty = 500;
            c.call(base + "_save", save_args(c, base, dh, line, rq, QString()));
        };
    };
    auto settlement = [&](const QString &base, const QString &doc) {
        return [&c, base, doc](const QString &dh, const QString &rq, const Line &l) {
            c.call(base + "_save", {dh, l.oldDh.isEmpty() ? doc : l.oldDh, 0, 1, 1, 1, "m", rq, QString(rq.left(4) + rq.mid(5, 2)), 1, "fp", "zy",
                                    1, 1, 0, "x"});
        };
    };
    auto prepayment = [&](const QString &base) {
        return [&c, base](const QString &dh, const QString &rq, const Line &) { c.call(base + "_save", {dh, rq, "202601", 1, "预付", 100.0, 1, 1}); };
    };
    const QString pr = QStringLiteral("退货引用的原入库单%1尚未审核，无法保存，请先审核原单。");
    const QString sr = QStringLiteral("退货引用的原出库单%1尚未审核，无法保存，请先审核原单。");
    const QString st = QStringLiteral("引用单据%1尚未审核，不能冲款。");
    const QList<Kind> kinds{
        {"采购订单", "jxc_cg_yd_zhu", "jxc_cg_yd_zhu_dh", "jxc_cg_yd_mx", goods("jxc_cg_yd"), kQtyNotNegative, false, true, {}, kWarehouse, {}},
        {"采购入库", "jxc_cg_rk_zhu", "jxc_cg_rk_zhu_dh", "jxc_cg_rk_mx", goods("jxc_cg_rk"), kQtyPositive, true, true, {}, kWarehouse, {}},
        {"采购退货", "jxc_cg_th_zhu", "jxc_cg_th_zhu_dh", "jxc_cg_th_mx", goods("jxc_cg_th"), kQtyPositive, true, true, pr, kWarehouse, {}},
        {"销售报价", "jxc_xs_bj_zhu", "jxc_xs_bj_zhu_dh", "jxc_xs_bj_mx", goods("jxc_xs_bj"), kQtyNotNegative, false, true, {}, kWarehouse, {}},
        {"销售订单", "jxc_xs_yd_zhu", "jxc_xs_yd_zhu_dh", "jxc_xs_yd_mx", goods("jxc_xs_yd"), kQtyNotNegative, false, true, {}, kWarehouse, {}},
        {"销售出库", "jxc_xs_ck_zhu", "jxc_xs_ck_zhu_dh", "jxc_xs_ck_mx", goods("jxc_xs_ck"), kQtyPositive, true, true, {}, kWarehouse, {}},
        {"销售退货", "jxc_xs_th_zhu", "jxc_xs_th_zhu_dh", "jxc_xs_th_mx", goods("jxc_xs_th"), kQtyPositive, true, true, sr, kWarehouse, {}},
        {"调拨", "jxc_kc_db_zhu", "jxc_kc_db_zhu_dh", "jxc_kc_db_mx", goods("jxc_kc_db"), kQtyPositive, true, true, {}, kFromWarehouse,
         kToWarehouse},
        {"盘点", "jxc_kc_pd_zhu", "jxc_kc_pd_zhu_dh", "jxc_kc_pd_mx", goods("jxc_kc_pd"), kCounted, false, true, {}, kWarehouse, {}},
        {"应付冲款", "jxc_cg_yy_zhu", "jxc_cg_yy_zhu_dh", "jxc_cg_yy_mx", settlement("jxc_cg_yy", rk), {}, false, false, st, {}, {}},
        {"应收冲款", "jxc_xs_ss_zhu", "jxc_xs_ss_zhu_dh", "jxc_xs_ss_mx", settlement("jxc_xs_ss", ck), {}, false, false, st, {}, {}},
        {"预付款", "jxc_cg_yf_zhu", "jxc_cg_yf_zhu_dh", {}, prepayment("jxc_cg_yf"), {}, false, false, {}, {}, {}},
        {"预收款", "jxc_xs_ys_zhu", "jxc_xs_ys_zhu_dh", {}, prepayment("jxc_xs_ys"), {}, false, false, {}, {}, {}},
        {"银行存取款", "a_bank_zhu", "a_bank_zhu_dh", {},
         [&](const QString &dh, const QString &rq, const Line &) { c.call("a_bank_save", {dh, rq, "fp", "存现", 50.0, bank, 1, 1, 1}); }, {}, false,
         false, {}, {}, {}},
        {"其他收入", "a_qtsr_zhu", "A_qtsr_zhu_dh", "a_qtsr_mx",
         [&](const QString &dh, const QString &, const Line &) { c.call("a_qtsr_save", {dh, income, 40.0, 1, 1, "a", "fp", "zy", 1, 1, "其他收入"}); },
         {}, false, false, {}, {}, {}},
        {"费用开支", "a_fykz_zhu", "A_fykz_zhu_dh", "a_fykz_mx",
         [&](const QString &dh, const QString &, const Line &) {
             c.call("a_fykz_save", {dh, expense, 30.0, 1, 1, "c", 1, "fp", "zy", 1, 1, "费用开支"});
         },
         {}, false, false, {}, {}, {}},
    };
    // A document of the kind with one line, numbered and saved as one unit.
    auto make = [&](const Kind &k, const QString &rq, const Line &l) {
        db::Transaction t(c);
        const QString dh = c.call(k.numbering, {1, rq, 1, 1, ""}).value(0).toString();
        if (!k.lines.isEmpty())
            c.execute(QStringLiteral("delete from %1 where dh = ?").arg(k.lines), {dh});
        k.save(dh, rq, l);
        t.commit();
        return dh;
    };
    // The call is refused with `text` and leaves everything as it was.
    auto refused = [&](const Kind &k, const char *guard, const QString &text, const std::function<void()> &call) {
        const QString before = stored(c);
        const QString got = refusal(call);
        QVERIFY2(got == text, qPrintable(QStringLiteral("%1 / %2: %3").arg(k.name, QLatin1String(guard), got)));
        QVERIFY2(stored(c) == before, qPrintable(QStringLiteral("%1 / %2: something was stored").arg(k.name, QLatin1String(guard))));
    };

    // Documents of every kind dated in January while it is open: a draft and
    // an approved one (its approval draws nothing an unapproval would need).
    QStringList drafts, approved;
    for (const Kind &k : kinds) {
        drafts << make(k, kJanuary, Line{});
        approved << make(k, kJanuary, Line{});
        c.call(k.header + "_en", {approved.last(), 1, kJanuary, 0});
    }

    // Line guards, in the open period.
    for (const Kind &k : kinds) {
        if (!k.quantityText.isEmpty()) {
            Line l;
            l.qty = -5;
            refused(k, "quantity -5", k.quantityText, [&] { make(k, kJanuary, l); });
            l.qty = 0;
            if (k.zeroQuantityRefused)
                refused(k, "quantity 0", k.quantityText, [&] { make(k, kJanuary, l); });
            else
                QVERIFY2(!make(k, kJanuary, l).isEmpty(), qPrintable(k.name));
        }
        if (k.price) {
            Line l;
            l.price = -5;
            refused(k, "price -5", kPrice, [&] { make(k, kJanuary, l); });
            // No price or amount that is no finite number: the stock would be worth it.
            for (const auto &[what, price, amount] : {std::tuple{"price infinite", kInfinite, 0.0}, std::tuple{"price not a number", kNotANumber, 0.0},
                                                      std::tuple{"amount infinite", 10.0, kInfinite}}) {
                l.price = price;
                l.amount = amount;
                refused(k, what, kNumber, [&] { make(k, kJanuary, l); });
            }
            l.amount = 0;
            // A gift at price 0 is taken.
            l.price = 0;
            QVERIFY2(!make(k, kJanuary, l).isEmpty(), qPrintable(k.name));
        }
        if (!k.warehouseText.isEmpty()) {
            Line l;
            l.ckid = eastRoom;
            refused(k, "warehouse", k.warehouseText, [&] { make(k, kJanuary, l); });
        }
        if (!k.toWarehouseText.isEmpty()) {
            Line l;
            l.ckidM = eastRoom;
            refused(k, "receiving warehouse", k.toWarehouseText, [&] { make(k, kJanuary, l); });
        }
        if (!k.sourceText.isEmpty()) {
            const bool purchase = k.header.startsWith(QLatin1String("jxc_cg"));
            Line l;
            l.oldDh = purchase ? rkDraft : ckDraft;
            refused(k, "source", k.sourceText.arg(l.oldDh), [&] { make(k, kJanuary, l); });
        }
    }

    // February opens: January is closed for every kind.
    c.execute("update csys_qijian set bit_en = 0");
    c.execute("insert into csys_qijian(nian, yue, bit_en) values (2026, 2, 1)");
    for (int i = 0; i < kinds.size(); ++i) {
        const Kind &k = kinds.at(i);
        refused(k, "numbering", QStringLiteral("本数据小于当前会计期间，无法保存。"), [&] { make(k, kJanuary, Line{}); });
        refused(k, "save", QStringLiteral("本数据小于当前会计期间，无法保存。"), [&] {
            db::Transaction t(c);
            if (!k.lines.isEmpty())
                c.execute(QStringLiteral("delete from %1 where dh = ?").arg(k.lines), {drafts.at(i)});
            k.save(drafts.at(i), kJanuary, Line{});
            t.commit();
        });
        refused(k, "approval", QStringLiteral("本数据小于当前会计期间，无法审核。"), [&] { c.call(k.header + "_en", {drafts.at(i), 1, kFebruary, 0}); });
        refused(k, "unapproval", QStringLiteral("本数据小于当前会计期间，无法反审核。"), [&] { c.call(k.header + "_en_f", {approved.at(i), 1, kFebruary}); });
        refused(k, "deletion", QStringLiteral("本数据小于当前会计期间，无法删除。"), [&] { c.call(k.header + "_del", {drafts.at(i)}); });
        refused(k, "deletion of an approved one", QStringLiteral("本数据小于当前会计期间，无法删除。"),
                [&] { c.call(k.header + "_del", {approved.at(i)}); });
        // The same kind in the open month goes through every step.
        const QString february = make(k, kFebruary, Line{});
        c.call(k.header + "_en", {february, 1, kFebruary, 0});
        c.call(k.header + "_en_f", {february, 1, kFebruary});
        c.call(k.header + "_del", {february});
        QVERIFY2(!c.hasRows(QStringLiteral("select 1 from %1 where dh = ?").arg(k.header), {february}), qPrintable(k.name));
    }
    verify_ledger(c);
}

// Opening stock: the quantity above 0, the price and amount not below 0, a
// warehouse that exists, of any outlet. Its date is before the business and
// is not checked against the period.
void TestDocumentGuards::openingStockKeepsItsGuards()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    c.execute("insert into csys_wd(pid, code, name, pym, bit_en) values (1, '1001001', '东城店', 'DCD', 1)");
    const int east = c.scalar("select autoid from csys_wd where name = '东城店'").toInt();
    c.execute("insert into zl_ck(name, wid, bit_en) values ('东城仓库', ?, 1)", {east});
    const int eastRoom = c.scalar("select autoid from zl_ck where name = '东城仓库'").toInt();
    const struct
    {
        const char *what;
        double qty, price;
        int ckid;
        QString text;
    } cases[] = {
        {"quantity -5", -5, 3, 1, kQtyPositive},
        {"quantity 0", 0, 3, 1, kQtyPositive},
        {"price -5", 2, -5, 1, kPrice},
        {"price infinite", 2, kInfinite, 1, kNumber},
        {"price not a number", 2, kNotANumber, 1, kNumber},
        {"no such warehouse", 2, 3, eastRoom + 100, kOpeningWarehouse},
    };
    for (const auto &k : cases) {
        const QString before = stored(c);
        const QString got = refusal([&] { opening_stock(c, "G1", k.qty, k.price, k.ckid); });
        QVERIFY2(got == k.text, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(k.what), got)));
        QCOMPARE(stored(c), before);
    }
    // A warehouse of another outlet is taken from the head office: the line,
    // its batch and its movement are that outlet's.
    const QString east_dh = opening_stock(c, "G1", 4, 3, eastRoom);
    QCOMPARE(stock(c, "G1", eastRoom), 4.0);
    for (const char *t : {"jxc_kucun_csh", "jxc_kucun", "jxc_kucun_ls"})
        QCOMPARE(c.scalar(QStringLiteral("select wid from %1 where dh = ?").arg(QLatin1String(t)), {east_dh}).toInt(), east);
    // At price 0 it is taken, and worth nothing.
    opening_stock(c, "G1", 2, 0);
    QCOMPARE(stock(c, "G1"), 2.0);
    QCOMPARE(c.scalar("select kc_je from jxc_kucun_hz where hid = ? and ckid = 1", {set.goods("G1")}).toDouble(), 0.0);
    verify_ledger(c);
}

namespace {

// Replaces the arguments at `at` of a line save's arguments with v.
QVariantList with_value(QVariantList args, const QList<int> &at, const QVariant &v)
{
    for (int i : at)
        args[i < 0 ? args.size() + i : i] = v;
    return args;
}

} // namespace

// Every number a clerk types into a document, sent to the procedure with a
// wrong sign, 0 where it is not taken, too many decimals and a text that is
// no number: each is refused with its message and nothing is stored. The
// settlement lines carry the sign of what their document owes: a receipt's
// or shipment's positive, a return's negative, as offsets of prepayments.
void TestDocumentGuards::everyTypedNumberIsGuarded()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int bank = set.addBank();
    const int income = set.category("1001");
    const int expense = set.category("1002");
    opening_stock(c, "G1", 500, 5);
    const QString rk = make_document(c, "jxc_cg_rk", {Line{"G1", 10, 10}}, kJanuary);   // owes 100
    approve(c, "jxc_cg_rk", rk);
    Line back;
    back.oldDh = rk;
    back.qty = 2;
    const QString th = make_document(c, "jxc_cg_th", {back}, kJanuary);                 // owes -20
    approve(c, "jxc_cg_th", th);
    const QString ck = make_document(c, "jxc_xs_ck", {Line{"G1", 10, 10}}, kJanuary);
    approve(c, "jxc_xs_ck", ck);
    back.oldDh = ck;
    const QString xth = make_document(c, "jxc_xs_th", {back}, kJanuary);
    approve(c, "jxc_xs_th", xth);
    const QString ckDraft = make_document(c, "jxc_xs_ck", {Line{}}, kJanuary);
    // Prepayments and advance receipts for the offsets.
    for (const char *base : {"jxc_cg_yf", "jxc_xs_ys"}) {
        db::Transaction t(c);
        const QString dh = c.call(QString::fromLatin1(base) + "_zhu_dh", {1, kJanuary, 1, 1, ""}).value(0).toString();
        c.call(QString::fromLatin1(base) + "_save", {dh, kJanuary, "202601", 1, "预付", 500.0, 1, 1});
        t.commit();
        c.call(QString::fromLatin1(base) + "_zhu_en", {dh, 1, kJanuary, 0});
    }

    // One unit of work as a window's save: number, then the save itself.
    auto unit = [&](const QString &numbering, const std::function<void(const QString &dh)> &save) {
        db::Transaction t(c);
        const QString dh = c.call(numbering, {1, kJanuary, 1, 1, ""}).value(0).toString();
        save(dh);
        t.commit();
    };
    auto settle = [&](const char *base, const QString &doc, int bitYf, bool discount) {
        return [&, base, doc, bitYf, discount](const QVariant &v) {
            unit(QString::fromLatin1(base) + "_zhu_dh", [&](const QString &dh) {
                c.call(QString::fromLatin1(base) + "_save", {dh, doc, discount ? v : QVariant(0), discount ? QVariant(0) : v, 1, 1, "m", kJanuary,
                                                             "202601", 1, "fp", "zy", 1, 1, bitYf, "x"});
            });
        };
    };
    auto goods = [&](const char *base, std::initializer_list<int> at) {
        // The places are copied: the list given is a temporary's.
        return [&, base, at = QList<int>(at)](const QVariant &v) {
            unit(QString::fromLatin1(base) + "_zhu_dh", [&](const QString &dh) {
                Line l;
                if (qstrcmp(base, "jxc_kc_pd") == 0)
                    l.bookQty = 500;
                if (qstrcmp(base, "jxc_cg_th") == 0)
                    l.oldDh = rk;
                if (qstrcmp(base, "jxc_xs_th") == 0)
                    l.oldDh = ck;
                c.call(QString::fromLatin1(base) + "_save", with_value(save_args(c, base, dh, l, kJanuary, QString()), at, v));
            });
        };
    };
    const QString money = QStringLiteral("金额必须大于0，请重新输入！");
    auto wrongSign = [](const QString &doc) { return QStringLiteral("引用单据%1的本次金额和折扣不能为负数，请重新录入。").arg(doc); };
    auto wrongReturn = [](const QString &doc) { return QStringLiteral("引用单据%1是退货单，本次金额和折扣应为负数，请重新录入。").arg(doc); };
    auto nothing = [](const QString &doc) { return QStringLiteral("引用单据%1的本次金额和折扣不能都为0，请重新录入。").arg(doc); };

    struct Input
    {
        QString what;
        QString caption;       // as the decimals and not-a-number messages name it
        int decimals;
        QVariant wrong;        // a value of the wrong sign
        QString wrongText;
        QString zeroText;      // empty: 0 is taken
        std::function<void(const QVariant &)> save;
    };
    // The goods lines: h_sl at 9 (Full, Order, Transfer layouts), jy_h_sl last.
    const QList<Input> inputs{
        {"应付冲款 本次金额 / 入库", "本次金额", 2, -100, wrongSign(rk), nothing(rk), settle("jxc_cg_yy", rk, 0, false)},
        {"应付冲款 折扣 / 入库", "折扣", 2, -5, wrongSign(rk), nothing(rk), settle("jxc_cg_yy", rk, 0, true)},
        {"应付冲款 本次金额 / 退货", "本次金额", 2, 20, wrongReturn(th), nothing(th), settle("jxc_cg_yy", th, 0, false)},
        {"预付冲应付 本次金额 / 入库", "本次金额", 2, -100, wrongSign(rk), nothing(rk), settle("jxc_cg_yy", rk, 1, false)},
        {"应收冲款 本次金额 / 出库", "本次金额", 2, -50, wrongSign(ck), nothing(ck), settle("jxc_xs_ss", ck, 0, false)},
        {"应收冲款 折扣 / 退货", "折扣", 2, 5, wrongReturn(xth), nothing(xth), settle("jxc_xs_ss", xth, 0, true)},
        {"预收冲应收 本次金额 / 出库", "本次金额", 2, -50, wrongSign(ck), nothing(ck), settle("jxc_xs_ss", ck, 1, false)},
        {"预付款 金额", "金额", 2, -100, money, money,
         [&](const QVariant &v) { unit("jxc_cg_yf_zhu_dh", [&](const QString &dh) { c.call("jxc_cg_yf_save", {dh, kJanuary, "202601", 1, "预付", v, 1, 1}); }); }},
        {"预收款 金额", "金额", 2, -100, money, money,
         [&](const QVariant &v) { unit("jxc_xs_ys_zhu_dh", [&](const QString &dh) { c.call("jxc_xs_ys_save", {dh, kJanuary, "202601", 1, "预收", v, 1, 1}); }); }},
        {"银行存取款 金额", "金额", 2, -100, money, money,
         [&](const QVariant &v) { unit("a_bank_zhu_dh", [&](const QString &dh) { c.call("a_bank_save", {dh, kJanuary, "fp", "存现", v, bank, 1, 1, 1}); }); }},
        {"其他收入 金额", "金额", 2, -40, money, money,
         [&](const QVariant &v) {
             unit("A_qtsr_zhu_dh", [&](const QString &dh) { c.call("a_qtsr_save", {dh, income, v, 1, 1, "a", "fp", "zy", 1, 1, "其他收入"}); });
         }},
        {"费用开支 金额", "金额", 2, -30, money, money,
         [&](const QVariant &v) {
             unit("A_fykz_zhu_dh", [&](const QString &dh) { c.call("a_fykz_save", {dh, expense, v, 1, 1, "c", 1, "fp", "zy", 1, 1, "费用开支"}); });
         }},
        {"采购订单 数量", "数量", 4, -5, kQtyNotNegative, {}, goods("jxc_cg_yd", {9, -1})},
        {"采购入库 数量", "数量", 4, -5, kQtyPositive, kQtyPositive, goods("jxc_cg_rk", {9, -1})},
        {"采购退货 数量", "数量", 4, -5, kQtyPositive, kQtyPositive, goods("jxc_cg_th", {9, -1})},
        {"销售报价 数量", "数量", 4, -5, kQtyNotNegative, {}, goods("jxc_xs_bj", {9, -1})},
        {"销售订单 数量", "数量", 4, -5, kQtyNotNegative, {}, goods("jxc_xs_yd", {9, -1})},
        {"销售出库 数量", "数量", 4, -5, kQtyPositive, kQtyPositive, goods("jxc_xs_ck", {9, -1})},
        {"销售退货 数量", "数量", 4, -5, kQtyPositive, kQtyPositive, goods("jxc_xs_th", {9, -1})},
        {"调拨 数量", "数量", 4, -5, kQtyPositive, kQtyPositive, goods("jxc_kc_db", {9, -1})},
        {"盘点 账面数量", "账面数量", 4, -1, kCounted, {}, goods("jxc_kc_pd", {7})},
        {"盘点 盘点数量", "盘点数量", 4, -1, kCounted, {}, goods("jxc_kc_pd", {8})},
        {"存货初始化 数量", "交易数量", 4, -5, kQtyPositive, kQtyPositive,
         [&](const QVariant &v) {
             c.call("jxc_kucun_csh_save", {"", kJanuary, set.goods("G1"), 1, 1, 1, v, 5, 0, "", "", "", 1, 1, "CS", "1", 5, v});
         }},
        {"销售出库 现款 本次结算", "本次结算", 2, -10, QStringLiteral("本次结算不能为负数，请重新输入！"), {},
         [&](const QVariant &v) { c.call("jxc_xs_ck_zhu_xk", {ckDraft, kJanuary, "202601", 1, 1, 1, 1, 1, 1, 1, 0, v, v, 0}); }},
    };
    for (const Input &in : inputs) {
        struct Bad
        {
            const char *what;
            QVariant value;
            QString text;
        };
        const QList<Bad> bad{
            {"wrong sign", in.wrong, in.wrongText},
            {"zero", 0, in.zeroText},
            {"decimals", in.decimals == 2 ? QVariant(QStringLiteral("10.005")) : QVariant(QStringLiteral("1.23456")),
             QStringLiteral("%1最多保留%2位小数，请重新输入！").arg(in.caption).arg(in.decimals)},
            {"not a number", QStringLiteral("12a"), QStringLiteral("%1只能输入数字，请重新输入！").arg(in.caption)},
            {"infinite", QStringLiteral("inf"), QStringLiteral("%1只能输入数字，请重新输入！").arg(in.caption)},
            {"not a number as a number", kNotANumber, QStringLiteral("%1只能输入数字，请重新输入！").arg(in.caption)},
            // Exactly: an excess below a millionth of the value is no rounding of the binary form.
            {"one decimal too many on a large value", in.decimals == 2 ? QVariant(QStringLiteral("10000.001")) : QVariant(10.00001),
             QStringLiteral("%1最多保留%2位小数，请重新输入！").arg(in.caption).arg(in.decimals)},
        };
        for (const Bad &b : bad) {
            if (b.text.isEmpty())
                continue;
            const QString before = stored(c);
            const QString got = refusal([&] { in.save(b.value); });
            QVERIFY2(got == b.text, qPrintable(QStringLiteral("%1 / %2: %3").arg(in.what, QLatin1String(b.what), got)));
            QVERIFY2(stored(c) == before, qPrintable(QStringLiteral("%1 / %2: something was stored").arg(in.what, QLatin1String(b.what))));
        }
        // A right value is taken (a return's settlement negative).
        const QVariant right = in.wrong.toDouble() > 0 ? QVariant(-1.5) : QVariant(1.5);
        const QString got = refusal([&] { in.save(right); });
        QVERIFY2(got.isEmpty(), qPrintable(QStringLiteral("%1 / right value: %2").arg(in.what, got)));
    }
    verify_ledger(c);
}

// Rows written by another path than the save (here: statements) are refused
// by the approval with the save's message, and the approval stores nothing:
// no stock, no open amount and no account balance moves. The first two rows
// are the cases found in the settlement windows: a payment of -100 on a
// receipt of 1328.20, and an offset of -50 against advance receipts on a
// shipment of 793.55.
void TestDocumentGuards::storedRowsAreRefusedAtApproval()
{
    QFETCH(testdb::Server, server);
    AccountSet set(server);
    db::Connection &c = set.conn();
    const int income = set.category("1001");
    opening_stock(c, "G1", 500, 5);
    const QString rk = make_document(c, "jxc_cg_rk", {Line{"G1", 2, 664.10}}, kJanuary);   // owes 1328.20
    approve(c, "jxc_cg_rk", rk);
    const QString ck = make_document(c, "jxc_xs_ck", {Line{"G1", 1, 793.55}}, kJanuary);   // owes 793.55
    approve(c, "jxc_xs_ck", ck);
    {
        db::Transaction t(c);
        const QString dh = c.call("jxc_xs_ys_zhu_dh", {1, kJanuary, 1, 1, ""}).value(0).toString();
        c.call("jxc_xs_ys_save", {dh, kJanuary, "202601", 1, "预收", 500.0, 1, 1});
        t.commit();
        c.call("jxc_xs_ys_zhu_en", {dh, 1, kJanuary, 0});
    }
    const double cash = c.scalar("select je from zl_zhanghu where autoid = 1").toDouble();

    // A settlement of one line, saved right and then changed by a statement.
    auto settlement = [&](const char *base, const QString &doc, int bitYf) {
        db::Transaction t(c);
        const QString dh = c.call(QString::fromLatin1(base) + "_zhu_dh", {1, kJanuary, 1, 1, ""}).value(0).toString();
        c.call(QString::fromLatin1(base) + "_save", {dh, doc, 0, 10, 1, 1, "m", kJanuary, "202601", 1, "fp", "zy", 1, 1, bitYf, "x"});
        t.commit();
        return dh;
    };
    auto cashDocument = [&](const char *numbering, const std::function<void(const QString &)> &save) {
        db::Transaction t(c);
        const QString dh = c.call(numbering, {1, kJanuary, 1, 1, ""}).value(0).toString();
        save(dh);
        t.commit();
        return dh;
    };
    // Sent by the save, the same figures are refused before anything is stored.
    for (const auto &[base, doc, bitYf, fk] : {std::tuple{"jxc_cg_yy", rk, 0, -100.0}, std::tuple{"jxc_xs_ss", ck, 1, -50.0}}) {
        const QString before = stored(c);
        const QString got = refusal([&] {
            db::Transaction t(c);
            const QString dh = c.call(QString::fromLatin1(base) + "_zhu_dh", {1, kJanuary, 1, 1, ""}).value(0).toString();
            c.call(QString::fromLatin1(base) + "_save", {dh, doc, 0, fk, 1, 1, "m", kJanuary, "202601", 1, "fp", "zy", 1, 1, bitYf, "x"});
            t.commit();
        });
        QCOMPARE(got, QStringLiteral("引用单据%1的本次金额和折扣不能为负数，请重新录入。").arg(doc));
        QCOMPARE(stored(c), before);
    }
    const QString money = QStringLiteral("金额必须大于0，请重新输入！");
    struct Case
    {
        QString what;
        QString header;
        QString dh;
        QString sql;   // one bound value: dh
        QString text;
    };
    const QList<Case> cases{
        {"应付冲款 -100 on a receipt of 1328.20", "jxc_cg_yy_zhu", settlement("jxc_cg_yy", rk, 0),
         "update jxc_cg_yy_mx set fk_je = -100 where dh = ?", QStringLiteral("引用单据%1的本次金额和折扣不能为负数，请重新录入。").arg(rk)},
        {"预收冲应收 -50 on a shipment of 793.55", "jxc_xs_ss_zhu", settlement("jxc_xs_ss", ck, 1),
         "update jxc_xs_ss_mx set fk_je = -50 where dh = ?", QStringLiteral("引用单据%1的本次金额和折扣不能为负数，请重新录入。").arg(ck)},
        {"应付冲款 nothing settled", "jxc_cg_yy_zhu", settlement("jxc_cg_yy", rk, 0), "update jxc_cg_yy_mx set fk_je = 0, zk_je = 0 where dh = ?",
         QStringLiteral("引用单据%1的本次金额和折扣不能都为0，请重新录入。").arg(rk)},
        {"采购入库 quantity -1", "jxc_cg_rk_zhu", make_document(c, "jxc_cg_rk", {Line{}}, kJanuary), "update jxc_cg_rk_mx set h_sl = -1 where dh = ?",
         kQtyPositive},
        {"销售出库 price -1", "jxc_xs_ck_zhu", make_document(c, "jxc_xs_ck", {Line{}}, kJanuary), "update jxc_xs_ck_mx set h_dj = -1 where dh = ?",
         kPrice},
        {"盘点 book quantity -1", "jxc_kc_pd_zhu", make_document(c, "jxc_kc_pd", {Line{"G1", 1, 5, 1, 1, 2, 1, {}, {}, 500}}, kJanuary),
         "update jxc_kc_pd_mx set kc_sl = -1 where dh = ?", kCounted},
        {"预收款 -5", "jxc_xs_ys_zhu",
         cashDocument("jxc_xs_ys_zhu_dh", [&](const QString &dh) { c.call("jxc_xs_ys_save", {dh, kJanuary, "202601", 1, "预收", 5.0, 1, 1}); }),
         "update jxc_xs_ys_zhu set je = -5 where dh = ?", money},
        {"银行存取款 0", "a_bank_zhu",
         cashDocument("a_bank_zhu_dh", [&](const QString &dh) { c.call("a_bank_save", {dh, kJanuary, "fp", "存现", 5.0, set.addBank(), 1, 1, 1}); }),
         "update a_bank_zhu set je = 0 where dh = ?", money},
        // Written by a statement: infinite on the embedded engine, not a number on the server (whose amount
        // columns cannot hold infinity).
        {"采购入库 amount no finite number", "jxc_cg_rk_zhu", make_document(c, "jxc_cg_rk", {Line{}}, kJanuary),
         c.engine().kind() == db::ServerAddress::Kind::Postgres ? "update jxc_cg_rk_mx set h_je = 'NaN' where dh = ?"
                                                               : "update jxc_cg_rk_mx set h_je = 9e999 where dh = ?",
         kNumber},
        {"其他收入 line -1", "a_qtsr_zhu",
         cashDocument("A_qtsr_zhu_dh",
                      [&](const QString &dh) { c.call("a_qtsr_save", {dh, income, 5.0, 1, 1, "a", "fp", "zy", 1, 1, "其他收入"}); }),
         "update a_qtsr_mx set je = -1 where dh = ?", money},
    };
    for (const Case &k : cases) {
        c.execute(k.sql, {k.dh});
        const QString before = stored(c);
        const QString got = refusal([&] { c.call(k.header + "_en", {k.dh, 1, kJanuary, 0}); });
        QVERIFY2(got == k.text, qPrintable(QStringLiteral("%1: %2").arg(k.what, got)));
        QVERIFY2(stored(c) == before, qPrintable(QStringLiteral("%1: something was stored").arg(k.what)));
    }
    // What the receipt and the shipment owe, and the cash account, by our own statements.
    QCOMPARE(c.scalar("select ws_je from vjxc_cg_rkth_zhu where dh = ?", {rk}).toDouble(), 1328.20);
    QCOMPARE(c.scalar("select ws_je from vjxc_xs_ckth_zhu where dh = ?", {ck}).toDouble(), 793.55);
    QCOMPARE(c.scalar("select je from zl_zhanghu where autoid = 1").toDouble(), cash);
    QVERIFY(!c.hasRows("select 1 from jxc_cg_yy_zhu where bit_en = 1"));
    QVERIFY(!c.hasRows("select 1 from jxc_xs_ss_zhu where bit_en = 1"));
    verify_ledger(c);
}

QTEST_GUILESS_MAIN(TestDocumentGuards)
#include "tst_document_guards.moc"
