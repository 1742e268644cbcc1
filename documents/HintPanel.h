#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class DataGrid;
namespace db {
class Dataset;
}

// A hint panel of a line editor: a framed grid over a query of its own
// (goods, stock, last prices, document numbers) that opens by the current
// line. Enter (or a double click) takes the hint, Esc returns to the lines.
//
// The query is the panel's, not a data module's: a panel opened again
// without a new query (the down arrow in the look-up column) shows this
// editor's last look-up, never one another window ran since.
//
// Where it opens: the clerk goes on along the current line or down to the
// next one, so the panel never covers either of them, nor the window's
// tool bar: it opens below the next line, else above the current one, else
// (a window too low for either) on the side with more room, cut to fit. It
// stays inside the window, its left edge at the cell it helps with. Clicks
// beside it reach the lines.
class HintPanel : public QFrame
{
public:
    // `name` is the panel's object name, `gridName` its grid's,
    // `datasetName` its query's (on the account set's connection); a colour
    // paints the panel's background.
    HintPanel(QWidget *window, const QString &name, const QString &gridName, const QString &datasetName,
        const QString &colour, const QSize &size);

    DataGrid *grid() const { return m_grid; }
    db::Dataset *dataset() const { return m_dataset; }
    // The line grid and the column whose cell the panel opens by; from then
    // on it places itself whenever it is shown.
    void follow(DataGrid *lines, int column);
    // Places the panel by the current line of the grid it follows and raises it.
    void place();
    // Placed, shown, and the focus in its grid: the list an operator picks
    // from in the lines' first column.
    void open();
    // Enter / double click and Esc in the panel's grid.
    void onKeys(std::function<void()> take, std::function<void()> escape);
    // Focus to the grid, on its first row when none is current.
    void focusFirstRow();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataGrid *m_grid;
    db::Dataset *m_dataset;
    QPointer<DataGrid> m_lines;
    int m_column = 0;
    int m_height = 0; // as made; a placement in a low window may cut it
};
