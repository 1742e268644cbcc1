#pragma once

#include "database/RecordVersion.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class DataGrid;
class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class QToolButton;
namespace db { class Dataset; }

// The master tables that carry general-ledger subjects (accounts, tax rates,
// auxiliary business subjects, inventory accounting methods): a list window
// and a non-modal editor. A member is a table of values.
//
// The editor is bound to the record it was opened on (its id, "0" for a new
// record), not to whatever row the list shows meanwhile: moving the list
// cannot make a save write into another row, and a new record is inserted,
// never written over the current one.

struct SubjectColumn
{
    const char *field;
    const char *title;
};

struct SubjectListDesc
{
    QString caption;
    QString table;
    QString dataset;     // query of DM_ZL
    QString sql;         // list statement
    QList<SubjectColumn> columns; // shown columns; every other field is hidden
    QString editClass;
    bool canAdd = true;
    bool canDelete = true;
    bool doubleClickEdits = true;
    bool systemRowOne = true;
    QStringList inUseCounts; // each with one '?' for the id
    bool drawCellColours = true; // grid_draw_cell, else plain
};

class SubjectListForm : public QWidget
{
    Q_OBJECT
public:
    SubjectListForm(const SubjectListDesc &desc, QWidget *owner);

    DataGrid *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *Action_add = nullptr;
    QAction *Action_del = nullptr;
    QAction *Action_up = nullptr;
    QAction *Action_close = nullptr;

    db::Dataset *query() const { return m_ds; }
    const SubjectListDesc &desc() const { return m_desc; }

public slots:
    void Action_active();
    void Action_addExecute();
    void Action_upExecute();
    void Action_delExecute();

protected:
    void showEvent(QShowEvent *e) override;
    // Opens the editor on a record ("0": a new one).
    void openEditor(const QString &id);

private:
    SubjectListDesc m_desc;
    db::Dataset *m_ds = nullptr;
    // The versions of the records listed: 删除 claims its record at the
    // version read with the list.
    db::RowVersions m_versions;
};

enum class SubjectFieldKind {
    Text,      // plain edit
    Number,    // edit taking a number
    Choice,    // drop-down with fixed items
    FreeCombo, // drop-down typed freely
    Check,     // check box: 1 / 0
    Radio,     // two radio buttons in a group: on text = 1, off text = 0
    Subject,   // czl_km by allname, "0" when none
    Outlet,    // csys_wd by caption, "0" when none
};

struct SubjectField
{
    SubjectField(SubjectFieldKind k, QString c, QString l, QString o, QStringList i = {}, bool h = false, bool d = false)
        : kind(k), column(std::move(c)), label(std::move(l)), objectName(std::move(o)), items(std::move(i)), hidden(h),
          disabled(d) {}
    SubjectFieldKind kind;
    QString column;
    QString label;      // label, group title or check box text
    QString objectName; // of the edit, box or check box (radio buttons: rb_<column>_1 / _0)
    QStringList items;  // Choice items; Radio: on text, off text
    bool hidden = false;
    bool disabled = false;
};

struct SubjectEditDesc
{
    QString caption;
    QString table;
    QString listClass;
    QList<SubjectField> fields;
    bool requireOutletAndSubject = false; // the accounts' two checks
    bool ownOutlet = false;               // wid := the operator's outlet on every save
};

class SubjectEditForm : public QWidget
{
    Q_OBJECT
public:
    SubjectEditForm(const SubjectEditDesc &desc, QWidget *owner);

    QPushButton *btn_save = nullptr;
    QPushButton *btn_cancel = nullptr;

    // Loads a record into the editor ("0": a new, empty record).
    void openRecord(const QString &id);
    QString recordId() const { return m_id; }
    QWidget *fieldWidget(const QString &column) const { return m_widgets.value(column); }

public slots:
    void Action_show();
    bool Action_save();
    void Action_cancel();

private:
    // Text boxes and free drop-downs take their columns' sizes.
    void limitTexts();
    QString widgetValue(const SubjectField &f) const;
    void setWidgetValue(const SubjectField &f, const QString &value);

    SubjectEditDesc m_desc;
    QString m_id = QStringLiteral("0");
    qint64 m_version = -1; // the stored version of the record opened
    QHash<QString, QWidget *> m_widgets;
    QHash<QString, QWidget *> m_labels;
    QHash<QString, int> m_sizes; // text column sizes of the table
    bool m_limited = false;
};

// The members.
class Tfrm_zl_zhanghu : public SubjectListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_zhanghu(QWidget *owner = nullptr);
};
class Tfrm_zl_zhanghu_edit : public SubjectEditForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_zhanghu_edit(QWidget *owner = nullptr);
};
class Tfrm_zl_tv : public SubjectListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_tv(QWidget *owner = nullptr);
};
class Tfrm_zl_tv_edit : public SubjectEditForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_tv_edit(QWidget *owner = nullptr);
};
class Tfrm_zl_qt_km : public SubjectListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qt_km(QWidget *owner = nullptr);
};
class Tfrm_zl_qt_km_edit : public SubjectEditForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_qt_km_edit(QWidget *owner = nullptr);
};
class Tfrm_zl_h_km : public SubjectListForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_h_km(QWidget *owner = nullptr);
};
class Tfrm_zl_h_km_edit : public SubjectEditForm
{
    Q_OBJECT
public:
    explicit Tfrm_zl_h_km_edit(QWidget *owner = nullptr);
};
