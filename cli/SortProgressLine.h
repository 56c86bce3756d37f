#pragma once

#include "collection/Sort.h"

namespace havenlist {
class Collection;
}

namespace havenlist::cli {

// Sorts the grid's entry rows by the column. A long sort shows "Sorting... N%" on standard error
// when that is a terminal, one line rewritten in place and ended once the sort is done.
void sortShowingProgress(Collection& collection, int column);

} // namespace havenlist::cli
