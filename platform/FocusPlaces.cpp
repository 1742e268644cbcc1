#include "platform/FocusPlaces.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace focus_places {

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

namespace {

bool takesFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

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
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return !c->isEditable() || !c->lineEdit()->isReadOnly(); // a list box takes typed keys too
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    return false;
}

void atFault(QWidget *box)
{
    if (!box)
        return;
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
