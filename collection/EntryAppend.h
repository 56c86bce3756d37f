#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace havenlist {

class Grid;
class MemoryGrid;

// One entry as text from outside the program gives it: a dropped link, hvl add's arguments, a
// bookmark.
struct EntryText {
    std::string_view web;
    std::string_view remark;
};

// A collection as New leaves it: one entry, both cells empty.
bool isNewCollection(const Grid& grid, std::int32_t webCount);

// Add Web: one more entry at the end, both cells empty.
void addEmptyEntry(MemoryGrid& grid, std::int32_t& webCount);

// Appends `count` entries at the end, `entry(i)` giving the i-th (its views are used before the
// next call). CR and SUB, which a collection file cannot carry, become blanks; a new
// collection's single empty entry takes the first instead of staying empty above them. The rows
// are made in one go. More entries than the grid can number throw TooManyEntries, nothing
// changed.
void appendEntries(MemoryGrid& grid, std::int32_t& webCount, std::size_t count,
                   const std::function<EntryText(std::size_t)>& entry);

} // namespace havenlist
