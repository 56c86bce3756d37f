#pragma once

#include "bookmarks/Bookmark.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads a Chromium-family "Bookmarks" file (Chrome, Chromium, Brave, Edge, Vivaldi, Opera):
// every node of type "url" under every root, address from "url", title from "name", in the
// order of the roots "bookmark_bar", "other", "synced" and then any other root by name. Each
// root's name is the first folder of its links. Throws NotBookmarkFile for JSON of another
// shape and DamagedBookmarkFile for JSON that does not parse.
BookmarkList readChromiumJson(std::string_view bytes);

} // namespace havenlist::bookmarks
