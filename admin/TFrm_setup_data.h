#pragma once

#include <QAbstractTableModel>
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;
class TDM_zhtao;

namespace db { class Dataset; }

// The account-set list (work_db_sys) as the manager's grid shows it.
class AccountSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit AccountSetModel(db::Dataset *list, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void reload();

private:
    db::Dataset *m_list;
};

// New-set dialog: the values of the row that the manager then stores.
class TFrm_newzt : public QDialog
{
    Q_OBJECT
public:
    TFrm_newzt(TDM_zhtao *dm, QWidget *parent = nullptr);

    QLineEdit *Edit_zt_name = nullptr;
    QLineEdit *Edit_db_name = nullptr;
    QLineEdit *Edit_db_server = nullptr;
    QPushButton *BitBtn_ok = nullptr;
    QPushButton *BitBtn_cancel = nullptr;
    QString createDate;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void okClick();
    TDM_zhtao *m_dm;
};

// The account-set manager: creates, deletes, marks current and restores
// account sets, and opens the restore dialog.
class TFrm_setup_data : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_setup_data(QWidget *parent = nullptr);

    QTableView *DBGrid_zhtao = nullptr;
    QPushButton *Button_new = nullptr;
    QPushButton *Button_del = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *BitBtn_yes = nullptr;
    QPushButton *BitBtn_close = nullptr;

    // The id of the selected row (0 when none).
    int selectedId() const;
    void selectId(int id);

    void Button_newClick();
    void Button_delClick();
    void Button1Click();
    void Button2Click();
    void BitBtn_yesClick();
    // Connects the data module's ADOC_SYS to the selected set when it is the
    // current one (no control of the window is bound to it).
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void openSystemDb();
    void createSystemDb();
    void refresh(int selectId);
    bool selectedRow(int *id, QString *ztName, QString *dbName) const;
    // Runs the install's account-set script on a new database; false after its message.
    bool createAccountSet(const QString &dbName, int rowId);

    TDM_zhtao *m_dm;
    AccountSetModel *m_model;
};
