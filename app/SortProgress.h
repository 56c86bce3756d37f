#pragma once

class QWidget;

namespace havenlist
{

class Grid;

// The entry count from which Sort shows its progress dialog: about one second of sorting on
// the reference machine, as the comparisons grow with the square of the count. A test lowers
// it to see the dialog on a small collection.
inline int sortProgressEntries = 60000;

// Sorts the grid's entry rows by the column. A short sort shows the busy cursor; a long one
// (from sortProgressEntries entries on) shows a progress dialog with a Cancel button, and a
// cancelled sort leaves the grid untouched and returns false.
bool sortWithProgress(QWidget* parent, Grid& grid, int column);

} // namespace havenlist
