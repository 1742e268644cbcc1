#pragma once

#include <QDialog>

class DateEdit;
class PrepaymentList;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The single-record dialog (采购预付编辑 / 预收管理编辑): numbers, saves and
// approves one prepayment; reads the number and flag from its list.
class PrepaymentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrepaymentDialog(PrepaymentList *list);

    QComboBox *combox_kid = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr;
    QLineEdit *Edit_je = nullptr, *Edit_rq_ym = nullptr, *Edit_zhaiyao = nullptr, *Edit_dh = nullptr;
    DateEdit *dtp_rq = nullptr;
    QPushButton *btn_save = nullptr, *btn_en = nullptr, *btn_close = nullptr;
    QLabel *Panel_err = nullptr;

public slots:
    void Action_showExecute();
    bool Action_saveExecute();
    bool Action_enExecute();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PrepaymentList *m_list;
    bool m_shown = false;
    qint64 m_version = 0; // of the stored prepayment shown
    // Claims the shown prepayment inside a write's unit (db::claim_version).
    void claimShown(const QString &dh);
    // A write refused because another operator changed or deleted it: the
    // reason, then what is stored.
    void showStored(const QString &text, bool deleted);
};
