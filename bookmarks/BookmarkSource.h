#pragma once

#include "bookmarks/Bookmark.h"

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

enum class SourceFormat { Unknown, NetscapeHtml, ChromiumJson, FirefoxPlaces, Xbel };

// Which format the file's first bytes show, whatever its name: SQLite's header (a Firefox
// places.sqlite), a JSON object (a Chromium "Bookmarks" file), the Netscape bookmark file's
// document type (or a Pocket export's title), or an XML document with an <xbel> root.
SourceFormat recogniseSource(std::string_view head);

// Reads every link of the file by the reader its content calls for. Throws NotBookmarkFile,
// DamagedBookmarkFile, or IoError when the file cannot be read.
BookmarkList readBookmarkSource(const std::string& path);
// The same for bytes in memory (a places.sqlite excepted, which is read from its file).
BookmarkList readBookmarkBytes(std::string_view bytes);

} // namespace havenlist::bookmarks
