/*
 * Shows the rows of csys_log in a grid, filtered by a date range and five text boxes, and lets the
 * operator delete or export them. The query and the delete both take their WHERE clause from
 * conditions(), so the same box contents select the same rows for either. The first showing fills
 * the dates and runs the first query; later ones run when the query action is triggered. The rows
 * pass through the dataset adoq_csys_log of the data module DM, which the window closes before a
 * delete and when it closes itself.
 */
#include "core/sysadmin/Tfrm_csys_log.h"

#include "core/Action.h"
#include "core/ClassPub.h"
#include "core/DataModules.h"
#include "core/sysadmin/AdminKit.h"
#include "core/sysadmin/CommandBar.h"
#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/EnterMovesFocus.h"
#include "platform/GridRoutines.h"
#include "platform/MessageService.h"
#include "platform/SpreadsheetExport.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace adminkit;

namespace {
struct Col
{
    const char *field;
    const char *title;
    int width;
};
// The grid shows a field only if it is listed here. The order of the entries does not set the
// column order, since they are matched by name.
const Col kCols[] = {{"rq", "操作日期", 147},    {"usercode", "操作员编码", 71}, {"username", "操作员姓名", 99},
                     {"neirong", "操作内容", 205}, {"ip", "IP地址", 114},          {"computer", "计算机名", 161}};
} // namespace

Tfrm_csys_log::Tfrm_csys_log(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("系统日志"));
    auto *lay = new QVBoxLayout(this);
    // A local is enough: the tool bar and actions are created with the window as parent, and their
    // handlers capture the window, not this object.
    CommandBar bar(this, lay);
    ToolBar1 = bar.toolBar();
    Action_del = bar.add(QStringLiteral("Action_del"), QStringLiteral("删除[&D]"), [this] { Action_delExecute(); });
    Action_excel = bar.add(QStringLiteral("Action_excel"), QStringLiteral("导出[&E]"), [this] { Action_excelExecute(); });
    Action_close = bar.add(QStringLiteral("Action_close"), QStringLiteral("退出[&C]"), [this] { close(); });

    auto *filter = new QGroupBox(QStringLiteral("查询条件"), this);
    filter->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(filter);
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(filter);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto label = [&](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), filter);
        // The buddy takes the focus when the label's Alt key is pressed: "[&1]" makes Alt+1 jump
        // to edit_usercode.
        l->setBuddy(buddy);
        return l;
    };
    edit_usercode = edit("edit_usercode");
    edit_username = edit("edit_username");
    dtp_beg = new DateEdit(filter);
    dtp_beg->setObjectName(QStringLiteral("dtp_beg"));
    dtp_end = new DateEdit(filter);
    dtp_end->setObjectName(QStringLiteral("dtp_end"));
    Edit_Neirong = edit("Edit_Neirong");
    edit_ip = edit("edit_ip");
    edit_computer = edit("edit_computer");
    g->addWidget(label("操作员编码[&1]", edit_usercode), 0, 0);
    g->addWidget(edit_usercode, 0, 1);
    g->addWidget(label("操作员名称[&2]", edit_username), 0, 2);
    g->addWidget(edit_username, 0, 3);
    g->addWidget(label("起始日期[3]", dtp_beg), 0, 4);
    g->addWidget(dtp_beg, 0, 5);
    g->addWidget(label("终止日期[&4]", dtp_end), 0, 6);
    g->addWidget(dtp_end, 0, 7);
    g->addWidget(label("操作内容[&5]：", Edit_Neirong), 1, 0);
    g->addWidget(Edit_Neirong, 1, 1);
    g->addWidget(label("IP地址[6]：", edit_ip), 1, 2);
    g->addWidget(edit_ip, 1, 3);
    g->addWidget(label("计算机名[7]：", edit_computer), 1, 4);
    g->addWidget(edit_computer, 1, 5);
    Action_active = make_action(this, nullptr, QStringLiteral("Action_active"), QStringLiteral("查询[&S]"),
                                [this] { Action_activeExecute(); });
    Action_chongzhi = make_action(this, nullptr, QStringLiteral("Action_chongzhi"), QStringLiteral("重置[&Z]"),
                                  [this] { Action_chongzhiExecute(); });
    BitBtn_query = new QPushButton(QStringLiteral("查询[&S]"), filter);
    BitBtn_query->setObjectName(QStringLiteral("BitBtn_query"));
    BitBtn_reset = new QPushButton(QStringLiteral("重置[&Z]"), filter);
    BitBtn_reset->setObjectName(QStringLiteral("BitBtn_reset"));
    // The buttons only trigger the actions, so a click and the action's key run the same handler.
    connect(BitBtn_query, &QPushButton::clicked, Action_active, &QAction::trigger);
    connect(BitBtn_reset, &QPushButton::clicked, Action_chongzhi, &QAction::trigger);
    g->addWidget(BitBtn_query, 1, 6);
    g->addWidget(BitBtn_reset, 1, 7);
    lay->addWidget(filter);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(false);
    grid_draw_cell(DBGrid1);
    lay->addWidget(DBGrid1, 1);
    new EnterMovesFocus(this);
    resize(900, 520);
}

void Tfrm_csys_log::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    // Set before the query runs, so a failed first load is not repeated at the next showing, and a
    // window shown again keeps the dates the operator chose.
    m_shown = true;
    run_action(this, [this] {
        // With the server's date on the 15th the range runs from the 8th to the 15th, both
        // included: eight calendar days.
        dtp_beg->setDate(server_date_minus(QStringLiteral("7")).date());
        dtp_end->setDate(server_date_minus(QStringLiteral("0")).date());
        Action_activeExecute();
    });
}

void Tfrm_csys_log::closeEvent(QCloseEvent *e)
{
    DM->adoq_csys_log.close();
    QWidget::closeEvent(e);
}

// Appends to *binds in the order of the "?" marks, so the list must arrive empty and the pointer
// must not be null. The text starts with " and", which is why callers put "where 1=1" before it.
// With "01" as user code and "10." as IP, four values are bound: start, end, "%01%", "%10.%".
QString Tfrm_csys_log::conditions(QVariantList *binds) const
{
    // The date range is always part of the condition. The end value carries 23:59:59 so that
    // entries made during the last day are included.
    QString sql = QStringLiteral(" and rq>=? and rq<=?");
    *binds << QString(dtp_beg->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
           << QString(dtp_end->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    const std::pair<QLineEdit *, const char *> filters[] = {{edit_usercode, " and usercode like ?"},
                                                            {edit_username, " and username like ?"},
                                                            {edit_ip, " and ip like ?"},
                                                            {edit_computer, " and computer like ?"},
                                                            {Edit_Neirong, " and neirong like ?"}};
    for (const auto &[box, line] : filters) {
        if (box->text().isEmpty())
            continue;
        // Only fixed text joins the SQL; what was typed travels as a bound value. Clause and value
        // are added in the same pass, which keeps marks and values in step.
        sql += QLatin1String(line);
        // The log's filters keep "%" and "_" as wildcards of the pattern.
        *binds << QString(QStringLiteral("%") + box->text() + QStringLiteral("%"));
    }
    return sql;
}

void Tfrm_csys_log::Action_activeExecute()
{
    if (!DateEdit::confirmAll(this)) // typed dates are taken, or refused, first
        return;
    QVariantList binds;
    const QString sql = QStringLiteral("select * from csys_log where 1=1") + conditions(&binds)
        + QStringLiteral(" order by autoid");
    open_grid_query(&DM->adoq_csys_log, DBGrid1, sql, binds);
    // "select *" brings every field of the table, so after each query the columns missing from
    // kCols, such as autoid, are hidden again.
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        const QString f = DBGrid1->columnFieldName(c);
        bool shown = false;
        for (const Col &col : kCols)
            if (f.compare(QLatin1String(col.field), Qt::CaseInsensitive) == 0) {
                DBGrid1->setColumnTitle(c, QString::fromUtf8(col.title));
                DBGrid1->setLayoutWidth(c, col.width);
                shown = true;
            }
        DBGrid1->setColumnVisible(c, shown);
    }
}

// Clears the text boxes only: the dates stay, and the grid keeps its rows until the next query.
void Tfrm_csys_log::Action_chongzhiExecute()
{
    for (QLineEdit *e : {edit_usercode, edit_username, Edit_Neirong, edit_ip, edit_computer})
        e->clear();
}

// Deletes by the filter as it stands in the boxes now, not by the selected grid row or the last
// query. With the five text boxes empty, every entry within the date range goes, whoever made it.
void Tfrm_csys_log::Action_delExecute()
{
    if (msg::show(this, QStringLiteral("提示信息"), QStringLiteral("真的要执行此操作吗？"), msg::Icon::Question,
                  msg::Buttons::YesNo, msg::Answer::Yes)
        != msg::Answer::Yes)
        return;
    DM->adoq_csys_log.close();
    QVariantList binds;
    const QString sql = QStringLiteral("delete from csys_log where 1=1") + conditions(&binds);
    DM->adoc_main.execute(sql, binds);
}

// Exports from the grid and runs no query of its own, so filter changes count only after a new
// query.
void Tfrm_csys_log::Action_excelExecute()
{
    grid_to_excel({DBGrid1}, this);
}
