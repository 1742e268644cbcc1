#include "tools/zqsetup/DemoData.h"

#include "database/Connection.h"
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/SettlementProcedures.h"
#include "common/ChineseText.h"

#include <QDate>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <memory>
#include <random>

namespace zqsetup {

namespace {

// The demonstration roles beside 系统管理员: the menu items each job needs
// (with their groups, as the role window ticks them) and its right flags.
struct DemoRole
{
    const char *name;
    const char *menus;
    const char *flags;
};
const DemoRole kDemoRoles[] = {
    {"采购员",
     ";9101;910105;910106;9102;910207;91020704;910209;9103;910301;910302;910303;9108;910801;910802;910803;"
     "9202;920201;9203;920301;920303",
     "bit_add,bit_edit,bit_del,bit_select,bit_excel,bit_print,bit_colset"},
    {"销售员",
     ";9101;910105;910106;9102;910207;91020704;910210;9104;910401;910402;910403;910404;9109;910901;910902;"
     "910903;910904;9202;920201;9203;920301;920303",
     "bit_add,bit_edit,bit_del,bit_select,bit_excel,bit_print,bit_colset"},
    {"仓管员",
     ";9101;910105;910106;9102;910206;910207;91020704;9105;910501;910502;9202;920201;920202;920203;920204;"
     "920205;920206;9203;920301;920303",
     "bit_add,bit_edit,bit_select,bit_excel,bit_print,bit_sh"},
    {"财务",
     ";9101;910105;910106;9102;910211;910212;910213;910214;910215;9106;910601;910602;910603;910604;910605;"
     "910606;910607;910608;9107;910701;910702;910703;910704;910705;910706;910707;910708;9201;920101;920102;"
     "920103;920104;9203;920301;920303",
     "bit_add,bit_edit,bit_del,bit_select,bit_excel,bit_print,bit_colset,bit_sh,bit_shf"},
    {"查询员",
     ";9101;910105;9106;910605;910606;910607;910608;9107;910707;910708;9108;910801;910802;910803;9109;910901;"
     "910902;910903;910904;9202;920201;920202;920203;920204;920205;920206;9203;920301;920303",
     "bit_select,bit_print"},
};

// A small trading business: three outlets with two warehouses each, goods
// in five categories with units of the three kinds, suppliers, customers,
// staff and accounts; then twelve months of purchases, sales, returns,
// transfers and stock-takings up to the set-up date, every document posted
// through the procedures, and on the set-up date itself a few documents of
// every kind, so that the windows, which open on today's date, show rows.
// The money side follows: opening balances, prepayments and advance
// receipts, settlements of the goods documents, bank transfers, other
// income and expenses, drawn from a second random stream so that the goods
// business of a seed stays what it was.
class Generator
{
public:
    Generator(db::Connection &c, const DemoSize &size)
        : c(c), size(size), until(size.until.isValid() ? size.until : demo_date()), rng(size.seed), mrng(size.seed ^ 0x9e3779b9u)
    {
        this->size.months = qMax(1, size.months);
        this->size.documentsPerMonth = qMax(1, size.documentsPerMonth);
    }

    void run()
    {
        accountdb::register_account_procedures();
        accountdb::register_settlement_procedures();
        masterData();
        openingStock();
        moneyMasterData();
        // Month by month, as the business went: the month is the open
        // accounting period while its documents are written (the months
        // before it are closed to them, as to the windows), goods first,
        // then money. A month's documents are written in one unit unless
        // asked otherwise: one commit instead of one a document keeps the
        // set-up quick.
        for (int m = 0; m < size.months; ++m) {
            openPeriod(m);
            MonthUnit month(c, size);
            for (int d = 0; d < size.documentsPerMonth; ++d)
                document(stamp(monthStart(m).addDays(d * monthDays(m) / size.documentsPerMonth), 9 + d % 8, d % 60));
            month.commit();
            if (m == size.months - 1) {
                // The set-up date: three documents of every kind, approved
                // where the stock allows.
                MonthUnit today(c, size);
                for (int i = 0; i < 3 * kTypeCount; ++i)
                    document(stamp(until, 9 + i % 7, (i * 7) % 60), &kTypes[i % kTypeCount]);
                today.commit();
            }
            money(m);
        }
    }

private:
    // Month m of the business (0 the first, months - 1 the set-up date's),
    // its first day and the number of its days up to the set-up date.
    QDate monthStart(int m) const { return QDate(until.year(), until.month(), 1).addMonths(m - (size.months - 1)); }
    int monthDays(int m) const { return m == size.months - 1 ? until.day() : monthStart(m).daysInMonth(); }
    // The day of month m lying offset thirtieths into its days.
    QDate dayOf(int m, int offset) const { return monthStart(m).addDays(offset * monthDays(m) / 30); }
    QDate lastDay(int m) const { return monthStart(m).addDays(monthDays(m) - 1); }
    QDate openingDay() const { return monthStart(0).addDays(-1); }

    static QString stamp(const QDate &d, int hour, int minute)
    {
        return d.toString(QStringLiteral("yyyy-MM-dd"))
               + QStringLiteral(" %1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    }

    // The unit of a month's documents (none when each document has its own).
    struct MonthUnit
    {
        MonthUnit(db::Connection &c, const DemoSize &size)
        {
            if (!size.unitPerDocument)
                t = std::make_unique<db::Transaction>(c);
        }
        void commit()
        {
            if (t)
                t->commit();
        }
        std::unique_ptr<db::Transaction> t;
    };

    int homeWarehouse(int goods) const { return 1 + goods % warehouses; }

    // Month m becomes the open accounting period.
    void openPeriod(int m)
    {
        c.execute(QStringLiteral("update csys_qijian set bit_en = case when nian = ? and yue = ? then 1 else 0 end"),
                  {monthStart(m).year(), monthStart(m).month()});
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double price(double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 10) / 10; }

    void masterData()
    {
        db::Transaction t(c);
        for (const DemoRole &r : kDemoRoles) {
            const QStringList flags = QString::fromLatin1(r.flags).split(QLatin1Char(','));
            c.execute(QStringLiteral("insert into csys_role(name, bit_en, role_jxc, %1) values (?, 1, ?%2)")
                          .arg(flags.join(QLatin1Char(',')), QStringLiteral(", 1").repeated(flags.size())),
                      {QString::fromUtf8(r.name), QString::fromLatin1(r.menus)});
        }
        // The accounting periods of the business; each is opened in turn
        // (openPeriod), the set-up date's stays open.
        for (int m = 0; m < size.months; ++m)
            c.execute(QStringLiteral("insert into csys_qijian(nian, yue, bit_en) values (?, ?, 0)"), {monthStart(m).year(), monthStart(m).month()});
        const QStringList outlets{QStringLiteral("东城店"), QStringLiteral("西城店")};
        for (int i = 0; i < outlets.size(); ++i)
            c.execute(QStringLiteral("insert into csys_wd(pid, code, name, pym, bit_en) values (1, ?, ?, ?, 1)"),
                      {QStringLiteral("1001%1").arg(i + 1, 3, 10, QLatin1Char('0')), outlets.at(i), pinyin_initials(outlets.at(i))});
        // A stock room per outlet beside the head office's 总仓, then a
        // second warehouse for each: goods move between the two.
        for (int i = 0; i < outlets.size(); ++i)
            c.execute(QStringLiteral("insert into zl_ck(name, wid, bit_en, bit_cg, bit_xs) values (?, ?, 1, 0, 0)"),
                      {QString(outlets.at(i).left(2) + QStringLiteral("仓库")), i + 2});
        const QStringList second{QStringLiteral("配送仓"), QStringLiteral("东城门市仓"), QStringLiteral("西城门市仓")};
        for (int i = 0; i < second.size(); ++i)
            c.execute(QStringLiteral("insert into zl_ck(name, wid, bit_en, bit_cg, bit_xs) values (?, ?, 1, 0, 0)"), {second.at(i), i + 1});
        QSqlQuery ck = c.exec(QStringLiteral("select autoid, wid from zl_ck order by autoid"));
        QVector<QPair<int, int>> rooms;
        while (ck.next())
            rooms.append({ck.value(0).toInt(), ck.value(1).toInt()});
        ck.finish();
        warehouses = rooms.size();
        outletOf.fill(0, warehouses + 1);
        for (const auto &r : rooms)
            outletOf[r.first] = r.second;
        // Each warehouse's partner: the next one of its outlet.
        partner.fill(0, warehouses + 1);
        for (int i = 0; i < rooms.size(); ++i) {
            for (int j = 1; j <= rooms.size() && !partner[rooms.at(i).first]; ++j) {
                const auto &other = rooms.at((i + j) % rooms.size());
                if (other.second == rooms.at(i).second && other.first != rooms.at(i).first)
                    partner[rooms.at(i).first] = other.first;
            }
            if (!partner[rooms.at(i).first])
                partner[rooms.at(i).first] = rooms.at(i).first;
        }
        c.execute(QStringLiteral("insert into zl_hk(name, bit_en) values ('精品', 1)"));
        c.execute(QStringLiteral("insert into zl_zhanghu(name, kind, bank, bankno, kmid, wid, bit_en) values ('工商银行', '银行存款类', '工商银行', '6222000011112222', 2, 1, 1)"));
        for (const char *d : {"采购部", "销售部", "仓储部"})
            c.execute(QStringLiteral("insert into zl_bumen(name) values (?)"), {QString::fromUtf8(d)});
        const QStringList staff{QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("刘洋"),
                                QStringLiteral("陈静"), QStringLiteral("杨磊")};
        for (int i = 0; i < staff.size(); ++i)
            c.execute(QStringLiteral("insert into zl_yg(y_code, y_wid, y_bid, y_name, y_sex) values (?, ?, ?, ?, ?)"),
                      {QStringLiteral("Y%1").arg(i + 1, 3, 10, QLatin1Char('0')), 1 + i % 3, 2 + i % 3, staff.at(i),
                       i % 2 ? QStringLiteral("女") : QStringLiteral("男")});
        const QStringList areas{QStringLiteral("华东"), QStringLiteral("华南"), QStringLiteral("华北")};
        for (int i = 0; i < areas.size(); ++i)
            c.execute(QStringLiteral("insert into zl_qy(pid, code, name, pym) values (0, ?, ?, ?)"),
                      {QString::number(1002 + i), areas.at(i), pinyin_initials(areas.at(i))});
        const QStringList cities{QStringLiteral("上海"), QStringLiteral("杭州"), QStringLiteral("广州"), QStringLiteral("深圳"),
                                 QStringLiteral("北京"), QStringLiteral("天津"), QStringLiteral("南京"), QStringLiteral("苏州")};
        for (int i = 0; i < 10; ++i)
            c.execute(QStringLiteral("insert into zl_qy_gys(qyid, k_code, k_name, k_lxr, k_tel, kmid, kmid_yf, wid) values (?, ?, ?, ?, ?, 6, 4, 1)"),
                      {2 + i % 3, QStringLiteral("G%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                       QString(cities.at(i % cities.size()) + QStringLiteral("%1号贸易公司").arg(i + 1)), staff.at(i % staff.size()),
                       QStringLiteral("0571-8800%1").arg(i, 4, 10, QLatin1Char('0'))});
        for (int i = 0; i < 20; ++i)
            c.execute(QStringLiteral("insert into zl_qy_kehu(qyid, k_code, k_name, k_lxr, k_tel, kmid, kmid_yf, wid) values (?, ?, ?, ?, ?, 3, 7, 1)"),
                      {2 + i % 3, QStringLiteral("K%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                       QString(cities.at((i + 3) % cities.size()) + QStringLiteral("%1号商店").arg(i + 1)), staff.at((i + 2) % staff.size()),
                       QStringLiteral("139%1").arg(10000000 + i * 7919)});
        suppliers = c.scalar(QStringLiteral("select count(*) from zl_qy_gys")).toInt();
        customers = c.scalar(QStringLiteral("select count(*) from zl_qy_kehu")).toInt();

        const QStringList kinds{QStringLiteral("文具"), QStringLiteral("日用品"), QStringLiteral("食品"), QStringLiteral("五金"), QStringLiteral("电器")};
        for (int i = 0; i < kinds.size(); ++i)
            c.execute(QStringLiteral("insert into zl_h_kind(pid, code, name, pym) values (0, ?, ?, ?)"),
                      {QString::number(1002 + i), kinds.at(i), pinyin_initials(kinds.at(i))});
        for (const char *b : {"永福", "金星", "华光", "长城"})
            c.execute(QStringLiteral("insert into zl_h_pinpai(name) values (?)"), {QString::fromUtf8(b)});
        const QStringList items[] = {
            {QStringLiteral("铅笔"), QStringLiteral("笔记本"), QStringLiteral("订书机"), QStringLiteral("文件夹"), QStringLiteral("橡皮")},
            {QStringLiteral("毛巾"), QStringLiteral("牙刷"), QStringLiteral("洗衣粉"), QStringLiteral("肥皂"), QStringLiteral("纸巾")},
            {QStringLiteral("大米"), QStringLiteral("食用油"), QStringLiteral("酱油"), QStringLiteral("饼干"), QStringLiteral("茶叶")},
            {QStringLiteral("螺丝"), QStringLiteral("扳手"), QStringLiteral("钳子"), QStringLiteral("锤子"), QStringLiteral("卷尺")},
            {QStringLiteral("台灯"), QStringLiteral("电水壶"), QStringLiteral("插线板"), QStringLiteral("电风扇"), QStringLiteral("吹风机")}};
        const QStringList grades{QStringLiteral("普通"), QStringLiteral("精装"), QStringLiteral("加厚"), QStringLiteral("经济"), QStringLiteral("特级")};
        const QStringList methods{QStringLiteral("先进先出法"), QStringLiteral("移动加权法"), QStringLiteral("月均加权法"), QStringLiteral("先进先出法")};
        for (int i = 0; i < size.goods; ++i) {
            const int k = i % 5;
            const QString name = grades.at((i / 25) % grades.size()) + items[k].at((i / 5) % 5) + QString::number(i / 125 + 1);
            const double cost = price(1, 200);
            const QString code = QStringLiteral("H%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            const int hid = c.insertReturningId(QStringLiteral("insert into zl_hp(h_code, h_tm, h_pym, h_name, h_xh, h_kindid, h_pid, h_jid, h_kmid, h_gid, h_cbname, "
                                     "h_jia_cg_can, h_jia_ls_can, h_jia_ls_zd, h_jia_pf_can, h_jia_pf_zd, h_jia_hy, h_kc_sh, h_kc_xia, bit_sell) "
                                     "values (?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, 1000, 5, ?)"),
                      {code, QStringLiteral("69%1").arg(10000000000LL + i), pinyin_initials(name), name,
                       QStringLiteral("型号%1").arg(i % 7 + 1), 2 + k, 2 + i % 4, 1 + i % suppliers, methods.at(i % methods.size()), cost,
                       cost * 1.5, cost * 1.3, cost * 1.3, cost * 1.15, cost * 1.4, i % 50 == 49 ? 1 : 0}).toInt();
            goodsIds.append(hid);
            goodsCost.append(cost);
            // The base unit (个, the stock unit), then extra units: a box
            // of 12 (fixed), weight (floating), a pack (no ratio).
            c.call(QStringLiteral("zl_hp_hj_save"), {hid, 1, "1", false, false, true, QStringLiteral("固定比例")});
            c.call(QStringLiteral("zl_hp_hj_save"), {hid, 3, "12", i % 3 == 0, false, false, QStringLiteral("固定比例")});
            if (i % 3 == 1)
                c.call(QStringLiteral("zl_hp_hj_save"), {hid, 5, "2.5", false, true, false, QStringLiteral("浮动比例")});
            if (i % 3 == 2)
                c.call(QStringLiteral("zl_hp_hj_save"), {hid, 4, "1", false, false, false, QStringLiteral("无比例关系")});
            c.execute(QStringLiteral("insert into zl_hp_hk(hid, hkid, bit_en, bit_cg, bit_xs) values (?, 1, 1, 1, 1)"), {hid});
        }
        t.commit();
    }

    void openingStock()
    {
        db::Transaction t(c);
        for (int i = 0; i < goodsIds.size(); ++i) {
            // Most in the goods' own warehouse, some in its partner.
            const int home = homeWarehouse(i);
            for (int n = 0; n < 2; ++n) {
                const int ckid = n == 0 ? home : partner.at(home);
                const double qty = n == 0 ? 20 + pick(80) : pick(20);
                if (qty <= 0 || (n == 1 && ckid == home))
                    continue;
                c.call(QStringLiteral("jxc_kucun_csh_save"), {"", stamp(openingDay(), 8, 0), goodsIds.at(i), ckid, 1, 1, qty, goodsCost.at(i),
                                                              qty * goodsCost.at(i), QString(), QString(), QString(), outletOf.at(ckid), 1, "CS", "1",
                                                              goodsCost.at(i), qty});
            }
        }
        t.commit();
    }

    struct Type { const char *base; int weight; };
    static constexpr int kTypeCount = 9;
    static constexpr Type kTypes[kTypeCount] = {{"jxc_cg_rk", 30}, {"jxc_xs_ck", 38}, {"jxc_cg_yd", 5}, {"jxc_xs_yd", 6}, {"jxc_xs_bj", 3},
                                                {"jxc_cg_th", 4},  {"jxc_xs_th", 4},  {"jxc_kc_db", 6}, {"jxc_kc_pd", 4}};

    // One goods document; of a kind drawn by the weights unless given, and
    // then always submitted for approval.
    void document(const QString &rq, const Type *given = nullptr)
    {
        int r = pick(100);
        const Type *type = &kTypes[0];
        for (const Type &t : kTypes) {
            if (r < t.weight) {
                type = &t;
                break;
            }
            r -= t.weight;
        }
        if (given)
            type = given;
        const QString base = QString::fromLatin1(type->base);
        const bool sales = base.startsWith(QLatin1String("jxc_xs"));
        const int kid = 1 + pick(sales ? customers : suppliers);
        const int wid = 1 + pick(3);
        const int lines = 1 + pick(qMax(1, size.linesPerDocument * 2 - 1));
        try {
            db::Transaction t(c);
            const QString dh = c.call(base + QStringLiteral("_zhu_dh"), {kid, rq, wid, 1, ""}).value(0).toString();
            for (int l = 0; l < lines; ++l)
                saveLine(base, dh, rq, kid, wid);
            // Most documents are approved; a few stay drafts. A shortage
            // leaves the document unapproved, as at a real counter.
            if (pick(10) < 9 || given) {
                try {
                    db::Transaction a(c);
                    c.call(base + QStringLiteral("_zhu_en"), {dh, 1, rq, 0});
                    a.commit();
                } catch (const db::ProcedureError &) {
                }
            }
            t.commit();
        } catch (const db::ProcedureError &) {
        }
    }

    void saveLine(const QString &base, const QString &dh, const QString &rq, int kid, int wid)
    {
        int g = pick(goodsIds.size());
        {
            // A document names the warehouses of its own outlet only: the
            // line takes goods the outlet keeps, one whose own warehouse is
            // one of the outlet's.
            QVector<int> rooms;
            for (int w = 1; w <= warehouses; ++w)
                if (outletOf.at(w) == wid)
                    rooms << w;
            if (!rooms.isEmpty()) {
                g = (g / warehouses) * warehouses + rooms.at(g % rooms.size()) - 1;
                if (g >= goodsIds.size())
                    g -= warehouses;
            }
        }
        const int hid = goodsIds.at(g);
        // A line in the goods' own warehouse, or now and then in its
        // partner; goods leave from whichever of the two holds more.
        const int home = homeWarehouse(g);
        int ckid = pick(4) == 0 ? partner.at(home) : home;
        if (base == QLatin1String("jxc_xs_ck") || base == QLatin1String("jxc_cg_th") || base == QLatin1String("jxc_kc_db")) {
            auto stock = [&](int w) {
                return c.scalar(QStringLiteral("select coalesce(sum(kc_sl), 0) from jxc_kucun_hz where hid = ? and ckid = ?"), {hid, w}).toDouble();
            };
            ckid = stock(partner.at(home)) > stock(home) ? partner.at(home) : home;
        }
        const bool sales = base.startsWith(QLatin1String("jxc_xs"));
        const double cost = goodsCost.at(g);
        const double dj = sales ? std::round(cost * (1.3 + pick(40) / 100.0) * 100) / 100 : cost;
        double qty = 1 + pick(base == QLatin1String("jxc_cg_rk") ? 30 : 8);
        const double je = qty * dj;
        const double tlv = sales ? 0 : (pick(4) == 0 ? 0.13 : 0);
        const double tje = je * tlv;
        const QVariantList head{dh, ckid, hid, 1, 1, 2 + pick(3), 1 + pick(6)};
        const QVariantList amounts{cost, dj, qty, je, 100, dj, 0, tlv, dj * (1 + tlv), tje, je + tje, QString(), QString(), QString(), QString(), "0"};
        QVariantList args;
        if (base == QLatin1String("jxc_kc_pd")) {
            const double book = c.scalar(QStringLiteral("select coalesce(sum(kc_sl), 0) from jxc_kucun_hz where hid = ? and ckid = ? and hkid = 1"),
                                         {hid, ckid})
                                    .toDouble();
            const double diff = pick(2) ? 1 : -1;
            args = head + QVariantList{book, book + diff, diff, cost, cost, diff * cost, QString(), QString(), QString(), QString(), rq, kid,
                                       QStringLiteral("月末盘点"), QStringLiteral("盘点")};
        } else if (base == QLatin1String("jxc_kc_db")) {
            // To the other warehouse of the outlet; the quantity in the
            // line's unit (the base unit, ratio 1) as in the base unit.
            const int to = partner.at(ckid);
            args = head + amounts
                   + QVariantList{rq, kid, QString(), QString::number(to), "1", QStringLiteral("门店补货"), QStringLiteral("调拨"), "0", "1",
                                  QString::number(dj), QString::number(qty)};
        } else if (base.endsWith(QLatin1String("_yd")) || base.endsWith(QLatin1String("_bj"))) {
            args = head + amounts + QVariantList{rq, kid, QString(), QString(), QString(), rq, QString(), QString(), 0, "1", QString::number(dj), QString::number(qty)};
        } else {
            args = head + amounts + QVariantList{rq, kid, QString(), QString(), QString(), rq, QString(), QString(), 0, sales ? 4 : 1, QString(), 0, "1",
                                                 QString::number(dj), QString::number(qty)};
        }
        c.call(base + QStringLiteral("_save"), args);
    }

    // ------------------------------------------------------------------
    // Money documents
    // ------------------------------------------------------------------
    int mpick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mrng); }
    double whole(double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(mrng)); }
    static double cents(double v) { return std::round(v * 100) / 100; }

    static QString month(const QString &rq) { return rq.left(4) + rq.mid(5, 2); }

    static constexpr int kUser = 1;
    static constexpr int kCash = 1, kBank = 2;          // accounts 现金, 工商银行
    static constexpr int kPayCash = 1, kPayTransfer = 2; // payment methods 现金, 转账
    static constexpr int kSettledPerMonth = 150;         // documents of one kind considered a month

    // The money documents of month m, in one unit as the goods documents.
    void money(int m)
    {
        const int extra = size.documentsPerMonth / 60;
        {
            MonthUnit month(c, size);
            for (int i = 0; i <= extra; ++i) {
                prepayment(true, stamp(dayOf(m, 3 + (i * 7) % 20), 10, i % 60));
                prepayment(false, stamp(dayOf(m, 4 + (i * 5) % 20), 11, i % 60));
            }
            for (int i = 0; i <= extra; ++i) {
                bankTransfer(true, stamp(dayOf(m, 9 + i % 10), 16, i % 60));
                bankTransfer(false, stamp(dayOf(m, 19 + i % 8), 9, i % 60));
            }
            for (int i = 0; i <= extra; ++i)
                categoryDocument(true, stamp(dayOf(m, 12 + i % 12), 14, i % 60));
            for (int i = 0; i < 2 + 2 * extra; ++i)
                categoryDocument(false, stamp(dayOf(m, 1 + (i * 3) % 27), 15, i % 60));
            if (m == size.months - 1) {
                // The set-up date: one approved document of every kind.
                alwaysApprove = true;
                prepayment(true, stamp(until, 10, 5));
                prepayment(false, stamp(until, 10, 35));
                bankTransfer(true, stamp(until, 11, 5));
                bankTransfer(false, stamp(until, 11, 35));
                categoryDocument(true, stamp(until, 14, 5));
                categoryDocument(false, stamp(until, 14, 35));
                alwaysApprove = false;
            }
            // The month's settlements on its last day (the set-up date for
            // the current month), after its documents.
            const QString from = monthStart(m).toString(QStringLiteral("yyyy-MM-dd"));
            const QString to = lastDay(m).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
            settle(true, from, to, stamp(lastDay(m), 17, 0));
            settle(false, from, to, stamp(lastDay(m), 17, 30));
            month.commit();
        }
    }

    // Income and expense categories through the category window's statement
    // (generated columns left out), then the opening balances through the
    // statements of the three opening-balance windows.
    void moneyMasterData()
    {
        db::Transaction t(c);
        auto node = [&](const QString &code) { return c.scalar(QStringLiteral("select autoid from zl_shzhi where code = ?"), {code}).toInt(); };
        auto add = [&](int pid, const QString &code, const QString &name, int kmid, int bitSh) {
            return c.insertReturningId(QStringLiteral("insert into zl_shzhi(pid,code,name,bit_en,kmid,bit_sh) values(?,?,?,?,?,?)"),
                                       {pid, code, name, 1, kmid, bitSh})
                .toInt();
        };
        auto kmid = [&](const QString &code) { return c.scalar(QStringLiteral("select kmid from zl_shzhi where code = ?"), {code}).toInt(); };
        const int incomeRoot = node(QStringLiteral("1001")), expenseRoot = node(QStringLiteral("1002"));
        const int incomeKm = kmid(QStringLiteral("1001")), expenseKm = kmid(QStringLiteral("1002"));
        const QStringList income{QStringLiteral("利息收入"), QStringLiteral("租金收入"), QStringLiteral("废品收入")};
        for (int i = 0; i < income.size(); ++i)
            incomeKinds.append(add(incomeRoot, QStringLiteral("1001%1").arg(i + 1, 3, 10, QLatin1Char('0')), income.at(i), incomeKm, 1));
        const QStringList expense{QStringLiteral("房租"), QStringLiteral("水电费"), QStringLiteral("工资"), QStringLiteral("办公费")};
        for (int i = 0; i < expense.size(); ++i)
            expenseKinds.append(add(expenseRoot, QStringLiteral("1002%1").arg(i + 1, 3, 10, QLatin1Char('0')), expense.at(i), expenseKm, 0));
        const int selling = add(0, QStringLiteral("1003"), QStringLiteral("销售费用"), expenseKm, 0);
        expenseKinds.append(add(selling, QStringLiteral("1003001"), QStringLiteral("运输费"), expenseKm, 0));
        expenseKinds.append(add(selling, QStringLiteral("1003002"), QStringLiteral("广告费"), expenseKm, 0));
        const int nonOperating = add(0, QStringLiteral("1004"), QStringLiteral("营业外收入"), incomeKm, 1);
        incomeKinds.append(add(nonOperating, QStringLiteral("1004001"), QStringLiteral("罚款收入"), incomeKm, 1));

        // A larger business starts with more money in the bank.
        const double scale = qMax(1, size.documentsPerMonth / 120);
        c.execute(QStringLiteral("update zl_zhanghu set name=?,qc_je=? where autoid=?"), {QStringLiteral("现金"), 20000.0, kCash});
        c.execute(QStringLiteral("update zl_zhanghu set name=?,qc_je=? where autoid=?"), {QStringLiteral("工商银行"), 300000.0 * scale, kBank});
        const QString opening = openingDay().toString(QStringLiteral("yyyy-MM-dd"));
        for (int k = 2; k <= suppliers; ++k)
            if (k % 3 != 0)
                c.execute(QStringLiteral("update zl_qy_gys set qc_rq=?,qc_je=? where autoid=?"), {opening, whole(10, 200) * 100, k});
        for (int k = 2; k <= customers; ++k)
            if (k % 4 != 0)
                c.execute(QStringLiteral("update zl_qy_kehu set qc_rq=?,qc_je=? where autoid=?"), {opening, whole(5, 80) * 100, k});
        t.commit();
    }

    int account(double je) { return je > 3000 || mpick(3) == 0 ? kBank : kCash; }
    static int method(int zhid) { return zhid == kCash ? kPayCash : kPayTransfer; }
    int department() { return 2 + mpick(3); }
    int staff() { return 2 + mpick(6); }
    bool approveIt() { return mpick(12) != 0 || alwaysApprove; } // a few documents stay drafts

    // A purchase prepayment or an advance receipt (numbering and save in one
    // unit, approval after it, as the single-record dialog does).
    void prepayment(bool purchase, const QString &rq)
    {
        const QString header = purchase ? QStringLiteral("jxc_cg_yf_zhu") : QStringLiteral("jxc_xs_ys_zhu");
        const int kid = 2 + mpick(purchase ? suppliers - 1 : customers - 1);
        const double je = whole(50, 300) * 100;
        const int zhid = account(je);
        const bool approve = approveIt();
        db::Transaction t(c);
        const QString dh = c.call(header + QStringLiteral("_dh"), {kid, rq, 1 + mpick(3), kUser, purchase ? QStringLiteral("CY") : QStringLiteral("XS")})
                               .value(0)
                               .toString();
        c.call(purchase ? QStringLiteral("jxc_cg_yf_save") : QStringLiteral("jxc_xs_ys_save"),
               {dh, rq, month(rq), kid, purchase ? QStringLiteral("预付货款") : QStringLiteral("预收货款"), je, zhid, method(zhid)});
        t.commit();
        if (approve) {
            c.call(header + QStringLiteral("_en"), {dh, kUser, rq});
            (purchase ? prepaidSuppliers : prepaidCustomers)[kid] += je;
        }
    }

    // Cash into the bank (deposit) or out of it (withdrawal).
    void bankTransfer(bool deposit, const QString &rq)
    {
        const double je = whole(20, 150) * 100;
        const bool approve = approveIt();
        db::Transaction t(c);
        const QString dh = c.call(QStringLiteral("a_bank_zhu_dh"), {0, rq, 1 + mpick(3), kUser, QStringLiteral("BK")}).value(0).toString();
        c.call(QStringLiteral("a_bank_save"), {dh, rq, QString(), deposit ? QStringLiteral("现金存入银行") : QStringLiteral("银行提取现金"), je,
                                               deposit ? kBank : kCash, deposit ? kCash : kBank, department(), staff()});
        t.commit();
        if (approve)
            c.call(QStringLiteral("a_bank_zhu_en"), {dh, kUser, rq});
    }

    // Other income or an expense with one to three category lines.
    void categoryDocument(bool income, const QString &rq)
    {
        const QVector<int> &kinds = income ? incomeKinds : expenseKinds;
        const int lines = 1 + mpick(3);
        QVector<int> kindOf;
        QVector<double> je;
        double total = 0;
        for (int l = 0; l < lines; ++l) {
            kindOf.append(kinds.at(mpick(kinds.size())));
            je.append(whole(2, 300) * 10);
            total += je.last();
        }
        const int zhid = account(total);
        const int kid = !income && mpick(5) == 0 ? 2 + mpick(customers - 1) : 0;
        const int bmid = department(), sellid = staff();
        const bool approve = approveIt();
        const QString header = income ? QStringLiteral("a_qtsr_zhu") : QStringLiteral("a_fykz_zhu");
        const QString kind = income ? QStringLiteral("其他收入") : QStringLiteral("费用开支");
        db::Transaction t(c);
        const QString dh = c.call(income ? QStringLiteral("A_qtsr_zhu_dh") : QStringLiteral("A_fykz_zhu_dh"),
                                  {kid, rq, 1 + mpick(3), kUser, income ? QStringLiteral("QT") : QStringLiteral("FY")})
                               .value(0)
                               .toString();
        c.execute(QStringLiteral("delete from %1 where dh=?").arg(income ? QStringLiteral("a_qtsr_mx") : QStringLiteral("a_fykz_mx")), {dh});
        for (int l = 0; l < lines; ++l) {
            QVariantList a{dh, kindOf.at(l), je.at(l), bmid, sellid, QString()};
            if (!income)
                a << kid;
            a << QString() << (income ? QStringLiteral("其他收入") : QStringLiteral("日常开支")) << zhid << method(zhid) << kind;
            c.call(income ? QStringLiteral("a_qtsr_save") : QStringLiteral("a_fykz_save"), a);
        }
        t.commit();
        if (approve)
            c.call(header + QStringLiteral("_en"), {dh, kUser, rq});
    }

    // Settles the approved receipts and returns (shipments and returns) of
    // one month, one settlement per partner: about half of the documents in
    // full (the odd cents as a discount), a quarter in part, the rest stay
    // open; a return is settled only with its partner's other documents.
    // Some settlements offset prepayments or advance receipts instead of
    // moving money; a few stay drafts.
    void settle(bool purchase, const QString &from, const QString &to, const QString &rq)
    {
        struct Line { QString dh; double zk, fk; };
        QMap<int, QVector<Line>> byPartner;
        QMap<int, bool> hasForward;
        const QString forward = purchase ? QStringLiteral("jxc_cg_rk_zhu") : QStringLiteral("jxc_xs_ck_zhu");
        const QString backward = purchase ? QStringLiteral("jxc_cg_th_zhu") : QStringLiteral("jxc_xs_th_zhu");
        for (const QString &table : {forward, backward}) {
            const bool isReturn = table == backward;
            QSqlQuery q = c.exec(QStringLiteral("select dh, kid, ws_je from %1 where bit_en = 1 and rq >= ? and rq < ? and ws_je > 0.005 order by dh")
                                     .arg(table),
                                 {from, to});
            struct Open { QString dh; int kid; double ws; };
            QVector<Open> open;
            while (q.next())
                open.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDouble()});
            q.finish();
            // Each settlement line's save looks its document up in the
            // settlement view, whose cost grows with all the lines already
            // stored; a large business has only an even spread of its
            // documents considered, so that posting stays about linear.
            const int stride = qMax<int>(1, (open.size() + kSettledPerMonth - 1) / kSettledPerMonth);
            for (int i = 0; i < open.size(); i += stride) {
                const QString &dh = open.at(i).dh;
                const int kid = open.at(i).kid;
                const double ws = open.at(i).ws;
                const int r = mpick(100);
                if (isReturn) {
                    if (hasForward.value(kid) && r < 60)
                        byPartner[kid].append({dh, 0, -ws});
                } else if (r < 45) {
                    const double fk = std::floor(ws);
                    byPartner[kid].append({dh, cents(ws - fk), fk});
                    hasForward[kid] = true;
                } else if (r < 70) {
                    byPartner[kid].append({dh, 0, cents(ws * (3 + mpick(5)) / 10)});
                    hasForward[kid] = true;
                }
            }
        }
        const QString header = purchase ? QStringLiteral("jxc_cg_yy_zhu") : QStringLiteral("jxc_xs_ss_zhu");
        const QString lineTable = purchase ? QStringLiteral("jxc_cg_yy_mx") : QStringLiteral("jxc_xs_ss_mx");
        QMap<int, double> &prepaid = purchase ? prepaidSuppliers : prepaidCustomers;
        for (auto it = byPartner.cbegin(); it != byPartner.cend(); ++it) {
            const int kid = it.key();
            // Some of a partner's documents may be offset against what it
            // prepaid (or received in advance), as far as that reaches.
            QVector<Line> offset, cash;
            double balance = prepaid.value(kid) > 0 && mpick(2) == 0 ? prepaid.value(kid) : 0;
            for (const Line &l : it.value()) {
                if (l.fk > 0 && l.fk <= balance) {
                    offset.append(l);
                    balance -= l.fk;
                } else {
                    cash.append(l);
                }
            }
            for (const QVector<Line> *part : {&offset, &cash}) {
                if (part->isEmpty())
                    continue;
                const bool isOffset = part == &offset;
                double sum = 0;
                for (const Line &l : *part)
                    sum += l.fk;
                const int zhid = isOffset ? 0 : account(sum);
                const int fsid = isOffset ? 0 : method(zhid);
                const int bmid = department(), sellid = staff();
                const bool approve = approveIt();
                db::Transaction t(c);
                const QString dh = c.call(header + QStringLiteral("_dh"), {kid, rq, 1 + mpick(3), kUser, purchase ? QStringLiteral("YY") : QStringLiteral("SS")})
                                       .value(0)
                                       .toString();
                c.execute(QStringLiteral("delete from %1 where dh=?").arg(lineTable), {dh});
                for (const Line &l : *part)
                    c.call((purchase ? QStringLiteral("jxc_cg_yy") : QStringLiteral("jxc_xs_ss")) + QStringLiteral("_save"),
                           {dh, l.dh, l.zk, l.fk, bmid, sellid, QString(), rq, month(rq), kid, QString(),
                            purchase ? QStringLiteral("支付货款") : QStringLiteral("收回货款"), zhid, fsid, isOffset ? 1 : 0,
                            purchase ? QStringLiteral("应付冲款") : QStringLiteral("应收冲款")});
                t.commit();
                if (approve) {
                    c.call(header + QStringLiteral("_en"), {dh, kUser, rq, 0});
                    if (isOffset)
                        prepaid[kid] -= sum;
                }
            }
        }
    }

    db::Connection &c;
    DemoSize size;
    QDate until;
    std::mt19937 rng;
    std::mt19937 mrng;
    int warehouses = 1, suppliers = 1, customers = 1;
    QVector<int> partner; // by warehouse id
    QVector<int> outletOf; // by warehouse id
    bool alwaysApprove = false;
    QVector<int> goodsIds;
    QVector<double> goodsCost;
    QVector<int> incomeKinds, expenseKinds;
    QMap<int, double> prepaidSuppliers, prepaidCustomers;
};

} // namespace

QDate demo_date()
{
    const QDate pinned = QDate::fromString(qEnvironmentVariable("ZQ_DEMO_DATE").trimmed(), Qt::ISODate);
    return pinned.isValid() ? pinned : QDate::currentDate();
}

void fill_demo_data(db::Connection &accountSet, const DemoSize &size)
{
    Generator(accountSet, size).run();
}

} // namespace zqsetup
