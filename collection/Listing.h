#pragma once

#include "collection/Grid.h"

#include <functional>
#include <string>
#include <string_view>

namespace havenlist {

// The printed listing's lines, without line ends.
inline constexpr std::string_view kListingHeader = "Haven List v.1.0";

// The row's web address, " // ", its remark; cells go in unchanged.
std::string entryLine(const Grid& grid, int row);

// The header, two lines of one blank, then the entry lines of rows 1..webCount once per copy
// (none when copies <= 0), one call of emit per line.
void writeListing(const Grid& grid, int webCount, int copies,
                  const std::function<void(std::string_view line)>& emit);
// The same with the count read afresh at the start of each copy: a printer lets other commands
// run between pages, and they may add or delete entries.
void writeListing(const Grid& grid, const std::function<int()>& webCount, int copies,
                  const std::function<void(std::string_view line)>& emit);

} // namespace havenlist
