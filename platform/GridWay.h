#pragma once

class QAbstractItemView;
class QWidget;

// How the clerk's way (platform/FocusWay) runs through a grid, for every
// grid of the programs:
// - A grid the clerk types into (a line grid: its cells take typing) is
//   walked cell by cell with Tab and Shift+Tab, and left at its ends: Tab
//   past the last cell of the last line goes on to the stop after the grid,
//   Shift+Tab before the first cell of the first line to the stop before it.
// - A grid the clerk only reads (lists, pickers, a grid of ticks) is one
//   stop: Tab leaves it at once, the arrows move inside.
// - Space on a row of a grid of ticks ticks the row's one tick cell, also
//   when the current cell is its name.
namespace grid_way {

// The grid `w` is or lies in (a cell editor, a combo cell's line edit).
QAbstractItemView *viewOf(QWidget *w);

// Whether Tab moves between the grid's cells (its cells take typing).
bool walkedByCells(const QAbstractItemView *view);

// Whether Tab (forward) or Shift+Tab from the current cell leaves the grid:
// at its last (first) shown cell, or on a grid without lines.
bool atEnd(const QAbstractItemView *view, bool forward);

// The grid reached by Tab (forward) or Shift+Tab: a grid walked by cells
// starts at its first cell, or at its last one when reached backwards.
void arrived(QAbstractItemView *view, bool forward);

// Space on a row of ticks: true when a tick was set or cleared.
bool tickRow(QAbstractItemView *view);

} // namespace grid_way
