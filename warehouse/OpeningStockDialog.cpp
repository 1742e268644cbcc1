/*
 * Edits one opening-stock line: it loads the line, lets the operator pick goods from a hint grid,
 * converts the traded quantity and price into stock quantity, cost price and amount, and saves
 * through a stored procedure. The hidden lb_dh and Edit_hid carry the line number and the goods'
 * id, and nearly every step reads them. Choosing a unit sets unitKind, which decides the boxes
 * that are open and what the calculation writes. Saving claims the version read at loading, so
 * loading has to come first. The dialog stays open after a save and only ever ends through
 * reject().
 */
#include "warehouse/OpeningStock.h"
#include "warehouse/OpeningStockBoxes.h"

#include "common/ConfigIni.h"
#include "common/Decimal.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Dataset.h"
#include "database/RecordVersion.h"
#include "platform/CellInput.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/FocusPlaces.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/StatusLine.h"
#include "platform/Typing.h"
#include "documents/DocumentCommands.h"
#include "documents/goods/GoodsUnits.h"
#include "documents/goods/LineArithmetic.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using opening::combo;
using opening::edit;

namespace {

// General number format: up to 15 significant digits, no fixed decimals.
QString general(double v)
{
    // Binary noise disappears at 15 digits: 0.1 * 3 is held as 0.30000000000000004 and shown as
    // 0.3, and a stored 12.5000 becomes 12.5. From 1e15 upwards, and below 0.0001, the result is
    // in exponent form.
    return QString::number(v, 'g', 15);
}

// A box's number, or the standard error for a text that is not one.
double number_of(QLineEdit *e)
{
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(e->text()).toStdString());
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Entry dialog

Tfrm_csh_kucun_mx::Tfrm_csh_kucun_mx(Tfrm_csh_kucun_zhu *list)
    : QDialog(list)
    , m_list(list)
{
    setObjectName(QStringLiteral("frm_csh_kucun_mx"));
    setWindowTitle(QStringLiteral("初始化编辑"));
    auto *g = new QGridLayout(this);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    dtp_rq = new DateEdit(this);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    Edit_lr = edit(this, "Edit_lr");
    Edit_h_codename = edit(this, "Edit_h_codename", QString(), true);
    Edit_h_xh = edit(this, "Edit_h_xh", QString(), true);
    combox_ckid = combo(this, "combox_ckid");
    combox_hkid = combo(this, "combox_hkid");
    combox_jy_hjid = combo(this, "combox_jy_hjid");
    combox_jy_h_bv = combo(this, "combox_jy_h_bv", false); // a number: the unit's ratio
    // The ratio starts at 1 and locked; it opens only when the unit chosen is of a kind that
    // allows it.
    combox_jy_h_bv->setEditText(QStringLiteral("1"));
    combox_jy_h_bv->setEnabled(false);
    Edit_jy_h_sl = edit(this, "Edit_jy_h_sl", QStringLiteral("0"));
    Edit_jy_h_dj = edit(this, "Edit_jy_h_dj", QStringLiteral("0"));
    Edit_h_sl = edit(this, "Edit_h_sl", QStringLiteral("0"));
    Edit_h_dj = edit(this, "Edit_h_dj", QStringLiteral("0"));
    Edit_h_je = edit(this, "Edit_h_je", QStringLiteral("0"), true);
    Edit_h_pihao = edit(this, "Edit_h_pihao");
    dtp_h_scrq = new DateEdit(this);
    dtp_h_scrq->setObjectName(QStringLiteral("dtp_h_scrq"));
    dtp_h_yxrq = new DateEdit(this);
    dtp_h_yxrq->setObjectName(QStringLiteral("dtp_h_yxrq"));
    // Never shown: the text of this label is the number of the line being edited, and an empty
    // text makes the save create a new line.
    lb_dh = new QLabel(this);
    lb_dh->setObjectName(QStringLiteral("lb_dh"));
    lb_dh->hide();
    // Also hidden, holding the id of the chosen goods. Both 0 and an empty text mean that no goods
    // are chosen, and the save refuses both.
    Edit_hid = edit(this, "Edit_hid");
    Edit_hid->hide();
    // A long refusal (a reason from the engine) wraps: the dialog keeps its width.
    lb_err = new StatusLine(this);
    lb_err->setObjectName(QStringLiteral("lb_err"));

    int r = 0;
    auto row = [&](const QString &a, QWidget *wa, const QString &b, QWidget *wb) {
        g->addWidget(label(a), r, 0);
        g->addWidget(wa, r, 1);
        if (wb) {
            g->addWidget(label(b), r, 2);
            g->addWidget(wb, r, 3);
        }
        ++r;
    };
    row(QStringLiteral("日期"), dtp_rq, QStringLiteral("货品录入"), Edit_lr);
    row(QStringLiteral("货品名称"), Edit_h_codename, QStringLiteral("货品型号"), Edit_h_xh);
    row(QStringLiteral("仓库"), combox_ckid, QStringLiteral("属性"), combox_hkid);
    row(QStringLiteral("计量"), combox_jy_hjid, QStringLiteral("比率"), combox_jy_h_bv);
    row(QStringLiteral("交易数量"), Edit_jy_h_sl, QStringLiteral("交易价"), Edit_jy_h_dj);
    row(QStringLiteral("库存数量"), Edit_h_sl, QStringLiteral("成本价"), Edit_h_dj);
    row(QStringLiteral("库存金额"), Edit_h_je, QStringLiteral("生产批号"), Edit_h_pihao);
    row(QStringLiteral("生产日期"), dtp_h_scrq, QStringLiteral("有效期至"), dtp_h_yxrq);
    g->addWidget(lb_err, r++, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("增加"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : { BitBtn3, BitBtn1, BitBtn2 }) {
        // Push buttons in a QDialog are auto-default, so Enter in a box without the key filter,
        // such as a date, would otherwise press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons, r++, 0, 1, 4);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { run_command(this, [&] { BitBtn3Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run_command(this, [&] { Action_okExecute(); }); });
    // Cancel reads nothing from the boxes, so it closes directly and skips the run_command wrapper
    // of the other two buttons.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Action_closeExecute(); });
    // Leaving a box the others follow derives them, however it is left, and
    // so does a command before it reads them (Enter there does it too). A
    // number refused derives nothing: its box or 保存's own check tells it.
    const QList<QLineEdit *> sources { combox_jy_h_bv->lineEdit(), Edit_jy_h_sl, Edit_jy_h_dj };
    // The calculation throws on a text that is not a number, so it runs only when all three
    // sources are valid. Stock quantity and cost price are not sources: they are results, or typed
    // by hand when the unit has no ratio.
    auto derive = [this, sources] {
        if (std::all_of(sources.begin(), sources.end(), [](QLineEdit *b) { return cell_input::box_text_valid(b); }))
            Action_jisuanExecute();
        return true;
    };
    for (QLineEdit *box : sources)
        connect(box, &QLineEdit::editingFinished, this, [this, derive] { run_action(this, derive); });
    typing::on_finish(this, derive);

    // The hint panel is a child of the dialog but belongs to no layout, so it can lie over the
    // other boxes. It is placed each time it is shown.
    Panel_tishi = new QFrame(this);
    Panel_tishi->setObjectName(QStringLiteral("Panel_tishi"));
    Panel_tishi->setFrameShape(QFrame::Box);
    Panel_tishi->setAutoFillBackground(true);
    auto *pl = new QVBoxLayout(Panel_tishi);
    pl->setContentsMargins(2, 2, 2, 2);
    DBGridEh_tishi = new DataGrid(Panel_tishi);
    DBGridEh_tishi->setObjectName(QStringLiteral("DBGridEh_tishi"));
    DBGridEh_tishi->setFooterVisible(false);
    DBGridEh_tishi->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_tishi->setDataset(&DM->adoq_zl_hp_tishi);
    use_hint_titles(DBGridEh_tishi);
    pl->addWidget(DBGridEh_tishi);
    Panel_tishi->hide();
    DBGridEh_tishi->setKeyHook([this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            run_action(this, [&] { Action_zl_hp_fillExecute(); });
            return true;
        }
        // Escape closes just the hint panel and leaves the goods as they were. Left to QDialog,
        // the key would reject the whole dialog.
        if (e->key() == Qt::Key_Escape) {
            Panel_tishi->hide();
            combox_ckid->setFocus();
            return true;
        }
        return false;
    });
    connect(DBGridEh_tishi, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { Action_zl_hp_fillExecute(); }); });

    // This signal also fires when code changes the text, and on each keystroke. Hence the signal
    // blockers wherever the unit box is filled or emptied, and hence a half-typed unit name is
    // looked up like a full one.
    connect(combox_jy_hjid, &QComboBox::currentTextChanged, this,
        [this] { run_action(this, [&] { combox_jy_hjidChange(); }); });
    for (QObject *o : std::initializer_list<QObject *> { Edit_lr, combox_ckid->lineEdit(), combox_hkid->lineEdit(),
             combox_jy_hjid->lineEdit(), combox_jy_h_bv->lineEdit(), Edit_jy_h_sl, Edit_jy_h_dj, Edit_h_sl, Edit_h_dj,
             Edit_h_pihao })
        o->installEventFilter(this);
    // Keys typed into an editable combo box reach the combo, which hands them
    // to its line edit without passing that one's filters.
    for (QComboBox *c : { combox_ckid, combox_hkid, combox_jy_hjid, combox_jy_h_bv })
        c->installEventFilter(this);
    // Numbers only; the ratio and quantities keep four decimals, as the prices do.
    // Signs as the opening-stock procedure keeps them: quantities and the
    // ratio above 0, prices not below 0.
    const CellInput positive = CellInput::measure().with(CellInput::Sign::Positive);
    const CellInput price = CellInput::measure().with(CellInput::Sign::NotNegative);
    cell_input::attach(combox_jy_h_bv->lineEdit(), positive, QStringLiteral("比率"));
    cell_input::attach(Edit_jy_h_sl, positive, QStringLiteral("交易数量"));
    cell_input::attach(Edit_jy_h_dj, price, QStringLiteral("交易价"));
    cell_input::attach(Edit_h_sl, positive, QStringLiteral("库存数量"));
    cell_input::attach(Edit_h_dj, price, QStringLiteral("成本价"));
    resize(560, 380);
}

void Tfrm_csh_kucun_mx::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

bool Tfrm_csh_kucun_mx::eventFilter(QObject *watched, QEvent *event)
{
    // A double click in the entry box searches for goods just as Enter does there.
    if (event->type() == QEvent::MouseButtonDblClick && watched == Edit_lr) {
        run_action(this, [&] { Action_zl_hp_tishiExecute(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // The same Enter may arrive for the combo or for its line edit. Both are brought down to the
    // line edit, so the chain below needs one comparison per box.
    if (auto *combo = qobject_cast<QComboBox *>(watched); combo && combo->lineEdit())
        watched = combo->lineEdit();
    run_action(this, [&] {
        auto go = [](QWidget *w) { w->setFocus(); };
        if (watched == Edit_lr)
            Action_zl_hp_tishiExecute();
        else if (watched == combox_ckid->lineEdit())
            go(combox_hkid);
        else if (watched == combox_hkid->lineEdit())
            go(combox_jy_hjid);
        else if (watched == combox_jy_hjid->lineEdit()) {
            // Enter goes to the ratio only if the unit leaves it open, otherwise straight to the
            // traded quantity, since a disabled box cannot take the focus.
            go(combox_jy_h_bv->isEnabled() ? static_cast<QWidget *>(combox_jy_h_bv) : Edit_jy_h_sl);
            Action_jisuanExecute();
        } else if (watched == combox_jy_h_bv->lineEdit()) {
            // A typed floating ratio is converted at once, so that what is
            // shown (and saved) follows it.
            go(Edit_h_sl->isEnabled() ? Edit_h_sl : Edit_h_pihao);
            Action_jisuanExecute();
        }
        else if (watched == Edit_jy_h_sl) {
            // The focus moves before the calculation, so if a number cannot be read the error
            // appears with the focus already in the next box.
            go(Edit_jy_h_dj);
            Action_jisuanExecute();
        } else if (watched == Edit_jy_h_dj) {
            go(Edit_h_sl->isEnabled() ? Edit_h_sl : Edit_h_pihao);
            Action_jisuanExecute();
        } else if (watched == Edit_h_sl) {
            // This box is open when the unit has no ratio. The calculation then writes the amount
            // alone, and the typed stock quantity and cost price stay.
            go(Edit_h_dj);
            Action_jisuanExecute();
        } else if (watched == Edit_h_dj) {
            go(Edit_h_pihao);
            Action_jisuanExecute();
        } else if (watched == Edit_h_pihao && typing::finish(this))
            Action_okExecute();
    });
    // Enter is always used up here, even when the action failed or the save was refused, so the
    // dialog never sees it as a key of its own.
    return true;
}

void Tfrm_csh_kucun_mx::mousePressEvent(QMouseEvent *e)
{
    QDialog::mousePressEvent(e);
    run_action(this, [&] { Action_jisuanExecute(); });
}

void Tfrm_csh_kucun_mx::fillGoodsLists()
{
    // Both lists depend on the goods, so Edit_hid has to be set before this is called. An empty id
    // turns into 0.
    const QString hid = Edit_hid->text();
    fill_combo(combox_hkid,
        QStringLiteral("select ZK.name as name from zl_hp_hk HK,zl_hp H,zl_hk ZK where HK.hkid=ZK.autoid and "
                       "HK.hid=H.autoid and HK.bit_en=1 and HK.hid=? order by HK.autoid"),
        { hid.toInt() });
    // Holds until the end of the method and so covers both fills of the unit box. Without it each
    // change of text while filling would query the ratio and recalculate. The callers set the unit
    // text themselves afterwards.
    const QSignalBlocker block(combox_jy_hjid);
    // The goods' units, its base unit among them.
    const QString code = query_value(QStringLiteral("select h_code as zhi from zl_hp where autoid=?"), { hid.toInt() });
    // The statement has two placeholders, and both take the goods code.
    fill_combo(combox_jy_hjid, goods_units::pick_list_sql(QStringLiteral("name")), { code, code });
    // Goods without attributes of their own are offered the general ones that are enabled and
    // marked bit_cg.
    if (combox_hkid->count() == 0)
        fill_combo(combox_hkid, QStringLiteral("select name as name from zl_hk where bit_en=1 and bit_cg=1 order by autoid"));
    // If the pick list gives nothing, the unit in the goods record itself is offered, so goods
    // that exist with a valid unit still have one to choose.
    if (combox_jy_hjid->count() == 0)
        fill_combo(combox_jy_hjid,
            QStringLiteral("select J.name as name from  zl_h_jldw J,zl_hp H where H.h_jid=J.autoid and H.autoid=?"),
            { hid.toInt() });
}

void Tfrm_csh_kucun_mx::Action_showExecute()
{
    fill_combo(combox_ckid, QStringLiteral("select name as name from zl_ck where bit_en=1 and wid=? order by autoid"),
        { cur_wid });
    fill_combo(combox_hkid, QStringLiteral("select name as name from zl_hk where bit_en=1 order by autoid"));
    // The number is taken from the list window each time. That lets the save reload the dialog
    // after a conflict, either with the same line or, once dh has been cleared, as a new one.
    lb_dh->setText(m_list->dh);
    const QDate today = local_now().date();
    dtp_rq->setDate(today);
    dtp_h_scrq->setDate(today);
    dtp_h_yxrq->setDate(today);
    // The version is read before the line. If another workstation saves between the two reads, say
    // from version 5 to 6, the dialog shows the new values but holds 5, and the save is refused.
    // In the opposite order it could show the old values with version 6 and overwrite the change
    // unnoticed.
    m_version = lb_dh->text().isEmpty() ? 0 : db::read_version(DM->adoc_main, QStringLiteral("jxc_kucun_csh"), lb_dh->text());
    db::Dataset &q = DM->ADOQ_pub3;
    q.close();
    q.open(QStringLiteral("select C.name ck_name,HK.name hk_name,H.h_code || H.h_name h_info,H.h_xh,J.name jy_hjname,"
                          "K.* from jxc_kucun_csh K,zl_h_jldw J,zl_ck C,zl_hk HK,zl_hp H where K.jy_hjid=J.autoid and "
                          "K.hid=H.autoid and K.ckid=C.autoid and K.hkid=HK.autoid and K.dh=?"),
        { lb_dh->text() });
    // Gives an empty text for every column when no line was found, so the statements below serve
    // both a stored line and a new one.
    auto t = [&q](const char *f) { return q.isEmpty() ? QString() : q.value(0, QString::fromLatin1(f)).toString(); };
    if (!q.isEmpty())
        dtp_rq->setIsoText(t("rq"));
    Edit_hid->setText(t("hid").isEmpty() ? QStringLiteral("0") : t("hid"));
    Edit_h_codename->setText(t("h_info"));
    Edit_h_xh->setText(t("h_xh"));
    combox_ckid->setEditText(t("ck_name"));
    // Edit_hid is already set, as this call needs. The unit and attribute texts follow it, because
    // refilling the lists can replace what the boxes show.
    fillGoodsLists();
    {
        const QSignalBlocker block(combox_jy_hjid);
        combox_jy_hjid->setEditText(t("jy_hjname"));
    }
    combox_hkid->setEditText(t("hk_name"));
    // The joined query always brings a warehouse name with a stored line, so an empty one stands
    // for a new line. Its numbers start at 1 and 0, which can be parsed, and not as blanks.
    if (t("ck_name").isEmpty()) {
        combox_jy_h_bv->setEditText(QStringLiteral("1"));
        for (QLineEdit *e : { Edit_jy_h_dj, Edit_jy_h_sl, Edit_h_sl, Edit_h_dj, Edit_h_je })
            e->setText(QStringLiteral("0"));
    } else {
        combox_jy_h_bv->setEditText(general(t("jy_h_bv").toDouble()));
        Edit_jy_h_sl->setText(general(t("jy_h_sl").toDouble()));
        Edit_jy_h_dj->setText(general(t("jy_h_dj").toDouble()));
        Edit_h_sl->setText(general(t("h_sl").toDouble()));
        Edit_h_dj->setText(general(t("h_dj").toDouble()));
        Edit_h_je->setText(general(t("h_je").toDouble()));
        Edit_h_pihao->setText(t("h_pihao"));
        dtp_h_scrq->setIsoText(t("h_scrq"));
        dtp_h_yxrq->setIsoText(t("h_yxrq"));
    }
    // The blocker above held back the signal, so the unit change is run by hand. It needs the
    // goods id and the unit text in place, and it sets unitKind and opens or locks the boxes.
    combox_jy_hjidChange();
    Edit_lr->setFocus();
}

void Tfrm_csh_kucun_mx::Action_zl_hp_tishiExecute()
{
    QString text = Edit_lr->text();
    text.remove(QLatin1Char('\''));
    // One pattern is bound five times, for code, pinyin, name, model and barcode; typing ab
    // searches for %ab%. An empty box gives %%, which lists all enabled goods that have any of
    // these filled in.
    const QString p = QStringLiteral("%") + text + QStringLiteral("%");
    DM->adoq_zl_hp_tishi.close();
    DM->adoq_zl_hp_tishi.open(
        QStringLiteral("select H.h_code,H.h_name,H.h_xh,J.name h_jldw,H.h_color,H.h_chima,H.h_jia_cg_can h_danjia,"
                       "H.kc_sl,H.autoid hid from zl_hp H,zl_h_jldw J where H.bit_en=1 and H.h_jid=J.autoid "
                       " and (H.h_code like ? or H.h_pym like ? or H.h_name like ? or H.h_xh like ? or H.h_tm like ?)"
                       " order by H.h_code "),
        { p, p, p, p, p });
    const QStringList titles { QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("型号") };
    // Titles go by position and fit only while the query starts with code, name and model. The
    // unit, stock and id columns are hidden, not left out of the query: the id is what the pick
    // reads from the dataset.
    for (int c = 0; c < DBGridEh_tishi->columnCount(); ++c) {
        const QString f = DBGridEh_tishi->columnFieldName(c).toLower();
        DBGridEh_tishi->setColumnVisible(c, f != QLatin1String("h_jldw") && f != QLatin1String("kc_sl")
                && f != QLatin1String("hid"));
        if (c < titles.size())
            DBGridEh_tishi->setColumnTitle(c, titles[c]);
    }
    // The panel is positioned relative to the dialog, its parent, so the lower left corner of the
    // entry box is converted to dialog coordinates. raise() puts it above the boxes it covers.
    const QPoint at = Edit_lr->mapTo(this, QPoint(0, Edit_lr->height()));
    Panel_tishi->setGeometry(at.x(), at.y(), 480, 200);
    Panel_tishi->show();
    Panel_tishi->raise();
    DBGridEh_tishi->setFocus();
    // Selecting the first row lets a second Enter take the best-known case, a single hit, at once.
    // With no hits the panel still opens, and Enter in it does nothing.
    if (!DM->adoq_zl_hp_tishi.isEmpty())
        DBGridEh_tishi->setCurrentIndex(DBGridEh_tishi->model()->index(0, 0));
}

void Tfrm_csh_kucun_mx::Action_zl_hp_fillExecute()
{
    db::Dataset &h = DM->adoq_zl_hp_tishi;
    // Without a current row there is nothing to take; the goods chosen earlier and the open panel
    // stay.
    if (!h.isOpen() || h.isEmpty() || h.currentRow() < 0)
        return;
    Edit_hid->setText(h.field(QStringLiteral("hid")).toString());
    Edit_h_codename->setText(h.field(QStringLiteral("h_code")).toString() + h.field(QStringLiteral("h_name")).toString());
    Edit_h_xh->setText(h.field(QStringLiteral("h_xh")).toString());
    fillGoodsLists();
    // Attribute and unit of the earlier goods must not carry over, so both boxes are emptied after
    // the refill. With the unit box empty, any unit picked next is a change of text and therefore
    // fires the handler that sets ratio and kind.
    combox_hkid->setEditText(QString());
    {
        const QSignalBlocker block(combox_jy_hjid);
        combox_jy_hjid->setEditText(QString());
    }
    Panel_tishi->hide();
    combox_ckid->setFocus();
}

void Tfrm_csh_kucun_mx::combox_jy_hjidChange()
{
    const QString from = QStringLiteral(" from zl_hp_hj J,zl_h_jldw JD where J.hjid=JD.autoid and J.hid=? and JD.name=?");
    const QVariantList binds { Edit_hid->text().toInt(), combox_jy_hjid->currentText() };
    // The ratio belongs to the pair of goods and unit. A name without a record for these goods,
    // including an empty or half-typed one, gives ratio 1, and so does a stored ratio of 0, which
    // could not be divided by.
    QString bv = query_value(QStringLiteral("select J.bv as zhi") + from, binds);
    if (bv.isEmpty() || line_math::number(bv) == 0)
        bv = QStringLiteral("1");
    combox_jy_h_bv->setEditText(general(line_math::number(bv, 1)));
    unitKind = query_value(QStringLiteral("select J.kind as zhi") + from, binds);
    if (unitKind.isEmpty())
        unitKind = line_math::fixedRatio();
    // Everything is opened first and then locked by kind, otherwise a box locked for the previous
    // unit would stay locked. A fixed ratio locks all three, a floating one leaves the ratio open,
    // and no ratio leaves stock quantity and cost price open.
    combox_jy_h_bv->setEnabled(true);
    Edit_h_sl->setEnabled(true);
    Edit_h_dj->setEnabled(true);
    if (unitKind == line_math::fixedRatio()) {
        combox_jy_h_bv->setEnabled(false);
        Edit_h_sl->setEnabled(false);
        Edit_h_dj->setEnabled(false);
    } else if (unitKind == line_math::floatingRatio()) {
        Edit_h_sl->setEnabled(false);
        Edit_h_dj->setEnabled(false);
    } else if (unitKind == line_math::noRatio()) {
        combox_jy_h_bv->setEnabled(false);
    }
    // Comes last, because the calculation depends on both the new ratio and the new unitKind.
    Action_jisuanExecute();
}

void Tfrm_csh_kucun_mx::Action_jisuanExecute()
{
    // Without goods there is nothing to convert. This also keeps the calculation quiet while an
    // empty dialog is being set up.
    if (Edit_h_codename->text().isEmpty())
        return;
    bool ok = false;
    const double ratio = combox_jy_h_bv->currentText().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid floating point value").arg(combox_jy_h_bv->currentText()).toStdString());
    // All three numbers are read before any box is written, so a text that cannot be read leaves
    // the earlier results untouched.
    const double qty = number_of(Edit_jy_h_sl);
    const double price = number_of(Edit_jy_h_dj);
    if (unitKind == line_math::fixedRatio() || unitKind == line_math::floatingRatio()) {
        // With 2 boxes of 12 at 60 each, the amount is 2 * 60 = 120, the stock quantity 2 * 12 =
        // 24 and the cost price 60 / 12 = 5.
        Edit_h_je->setText(general(qty * price));
        Edit_h_sl->setText(general(qty * ratio));
        // A floating ratio of 0 leaves the cost price as it is (no division by
        // zero). The price per base unit is kept to the decimals it is stored
        // with (its box refuses more: 7 a box of 12 could not be saved).
        if (ratio != 0)
            Edit_h_dj->setText(general(round_decimal(price / ratio, kQuantityScale)));
    } else if (unitKind == line_math::noRatio()) {
        Edit_h_je->setText(general(qty * price));
    }
}

bool Tfrm_csh_kucun_mx::Action_okExecute()
{
    const QString dh = lb_dh->text();
    // A closed document refuses the save before anything else is looked at. This and the next
    // check use a message box and leave the status line alone.
    if (query_value(QStringLiteral("select bit_jz as zhi from jxc_cg_rk_zhu where dh=?"), { dh }) == QLatin1String("1")) {
        msg::information(this, QStringLiteral("提示信息"), QStringLiteral("本数据已经结帐，如要操作请进行反结帐。"));
        return false;
    }
    // The line number leads to its batch in jxc_kucun, and one row of that batch with a nonzero
    // h_sl_c is enough to refuse the change.
    const QString batch = query_value(QStringLiteral("select picino as zhi from jxc_kucun where dh=?"), { dh });
    if (query_value(QStringLiteral("select count(1) as zhi from jxc_kucun where h_sl_c<>0 and picino=?"), { batch })
            .toInt()
        >= 1) {
        msg::information(this, QStringLiteral("提示信息"), QStringLiteral("本数据已经被销售，无法反审核。"));
        return false;
    }
    // One clock time is taken and added to all three dates, so document, production and expiry
    // date carry the same time of day.
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    const QString rq = dtp_rq->isoText() + QLatin1Char(' ') + time;
    // The boxes hold names while the procedure wants ids. Since any text can be typed, a name that
    // matches no record gives an empty id, which the checks below refuse.
    const QString ckid = query_value(QStringLiteral("select autoid as zhi from zl_ck where name=?"), { combox_ckid->currentText() });
    const QString hkid = query_value(QStringLiteral("select autoid as zhi from zl_hk where name=?"), { combox_hkid->currentText() });
    const QString jyHjid = query_value(
        QStringLiteral("select autoid as zhi from zl_h_jldw where name=?"), { combox_jy_hjid->currentText() });
    // A refusal is told on the status line, and the focus goes to the box it names.
    auto fail = [this](const QString &text) {
        lb_err->setText(text);
        focus_places::atFault(this, text);
        return false;
    };
    if (ckid.isEmpty())
        return fail(QStringLiteral("仓库不存在，请重新选择"));
    if (jyHjid.isEmpty())
        return fail(QStringLiteral("计量单位不存在，请重新选择"));
    if (hkid.isEmpty())
        return fail(QStringLiteral("属性不存在，请重新选择"));
    if (Edit_hid->text().isEmpty() || Edit_hid->text() == QLatin1String("0"))
        return fail(QStringLiteral("货品不存在，请重新选择"));
    for (QLineEdit *box : { combox_jy_h_bv->lineEdit(), Edit_jy_h_sl, Edit_jy_h_dj, Edit_h_sl, Edit_h_dj }) {
        QString refused;
        if (!cell_input::box_text_valid(box, &refused)) {
            // The refusal may move the focus by its wording; the box itself is known here, so it
            // then gets the focus directly. A locked box cannot take it and is skipped.
            fail(refused);
            if (box->isEnabled())
                focus_places::atFault(box);
            return false;
        }
    }
    bool ok = false;
    const double sl = Edit_h_sl->text().trimmed().toDouble(&ok);
    if (!ok)
        return fail(QStringLiteral("库存数量不是数值格式"));
    const double dj = Edit_h_dj->text().trimmed().toDouble(&ok);
    if (!ok)
        return fail(QStringLiteral("成本价不是数值格式"));
    // The amount saved is stock quantity times cost price and replaces the one shown. When the
    // cost price was rounded, the two can differ slightly.
    const double je = sl * dj;
    Edit_h_je->setText(general(je));
    qint64 claimed = 0;
    try {
        // Claim, duplicate check and save run in one unit, and an exception from any of them skips
        // the rest. The duplicate check binds an empty text in place of a null number, because in
        // SQL a comparison with NULL is never true and no duplicate would be found.
        DM->adoc_main.runUnit([&] {
        // A stored line is claimed at the version shown.
        if (!dh.isEmpty())
            claimed = db::claim_version(DM->adoc_main, QStringLiteral("jxc_kucun_csh"), QStringLiteral("dh"), dh,
                m_version, db::record_changed_text(), db::record_deleted_text());
        // One opening line per goods, warehouse and attribute: another line
        // (a new one, or a change onto the three of another line) is refused.
        if (DM->adoc_main.hasRows(QStringLiteral("select 1 from jxc_kucun_csh where hid=? and ckid=? and hkid=? and dh<>?"),
                { Edit_hid->text().toInt(), ckid.toInt(), hkid.toInt(), dh.isNull() ? QStringLiteral("") : dh }))
            throw db::DbError(QStringLiteral("duplicate opening line"), QString(), db::DbError::Kind::Unique);
        // The arguments go by position. Stock quantity comes before cost price, but the traded
        // price comes before the traded quantity, so the two pairs must not be put in the same
        // order. Numbers are passed as the text in the boxes.
        DM->adoc_main.call(QStringLiteral("jxc_kucun_csh_save"),
            { dh, rq, Edit_hid->text(), ckid, hkid, jyHjid, Edit_h_sl->text().trimmed(), Edit_h_dj->text().trimmed(),
                general(je), Edit_h_pihao->text(), QString(dtp_h_scrq->isoText() + QLatin1Char(' ') + time),
                QString(dtp_h_yxrq->isoText() + QLatin1Char(' ') + time), cur_wid, cur_userid, QStringLiteral("CS"),
                combox_jy_h_bv->currentText().trimmed(), Edit_jy_h_dj->text().trimmed(),
                Edit_jy_h_sl->text().trimmed() });
        });
        // Taken over only once the whole unit has succeeded. After a failure the dialog keeps the
        // version it was loaded with.
        m_version = claimed;
    } catch (const db::StaleRecord &e) {
        // Another operator changed the line: what is stored is shown again,
        // in the dialog and in the list.
        msg::information(this, QStringLiteral("提示"), e.text());
        // A deleted line has no number to reload, so dh is emptied and the dialog continues as a
        // new line. Otherwise the reload brings the stored values and their version, and what the
        // operator typed is replaced.
        if (e.deleted())
            m_list->dh.clear();
        Action_showExecute();
        m_list->Action_selectExecute();
        return fail(e.text());
    } catch (const db::DbError &e) {
        // Only a line already there is told as one; any other refusal says its reason.
        return fail(e.isUniqueViolation() ? QStringLiteral("保存失败，仓库，属性，货品 相同的信息已经录入过了")
                                          : msg::with_reason(QStringLiteral("保存失败"), e.text()));
    }
    msg::information(this, QStringLiteral("提示"), QStringLiteral("保存成功！"));
    lb_err->setText(QStringLiteral("保存成功"));
    // The list shows the stored line; the line is saved whatever its reading
    // meets (told by the command as a read after the save).
    run_action(this, [&] { m_list->Action_selectExecute(); });
    Edit_lr->setFocus();
    return true;
}

void Tfrm_csh_kucun_mx::BitBtn3Click()
{
    // With the number gone the next save creates a line and claims no version. Warehouse,
    // attribute and dates are kept for the next entry.
    lb_dh->clear();
    Edit_h_pihao->clear();
    {
        // Unblocked, emptying the unit would start a lookup and a calculation for goods that are
        // about to be cleared.
        const QSignalBlocker block(combox_jy_hjid);
        combox_jy_hjid->setEditText(QString());
    }
    Edit_hid->clear();
    Edit_h_codename->clear();
    Edit_h_xh->clear();
    Edit_lr->clear();
    combox_jy_h_bv->setEditText(QStringLiteral("1"));
    for (QLineEdit *e : { Edit_jy_h_sl, Edit_jy_h_dj, Edit_h_sl, Edit_h_dj, Edit_h_je })
        e->setText(QStringLiteral("0"));
    Edit_lr->setFocus();
}

void Tfrm_csh_kucun_mx::Action_closeExecute()
{
    reject();
}
