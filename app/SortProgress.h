#pragma once

#include "collection/Sort.h"

class QThreadPool;
class QWidget;

namespace havenlist {

class CommandLock;
class Grid;

// The entry count from which Sort shows its progress dialog, the collection's own
// (kSortProgressEntries). A test lowers it to see the dialog on a small collection.
inline int sortProgressEntries = kSortProgressEntries;

// Sorts the grid's entry rows by the column. A short sort runs at once under the busy cursor.
// A long one (from sortProgressEntries entries on) works out the order in a worker thread while
// a progress dialog with a Cancel button follows it and the UI thread stays free; it holds the
// lock meanwhile, so nothing changes the grid while the worker reads it. The order is written
// to the grid once, at the end: a cancelled sort leaves the grid untouched and returns false.
bool sortWithProgress(QWidget* parent, Grid& grid, int column, CommandLock& lock);

// The thread the long sort's worker runs in. A pool of its own: Qt's global pool also does the
// raster engine's painting, which must not wait a minute behind a sort.
QThreadPool& sortWorkers();

} // namespace havenlist
