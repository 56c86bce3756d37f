#pragma once

#include "collection/Grid.h"

#include <string>
#include <string_view>

namespace havenlist {

// The column search: the first entry row, from row 1 down, whose cell in the column holds the
// text as a contiguous run of equal bytes. Case and blanks count; an empty cell and a cell
// shorter than the text never match. -1 when no row matches (also with no entry row).
int findFirstRow(const Grid& grid, int column, std::string_view text);

// The column's name in the search's texts: "Web" or "Remark".
std::string sectionName(int column);
// Shown when the search text is empty.
std::string forgottenTextMessage(int column);
// Shown when no row matches; the text goes in exactly as typed.
std::string notFoundMessage(std::string_view text, int column);

} // namespace havenlist
