#include "bookmarks/SafariPlistReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace havenlist::bookmarks {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

struct FreePlist {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistTree = std::unique_ptr<void, FreePlist>;

plist_t field(plist_t dict, std::string_view key)
{
    // The keys are literals, so their bytes end in NUL.
    return plist_dict_get_item(dict, key.data());
}

std::string_view text(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    std::uint64_t length = 0;
    const char* bytes = plist_get_string_ptr(node, &length);
    return bytes ? std::string_view(bytes, length) : std::string_view();
}

bool isArray(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_ARRAY;
}

bool isDict(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_DICT;
}

// Folder by folder from the top, with a stack of open Children arrays.
BookmarkList readTree(plist_t top)
{
    if (!isDict(top) ||
        (text(field(top, safari::kType)) != safari::kList && !field(top, safari::kFileVersion)))
        throw NotBookmarkFile();
    BookmarkList list;
    BookmarkCollector collector(list);
    struct Level {
        plist_t children;
        std::uint32_t next;
        std::size_t folder;
    };
    std::vector<Level> stack;
    if (const plist_t children = field(top, safari::kChildren); isArray(children))
        stack.push_back({children, 0, 0});
    std::string address, title;
    while (!stack.empty()) {
        const Level level = stack.back();
        if (level.next >= plist_array_get_size(level.children)) {
            stack.pop_back();
            continue;
        }
        ++stack.back().next;
        const plist_t node = plist_array_get_item(level.children, level.next);
        if (!isDict(node))
            continue;
        const std::string_view type = text(field(node, safari::kType));
        if (type == safari::kLeaf) {
            const plist_t uri = field(node, safari::kUriDictionary);
            const std::string_view uriTitle =
                isDict(uri) ? text(field(uri, safari::kUriTitle)) : std::string_view();
            collector.addIn(level.folder, utf8Cell(text(field(node, safari::kAddress)), address),
                            utf8Cell(uriTitle, title));
        } else if (type == safari::kList) {
            const std::size_t folder = collector.folderIn(
                level.folder,
                safari::folderName(utf8Cell(text(field(node, safari::kTitle)), title)));
            if (const plist_t children = field(node, safari::kChildren); isArray(children))
                stack.push_back({children, 0, folder});
        }
    }
    return list;
}

} // namespace

std::string safari::folderName(std::string_view title)
{
    if (title == "BookmarksBar")
        return "Favorites";
    if (title == "BookmarksMenu")
        return "Bookmarks Menu";
    if (title == "com.apple.ReadingList")
        return "Reading List";
    return std::string(title);
}

BookmarkList readSafariPlist(std::string_view bytes, const PlistBounds& bounds)
{
    if (bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic)
        return readSafariBinaryPlist(bytes, bounds);
    return readSafariXmlPlist(bytes, bounds);
}

BookmarkList readSafariBinaryPlist(std::string_view bytes, const PlistBounds& bounds)
{
    if (bytes.substr(0, kBinaryMagic.size()) != kBinaryMagic)
        throw NotBookmarkFile();
    if (bytes.size() > UINT32_MAX)
        throw DamagedBookmarkFile("binary property list: larger than libplist reads (4 GB)");
    checkBinaryPlist(bytes, bounds);
    plist_t top = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &top);
    const PlistTree tree(top);
    if (!top)
        throw DamagedBookmarkFile("binary property list: libplist could not read it");
    return readTree(top);
}

} // namespace havenlist::bookmarks
