/*
 * Shows the rows of a db::Dataset in a Qt view without copying them. setDataset connects the
 * dataset's signals, and the handlers turn each announcement and its completion into the begin and
 * end calls Qt requires. A reset decides whether the columns are kept and bound again or built
 * anew. Reading runs from the raw value through numberValue, which uses the column's scale, to the
 * text and alignment of a cell. Writing goes the other way, from setData into the dataset, and its
 * valueChanged signal comes back as dataChanged.
 */
#include "platform/DatasetModel.h"

#include "database/Dataset.h"

#include "common/Decimal.h"

#include <QLocale>

namespace {

const QColor kCream(255, 240, 202);
const QColor kWhite(255, 255, 255);

// Fallback of text() for cells that numberValue does not take as numbers; null gives an empty
// text.
QString displayText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Full precision without floating-point noise: 52.65, not 52.649999999999999.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

} // namespace

DatasetModel::DatasetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DatasetModel::setDataset(db::Dataset *ds)
{
    if (m_ds == ds)
        return;
    beginResetModel();
    // Signals of the old dataset must stop before the pointer moves on, or its rows would be
    // announced as those of the new one.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    // Clearing both lists means a new dataset never inherits titles or pick lists, even when its
    // field names are the same.
    m_lastFields.clear();
    m_columns.clear();
    if (m_ds) {
        // The reset opened here is closed by resetDone, so the columns change only while views
        // regard the model as resetting.
        connect(m_ds, &db::Dataset::aboutToReset, this, [this] { beginResetModel(); });
        connect(m_ds, &db::Dataset::resetDone, this, [this] {
            onReset();
            endResetModel();
        });
        connect(m_ds, &db::Dataset::rowsAboutToBeInserted, this, &DatasetModel::onAboutToInsert);
        connect(m_ds, &db::Dataset::rowsFetched, this, &DatasetModel::onInserted);
        connect(m_ds, &db::Dataset::rowsInserted, this, &DatasetModel::onInserted);
        connect(m_ds, &db::Dataset::rowsAboutToBeRemoved, this, &DatasetModel::onAboutToRemove);
        connect(m_ds, &db::Dataset::rowsRemoved, this, &DatasetModel::onRemoved);
        connect(m_ds, &db::Dataset::valueChanged, this, &DatasetModel::onValueChanged);
        // QPointer is already null when destroyed is sent, so rowCount gives 0 here and only the
        // columns are left to clear.
        connect(m_ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_columns.clear();
            m_lastFields.clear();
            endResetModel();
        });
        // The dataset may already have its fields when it is handed over, so the columns are built
        // now, inside the open reset.
        onReset();
    }
    endResetModel();
}

void DatasetModel::onReset()
{
    const QStringList fields = m_ds ? m_ds->fieldNames() : QStringList();
    // Names and order must both match: going from (a, b) to (b, a) rebuilds the columns and drops
    // their settings.
    if (fields == m_lastFields && m_columns.size() == fields.size()) {
        // Same shape as before (the same query run again): the columns keep
        // their titles, bindings and pick lists.
        rebindColumns();
        return;
    }
    m_lastFields = fields;
    m_columns.clear();
    for (int i = 0; i < fields.size(); ++i) {
        Column c;
        c.field = fields.at(i);
        c.fieldIndex = i;
        c.title = fields.at(i);
        m_columns << c;
    }
    // Both callers end the reset only after onReset returns, so a directly connected slot runs
    // while the model is still resetting.
    emit columnsRebuilt();
}

// Looks fields up by name, not by position, so a column moved by setColumnField stays on its
// chosen field after the query runs again.
void DatasetModel::rebindColumns()
{
    for (Column &c : m_columns)
        c.fieldIndex = m_ds ? m_ds->fieldIndex(c.field) : -1;
}

void DatasetModel::onAboutToInsert(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
    m_inserting = true;
}

void DatasetModel::onInserted()
{
    // Both rowsFetched and rowsInserted lead here. The flag lets one endInsertRows answer one
    // beginInsertRows, and a further signal does nothing.
    if (m_inserting) {
        m_inserting = false;
        endInsertRows();
    }
}

void DatasetModel::onAboutToRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
    m_removing = true;
}

void DatasetModel::onRemoved()
{
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
    }
}

void DatasetModel::onValueChanged(int row, int field)
{
    // Several columns may be bound to the same field, so the loop goes on after a match and
    // reports each of them.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).fieldIndex == field)
            emit dataChanged(index(row, c), index(row, c), {Qt::DisplayRole, Qt::EditRole});
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_ds->rowCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::rawValue(int row, int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return {};
    return m_ds->value(row, m_columns.at(column).fieldIndex);
}

int DatasetModel::columnScale(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return -1;
    const Column &c = m_columns.at(column);
    // The default -2 leaves the choice to the field's name. An explicit -1 counts as set and means
    // no scale, even where the name would give one.
    return c.scale >= -1 ? c.scale : field_number_scale(c.field);
}

void DatasetModel::setColumnScale(int column, int scale)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].scale = scale;
    // Alignment is included because an empty cell is right-aligned only while its column has a
    // scale.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole, Qt::TextAlignmentRole});
}

// Gives a double rounded to the column's scale, or the integer itself when there is no scale. With
// scale 2, the typed text "12.346" becomes 12.35; with scale -1 the same text is no number, and
// text() shows it as typed.
QVariant DatasetModel::numberValue(int row, int column) const
{
    const QVariant v = rawValue(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    const int scale = columnScale(column);
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        if (scale < 0)
            return v;   // counts and ids stay whole numbers
        d = v.toDouble();
        break;
    case QMetaType::Double: case QMetaType::Float:
        d = v.toDouble();
        break;
    case QMetaType::QString: {
        // A value typed into a numeric column is still text in the line set.
        if (scale < 0)
            return {};
        const QString t = v.toString().trimmed();
        bool ok = false;
        // The plain form with a decimal point is tried first, so "1.234" means the same on every
        // workstation. Only if that fails do the system's rules apply, which may accept "1,234.5"
        // with its group separator.
        d = t.toDouble(&ok);
        if (!ok)
            d = QLocale::system().toDouble(t, &ok);
        if (!ok)
            return {};
        break;
    }
    default:
        return {};
    }
    // A floating-point value in a column without a scale is rounded to kQuantityScale, and text()
    // uses the same fallback.
    return round_decimal(d, scale >= 0 ? scale : kQuantityScale);
}

QString DatasetModel::text(int row, int column) const
{
    const QVariant n = numberValue(row, column);
    if (!n.isValid())
        return displayText(rawValue(row, column));
    // A valid number that is not a double is an integer numberValue passed through unchanged, so
    // it needs no decimals.
    if (n.typeId() != QMetaType::Double)
        return n.toString();
    const int scale = columnScale(column);
    // Amounts keep their trailing zeros, so 12.5 shows as 12.50; at other scales it shows as 12.5.
    return scale == kMoneyScale ? fixed_text(n.toDouble(), kMoneyScale) : trimmed_text(n.toDouble(), scale >= 0 ? scale : kQuantityScale);
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_ds)
        return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::EditRole: {
        const QVariant v = rawValue(row, col);
        // An editor gets an empty text for null, and setData turns an empty text back into null.
        return v.isNull() ? QVariant(QString()) : v;
    }
    case Qt::TextAlignmentRole: {
        // Numbers right, typed or read; an empty cell of a numeric column too.
        const QVariant v = rawValue(row, col);
        const bool empty = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        // Text that is no number, such as "abc" in a numeric column, falls through to the left.
        if (numberValue(row, col).isValid() || (empty && columnScale(col) >= 0))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Both colours are worked out for either role, because the hook fills the two together. It
        // therefore runs once for each role asked and must give the same answer both times.
        QColor bg, fg;
        // Record numbers count from 1, so row 0 is an odd record.
        const bool oddRecord = (row % 2) == 0;
        if (m_rowColours == RowColours::SumList)
            bg = oddRecord ? kWhite : kCream;
        else if (m_rowColours == RowColours::DrawCell)
            bg = oddRecord ? kCream : kWhite;
        // The hook sees the row's tint already in bg and may keep or replace it; fg arrives
        // invalid.
        if (m_cellColourHook)
            m_cellColourHook(row, col, bg, fg);
        const QColor &c = role == Qt::BackgroundRole ? bg : fg;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_ds)
        return false;
    // Checked here too, so that neither code calling setData directly nor an editor opened earlier
    // can write to a cell that is now read-only.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = m_columns.at(index.column()).fieldIndex;
    if (f < 0)
        return false;
    // An editor hands back text; an empty text is stored as null.
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant();
    // An unchanged value counts as stored but does not touch the dataset. Nullness is compared
    // separately because QVariant can treat a null number and 0 as equal.
    if (m_ds->value(index.row(), f) == v && m_ds->value(index.row(), f).isNull() == v.isNull())
        return true;
    // No dataChanged is sent here; views learn of the change through onValueChanged.
    m_ds->setValue(index.row(), f, v);
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The model's read-only switch, on by default, outranks the columns' own, and a column without
    // a field is never editable.
    if (!m_readOnly && index.column() < m_columns.size() && !m_columns.at(index.column()).readOnly
        && m_columns.at(index.column()).fieldIndex >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_columns.at(section).title;
        return {};
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_columns[section].title = value.toString();
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // Reads in blocks of 1024. The begin and end calls for new rows come from the dataset's
    // signals, so none are made here.
    if (!parent.isValid() && m_ds)
        m_ds->fetchMore(1024);
}

QString DatasetModel::columnField(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
}

void DatasetModel::setColumnField(int column, const QString &field)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // The new name also decides the scale when none was set, so every role of the column is
    // reported as changed. Title and pick list stay.
    m_columns[column].field = field;
    m_columns[column].fieldIndex = m_ds ? m_ds->fieldIndex(field) : -1;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int DatasetModel::columnFieldIndex(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).fieldIndex : -1;
}

QString DatasetModel::title(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).title : QString();
}

void DatasetModel::setTitle(int column, const QString &title)
{
    setHeaderData(column, Qt::Horizontal, title);
}

QStringList DatasetModel::pickList(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).pickList : QStringList();
}

void DatasetModel::setPickList(int column, const QStringList &items, bool records)
{
    if (column >= 0 && column < m_columns.size()) {
        m_columns[column].pickList = items;
        m_columns[column].records = records;
    }
}

bool DatasetModel::pickListOfRecords(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).records;
}

void DatasetModel::setColumnReadOnly(int column, bool readOnly)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].readOnly = readOnly;
}

void DatasetModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void DatasetModel::setRowColours(RowColours c)
{
    m_rowColours = c;
    // Without a row and a column there is no valid corner index to report.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DatasetModel::setCellColourHook(CellColourHook hook)
{
    // Sends no dataChanged, so cells already painted keep their colours until the view next
    // repaints them.
    m_cellColourHook = std::move(hook);
}
