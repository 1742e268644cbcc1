/*
 * Lets the user pick a source document and loads it into the goods editor. The first showing fills
 * the filters and runs the query; a double-click on a header row then loads its lines into the
 * lower grid. Confirming passes the document number through the editor's Edit_old_dh and runs the
 * editor's own show action. The header and line datasets come from callbacks in the description,
 * and each may be absent, so the actions test them before use.
 */
#include "documents/goods/PickSourceDialog.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/Mnemonics.h"
#include "platform/SpreadsheetExport.h"
#include "documents/lists/DocListFilters.h"
#include "documents/goods/GoodsDocEditor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

PickSourceDialog::PickSourceDialog(const PickDesc &desc, GoodsDocEditor *editor)
    : QDialog(editor)
    , m_desc(desc)
    , m_editor(editor)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_zhu = desc.headerDataset ? desc.headerDataset() : nullptr;
    m_mx = desc.lineDataset ? desc.lineDataset() : nullptr;

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, void (PickSourceDialog::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        // Each handler runs inside run_action with the dialog as its context. A button given no
        // handler has to be connected by its creator.
        if (handler)
            connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), &PickSourceDialog::Action_selectExecute);
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), &PickSourceDialog::Action_chongExecute);
    // Buttons appear in the order they are created, so the branch decides on which side of the
    // separator the confirm button stands.
    if (desc.confirmFirst) {
        tb_print = button("tb_ok", QStringLiteral("确定[&O]"), &PickSourceDialog::Action_okExecute);
        ToolBar1->addSeparator();
    } else {
        ToolBar1->addSeparator();
        tb_print = button("tb_print", QStringLiteral("确定[&O]"), &PickSourceDialog::Action_okExecute);
    }
    // Action_excelExecute returns a QString and does not fit the void handler type, hence the
    // separate connection.
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), nullptr);
    connect(tb_excel, &QToolButton::clicked, this, [this] { run_action(this, [&] { Action_excelExecute(); }); });
    ToolBar1->addSeparator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), &PickSourceDialog::Action_closeExecute);
    mnemonics::resolve(this);
    v->addWidget(ToolBar1);

    filters = new DocListFilters(desc.partnerLabel, this);
    v->addWidget(filters);

    auto *split = new QSplitter(Qt::Vertical, this);
    DBGridEh_zhu = new DataGrid(split);
    DBGridEh_zhu->setObjectName(QStringLiteral("DBGridEh_zhu"));
    DBGridEh_zhu->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_mx = new DataGrid(split);
    DBGridEh_mx->setObjectName(QStringLiteral("DBGridEh_mx"));
    if (m_zhu)
        DBGridEh_zhu->setDataset(m_zhu);
    if (m_mx)
        DBGridEh_mx->setDataset(m_mx);
    grideh_row_color(DBGridEh_zhu);
    grideh_row_color(DBGridEh_mx);
    // A double-click only shows the lines of the document; it does not confirm the choice.
    connect(DBGridEh_zhu, &QAbstractItemView::doubleClicked, this,
        [this] { run_action(this, [&] { Action_mx_selectExecute(); }); });
    v->addWidget(split, 1);

    new EnterMovesFocus(this);
    resize(1000, 600);
}

PickSourceDialog::~PickSourceDialog()
{
    // The datasets are closed but not deleted: they were handed in by the description's callbacks,
    // and the dialog does not own them.
    if (m_zhu)
        m_zhu->close();
    if (m_mx)
        m_mx->close();
}

void PickSourceDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first showing runs the setup. If the same dialog is hidden and shown again, its
    // filters and list stay as the user left them.
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void PickSourceDialog::Action_showExecute()
{
    fill_combo(filters->combox_kid,
        QStringLiteral("select caption as name from %1 where bit_en=1 order by caption").arg(m_desc.partnerTable));
    filters->reset();
    // The editor's partner is entered after the reset and before the query, so the first list is
    // already requested for that partner.
    filters->combox_kid->setEditText(m_editor->combox_kid->currentText());
    filters->dtp_begrq->setFocus();
    Action_selectExecute();
}

void PickSourceDialog::Action_selectExecute()
{
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    if (!m_zhu)
        return;
    QVariantList binds;
    // The call returns the statement and fills `binds` to go with it, so the two must be used
    // together.
    const QString sql
        = document_list_sql(m_desc.sourceBase, m_desc.sourceShape, m_desc.partnerTable, filters->values(), &binds);
    m_zhu->close();
    m_zhu->open(sql, binds);
    // Applied after every open, since the layout refers to the columns of the opened query.
    column_layout::apply(DBGridEh_zhu, m_desc.headerLayout);
    DBGridEh_zhu->setFooters({ 7, 8, 9, 10 });
}

void PickSourceDialog::Action_chongExecute()
{
    // Only the filters change; the list stays until the user runs the query again.
    filters->reset();
}

void PickSourceDialog::Action_mx_selectExecute()
{
    // The lines belong to the current header row, whose dh is bound below; without such a row the
    // lower grid keeps its content.
    if (!m_zhu || !m_mx || m_zhu->currentRow() < 0)
        return;
    m_mx->close();
    m_mx->open(
        document_lines_sql(m_desc.sourceBase, m_desc.partnerTable, false), { m_zhu->field(QStringLiteral("dh")) });
    column_layout::apply(DBGridEh_mx, m_desc.lineLayout);
    DBGridEh_mx->setFooters({ 5, 9, 13, 14, 17, 18 });
}

void PickSourceDialog::Action_okExecute()
{
    // The number and the editor pointer are copied to locals before accept(), and nothing after it
    // touches a member, so the hand-over does not depend on the dialog once it has closed.
    QString dh;
    if (m_zhu && m_zhu->isOpen() && m_zhu->currentRow() >= 0)
        dh = m_zhu->field(QStringLiteral("dh")).toString();
    GoodsDocEditor *editor = m_editor;
    accept();
    // An empty list hands back nothing: the editor keeps what it shows.
    if (dh.isEmpty())
        return;
    // Edit_old_dh must be set before the show action, which reads the source number from it. It is
    // cleared afterwards so that a later showing of the editor does not load the same source
    // again.
    editor->Edit_old_dh->setText(dh);
    run_action(editor, [&] { editor->Action_showExecute(); });
    editor->Edit_old_dh->clear();
}

QString PickSourceDialog::Action_excelExecute()
{
    // Exports the list of documents only, not the lines in the lower grid.
    return grideh_to_excel({ DBGridEh_zhu }, this);
}

void PickSourceDialog::Action_closeExecute()
{
    reject();
}
