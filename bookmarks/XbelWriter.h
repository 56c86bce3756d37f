#pragma once

#include "bookmarks/BookmarkExport.h"

namespace havenlist::bookmarks {

// The XBEL file (UTF-8) of the exported entries: one <bookmark> per entry, the remark as its
// <title>. Written by libxml2's text writer, which escapes what XML needs.
ExportSummary writeXbel(const Grid& grid, int webCount, const ByteSink& sink);

} // namespace havenlist::bookmarks
