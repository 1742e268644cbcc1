// The line engine of the goods editors: the Enter path through the columns,
// the goods look-up with its hint panel, the defaults of a filled line, the
// stock and price hints, and the line arithmetic.
#include "documents/goods/GoodsDocEditor.h"

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "platform/DataGrid.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// The contains-match of the look-up on code, pinyin initials, name, model
// and barcode; five binds of the same pattern.
const char *const kGoodsCondition
    = " and (H.h_code like ? or H.h_pym like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ?)";

QVariantList goods_binds(const QString &text)
{
    const QString p = QStringLiteral("%") + text + QStringLiteral("%");
    return { p, p, p, p, p };
}

} // namespace

void GoodsDocEditor::placePanel(QFrame *panel, int left, int width)
{
    const int rowHeight = DBGridEh1->verticalHeader()->defaultSectionSize();
    const int row = std::max(0, DBGridEh1->selectedRow() - DBGridEh1->verticalHeader()->visualIndexAt(0));
    const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
    const int top = gridTop.y() + DBGridEh1->horizontalHeader()->height() + rowHeight * (row + 1) + 2;
    panel->setGeometry(left, top, width > 0 ? width : panel->width(), panel->height());
    panel->raise();
}

bool GoodsDocEditor::lineKey(QKeyEvent *e)
{
    if (!m_lines)
        return false;
    const int col = DBGridEh1->selectedColumn();
    const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
    const int cellLeft
        = gridTop.x() + DBGridEh1->verticalHeader()->width() + DBGridEh1->columnViewportPosition(std::max(0, col));

    // Hint panels follow the column.
    if (col != 0)
        Panel_tishi->hide();
    if (col == 5) {
        placePanel(Panel_sl_tishi, cellLeft, 0);
        Panel_sl_tishi->show();
        Action_zl_sl_tishiExecute();
    } else {
        Panel_sl_tishi->hide();
    }
    if (col == 6) {
        placePanel(Panel_dj_tishi, cellLeft, 0);
        Panel_dj_tishi->show();
        Action_zl_dj_tishiExecute();
    } else {
        Panel_dj_tishi->hide();
    }

    if (e->key() == Qt::Key_Down) {
        if (col == 0) {
            showGoodsPanel(false);
            return true;
        }
        Panel_tishi->hide();
        if (m_desc.downArrowAppends) {
            Action_rowaddExecute();
            return true;
        }
        DBGridEh1->setSelectedColumn(0);
        return false;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;

    // Moves to a column, or to the next shown one after it when it is hidden.
    auto moveTo = [this](int column) {
        int c = column;
        while (c < DBGridEh1->columnCount() && !DBGridEh1->isColumnVisible(c))
            ++c;
        DBGridEh1->setSelectedColumn(c < DBGridEh1->columnCount() ? c : column);
    };
    switch (col) {
    case 0:
        goodsLookUp();
        return true;
    case 3:
    case 7:
    case 8:
        moveTo(col + 1);
        return true;
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
        Action_mouse_clickExecute();
        moveTo(col + 1);
        return true;
    case 11:
        // Past the tax rate straight to the flag while the tax columns are hidden.
        Action_mouse_clickExecute();
        moveTo(DBGridEh1->isColumnVisible(15) ? 15 : 19);
        return true;
    case 15:
        Action_mouse_clickExecute();
        moveTo(19);
        return true;
    case 19:
    case 20:
    case 21:
    case 22:
        moveTo(col + 1);
        return true;
    case 23:
        Action_rowaddExecute();
        return true;
    default:
        return false;
    }
}

void GoodsDocEditor::goodsLookUp()
{
    QString text = lineText(QStringLiteral("h_code"));
    text.remove(QLatin1Char('\''));
    const int n = query_value(
        QStringLiteral("select count(1) as zhi from zl_hp H where H.bit_en=1 ") + QString::fromLatin1(kGoodsCondition),
        goods_binds(text))
                      .toInt();
    if (n == 1) {
        DM->adoq_zl_hp_tishi.close();
        const QString price = m_desc.sales ? QStringLiteral("H.h_jia_ls_can") : QStringLiteral("H.h_jia_cg_can");
        DM->adoq_zl_hp_tishi.open(
            QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,H.h_color,H.h_chima,%1 h_danjia,H.kc_sl "
                           " from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid ")
                    .arg(price)
                + QString::fromLatin1(kGoodsCondition) + QStringLiteral(" order by H.h_code "),
            goods_binds(text));
        DM->adoq_zl_hp_tishi.first();
        Action_zl_hp_fillExecute();
        return;
    }
    if (n == 0) {
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), QStringLiteral("货品编码不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    showGoodsPanel(true);
}

void GoodsDocEditor::showGoodsPanel(bool query)
{
    const QPoint gridTop = DBGridEh1->mapTo(this, QPoint(0, 0));
    placePanel(Panel_tishi, gridTop.x() + 10, 510);
    Panel_tishi->show();
    if (query) {
        QString text = lineText(QStringLiteral("h_code"));
        text.remove(QLatin1Char('\''));
        const QString price = m_desc.sales ? QStringLiteral("H.h_jia_ls_can") : QStringLiteral("H.h_jia_cg_can");
        const QString colour = m_desc.hintShowsColour ? QStringLiteral("H.h_color,H.h_chima,") : QString();
        DM->adoq_zl_hp_tishi.close();
        DM->adoq_zl_hp_tishi.open(QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,%1%2 h_danjia,H.kc_sl "
                                                 " from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid ")
                                      .arg(colour, price)
                + QString::fromLatin1(kGoodsCondition) + QStringLiteral(" order by H.h_code "),
            goods_binds(text));
        // Columns shown: code, name, model, (colour), stock, reference price.
        const QStringList titles { QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("型号") };
        for (int c = 0; c < DBGridEh_tishi->columnCount(); ++c) {
            const QString f = DBGridEh_tishi->columnFieldName(c).toLower();
            DBGridEh_tishi->setColumnVisible(c, f != QLatin1String("h_jldw") && f != QLatin1String("h_chima"));
            if (c < titles.size())
                DBGridEh_tishi->setColumnTitle(c, titles[c]);
            else if (f == QLatin1String("h_color"))
                DBGridEh_tishi->setColumnTitle(c, QStringLiteral("颜色"));
            else if (f == QLatin1String("kc_sl"))
                DBGridEh_tishi->setColumnTitle(c, QStringLiteral("库存"));
            else if (f == QLatin1String("h_danjia"))
                DBGridEh_tishi->setColumnTitle(c, QStringLiteral("参考价"));
        }
    }
    DBGridEh_tishi->setFocus();
    if (DM->adoq_zl_hp_tishi.isOpen() && !DM->adoq_zl_hp_tishi.isEmpty() && !DBGridEh_tishi->currentIndex().isValid())
        DBGridEh_tishi->setCurrentIndex(DBGridEh_tishi->model()->index(0, 0));
}

void GoodsDocEditor::Action_zl_hp_tishiExecute()
{
    ensureLineEditing();
    const int col = DBGridEh1->selectedColumn();
    if (col != 0)
        Panel_tishi->hide();
    if (col == 5) {
        Action_zl_sl_tishiExecute();
        Panel_sl_tishi->show();
    }
    if (col == 6) {
        Action_zl_dj_tishiExecute();
        Panel_dj_tishi->show();
    }
    if (col == 0)
        showGoodsPanel(true);
}

void GoodsDocEditor::Action_zl_hp_fillExecute()
{
    auto refuse = [this](const QString &status, const QString &box) {
        Panel_err->setText(status);
        msg::information(this, QStringLiteral("提示"), box);
    };
    if (combox_kid->currentText().isEmpty())
        return refuse(m_desc.partner.fillStatus, m_desc.partner.fillBox);
    if (combox_ckid->currentText().isEmpty())
        return refuse(QStringLiteral("仓库不能为空"), QStringLiteral("仓库不能为空！"));
    if (m_desc.trading() && combox_tid->currentText().isEmpty())
        return refuse(QStringLiteral("发票类型不能为空"), QStringLiteral("发票类型不能为空！"));
    ensureLineEditing();
    db::Dataset &hint = DM->adoq_zl_hp_tishi;
    if (!hint.isOpen() || hint.isEmpty() || hint.currentRow() < 0) {
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), QStringLiteral("货品编码不存在，请重新录入！"));
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
        return;
    }
    auto t = [&hint](const char *f) { return hint.field(QString::fromLatin1(f)).toString(); };
    QString price = t("h_danjia");
    fillLine(t("h_code"), t("h_name"), t("h_xh"), t("h_jldw"), price.isEmpty() ? QStringLiteral("0") : price);
}

void GoodsDocEditor::Action_zl_hp_fill_xuanzeExecute(QObject *)
{
#ifdef ZQ_HAVE_GOODS_PICKER
    PickedGoods g;
    if (!picked_goods(&g, this))
        return;
    ensureLineEditing();
    fillLine(g.h_code, g.h_name, g.h_xh, g.h_jldw, line_math::text(m_desc.sales ? g.h_jia_ls_can : g.h_jia_cg_can));
#endif
}

void GoodsDocEditor::fillLine(
    const QString &code, const QString &name, const QString &model, const QString &unit, const QString &refPrice)
{
    const GoodsDefaults d = goodsDefaults(code, unit);
    const QString defaultWarehouse = m_desc.sales ? default_xs_ckname : default_cg_ckname;
    setLineValue(QStringLiteral("h_code"), code);
    setLineValue(QStringLiteral("h_name"), name);
    setLineValue(QStringLiteral("h_xh"), model);
    setLineValue(QStringLiteral("jy_h_jldw"), d.unit);
    setLineValue(QStringLiteral("jy_h_bv"), line_math::number(d.ratio, 1));
    setLineValue(QStringLiteral("hk_name"), d.attribute);
    setLineValue(QStringLiteral("h_dj_zl"), line_math::number(refPrice));
    setLineValue(QStringLiteral("ck_name"),
        combox_ckid->currentText().isEmpty() ? defaultWarehouse : combox_ckid->currentText());
    setLineValue(QStringLiteral("jy_h_dj"), line_math::number(d.price));
    for (const char *f : { "jy_h_sl", "h_dj", "h_sl", "h_je", "zk_dj", "zk_je", "t_dj", "t_je", "HT_je" })
        setLineValue(QString::fromLatin1(f), 0.0);
    setLineValue(QStringLiteral("zk_bl"), line_math::number(d.discount, 100));
    setLineValue(QStringLiteral("T_lv"), m_desc.trading() ? line_math::number(tax_rate) : 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(3);
    Panel_tishi->hide();
}

GoodsDocEditor::GoodsDefaults GoodsDocEditor::goodsDefaults(const QString &code, const QString &baseUnit)
{
    fill_picklist(DBGridEh1, 3, &DM->adoq_pub, goods_units::pick_list_sql(), { code, code });
    fill_picklist(DBGridEh1, 7, &DM->adoq_pub,
        QStringLiteral("select HK.name zhi from zl_hk HK,zl_hp_hk HHK,zl_hp H where HHK.hid=H.autoid and "
                       "HHK.hkid=HK.autoid and H.h_code=? order by HHK.autoid"),
        { code });
    GoodsDefaults d;
    db::Dataset &pub = DM->adoq_pub;
    pub.open(QStringLiteral(
                 "select J.name jy_h_jldw,HJ.bv from zl_h_jldw J,zl_hp_hj HJ,zl_hp H where HJ.bit_en=1 and HJ.%1=1 and "
                 "HJ.hid=H.autoid and HJ.hjid=J.autoid and H.h_code=? order by HJ.autoid")
                 .arg(m_desc.sales ? QStringLiteral("bit_xs") : QStringLiteral("bit_cg")),
        { code });
    if (!pub.isEmpty() && !pub.value(0, 0).toString().isEmpty()) {
        d.unit = pub.value(0, 0).toString();
        d.ratio = pub.value(0, 1).toString();
    } else {
        d.unit = baseUnit;
        d.ratio = QStringLiteral("1");
    }
    d.attribute = query_value(
        QStringLiteral("select HK.name as zhi from zl_hk HK,zl_hp_hk HHK,zl_hp H where HHK.hid=H.autoid and "
                       "HHK.hkid=HK.autoid and H.h_code=? order by HHK.autoid"),
        { code });
    if (d.attribute.isEmpty())
        d.attribute = m_desc.sales ? default_xs_hkname : default_cg_hkname;
    pub.open(QStringLiteral("select M.jy_h_dj,M.zk_bl from %1 M,%2 ZH,zl_hp H where M.dh=ZH.dh and M.hid=H.autoid and "
                            "H.h_code=? order by ZH.rq desc, M.autoid desc limit 1")
                 .arg(m_desc.lines(), m_desc.header()),
        { code });
    if (!pub.isEmpty()) {
        d.price = pub.value(0, 0).toString();
        d.discount = pub.value(0, 1).toString();
    } else {
        d.price = QStringLiteral("0");
        d.discount = QStringLiteral("100");
    }
    return d;
}

void GoodsDocEditor::Action_zl_sl_tishiExecute()
{
    const QString code = lineText(QStringLiteral("h_code"));
    if (code.isEmpty())
        return;
    DM->adoq_sl_tishi.close();
    DM->adoq_sl_tishi.open(
        QStringLiteral("select ck_name,hk_name,kc_sl from vjxc_kucun_zhu where h_code=? order by ck_name,hk_name"),
        { code });
}

void GoodsDocEditor::Action_zl_dj_tishiExecute()
{
    const QString code = lineText(QStringLiteral("h_code"));
    if (code.isEmpty())
        return;
    DM->adoq_dj_tishi.close();
    DM->adoq_dj_tishi.open(
        QStringLiteral("select J.name jy_h_jlname,M.jy_h_dj,M.zk_bl from %1 M,%2 ZH,zl_h_jldw J,%3 K,zl_hp H "
                       "where M.dh=ZH.dh and M.hid=H.autoid and ZH.kid=K.autoid and M.jy_hjid=J.autoid and "
                       "H.h_code=? and K.caption=? order by ZH.rq desc limit 6")
            .arg(m_desc.lines(), m_desc.header(), m_desc.partner.table),
        { code, combox_kid->currentText() });
}

void GoodsDocEditor::Action_mouse_clickExecute()
{
    if (!m_lines || !m_lines->isEditing())
        return;
    const QString code = lineText(QStringLiteral("h_code"));
    const goods_units::Conversion unit = goods_units::conversion(code, lineText(QStringLiteral("jy_h_jldw")));
    const QString &kind = unit.kind;
    const double ratio = unit.ratio;

    auto n = [this](const char *f, double empty = 0) {
        return line_math::number(lineText(QString::fromLatin1(f)), empty);
    };
    line_math::Line l;
    l.jy_h_bv = n("jy_h_bv");
    l.jy_h_sl = n("jy_h_sl");
    l.jy_h_dj = n("jy_h_dj");
    l.h_sl = n("h_sl");
    l.h_dj = n("h_dj");
    l.zk_bl = n("zk_bl");
    l.T_lv = n("T_lv");
    line_math::convert(l, kind, ratio);
    line_math::amounts(l);
    if (kind == line_math::fixedRatio() || kind == line_math::noRatio())
        setLineValue(QStringLiteral("jy_h_bv"), l.jy_h_bv);
    if (kind == line_math::fixedRatio() || kind == line_math::floatingRatio()) {
        setLineValue(QStringLiteral("h_sl"), l.h_sl);
        setLineValue(QStringLiteral("h_dj"), l.h_dj);
    }
    setLineValue(QStringLiteral("h_je"), l.h_je);
    setLineValue(QStringLiteral("zk_dj"), l.zk_dj);
    setLineValue(QStringLiteral("zk_je"), l.zk_je);
    setLineValue(QStringLiteral("t_dj"), l.t_dj);
    setLineValue(QStringLiteral("t_je"), l.t_je);
    setLineValue(QStringLiteral("HT_je"), l.HT_je);
}

void GoodsDocEditor::Action_rowaddExecute()
{
    if (m_desc.rowCommandsGuarded && periodClosed())
        return;
    if (!m_lines || !m_lines->isOpen())
        return;
    m_lines->appendRow();
    DBGridEh1->setFocus();
    if (m_desc.rowAddSetsTax) {
        setLineValue(QStringLiteral("T_lv"), line_math::number(tax_rate));
        setLineValue(QStringLiteral("t_dj"), 0.0);
        setLineValue(QStringLiteral("t_je"), 0.0);
    } else {
        setLineValue(QStringLiteral("jy_h_sl"), 0.0);
    }
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(m_lines->currentRow(), 0));
}

void GoodsDocEditor::Action_rowdelExecute()
{
    if (m_desc.rowCommandsGuarded && periodClosed())
        return;
    if (m_lines && m_lines->isOpen() && !m_lines->isEmpty())
        m_lines->removeRow(m_lines->currentRow());
}

void GoodsDocEditor::combox_tidChange()
{
    if (!combox_tid)
        return;
    const QString name = combox_tid->currentText();
    if (query_value(QStringLiteral("select autoid as zhi from zl_tv where t_name=?"), { name }).isEmpty()) {
        Panel_err->setText(QStringLiteral("本发票类型不存在，请重新选择"));
        return;
    }
    tax_rate = query_value(QStringLiteral("select t_lv as zhi from zl_tv where t_name=?"), { name });
    if (tax_rate.isEmpty())
        tax_rate = QStringLiteral("0");
    setTaxColumnsVisible();
}

void GoodsDocEditor::setTaxColumnsVisible()
{
    const bool on = line_math::number(tax_rate) != 0;
    for (int c : { 15, 16, 17 })
        if (c < DBGridEh1->columnCount())
            DBGridEh1->setColumnVisible(c, on);
}
