#include "database/Procedures.h"
#include "database/procedures/AccountProcedures.h"
#include "database/procedures/ProcSupport.h"

namespace accountdb {

namespace {

const char *const kLineTables[] = {"jxc_cg_yd_mx", "jxc_cg_rk_mx", "jxc_cg_th_mx", "jxc_xs_bj_mx", "jxc_xs_yd_mx",
                                   "jxc_xs_ck_mx", "jxc_xs_th_mx", "jxc_kc_db_mx", "jxc_kc_pd_mx", "jxc_kucun_csh"};

// zl_hp_hj_save(hid, hjid, bv, bit_cg, bit_xs, bit_kc, kind): stores the unit
// row of that goods and unit (one row per pair: a second call updates it).
// A default flag set here is cleared on the goods' other units, so each
// default stays unique per goods.
QVariantList unit_save(db::Connection &c, const QVariantList &args)
{
    const Args a(args);
    const int hid = a.id(0), hjid = a.id(1);
    const QString kind = a.text(6).trimmed();
    if (hid == 0 || hjid == 0)
        refuse(QStringLiteral("货品或计量单位为空或不正确"));
    if (kind != QStringLiteral("固定比例") && kind != QStringLiteral("浮动比例") && kind != QStringLiteral("无比例关系"))
        refuse(QStringLiteral("换算关系必须是：固定比例、浮动比例或无比例关系"));
    double bv = a.text(2).trimmed().isEmpty() ? 1.0 : a.num(2);
    if (kind == QStringLiteral("无比例关系"))
        bv = 1;
    if (bv <= 0)
        refuse(QStringLiteral("换算比率必须大于0"));
    const int cg = a.flag(3) ? 1 : 0, xs = a.flag(4) ? 1 : 0, kc = a.flag(5) ? 1 : 0;
    c.execute(QStringLiteral("insert into zl_hp_hj(hid, hjid, bv, kind, bit_en, bit_cg, bit_xs, bit_kc) values (?, ?, ?, ?, 1, ?, ?, ?) "
                             "on conflict (hid, hjid) do update set bv = excluded.bv, kind = excluded.kind, bit_cg = excluded.bit_cg, "
                             "bit_xs = excluded.bit_xs, bit_kc = excluded.bit_kc"),
              {hid, hjid, bv, kind, cg, xs, kc});
    if (cg)
        c.execute(QStringLiteral("update zl_hp_hj set bit_cg = 0 where hid = ? and hjid <> ?"), {hid, hjid});
    if (xs)
        c.execute(QStringLiteral("update zl_hp_hj set bit_xs = 0 where hid = ? and hjid <> ?"), {hid, hjid});
    if (kc)
        c.execute(QStringLiteral("update zl_hp_hj set bit_kc = 0 where hid = ? and hjid <> ?"), {hid, hjid});
    return {};
}

// zl_hp_hj_del(autoid, hid): removes a unit row of a goods unless a document
// line of that goods is in that unit.
QVariantList unit_delete(db::Connection &c, const QVariantList &args)
{
    const Args a(args);
    const int autoid = a.id(0), hid = a.id(1);
    const QVariant hjid = c.scalar(QStringLiteral("select hjid from zl_hp_hj where autoid = ? and hid = ?"), {autoid, hid});
    if (!hjid.isValid())
        return {};
    for (const char *table : kLineTables) {
        if (c.hasRows(QStringLiteral("select 1 from %1 where hid = ? and jy_hjid = ?").arg(QLatin1String(table)), {hid, hjid}))
            refuse(QStringLiteral("本数据已经使用，不能删除！"));
    }
    c.execute(QStringLiteral("delete from zl_hp_hj where autoid = ? and hid = ?"), {autoid, hid});
    return {};
}

} // namespace

void register_masterdata_procedures()
{
    db::register_procedure(QStringLiteral("zl_hp_hj_save"), &unit_save);
    db::register_procedure(QStringLiteral("zl_hp_hj_del"), &unit_delete);
}

void register_account_procedures()
{
    register_masterdata_procedures();
    register_purchasing_procedures();
    register_sales_procedures();
    register_stock_procedures();
}

} // namespace accountdb
