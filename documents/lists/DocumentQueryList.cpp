#include "documents/lists/DocumentQueryList.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "documents/lists/DocColumnSettings.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

DocumentQueryList::DocumentQueryList(const QueryListDesc &desc, QWidget *owner, OpenDocument open)
    : QDialog(owner)
    , m_listDesc(desc)
    , m_open(std::move(open))
{
    using Sep = QueryListDesc::Separators;
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_ds = desc.dataset ? desc.dataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    if (desc.smallToBig)
        m_report->setUserFunction(report::smallToBigFunction());

    m_layout = new QVBoxLayout(this);
    if (desc.frameless)
        m_layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, std::function<void()> handler) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, handler); });
        ToolBar1->addWidget(b);
        return b;
    };
    const bool grouped = desc.separators == Sep::Grouped;
    auto separator = [this, grouped] {
        if (grouped)
            ToolBar1->addSeparator();
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), [this] { Action_chongExecute(); });
    separator();
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    separator();
    tb_set = button("tb_set", QStringLiteral("列设置"), [this] { tb_setClick(); });
    separator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });

    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> handler) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, handler); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    if (grouped)
        PopupMenu_print->addSeparator();
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_prieveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    if (desc.separators != Sep::None)
        PopupMenu_print->addSeparator();
    N3 = item("N3", QStringLiteral("查看单据"), [this] { Action_okExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    m_layout->addWidget(ToolBar1);

    new EnterMovesFocus(this);
    resize(desc.size);
}

DocumentQueryList::~DocumentQueryList()
{
    if (m_listDesc.closeDatasetOnExit && m_ds)
        m_ds->close();
}

void DocumentQueryList::setFilters(QWidget *box)
{
    // The grid comes after the filters, in the layout and in the tab order.
    m_layout->addWidget(box);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    if (m_listDesc.readOnlyGrid)
        DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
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
    return new DocColumnSettings(
        m_listDesc.setClassName, this, DBGridEh1, m_listDesc.layoutName, [this] { Action_selectExecute(); });
}

void DocumentQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void DocumentQueryList::Action_showExecute()
{
    showFilters();
    Action_selectExecute();
    m_report->loadTemplate(m_listDesc.templateName);
}

void DocumentQueryList::Action_selectExecute()
{
    if (!m_ds)
        return;
    QVariantList binds;
    const QString sql = listSql(binds);
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_listDesc.layoutName);
    DBGridEh1->setFooters(m_listDesc.footers);
}

void DocumentQueryList::Action_chongExecute()
{
    resetFilters();
}

bool DocumentQueryList::printTo(QPrinter *printer)
{
    m_report->setDataset(m_ds);
    return m_report->print(printer);
}

bool DocumentQueryList::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}

void DocumentQueryList::Action_printExecute()
{
    printTo(nullptr);
}

void DocumentQueryList::Action_prieveExecute()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void DocumentQueryList::Action_shejiExecute()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

void DocumentQueryList::Action_okExecute()
{
    const QString dh = (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString()
                                                                          : QString();
    // The editor outlives the list, which may be gone once the editor's
    // show sequence runs: keep the step, not the list.
    const OpenDocument open = m_open;
    if (m_listDesc.ending == QueryListDesc::Ending::Close)
        close();
    else
        accept();
    if (open)
        open(dh);
}

QString DocumentQueryList::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

void DocumentQueryList::tb_setClick()
{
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
