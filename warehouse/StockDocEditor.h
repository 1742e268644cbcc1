#pragma once

#include "masterdata/GoodsPickTarget.h"
#include "platform/EditSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
namespace db {
class Dataset;
}
namespace report {
class ReportRunner;
}

class StockDocEditor;

// The two warehouse documents: a transfer moves goods between warehouses
// and attributes; a stock-taking books the difference between the book and
// the counted quantity.
enum class StockDocKind { Transfer, Count };

struct StockDocDesc
{
    StockDocKind kind = StockDocKind::Transfer;
    QString className; // Tfrm_jxc_kc_db_zhu
    QString caption; // 调拨单
    QString base; // jxc_kc_db: tables <base>_zhu/_mx, procedures <base>_zhu_dh, <base>_save ...
    QString prefix; // DB
    QString ywKind; // 调拨
    QString pickerKind; // 仓库调拨
    QString templateName; // JXC_KC_DB.frf
    QString layoutName; // jxc_kc_db
    std::function<db::Dataset *()> lineDataset;
    std::function<db::Dataset *()> printDataset;
    std::function<QDialog *(StockDocEditor *)> makeSelect;
    std::function<QDialog *(StockDocEditor *)> makeColumnSettings;

    QString header() const { return base + QStringLiteral("_zhu"); }
    QString lines() const { return base + QStringLiteral("_mx"); }
    bool transfer() const { return kind == StockDocKind::Transfer; }
};

// The line statement and the header (print) statement of a kind, for one
// bound document number.
QString stock_doc_lines_sql(StockDocKind kind);
QString stock_doc_header_sql(StockDocKind kind);

// The editor of a transfer or a stock-taking: header, goods lines edited in
// memory, save through the numbering and line-save procedures, approval
// (with the transfer's stock check), the stock-taking's unapproval, delete,
// print and export. Every command that writes is one unit of work.
class StockDocEditor : public QWidget, public GoodsPickTarget
{
    Q_OBJECT
public:
    StockDocEditor(const StockDocDesc &desc, QWidget *owner);
    ~StockDocEditor() override;

    const StockDocDesc &desc() const { return m_desc; }
    db::Dataset *lines() const { return m_lines; }

    // Header (the transfer has the from/to warehouse and attribute boxes and
    // a contact; the stock-taking one warehouse).
    QComboBox *combox_kid = nullptr;
    QComboBox *combox_ckid = nullptr;
    QComboBox *combox_hkid = nullptr;
    QComboBox *combox_ckid_m = nullptr;
    QComboBox *combox_hkid_m = nullptr;
    QLineEdit *edit_lxr = nullptr;
    QLineEdit *edit_dh = nullptr;
    DateEdit *dtp_rq = nullptr;
    QLineEdit *Edit_wid = nullptr;
    QComboBox *Combox_bmid = nullptr;
    QComboBox *Combox_sellid = nullptr;
    QLineEdit *Edit_zhaiyao = nullptr;
    QLineEdit *Edit_uid = nullptr;
    QLineEdit *Edit_shid = nullptr;
    QLineEdit *Edit_shrq = nullptr;
    QLabel *Panel_err = nullptr;

    DataGrid *DBGridEh1 = nullptr;
    QFrame *Panel_tishi = nullptr;
    DataGrid *DBGridEh_tishi = nullptr;
    QFrame *Panel_sl_tishi = nullptr;
    DataGrid *DBGridEh_sl_tishi = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_del = nullptr, *tb_save = nullptr, *tb_bit_en = nullptr,
                *tb_bit_shf = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_addrow = nullptr,
                *tb_delrow = nullptr, *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr;
    QMenu *PopupMenu_main = nullptr;
    QAction *N_addrow = nullptr, *N_delrow = nullptr, *N_save = nullptr, *N12 = nullptr, *N13 = nullptr,
            *N_printz = nullptr;

    int bit_en = 0; // approved flag of the document shown

    bool isCommandVisible(QToolButton *button) const;

public slots:
    void Action_showExecute();
    void Action_show_qxExecute();
    void Action_addExecute();
    void Action_selectExecute();
    bool Action_saveExecute();
    bool Action_enExecute();
    bool tb_bit_shfClick();
    bool Action_delExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_rowaddExecute();
    void Action_rowdelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();
    void Action_lk_hpExecute();
    void Action_lk_kcExecute();

    void Action_zl_hp_tishiExecute();
    void Action_zl_hp_fillExecute();
    void Action_zl_hp_fill_xuanzeExecute(QObject *sender) override;
    void Action_zl_sl_tishiExecute();
    // The line arithmetic: unit conversion and amounts (transfer), the
    // difference (stock-taking).
    void Action_mouse_clickExecute();

public:
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);
    report::ReportRunner *report() const { return m_report; }
    bool hasUnsavedChanges() const;
    // Short lines of the transfer over its stored lines (texts appended to
    // Panel_err); the number of short lines.
    int countShortLines();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildToolBar();
    void buildHeader(QWidget *top, QWidget *bottom);
    void buildHintPanels();
    QToolButton *addButton(const QString &name, const QString &text, std::function<void()> handler);
    void setCommandVisible(QToolButton *button, bool visible);
    void showLines();
    void showHeader();
    bool periodClosed();
    bool validate(QString *kid);
    void writeLines(const QString &kid);
    bool lineKey(QKeyEvent *e);
    void goodsLookUp();
    void showGoodsPanel();
    void fillLine(const QString &code, const QString &name, const QString &model, const QString &unit,
        const QString &colour, const QString &size, const QString &refPrice, bool fromPicker);
    void placePanel(QFrame *panel, int left, int width);
    void setLineValue(const QString &field, const QVariant &value);
    QString lineText(const QString &field) const;
    QString documentDateText();
    QString resetApprovalTime();
    bool ensureLineEditing();
    void preparePrint();

    StockDocDesc m_desc;
    db::Dataset *m_lines = nullptr;
    db::Dataset *m_print = nullptr;
    report::ReportRunner *m_report = nullptr;
    QHash<QToolButton *, QAction *> m_toolActions;
    QHash<QObject *, QWidget *> m_enterNext;
    QWidget *m_enterToGrid = nullptr;
    QWidget *m_enterSaves = nullptr;
    EditSnapshot m_header;   // header boxes as loaded or saved
    bool m_shownOnce = false;
};
