#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace havenlist {

// Rows of two byte-string cells, held apart from any grid: what the collection reader fills
// before the grid takes it over in one step, and the storage behind the in-memory grid.
class CellTable {
public:
    CellTable() = default;
    explicit CellTable(int rows) : cells_(static_cast<std::size_t>(rows) * 2) {}

    int rowCount() const { return static_cast<int>(cells_.size() / 2); }
    std::string_view cell(int col, int row) const { return cells_[index(col, row)]; }
    void setCell(int col, int row, std::string_view text) { cells_[index(col, row)].assign(text); }
    void setCell(int col, int row, std::string&& text) { cells_[index(col, row)] = std::move(text); }

    void reserve(int rows) { cells_.reserve(static_cast<std::size_t>(rows) * 2); }
    void resize(int rows) { cells_.resize(static_cast<std::size_t>(rows) * 2); }
    void appendRow(std::string web, std::string remark)
    {
        cells_.push_back(std::move(web));
        cells_.push_back(std::move(remark));
    }
    // Moves every row after `row` up by one and drops the last.
    void eraseRow(int row);
    void swapRows(int a, int b);
    // Rows first.. take the texts of rows first+order[i].
    void permuteRows(int first, const std::vector<int>& order);

    friend bool operator==(const CellTable&, const CellTable&) = default;

private:
    std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * 2 + col; }
    std::vector<std::string> cells_;
};

} // namespace havenlist
