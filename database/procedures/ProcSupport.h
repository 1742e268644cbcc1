#pragma once

#include "database/Connection.h"
#include "database/DbError.h"

#include "common/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

// Small helpers shared by the account set's procedures.
namespace accountdb {

// Positional arguments as the programs send them: texts, numbers as text or
// as numbers, an empty value standing for 0.
class Args
{
public:
    explicit Args(const QVariantList &a) : m_a(a) {}
    QString text(int i) const;
    double num(int i) const;          // refuses a text that is no number, and an infinite or not-a-number value
    double anyNum(int i) const;       // the same, infinity and not-a-number let through (for a refusal of the caller's)
    double money(int i) const { return round_money(num(i)); }          // to the cent
    double quantity(int i) const { return round_quantity(num(i)); }    // to four decimals
    int id(int i) const { return int(num(i)); }
    bool flag(int i) const;           // "1", "true", "-1", true ...
    int size() const { return int(m_a.size()); }

private:
    QVariantList m_a;
};

[[noreturn]] void refuse(const QString &message);

// A typed NULL for an integer column.
QVariant null_int();
// 0 stands for "none" in the references the programs send.
QVariant id_or_null(int id);

QString now_text(db::Connection &c);            // the database clock
QString for_update(db::Connection &c);          // " for update" on PostgreSQL

// The months before the current accounting period (the open csys_qijian
// row, else the database clock's month) are closed: a document dated in one
// is neither written, approved nor unapproved. refuse_before_period refuses
// with message when rq (yyyy-MM-dd...) lies in such a month.
bool before_period(db::Connection &c, const QString &rq);
// The first day of the current accounting period, "yyyy-MM-01".
QString period_start(db::Connection &c);
void refuse_before_period(db::Connection &c, const QString &rq, const QString &message);
// The texts of the three refusals.
QString before_period_save();        // 本数据小于当前会计期间，无法保存。
QString before_period_approve();     // 本数据小于当前会计期间，无法审核。
QString before_period_unapprove();   // 本数据小于当前会计期间，无法反审核。
QString before_period_delete();      // 本数据小于当前会计期间，无法删除。

// The guards every document kind gets from its procedures, one row per kind
// (the table is in ProcSupport.cpp and database/procedures/README.md).
struct DocGuards
{
    enum class Quantity { None, Positive, NotNegative, Counted };
    enum class Source { None, Return, Settled };
    enum class Warehouse { None, Lines, Transfer };
    // The typed amounts of the money documents.
    enum class Amount { None, Settled, Positive };

    const char *header;        // header table (jxc_cg_rk_zhu; jxc_kucun_csh for opening stock)
    Quantity quantity;         // Positive: h_sl > 0; NotNegative: h_sl >= 0; Counted: kc_sl, pd_sl >= 0
    bool price;                // unit prices (and, but for stock-taking, the line amount) >= 0
    bool period;               // save, approval, unapproval and deletion refused before the period
    Source source;             // Return: old_dh an approved receipt / shipment; Settled: yw_dh an approved document
    Warehouse warehouse;       // the lines' warehouses (a transfer's both) belong to the document's outlet
    // Settled: a settlement line's payment and discount carry the sign of the
    // document it settles (a receipt or shipment positive, a return
    // negative), not both 0; Positive: the document's amount (a
    // prepayment's, a bank transfer's, an income or expense line's) above 0.
    // Both kept at the save and again at the approval.
    Amount amount;
};
// The row of a header table; every kind has one (a missing one is a fault of the table).
const DocGuards &guards_of(const QString &header);

// A number a clerk types into a document of a kind, as its cells take it
// (and, for quantities and amounts, the procedures again): derived from the
// kind's guard row, so the editors and the procedures keep one rule.
struct TypedNumber
{
    // OfDocument: the sign of what the line's document owes (a settlement
    // line: a receipt or shipment positive, a return negative).
    enum class Sign { Any, NotNegative, Positive, OfDocument };
    const char *field;   // the line's (or the header's) column
    int decimals;        // kept, never rounded away
    Sign sign;
};
// Nothing for a table that is no document kind's header.
QList<TypedNumber> typed_numbers(const QString &header);

// The refusals of the line guards.
QString quantity_refusal(DocGuards::Quantity rule);  // 存在数量小于或等于0的货品，请重新录入。 ...
QString price_refusal();                             // 存在单价或金额小于0的货品，请重新录入。
QString number_refusal();                            // 存在数量、单价或金额不是有效数字的货品，请重新录入。
// A number typed into a document (argument i): a text that is no finite
// number, or a value with more than `decimals` decimals, is refused with a
// message naming it `name`, in the words the cells use; never rounded.
double typed_number(const Args &a, int i, int decimals, const QString &name);
// The refusal of a typed amount that must be above 0.
QString positive_refusal(const QString &name);   // 金额必须大于0，请重新输入！

// Values near zero are zero (quantities are floating point).
inline bool is_zero(double v) { return v > -1e-9 && v < 1e-9; }

// Amount columns (numeric(18,2) in the schema) by name; every other numeric
// column of a document line keeps four decimals.
bool is_money_column(const QString &column);
// v rounded to the scale its column keeps, as the database stores it.
inline double round_for_column(const QString &column, double v)
{
    return is_money_column(column) ? round_money(v) : round_quantity(v);
}

// Next document number "<prefix><yyyyMMdd><0001>" for the day of rq: unique
// under concurrency (counter row sys_dh raised in one statement) and never
// one that the table already holds. On PostgreSQL the counter commits at
// once on the connection's side connection (see next_number in the .cpp).
QString next_number(db::Connection &c, const QString &prefix, const QString &rq, const QString &headerTable);
// The same, where claim(dh) stores the caller's row under the number and
// returns false when the table already holds it (one statement instead of a
// look-up and an insert, e.g. an insert with "on conflict (dh) do nothing").
QString next_number(db::Connection &c, const QString &prefix, const QString &rq, const std::function<bool(const QString &)> &claim);

} // namespace accountdb
