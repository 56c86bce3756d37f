#pragma once

#include "bookmarks/Bookmark.h"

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

std::string fixture(const std::string& name);
std::string readAll(const std::string& path);
void writeAll(const std::string& path, const std::string& bytes);

// A fresh folder for one test's files, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A browser-shaped HTML export of `links` links in folders of `perFolder`, as Firefox writes
// it; link i has the address https://site<i>.example.com/page/<i> and the title "Page <i>".
std::string generatedHtml(int links, int perFolder);

} // namespace havenlist::test
