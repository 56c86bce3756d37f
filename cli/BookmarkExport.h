#pragma once

#include <string>
#include <string_view>

namespace havenlist {
class Grid;
}

namespace havenlist::cli {

// Text safe inside an HTML attribute value or element: markup characters, quotes and line
// breaks become character references.
std::string escapeHtml(std::string_view text);
// The bookmark file of entries 1..webCount: one flat list of links, the web addresses as
// addresses and the remarks as titles.
std::string bookmarkHtml(const Grid& grid, int webCount);
// Writes it with the program's safe save; throws IoError.
void writeBookmarkFile(const std::string& path, const Grid& grid, int webCount);

} // namespace havenlist::cli
