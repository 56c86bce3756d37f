#pragma once

#include "bookmarks/BookmarkExport.h"

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// Text safe inside an HTML attribute value or element: markup characters, quotes, tabs and
// line breaks become character references.
std::string escapeHtml(std::string_view text);

// The Netscape bookmark file (UTF-8) of the exported entries: one flat list of links, the web
// addresses as addresses and the remarks as titles.
ExportSummary writeNetscapeHtml(const Grid& grid, int webCount, const ByteSink& sink);

} // namespace havenlist::bookmarks
