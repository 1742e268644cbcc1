#include "documents/lists/DocQueryList.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/FormRegistry.h"
#include "database/Dataset.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/SpreadsheetExport.h"
#include "documents/lists/DocColumnSettings.h"
#include "documents/lists/DocListFilters.h"
#include "documents/goods/GoodsDocEditor.h"
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

DocQueryList::DocQueryList(const DocListDesc &desc, GoodsDocEditor *editor)
    : QDialog(editor)
    , m_desc(desc)
    , m_editor(editor)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_ds = desc.dataset ? desc.dataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, void (DocQueryList::*handler)()) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        if (handler)
            connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), &DocQueryList::Action_selectExecute);
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), &DocQueryList::Action_chongExecute);
    ToolBar1->addSeparator();
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), &DocQueryList::Action_printExecute);
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), nullptr);
    connect(tb_excel, &QToolButton::clicked, this, [this] { run_action(this, [&] { Action_excelExecute(); }); });
    ToolBar1->addSeparator();
    tb_set = button("tb_set", QStringLiteral("列设置"), &DocQueryList::tb_setClick);
    ToolBar1->addSeparator();
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), &DocQueryList::Action_closeExecute);

    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, void (DocQueryList::*handler)()) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { run_action(this, [&] { (this->*handler)(); }); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), &DocQueryList::Action_printExecute);
    PopupMenu_print->addSeparator();
    N_prive = item("N_prive", QStringLiteral("预览"), &DocQueryList::Action_prieveExecute);
    N_sheji = item("N_sheji", QStringLiteral("设计"), &DocQueryList::Action_shejiExecute);
    PopupMenu_print->addSeparator();
    N3 = item("N3", QStringLiteral("查看单据"), &DocQueryList::Action_okExecute);
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    v->addWidget(ToolBar1);

    filters = new DocListFilters(desc.partnerLabel, this);
    v->addWidget(filters);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    if (m_ds)
        DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    connect(
        DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_okExecute(); }); });
    v->addWidget(DBGridEh1, 1);

    new EnterMovesFocus(this);
    resize(1000, 560);
}

DocQueryList::~DocQueryList()
{
    if (m_ds)
        m_ds->close();
}

void DocQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void DocQueryList::Action_showExecute()
{
    fill_combo(filters->combox_kid,
        QStringLiteral("select caption as name from %1 where bit_en=1 order by caption").arg(m_desc.partnerTable));
    filters->reset();
    filters->dtp_begrq->setFocus();
    Action_selectExecute();
    m_report->loadTemplate(m_desc.templateName);
}

void DocQueryList::Action_selectExecute()
{
    if (!m_ds)
        return;
    QVariantList binds;
    const QString sql = document_list_sql(m_desc.base, m_desc.shape, m_desc.partnerTable, filters->values(), &binds);
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ 7, 8, 9, 10 });
}

void DocQueryList::Action_chongExecute()
{
    filters->reset();
}

bool DocQueryList::printTo(QPrinter *printer)
{
    m_report->setDataset(m_ds);
    return m_report->print(printer);
}

bool DocQueryList::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}

void DocQueryList::Action_printExecute()
{
    printTo(nullptr);
}

void DocQueryList::Action_prieveExecute()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void DocQueryList::Action_shejiExecute()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

void DocQueryList::Action_okExecute()
{
    QString dh;
    if (m_ds && m_ds->isOpen() && m_ds->currentRow() >= 0)
        dh = m_ds->field(QStringLiteral("dh")).toString();
    GoodsDocEditor *editor = m_editor;
    editor->edit_dh->setText(dh);
    accept();
    editor->Action_showExecute();
}

QString DocQueryList::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

void DocQueryList::tb_setClick()
{
    std::unique_ptr<QDialog> d;
    if (m_desc.makeColumnSettings)
        d.reset(m_desc.makeColumnSettings(this));
    else
        d = std::make_unique<DocColumnSettings>(
            m_desc.setClassName, this, DBGridEh1, m_desc.layoutName, [this] { Action_selectExecute(); });
    d->exec();
}

void DocQueryList::Action_closeExecute()
{
    reject();
}
