#pragma once

#include "collection/CellTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace havenlist::bookmarks {

// Every link of one source in the source's own order, folders flattened. The texts (UTF-8) lie
// in a cell table as a collection holds them, column 0 the address and column 1 the title, so
// that a million links cost one store and can become a collection's entries without a copy.
struct BookmarkList {
    CellTable links;
    std::vector<std::size_t> folderOf; // each link's folder, an index into `folders`
    // The folder tree: index 0 is the top level. A folder keeps only its own name, so that a
    // file nested ten thousand folders deep costs no more than a flat one.
    struct Folder {
        std::size_t parent = 0;
        std::string name;
    };
    std::vector<Folder> folders{Folder{}};
    // Saved searches ("place:" queries) of Firefox, which are no addresses and are left out.
    std::size_t savedSearches = 0;

    // Makes room for about `bytes` of text ahead, so that a large file's texts are not moved
    // again and again as the store grows. Only while the list is empty.
    void reserveText(std::size_t bytes);

    std::size_t size() const { return folderOf.size(); }
    bool empty() const { return folderOf.empty(); }
    std::string_view address(std::size_t i) const { return links.cell(0, static_cast<int>(i)); }
    std::string_view title(std::size_t i) const { return links.cell(1, static_cast<int>(i)); }
    std::size_t folder(std::size_t i) const { return folderOf[i]; }
    // The folder's names from the top down, joined by '/'; empty at the top level.
    std::string folderPath(std::size_t folder) const;
};

// What every reader shares: the stack of open folders and the rules a link's texts follow
// before they reach a collection.
class BookmarkCollector {
public:
    explicit BookmarkCollector(BookmarkList& list) : list_(list) {}

    // Enters a folder inside the current one; an empty name adds nothing to the path.
    void openFolder(std::string_view name);
    // Leaves the current folder; at the top level it does nothing.
    void closeFolder();
    std::size_t depth() const { return stack_.size(); }

    // Adds a link in the current folder (or in `folder`, a path index already made).
    void add(std::string_view address, std::string_view title);
    void addIn(std::size_t folder, std::string_view address, std::string_view title);
    // A new folder below `parent`; an empty name is the parent itself.
    std::size_t folderIn(std::size_t parent, std::string_view name);
    std::size_t currentFolder() const { return stack_.empty() ? 0 : stack_.back(); }

private:
    BookmarkList& list_;
    std::vector<std::size_t> stack_;
    std::string address_, title_; // room for texts that need their bytes replaced
};

// A collection cell cannot carry CR or SUB: both become blanks (the collection's own rule).
void replaceUncarriedBytes(std::string& text);
// Firefox's saved searches, which are not addresses.
bool isSavedSearch(std::string_view address);

} // namespace havenlist::bookmarks
