#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/SourceInput.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads the JSON exports of bookmark services that are one array of link objects, one object a
// link (Pinboard and Delicious: "href" and "description"; many others: "url" and "title"):
// - the address: the first of "url", "href", "uri" that the object has as a string;
// - the title: the first of "title", "description", "name";
// - the folder: "folder", when it is a string.
// Other fields ("extended", "tags", "time", nested objects) are passed over, and so are array
// items that are not objects.
//
// Read as it streams in by RapidJSON's event reader, without recursion. Throws NotBookmarkFile
// when the file is not a JSON array, DamagedBookmarkFile when it does not parse to its end.
BookmarkList readLinkListJson(const SourceInput& input);

// Whether the head of a JSON file shows such an array: its first item an object with one of the
// address fields above as a string.
bool looksLikeLinkListJson(std::string_view head);

} // namespace havenlist::bookmarks
