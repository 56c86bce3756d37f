#include "collection/CellTable.h"

#include <utility>

namespace havenlist {

void CellTable::eraseRow(int row)
{
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(0, row));
    cells_.erase(first, first + 2);
}

void CellTable::swapRows(int a, int b)
{
    std::swap(cells_[index(0, a)], cells_[index(0, b)]);
    std::swap(cells_[index(1, a)], cells_[index(1, b)]);
}

void CellTable::permuteRows(int first, const std::vector<int>& order)
{
    std::vector<std::string> moved;
    moved.reserve(order.size() * 2);
    for (int from : order) {
        moved.push_back(std::move(cells_[index(0, first + from)]));
        moved.push_back(std::move(cells_[index(1, first + from)]));
    }
    std::move(moved.begin(), moved.end(), cells_.begin() + static_cast<std::ptrdiff_t>(index(0, first)));
}

} // namespace havenlist
