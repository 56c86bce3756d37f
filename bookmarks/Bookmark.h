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
    // Bookmarks whose address is empty (or only blanks), left out.
    std::size_t withoutAddress = 0;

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

// Appends the links and folders of `part`, a later part of the same source read on its own.
// Its top level and the folders marked in `placed` stand for folders of `list` (where[i] for
// folder i, where[0] for the top level); its other folders are added after the list's, each
// under its parent's place, and `where` says where they went.
void appendPart(BookmarkList& list, BookmarkList&& part, std::vector<std::size_t>& where,
                const std::vector<bool>& placed);

// What every reader shares: the stack of open folders and the rules a link's texts follow
// before they reach a collection (see addressAsShown and titleAsShown below): a bookmark without
// an address is counted, not added; a node listed after its children (as some files order their
// keys) is put back before them.
class BookmarkCollector {
public:
    explicit BookmarkCollector(BookmarkList& list) : list_(list) {}

    // Enters a folder inside the current one; an empty name adds nothing to the path.
    void openFolder(std::string_view name);
    // Leaves the current folder; at the top level it does nothing.
    void closeFolder();
    std::size_t depth() const { return stack_.size(); }
    const std::vector<std::size_t>& openFolders() const { return stack_; }

    // For a reader that starts in the middle of a file, inside folders it has not seen: its
    // top level stands for the folder open where it starts, and leaving the top level enters
    // the folder around that one. Each such folder is a stand-in (enclosing()[k] for the k+1-th
    // one out) until continueWith() puts the part where it belongs.
    void startInside() { inside_ = true; }
    const std::vector<std::size_t>& enclosing() const { return enclosing_; }
    // Appends what `part` read from where this collector's reading stopped, its stand-ins and
    // top level put in the folders open here. Leaves the folders open as the whole file's
    // reading would have them, the part's open folders inside this one's.
    void continueWith(BookmarkList&& part, const BookmarkCollector& partCollector);

    // Adds a link in the current folder (or in `folder`, a path index already made).
    void add(std::string_view address, std::string_view title);
    void addIn(std::size_t folder, std::string_view address, std::string_view title);
    // A new folder below `parent`; an empty name is the parent itself.
    std::size_t folderIn(std::size_t parent, std::string_view name);
    // A new folder below `parent` even when its name is empty, for a reader that learns the
    // name later (nameFolder).
    std::size_t newFolder(std::size_t parent, std::string_view name);
    void nameFolder(std::size_t folder, std::string_view name);
    std::size_t currentFolder() const
    {
        return !stack_.empty() ? stack_.back() : enclosing_.empty() ? 0 : enclosing_.back();
    }

    // A node whose children begin before the reader knows whether it is a link itself: `mark`
    // notes where the node stands, `addAt` adds its link there once it is known. `finish` puts
    // such links in their places; a reader that marks calls it at its end.
    struct Place {
        std::size_t before = 0; // the number of links ahead of it
        std::size_t order = 0;  // which mark it was, for nodes that stand at the same place
    };
    Place mark();
    void addAt(const Place& place, std::size_t folder, std::string_view address,
               std::string_view title);
    void finish();

private:
    struct Moved {
        Place place;
        std::size_t row;
    };

    BookmarkList& list_;
    std::vector<std::size_t> stack_;
    std::string address_, title_; // room for texts that need their bytes replaced
    std::size_t marks_ = 0;
    std::vector<Moved> moved_;
    bool inside_ = false;
    std::vector<std::size_t> enclosing_;
};

// An address as a browser takes it: the blanks, line breaks and other control characters around
// it dropped. Inside it, CR and SUB, which a collection cell cannot carry, become blanks. A view
// of `address`, or of `room` when bytes had to change.
std::string_view addressAsShown(std::string_view address, std::string& room);
// A title (of a link or a folder) as browsers show it: every run of blanks, tabs, line breaks
// (LF, CR, FF) and SUB becomes one blank, and none is left at either end.
std::string_view titleAsShown(std::string_view title, std::string& room);
// The same, in place.
void showAsTitle(std::string& title);
// Firefox's saved searches, which are not addresses.
bool isSavedSearch(std::string_view address);

} // namespace havenlist::bookmarks
