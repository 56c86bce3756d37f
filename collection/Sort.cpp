/*
 * Sorts grid rows by working on integers apart from the grid. sortRows takes the column's texts as
 * views, exchangeSortOrder ranks them, runs the exchange passes on the key and block end words and
 * turns the final keys into an order, and applySortOrder moves the rows. Until that last step the
 * grid is only read, so a stopped sort has nothing to undo.
 */
#include "collection/Sort.h"

#include "collection/SortPasses.h"
#include "collection/SortRanks.h"

namespace havenlist {

std::optional<std::vector<int>>
exchangeSortOrder(const std::vector<std::string_view>& texts,
                  const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing,
                  SortPath path)
{
    const std::size_t n = texts.size();
    const SortRanks ranks = rankTexts(texts);
    // Keys and block ends are below n, which an int row count keeps below INT32_MAX.
    std::vector<std::int32_t> key(n + kSortWordsPadding);
    std::vector<std::int32_t> blockEnd(n + kSortWordsPadding);
    for (std::size_t i = 0; i < n; ++i) {
        key[i] = static_cast<std::int32_t>(ranks.key[i]);
        blockEnd[i] = static_cast<std::int32_t>(ranks.blockEnd[i]);
    }
    const SortWords words{key.data(), blockEnd.data(), n};

    const auto count = static_cast<std::int64_t>(n);
    // Row b meets the n-1-b rows below it: 4 entries make 3 + 2 + 1 = 6 comparisons.
    const std::int64_t total = count * (count - 1) / 2;
    std::int64_t done = 0;
    for (std::size_t b = 0; b + 1 < n;) {
        if (keepGoing && !keepGoing(done, total))
            return std::nullopt;
        const std::size_t passes = runExchangePasses(words, b, path);
        // One call may finish several passes, each one comparison shorter than the last: n = 5 and
        // b = 0 with two passes adds 4 + 3.
        for (std::size_t p = 0; p < passes; ++p)
            done += count - 1 - static_cast<std::int64_t>(b + p);
        b += passes;
    }
    if (keepGoing && !keepGoing(total, total))
        return std::nullopt;

    std::vector<int> order(n);
    // The key now at place i still names its text, and byKey turns it back into that text's index.
    for (std::size_t i = 0; i < n; ++i)
        order[i] = ranks.byKey[static_cast<std::size_t>(key[i])];
    return order;
}

std::vector<std::string_view> sortColumnTexts(const Grid& grid, int column)
{
    const int rows = grid.rowCount();
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(rows > 1 ? rows - 1 : 0));
    for (int r = 1; r < rows; ++r)
        texts.push_back(grid.cell(column, r));
    return texts;
}

void applySortOrder(Grid& grid, const std::vector<int>& order)
{
    // The first entry out of place is enough to write the whole order.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (order[static_cast<std::size_t>(i)] != i) {
            grid.permuteRows(1, order);
            return;
        }
    }
}

bool sortRows(Grid& grid, int column,
              const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing,
              SortPath path)
{
    if (grid.rowCount() - 2 <= 0)
        return true;
    const std::optional<std::vector<int>> order =
        exchangeSortOrder(sortColumnTexts(grid, column), keepGoing, path);
    if (!order)
        return false;
    applySortOrder(grid, *order);
    return true;
}

} // namespace havenlist
