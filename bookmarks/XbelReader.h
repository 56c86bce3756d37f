#pragma once

#include "bookmarks/Bookmark.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads an XBEL file: every <bookmark href> with its <title>, folders (<folder> with their
// <title>) flattened. libxml2's SAX2 parser reads it (parseXmlEvents) with entity expansion, DTD
// loading and network access off: an entity the file declares is never fetched or expanded, and a
// reference to one stays in the text as written ("&name;"). Throws NotBookmarkFile when the root
// element is not <xbel>, DamagedBookmarkFile on the first error that keeps the reader from the end.
BookmarkList readXbel(std::string_view bytes);

} // namespace havenlist::bookmarks
