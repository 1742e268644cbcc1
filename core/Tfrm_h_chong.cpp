/*
 * Builds the whole window in the constructor: a toolbar, a box of query conditions, a grid and a
 * status bar, stacked in one vertical layout. Two local tables drive the repetitive parts, one
 * creating the tool buttons and one placing the condition boxes with their labels. No signal is
 * connected here, and the combo boxes and the grid are given no content. Qt parents own the
 * widgets, so the member pointers carry no ownership.
 */
#include "core/Tfrm_h_chong.h"

#include "platform/DataGrid.h"
#include "platform/DateEdit.h"
#include "platform/Mnemonics.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_h_chong::Tfrm_h_chong(QWidget *owner)
    : QWidget(owner)
{
    setWindowTitle(QStringLiteral("会员充值"));
    auto *lay = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    lay->addWidget(ToolBar1);
    // Pairs a pointer to member with the object name and caption, so one loop can fill nine
    // differently named fields; a new button needs a field and a row here.
    const struct
    {
        QToolButton *Tfrm_h_chong::*member;
        const char *name;
        const char *caption;
    } buttons[] = {{&Tfrm_h_chong::tb_add, "tb_add", "增加[&A]"},         {&Tfrm_h_chong::tb_del, "tb_del", "删除[&D]"},
                   {&Tfrm_h_chong::tb_edit, "tb_edit", "修改[&S]"},       {&Tfrm_h_chong::tb_print, "tb_print", "打印[&L]"},
                   {&Tfrm_h_chong::tb_excel, "tb_excel", "导出[&Q]"},     {&Tfrm_h_chong::tb_select, "tb_select", "查询[&S]"},
                   {&Tfrm_h_chong::tb_chonglu, "tb_chonglu", "重录[&Q]"}, {&Tfrm_h_chong::tb_colset, "tb_colset", "列设置"},
                   {&Tfrm_h_chong::tb_close, "tb_close", "退出[&C]"}};
    for (const auto &b : buttons) {
        auto *tb = new QToolButton(ToolBar1);
        tb->setObjectName(QLatin1String(b.name));
        tb->setText(QString::fromUtf8(b.caption));
        ToolBar1->addWidget(tb);
        this->*(b.member) = tb;
    }
    // Runs once the captions are set; S is claimed by both tb_edit and tb_select, and Q by both
    // tb_excel and tb_chonglu.
    mnemonics::resolve(this);

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    const QDate today = QDate::currentDate();
    dtp_beg = new DateEdit(today, GroupBox1);
    dtp_beg->setObjectName(QStringLiteral("dtp_beg"));
    dtp_end = new DateEdit(today, GroupBox1);
    dtp_end->setObjectName(QStringLiteral("dtp_end"));
    combox_kind = new QComboBox(GroupBox1);
    combox_kind->setObjectName(QStringLiteral("combox_kind"));
    edit_card = new QLineEdit(GroupBox1);
    edit_card->setObjectName(QStringLiteral("edit_card"));
    edit_name = new QLineEdit(GroupBox1);
    edit_name->setObjectName(QStringLiteral("edit_name"));
    edit_memo = new QLineEdit(GroupBox1);
    edit_memo->setObjectName(QStringLiteral("edit_memo"));
    combox_sh = new QComboBox(GroupBox1);
    combox_sh->setObjectName(QStringLiteral("combox_sh"));
    // Holds the values of the pointers, so it must stay below the creation of the boxes; higher up
    // it would copy null pointers.
    const struct
    {
        const char *label;
        QWidget *box;
        int row, col;
    } cells[] = {{"起始日期", dtp_beg, 0, 0},   {"终止日期", dtp_end, 0, 1}, {"类型", combox_kind, 0, 2},
                 {"会员卡号", edit_card, 1, 0}, {"姓名", edit_name, 1, 1},   {"备注", edit_memo, 1, 2},
                 {"审核", combox_sh, 2, 0}};
    for (const auto &c : cells) {
        auto *l = new QLabel(QString::fromUtf8(c.label), GroupBox1);
        l->setBuddy(c.box);
        // Each table column takes two grid columns, label then box: 备注 with col 2 lands in grid
        // columns 4 and 5.
        g->addWidget(l, c.row, c.col * 2);
        g->addWidget(c.box, c.row, c.col * 2 + 1);
    }
    lay->addWidget(GroupBox1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    lay->addWidget(DBGridEh1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    lay->addWidget(StatusBar1);
    resize(760, 460);
}
