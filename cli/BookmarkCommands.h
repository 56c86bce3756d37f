#pragma once

#include "collection/FileLock.h"

#include <ostream>
#include <string>
#include <vector>

namespace havenlist::cli {

struct ImportRequest {
    std::vector<std::string> sources;
    std::string output; // -o: a new collection
    std::string into;   // --into: a collection to add to
    bool folders = false;
};

// Reads every link of the sources (each recognised by its content) into a new collection, or
// adds to an existing one those whose address it does not hold yet. Says what it did on `err`.
// Refuses (nothing written) a source in no known format, one without links, one that cannot be
// read to its end, and an output that is one of the sources. --into holds the collection locked
// from its read to its save, so no other program's change in between is lost.
void importCommand(const ImportRequest& request, const LockWait& wait, std::ostream& err);

// Writes the collection's entries with an address as a Netscape HTML or XBEL bookmark file
// ("xbel", or by OUT's extension when `format` is empty). Says on `err` what it wrote and
// skipped.
void exportCommand(const std::string& file, const LockWait& wait, const std::string& output,
                   const std::string& format, std::ostream& err);

} // namespace havenlist::cli
