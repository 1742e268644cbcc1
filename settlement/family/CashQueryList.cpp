#include "settlement/family/CashQueryList.h"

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
#include "report/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

CashQueryList::CashQueryList(const CashListDesc &desc, QWidget *editor, std::function<void(const QString &)> open)
    : QDialog(editor)
    , m_desc(desc)
    , m_open(std::move(open))
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(QStringLiteral("单据查询"));
    m_ds = desc.dataset ? desc.dataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    if (desc.smallToBig)
        m_report->setUserFunction(report::smallToBigFunction());

    auto *v = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, std::function<void()> f) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, f] { run_action(this, f); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), [this] { Action_chongExecute(); });
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), [this] {
        m_report->setDataset(m_ds);
        m_report->print(nullptr);
    });
    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> f) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { run_action(this, f); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] {
        m_report->setDataset(m_ds);
        m_report->print(nullptr);
    });
    N_prive = item("N_prive", QStringLiteral("预览"), [this] {
        m_report->setDataset(m_ds);
        m_report->preview();
    });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] {
        m_report->setDataset(m_ds);
        m_report->design();
    });
    N3 = item("N3", QStringLiteral("查看单据"), [this] { Action_okExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), [this] { grideh_to_excel({ DBGridEh1 }, this); });
    tb_set = button("tb_set", QStringLiteral("列设置"), [this] { Action_col_setExecute(); });
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), [this] { close(); });
    v->addWidget(ToolBar1);

    auto *box = new QGroupBox(QStringLiteral("过滤条件"), this);
    auto *g = new QGridLayout(box);
    dtp_begrq = new DateEdit(box);
    dtp_begrq->setObjectName(QStringLiteral("dtp_begrq"));
    dtp_endrq = new DateEdit(box);
    dtp_endrq->setObjectName(QStringLiteral("dtp_endrq"));
    QList<QPair<QString, QWidget *>> fields = { { QStringLiteral("起始日期："), dtp_begrq }, { QStringLiteral("终止日期："), dtp_endrq } };
    for (const CashListFilter &f : desc.filters) {
        QWidget *w;
        if (f.comboSql.isEmpty()) {
            auto *e = new QLineEdit(box);
            if (f.label.startsWith(QStringLiteral("备注")) || f.label.startsWith(QStringLiteral("摘要")))
                e->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
            w = e;
        } else {
            auto *c = new QComboBox(box);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            w = c;
        }
        w->setObjectName(f.objectName);
        m_filters.insert(f.objectName, w);
        fields.append({ f.label, w });
    }
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(new QLabel(fields[i].first, box), i / 3, (i % 3) * 2, Qt::AlignRight);
        g->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    v->addWidget(box);
    new EnterMovesFocus(this);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_okExecute(); }); });
    if (m_ds)
        DBGridEh1->setDataset(m_ds);
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
    resize(860, 480);
}

void CashQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

QString CashQueryList::filterText(const QString &objectName) const
{
    QWidget *w = m_filters.value(objectName);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

void CashQueryList::setFilterText(const QString &objectName, const QString &text)
{
    QWidget *w = m_filters.value(objectName);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
}

void CashQueryList::Action_showExecute()
{
    for (const CashListFilter &f : m_desc.filters)
        if (!f.comboSql.isEmpty())
            fill_combo(qobject_cast<QComboBox *>(m_filters.value(f.objectName)), f.comboSql);
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    dtp_begrq->setFocus();
    Action_selectExecute();
    m_report->loadTemplate(m_desc.templateName);
}

void CashQueryList::Action_selectExecute()
{
    if (!m_ds)
        return;
    QString sql = m_desc.sql + QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    QVariantList binds{ QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00")),
        QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59")) };
    for (const CashListFilter &f : m_desc.filters) {
        const QString t = filterText(f.objectName);
        if (t.isEmpty())
            continue;
        sql += f.fragment;
        binds << (f.exact ? t : QString(QStringLiteral("%") + t + QStringLiteral("%")));
    }
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ m_desc.sumColumn });
}

void CashQueryList::Action_chongExecute()
{
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    for (const CashListFilter &f : m_desc.filters)
        setFilterText(f.objectName, QString());
}

void CashQueryList::Action_okExecute()
{
    const QString dh = (m_ds && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString() : QString();
    close();
    if (m_open)
        m_open(dh);
}

void CashQueryList::Action_col_setExecute()
{
    DocColumnSettings d(m_desc.setClassName, this, DBGridEh1, m_desc.layoutName, [this] { Action_selectExecute(); });
    d.exec();
}

bool CashQueryList::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}
