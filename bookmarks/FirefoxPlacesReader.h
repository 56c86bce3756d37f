#pragma once

#include "bookmarks/Bookmark.h"

#include <string>

namespace havenlist::bookmarks {

// Reads the bookmarks of a Firefox profile's places.sqlite: the rows of moz_bookmarks of type 1
// joined to moz_places by fk, the title from moz_bookmarks (moz_places' when null), folder by
// folder as Firefox lists them (each folder's items by position), the tags folder and its copies
// of tagged links left out, and "place:" queries counted but not taken.
//
// The file is never written. A database that Firefox holds open (and locked) is read in its
// committed state: opened read-only and immutable as it stands or, when a write-ahead log beside
// it holds committed changes or a rollback journal holds an unfinished transaction, from a
// private copy of the side file's valid part and of the database as far as that state can
// reach (SqliteSideFiles.h), which SQLite brings to that state. Only stored values of real tables
// are read (no view, virtual table or computed column), none longer than kLongestPlacesValue.
// Throws NotBookmarkFile for a database without Firefox's tables, DamagedBookmarkFile when SQLite
// cannot read it to the end or a bound refuses it, IoError when the file cannot be opened.
BookmarkList readFirefoxPlaces(const std::string& path);

// The rows the reader takes: every link and folder with its parent, type, guid, title and
// address, folder by folder in Firefox's order.
constexpr const char* kPlacesItemsQuery =
    "SELECT b.id, b.parent, b.type, b.guid, COALESCE(b.title, p.title, ''), p.url "
    "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
    "WHERE b.type IN (1, 2) ORDER BY b.parent, b.position, b.id";

// The longest text a places database may hand over in one value (an address, a title): 4 MB,
// far past any real address (data: addresses included) and a bound on what a forged row makes.
constexpr int kLongestPlacesValue = 4 << 20;

} // namespace havenlist::bookmarks
