#pragma once

#include "bookmarks/BinaryPlistCheck.h"
#include "bookmarks/Bookmark.h"

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// Reads Safari's Bookmarks.plist, binary ("bplist00", as Safari keeps it) or XML (as plutil
// converts it): a tree of dictionaries, each with a WebBookmarkType. A WebBookmarkTypeList is a
// folder (its Title, its Children); a WebBookmarkTypeLeaf a link (its URLString, the title in
// its URIDictionary); the Reading List is the folder "com.apple.ReadingList", read like any
// other; proxies (History) hold no links and are passed over. The built-in folders are named as
// Safari shows them ("Favorites", "Bookmarks Menu", "Reading List").
//
// Nesting is held to `bounds.maxDepth` in both forms. The binary form is read where its objects
// lie (BinaryPlistLayout), after checkBinaryPlist; the XML form by libxml2's SAX2 parser
// (parseXmlEvents), without recursion, entities or anything outside the file. Throws
// NotBookmarkFile for a property list that is not Safari's bookmarks, DamagedBookmarkFile for one
// that cannot be read to its end or passes a bound.
BookmarkList readSafariPlist(std::string_view bytes, const PlistBounds& bounds = {});
BookmarkList readSafariBinaryPlist(std::string_view bytes, const PlistBounds& bounds = {});
// A binary file of 1 MB or more is walked in two parts at once, the second from the folder or
// link whose objects lie about halfway through the file; this reads with the second part from
// the one at `at` (SIZE_MAX: in one part), for a test to try every place.
BookmarkList readSafariBinaryPlistInParts(std::string_view bytes, std::size_t at,
                                          const PlistBounds& bounds = {});
BookmarkList readSafariXmlPlist(std::string_view bytes, const PlistBounds& bounds = {});

// What every form shares: the names of a node's type and fields, and a folder's shown name.
namespace safari {
constexpr std::string_view kType = "WebBookmarkType";
constexpr std::string_view kList = "WebBookmarkTypeList";
constexpr std::string_view kLeaf = "WebBookmarkTypeLeaf";
constexpr std::string_view kChildren = "Children";
constexpr std::string_view kTitle = "Title";
constexpr std::string_view kAddress = "URLString";
constexpr std::string_view kUriDictionary = "URIDictionary";
constexpr std::string_view kUriTitle = "title";
constexpr std::string_view kFileVersion = "WebBookmarkFileVersion";
std::string folderName(std::string_view title);
} // namespace safari

} // namespace havenlist::bookmarks
