#pragma once

#include <string_view>
#include <vector>

namespace havenlist {

class CellTable;

inline constexpr int kWebColumn = 0;
inline constexpr int kRemarkColumn = 1;
inline constexpr int kColumnCount = 2;

// The grid of text cells the collection lives in: two columns, a row count, fixed rows at the
// top and exactly one current cell. Cells hold bytes, stored unchanged; a cell never written
// reads as empty. Everything the program does to the collection goes through these operations.
class Grid {
public:
    virtual ~Grid() = default;

    // Valid until the grid changes next.
    virtual std::string_view cell(int col, int row) const = 0;
    // Stores the text unchanged; a write by the program never counts as a user's edit.
    virtual void setCell(int col, int row, std::string_view text) = 0;

    virtual int rowCount() const = 0;
    // A count below 1 is taken as 1. When the new count is not above the fixed rows, the fixed
    // rows drop to the count minus 1; a larger count does not bring them back. Added rows start
    // empty; removed rows take their texts with them; a current cell in a removed row moves to
    // the new last row.
    virtual void setRowCount(int count) = 0;
    virtual int fixedRows() const = 0;
    int colCount() const { return kColumnCount; }

    virtual int currentCol() const = 0;
    virtual int currentRow() const = 0;
    // Moves the current cell and scrolls it into view; the present value changes nothing.
    virtual void setCurrentCol(int col) = 0;
    virtual void setCurrentRow(int row) = 0;
    // The selection is the current cell alone.
    int selectionTop() const { return currentRow(); }

    // Bulk forms of what the cell and row-count operations do one step at a time. The defaults
    // are those steps; a grid that can do better overrides them with the same outcome.

    // Moves every row below `row` up by one and drops the last row (both cells of each row).
    virtual void removeRowShifting(int row);
    // Rows first..first+order.size()-1 take the texts of rows first+order[i].
    virtual void permuteRows(int first, const std::vector<int>& order);
    // Row count becomes entries.rowCount() + 1 (by the row-count rule); entry rows 1.. take the
    // table's rows. Row 0 keeps its texts.
    virtual void replaceEntryRows(CellTable&& entries);
};

} // namespace havenlist
