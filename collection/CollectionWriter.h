#pragma once

#include "collection/FileStamp.h"
#include "collection/SafeSaveFile.h"

#include <optional>
#include <string>

namespace havenlist {

class Grid;

// Writes the collection file (refused as refuseOversized() says): the signature line, `webCount` in
// decimal, then the web and the remark cell of grid rows 1..webCount, every line ended by CR LF.
// The previous file stays as it was when the save fails. Throws IoError, and FileChanged when
// options.expected says so. Returns the version written (none for a device or a pipe).
std::optional<FileStamp> writeCollection(const std::string& path, const Grid& grid, int webCount,
                                         const SaveOptions& options = {});
// More entries than a collection file holds (kMaxEntryCount, what the reader opens) throw
// TooManyEntries naming `path`; every save checks this before it writes anything.
void refuseOversized(const std::string& path, int webCount);
// The same into a save already begun, such as one under a lock held since the file was read.
void writeCollection(SafeSaveFile& file, const Grid& grid, int webCount);

} // namespace havenlist
