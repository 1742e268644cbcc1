#pragma once
// A grid cell's editor opened as an operator opens it: the first click makes
// the row current, the double click then edits the cell.

#include "platform/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace gridtyping {

// The cell's line editor once it shows; null when none opened.
inline QLineEdit *open_cell_editor(DataGrid *grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    for (int i = 0; i < 200; ++i) {
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        QTest::qWait(10);
    }
    return nullptr;
}

} // namespace gridtyping
