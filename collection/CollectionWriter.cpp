/*
 * Saves grid rows as a collection file. The overload taking a path checks the count, begins the
 * save and passes it to the other one, which writes and commits without checking the count, so
 * whoever calls that one directly has to check first.
 */
#include "collection/CollectionWriter.h"

#include "collection/CollectionFormat.h"
#include "collection/Errors.h"
#include "collection/Grid.h"

namespace havenlist {

std::optional<FileStamp> writeCollection(const std::string& path, const Grid& grid, int webCount,
                                         const SaveOptions& options)
{
    refuseOversized(path, webCount);
    SafeSaveFile file(path, options);
    writeCollection(file, grid, webCount);
    return file.written();
}

void refuseOversized(const std::string& path, int webCount)
{
    if (webCount > kMaxEntryCount)
        throw Error(ErrorCode::TooManyEntries, path +
                                                   " not saved: a collection file holds at most " +
                                                   std::to_string(kMaxEntryCount) + " entries");
}

void writeCollection(SafeSaveFile& file, const Grid& grid, int webCount)
{
    auto line = [&file](std::string_view text) {
        file.write(text);
        file.write(kLineEnd);
    };
    line(kSignatureLine);
    line(std::to_string(webCount));
    // Row 0 is the title row, so the entries start at 1.
    for (int row = 1; row <= webCount; ++row) {
        line(grid.cell(kWebColumn, row));
        line(grid.cell(kRemarkColumn, row));
    }
    // Comes last, so an exception from a cell or a write leaves the save uncommitted.
    file.commit();
}

} // namespace havenlist
