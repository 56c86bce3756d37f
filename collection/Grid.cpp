/*
 * Default bulk operations built only from the virtual cell and row-count calls, so any grid that
 * implements those can use them.
 */
#include "collection/Grid.h"

#include "collection/CellTable.h"

#include <string>

namespace havenlist {

void Grid::removeRowShifting(int row)
{
    const int rows = rowCount();
    // With 5 rows and row 2, rows 3 and 4 move up to 2 and 3.
    for (int k = row; k <= rows - 2; ++k) {
        for (int col = 0; col < kColumnCount; ++col)
            setCell(col, k, std::string(cell(col, k + 1)));
    }
    setCell(kWebColumn, rows - 1, {});
    setCell(kRemarkColumn, rows - 1, {});
    setRowCount(rows - 1);
}

void Grid::permuteRows(int first, const std::vector<int>& order)
{
    // Every text is read before the first write, since source and target rows overlap.
    CellTable copy(static_cast<int>(order.size()));
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        for (int col = 0; col < kColumnCount; ++col)
            copy.setCell(col, i, cell(col, first + order[i]));
    }
    for (int i = 0; i < copy.rowCount(); ++i) {
        for (int col = 0; col < kColumnCount; ++col)
            setCell(col, first + i, copy.cell(col, i));
    }
}

void Grid::replaceEntryRows(CellTable&& entries)
{
    // Sized first, so that each row written below exists.
    setRowCount(entries.rowCount() + 1);
    for (int r = 0; r < entries.rowCount(); ++r) {
        for (int col = 0; col < kColumnCount; ++col)
            setCell(col, r + 1, entries.cell(col, r));
    }
}

} // namespace havenlist
