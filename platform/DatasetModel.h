#pragma once

#include "database/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <functional>

// Table model over a db::Dataset: one column per grid column, each bound to
// a field of the dataset (by default the field of the same index; a layout
// file may rebind it). Rows are fetched on demand through canFetchMore /
// fetchMore, so a large result opens at once and no widget exists per row.
// Edits go straight into the dataset's in-memory buffer.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // How rows are tinted (the two families of row colouring).
    enum class RowColours {
        None,
        // odd record numbers white, even cream; selection unchanged
        SumList,
        // odd record numbers cream, even white; selected cell black on aqua
        DrawCell,
    };

    explicit DatasetModel(QObject *parent = nullptr);

    void setDataset(db::Dataset *ds);
    db::Dataset *dataset() const { return m_ds; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Columns.
    QString columnField(int column) const;
    void setColumnField(int column, const QString &field);
    int columnFieldIndex(int column) const; // dataset field, -1 when unbound
    QString title(int column) const;
    void setTitle(int column, const QString &title);
    QStringList pickList(int column) const;
    // `records`: the items are records, the cell takes one of them only.
    void setPickList(int column, const QStringList &items, bool records = false);
    bool pickListOfRecords(int column) const;
    void setColumnReadOnly(int column, bool readOnly);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The displayed text of a cell, as it is shown and exported: amounts with
    // two decimals, quantities and prices with the decimals they carry (at
    // most four), without binary noise.
    QString text(int row, int column) const;
    QVariant rawValue(int row, int column) const;
    // The cell as a number rounded as shown (typed text of a numeric column
    // too), or an invalid QVariant when the cell holds no number.
    QVariant numberValue(int row, int column) const;
    // Decimals of a numeric column: set by the window, else by the field's
    // name (field_number_scale); -1 when neither says.
    int columnScale(int column) const;
    void setColumnScale(int column, int scale);

    void setRowColours(RowColours c);
    RowColours rowColours() const { return m_rowColours; }
    // Optional per-cell colour hook set by the window (background, text);
    // an invalid colour leaves the default.
    using CellColourHook = std::function<void(int row, int column, QColor &background, QColor &text)>;
    void setCellColourHook(CellColourHook hook);

signals:
    // The column set was rebuilt (a query with other fields was opened).
    void columnsRebuilt();

private:
    struct Column
    {
        QString field;
        int fieldIndex = -1;
        QString title;
        QStringList pickList;
        bool records = false; // the pick list's items are records
        bool readOnly = false;
        int scale = -2;   // -2: by the field's name
    };

    void onReset();
    void onAboutToInsert(int first, int last);
    void onInserted();
    void onAboutToRemove(int first, int last);
    void onRemoved();
    void onValueChanged(int row, int field);
    void rebindColumns();

    QPointer<db::Dataset> m_ds;
    QList<Column> m_columns;
    QStringList m_lastFields;
    bool m_readOnly = true;
    bool m_inserting = false;
    bool m_removing = false;
    RowColours m_rowColours = RowColours::SumList;
    CellColourHook m_cellColourHook;
};
