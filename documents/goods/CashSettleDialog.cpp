#include "documents/goods/CashSettleDialog.h"

#include "core/Action.h"
#include "documents/DocumentCommands.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "common/Decimal.h"
#include "database/Connection.h"
#include "database/RecordVersion.h"
#include "platform/CellInput.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"
#include "documents/goods/GoodsDocEditor.h"
#include "documents/goods/LineArithmetic.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A label's text without its colon: the name a refusal gives the box.
QString box_name(const QString &label)
{
    QString n = label.trimmed();
    if (n.endsWith(QChar(0xFF1A)) || n.endsWith(QLatin1Char(':')))
        n.chop(1);
    return n;
}

QString cents_text(qint64 cents)
{
    return trimmed_text(double(cents) / 100.0, kMoneyScale);
}

} // namespace

CashSettleDialog::CashSettleDialog(const CashDesc &desc, GoodsDocEditor *editor)
    : QDialog(editor)
    , m_desc(desc)
    , m_editor(editor)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    setStyleSheet(QStringLiteral("QLabel{color:navy;font-weight:bold}"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("background:#e8e8e8"));
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        lookup::attach(c);
        return c;
    };
    Edit_k_caption = edit("Edit_k_caption", true);
    Edit_dh = edit("Edit_dh", true);
    Edit_ys_je = edit("Edit_ys_je", true);
    combox_zhid = combo("combox_zhid");
    combox_fsid = combo("combox_fsid");
    Edit_fk_je = edit("Edit_fk_je", false);
    Edit_zk_je = edit("Edit_zk_je", false);
    Edit_shifukuan = edit("Edit_shifukuan", false);
    Edit_zhaoling = edit("Edit_zhaoling", true);
    int row = 0;
    auto add = [&](const QString &label, QWidget *w) {
        g->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        g->addWidget(w, row, 1);
        ++row;
    };
    add(m_editor->desc().partner.label, Edit_k_caption);
    add(QStringLiteral("单号："), Edit_dh);
    add(desc.dueLabel, Edit_ys_je);
    add(QStringLiteral("账户："), combox_zhid);
    add(QStringLiteral("方式："), combox_fsid);
    add(desc.amountLabel, Edit_fk_je);
    add(QStringLiteral("整单抹零："), Edit_zk_je);
    g->addWidget(new QLabel(desc.note, this), row++, 0, 1, 2);
    add(desc.paidLabel, Edit_shifukuan);
    add(QStringLiteral("找零："), Edit_zhaoling);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { run_command(this, [&] { Action_okExecute(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &CashSettleDialog::Action_closeExecute);

    for (QLineEdit *e : { Edit_fk_je, Edit_zk_je, Edit_shifukuan })
        e->installEventFilter(this);
    // A typed amount keeps at most two decimals: refused in its own box when
    // it is left (installed after the dialog's own filter, so it runs first).
    cell_input::attach(Edit_fk_je, CellInput::amount(), box_name(desc.amountLabel));
    cell_input::attach(Edit_zk_je, CellInput::amount(), box_name(QStringLiteral("整单抹零：")));
    cell_input::attach(Edit_shifukuan, CellInput::amount(), box_name(desc.paidLabel));
    // Amounts follow the text as it is after every edit.
    connect(Edit_fk_je, &QLineEdit::textEdited, this, [this] {
        recomputeWriteOff();
        recomputeChange();
    });
    connect(Edit_zk_je, &QLineEdit::textEdited, this, [this] { recomputeChange(); });
    connect(Edit_shifukuan, &QLineEdit::textEdited, this, [this] { recomputeChange(); });
    resize(360, 360);
}

double CashSettleDialog::amount(QLineEdit *e, bool *ok) const
{
    return line_math::number(e->text(), 0, ok);
}

// The box's amount in whole cents (empty counts 0); nothing while its text
// is no amount of at most two decimals. The dialog's sums are of these, so
// no computed box shows more decimals than the column keeps.
std::optional<qint64> CashSettleDialog::cents(QLineEdit *e) const
{
    QString error;
    const QVariant v = cell_input::parse(CellInput::amount(), e->text(), QString(), &error);
    if (!v.isValid())
        return std::nullopt;
    return qint64(std::llround(v.toDouble() * 100));
}

void CashSettleDialog::fillZeros()
{
    for (QLineEdit *e : { Edit_fk_je, Edit_zk_je, Edit_shifukuan })
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
}

// While a box holds no valid amount (a third decimal typed) the computed
// boxes keep what they showed; leaving the box refuses the text.
void CashSettleDialog::recomputeWriteOff()
{
    const auto due = cents(Edit_ys_je), paid = cents(Edit_fk_je);
    if (due && paid)
        Edit_zk_je->setText(cents_text(*due - *paid));
}

// The change is what the customer handed over less what the settlement takes
// (付款金额); the write-off is already outside 付款金额, so it is not taken again.
void CashSettleDialog::recomputeChange()
{
    const auto handed = cents(Edit_shifukuan), paid = cents(Edit_fk_je);
    if (handed && paid)
        Edit_zhaoling->setText(cents_text(*handed - *paid));
}

// 应付 less 付款金额 (less 整单抹零 when `withWriteOff`), below nothing:
// more is settled than is due.
bool CashSettleDialog::overpaid(bool withWriteOff) const
{
    const auto due = cents(Edit_ys_je), paid = cents(Edit_fk_je), off = cents(Edit_zk_je);
    if (due && paid && (off || !withWriteOff))
        return *due - *paid - (withWriteOff ? *off : 0) < 0;
    return amount(Edit_ys_je) - amount(Edit_fk_je) - (withWriteOff ? amount(Edit_zk_je) : 0) < 0;
}

void CashSettleDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void CashSettleDialog::Action_showExecute()
{
    const GoodsDocDesc &doc = m_editor->desc();
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    Edit_k_caption->setText(m_editor->combox_kid->currentText());
    Edit_dh->setText(m_editor->edit_dh->text());
    db::Dataset &q = DM->ADOQ_pub1;
    q.open(QStringLiteral(
               "select ZH.kid,ZH.ys_je,ZH.ss_je,ZH.shifukuan,ZH.zhaoling,ZH.bit_en,M.bmid,M.sellid from %1 ZH,%2 M "
               "where ZH.dh=M.dh and ZH.dh=? order by M.autoid")
               .arg(doc.header(), doc.lines()),
        { Edit_dh->text() });
    if (!q.isEmpty()) {
        auto t = [&q](const char *f) { return q.value(0, QString::fromLatin1(f)).toString(); };
        m_kid = t("kid");
        m_bmid = t("bmid");
        m_sellid = t("sellid");
        Edit_ys_je->setText(line_math::text(q.value(0, QStringLiteral("ys_je")).toDouble()));
        Edit_shifukuan->setText(line_math::text(q.value(0, QStringLiteral("shifukuan")).toDouble()));
        Edit_zhaoling->setText(line_math::text(q.value(0, QStringLiteral("zhaoling")).toDouble()));
        if (t("bit_en") == QLatin1String("1"))
            BitBtn1->setEnabled(false);
    }
    // Settling approves: it needs the approval right, like 审核.
    if (!right_sh)
        BitBtn1->setEnabled(false);
    q.open(QStringLiteral(
               "select Z.name zh_name,F.name fs_name,M.zk_je,M.fk_je from %1_zhu ZH,%1_mx M,zl_zhanghu Z,zl_fangshi F "
               "where ZH.dh=M.dh and ZH.zhid=Z.autoid and ZH.fsid=F.autoid and M.bit_xk=1 and M.yw_dh=?")
               .arg(m_desc.settlementBase),
        { Edit_dh->text() });
    if (!q.isEmpty()) {
        combox_zhid->setEditText(q.value(0, QStringLiteral("zh_name")).toString());
        combox_fsid->setEditText(q.value(0, QStringLiteral("fs_name")).toString());
        // A return's settlement line holds its amounts negative (returns count
        // against the partner); the dialog shows what was paid back.
        Edit_zk_je->setText(line_math::text(qAbs(q.value(0, QStringLiteral("zk_je")).toDouble())));
        Edit_fk_je->setText(line_math::text(qAbs(q.value(0, QStringLiteral("fk_je")).toDouble())));
    }
    if (combox_zhid->currentText().isEmpty())
        combox_zhid->setEditText(
            query_value(QStringLiteral("select name as zhi from zl_zhanghu where bit_mrxk=1 order by autoid")));
    if (combox_fsid->currentText().isEmpty())
        combox_fsid->setEditText(
            query_value(QStringLiteral("select name as zhi from zl_fangshi where bit_mrxk=1 order by autoid")));
    fillZeros();
    if (Edit_fk_je->text() == QLatin1String("0"))
        Edit_fk_je->setText(Edit_ys_je->text());
    if (Edit_zhaoling->text().isEmpty())
        Edit_zhaoling->setText(QStringLiteral("0"));
    Edit_fk_je->setFocus();
}

bool CashSettleDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (e && event->type() == QEvent::MouseButtonPress && (e != Edit_zk_je || m_desc.surfaceClicks || m_desc.writeOffClicks))
        run_action(this, [&] { Action_mouse_clickExecute(); });
    if (!e || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    const QString t = ke->text();
    const bool character = !t.isEmpty() && t.at(0).isPrint();
    const bool allowed = enter || ke->key() == Qt::Key_Backspace || !character
        || (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('.')));
    if (e == Edit_zk_je && overpaid(false)) {
        fillZeros();
        msg::information(this, QStringLiteral("提示"), m_desc.overpaidText);
        return !allowed || enter;
    }
    if (!allowed)
        return true; // a letter never reaches an amount box
    if (enter) {
        fillZeros();
        if (e == Edit_fk_je)
            Edit_zk_je->setFocus();
        else if (e == Edit_zk_je)
            Edit_shifukuan->setFocus();
        else if (BitBtn1->isEnabled())
            BitBtn1->click(); // the last box confirms, as 确定 would
        return true;
    }
    return false;
}

void CashSettleDialog::mousePressEvent(QMouseEvent *e)
{
    QDialog::mousePressEvent(e);
    if (m_desc.surfaceClicks)
        run_action(this, [&] { Action_mouse_clickExecute(); });
}

void CashSettleDialog::Action_mouse_clickExecute()
{
    fillZeros();
    if (!overpaid(true))
        recomputeChange();
    else
        msg::information(this, QStringLiteral("提示"), m_desc.overpaidText);
}

bool CashSettleDialog::Action_jianceExecute()
{
    // Only a check that ran to its end without a shortage lets the
    // settlement go on; each check starts afresh.
    if (m_editor->lines() && m_editor->lines()->isEditing()) {
        msg::information(this, QStringLiteral("提示"), m_desc.unsavedText);
        return false;
    }
    try {
        if (m_editor->stock_check() > 0) {
            if (!m_desc.shortRefusalText.isEmpty())
                msg::information(this, QStringLiteral("提示"), m_desc.shortRefusalText);
            return false;
        }
    } catch (const db::DbError &e) {
        m_editor->Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        return false;
    }
    return true;
}

bool CashSettleDialog::Action_okExecute()
{
    if (!BitBtn1->isEnabled())
        return false;
    // A typed amount with more decimals than two is refused in its own box,
    // before anything is asked or sent.
    for (QLineEdit *box : { Edit_fk_je, Edit_zk_je, Edit_shifukuan }) {
        QString error;
        if (!cell_input::box_text_valid(box, &error)) {
            msg::information(this, QStringLiteral("提示"), error);
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要现款结算吗？请确认数据是否正确")))
        return false;
    // A closed period refuses, as it refuses 审核.
    if (m_editor->periodClosed())
        return false;
    if (m_desc.stockCheck && !Action_jianceExecute())
        return false;
    const QString rq = m_editor->resetApprovalTime();
    const QString rqYm = rq.left(4) + rq.mid(5, 2);
    const QString zhid = query_value(
        QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() });
    const QString fsid = query_value(
        QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() });
    if (zhid.isEmpty()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("账户信息不正确！请重新选择"));
        return false;
    }
    if (fsid.isEmpty()) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("方式信息不正确！请重新选择"));
        return false;
    }
    // Sent as the boxes show them, in exact cents.
    const auto zkCents = cents(Edit_zk_je), fkCents = cents(Edit_fk_je), paidCents = cents(Edit_shifukuan),
               changeCents = cents(Edit_zhaoling);
    if (!zkCents || !fkCents || !paidCents || !changeCents) {
        msg::standard_error(this, QStringLiteral("金额不是有效的数字"));
        return false;
    }
    const double zk = double(*zkCents) / 100, fk = double(*fkCents) / 100, paid = double(*paidCents) / 100,
                 change = double(*changeCents) / 100;
    const GoodsDocDesc &doc = m_editor->desc();
    bool shortage = false;
    try {
        // The stock is checked again inside the settlement's unit of work
        // (a shortage leaves it with nothing written).
        DM->adoc_main.runUnit([&] {
            // Settled is what the window shows: the stored document as it was read.
            m_editor->claimShown();
            shortage = m_desc.stockCheck && m_editor->countShortLines() > 0;
            if (!shortage)
                DM->adoc_main.call(doc.header() + QStringLiteral("_xk"),
                    { Edit_dh->text(), rq, rqYm, cur_wid.toDouble(), cur_userid.toDouble(), m_kid.toDouble(),
                        m_bmid.toDouble(), m_sellid.toDouble(), zhid.toDouble(), fsid.toDouble(), zk, fk, paid, change });
        });
    } catch (const db::StaleRecord &e) {
        reject();
        m_editor->showStored(e);
        return false;
    } catch (const db::DbError &e) {
        // A refusal says why (a settlement beyond what is open, a lost connection, ...).
        msg::information(this, QStringLiteral("提示"), QStringLiteral("执行失败,请检测录入数据！") + QLatin1Char('\n') + e.text());
        return false;
    }
    // The unit committed (its claim included), a shortage too.
    m_editor->takeClaim();
    if (shortage) {
        m_editor->showShortageBox();
        if (!m_desc.shortRefusalText.isEmpty())
            msg::information(this, QStringLiteral("提示"), m_desc.shortRefusalText);
        return false;
    }
    m_editor->bit_en = 1;
    // The status line tells this command's result, not the one before it
    // ("现款结算成功", "现款退货成功", ...), before the stored marks are read
    // back: a read that fails leaves the settlement done.
    m_editor->Panel_err->setText(windowTitle() + QStringLiteral("成功"));
    m_editor->showApprovalMarks();
    accept();
    return true;
}

void CashSettleDialog::Action_closeExecute()
{
    reject();
}
