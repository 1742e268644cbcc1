// The document procedure protocol of the goods editors: validation, save,
// approval, unapproval, delete and the approval stock check. Each command
// that writes is one unit of work on the account-set connection.
#include "documents/goods/GoodsDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/MessageService.h"
#include "documents/goods/LineArithmetic.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Text that is empty or not a number becomes 0, so a query without a usable result counts as "not
// found".
int count_of(const QString &sql, const QVariantList &binds)
{
    return query_value(sql, binds).toInt();
}

} // namespace

// The guard is asked only for members that have closedPeriodGuard set, so false can also mean that
// this member does not check periods.
bool GoodsDocEditor::periodClosed()
{
    return m_desc.closedPeriodGuard && guard_refuses(Guard::ClosedPeriod, guardContext());
}

// Checks the header first, then the lines, then the text lengths, and stops at the first failure.
// It also leaves the partner's id in m_kid, which write() uses without looking it up again, so it
// must run before write().
bool GoodsDocEditor::validate()
{
    // Posts a pending edit first, so the checks below and the later save see what was just typed.
    if (m_lines)
        m_lines->post();
    m_kid = query_value(QStringLiteral("select autoid as zhi from %1 where caption=?").arg(m_desc.partner.table),
        { combox_kid->currentText() });
    if (m_kid.isEmpty())
        return fail(m_desc.partner.saveError);
    if (count_of(QStringLiteral("select count(1) as zhi from zl_ck where name=?"), { combox_ckid->currentText() }) == 0)
        return fail(QStringLiteral("仓库名称为空或不正确,请重新选择"));
    if (count_of(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() })
        == 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (count_of(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() })
        == 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    // The shape is tested first because the order shape has no combox_tid to read.
    if (m_desc.trading()
        && count_of(QStringLiteral("select count(1) as zhi from zl_tv where t_name=?"), { combox_tid->currentText() })
            == 0)
        return fail(QStringLiteral("发票类型为空或不正确,请重新选择"));
    // The loop below dereferences m_lines, so a missing, closed or empty data set has to be turned
    // away here.
    if (!m_lines || !m_lines->isOpen() || m_lines->isEmpty())
        return fail(QStringLiteral("请录入货品信息后再保存"));
    // The else-if chain keeps one message per line, and the first bad line ends the check. A line
    // with an unknown goods code and an unknown unit reports just the goods code.
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        QString text;
        if (count_of(QStringLiteral("select count(1) as zhi from zl_hp where h_code=?"), { v("h_code") }) == 0)
            text = QStringLiteral("货品编码为空或不正确,请重新选择");
        else if (count_of(QStringLiteral("select count(1) as zhi from zl_h_jldw where name=?"), { v("jy_h_jldw") })
            == 0)
            text = QStringLiteral("计量单位为空或不正确,请重新选择");
        else if (count_of(QStringLiteral("select count(1) as zhi from zl_hk where name=?"), { v("hk_name") }) == 0)
            text = QStringLiteral("属性为空或不正确,请重新选择");
        else if (count_of(QStringLiteral("select count(1) as zhi from zl_ck where name=?"), { v("ck_name") }) == 0)
            text = QStringLiteral("仓库为空或不正确,请重新选择");
        else if (m_desc.zeroQuantityCheck && line_math::number(v("h_sl")) == 0)
            text = m_desc.zeroQuantityMessage;
        // Moves both the data set and the grid to the bad row so the message and the cursor agree.
        // std::max keeps the column at 0 or above, as a negative one gives no valid index.
        if (!text.isEmpty()) {
            m_lines->setCurrentRow(r);
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(r, std::max(0, DBGridEh1->selectedColumn())));
            return failOnLine(text);
        }
    }
    return textsFit();
}

// Numbering (for a new document), the line delete and one save call per
// line, on the caller's transaction. Sets edit_dh when numbering; throws
// db::DbError on any refusal.
void GoodsDocEditor::write()
{
    const QString &kid = m_kid;
    db::Connection &c = DM->adoc_main;
    const QString rq = documentDateText();
    // An empty edit_dh marks a new document. Once the number is in the box, later saves skip this
    // step and write under the same number.
    if (edit_dh->text().isEmpty()) {
        const QVariantList out
            = c.call(m_desc.header() + QStringLiteral("_dh"), { kid, rq, cur_wid, cur_userid, m_desc.prefix });
        const QString dh = out.value(0).toString();
        // Without a number, the delete and the save calls below would run with an empty dh, so the
        // save is broken off here.
        if (dh.isEmpty())
            throw db::DbError(QStringLiteral("numbering returned no number"));
        edit_dh->setText(dh);
    }
    const QString dh = edit_dh->text();
    // All stored lines are deleted and written again, so changed and removed lines need no
    // tracking. If a later call throws, only the caller's transaction can bring the old lines
    // back.
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lines()), { dh });

    const QString bmid = query_value(
        QStringLiteral("select autoid as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() });
    const QString sellid = query_value(
        QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() });
    const bool trading = m_desc.trading();
    const QString tid = trading
        ? query_value(QStringLiteral("select autoid as zhi from zl_tv where t_name=?"), { combox_tid->currentText() })
        : QString();
    auto num = [](const QString &t) { return line_math::number(t); };
    auto textOr = [](const QString &t, const char *empty) { return t.isEmpty() ? QString::fromLatin1(empty) : t; };

    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        // The grid holds names while the procedure takes ids, so each name is looked up again per
        // line. validate() has already made sure these names exist.
        const QString ckid
            = query_value(QStringLiteral("select autoid as zhi from zl_ck where name=?"), { v("ck_name") });
        const QString hid
            = query_value(QStringLiteral("select autoid as zhi from zl_hp where h_code=?"), { v("h_code") });
        const QString hkid
            = query_value(QStringLiteral("select autoid as zhi from zl_hk where name=?"), { v("hk_name") });
        const QString hjid
            = query_value(QStringLiteral("select autoid as zhi from zl_h_jldw where name=?"), { v("jy_h_jldw") });
        // The arguments are positional, so their order is part of the contract with the procedure.
        // These are the first 27; an order document ends up with 35 in all, a trading document
        // with 38. Header values such as rq, kid and the contact are repeated for each line. Empty
        // dates are sent as 2000-01-01.
        QVariantList a { dh, ckid.toDouble(), hid.toDouble(), hkid.toDouble(), hjid.toDouble(), bmid.toDouble(),
            sellid.toDouble(), num(v("h_dj_zl")), num(v("h_dj")), num(v("h_sl")), num(v("h_je")), num(v("zk_bl")),
            num(v("zk_dj")), num(v("zk_je")), num(v("T_lv")), num(v("t_dj")), num(v("t_je")), num(v("HT_je")),
            v("h_memo"), v("h_pihao"), textOr(v("h_scrq"), "2000-01-01"), textOr(v("h_yxrq"), "2000-01-01"),
            textOr(v("bit_zp"), "0"), rq, kid.toDouble(), edit_lxr->text(), edit_tel->text() };
        // Both shapes fill the same two positions, a text and a date at midnight, so what follows
        // stays aligned.
        if (trading)
            a << edit_fp_no->text() << QString(dtp_fk_rq->isoText() + QStringLiteral(" 00:00:00"));
        else
            a << edit_jh_dz->text() << QString(dtp_jh_rq->isoText() + QStringLiteral(" 00:00:00"));
        a << Edit_zhaiyao->text() << m_desc.ywKind << num(v("fy_je"));
        // The three extra arguments of the trading shape: the invoice type and the link to the
        // source line.
        if (trading)
            a << tid.toDouble() << v("old_dh") << num(v("old_sl"));
        a << textOr(v("jy_h_bv"), "1") << textOr(v("jy_h_dj"), "0") << textOr(v("jy_h_sl"), "0");
        c.call(m_desc.base + QStringLiteral("_save"), a);
    }
}

// With nothing to save it returns true at once, so callers can go on whenever the result is true,
// whether or not a save ran.
bool GoodsDocEditor::saveIfChanged()
{
    if (!hasUnsavedChanges())
        return true;
    return Action_saveExecute();
}

// The trading shape passes the approval time and a trailing 0. The order shape ignores the time
// and passes its delivery date at midnight instead.
void GoodsDocEditor::approveCall(const QString &time)
{
    db::Connection &c = DM->adoc_main;
    if (m_desc.trading())
        c.call(m_desc.header() + QStringLiteral("_en"), { edit_dh->text(), cur_userid, time, 0 });
    else
        c.call(m_desc.header() + QStringLiteral("_en"),
            { edit_dh->text(), cur_userid, QString(dtp_jh_rq->isoText() + QStringLiteral(" 00:00:00")) });
}

// Walks the lines in the grid but takes the quantities from the stored document, so changes must
// be saved before it runs. It rewrites Panel_err and stock_short on each run.
int GoodsDocEditor::countShortLines()
{
    Panel_err->clear();
    int count = 0;
    QString list;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        auto v = [&](const char *f) { return m_lines->value(r, QString::fromLatin1(f)).toString(); };
        const QString code = v("h_code"), ck = v("ck_name"), hk = v("hk_name");
        const QString ckid = query_value(QStringLiteral("select autoid as zhi from zl_ck where name=?"), { ck });
        const QString hid = query_value(QStringLiteral("select autoid as zhi from zl_hp where h_code=?"), { code });
        const QString hkid = query_value(QStringLiteral("select autoid as zhi from zl_hk where name=?"), { hk });
        // Sums the whole document for the same goods, warehouse and attribute, so split lines are
        // judged together. With a stock of 10 and two lines of 6 and 5, both see 11 and both count
        // as short, giving 2.
        QString qty
            = query_value(QStringLiteral("select sum(h_sl) as zhi from %1 where dh=? and hid=? and ckid=? and hkid=?")
                              .arg(m_desc.lines()),
                { edit_dh->text(), hid.toInt(), ckid.toInt(), hkid.toInt() });
        QString stock = query_value(
            QStringLiteral("select kc_sl as zhi from vjxc_kucun_zhu where h_code=? and ck_name=? and hk_name=?"),
            { code, ck, hk });
        // A sum over no rows and a missing stock row both come back empty and count as 0, so goods
        // without a stock row are short at any positive quantity.
        if (qty.isEmpty())
            qty = QStringLiteral("0");
        if (stock.isEmpty())
            stock = QStringLiteral("0");
        // Goods with bit_sell set to 1 are exempt and are neither counted nor listed.
        if (query_value(QStringLiteral("select bit_sell as zhi from zl_hp where h_code=?"), { code })
            == QLatin1String("1"))
            continue;
        if (qty.toDouble() > stock.toDouble()) {
            ++count;
            list += code + QLatin1Char('>') + hk + QLatin1Char('>') + ck + QLatin1Char('>') + stock
                + QStringLiteral("库存不够。   ");
            Panel_err->setText(list);
        }
    }
    // Every check starts afresh: a check without shortage clears the flag.
    stock_short = count > 0;
    return count;
}

int GoodsDocEditor::stock_check()
{
    const int n = countShortLines();
    if (n > 0)
        showShortageBox();
    return n;
}

// When the member has stockCheck off, no query runs, and Panel_err and stock_short keep their
// previous state.
bool GoodsDocEditor::stockShort()
{
    return m_desc.stockCheck && countShortLines() > 0;
}

// Returns false when the question is declined. The time handed on follows the same split as
// approveCall: the trading shape uses the reset approval time, the order shape its delivery date
// at midnight.
bool GoodsDocEditor::Action_shfExecute()
{
    if (!msg::question(this, doc_text::info(), m_desc.unapproveQuestion))
        return false;
    const QString time = resetApprovalTime();
    return unapproveUnit(m_desc.trading() ? time : dtp_jh_rq->isoText() + QStringLiteral(" 00:00:00"));
}

