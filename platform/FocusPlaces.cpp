/*
 * Two fixed tables turn a window, or the text of a refusal, into the widget that should get the
 * focus. named() answers where a window opens and leaves moving the focus to its caller, while the
 * atFault() overloads move it themselves. Both lookups go through their rows from the top and stop
 * at the first one that leads to a usable widget, so row order decides between several matches.
 * Object names, field names and message wording must match the windows literally, apart from the
 * case of field names.
 */
#include "platform/FocusPlaces.h"

#include "database/Dataset.h"
#include "platform/DataGrid.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QString>
#include <QTextEdit>
#include <QWidget>

namespace focus_places {

// The "*" row stands last so that a window's own row is tried first. If that row's box is hidden
// or disabled, the search still falls through to the start date.
const QList<Place> &table()
{
    static const QList<Place> places = {
        { "frm_denglu", "combox_dbname", "登录: 帐套" },
        { "TFrm_system_Denglu", "edit_user", "系统登录: 用户" },
        { "Tfrm_csys_up_pass", "edit_pass", "修改密码: 原密码" },
        { "CodeTreeForm", "TreeView1", "单位设置等树: 树" },
        { "CodeNodeDialog", "Edit_name", "树的节点: 名称" },
        { "CashSettleDialog", "Edit_fk_je", "现款: 付款金额" },
        { "PrepaymentDialog", "combox_kid", "预付款、预收款: 供应商或客户" },
        { "frm_csh_kucun_mx", "Edit_lr", "库存初始化: 货品录入" },
        { "QFileDialog", "fileNameEdit", "文件: 文件名称" },
        // Not named by the description: choosing the printer is what the
        // dialog is for, its boxes only set how it prints.
        { "PrinterSetupDialog1", "list_printers", "打印机设置: 打印机" },
        // Query lists and reports open in their start date.
        { "*", "dtp_begrq", "查询: 起始日期" },
    };
    return places;
}

// Matching is by substring, so order matters where one text contains another: "调入仓库为空或不正确" also
// contains "仓库为空或不正确", and with those rows swapped the focus would land in ck_name instead of
// ck_name_m. Two rows may share a text, as for jy_h_jldw and h_jldw: a grid without the first
// column, or with it hidden, falls through to the second.
const QList<Fault> &faults()
{
    // Header boxes of the document editors (the same names in every
    // family), then the cells of a line the line checks name.
    static const QList<Fault> all = {
        { "*", "供应商为空或不正确", "combox_kid", nullptr },
        { "*", "客户为空或不正确", "combox_kid", nullptr },
        { "*", "仓库名称为空或不正确", "combox_ckid", nullptr },
        { "*", "调出仓库为空或不正确", "combox_ckid", nullptr },
        { "*", "调出属性为空或不正确", "combox_hkid", nullptr },
        { "*", "调入仓库为空或不正确", "combox_ckid_m", nullptr },
        { "*", "调入属性为空或不正确", "combox_hkid_m", nullptr },
        { "*", "部门为空或不正确", "Combox_bmid", nullptr },
        { "*", "经办人员为空或不正确", "Combox_sellid", nullptr },
        { "*", "发票类型为空或不正确", "combox_tid", nullptr },
        { "*", "付款类型", "combox_bit_yf", nullptr },
        { "*", "收款类型", "combox_bit_yf", nullptr },
        { "*", "终止帐月格式", "edit_rq_ym", nullptr },
        { "*", "账户名称为空或不正确", "combox_zhid", nullptr },
        { "*", "结算方式为空或不正确", "combox_fsid", nullptr },
        { "*", "转出账户为空或不正确", "combox_zhid_c", nullptr },
        { "*", "转入账户为空或不正确", "combox_zhid_r", nullptr },
        { "*", "转出帐号和转入账户不能相同", "combox_zhid_r", nullptr },
        { "*", "金额格式为", "edit_je", nullptr },
        { "*", "货品编码为空或不正确", "DBGridEh1", "h_code" },
        { "*", "计量单位为空或不正确", "DBGridEh1", "jy_h_jldw" },
        { "*", "计量单位为空或不正确", "DBGridEh1", "h_jldw" },
        { "*", "调出仓库为空或不正确", "DBGridEh1", "ck_name" },
        { "*", "调出属性为空或不正确", "DBGridEh1", "hk_name" },
        { "*", "调入仓库为空或不正确", "DBGridEh1", "ck_name_m" },
        { "*", "调入属性为空或不正确", "DBGridEh1", "hk_name_m" },
        { "*", "属性为空或不正确", "DBGridEh1", "hk_name" },
        { "*", "仓库为空或不正确", "DBGridEh1", "ck_name" },
        { "*", "存在数量为0的货品", "DBGridEh1", "jy_h_sl" },
        { "*", "不能录入数量为0的货品", "DBGridEh1", "jy_h_sl" },
        { "*", "引用单号为空或不正确", "DBGridEh1", "yw_dh" },
        { "*", "其他收入为空或不正确", "DBGridEh1", "kind_name" },
        { "*", "费用开支为空或不正确", "DBGridEh1", "kind_name" },
        // 库存初始化's entry dialog.
        { "frm_csh_kucun_mx", "仓库不存在", "combox_ckid", nullptr },
        { "frm_csh_kucun_mx", "计量单位不存在", "combox_jy_hjid", nullptr },
        { "frm_csh_kucun_mx", "属性不存在", "combox_hkid", nullptr },
        { "frm_csh_kucun_mx", "货品不存在", "Edit_lr", nullptr },
        { "frm_csh_kucun_mx", "相同的信息已经录入过了", "combox_ckid", nullptr },
        { "frm_csh_kucun_mx", "库存数量不是数值格式", "Edit_h_sl", nullptr },
        { "frm_csh_kucun_mx", "成本价不是数值格式", "Edit_h_dj", nullptr },
        // Pellgrane's new account set.
        { "TFrm_newzt", "数据库名称", "Edit_db_name", nullptr },
        { "TFrm_newzt", "该数据库已存在", "Edit_db_name", nullptr },
        { "TFrm_newzt", "该帐套名称已存在", "Edit_zt_name", nullptr },
    };
    return all;
}

namespace {

bool takesFocus(const QWidget *w)
{
    // Visible here means really on screen, so a box inside a hidden parent fails too. The Tab bit
    // is also part of the strong and wheel policies; a click-only widget is refused.
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool windowMatches(const QWidget *window, const char *name)
{
    // inherits() compares class names from the meta-object and includes base classes; the object
    // name serves windows that are recognised by no class name.
    const QLatin1String n(name);
    return n == QLatin1String("*") || window->inherits(name) || window->objectName() == n;
}

// The grid's cell of its current line in the column of `field`.
bool toLineCell(DataGrid *grid, const QString &field)
{
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->columnFieldName(c).compare(field, Qt::CaseInsensitive) != 0 || !grid->isColumnVisible(c))
            continue;
        // The dataset's current row wins over the view's: with the view on row 2 and the dataset
        // on row 4, the cell of row 4 is taken. The view's row is used when there is no dataset or
        // it has no current row.
        int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
        if (grid->dataset() && grid->dataset()->currentRow() >= 0)
            row = grid->dataset()->currentRow();
        // An empty grid has no cell to go to; false lets the caller try its remaining matches.
        if (row < 0)
            return false;
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, c));
        return true;
    }
    return false;
}

} // namespace

// onLine splits the table in two: true uses just the rows with a field, false just those without.
// "调出仓库为空或不正确" stands in both halves, so the flag decides between the box combox_ckid and the grid
// cell ck_name.
bool atFault(QWidget *window, const QString &refusal, bool onLine)
{
    if (!window || refusal.isEmpty())
        return false;
    for (const Fault &f : faults()) {
        // The text, or a failure that gives it as its reason ("保存失败（原因：…）").
        if ((f.field != nullptr) != onLine || !windowMatches(window, f.window)
            || !refusal.contains(QString::fromUtf8(f.text)))
            continue;
        // Several widgets may carry the same object name, so those that cannot take the focus are
        // passed over rather than ending the search.
        for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(f.box))) {
            if (!takesFocus(w))
                continue;
            if (!f.field) {
                atFault(w);
                return true;
            }
            // A grid lacking the column or a current line does not end the search; the next widget
            // or row is tried.
            if (auto *grid = qobject_cast<DataGrid *>(w); grid && toLineCell(grid, QString::fromLatin1(f.field)))
                return true;
        }
    }
    return false;
}

QWidget *named(QWidget *window)
{
    if (!window)
        return nullptr;
    for (const Place &p : table()) {
        const QLatin1String name(p.window);
        const bool any = name == QLatin1String("*");
        if (!any && !window->inherits(p.window) && window->objectName() != name)
            continue;
        const QString box = QString::fromLatin1(p.box);
        // findChildren also descends into dialogs parented to this window; comparing the top-level
        // windows keeps the answer inside the one asked about.
        for (QWidget *w : window->findChildren<QWidget *>(box))
            if (takesFocus(w) && w->window() == window->window())
                return w;
    }
    return nullptr;
}

bool typingBox(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    // The order of the tests matters: a combo that is not editable has no line edit, so lineEdit()
    // is null and must not be reached.
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return !c->isEditable() || !c->lineEdit()->isReadOnly(); // a list box takes typed keys too
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

// The climb from the box to its window looks for tab pages, which QTabWidget keeps in an inner
// stacked widget. With nested tabs the inner page is switched first, then the outer one. This
// comes before the focus call because a widget on a hidden page cannot take the focus at once. A
// stacked widget outside a tab widget is left as it is.
void atFault(QWidget *box)
{
    if (!box)
        return;
    // A box on a page not shown (a record dialog's other tab): that page first.
    for (QWidget *p = box; p && !p->isWindow(); p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(p);
    // Other kinds of widget, such as a list-only combo or a grid, just get the focus, having no
    // text to select here.
    box->setFocus(Qt::OtherFocusReason);
    // Selected here too: the window may get its focus back only later
    // (a message box just closed), which selects nothing on its own.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(box); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(box))
        s->selectAll();
}

} // namespace focus_places
