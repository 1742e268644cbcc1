#pragma once

#include "database/RecordVersion.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
namespace db {
class Dataset;
}

// 报表自定义: every row of one report-definition table in an editable grid,
// with edits for rep and sum1 … sum8 and memos for sqlstr_zh and groupstr of
// the current row. A posted change goes straight into the table.
class Tfrm_rep_set : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_rep_set(QWidget *owner = nullptr);

    QComboBox *combox_table = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QLineEdit *DBEdit[9] = {}; // DBEdit1 (rep), DBEdit2 … DBEdit9 (sum1 … sum8)
    QPlainTextEdit *DBMemo1 = nullptr, *DBMemo2 = nullptr, *DBMemo3 = nullptr;

    // The table shown, or empty.
    QString tableName() const { return m_table; }
    // Writes a row of the shown table (its autoid decides insert or update).
    void writeRow(db::Dataset *ds, int row);

public slots:
    void combox_tableChange(const QString &text);

private:
    void showCurrent();
    // Before another table is shown: a changed row of the shown one is
    // saved or dropped as the operator answers; false when he cancels.
    bool keepPendingEdit();
    void fieldEdited(const QString &field, const QString &text);
    // The shown table's rows read again (versions first), after a row
    // another operator changed meanwhile was refused.
    void reload();

    db::Dataset *m_ds = nullptr;
    QString m_table;
    // The versions of the shown table's rows: a row written claims its own.
    db::RowVersions m_versions{QString()};
    bool m_filling = false;
};

// 先进先出明细表: a report-like window without behaviour; nothing opens it
// but the main window's hidden routine.
class Tfrm_rep_lirun_pici_mx : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_rep_lirun_pici_mx(QWidget *owner = nullptr);
    DataGrid *DBGridEh1 = nullptr;
};
