#pragma once

#include <QFrame>
#include <functional>

class DataGrid;
namespace db {
class Dataset;
}

// A hint panel of a line editor: a framed grid over a data-module query
// (goods, stock, last prices, document numbers) that opens under the
// current line. Enter (or a double click) takes the hint, Esc returns to
// the lines.
class HintPanel : public QFrame
{
public:
    // `name` is the panel's object name, `gridName` its grid's; a colour
    // paints the panel's background.
    HintPanel(QWidget *window, const QString &name, const QString &gridName, db::Dataset *dataset,
        const QString &colour, const QSize &size);

    DataGrid *grid() const { return m_grid; }
    // Places the panel under the current row of `lines`, its left edge at
    // `left` (window coordinates), `width` wide (0: unchanged), and raises it.
    void placeUnder(DataGrid *lines, int left, int width = 0);
    // Placed as above, shown, and the focus in its grid: the list an
    // operator picks from in the lines' first column.
    void openUnder(DataGrid *lines, int left, int width = 0);
    // Enter / double click and Esc in the panel's grid.
    void onKeys(std::function<void()> take, std::function<void()> escape);
    // Focus to the grid, on its first row when none is current.
    void focusFirstRow();

private:
    DataGrid *m_grid;
};
