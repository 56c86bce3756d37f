/*
 * Keeps row 0 apart from the entry table, so grid row r is table row r - 1. Changes to the number
 * of rows are announced to the observer, if one is set, before and after the table changes;
 * changed texts are reported once, afterwards. The current cell is corrected last, when the
 * observer already knows the new shape.
 */
#include "collection/MemoryGrid.h"

#include "collection/GridObserver.h"

#include <algorithm>

namespace havenlist {

MemoryGrid::MemoryGrid() : entries_(1) {}

std::string_view MemoryGrid::cell(int col, int row) const
{
    if (col < 0 || col >= kColumnCount || row < 0 || row >= rowCount())
        return {};
    return row == 0 ? std::string_view(row0_[col]) : entries_.cell(col, row - 1);
}

void MemoryGrid::setCell(int col, int row, std::string_view text)
{
    // A write outside the grid is dropped and not reported.
    if (col < 0 || col >= kColumnCount || row < 0 || row >= rowCount())
        return;
    if (row == 0)
        row0_[col].assign(text);
    else
        entries_.setCell(col, row - 1, text);
    if (observer_)
        observer_->cellsChanged(row, row);
}

void MemoryGrid::setRowCount(int count)
{
    count = std::max(count, 1);
    if (count == rowCount())
        return;
    applyRowCount(count);
}

void MemoryGrid::applyRowCount(int count)
{
    const int old = rowCount();
    // With one fixed row, a count of 1 lands here: fixedRows_ becomes 0 and the table empties.
    if (count <= fixedRows_) {
        // The title row stops being fixed: the view's whole layout changes.
        if (observer_)
            observer_->aboutToReset();
        fixedRows_ = count - 1;
        entries_.resize(count - 1);
        if (observer_)
            observer_->reset();
    } else if (count > old) {
        // Growing from 2 rows to 5 announces rows 2 to 4.
        if (observer_)
            observer_->rowsAboutToBeInserted(old, count - 1);
        entries_.resize(count - 1);
        if (observer_)
            observer_->rowsInserted();
    } else {
        if (observer_)
            observer_->rowsAboutToBeRemoved(count, old - 1);
        entries_.resize(count - 1);
        if (observer_)
            observer_->rowsRemoved();
    }
    if (row_ > count - 1)
        moveCurrent(col_, count - 1);
}

void MemoryGrid::setCurrentCol(int col)
{
    if (col != col_)
        moveCurrent(col, row_);
}

void MemoryGrid::setCurrentRow(int row)
{
    if (row != row_)
        moveCurrent(col_, row);
}

void MemoryGrid::setCurrentCell(int col, int row)
{
    if (col != col_ || row != row_)
        moveCurrent(col, row);
}

void MemoryGrid::fixTitleRow()
{
    // Without a row below the title, the current cell would have nowhere to go.
    if (fixedRows_ > 0 || rowCount() < 2)
        return;
    if (observer_)
        observer_->aboutToReset();
    fixedRows_ = 1;
    if (observer_)
        observer_->reset();
    if (row_ < fixedRows_)
        moveCurrent(col_, fixedRows_);
}

void MemoryGrid::moveCurrent(int col, int row)
{
    // Callers update the table and fixedRows_ first: the row clamp needs fixedRows_ to be at most
    // rowCount() - 1.
    col_ = std::clamp(col, 0, kColumnCount - 1);
    // The current cell never lies in a fixed row.
    row_ = std::clamp(row, fixedRows_, rowCount() - 1);
    if (observer_)
        observer_->currentCellChanged(col_, row_);
}

void MemoryGrid::removeRowShifting(int row)
{
    const int last = rowCount() - 1;
    // Row 0 is not in the table, and removing the only row below the fixed ones must unfix the
    // title, so these cases take the step-by-step form, which ends in setRowCount.
    if (row < 1 || row > last || last <= fixedRows_) {
        Grid::removeRowShifting(row);
        return;
    }
    if (observer_)
        observer_->rowsAboutToBeRemoved(last, last);
    entries_.eraseRow(row - 1);
    // Told as the last row going and the shifted rows changing: removing row 2 of 5 reports row 4
    // removed, then rows 2 to 3 changed.
    if (observer_) {
        observer_->rowsRemoved();
        if (row <= last - 1)
            observer_->cellsChanged(row, last - 1);
    }
    if (row_ > last - 1)
        moveCurrent(col_, last - 1);
}

void MemoryGrid::permuteRows(int first, const std::vector<int>& order)
{
    if (order.empty())
        return;
    // A range that includes row 0 reaches outside the table, so it is moved cell by cell.
    if (first < 1) {
        Grid::permuteRows(first, order);
        return;
    }
    entries_.permuteRows(first - 1, order);
    if (observer_)
        observer_->cellsChanged(first, first + static_cast<int>(order.size()) - 1);
}

void MemoryGrid::replaceEntryRows(CellTable&& entries)
{
    // Read before entries is moved from; an empty table gives 1, which unfixes the title row
    // below.
    const int count = entries.rowCount() + 1;
    if (observer_)
        observer_->aboutToReset();
    if (count <= fixedRows_)
        fixedRows_ = count - 1;
    entries_ = std::move(entries);
    if (observer_)
        observer_->reset();
    if (row_ > count - 1)
        moveCurrent(col_, count - 1);
}

} // namespace havenlist
