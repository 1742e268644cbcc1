#include "database/procedures/ProcSupport.h"

#include "database/Engine.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace accountdb {

QString Args::text(int i) const
{
    if (i < 0 || i >= m_a.size() || m_a.at(i).isNull())
        return QString();
    return m_a.at(i).toString();
}

double Args::anyNum(int i) const
{
    if (i < 0 || i >= m_a.size() || m_a.at(i).isNull())
        return 0;
    const QVariant &v = m_a.at(i);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() != QMetaType::QString)
        return v.toDouble();
    const QStringView t = QStringView(*static_cast<const QString *>(v.constData())).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok)
        d = QLocale::system().toDouble(t, &ok);
    if (!ok)
        refuse(QStringLiteral("数值格式不正确：%1").arg(t));
    return d;
}

double Args::num(int i) const
{
    // Infinity and not-a-number are no amounts: stored, they would make
    // every later sum of the column one of them.
    const double d = anyNum(i);
    if (!std::isfinite(d))
        refuse(QStringLiteral("数值格式不正确：%1").arg(text(i)));
    return d;
}

bool Args::flag(int i) const
{
    if (i < 0 || i >= m_a.size())
        return false;
    const QVariant &v = m_a.at(i);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") || t == QLatin1String("yes");
}

bool is_money_column(const QString &column)
{
    static const QSet<QString> names{QStringLiteral("je"),     QStringLiteral("h_je"),      QStringLiteral("t_je"),    QStringLiteral("zk_je"),
                                     QStringLiteral("ht_je"),  QStringLiteral("fy_je"),     QStringLiteral("ys_je"),   QStringLiteral("ss_je"),
                                     QStringLiteral("ws_je"),  QStringLiteral("dhzk_je"),   QStringLiteral("fk_je"),   QStringLiteral("kc_je"),
                                     QStringLiteral("qc_je"),  QStringLiteral("shifukuan"), QStringLiteral("zhaoling"), QStringLiteral("d_je"),
                                     QStringLiteral("j_je"),   QStringLiteral("y_gz")};
    return names.contains(column);
}

void refuse(const QString &message)
{
    throw db::ProcedureError(message);
}

QVariant null_int()
{
    return QVariant(QMetaType::fromType<int>());
}

QVariant id_or_null(int id)
{
    return id == 0 ? null_int() : QVariant(id);
}

QString now_text(db::Connection &c)
{
    return c.scalar(QStringLiteral("select getdate()")).toString();
}

QString for_update(db::Connection &c)
{
    return c.engine().forUpdate();
}

static QString read_period_start(db::Connection &c);

// The open period is read once per unit of work (numbering, the first line
// and the approval of a document all ask): kept with the unit as the payload
// of deferred work that does nothing.
QString period_start(db::Connection &c)
{
    static const QString kept = QStringLiteral("period-start");
    if (c.transactionDepth() > 0) {
        const QVariant v = c.deferredPayload(kept);
        if (v.isValid())
            return v.toString();
    }
    const QString start = read_period_start(c);
    if (c.transactionDepth() > 0)
        c.deferUntilCommit(kept, [] {}, start);
    return start;
}

static QString read_period_start(db::Connection &c)
{
    int y = 0, m = 0;
    c.forEachRow(QStringLiteral("select nian, yue from csys_qijian where bit_en = 1"), {}, [&](const db::Row &q) {
        y = q.value(0).toInt();
        m = q.value(1).toInt();
    });
    if (y == 0) {
        const QString now = now_text(c);
        y = now.left(4).toInt();
        m = now.mid(5, 2).toInt();
    }
    return QStringLiteral("%1-%2-01").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

bool before_period(db::Connection &c, const QString &rq)
{
    const QString when = rq.trimmed();
    if (when.size() < 7)
        return false;   // no date: the caller's own default (today) applies
    return when.left(7) < period_start(c).left(7);
}

void refuse_before_period(db::Connection &c, const QString &rq, const QString &message)
{
    if (before_period(c, rq))
        refuse(message);
}

QString before_period_save() { return QStringLiteral("本数据小于当前会计期间，无法保存。"); }
QString before_period_approve() { return QStringLiteral("本数据小于当前会计期间，无法审核。"); }
QString before_period_unapprove() { return QStringLiteral("本数据小于当前会计期间，无法反审核。"); }
QString before_period_delete() { return QStringLiteral("本数据小于当前会计期间，无法删除。"); }

static const DocGuards *find_guards(const QString &header);

const DocGuards &guards_of(const QString &header)
{
    if (const DocGuards *g = find_guards(header))
        return *g;
    throw db::ProcedureError(QStringLiteral("没有单据类型 %1 的校验规则。").arg(header));
}

static const DocGuards *find_guards(const QString &header)
{
    using Q = DocGuards::Quantity;
    using S = DocGuards::Source;
    using W = DocGuards::Warehouse;
    using A = DocGuards::Amount;
    // Every document kind and the guards its procedures apply. Orders and
    // quotations may carry lines without a quantity (not below 0, though).
    // Opening stock is the state before the first period: its date is not
    // checked.
    static const DocGuards table[] = {
        // header             quantity        price  period source      warehouse      amount
        {"jxc_cg_yd_zhu",     Q::NotNegative, true,  true,  S::None,    W::Lines,       A::None},     // 采购订单
        {"jxc_cg_rk_zhu",     Q::Positive,    true,  true,  S::None,    W::Lines,       A::None},     // 采购入库
        {"jxc_cg_th_zhu",     Q::Positive,    true,  true,  S::Return,  W::Lines,       A::None},     // 采购退货
        {"jxc_xs_bj_zhu",     Q::NotNegative, true,  true,  S::None,    W::Lines,       A::None},     // 销售报价
        {"jxc_xs_yd_zhu",     Q::NotNegative, true,  true,  S::None,    W::Lines,       A::None},     // 销售订单
        {"jxc_xs_ck_zhu",     Q::Positive,    true,  true,  S::None,    W::Lines,       A::None},     // 销售出库
        {"jxc_xs_th_zhu",     Q::Positive,    true,  true,  S::Return,  W::Lines,       A::None},     // 销售退货
        {"jxc_kc_db_zhu",     Q::Positive,    true,  true,  S::None,    W::Transfer,    A::None},     // 调拨
        {"jxc_kc_pd_zhu",     Q::Counted,     true,  true,  S::None,    W::Lines,       A::None},     // 盘点
        {"jxc_kucun_csh",     Q::Positive,    true,  false, S::None,    W::None,        A::None},     // 存货初始化
        {"jxc_cg_yy_zhu",     Q::None,        false, true,  S::Settled, W::None,        A::Settled},  // 应付冲款
        {"jxc_xs_ss_zhu",     Q::None,        false, true,  S::Settled, W::None,        A::Settled},  // 应收冲款
        {"jxc_cg_yf_zhu",     Q::None,        false, true,  S::None,    W::None,        A::Positive}, // 预付款
        {"jxc_xs_ys_zhu",     Q::None,        false, true,  S::None,    W::None,        A::Positive}, // 预收款
        {"a_bank_zhu",        Q::None,        false, true,  S::None,    W::None,        A::Positive}, // 银行存取款
        {"a_qtsr_zhu",        Q::None,        false, true,  S::None,    W::None,        A::Positive}, // 其他收入
        {"a_fykz_zhu",        Q::None,        false, true,  S::None,    W::None,        A::Positive}, // 费用开支
    };
    for (const DocGuards &g : table)
        if (header == QLatin1String(g.header))
            return &g;
    return nullptr;
}

QList<TypedNumber> typed_numbers(const QString &header)
{
    using N = TypedNumber::Sign;
    QList<TypedNumber> out;
    const DocGuards *found = find_guards(header);
    if (!found)
        return out;
    const DocGuards &g = *found;
    switch (g.quantity) {
    case DocGuards::Quantity::Positive:
        out << TypedNumber{"jy_h_sl", kQuantityScale, N::Positive} << TypedNumber{"h_sl", kQuantityScale, N::Positive};
        break;
    case DocGuards::Quantity::NotNegative:
        out << TypedNumber{"jy_h_sl", kQuantityScale, N::NotNegative} << TypedNumber{"h_sl", kQuantityScale, N::NotNegative};
        break;
    case DocGuards::Quantity::Counted:
        // The difference h_sl of a stock-taking may be below 0.
        out << TypedNumber{"kc_sl", kQuantityScale, N::NotNegative} << TypedNumber{"pd_sl", kQuantityScale, N::NotNegative};
        break;
    case DocGuards::Quantity::None:
        break;
    }
    if (g.price) {
        for (const char *f : {"jy_h_dj", "h_dj", "h_dj_zl", "zk_dj", "t_dj", "zk_bl", "t_lv"})
            out << TypedNumber{f, kQuantityScale, N::NotNegative};
        out << TypedNumber{"jy_h_bv", kQuantityScale, N::Positive};
        // A stock-taking's amount is its difference: below 0 for a deficit.
        for (const char *f : {"h_je", "t_je", "ht_je"}) {
            if (g.quantity != DocGuards::Quantity::Counted || qstrcmp(f, "h_je") != 0)
                out << TypedNumber{f, kMoneyScale, N::NotNegative};
        }
    }
    switch (g.amount) {
    case DocGuards::Amount::Settled:
        out << TypedNumber{"fk_je", kMoneyScale, N::OfDocument} << TypedNumber{"zk_je", kMoneyScale, N::OfDocument};
        break;
    case DocGuards::Amount::Positive:
        out << TypedNumber{"je", kMoneyScale, N::Positive};
        break;
    case DocGuards::Amount::None:
        break;
    }
    return out;
}

QString quantity_refusal(DocGuards::Quantity rule)
{
    switch (rule) {
    case DocGuards::Quantity::Positive:
        return QStringLiteral("存在数量小于或等于0的货品，请重新录入。");
    case DocGuards::Quantity::NotNegative:
        return QStringLiteral("存在数量小于0的货品，请重新录入。");
    case DocGuards::Quantity::Counted:
        return QStringLiteral("账面数量和盘点数量不能小于0，请重新录入。");
    case DocGuards::Quantity::None:
        break;
    }
    return QString();
}

// The decimals a typed number carries, counted exactly: those of its text
// when it is written as plain decimals (trailing zeros do not count), else
// those of the decimal its value stands for (its shortest text, Decimal.h),
// so that no excess is ever taken for a rounding of the binary form.
static bool more_decimals_than(const QString &text, double v, int decimals)
{
    // Plain decimals: an optional sign, digits, an optional point and digits.
    qsizetype i = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = -1, end = text.size();
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('.') && point < 0)
            point = i;
        else if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return round_decimal(v, decimals) != v;
    }
    if (point < 0)
        return false;
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return end - point - 1 > decimals;
}

double typed_number(const Args &a, int i, int decimals, const QString &name)
{
    if (i >= a.size())
        return 0;
    const QString text = a.text(i).trimmed();
    double v = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            refuse(QStringLiteral("%1只能输入数字，请重新输入！").arg(name));
    }
    if (more_decimals_than(text, v, decimals))
        refuse(decimals == 0 ? QStringLiteral("%1只能输入整数，请重新输入！").arg(name)
                             : QStringLiteral("%1最多保留%2位小数，请重新输入！").arg(name).arg(decimals));
    return round_decimal(v, decimals);
}

QString number_refusal() { return QStringLiteral("存在数量、单价或金额不是有效数字的货品，请重新录入。"); }

QString positive_refusal(const QString &name) { return QStringLiteral("%1必须大于0，请重新输入！").arg(name); }

QString price_refusal() { return QStringLiteral("存在单价或金额小于0的货品，请重新录入。"); }

QString next_number(db::Connection &c, const QString &prefix, const QString &rq, const QString &headerTable)
{
    const QString taken = QStringLiteral("select 1 from %1 where dh = ?").arg(headerTable);
    return next_number(c, prefix, rq, [&](const QString &dh) { return !c.hasRows(taken, {dh}); });
}

QString next_number(db::Connection &c, const QString &prefix, const QString &rq, const std::function<bool(const QString &)> &claim)
{
    static const QRegularExpression dateRe(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    QString day;
    auto m = dateRe.match(rq.trimmed());
    if (m.hasMatch())
        day = m.captured(1) + m.captured(2).rightJustified(2, QLatin1Char('0')) + m.captured(3).rightJustified(2, QLatin1Char('0'));
    else
        day = now_text(c).left(10).remove(QLatin1Char('-'));

    // On the server engine the counter is raised by a statement of its own
    // on a second connection, committed at once, so the counter row is not
    // held while the caller's unit of work goes on (a number taken by a unit
    // that is then rolled back is not used again: a gap). On the embedded
    // engine writers take turns anyway and the counter is part of the unit.
    const bool apart = c.engine().kind() == db::ServerAddress::Kind::Postgres && c.transactionDepth() > 0;
    db::Connection &counter = apart ? c.sideConnection() : c;
    for (;;) {
        const int n = counter
                          .scalar(QStringLiteral("insert into sys_dh(prefix, ymd, last_no) values (?, ?, 1) on conflict (prefix, ymd) "
                                                 "do update set last_no = sys_dh.last_no + 1 returning last_no"),
                                  {prefix, day})
                          .toInt();
        const QString dh = prefix + day + QString::number(n).rightJustified(4, QLatin1Char('0'));
        // A restored or hand-edited set may already hold the number.
        if (claim(dh))
            return dh;
    }
}

} // namespace accountdb
