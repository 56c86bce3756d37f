#pragma once

#include "bookmarks/Bookmark.h"
#include "collection/support/TempDir.h"

#include <ostream>
#include <string>
#include <vector>

namespace havenlist::test {

// A link as a test compares it: address, title and folder path.
struct Link {
    std::string address;
    std::string title;
    std::string folder;
    friend bool operator==(const Link&, const Link&) = default;
};
std::ostream& operator<<(std::ostream& out, const Link& link);
using Links = std::vector<Link>;

Links linksOf(const bookmarks::BookmarkList& list);

// The bytes of a file under tests/bookmarks/data.
std::string fixture(const std::string& name);

// A browser-shaped HTML export of `links` links in folders of `perFolder`, as Firefox writes
// it; link i has the address https://site<i>.example.com/page/<i> and the title "Page <i>".
std::string generatedHtml(int links, int perFolder);

} // namespace havenlist::test
