#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace havenlist::cli {

struct BookmarkLink {
    std::string address;
    std::string title;
};

// Every link of a browser's bookmark file ("NETSCAPE-Bookmark-file-1" HTML) in document order,
// folders flattened: the link's address and its text, entities decoded, in UTF-8. CR and SUB,
// which a collection file cannot carry, become blanks.
std::vector<BookmarkLink> parseBookmarks(std::string_view html);
// Reads the file and parses it; a file failure throws IoError.
std::vector<BookmarkLink> readBookmarkFile(const std::string& path);

} // namespace havenlist::cli
