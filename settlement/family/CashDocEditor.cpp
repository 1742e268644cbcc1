#include "settlement/family/CashDocEditor.h"

#include "common/ConfigIni.h"
#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/FormRegistry.h"
#include "core/LoginContext.h"
#include "database/Connection.h"
#include "database/Dataset.h"
#include "platform/ColumnLayout.h"
#include "platform/CellInput.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"
#include "report/ReportRunner.h"
#include "settlement/family/CashQueryList.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(150);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background:#f0f0f0"));
    return e;
}

bool isEnter(QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

QString like(const QString &t)
{
    return QStringLiteral("%") + t + QStringLiteral("%");
}

} // namespace

CashDocEditor::CashDocEditor(const CashDocDesc &desc, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_desc(desc)
{
    setObjectName(form_variable_name(desc.className));
    setWindowTitle(desc.caption);
    m_lines = desc.lineDataset ? desc.lineDataset() : nullptr;
    m_print = desc.printDataset ? desc.printDataset() : nullptr;
    m_report = new report::ReportRunner(this);
    m_report->setRepDir(install_dir() + QStringLiteral("/rep"));
    m_report->setUserFunction(report::smallToBigFunction());
    buildToolBar();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(ToolBar1);
    buildHeader(v);
    resize(categoryLines() ? 900 : 760, categoryLines() ? 560 : 300);
}

CashDocEditor::~CashDocEditor()
{
    if (m_lines)
        m_lines->close();
}

QToolButton *CashDocEditor::addButton(const QString &name, const QString &text, std::function<void()> handler)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (handler)
        connect(b, &QToolButton::clicked, this, [this, handler] { run_action(this, handler); });
    m_toolActions.insert(b, ToolBar1->addWidget(b));
    return b;
}

bool CashDocEditor::isCommandVisible(QToolButton *b) const
{
    const QAction *a = m_toolActions.value(b);
    return a && a->isVisible();
}

void CashDocEditor::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tb_select = addButton(QStringLiteral("tb_select"), QStringLiteral("查询[&S]"), [this] { Action_selectExecute(); });
    ToolBar1->addSeparator();
    tb_add = addButton(QStringLiteral("tb_add"), QStringLiteral("增加[&A]"), [this] { Action_addExecute(); });
    tb_del = addButton(QStringLiteral("tb_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    tb_save = addButton(QStringLiteral("tb_save"), QStringLiteral("保存[&S]"), [this] { Action_saveExecute(); });
    ToolBar1->addSeparator();
    tb_bit_en = addButton(QStringLiteral("tb_bit_en"), QStringLiteral("审核[&O]"), [this] { Action_enExecute(); });
    tb_bit_shf = addButton(QStringLiteral("tb_bit_shf"), QStringLiteral("反审核"), [this] { Action_shfExecute(); });
    tb_print = addButton(QStringLiteral("tb_print"), QStringLiteral("打印[&P]"), [this] { Action_printExecute(); });
    PopupMenu_print = new QMenu(tb_print);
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
    tb_print->setMenu(PopupMenu_print);
    tb_print->setPopupMode(QToolButton::MenuButtonPopup);
    if (categoryLines()) {
        tb_excel = addButton(QStringLiteral("tb_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
        ToolBar1->addSeparator();
        tb_addrow = addButton(QStringLiteral("tb_addrow"), QStringLiteral("增加行"), [this] { Action_rowaddExecute(); });
        tb_delrow = addButton(QStringLiteral("tb_delrow"), QStringLiteral("删除行"), [this] { Action_rowdelExecute(); });
    }
    ToolBar1->addSeparator();
    tb_close = addButton(QStringLiteral("tb_close"), QStringLiteral("退出[&C]"), [this] { Action_closeExecute(); });
}

void CashDocEditor::buildHeader(QVBoxLayout *v)
{
    auto *top = new QWidget(this);
    auto *g = new QGridLayout(top);
    auto put = [&](QGridLayout *grid, QWidget *parent, const QString &label, QWidget *w, int r, int c, int span = 1) {
        grid->addWidget(new QLabel(label, parent), r, c, Qt::AlignRight);
        grid->addWidget(w, r, c + 1, 1, span);
    };
    edit_dh = edit(top, "edit_dh", true);
    edit_fp_no = edit(top, "edit_fp_no");
    dtp_rq = new DateEdit(top);
    dtp_rq->setObjectName(QStringLiteral("dtp_rq"));
    auto *bottom = new QWidget(this);
    auto *b = new QGridLayout(bottom);
    Edit_wid = edit(bottom, "Edit_wid", true);
    Combox_bmid = combo(bottom, "Combox_bmid");
    Combox_sellid = combo(bottom, "Combox_sellid");
    Edit_uid = edit(bottom, "Edit_uid", true);
    Edit_shid = edit(bottom, "Edit_shid", true);
    Edit_shrq = edit(bottom, "Edit_shrq", true);

    if (!categoryLines()) {
        combox_zhid_c = combo(top, "combox_zhid_c");
        combox_zhid_r = combo(top, "combox_zhid_r");
        edit_je = edit(top, "edit_je");
        Edit_zhaiyao = edit(top, "Edit_zhaiyao");
        put(g, top, QStringLiteral("转出账户："), combox_zhid_c, 0, 0);
        put(g, top, QStringLiteral("金额："), edit_je, 0, 2);
        put(g, top, QStringLiteral("单号："), edit_dh, 0, 4);
        put(g, top, QStringLiteral("转入账户："), combox_zhid_r, 1, 0);
        put(g, top, QStringLiteral("发票号码："), edit_fp_no, 1, 2);
        put(g, top, QStringLiteral("日期："), dtp_rq, 1, 4);
        put(g, top, QStringLiteral("摘要："), Edit_zhaiyao, 2, 0, 5);
        v->addWidget(top);
        v->addStretch(1);
        m_enterNext = { { combox_zhid_c, edit_je }, { edit_je, combox_zhid_r }, { combox_zhid_r, edit_fp_no },
            { edit_fp_no, Edit_zhaiyao }, { Edit_zhaiyao, Combox_bmid }, { Combox_bmid, Combox_sellid } };
        m_enterSaves = Combox_sellid;
    } else {
        combox_zhid = combo(top, "combox_zhid");
        combox_fsid = combo(top, "combox_fsid");
        Edit_zhaiyao = edit(bottom, "Edit_zhaiyao");
        int row = 0;
        if (m_desc.customer) {
            combox_kid = combo(top, "combox_kid");
            put(g, top, QStringLiteral("客户名称："), combox_kid, 0, 0, 3);
        }
        put(g, top, QStringLiteral("单号："), edit_dh, row, 6);
        ++row;
        put(g, top, QStringLiteral("账户名称："), combox_zhid, row, 0);
        put(g, top, QStringLiteral("结算方式："), combox_fsid, row, 2);
        put(g, top, QStringLiteral("发票号码："), edit_fp_no, row, 4);
        put(g, top, QStringLiteral("日期："), dtp_rq, row, 6);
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

        Panel_tishi = new QFrame(this);
        Panel_tishi->setObjectName(QStringLiteral("Panel_tishi"));
        Panel_tishi->setFrameShape(QFrame::Box);
        auto *hv = new QVBoxLayout(Panel_tishi);
        hv->setContentsMargins(1, 1, 1, 1);
        DBGridEh_tishi = new DataGrid(Panel_tishi);
        DBGridEh_tishi->setObjectName(QStringLiteral("DBGridEh_tishi"));
        DBGridEh_tishi->setReadOnly(true);
        DBGridEh_tishi->setFooterVisible(false);
        DBGridEh_tishi->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGridEh_tishi->setDataset(&DM->adoq_zl_kind_tishi);
        use_hint_titles(DBGridEh_tishi);
        DBGridEh_tishi->setKeyHook([this](QKeyEvent *e) {
            bool consumed = false;
            run_action(this, [&] { consumed = hintKey(e); });
            return consumed;
        });
        connect(DBGridEh_tishi, &QAbstractItemView::doubleClicked, this, [this] { run_action(this, [&] { Action_zl_kind_fillExecute(); }); });
        hv->addWidget(DBGridEh_tishi);
        Panel_tishi->resize(510, 201);
        Panel_tishi->hide();

        if (m_desc.customer)
            m_enterNext.insert(combox_kid, combox_zhid);
        m_enterNext.insert(combox_zhid, combox_fsid);
        m_enterNext.insert(combox_fsid, edit_fp_no);
        m_enterNext.insert(Combox_bmid, Combox_sellid);
        m_enterNext.insert(Combox_sellid, Edit_zhaiyao);
        m_enterToGrid = edit_fp_no;
        m_enterSaves = Edit_zhaiyao;
    }
    put(b, bottom, QStringLiteral("网点："), Edit_wid, 0, 0);
    put(b, bottom, QStringLiteral("部门："), Combox_bmid, 0, 2);
    put(b, bottom, QStringLiteral("经办人员："), Combox_sellid, 0, 4);
    if (categoryLines())
        put(b, bottom, QStringLiteral("摘要："), Edit_zhaiyao, 1, 0, 5);
    put(b, bottom, QStringLiteral("制单人："), Edit_uid, 2, 0);
    put(b, bottom, QStringLiteral("审核人："), Edit_shid, 2, 2);
    put(b, bottom, QStringLiteral("审核日期："), Edit_shrq, 2, 4);
    v->addWidget(bottom);
    Panel_err = new QLabel(this);
    Panel_err->setObjectName(QStringLiteral("Panel_err"));
    Panel_err->setStyleSheet(QStringLiteral("color:red;font-weight:bold;padding:3px"));
    Panel_err->setMinimumHeight(22);
    v->addWidget(Panel_err);

    for (QObject *o : m_enterNext.keys())
        o->installEventFilter(this);
    for (QWidget *w : { m_enterToGrid, m_enterSaves })
        if (w)
            w->installEventFilter(this);
    if (edit_je)
        cell_input::attach(edit_je, CellInput::amount(), QStringLiteral("金额"));
    m_header.watch({ top, bottom });
}

bool CashDocEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        if (watched == m_enterToGrid && DBGridEh1) {
            run_action(this, [&] {
                ensureLine();
                DBGridEh1->setFocus();
                DBGridEh1->setSelectedColumn(0);
            });
            return true;
        }
        if (watched == m_enterSaves) {
            // 保存 only while it is enabled (approved, or no edit right: nothing).
            if (tb_save->isEnabled())
                tb_save->click();
            return true;
        }
        if (QWidget *next = m_enterNext.value(watched)) {
            next->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CashDocEditor::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    run_action(this, [&] { Action_showExecute(); });
}

// ---------------------------------------------------------------------------
// Opening and rights

void CashDocEditor::Action_showExecute()
{
    const QString number = edit_dh->text();
    if (categoryLines() && m_lines) {
        Panel_tishi->hide();
        m_lines->close();
        m_lines->open(m_desc.linesSql, { number });
        m_lines->markSaved();
        column_layout::apply(DBGridEh1, m_desc.layoutName);
        DBGridEh1->setFooters({ 2 });
    }
    const QString accounts = QStringLiteral("select name as name from zl_zhanghu where bit_en=1 order by autoid");
    if (categoryLines()) {
        if (combox_kid)
            fill_combo(combox_kid, QStringLiteral("select caption as name from zl_qy_kehu where bit_en=1 order by k_code"));
        fill_combo(combox_zhid, accounts);
        fill_combo(combox_fsid, QStringLiteral("select name as name from zl_fangshi where bit_en=1 order by autoid"));
    } else {
        fill_combo(combox_zhid_c, accounts);
        fill_combo(combox_zhid_r, accounts);
    }
    fill_combo(Combox_bmid, QStringLiteral("select name as name from zl_bumen where bit_en=1 order by autoid"));
    fill_combo(Combox_sellid, QStringLiteral("select y_name as name from zl_yg where bit_en=1 and y_wid=? order by autoid"), { cur_wid });
    Combox_bmid->setEditText(query_value(QStringLiteral("select name as zhi from zl_bumen where bit_en=1 limit 1")));
    Combox_sellid->setEditText(
        query_value(QStringLiteral("select y_name as zhi from zl_yg where  bit_en=1 and y_wid=? limit 1"), { cur_wid }));
    if (use_server_date) {
        dtp_rq->setDate(server_date_minus(QStringLiteral("0")).date());
        dtp_rq->setEnabled(false);
    } else {
        dtp_rq->setDate(local_now().date());
    }
    Edit_wid->setText(cur_wd);
    Edit_uid->setText(cur_username);
    if (number.isEmpty()) {
        // A new document: nothing of the one shown before is carried over.
        bit_en = 0;
        for (QLineEdit *e : { edit_fp_no, Edit_zhaiyao, Edit_shid, Edit_shrq })
            e->clear();
        if (edit_je)
            edit_je->setText(QStringLiteral("0"));
    } else {
        db::Dataset &q = DM->ADOQ_pub1;
        q.close();
        q.open(m_desc.loadSql, { number });
        if (!q.isEmpty()) {
            q.first();
            auto f = [&](const char *name) { return q.field(QString::fromLatin1(name)).toString(); };
            if (categoryLines()) {
                if (combox_kid)
                    combox_kid->setEditText(f("k_name"));
                combox_zhid->setEditText(f("zh_name"));
                combox_fsid->setEditText(f("fs_name"));
                Combox_bmid->setEditText(f("bmname"));
                Combox_sellid->setEditText(f("sellname"));
            } else {
                combox_zhid_c->setEditText(f("zh_name_c"));
                combox_zhid_r->setEditText(f("zh_name_r"));
                edit_je->setText(f("je"));
                Combox_bmid->setEditText(f("bm_name"));
                Combox_sellid->setEditText(f("sell_name"));
            }
            edit_fp_no->setText(f("fp_no"));
            dtp_rq->setIsoText(f("rq").left(10));
            Edit_wid->setText(f("wd"));
            Edit_zhaiyao->setText(f("zhaiyao"));
            Edit_uid->setText(f("username"));
            Edit_shid->setText(f("shname"));
            Edit_shrq->setText(f("shrq"));
            bit_en = q.field(QStringLiteral("bit_en")).toInt();
        }
        q.close();
    }
    Action_show_qx();
    m_report->loadTemplate(m_desc.templateName);
    m_header.take();
}

void CashDocEditor::Action_show_qx()
{
    const bool open = bit_en != 1;
    for (QToolButton *b : { tb_del, tb_save, tb_bit_en, tb_addrow, tb_delrow })
        if (b)
            b->setEnabled(open);
    if (!right_add)
        tb_add->setEnabled(false);
    if (!right_edit) {
        tb_del->setEnabled(false);
        tb_save->setEnabled(false);
    }
    if (!right_select)
        tb_select->setEnabled(false);
    if (tb_excel && !right_excel)
        tb_excel->setEnabled(false);
    if (!right_print) {
        tb_print->setEnabled(false);
        for (QAction *a : { N_print, N_prive, N_sheji })
            a->setEnabled(false);
    }
    if (!right_sh)
        tb_bit_en->setEnabled(false);
    if (open && !right_shf)
        if (QAction *a = m_toolActions.value(tb_bit_shf))
            a->setVisible(false);
}

void CashDocEditor::Action_addExecute()
{
    edit_dh->clear();
    if (!categoryLines()) {
        edit_je->setText(QStringLiteral("0"));
        edit_fp_no->clear();
        Edit_zhaiyao->clear();
    }
    Action_showExecute();
}

void CashDocEditor::Action_selectExecute()
{
    CashQueryList list(m_desc.list, this, [this](const QString &dh) {
        edit_dh->setText(dh);
        Action_showExecute();
    });
    list.exec();
}

void CashDocEditor::Action_closeExecute()
{
    close();
}

// ---------------------------------------------------------------------------
// Lines

bool CashDocEditor::ensureLine()
{
    if (!m_lines || !m_lines->isOpen())
        return false;
    if (m_lines->isEmpty()) {
        const int r = m_lines->appendRow();
        m_lines->setCurrentRow(r);
    }
    return true;
}

void CashDocEditor::Action_rowaddExecute()
{
    if (!m_lines || !m_lines->isOpen())
        return;
    const int r = m_lines->appendRow();
    m_lines->setCurrentRow(r);
    m_lines->setValue(r, QStringLiteral("je"), 0.0);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedColumn(0);
}

void CashDocEditor::Action_rowdelExecute()
{
    if (m_lines && m_lines->currentRow() >= 0 && m_lines->rowCount() > 0)
        m_lines->removeRow(m_lines->currentRow());
}

bool CashDocEditor::lineKey(QKeyEvent *e)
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

bool CashDocEditor::hintKey(QKeyEvent *e)
{
    if (isEnter(e)) {
        ensureLine();
        Action_zl_kind_fillExecute();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        Panel_tishi->hide();
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(1);
        return true;
    }
    return false;
}

void CashDocEditor::loadHints(const QString &text)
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

void CashDocEditor::lookUp()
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
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), m_desc.kindMissing);
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
    } else {
        Action_zl_kind_tishiExecute();
    }
}

void CashDocEditor::Action_zl_kind_tishiExecute()
{
    ensureLine();
    if (DBGridEh1->selectedColumn() != 0) {
        Panel_tishi->hide();
        return;
    }
    const int row = std::max(0, DBGridEh1->selectedRow());
    Panel_tishi->setGeometry(DBGridEh1->x() + 10, DBGridEh1->y() + DBGridEh1->rowHeight(0) * (row + 1) + 24, 510, 201);
    Panel_tishi->show();
    Panel_tishi->raise();
    DBGridEh_tishi->setFocus();
    loadHints(m_lines->field(QStringLiteral("kind_code")).toString());
}

void CashDocEditor::Action_zl_kind_fillExecute()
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
        Panel_tishi->hide();
        msg::information(this, QStringLiteral("提示"), m_desc.kindMissing);
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedColumn(0);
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
// Save, approve, unapprove, delete

bool CashDocEditor::fail(const QString &text)
{
    Panel_err->setText(text);
    return false;
}

bool CashDocEditor::checkCategory()
{
    if (query_value(QStringLiteral("select count(1) as zhi from zl_zhanghu where name=?"), { combox_zhid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("账户名称为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_fangshi where name=?"), { combox_fsid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("结算方式为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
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

bool CashDocEditor::checkBank(double *je)
{
    const QString out = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_c->currentText() });
    if (out.isEmpty())
        return fail(QStringLiteral("转出账户为空或不正确,请重新选择"));
    const QString in = query_value(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), { combox_zhid_r->currentText() });
    if (in.isEmpty())
        return fail(QStringLiteral("转入账户为空或不正确,请重新选择"));
    if (in == out)
        return fail(QStringLiteral("转出帐号和转入账户不能相同"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_bumen where name=?"), { Combox_bmid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("部门为空或不正确,请重新选择"));
    if (query_value(QStringLiteral("select count(1) as zhi from zl_yg where y_name=?"), { Combox_sellid->currentText() }).toInt() == 0)
        return fail(QStringLiteral("经办人员为空或不正确,请重新选择"));
    bool ok = false;
    *je = edit_je->text().trimmed().toDouble(&ok);
    if (!ok || !cell_input::box_text_valid(edit_je))
        return fail(QStringLiteral("金额格式为0.00"));
    return true;
}

void CashDocEditor::write(db::Connection &c, double je)
{
    auto id = [](const QString &sql, const QString &text) {
        const QString v = query_value(sql, { text });
        return v.isEmpty() ? QStringLiteral("0") : v;
    };
    const QString bmid = id(QStringLiteral("select autoid as zhi from zl_bumen where name=?"), Combox_bmid->currentText());
    const QString sellid = id(QStringLiteral("select autoid as zhi from zl_yg where y_name=?"), Combox_sellid->currentText());
    const QString kid = combox_kid ? id(QStringLiteral("select autoid as zhi from zl_qy_kehu where caption=?"), combox_kid->currentText())
                                   : QStringLiteral("0");
    QString number = edit_dh->text();
    QString rq;
    if (number.isEmpty()) {
        rq = use_server_date ? dateTimeText(server_date_minus(QStringLiteral("0")))
                             : dtp_rq->isoText() + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        number = c.call(m_desc.numbering, { kid, rq, cur_wid, cur_userid, m_desc.prefix }).value(0).toString();
        edit_dh->setText(number);
    } else {
        // A saved document keeps its stored date.
        rq = query_value(QStringLiteral("select rq as zhi from %1 where dh=?").arg(m_desc.header), { number });
    }
    if (!categoryLines()) {
        const QString out = id(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), combox_zhid_c->currentText());
        const QString in = id(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), combox_zhid_r->currentText());
        c.call(m_desc.save, { number, rq, edit_fp_no->text(), Edit_zhaiyao->text(), je, in, out, bmid, sellid });
        return;
    }
    const QString zhid = id(QStringLiteral("select autoid as zhi from zl_zhanghu where name=?"), combox_zhid->currentText());
    const QString fsid = id(QStringLiteral("select autoid as zhi from zl_fangshi where name=?"), combox_fsid->currentText());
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

bool CashDocEditor::Action_saveExecute()
{
    double je = 0;
    if (categoryLines() ? !checkCategory() : !checkBank(&je))
        return false;
    const QString before = edit_dh->text();
    try {
        // Numbering, the line delete and every line save: one unit of work.
        db::Transaction tx(DM->adoc_main);
        write(DM->adoc_main, je);
        tx.commit();
    } catch (const db::DbError &e) {
        edit_dh->setText(before);   // a number drawn inside the unit is given back
        Panel_err->setText(failure_with_reason(QStringLiteral("保存失败"), e));
        return false;
    }
    if (m_lines)
        m_lines->markSaved();
    m_header.take();
    Panel_err->setText(QStringLiteral("保存成功"));
    return true;
}

QString CashDocEditor::approvalTime()
{
    const QDateTime t = use_server_date ? server_date_minus(QStringLiteral("0")) : QDateTime(dtp_rq->date(), QTime::currentTime());
    // The date box follows the approval; that is not an edit of the header.
    const bool edited = m_header.changed();
    dtp_rq->setDate(t.date());
    if (!edited)
        m_header.take();
    return dateTimeText(t);
}

bool CashDocEditor::Action_enExecute()
{
    // What is approved is what is stored: a header or lines changed since the
    // last load or save must be saved first.
    if (m_header.changed() || (m_lines && categoryLines() && (m_lines->isEditing() || m_lines->isDirty()))) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("数据已修改，请先保存后再审核! "));
        return false;
    }
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要审核吗？请确认数据是否正确")))
        return false;
    try {
        DM->adoc_main.call(m_desc.header + QStringLiteral("_en"), { edit_dh->text(), cur_userid, approvalTime() });
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("审核失败,请重新操作"), e));
        return false;
    }
    bit_en = 1;
    Action_show_qx();
    Panel_err->setText(QStringLiteral("审核成功"));
    return true;
}

bool CashDocEditor::Action_shfExecute()
{
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要反审核吗？请确认数据是否正确")))
        return false;
    try {
        DM->adoc_main.call(m_desc.header + QStringLiteral("_en_f"), { edit_dh->text(), cur_userid, approvalTime() });
    } catch (const db::DbError &e) {
        Panel_err->setText(failure_with_reason(QStringLiteral("反审核失败,请重新操作"), e));
        return false;
    }
    bit_en = 0;
    Action_show_qx();
    Panel_err->setText(QStringLiteral("反审核成功"));
    return true;
}

bool CashDocEditor::Action_delExecute()
{
    if (bit_en == 1) {
        msg::information(this, QStringLiteral("提示"), QStringLiteral("已审核单据,无法删除,请反审核后再删除！"));
        return false;
    }
    if (!msg::question(this, QStringLiteral("提示信息"), QStringLiteral("真的要删除吗？删除数据将不能恢复")))
        return false;
    DM->adoc_main.call(m_desc.header + QStringLiteral("_del"), { edit_dh->text() });
    Action_addExecute();
    return true;
}

// ---------------------------------------------------------------------------
// Printing and export

void CashDocEditor::preparePrint()
{
    m_print->close();
    m_print->open(m_desc.loadSql, { edit_dh->text() });
    m_report->setDataset(m_print);
}

bool CashDocEditor::exportPdf(const QString &path)
{
    if (!m_print)
        return false;
    preparePrint();
    return m_report->exportPdf(path);
}

void CashDocEditor::Action_printExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->print(nullptr);
}

void CashDocEditor::Action_prieveExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->preview();
}

void CashDocEditor::Action_shejiExecute()
{
    if (!m_print)
        return;
    preparePrint();
    m_report->design();
}

QString CashDocEditor::Action_excelExecute()
{
    return DBGridEh1 ? grideh_to_excel({ DBGridEh1 }, this) : QString();
}
