#pragma once

#include "reports/RepDesc.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>

class DataGrid;
class DateEdit;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QGridLayout;
namespace db {
class Dataset;
}
namespace report {
class ReportRunner;
}

// The table-driven report window: lists the report types of its definition
// table, builds the chosen type's query from the stored SQL and the
// operator's conditions (all typed or picked values bound), shows it with
// the row's layout file and footer sums, and prints the row's template.
class RepForm : public QWidget
{
    Q_OBJECT
public:
    RepForm(const RepDesc &desc, QWidget *owner);
    ~RepForm() override;

    const RepDesc &desc() const { return m_desc; }

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tb_select = nullptr, *ToolButton2 = nullptr, *tb_add = nullptr, *tb_print = nullptr,
                *tb_excel = nullptr, *tb_set = nullptr, *tb_close = nullptr;
    QMenu *PopupMenu_print = nullptr;
    QAction *N_select = nullptr, *N_excel = nullptr, *N_print = nullptr, *N_prive = nullptr, *N_sheji = nullptr,
            *N_colset = nullptr;
    DateEdit *dtp_begrq = nullptr, *dtp_endrq = nullptr;
    QLineEdit *Edit_dh = nullptr, *Edit_h_code = nullptr, *Edit_h_name = nullptr, *Edit_h_qt = nullptr,
              *Edit_zhaiyao = nullptr, *edit_h_memo = nullptr, *edit_h_pihao = nullptr, *Edit_zy_info = nullptr,
              *Edit_value = nullptr;
    QComboBox *combox_kid = nullptr, *combox_ckid = nullptr, *combox_h_kindid = nullptr, *combox_hkid = nullptr,
              *combox_qyid = nullptr, *combox_sellid = nullptr, *combox_rep = nullptr, *combox_jibie = nullptr,
              *combox_link = nullptr, *combox_field = nullptr, *combox_filter = nullptr, *combox_xt = nullptr,
              *combox_zhid = nullptr, *combox_fsid = nullptr, *combox_wid = nullptr, *combox_yw_kind = nullptr,
              *combox_bmid = nullptr, *combox_kindid = nullptr;
    DataGrid *DBGridEh1 = nullptr;

    db::Dataset *dataset() const { return m_ds; }
    report::ReportRunner *report() const { return m_report; }

    // Row state of the last lookup.
    QString loadedType() const { return m_rep; }
    QString loadedSql() const { return m_sql; }
    QString layoutName() const { return m_ini; }
    QString templateName() const { return m_frf; }
    QList<int> sumColumns() const;

    // The statement and its values that the last query ran (tests and notes).
    QString lastSql() const { return m_lastSql; }
    QVariantList lastBinds() const { return m_lastBinds; }

    bool printTo(QPrinter *printer);
    bool exportPdf(const QString &path);

public slots:
    void Action_showExecute();
    void Action_selectExecute();
    void Action_chongExecute();
    void Action_printExecute();
    void Action_prieveExecute();
    void Action_shejiExecute();
    QString Action_excelExecute();
    void Action_col_setExecute();
    void Action_closeExecute();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildWindow();
    QComboBox *addCombo(QGridLayout *g, int row, int col, const QString &label, const char *name, bool editable = true);
    QLineEdit *addEdit(QGridLayout *g, int row, int col, const QString &label, const char *name);
    void Action_show_fillExecute();
    bool read_rep_set(const QString &type);
    QString levelLength() const;
    void appendConditions(QString &q, QVariantList &binds, bool *customOk);
    // The code of the list entry whose caption the box shows; empty when none.
    QString listedCode(const QString &table, const QString &codeColumn, const QComboBox *box) const;
    static QString below(const QString &code); // code + "%": the code and every code under it
    void appendCategory(QString &q, QVariantList &binds) const;
    bool customCondition(QString &q, QVariantList &binds);
    void Action_col_fillExecute();
    void Action_qx_caozuoExecute();
    void loadTemplate();

    RepDesc m_desc;
    db::Dataset *m_ds = nullptr;
    report::ReportRunner *m_report = nullptr;
    bool m_shown = false;
    bool m_fillPending = false; // the opening did not read all its lists and report types

    QString m_rep, m_sql, m_sqlTh, m_group, m_frf, m_ini;
    int m_sums[8] = {};
    int m_baifen[2] = {};
    QString m_lastSql;
    QVariantList m_lastBinds;
};
