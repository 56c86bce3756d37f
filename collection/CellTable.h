#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace havenlist {

// Rows of two byte-string cells, held apart from any grid: what the collection reader fills
// before the grid takes it over in one step, and the storage behind the in-memory grid.
//
// A million entries must fit in little more than the file's own size, so the texts live in one
// store and each cell keeps only where its text lies there. A written text is appended and the
// old one left behind; the store is compacted when what is left behind outgrows what is used.
// Moving rows moves only those places, and they are kept in blocks, so that adding a row never
// moves them all and removing one moves only the rows on its shorter side.
class CellTable {
public:
    CellTable() = default;
    explicit CellTable(int rows) : cells_(static_cast<std::size_t>(rows) * 2) {}

    // A table without rows whose store starts as `text`, for appendRowAt: how the collection
    // reader hands over the file's bytes without copying them.
    static CellTable withText(std::string text);

    int rowCount() const { return static_cast<int>(cells_.size() / 2); }
    // Valid until the table changes next.
    std::string_view cell(int col, int row) const
    {
        const Span& s = cells_[index(col, row)];
        return {text_.data() + s.offset, s.length};
    }
    void setCell(int col, int row, std::string_view text);

    // Kept for the callers that know their size up front; the blocks need no room ahead.
    void reserve(int) {}
    void resize(int rows);
    void appendRow(std::string_view web, std::string_view remark);
    // Adds the other table's rows after these.
    void appendRows(const CellTable& other);
    // The same, taking the other table's store a piece at a time and giving each piece's memory
    // back once copied, so that no text is held twice whole: two tables of a few hundred
    // megabytes join in little more than they take. `other` is left empty.
    void appendRows(CellTable&& other);
    // Adds a row whose texts already lie in the store at the given places.
    void appendRowAt(std::size_t webOffset, std::size_t webLength, std::size_t remarkOffset,
                     std::size_t remarkLength);
    // Moves every row after `row` up by one and drops the last.
    void eraseRow(int row);
    void swapRows(int a, int b);
    // Rows first.. take the texts of rows first+order[i].
    void permuteRows(int first, const std::vector<int>& order);

    friend bool operator==(const CellTable& a, const CellTable& b);

private:
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * 2 + col; }
    Span store(std::string_view text);
    void leaveBehind(const Span& s);
    // The other table's cells after these, its texts now lying in this store from `base`.
    void appendCellsOf(const CellTable& other, std::size_t base);
    void compactIfWasteful();

    std::deque<Span> cells_;
    std::string text_;
    std::size_t unused_ = 0; // bytes of text_ no cell points to
};

} // namespace havenlist
