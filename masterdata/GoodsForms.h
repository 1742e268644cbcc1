#pragma once

#include "masterdata/MasterListForm.h"
#include "masterdata/RecordDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The goods list, its record dialog with units and attributes, the goods
// picker of the document editors and the picker's reduced goods dialog.

class Tfrm_zl_hp : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_hp(QWidget *owner = nullptr);
    ColumnSettingsDialog *createColumnSettings() override;
};

// Shared by the goods list and the picker: one file, set/zl_hp.ini.
class Tfrm_zl_hp_set : public ListColumnSettings
{
    Q_OBJECT
public:
    explicit Tfrm_zl_hp_set(MasterListForm *owner) : ListColumnSettings(owner) {}
};

class Tfrm_zl_hp_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_hp_edit(QWidget *owner = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit_h_autoid = nullptr;
    // Units tab.
    DataGrid *DBGridEh_hj = nullptr;
    QComboBox *combox_hjname = nullptr;
    QLineEdit *Edit_bv = nullptr;
    QCheckBox *chk_hj_bit_en = nullptr, *chk_hj_bit_cg = nullptr, *chk_hj_bit_xs = nullptr, *chk_hj_bit_kc = nullptr;
    QComboBox *dbcombox_kind = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    // Attributes tab: "选择" is the check state of column 1.
    QTableWidget *DBGridEh_hk1 = nullptr;
    QTableWidget *DBGridEh_hp_hk = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

public slots:
    void Action_hj_showExecute();
    void Button1Click();
    bool Button3Click();
    void Button2Click();
    void DBGridEh1CellClick();
    void Action_hk1_showExecute();
    void Action_hp_hk_showExecute();
    void SpeedButton2Click();
    void SpeedButton1Click();

protected:
    void createPages(QWidget *firstPage) override;
    void beforeWrite(md::Values &values) override;
    void recordOpened() override;

private:
    QWidget *m_unitsPage = nullptr;
    QWidget *m_attrPage = nullptr;
};

// The goods picker: the goods list on its own query; a double click puts the
// goods into the line of the editor that opened it (see GoodsPickTarget.h).
class Tfrm_zl_hp_return : public MasterListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_hp_return(QWidget *owner = nullptr);
    ColumnSettingsDialog *createColumnSettings() override;

    QString caller_kind;

public slots:
    void DBGridEh1DblClick() override;
};

class Tfrm_zl_hp_return_edit : public RecordDialog
{
    Q_OBJECT
public:
    explicit Tfrm_zl_hp_return_edit(QWidget *owner = nullptr);
};
