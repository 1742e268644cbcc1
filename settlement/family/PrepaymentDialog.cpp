/*
 * Edits one prepayment for the list window that owns the dialog; tables, procedures and captions
 * come from the list's descriptor, so one class serves both kinds. The list sets its number and
 * approved flag before opening, and the first show reads them, loads the row and remembers its
 * version. Saving an existing row and approving both claim that version in the same unit as their
 * stored procedure, so a change made elsewhere stops the write and the stored row is shown again.
 * Results go back through the list's number, flag and display methods.
 */
#include "settlement/family/PrepaymentDialog.h"

#include "core/Action.h"
#include "documents/DocumentCommands.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/RecordVersion.h"
#include "documents/DocumentGuards.h"
#include "documents/lists/ListFilterBox.h"
#include "platform/StatusLine.h"
#include "platform/CellInput.h"
#include "platform/DateEdit.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"
#include "settlement/family/PrepaymentList.h"
#include "settlement/family/SettlementSql.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PrepaymentDialog::PrepaymentDialog(PrepaymentList *list)
    : QDialog(list)
    , m_list(list)
{
    const PrepaymentDesc &s = list->desc();
    setObjectName(form_variable_name(s.dialogClass));
    setWindowTitle(s.dialogCaption);
    auto *g = new QGridLayout(this);
    LabelledFields fields(this, g, 2);
    combox_kid = fields.addCombo(s.partnerDialogLabel, QStringLiteral("combox_kid"));
    combox_zhid = fields.addCombo(QStringLiteral("账户"), QStringLiteral("combox_zhid"));
    combox_fsid = fields.addCombo(QStringLiteral("方式"), QStringLiteral("combox_fsid"));
    for (QComboBox *c : { combox_kid, combox_zhid, combox_fsid })
        lookup::attach(c);
    Edit_je = fields.addEdit(QStringLiteral("金额"), QStringLiteral("Edit_je"));
    Edit_rq_ym = fields.addEdit(QStringLiteral("终止帐月"), QStringLiteral("Edit_rq_ym"));
    Edit_zhaiyao = fields.addEdit(QStringLiteral("摘要"), QStringLiteral("Edit_zhaiyao"));
    Edit_dh = fields.addEdit(QStringLiteral("单号"), QStringLiteral("Edit_dh"));
    Edit_dh->setReadOnly(true);
    dtp_rq = fields.addDate(QStringLiteral("日期"), QStringLiteral("dtp_rq"));
    auto *buttons = new QHBoxLayout;
    btn_save = new QPushButton(QStringLiteral("确定"), this);
    btn_save->setObjectName(QStringLiteral("btn_save"));
    btn_en = new QPushButton(QStringLiteral("审核"), this);
    btn_en->setObjectName(QStringLiteral("btn_en"));
    btn_close = new QPushButton(QStringLiteral("退出"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    // QDialog makes its push buttons auto-default, so Enter in a box could click one of them.
    // Enter is handled by eventFilter instead, and only the descriptor's flag makes save the
    // default button.
    btn_save->setAutoDefault(false);
    btn_en->setAutoDefault(false);
    btn_close->setAutoDefault(false);
    btn_save->setDefault(s.dialogStateFromList);
    buttons->addStretch(1);
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_en);
    buttons->addWidget(btn_close);
    // Eight fields at two label-and-box pairs a row fill grid rows 0 to 3 and four columns.
    // Buttons and status line therefore start at row 4 and span 4; another field would need a
    // further row.
    g->addLayout(buttons, 4, 0, 1, 4);
    Panel_err = new StatusLine(this);
    g->addWidget(Panel_err, 5, 0, 1, 4);
    connect(btn_save, &QPushButton::clicked, this, [this] { run_command(this, [&] { Action_saveExecute(); }); });
    connect(btn_en, &QPushButton::clicked, this, [this] { run_command(this, [&] { Action_enExecute(); }); });
    connect(btn_close, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : { static_cast<QWidget *>(combox_kid), static_cast<QWidget *>(combox_zhid), static_cast<QWidget *>(combox_fsid),
             static_cast<QWidget *>(Edit_je), static_cast<QWidget *>(Edit_zhaiyao) })
        w->installEventFilter(this);
    cell_input::attach(Edit_je, CellInput::amount().with(CellInput::Sign::Positive), QStringLiteral("金额"));
}

// Enter walks from partner to account, method, amount and summary, and there clicks save.
// Returning true ends the key's journey, so the dialog does not also take it as a press of its
// default button. Other keys go on to QDialog.
bool PrepaymentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QHash<QObject *, QWidget *> next = { { combox_kid, combox_zhid }, { combox_zhid, combox_fsid },
                { combox_fsid, Edit_je }, { Edit_je, Edit_zhaiyao } };
            if (watched == Edit_zhaiyao) {
                // With an approved record the save button is off; the key is still swallowed.
                if (btn_save->isEnabled())
                    btn_save->click();
                return true;
            }
            if (QWidget *w = next.value(watched)) {
                w->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrepaymentDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Loading happens on the first show only: a later show would read the row again and overwrite
    // what was typed.
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void PrepaymentDialog::Action_showExecute()
{
    const PrepaymentDesc &s = m_list->desc();
    combox_kid->setFocus();
    // Only partners with bit_en=1 are offered, but the save looks the caption up without that
    // condition. A stored record whose partner has left the pick list can therefore still be
    // saved.
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(s.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu order by autoid   "));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi order by autoid  "));
    // Under the server date the box is locked, so the operator cannot choose another day.
    if (use_server_date) {
        dtp_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        dtp_rq->setEnabled(false);
    } else {
        dtp_rq->setDate(local_now().date());
    }
    // The closing month starts as the month of the date box, e.g. 2024-03-15 gives 202403. A month
    // stored with the record replaces it further down.
    Edit_rq_ym->setText(dtp_rq->date().toString(QStringLiteral("yyyyMM")));
    // The version before the row: a change stored meanwhile refuses the next write.
    m_version = m_list->number.isEmpty() ? 0 : db::read_version(DM->adoc_main, s.header, m_list->number);
    db::Dataset &q = DM->adoq_pub;
    q.close();
    // listSql ends inside its where clause, so the condition can simply be appended. An empty
    // number is meant to find no row, which leads to the blank entry below.
    q.open(s.listSql() + QStringLiteral(" and ZH.dh=?"), { m_list->number });
    int state = 0;
    if (!q.isEmpty()) {
        q.first();
        // The stored names are set as text, so they show even when the pick list has no such
        // entry.
        combox_kid->setEditText(q.field(QStringLiteral("K_name")).toString());
        combox_zhid->setEditText(q.field(QStringLiteral("zhname")).toString());
        combox_fsid->setEditText(q.field(QStringLiteral("fsname")).toString());
        Edit_je->setText(q.field(QStringLiteral("je")).toString());
        Edit_zhaiyao->setText(q.field(QStringLiteral("zhaiyao")).toString());
        Edit_dh->setText(q.field(QStringLiteral("dh")).toString());
        state = q.field(QStringLiteral("bit_en")).toInt();
        // query_value runs on adoq_pub too: only after the row has been read.
        const QString ym = query_value(QStringLiteral("select rq_ym as zhi from %1 where dh=?").arg(s.header), { m_list->number });
        if (!ym.isEmpty())
            Edit_rq_ym->setText(ym);
    } else {
        for (QLineEdit *e : { Edit_je, Edit_zhaiyao, Edit_dh })
            e->clear();
    }
    q.close();
    if (s.dialogStateFromList)
        state = m_list->bit_en;
    // State 1 means approved: neither saving nor approving is offered again.
    btn_save->setEnabled(state != 1);
    btn_en->setEnabled(state != 1);
}

bool PrepaymentDialog::Action_saveExecute()
{
    const PrepaymentDesc &s = m_list->desc();
    if (!settlement_sql::valid_month(Edit_rq_ym->text())) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("终止帐月格式为yyyymm格式！"));
        return false;
    }
    const QString kid = query_value(QStringLiteral("select autoid as zhi from %1 where caption=?").arg(s.partnerTable), { combox_kid->currentText() });
    // The comma expression shows the reason and then returns false. The ids are looked up from the
    // typed names because the procedure takes autoid values, not captions.
    if (kid.isEmpty())
        return Panel_err->setText(s.partnerBad), false;
    const QString zhid = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() });
    if (zhid.isEmpty())
        return Panel_err->setText(QStringLiteral("账户为空或不正确,请重新选择")), false;
    const QString fsid = query_value(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() });
    if (fsid.isEmpty())
        return Panel_err->setText(QStringLiteral("方式为空或不正确,请重新选择")), false;
    bool ok = false;
    const double je = Edit_je->text().trimmed().toDouble(&ok);
    if (!ok || !cell_input::box_text_valid(Edit_je))
        return Panel_err->setText(QStringLiteral("金额为空或不正确,请重新选择")), false;
    // Kept for the failure paths: a number drawn inside a unit that is not committed must not stay
    // in the box, or the next save would treat the record as stored.
    const QString before = Edit_dh->text();
    db::Connection &c = DM->adoc_main;
    try {
        // Numbering and save: one unit of work.
        db::Transaction tx(c);
        QString rq;
        QString dh = before;
        if (!dh.isEmpty()) {
            // An existing record is claimed before anything is written, so a stale one throws
            // here. It keeps its stored date and number; the date box counts only for new records.
            claimShown(dh);
            rq = query_value(QStringLiteral("select rq as zhi from %1 where dh=?").arg(s.header), { dh });
        } else {
            rq = use_server_date ? server_date_minus(QStringLiteral("0")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 : dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
            // The numbering procedure depends on partner, date, cur_wid, user and prefix, so those
            // must be settled before the call. The first returned value is the new number.
            dh = c.call(s.numbering, { kid, rq, cur_wid, cur_userid, s.prefix }).value(0).toString();
            Edit_dh->setText(dh);
        }
        c.call(s.save, { dh, rq, Edit_rq_ym->text(), kid, Edit_zhaiyao->text(), je, zhid, fsid });
        tx.commit();
        // An existing record's claim moves the version on, so the dialog follows it, 3 becoming 4,
        // and can save again without reloading. A newly numbered record has had no claim yet and
        // starts at 0.
        m_version = before.isEmpty() ? 0 : m_version + 1;
    } catch (const db::StaleRecord &e) {
        Edit_dh->setText(before);
        showStored(e.text(), e.deleted());
        return false;
    } catch (const db::DbError &e) {
        Edit_dh->setText(before);
        Panel_err->setText(failure_with_reason(QStringLiteral("保存失败"), e));
        return false;
    }
    Panel_err->setText(QStringLiteral("保存成功"));
    // The number is handed over before the list reloads; from then on the list refers to the saved
    // record, also when it began as a new one.
    m_list->number = Edit_dh->text();
    m_list->Action_showExecute();
    return true;
}

bool PrepaymentDialog::Action_enExecute()
{
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要审核吗？请确认数据是否正确")))
        return false;
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    dtp_rq->setDate(t.date());
    const QString dh = Edit_dh->text();
    try {
        // Claim and approval succeed or fail together. The procedure's name is the header table's
        // name plus _en, e.g. jxc_cg_yf_zhu_en.
        DM->adoc_main.runUnit([&] {
            claimShown(dh);
            DM->adoc_main.call(m_list->desc().header + QStringLiteral("_en"),
                { dh, cur_userid, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) });
        });
        // Reached only when the unit went through; it keeps the remembered version level with the
        // claim just made.
        ++m_version;
    } catch (const db::StaleRecord &e) {
        showStored(e.text(), e.deleted());
        return false;
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        return false;
    }
    Panel_err->setText(QStringLiteral("审核成功"));
    btn_save->setEnabled(false);
    btn_en->setEnabled(false);
    // The list's flag must be set first, as its rights pass reads it to decide which buttons are
    // enabled.
    m_list->bit_en = 1;
    m_list->Action_qx_showExecute();
    return true;
}

void PrepaymentDialog::claimShown(const QString &dh)
{
    db::claim_version(DM->adoc_main, m_list->desc().header, QStringLiteral("dh"), dh, m_version,
        doc_text::changedElsewhere(), doc_text::deletedElsewhere());
}

// A deleted record clears the list's number, so the reload takes the blank path: version 0, an
// empty number box, and a later save that draws a new number. A changed record is reloaded with
// its current version, and what was typed is replaced by the stored values.
void PrepaymentDialog::showStored(const QString &text, bool deleted)
{
    msg::information(this, QStringLiteral("提示"), text);
    if (deleted)
        m_list->number.clear();
    Action_showExecute();
    // The list shows what is stored too.
    m_list->Action_showExecute();
    Panel_err->setText(text);
}
