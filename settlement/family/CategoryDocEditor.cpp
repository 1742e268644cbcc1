#include "settlement/family/CategoryDocEditor.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "database/ColumnSizes.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "documents/HintPanel.h"
#include "documents/ReportActions.h"
#include "platform/ColumnLayout.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

QString like(const QString &t)
{
    return QStringLiteral("%") + t + QStringLiteral("%");
}

} // namespace

CategoryDocEditor::CategoryDocEditor(const CategoryDocDesc &desc, QWidget *owner)
    : CashDocEditor(desc, owner)
    , m_desc(desc)
{
    m_lines = desc.lineDataset ? desc.lineDataset() : nullptr;
    build();
    resize(900, 560);
}

CategoryDocEditor::~CategoryDocEditor()
{
    // The line buffer belongs to the data module; unsaved lines die with the window.
    if (m_lines)
        m_lines->close();
}

void CategoryDocEditor::addOwnCommands()
{
    tb_excel = addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    commands().addSeparator();
    tb_addrow = addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
    tb_delrow = addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
}

QWidget *CategoryDocEditor::buildHeader(QVBoxLayout *v)
{
    auto *top = new QWidget(this);
    auto *g = new QGridLayout(top);
    combox_zhid = combo(top, "combox_zhid");
    combox_fsid = combo(top, "combox_fsid");
    if (m_desc.customer) {
        combox_kid = combo(top, "combox_kid");
        put(g, QStringLiteral("客户名称："), combox_kid, 0, 0, 3);
    }
    put(g, QStringLiteral("单号："), edit_dh, 0, 6);
    put(g, QStringLiteral("账户名称："), combox_zhid, 1, 0);
    put(g, QStringLiteral("结算方式："), combox_fsid, 1, 2);
    put(g, QStringLiteral("发票号码："), edit_fp_no, 1, 4);
    put(g, QStringLiteral("日期："), dtp_rq, 1, 6);
    v->addWidget(top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { PopupMenu_print->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    if (m_lines)
        DBGridEh1->setDataset(m_lines);
    // Category, amount and remark are typed into the grid.
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setKeyHook([this](QKeyEvent *e) {
        bool consumed = false;
        run_action(this, [&] { consumed = lineKey(e); });
        return consumed;
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_zl_kind_tishiExecute(); }); });
    grideh_row_color(DBGridEh1);
    v->addWidget(DBGridEh1, 1);
    buildHintPanel();

    if (m_desc.customer)
        m_enterNext.insert(combox_kid, combox_zhid);
    m_enterNext.insert(combox_zhid, combox_fsid);
    m_enterNext.insert(combox_fsid, edit_fp_no);
    m_enterToGrid = edit_fp_no;
    return top;
}

void CategoryDocEditor::buildHintPanel()
{
    m_hint = new HintPanel(this, QStringLiteral("Panel_tishi"), QStringLiteral("DBGridEh_tishi"), &DM->adoq_zl_kind_tishi,
        QString(), QSize(510, 201));
    Panel_tishi = m_hint;
    DBGridEh_tishi = m_hint->grid();
    m_hint->onKeys(
        [this] {
            run_action(this, [&] {
                ensureLine();
                Action_zl_kind_fillExecute();
            });
        },
        [this] {
            Panel_tishi->hide();
            DBGridEh1->setFocus();
            DBGridEh1->setSelectedColumn(1);
        });
}

void CategoryDocEditor::enterGrid()
{
    ensureLine();
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

// ---------------------------------------------------------------------------
// Show sequence and rights

void CategoryDocEditor::openLines(const QString &number)
{
    if (!m_lines)
        return;
    Panel_tishi->hide();
    m_lines->close();
    m_lines->open(m_desc.linesSql, { number });
    m_lines->markSaved();
    column_layout::apply(DBGridEh1, m_desc.layoutName);
    DBGridEh1->setFooters({ 2 });
    DBGridEh1->setTextLimits(db::text_column_sizes(DM->adoc_main, m_desc.lines));
}

void CategoryDocEditor::fillLists()
{
    if (combox_kid)
        fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_kehu where bit_en=1 order by k_code"));
    fill_combo(combox_zhid, QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid"));
    fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
}

void CategoryDocEditor::readHeader(const std::function<QString(const char *)> &f)
{
    if (combox_kid)
        combox_kid->setEditText(f("k_name"));
    combox_zhid->setEditText(f("zh_name"));
    combox_fsid->setEditText(f("fs_name"));
    Combox_bmid->setEditText(f("bmname"));
    Combox_sellid->setEditText(f("sellname"));
}

RightsTargets CategoryDocEditor::rightsTargets()
{
    RightsTargets t = CashDocEditor::rightsTargets();
    t.excel = tb_excel;
    t.addRow = tb_addrow;
    t.delRow = tb_delrow;
    return t;
}

QString CategoryDocEditor::Action_excelExecute()
{
    return export_grids({ DBGridEh1 }, this);
}

// ---------------------------------------------------------------------------
// Lines

bool CategoryDocEditor::ensureLine()
{
    if (!m_lines || !m_lines->isOpen())
        return false;
    if (m_lines->isEmpty()) {
        const int r = m_lines->appendRow();
        m_lines->setCurrentRow(r);
    }
    return true;
}

void CategoryDocEditor::Action_rowaddExecute()
{
    if (!m_lines || !m_lines->isOpen())
        return;
    const int r = m_lines->appendRow();
    m_lines->setCurrentRow(r);
    m_lines->setValue(r, QStringLiteral("je"), 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void CategoryDocEditor::Action_rowdelExecute()
{
    if (m_lines && m_lines->currentRow() >= 0 && m_lines->rowCount() > 0)
        m_lines->removeRow(m_lines->currentRow());
}

bool CategoryDocEditor::lineKey(QKeyEvent *e)
{
    const int col = DBGridEh1->selectedColumn();
    if (e->key() == Qt::Key_Down) {
        if (col == 0) {
            Panel_tishi->show();
            Panel_tishi->raise();
            DBGridEh_tishi->setFocus();
            return true;
        }
        Panel_tishi->hide();
        return false;
    }
    if (!isEnter(e))
        return false;
    switch (col) {
    case 0:
        lookUp();
        return true;
    case 1:
    case 2:
        DBGridEh1->setSelectedColumn(col + 1);
        return true;
    case 3:
        Action_rowaddExecute();
        return true;
    default:
        return true;
    }
}

void CategoryDocEditor::loadHints(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\''));
    DM->adoq_zl_kind_tishi.close();
    DM->adoq_zl_kind_tishi.open(QStringLiteral("select code kind_code,name as kind_name from zl_shzhi where bit_sh=? "
                                               " and (code like ? or name like ?) order by code "),
        { m_desc.bitSh, like(t), like(t) });
    DBGridEh_tishi->setColumnWidth(0, 109);
    DBGridEh_tishi->setColumnWidth(1, 263);
}

void CategoryDocEditor::kindMissing()
{
    Panel_tishi->hide();
    msg::information(this, QStringLiteral("提示"), m_desc.kindMissing);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void CategoryDocEditor::lookUp()
{
    QString t = m_lines && m_lines->currentRow() >= 0 ? m_lines->field(QStringLiteral("kind_code")).toString() : QString();
    t.remove(QLatin1Char('\''));
    const int n = query_value(QStringLiteral("select count(1) as zhi from zl_shzhi  where bit_en=1 and bit_sh=? "
                                             " and (code like ? or name like ? or caption like ?)"),
        { m_desc.bitSh, like(t), like(t), like(t) })
                      .toInt();
    if (n == 1) {
        loadHints(t);
        DM->adoq_zl_kind_tishi.first();
        Action_zl_kind_fillExecute();
        DBGridEh1->setSelectedColumn(1);
        DBGridEh1->setFocus();
    } else if (n == 0) {
        kindMissing();
    } else {
        Action_zl_kind_tishiExecute();
    }
}

void CategoryDocEditor::Action_zl_kind_tishiExecute()
{
    ensureLine();
    if (DBGridEh1->selectedColumn() != 0) {
        Panel_tishi->hide();
        return;
    }
    m_hint->placeUnder(DBGridEh1, DBGridEh1->x() + 10, 510);
    Panel_tishi->show();
    DBGridEh_tishi->setFocus();
    loadHints(m_lines->field(QStringLiteral("kind_code")).toString());
}

void CategoryDocEditor::Action_zl_kind_fillExecute()
{
    QList<QPair<QComboBox *, QString>> required;
    if (combox_kid)
        required.append({ combox_kid, QStringLiteral("客户不能为空") });
    required.append({ combox_zhid, QStringLiteral("账户不能为空") });
    required.append({ combox_fsid, QStringLiteral("结算方式不能为空") });
    for (const auto &[box, text] : required) {
        if (box->currentText().isEmpty()) {
            Panel_err->setText(text);
            msg::information(this, QStringLiteral("提示"), text + QStringLiteral("！"));
            return;
        }
    }
    ensureLine();
    db::Dataset &h = DM->adoq_zl_kind_tishi;
    if (!h.isOpen() || h.isEmpty() || h.currentRow() < 0) {
        kindMissing();
        return;
    }
    const int r = m_lines->currentRow();
    m_lines->setValue(r, QStringLiteral("kind_code"), h.field(QStringLiteral("kind_code")));
    m_lines->setValue(r, QStringLiteral("kind_name"), h.field(QStringLiteral("kind_name")));
    m_lines->setValue(r, QStringLiteral("je"), 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(2);
    Panel_tishi->hide();
}

// ---------------------------------------------------------------------------
// Save

bool CategoryDocEditor::validate()
{
    if (query_value(QStringLiteral("select count(1) as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("账户名称为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("结算方式为空或不正确,请重新选择"));
    if (!checkDepartmentAndStaff())
        return false;
    if (m_lines->isEditing())
        m_lines->post();
    if (m_lines->isEmpty())
        return fail(m_desc.noLines);
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        if (query_value(QStringLiteral("select count(1) as zhi from zl_shzhi where bit_sh=? and name=?"),
                { m_desc.bitSh, m_lines->value(r, QStringLiteral("kind_name")).toString() })
                .toInt()
            == 0) {
            m_lines->setCurrentRow(r);
            return fail(m_desc.kindBad);
        }
    }
    return true;
}

void CategoryDocEditor::write(db::Connection &c)
{
    const QString kid = combox_kid ? idOf(QStringLiteral("select autoid as zhi from zl_qy_kehu where caption=?"), combox_kid->currentText())
                                   : QStringLiteral("0");
    QString rq;
    const QString number = documentNumber(c, kid, &rq);
    const QString bmid = departmentId(), sellid = staffId();
    const QString zhid = accountId(combox_zhid->currentText());
    const QString fsid = idOf(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), combox_fsid->currentText());
    c.execute(QStringLiteral("delete from %1 where dh=?").arg(m_desc.lines), { number });
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QString kindid = query_value(QStringLiteral("select autoid as zhi from zl_shzhi where name=? and bit_sh=?"),
            { m_lines->value(r, QStringLiteral("kind_name")).toString(), m_desc.bitSh });
        const QVariant amount = m_lines->value(r, QStringLiteral("je"));
        QVariantList a{ number, kindid, amount, bmid, sellid, m_lines->value(r, QStringLiteral("memo")).toString() };
        if (m_desc.saveWithKid)
            a << kid;
        a << edit_fp_no->text() << Edit_zhaiyao->text() << zhid << fsid << m_desc.ywKind;
        c.call(m_desc.save, a);
    }
}

bool CategoryDocEditor::linesChanged() const
{
    return m_lines && (m_lines->isEditing() || m_lines->isDirty());
}

void CategoryDocEditor::linesSaved()
{
    if (m_lines)
        m_lines->markSaved();
}
