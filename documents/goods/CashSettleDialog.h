#pragma once

#include <QDialog>

#include <optional>

class GoodsDocEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What a cash-settlement dialog states about itself.
struct CashDesc
{
    QString className; // Tfrm_jxc_cg_rk_xk
    QString caption = QStringLiteral("现款结算");
    QString dueLabel = QStringLiteral("应付：");
    QString amountLabel = QStringLiteral("付款金额：");
    QString paidLabel = QStringLiteral("实付：");
    QString note = QStringLiteral("说明：实付和找零为客户起计算作用");
    QString settlementBase = QStringLiteral("jxc_cg_yy"); // settlement tables <base>_zhu / <base>_mx
    bool stockCheck = false; // settling takes goods out of stock: check first
    bool surfaceClicks = false; // clicks into the write-off box and the dialog recompute the change too
    bool writeOffClicks = false; // a click into the write-off box recomputes the change (not the surface)
    QString overpaidText = QStringLiteral("整单折扣金额+付款金额>应付,请重新录入");
    QString unsavedText = QStringLiteral("数据已修改，请先保存后再审核! "); // the check while a line is edited
    // Shown after a check that found a shortage (empty: the check's own box only).
    QString shortRefusalText;
};

// The cash-settlement dialog (现款结算): pays or receives a saved document at
// once. One procedure call (<type>_zhu_xk) approves the document and records
// the settlement.
class CashSettleDialog : public QDialog
{
    Q_OBJECT
public:
    CashSettleDialog(const CashDesc &desc, GoodsDocEditor *editor);

    QLineEdit *Edit_k_caption = nullptr;
    QLineEdit *Edit_dh = nullptr;
    QLineEdit *Edit_ys_je = nullptr;
    QComboBox *combox_zhid = nullptr;
    QComboBox *combox_fsid = nullptr;
    QLineEdit *Edit_fk_je = nullptr;
    QLineEdit *Edit_zk_je = nullptr;
    QLineEdit *Edit_shifukuan = nullptr;
    QLineEdit *Edit_zhaoling = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

public slots:
    void Action_showExecute();
    bool Action_okExecute();
    // The stock check before settling; true only when it ran to its end
    // without finding a shortage.
    bool Action_jianceExecute();
    void Action_mouse_clickExecute();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    double amount(QLineEdit *e, bool *ok = nullptr) const;
    std::optional<qint64> cents(QLineEdit *e) const;
    bool overpaid(bool withWriteOff) const;
    void fillZeros();
    void recomputeWriteOff();
    void recomputeChange();

    CashDesc m_desc;
    GoodsDocEditor *m_editor;
    QString m_kid, m_bmid, m_sellid;
    bool m_shown = false;
};
