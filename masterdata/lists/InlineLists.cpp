/*
 * Holds the fixed descriptions that turn the shared inline grid into five separate lists. Each
 * listDesc() builds its InlineListDesc through make() on the first call, from a query text, the
 * shown columns and the guards against deletion, and then returns the same object. InlineGridList
 * keeps only a reference to it, so a description must outlive every window; that is why each one
 * is a function-local static and not a temporary.
 */
#include "masterdata/lists/InlineLists.h"

#include "core/DataModules.h"

namespace {

// The join is an inner one: a row whose bit_en has no match in Czl_bit_en is missing from the
// list. The table name is pasted into the SQL text, so pass only a literal.
QString plainQuery(const char *table)
{
    return QStringLiteral("select  Z.*,E.bit_name from %1 Z,Czl_bit_en E where Z.bit_en=E.bit_en ").arg(QLatin1String(table));
}

const InlineListColumn kName{"name", "名称", true};
// bit_name is taken from the joined Czl_bit_en, not from the list's own table, so it is shown but
// cannot be typed.
const InlineListColumn kState{"bit_name", "状态", false};

// Every table whose rows name a department, unit, attribute or payment
// method: a row in use by any of them is not deleted, whatever the document.
const QList<adminkit::UseGuard> kBumenUse = {
    {"zl_yg", "y_bid"},         {"jxc_cg_yd_mx", "bmid"}, {"jxc_cg_rk_mx", "bmid"}, {"jxc_cg_th_mx", "bmid"},
    {"jxc_xs_bj_mx", "bmid"},   {"jxc_xs_yd_mx", "bmid"}, {"jxc_xs_ck_mx", "bmid"}, {"jxc_xs_th_mx", "bmid"},
    {"jxc_kc_db_mx", "bmid"},   {"jxc_kc_pd_mx", "bmid"}, {"jxc_cg_yy_mx", "bmid"}, {"jxc_xs_ss_mx", "bmid"},
    {"jxc_cg_yf_zhu", "bmid"},  {"jxc_xs_ys_zhu", "bmid"}, {"a_bank_zhu", "bmid"}, {"a_qtsr_mx", "bmid"},
    {"a_fykz_mx", "bmid"}};
// The column that holds the unit differs by table (h_Jid, hjid, jy_hjid), so every guard states
// its own pair.
const QList<adminkit::UseGuard> kJldwUse = {
    {"zl_hp", "h_Jid"},          {"zl_hp_hj", "hjid"},        {"jxc_cg_yd_mx", "jy_hjid"}, {"jxc_cg_rk_mx", "jy_hjid"},
    {"jxc_cg_th_mx", "jy_hjid"}, {"jxc_xs_bj_mx", "jy_hjid"}, {"jxc_xs_yd_mx", "jy_hjid"}, {"jxc_xs_ck_mx", "jy_hjid"},
    {"jxc_xs_th_mx", "jy_hjid"}, {"jxc_kc_db_mx", "jy_hjid"}, {"jxc_kc_pd_mx", "jy_hjid"}, {"jxc_kucun_csh", "jy_hjid"}};
// jxc_kc_db_mx appears twice because its rows refer to this table through both hkid and hkid_m; a
// match in either one counts as use.
const QList<adminkit::UseGuard> kHkUse = {
    {"jxc_kucun", "HKid"},     {"jxc_kucun_qu", "hkid"}, {"jxc_kucun_hz", "hkid"}, {"jxc_kucun_csh", "hkid"},
    {"zl_hp_hk", "hkid"},      {"jxc_cg_yd_mx", "hkid"}, {"jxc_cg_rk_mx", "hkid"}, {"jxc_cg_th_mx", "hkid"},
    {"jxc_xs_bj_mx", "hkid"},  {"jxc_xs_yd_mx", "hkid"}, {"jxc_xs_ck_mx", "hkid"}, {"jxc_xs_th_mx", "hkid"},
    {"jxc_kc_db_mx", "hkid"},  {"jxc_kc_db_mx", "hkid_m"}, {"jxc_kc_pd_mx", "hkid"}};
const QList<adminkit::UseGuard> kPinpaiUse = {{"zl_hp", "h_Pid"}};
const QList<adminkit::UseGuard> kFangshiUse = {
    {"jxc_cg_rk_zhu", "fsid"}, {"jxc_xs_ck_zhu", "fsid"}, {"jxc_cg_yd_zhu", "fsid"}, {"jxc_cg_th_zhu", "fsid"},
    {"jxc_xs_bj_zhu", "fsid"}, {"jxc_xs_yd_zhu", "fsid"}, {"jxc_xs_th_zhu", "fsid"}, {"jxc_kc_db_zhu", "fsid"},
    {"jxc_kc_pd_zhu", "fsid"}, {"jxc_cg_yy_zhu", "fsid"}, {"jxc_xs_ss_zhu", "fsid"}, {"jxc_cg_yf_zhu", "fsid"},
    {"jxc_xs_ys_zhu", "fsid"}, {"a_qtsr_zhu", "fsid"},    {"a_fykz_zhu", "fsid"}};

// The query parameter is a plain function pointer, so a lambda given here must capture nothing.
// defaultButtons stays false; a list that wants the two commands sets it on the returned copy.
InlineListDesc make(const char *table, const char *caption, db::Dataset *(*query)(), const QString &sql,
                    const QList<InlineListColumn> &columns, const QList<adminkit::UseGuard> &guards)
{
    InlineListDesc s;
    s.table = QLatin1String(table);
    s.caption = QString::fromUtf8(caption);
    s.query = query;
    s.listSql = sql;
    s.columns = columns;
    s.guards = guards;
    return s;
}

} // namespace

const InlineListDesc &Tfrm_zl_bumen::listDesc()
{
    // The lambda reads DM_ZL only when the grid asks for its dataset, so building the description
    // does not touch the data module.
    static const InlineListDesc s = make("zl_bumen", "部门资料", [] { return &DM_ZL->adoq_zl_bumen; },
                                         plainQuery("zl_bumen"), {kName, kState}, kBumenUse);
    return s;
}

const InlineListDesc &Tfrm_zl_h_jldw::listDesc()
{
    static const InlineListDesc s = make("zl_h_jldw", "计量单位", [] { return &DM_ZL->adoq_zl_h_jldw; },
                                         plainQuery("zl_h_jldw"), {kName, kState}, kJldwUse);
    return s;
}

const InlineListDesc &Tfrm_zl_hk::listDesc()
{
    // The lambda runs at once and lets defaultButtons be set before the result becomes the const
    // static.
    static const InlineListDesc s = [] {
        // The flag-name table is joined three times, once each for bit_en, bit_cg and bit_xs,
        // since one row can hold three different values. A row with an unmatched value in any of
        // them drops out of the list.
        InlineListDesc t = make("zl_hk", "辅助属性", [] { return &DM_ZL->adoq_zl_hk; },
                                QStringLiteral("select  Z.*,E.bit_name,CG.bit_name bit_cgname,XS.bit_name bit_xsname "
                                               "from zl_hk Z,Czl_bit_en E,czl_bit_en CG,czl_bit_en XS "
                                               "where Z.bit_en=E.bit_en and Z.bit_cg=CG.bit_en and Z.bit_xs=XS.bit_en "),
                                {kName, kState, {"bit_cgname", "采购默认", false}, {"bit_xsname", "销售默认", false}},
                                kHkUse);
        t.defaultButtons = true;
        return t;
    }();
    return s;
}

const InlineListDesc &Tfrm_zl_h_pinpai::listDesc()
{
    static const InlineListDesc s = make("zl_h_pinpai", "品牌资料", [] { return &DM_ZL->adoq_zl_h_pinpai; },
                                         plainQuery("zl_h_pinpai"), {kName, kState}, kPinpaiUse);
    return s;
}

const InlineListDesc &Tfrm_zl_fangshi::listDesc()
{
    // bit_mrxk is a column typed in the grid itself, so unlike the defaults of zl_hk it needs
    // neither a joined name nor the default commands.
    static const InlineListDesc s = make("zl_fangshi", "收付款方式", [] { return &DM_ZL->adoq_zl_fangshi; },
                                         plainQuery("zl_fangshi"),
                                         {kName, kState, {"bit_mrxk", "现款默认", true}}, kFangshiUse);
    return s;
}
