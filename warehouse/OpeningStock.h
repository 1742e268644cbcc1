#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>

class DataGrid;
class DocumentCommands;
class ReportActions;
class DateEdit;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolBar;
class QToolButton;
namespace db {
class Dataset;
}
namespace report {
class ReportRunner;
}

// Opening stock (存货初始化): the list of opening lines of every warehouse,
// with its filters, printout and export, and the entry dialog that writes
// one line at a time through jxc_kucun_csh_save.
class Tfrm_csh_kucun_zhu : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_csh_kucun_zhu(QWidget *owner);
    ~Tfrm_csh_kucun_zhu() override;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_chong = nullptr, *tb_add = nullptr, *tb_edit = nullptr, *tb_print = nullptr,
                *tb_excel = nullptr, *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N_select = nullptr, *N_excel = nullptr, *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr,
            *N_colset = nullptr;
    QLineEdit *Edit_h_code = nullptr, *Edit_h_name = nullptr, *Edit_h_qt = nullptr;
    QComboBox *combox_h_kindid = nullptr, *combox_ckid = nullptr, *combox_hkid = nullptr;
    DataGrid *DBGridEh1 = nullptr;

    // The number of the line the dialog edits (empty: a new line).
    QString dh;

    db::Dataset *dataset() const;
    report::ReportRunner *report() const;
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);

public slots:
    void Action_showExecute();
    void Action_show_fillExecute();
    void Action_selectExecute();
    void Action_col_fillExecute();
    void Action_chongExecute();
    void Action_addExecute();
    void Action_editExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();
    void Action_qx_caozuoExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void openDialog();
    std::unique_ptr<DocumentCommands> m_commands;
    std::unique_ptr<ReportActions> m_print;
    bool m_shown = false;
};

class Tfrm_csh_kucun_mx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_csh_kucun_mx(Tfrm_csh_kucun_zhu *list);

    DateEdit *dtp_rq = nullptr;
    QLineEdit *Edit_lr = nullptr;
    QLineEdit *Edit_h_codename = nullptr, *Edit_h_xh = nullptr;
    QComboBox *combox_ckid = nullptr, *combox_hkid = nullptr, *combox_jy_hjid = nullptr, *combox_jy_h_bv = nullptr;
    QLineEdit *Edit_jy_h_sl = nullptr, *Edit_jy_h_dj = nullptr, *Edit_h_sl = nullptr, *Edit_h_dj = nullptr,
              *Edit_h_je = nullptr, *Edit_h_pihao = nullptr;
    DateEdit *dtp_h_scrq = nullptr, *dtp_h_yxrq = nullptr;
    QLabel *lb_dh = nullptr;
    QLineEdit *Edit_hid = nullptr;
    QLabel *lb_err = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr; // 增加, 保存, 取消
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;

    QString unitKind; // kind of the chosen unit

public slots:
    void Action_showExecute();
    void Action_zl_hp_tishiExecute();
    void Action_zl_hp_fillExecute();
    void combox_jy_hjidChange();
    void Action_jisuanExecute();
    bool Action_okExecute();
    void BitBtn3Click();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click on the dialog's free area runs the conversion.
    void mousePressEvent(QMouseEvent *e) override;

private:
    void fillGoodsLists();
    Tfrm_csh_kucun_zhu *m_list;
    // The version of the line shown, read before it: OK claims it, so a
    // change stored meanwhile by another workstation is refused.
    qint64 m_version = 0;
    bool m_shown = false;
};
