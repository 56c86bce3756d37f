/*
 * Grows a collection in a MemoryGrid, keeping webCount one below the grid's row count, since row 0
 * holds the titles. Both ways of adding check the room first, then raise the count, make the rows,
 * fill the cells and fix the title row again.
 */
#include "collection/EntryAppend.h"

#include "collection/CellText.h"
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"

#include <limits>
#include <string>

namespace havenlist {
namespace {

void setStorableCell(MemoryGrid& grid, int col, int row, std::string_view text)
{
    // Text that needs no change goes straight through; only the rest pays for a copy to alter.
    if (!needsStoring(text)) {
        grid.setCell(col, row, text);
        return;
    }
    std::string storable(text);
    makeStorable(storable);
    grid.setCell(col, row, storable);
}

} // namespace

bool isNewCollection(const Grid& grid, std::int32_t webCount)
{
    return webCount == 1 && grid.rowCount() == 2 && grid.cell(kWebColumn, 1).empty() &&
           grid.cell(kRemarkColumn, 1).empty();
}

void addEmptyEntry(MemoryGrid& grid, std::int32_t& webCount)
{
    if (grid.rowCount() == std::numeric_limits<int>::max())
        throw Error(ErrorCode::TooManyEntries);
    ++webCount;
    grid.setRowCount(grid.rowCount() + 1);
    grid.setCell(kWebColumn, webCount, {});
    grid.setCell(kRemarkColumn, webCount, {});
    // A title row left ordinary by an empty collection is fixed again above the entries.
    grid.fixTitleRow();
}

void appendEntries(MemoryGrid& grid, std::int32_t& webCount, std::size_t count,
                   const std::function<EntryText(std::size_t)>& entry)
{
    if (count == 0)
        return;
    const std::size_t next = isNewCollection(grid, webCount) ? 1 : 0;
    // Cannot wrap below zero, as count is at least 1 here. Three entries into a new collection:
    // entry 0 fills row 1, adding is 2, and entries 1 and 2 go to rows 2 and 3.
    const std::size_t adding = count - next;
    // Checked before any cell is touched, so a refusal leaves grid and webCount as they were.
    if (adding > static_cast<std::size_t>(std::numeric_limits<int>::max() - grid.rowCount()))
        throw Error(ErrorCode::TooManyEntries);
    if (next == 1) {
        const EntryText first = entry(0);
        setStorableCell(grid, kWebColumn, 1, first.web);
        setStorableCell(grid, kRemarkColumn, 1, first.remark);
    }
    // Add Web's steps, the rows made in one go: count, rows, cells.
    const int firstRow = grid.rowCount();
    webCount += static_cast<int>(adding);
    grid.setRowCount(firstRow + static_cast<int>(adding));
    for (std::size_t i = 0; i < adding; ++i) {
        const EntryText text = entry(next + i);
        const int row = firstRow + static_cast<int>(i);
        setStorableCell(grid, kWebColumn, row, text.web);
        setStorableCell(grid, kRemarkColumn, row, text.remark);
    }
    grid.fixTitleRow();
}

} // namespace havenlist
