/*
 * Runs a list window over a dataset that the description supplies. The constructor builds the tool
 * bar and print menu, the derived constructor adds filters and grid through setFilters, and the
 * first show event starts the opening sequence. A search goes from the date check to listSql, then
 * to the dataset, and last to column layout and footers. The print commands work on the same
 * dataset through m_print. Opening a document takes the current row's number, ends the dialog and
 * then calls the owner's step. setFilters has to run before the window is shown, since the search
 * works on the grid it creates.
 */
#include "documents/lists/DocumentQueryList.h"

#include "core/Action.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "documents/DocumentCommands.h"
#include "documents/ReportActions.h"
#include "documents/lists/DocColumnSettings.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DocumentQueryList::DocumentQueryList(const QueryListDesc &desc, QWidget *owner, OpenDocument open)
    : QDialog(owner)
    , m_listDesc(desc)
    , m_open(std::move(open))
{
    using Sep = QueryListDesc::Separators;
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    // May stay null; the window still builds, and the search then does nothing.
    m_ds = desc.dataset ? desc.dataset() : nullptr;
    if (m_ds)
        m_ds->setServerCursor(true); // a year's documents stay on the server until the grid shows them
    // The list prints its own rows as they stand (no new query).
    m_print = std::make_unique<ReportActions>(this, [this] { return m_ds; }, desc.smallToBig);

    m_layout = new QVBoxLayout(this);
    if (desc.frameless)
        m_layout->setContentsMargins(0, 0, 0, 0);
    m_commands = std::make_unique<DocumentCommands>(this, false);
    ToolBar1 = m_commands->toolBar();
    const bool grouped = desc.separators == Sep::Grouped;
    auto separator = [this, grouped] {
        if (grouped)
            m_commands->addSeparator();
    };
    DocumentCommands &c = *m_commands;
    tb_select = c.addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_add = c.addButton(QStringLiteral("tb_add"), QStringLiteral("重置[&C]"), [this] { Action_chongExecute(); });
    separator();
    tb_print = c.addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    tb_excel = c.addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    separator();
    tb_set = c.addButton(QStringLiteral("tb_set"), QStringLiteral("列设置"), [this] { tb_setClick(); });
    separator();
    tb_close = c.addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
    mnemonics::resolve(this);

    const DocumentCommands::PrintMenu menu = c.addPrintMenu(
        tb_print, [this] { Action_printExecute(); }, [this] { Action_prieveExecute(); },
        [this] { Action_shejiExecute(); }, grouped);
    PopupMenu_print = menu.menu;
    N_print = menu.print;
    N_prive = menu.preview;
    N_sheji = menu.design;
    // Grouped and BeforeView set 查看单据 apart with a line; None leaves it directly below the design
    // item.
    if (desc.separators != Sep::None)
        PopupMenu_print->addSeparator();
    N3 = PopupMenu_print->addAction(QStringLiteral("查看单据"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N3, &QAction::triggered, this, [this] { run_action(this, [&] { Action_okExecute(); }); });
    m_layout->addWidget(ToolBar1);

    new EnterMovesFocus(this);
    resize(desc.size);
}

DocumentQueryList::~DocumentQueryList()
{
    // The dataset is not deleted here, only closed when the description asks for it, so another
    // user of it then finds it closed.
    if (m_listDesc.closeDatasetOnExit && m_ds)
        m_ds->close();
}

void DocumentQueryList::setFilters(QWidget *box)
{
    // The grid comes after the filters, in the layout and in the tab order.
    m_layout->addWidget(box);
    // Created here and not in the constructor, so the pointer is null until the derived class has
    // called this method.
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    if (m_listDesc.readOnlyGrid)
        DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the click in viewport coordinates, hence the mapping through
    // viewport().
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    if (m_ds)
        DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    connect(
        DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_okExecute(); }); });
    m_layout->addWidget(DBGridEh1, 1);
}

QDialog *DocumentQueryList::makeColumnSettings()
{
    // The rerun step captures this list, which is also the dialog's parent.
    return new DocColumnSettings(
        m_listDesc.setClassName, this, DBGridEh1, m_listDesc.layoutName, [this] { Action_selectExecute(); });
}

void DocumentQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    // Set before the opening runs, so a failure or a later show event does not start it again.
    m_shown = true;
    // A list whose rows could not be read (a lost connection, ...) has said
    // so; it closes rather than stay modal and empty over the editor, and
    // the next 查询 of the editor opens it afresh.
    if (!run_action(this, [&] { Action_showExecute(); }))
        QMetaObject::invokeMethod(this, &DocumentQueryList::Action_closeExecute, Qt::QueuedConnection);
}

void DocumentQueryList::Action_showExecute()
{
    // The filters come first because listSql reads them; if the search throws, the template is not
    // loaded.
    showFilters();
    Action_selectExecute();
    m_print->loadTemplate(m_listDesc.templateName);
}

void DocumentQueryList::Action_selectExecute()
{
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    if (!m_ds)
        return;
    QVariantList binds;
    // Built while the old rows are still open: if listSql throws, the list keeps what it shows.
    const QString sql = listSql(binds);
    m_ds->close();
    try {
        m_ds->open(sql, binds);
    } catch (...) {
        // The grid keeps its titles and widths over no rows, never the
        // statement's own column names.
        column_layout::apply(DBGridEh1, m_listDesc.layoutName);
        // Passed on to the caller; on opening it leaves Action_showExecute and reaches run_action
        // in showEvent.
        throw;
    }
    column_layout::apply(DBGridEh1, m_listDesc.layoutName);
    DBGridEh1->setFooters(m_listDesc.footers);
}

void DocumentQueryList::Action_chongExecute()
{
    resetFilters();
}

report::ReportRunner *DocumentQueryList::report() const
{
    return m_print->runner();
}

bool DocumentQueryList::printTo(QPrinter *printer)
{
    return m_print->printTo(printer);
}

bool DocumentQueryList::exportPdf(const QString &path)
{
    return m_print->exportPdf(path);
}

void DocumentQueryList::Action_printExecute()
{
    m_print->print();
}

void DocumentQueryList::Action_prieveExecute()
{
    m_print->preview();
}

void DocumentQueryList::Action_shejiExecute()
{
    m_print->design();
}

void DocumentQueryList::Action_okExecute()
{
    // The number stays empty without a dataset, with a closed one or with no current row, and the
    // step below is still called with it.
    const QString dh = (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString()
                                                                          : QString();
    // The editor outlives the list, which may be gone once the editor's
    // show sequence runs: keep the step, not the list.
    const OpenDocument open = m_open;
    // The list ends before the step runs, so the editor loads the document with the list already
    // out of the way.
    if (m_listDesc.ending == QueryListDesc::Ending::Close)
        close();
    else
        accept();
    if (open)
        open(dh);
}

QString DocumentQueryList::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}

void DocumentQueryList::tb_setClick()
{
    // The caller owns the dialog that makeColumnSettings returns; it is destroyed on return, which
    // also takes it off its parent's child list.
    std::unique_ptr<QDialog> d(makeColumnSettings());
    if (d)
        d->exec();
}

void DocumentQueryList::Action_closeExecute()
{
    if (m_listDesc.ending == QueryListDesc::Ending::Close)
        close();
    else
        reject();
}
