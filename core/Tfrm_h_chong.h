#pragma once

#include <QWidget>

class DataGrid;
class DateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

// 会员充值: the member top-up window behind the hidden menu item of the
// member group. It is a window without commands: it reads and writes
// nothing, and closing it only minimises it (registered with
// closeMinimises), so the next opening brings the same window back.
class Tfrm_h_chong : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_h_chong(QWidget *owner = nullptr);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_add = nullptr, *tb_del = nullptr, *tb_edit = nullptr, *tb_print = nullptr, *tb_excel = nullptr,
                *tb_select = nullptr, *tb_chonglu = nullptr, *tb_colset = nullptr, *tb_close = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    DateEdit *dtp_beg = nullptr;
    DateEdit *dtp_end = nullptr;
    QComboBox *combox_kind = nullptr;
    QLineEdit *edit_card = nullptr;
    QLineEdit *edit_name = nullptr;
    QLineEdit *edit_memo = nullptr;
    QComboBox *combox_sh = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};
