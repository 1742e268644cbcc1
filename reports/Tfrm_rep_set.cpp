/*
 * Lets an operator pick a report-definition table by name and edit its rows in a grid, nine edit
 * boxes and two memos, which share the current row of one dataset. A name goes through
 * combox_tableChange, which settles a pending edit, closes the old table and opens the new one.
 * showCurrent copies the row into the boxes and fieldEdited copies typed text back, with m_filling
 * keeping the first from setting off the second. writeRow stores a row, as an insert or as an
 * update checked against the row's version. The second window only lays out a toolbar and a grid.
 */
#include "reports/Tfrm_rep_set.h"

#include "core/Action.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/TDM_JXC_CG.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "database/DbError.h"
#include "platform/DataGrid.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The position ties a field to its edit box: kFields[0] "rep" belongs to DBEdit[0], kFields[8]
// "sum8" to DBEdit[8]. The loops run to 9, as does the DBEdit array, so all of these change
// together.
const char *const kFields[9] = { "rep", "sum1", "sum2", "sum3", "sum4", "sum5", "sum6", "sum7", "sum8" };
}

Tfrm_rep_set::Tfrm_rep_set(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(form_variable_name(QStringLiteral("Tfrm_rep_set")));
    setWindowTitle(QStringLiteral("报表自定义"));
    // The dataset belongs to the data module, not to this window, so whatever else uses
    // adoq_rep_set shares its rows and current position.
    m_ds = &DM->adoq_rep_set;
    auto *v = new QVBoxLayout(this);
    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *h = new QHBoxLayout(panel1);
    combox_table = new QComboBox(panel1);
    combox_table->setObjectName(QStringLiteral("combox_table"));
    combox_table->setEditable(true);
    combox_table->addItems({ QStringLiteral("jxc_cg_ydrep_set"), QStringLiteral("jxc_cg_rkrep_set"),
        QStringLiteral("jxc_cg_threp_set"), QString(), QStringLiteral("jxc_xs_ydrep_set"),
        QStringLiteral("jxc_xs_ckrep_set"), QStringLiteral("jxc_xs_threp_set"), QStringLiteral("jxc_xs_lrrep_set"),
        QString(), QStringLiteral("jxc_kucunrep_set"), QStringLiteral("jxc_kcqtrep_set") });
    // The index and text are set before editTextChanged is connected further down, so filling the
    // box opens no table.
    combox_table->setCurrentIndex(-1);
    combox_table->setEditText(QStringLiteral("combox_table"));
    h->addWidget(combox_table);
    h->addStretch(1);
    v->addWidget(panel1);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    DBGrid1->setDataset(m_ds);
    DBGrid1->setReadOnly(false);
    DBGrid1->setRowWriter([this](db::Dataset *ds, int row) { writeRow(ds, row); });
    connect(DBGrid1, &DataGrid::storedRowsChanged, this, [this] { run_action(this, [this] { reload(); }); });
    v->addWidget(DBGrid1, 1);

    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *g = new QGridLayout(panel2);
    for (int i = 0; i < 9; ++i) {
        DBEdit[i] = new QLineEdit(panel2);
        DBEdit[i]->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        g->addWidget(new QLabel(QString::fromLatin1(kFields[i]), panel2), 0, i);
        g->addWidget(DBEdit[i], 1, i);
        const QString field = QString::fromLatin1(kFields[i]);
        // editingFinished comes with Enter or when the focus leaves, so until then the typed text
        // is only in the box; keepPendingEdit collects it for that reason.
        connect(
            DBEdit[i], &QLineEdit::editingFinished, this, [this, i, field] { fieldEdited(field, DBEdit[i]->text()); });
    }
    v->addWidget(panel2);
    auto *memos = new QHBoxLayout;
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo2 = new QPlainTextEdit(this);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo3 = new QPlainTextEdit(this);
    DBMemo3->setObjectName(QStringLiteral("DBMemo3"));
    DBMemo3->setReadOnly(true); // names a field but has no data source
    memos->addWidget(DBMemo1);
    memos->addWidget(DBMemo2);
    memos->addWidget(DBMemo3);
    v->addLayout(memos, 1);
    // A memo's change goes into the current row as it is typed.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            fieldEdited(QStringLiteral("sqlstr_zh"), DBMemo1->toPlainText());
    });
    connect(DBMemo2, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            fieldEdited(QStringLiteral("groupstr"), DBMemo2->toPlainText());
    });

    // A name typed by the operator is taken when whole: one of the list, or
    // the box left or Enter pressed; not at each character (each would try
    // a table "j", "jx" … and say it is none). Typing marks the box's text
    // as modified; a name set whole (picked from the list, or by a program)
    // clears the mark and is taken at once, whether the box has the focus or not.
    connect(combox_table, &QComboBox::editTextChanged, this, [this](const QString &t) {
        // Typing "jxc_kucunrep_se" is modified text outside the list and waits; the final "t"
        // makes it a list entry, and the table opens without Enter.
        if (combox_table->lineEdit()->isModified() && combox_table->findText(t) < 0)
            return;
        run_action(this, [&] { combox_tableChange(t); });
    });
    connect(combox_table->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString t = combox_table->currentText();
        // Enter and then leaving the box end the editing twice; the second time the name equals
        // m_table and nothing is done. After a failed open m_table is empty, so the same name is
        // tried again.
        if (t != m_table)
            run_action(this, [&] { combox_tableChange(t); });
    });
    connect(m_ds, &db::Dataset::currentRowChanged, this, [this] { showCurrent(); });
    connect(m_ds, &db::Dataset::resetDone, this, [this] { showCurrent(); });
    resize(975, 480);
}

// First passes the box texts through fieldEdited, so that isEditing() also covers text not yet
// taken over, then asks. Yes stores the row through writeRow, No drops the change, and Cancel or a
// stale row returns false, upon which the caller must leave the table open. Errors other than
// StaleRecord pass on to the caller.
bool Tfrm_rep_set::keepPendingEdit()
{
    // An edit box still being typed in counts as edited.
    if (m_ds->isOpen() && m_ds->currentRow() >= 0)
        for (int i = 0; i < 9; ++i)
            fieldEdited(QString::fromLatin1(kFields[i]), DBEdit[i]->text());
    if (m_table.isEmpty() || !m_ds->isOpen() || !m_ds->isEditing())
        return true;
    const msg::Answer a = msg::show(this, QStringLiteral("提示"),
        QStringLiteral("%1 的当前行已修改，是否保存？").arg(m_table), msg::Icon::Question, msg::Buttons::YesNoCancel,
        msg::Answer::Yes);
    if (a == msg::Answer::Cancel)
        return false;
    if (a == msg::Answer::Yes) {
        try {
            writeRow(m_ds, m_ds->currentRow());
        } catch (const db::StaleRecord &e) {
            DBGrid1->refuseStale(e); // what is stored is shown again
            return false;
        }
    } else
        m_ds->cancel();
    return true;
}

void Tfrm_rep_set::combox_tableChange(const QString &text)
{
    if (text == m_table && m_ds->isOpen())
        return;
    // Asked while the old table is still open and m_table still names it, because writeRow needs
    // both.
    if (!keepPendingEdit()) {
        // The operator goes on editing: the box names the table shown again.
        const QSignalBlocker block(combox_table);
        // Without the blocker, setting the text would emit editTextChanged and enter this slot
        // again.
        combox_table->setEditText(m_table);
        return;
    }
    // The old table is given up before the new name is checked. If the check or the opening
    // throws, m_table stays empty, and writeRow and reload then do nothing.
    m_ds->close();
    m_table.clear();
    showCurrent();
    // The name reaches the statement only as a plain identifier.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A table name cannot be bound as a value, so it is joined into the text and has to match as a
    // whole: "jxc_kucunrep_set" passes, "a b" and the empty entries of the list do not.
    if (!identifier.match(text).hasMatch())
        throw db::DbError(QStringLiteral("对象名 '%1' 无效。").arg(text));
    m_versions = db::RowVersions(text);
    // Versions are read before the rows. A change stored between the two reads then leaves an old
    // version beside new data, and a later write is refused; the other order would pair old data
    // with a new version and overwrite that change.
    m_versions.read(DM->adoc_main);
    m_ds->open(QStringLiteral("select * from ") + text);
    // Set only after the open has succeeded, so a name in m_table is one that passed the
    // identifier check and was read.
    m_table = text;
    showCurrent();
}

// Closes the dataset without asking about a pending edit, unlike combox_tableChange. m_table has
// already passed the identifier check there.
void Tfrm_rep_set::reload()
{
    if (m_table.isEmpty())
        return;
    m_ds->close();
    m_versions.read(DM->adoc_main);
    m_ds->open(QStringLiteral("select * from ") + m_table);
    showCurrent();
}

void Tfrm_rep_set::showCurrent()
{
    // Filling a memo emits textChanged. Without this flag the text would go back into the row, and
    // a stored "a\r\nb", which the memo returns as "a\nb", would count as an edit.
    m_filling = true;
    const bool has = m_ds->isOpen() && m_ds->currentRow() >= 0;
    // With no current row, or for a field the chosen table lacks, the box is shown empty.
    auto value
        = [&](const QString &f) { return has && m_ds->fieldIndex(f) >= 0 ? m_ds->field(f).toString() : QString(); };
    for (int i = 0; i < 9; ++i)
        DBEdit[i]->setText(value(QString::fromLatin1(kFields[i])));
    DBMemo1->setPlainText(value(QStringLiteral("sqlstr_zh")));
    DBMemo2->setPlainText(value(QStringLiteral("groupstr")));
    m_filling = false;
}

void Tfrm_rep_set::fieldEdited(const QString &field, const QString &text)
{
    if (m_filling || !m_ds->isOpen() || m_ds->currentRow() < 0 || m_ds->fieldIndex(field) < 0)
        return;
    // Leaving a box without typing ends up here too; equal text must not turn the row into an
    // edited one. A null field reads as an empty text, so an untouched blank box leaves it null.
    if (m_ds->field(field).toString() == text)
        return;
    m_ds->setField(field, text);
}

void Tfrm_rep_set::writeRow(db::Dataset *ds, int row)
{
    if (m_table.isEmpty())
        return;
    db::Connection &c = DM->adoc_main;
    QStringList cols;
    QVariantList values;
    for (const QString &f : ds->fieldNames()) {
        // The key is never written from the row: the database gives it on insert, and an update
        // uses it only to find the row.
        if (f.compare(QLatin1String("autoid"), Qt::CaseInsensitive) == 0)
            continue;
        cols << f;
        values << ds->value(row, f);
    }
    const QVariant id = ds->value(row, QStringLiteral("autoid"));
    // A row without a key is new. For the columns rep and sum1 the statement ends in "(rep,sum1)
    // values (?,?)", with cols, marks and values in the same order.
    if (id.isNull()) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        // The new key goes back into the row, so that the next write of it becomes an update
        // instead of a second insert.
        ds->setValue(row, QStringLiteral("autoid"),
            c.insertReturningId(QStringLiteral("insert into %1(%2) values (%3)")
                                    .arg(m_table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values));
    } else {
        QStringList sets;
        for (const QString &f : cols)
            sets << f + QStringLiteral("=?");
        // The key is added last because the "where autoid=?" mark follows all the "set" marks.
        values << id;
        m_versions.write(c, id, [&] {
            c.execute(QStringLiteral("update %1 set %2 where autoid=?").arg(m_table, sets.join(QLatin1Char(','))), values);
        });
    }
    // Reached only when the statement did not throw, so a refused or failed write leaves the row
    // in its editing state.
    if (ds->currentRow() == row && ds->isEditing())
        ds->post();
}

Tfrm_rep_lirun_pici_mx::Tfrm_rep_lirun_pici_mx(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(form_variable_name(QStringLiteral("Tfrm_rep_lirun_pici_mx")));
    setWindowTitle(QStringLiteral("先进先出明细表 "));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    for (const QString &t : { QStringLiteral("查询[&S]"), QStringLiteral("打印[&P]"), QStringLiteral("导出[&E]"),
             QStringLiteral("列设置"), QStringLiteral("退出[&C]") }) {
        auto *b = new QToolButton(bar);
        b->setText(t);
        bar->addWidget(b);
    }
    v->addWidget(bar);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid shows what this shared dataset holds at the moment; the window itself opens no
    // query.
    DBGridEh1->setDataset(&DM_JXC_CG->adoq_jxc_cg_rk_select);
    v->addWidget(DBGridEh1, 1);
}
