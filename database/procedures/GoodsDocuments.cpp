#include "database/procedures/GoodsDocuments.h"

#include "database/Procedures.h"
#include "database/procedures/ProcSupport.h"
#include "database/procedures/StockLedger.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace accountdb {

namespace {

const QString kClosed = QStringLiteral("本数据已经结帐，如要操作请进行反结帐。");
const QString kApproved = QStringLiteral("已审核单据,不能修改,请反审核后再修改！");
const QString kApprovedDelete = QStringLiteral("已审核单据,无法删除,请反审核后再删除！");
const QString kSold = QStringLiteral("本数据已经被销售，无法反审核。");

const QSet<QString> &text_parameters()
{
    static const QSet<QString> s{QStringLiteral("dh"),      QStringLiteral("h_memo"), QStringLiteral("h_pihao"), QStringLiteral("h_scrq"),
                                 QStringLiteral("h_yxrq"),  QStringLiteral("bit_zp"), QStringLiteral("rq"),      QStringLiteral("lxr"),
                                 QStringLiteral("tel"),     QStringLiteral("fp_no"),  QStringLiteral("fk_rq"),   QStringLiteral("zhaiyao"),
                                 QStringLiteral("yw_kind"), QStringLiteral("old_dh"), QStringLiteral("jh_dz"),   QStringLiteral("jh_rq")};
    return s;
}

const QSet<QString> &id_parameters()
{
    static const QSet<QString> s{QStringLiteral("ckid"), QStringLiteral("hid"),   QStringLiteral("hkid"), QStringLiteral("jy_hjid"),
                                 QStringLiteral("hjid"), QStringLiteral("bmid"),  QStringLiteral("sellid"), QStringLiteral("kid"),
                                 QStringLiteral("tid"),  QStringLiteral("ckid_m"), QStringLiteral("hkid_m")};
    return s;
}

const QSet<QString> &header_parameters()
{
    static const QSet<QString> s{QStringLiteral("rq"),    QStringLiteral("kid"),   QStringLiteral("lxr"),     QStringLiteral("tel"),
                                 QStringLiteral("fp_no"), QStringLiteral("fk_rq"), QStringLiteral("jh_dz"),   QStringLiteral("jh_rq"),
                                 QStringLiteral("zhaiyao"), QStringLiteral("yw_kind"), QStringLiteral("tid")};
    return s;
}

QString column_of(const QString &parameter)
{
    return parameter == QLatin1String("hjid") ? QStringLiteral("jy_hjid") : parameter;
}

struct HeaderState
{
    bool found = false;
    int bitEn = 0;
    int bitJz = 0;
    int kid = 0;
    int wid = 0;
    QString rq;
};

HeaderState lock_header(db::Connection &c, const DocType &t, const QString &dh)
{
    HeaderState h;
    c.forEachRow(QStringLiteral("select bit_en, bit_jz, kid, wid, rq from %1 where dh = ?").arg(t.header()) + for_update(c), {dh},
                 [&](const db::Row &q) {
                     h.found = true;
                     h.bitEn = q.value(0).toInt();
                     h.bitJz = q.value(1).toInt();
                     h.kid = q.value(2).toInt();
                     h.wid = q.value(3).toInt();
                     h.rq = q.value(4).toString();
                 });
    return h;
}

HeaderState existing_header(db::Connection &c, const DocType &t, const QString &dh)
{
    const HeaderState h = lock_header(c, t, dh);
    if (!h.found)
        refuse(QStringLiteral("单据不存在：%1").arg(dh));
    if (h.bitJz == 1)
        refuse(kClosed);
    return h;
}

// Statement texts per type, built once. Connections of several threads (the
// server benchmark's clients) share the cache: it is guarded, and its entries
// never move once stored.
// How a line save's parameter becomes its column's value (parameter_value).
enum class ParamKind : char { Text, DateText, FlagText, Id, Ratio, Money, Quantity };

// The prices and amounts of a line that are not below 0 (a gift at 0 is taken).
constexpr const char *kPricedParameters[] = {"h_dj", "jy_h_dj", "h_dj_zl", "zk_dj", "t_dj", "h_je", "t_je", "ht_je"};

struct SaveStatements
{
    QStringList parameters;
    QVector<ParamKind> kinds;   // per parameter
    QVector<int> headerIdx, lineIdx;
    QString updateHeader, updateAndApprove, insertLine, lineMarks;   // insertLine: "insert into ... values ", lineMarks: "(?, ...)"
    // Approval's reads of stored lines that break the kind's quantity and
    // price guards (empty: the kind has none).
    QString storedQuantityRefused, storedPriceRefused;
    bool picinoColumn = false;   // the line insert's last value is picino
    std::unordered_map<std::string, int> at;   // parameter -> its place, for the checks of every line
    int index(const char *parameter) const
    {
        const auto it = at.find(parameter);
        return it == at.end() ? -1 : it->second;
    }
};

const SaveStatements &save_statements(const DocType &t)
{
    static QMutex guard;
    static std::map<QString, SaveStatements> cache;
    QMutexLocker lock(&guard);
    auto it = cache.find(t.base);
    if (it != cache.end())
        return it->second;
    SaveStatements s;
    s.parameters = save_parameters(t.layout);
    for (int i = 0; i < s.parameters.size(); ++i)
        s.at.emplace(s.parameters.at(i).toStdString(), i);
    for (const QString &p : std::as_const(s.parameters)) {
        ParamKind k = is_money_column(column_of(p)) ? ParamKind::Money : ParamKind::Quantity;
        if (text_parameters().contains(p))
            k = p == QLatin1String("h_scrq") || p == QLatin1String("h_yxrq") ? ParamKind::DateText
                : p == QLatin1String("bit_zp")                               ? ParamKind::FlagText
                                                                             : ParamKind::Text;
        else if (id_parameters().contains(p))
            k = ParamKind::Id;
        else if (p == QLatin1String("jy_h_bv"))
            k = ParamKind::Ratio;
        s.kinds.append(k);
    }
    QStringList headerSets, lineCols, marks;
    for (int i = 1; i < s.parameters.size(); ++i) {
        const QString &p = s.parameters.at(i);
        if (header_parameters().contains(p)) {
            if (p == QLatin1String("rq"))
                continue;   // kept from numbering unless sent (below)
            s.headerIdx.append(i);
            headerSets << p + QLatin1String(" = ?");
        } else {
            s.lineIdx.append(i);
            lineCols << column_of(p);
            marks << QStringLiteral("?");
        }
    }
    // The header fields the lines carry and the totals of the lines, in one statement.
    const QString update = QStringLiteral("update %1 set %2, rq = coalesce(?, rq), h_je = S.h, t_je = S.t, zk_je = S.z, ys_je = S.y, "
                                          "ws_je = S.y - ss_je - dhzk_je%4 "
                                          "from (select round(coalesce(sum(h_je), 0), 2) as h, round(coalesce(sum(t_je), 0), 2) as t, "
                                          "round(coalesce(sum(zk_je), 0), 2) as z, round(coalesce(sum(ht_je), 0), 2) as y from %3 where dh = ?) S "
                                          "where %1.dh = ?%5")
                               .arg(t.header(), headerSets.join(QLatin1String(", ")), t.lines());
    s.updateHeader = update.arg(QString(), QString());
    // The same, with the approval marks of approve_document (binds: the
    // header ones with the approver before the two numbers).
    s.updateAndApprove = update.arg(QStringLiteral(", bit_en = 1, shid = ?, shrq = getdate()"),
                                    QStringLiteral(" and bit_en = 0 and bit_jz = 0 returning kid, wid, rq"));
    // A document that makes a batch a line goes in with its lines' batch
    // numbers when it is approved in the unit of work that saved them
    // (number_queued_lines): the column is sent, empty until then.
    s.picinoColumn = t.stock == DocType::Stock::In;
    if (s.picinoColumn) {
        lineCols << QStringLiteral("picino");
        marks << QStringLiteral("?");
    }
    s.insertLine = QStringLiteral("insert into %1(dh, %2) values ").arg(t.lines(), lineCols.join(QLatin1String(", ")));
    // The line guards of refuse_unguarded_line, as conditions on the stored lines.
    const DocGuards &g = guards_of(t.header());
    auto column = [&](const char *p) { return s.index(p) > 0 ? QStringLiteral("coalesce(%1, 0)").arg(column_of(QLatin1String(p))) : QString(); };
    QStringList quantity, price;
    switch (g.quantity) {
    case DocGuards::Quantity::Positive:
        quantity << column("h_sl") + QStringLiteral(" <= 0");
        break;
    case DocGuards::Quantity::NotNegative:
        quantity << column("h_sl") + QStringLiteral(" < 0");
        break;
    case DocGuards::Quantity::Counted:
        quantity << column("kc_sl") + QStringLiteral(" < 0") << column("pd_sl") + QStringLiteral(" < 0");
        break;
    case DocGuards::Quantity::None:
        break;
    }
    if (g.price) {
        for (const char *p : kPricedParameters) {
            if (!(t.layout == DocType::Layout::Count && qstrcmp(p, "h_je") == 0) && !column(p).isEmpty())
                price << column(p) + QStringLiteral(" < 0");
        }
    }
    auto refused = [&](const QStringList &conditions) {
        return conditions.isEmpty() ? QString()
                                    : QStringLiteral("select 1 from %1 where dh = ? and (%2)").arg(t.lines(), conditions.join(QLatin1String(" or ")));
    };
    s.storedQuantityRefused = refused(quantity);
    s.storedPriceRefused = refused(price);
    s.lineMarks = QStringLiteral("(?, %1)").arg(marks.join(QLatin1String(", ")));
    return cache.emplace(t.base, std::move(s)).first->second;
}

// A number of a line: no number of it is infinite or not a number (the line
// arithmetic of a workstation can make one), the stock would be worth it.
double line_number(const Args &a, int i)
{
    const double v = a.anyNum(i);
    if (!std::isfinite(v))
        refuse(number_refusal());
    return v;
}

QVariant parameter_value(const Args &a, ParamKind kind, int i)
{
    switch (kind) {
    case ParamKind::Text:
    case ParamKind::DateText:
    case ParamKind::FlagText: {
        const QString v = a.text(i);
        if (v.isEmpty() && kind != ParamKind::Text)
            return kind == ParamKind::DateText ? QStringLiteral("2000-01-01") : QStringLiteral("0");
        return v;
    }
    case ParamKind::Id:
        return id_or_null(a.id(i));
    case ParamKind::Ratio:
        if (a.text(i).trimmed().isEmpty())
            return 1.0;
        return round_quantity(line_number(a, i));
    case ParamKind::Money:
        return round_money(line_number(a, i));
    case ParamKind::Quantity:
        break;
    }
    return round_quantity(line_number(a, i));
}

// Key of a document's header update put off to the end of the unit of work.
QString pending_header(const DocType &t, const QString &dh)
{
    return QStringLiteral("header:%1:%2").arg(t.header(), dh);
}

// Key that marks a header numbered (inserted, so held and open) in the
// current unit of work; nothing runs for it at the commit.
QString created_header(const DocType &t, const QString &dh)
{
    return QStringLiteral("created:%1:%2").arg(t.header(), dh);
}

// Key counting the lines of a document saved in the current unit of work
// (its payload); nothing runs for it at the commit.
QString saved_lines(const DocType &t, const QString &dh)
{
    return QStringLiteral("lines:%1:%2").arg(t.lines(), dh);
}

// The document type a return names in its lines' old_dh (purchase returns
// name receipts, sales returns shipments), and the return type that names a
// source type; empty for other types.
QString source_of_return(const DocType &t)
{
    if (t.sign > 0 || t.layout != DocType::Layout::Full)
        return QString();
    return t.side == DocType::Side::Payable ? QStringLiteral("jxc_cg_rk") : QStringLiteral("jxc_xs_ck");
}

QString return_of_source(const DocType &t)
{
    if (t.sign < 0 || t.layout != DocType::Layout::Full)
        return QString();
    if (t.base == QLatin1String("jxc_cg_rk"))
        return QStringLiteral("jxc_cg_th");
    if (t.base == QLatin1String("jxc_xs_ck"))
        return QStringLiteral("jxc_xs_th");
    return QString();
}

// A return names only an approved source document. A source already
// checked in this unit of work is not read again (`verb`: 保存 or 审核).
void refuse_unapproved_source(db::Connection &c, const DocType &t, const QString &dh, const QString &oldDh, const QString &verb)
{
    const QString source = source_of_return(t);
    if (source.isEmpty() || oldDh.isEmpty())
        return;
    const QString seen = QStringLiteral("source:%1:%2:%3:%4").arg(t.base, dh, oldDh, verb);
    if (c.hasDeferred(seen))
        return;
    int found = 0, bitEn = 0;
    const db::Connection::KeepQueued keep(c);   // a read of another document: the lines queued so far stay queued
    c.forEachRow(QStringLiteral("select bit_en from %1_zhu where dh = ?").arg(source), {oldDh}, [&](const db::Row &q) {
        found = 1;
        bitEn = q.value(0).toInt();
    });
    const QString kind = source == QLatin1String("jxc_cg_rk") ? QStringLiteral("入库单") : QStringLiteral("出库单");
    if (!found)
        refuse(QStringLiteral("退货引用的原%1%2不存在，无法%3，请重新选择原单。").arg(kind, oldDh, verb));
    if (bitEn != 1)
        refuse(QStringLiteral("退货引用的原%1%2尚未审核，无法%3，请先审核原单。").arg(kind, oldDh, verb));
    c.deferUntilCommit(seen, [] {});
}

// A source document stays as it is while an approved return names it. The
// headers of all returns that name it are share-locked on the server (their
// approval marks them first, then reads the source): a return approved
// meanwhile is seen approved, and one approved later waits for this unit and
// then finds the source unapproved.
void refuse_returned_source(db::Connection &c, const DocType &t, const QString &dh)
{
    const QString ret = return_of_source(t);
    if (ret.isEmpty())
        return;
    const QString lock = for_update(c).isEmpty() ? QString() : QStringLiteral(" for share of Z");
    QString returnDh;
    c.forEachRow(QStringLiteral("select Z.dh, Z.bit_en from %1_mx M join %1_zhu Z on Z.dh = M.dh where M.old_dh = ? order by Z.dh").arg(ret) + lock,
                 {dh}, [&](const db::Row &q) {
                     if (returnDh.isEmpty() && q.value(1).toInt() == 1)
                         returnDh = q.value(0).toString();
                 });
    if (!returnDh.isEmpty())
        refuse(QStringLiteral("本数据已被已审核的退货单%1引用，请反审核该退货单后才能操作。").arg(returnDh));
}

// The line guards of the kind's row in the guard table (ProcSupport):
// quantities, prices and amounts not below 0, and warehouses of the
// document's own outlet. A warehouse found right for the document in this
// unit of work is not read again.
void refuse_unguarded_line(db::Connection &c, const DocType &t, const Args &a, const SaveStatements &s, const QString &dh)
{
    const DocGuards &g = guards_of(t.header());
    auto value = [&](const char *name) {
        const int i = s.index(name);
        return i < 0 ? 0.0 : line_number(a, i);
    };
    // The quantities a clerk types keep four decimals, never rounded here
    // (the others are the line arithmetic's, rounded to their columns).
    static const std::pair<const char *, QString> typed[] = {
        {"jy_h_sl", QStringLiteral("数量")}, {"kc_sl", QStringLiteral("账面数量")}, {"pd_sl", QStringLiteral("盘点数量")}};
    for (const auto &[name, caption] : typed) {
        if (s.index(name) >= 0)
            typed_number(a, s.index(name), kQuantityScale, caption);
    }
    switch (g.quantity) {
    case DocGuards::Quantity::Positive:
        if (round_quantity(value("h_sl")) <= 0)
            refuse(quantity_refusal(g.quantity));
        break;
    case DocGuards::Quantity::NotNegative:
        if (round_quantity(value("h_sl")) < 0)
            refuse(quantity_refusal(g.quantity));
        break;
    case DocGuards::Quantity::Counted:
        if (round_quantity(value("kc_sl")) < 0 || round_quantity(value("pd_sl")) < 0)
            refuse(quantity_refusal(g.quantity));
        break;
    case DocGuards::Quantity::None:
        break;
    }
    if (g.price) {
        // A stock-taking's amount is its difference: below 0 for a deficit.
        const bool count = t.layout == DocType::Layout::Count;
        for (const char *name : kPricedParameters) {
            if (count && qstrcmp(name, "h_je") == 0)
                continue;
            if (round_quantity(value(name)) < 0)
                refuse(price_refusal());
        }
    }
    if (g.warehouse == DocGuards::Warehouse::None)
        return;
    const bool transfer = g.warehouse == DocGuards::Warehouse::Transfer;
    const QString sql = QStringLiteral("select 1 from zl_ck K join %1 Z on Z.wid = K.wid where Z.dh = ? and K.autoid = ?").arg(t.header());
    auto check = [&](const char *name, const QString &message) {
        const int ckid = int(value(name));
        const QString seen = QStringLiteral("outlet:%1:%2:%3").arg(t.header(), dh).arg(ckid);
        if (c.hasDeferred(seen))
            return;
        // A read of other tables: the document's lines queued so far stay queued.
        const db::Connection::KeepQueued keep(c);
        if (ckid == 0 || !c.hasRows(sql, {dh, ckid}))
            refuse(message);
        c.deferUntilCommit(seen, [] {});
    };
    check("ckid", transfer ? QStringLiteral("调出仓库为空或不正确,请重新选择") : QStringLiteral("仓库为空或不正确,请重新选择"));
    if (transfer)
        check("ckid_m", QStringLiteral("调入仓库为空或不正确,请重新选择"));
}

// One line: the header is checked (and locked) at the first line of the
// document in a unit of work, unless that unit numbered it; the header fields and the totals of the lines
// are written once, just before the unit commits (or when the document is
// approved in the same unit), not once per line.
QVariantList save_line(db::Connection &c, const DocType &t, const QVariantList &args)
{
    const Args a(args);
    const SaveStatements &s = save_statements(t);
    const QString dh = a.text(0).trimmed();
    if (dh.isEmpty())
        refuse(QStringLiteral("单据编号为空，请先保存单据编号。"));
    const QString pending = pending_header(t, dh);
    const QString rq = a.text(s.index("rq")).trimmed();
    if (!c.hasDeferred(pending)) {
        // The first line of the document in this unit: an open document of
        // the current accounting period (a header numbered by this unit was
        // checked then; the date a line sends is checked anyway).
        QString when = rq;
        if (!c.hasDeferred(created_header(t, dh))) {
            const HeaderState h = existing_header(c, t, dh);
            if (h.bitEn == 1)
                refuse(kApproved);
            if (when.isEmpty())
                when = h.rq;
        }
        refuse_before_period(c, when, before_period_save());
    }
    if (t.sign < 0 && t.layout == DocType::Layout::Full) {
        refuse_unapproved_source(c, t, dh, a.text(s.index("old_dh")).trimmed(), QStringLiteral("保存"));
    }
    for (const char *required : {"hid", "ckid", "hkid"}) {
        if (a.id(s.index(required)) == 0)
            refuse(QStringLiteral("货品、仓库或属性为空或不正确,请重新选择"));
    }
    refuse_unguarded_line(c, t, a, s, dh);

    QVariantList headerBinds;
    for (int i : s.headerIdx)
        headerBinds << parameter_value(a, s.kinds.at(i), i);
    headerBinds << (rq.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(rq)) << dh << dh;

    QVariantList lineBinds{dh};
    for (int i : s.lineIdx)
        lineBinds << parameter_value(a, s.kinds.at(i), i);
    if (s.picinoColumn) {
        lineBinds << QVariant(QMetaType::fromType<QString>());
        const QString saved = saved_lines(t, dh);
        c.deferUntilCommit(saved, [] {}, c.deferredPayload(saved).toInt() + 1);
    }
    // Written with the document's other lines, before the unit's next statement.
    c.queueInsert(s.insertLine, s.lineMarks, lineBinds);

    c.deferUntilCommit(pending, [cp = &c, sql = s.updateHeader, headerBinds] { cp->execute(sql, headerBinds); }, headerBinds);
    return {};
}

struct Line
{
    int autoid = 0, hid = 0, ckid = 0, hkid = 0, ckidM = 0, hkidM = 0;
    double qty = 0, price = 0, amount = 0, refPrice = 0;
    QString pihao, scrq, yxrq, oldDh;
    QString picino;   // the batch number it was saved with (number_queued_lines), else empty
};

// What a line brings into stock: its amount, or its quantity at its price
// when it has no amount.
double line_value(const Line &l)
{
    return !is_zero(l.amount) ? round_money(l.amount) : money_product(l.qty, l.price);
}

QVector<Line> document_lines(db::Connection &c, const DocType &t, const QString &dh)
{
    const bool transfer = t.stock == DocType::Stock::Transfer;
    QVector<Line> lines;
    c.forEachRow(QStringLiteral("select autoid, hid, ckid, hkid, h_sl, h_dj, h_je, h_dj_zl, h_pihao, h_scrq, h_yxrq, %1, picino from %2 "
                                "where dh = ? order by hid, ckid, hkid, autoid")
                     .arg(transfer ? QStringLiteral("ckid_m, hkid_m") : t.layout == DocType::Layout::Count ? QStringLiteral("'' , 0")
                                                                                                              : QStringLiteral("old_dh, 0"),
                          t.lines()),
                 {dh}, [&](const db::Row &q) {
        Line l;
        l.autoid = q.value(0).toInt();
        l.hid = q.value(1).toInt();
        l.ckid = q.value(2).toInt();
        l.hkid = q.value(3).toInt();
        l.qty = q.value(4).toDouble();
        l.price = q.value(5).toDouble();
        l.amount = q.value(6).toDouble();
        l.refPrice = q.value(7).toDouble();
        l.pihao = q.value(8).toString();
        l.scrq = q.value(9).toString();
        l.yxrq = q.value(10).toString();
        if (transfer) {
            l.ckidM = q.value(11).toInt();
            l.hkidM = q.value(12).toInt();
        } else {
            l.oldDh = q.value(11).toString();
        }
        l.picino = q.value(13).toString();
        lines.append(l);
    });
    return lines;
}

double return_value(db::Connection &c, const Line &l, StockPosting &p)
{
    // A sales return comes back at what the shipment it names (old_dh) was
    // charged for that goods, in proportion to the quantity; else at the
    // goods' average cost (0.00 too), else (nothing ever came in) at the
    // line's amount.
    if (!l.oldDh.isEmpty()) {
        double v = -1;
        // What the shipment is charged once its months left marked are charged.
        const double change = p.settledChargeChange(l.oldDh, l.hid);
        c.forEachRow(QStringLiteral("select sum(h_je), sum(h_sl) from jxc_kucun_qu where dh = ? and hid = ?"), {l.oldDh, l.hid},
                     [&](const db::Row &q) {
                         if (q.value(1).toDouble() > 1e-9)
                             v = money_share(round_money(q.value(0).toDouble() + change), l.qty, q.value(1).toDouble());
                     });
        if (v >= 0)
            return v;
    }
    return p.averageValue(l.hid, l.qty, line_value(l));
}

// Every goods and stock row the document's lines name (a transfer's
// receiving side too), declared before the posting takes its locks.
void touch_lines(StockPosting &p, const DocType &t, const QVector<Line> &lines)
{
    for (const Line &l : lines) {
        p.touch(l.hid, l.ckid, l.hkid);
        if (t.stock == DocType::Stock::Transfer && l.ckidM != 0 && l.hkidM != 0)
            p.touch(l.hid, l.ckidM, l.hkidM);
    }
}

// Lines' picino = "<dh>-<autoid>", the number of the batch each line made,
// or null for the lines given when `clear`.
void set_line_batches(db::Connection &c, const DocType &t, const QString &dh, const QVector<int> &autoids, bool clear = false)
{
    for (int first = 0; first < autoids.size(); first += 64) {
        const int count = std::min<int>(64, int(autoids.size()) - first);
        int size = 1;
        while (size < count)
            size *= 2;
        QVariantList binds;
        if (!clear)
            binds << dh;
        binds << dh;
        QStringList marks;
        for (int i = 0; i < size; ++i) {
            binds << autoids.at(first + std::min(i, count - 1));
            marks << QStringLiteral("?");
        }
        c.execute(QStringLiteral("update %1 set picino = %2 where dh = ? and autoid in (%3)")
                      .arg(t.lines(), clear ? QStringLiteral("null") : QStringLiteral("? || '-' || cast(autoid as varchar(20))"),
                           marks.join(QLatin1String(", "))),
                  binds);
    }
}

// The lines that make a batch if their goods is kept in stock. They are
// numbered before the posting takes its locks (they are the document's own
// rows), so that the locks are held for the stock rows only.
QVector<int> lines_making_batches(const DocType &t, const QVector<Line> &lines)
{
    QVector<int> ids;
    for (const Line &l : lines) {
        if (t.stock == DocType::Stock::In || (t.stock == DocType::Stock::Count && l.qty > 1e-9))
            ids << l.autoid;
    }
    return ids;
}

void post_stock(db::Connection &c, const DocType &t, const QString &dh, const HeaderState &h, const QVector<Line> &lines, StockPosting &p,
                const QVector<int> &numbered)
{
    QVector<int> batchLines;
    for (const Line &l : lines) {
        if (!p.tracked(l.hid))
            continue;
        Batch b;
        b.picino = l.picino.isEmpty() ? QStringLiteral("%1-%2").arg(dh).arg(l.autoid) : l.picino;
        b.dh = dh;
        b.ywKind = t.ywKind;
        b.rq = h.rq;
        b.hid = l.hid;
        b.ckid = l.ckid;
        b.hkid = l.hkid;
        b.qty = l.qty;
        b.pihao = l.pihao;
        b.scrq = l.scrq;
        b.yxrq = l.yxrq;
        b.wid = h.wid;
        switch (t.stock) {
        case DocType::Stock::None:
            break;
        case DocType::Stock::In:
            if (l.qty <= 1e-9)
                refuse(QStringLiteral("入库数量必须大于0，请检查单据明细。"));
            b.amount = t.sign > 0 ? line_value(l) : return_value(c, l, p);
            p.addBatch(b);
            batchLines << l.autoid;
            break;
        case DocType::Stock::Out:
            if (l.qty < -1e-9)
                refuse(QStringLiteral("出库数量不能小于0，请检查单据明细。"));
            p.draw(dh, t.ywKind, l.autoid, l.hid, l.ckid, l.hkid, l.qty, l.pihao, h.rq);
            break;
        case DocType::Stock::Transfer: {
            if (l.ckidM == 0 || l.hkidM == 0)
                refuse(QStringLiteral("调入仓库或属性为空或不正确,请重新选择"));
            QVector<DrawnBatch> drawn;
            p.draw(dh, t.ywKind, l.autoid, l.hid, l.ckid, l.hkid, l.qty, l.pihao, h.rq, [&](const DrawnBatch &d) { drawn.append(d); });
            int n = 0;
            for (const DrawnBatch &d : drawn) {
                Batch in = b;
                in.picino = QStringLiteral("%1-%2-%3").arg(dh).arg(l.autoid).arg(++n);
                in.rq = d.rq;   // keeps its age, so first-in-first-out still sees it as old stock
                in.inRq = h.rq;
                in.ckid = l.ckidM;
                in.hkid = l.hkidM;
                in.qty = d.qty;
                in.amount = d.value;   // at the value it left its warehouse with
                in.pihao = d.pihao;
                p.addBatch(in);
            }
            break;
        }
        case DocType::Stock::Count:
            if (l.qty > 1e-9) {
                // A surplus comes in at the line's amount, else at the goods' average cost.
                b.amount = !is_zero(l.amount) || l.price > 0 ? line_value(l) : p.averageValue(l.hid, l.qty, 0);
                p.addBatch(b);
                batchLines << l.autoid;
            } else if (l.qty < -1e-9) {
                p.draw(dh, t.ywKind, l.autoid, l.hid, l.ckid, l.hkid, -l.qty, l.pihao, h.rq);
            }
            break;
        }
    }
    p.write();
    // Lines of goods kept out of stock made no batch after all.
    if (batchLines.size() != numbered.size()) {
        const QSet<int> made(batchLines.cbegin(), batchLines.cend());
        QVector<int> none;
        for (int id : numbered) {
            if (!made.contains(id))
                none << id;
        }
        set_line_batches(c, t, dh, none, true);
    }
}

QString settlement_table(const DocType &t, bool lines)
{
    const QString base = t.side == DocType::Side::Receivable ? QStringLiteral("jxc_xs_ss") : QStringLiteral("jxc_cg_yy");
    return base + (lines ? QLatin1String("_mx") : QLatin1String("_zhu"));
}

QVariantList cash_settle(db::Connection &c, const DocType &t, const QVariantList &args)
{
    const Args a(args);
    const QString dh = a.text(0).trimmed();
    const QString rq = a.text(1).trimmed().isEmpty() ? now_text(c) : a.text(1).trimmed();
    const QString rqYm = a.text(2);
    const int wid = a.id(3), uid = a.id(4), kid = a.id(5), bmid = a.id(6), sellid = a.id(7), zhid = a.id(8), fsid = a.id(9);
    const double zk = typed_number(a, 10, kMoneyScale, QStringLiteral("整单抹零")), fk = typed_number(a, 11, kMoneyScale, QStringLiteral("本次结算"));
    const double shifukuan = typed_number(a, 12, kMoneyScale, QStringLiteral("实付")), zhaoling = typed_number(a, 13, kMoneyScale, QStringLiteral("找零"));
    // The document's own amounts are positive for a return too (the
    // settlement written below turns them): a payment or write-off below 0
    // would make it owe more.
    if (fk < 0)
        refuse(QStringLiteral("本次结算不能为负数，请重新输入！"));
    if (zk < 0)
        refuse(QStringLiteral("整单抹零不能为负数，请重新输入！"));

    approve_document(c, t, dh, uid);

    QString sdh;
    if (!is_zero(fk) || !is_zero(zk)) {
        // A settlement holds a return's amounts negative, as the settlement
        // windows enter them: the settlement views, the payables and
        // receivables reports and the cash journal then read it as money
        // coming back. The return's own header keeps positive amounts.
        const bool receivable = t.side == DocType::Side::Receivable;
        sdh = next_number(c, receivable ? QStringLiteral("SS") : QStringLiteral("YY"), rq, settlement_table(t, false));
        c.execute(QStringLiteral("insert into %1(dh, rq, kid, bit_yf, zhid, fsid, rq_ym, fp_no, zhaiyao, wid, uid, shid, shrq, je, bit_en) "
                                 "values (?, ?, ?, 0, ?, ?, ?, '', ?, ?, ?, ?, getdate(), ?, 1)")
                      .arg(settlement_table(t, false)),
                  {sdh, rq, id_or_null(kid), zhid, fsid, rqYm, QStringLiteral("现款结算 %1").arg(dh), id_or_null(wid), uid, uid, t.sign * fk});
        c.execute(QStringLiteral("insert into %1(dh, yw_dh, zk_je, fk_je, memo, bmid, sellid, bit_xk) values (?, ?, ?, ?, '', ?, ?, 1)")
                      .arg(settlement_table(t, true)),
                  {sdh, dh, t.sign * zk, t.sign * fk, id_or_null(bmid), id_or_null(sellid)});
        // Money comes in for shipments and purchase returns, goes out for
        // receipts and sales returns.
        const double inflow = (receivable ? 1 : -1) * t.sign * fk;
        if (zhid != 0)
            c.execute(QStringLiteral("update zl_zhanghu set je = je + ? where autoid = ?"), {inflow, zhid});
    }
    c.execute(QStringLiteral("update %1 set zhid = ?, fsid = ?, shifukuan = ?, zhaoling = ?, ss_je = ss_je + ?, dhzk_je = dhzk_je + ? where dh = ?")
                  .arg(t.header()),
              {id_or_null(zhid), id_or_null(fsid), shifukuan, zhaoling, fk, zk, dh});
    c.execute(QStringLiteral("update %1 set ws_je = ys_je - ss_je - dhzk_je where dh = ?").arg(t.header()), {dh});
    const double open = round_money(c.scalar(QStringLiteral("select ws_je from %1 where dh = ?").arg(t.header()), {dh}).toDouble());
    if (open < 0 && (fk > 0 || zk > 0))
        refuse(QStringLiteral("本次结算金额%1加折让%2超过单据未结金额%3，请修改后再结算。")
                   .arg(fixed_text(fk, kMoneyScale), fixed_text(zk, kMoneyScale), fixed_text(open + fk + zk, kMoneyScale)));
    return {sdh};
}

} // namespace

QStringList save_parameters(DocType::Layout layout)
{
    const QStringList head{QStringLiteral("dh"),     QStringLiteral("ckid"),  QStringLiteral("hid"),   QStringLiteral("hkid"),
                           QStringLiteral("jy_hjid"), QStringLiteral("bmid"), QStringLiteral("sellid")};
    const QStringList amounts = QStringLiteral("h_dj_zl,h_dj,h_sl,h_je,zk_bl,zk_dj,zk_je,t_lv,t_dj,t_je,ht_je,h_memo,h_pihao,h_scrq,h_yxrq,bit_zp")
                                    .split(QLatin1Char(','));
    switch (layout) {
    case DocType::Layout::Full:
        return head + amounts
               + QStringLiteral("rq,kid,lxr,tel,fp_no,fk_rq,zhaiyao,yw_kind,fy_je,tid,old_dh,old_sl,jy_h_bv,jy_h_dj,jy_h_sl").split(QLatin1Char(','));
    case DocType::Layout::Order:
        return head + amounts + QStringLiteral("rq,kid,lxr,tel,jh_dz,jh_rq,zhaiyao,yw_kind,fy_je,jy_h_bv,jy_h_dj,jy_h_sl").split(QLatin1Char(','));
    case DocType::Layout::Transfer: {
        QStringList h = head;
        h[4] = QStringLiteral("hjid");
        return h + amounts + QStringLiteral("rq,kid,lxr,ckid_m,hkid_m,zhaiyao,yw_kind,fy_je,jy_h_bv,jy_h_dj,jy_h_sl").split(QLatin1Char(','));
    }
    case DocType::Layout::Count: {
        QStringList h = head;
        h[4] = QStringLiteral("hjid");
        return h + QStringLiteral("kc_sl,pd_sl,h_sl,h_dj_zl,h_dj,h_je,h_memo,h_pihao,h_scrq,h_yxrq,rq,kid,zhaiyao,yw_kind").split(QLatin1Char(','));
    }
    }
    return {};
}

QString number_document(db::Connection &c, const DocType &t, int kid, const QString &rq, int wid, int uid, const QString &prefix)
{
    const QString when = rq.trimmed().isEmpty() ? now_text(c) : rq.trimmed();
    refuse_before_period(c, when, before_period_save());
    // The header goes in under the number unless the table holds it already.
    const QString insert = QStringLiteral("insert into %1(dh, rq, kid, wid, uid, yw_kind, bit_en, bit_jz) values (?, ?, ?, ?, ?, ?, 0, 0) "
                                          "on conflict (dh) do nothing")
                               .arg(t.header());
    const QString dh = next_number(c, prefix.trimmed().isEmpty() ? t.prefix : prefix.trimmed(), when, [&](const QString &dh) {
        return c.execute(insert, {dh, when, id_or_null(kid), wid, uid, t.ywKind}) == 1;
    });
    c.deferUntilCommit(created_header(t, dh), [] {});
    return dh;
}

// A return picked from a receipt or shipment (old_dh) names an approved one
// and gives back at most what that document's lines of the goods held, less
// what approved returns of it already took back.
static void refuse_over_return(db::Connection &c, const DocType &t, const QString &dh, const QVector<Line> &lines)
{
    const QString source = source_of_return(t);
    if (source.isEmpty())
        return;
    QMap<std::pair<QString, int>, double> wanted;
    for (const Line &l : lines)
        if (!l.oldDh.trimmed().isEmpty())
            wanted[{l.oldDh.trimmed(), l.hid}] += l.qty;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto &[oldDh, hid] = it.key();
        refuse_unapproved_source(c, t, dh, oldDh, QStringLiteral("审核"));
        const double had = round_quantity(
            c.scalar(QStringLiteral("select coalesce(sum(h_sl), 0) from %1_mx where dh = ? and hid = ?").arg(source), {oldDh, hid}).toDouble());
        const double before = round_quantity(
            c.scalar(QStringLiteral("select coalesce(sum(M.h_sl), 0) from %1 M join %2 Z on Z.dh = M.dh "
                                    "where M.old_dh = ? and M.hid = ? and Z.bit_en = 1 and Z.dh <> ?")
                         .arg(t.lines(), t.header()),
                     {oldDh, hid, dh})
                .toDouble());
        const double now = round_quantity(it.value());
        if (round_quantity(before + now) > had) {
            const QString code = c.scalar(QStringLiteral("select h_code from zl_hp where autoid = ?"), {hid}).toString();
            refuse(QStringLiteral("货品 %1 的退货数量 %2 超过原单 %3 可退数量 %4（原单数量 %5，已退 %6），请修改后再审核。")
                       .arg(code, trimmed_text(now), oldDh, trimmed_text(std::max(0.0, had - before)), trimmed_text(had), trimmed_text(before)));
        }
    }
}

// A document numbered and saved in this unit of work, whose lines are all
// still queued (none written yet), gets its lines' batch numbers
// "<dh>-L<n>" (n: the line's place in the save order) in their insert,
// instead of an update of every line after it.
static void number_queued_lines(db::Connection &c, const DocType &t, const QString &dh)
{
    const SaveStatements &s = save_statements(t);
    if (!s.picinoColumn || !c.hasDeferred(created_header(t, dh)))
        return;
    const int saved = c.deferredPayload(saved_lines(t, dh)).toInt();
    int rows = 0;
    QVariantList *binds = c.queuedRows(s.insertLine, rows);
    if (!binds || rows != saved || saved == 0)
        return;
    const int columns = int(binds->size()) / rows;
    for (int r = 0; r < rows; ++r) {
        if (binds->at(r * columns).toString() != dh)
            return;
    }
    for (int r = 0; r < rows; ++r)
        (*binds)[(r + 1) * columns - 1] = QStringLiteral("%1-L%2").arg(dh).arg(r + 1);
}

void approve_document(db::Connection &c, const DocType &t, const QString &dh, int uid)
{
    // Header fields and totals still pending from this unit's line saves
    // (the header is then locked by this unit already, and open) are
    // written with the approval marks.
    QVariantList pending = c.takeDeferred(pending_header(t, dh)).toList();
    number_queued_lines(c, t, dh);
    c.runDeferred(created_header(t, dh));   // approved: line saves check it again
    // The header is marked approved first, which locks it; a refusal below
    // rolls that back with the rest. The approval time is the database's
    // clock, whatever the workstation sent.
    QString sql = QStringLiteral("update %1 set bit_en = 1, shid = ?, shrq = getdate() where dh = ? and bit_en = 0 and bit_jz = 0 "
                                 "returning kid, wid, rq")
                      .arg(t.header());
    QVariantList binds{uid, dh};
    if (!pending.isEmpty()) {
        sql = save_statements(t).updateAndApprove;
        pending.insert(pending.size() - 2, uid);
        binds = pending;
    }
    HeaderState h;
    c.forEachRow(sql, binds, [&](const db::Row &q) {
        h.found = true;
        h.kid = q.value(0).toInt();
        h.wid = q.value(1).toInt();
        h.rq = q.value(2).toString();
    });
    if (!h.found) {
        // Why not: missing, closed or approved already.
        existing_header(c, t, dh);
        refuse(QStringLiteral("本单据已经审核，不能重复审核。"));
    }
    refuse_before_period(c, h.rq, before_period_approve());
    const QVector<Line> lines = document_lines(c, t, dh);
    if (lines.isEmpty())
        refuse(QStringLiteral("单据没有货品明细，不能审核。"));
    // The lines as stored, whichever path wrote them, keep the save's guards.
    const SaveStatements &s = save_statements(t);
    const DocGuards &g = guards_of(t.header());
    if (!s.storedQuantityRefused.isEmpty() && c.hasRows(s.storedQuantityRefused, {dh}))
        refuse(quantity_refusal(g.quantity));
    if (!s.storedPriceRefused.isEmpty() && c.hasRows(s.storedPriceRefused, {dh}))
        refuse(price_refusal());
    for (const Line &l : lines) {
        if (!std::isfinite(l.qty) || !std::isfinite(l.price) || !std::isfinite(l.amount) || !std::isfinite(l.refPrice))
            refuse(number_refusal());
    }
    refuse_over_return(c, t, dh, lines);
    if (t.stock != DocType::Stock::None) {
        const QVector<int> numbered = lines_making_batches(t, lines);
        QVector<int> unnumbered;
        for (const Line &l : lines) {
            if (l.picino.isEmpty() && numbered.contains(l.autoid))
                unnumbered << l.autoid;
        }
        set_line_batches(c, t, dh, unnumbered);
        StockPosting p(c);
        touch_lines(p, t, lines);
        // A purchase receipt only adds batches at its lines' amounts: its
        // goods rows are locked at the end of the posting, for its totals.
        if (t.stock == DocType::Stock::In && t.sign > 0) {
            p.lockAtWrite();
        } else {
            // A sales return and a surplus come in at what the stock is worth.
            if (t.stock == DocType::Stock::In || t.stock == DocType::Stock::Count)
                p.settleFirst();
            p.lock();
        }
        post_stock(c, t, dh, h, lines, p, numbered);
    }
}

void unapprove_document(db::Connection &c, const DocType &t, const QString &dh)
{
    const HeaderState h = existing_header(c, t, dh);
    if (h.bitEn != 1)
        refuse(QStringLiteral("本单据尚未审核，不能反审核。"));
    refuse_before_period(c, h.rq, before_period_unapprove());
    if (c.hasRows(QStringLiteral("select 1 from cpz_zhu where yw_dh = ?"), {dh}))
        refuse(QStringLiteral("本数据已生成凭证，请删除凭证后才能操作。"));
    if (t.side == DocType::Side::Payable && c.hasRows(QStringLiteral("select 1 from jxc_cg_yy_mx where yw_dh = ?"), {dh}))
        refuse(QStringLiteral("本数据存在应付冲款中使用，请删除应付后才能操作。"));
    if (t.side == DocType::Side::Receivable && c.hasRows(QStringLiteral("select 1 from jxc_xs_ss_mx where yw_dh = ?"), {dh}))
        refuse(QStringLiteral("本数据存在应收冲款中使用，请删除应收后才能操作。"));
    refuse_returned_source(c, t, dh);
    if (t.stock != DocType::Stock::None) {
        // The rows to lock come from the lines (an approved document's lines
        // cannot change); the batches and draws are read after the locks.
        StockPosting p(c);
        touch_lines(p, t, document_lines(c, t, dh));
        p.lock();
        if (t.stock == DocType::Stock::In)
            p.removeBatches(dh, kSold);
        else if (t.stock == DocType::Stock::Transfer)
            p.removeBatches(dh, QStringLiteral("调入的货品已经出库，无法反审核。"));
        else if (t.stock == DocType::Stock::Count)
            p.removeBatches(dh, QStringLiteral("盘盈的货品已经出库，无法反审核。"));
        if (t.stock != DocType::Stock::In)
            p.undoDraws(dh);
        p.write();
        if (t.stock != DocType::Stock::Out)
            c.execute(QStringLiteral("update %1 set picino = null where dh = ?").arg(t.lines()), {dh});
    }
    c.execute(QStringLiteral("update %1 set bit_en = 0, shid = null, shrq = null where dh = ?").arg(t.header()), {dh});
}

void delete_document(db::Connection &c, const DocType &t, const QString &dh)
{
    if (dh.trimmed().isEmpty())
        return;   // a document never saved: nothing to delete
    const HeaderState h = lock_header(c, t, dh);
    if (!h.found)
        return;
    if (h.bitJz == 1)
        refuse(kClosed);
    refuse_before_period(c, h.rq, before_period_delete());
    refuse_returned_source(c, t, dh);
    if (h.bitEn == 1)
        refuse(kApprovedDelete);
    c.runDeferred(pending_header(t, dh));
    c.execute(QStringLiteral("delete from %1 where dh = ?").arg(t.lines()), {dh});
    c.execute(QStringLiteral("delete from %1 where dh = ?").arg(t.header()), {dh});
}

void register_document_type(const DocType &type)
{
    const DocType t = type;
    db::register_procedure(t.header() + QLatin1String("_dh"), [t](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        return QVariantList{number_document(c, t, a.id(0), a.text(1), a.id(2), a.id(3), a.text(4))};
    });
    db::register_procedure(t.base + QLatin1String("_save"), [t](db::Connection &c, const QVariantList &args) { return save_line(c, t, args); });
    db::register_procedure(t.header() + QLatin1String("_en"), [t](db::Connection &c, const QVariantList &args) {
        const Args a(args);
        approve_document(c, t, a.text(0).trimmed(), a.id(1));
        return QVariantList{};
    });
    db::register_procedure(t.header() + QLatin1String("_en_f"), [t](db::Connection &c, const QVariantList &args) {
        unapprove_document(c, t, Args(args).text(0).trimmed());
        return QVariantList{};
    });
    db::register_procedure(t.header() + QLatin1String("_del"), [t](db::Connection &c, const QVariantList &args) {
        delete_document(c, t, Args(args).text(0).trimmed());
        return QVariantList{};
    });
    if (t.cash)
        db::register_procedure(t.header() + QLatin1String("_xk"), [t](db::Connection &c, const QVariantList &args) { return cash_settle(c, t, args); });
}

} // namespace accountdb
