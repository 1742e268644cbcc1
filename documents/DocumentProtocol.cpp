#include "documents/DocumentEditor.h"

#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/RecordVersion.h"
#include "documents/DocumentUnit.h"
#include "platform/DateEdit.h"
#include "platform/FocusPlaces.h"
#include "platform/MessageService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <optional>

// The save / approve / unapprove / delete protocol of DocumentEditor and
// the helpers the members' checks and saves share.

namespace {

QString date_time_text(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// ---------------------------------------------------------------------------
// Save, approval, unapproval, delete

GuardContext DocumentEditor::guardContext() const
{
    GuardContext c;
    c.window = const_cast<DocumentEditor *>(this);
    c.header = m_doc.header();
    c.lines = m_doc.lines();
    c.dh = edit_dh->text();
    c.settlementTable = m_doc.settlementTable;
    c.settlementMessage = m_doc.settlementMessage;
    return c;
}

bool DocumentEditor::guardsPass(const QList<Guard> &guards)
{
    // A date typed and not yet taken is taken now (or refused): the command
    // works on the dates shown.
    if (!DateEdit::confirmAll(this))
        return false;
    return guards_pass(guards, guardContext());
}

bool DocumentEditor::hasUnsavedChanges() const
{
    if (edit_dh->text().isEmpty())
        return m_lines && !m_lines->isEmpty();
    return m_header.changed() || (m_lines && (m_lines->isEditing() || m_lines->isDirty()));
}

bool DocumentEditor::changedSinceSave() const
{
    return m_header.changed() || (m_lines && (m_lines->isEditing() || m_lines->isDirty()));
}

void DocumentEditor::markSaved()
{
    if (m_lines)
        m_lines->markSaved();
    m_header.take();
}

QString DocumentEditor::documentDateText()
{
    if (!edit_dh->text().isEmpty())
        return query_value(
            QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_doc.header()), { edit_dh->text() });
    if (use_server_date)
        return date_time_text(server_date_minus(QStringLiteral("0")));
    return dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QString DocumentEditor::resetApprovalTime()
{
    const QDateTime t
        = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return date_time_text(t);
}

bool DocumentEditor::Action_saveExecute()
{
    if (!guardsPass(m_rules.guards.save) || !validate())
        return false;
    // Nothing of a failed save is stored, not even a new number.
    if (!runWrite(edit_dh, doc_text::saveFailed(), [&] { write(); }))
        return false;
    markSaved();
    lockStoredBoxes();
    hideHints();
    Panel_err->setText(doc_text::saved());
    return true;
}

void DocumentEditor::approveCall(const QString &time)
{
    DM->adoc_main.call(m_doc.header() + QStringLiteral("_en"), { edit_dh->text(), cur_userid, time });
}

void DocumentEditor::showShortageBox()
{
    msg::error(this, doc_text::hint(), doc_text::shortageBox());
}

bool DocumentEditor::Action_enExecute()
{
    if (!guardsPass(m_rules.guards.approve))
        return false;
    // What is approved is what the screen shows: changed lines (or a new
    // document) are saved first, in the same unit of work.
    bool save = false;
    switch (m_rules.approval) {
    case ApprovalPolicy::SaveThenApprove:
        save = hasUnsavedChanges() || edit_dh->text().isEmpty();
        // Storing the lines is the edit right's: without it, approval does
        // not become a way round a disabled 保存.
        if (save && !right_edit) {
            msg::information(this, doc_text::hint(), doc_text::saveFirst());
            return false;
        }
        if (save && !validate())
            return false;
        break;
    case ApprovalPolicy::ValidateThenApprove:
        save = hasUnsavedChanges();
        if (save && !validate()) {
            msg::information(this, doc_text::hint(), doc_text::saveFirst());
            return false;
        }
        if (edit_dh->text().isEmpty() && !save)
            return false;
        break;
    case ApprovalPolicy::RefuseWhenDirty:
        if (changedSinceSave()) {
            msg::information(this, doc_text::hint(), doc_text::saveFirst());
            return false;
        }
        break;
    }
    if (!msg::question(this, doc_text::info(), doc_text::approveQuestion()))
        return false;
    bool shortage = false;
    const bool done = runWrite(edit_dh, doc_text::approveFailed(), [&] {
        if (save)
            write();
        // A shortage rolls the unit back: the stored document is as it was,
        // the list of short lines stays in Panel_err.
        if (stockShort()) {
            shortage = true;
            throw AbandonUnit();
        }
        approveCall(resetApprovalTime());
    });
    if (!done) {
        if (shortage)
            showShortageBox();
        return false;
    }
    if (save)
        markSaved();
    bit_en = 1;
    // Told before the stored marks are read back: a read that fails leaves
    // the approval done, and the status line says so.
    Panel_err->setText(doc_text::approved());
    showApprovalMarks();
    hideHints();
    afterApprovalChanged();
    return true;
}

bool DocumentEditor::tb_bit_shfClick()
{
    if (!guardsPass(m_rules.guards.unapprove))
        return false;
    if (!msg::question(this, doc_text::info(), doc_text::unapproveQuestion()))
        return false;
    return unapproveUnit(resetApprovalTime());
}

bool DocumentEditor::unapproveUnit(const QString &third)
{
    const QString dh = edit_dh->text();
    if (!runWrite(nullptr, doc_text::unapproveFailed(),
            [&] { DM->adoc_main.call(m_doc.header() + QStringLiteral("_en_f"), { dh, cur_userid, third }); }))
        return false;
    bit_en = 0;
    Panel_err->setText(doc_text::unapproved());
    showApprovalMarks();
    hideHints();
    afterApprovalChanged();
    return true;
}

bool DocumentEditor::Action_delExecute()
{
    if (!guardsPass(m_rules.guards.remove))
        return false;
    if (bit_en == 1) {
        msg::information(this, doc_text::hint(), doc_text::approvedNoDelete());
        return false;
    }
    if (!msg::question(this, doc_text::info(), doc_text::deleteQuestion()))
        return false;
    const QString dh = edit_dh->text();
    try {
        DM->adoc_main.runUnit([&] {
            claimShown();
            DM->adoc_main.call(m_doc.header() + QStringLiteral("_del"), { dh });
        });
    } catch (const db::StaleRecord &e) {
        showStored(e);
        return false;
    }
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// The stored version of the document shown

void DocumentEditor::claimShown()
{
    const QString dh = edit_dh->text();
    // A document numbered inside this unit is made at version 0.
    m_claimed = dh.isEmpty() ? 0
                             : db::claim_version(DM->adoc_main, m_doc.header(), QStringLiteral("dh"), dh, m_version,
                                   doc_text::changedElsewhere(), doc_text::deletedElsewhere());
}

void DocumentEditor::takeClaim()
{
    m_version = m_claimed;
}

void DocumentEditor::showStored(const db::StaleRecord &refusal)
{
    // The clerk goes on where he was (a cell editor's grid, the cell editor
    // going with the lines shown again): showing the stored document
    // disables and enables boxes, which moves the focus on.
    QPointer<QWidget> was = QApplication::focusWidget();
    if (was && !isAncestorOf(was))
        was = nullptr;
    for (QWidget *p = was; p && p != this; p = p->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(p))
            was = view;
    Panel_err->setText(refusal.text());
    msg::information(this, doc_text::hint(), refusal.text());
    if (refusal.deleted())
        edit_dh->clear();
    Action_showExecute();
    if (was && was->isVisible() && was->isEnabled())
        was->setFocus(Qt::OtherFocusReason);
    // The refusal stays readable under what is shown now.
    Panel_err->setText(refusal.text());
}

bool DocumentEditor::runWrite(QLineEdit *number, const QString &failureText, const std::function<void()> &work)
{
    std::optional<db::StaleRecord> stale;
    const bool done = run_document_unit(number, Panel_err, failureText, [&] {
        try {
            claimShown();
        } catch (const db::StaleRecord &e) {
            stale.emplace(e);
            throw AbandonUnit();
        }
        work();
    });
    if (done) {
        takeClaim();
        return true;
    }
    if (stale)
        showStored(*stale);
    else // a procedure's refusal that names a box (the partner of a save)
        focus_places::atFault(this, Panel_err->text());
    return false;
}

// ---------------------------------------------------------------------------
// Helpers of the checks and saves

bool DocumentEditor::fail(const QString &text)
{
    Panel_err->setText(text);
    focus_places::atFault(this, text);
    return false;
}

bool DocumentEditor::failOnLine(const QString &text)
{
    Panel_err->setText(text);
    focus_places::atFault(this, text, true);
    return false;
}

bool DocumentEditor::checkDepartmentAndStaff()
{
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() <= 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() <= 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    return true;
}

QString DocumentEditor::idOf(const QString &sql, const QString &text)
{
    const QString v = query_value(sql, { text });
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString DocumentEditor::departmentId() const
{
    return idOf(QStringLiteral("select autoid as zhi from zl_bumen where name=?"), Combox_bmid->currentText());
}

QString DocumentEditor::staffId() const
{
    return idOf(QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), Combox_sellid->currentText());
}

QString DocumentEditor::documentNumber(const QString &kid, QString *rq)
{
    *rq = documentDateText();
    QString number = edit_dh->text();
    if (number.isEmpty()) {
        number = DM->adoc_main.call(m_doc.numberingCall(), { kid, *rq, cur_wid, cur_userid, m_doc.prefix }).value(0).toString();
        edit_dh->setText(number);
    }
    return number;
}
