#pragma once

#include "bookmarks/Bookmark.h"

#include <string>

namespace havenlist::bookmarks {

// Reads the bookmarks of a Firefox profile's places.sqlite: the rows of moz_bookmarks of type 1
// joined to moz_places by fk, the title from moz_bookmarks (moz_places' when null), folder by
// folder as Firefox lists them (each folder's items by position), the tags folder and its copies
// of tagged links left out, and "place:" queries counted but not taken.
//
// The file is never written. A database that Firefox holds open (and locked) is read as it
// stands: opened read-only and immutable, or, when a write-ahead log beside it still holds the
// latest changes, from a private copy of both. Throws NotBookmarkFile for a database without
// Firefox's tables, DamagedBookmarkFile when SQLite cannot read it to the end, IoError when the
// file cannot be opened.
BookmarkList readFirefoxPlaces(const std::string& path);

} // namespace havenlist::bookmarks
