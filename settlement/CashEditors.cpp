/*
 * Describes three kinds of cash document as data: transfers between accounts, other income and
 * expenses. The descriptors hold names, messages, SQL, filters and dataset accessors, and the
 * constructors at the end pass them to the shared editor classes. Income and expense come from one
 * builder, category_desc(), where a flag selects the differences. Descriptors are function-local
 * statics, built on first use and returned by reference. The expense descriptor exists in two
 * forms, and the database's own columns decide at call time which one is used.
 */
#include "settlement/CashEditors.h"

#include "core/DataModules.h"

#include <QSqlRecord>

namespace {

// Only rows with bit_en=1 are offered, in autoid order, and the same goes for the settlement
// methods below.
const QString kAccounts = QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid");
const QString kMethods = QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid");

// One row per line, each carrying the whole header. The header's columns are
// named one by one so that `je` and `memo` are the line's: the printout's
// rows show each line's own amount and its total is the document's (the
// header's total is there as `zh_je`).
QString category_header_sql(const QString &header, const QString &lines, bool customer)
{
    // The left join on the lines keeps a header without lines as one row with null line columns;
    // three lines give three rows that repeat the same zh_je. The inner joins on wid and uid drop
    // the document if either row is missing, while approver, department, employee, method, account
    // and category may be absent. %1 and %4 belong together: the first selects from alias K, which
    // only the second brings in.
    return QStringLiteral("select %1W.name wd,BM.name bmname,Y.y_name sellname,U.username,SH.username shname,Z.name zh_name,"
                          "F.name fs_name,ZH.autoid,ZH.dh,ZH.rq,ZH.fp_no,ZH.zhaiyao,ZH.zhid,ZH.fsid,ZH.je zh_je,ZH.rq_ym,"
                          "ZH.wid,ZH.uid,ZH.shid,ZH.shrq,ZH.bit_en,ZH.bit_jz,"
                          " KD.code kind_code,KD.name kind_name,M.je,M.memo "
                          " from %2 ZH "
                          " LEFT OUTER JOIN %3 M ON ZH.dh=M.dh"
                          "%4"
                          " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                          " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                          " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                          " LEFT OUTER JOIN zl_bumen BM ON M.bmid = BM.autoid "
                          " LEFT OUTER JOIN zl_yg Y ON M.sellid = Y.autoid "
                          " LEFT OUTER JOIN zl_fangshi F ON ZH.fsid= F.autoid"
                          " LEFT OUTER JOIN zl_zhanghu Z ON ZH.zhid= Z.autoid"
                          " LEFT OUTER JOIN zl_shzhi KD ON M.kindid= KD.autoid"
                          " where ZH.dh=? order by M.autoid")
        .arg(customer ? QStringLiteral("ZH.kid,K.caption k_name,") : QString(), header, lines,
            customer ? QStringLiteral(" LEFT OUTER JOIN zl_qy_kehu K ON ZH.kid = K.autoid ") : QString());
}

QString category_lines_sql(const QString &lines)
{
    // Lines come in the same autoid order as in the header query. The comma join is an inner one,
    // so a line appears here only if its category row exists.
    return QStringLiteral("select KD.code kind_code,KD.name kind_name,M.je,M.memo from %1 M,zl_shzhi KD "
                          " where M.kindid=KD.autoid and M.dh=? order by M.autoid")
        .arg(lines);
}

// The conditions use the aliases ZH, Z and F, so the list query in category_desc() has to keep
// those names. Values are bound to the question marks, not pasted into the text.
QList<CashListFilter> category_filters()
{
    return { { QStringLiteral("Edit_dh"), QStringLiteral("单据编号："), QString(), QStringLiteral(" and ZH.dh like ?") },
        { QStringLiteral("combox_zhid"), QStringLiteral("账户名称："), kAccounts, QStringLiteral(" and Z.name like ?") },
        { QStringLiteral("combox_fsid"), QStringLiteral("结算方式："), kMethods, QStringLiteral(" and F.name like ?") },
        { QStringLiteral("edit_zhaiyao"), QStringLiteral("备注摘要："), QString(), QStringLiteral(" and ZH.zhaiyao like ?") } };
}

// Builds the descriptor for income or expense. Order matters: base and caption come first because
// later names are made from them, and customer has to be set before loadSql, whose shape depends
// on it.
CategoryDocDesc category_desc(bool income)
{
    CategoryDocDesc s;
    const QString base = income ? QStringLiteral("a_qtsr") : QStringLiteral("a_fykz");
    s.className = QStringLiteral("Tfrm_%1_zhu").arg(base);
    s.caption = income ? QStringLiteral("其他收入") : QStringLiteral("费用开支");
    s.base = base;
    // mid(2) drops the leading "a_", so a_qtsr gives A_qtsr_zhu_dh and a_fykz gives A_fykz_zhu_dh.
    s.numbering = QStringLiteral("A_%1_zhu_dh").arg(base.mid(2));
    s.save = base + QStringLiteral("_save");
    s.prefix = income ? QStringLiteral("QT") : QStringLiteral("FY");
    s.ywKind = s.caption;
    s.bitSh = income ? 1 : 0;
    s.customer = !income;
    s.saveWithKid = !income;
    s.kindMissing = income ? QStringLiteral("其他收入不存在，请重新录入！") : QStringLiteral("费用类别不存在，请重新录入！");
    s.kindBad = income ? QStringLiteral("其他收入为空或不正确,请重新选择") : QStringLiteral("费用开支为空或不正确,请重新选择");
    s.noLines = income ? QStringLiteral("请录入其他收入信息后再保存") : QStringLiteral("请录入费用开支信息后再保存");
    s.layoutName = base;
    s.templateName = QStringLiteral("A%1.frf").arg(s.caption);
    s.loadSql = category_header_sql(s.header(), s.lines(), s.customer);
    s.linesSql = category_lines_sql(s.lines());
    // DM_A is read when a lambda runs, not while the descriptor is built, so the static descriptor
    // stores no dataset pointer of its own.
    if (income) {
        s.lineDataset = [] { return &DM_A->adoq_a_qtsr_mx; };
        s.printDataset = [] { return &DM_A->adoq_a_qtsr_zhu; };
        s.list.dataset = [] { return &DM_A->adoq_a_qtsr_select; };
    } else {
        s.lineDataset = [] { return &DM_A->adoq_a_fykz_mx; };
        s.printDataset = [] { return &DM_A->adoq_a_fykz_zhu; };
        s.list.dataset = [] { return &DM_A->adoq_a_fykz_select; };
    }
    s.list.className = QStringLiteral("Tfrm_%1_select").arg(base);
    s.list.setClassName = QStringLiteral("Tfrm_%1_select_set").arg(base);
    s.list.layoutName = base + QStringLiteral("_select");
    s.list.templateName = QStringLiteral("A%1查询.frf").arg(s.caption);
    // This is the zero-based position of je in the list query below. Income selects dh, rq, fp_no,
    // zhaiyao, je, which makes it 4; expense has k_name after rq, which moves it to 5. Change the
    // select list and this number together.
    s.list.sumColumn = income ? 4 : 5;
    s.list.smallToBig = !income;
    s.list.filters = category_filters();
    // The closing "where 1=1" lets filter conditions, which begin with "and", be appended
    // directly. As in the header query, the customer column and its join are filled in together or
    // left out together.
    s.list.sql = QStringLiteral("select ZH.dh,ZH.rq,%1ZH.fp_no,ZH.zhaiyao,ZH.je,Z.name zh_name,F.name fs_name,U.username,"
                                "SH.username shname,ZH.shrq "
                                " from %2 ZH "
                                " LEFT OUTER JOIN zl_zhanghu Z ON ZH.zhid= Z.autoid"
                                " INNER JOIN zl_fangshi F ON ZH.fsid = F.autoid "
                                "%3"
                                " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                                " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                                " where 1=1")
                     .arg(income ? QString() : QStringLiteral("K.caption k_name,"), s.header(),
                         income ? QString() : QStringLiteral(" LEFT OUTER JOIN zl_qy_kehu K ON ZH.kid= K.autoid"));
    return s;
}

} // namespace

const CashDocDesc &bank_desc()
{
    // The lambda runs once, on the first call; its own s is a separate local that initialises the
    // static, and later calls return that same object.
    static const CashDocDesc s = [] {
        CashDocDesc s;
        s.className = QStringLiteral("Tfrm_a_bank_zhu");
        s.caption = QStringLiteral("银行存取款");
        s.base = QStringLiteral("a_bank");
        s.numbering = QStringLiteral("a_bank_zhu_dh");
        s.save = QStringLiteral("a_bank_save");
        s.prefix = QStringLiteral("BK");
        s.templateName = QStringLiteral("A银行存取款.frf");
        // zl_zhanghu is joined twice, as R for the receiving account and as C for the paying one.
        // Both are inner joins, so the document loads only if both accounts exist.
        s.loadSql = QStringLiteral("select ZH.dh,ZH.rq,ZH.fp_no,ZH.zhaiyao,ZH.je,R.name zh_name_r,C.name zh_name_c,ZH.bit_en,"
                                   "BM.name bm_name,Y.y_name sell_name,W.name wd,U.usercode,U.username,SH.username shname,ZH.shrq"
                                   " from a_bank_zhu ZH "
                                   " INNER JOIN csys_wd W ON ZH.wid = W.autoid "
                                   " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                                   " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                                   " LEFT OUTER JOIN zl_bumen BM ON ZH.bmid = BM.autoid "
                                   " LEFT OUTER JOIN zl_yg Y ON ZH.sellid = Y.autoid "
                                   " INNER JOIN zl_zhanghu R ON ZH.zhid_r = R.autoid "
                                   " INNER JOIN zl_zhanghu C ON ZH.zhid_c = C.autoid "
                                   " where ZH.dh=?");
        s.printDataset = [] { return &DM_A->adoq_a_bank_zhu; };
        s.list.className = QStringLiteral("Tfrm_a_bank_select");
        s.list.setClassName = QStringLiteral("Tfrm_a_bank_select_set");
        s.list.layoutName = QStringLiteral("a_bank_select");
        s.list.templateName = QStringLiteral("A银行存取款查询.frf");
        // Zero-based again: je follows dh, rq, fp_no and zhaiyao in the query below.
        s.list.sumColumn = 4;
        s.list.dataset = [] { return &DM_A->adoq_a_bank_select; };
        s.list.sql = QStringLiteral("select ZH.dh,ZH.rq,ZH.fp_no,ZH.zhaiyao,ZH.je,C.name zh_name_c,R.name zh_name_r,U.username,"
                                    "SH.username shname,ZH.shrq"
                                    " from a_bank_zhu ZH "
                                    " LEFT OUTER JOIN zl_zhanghu C ON ZH.zhid_c= C.autoid"
                                    " INNER JOIN zl_zhanghu R ON ZH.zhid_r = R.autoid "
                                    " INNER JOIN csys_user U ON ZH.uid = U.autoid "
                                    " LEFT OUTER JOIN csys_user SH ON ZH.shid = SH.autoid "
                                    " where 1=1");
        const QString accounts = QStringLiteral("select  name as name from zl_zhanghu where bit_en=1 order by autoid");
        s.list.filters = { { QStringLiteral("Edit_dh"), QStringLiteral("单据编号："), QString(), QStringLiteral(" and ZH.dh like ?") },
            { QStringLiteral("combox_zhid_r"), QStringLiteral("转入账户："), accounts, QStringLiteral(" and R.name like ?") },
            { QStringLiteral("combox_zhid_c"), QStringLiteral("转出账户："), accounts, QStringLiteral(" and C.name like ?") },
            { QStringLiteral("Edit_zhaiyao"), QStringLiteral("摘要备注："), QString(), QStringLiteral(" and ZH.zhaiyao like ?") } };
        return s;
    }();
    return s;
}

const CategoryDocDesc &income_desc()
{
    static const CategoryDocDesc s = category_desc(true);
    return s;
}

// The expense header's customer column comes with the settlement part of
// the account script; on an account set without it the expense editor has
// no customer box (nothing could keep it).
bool expense_customer_column()
{
    // The tests run left to right, so the pointer and the open connection are checked before the
    // table is looked at. Without a connection the answer is false, the same as for a missing
    // column.
    return DM && DM->adoc_main.isOpen() && DM->adoc_main.qdb().record(QStringLiteral("a_fykz_zhu")).contains(QStringLiteral("kid"));
}

const CategoryDocDesc &expense_desc()
{
    // Both forms are built on the first call and kept, so a returned reference stays valid even if
    // a later call picks the other form.
    static const CategoryDocDesc with = category_desc(false);
    static const CategoryDocDesc without = [] {
        CategoryDocDesc s = category_desc(false);
        s.customer = false;
        // category_desc(false) has already built loadSql with the customer join, so it is built
        // again without it.
        s.loadSql = category_header_sql(s.header(), s.lines(), false);
        // With customer false the query starts with exactly this text. QString::replace() silently
        // changes nothing when there is no match, so a change to the start of
        // category_header_sql() has to be repeated here. The constant column keeps k_name in the
        // result.
        s.loadSql.replace(QStringLiteral("select W.name wd,"), QStringLiteral("select '' k_name,W.name wd,"));
        // Putting a constant where the customer caption was, instead of removing the column,
        // leaves je at position 5, so sumColumn still holds.
        s.list.sql.replace(QStringLiteral("K.caption k_name,"), QStringLiteral("'' k_name,"));
        // The text has to match the join in category_desc() character for character, spaces
        // included. A join left behind would refer to ZH.kid, which this form is meant to do
        // without.
        s.list.sql.replace(QStringLiteral(" LEFT OUTER JOIN zl_qy_kehu K ON ZH.kid= K.autoid"), QString());
        return s;
    }();
    return expense_customer_column() ? with : without;
}

Tfrm_a_bank_zhu::Tfrm_a_bank_zhu(QWidget *owner) : BankDocEditor(bank_desc(), owner) {}
Tfrm_a_qtsr_zhu::Tfrm_a_qtsr_zhu(QWidget *owner) : CategoryDocEditor(income_desc(), owner) {}
// expense_desc() is evaluated for each new editor, so the customer column is looked for again at
// every opening.
Tfrm_a_fykz_zhu::Tfrm_a_fykz_zhu(QWidget *owner) : CategoryDocEditor(expense_desc(), owner) {}
