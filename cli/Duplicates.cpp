/*
 * Groups entry numbers by web address in one pass, then keeps the groups of two or more.
 */
#include "cli/Duplicates.h"

#include "collection/Grid.h"

#include <string_view>
#include <unordered_map>

namespace havenlist::cli {

std::vector<DuplicateAddress> findDuplicates(const Grid& grid, int webCount)
{
    // The keys are views of the grid's cells, so the grid must not change while this runs.
    std::unordered_map<std::string_view, std::vector<int>> rowsOf;
    std::vector<std::string_view> firstSeen;
    for (int row = 1; row <= webCount; ++row) {
        const std::string_view web = grid.cell(kWebColumn, row);
        if (web.empty())
            continue;
        auto& rows = rowsOf[web];
        if (rows.empty())
            firstSeen.push_back(web);
        rows.push_back(row);
    }
    std::vector<DuplicateAddress> result;
    // The map has no order of its own; firstSeen supplies it. Addresses a, b, b, a, c give a with
    // 1 and 4, then b with 2 and 3.
    for (const std::string_view web : firstSeen) {
        auto& rows = rowsOf[web];
        if (rows.size() > 1)
            result.push_back({std::string(web), std::move(rows)});
    }
    return result;
}

} // namespace havenlist::cli
