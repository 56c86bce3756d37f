#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace havenlist {
class Grid;
}

namespace havenlist::bookmarks {

// Where a writer's bytes go, in order.
using ByteSink = std::function<void(std::string_view)>;

enum class ExportFormat { NetscapeHtml, Xbel };

struct ExportSummary {
    int written = 0;
    int skipped = 0; // entries without an address
};

// The entries an export carries: rows 1..webCount with a non-empty address, in order, their
// texts as exportedText() gives them (UTF-8, no control characters but tab and line feed).
ExportSummary forEachExported(
    const Grid& grid, int webCount,
    const std::function<void(const std::string& address, const std::string& title)>& each);

// Writes the entries as a bookmark file with the program's safe save; throws IoError.
ExportSummary exportBookmarks(const std::string& path, const Grid& grid, int webCount,
                              ExportFormat format);

} // namespace havenlist::bookmarks
