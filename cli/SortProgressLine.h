#pragma once

#include "collection/Grid.h"

namespace havenlist::cli {

// The entry count from which a sort shows its progress, as the window shows its progress dialog
// from there on.
inline constexpr int kSortProgressEntries = 60000;

// Sorts the grid's entry rows by the column. A long sort shows "Sorting... N%" on standard error
// when that is a terminal, one line rewritten in place and ended once the sort is done.
void sortShowingProgress(Grid& grid, int column);

} // namespace havenlist::cli
