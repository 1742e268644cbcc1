#include "settlement/family/SettlementQueryList.h"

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
#include "report/ReportRunner.h"
#include "settlement/family/SettlementEditor.h"
#include "settlement/family/SettlementSql.h"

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
#include <memory>

SettlementQueryList::SettlementQueryList(const SettlementDesc &desc, SettlementEditor *editor)
    : QDialog(editor)
    , m_desc(desc)
    , m_editor(editor)
{
    setObjectName(form_variable_name(desc.selectClassName));
    setWindowTitle(QStringLiteral("单据查询"));
    m_ds = desc.selectList ? desc.selectList() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());

    auto *v = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &text, std::function<void()> f) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        if (f)
            connect(b, &QToolButton::clicked, this, [this, f] { run_action(this, f); });
        ToolBar1->addWidget(b);
        return b;
    };
    tb_select = button("tb_select", QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    tb_add = button("tb_add", QStringLiteral("重置[&C]"), [this] { Action_chongExecute(); });
    tb_print = button("tb_print", QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    PopupMenu_print = new QMenu(this);
    PopupMenu_print->setObjectName(QStringLiteral("PopupMenu_print"));
    auto item = [this](const char *name, const QString &text, std::function<void()> f) {
        QAction *a = PopupMenu_print->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { run_action(this, f); });
        return a;
    };
    N_print = item("N_print", QStringLiteral("打印"), [this] { Action_printExecute(); });
    N_prive = item("N_prive", QStringLiteral("预览"), [this] { Action_prieveExecute(); });
    N_sheji = item("N_sheji", QStringLiteral("设计"), [this] { Action_shejiExecute(); });
    PopupMenu_print->addSeparator();
    N3 = item("N3", QStringLiteral("查看单据"), [this] { Action_okExecute(); });
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    tb_excel = button("tb_excel", QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    tb_set = button("tb_set", QStringLiteral("列设置"), [this] { tb_setClick(); });
    tb_close = button("tb_close", QStringLiteral("退出[&C]"), [this] { close(); });
    v->addWidget(ToolBar1);

    auto *box = new QGroupBox(QStringLiteral("过滤条件"), this);
    auto *g = new QGridLayout(box);
    dtp_begrq = new DateEdit(box);
    dtp_begrq->setObjectName(QStringLiteral("dtp_begrq"));
    dtp_endrq = new DateEdit(box);
    dtp_endrq->setObjectName(QStringLiteral("dtp_endrq"));
    auto line = [box](const char *name) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [box](const char *name) {
        auto *c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    Edit_dh = line("Edit_dh");
    combox_kid = combo("combox_kid");
    combox_zhid = combo("combox_zhid");
    combox_fsid = combo("combox_fsid");
    Edit_rq_ym = line("Edit_rq_ym");
    Edit_zy_info = line("Edit_zy_info");
    Edit_zy_info->setPlaceholderText(QStringLiteral("备注、摘要  在此录入"));
    Edit_zy_info->setToolTip(QStringLiteral("备注、摘要  在此录入"));
    const QList<QPair<QString, QWidget *>> fields = { { QStringLiteral("起始日期："), dtp_begrq },
        { QStringLiteral("终止日期："), dtp_endrq }, { QStringLiteral("单据编号："), Edit_dh },
        { desc.selectPartnerLabel, combox_kid }, { QStringLiteral("账户名称："), combox_zhid },
        { QStringLiteral("结算方式："), combox_fsid }, { QStringLiteral("终止帐月："), Edit_rq_ym },
        { QStringLiteral("备注摘要："), Edit_zy_info } };
    for (int i = 0; i < fields.size(); ++i) {
        g->addWidget(new QLabel(fields[i].first, box), i / 4, (i % 4) * 2, Qt::AlignRight);
        g->addWidget(fields[i].second, i / 4, (i % 4) * 2 + 1);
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
    resize(900, 520);
}

void SettlementQueryList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    run_action(this, [&] { Action_showExecute(); });
}

void SettlementQueryList::Action_showExecute()
{
    fill_combo(combox_kid, QStringLiteral("select caption as name from %1 where bit_en=1").arg(m_desc.partnerTable));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    dtp_begrq->setFocus();
    Action_selectExecute();
    m_report->loadTemplate(m_desc.selectTemplateName);
}

void SettlementQueryList::Action_selectExecute()
{
    if (!m_ds)
        return;
    QString sql = settlement_sql::list(m_desc);
    QVariantList binds{ m_desc.bitKind };
    sql += QStringLiteral(" and ZH.rq>=? and ZH.rq<=?");
    binds << QString(dtp_begrq->isoText() + QStringLiteral(" 00:00:00")) << QString(dtp_endrq->isoText() + QStringLiteral(" 23:59:59"));
    auto contains = [&](const QString &text, const QString &fragment) {
        if (text.isEmpty())
            return;
        sql += fragment;
        binds << QString(QStringLiteral("%") + text + QStringLiteral("%"));
    };
    contains(Edit_dh->text(), QStringLiteral(" and ZH.dh like ?"));
    contains(combox_kid->currentText(), QStringLiteral(" and K.caption like ?"));
    contains(combox_zhid->currentText(), QStringLiteral(" and Z.name like ?"));
    contains(combox_fsid->currentText(), QStringLiteral(" and F.name like ?"));
    if (!Edit_rq_ym->text().isEmpty()) {
        sql += QStringLiteral(" and ZH.rq_ym = ?");
        binds << Edit_rq_ym->text();
    }
    if (!Edit_zy_info->text().isEmpty()) {
        sql += QStringLiteral(" and (ZH.zhaiyao like ? or M.memo like ?)");
        const QString t = QStringLiteral("%") + Edit_zy_info->text() + QStringLiteral("%");
        binds << t << t;
    }
    m_ds->close();
    m_ds->open(sql, binds);
    column_layout::apply(DBGridEh1, m_desc.selectLayoutName);
    DBGridEh1->setFooters({ 4 });
}

void SettlementQueryList::Action_chongExecute()
{
    dtp_begrq->setDate(QDate::currentDate());
    dtp_endrq->setDate(QDate::currentDate());
    for (QLineEdit *e : { Edit_dh, Edit_rq_ym, Edit_zy_info })
        e->clear();
    for (QComboBox *c : { combox_kid, combox_zhid, combox_fsid })
        c->setEditText(QString());
}

bool SettlementQueryList::exportPdf(const QString &path)
{
    m_report->setDataset(m_ds);
    return m_report->exportPdf(path);
}

void SettlementQueryList::Action_printExecute()
{
    m_report->setDataset(m_ds);
    m_report->print(nullptr);
}

void SettlementQueryList::Action_prieveExecute()
{
    m_report->setDataset(m_ds);
    m_report->preview();
}

void SettlementQueryList::Action_shejiExecute()
{
    m_report->setDataset(m_ds);
    m_report->design();
}

void SettlementQueryList::Action_okExecute()
{
    const QString dh = (m_ds && m_ds->currentRow() >= 0) ? m_ds->field(QStringLiteral("dh")).toString() : QString();
    m_editor->edit_dh->setText(dh);
    close();
    m_editor->Action_show();
}

QString SettlementQueryList::Action_excelExecute()
{
    return grideh_to_excel({ DBGridEh1 }, this);
}

void SettlementQueryList::tb_setClick()
{
    if (!m_desc.makeSelectColumnSettings)
        return;
    std::unique_ptr<QDialog> d(m_desc.makeSelectColumnSettings(this));
    d->exec();
}
