#include "bookmarks/Bookmark.h"

#include "collection/CellText.h"

namespace havenlist::bookmarks {

void BookmarkCollector::openFolder(std::string_view name)
{
    stack_.push_back(folderIn(currentFolder(), name));
}

void BookmarkCollector::closeFolder()
{
    if (!stack_.empty())
        stack_.pop_back();
}

std::size_t BookmarkCollector::folderIn(std::size_t parent, std::string_view name)
{
    if (name.empty())
        return parent;
    BookmarkList::Folder& f = list_.folders.emplace_back();
    f.parent = parent;
    f.name.assign(name);
    replaceUncarriedBytes(f.name);
    return list_.folders.size() - 1;
}

void BookmarkList::reserveText(std::size_t bytes)
{
    std::string room;
    room.reserve(bytes);
    links = CellTable::withText(std::move(room));
}

std::string BookmarkList::folderPath(std::size_t folder) const
{
    std::vector<std::size_t> chain;
    for (; folder != 0; folder = folders[folder].parent)
        chain.push_back(folder);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (folders[*it].name.empty())
            continue;
        if (!path.empty())
            path += '/';
        path += folders[*it].name;
    }
    return path;
}

void BookmarkCollector::add(std::string_view address, std::string_view title)
{
    addIn(currentFolder(), address, title);
}

void BookmarkCollector::addIn(std::size_t folder, std::string_view address, std::string_view title)
{
    if (isSavedSearch(address)) {
        ++list_.savedSearches;
        return;
    }
    auto carried = [](std::string_view text, std::string& room) {
        if (!needsStoring(text))
            return text;
        room.assign(text);
        replaceUncarriedBytes(room);
        return std::string_view(room);
    };
    list_.links.appendRow(carried(address, address_), carried(title, title_));
    list_.folderOf.push_back(folder);
}

void replaceUncarriedBytes(std::string& text)
{
    makeStorable(text);
}

bool isSavedSearch(std::string_view address)
{
    return address.size() >= 6 && (address[0] | 0x20) == 'p' && (address[1] | 0x20) == 'l' &&
           (address[2] | 0x20) == 'a' && (address[3] | 0x20) == 'c' && (address[4] | 0x20) == 'e' &&
           address[5] == ':';
}

} // namespace havenlist::bookmarks
