#pragma once

#include "collection/CellTable.h"
#include "collection/Grid.h"

#include <array>
#include <string>

namespace havenlist {

class GridObserver;

// The grid kept in memory, owning every rule of the grid operations. A view follows it through
// one GridObserver.
class MemoryGrid final : public Grid {
public:
    // Two rows (the fixed title row and one empty entry row), current cell at column 0, row 1.
    MemoryGrid();

    void setObserver(GridObserver* observer) { observer_ = observer; }

    std::string_view cell(int col, int row) const override;
    void setCell(int col, int row, std::string_view text) override;
    int rowCount() const override { return entries_.rowCount() + 1; }
    void setRowCount(int count) override;
    int fixedRows() const override { return fixedRows_; }
    int currentCol() const override { return col_; }
    int currentRow() const override { return row_; }
    void setCurrentCol(int col) override;
    void setCurrentRow(int row) override;

    void removeRowShifting(int row) override;
    void permuteRows(int first, const std::vector<int>& order) override;
    void replaceEntryRows(CellTable&& entries) override;

    // Moves the current cell to both coordinates at once: how the user moves it.
    void setCurrentCell(int col, int row);

    // Makes row 0 the fixed title row again once the grid has a row below it, after a row count
    // of 1 had left it an ordinary row; a current cell in row 0 moves to row 1.
    void fixTitleRow();

private:
    void applyRowCount(int count);
    void moveCurrent(int col, int row);

    std::array<std::string, 2> row0_;
    CellTable entries_; // rows 1 .. rowCount()-1
    int fixedRows_ = 1;
    int col_ = 0;
    int row_ = 1;
    GridObserver* observer_ = nullptr;
};

} // namespace havenlist
