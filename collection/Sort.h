#pragma once

#include "collection/Grid.h"
#include "collection/SortPasses.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace havenlist {

// The column sort. Its exchange rule is not an order (a text and a text it begins are never
// exchanged, and equal texts do not keep their order), so the outcome is that of one exact
// sequence of comparisons and exchanges: upper row b from the first entry down, lower row d
// from b+1 down, the comparison text following every exchange. These functions give exactly
// that outcome, computed on integer keys apart from the grid.

// The entry count from which a sort shows its progress, in the window and in hvl: about one
// second of sorting on the reference machine, as the comparisons grow with the square of the
// count.
inline constexpr int kSortProgressEntries = 60000;

// texts[i] is entry i (grid row i+1). order[i] is the index of the text that ends at place i.
// keepGoing, when set, is called now and then with the comparisons done and the total; when it
// returns false the work stops and the result is std::nullopt. Every path gives the same order;
// the one given must run on this processor (sortPathRuns).
std::optional<std::vector<int>>
exchangeSortOrder(const std::vector<std::string_view>& texts,
                  const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing = {},
                  SortPath path = fastestSortPath());

// The column's texts of the entry rows 1..rowCount-1, as exchangeSortOrder takes them: views
// into the grid's cells, valid while the grid does not change.
std::vector<std::string_view> sortColumnTexts(const Grid& grid, int column);

// Moves the entry rows into the order exchangeSortOrder gave, in one grid write. An order in
// which no entry moves writes nothing, as the step-by-step sort would.
void applySortOrder(Grid& grid, const std::vector<int>& order);

// Sorts the entry rows 1..rowCount-1 by the column's texts, moving both cells of each row, in
// one grid write. Row 0 is neither read nor written; with one entry row or none nothing happens.
// The current cell keeps its column and row. keepGoing is as for exchangeSortOrder; when it
// stops the sort, the grid is left untouched and the result is false.
bool sortRows(Grid& grid, int column,
              const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing = {},
              SortPath path = fastestSortPath());

} // namespace havenlist
