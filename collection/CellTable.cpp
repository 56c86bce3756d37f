#include "collection/CellTable.h"

#include "collection/MemoryAdvice.h"

#include <algorithm>
#include <utility>

namespace havenlist {
namespace {

// Below this much left-behind text a compaction is not worth its copy.
constexpr std::size_t kCompactFloor = 1 << 20;

// Appends `from` to `to` a piece at a time, giving back the memory of each piece of `from` once
// it is copied.
void moveInPieces(std::string& to, std::string& from)
{
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    for (std::size_t at = 0; at < from.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, from.size() - at);
        to.append(from, at, n);
        releasePages(from.data() + at, n);
    }
}

} // namespace

CellTable CellTable::withText(std::string text)
{
    CellTable table;
    table.unused_ = text.size();
    table.text_ = std::move(text);
    return table;
}

CellTable::Span CellTable::store(std::string_view text)
{
    if (text.empty())
        return {};
    const Span s{text_.size(), text.size()};
    const char* base = text_.data();
    if (text.data() >= base && text.data() < base + text_.size()) {
        // The text is a cell of this table: its place survives the store growing, its address
        // may not.
        const auto from = static_cast<std::size_t>(text.data() - base);
        text_.append(text_, from, text.size());
    } else {
        text_.append(text);
    }
    return s;
}

void CellTable::leaveBehind(const Span& s)
{
    unused_ += s.length;
}

void CellTable::setCell(int col, int row, std::string_view text)
{
    Span& s = cells_[index(col, row)];
    leaveBehind(s);
    s = store(text);
    compactIfWasteful();
}

void CellTable::resize(int rows)
{
    const std::size_t count = static_cast<std::size_t>(rows) * 2;
    for (std::size_t i = count; i < cells_.size(); ++i)
        leaveBehind(cells_[i]);
    cells_.resize(count);
    compactIfWasteful();
}

void CellTable::appendRow(std::string_view web, std::string_view remark)
{
    const Span w = store(web);
    const Span r = store(remark);
    cells_.push_back(w);
    cells_.push_back(r);
}

void CellTable::appendRows(const CellTable& other)
{
    // The other table's store in one piece, each place moved by where it now starts.
    const std::size_t base = text_.size();
    text_.append(other.text_);
    appendCellsOf(other, base);
}

void CellTable::appendRows(CellTable&& other)
{
    const std::size_t base = text_.size();
    if (text_.capacity() < base + other.text_.size()) {
        // The joined store is made at its full size once, this one's texts moved into it as
        // the other's are, instead of growing and copying this one whole while the other is held.
        std::string joined;
        joined.reserve(base + other.text_.size());
        adviseHugePages(joined.data(), joined.capacity());
        moveInPieces(joined, text_);
        text_ = std::move(joined);
    }
    moveInPieces(text_, other.text_);
    appendCellsOf(other, base);
    other = CellTable();
}

void CellTable::appendCellsOf(const CellTable& other, std::size_t base)
{
    unused_ += other.unused_;
    for (const Span& s : other.cells_)
        cells_.push_back(s.length ? Span{s.offset + base, s.length} : Span{});
}

void CellTable::appendRowAt(std::size_t webOffset, std::size_t webLength, std::size_t remarkOffset,
                            std::size_t remarkLength)
{
    cells_.push_back({webOffset, webLength});
    cells_.push_back({remarkOffset, remarkLength});
    unused_ -= webLength + remarkLength;
}

void CellTable::eraseRow(int row)
{
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(0, row));
    leaveBehind(first[0]);
    leaveBehind(first[1]);
    cells_.erase(first, first + 2);
    compactIfWasteful();
}

void CellTable::swapRows(int a, int b)
{
    std::swap(cells_[index(0, a)], cells_[index(0, b)]);
    std::swap(cells_[index(1, a)], cells_[index(1, b)]);
}

void CellTable::permuteRows(int first, const std::vector<int>& order)
{
    std::vector<Span> moved;
    moved.reserve(order.size() * 2);
    for (int from : order) {
        moved.push_back(cells_[index(0, first + from)]);
        moved.push_back(cells_[index(1, first + from)]);
    }
    std::copy(moved.begin(), moved.end(),
              cells_.begin() + static_cast<std::ptrdiff_t>(index(0, first)));
}

void CellTable::compactIfWasteful()
{
    const std::size_t used = text_.size() - unused_;
    if (unused_ < kCompactFloor || unused_ < used)
        return;
    std::string kept;
    kept.reserve(used);
    for (Span& s : cells_) {
        const std::size_t from = s.offset;
        s.offset = s.length ? kept.size() : 0;
        kept.append(text_, from, s.length);
    }
    text_ = std::move(kept);
    unused_ = 0;
}

bool operator==(const CellTable& a, const CellTable& b)
{
    if (a.rowCount() != b.rowCount())
        return false;
    for (int row = 0; row < a.rowCount(); ++row) {
        for (int col = 0; col < 2; ++col) {
            if (a.cell(col, row) != b.cell(col, row))
                return false;
        }
    }
    return true;
}

} // namespace havenlist
