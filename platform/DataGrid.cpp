#include "platform/DataGrid.h"

#include "common/Decimal.h"
#include "platform/TextLimits.h"

#include "database/Dataset.h"
#include "database/DbError.h"
#include "database/RecordVersion.h"
#include "platform/GridRoutines.h"
#include "platform/GridSaveFailure.h"
#include "platform/LookupBox.h"
#include "platform/MessageService.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {
const QChar kUp(0x2191);   // ↑
const QChar kDown(0x2193); // ↓
} // namespace

// ---------------------------------------------------------------------------
// Title row. A title "top|sub" is drawn as a two-level title: adjacent
// columns whose titles share the text before '|' get one caption over them.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    bool multiLevelEnabled = true;

    bool multiLevel() const
    {
        if (!multiLevelEnabled || !model())
            return false;
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i) && model()->headerData(i, Qt::Horizontal).toString().contains(QLatin1Char('|')))
                return true;
        return false;
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        const int line = fontMetrics().height() + 6;
        s.setHeight(multiLevel() ? 2 * line : std::max(s.height(), line));
        return s;
    }

protected:
    static QString topOf(const QString &t) { return t.section(QLatin1Char('|'), 0, 0); }
    static QString subOf(const QString &t) { return t.section(QLatin1Char('|'), 1); }

    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        if (!multiLevel()) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        const QString title = model()->headerData(section, Qt::Horizontal).toString();
        if (!title.contains(QLatin1Char('|'))) {
            drawCell(painter, rect, rect, title);
            return;
        }
        const QString top = topOf(title);
        // Extent of the group this column belongs to, in visual order.
        int firstVisual = visualIndex(section), lastVisual = firstVisual;
        auto sameGroup = [&](int visual) {
            const int li = logicalIndex(visual);
            if (li < 0 || isSectionHidden(li))
                return false;
            const QString t = model()->headerData(li, Qt::Horizontal).toString();
            return t.contains(QLatin1Char('|')) && topOf(t) == top;
        };
        while (firstVisual > 0 && sameGroup(firstVisual - 1))
            --firstVisual;
        while (lastVisual < count() - 1 && sameGroup(lastVisual + 1))
            ++lastVisual;
        const int x0 = sectionViewportPosition(logicalIndex(firstVisual));
        const int x1 = sectionViewportPosition(logicalIndex(lastVisual)) + sectionSize(logicalIndex(lastVisual));
        const int half = rect.height() / 2;
        const QRect groupRect(x0, rect.top(), x1 - x0, half);
        const QRect topClip(rect.left(), rect.top(), rect.width(), half);
        drawCell(painter, groupRect, topClip, top);
        const QRect bottom(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
        drawCell(painter, bottom, bottom, subOf(title));
    }

    void drawCell(QPainter *painter, const QRect &cell, const QRect &clip, const QString &text) const
    {
        painter->save();
        painter->setClipRect(clip);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }
};

// ---------------------------------------------------------------------------
// Footer row, laid out under the rows with the columns' positions.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        // Sums the engine has yet to compute are asked for after the paint
        // (a painter on the backing store does not mark this widget as
        // painting, so the grid is told).
        m_grid->m_footerPainting = true;
        const auto painted = qScopeGuard([this] { m_grid->m_footerPainting = false; });
        const QHeaderView *h = m_grid->horizontalHeader();
        const int offset = m_grid->viewport()->geometry().left() - geometry().left();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int v = 0; v < h->count(); ++v) {
            const int col = h->logicalIndex(v);
            if (h->isSectionHidden(col))
                continue;
            const QRect r(h->sectionViewportPosition(col) + offset, 0, h->sectionSize(col), height());
            if (r.right() < 0 || r.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.right(), 0, r.right(), height());
            const QString text = m_grid->footerText(col);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            const Qt::Alignment a = m_grid->isFooterSum(col) ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
            p.drawText(r.adjusted(3, 0, -4, 0), int(a), text);
            // A total wider than its column widens the column (once painted),
            // never shows cut.
            if (const int need = p.fontMetrics().horizontalAdvance(text) + 10; m_grid->isFooterSum(col) && need > r.width()) {
                QPointer<DataGrid> grid = m_grid;
                QTimer::singleShot(0, m_grid, [grid, col, need] {
                    if (grid && grid->columnWidth(col) < need)
                        grid->setColumnWidth(col, need);
                });
            }
        }
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------
// Cell editors: a pick list becomes an editable combo box; Enter in an
// editor commits the cell and then reaches the grid like a key pressed on it.
// Number and date cells check the typed text (cell_input::parse): a refused
// text is not stored, the message names the column and the cell is edited
// again; Enter with a refused text stays in the editor.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStringList items = m_grid->pickList(index.column());
        if (!items.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(items);
            box->setObjectName(QStringLiteral("picklist_editor"));
            if (m_grid->pickListOfRecords(index.column()))
                lookup::attach(box, lookup::Leaving::Keep); // refused here, as a wrong number is
            textlimit::limit(box, m_grid->textLimit(index.column()), m_grid->columnTitle(index.column()));
            return box;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // Cells hold text: a plain line edit whatever the value's type.
        if (!qobject_cast<QLineEdit *>(w)) {
            delete w;
            w = new QLineEdit(parent);
            static_cast<QLineEdit *>(w)->setFrame(false);
        }
        textlimit::limit(static_cast<QLineEdit *>(w), m_grid->textLimit(index.column()),
            m_grid->columnTitle(index.column()));
        return w;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = editorText(index);
        // A stored text longer than the column is shown whole (the save refuses it), never cut.
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            textlimit::setText(box, text);
            // Selected as a line editor's text is: typing into the cell
            // replaces what it showed instead of adding to it.
            if (QLineEdit *line = box->lineEdit())
                line->selectAll();
        } else if (auto *line = qobject_cast<QLineEdit *>(editor))
            textlimit::setText(line, text);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (!typedText(editor, &text)) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (text == editorText(index))
            return;
        QString error;
        const QVariant value = checked(index, text, &error);
        if (!error.isEmpty()) {
            // Left by a click or Tab: told once the focus change is over,
            // then the cell is edited again.
            const QPersistentModelIndex back = index;
            QPointer<DataGrid> grid = m_grid;
            QTimer::singleShot(0, m_grid, [grid, back, error] {
                if (!grid)
                    return;
                msg::information(grid->window(), QStringLiteral("提示"), error);
                if (back.isValid() && grid->isVisible()) {
                    grid->setFocus();
                    grid->setCurrentIndex(back);
                    grid->edit(back);
                }
            });
            return;
        }
        model->setData(index, value, Qt::EditRole);
    }

    // The refusal of the editor's text for `index`, empty when it is taken.
    QString refusal(QWidget *editor, const QModelIndex &index) const
    {
        QString text, error;
        if (typedText(editor, &text) && index.isValid() && text != editorText(index))
            checked(index, text, &error);
        return error;
    }

    // Told with the editor kept open and its text selected, to type again.
    void refuse(QWidget *editor, const QString &error) const
    {
        m_refusing = true;
        msg::information(m_grid->window(), QStringLiteral("提示"), error);
        m_refusing = false;
        editor->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *box = qobject_cast<QComboBox *>(editor); box && box->lineEdit())
            box->lineEdit()->selectAll();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (m_refusing)
            return false;   // the refusal's own message box took the focus
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            auto *editor = qobject_cast<QWidget *>(object);
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
            if (editor && (enter || tab)) {
                if (const QString error = refusal(editor, m_grid->currentIndex()); !error.isEmpty()) {
                    refuse(editor, error);
                    return true;
                }
            }
            if (editor && enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
                QCoreApplication::sendEvent(m_grid, &copy);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static bool typedText(QWidget *editor, QString *text)
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            *text = box->currentText();
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            *text = line->text();
        else
            return false;
        return true;
    }

    // The text an editor starts with: the cell as shown.
    static QString editorText(const QModelIndex &index)
    {
        return index.data(Qt::DisplayRole).toString();
    }

    QVariant checked(const QModelIndex &index, const QString &text, QString *error) const
    {
        const int column = index.column();
        if (m_grid->pickListOfRecords(column) && !text.isEmpty() && !m_grid->pickList(column).contains(text)) {
            *error = lookup::refusal(m_grid->columnCaption(column), text);
            return QVariant();
        }
        return cell_input::parse(m_grid->cellInput(index), text, m_grid->columnCaption(column), error);
    }

    DataGrid *m_grid;
    mutable bool m_refusing = false;
};

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    m_footer = new GridFooter(this);
    m_footer->setObjectName(QStringLiteral("grid_footer"));
    m_model = new DatasetModel(this);
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    m_delegate = new GridDelegate(this);
    setItemDelegate(m_delegate);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setMinimumSectionSize(0);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setReadOnly(true);
    setRowColours(DatasetModel::RowColours::SumList);

    connect(m_model, &DatasetModel::columnsRebuilt, this, [this] { m_columnsRebuilt = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateSums);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateSums);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] {
        m_header->updateGeometry();
        updateGeometries();
        m_header->viewport()->update();
    });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &DataGrid::onScrollBarAction);
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int col) {
        emit titleClicked(col);
        if (m_sortOnTitleClick && dataset())
            grideh_title_sort(dataset(), this, col);
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataset(db::Dataset *ds)
{
    if (ds == m_model->dataset())
        return;
    if (m_model->dataset())
        disconnect(m_model->dataset(), nullptr, this, nullptr);
    m_columnsRebuilt = true;
    m_model->setDataset(ds);
    if (ds) {
        connect(ds, &db::Dataset::currentRowChanged, this, &DataGrid::syncCurrentFromDataset);
        // The rows are read as the grid scrolls, inside the view's own
        // handling: the message waits for the event loop.
        connect(
            ds, &db::Dataset::readFailed, this,
            [this](const QString &reason) {
                const int n = dataset() ? dataset()->rowCount() : 0;
                msg::warning(window(), QStringLiteral("提示"),
                    msg::with_reason(QStringLiteral("其余的行读取失败，表格只显示了已读出的 %1 行").arg(n), reason)
                        + QStringLiteral("。请重新查询。"));
            },
            Qt::QueuedConnection);
    }
}

db::Dataset *DataGrid::dataset() const { return m_model->dataset(); }

int DataGrid::columnCount() const { return m_model->columnCount(); }

void DataGrid::checkColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(column).toStdString());
}

QString DataGrid::columnTitle(int column) const { return m_model->title(column); }
void DataGrid::setColumnTitle(int column, const QString &title) { m_model->setTitle(column, title); }
QString DataGrid::columnFieldName(int column) const { return m_model->columnField(column); }

void DataGrid::setColumnFieldName(int column, const QString &field)
{
    m_model->setColumnField(column, field);
    invalidateSums();
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (!visible && !isColumnHidden(column))
        m_hiddenWidths.insert(column, columnWidth(column));
    setColumnHidden(column, !visible);
    if (visible && m_hiddenWidths.contains(column))
        setColumnWidth(column, m_hiddenWidths.take(column));
    // A current cell in a hidden column shows no current row, and the
    // arrows find no cell to move to from it: it goes to a shown column of
    // the same row.
    if (!visible && currentIndex().isValid() && currentIndex().column() == column) {
        const int to = shownColumnNear(column);
        if (to >= 0) {
            m_syncing = true;
            setCurrentIndex(m_model->index(currentIndex().row(), to));
            m_syncing = false;
        }
    }
}

int DataGrid::shownColumnNear(int column) const
{
    for (int c = std::min(column, columnCount() - 1); c >= 0; --c)
        if (!isColumnHidden(c))
            return c;
    for (int c = std::max(column + 1, 0); c < columnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

int DataGrid::layoutWidth(int column) const
{
    return isColumnHidden(column) ? m_hiddenWidths.value(column, horizontalHeader()->defaultSectionSize())
                                  : columnWidth(column);
}

void DataGrid::setLayoutWidth(int column, int width)
{
    if (isColumnHidden(column))
        m_hiddenWidths.insert(column, width);
    else
        setColumnWidth(column, width);
}

void DataGrid::setMultiLevelTitles(bool on)
{
    m_header->multiLevelEnabled = on;
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
}

bool DataGrid::multiLevelTitles() const { return m_header->multiLevelEnabled; }

void DataGrid::setFieldInput(const QString &field, const CellInput &rule)
{
    m_rowInputs.remove(field.toLower());
    m_fieldInputs.insert(field.toLower(), rule);
}

void DataGrid::setFieldInput(const QString &field, RowInput rule)
{
    m_fieldInputs.remove(field.toLower());
    m_rowInputs.insert(field.toLower(), std::move(rule));
}

CellInput DataGrid::cellInput(const QModelIndex &index) const
{
    const auto it = m_rowInputs.constFind(columnFieldName(index.column()).toLower());
    return it != m_rowInputs.cend() ? (*it)(index.row()) : columnInput(index.column());
}

CellInput DataGrid::columnInput(int column) const
{
    const QString field = columnFieldName(column).toLower();
    const auto it = m_fieldInputs.constFind(field);
    return it != m_fieldInputs.cend() ? *it : cell_input::for_field(field);
}

QString DataGrid::columnCaption(int column) const
{
    QString t = stripSortMark(columnTitle(column));
    t.remove(QLatin1Char('|'));
    return t.trimmed().isEmpty() ? columnFieldName(column) : t.trimmed();
}

void DataGrid::setColumnReadOnly(int column, bool readOnly) { m_model->setColumnReadOnly(column, readOnly); }
void DataGrid::setPickList(int column, const QStringList &items, bool records)
{
    m_model->setPickList(column, items, records);
}
QStringList DataGrid::pickList(int column) const { return m_model->pickList(column); }
bool DataGrid::pickListOfRecords(int column) const { return m_model->pickListOfRecords(column); }

void DataGrid::setTextLimits(const QHash<QString, int> &sizes)
{
    m_textLimits.clear();
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it)
        m_textLimits.insert(it.key().toLower(), it.value());
}

int DataGrid::textLimit(int column) const
{
    return m_textLimits.value(columnFieldName(column).toLower(), 0);
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : (QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked));
}

bool DataGrid::isReadOnly() const { return m_model->isReadOnly(); }

bool DataGrid::commitTyping()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    const QModelIndex index = currentIndex();
    QWidget *editor = index.isValid() ? indexWidget(index) : nullptr;
    if (!editor)
        return true;
    if (const QString error = m_delegate->refusal(editor, index); !error.isEmpty()) {
        m_delegate->refuse(editor, error);
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DataGrid::commitData(QWidget *editor)
{
    // The editor lies over its cell (the current one may have moved on already).
    QPersistentModelIndex index = indexAt(editor->geometry().center());
    if (!index.isValid())
        index = currentIndex();
    const QVariant before = index.data(Qt::EditRole);
    QTableView::commitData(editor);
    if (index.isValid() && index.data(Qt::EditRole) != before)
        emit cellTyped(index);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    updateGeometries();
}

void DataGrid::clearFooters()
{
    m_footers.clear();
    invalidateSums();
}

void DataGrid::setFooterText(int column, const QString &text)
{
    m_footers[column] = Footer{FooterKind::Text, text};
    m_footer->update();
}

void DataGrid::setFooterSum(int column)
{
    m_footers[column] = Footer{FooterKind::Sum, QString()};
    invalidateSums();
}

void DataGrid::setFooters(const QList<int> &sumColumns, const QString &text)
{
    clearFooters();
    setFooterText(0, text);
    for (int c : sumColumns)
        setFooterSum(c);
}

bool DataGrid::isFooterSum(int column) const
{
    return m_footers.value(column).kind == FooterKind::Sum;
}

int DataGrid::sumScale(int column) const
{
    const int scale = m_model->columnScale(column);
    return scale >= 0 ? scale : kQuantityScale;
}

static qint64 scale_unit(int scale)
{
    qint64 unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    return unit;
}

void DataGrid::recomputeSums(bool mayQuery) const
{
    // A sum covers the whole result. While rows remain unread and nothing was
    // changed in memory, the engine adds them up over the same statement
    // (none are fetched for it); otherwise the rows held are added. Each value
    // counts as the cell shows it, in whole units of the column's last
    // decimal, so the footer is exact to the cent however many rows there are.
    m_sums.clear();
    m_sumsWhole = false;
    db::Dataset *ds = dataset();
    QList<int> columns;
    for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it)
        if (it->kind == FooterKind::Sum)
            columns << it.key();
    if (!ds || columns.isEmpty()) {
        m_sumsValid = true;
        return;
    }
    if (ds->canFetchMore()) {
        if (!mayQuery)
            return;
        if (!ds->isDirty()) {
            QList<db::Dataset::FieldScale> fields;
            for (int c : std::as_const(columns))
                fields << db::Dataset::FieldScale{m_model->columnField(c), sumScale(c)};
            bool bound = true;
            for (int c : std::as_const(columns))
                bound = bound && m_model->columnFieldIndex(c) >= 0;
            const auto sums = bound ? ds->statementSums(fields) : std::nullopt;
            if (sums) {
                for (int i = 0; i < columns.size(); ++i)
                    m_sums.insert(columns.at(i), sums->at(i));
                m_sumsWhole = true;
                m_sumsValid = true;
                return;
            }
        }
        ds->fetchAll();
    }
    for (int c : std::as_const(columns)) {
        const int f = m_model->columnFieldIndex(c);
        const int scale = sumScale(c);
        const double unit = double(scale_unit(scale));
        qint64 sum = 0;
        if (f >= 0) {
            const int n = ds->rowCount();
            for (int r = 0; r < n; ++r) {
                // The cells as shown, so that the footer adds up to what the rows show.
                const QVariant v = m_model->numberValue(r, c);
                const double x = v.isValid() ? v.toDouble() : round_decimal(ds->value(r, f).toDouble(), scale);
                sum += std::llround(x * unit);
            }
        }
        m_sums.insert(c, sum);
    }
    m_sumsWhole = true;
    m_sumsValid = true;
}

double DataGrid::footerSum(int column) const
{
    if (!isFooterSum(column))
        return 0;
    return cachedSum(column, true);
}

double DataGrid::cachedSum(int column, bool mayQuery) const
{
    if (!m_sumsValid)
        recomputeSums(mayQuery);
    return double(m_sums.value(column)) / double(scale_unit(sumScale(column)));
}

QString DataGrid::footerText(int column) const
{
    const Footer f = m_footers.value(column);
    switch (f.kind) {
    case FooterKind::Text:
        return f.text;
    case FooterKind::Sum:
        if (!dataset() || !dataset()->isOpen())
            return QString();
    {
        // Painting never runs a statement: the sums the engine computes are
        // asked for right after, and the footer painted again.
        const bool painting = m_footerPainting;
        const double sum = cachedSum(column, !painting);
        if (!m_sumsValid) {
            const_cast<DataGrid *>(this)->scheduleSums();
            return QString();
        }
        // Shown as the column shows its cells: amounts with two decimals.
        const int scale = sumScale(column);
        return scale == kMoneyScale ? fixed_text(sum, kMoneyScale) : trimmed_text(sum, scale);
    }
    default:
        return QString();
    }
}

void DataGrid::invalidateSums()
{
    m_sumsValid = false;
    if (m_footer)
        m_footer->update();
}

void DataGrid::onRowsInserted()
{
    // Rows fetched as the grid scrolls are in a whole-result sum already.
    if (m_sumsValid && m_sumsWhole && dataset() && !dataset()->isDirty())
        return;
    invalidateSums();
}

void DataGrid::scheduleSums()
{
    if (m_sumsScheduled)
        return;
    m_sumsScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_sumsScheduled = false;
        if (!m_sumsValid) {
            recomputeSums(true);
            m_footer->update();
        }
    });
}

void DataGrid::setRowColours(DatasetModel::RowColours mode)
{
    m_model->setRowColours(mode);
    QPalette pal = palette();
    if (mode == DatasetModel::RowColours::DrawCell) {
        pal.setColor(QPalette::Highlight, QColor(0, 255, 255));
        pal.setColor(QPalette::HighlightedText, Qt::black);
    } else {
        pal.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
        pal.setColor(QPalette::HighlightedText, QApplication::palette().color(QPalette::HighlightedText));
    }
    setPalette(pal);
}

DatasetModel::RowColours DataGrid::rowColours() const { return m_model->rowColours(); }

void DataGrid::setCellColourHook(DatasetModel::CellColourHook hook)
{
    m_model->setCellColourHook(std::move(hook));
    viewport()->update();
}

void DataGrid::onModelReset()
{
    if (m_columnsRebuilt) {
        // A new column set: every column shown, default widths, no footers.
        m_columnsRebuilt = false;
        m_hiddenWidths.clear();
        for (int c = 0; c < columnCount(); ++c) {
            setColumnHidden(c, false);
            setColumnWidth(c, horizontalHeader()->defaultSectionSize());
        }
        m_footers.clear();
    }
    invalidateSums();
    // Not while the reset is still being announced: right after it.
    scheduleSums();
    m_header->updateGeometry();
    if (db::Dataset *ds = dataset())
        syncCurrentFromDataset(ds->currentRow());
}

int DataGrid::selectedColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
int DataGrid::selectedRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void DataGrid::setSelectedColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : (dataset() ? dataset()->currentRow() : -1);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row < 0)
        return;
    setCurrentIndex(m_model->index(row, column));
}

void DataGrid::syncCurrentFromDataset(int row)
{
    if (m_syncing || row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    m_syncing = true;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (col >= columnCount() || isColumnHidden(col))
        col = shownColumnNear(col);
    if (col < 0)
        col = 0;
    if (columnCount() > 0)
        setCurrentIndex(m_model->index(row, col));
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    db::Dataset *ds = dataset();
    if (!ds || m_syncing || !current.isValid())
        return;
    if (previous.isValid() && previous != current && ds->currentRow() == previous.row())
        emit cellLeft(previous);
    if (previous.isValid() && previous.row() != current.row() && ds->isEditing() && m_rowWriter
        && ds->currentRow() == previous.row()) {
        // Leaving an edited row posts it; a refusal keeps the operator on it.
        try {
            m_rowWriter(ds, previous.row());
        } catch (const RowRefused &) {
            stayOn(previous);
            return;
        } catch (const db::StaleRecord &e) {
            refuseStale(e);
            return;
        } catch (const db::DbError &e) {
            msg::error(this, QStringLiteral("提示"), grid_save_failure(e));
            stayOn(previous);
            return;
        }
    }
    m_syncing = true;
    ds->setCurrentRow(current.row());
    m_syncing = false;
}

void DataGrid::refuseStale(const db::StaleRecord &e)
{
    msg::information(this, QStringLiteral("提示"), e.text());
    // Not from inside the grid's own handler: the query is opened again
    // (the typing dropped with it) after it has returned.
    QTimer::singleShot(0, this, [this] { emit storedRowsChanged(); });
}

void DataGrid::stayOn(const QModelIndex &index)
{
    const QPersistentModelIndex back = index;
    QTimer::singleShot(0, this, [this, back] {
        if (back.isValid()) {
            m_syncing = true;
            setCurrentIndex(back);
            m_syncing = false;
        }
    });
}

void DataGrid::moveToNextColumn()
{
    const int col = selectedColumn();
    for (int c = col + 1; c < columnCount(); ++c)
        if (!isColumnHidden(c)) {
            setSelectedColumn(c);
            return;
        }
}

void DataGrid::keyPressEvent(QKeyEvent *e)
{
    // An arrow or page key typed in a cell editor leaves the cell: what was
    // typed is stored before the key acts (the window's hook included).
    if (state() == QAbstractItemView::EditingState
        && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)) {
        QWidget *editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != viewport())
            editor = editor->parentWidget();
        if (editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    if (m_keyHook && m_keyHook(e)) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Find)) {
        showFindDialog();
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !isReadOnly()) {
        // In an editable grid Enter moves to the next column, as Tab would.
        moveToNextColumn();
        e->accept();
        return;
    }
    if (enter && isReadOnly() && state() != EditingState && currentIndex().isValid()
        && isSignalConnected(QMetaMethod::fromSignal(&QAbstractItemView::doubleClicked))) {
        // A list's row opens (a picker's row is taken) by Enter as by a
        // double click; a grid whose rows open nothing leaves Enter to its window.
        emit doubleClicked(currentIndex());
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && state() != EditingState
        && !(currentIndex().flags() & Qt::ItemIsUserCheckable)) {
        // Space starts no typing over a cell: it would blank a name.
        e->accept();
        return;
    }
    // Typing into an empty line grid starts a line with what was typed.
    if (!isReadOnly() && !e->text().isEmpty() && e->text().at(0).isPrint() && state() != EditingState
        && m_model->rowCount() == 0)
        startLine();
    QTableView::keyPressEvent(e);
}

void DataGrid::mousePressEvent(QMouseEvent *e)
{
    // A click into an empty line grid makes its first line.
    if (e->button() == Qt::LeftButton && !isReadOnly() && m_model->rowCount() == 0)
        startLine();
    QTableView::mousePressEvent(e);
}

bool DataGrid::startLine()
{
    if (!m_lineStarter || !m_lineStarter() || m_model->rowCount() == 0)
        return false;
    if (!currentIndex().isValid() || currentIndex().row() != 0)
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(horizontalHeader()->logicalIndex(c))) {
                setCurrentIndex(m_model->index(0, horizontalHeader()->logicalIndex(c)));
                break;
            }
    return true;
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End goes to the last row of the result, not of the rows read so far.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        fetchToEnd();
    return QTableView::moveCursor(cursorAction, modifiers);
}

void DataGrid::onScrollBarAction(int action)
{
    // The scroll bar taken to its end (dragged there, or its "Bottom")
    // shows the end of the result: the rest is read and the bar set to its
    // new end. Steps and pages that reach the end read the next rows only,
    // as the view asks for them.
    QScrollBar *bar = verticalScrollBar();
    const bool toEnd = action == QAbstractSlider::SliderToMaximum
        || (action == QAbstractSlider::SliderMove && bar->sliderPosition() >= bar->maximum());
    if (!toEnd || !dataset() || !dataset()->canFetchMore())
        return;
    fetchToEnd();
    bar->setSliderPosition(bar->maximum());
}

void DataGrid::fetchToEnd()
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->canFetchMore())
        return;
    ds->fetchAll();
    // The new rows' extent, now: the view would lay them out later, and the
    // caller moves to the end at once.
    updateGeometries();
}

void DataGrid::updateGeometries()
{
    // At the end of the rows, the view stays there when it lays them out
    // again: the base class clamps the bar to a range without the footer,
    // which would leave the last rows under it. (Not when rows came in: the
    // end of the rows read so far is not the end the operator went to.)
    QScrollBar *bar = verticalScrollBar();
    const int rows = m_model->rowCount();
    const int before = bar->value();
    const bool keepEnd = !m_inGeometry && before > 0 && before == bar->maximum() && rows == m_rowsLaidOut;
    QTableView::updateGeometries();
    if (m_inGeometry || !m_footer)
        return;
    m_rowsLaidOut = rows;
    m_inGeometry = true;
    // The footer lies over the bottom of the viewport; the vertical range
    // grows by its height so that the last row can scroll above it.
    const int h = footerHeight();
    if (h > 0) {
        const int content = verticalHeader()->length();
        const int range = std::max(0, content + h - viewport()->height());
        if (verticalScrollBar()->maximum() != range)
            verticalScrollBar()->setRange(0, range);
    }
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(vp.left(), vp.bottom() + 1 - h, vp.width(), h);
    m_footer->setVisible(m_footerVisible);
    m_footer->raise();
    m_footer->update();
    if (keepEnd && bar->value() != bar->maximum())
        bar->setValue(bar->maximum());
    else if (bar->value() < before)
        // Short of the end too (a row scrolled above the footer by scrollTo):
        // what the base class took back for its shorter range is put back.
        bar->setValue(std::min(before, bar->maximum()));
    m_inGeometry = false;
}

int DataGrid::footerHeight() const
{
    return m_footerVisible ? verticalHeader()->defaultSectionSize() + 2 : 0;
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int h = footerHeight();
    if (!index.isValid() || h == 0)
        return;
    // The view brings a row below the viewport up to its bottom edge, which
    // the footer covers: move it up until it is clear, but never past the top.
    // The row's whole height counts (its cell rectangle leaves out the grid
    // line): the last row then ends exactly at the end of the range.
    const int top = rowViewportPosition(index.row());
    const int overlap = top + rowHeight(index.row()) - (viewport()->height() - h);
    if (overlap > 0 && top > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + std::min(overlap, top));
}

void DataGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    updateGeometries();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        m_footer->update();
}

QString DataGrid::stripSortMark(const QString &title)
{
    if (!title.isEmpty() && (title.at(0) == kUp || title.at(0) == kDown))
        return title.mid(1);
    return title;
}

bool DataGrid::findNext(const QString &text, int column)
{
    if (text.isEmpty() || !dataset() || columnCount() == 0)
        return false;
    QList<int> cols;
    if (column >= 0)
        cols << column;
    else
        for (int v = 0; v < horizontalHeader()->count(); ++v) {
            const int c = horizontalHeader()->logicalIndex(v);
            if (!isColumnHidden(c))
                cols << c;
        }
    if (cols.isEmpty())
        return false;
    int row = std::max(selectedRow(), 0);
    int pos = currentIndex().isValid() ? int(cols.indexOf(currentIndex().column())) : -1;
    for (;;) {
        for (int i = pos + 1; i < cols.size(); ++i) {
            if (m_model->text(row, cols.at(i)).contains(text, Qt::CaseInsensitive)) {
                const QModelIndex idx = m_model->index(row, cols.at(i));
                setCurrentIndex(idx);
                scrollTo(idx);
                return true;
            }
        }
        pos = -1;
        ++row;
        if (row >= m_model->rowCount()) {
            if (!dataset()->canFetchMore())
                return false;
            dataset()->fetchMore(1024);
            if (row >= m_model->rowCount())
                return false;
        }
    }
}

void DataGrid::showFindDialog()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("grid_find_dialog"));
    dlg.setWindowTitle(QStringLiteral("查找"));
    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("find_text"));
    auto *scope = new QComboBox(&dlg);
    scope->setObjectName(QStringLiteral("find_column"));
    scope->addItem(QStringLiteral("全部列"), -1);
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int c = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(c))
            scope->addItem(stripSortMark(columnTitle(c)), c);
    }
    auto *findButton = new QPushButton(QStringLiteral("查找下一个"), &dlg);
    findButton->setObjectName(QStringLiteral("find_next"));
    findButton->setDefault(true);
    auto *closeButton = new QPushButton(QStringLiteral("关闭"), &dlg);
    closeButton->setObjectName(QStringLiteral("find_close"));
    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("查找内容："), &dlg));
    form->addWidget(edit, 1);
    auto *scopeRow = new QHBoxLayout;
    scopeRow->addWidget(new QLabel(QStringLiteral("查找范围："), &dlg));
    scopeRow->addWidget(scope, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(findButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addLayout(scopeRow);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, &dlg, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, &dlg, [&] {
        if (edit->text().isEmpty())
            return;
        if (!findNext(edit->text(), scope->currentData().toInt()))
            msg::information(&dlg, QStringLiteral("查找"), QStringLiteral("没有找到“%1”。").arg(edit->text()));
    });
    dlg.exec();
}
