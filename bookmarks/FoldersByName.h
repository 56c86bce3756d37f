#pragma once

#include "bookmarks/Bookmark.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace havenlist::bookmarks {

// The top-level folders of a source that names each link's folder in a field of its own (a
// CSV column, a JSON field): one folder per name, made when the name first comes.
class FoldersByName {
public:
    explicit FoldersByName(BookmarkCollector& collector) : collector_(collector) {}

    // The folder of that name (the top level for an empty one).
    std::size_t operator()(std::string_view name);

private:
    BookmarkCollector& collector_;
    std::unordered_map<std::string, std::size_t> folders_;
};

} // namespace havenlist::bookmarks
