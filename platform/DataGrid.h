#pragma once

#include "platform/CellInput.h"
#include "platform/DatasetModel.h"

#include <QHash>
#include <QTableView>
#include <functional>

namespace db { class Dataset; class StaleRecord; }
class GridHeader;
class GridFooter;
class GridDelegate;

// The data grid of every list, document and report window: a table view
// over a db::Dataset through DatasetModel. Columns are addressed by index
// (one per field of the dataset, in the query's order); titles, widths and
// visibility come from the column-layout file. Beneath the rows a footer row
// shows static texts and column sums (over the whole result, without
// fetching it: see recomputeSums). A click on a title sorts (unless the
// window takes the click itself), Ctrl+F opens the find dialog, Enter and
// the arrow keys go first to the window's key hook. Rows are read as the
// grid scrolls; Ctrl+End and the vertical scroll bar taken to its end read
// the rest of the result first (fetchToEnd), so both reach the last row.
// Thrown by a grid's row writer that refused a row and said why: the
// operator stays on the row and no further message is shown.
struct RowRefused
{
};

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(db::Dataset *ds);
    db::Dataset *dataset() const;
    DatasetModel *gridModel() const { return m_model; }

    // Columns by index.
    int columnCount() const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString &title);
    QString columnFieldName(int column) const;
    void setColumnFieldName(int column, const QString &field);
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    void setColumnVisible(int column, bool visible);
    // The column's width, also while it is hidden (the view reports 0 then).
    int layoutWidth(int column) const;
    void setLayoutWidth(int column, int width);
    // Titles "top|sub" as two-level titles (the default); off, the text shows as typed.
    void setMultiLevelTitles(bool on);
    bool multiLevelTitles() const;
    void setColumnReadOnly(int column, bool readOnly);
    // A pick list of records (`records`: warehouses, attributes, units)
    // is edited in a look-up box (lookup::attach) and a text that is none
    // of its items is refused like a wrong number.
    void setPickList(int column, const QStringList &items, bool records = false);
    QStringList pickList(int column) const;
    bool pickListOfRecords(int column) const;
    // Text cells hold no more than their column stores: field name (any
    // case) -> characters, usually db::text_column_sizes of the table that
    // the rows are written to. A cell's editor takes its field's limit.
    void setTextLimits(const QHash<QString, int> &sizes);
    int textLimit(int column) const;
    // Throws std::out_of_range for a column the grid does not have.
    void checkColumn(int column) const;

    // What a column's cells accept: the rule set for its field, else the
    // rule of the field's name (cell_input::for_field). Typed text that the
    // rule refuses is not stored; the message names the column.
    void setFieldInput(const QString &field, const CellInput &rule);
    // A rule that depends on the row it is typed into (a settlement line's
    // amounts take the sign of the document the row names).
    using RowInput = std::function<CellInput(int row)>;
    void setFieldInput(const QString &field, RowInput rule);
    CellInput columnInput(int column) const;
    CellInput cellInput(const QModelIndex &index) const;
    // The title as a message names the column: no sort mark, "top|sub" joined.
    QString columnCaption(int column) const;

    // Editing: read-only lists (default) or in-memory line buffers.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // Ends the typing in an open cell editor: the text goes to the cell as
    // when the cell is left (checked the same way) and the editor closes.
    // A refused text is told and the editor stays open: false. Commands
    // reached by a key or a button that takes no focus call it first
    // (typing::finish).
    bool commitTyping();

    // Footer row: a static text or the sum of the column over all rows.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    void clearFooters();
    void setFooterText(int column, const QString &text);
    void setFooterSum(int column);
    // Shorthand: "合计" (or the text given) under column 0 and sums under the columns listed.
    void setFooters(const QList<int> &sumColumns, const QString &text = QStringLiteral("合计"));
    QString footerText(int column) const; // as displayed
    // The sum over the whole result: the engine's sum over the statement
    // while rows remain unread and none changed, else the rows held.
    double footerSum(int column) const;
    bool isFooterSum(int column) const;
    // Whether the footer's sums are computed for the rows now held (after
    // the paint that found them missing, or when asked for).
    bool footerSumsReady() const { return m_sumsValid; }

    // Row colours and the window's per-cell colour hook.
    void setRowColours(DatasetModel::RowColours mode);
    DatasetModel::RowColours rowColours() const;
    void setCellColourHook(DatasetModel::CellColourHook hook);

    // A title click sorts the dataset (grideh_title_sort) unless switched
    // off; titleClicked is sent either way.
    void setSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }

    // The window's key hook: runs before the grid's own handling (also for
    // Enter typed into a cell editor); return true to consume the key.
    using KeyHook = std::function<bool(QKeyEvent *)>;
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }

    // A line grid's first line: made by the window when the clerk types
    // into the grid or clicks into it while it has no line (true when a
    // line was made). The typed key then goes into the new line's cell.
    using LineStarter = std::function<bool()>;
    void setLineStarter(LineStarter starter) { m_lineStarter = std::move(starter); }

    // Writes a row to the database when it is posted (inline-edited lists);
    // throws db::DbError when the database refuses it, or RowRefused when
    // the writer refused the row itself and has told the operator why.
    using RowWriter = std::function<void(db::Dataset *, int row)>;
    void setRowWriter(RowWriter writer) { m_rowWriter = std::move(writer); }
    RowWriter rowWriter() const { return m_rowWriter; }
    // A row writer refused with db::StaleRecord (another operator changed
    // or deleted the row after the list read it): says so and, once the
    // grid's own event is over, asks the window to query again
    // (storedRowsChanged): the list shows what is stored, the typing gone.
    void refuseStale(const db::StaleRecord &e);

    int selectedColumn() const;
    void setSelectedColumn(int column);
    int selectedRow() const;

    // Find: searches the visible columns (or one column) after the current
    // cell for a text (contains, ignoring case); selects the cell found.
    bool findNext(const QString &text, int column = -1);
    void showFindDialog();

    // Text of the title without a sort mark.
    static QString stripSortMark(const QString &title);

    // Also keeps the row clear of the footer row, which lies over the
    // bottom of the viewport.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Reads every row of the result still unread (a long read shows the
    // busy indicator, as a long statement does) and lays the rows out.
    void fetchToEnd();

signals:
    void titleClicked(int column);
    // The operator left the cell `previous` (Tab, Enter, an arrow key, a
    // click), its typing already stored; sent while the dataset's current
    // row is still the row of `previous`, before an edited row is posted.
    void cellLeft(const QModelIndex &previous);
    // A cell editor stored a changed value into `index` (however the editor
    // was closed: Enter, Tab, a click in the grid's empty area or anywhere
    // else, a command finishing the typing).
    void cellTyped(const QModelIndex &index);
    // A write of this grid's rows was refused as stale: the window shows
    // what is stored (queries again).
    void storedRowsChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget *editor) override;

private:
    friend class GridDelegate;
    friend class GridFooter;
    void onColumnsRebuilt();
    void onModelReset();
    void invalidateSums();
    void syncCurrentFromDataset(int row);
    // The shown column nearest to `column` (left first), else -1.
    int shownColumnNear(int column) const;
    void moveToNextColumn();
    bool startLine();
    void stayOn(const QModelIndex &index);
    int footerHeight() const;
    void recomputeSums(bool mayQuery) const;
    double cachedSum(int column, bool mayQuery) const;
    int sumScale(int column) const;
    void onRowsInserted();
    void scheduleSums();
    void onScrollBarAction(int action);

    DatasetModel *m_model = nullptr;
    GridHeader *m_header = nullptr;
    GridFooter *m_footer = nullptr;
    bool m_footerPainting = false;   // the footer is being painted: no statement runs for its sums
    GridDelegate *m_delegate = nullptr;
    bool m_footerVisible = true;
    bool m_sortOnTitleClick = true;
    bool m_columnsRebuilt = false;
    bool m_inGeometry = false;
    int m_rowsLaidOut = 0;   // rows at the last layout (updateGeometries)
    bool m_syncing = false;
    KeyHook m_keyHook;
    LineStarter m_lineStarter;
    RowWriter m_rowWriter;
    QHash<QString, int> m_textLimits;

    enum class FooterKind { None, Text, Sum };
    struct Footer { FooterKind kind = FooterKind::None; QString text; };
    QHash<int, Footer> m_footers;
    QHash<int, int> m_hiddenWidths;
    QHash<QString, CellInput> m_fieldInputs;
    QHash<QString, RowInput> m_rowInputs;
    mutable QHash<int, qint64> m_sums; // in units of the column's last decimal
    mutable bool m_sumsValid = false;
    mutable bool m_sumsWhole = false;
    bool m_sumsScheduled = false;
};
