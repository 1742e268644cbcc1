/*
 * Declares a report window whose kind is chosen at construction and has no setter. The toolbar,
 * menu, condition inputs and grid are exposed as public pointers, and the slots carry the actions
 * on them. The SQL text and its bound values travel as a pair: the private builders return the
 * text and fill the list, and lastSql() and lastBinds() hand out the remembered pair.
 */
#pragma once

#include <QVariantList>
#include <QWidget>

class DataGrid;
class DateEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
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

// The fixed reports: windows whose SQL is their own (fixed fragments ending
// in " where 1=1", then the date bounds and one fragment per filled
// condition, every value bound). Members differ by their kind.
class FixedRep : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Bank, Journal, Balance, PurchaseDocs, SalesDocs };
    FixedRep(Kind kind, QWidget *owner);
    ~FixedRep() override;

    Kind kind() const { return m_kind; }
    static QString className(Kind kind);

    // Every widget and action pointer below starts as null, so code reaching in from outside must
    // test a pointer before using it.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *tb_add = nullptr, *tb_print = nullptr, *tb_excel = nullptr, *tb_set = nullptr,
                *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_select = nullptr, *N_excel = nullptr, *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr,
            *N_colset = nullptr;
    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QLineEdit *Edit_dh = nullptr, *Edit_zhaiyao = nullptr, *Edit_lx_info = nullptr, *Edit_hp_info = nullptr,
              *Edit_ry_info = nullptr, *Edit_zy_info = nullptr;
    QComboBox *combox_zhid_c = nullptr, *combox_zhid_r = nullptr, *combox_zhid = nullptr, *combox_fsid = nullptr,
              *combox_wid = nullptr, *combox_yw_kind = nullptr, *combox_kid = nullptr;
    QCheckBox *chk_ws = nullptr;
    DataGrid *DBGridEh1 = nullptr;

    // Hands out the bare pointer, which can be null; the caller must not assume a dataset exists.
    db::Dataset *dataset() const { return m_ds; }
    report::ReportRunner *report() const { return m_report; }
    QString layoutName() const;
    QString lastSql() const { return m_lastSql; }
    QVariantList lastBinds() const { return m_lastBinds; }
    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);

public slots:
    void Action_show();
    void Action_select();
    void Action_chong();
    void Action_print();
    void Action_prieve();
    void Action_sheji();
    QString Action_excel();
    void Action_col_set();
    void Action_close();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildWindow();
    QComboBox *addCombo(QGridLayout *g, int row, int col, const QString &label, const char *name);
    QLineEdit *addEdit(QGridLayout *g, int row, int col, const QString &label, const char *name);
    // The text is returned and its values come back through binds. Placeholders are positional, so
    // values must be added in the order their question marks appear.
    QString buildSql(QVariantList &binds) const;
    QString documentsSql(bool returns, QVariantList &binds) const;
    void Action_show_set();
    void applyRights();

    Kind m_kind;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    bool m_shown = false;
    QString m_lastSql;
    QVariantList m_lastBinds;
};
