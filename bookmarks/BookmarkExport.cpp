/*
 * Exports the rows of a grid that have an address: forEachExported picks and converts them, and
 * exportBookmarks has the writer for the chosen format send its bytes to a file.
 */
#include "bookmarks/BookmarkExport.h"

#include "bookmarks/NetscapeHtmlWriter.h"
#include "bookmarks/TextEncoding.h"
#include "bookmarks/XbelWriter.h"
#include "collection/Grid.h"
#include "collection/SafeSaveFile.h"

namespace havenlist::bookmarks {

ExportSummary
forEachExported(const Grid& grid, int webCount,
                const std::function<void(const std::string&, const std::string&)>& each)
{
    ExportSummary summary;
    for (int row = 1; row <= webCount; ++row) {
        const std::string_view web = grid.cell(kWebColumn, row);
        if (web.empty()) {
            // An entry without an address is counted and its title dropped, so written and skipped
            // add up to the rows visited.
            ++summary.skipped;
            continue;
        }
        const std::string address = exportedText(web);
        each(address, exportedText(grid.cell(kRemarkColumn, row)));
        ++summary.written;
    }
    return summary;
}

ExportSummary exportBookmarks(const std::string& path, const Grid& grid, int webCount,
                              ExportFormat format)
{
    SafeSaveFile file(path);
    const ByteSink sink = [&file](std::string_view bytes) { file.write(bytes); };
    const ExportSummary summary = format == ExportFormat::Xbel
                                      ? writeXbel(grid, webCount, sink)
                                      : writeNetscapeHtml(grid, webCount, sink);
    // Reached only once the writer has returned; an exception from it leaves the save uncommitted.
    file.commit();
    return summary;
}

} // namespace havenlist::bookmarks
