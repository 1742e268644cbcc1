#pragma once

#include "masterdata/MasterListForm.h"
#include "masterdata/MasterSupport.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QFormLayout;
class QPushButton;

// The edit dialog of one master record (supplier, customer, staff,
// warehouse, goods): bound edits, look-up boxes resolved to ids by name, the
// checks in a stated order, codes made from the name, "保存" and
// "保存新增". A member is a table of fields plus the few rules of its own.
//
// The dialog keeps the id of the record it opened (0 while new): the list
// can move freely meanwhile, a save always writes that record, and a
// refused save leaves everything as typed.

enum class EditKind {
    Text,
    Number,
    Date,   // ISO date; empty stored as null
    Choice, // drop-down typed freely, with items
    Check,  // 1 / 0
    Lookup, // a record chosen from a list (a look-up box), stored as the id its name resolves to
};

struct EditField
{
    EditField(EditKind k, QString c, QString l, QString o)
        : kind(k), column(std::move(c)), label(std::move(l)), objectName(std::move(o)) {}
    EditKind kind;
    QString column;
    QString label;
    QString objectName;
    // Choice: items. Lookup: none.
    QStringList items;
    // Lookup: list statement (field "name", and "code" where the name shows
    // no code: the look-up box finds the record by it), the statement that
    // shows the stored value ('?' = the record id, or the column's value when
    // showByValue), and the statement that resolves a name ('?' = text).
    QString itemsSql;
    QString showSql;
    bool showByValue = false;
    QString resolveSql;
    bool zeroWhenNone = false; // a name matching nothing resolves to "0" (else empty)
    // Checks: the refusal shown when the value is empty (or "0" for
    // zeroWhenNone look-ups, or not among `allowed` for a choice).
    QString refusal;
    QStringList allowed;
    bool required = false;     // tinted
    bool grey = false;         // the code box: filled from the name when left empty
    bool checkedForNew = false; // check box ticked on a new record
    QString defaultValue;       // shown on a new record
    QString generateAfter;      // when empty at save, pinyin initials of the name, right after this column's check
    bool readOnly = false;
    int page = 0;               // form page (the goods dialog's tabs)
};

struct RecordDialogDesc
{
    QString caption;
    QString table;
    QString listClass;
    QString nameColumn;
    QList<EditField> fields;
    QStringList checkOrder; // columns checked, in order
    QString okText = QStringLiteral("确定");
    QString addText;        // "保存新增" / "新增保存"; empty: no such button
    QString failureText = QStringLiteral("保存失败！编码重复");
    // Shows stock values (库存金额): the months left marked are charged
    // before the record is read (charge_marked_months).
    bool stockValues = false;
};

class RecordDialog : public QWidget, public RecordEditor
{
    Q_OBJECT
public:
    RecordDialog(const RecordDialogDesc &desc, QWidget *owner);

    void openRecord(const QString &id) override;
    QString recordId() const { return m_id; }
    QWidget *field(const QString &column) const { return m_widgets.value(column); }
    QString fieldText(const QString &column) const;
    void setFieldText(const QString &column, const QString &text);

    QPushButton *BitBtn1 = nullptr; // 确定 / 保存
    QPushButton *BitBtn2 = nullptr; // 退出
    QPushButton *BitBtn3 = nullptr; // 保存新增

public slots:
    // Saves; `addMode` starts a new record afterwards instead of closing.
    bool Action_okExecute(bool addMode = false);
    void Action_addExecute() { Action_okExecute(true); }

protected:
    // Layout of page n (0: the main one); members with tabs place pages.
    QFormLayout *pageLayout(int page) const { return m_pages.value(page, m_pages.value(0)); }
    virtual void createPages(QWidget *firstPage);
    // Member rules: extra values to write, then the id has changed or a
    // record was opened (units and attributes follow it).
    virtual void beforeWrite(md::Values &values) { Q_UNUSED(values); }
    virtual void recordOpened() {}
    void setPageLayout(int page, QFormLayout *layout) { m_pages.insert(page, layout); }
    const RecordDialogDesc &desc() const { return m_desc; }
    // Creates the widgets; each member calls it at the end of its constructor.
    void build();
    QVariantMap m_row; // the record as it was read

private:
    QString widgetText(const EditField &f) const;
    void setWidgetText(const EditField &f, const QString &text);
    void fillLookups();
    void startNew(bool keepChoices);
    void limitTextBoxes();
    bool textsFit(const md::Values &values);
    QString generatedCode(const QString &column, const QString &name) const;

    RecordDialogDesc m_desc;
    QString m_id = QStringLiteral("0");
    qint64 m_version = -1; // the stored version of the record opened
    QHash<QString, QWidget *> m_widgets;
    QHash<int, QFormLayout *> m_pages;
    bool m_built = false;
    bool m_limited = false;
    QHash<QString, int> m_sizes; // text column sizes of the table
};
