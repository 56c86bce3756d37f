/*
 * Collects links and their folders into a flat list: a link's texts are cleaned, empty addresses
 * and saved searches are counted instead of stored, and the rest become a table row plus a folder
 * index. A folder is appended after its parent and refers to it by index, which lets folderPath
 * climb to the top level and appendPart renumber folders in one pass. Links whose place is learned
 * late are added at the end and sorted into position by finish(). A part read from the middle of a
 * file uses nameless folders until continueWith() maps them to those open in the earlier
 * collector.
 */
#include "bookmarks/Bookmark.h"

#include "collection/ByteWords.h"
#include "collection/CellText.h"
#include "collection/MemoryAdvice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace havenlist::bookmarks {

void BookmarkCollector::openFolder(std::string_view name)
{
    stack_.push_back(folderIn(currentFolder(), name));
}

void BookmarkCollector::closeFolder()
{
    if (!stack_.empty()) {
        stack_.pop_back();
    } else if (inside_) {
        list_.folders.push_back({currentFolder(), std::string()});
        enclosing_.push_back(list_.folders.size() - 1);
    }
}

void BookmarkCollector::continueWith(BookmarkList&& part, const BookmarkCollector& partCollector)
{
    // Where each of the part's folders is in this list. Its top level is the folder open here;
    // its k-th stand-in the one k levels out, or the top level when that is further out than
    // the folders open here.
    std::vector<std::size_t> where(part.folders.size(), 0);
    where[0] = currentFolder();
    const std::vector<std::size_t>& outer = partCollector.enclosing();
    std::vector<bool> standIn(part.folders.size(), false);
    for (std::size_t k = 0; k < outer.size(); ++k) {
        standIn[outer[k]] = true;
        where[outer[k]] = k + 1 < stack_.size() ? stack_[stack_.size() - 2 - k] : 0;
    }
    appendPart(list_, std::move(part), where, standIn);
    // The folders the whole file's reading would have open now.
    stack_.resize(stack_.size() - std::min(stack_.size(), outer.size()));
    for (const std::size_t folder : partCollector.openFolders())
        stack_.push_back(where[folder]);
}

void appendPart(BookmarkList& list, BookmarkList&& part, std::vector<std::size_t>& where,
                const std::vector<bool>& placed)
{
    // A folder comes after its parent, stand-ins included.
    for (std::size_t i = 1; i < part.folders.size(); ++i)
        if (!placed[i]) {
            // where[parent] is already set, because a parent's index is below i. If the part's
            // folder 1 went to 12, its child 2 is added with parent 12.
            list.folders.push_back(
                {where[part.folders[i].parent], std::move(part.folders[i].name)});
            where[i] = list.folders.size() - 1;
        }
    list.links.appendRows(std::move(part.links));
    // Row i of the table and folderOf[i] describe one link, so both must grow by the same links in
    // the same order.
    for (const std::size_t folder : part.folderOf)
        list.folderOf.push_back(where[folder]);
    list.withoutAddress += part.withoutAddress;
    list.savedSearches += part.savedSearches;
}

std::size_t BookmarkCollector::folderIn(std::size_t parent, std::string_view name)
{
    // The view may point into title_, so the name is copied before title_ is used again. A name of
    // nothing but blanks comes out empty and yields the parent.
    const std::string_view shown = titleAsShown(name, title_);
    if (shown.empty())
        return parent;
    list_.folders.push_back({parent, std::string(shown)});
    return list_.folders.size() - 1;
}

std::size_t BookmarkCollector::newFolder(std::size_t parent, std::string_view name)
{
    list_.folders.push_back({parent, std::string()});
    nameFolder(list_.folders.size() - 1, name);
    return list_.folders.size() - 1;
}

void BookmarkCollector::nameFolder(std::size_t folder, std::string_view name)
{
    list_.folders[folder].name.assign(titleAsShown(name, title_));
}

void BookmarkList::reserveText(std::size_t bytes)
{
    std::string room;
    room.reserve(bytes);
    adviseHugePages(room.data(), room.capacity());
    // Replaces the table outright: rows already in it would be lost while folderOf kept their
    // entries.
    links = CellTable::withText(std::move(room));
}

std::string BookmarkList::folderPath(std::size_t folder) const
{
    std::vector<std::size_t> chain;
    // Climbs from the innermost folder, so the names are joined in reverse. With "Bar" as 1, a
    // nameless 2 inside it and "News" as 3 inside that, the chain is 3, 2, 1 and the path
    // "Bar/News".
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
    // Trimming comes first, so an address of blanks counts as empty and " place:x" is still seen
    // as a saved search.
    address = addressAsShown(address, address_);
    if (address.empty()) {
        ++list_.withoutAddress;
        return;
    }
    if (isSavedSearch(address)) {
        ++list_.savedSearches;
        return;
    }
    list_.links.appendRow(address, titleAsShown(title, title_));
    list_.folderOf.push_back(folder);
}

BookmarkCollector::Place BookmarkCollector::mark()
{
    return {list_.size(), marks_++};
}

void BookmarkCollector::addAt(const Place& place, std::size_t folder, std::string_view address,
                              std::string_view title)
{
    const std::size_t before = list_.size();
    addIn(folder, address, title);
    // Nothing has to move when addIn refused the link or when no link was added since the mark. A
    // mark at 5 links followed by 3 children leaves the node's own link in row 8, to go ahead of
    // row 5.
    if (list_.size() > before && place.before < before)
        moved_.push_back({place, before});
}

void BookmarkCollector::finish()
{
    if (moved_.empty())
        return;
    // Each moved link goes before the link that stood at its place when it was marked; links
    // marked at the same place keep the order of their marks (a node before the nodes in it).
    std::sort(moved_.begin(), moved_.end(), [](const Moved& a, const Moved& b) {
        return a.place.before != b.place.before ? a.place.before < b.place.before
                                                : a.place.order < b.place.order;
    });
    std::vector<bool> isMoved(list_.size(), false);
    for (const Moved& m : moved_)
        isMoved[m.row] = true;
    std::vector<int> order;
    order.reserve(list_.size());
    auto next = moved_.begin();
    // order[i] is the old row that ends up at position i: rows A, B, C, N with N marked after A
    // give 0, 3, 1, 2. A mark lies below its link's own row, so every moved link is placed before
    // the walk ends.
    for (std::size_t row = 0; row < list_.size(); ++row) {
        for (; next != moved_.end() && next->place.before <= row; ++next)
            order.push_back(static_cast<int>(next->row));
        if (!isMoved[row])
            order.push_back(static_cast<int>(row));
    }
    list_.links.permuteRows(0, order);
    std::vector<std::size_t> folders(list_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        folders[i] = list_.folderOf[static_cast<std::size_t>(order[i])];
    list_.folderOf = std::move(folders);
    moved_.clear();
}

std::string_view addressAsShown(std::string_view address, std::string& room)
{
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
    // trimmed as blanks.
    auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && isBlankOrControl(address.front()))
        address.remove_prefix(1);
    while (!address.empty() && isBlankOrControl(address.back()))
        address.remove_suffix(1);
    if (!needsStoring(address))
        return address;
    room.assign(address);
    makeStorable(room);
    return room;
}

namespace {

bool isTitleSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\x1a';
}

using words::hasByteBelow;
using words::wordAt;

// Whether the title is as shown already: no space but single blanks between words.
bool isShownTitle(std::string_view title)
{
    if (title.empty())
        return true;
    if (title.front() == ' ' || title.back() == ' ')
        return false;
    const char* p = title.data();
    std::size_t i = 0;
    // Words without a control byte need only their blanks looked at: two side by side, or one
    // at the word's end with another after it.
    for (; i + 8 <= title.size(); i += 8) {
        const std::uint64_t w = wordAt(p + i);
        if (hasByteBelow(w, ' '))
            break;
        const std::uint64_t blanks = words::bytesEqual(w, ' ');
        // Shifting the marks by one byte lays each over its neighbour's, so a bit survives where
        // two blanks touch. A pair split between two words needs the separate look at p[i + 8].
        if ((blanks & (blanks >> 8)) != 0 ||
            (p[i + 7] == ' ' && i + 8 < title.size() && p[i + 8] == ' '))
            return false;
    }
    // Takes the tail, or everything from the word with a control byte on. title[i + 1] is read
    // just when title[i] is a blank, which cannot be the last byte after the check above.
    for (; i < title.size(); ++i)
        if (static_cast<unsigned char>(title[i]) <= 0x20 && isTitleSpace(title[i]) &&
            (title[i] != ' ' || title[i + 1] == ' '))
            return false;
    return true;
}

} // namespace

std::string_view titleAsShown(std::string_view title, std::string& room)
{
    if (isShownTitle(title))
        return title;
    // The words, one blank between each two.
    room.clear();
    const std::size_t n = title.size();
    // "\tMy \n page " becomes "My page"; a title of spaces alone leaves room empty.
    for (std::size_t i = 0; i < n;) {
        while (i < n && isTitleSpace(title[i]))
            ++i;
        std::size_t end = i;
        while (end < n && !isTitleSpace(title[end]))
            ++end;
        if (end == i)
            break;
        if (!room.empty())
            room += ' ';
        room.append(title.data() + i, end - i);
        i = end;
    }
    return room;
}

void showAsTitle(std::string& title)
{
    if (isShownTitle(title))
        return;
    std::string room;
    title = std::string(titleAsShown(title, room));
}

bool isSavedSearch(std::string_view address)
{
    // Setting bit 0x20 makes a capital letter small, so "PLACE:" matches too.
    return address.size() >= 6 && (address[0] | 0x20) == 'p' && (address[1] | 0x20) == 'l' &&
           (address[2] | 0x20) == 'a' && (address[3] | 0x20) == 'c' && (address[4] | 0x20) == 'e' &&
           address[5] == ':';
}

} // namespace havenlist::bookmarks
