#pragma once

#include <QString>
#include <QVariantList>
#include <QWidget>

class DataGrid;
class DateEdit;
class QAction;
class QLineEdit;
class QPushButton;
class QToolBar;

// 系统日志: lists, filters, exports and deletes rows of csys_log.
class Tfrm_csys_log : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_csys_log(QWidget *owner = nullptr);

    QToolBar *ToolBar1 = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QLineEdit *edit_usercode = nullptr;
    QLineEdit *edit_username = nullptr;
    DateEdit *dtp_beg = nullptr;
    DateEdit *dtp_end = nullptr;
    QLineEdit *Edit_Neirong = nullptr;
    QLineEdit *edit_ip = nullptr;
    QLineEdit *edit_computer = nullptr;
    QPushButton *BitBtn_query = nullptr; // 查询
    QPushButton *BitBtn_reset = nullptr; // 重置
    QAction *Action_del = nullptr;
    QAction *Action_excel = nullptr;
    QAction *Action_close = nullptr;
    QAction *Action_active = nullptr;
    QAction *Action_chongzhi = nullptr;

    void Action_activeExecute();
    void Action_chongzhiExecute();
    void Action_delExecute();
    void Action_excelExecute();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The filter lines after the first line of the statement, with their values.
    QString conditions(QVariantList *binds) const;
    bool m_shown = false;
};
