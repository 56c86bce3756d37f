#pragma once

#include "bookmarks/Bookmark.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

enum class SourceFormat {
    Unknown,
    NetscapeHtml,
    ChromiumJson,
    FirefoxPlaces,
    FirefoxJson,
    FirefoxJsonLz4,
    SafariPlist,
    Xbel,
    LinkCsv,
    LinkListJson,
};

// The most of a file that is looked at to tell its format; a file that these bytes do not show
// to be a bookmark file is refused without reading further.
constexpr std::size_t kRecognitionBytes = 64 * 1024;

// Which format the file's first bytes show, whatever its name (only the first
// kRecognitionBytes of `head` are looked at):
// - by signature: SQLite's header (a Firefox places.sqlite), "mozLz40\0" (a compressed Firefox
//   backup), "bplist00" (Safari's Bookmarks.plist);
// - a JSON object with a top-level "roots" (a Chromium "Bookmarks" file) or Firefox's node
//   types (a Firefox backup); a JSON array whose first item is an object with an address field
//   (a bookmark service's export);
// - markup: the Netscape bookmark file's document type (or a Pocket export's title), an <xbel>
//   or <plist> document, or, without a document type, the Netscape file's folder list (<DL>
//   with <DT><A HREF=...> or <DT><H3>);
// - a CSV header line naming an address column.
// Text may start with a UTF-8 or UTF-16 byte-order mark.
SourceFormat recogniseSource(std::string_view head);

// Reads every link of the file by the reader its content calls for, or of the folder of
// Internet Shortcuts that `path` names. Throws NotBookmarkFile, DamagedBookmarkFile, or IoError
// when the file cannot be read.
BookmarkList readBookmarkSource(const std::string& path);
// The same for bytes in memory (a places.sqlite excepted, which is read from its file).
BookmarkList readBookmarkBytes(std::string_view bytes);

} // namespace havenlist::bookmarks
