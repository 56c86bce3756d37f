#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/SourceInput.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads a Chromium-family "Bookmarks" file (Chrome, Chromium, Brave, Edge, Vivaldi, Opera):
// every node of type "url" under every root ("bookmark_bar", "other", "synced" and any other the
// file holds), address from "url", title from "name", in the file's order. Each root's name is
// the first folder of its links.
//
// RapidJSON's event reader reads the file in one pass without building a document and without
// recursion (its iterative mode), so a file of a million links or of any depth reads in
// little more memory than its links. Text that is not UTF-8 is read by the rule of
// TextEncoding.h. Throws NotBookmarkFile for JSON of another shape, DamagedBookmarkFile for
// JSON that does not parse to its end.
BookmarkList readChromiumJson(std::string_view bytes);

// The same for a file read as it goes: `head` first, then what `more` gives (0 at the end), so
// that a file of hundreds of megabytes is never held whole. `size` is the file's size if known.
BookmarkList readChromiumJson(std::string_view head, const ReadMore& more, std::size_t size);

} // namespace havenlist::bookmarks
