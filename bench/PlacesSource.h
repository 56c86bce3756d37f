#pragma once

#include "collection/CellTable.h"

#include <string>

namespace havenlist {

// Firefox's places.sqlite at `path` (made anew) holding the links, with the browser's tables and
// built-in folders, the links in folders of `perFolder` in the bookmarks menu (folder k named
// folderName(k)). Returns false when it cannot be written.
bool writeFirefoxPlaces(const std::string& path, const CellTable& links, int perFolder);

} // namespace havenlist
